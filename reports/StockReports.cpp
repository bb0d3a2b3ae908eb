/*
 * Builds the conditions and statements of the stock reports, and keeps a report's full result in
 * memory so it can be filtered on the client. The condition functions read what a dialog holds and
 * add one part for each filled value. The statement functions put a condition, a valuation basis
 * or both into fixed SQL over Querystock, GoodsStock and the stock-bill views. RowFilter::take
 * keeps a copy of a data set's rows. apply then refills the set with the kept rows that pass the
 * filter GoodsFilter builds, so changing the filter needs no new query.
 */
#include "reports/StockReports.h"

#include "platform/text/DateText.h"

namespace reports {

namespace {

db::Condition goodsPart(const PickedValue& goods, bool byCategory, const QString& code,
                        const QString& name, const QString& sortCode) {
    // An empty text adds no goods part.
    if (goods.text.isEmpty())
        return {};
    // By category, the hint holds the category key, and any SortCode beginning with it matches,
    // which takes in the categories below it too.
    if (byCategory)
        return db::Condition::startsWith(sortCode, goods.hint);
    return codeOrName(code, name, goods);
}

// "(code = ? or name = ?)": a transfer's storage matches by the picked code or by its name.
db::Condition pickedCodeOrName(const QString& code, const QString& name, const PickedValue& v) {
    if (v.text.isEmpty())
        return {};
    // The hint is bound to the code column and the text to the name column.
    return db::Condition(
        QStringLiteral("(") + code + QStringLiteral(" = ? or ") + name + QStringLiteral(" = ?)"),
        {v.hint, v.text});
}

db::Condition billListCondition(const StockBillConditionInput& in) {
    // Both dates are bound as text produced by dateText, so the columns are compared as strings.
    db::Condition c(QStringLiteral("Dates >= ? and Dates <= ?"),
                    {text::dateText(in.from), text::dateText(in.to)});
    if (!in.billNo.isEmpty())
        c.andWith(db::Condition::contains(QStringLiteral("BillNo"), in.billNo));
    c.andWith(goodsPart(in.goods, in.goodsByCategory, QStringLiteral("GoodsId"),
                        QStringLiteral("GoodsName"), QStringLiteral("SortCode")));
    return c;
}

// The trailing ", " lets the valuation columns follow directly.
const QString kStockColumns = QStringLiteral(
    "GoodsId, StorageNo, GoodsName, Unit, SortCode, Quantity, Package, Positions, Supplier, "
    "SupplierName, StorageName, Factory, ");

}  // namespace

db::Condition StockCondition(const StockConditionInput& in) {
    db::Condition c = goodsPart(in.goods, in.goodsByCategory, QStringLiteral("GoodsId"),
                                QStringLiteral("GoodsName"), QStringLiteral("SortCode"));
    if (!in.storage.text.isEmpty())
        c.andWith(
            codeOrName(QStringLiteral("StorageNo"), QStringLiteral("StorageName"), in.storage));
    // The quantity test is added only when a number is given and the sign is exactly ">" or "<".
    // Any other sign is ignored.
    if (in.quantity && (in.sign == u">" || in.sign == u"<"))
        c.andWith(db::Condition::compare(QStringLiteral("Quantity"), in.sign, *in.quantity));
    // Only the supplier's code in the hint is compared; its name is not used.
    if (!in.supplier.text.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("Supplier"), in.supplier.hint));
    return c;
}

db::Condition StockBillCondition(const StockBillConditionInput& in) {
    db::Condition c = billListCondition(in);
    if (!in.storage.text.isEmpty())
        c.andWith(
            codeOrName(QStringLiteral("StorageNo"), QStringLiteral("StorageName"), in.storage));
    return c;
}

SqlAround StockBillLinesSql(const QString& view) {
    return {QStringLiteral("select * from ") + view + QStringLiteral(" where "),
            QStringLiteral(" order by Dates")};
}

db::Condition MoveCondition(const StockBillConditionInput& in) {
    db::Condition c = billListCondition(in);
    // The sending and receiving storages are tested separately, and each empty one adds nothing.
    c.andWith(pickedCodeOrName(QStringLiteral("StorageNo1"), QStringLiteral("StorageName1"),
                               in.storage1));
    c.andWith(pickedCodeOrName(QStringLiteral("StorageNo2"), QStringLiteral("StorageName2"),
                               in.storage2));
    return c;
}

db::Condition StockAlertCondition(const PickedValue& goods, bool goodsByCategory,
                                  const PickedValue& storage) {
    db::Condition c = goodsPart(goods, goodsByCategory, QStringLiteral("a.GoodsId"),
                                QStringLiteral("b.Name"), QStringLiteral("b.SortCode"));
    if (!storage.text.isEmpty())
        c.andWith(codeOrName(QStringLiteral("a.StorageNo"), QStringLiteral("c.Name"), storage));
    return c;
}

