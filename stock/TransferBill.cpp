#include "stock/TransferBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

namespace stock {

namespace {
const QString kStock = QStringLiteral("GoodsStock");
const QString kOutText = QStringLiteral("调拨出仓");
const QString kInText = QStringLiteral("调拨入仓");
const QString kGivenPrice = QStringLiteral("GivenPrice");
}  // namespace

TransferBill::TransferBill() : StockBill(*billKindByMaster(QStringLiteral("GoodsMove"))) {
    // The price a line was given with its goods, not stored: a line still at it takes the
    // default again when saved.
    lines().addField(data::Field(kGivenPrice, {}, QMetaType::Double));
    clearHeader();
}

void TransferBill::clearHeader() {
    header = TransferHeader();
    header.date = Login().SysDate;
}

void TransferBill::recomputeLine() {
    // An emptied price returns the line to the default, so that it brings its out cost again.
    const QString goods = lineText("GoodsId");
    if (lines().currentRow() >= 0 && !goods.isEmpty() &&
        lines().value(QStringLiteral("Price")).isNull()) {
        lines().edit();
        setLine("Price", defaultPrice(goods));
        setLine("GivenPrice", lineNumber("Price"));
        setLine("AtCost", QVariant());
    }
    computePlainLine(false);
}

double TransferBill::defaultPrice(const QString& goods) const {
    const int priceDeci = Login().PriceDeci;
    if (const auto row = GoodsStockTable(conn(), kStock).find(goods, header.outStorageCode))
        return R(row->costPrice, priceDeci);
    const auto g = GoodsTable(conn()).prices(goods);
    return R(g ? g->inPrice : 0.0, priceDeci);
}

void TransferBill::afterGoodsChosen() {
    setLine("Price", defaultPrice(lineText("GoodsId")));
    setLine("GivenPrice", lineNumber("Price"));
    setLine("CostPrice", 0.0);
    recomputeLine();
}

Outcome TransferBill::checkSave() {
    if (Outcome o = checkBillDate(header.date); !o)
        return o;
    if (header.outStorageCode.isEmpty() || header.inStorageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请输入调出仓和调入仓,否则不能保存!"))
            .about(header.outStorageCode.isEmpty() ? &header.outStorageCode
                                                   : &header.inStorageCode);
    // A transfer within one storage moves nothing but its cost: refused as a slip.
    if (header.outStorageCode.compare(header.inStorageCode, Qt::CaseInsensitive) == 0)
        return Outcome::refused(QStringLiteral("调出仓和调入仓不能相同!"));
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    if (Outcome o = checkKnown({header.outStorageCode, header.inStorageCode}); !o)
        return o;
    return checkLines(QStringLiteral("数量为零,不能存盘!"), false,
                      {{header.outStorageCode, "StorageNo1", -1, true},
                       {header.inStorageCode, "StorageNo2", +1, false}});
}

void TransferBill::writeMaster(const QString&, bool) {
    MasterValues& master = masterValues();
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Clerk")] = header.clerkCode;
    master[QStringLiteral("TotalSum")] = amountTotal();
}

void TransferBill::linesPosted(MasterValues& master) {
    // A line at the default took the cost price at the save, with its amount.
    master[QStringLiteral("TotalSum")] = amountTotal();
}

void TransferBill::postLine(int index) {
    const QString goods = lineText("GoodsId");
    const QString& from = header.outStorageCode;
    const QString& to = header.inStorageCode;
    const double quantity = lineNumber("Quantity");
    // A line still at the price it was given is at the default: the out storage's cost price
    // as it stands now (another bill may have moved it since), so that its value arrives whole.
    const QVariant given = lines().value(kGivenPrice);
    const bool atGiven = !given.isNull() && sameAt(lineNumber("Price"), given.toDouble(), 4);
    if (atGiven) {
        setLine("Price", defaultPrice(goods));
        recomputeLine();
    }
    // Saved, the price is the line's own: shown again or edited, it is not the default's.
    setLine("GivenPrice", QVariant());
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    // Whether the line brings its out cost in is kept with it: a saved line as it was keeps it,
    // a new line takes it when given.
    const QVariant flag = lines().value(QStringLiteral("AtCost"));
    const bool newLine = lines().value(QStringLiteral("SavedQuantity")).isNull();
    const bool kept = !flag.isNull() && (newLine || lineAsSaved());
    setLine("StorageNo1", from);
    setLine("StorageNo2", to);
    setLine("ItemIndex", index);
    const TQMExportStock::Cost out = poster().MoveAtCostPrice(
        {.op = Op::Out, .goodsId = goods, .storageNo = from, .quantity = quantity});
    const double outPrice = out.price;
    const double costSum = out.sum;
    setLine("CostPrice", outPrice);
    setLine("CostSum", costSum);

    // In at the line amount; a line at the out cost brings that cost, so that the value leaves
    // one storage and arrives in the other whole, and keeps bringing it when the out cost is
    // valued again (stored with the line).
    const bool atCost = kept ? flag.toInt() != 0
                             : atGiven || sameAt(price, defaultPrice(goods), 4) ||
                                   sameAt(inAmount(price, quantity, sums, costSum), costSum, 4);
    setLine("AtCost", atCost ? 1 : 0);
    const double inSum = atCost ? costSum : sums;
    poster().MoveAtCost({.op = Op::In,
                         .goodsId = goods,
                         .storageNo = to,
                         .quantity = quantity,
                         .amount = inSum,
                         .price = price});
    // The ledger shows the in storage's cost price as the movement left it.
    const auto inRow = GoodsStockTable(conn(), kStock).find(goods, to);
    const double inPrice = inRow ? inRow->costPrice : price;

    const QString name = lineText("GoodsName");
    poster().InOutDetail({.op = Op::Out,
                          .opType = kOutText,
                          .date = header.date,
                          .billNo = CurrentBillNo(),
                          .goodsId = goods,
                          .storageNo = from,
                          .quantity = quantity,
                          .price = outPrice,
                          .costSum = costSum,
                          .brief = QStringLiteral("出库【") + name + QStringLiteral("】 仓库:") +
                                   header.outStorageName,
                          .itemIndex = index,
                          .sum = sums});
    poster().InOutDetail({.op = Op::In,
                          .opType = kInText,
                          .date = header.date,
                          .billNo = CurrentBillNo(),
                          .goodsId = goods,
                          .storageNo = to,
                          .quantity = quantity,
                          .price = inPrice,
                          .costSum = inSum,
                          .brief = QStringLiteral("入库【") + name + QStringLiteral("】 仓库:") +
                                   header.inStorageName,
                          .itemIndex = index,
                          .sum = sums});
}

void TransferBill::unpostLine(const db::Record& line) {
    auto value = [&](const char* field) { return line.value(QString::fromLatin1(field)); };
    const QString goods = value("GoodsId").toString();
    const int index = value("ItemIndex").toInt();
    // Both storages are valued again without the line at the posting's end.
    poster().DeleteInOutDetail(CurrentBillNo(), goods, value("StorageNo1").toString(), index);
    poster().DeleteInOutDetail(CurrentBillNo(), goods, value("StorageNo2").toString(), index);
}

double TransferBill::inAmount(double price, double quantity, double sums, double outCost) {
    // The line's price is the out cost a unit at the price decimals (as a new line shows it).
    return quantity != 0 && sameAt(price, R(outCost / quantity, Login().PriceDeci), 4) ? outCost
                                                                                       : sums;
}

Outcome TransferBill::deleteRefusal() {
    // Deleting takes the goods back out of the in storage: it must still hold them.
    return checkRemoval("StorageNo2", +1);
}

QList<StockBill::HeaderName> TransferBill::headerNames() const {
    return {{QStringLiteral("Storage"), header.outStorageCode, header.outStorageName},
            {QStringLiteral("Storage"), header.inStorageCode, header.inStorageName}};
}

void TransferBill::showHeader(const db::Record& m) {
    header.date = text::storedDate(m.value(QStringLiteral("Dates")).toString());
    header.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    if (!lines().isEmpty()) {
        header.outStorageCode = lines().valueAt(0, QStringLiteral("StorageNo1")).toString();
        header.inStorageCode = lines().valueAt(0, QStringLiteral("StorageNo2")).toString();
    }
    header.outStorageName = storageName(header.outStorageCode);
    header.inStorageName = storageName(header.inStorageCode);
}

}  // namespace stock
