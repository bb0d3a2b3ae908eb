/*
 * Builds and posts a cost re-pricing bill on one storage's stock. Choosing goods fills a line with
 * the whole stock at its current cost. checkSave refuses any line that asks for more than the
 * stock held at the bill's date. postLine hands each line to the poster's Reprice, then writes the
 * ledger row with the value change Reprice returns. The storage is kept on every line (StorageNo)
 * rather than in the master, so showHeader reads it back from the first line; showLineFigures
 * fills the two added columns from the QueryChgPrice view.
 */
#include "stock/RepricingBill.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

#include <QHash>
#include <QSqlQuery>

namespace stock {

namespace {
const QString kStock = QStringLiteral("GoodsStock");
}

// RepricedQty and CostSum are display columns: postLine and writeMaster never set them, and
// showLineFigures fills them from the booked ledger rows.
RepricingBill::RepricingBill() : StockBill(*billKindByMaster(QStringLiteral("GoodsChgPrice"))) {
    lines().addField(data::Field(QStringLiteral("RepricedQty"), {}, QMetaType::Double));
    lines().addField(data::Field(QStringLiteral("CostSum"), {}, QMetaType::Double));
    clearHeader();
}

void RepricingBill::clearHeader() {
    header = RepricingHeader();
    header.date = Login().SysDate;
}

void RepricingBill::recomputeLine() {
    computePlainLine(true);
}

void RepricingBill::afterGoodsChosen() {
    // A new line starts as the whole stock at its present cost.
    const auto row = GoodsStockTable(conn(), kStock).find(lineText("GoodsId"), header.storageCode);
    // Goods with no stock row in the storage start with price and quantity 0, which checkSave
    // later refuses because the stock is not above 0. CostPrice is cleared here and set by
    // postLine to the cost before re-pricing.
    setLine("Price", row ? R(row->costPrice, Login().PriceDeci) : 0.0);
    setLine("Quantity", row ? row->quantity : 0.0);
    setLine("CostPrice", 0.0);
    recomputeLine();
}

double RepricingBill::stockQuantity(const QString& goodsId) const {
    // What the stock holds at the bill's date: a later row cannot be re-priced from before it.
    return TQMExportStock::heldAt(conn(), kStock, goodsId, header.storageCode, header.date,
                                  state() == bill::State::Edit ? billNo() : QString());
}

Outcome RepricingBill::checkSave() {
    if (Outcome o = checkBillDate(header.date); !o)
        return o;
    if (lines().isEmpty() || header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("输入数据不完整,不能保存!"));
    // Whatever the negative-stock setting: only goods in stock can be re-priced.
    for (int row = 0; row < lines().recordCount(); ++row) {
        const QString goods = lines().valueAt(row, QStringLiteral("GoodsId")).toString();
        const double quantity = lines().valueAt(row, QStringLiteral("Quantity")).toDouble();
        // Both sides are rounded to 4 places before comparing, so a stock of 10.00004 and a
        // quantity of 10.00003 both become 10 and pass. A stock of 0, below 0 or not a number
        // fails !(stockQty > 0) and gets its own message.
        const double stockQty = R(stockQuantity(goods), 4);
        if (!(stockQty > 0))
            return Outcome::refusedError(goods + QStringLiteral(" 库存数量不足,不能调价!"));
        if (stockQty < R(quantity, 4))
            return Outcome::refusedError(goods + QStringLiteral(" 库存数量不足!\n库存为:") +
                                         text::shortest(stockQty));
    }
    return Outcome::done();
}

// Both parameters are unused: the master takes only the date, operator, remarks and total.
void RepricingBill::writeMaster(const QString&, bool) {
    MasterValues& master = masterValues();
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Remarks")] = header.remarks;
    master[QStringLiteral("TotalSum")] = amountTotal();
}

void RepricingBill::postLine(int index) {
    const QString goods = lineText("GoodsId");
    const QString& storage = header.storageCode;
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    // StorageNo and ItemIndex go onto the line before posting because the stored lines are the
    // only place the bill's storage is kept.
    setLine("StorageNo", storage);
    setLine("ItemIndex", index);
    // Reprice returns the old cost price, written back as CostPrice, and the change of stock
    // value, which becomes the ledger row's cost; the row is an In entry carrying the line's Sums
    // as its amount.
    const TQMExportStock::Repriced repriced = poster().Reprice({.goodsId = goods,
                                                                .storageNo = storage,
                                                                .quantity = quantity,
                                                                .amount = sums,
                                                                .price = price});
    setLine("CostPrice", repriced.oldCostPrice);
    poster().InOutDetail({.op = Op::In,
                          .opType = kind().ledgerText,
                          .date = header.date,
                          .billNo = CurrentBillNo(),
                          .goodsId = goods,
                          .storageNo = storage,
                          .costSum = repriced.change,
                          .brief = QStringLiteral("调整【") + lineText("GoodsName") +
                                   QStringLiteral("】 仓库:") + header.storageName,
                          .itemIndex = index,
                          .sum = sums});
}

void RepricingBill::showLineFigures() {
    // Read where the bill's print reads them: the line view over the ledger.
    struct Booked {
        QVariant quantity, change;
    };
    // Keyed by the view's Id and matched against each line's Id; a line with no booked row gets
    // empty QVariants and shows blank.
    QHash<qint64, Booked> booked;
    QSqlQuery q = conn().exec(
        QStringLiteral("select Id, RepricedQty, CostSum from QueryChgPrice where BillNo = ?"),
        {CurrentBillNo()});
    while (q.next())
        booked.insert(q.value(0).toLongLong(), {q.value(1), q.value(2)});
    const int id = lineField("Id");
    const auto lineBooked = [&](int row) {
        return booked.value(lines().valueAt(row, id).toLongLong());
    };
    lines().fillColumn(lineField("RepricedQty"), [&](int row) { return lineBooked(row).quantity; });
    lines().fillColumn(lineField("CostSum"), [&](int row) { return lineBooked(row).change; });
}

QList<StockBill::HeaderName> RepricingBill::headerNames() const {
    return {{QStringLiteral("Storage"), header.storageCode, header.storageName}};
}

void RepricingBill::showHeader(const db::Record& m) {
    header.date = text::storedDate(m.value(QStringLiteral("Dates")).toString());
    header.remarks = m.value(QStringLiteral("Remarks")).toString();
    // The master holds no storage, so it comes from the first stored line and is empty for a bill
    // without lines.
    header.storageCode =
        lines().isEmpty() ? QString() : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.storageName = storageName(header.storageCode);
}

}  // namespace stock
