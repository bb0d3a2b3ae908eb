// A bill changed under later rows of its stocks: the delete, the edit and the back-dated save of an
// old purchase on a set of 1 million ledger rows over 10 years, in three stocks whose histories
// after it hold about 100, 10 and 1 thousand rows, each against reading and rewriting the same
// rows through SQLite's C interface; and the delete of a stock's newest purchase against the size
// of the stock's history.
#include "BestOf.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/FileCheck.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/PurchaseBill.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int rowsPerYear = 100000, years = 10;
const QString busyStorage = QStringLiteral("K00");

ui::ScriptedMessages& messages() {
    static ui::ScriptedMessages scripted;
    return scripted;
}

sqlite3* handle() {
    return *static_cast<sqlite3* const*>(DMData().Conn().database().driver()->handle().constData());
}

// A working copy of the set in a folder of this run's own (the bills change it), open as the
// running account set; made and checked once.
void useSet() {
    static bool open = false;
    if (open)
        return;
    static QTemporaryDir scratch;
    const QString kept = bench::keptSet(rowsPerYear, years, true);
    const QString work = scratch.path() + QStringLiteral("/set");
    QDir().mkpath(work);
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"})
        if (!QFile::copy(kept + u'/' + QString::fromLatin1(f),
                         work + u'/' + QString::fromLatin1(f)))
            qFatal("cannot copy %s", qPrintable(kept));
    ::sync();  // the copy on disk before anything is timed
    QString err;
    if (!DMData().Reopen(work, &err) || !DMSystem().Reopen(work, &err))
        qFatal("cannot open %s: %s", qPrintable(work), qPrintable(err));
    db::filecheck::waitAll();
    LoginContext& ctx = Login();
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2026 - years, 1, 1);
    ctx.SysDate = QDate(2026, 1, 5);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    ctx.IfExcess = true;
    // What the bench measures holds only for a set in a shop's order: ledger Ids following the
    // dates, and each row's stock before it agreeing with the rows before it.
    db::Connection& c = DMData().Conn();
    const int againstDates =
        c.scalar(QStringLiteral("select count(*) from (select Dates, lag(Dates) over (order by "
                                "Id) as before from GsInOutDlt) where Dates < before"))
            .toInt();
    const int offBefore =
        c.scalar(QStringLiteral(
                     "select count(*) from (select QtyBefore, CostSumBefore, sum(coalesce(InQty, "
                     "0) - coalesce(OutQty, 0)) over w as q, sum(coalesce(InCostSum, 0) - "
                     "coalesce(OutCostSum, 0)) over w as s from GsInOutDlt window w as "
                     "(partition by GoodsId, StorageNo order by Id rows between unbounded "
                     "preceding and 1 preceding)) where abs(coalesce(q, 0) - QtyBefore) > 1e-6 "
                     "or abs(coalesce(s, 0) - CostSumBefore) > 0.005 or QtyBefore is null"))
            .toInt();
    std::fprintf(stderr, "set %s: %d rows before an earlier date, %d without their stock before\n",
                 qPrintable(kept), againstDates, offBefore);
    open = true;
}

QString busyGoods(int which) {
    return QStringLiteral("G%1").arg(which, 6, 10, QLatin1Char('0'));
}

// The unpaid purchases of the goods item in K00 whose stock has at most later rows after their
// row, the nearest first; none that moves another busy stock.
struct OldBill {
    QString billNo;
    QDate date;
    int item = 0;
    double quantity = 0, price = 0;
    int later = 0;
};
QList<OldBill> oldPurchases(const QString& goods, int later, int count) {
    QList<OldBill> out;
    DMData().Conn().read(
        QStringLiteral(
            "select r.BillNo, r.Dates, r.ItemIndex, r.InQty, r.InPrice, r.later from (select "
            "BillNo, Dates, OpType, ItemIndex, InQty, InPrice, count(*) over (order by Dates, Id "
            "rows between 1 following and unbounded following) as later from GsInOutDlt where "
            "GoodsId = ? and StorageNo = ?) r join GoodsIn m on m.BillNo = r.BillNo "
            "where r.OpType = '进货入仓' and r.later <= ? and coalesce(m.PaySum, 0) = 0 "
            "and not exists (select 1 from GsInOutDlt o where o.BillNo = r.BillNo and "
            "o.StorageNo = ? and o.GoodsId in ('G000000', 'G000001', 'G000002') and "
            "o.GoodsId <> ?) order by r.later desc limit ?"),
        {goods, busyStorage, later, busyStorage, goods, count}, [&](QSqlQuery& q) {
            while (q.next())
                out << OldBill{q.value(0).toString(), text::storedDate(q.value(1).toString()),
                               q.value(2).toInt(),    q.value(3).toDouble(),
                               q.value(4).toDouble(), q.value(5).toInt()};
        });
    return out;
}

