/*
 * Builds the SQL of the trade reports: detail lines, summaries by a key, the gain lists, the gain
 * rate, and the ranking with its totals. Most functions return a statement split around a point
 * where the caller puts the condition's text, so the condition's values still have to be bound by
 * the caller. NarrowedCondition adds one key's value to a condition when drilling into a summary
 * row. RankingTotalsOf reads the totals that RankingStatement then binds to work out each row's
 * share.
 */
#include "reports/TradeReports.h"

#include "platform/db/Connection.h"
#include "platform/text/DateText.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace reports {

SqlAround TradeDetailSql(const QString& view, const QStringList& columns) {
    // An empty column list selects every column of the view.
    const QString list =
        columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "));
    return {QStringLiteral("select ") + list + QStringLiteral(" from ") + view +
                QStringLiteral(" where "),
            QStringLiteral(" order by Dates, BillNo")};
}

namespace {
// The table a line view takes a name column from, by the key's Id.
QString nameTable(const QString& name) {
    static const QHash<QString, QString> tables = {
        {QStringLiteral("ClientName"), QStringLiteral("Client")},
        {QStringLiteral("SupplierName"), QStringLiteral("Supplier")},
        {QStringLiteral("GoodsName"), QStringLiteral("Goods")},
        {QStringLiteral("OperationerName"), QStringLiteral("Operationer")}};
    // A name without an entry gives an empty string, which sends TradeSummarySql down the plain
    // grouping.
    return tables.value(name);
}
}  // namespace

SqlAround TradeSummarySql(const QString& view, const QString& key, const QString& name) {
    const QString sums = QStringLiteral(
        "sum(Quantity) as Quantity, sum(Sums) as sums, sum(TaxSums) as TaxSums, sum(BackQty) as "
        "BackQty, sum(BackSum) as BackSum from ");
    const QString table = nameTable(name);
    if (table.isEmpty())
        return {
            // The name column is grouped along with the key, straight over the view.
            QStringLiteral("select ") + key + u',' + name + u',' + sums + view +
                QStringLiteral(" where "),
            QStringLiteral(" group by ") + key + u',' + name + QStringLiteral(" order by ") + key};
    // The lines are added up by key and the name is looked up once per key after. The lines are
    // read in a subquery of their own (the limit keeps SQLite from merging it into the grouping),
    // so that SQLite leaves out the view's look-ups of names nothing reads; a grouping over the
    // view itself would look up every line's goods, partner, storage and employee.
    return {QStringLiteral("select t.") + key + QStringLiteral(", n.Name as ") + name +
                QStringLiteral(", t.Quantity, t.sums, t.TaxSums, t.BackQty, t.BackSum from "
                               "(select ") +
                key + u',' + sums + QStringLiteral("(select ") + key +
                QStringLiteral(", Quantity, Sums, TaxSums, BackQty, BackSum from ") + view +
                QStringLiteral(" where "),
            QStringLiteral(" limit -1) group by ") + key + QStringLiteral(") t left join ") +
                table + QStringLiteral(" n on n.Id = t.") + key + QStringLiteral(" order by t.") +
                key};
}

db::Condition NarrowedCondition(const db::Condition& condition, const QString& key,
                                const QString& value) {
    db::Condition narrowed = condition;
    // An empty value matches lines whose key is null or '', so a summary row with a blank key
    // drills into those lines. The given condition is not changed, because a copy is narrowed.
    if (value.isEmpty())
        narrowed.andWith(db::Condition(u'(' + key + QStringLiteral(" is null or ") + key +
                                       QStringLiteral(" = '')")));
    else
        narrowed.andWith(db::Condition::equals(key, value));
    return narrowed;
}

db::Condition ClientBillCondition(const QDate& from, const QDate& to, const PickedValue& client,
                                  const QString& billNo) {
    db::Condition c(QStringLiteral("Dates >= ? and Dates <= ?"),
                    {text::dateText(from), text::dateText(to)});
    if (!client.text.isEmpty())
        c.andWith(db::Condition(QStringLiteral("(Client = ? or Client = ? or ClientName = ?)"),
                                {client.hint, client.text, client.text}));
    // Surrounding spaces are trimmed, the number must match exactly, and a blank number adds
    // nothing.
    if (!billNo.trimmed().isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("BillNo"), billNo.trimmed()));
    return c;
}

