// The sales summary by goods of one month against one scan of that month's sales lines, on an
// account set with 100 thousand sales lines in that month and as many in the other months. The
// ratio that matters is printed at the end of the run: summary / scan, both measured here.
#include "BestOf.h"
#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "reports/ReportCondition.h"
#include "reports/TradeReports.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int kMonthLines = 100000;
constexpr int kLinesPerBill = 5;
constexpr int kGoods = 2000;
constexpr int kClients = 300;

const QDate kFrom(2025, 6, 1);
const QDate kTo(2025, 6, 30);

// Sales bills of June (kMonthLines lines) and of the other months of 2025 (as many again).
void makeSet() {
    db::Connection& conn = bench::openScratchSet();
    // Made by the database itself: June's bills first, then the other months'.
    conn.execScript(
        QStringLiteral(
            "begin;"
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < {GOODS} - 1) "
            "insert into Goods (Id, Name, Unit) select printf('G%05d', i), '商品' || i, '个' from "
            "n;"
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < {CLIENTS} - "
            "1) "
            "insert into Client (Id, Name) select printf('C%04d', i), '客户' || i from n;"
            "insert into Storage (Id, Name) values ('K1', '一号库');"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2 * {BILLS}) "
            "insert into GoodsOut (BillNo, Dates, Client) select printf('XS%09d', i), "
            "case when i <= {BILLS} then date('2025-06-01', '+' || (i % 30) || ' days') "
            "else printf('2025-%02d-%02d', case when 1 + i % 11 < 6 then 1 + i % 11 else 2 + i % "
            "11 "
            "end, 1 + i % 28) end, printf('C%04d', i % {CLIENTS}) from n;"
            "with recursive k(j) as (select 0 union all select j + 1 from k where j < {LINES} - 1) "
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostSum, "
            "ItemIndex) select a.BillNo, printf('G%05d', (cast(substr(a.BillNo, 3) as integer) * 7 "
            "+ j * 13) % {GOODS}), 'K1', 1 + j, 2, 2.0 * (1 + j), 1.5 * (1 + j), j from GoodsOut "
            "a, k;"
            "commit;")
            .replace(QStringLiteral("{GOODS}"), QString::number(kGoods))
            .replace(QStringLiteral("{CLIENTS}"), QString::number(kClients))
            .replace(QStringLiteral("{BILLS}"), QString::number(kMonthLines / kLinesPerBill))
            .replace(QStringLiteral("{LINES}"), QString::number(kLinesPerBill)));
    conn.exec(QStringLiteral("analyze"));
}

db::Condition june() {
    reports::TradeConditionInput in;
    in.from = kFrom;
    in.to = kTo;
    return reports::SalesCondition(in);
}

// One scan of the month's lines: the bills of the month by date, their lines by bill.
int scanMonth() {
    const db::Condition c = june();
    return bench::drain(DMData().Conn().exec(
        QStringLiteral("select d.GoodsId, d.Quantity, d.Sums, d.TaxSums, d.BackQty, d.BackSum "
                       "from GoodsOut a join DetailGsO d on d.BillNo = a.BillNo where a.") +
            QString(c.sql()).replace(QStringLiteral("Dates <="), QStringLiteral("a.Dates <=")),
        c.values()));
}

// The report's own statement.
int summaryByGoods() {
    const db::Condition c = june();
    const reports::SqlAround sql = reports::TradeSummarySql(
        QStringLiteral("QueryOutDlt"), QStringLiteral("GoodsId"), QStringLiteral("GoodsName"));
    return bench::drain(DMData().Conn().exec(sql.prefix + c.sql() + sql.suffix, c.values()));
}

void BM_ScanMonthOfSalesLines(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = scanMonth();
    state.SetLabel("100k lines");
}

void BM_SalesSummaryByGoods(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = summaryByGoods();
}

BENCHMARK(BM_ScanMonthOfSalesLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesSummaryByGoods)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv, makeSet);
    const bench::Cost scan = bench::bestOf(scanMonth, 7);
    const bench::Cost summary = bench::bestOf(summaryByGoods, 7);
    std::printf(
        "%d lines: month scan %.1f ms (cpu %.1f), summary by goods %.1f ms (cpu %.1f); "
        "ratio wall %.2f, cpu %.2f\n",
        scanMonth(), scan.wall, scan.cpu, summary.wall, summary.cpu, summary.wall / scan.wall,
        summary.cpu / scan.cpu);
    return 0;
}