// What the bill changes, read and written plainly: every row of each stock from a date on (the
// bill's own and every later one) read in date order through the index on goods, storage and
// date; rewritten, each ledger row's costs and the stock before it and each sale's line cost are
// written back as stored (the set stays as it was), with the stock row, in one transaction.
class PlainRewrite {
public:
    explicit PlainRewrite(sqlite3* db) : m_db(db) {
        m_begin = prepare("begin immediate");
        m_commit = prepare("commit");
        m_stocksOf = prepare(
            "select GoodsId, StorageNo, min(Dates) from GsInOutDlt where BillNo = ? group by "
            "GoodsId, StorageNo");
        m_rows = prepare(
            "select Id, BillNo, ItemIndex, OpType, OutPrice, OutCostSum, InPrice, InCostSum, "
            "QtyBefore, CostSumBefore, CostPriceBefore from GsInOutDlt where GoodsId = ? and "
            "StorageNo = ? and Dates >= ? order by Dates, Id");
        m_row = prepare(
            "update GsInOutDlt set OutPrice = ?, OutCostSum = ?, InPrice = ?, InCostSum = ?, "
            "QtyBefore = ?, CostSumBefore = ?, CostPriceBefore = ? where Id = ?");
        m_lineCost =
            prepare("select CostPrice, CostSum from DetailGsO where BillNo = ? and ItemIndex = ?");
        m_line = prepare(
            "update DetailGsO set CostPrice = ?, CostSum = ? where BillNo = ? and ItemIndex = ?");
        m_stockRead = prepare(
            "select Quantity, CostPrice, CostSum from GoodsStock where GoodsId = ? and "
            "StorageNo = ?");
        m_stock = prepare(
            "update GoodsStock set Quantity = ?, CostPrice = ?, CostSum = ? where GoodsId = ? "
            "and StorageNo = ?");
    }
    ~PlainRewrite() {
        for (sqlite3_stmt* s : m_all)
            sqlite3_finalize(s);
    }
    PlainRewrite(const PlainRewrite&) = delete;
    PlainRewrite& operator=(const PlainRewrite&) = delete;

