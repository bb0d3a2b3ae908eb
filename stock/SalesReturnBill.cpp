/*
 * Posts a sales return through ReturnBill. salesReturnSide sets the client table and the incoming
 * direction (+1). Unlike a sale, it lets a line enter a storage that has no stock row. The
 * ReturnBill settings tie the return to a GoodsOut bill named in BillOutNo. Each line is moved
 * into the header's storage at cost, ledgered with returnBrief, and marked on its source with the
 * cost it came back at. unpostLine deletes the line's ledger row and then clears that mark.
 */
#include "stock/SalesReturnBill.h"

#include "base/LoginContext.h"
#include "platform/text/Round.h"

namespace stock {

namespace {
TradeBill::Side salesReturnSide() {
    return {.partnerTable = QStringLiteral("Client"),
            .headerMissing = QStringLiteral("请输入客户编码和仓库编码,否则不能保存!"),
            .zeroLine = QStringLiteral("数量为零,不能存盘!"),
            .priceMustBeNonZero = false,
            .direction = +1,
            .noStockRowRefuses = false,
            .payment = false,
            .briefBefore = QStringLiteral("销售退货付款给【"),
            .briefAfter = QStringLiteral("】单号:"),
            .journalText = QStringLiteral("销售退货"),
            .supplierPrices = false};
}
}  // namespace

SalesReturnBill::SalesReturnBill()
    : ReturnBill(*billKindByMaster(QStringLiteral("GoodsOutT")), salesReturnSide(),
                 {.sourceMaster = QStringLiteral("GoodsOut"),
                  .sourceColumn = QStringLiteral("BillOutNo"),
                  .offsetType = QStringLiteral("退货冲应收"),
                  .notPaid = QStringLiteral("没有收款"),
                  .owed = QStringLiteral("未收"),
                  .offsetMissing = QStringLiteral("请输入要冲减的销售单号,否则不能保存!"),
                  .refundEntersAccount = false}) {
    clearHeader();
}

void SalesReturnBill::postLine(int index) {
    const QString source = sourceBillNo();
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);

    // The client's price does not value the stock: the goods come back at their share of the
    // cost their sale has (the posting's re-valuation sets it; the average where the return
    // names no sale).
    const double costSum = moveLineAtCost(Op::In, header.storageCode);
    postLineLedger({.op = Op::In,
                    .storageNo = header.storageCode,
                    .costSum = costSum,
                    .sum = lineNumber("Sums"),
                    .brief = returnBrief()});
    markSourceLine(source, costSum);
}

void SalesReturnBill::unpostLine(const db::Record& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    // The ledger row is found by the stored line's storage and item index; unmarkSource then
    // reverses what markSourceLine recorded for this line.
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    unmarkSource(line);
}

}  // namespace stock
