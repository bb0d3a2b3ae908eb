// The goods picker's search per keystroke on account sets with 10 thousand and 100 thousand goods
// items, against one full scan of Goods. Each case prints the median of both and their ratio.
#include "BestOf.h"
#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "masterdata/GoodsSearch.h"
#include "platform/data/DataSet.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

namespace {

QTemporaryDir& setDir() {
    static QTemporaryDir dir;
    return dir;
}

// Goods with codes, names, search codes, categories, places and suppliers made by the database.
void useSet(int goods) {
    static int current = -1;
    if (current == goods)
        return;
    const bool made = bench::openTemplateCopy(QCoreApplication::applicationDirPath(),
                                              setDir().path() + QStringLiteral("/G%1").arg(goods));
    current = goods;
    if (made)
        return;
    db::Connection& conn = DMData().Conn();
    conn.exec(QStringLiteral("pragma synchronous=OFF"));
    conn.execScript(
        QStringLiteral(
            "begin;"
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < {N} - 1) "
            "insert into Goods (Id, Id1, Name, Unit, SortCode, SortName, Factory, Positions, "
            "Supplier, py, wb, wbh) select printf('G%06d', i), printf('J%06d', (i * 7919) % {N}), "
            "'商品' || char(19968 + (i * 31) % 5000) || char(19968 + (i * 17) % 5000) || "
            "printf('%d型', i % 997), '个', printf('%02d', i % 50), '类别' || (i % 50), "
            "'产地' || char(19968 + (i * 13) % 3000), printf('W%03d', i % 400), "
            "printf('S%04d', i % 300), printf('sp%s%s', char(97 + i % 26), char(97 + (i / 26) % "
            "26)) || (i % 1000), printf('wb%05d', (i * 37) % {N}), printf('bh%05d', (i * 53) % "
            "{N}) from n;"
            "commit;")
            .replace(QStringLiteral("{N}"), QString::number(goods)));
    conn.exec(QStringLiteral("analyze"));
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Reads the rows as the picker does.
int rows(const db::Connection& conn, const QString& sql, const QVariantList& values) {
    data::DataSet rows;
    rows.load(conn, sql, values);
    return rows.recordCount();
}

// state.range(0) goods; state.range(1) 0: a three-character text that matches a few items, 1: one
// that matches none. Alternates the picker's search (mode 0, three characters) with a full scan of
// Goods.
void BM_PickerSearch(benchmark::State& state) {
    useSet(static_cast<int>(state.range(0)));
    const db::Connection& conn = DMData().Conn();
    // Item 1234's two name characters and the first of its model number: a few items share them.
    const QString text = state.range(1) == 0 ? QString(QChar(19968 + (1234 * 31) % 5000)) +
                                                   QChar(19968 + (1234 * 17) % 5000) +
                                                   QString::number(1234 % 997).left(1)
                                             : QStringLiteral("无此货");
    const GoodsSearch::Query q = GoodsSearch::candidatesWithStock(0, text, {}, {});
    // A scan that reads every row's searched columns and keeps none.
    const QString scan = QStringLiteral(
        "select count(*) from Goods where Name || Id || coalesce(py, '') = 'no such text'");
    using Clock = std::chrono::steady_clock;
    QList<double> searchMs, scanMs;
    int found = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        found = rows(conn, q.sql, q.values);
        const auto search = Clock::now() - t0;
        t0 = Clock::now();
        rows(conn, scan, {});
        const auto full = Clock::now() - t0;
        searchMs << std::chrono::duration<double, std::milli>(search).count();
        scanMs << std::chrono::duration<double, std::milli>(full).count();
        state.SetIterationTime(std::chrono::duration<double>(search).count());
    }
    state.counters["found"] = found;
    state.counters["search_ms"] = median(searchMs);
    state.counters["scan_ms"] = median(scanMs);
    state.counters["ratio"] = median(scanMs) > 0 ? median(searchMs) / median(scanMs) : 0;
}

BENCHMARK(BM_PickerSearch)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"goods", "nomatch"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