    struct Stock {
        std::string goods, storage, from;
    };
    // The stocks of a stored bill, each from the bill's first date of it.
    std::vector<Stock> stocksOf(const QString& billNo) {
        std::vector<Stock> out;
        text(m_stocksOf, 1, billNo.toStdString());
        while (sqlite3_step(m_stocksOf) == SQLITE_ROW)
            out.push_back({column(m_stocksOf, 0), column(m_stocksOf, 1), column(m_stocksOf, 2)});
        sqlite3_reset(m_stocksOf);
        return out;
    }
    // Reads the stocks' rows; with write, rewrites them. Returns the rows read.
    int run(const std::vector<Stock>& stocks, bool write) {
        if (write)
            exec(m_begin);
        int read = 0;
        for (const Stock& s : stocks) {
            text(m_rows, 1, s.goods);
            text(m_rows, 2, s.storage);
            text(m_rows, 3, s.from);
            while (sqlite3_step(m_rows) == SQLITE_ROW) {
                ++read;
                if (!write)
                    continue;
                for (int c = 4; c <= 10; ++c)
                    sqlite3_bind_value(m_row, c - 3, sqlite3_column_value(m_rows, c));
                sqlite3_bind_int64(m_row, 8, sqlite3_column_int64(m_rows, 0));
                exec(m_row);
                if (column(m_rows, 3) != "销售出仓")
                    continue;
                sqlite3_bind_value(m_lineCost, 1, sqlite3_column_value(m_rows, 1));
                sqlite3_bind_value(m_lineCost, 2, sqlite3_column_value(m_rows, 2));
                if (sqlite3_step(m_lineCost) == SQLITE_ROW) {
                    sqlite3_bind_value(m_line, 1, sqlite3_column_value(m_lineCost, 0));
                    sqlite3_bind_value(m_line, 2, sqlite3_column_value(m_lineCost, 1));
                    sqlite3_bind_value(m_line, 3, sqlite3_column_value(m_rows, 1));
                    sqlite3_bind_value(m_line, 4, sqlite3_column_value(m_rows, 2));
                    exec(m_line);
                }
                sqlite3_reset(m_lineCost);
            }
            sqlite3_reset(m_rows);
            if (!write)
                continue;
            text(m_stockRead, 1, s.goods);
            text(m_stockRead, 2, s.storage);
            if (sqlite3_step(m_stockRead) == SQLITE_ROW) {
                for (int c = 0; c < 3; ++c)
                    sqlite3_bind_value(m_stock, c + 1, sqlite3_column_value(m_stockRead, c));
                text(m_stock, 4, s.goods);
                text(m_stock, 5, s.storage);
                exec(m_stock);
            }
            sqlite3_reset(m_stockRead);
        }
        if (write)
            exec(m_commit);
        return read;
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            qFatal("cannot prepare %s: %s", sql, sqlite3_errmsg(m_db));
        m_all.push_back(stmt);
        return stmt;
    }
    static void text(sqlite3_stmt* stmt, int i, const std::string& value) {
        sqlite3_bind_text(stmt, i, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }
    static std::string column(sqlite3_stmt* stmt, int i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return t ? t : "";
    }
    void exec(sqlite3_stmt* stmt) {
        if (const int rc = sqlite3_step(stmt); rc != SQLITE_DONE)
            qFatal("plain statement failed (%d): %s", rc, sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }

    sqlite3* m_db;
    std::vector<sqlite3_stmt*> m_all;
    sqlite3_stmt *m_begin, *m_commit, *m_stocksOf, *m_rows, *m_row, *m_lineCost, *m_line,
        *m_stockRead, *m_stock;
};

// Wall and processor milliseconds of what one step took, and the rows it changed.
struct Timed {
    QList<double> wall, cpu, changed;
    void take(const std::function<void()>& step) {
        const auto changed0 = sqlite3_total_changes64(handle());
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::threadCpuMs();
        step();
        cpu << bench::threadCpuMs() - c0;
        wall << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        changed << double(sqlite3_total_changes64(handle()) - changed0);
    }
};

void must(const char* what, const bill::Outcome& o) {
    if (!o)
        qFatal("%s: %s %s %s", what, qPrintable(o.message), qPrintable(o.cause),
               qPrintable(messages().lastText()));
}

// The steps of a round in turn, the first rotating round by round, so that each meets the disk
// and the cache after the others as often as before them.
void inTurn(int round, const std::vector<std::function<void()>>& steps) {
    for (std::size_t turn = 0; turn < steps.size(); ++turn)
        steps[(turn + std::size_t(round)) % steps.size()]();
}

void startPurchase(stock::PurchaseBill& bill, const QDate& date, const QString& goods,
                   double quantity, double price) {
    bill.newBill();
    bill.header.date = date;
    bill.header.partnerCode = bill.header.partnerName = QStringLiteral("S0001");
    bill.header.storageCode = busyStorage;
    bill.header.storageName = QStringLiteral("仓库0");
    data::DataSet& l = bill.lines();
    l.append();
    l.setValue(QStringLiteral("GoodsId"), goods);
    l.setValue(QStringLiteral("GoodsName"), goods);
    l.setValue(QStringLiteral("Quantity"), quantity);
    l.setValue(QStringLiteral("Price"), price);
    l.setValue(QStringLiteral("Rebate"), 0.0);
    l.setValue(QStringLiteral("TaxRate"), 0.0);
    l.setValue(QStringLiteral("Sums"), R(quantity * price, 2));
    l.post();
}

void report(benchmark::State& state, const std::string& name, const Timed& t) {
    state.counters[name + "_ms"] = bench::median(t.wall);
    state.counters[name + "_cpu"] = bench::median(t.cpu);
}

// The busy stock's old purchases, state.range(0) later rows: per iteration one is deleted, one
// has its line of the busy stock edited (one more), and a purchase of the busy goods item is
// saved at the deleted one's date; each is paired with the plain rewrite of the same stocks from
// the same date on and the plain read of them, the three in turn and in turn going first.
void BM_OldPurchase(benchmark::State& state) {
    useSet();
    const int later = int(state.range(0));
    const QString goods = busyGoods(later >= 50000 ? 0 : later >= 5000 ? 1 : 2);
    const int rounds = int(state.max_iterations);
    const QList<OldBill> bills = oldPurchases(goods, later, 2 * rounds);
    if (bills.size() < 2 * rounds)
        return state.SkipWithError("too few old purchases");
    PlainRewrite plain(handle());
    Timed del, edit, save, delRewrite, editRewrite, saveRewrite, delRead, editRead, saveRead;
    QList<double> laterRows, busyLater;
    stock::PurchaseBill bill;
    int round = 0;
    for (auto _ : state) {
        const OldBill& gone = bills[2 * round];
        const OldBill& edited = bills[2 * round + 1];
        busyLater << gone.later;
        // The delete.
        std::vector<PlainRewrite::Stock> stocks = plain.stocksOf(gone.billNo);
        inTurn(round, {[&] {
                           bill.showBill(gone.billNo);
                           messages().answer(ui::okText());
                           del.take([&] { must("delete", bill.remove()); });
                       },
                       [&] { delRewrite.take([&] { laterRows << plain.run(stocks, true); }); },
                       [&] { delRead.take([&] { plain.run(stocks, false); }); }});
        // The edit: its busy line one more.
        stocks = {{goods.toStdString(), busyStorage.toStdString(),
                   text::dateText(edited.date).toStdString()}};
        inTurn(round, {[&] {
                           bill.showBill(edited.billNo);
                           must("edit", bill.beginEdit());
                           data::DataSet& l = bill.lines();
                           l.moveTo(edited.item - 1);
                           l.setValue(QStringLiteral("Quantity"), edited.quantity + 1);
                           l.setValue(QStringLiteral("Sums"),
                                      R((edited.quantity + 1) * edited.price, 2));
                           l.post();
                           edit.take([&] { must("edit", bill.save()); });
                       },
                       [&] { editRewrite.take([&] { plain.run(stocks, true); }); },
                       [&] { editRead.take([&] { plain.run(stocks, false); }); }});
        // A purchase saved at the deleted one's date.
        stocks = {{goods.toStdString(), busyStorage.toStdString(),
                   text::dateText(gone.date).toStdString()}};
        inTurn(round, {[&] {
                           startPurchase(bill, gone.date, goods, gone.quantity, gone.price);
                           save.take([&] { must("back-dated save", bill.save()); });
                       },
                       [&] { saveRewrite.take([&] { plain.run(stocks, true); }); },
                       [&] { saveRead.take([&] { plain.run(stocks, false); }); }});
        state.SetIterationTime(del.wall.last() / 1000.0);
        ++round;
    }
    state.counters["later"] = bench::median(busyLater);
    state.counters["rows_read"] = bench::median(laterRows);
    report(state, "del", del);
    report(state, "del_plain", delRewrite);
    report(state, "del_read", delRead);
    report(state, "edit", edit);
    report(state, "edit_plain", editRewrite);
    report(state, "save", save);
    report(state, "save_plain", saveRewrite);
    state.counters["del_changed"] = bench::median(del.changed);
    state.counters["edit_changed"] = bench::median(edit.changed);
    state.counters["save_changed"] = bench::median(save.changed);
    const auto ratio = [&](const std::string& name, const Timed& a, const Timed& b) {
        state.counters[name] = bench::median(a.wall) / bench::median(b.wall);
        state.counters[name + "_cpu"] = bench::median(a.cpu) / bench::median(b.cpu);
    };
    ratio("del_ratio", del, delRewrite);
    ratio("del_vs_read", del, delRead);
    ratio("edit_ratio", edit, editRewrite);
    ratio("save_ratio", save, saveRewrite);
    ratio("save_vs_read", save, saveRead);
}

BENCHMARK(BM_OldPurchase)
    ->Arg(100000)
    ->Arg(10000)
    ->Arg(1000)
    ->ArgName("later")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A purchase of the busy goods item saved after every row of its stock and deleted again: the
// delete against the stock's history (state.range(0) selects the stock), and the plain rewrite of
// its rows (its own only) beside it.
void BM_NewestPurchase(benchmark::State& state) {
    useSet();
    const QString goods = busyGoods(int(state.range(0)));
    PlainRewrite plain(handle());
    Timed save, del, delRewrite;
    QList<double> history;
    stock::PurchaseBill bill;
    int round = 0;
    for (auto _ : state) {
        history << DMData()
                       .Conn()
                       .scalar(QStringLiteral("select count(*) from GsInOutDlt where GoodsId = ? "
                                              "and StorageNo = ?"),
                               {goods, busyStorage})
                       .toDouble();
        startPurchase(bill, QDate(2025, 12, 31), goods, 10, 9.99);
        save.take([&] { must("save", bill.save()); });
        const QString no = bill.billNo();
        const std::vector<PlainRewrite::Stock> stocks = plain.stocksOf(no);
        inTurn(round, {[&] {
                           bill.showBill(no);
                           messages().answer(ui::okText());
                           del.take([&] { must("delete", bill.remove()); });
                       },
                       [&] { delRewrite.take([&] { plain.run(stocks, true); }); }});
        state.SetIterationTime(del.wall.last() / 1000.0);
        ++round;
    }
    state.counters["history"] = bench::median(history);
    report(state, "save", save);
    report(state, "del", del);
    report(state, "del_plain", delRewrite);
    state.counters["del_changed"] = bench::median(del.changed);
}

BENCHMARK(BM_NewestPurchase)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("stock")
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();
    QCoreApplication app(argc, argv);
    messages();  // a refusal must never wait for a click
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
