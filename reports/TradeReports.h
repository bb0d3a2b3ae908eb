#pragma once

#include "platform/db/Condition.h"
#include "reports/ReportCondition.h"

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace reports {

// The SQL of a report around its condition: prefix + condition + suffix. With keepOrder the
// rows read in the suffix's order are shown in that column's order, equal values in the order
// read (the window keeps the order as the rows come).
struct SqlAround {
    QString prefix;
    QString suffix;
    QString keepOrder{};
};

// The sales and purchase line reports: one row per line of a saved query (QueryOutDlt,
// QueryInDlt, QueryOutBack, QueryInBack), in date order; only the columns named (checked
// against the view by the caller), every column when none is.
SqlAround TradeDetailSql(const QString& view, const QStringList& columns = {});
// Their totals per key (client, supplier, goods item, employee) in key order: Quantity, sums,
// TaxSums, BackQty and BackSum.
SqlAround TradeSummarySql(const QString& view, const QString& key, const QString& name);
// The condition of the lines behind a total row: the total's condition and its key. A row
// without a key stands for the lines whose key is empty.
db::Condition NarrowedCondition(const db::Condition& condition, const QString& key,
                                const QString& value);

// The client and bill-number condition: the period, a client by code, typed code or name, and
// a whole bill number (blanks around it ignored).
db::Condition ClientBillCondition(const QDate& from, const QDate& to, const PickedValue& client,
                                  const QString& billNo);

// Gross profit of sales (QueryOutGain): the lines with GainSum (of the columns given, and the
// cost the rate needs; every column when none is given) in goods order, read by date, which
// streams where a goods order waits for a sort of the period; and the totals per goods item
// and per client with the net cost (CostSum less the cost of what came back).
SqlAround GainLinesSql(const QStringList& columns = {});
SqlAround GainGoodsSql();
SqlAround GainClientSql();
// GainSum / CostSum x 100 to two decimals, halves to even; null when the cost is 0.
QVariant GainRate(double gainSum, double costSum);

// The sales rankings over QueryOutDlt: per goods item, client or employee the quantity, sales
// amount, gross profit (Sums - CostSum) and their shares in percent of the period's totals.
enum class RankingKind { Goods, Client, Employee };
struct RankingTotals {
    double sums = 0;
    double gain = 0;
};
RankingTotals RankingTotalsOf(const db::Connection& conn, const db::Condition& condition);
// The ranking statement with every value bound (the totals, then the condition's values); both
// rates are 0 when the period's gross profit is 0.
db::Condition RankingStatement(RankingKind kind, const db::Condition& condition,
                               const RankingTotals& totals);

}  // namespace reports
