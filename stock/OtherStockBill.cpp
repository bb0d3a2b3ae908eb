/*
 * Runs other goods-in and goods-out bills with one class set by a direction (+1 in, −1 out), a
 * list of type texts, the master column for the type and the head of the ledger brief. The
 * subclasses only pass these values. Header defaults, save checks, master values, posting and
 * deletion checks all branch on the direction. Posting stamps each line with the header storage
 * and its index, moves it at cost, and writes the ledger with the cost sum the move returned.
 */
#include "stock/OtherStockBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

namespace stock {

OtherStockBill::OtherStockBill(const BillKind& kind, int direction, QStringList types,
                               QString typeColumn, QString briefHead)
    : StockBill(kind),
      m_direction(direction),
      m_types(std::move(types)),
      m_typeColumn(std::move(typeColumn)),
      m_briefHead(std::move(briefHead)) {
    // This runs in the body, after m_types is set, because clearHeader reads the type list. Inside
    // the constructor the call resolves to OtherStockBill's own clearHeader.
    clearHeader();
}

// Direction +1 makes this goods-in, and 报溢 is a new bill's type.
OtherInBill::OtherInBill()
    : OtherStockBill(*billKindByMaster(QStringLiteral("GoodsOtherIn")), +1,
                     {QStringLiteral("报溢"), QStringLiteral("借入"), QStringLiteral("借出还入"),
                      QStringLiteral("退料"), QStringLiteral("受赠"), QStringLiteral("其他入仓")},
                     QStringLiteral("TypeIn"), QStringLiteral("入库【")) {}

// Direction −1 makes this goods-out, and 报损 is a new bill's type.
OtherOutBill::OtherOutBill()
    : OtherStockBill(*billKindByMaster(QStringLiteral("GoodsOtherOut")), -1,
                     {QStringLiteral("报损"), QStringLiteral("借出"), QStringLiteral("借入还出"),
                      QStringLiteral("领料"), QStringLiteral("赠送"), QStringLiteral("委外销售"),
                      QStringLiteral("其他出仓")},
                     QStringLiteral("TypeOut"), QStringLiteral("出货【")) {}

Op OtherStockBill::op() const {
    return m_direction > 0 ? Op::In : Op::Out;
}

// A new header is dated with the login's system date. value(0) gives an empty type if the list is
// empty.
void OtherStockBill::clearHeader() {
    header = OtherHeader();
    header.date = Login().SysDate;
    header.type = m_types.value(0);
}

void OtherStockBill::recomputeLine() {
    computePlainLine(false);
}

void OtherStockBill::afterGoodsChosen() {
    const QString goods = lineText("GoodsId");
    // The storage's cost price as it stands, else the goods item's purchase reference price.
    const auto row =
        GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(goods, header.storageCode);
    const auto g = GoodsTable(conn()).prices(goods);
    // The price is not rounded here. A storage row with cost price 0 still wins over the goods'
    // purchase price.
    setLine("Price", row ? row->costPrice : g ? g->inPrice : 0.0);
    setLine("CostPrice", 0.0);
    recomputeLine();
}

// The checks run in this order: date, storage, any lines, the storage being known, then the lines.
// The first refusal is returned.
Outcome OtherStockBill::checkSave() {
    if (Outcome o = checkBillDate(header.date); !o)
        return o;
    if (header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请输入仓库,否则不能保存!"))
            .about(&header.storageCode);
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    if (Outcome o = checkKnown({header.storageCode}); !o)
        return o;
    // The direction goes into the line check. The last flag is true only for goods-out bills.
    return checkLines(QStringLiteral("数量为零,不能存盘!"), false,
                      {{header.storageCode, "StorageNo", m_direction, m_direction < 0}});
}

// The type goes into TypeIn or TypeOut as set by the subclass. The number and adding flag are not
// used.
void OtherStockBill::writeMaster(const QString&, bool) {
    MasterValues& master = masterValues();
    master[m_typeColumn] = header.type;
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("OriginalNo")] = header.originalNo;
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Remarks")] = header.remarks;
    master[QStringLiteral("Clerk")] = header.clerkCode;
    master[QStringLiteral("TotalSum")] = amountTotal();
}

// The storage and item index are written onto the line before the move. unpostLine and showHeader
// read them back later.
void OtherStockBill::postLine(int index) {
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);
    const double costSum = moveLineAtCost(op(), header.storageCode);
    // Only goods-in briefs get a space before 仓库:, for example "入库【X】 仓库:A" versus "出货【X】仓库:A".
    const QString gap = m_direction > 0 ? QStringLiteral(" ") : QString();
    postLineLedger({.op = op(),
                    .storageNo = header.storageCode,
                    .costSum = costSum,
                    .sum = lineNumber("Sums"),
                    .brief = m_briefHead + lineText("GoodsName") + QStringLiteral("】") + gap +
                             QStringLiteral("仓库:") + header.storageName});
}

void OtherStockBill::unpostLine(const db::Record& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    // The in/out detail is found by bill number, goods, storage and the ItemIndex that postLine
    // stored.
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
}

Outcome OtherStockBill::deleteRefusal() {
    // Deleting goods-in takes them back out: the storage must still hold them.
    return m_direction < 0 ? Outcome::done() : checkRemoval("StorageNo", m_direction);
}

QList<StockBill::HeaderName> OtherStockBill::headerNames() const {
    return {{QStringLiteral("Storage"), header.storageCode, header.storageName}};
}

void OtherStockBill::showHeader(const db::Record& m) {
    header.date = text::storedDate(m.value(QStringLiteral("Dates")).toString());
    header.type = m.value(m_typeColumn).toString();
    header.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    header.remarks = m.value(QStringLiteral("Remarks")).toString();
    header.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    // The master row holds no storage, so it is read from the first line, which postLine stamped
    // with the header storage. A bill with no lines shows an empty storage.
    header.storageCode =
        lines().isEmpty() ? QString() : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.storageName = storageName(header.storageCode);
}

}  // namespace stock
