#include "stock/SalesBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "stock/OrderLines.h"
#include "stock/PriceMemory.h"

namespace stock {

namespace {
TradeBill::Side salesSide() {
    return {QStringLiteral("Client"),
            QStringLiteral("请输入客户编码和仓库编码,否则不能保存!"),
            QStringLiteral("数量为零,不能存盘!"),
            false,
            -1,
            true,
            false,
            QStringLiteral("从"),
            QStringLiteral("收款 单号:"),
            QStringLiteral("销售收款"),
            QStringLiteral("单据已经开始收款,请先到收款单删除!"),
            false};
}
}  // namespace

SalesBill::SalesBill() : TradeBill(*billKindByMaster(QStringLiteral("GoodsOut")), salesSide()) {
    ClearHeader();
}

void SalesBill::ClearHeader() {
    header = SalesHeader();
    header.date = Login().SysDate;
}

void SalesBill::saveExtra(QVariantMap& master) {
    master[QStringLiteral("limitDay")] = header.limitDay;
    master[QStringLiteral("DeliAddr")] = header.deliAddr;
}

void SalesBill::showExtra(const QSqlRecord& m) {
    header.limitDay = m.value(QStringLiteral("limitDay")).toInt();
    header.deliAddr = m.value(QStringLiteral("DeliAddr")).toString();
}

void SalesBill::PostLine(int index) {
    const LoginContext& ctx = Login();
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    rememberPrice();
    OrderLines::sales(conn()).receive(lineText("OrderNo"), goods, quantity);
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);

    double costSum;
    if (const std::optional<double> kept = keptCostSum()) {
        // A line saved before keeps the cost amount it first got (scaled by a new quantity), so
        // that saving an unchanged bill changes no figure.
        costSum = *kept;
        poster().MoveAtCost(TQMExportStock::OpOut, goods, header.storageCode, quantity, costSum);
    } else {
        costSum = poster().MoveAtAverageCost(TQMExportStock::OpOut, goods, header.storageCode,
                                             quantity, lineNumber("Sums"));
        setLine("CostPrice", R(costSum / quantity, ctx.PriceDeci));
    }
    setLine("CostSum", costSum);
    poster().InOutDetail(
        TQMExportStock::OpOut, kind().ledgerText, header.date, CurrentBillNo(), goods,
        header.storageCode, quantity, R(costSum / quantity, ctx.PriceDeci), costSum,
        QStringLiteral("销货【") + lineText("GoodsName") + QStringLiteral("】给【") +
            header.partnerName + QStringLiteral("】仓库:") + header.storageName,
        index, lineNumber("Sums"));
}

void SalesBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    const double quantity = line.value(QStringLiteral("Quantity")).toDouble();
    OrderLines::sales(conn()).receive(line.value(QStringLiteral("OrderNo")).toString(), goods,
                                      -quantity);
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    poster().MoveAtCost(TQMExportStock::OpIn, goods, storage, quantity,
                        line.value(QStringLiteral("CostSum")).toDouble());
}

}  // namespace stock