QString StockAlertSql(const db::Condition& condition) {
    // The inner joins drop stock rows whose goods or storage row is missing. The aliases a, b and
    // c match the column prefixes StockAlertCondition uses.
    return QStringLiteral(
               "select a.GoodsId, b.Name, b.Unit, b.SortCode, a.Quantity, b.MaxQuantity, "
               "b.MinQuantity, iif(a.Quantity > b.MaxQuantity, '超', '') as Flag1, "
               "iif(a.Quantity < b.MinQuantity, '缺', '') as Flag2, a.StorageNo, c.Name as Name1 "
               "from GoodsStock a join Goods b on a.GoodsId = b.Id "
               "join Storage c on a.StorageNo = c.Id") +
           (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition.sql()) +
           QStringLiteral(" order by a.GoodsId");
}

QString PriceColumn(int basis) {
    static const QStringList columns = {QStringLiteral("CostPrice"),   QStringLiteral("InPrice"),
                                        QStringLiteral("LastInPrice"), QStringLiteral("BatchPrice"),
                                        QStringLiteral("SinglePrice"), QStringLiteral("SalePrice1"),
                                        QStringLiteral("SalePrice2")};
    // For example, basis 3 gives BatchPrice, while 0, -1 or 9 all give CostPrice.
    return basis > 0 && basis < columns.size() ? columns[basis] : columns[0];
}

QString StockDetailSql(int basis, const db::Condition& condition) {
    const QString price = PriceColumn(basis);
    // For every basis the result keeps the names CostPrice and CostSum. A price other than cost is
    // renamed to CostPrice, and its value is worked out from Quantity times that price.
    const QString value = basis > 0 && price != u"CostPrice"
                              ? price + QStringLiteral(" as CostPrice, R(Quantity * ") + price +
                                    QStringLiteral(", 2) as CostSum")
                              : QStringLiteral("CostPrice, CostSum");
    return QStringLiteral("select ") + kStockColumns + value + QStringLiteral(" from Querystock") +
           condition.whereClause() + QStringLiteral(" order by GoodsId");
}

QString StockGoodsSql(int basis, const db::Condition& condition) {
    const QString price = PriceColumn(basis);
    // Without a cost basis, Sums is worked out from Quantity times the chosen price, added up over
    // the group. At cost it is the sum of the stored CostSum.
    const QString value = price != u"CostPrice" ? QStringLiteral("R(sum(Quantity * ") + price +
                                                      QStringLiteral("), 2) as Sums")
                                                : QStringLiteral("sum(CostSum) as Sums");
    return QStringLiteral(
               "select GoodsId, GoodsName, Unit, Factory, Supplier, "
               "sum(Quantity) as Quantity, ") +
           value + QStringLiteral(" from Querystock") + condition.whereClause() +
           QStringLiteral(" group by GoodsId, GoodsName, Unit, Factory, Supplier order by GoodsId");
}

// This statement takes no condition or basis and always values stock at cost.
QString StockStorageSql() {
    return QStringLiteral(
        "select StorageNo, StorageName, sum(Quantity) as Quantity, "
        "sum(CostSum) as Sums from Querystock group by StorageNo, StorageName "
        "order by StorageNo");
}

// The field names and every row's values are copied by column position. Earlier kept rows are
// discarded first.
void RowFilter::take(const data::DataSet& rows) {
    m_fields.clear();
    m_rows.clear();
    for (const data::Field& f : rows.fields())
        m_fields << f.name;
    m_rows.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        QList<QVariant> values;
        values.reserve(m_fields.size());
        for (int c = 0; c < m_fields.size(); ++c)
            values << rows.valueAt(r, c);
        m_rows << values;
    }
}

void RowFilter::apply(data::DataSet& rows) const {
    rows.disableControls();
    rows.clearRows();
    for (const QList<QVariant>& values : m_rows) {
        // The lookup finds a field by name without regard to case by scanning the kept names. An
        // unknown name gives a null QVariant.
        const Row row = [&](const QString& field) {
            for (int c = 0; c < m_fields.size(); ++c)
                if (m_fields[c].compare(field, Qt::CaseInsensitive) == 0)
                    return values[c];
            return QVariant();
        };
        // Without a pass function every kept row is appended.
        if (m_pass && !m_pass(row))
            continue;
        rows.append();
        // Each value is written to the field of the same name, so the set must still have the
        // fields it had when take ran.
        for (int c = 0; c < values.size(); ++c)
            rows.setValue(rows.fieldIndex(m_fields[c]), values[c]);
        rows.post();
    }
    rows.enableControls();
    rows.first();
}

RowFilter::Pass GoodsFilter(const PickedValue& goods, bool byCategory) {
    // An empty text gives an empty Pass, so active() is false and apply keeps every row.
    if (goods.text.isEmpty())
        return {};
    if (byCategory)
        return [hint = goods.hint](const RowFilter::Row& row) {
            // The prefix is matched without regard to case. For example, hint "01" passes SortCode
            // "0102" and rejects "0201".
            return row(QStringLiteral("SortCode")).toString().startsWith(hint, Qt::CaseInsensitive);
        };
    // A code matches either the hint or the typed text, ignoring case. The name must equal the
    // text exactly, case included.
    return [goods](const RowFilter::Row& row) {
        const QString code = row(QStringLiteral("GoodsId")).toString();
        return code.compare(goods.hint, Qt::CaseInsensitive) == 0 ||
               code.compare(goods.text, Qt::CaseInsensitive) == 0 ||
               row(QStringLiteral("GoodsName")).toString() == goods.text;
    };
}

}  // namespace reports
