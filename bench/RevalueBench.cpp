// A bill changed under later rows of its stocks: the delete, the edit and the back-dated save of an
// old purchase and a back-dated transfer at cost on a set of 1 million ledger rows over 10 years,
// in three stocks whose histories after it hold about 100, 10 and 1 thousand rows, each against
// reading and rewriting the same rows through SQLite's C interface; on the set as the program
// makes it (no table statistics) and on the same set analysed; and the delete of a stock's newest
// purchase against the size of the stock's history.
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
#include "stock/TransferBill.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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
// running account set; made and checked once per kind: as the program makes a set (no table
// statistics), or analysed once opened.
void useSet(bool statistics = false) {
    static int open = -1;
    if (open == int(statistics))
        return;
    static QTemporaryDir scratch;
    const QString kept = bench::keptSet(rowsPerYear, years, true);
    const QString work =
        scratch.path() + (statistics ? QStringLiteral("/analysed") : QStringLiteral("/set"));
    // Made once: a case after the other kind's goes on with it.
    const bool made = QFile::exists(work + QStringLiteral("/GoodsManage.mdb"));
    QDir().mkpath(work);
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"})
        if (!made && !QFile::copy(kept + u'/' + QString::fromLatin1(f),
                                  work + u'/' + QString::fromLatin1(f)))
            qFatal("cannot copy %s", qPrintable(kept));
    ::sync();  // the copy on disk before anything is timed
    QString err;
    if (!DMData().Reopen(work, &err) || !DMSystem().Reopen(work, &err))
        qFatal("cannot open %s: %s", qPrintable(work), qPrintable(err));
    db::filecheck::waitAll();
    if (statistics && !made)
        DMData().Conn().exec(QStringLiteral("analyze"));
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
    const int stat1 =
        c.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'"))
            .toInt();
    std::fprintf(stderr,
                 "set %s: %d rows before an earlier date, %d without their stock before, %s\n",
                 qPrintable(kept), againstDates, offBefore,
                 stat1 ? "with statistics" : "without statistics");
    open = int(statistics);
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
// bill's own and every later one) read in history order (date, the bill's place, line, Id)
// through the index on goods, storage, date and place; rewritten, each ledger row's stock after
// it, and each sale's out cost and its line's cost, are written back as stored (the set stays as
// it was), with the stock row, in one transaction: the columns a re-valuation may change, no
// others.
class PlainRewrite {
public:
    explicit PlainRewrite(sqlite3* db) : m_db(db) {
        m_begin = prepare("begin immediate");
        m_commit = prepare("commit");
        m_stocksOf = prepare(
            "select GoodsId, StorageNo, min(Dates) from GsInOutDlt where BillNo = ? group by "
            "GoodsId, StorageNo");
        m_rows = prepare(
            "select Id, BillNo, ItemIndex, OpType, QtyAfter, CostSumAfter, CostPriceAfter, "
            "OutPrice, OutCostSum, GoodsId from GsInOutDlt where GoodsId = ? and StorageNo = ? "
            "and Dates >= ? order by Dates, Seq, ItemIndex, Id");
        m_row = prepare(
            "update GsInOutDlt set QtyAfter = ?, CostSumAfter = ?, CostPriceAfter = ? where Id = "
            "?");
        m_outRow = prepare(
            "update GsInOutDlt set QtyAfter = ?, CostSumAfter = ?, CostPriceAfter = ?, OutPrice = "
            "?, OutCostSum = ? where Id = ?");
        m_lineCost = prepare(
            "select CostPrice, CostSum, Id from DetailGsO where BillNo = ? and GoodsId = ? and "
            "ItemIndex = ?");
        // By the line's Id, read beforehand: the limit does not hang on a set's indexes.
        m_line = prepare("update DetailGsO set CostPrice = ?, CostSum = ? where Id = ?");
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
    // What a rewrite may change of a row (the stock after it, a sale's out price and cost and its
    // line's cost price and cost), as stored; NaN where null.
    struct Stored {
        std::array<double, 7> v{};
        qint64 line = 0;  // a sale's line
    };
    QHash<qint64, Stored> stored(const std::vector<Stock>& stocks) {
        QHash<qint64, Stored> out;
        const auto value = [](sqlite3_stmt* st, int c) {
            return sqlite3_column_type(st, c) == SQLITE_NULL ? std::nan("")
                                                             : sqlite3_column_double(st, c);
        };
        for (const Stock& s : stocks) {
            text(m_rows, 1, s.goods);
            text(m_rows, 2, s.storage);
            text(m_rows, 3, s.from);
            while (sqlite3_step(m_rows) == SQLITE_ROW) {
                Stored row;
                row.v.fill(std::nan(""));
                for (int c = 0; c < 5; ++c)
                    row.v[c] = value(m_rows, c + 4);
                if (column(m_rows, 3) == "销售出仓") {
                    bindLine(m_lineCost, 1);
                    if (sqlite3_step(m_lineCost) == SQLITE_ROW) {
                        row.v[5] = value(m_lineCost, 0);
                        row.v[6] = value(m_lineCost, 1);
                        row.line = sqlite3_column_int64(m_lineCost, 2);
                    }
                    sqlite3_reset(m_lineCost);
                }
                out.insert(sqlite3_column_int64(m_rows, 0), row);
            }
            sqlite3_reset(m_rows);
        }
        return out;
    }
    // Reads the stocks' rows; with write, rewrites them to the values of to: the stock after
    // every row, and the out cost of the sales in recosted with their lines' cost (what a
    // re-valuation changes; SQLite leaves a page untouched when a row is written as it stands).
    // Returns the rows read.
    int run(const std::vector<Stock>& stocks, bool write, const QHash<qint64, Stored>& to = {},
            const QSet<qint64>& recosted = {}) {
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
                const qint64 id = sqlite3_column_int64(m_rows, 0);
                const auto target = to.constFind(id);
                if (target == to.cend())
                    continue;
                const bool sale = recosted.contains(id);
                sqlite3_stmt* row = sale ? m_outRow : m_row;
                const int n = sale ? 5 : 3;
                for (int c = 0; c < n; ++c)
                    number(row, c + 1, target->v[c]);
                sqlite3_bind_int64(row, n + 1, id);
                exec(row);
                if (!sale)
                    continue;
                number(m_line, 1, target->v[5]);
                number(m_line, 2, target->v[6]);
                sqlite3_bind_int64(m_line, 3, target->line);
                exec(m_line);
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
    // The line of the current row (bill, goods, line number) bound from parameter first on.
    void bindLine(sqlite3_stmt* stmt, int first) {
        sqlite3_bind_value(stmt, first, sqlite3_column_value(m_rows, 1));
        sqlite3_bind_value(stmt, first + 1, sqlite3_column_value(m_rows, 9));
        sqlite3_bind_value(stmt, first + 2, sqlite3_column_value(m_rows, 2));
    }
    static void number(sqlite3_stmt* stmt, int i, double value) {
        if (std::isnan(value))
            sqlite3_bind_null(stmt, i);
        else
            sqlite3_bind_double(stmt, i, value);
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
    sqlite3_stmt *m_begin, *m_commit, *m_stocksOf, *m_rows, *m_row, *m_outRow, *m_lineCost, *m_line,
        *m_stockRead, *m_stock;
};

// The rows of the stocks whose out cost the step changed (or wrote anew).

// With JXC_BENCH_TRACE set, the statements of each case's first steps, by text: runs and
// milliseconds (from the first step to the reset), most first.
struct StatementTimes {
    QHash<QString, QPair<int, double>> byText;
    static int take(unsigned, void* self, void* stmt, void* ns) {
        auto& entry =
            static_cast<StatementTimes*>(self)
                ->byText[QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))];
        ++entry.first;
        entry.second += double(*static_cast<qint64*>(ns)) / 1e6;
        return 0;
    }
    void print(const char* what) const {
        QList<QPair<double, QString>> order;
        for (auto it = byText.cbegin(); it != byText.cend(); ++it)
            order.append({it->second, it.key()});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
        std::fprintf(stderr, "%s:\n", what);
        for (qsizetype i = 0; i < std::min<qsizetype>(order.size(), 12); ++i)
            std::fprintf(stderr, "  %9.1f ms %7d x %s\n", order[i].first,
                         byText.value(order[i].second).first,
                         qPrintable(order[i].second.left(150)));
    }
};

// Wall and processor milliseconds of what one step took, and the rows it changed.
struct Timed {
    QList<double> wall, cpu, changed;
    void take(const std::function<void()>& step) {
        static const bool trace = qEnvironmentVariableIsSet("JXC_BENCH_TRACE");
        StatementTimes times;
        if (trace && wall.isEmpty())
            sqlite3_trace_v2(handle(), SQLITE_TRACE_PROFILE, &StatementTimes::take, &times);
        const auto changed0 = sqlite3_total_changes64(handle());
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::threadCpuMs();
        step();
        cpu << bench::threadCpuMs() - c0;
        wall << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        changed << double(sqlite3_total_changes64(handle()) - changed0);
        if (trace && wall.size() == 1) {
            sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
            times.print("statements");
        }
    }
};

// What a step changed of the stocks' rows: the values before and after it, and the rows whose
// out cost it changed.
struct Change {
    QHash<qint64, PlainRewrite::Stored> before, after;
    QSet<qint64> recosted;
};
Change changeBy(PlainRewrite& plain, const std::vector<PlainRewrite::Stock>& stocks,
                const std::function<void()>& step) {
    Change c;
    c.before = plain.stored(stocks);
    step();
    c.after = plain.stored(stocks);
    for (auto it = c.after.cbegin(); it != c.after.cend(); ++it) {
        const auto was = c.before.constFind(it.key());
        if (was != c.before.cend() && !sameAt(was->v[4], it->v[4], 4))
            c.recosted.insert(it.key());
    }
    return c;
}

// The plain rewrite of what the step changed, timed: the same rows read in history order and
// the changed columns written, taking them back to what they were before the step (a row written
// as it stands costs SQLite nothing); then, untimed, the step's values written again.
void plainChange(PlainRewrite& plain, const std::vector<PlainRewrite::Stock>& stocks,
                 const Change& c, Timed& timed, QList<double>* rowsRead = nullptr) {
    timed.take([&] {
        const int read = plain.run(stocks, true, c.before, c.recosted);
        if (rowsRead)
            *rowsRead << read;
    });
    plain.run(stocks, true, c.after, c.recosted);
}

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

// A transfer at cost of the goods item from K01 into the busy storage, dated back.
void startTransfer(stock::TransferBill& bill, const QDate& date, const QString& goods) {
    bill.newBill();
    bill.header.date = date;
    bill.header.outStorageCode = QStringLiteral("K01");
    bill.header.outStorageName = QStringLiteral("仓库1");
    bill.header.inStorageCode = busyStorage;
    bill.header.inStorageName = QStringLiteral("仓库0");
    data::DataSet& l = bill.lines();
    l.append();
    bill.putGoods(goods);
    l.setValue(QStringLiteral("Quantity"), 1.0);
    bill.recomputeLine();
    l.post();
}

void report(benchmark::State& state, const std::string& name, const Timed& t) {
    state.counters[name + "_ms"] = bench::median(t.wall);
    state.counters[name + "_cpu"] = bench::median(t.cpu);
}

// Rounds per case: JXC_BENCH_ROUNDS, else three.
int rounds() {
    const int n = qEnvironmentVariableIntValue("JXC_BENCH_ROUNDS");
    return n > 0 ? n : 3;
}

// The busy stock's old purchases, state.range(1) later rows: per iteration one is deleted, one
// has its line of the busy stock edited (one more), a purchase of the busy goods item is saved at
// the deleted one's date, and a transfer at cost of it from K01 into the busy storage at the
// edited one's date; each is followed by the plain rewrite of the same stocks from the same date
// on (the sales whose cost the bill changed with their costs, the others' stock after only) and
// the plain read of them, those two in turn going first. state.range(0): the set analysed (1) or
// as the program makes it (0).
void BM_OldPurchase(benchmark::State& state) {
    useSet(state.range(0) != 0);
    const int later = int(state.range(1));
    const QString goods = busyGoods(later >= 50000 ? 0 : later >= 5000 ? 1 : 2);
    const int rounds = int(state.max_iterations);
    const QList<OldBill> bills = oldPurchases(goods, later, 2 * rounds);
    if (bills.size() < 2 * rounds)
        return state.SkipWithError("too few old purchases");
    PlainRewrite plain(handle());
    Timed del, edit, save, move, delRewrite, editRewrite, saveRewrite, moveRewrite, delRead,
        editRead, saveRead;
    stock::TransferBill transfer;
    QList<double> laterRows, busyLater;
    stock::PurchaseBill bill;
    int round = 0;
    for (auto _ : state) {
        const OldBill& gone = bills[2 * round];
        const OldBill& edited = bills[2 * round + 1];
        busyLater << gone.later;
        // The delete.
        std::vector<PlainRewrite::Stock> stocks = plain.stocksOf(gone.billNo);
        Change change = changeBy(plain, stocks, [&] {
            bill.showBill(gone.billNo);
            messages().answer(ui::okText());
            del.take([&] { must("delete", bill.remove()); });
        });
        inTurn(round, {[&] { plainChange(plain, stocks, change, delRewrite, &laterRows); },
                       [&] { delRead.take([&] { plain.run(stocks, false); }); }});
        // The edit: its busy line one more.
        stocks = {{goods.toStdString(), busyStorage.toStdString(),
                   text::dateText(edited.date).toStdString()}};
        change = changeBy(plain, stocks, [&] {
            bill.showBill(edited.billNo);
            must("edit", bill.beginEdit());
            data::DataSet& l = bill.lines();
            l.moveTo(edited.item - 1);
            l.setValue(QStringLiteral("Quantity"), edited.quantity + 1);
            l.setValue(QStringLiteral("Sums"), R((edited.quantity + 1) * edited.price, 2));
            l.post();
            edit.take([&] { must("edit", bill.save()); });
        });
        inTurn(round, {[&] { plainChange(plain, stocks, change, editRewrite); },
                       [&] { editRead.take([&] { plain.run(stocks, false); }); }});
        // A purchase saved at the deleted one's date.
        stocks = {{goods.toStdString(), busyStorage.toStdString(),
                   text::dateText(gone.date).toStdString()}};
        change = changeBy(plain, stocks, [&] {
            startPurchase(bill, gone.date, goods, gone.quantity, gone.price);
            save.take([&] { must("back-dated save", bill.save()); });
        });
        inTurn(round, {[&] { plainChange(plain, stocks, change, saveRewrite); },
                       [&] { saveRead.take([&] { plain.run(stocks, false); }); }});
        // A transfer at cost into the busy storage at the edited one's date.
        stocks = {{goods.toStdString(), busyStorage.toStdString(),
                   text::dateText(edited.date).toStdString()},
                  {goods.toStdString(), "K01", text::dateText(edited.date).toStdString()}};
        change = changeBy(plain, stocks, [&] {
            startTransfer(transfer, edited.date, goods);
            move.take([&] { must("back-dated transfer", transfer.save()); });
        });
        plainChange(plain, stocks, change, moveRewrite);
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
    report(state, "move", move);
    report(state, "move_plain", moveRewrite);
    state.counters["del_changed"] = bench::median(del.changed);
    state.counters["edit_changed"] = bench::median(edit.changed);
    state.counters["save_changed"] = bench::median(save.changed);
    state.counters["move_changed"] = bench::median(move.changed);
    state.counters["del_plain_changed"] = bench::median(delRewrite.changed);
    state.counters["save_plain_changed"] = bench::median(saveRewrite.changed);
    const auto ratio = [&](const std::string& name, const Timed& a, const Timed& b) {
        state.counters[name] = bench::median(a.wall) / bench::median(b.wall);
        state.counters[name + "_cpu"] = bench::median(a.cpu) / bench::median(b.cpu);
    };
    ratio("del_ratio", del, delRewrite);
    ratio("del_vs_read", del, delRead);
    ratio("edit_ratio", edit, editRewrite);
    ratio("save_ratio", save, saveRewrite);
    ratio("save_vs_read", save, saveRead);
    ratio("move_ratio", move, moveRewrite);
}

BENCHMARK(BM_OldPurchase)
    ->ArgsProduct({{0, 1}, {100000, 10000, 1000}})
    ->ArgNames({"stats", "later"})
    ->Iterations(rounds())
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
