/*
 * Posts a sales bill on the shared TradeBill flow: salesSide fixes the client table, the outgoing
 * direction (-1) and a refusal where the goods have no stock row. For each line postLine remembers
 * the price, counts the quantity against the line's sales order, stamps storage and item index,
 * takes the goods out at moving-average cost and writes the ledger row with that cost and the
 * line's Sums. unpostLine undoes one stored line and deletes its ledger row. saveExtra and
 * showExtra carry limitDay and DeliAddr between the header and the master row.
 */
#include "stock/SalesBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "stock/OrderLines.h"
#include "stock/PriceMemory.h"

namespace stock {

namespace {
TradeBill::Side salesSide() {
    return {.partnerTable = QStringLiteral("Client"),
            .headerMissing = QStringLiteral("请输入客户编码和仓库编码,否则不能保存!"),
            .zeroLine = QStringLiteral("数量为零,不能存盘!"),
            .priceMustBeNonZero = false,
            .direction = -1,
            .noStockRowRefuses = true,
            .payment = false,
            .briefBefore = QStringLiteral("从【"),
            .briefAfter = QStringLiteral("】收款 单号:"),
            .journalText = QStringLiteral("销售收款"),
            .settledMessage = QStringLiteral("单据已经开始收款,请先到收款单删除!"),
            .supplierPrices = false};
}
}  // namespace

SalesBill::SalesBill() : TradeBill(*billKindByMaster(QStringLiteral("GoodsOut")), salesSide()) {
    clearHeader();
}

void SalesBill::clearHeader() {
    // Assigning a fresh SalesHeader drops every field of the previous bill, limitDay and deliAddr
    // included, before the date is set.
    header = SalesHeader();
    header.date = Login().SysDate;
}

void SalesBill::saveExtra(MasterValues& master) {
    master[QStringLiteral("limitDay")] = header.limitDay;
    master[QStringLiteral("DeliAddr")] = header.deliAddr;
}

void SalesBill::showExtra(const db::Record& m) {
    header.limitDay = m.value(QStringLiteral("limitDay")).toInt();
    header.deliAddr = m.value(QStringLiteral("DeliAddr")).toString();
}

void SalesBill::postLine(int index) {
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    rememberPrice();
    // unpostLine calls this with the negated quantity to take the line's count back.
    OrderLines::sales(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);
    const double costSum = moveLineAtCost(Op::Out, header.storageCode);
    // postLineLedger derives the ledger price as costSum / quantity at the login's price decimals;
    // a cost of 30 for 4 units gives 7.5.
    postLineLedger({.op = Op::Out,
                    .storageNo = header.storageCode,
                    .costSum = costSum,
                    .sum = lineNumber("Sums"),
                    .brief = QStringLiteral("销货【") + lineText("GoodsName") +
                             QStringLiteral("】给【") + header.partnerName +
                             QStringLiteral("】仓库:") + header.storageName});
}

void SalesBill::unpostLine(const db::Record& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    OrderLines::sales(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                      -quantity);
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
}

}  // namespace stock
