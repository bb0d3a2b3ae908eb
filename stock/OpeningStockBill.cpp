/*
 * Runs opening-stock entry on StockBill's machinery. The header gives the master, posting and
 * display hooks empty bodies and makes delete refuse, and save is overridden to send the lines to
 * OpeningStock.saveBatch. Line entry, goods lookup and fillGoods work as for a plain stock bill
 * and price lines at the goods' purchase price. A successful save records the skipped goods and
 * the saved line count, reports the storage through noteSaved, and cancels back to an empty entry.
 */
#include "stock/OpeningStockBill.h"

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Connection.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/OpeningStock.h"

#include <QSqlQuery>

namespace stock {

namespace {
// This is a function-local static, so the reference StockBill receives stays valid for the
// program's run.
const BillKind& openingKind() {
    // No number, no master row and no ledger: the entries go into FirstStock and GoodsStock.
    static const BillKind kind{.caption = QStringLiteral("期初库存"),
                               .windowClass = QStringLiteral("TFrmBillFirstStock"),
                               .moduleCode = QStringLiteral("FrmFirstStock"),
                               .masterTable = QStringLiteral("FirstStock"),
                               .detailTable = QStringLiteral("FirstStock"),
                               .helpPage = QStringLiteral("qckc.htm")};
    return kind;
}
}  // namespace

OpeningStockBill::OpeningStockBill() : StockBill(openingKind()) {}

void OpeningStockBill::recomputeLine() {
    computePlainLine(false);
}

// The price is the goods' purchase price, or 0 for an unknown item, rounded to the login's
// PriceDeci. The line is then recomputed.
void OpeningStockBill::AfterGoodsChosen() {
    const auto goods = GoodsTable(conn()).prices(lineText("GoodsId"));
    setLine("Price", R(goods ? goods->inPrice : 0.0, Login().PriceDeci));
    recomputeLine();
}

// Typed, and any value outside the listed cases, gets quantity 1.
std::optional<double> OpeningStockBill::EntryQuantity(GoodsEntry entry) const {
    switch (entry) {
        case GoodsEntry::Ticked:
            return 0.0;
        case GoodsEntry::Picked:
            return std::nullopt;
        case GoodsEntry::Typed:
            break;
    }
    return 1.0;
}

// The query takes the condition's where clause and bound values and is ordered by Id.
void OpeningStockBill::fillGoods(const db::Condition& goodsCondition) {
    data::DataSet& rows = lines();
    if (rows.isEditing())
        rows.post();
    QSqlQuery q = conn().exec(QStringLiteral("select Id, Name, Unit, InPrice from Goods") +
                                  goodsCondition.whereClause() + QStringLiteral(" order by Id"),
                              goodsCondition.values());
    rows.disableControls();
    // An empty line left at the end takes the first goods item.
    if (rows.recordCount() > 0 && rows.moveTo(rows.recordCount() - 1) &&
        lineText("GoodsId").isEmpty())
        rows.remove();
    // Each appended line gets quantity and amount 0 at the unrounded InPrice.
    while (q.next()) {
        rows.append();
        setLine("GoodsId", q.value(0));
        setLine("GoodsName", q.value(1));
        setLine("Unit", q.value(2));
        setLine("Quantity", 0.0);
        setLine("Price", q.value(3).toDouble());
        setLine("Sums", 0.0);
        rows.post();
    }
    rows.first();
    rows.enableControls();
}

// save bypasses StockBill's numbered save path: no master row is written and no line is posted.
Outcome OpeningStockBill::save() {
    if (state() == bill::State::Browse)
        return Outcome::declined();
    data::DataSet& rows = lines();
    if (rows.isEditing())
        rows.post();
    QList<OpeningLine> batch;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString goods = rows.valueAt(r, QStringLiteral("GoodsId")).toString().trimmed();
        if (goods.isEmpty())
            continue;  // a line without goods is no line
        batch << OpeningLine{goods, rows.valueAt(r, QStringLiteral("Quantity")).toDouble(),
                             rows.valueAt(r, QStringLiteral("Price")).toDouble(),
                             rows.valueAt(r, QStringLiteral("Sums")).toDouble()};
    }
    const OpeningStock opening(conn());
    if (header.storageNo.isEmpty())
        return Outcome::refused(QStringLiteral("请输入仓库,否则不能保存!"));
    // The lines are checked only after the storage, so an empty storage is reported first.
    if (batch.isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    bool overwrite = false;
    // The overwrite question is asked once for the whole batch and never while OpeningStock
    // reports locked.
    if (!opening.locked() && !opening.existing(header.storageNo, batch).isEmpty())
        overwrite = ui::askYesNo(QStringLiteral("提示！"),
                                 QStringLiteral("如果同仓库同商品数据,是否覆盖以前的数据？"));
    QStringList skipped;
    const Outcome saved =
        opening.saveBatch(header.storageNo, header.remark, batch, overwrite, &skipped);
    if (!saved)
        return saved;
    m_skipped = skipped;
    // For example, 4 goods lines with 1 skipped give savedLines 3.
    m_savedLines = static_cast<int>(batch.size() - skipped.size());
    // The storage stands where a bill number would for the base's save record, then cancel empties
    // the entry.
    noteSaved(header.storageNo);
    cancel();
    return Outcome::done();
}

}  // namespace stock
