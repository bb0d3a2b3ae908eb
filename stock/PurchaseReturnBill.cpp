#include "stock/PurchaseReturnBill.h"

#include "base/LoginContext.h"
#include "platform/text/Round.h"

namespace stock {

namespace {
TradeBill::Side purchaseReturnSide() {
    return {QStringLiteral("Supplier"),
            QStringLiteral("请输入供应商和仓库,否则不能保存!"),
            QStringLiteral("数量为零,不能存盘!"),
            false,
            -1,
            true,
            true,
            QStringLiteral("进货退货从【"),
            QStringLiteral("】收款 单号:"),
            QStringLiteral("进货退货"),
            QString(),
            true};
}
}  // namespace

PurchaseReturnBill::PurchaseReturnBill()
    : ReturnBill(*billKindByMaster(QStringLiteral("GoodsInT")), purchaseReturnSide(),
                 {QStringLiteral("GoodsIn"), QStringLiteral("BillInno"),
                  QStringLiteral("退货冲应付"), QStringLiteral("没有付款"),
                  QStringLiteral("请输入要冲减的进货单号,否则不能保存!"), true}) {
    ClearHeader();
}

void PurchaseReturnBill::PostLine(int index) {
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    const QString source = sourceBillNo();
    setLine("StorageNo", header.storageCode);
    setLine("OldBillNo", source);
    setLine("CostPrice", price);
    setLine("CostSum", sums);
    setLine("ItemIndex", index);

    // The goods leave at the return amount, not at the stock's average; a return of the whole
    // stock takes the mean of the line price and the old cost price.
    poster().MoveAtCost(TQMExportStock::OpOut, goods, header.storageCode, quantity, sums, price);
    poster().InOutDetail(
        TQMExportStock::OpOut, kind().ledgerText, header.date, CurrentBillNo(), goods,
        header.storageCode, quantity, R(sums / quantity, Login().PriceDeci), sums,
        QStringLiteral("退货【") + lineText("GoodsName") + QStringLiteral("】给【") +
            header.partnerName + QStringLiteral("】仓库:") + header.storageName,
        index, sums);
    markSource(source, goods, quantity, sums, sums, +1);
}

void PurchaseReturnBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    // Putting the whole stock back keeps the cost price it has.
    poster().MoveAtCost(TQMExportStock::OpIn, goods, storage,
                        line.value(QStringLiteral("Quantity")).toDouble(),
                        line.value(QStringLiteral("CostSum")).toDouble(), std::nullopt, true);
    unmarkSource(line);
}

StockWarning PurchaseReturnBill::quantityWarning() const {
    const QString goods = lineText("GoodsId");
    if (goods.isEmpty() || header.storageCode.isEmpty())
        return {};
    const bool editing = state() == bill::State::Edit;
    const bool savedLine =
        editing && lineText("SavedGoodsId").compare(goods, Qt::CaseInsensitive) == 0;
    return salesStockWarning(conn(), goods, header.storageCode, lineNumber("Quantity"), editing,
                             savedLine ? lineNumber("SavedQuantity") : 0, Login().IfExcess);
}

}  // namespace stock
