/*
 * Sets up the shared return bill for purchase returns: goods leave a storage back to the supplier
 * and are offset against a GoodsIn bill through BillInno. Posting stamps the line, moves it out at
 * the return amount, writes the ledger with the return brief and marks the source bill by the line
 * amount. Unposting deletes the in/out detail and unmarks the source. quantityWarning checks the
 * line quantity against the storage's stock.
 */
#include "stock/PurchaseReturnBill.h"

#include "base/LoginContext.h"
#include "platform/text/Round.h"

namespace stock {

namespace {
// Returns go out (−1). Only a zero quantity is refused, a missing stock row refuses, and no
// settled message is set.
TradeBill::Side purchaseReturnSide() {
    return {.partnerTable = QStringLiteral("Supplier"),
            .headerMissing = QStringLiteral("请输入供应商和仓库,否则不能保存!"),
            .zeroLine = QStringLiteral("数量为零,不能存盘!"),
            .priceMustBeNonZero = false,
            .direction = -1,
            .noStockRowRefuses = true,
            .payment = true,
            .briefBefore = QStringLiteral("进货退货从【"),
            .briefAfter = QStringLiteral("】收款 单号:"),
            .journalText = QStringLiteral("进货退货"),
            .supplierPrices = true};
}
}  // namespace

PurchaseReturnBill::PurchaseReturnBill()
    : ReturnBill(*billKindByMaster(QStringLiteral("GoodsInT")), purchaseReturnSide(),
                 {.sourceMaster = QStringLiteral("GoodsIn"),
                  .sourceColumn = QStringLiteral("BillInno"),
                  .offsetType = QStringLiteral("退货冲应付"),
                  .notPaid = QStringLiteral("没有付款"),
                  .owed = QStringLiteral("未付"),
                  .offsetMissing = QStringLiteral("请输入要冲减的进货单号,否则不能保存!"),
                  .refundEntersAccount = true}) {
    clearHeader();
}

void PurchaseReturnBill::postLine(int index) {
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    // The source bill number is read before the line is stamped and is used after the ledger
    // entry.
    const QString source = sourceBillNo();
    setLine("StorageNo", header.storageCode);
    setLine("CostPrice", price);
    setLine("CostSum", sums);
    setLine("ItemIndex", index);

    // The goods leave at the return amount, not at the stock's average; a return of the whole
    // stock takes the mean of the line price and the old cost price.
    poster().MoveAtCost({.op = Op::Out,
                         .goodsId = goods,
                         .storageNo = header.storageCode,
                         .quantity = quantity,
                         .amount = sums,
                         .price = price});
    postLineLedger({.op = Op::Out,
                    .storageNo = header.storageCode,
                    .costSum = sums,
                    .sum = sums,
                    .brief = returnBrief()});
    // The source line is marked by the line amount, the same value used as the cost sum.
    markSourceLine(source, sums);
}

void PurchaseReturnBill::unpostLine(const db::Record& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    // The detail is deleted before the source mark is undone.
    unmarkSource(line);
}

StockWarning PurchaseReturnBill::quantityWarning() const {
    const QString goods = lineText("GoodsId");
    // Without a goods item or a storage there is nothing to check, so no warning is given.
    if (goods.isEmpty() || header.storageCode.isEmpty())
        return {};
    const bool editing = state() == bill::State::Edit;
    // For example, when editing a saved line of goods X with SavedQuantity 5 that still holds X in
    // any letter case, 5 is passed on. If it now holds Y, 0 is passed.
    const bool savedLine =
        editing && lineText("SavedGoodsId").compare(goods, Qt::CaseInsensitive) == 0;
    return salesStockWarning(conn(), goods, header.storageCode, lineNumber("Quantity"), editing,
                             savedLine ? lineNumber("SavedQuantity") : 0, Login().IfExcess);
}

}  // namespace stock
