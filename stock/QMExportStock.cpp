#include "stock/QMExportStock.h"

#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

#include <QSqlQuery>

using bill::currency;
using bill::nonNull;
using bill::stored;

const db::Connection& TQMExportStock::conn() const {
    if (!m_conn)
        throw db::DbError(QStringLiteral("数据库未连接"));
    return *m_conn;
}

QString TQMExportStock::stockTable() {
    if (m_checkedTable.isEmpty())
        m_checkedTable = conn().checkedTable(m_table);
    return m_checkedTable;
}

double TQMExportStock::MoveAtAverageCost(int opType, const QString& goodsId,
                                         const QString& storageNo, double quantity,
                                         double /*amount*/) {
    const stock::GoodsStockTable table(conn(), stockTable());
    const int sumDeci = Login().SumDeci;
    const double sign = opType == OpIn ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    if (!row) {
        // No stock yet: value the movement at the goods item's last purchase price.
        const double price = GoodsTable(conn()).lastInPrice(goodsId);
        const double cost = R(quantity * price, sumDeci);
        table.insert(goodsId, storageNo, sign * quantity, price, sign * cost);
        return cost;
    }
    // Negative stock is valued at its cost price: an average over a quantity at or below zero
    // would divide by a quantity near zero.
    const double cost = R(row->quantity, 4) > 0
                            ? R(quantity * row->costSum / row->quantity, sumDeci)
                            : R(quantity * row->costPrice, sumDeci);
    table.add(row->id, sign * quantity, std::nullopt, sign * cost);
    return cost;
}

void TQMExportStock::MoveAtCost(int opType, const QString& goodsId, const QString& storageNo,
                                double quantity, double amount, std::optional<double> emptyingPrice,
                                bool keepPriceWhenEmptied) {
    const stock::GoodsStockTable table(conn(), stockTable());
    const LoginContext& ctx = Login();
    const double sign = opType == OpIn ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    if (!row) {
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        const double price = R(amount / quantity, ctx.PriceDeci);
        const double sum = R(amount, ctx.SumDeci);
        table.insert(goodsId, storageNo, sign * quantity, price, sign * sum);
        return;
    }
    const double n = row->quantity + sign * quantity;
    if (R(row->quantity, 4) <= 0 && R(n, 4) > 0) {
        // Out of negative stock: the stock left is worth what this movement paid a unit; what
        // the old value differs by becomes a value row of its own.
        const double unit = amount / quantity;
        const double value = R(n * unit, ctx.SumDeci);
        double change = value - (row->costSum + sign * amount);
        if (R(change, 4) == 0)
            change = 0;
        table.add(row->id, sign * quantity, R(unit, ctx.PriceDeci), sign * amount + change);
        if (change != 0)
            InOutDetail(OpIn, revaluationText(), m_ledgerDate, m_ledgerBillNo, goodsId, storageNo,
                        0, 0, change, QStringLiteral("负库存转正,按本次入库单位成本计价"),
                        m_ledgerItem, 0);
        return;
    }
    double price;
    if (R(n, 4) < 0) {
        // Negative stock keeps the cost price it had; its value waits for the movement that
        // brings it above zero.
        price = row->costPrice;
    } else if (!sameAt(n, 0, 4)) {
        price = R((row->costSum + sign * amount) / n, ctx.PriceDeci);
    } else if (keepPriceWhenEmptied) {
        price = row->costPrice;
    } else {
        // The movement empties the stock exactly: halfway between the movement's unit price
        // (at the amount decimals, unless the caller names it) and the old cost price, unrounded.
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        price =
            (emptyingPrice ? *emptyingPrice : R(amount / quantity, ctx.SumDeci)) + row->costPrice;
        price /= 2;
    }
    table.add(row->id, sign * quantity, price, sign * amount);
}

void TQMExportStock::InOutDetail(int opType, const QString& opTypeText, const QDate& dates,
                                 const QString& billNo, const QString& goodsId,
                                 const QString& storageNo, double quantity, double price,
                                 double costSum, const QString& brief, int itemIndex, double sum) {
    const QString columns =
        opType == OpIn ? QStringLiteral(
                             "(Dates,BillNo,OpType,GoodsId,StorageNo,InQty,InPrice,InCostSum,"
                             "Brief,ItemIndex,InSum)")
                       : QStringLiteral(
                             "(Dates,BillNo,OpType,GoodsId,StorageNo,OutQty,OutPrice,OutCostSum,"
                             "Brief,ItemIndex,OutSum)");
    conn().execute(QStringLiteral("insert into GsInOutDlt") + columns +
                       QStringLiteral(" values (?,?,?,?,?,?,?,?,?,?,?)"),
                   {text::dateText(dates), nonNull(billNo), nonNull(opTypeText), nonNull(goodsId),
                    nonNull(storageNo), stored(quantity), stored(price), stored(costSum),
                    nonNull(brief), itemIndex, stored(sum)});
}

void TQMExportStock::DeleteInOutDetail(const QString& billNo, const QString& goodsId,
                                       const QString& storageNo, int itemIndex) {
    const double revalued =
        conn()
            .scalar(QStringLiteral("select coalesce(sum(InCostSum), 0) from GsInOutDlt where "
                                   "BillNo = ? and GoodsId = ? and StorageNo = ? and "
                                   "ItemIndex = ? and OpType = ? and coalesce(InQty, 0) = 0"),
                    {billNo, goodsId, storageNo, itemIndex, revaluationText()})
            .toDouble();
    if (revalued != 0) {
        const stock::GoodsStockTable table(conn(), stockTable());
        if (const auto row = table.find(goodsId, storageNo))
            table.add(row->id, 0, std::nullopt, -revalued);
    }
    conn().execute(QStringLiteral("delete from GsInOutDlt where BillNo = ? and GoodsId = ? and "
                                  "StorageNo = ? and ItemIndex = ?"),
                   {billNo, goodsId, storageNo, itemIndex});
}

void TQMExportStock::FundDetail(int opType, const QString& fundBillNo, const QDate& dates,
                                const QString& brief, const QString& accountNo,
                                const QString& originalNo, const QString& name, double getSum,
                                double paySum, const QString& opTypeText) {
    if (opType == OpIn) {
        conn().execute(QStringLiteral("insert into FundGetPayDlt(Dates,AccountNo,Brief,OriginalNo,"
                                      "FundBillNo,Name,GetSum,PaySum,Optype) "
                                      "values (?,?,?,?,?,?,?,?,?)"),
                       {text::dateText(dates), nonNull(accountNo), nonNull(brief),
                        nonNull(originalNo), nonNull(fundBillNo), nonNull(name), currency(getSum),
                        currency(paySum), nonNull(opTypeText)});
        return;
    }
    // Rows written without a money-bill number must never be swept away together.
    if (fundBillNo.trimmed().isEmpty())
        return;
    conn().execute(QStringLiteral("delete from FundGetPayDlt where FundBillNo = ?"), {fundBillNo});
}

void TQMExportStock::AccountBalance(int opType, const QString& accountId, double sum) {
    const double signedSum = opType == OpIn ? sum : -sum;
    conn().execute(QStringLiteral("update AccountSet set BalanceSum = R(BalanceSum + ?, 4) "
                                  "where Id = ?"),
                   {stored(signedSum), accountId});
}
