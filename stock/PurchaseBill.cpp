/*
 * Sets up the shared trade bill for purchases through a Side value and adds purchase posting. Each
 * posted line calls rememberPrice, adds its quantity to the purchase order line it names, and
 * stamps storage, cost and index. It then moves the goods into stock at the line amount and writes
 * the ledger. Unposting subtracts the quantity from the order line and deletes the in/out detail.
 */
#include "stock/PurchaseBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "stock/OrderLines.h"
#include "stock/PriceMemory.h"

namespace stock {

namespace {
// Purchases go in (+1), require a non-zero price, are not refused for a missing stock row and take
// a payment.
TradeBill::Side purchaseSide() {
    return {.partnerTable = QStringLiteral("Supplier"),
            .headerMissing = QStringLiteral("请输入供应商和仓库,否则不能保存!"),
            .zeroLine = QStringLiteral("数量或单价为零,不能存盘!"),
            .priceMustBeNonZero = true,
            .direction = +1,
            .noStockRowRefuses = false,
            .payment = true,
            .briefBefore = QStringLiteral("进货付款给【"),
            .briefAfter = QStringLiteral("】单号:"),
            .journalText = QStringLiteral("进货付款"),
            .settledMessage = QStringLiteral("单据已经开始付款,请先到付款单删除!"),
            .supplierPrices = true};
}
}  // namespace

PurchaseBill::PurchaseBill()
    : TradeBill(*billKindByMaster(QStringLiteral("GoodsIn")), purchaseSide()) {
    // clearHeader sets the date default when the bill is built.
    clearHeader();
}

void PurchaseBill::clearHeader() {
    header = PurchaseHeader();
    header.date = Login().SysDate;
}

void PurchaseBill::postLine(int index) {
    // The line values are read before any setLine call on the same line.
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    rememberPrice();
    OrderLines::purchase(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    // The line's own price and amount become its cost, so the ledger's cost sum equals its sum.
    setLine("CostPrice", price);
    setLine("CostSum", sums);
    setLine("ItemIndex", index);

    // The line's amount, tax included, is its cost; a purchase that empties the stock exactly
    // takes the mean of the line price and the old cost price.
    poster().MoveAtCost({.op = Op::In,
                         .goodsId = goods,
                         .storageNo = header.storageCode,
                         .quantity = quantity,
                         .amount = sums,
                         .price = price});
    postLineLedger({.op = Op::In,
                    .storageNo = header.storageCode,
                    .costSum = sums,
                    .sum = sums,
                    .brief = QStringLiteral("从【") + header.partnerName +
                             QStringLiteral("】进货【") + lineText("GoodsName") +
                             QStringLiteral("】仓库:") + header.storageName});
}

void PurchaseBill::unpostLine(const db::Record& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    // The negated quantity undoes the receipt posted earlier. A line without an order number
    // writes nothing.
    OrderLines::purchase(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                         -quantity);
    // The stock is valued again without the line at the posting's end.
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
}

}  // namespace stock
