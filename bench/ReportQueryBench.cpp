// The stock saved queries against plain scans of the ledger, on account sets with 10 thousand
// and 1 million ledger rows (made once, as for the bill-save benchmark). The ratios that matter:
// one goods item's figures (QueryStock1/2) against a scan of the whole ledger, and the month's
// stock summary (StkStockTotal) against a scan of that month's ledger rows.
#include "BestOf.h"
#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "reports/ReportQueries.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the set with that many ledger rows read-only in place: the queries change nothing.
void openSet(int ledgerRows) {
    static int current = -1;
    if (current == ledgerRows)
        return;
    const QString folder = bench::keptSet(ledgerRows);
    QString err;
    if (!DMData().Reopen(folder, &err) || !DMSystem().Reopen(folder, &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
    db::filecheck::waitAll();  // measured once the set's whole-file check has passed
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

using bench::median;
using bench::threadCpuMs;

// StkStockTotal and the scan of the month's ledger rows alternated run by run, so that both meet
// the same machine; reports the median of each and their ratio (summary / scan), by the wall
// clock and by processor time.
void BM_StkStockTotalAgainstMonthScan(benchmark::State& state) {
    openSet(static_cast<int>(state.range(0)));
    const QVariantMap values = month(state);
    const QString scan = QStringLiteral(
        "select GoodsId, InQty, OutQty, InCostSum, OutCostSum from GsInOutDlt where Dates >= "
        ":StartDate and Dates <= :EndDate");
    using Clock = std::chrono::steady_clock;
    QList<double> totalMs, scanMs, totalCpu, scanCpu;
    for (auto _ : state) {
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        drain(DMData().Conn().execSaved(QStringLiteral("StkStockTotal"), values), state);
        const auto total = Clock::now() - t0;
        totalCpu << threadCpuMs() - c0;
        t0 = Clock::now();
        c0 = threadCpuMs();
        drain(DMData().Conn().exec(scan, values), state);
        const auto full = Clock::now() - t0;
        scanCpu << threadCpuMs() - c0;
        totalMs << std::chrono::duration<double, std::milli>(total).count();
        scanMs << std::chrono::duration<double, std::milli>(full).count();
        state.SetIterationTime(std::chrono::duration<double>(total).count());
    }
    const double t = median(totalMs), m = median(scanMs);
    state.counters["total_ms"] = t;
    state.counters["scan_ms"] = m;
    state.counters["ratio"] = m > 0 ? t / m : 0;
    const double tc = median(totalCpu), mc = median(scanCpu);
    state.counters["total_cpu"] = tc;
    state.counters["scan_cpu"] = mc;
    state.counters["cpu_ratio"] = mc > 0 ? tc / mc : 0;
}

// The years of history the same period is measured with.
constexpr int kHistoryYears[] = {1, 2, 5};

// Closed before the application goes.
std::map<int, std::vector<std::unique_ptr<db::Connection>>> openHistorySets;

// The sets with a year of ledger rows (the first argument) and 1, 2 and 5 years of it kept.
std::vector<std::unique_ptr<db::Connection>>& historySets(int rowsPerYear) {
    auto& sets = openHistorySets[rowsPerYear];
    if (sets.empty())
        for (int years : kHistoryYears) {
            auto c = std::make_unique<db::Connection>(bench::keptSet(rowsPerYear, years) +
                                                      QStringLiteral("/GoodsManage.mdb"));
            if (!c->open())
                qFatal("cannot open the set of %d years", years);
            sets.push_back(std::move(c));
        }
    return sets;
}

// The stock summary of one month of 2025 on the sets of 1, 2 and 5 years, in turn run by run;
// the medians of each and the ratios to the set of one year (processor time). The same period
// should cost the same whatever the years kept before it.
void BM_StkStockTotalWithHistory(benchmark::State& state) {
    auto& sets = historySets(static_cast<int>(state.range(0)));
    const QVariantMap values = month(state);
    QList<double> cpu[std::size(kHistoryYears)];
    for (auto _ : state)
        for (size_t i = 0; i < sets.size(); ++i) {
            const double c0 = threadCpuMs();
            drain(sets[i]->execSaved(QStringLiteral("StkStockTotal"), values), state);
            cpu[i] << threadCpuMs() - c0;
        }
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string years = std::to_string(kHistoryYears[i]);
        state.counters["y" + years + "_cpu"] = median(cpu[i]);
        if (i > 0)
            state.counters["y" + years + "_ratio"] = median(cpu[i]) / median(cpu[0]);
    }
}

// Ledger rows and month: June (half the year after it) and December (the latest month); for
// the summary against the scan also January, whose later movements span the whole year.
void sizesFor(benchmark::internal::Benchmark* b, std::initializer_list<int> months) {
    for (int rows : {10000, 1000000})
        for (int m : months)
            b->Args({rows, m});
    b->Unit(benchmark::kMillisecond);
}
void sizes(benchmark::internal::Benchmark* b) {
    sizesFor(b, {6, 12});
}

BENCHMARK(BM_ScanWholeLedger)->Apply(sizes);
BENCHMARK(BM_ScanMonthOfLedger)->Apply(sizes);
BENCHMARK_CAPTURE(BM_QueryStock, QueryStock1, "QueryStock1", true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_QueryStock, QueryStock2, "QueryStock2", false)->Apply(sizes);
BENCHMARK(BM_StkStockTotal)->Apply(sizes);
BENCHMARK(BM_StkStockTotalAgainstMonthScan)
    ->Apply([](benchmark::internal::Benchmark* b) {
        sizesFor(b, {1, 6, 12});
    })
    ->UseManualTime();
BENCHMARK(BM_StkStockTotalWithHistory)
    ->Args({200000, 6})
    ->Args({200000, 12})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    reports::registerReportQueries();
    bench::runBenchmarks(argc, argv);
    openHistorySets.clear();
    return 0;
}