SqlAround GainLinesSql(const QStringList& columns) {
    QStringList list = columns.isEmpty() ? QStringList{QStringLiteral("*")} : columns;
    // The rate needs the cost, the order the goods.
    for (const QString& needed : {QStringLiteral("CostSum"), QStringLiteral("GoodsId")})
        if (!columns.isEmpty() && !list.contains(needed, Qt::CaseInsensitive))
            list << needed;
    // GainSum is sales less returns less cost plus the cost of returns. GainRate is a null
    // placeholder column here.
    return {QStringLiteral("select ") + list.join(QStringLiteral(", ")) +
                QStringLiteral(", Sums - BackSum - CostSum + BCostSum as GainSum, null as "
                               "GainRate from QueryOutGain where "),
            QStringLiteral(" order by Dates, BillNo"), QStringLiteral("GoodsId")};
}

SqlAround GainGoodsSql() {
    // CostSum here is the cost net of returned cost, which matches the GainSum formula.
    return {QStringLiteral("select GoodsId, GoodsName, Unit, sum(Quantity) as Quantity, sum(Sums) "
                           "as sums, sum(BackQty) as BackQty, sum(BackSum) as BackSum, "
                           "sum(CostSum - BCostSum) as CostSum, sum(Sums - BackSum - CostSum + "
                           "BCostSum) as GainSum, null as GainRate from QueryOutGain where "),
            QStringLiteral(" group by GoodsId, GoodsName, Unit order by GoodsId")};
}

SqlAround GainClientSql() {
    return {QStringLiteral("select Client, ClientName, sum(Quantity) as Quantity, sum(Sums) as "
                           "sums, sum(CostSum - BCostSum) as CostSum, sum(Sums - BackSum - "
                           "CostSum + BCostSum) as GainSum, sum(BackQty) as BackQty, "
                           "sum(BackSum) as BackSum, null as GainRate from QueryOutGain where "),
            QStringLiteral(" group by Client, ClientName order by Client")};
}

QVariant GainRate(double gainSum, double costSum) {
    // A zero cost gives a null value rather than dividing by zero.
    if (costSum == 0)
        return {};
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(gainSum * 10000.0 / costSum) / 100.0;
}

RankingTotals RankingTotalsOf(const db::Connection& conn, const db::Condition& condition) {
    // An aggregate always returns one row. With no matching lines its sums are null and read as 0.
    QSqlQuery q = conn.exec(QStringLiteral("select sum(Sums), sum(Sums - CostSum) from "
                                           "QueryOutDlt where ") +
                                condition.sql(),
                            condition.values());
    RankingTotals t;
    if (q.next()) {
        t.sums = q.value(0).toDouble();
        t.gain = q.value(1).toDouble();
    }
    return t;
}

db::Condition RankingStatement(RankingKind kind, const db::Condition& condition,
                               const RankingTotals& totals) {
    QString keys;
    switch (kind) {
        case RankingKind::Goods:
            keys = QStringLiteral("GoodsId, GoodsName, Unit");
            break;
        case RankingKind::Client:
            keys = QStringLiteral("Client, ClientName");
            break;
        case RankingKind::Employee:
            keys = QStringLiteral("Operationer, OperationerName");
            break;
    }
    // The first key column, such as GoodsId, orders the rows.
    const QString first = keys.section(u',', 0, 0);
    QVariantList values;
    QString rates;
    // Both shares are worked out only when the total gain is non-zero. Otherwise both rates are 0,
    // even when the total sales are not.
    if (totals.gain != 0) {
        // For example, sales of 250 out of a total of 1000 give 0.25, then 0.25 again after
        // rounding, and a SumRate of 25.
        rates = QStringLiteral(
            "round(sum(Sums) / ?, 4) * 100 as SumRate, sum(Sums - CostSum) as "
            "GainSum, round(sum(Sums - CostSum) / ?, 4) * 100 as GainRate");
        values << totals.sums << totals.gain;
    } else {
        rates = QStringLiteral("0 as SumRate, sum(Sums - CostSum) as GainSum, 0 as GainRate");
    }
    // The two totals come first because their placeholders appear before the condition's in the
    // statement text.
    values << condition.values();
    return db::Condition(QStringLiteral("select ") + keys +
                             QStringLiteral(", sum(Quantity) as Quantity, sum(Sums) as Sums, ") +
                             rates + QStringLiteral(" from QueryOutDlt where ") + condition.sql() +
                             QStringLiteral(" group by ") + keys + QStringLiteral(" order by ") +
                             first,
                         values);
}

}  // namespace reports
