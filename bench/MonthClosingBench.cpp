// Month-end closing of June on a year with 10 thousand and 1 million ledger rows, January to May
// closed before, against one scan of June's ledger and journal rows. The ratios that matter:
// closing at most twice the scan, its undo at most once.
#include "gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"
#include "reports/MonthClosing.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {

constexpr reports::YearMonth kJune{2025, 6};
const QDate kStart(2025, 1, 1);
const QDate kToday(2025, 7, 2);

// The working copies, closed before the application goes.
std::map<int, std::unique_ptr<db::Connection>>& openSets() {
    static std::map<int, std::unique_ptr<db::Connection>> open;
    return open;
}

// A working copy of the set with that many ledger rows, January to May closed.
db::Connection& workSet(int ledgerRows) {
    auto& open = openSets();
    static QTemporaryDir work;
    if (auto it = open.find(ledgerRows); it != open.end())
        return *it->second;
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    const QString sets =
        env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-sets")
                      : env;
    const QString code = QStringLiteral("L%1").arg(ledgerRows);
    const QString source =
        sets + QStringLiteral("/Data/") + code + QStringLiteral("/GoodsManage.mdb");
    if (!QFile::exists(source)) {
        QDir().mkpath(sets);
        bench::generateAccountSet(QCoreApplication::applicationDirPath(), sets, code,
                                  bench::sizeFor(ledgerRows));
    }
    const QString copy = work.path() + u'/' + code + QStringLiteral(".mdb");
    if (!QFile::copy(source, copy))
        qFatal("cannot copy %s", qPrintable(source));
    auto c = std::make_unique<db::Connection>(copy);
    if (!c->open())
        qFatal("cannot open %s", qPrintable(copy));
    reports::MonthClosing closing(*c);
    for (int m = 1; m < 6; ++m)
        if (!closing.close({2025, m}, kStart, kToday).isEmpty())
            qFatal("cannot close month %d", m);
    return *open.emplace(ledgerRows, std::move(c)).first->second;
}

void drain(QSqlQuery q) {
    int rows = 0;
    while (q.next())
        ++rows;
    benchmark::DoNotOptimize(rows);
}

void BM_ScanJuneLedgerAndJournal(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        drain(c.exec(QStringLiteral("select BillNo, OpType, InCostSum, OutCostSum, InSum, OutSum "
                                    "from GsInOutDlt where Dates >= ? and Dates < ?"),
                     {QStringLiteral("2025-06-01"), QStringLiteral("2025-07-01")}));
        drain(c.exec(QStringLiteral("select AccountNo, Optype, GetSum, PaySum from FundGetPayDlt "
                                    "where Dates >= ? and Dates < ?"),
                     {QStringLiteral("2025-06-01"), QStringLiteral("2025-07-01")}));
    }
}

void BM_CloseJune(benchmark::State& state) {
    db::Connection& c = workSet(static_cast<int>(state.range(0)));
    reports::MonthClosing closing(c);
    for (auto _ : state) {
        if (!closing.close(kJune, kStart, kToday).isEmpty())
            state.SkipWithError("refused");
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

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        b->Arg(rows);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ScanJuneLedgerAndJournal)->Apply(sizes);
BENCHMARK(BM_CloseJune)->Apply(sizes);
BENCHMARK(BM_UndoJune)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openSets().clear();
    return 0;
}
