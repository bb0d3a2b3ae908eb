// The settlement chooser of a receipt for one client with 10 thousand open sales bills against
// one indexed select of those bills with their line totals. The ratio that matters is printed at
// the end of the run: chooser / select, both measured here.
#include "BestOf.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "money/FundBill.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kBills = 10000;
constexpr int kOtherBills = 40000;  // of other clients
constexpr int kLinesPerBill = 3;

// Client C0001's open sales bills, a third of them partly received, and other clients' bills.
void makeSet() {
    db::Connection& conn = bench::openScratchSet();
    conn.execScript(
        QStringLiteral(
            "begin;"
            "insert into Client (Id, Name, FirstOwe) values ('C0001', '客户1', 500);"
            "with recursive n(i) as (select 2 union all select i + 1 from n where i < 300) "
            "insert into Client (Id, Name) select printf('C%04d', i), '客户' || i from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < {ALL}) "
            "insert into GoodsOut (BillNo, Dates, Client, limitDay, DecSum) "
            "select printf('XS%09d', i), date('2025-01-01', '+' || (i % 365) || ' days'), "
            "case when i <= {BILLS} then 'C0001' else printf('C%04d', 2 + i % 299) end, "
            "i % 30, 0 from n;"
            "with recursive k(j) as (select 0 union all select j + 1 from k where j < {LINES} - 1) "
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, BackSum, "
            "ItemIndex) select a.BillNo, 'G1', 'K1', 1, 10, 10.0 * (1 + j), 0, j from GoodsOut a, "
            "k;"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum) "
            "select printf('SK%09d', cast(substr(BillNo, 3) as integer)), Dates, Client, '应收款', "
            "5 from GoodsOut where cast(substr(BillNo, 3) as integer) % 3 = 0;"
            "insert into DetailGet (FundBillNo, BillNo, ThisPay, ThisDecSum) "
            "select FundBillNo, printf('XS%09d', cast(substr(FundBillNo, 3) as integer)), 5, 0 "
            "from GoodsGet;"
            "commit;")
            .replace(QStringLiteral("{ALL}"), QString::number(kBills + kOtherBills))
            .replace(QStringLiteral("{BILLS}"), QString::number(kBills))
            .replace(QStringLiteral("{LINES}"), QString::number(kLinesPerBill)));
    conn.exec(QStringLiteral("analyze"));
    Login().SysDate = QDate(2026, 1, 5);
    Login().SumDeci = 2;
}

// One indexed select of the client's bills with their line totals.
int selectBills() {
    return bench::drain(DMData().Conn().exec(
        QStringLiteral("select a.BillNo, a.Dates, a.limitDay, a.DecSum, sum(b.Sums), "
                       "sum(b.BackSum) from GoodsOut a join DetailGsO b on a.BillNo = b.BillNo "
                       "where a.Client = ? group by a.BillNo"),
        {QStringLiteral("C0001")}));
}

// The chooser's list as the receipt window opens it.
int openChooser() {
    static money::FundBill* bill = [] {
        auto* b = new money::FundBill(money::receiptSide());
        if (!b->newBill())
            qFatal("cannot start a receipt");
        b->setPartner(QStringLiteral("C0001"));
        return b;
    }();
    if (!bill->chooseBills())
        qFatal("the chooser refused");
    return bill->openBills().recordCount();
}

void BM_SelectClientBills(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = selectBills();
}

void BM_SettlementChooser(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = openChooser();
}

BENCHMARK(BM_SelectClientBills)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettlementChooser)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv, makeSet);
    const bench::Cost select = bench::bestOf(selectBills, 7);
    const bench::Cost chooser = bench::bestOf(openChooser, 7);
    std::printf(
        "%d open bills: select %.1f ms (cpu %.1f), chooser %.1f ms (cpu %.1f); "
        "ratio wall %.2f, cpu %.2f\n",
        openChooser(), select.wall, select.cpu, chooser.wall, chooser.cpu,
        chooser.wall / select.wall, chooser.cpu / select.cpu);
    return 0;
}
