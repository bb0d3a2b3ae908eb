// The stock saved queries against plain scans of the ledger, on account sets with 10 thousand
// and 1 million ledger rows (made once, as for the bill-save benchmark). The ratios that matter:
// one goods item's figures (QueryStock1/2) against a scan of the whole ledger, and the month's
// stock summary (StkStockTotal) against a scan of that month's ledger rows.
#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "reports/ReportQueries.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

// Opens the set with that many ledger rows read-only in place: the queries change nothing.
void openSet(int ledgerRows) {
    static int current = -1;
    if (current == ledgerRows)
        return;
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    const QString sets =
        env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-sets")
                      : env;
    const QString code = QStringLiteral("L%1").arg(ledgerRows);
    const QString folder = sets + QStringLiteral("/Data/") + code;
    if (!QFile::exists(folder + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(sets);
        bench::generateAccountSet(QCoreApplication::applicationDirPath(), sets, code,
                                  bench::sizeFor(ledgerRows));
    }
    QString err;
    if (!DMData().Reopen(folder, &err) || !DMSystem().Reopen(folder, &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
    current = ledgerRows;
}

// The goods item with the most ledger rows, and the busiest month.
QString busiestGoods() {
    return DMData()
        .Conn()
        .scalar(QStringLiteral("select GoodsId from GsInOutDlt group by GoodsId order by "
                               "count(*) desc limit 1"))
        .toString();
}

void drain(QSqlQuery q, benchmark::State& state) {
    int rows = 0;
    while (q.next())
        ++rows;
    benchmark::DoNotOptimize(rows);
    state.counters["rows"] = rows;
}

// A month of the set's year (the second argument): its first and last day.
QVariantMap month(const benchmark::State& state) {
    const QDate first(2025, static_cast<int>(state.range(1)), 1);
    return {{QStringLiteral("StartDate"), first.toString(Qt::ISODate)},
            {QStringLiteral("EndDate"), first.addMonths(1).addDays(-1).toString(Qt::ISODate)}};
}

void BM_ScanWholeLedger(benchmark::State& state) {
    openSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        drain(DMData().Conn().exec(QStringLiteral(
                  "select sum(InQty - OutQty), sum(InCostSum - OutCostSum) from GsInOutDlt "
                  "not indexed")),
              state);
}

void BM_ScanMonthOfLedger(benchmark::State& state) {
    openSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        drain(DMData().Conn().exec(QStringLiteral("select GoodsId, InQty, OutQty, InCostSum, "
                                                  "OutCostSum from GsInOutDlt where Dates >= "
                                                  ":StartDate and Dates <= :EndDate"),
                                   month(state)),
              state);
}

void BM_QueryStock(benchmark::State& state, const char* name, bool storage) {
    openSet(static_cast<int>(state.range(0)));
    QVariantMap values = month(state);
    values[QStringLiteral("GoodsPara")] = busiestGoods();
    if (storage)
        values[QStringLiteral("StoragePara")] =
            DMData()
                .Conn()
                .scalar(QStringLiteral("select StorageNo from GsInOutDlt where GoodsId = ? "
                                       "limit 1"),
                        {values[QStringLiteral("GoodsPara")]})
                .toString();
    for (auto _ : state)
        drain(DMData().Conn().execSaved(QString::fromLatin1(name), values), state);
}

void BM_StkStockTotal(benchmark::State& state) {
    openSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        drain(DMData().Conn().execSaved(QStringLiteral("StkStockTotal"), month(state)), state);
}

// Ledger rows and month: June (half the year after it) and December (the latest month).
void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        for (int m : {6, 12})
            b->Args({rows, m});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ScanWholeLedger)->Apply(sizes);
BENCHMARK(BM_ScanMonthOfLedger)->Apply(sizes);
BENCHMARK_CAPTURE(BM_QueryStock, QueryStock1, "QueryStock1", true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_QueryStock, QueryStock2, "QueryStock2", false)->Apply(sizes);
BENCHMARK(BM_StkStockTotal)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    reports::registerReportQueries();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
