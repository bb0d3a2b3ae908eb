#include "stock/SalesReturnBill.h"

#include "base/LoginContext.h"
#include "platform/text/Round.h"

namespace stock {

namespace {
TradeBill::Side salesReturnSide() {
    return {QStringLiteral("Client"),
            QStringLiteral("请输入客户编码和仓库编码,否则不能保存!"),
            QStringLiteral("数量为零,不能存盘!"),
            false,
            +1,
            false,
            false,
            QStringLiteral("销售退货付款给【"),
            QStringLiteral("】单号:"),
            QStringLiteral("销售退货"),
            QString(),
            false};
}
}  // namespace

SalesReturnBill::SalesReturnBill()
    : ReturnBill(*billKindByMaster(QStringLiteral("GoodsOutT")), salesReturnSide(),
                 {QStringLiteral("GoodsOut"), QStringLiteral("BillOutNo"),
                  QStringLiteral("退货冲应收"), QStringLiteral("没有收款"),
                  QStringLiteral("请输入要冲减的销售单号,否则不能保存!"), false}) {
    ClearHeader();
}

void SalesReturnBill::PostLine(int index) {
    const int priceDeci = Login().PriceDeci;
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const QString source = sourceBillNo();
    setLine("StorageNo", header.storageCode);
    setLine("OldBillNo", source);
    setLine("ItemIndex", index);

    // The client's price does not value the stock: the goods come back at the current average
    // cost, or, when a saved line is saved again, at the cost it first came back with.
    double costSum;
    if (const std::optional<double> kept = keptCostSum()) {
        costSum = *kept;
        poster().MoveAtCost(TQMExportStock::OpIn, goods, header.storageCode, quantity, costSum);
    } else {
        costSum = poster().MoveAtAverageCost(TQMExportStock::OpIn, goods, header.storageCode,
                                             quantity, lineNumber("Sums"));
        setLine("CostPrice", R(costSum / quantity, priceDeci));
    }
    setLine("CostSum", costSum);
    poster().InOutDetail(
        TQMExportStock::OpIn, kind().ledgerText, header.date, CurrentBillNo(), goods,
        header.storageCode, quantity, R(costSum / quantity, priceDeci), costSum,
        QStringLiteral("退货【") + lineText("GoodsName") + QStringLiteral("】给【") +
            header.partnerName + QStringLiteral("】仓库:") + header.storageName,
        index, lineNumber("Sums"));
    markSource(source, goods, quantity, lineNumber("Sums"), costSum, +1);
}

void SalesReturnBill::reverseLine(const QSqlRecord& line) {
    const QString goods = line.value(QStringLiteral("GoodsId")).toString();
    const QString storage = line.value(QStringLiteral("StorageNo")).toString();
    poster().DeleteInOutDetail(CurrentBillNo(), goods, storage,
                               line.value(QStringLiteral("ItemIndex")).toInt());
    poster().MoveAtCost(TQMExportStock::OpOut, goods, storage,
                        line.value(QStringLiteral("Quantity")).toDouble(),
                        line.value(QStringLiteral("CostSum")).toDouble());
    unmarkSource(line);
}

}  // namespace stock
