#include "stock/PurchaseBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "stock/OrderLines.h"
#include "stock/PriceMemory.h"

namespace stock {

namespace {
TradeBill::Side purchaseSide() {
    return {QStringLiteral("Supplier"),
            QStringLiteral("请输入供应商和仓库,否则不能保存!"),
            QStringLiteral("数量或单价为零,不能存盘!"),
            true,
            +1,
            false,
            true,
            QStringLiteral("进货付款给【"),
            QStringLiteral("】单号:"),
            QStringLiteral("进货付款"),
            QStringLiteral("单据已经开始付款,请先到付款单删除!"),
            true};
}
}  // namespace

PurchaseBill::PurchaseBill()
    : TradeBill(*billKindByMaster(QStringLiteral("GoodsIn")), purchaseSide()) {
    ClearHeader();
}

void PurchaseBill::ClearHeader() {
    header = PurchaseHeader();
    header.date = Login().SysDate;
}

void PurchaseBill::PostLine(int index) {
    const LoginContext& ctx = Login();
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double price = lineNumber("Price");
    const double sums = lineNumber("Sums");
    rememberPrice();
    OrderLines::purchase(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    setLine("CostPrice", price);
    setLine("CostSum", sums);
    setLine("ItemIndex", index);

    // The line's amount, tax included, is its cost; a purchase that empties the stock exactly
    // takes the mean of the line price and the old cost price.
    poster().MoveAtCost(TQMExportStock::OpIn, goods, header.storageCode, quantity, sums, price);
    poster().InOutDetail(TQMExportStock::OpIn, kind().ledgerText, header.date, CurrentBillNo(),
                         goods, header.storageCode, quantity, R(sums / quantity, ctx.PriceDeci),
                         sums,
                         QStringLiteral("从【") + header.partnerName + QStringLiteral("】进货【") +
                             lineText("GoodsName") + QStringLiteral("】仓库:") + header.storageName,
                         index, sums);
}

void PurchaseBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    const double sums = line.value(QStringLiteral("Sums")).toDouble();
    OrderLines::purchase(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                         -quantity);
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    // Taking the whole stock back out keeps the cost price it had.
    poster().MoveAtCost(TQMExportStock::OpOut, goods, storage, quantity, sums, std::nullopt, true);
}

}  // namespace stock
