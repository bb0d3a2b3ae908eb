#include "stock/StockTakeBill.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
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
    // A goods item already in the bill is counted there: a filled line would count its book again.
    QSet<QString> entered;
    for (int r = 0; r < l.recordCount(); ++r)
        entered.insert(l.valueAt(r, columns[0]).toString().toCaseFolded());
    while (q.next()) {
        if (entered.contains(q.value(0).toString().toCaseFolded()))
            continue;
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

std::pair<double, double> StockTakeBill::bookOf(const QString& goodsId) const {
    const auto row =
        GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(goodsId, header.storageCode);
    return row ? std::pair(row->quantity, row->costPrice) : std::pair(0.0, 0.0);
}

bool StockTakeBill::countedAbove(int row) const {
    const data::DataSet& l = lines();
    const int goods = l.fieldIndex(QStringLiteral("GoodsId"));
    const QString id = l.valueAt(row, goods).toString();
    for (int r = 0; r < row; ++r)
        if (l.valueAt(r, goods).toString().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

double StockTakeBill::lineBook(int row, double stockQuantity) const {
    return countedAbove(row) ? 0.0 : stockQuantity;
}

void StockTakeBill::afterGoodsChosen() {
    // Book quantity and cost price as the storage holds them now; nothing counted differs yet.
    // A goods item counted in a line above has its book there: this line adds to that count.
    const auto [quantity, price] = bookOf(lineText("GoodsId"));
    const double book = lineBook(lines().currentRow(), quantity);
    setLine("Quantity1", book);
    setLine("Quantity2", book);
    setLine("Quantity", 0.0);
    setLine("Price", price);
    setLine("Sums", 0.0);
}

QString StockTakeBill::movedBooks() const {
    const data::DataSet& l = lines();
    const int goods = l.fieldIndex(QStringLiteral("GoodsId"));
    const int name = l.fieldIndex(QStringLiteral("GoodsName"));
    const int shown = l.fieldIndex(QStringLiteral("Quantity1"));
    const int counted = l.fieldIndex(QStringLiteral("Quantity2"));
    const int d = Login().QuantDeci;
    QStringList moved;
    int count = 0;
    try {
        for (int r = 0; r < l.recordCount(); ++r) {
            if (l.valueAt(r, goods).toString().isEmpty() || l.valueAt(r, counted).isNull())
                continue;
            const double book = lineBook(r, bookOf(l.valueAt(r, goods).toString()).first);
            const double was = l.valueAt(r, shown).toDouble();
            if (sameAt(book, was, 4))
                continue;
            // The first few lines named; the rest counted.
            if (++count > 5)
                continue;
            const double shelf = l.valueAt(r, counted).toDouble();
            moved << QStringLiteral(
                         "第%1行 %2: 帐面数量 %3 已变为 %4,盘点数量 %5 的盈亏由 %6 变为 %7")
                         .arg(r + 1)
                         .arg(l.valueAt(r, name).toString(), text::fixed(was, d),
                              text::fixed(book, d), text::fixed(shelf, d),
                              text::fixed(shelf - was, d), text::fixed(shelf - book, d));
        }
    } catch (const std::exception&) {
        return {};
    }
    if (moved.isEmpty())
        return {};
    if (count > moved.size())
        moved << QStringLiteral("等共%1行").arg(count);
    return QStringLiteral("录入后其他单据已使帐面数量变动:\n") + moved.join(u'\n') +
           QStringLiteral(
               "\n盘点数量是现在货架上的数量吗?是: 按现在的帐面数量保存;否: "
               "返回单据,各行显示现在的帐面数量。");
}

void StockTakeBill::showCurrentBooks() {
    data::DataSet& l = lines();
    if (l.isEditing())
        l.post();
    const int at = l.currentRow();
    l.disableControls();
    for (int r = 0; r < l.recordCount(); ++r) {
        l.moveTo(r);
        if (lineText("GoodsId").isEmpty())
            continue;
        const auto [quantity, price] = bookOf(lineText("GoodsId"));
        l.edit();
        setLine("Quantity1", lineBook(r, quantity));
        setLine("Price", price);
        recomputeLine();
        l.post();
    }
    if (at >= 0)
        l.moveTo(at);
    l.enableControls();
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
        return Outcome::refused(QStringLiteral("请输入盘点仓,否则不能保存!"))
            .about(&header.storageCode);
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    // A stock-take sets the stock: no line or stock test.
    return Outcome::done();
}

void StockTakeBill::writeMaster(const QString&, bool) {
    m_booked.clear();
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
    // stands at the save (another PC may have moved it since the line showed it). The lines of
    // one goods item count together: the first takes the whole book, the others add theirs.
    const bool booked = m_booked.contains(goods.toCaseFolded());
    m_booked.insert(goods.toCaseFolded());
    if (!lines().value(QStringLiteral("Quantity2")).isNull()) {
        const auto row =
            GoodsStockTable(conn(), QStringLiteral("GoodsStock")).find(goods, header.storageCode);
        const double book = booked ? 0.0 : R(row ? row->quantity : 0.0, 4);
        setLine("Quantity1", book);
        setLine("Quantity", R(lineNumber("Quantity2") - book, 4));
        if (row)
            setLine("Price", row->costPrice);
    }
    const double quantity = lineNumber("Quantity");
    // A counted line keeps its ledger row even when nothing differs now: the count holds when a
    // bill dated before it changes the book.
    if (R(quantity, 4) == 0 && lines().value(QStringLiteral("Quantity2")).isNull())
        return;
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
