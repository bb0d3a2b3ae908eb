// The receivables summary (客户应收款汇总) over 10 thousand clients and a year of 1 million debt
// rows (half sales bills of one line, half receipts), against one scan of the debt rows of its
// period, for the whole year and for December. Both are measured in the same run; the ratios
// are printed at its end.
#include "BestOf.h"
#include "base/DataModules.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "reports/AccountReports.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kClients = 10000;
constexpr int kRows = 1000000;

void makeSet() {
    db::Connection& conn = bench::openScratchSet();
    // Made by the database itself, every day of 2025 alike.
    conn.execScript(
        QStringLiteral(
            "begin;"
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < {CLIENTS} - "
            "1) insert into Client (Id, Name, FirstOwe, FirstDate) select printf('C%05d', i), "
            "'客户' || i, i % 7 * 100, '2025-01-01' from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < {BILLS}) "
            "insert into GoodsOut (BillNo, Dates, Client, DecSum) select printf('XS%09d', i), "
            "date('2025-01-01', '+' || (i % 365) || ' days'), printf('C%05d', i % {CLIENTS}), 0 "
            "from n;"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Sums) "
            "select BillNo, 'G1', 'K1', 1, 100 + cast(substr(BillNo, 3) as integer) % 50 "
            "from GoodsOut;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < {BILLS}) "
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) "
            "select printf('SK%09d', i), date('2025-01-01', '+' || ((i * 7) % 365) || ' days'), "
            "printf('C%05d', (i * 3) % {CLIENTS}), '应收款', 90, '现金' from n;"
            "commit;")
            .replace(QStringLiteral("{CLIENTS}"), QString::number(kClients))
            .replace(QStringLiteral("{BILLS}"), QString::number(kRows / 2)));
    conn.exec(QStringLiteral("analyze"));
}

struct Period {
    QDate from, to;
};
const Period kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};
const Period kDecember{QDate(2025, 12, 1), QDate(2025, 12, 31)};

// One scan of the period's debt rows: every sale with its amount, every receipt.
int scan(const Period& p) {
    return bench::drain(DMData().Conn().exec(
        QStringLiteral("select Client, TotalSum, PaySum from QueryGetAcct where Dates >= ? and "
                       "Dates <= ?"),
        {p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate)}));
}

// The report's own statement over every client.
int summary(const Period& p) {
    const db::Condition s = reports::DebtSummaryStatement(reports::receivables(), p.from, p.to);
    return bench::drain(DMData().Conn().exec(s.sql(), s.values()));
}

void BM_ScanDebtRowsOfPeriod(benchmark::State& state) {
    const Period& p = state.range(0) ? kDecember : kYear;
    for (auto _ : state)
        state.counters["rows"] = scan(p);
}

void BM_ReceivablesSummary(benchmark::State& state) {
    const Period& p = state.range(0) ? kDecember : kYear;
    for (auto _ : state)
        state.counters["rows"] = summary(p);
}

BENCHMARK(BM_ScanDebtRowsOfPeriod)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv, makeSet);
    for (const auto& [name, p] : {std::pair{"year", kYear}, std::pair{"December", kDecember}}) {
        const bench::Cost s = bench::bestOf([&p] { return scan(p); }, 5);
        const bench::Cost r = bench::bestOf([&p] { return summary(p); }, 5);
        std::printf(
            "%s: %d debt rows scanned in %.1f ms (cpu %.1f), summary of %d clients "
            "%.1f ms (cpu %.1f); ratio wall %.2f, cpu %.2f\n",
            name, scan(p), s.wall, s.cpu, summary(p), r.wall, r.cpu, r.wall / s.wall,
            r.cpu / s.cpu);
    }
    return 0;
}
