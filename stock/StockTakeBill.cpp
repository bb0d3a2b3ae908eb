#include "stock/StockTakeBill.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

namespace stock {

StockTakeBill::StockTakeBill() : StockBill(*billKindByMaster(QStringLiteral("GoodsCheck"))) {
    ClearHeader();
}

void StockTakeBill::ClearHeader() {
    header = StockTakeHeader();
    header.date = Login().SysDate;
}

Outcome StockTakeBill::putCountedGoods(const QString& goodsId) {
    if (header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请先输入仓库编码!"));
    putGoods(goodsId);
    return Outcome::done();
}

void StockTakeBill::AfterGoodsChosen() {
    // Book quantity and cost price as the storage holds them now; nothing counted differs yet.
    const auto row = GoodsStockTable(conn(), QStringLiteral("GoodsStock"))
                         .find(lineText("GoodsId"), header.storageCode);
    setLine("Quantity1", row ? row->quantity : 0.0);
    setLine("Quantity2", row ? row->quantity : 0.0);
    setLine("Quantity", 0.0);
    setLine("Price", row ? row->costPrice : 0.0);
    setLine("Sums", 0.0);
}

void StockTakeBill::recomputeLine() {
    data::DataSet& l = lines();
    if (l.currentRow() < 0)
        return;
    l.edit();
    if (l.value(QStringLiteral("Quantity2")).isNull())
        setLine("Quantity2", 0.0);
    setLine("Quantity", lineNumber("Quantity2") - lineNumber("Quantity1"));
    if (!l.value(QStringLiteral("Price")).isNull())
        setLine("Sums", lineNumber("Quantity") * lineNumber("Price"));
}

Outcome StockTakeBill::ValidateBill() {
    if (Outcome o = FirstValidations(header.date); !o)
        return o;
    if (header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请输入盘点仓,否则不能保存!"));
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    // A stock-take sets the stock: no line or stock test.
    return Outcome::done();
}

void StockTakeBill::SaveMaster(QVariantMap& master) {
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Clerk")] = header.clerkCode;
    master[QStringLiteral("TotalSum")] = amountTotal();
}

void StockTakeBill::PostLine(int index) {
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);
    const double quantity = lineNumber("Quantity");
    if (R(quantity, 4) == 0)
        return;
    const QString goods = lineText("GoodsId");
    const double sums = lineNumber("Sums");
    // The ledger's cost is what the stock's cost changed by, so that the two keep agreeing; the
    // count's own valuation stays in the amount column.
    const double cost =
        poster().MoveAtAverageCost(TQMExportStock::OpIn, goods, header.storageCode, quantity, sums);
    poster().InOutDetail(TQMExportStock::OpIn, kind().ledgerText, header.date, CurrentBillNo(),
                         goods, header.storageCode, quantity, R(sums / quantity, Login().PriceDeci),
                         cost,
                         QStringLiteral("调整【") + lineText("GoodsName") +
                             QStringLiteral("】 仓库:") + header.storageName,
                         index, sums);
}

void StockTakeBill::ShowBill(const QSqlRecord& m) {
    header.date = QDate::fromString(m.value(QStringLiteral("Dates")).toString(), Qt::ISODate);
    header.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    header.storageCode =
        lines().isEmpty() ? QString() : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.storageName = storageName(header.storageCode);
}

}  // namespace stock
