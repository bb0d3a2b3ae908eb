#include "stock/StockTakeBill.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

#include <QSqlQuery>

namespace stock {

StockTakeBill::StockTakeBill() : StockBill(*billKindByMaster(QStringLiteral("GoodsCheck"))) {
    clearHeader();
}

void StockTakeBill::clearHeader() {
    header = StockTakeHeader();
    header.date = Login().SysDate;
}

Outcome StockTakeBill::putCountedGoods(const QString& goodsId) {
    if (header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请先输入仓库编码!"));
    return putGoods(goodsId);
}

db::Condition StockTakeBill::stockCondition(const StockCheckCondition& c) {
    db::Condition where = db::Condition::equals(QStringLiteral("StorageNo"), c.storageCode);
    if (!c.goodsCode.isEmpty())
        where.andWith(db::Condition::equals(QStringLiteral("GoodsId"), c.goodsCode));
    if (!c.goodsName.isEmpty())
        where.andWith(db::Condition::contains(QStringLiteral("GoodsName"), c.goodsName));
    if (!c.sortKey.isEmpty())
        where.andWith(db::Condition::startsWith(QStringLiteral("SortCode"), c.sortKey));
    if (c.minQuantity)
        where.andWith(db::Condition::compare(QStringLiteral("Quantity"), QStringLiteral(">="),
                                             *c.minQuantity));
    return where;
}

Outcome StockTakeBill::fillFromStock(const StockCheckCondition& c) {
    if (state() != bill::State::Add)
        return Outcome::refused(QStringLiteral("请先按新增!"));
    if (c.storageCode.isEmpty()) {
        header.storageCode.clear();
        header.storageName.clear();
        return Outcome::refused(QStringLiteral("仓库不能为空,请重新选择"));
    }
    header.storageCode = c.storageCode;
    header.storageName = storageName(c.storageCode);
    const db::Condition where = stockCondition(c);
    QSqlQuery q = conn().exec(QStringLiteral("select GoodsId, GoodsName, Unit, Quantity, CostPrice "
                                             "from Querystock") +
                                  where.whereClause() + QStringLiteral(" order by GoodsId"),
                              where.values());
    data::DataSet& l = lines();
    const int columns[] = {
        l.fieldIndex(QStringLiteral("GoodsId")),   l.fieldIndex(QStringLiteral("GoodsName")),
        l.fieldIndex(QStringLiteral("Unit")),      l.fieldIndex(QStringLiteral("Quantity1")),
        l.fieldIndex(QStringLiteral("Quantity2")), l.fieldIndex(QStringLiteral("Quantity")),
        l.fieldIndex(QStringLiteral("Price")),     l.fieldIndex(QStringLiteral("Sums"))};
    l.disableControls();
    // An empty line left for typing makes room for the filled ones.
    if (l.isEditing())
        l.post();
    if (l.recordCount() > 0 && l.valueAt(l.recordCount() - 1, columns[0]).toString().isEmpty()) {
        l.last();
        l.remove();
    }
    while (q.next()) {
        const double quantity = q.value(3).toDouble();
        const QVariant values[] = {q.value(0), q.value(1), q.value(2), quantity,
                                   quantity,   0.0,        q.value(4), 0.0};
        l.append();
        for (int i = 0; i < 8; ++i)
            l.setValue(columns[i], values[i]);
        l.post();
    }
    l.first();
    l.enableControls();
    return Outcome::done();
}

void StockTakeBill::afterGoodsChosen() {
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

Outcome StockTakeBill::checkSave() {
    if (Outcome o = checkBillDate(header.date); !o)
        return o;
    if (header.storageCode.isEmpty())
        return Outcome::refused(QStringLiteral("请输入盘点仓,否则不能保存!"));
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    // A stock-take sets the stock: no line or stock test.
    return Outcome::done();
}

void StockTakeBill::writeMaster(const QString&, bool) {
    m_counted.clear();
    MasterValues& master = masterValues();
    master[QStringLiteral("Dates")] = text::dateText(header.date);
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Clerk")] = header.clerkCode;
    master[QStringLiteral("TotalSum")] = amountTotal();
}

void StockTakeBill::postLine(int index) {
    setLine("StorageNo", header.storageCode);
    setLine("ItemIndex", index);
    const QString goods = lineText("GoodsId");
    // The count is what the shelf holds now: the difference is taken against the book as it
    // stands at the save (another PC may have moved it since the line showed it), less what
    // this save's earlier lines of the goods moved.
    if (!lines().value(QStringLiteral("Quantity2")).isNull()) {
        const auto row =
            GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(goods, header.storageCode);
        const double book =
            R((row ? row->quantity : 0.0) - m_counted.value(goods.toCaseFolded()), 4);
        setLine("Quantity1", book);
        setLine("Quantity", R(lineNumber("Quantity2") - book, 4));
        if (row)
            setLine("Price", row->costPrice);
    }
    const double quantity = lineNumber("Quantity");
    if (R(quantity, 4) == 0)
        return;
    m_counted[goods.toCaseFolded()] += quantity;
    // The difference moves at the storage's average cost, and the bill's profit or loss is that
    // same figure: the line's price is the average at the price decimals, which on a large
    // stock values the difference a few cents off what the stock loses.
    const double sums = poster().MoveAtAverageCost(
        {.op = Op::In, .goodsId = goods, .storageNo = header.storageCode, .quantity = quantity});
    setLine("Sums", sums);
    postLineLedger({.op = Op::In,
                    .storageNo = header.storageCode,
                    .costSum = sums,
                    .sum = sums,
                    .brief = QStringLiteral("调整【") + lineText("GoodsName") +
                             QStringLiteral("】 仓库:") + header.storageName});
}

void StockTakeBill::linesPosted(MasterValues& master) {
    master[QStringLiteral("TotalSum")] = amountTotal();
}

QList<StockBill::HeaderName> StockTakeBill::headerNames() const {
    return {{QStringLiteral("Storage"), header.storageCode, header.storageName}};
}

void StockTakeBill::showHeader(const db::Record& m) {
    header.date = text::storedDate(m.value(QStringLiteral("Dates")).toString());
    header.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    header.storageCode =
        lines().isEmpty() ? QString() : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    header.storageName = storageName(header.storageCode);
}

}  // namespace stock
