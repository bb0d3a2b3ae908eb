/*
 * Runs the opening-stock batch as a bill logic over goods lines, with no bill number. newBill puts
 * it in Add and empties the lines and header. The user fills lines one at a time or through
 * fillGoods. save collects every line that has goods into OpeningLine records and hands them to
 * OpeningStock.saveBatch for the header's storage. m_state links these calls: save declines in
 * Browse, and a successful save records its counts and storage, then cancel returns to Browse.
 * Show, edit, delete and navigate all return the same refusal from notABill.
 */
#include "stock/OpeningStockBatch.h"

#include "base/BillBase.h"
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
// This is a function-local static, so the reference handed to GoodsLines stays valid for the
// program's run.
const BillKind& openingKind() {
    // The lines are those of FirstStock; no number, no master row and no ledger.
    static const BillKind kind{.caption = QStringLiteral("期初库存"),
                               .windowClass = QStringLiteral("TFrmBillFirstStock"),
                               .moduleCode = QStringLiteral("FrmFirstStock"),
                               .masterTable = QStringLiteral("FirstStock"),
                               .detailTable = QStringLiteral("FirstStock"),
                               .helpPage = QStringLiteral("qckc.htm")};
    return kind;
}

// The one refusal shared by showBill, beginEdit, remove and navigate.
Outcome notABill() {
    return Outcome::refused(QStringLiteral("期初库存不是单据!"));
}

// The data module's connection, used by the goods lookups, the fill query and save.
const db::Connection& conn() {
    return DMData().Conn();
}
}  // namespace

OpeningStockBatch::OpeningStockBatch() : GoodsLines(openingKind()) {}

QString OpeningStockBatch::moduleCode() const {
    return kind().moduleCode;
}

// In Add this is the new-bill text; in Browse it is an empty string.
QString OpeningStockBatch::billNo() const {
    return m_state == bill::State::Add ? bill::newBillText() : QString();
}

// The rows are cleared and the set opened again before the header is reset, so the entry can take
// new lines.
void OpeningStockBatch::clear() {
    lines().clearRows();
    lines().open();
    header = {};
}

// A batch in progress that has lines is saved first. If that save fails, its outcome is returned
// and the state and lines stay as they were. The add right is checked only after that.
Outcome OpeningStockBatch::newBill() {
    if (m_state != bill::State::Browse && !lines().isEmpty()) {
        const Outcome saved = save();
        if (!saved)
            return saved;
    }
    if (!DMSystem().CheckRight(moduleCode(), QStringLiteral("RAdd"), false))
        return Outcome::refused(RightRefusal(QStringLiteral("RAdd")));
    // The state is set to Add before clear, so billNo reports a new bill once the entry is empty.
    m_state = bill::State::Add;
    clear();
    return Outcome::done();
}

// Unsaved lines are dropped without asking.
void OpeningStockBatch::cancel() {
    m_state = bill::State::Browse;
    clear();
}

Outcome OpeningStockBatch::showBill(const QString&) {
    return notABill();
}

Outcome OpeningStockBatch::beginEdit() {
    return notABill();
}

Outcome OpeningStockBatch::remove() {
    return notABill();
}

Outcome OpeningStockBatch::navigate(bill::Nav) {
    return notABill();
}

void OpeningStockBatch::recomputeLine() {
    computePlainLine(false);
}

void OpeningStockBatch::afterGoodsChosen() {
    // An unknown goods item gets price 0. The price is rounded to the login's PriceDeci and the
    // line is recomputed so its amount follows.
    const auto goods = GoodsTable(conn()).prices(lineText("GoodsId"));
    setLine("Price", R(goods ? goods->inPrice : 0.0, Login().PriceDeci));
    recomputeLine();
}

// Ticked gives 0 and Picked gives no value. Typed, and any value outside the listed cases, falls
// through to 1.
std::optional<double> OpeningStockBatch::entryQuantity(GoodsEntry entry) const {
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

// A pending edit is posted first so that moving through the rows cannot lose it.
void OpeningStockBatch::fillGoods(const db::Condition& goodsCondition) {
    data::DataSet& rows = lines();
    if (rows.isEditing())
        rows.post();
    QSqlQuery q = conn().exec(QStringLiteral("select Id, Name, Unit, InPrice from Goods") +
                                  goodsCondition.whereClause() + QStringLiteral(" order by Id"),
                              goodsCondition.values());
    // Controls are held off during the appends and released only after the cursor is back on the
    // first row.
    rows.disableControls();
    // An empty line left at the end takes the first goods item.
    if (rows.recordCount() > 0 && rows.moveTo(rows.recordCount() - 1) &&
        lineText("GoodsId").isEmpty())
        rows.remove();
    // Each line gets its quantity and amount as 0 and takes the goods' InPrice unrounded.
    // recomputeLine is not called here.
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

// In Browse there is nothing to save. Otherwise the open edit is posted so the loop reads its
// values.
Outcome OpeningStockBatch::save() {
    if (m_state == bill::State::Browse)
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
    // The storage is checked before the lines, so an entry with neither storage nor lines is
    // refused for the storage.
    if (header.storageNo.isEmpty())
        return Outcome::refused(QStringLiteral("请输入仓库,否则不能保存!"))
            .about(&header.storageNo);
    if (batch.isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    bool overwrite = false;
    // When OpeningStock reports locked, the question is skipped and overwrite stays false. When
    // unlocked, one answer covers every clashing line of the batch.
    if (!opening.locked() && !opening.existing(header.storageNo, batch).isEmpty())
        overwrite = ui::askYesNo(QStringLiteral("提示！"),
                                 QStringLiteral("如果同仓库同商品数据,是否覆盖以前的数据？"));
    QStringList skipped;
    const Outcome saved =
        opening.saveBatch(header.storageNo, header.remark, batch, overwrite, &skipped);
    // On failure the state and lines are kept, so the user can correct them and save again.
    if (!saved)
        return saved;
    m_skipped = skipped;
    // For example, with 5 lines of which 2 already had entries and the answer No, skipped holds 2
    // and savedLines is 3.
    m_savedLines = static_cast<int>(batch.size() - skipped.size());
    ++m_saveCount;
    m_savedStorage = header.storageNo;
    // cancel runs last, after the counters and storage are recorded, and leaves the entry empty in
    // Browse.
    cancel();
    return Outcome::done();
}

}  // namespace stock
