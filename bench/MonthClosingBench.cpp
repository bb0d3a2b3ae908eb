// Month-end closing of June on a year with 10 thousand and 1 million ledger rows, January to May
// closed before, against one scan of June's ledger and journal rows. The ratios that matter:
// closing at most twice the scan, its undo at most once (BM_CloseJuneAgainstScan takes the two
// in turn in one run).
#include "BestOf.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "reports/MonthClosing.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr reports::YearMonth kJune{2025, 6};
const QDate kStart(2025, 1, 1);
const QDate kToday(2025, 7, 2);

// The working copies, closed before the application goes.
std::map<int, std::unique_ptr<db::Connection>>& openSets() {
    static std::map<int, std::unique_ptr<db::Connection>> open;
    return open;
}

// A working copy of the set with that many ledger rows a year and years of them, January to May
// 2025 closed.
db::Connection& workSet(int ledgerRows, int years = 1) {
    auto& open = openSets();
    static QTemporaryDir work;
    const int key = ledgerRows * 10 + years;
    if (auto it = open.find(key); it != open.end())
        return *it->second;
    const QString source = bench::keptSet(ledgerRows, years) + QStringLiteral("/GoodsManage.mdb");
    const QString copy = work.path() + QStringLiteral("/L%1Y%2.mdb").arg(ledgerRows).arg(years);
    if (!QFile::copy(source, copy))
        qFatal("cannot copy %s", qPrintable(source));
    auto c = std::make_unique<db::Connection>(copy);
    if (!c->open())
        qFatal("cannot open %s", qPrintable(copy));
    reports::MonthClosing closing(*c);
    for (int m = 1; m < 6; ++m)
        if (!closing.close({2025, m}, kStart, kToday).isEmpty())
            qFatal("cannot close month %d", m);
    return *open.emplace(key, std::move(c)).first->second;
}

void drain(QSqlQuery q) {
    int rows = 0;
    while (q.next())
        ++rows;
    benchmark::DoNotOptimize(rows);
}

// One scan of June's ledger and journal rows, every row read.
void scanJune(const db::Connection& c) {
    drain(c.exec(QStringLiteral("select BillNo, OpType, InCostSum, OutCostSum, InSum, OutSum "
                                "from GsInOutDlt where Dates >= ? and Dates < ?"),
                 {QStringLiteral("2025-06-01"), QStringLiteral("2025-07-01")}));
    drain(c.exec(QStringLiteral("select AccountNo, Optype, GetSum, PaySum from FundGetPayDlt "
                                "where Dates >= ? and Dates < ?"),
                 {QStringLiteral("2025-06-01"), QStringLiteral("2025-07-01")}));
}

void BM_ScanJuneLedgerAndJournal(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scanJune(c);
}

void BM_CloseJune(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    reports::MonthClosing closing(c);
    // With JXC_BENCH_TRACE set, the second closing's statements (the page cache warm) go to
    // stderr with their times.
    int closings = 0;
    sqlite3* handle = *static_cast<sqlite3* const*>(c.database().driver()->handle().constData());
    for (auto _ : state) {
        const bool trace = ++closings == 2 && qEnvironmentVariableIsSet("JXC_BENCH_TRACE");
        if (trace)
            bench::profileStatements(handle);
        if (!closing.close(kJune, kStart, kToday).isEmpty())
            state.SkipWithError("refused");
        if (trace)
            bench::printProfile(handle);
        state.PauseTiming();
        closing.undo(kJune);
        state.ResumeTiming();
    }
}

void BM_UndoJune(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    reports::MonthClosing closing(c);
    for (auto _ : state) {
        state.PauseTiming();
        closing.close(kJune, kStart, kToday);
        state.ResumeTiming();
        if (!closing.undo(kJune).isEmpty())
            state.SkipWithError("refused");
    }
}

using bench::median;
using bench::threadCpuMs;

// The closing and the scan side by side: each iteration runs both on the same working copy, the
// first of them alternating, so that both meet the same machine and page cache (the closing
// undone untimed after). The medians of each, wall and processor, and the closing / scan ratios.
void BM_CloseJuneAgainstScan(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    reports::MonthClosing closing(c);
    QList<double> wall[2], cpu[2];  // 0: the scan, 1: the closing
    auto timed = [&](int which, const std::function<void()>& f) {
        QElapsedTimer t;
        const double c0 = threadCpuMs();
        t.start();
        f();
        wall[which] << static_cast<double>(t.nsecsElapsed()) / 1e6;
        cpu[which] << threadCpuMs() - c0;
    };
    int turn = 0;
    for (auto _ : state) {
        const auto scanOnce = [&] { timed(0, [&] { scanJune(c); }); };
        const auto closeOnce = [&] {
            timed(1, [&] {
                if (!closing.close(kJune, kStart, kToday).isEmpty())
                    state.SkipWithError("refused");
            });
        };
        if (turn++ % 2) {
            closeOnce();
            scanOnce();
        } else {
            scanOnce();
            closeOnce();
        }
        state.PauseTiming();
        closing.undo(kJune);
        state.ResumeTiming();
    }
    state.counters["scan_ms"] = median(wall[0]);
    state.counters["close_ms"] = median(wall[1]);
    state.counters["scan_cpu"] = median(cpu[0]);
    state.counters["close_cpu"] = median(cpu[1]);
    state.counters["ratio"] = median(wall[1]) / median(wall[0]);
    state.counters["cpu_ratio"] = median(cpu[1]) / median(cpu[0]);
}

// Closing June on sets with a year of ledger rows (the argument) and 1, 2 and 5 years of them,
// in turn run by run (each undone untimed); the medians of each and the ratios to the set of one
// year (processor time). A month's closing should cost the same whatever the years kept.
void BM_CloseJuneWithHistory(benchmark::State& state) {
    constexpr int kYears[] = {1, 2, 5};
    std::vector<db::Connection*> sets;
    for (int years : kYears)
        sets.push_back(&workSet(static_cast<int>(state.range(0)), years));
    QList<double> cpu[std::size(kYears)];
    for (auto _ : state)
        for (size_t i = 0; i < sets.size(); ++i) {
            reports::MonthClosing closing(*sets[i]);
            const double c0 = threadCpuMs();
            if (!closing.close(kJune, kStart, kToday).isEmpty())
                state.SkipWithError("refused");
            cpu[i] << threadCpuMs() - c0;
            closing.undo(kJune);
        }
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string years = std::to_string(kYears[i]);
        state.counters["y" + years + "_cpu"] = median(cpu[i]);
        if (i > 0)
            state.counters["y" + years + "_ratio"] = median(cpu[i]) / median(cpu[0]);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        b->Arg(rows);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ScanJuneLedgerAndJournal)->Apply(sizes);
BENCHMARK(BM_CloseJune)->Apply(sizes);
BENCHMARK(BM_UndoJune)->Apply(sizes);
BENCHMARK(BM_CloseJuneAgainstScan)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_CloseJuneWithHistory)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    openSets().clear();
    return 0;
}
