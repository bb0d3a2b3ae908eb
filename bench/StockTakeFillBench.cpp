// The stock-take's batch fill of one storage holding 10 thousand goods items against one select
// of those GoodsStock rows. The fill reads the saved query Querystock (goods and storage names)
// and builds a line per row; the ratio fill / select is printed at the end of the run.
#include "BestOf.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageService.h"
#include "stock/StockTakeBill.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGoods = 10000;

// 10 thousand goods in K1, and the same goods in K2 that the fill must leave out.
void makeSet() {
    db::Connection& conn = bench::openScratchSet();
    conn.execScript(
        QStringLiteral(
            "begin;"
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < {GOODS} - 1) "
            "insert into Goods (Id, Name, Unit, SortCode) select printf('G%05d', i), "
            "'商品' || i, '个', printf('%02d', i % 20) from n;"
            "insert into Storage (Id, Name) values ('K1', '一号库'), ('K2', '二号库');"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) "
            "select Id, 'K1', 5, 2, 10 from Goods;"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) "
            "select Id, 'K2', 3, 2, 6 from Goods;"
            "commit;")
            .replace(QStringLiteral("{GOODS}"), QString::number(kGoods)));
    conn.exec(QStringLiteral("analyze"));
    LoginContext& ctx = Login();
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2025, 1, 1);
    ctx.SysDate = QDate(2026, 1, 5);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
}

int selectStock() {
    return bench::drain(DMData().Conn().exec(
        QStringLiteral("select * from GoodsStock where StorageNo = ?"), {QStringLiteral("K1")}));
}

int fill() {
    stock::StockTakeBill bill;
    if (!bill.newBill())
        qFatal("no new stock-take");
    stock::StockCheckCondition c;
    c.storageCode = QStringLiteral("K1");
    if (!bill.fillFromStock(c))
        qFatal("batch fill refused");
    return bill.lines().recordCount();
}

void BM_SelectStockRows(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = selectStock();
}

void BM_StockTakeBatchFill(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = fill();
}

BENCHMARK(BM_SelectStockRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTakeBatchFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    ui::ScriptedMessages messages;  // nothing may wait for a click
    bench::runBenchmarks(argc, argv, makeSet);
    const double select = bench::bestOf(selectStock, 7).wall;
    const double filled = bench::bestOf(fill, 7).wall;
    std::printf("%d goods: select %.1f ms, batch fill %.1f ms; ratio %.2f (limit 20)\n", fill(),
                select, filled, filled / select);
    return filled / select < 20 ? 0 : 1;
}
