/*
 * Computes two advisory messages for a sales line as it is typed, each starting from the goods'
 * GoodsStock row for the storage. salesPriceWarning returns the first comparison that fails.
 * salesStockWarning mirrors the save's stock check and flags it as an error only where negative
 * stock is not allowed.
 */
#include "stock/SalesWarnings.h"

#include "base/CostColumns.h"

#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"
#include "stock/StockChecks.h"

namespace stock {

QString salesPriceWarning(const db::Connection& conn, const QString& goodsId,
                          const QString& storageNo, double price) {
    const auto row = GoodsStockTable(conn, QStringLiteral("GoodsStock")).find(goodsId, storageNo);
    if (!row)
        return {};
    // For a user who may not see costs the answer must not depend on the cost: typed prices
    // would find it out. He is warned of the purchase prices only.
    if (UserSeesCosts() && R(price - row->costPrice, 4) < 0)
        return QStringLiteral("注意:销售价低于成本价!");
    const auto goods = GoodsTable(conn).prices(goodsId);
    if (!goods)
        return {};
    // A positive last purchase price decides alone; the reference price is tried only when no last
    // price is recorded. Prices compare after rounding to four decimals.
    if (goods->lastInPrice > 0) {
        if (R(price - goods->lastInPrice, 4) < 0)
            return QStringLiteral("注意:销售价低于上次进货价!");
    } else if (goods->inPrice > 0 && R(price - goods->inPrice, 4) < 0) {
        return QStringLiteral("注意:销售价低于进货参考价!");
    }
    return {};
}

StockWarning salesStockWarning(const db::Connection& conn, const QString& goodsId,
                               const QString& storageNo, double quantity, bool editing,
                               double savedQuantity, bool negativeAllowed) {
    const auto row = GoodsStockTable(conn, QStringLiteral("GoodsStock")).find(goodsId, storageNo);
    const double stock = row ? row->quantity : 0;
    QString text;
    if (!editing && !row)
        text = negativeAllowed ? goodsId + QStringLiteral(" 库存数量为零!")
                               : goodsId + QStringLiteral(" 没有库存数量!");
    else if (!editing && R(stock - quantity, 4) < 0)
        text = shortText(goodsId, stock, quantity - stock);
    else if (editing && R(stock + savedQuantity - quantity, 4) < 0)
        text = shortText(goodsId, stock, quantity - savedQuantity - stock);
    return {text, !text.isEmpty() && !negativeAllowed};
}

}  // namespace stock
