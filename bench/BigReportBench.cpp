// A large report as the menu opens it: 商品销售明细 (sales lines, or another sales report of
// lines named by its module code, such as FrmOutGainDlt for 销售毛利明细) of a period through its
// condition dialog, against SQLite stepping the same statement through its C interface on the
// same connection, the two run in turn. Prints per run the time to the first screen (the grid's
// first paint with rows), to the last row, the memory the window took at its peak and kept after
// closing, and the raw size of the rows (8 bytes per number, the UTF-8 bytes of each text); and
// as ratios of one run, the first screen against C's whole read and the process's size after
// closing against its size before opening; and C's read on the program's connection (through its
// file layer, which gathers a save's writes) against the same read on a plain read-only connection
// through SQLite's own file system.
//
//   jxc_bench_bigreport [ledger rows, default 1000000] [runs, default 3] [first month] [months]
//                       [module, default FrmOutGoodsDlt]
//
// With "ledger" first: 进销存明细帐 of the goods item with the most ledger rows, for the whole
// year, in every storage and in the storage where it has most, opened as the stock reports open
// it, as the owner and as a clerk without 查看成本价 in turn (each going first every other run):
// per run the time to the first screen, the whole load and the peak memory of each, and the
// ratios clerk / owner.
//
//   jxc_bench_bigreport ledger [ledger rows, default 1000000] [runs, default 7]
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/FileCheck.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportQueries.h"
#include "reports/windows/FrmQueryReport.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/ReportRegistry.h"

#include <sqlite3.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDriver>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A line of /proc/self/status in megabytes.
double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak (VmHWM) afresh from the current size.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

volatile double g_sink = 0;

// This thread's processor time in milliseconds: on a shared machine it moves far less than the
// wall clock (the count of the rows aside runs in a thread of its own and is not in it).
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

sqlite3* rawHandle() {
    const QVariant h = DMData().Conn().database().driver()->handle();
    return *static_cast<sqlite3* const*>(h.constData());
}

// The set's file opened read-only through SQLite's own file system, without the program's layer
// that gathers a save's writes: the same read's cost without it.
sqlite3* plainHandle() {
    static sqlite3* h = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(DMData().Conn().path()).constData(), &opened,
                            SQLITE_OPEN_READONLY, "unix") != SQLITE_OK)
            qFatal("cannot open the set's file plainly");
        return opened;
    }();
    return h;
}

struct Stepped {
    double ms = 0;
    double cpuMs = 0;
    qint64 rows = 0;
    double rawMb = 0;
};

// The statement stepped through SQLite's C interface, each column read as the type it holds.
Stepped stepInC(const QString& sql, const QVariantList& values, sqlite3* db = rawHandle()) {
    QElapsedTimer t;
    t.start();
    const double cpu0 = threadCpuMs();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    QList<QByteArray> texts;
    for (int i = 0; i < values.size(); ++i) {
        texts << values[i].toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, texts.last().constData(), int(texts.last().size()),
                          SQLITE_STATIC);
    }
    Stepped out;
    qint64 bytes = 0;
    double sink = 0;
    const int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++out.rows;
        for (int c = 0; c < n; ++c)
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    sink += double(sqlite3_column_int64(stmt, c));
                    bytes += 8;
                    break;
                case SQLITE_FLOAT:
                    sink += sqlite3_column_double(stmt, c);
                    bytes += 8;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sink += double(*sqlite3_column_text(stmt, c));
                    bytes += sqlite3_column_bytes(stmt, c);
            }
    }
    sqlite3_finalize(stmt);
    g_sink = sink;
    out.ms = double(t.nsecsElapsed()) / 1e6;
    out.cpuMs = threadCpuMs() - cpu0;
    out.rawMb = double(bytes) / (1024.0 * 1024.0);
    return out;
}

// Catches the first paint of a grid that shows rows.
class FirstPaint : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double ms = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (ms < 0 && e->type() == QEvent::Paint)
            if (auto* view = qobject_cast<QAbstractItemView*>(o->parent()))
                if (o == view->viewport() && view->model() && view->model()->rowCount() > 0)
                    ms = double(clock->nsecsElapsed()) / 1e6;
        return false;
    }
};

struct Timed {
    double firstMs = 0;  // to the first paint of a grid with rows
    double fullMs = 0;   // to open's return
    double cpuMs = 0;
    double peakMb = 0;    // above the size before
    double beforeMb = 0;  // the process's size before
};

// Times open() as a window opening: from its call to the first paint of a grid with rows and to
// its return, and the process's peak above its size before.
Timed timeOpening(const std::function<void()>& open) {
    QCoreApplication::processEvents();
    Timed t;
    t.beforeMb = statusMb("VmRSS:");
    resetPeak();
    FirstPaint paint;
    QElapsedTimer clock;
    paint.clock = &clock;
    qApp->installEventFilter(&paint);
    clock.start();
    const double cpu0 = threadCpuMs();
    open();
    t.fullMs = double(clock.nsecsElapsed()) / 1e6;
    t.cpuMs = threadCpuMs() - cpu0;
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&paint);
    t.firstMs = paint.ms;
    t.peakMb = statusMb("VmHWM:") - t.beforeMb;
    return t;
}

struct Opened {
    double firstMs = 0;
    double fullMs = 0;
    double cpuMs = 0;
    qint64 rows = 0;
    double peakMb = 0;      // above the size before opening
    double keptMb = 0;      // after closing, above the size before opening
    double beforeMb = 0;    // the process's size before opening
    double cacheMb = 0;     // what SQLite's page cache grew by meanwhile (in peak and kept)
    double dataSetMb = 0;   // what the data set counts for its rows
    double sortTextMs = 0;  // all rows by the goods name, then by the amount
    double sortNumberMs = 0;
    double plainTextMs = 0;  // the same values sorted by std::stable_sort
    double plainNumberMs = 0;
    double sumOfSums = 0;
    QString sql;
    QString shownOrderSql;  // SQLite giving the rows in the order the window shows them
    QVariantList values;
};

Opened openAsTheMenuDoes(const QString& module, const QDate& from, const QDate& to) {
    static ui::ScriptedDialogs dialogs;
    dialogs.onNext([&](QDialog* d) {
        auto* c = dynamic_cast<TFrmOutCondDlt*>(d);
        if (!c)
            qFatal("not the sales condition dialog");
        c->show();
        c->DateFrom->setDate(from);
        c->DateTo->setDate(to);
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    TFrmQueryReport* window = nullptr;
    reports::setReportShower([&](const QString&, const std::function<QWidget*()>& make) {
        QWidget* w = make();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(1000, 600);
        w->show();
        window = qobject_cast<TFrmQueryReport*>(w);
        return w;
    });
    Opened out;
    const qint64 sqliteBefore = sqlite3_memory_used();
    const Timed timed = timeOpening([&] {
        reports::openReport(module, nullptr);
        reports::setReportShower({});
    });
    const double before = timed.beforeMb;
    out.fullMs = timed.fullMs;
    out.cpuMs = timed.cpuMs;
    out.firstMs = timed.firstMs;
    out.peakMb = timed.peakMb;
    out.cacheMb = double(sqlite3_memory_used() - sqliteBefore) / (1024.0 * 1024.0);
    if (!window)
        qFatal("no report window");
    out.rows = window->Data().recordCount();
    out.dataSetMb = double(window->Data().memoryUsed()) / (1024.0 * 1024.0);
    // A title click on the goods name, then on the amount, each beside a plain stable sort of
    // the same values in the same order as the click found them.
    data::DataSet& rows = window->Data();
    QElapsedTimer sorting;
    {
        std::vector<QString> names;
        names.reserve(size_t(out.rows));
        for (int r = 0; r < rows.recordCount(); ++r)
            names.push_back(rows.valueAt(r, QStringLiteral("GoodsName")).toString());
        sorting.start();
        std::stable_sort(names.begin(), names.end());
        out.plainTextMs = double(sorting.nsecsElapsed()) / 1e6;
        sorting.restart();
        rows.sort(QStringLiteral("GoodsName"));
        out.sortTextMs = double(sorting.nsecsElapsed()) / 1e6;
    }
    {
        std::vector<double> sums;
        sums.reserve(size_t(out.rows));
        for (int r = 0; r < rows.recordCount(); ++r)
            sums.push_back(rows.valueAt(r, QStringLiteral("Sums")).toDouble());
        sorting.restart();
        std::stable_sort(sums.begin(), sums.end(), std::greater<double>());
        out.plainNumberMs = double(sorting.nsecsElapsed()) / 1e6;
        sorting.restart();
        rows.sort(QStringLiteral("Sums"), Qt::DescendingOrder);
        out.sortNumberMs = double(sorting.nsecsElapsed()) / 1e6;
    }
    out.sumOfSums = window->Data().sum(window->Data().fieldIndex(QStringLiteral("Sums")));
    out.sql = window->Sql().prefix + window->ShownCondition().sql() + window->Sql().suffix;
    out.values = window->ShownCondition().values();
    out.shownOrderSql = out.sql;
    if (const QString& kept = window->Sql().keepOrder; !kept.isEmpty())
        out.shownOrderSql.replace(u" order by "_s, u" order by "_s + kept + u", "_s);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    out.keptMb = statusMb("VmRSS:") - before;
    out.beforeMb = before;
    return out;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.value(v.size() / 2);
}

struct LedgerOpened : Timed {
    qint64 rows = 0;
};

// The ledger window shown empty, then filled with one goods item's block as the stock reports
// fill it, by the owner (seesCosts) or a clerk.
LedgerOpened openLedger(bool seesCosts, const QString& goods, const QString& storage,
                        const QDate& from, const QDate& to) {
    SetUserSeesCosts(seesCosts);
    auto* window = new TFrmStockDlt;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1000, 600);
    window->show();
    LedgerOpened out;
    static_cast<Timed&>(out) =
        timeOpening([&] { window->ShowGoods(goods, goods, storage, storage, from, to); });
    out.rows = window->Data().recordCount();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetUserSeesCosts(true);
    return out;
}

void compareLedgers(int runs) {
    const db::Connection& conn = DMData().Conn();
    const QVariantList busiest = conn.row(QStringLiteral(
        "select GoodsId, StorageNo from GsInOutDlt where GoodsId = (select GoodsId from "
        "GsInOutDlt group by GoodsId order by count(*) desc limit 1) group by StorageNo order "
        "by count(*) desc limit 1"));
    const QString goods = busiest.value(0).toString(), storage = busiest.value(1).toString();
    const QDate from(2025, 1, 1), to(2025, 12, 31);
    for (const QString& where : {QString(), storage}) {
        openLedger(true, goods, where, from, to);  // the page cache warmed
        QList<double> first[2], full[2], cpu[2], peak[2], firstRatio, fullRatio, cpuRatio,
            peakRatio;
        qint64 rows[2] = {0, 0};
        for (int run = 0; run < runs; ++run) {
            LedgerOpened o[2];  // 0 the owner, 1 the clerk
            for (int turn = 0; turn < 2; ++turn) {
                const int who = (run % 2 == 0) == (turn == 0) ? 0 : 1;
                o[who] = openLedger(who == 0, goods, where, from, to);
                first[who] << o[who].firstMs;
                full[who] << o[who].fullMs;
                cpu[who] << o[who].cpuMs;
                peak[who] << o[who].peakMb;
                rows[who] = o[who].rows;
            }
            firstRatio << o[1].firstMs / o[0].firstMs;
            fullRatio << o[1].fullMs / o[0].fullMs;
            cpuRatio << o[1].cpuMs / o[0].cpuMs;
            peakRatio << o[1].peakMb / o[0].peakMb;
        }
        double load[1] = {0};
        getloadavg(load, 1);
        std::printf(
            "%s, %s: rows owner %lld, clerk %lld; owner / clerk medians: first screen %.1f / "
            "%.1f ms, whole load %.1f / %.1f ms (processor %.1f / %.1f), peak %.1f / %.1f MB; "
            "clerk/owner (medians of each run's ratio): first %.2f, whole %.2f, processor %.2f, "
            "peak %.2f; load %.1f\n",
            qPrintable(goods), where.isEmpty() ? "every storage" : qPrintable(where), rows[0],
            rows[1], median(first[0]), median(first[1]), median(full[0]), median(full[1]),
            median(cpu[0]), median(cpu[1]), median(peak[0]), median(peak[1]), median(firstRatio),
            median(fullRatio), median(cpuRatio), median(peakRatio), load[0]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Sets open as the program opens them: brought to the template beside the program.
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    args.removeIf([](const QString& a) { return a.startsWith(u"--"); });  // tools/bench's own
    const bool ledger = args.value(1) == u"ledger";
    if (ledger)
        args.removeAt(1);
    const int ledgerRows = args.value(1, QStringLiteral("1000000")).toInt();
    const int runs = args.value(2, QStringLiteral("3")).toInt();
    const int firstMonth = args.value(3, QStringLiteral("1")).toInt();
    const int months = args.value(4, QStringLiteral("12")).toInt();
    const QString module = args.value(5, QStringLiteral("FrmOutGoodsDlt"));
    const QDate from(2025, firstMonth, 1);
    const QDate to = from.addMonths(months).addDays(-1);
    const QString folder = bench::workingCopy(bench::keptSet(ledgerRows));
    QString err;
    if (!DMData().Reopen(folder, &err) || !DMSystem().Reopen(folder, &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
    db::filecheck::waitAll();  // measured once the set's whole-file check has passed
    LoginContext& ctx = Login();
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2025, 1, 1);
    ctx.SysDate = to;
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    if (ledger) {
        reports::registerReportQueries();
        compareLedgers(args.value(2, QStringLiteral("7")).toInt());
        return 0;
    }

    // Once to warm the page cache and to learn the statement the window runs.
    const Opened warm = openAsTheMenuDoes(module, from, to);
    std::printf("%s, %s .. %s, %lld rows; statement: %s\n", qPrintable(module),
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                warm.rows, qPrintable(warm.sql));
    const bool shownOrder = warm.shownOrderSql != warm.sql;
    if (shownOrder)
        std::printf("read in another order than shown; in the order shown: %s\n",
                    qPrintable(warm.shownOrderSql));
    stepInC(warm.sql, warm.values, plainHandle());  // its page cache as warm as the other's
    std::printf("%4s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "run",
                "C_ms", "C_cpu", "Cshow_cpu", "first_ms", "full_ms", "full_cpu", "ratio", "cpu_rat",
                "first/C", "raw_MB", "peak_MB", "kept_MB", "aft/bef", "cache_MB", "C/plain",
                "Ccpu/pl", "load");
    QList<double> c, first, full, ratio, cpuRatio, shownRatio, firstRatio, peak, kept, afterBefore,
        sortText, sortNumber, sortTextRatio, sortNumberRatio, layer, layerCpu;
    for (int run = 0; run < runs; ++run) {
        // In turn, each going first every other run.
        Stepped s, shown, plain;
        Opened o;
        const auto inC = [&] {
            if (run % 2 == 1)
                plain = stepInC(warm.sql, warm.values, plainHandle());
            s = stepInC(warm.sql, warm.values);
            if (run % 2 == 0)
                plain = stepInC(warm.sql, warm.values, plainHandle());
            shown = shownOrder ? stepInC(warm.shownOrderSql, warm.values) : s;
        };
        if (run % 2 == 0) {
            inC();
            o = openAsTheMenuDoes(module, from, to);
        } else {
            o = openAsTheMenuDoes(module, from, to);
            inC();
        }
        if (s.rows != o.rows)
            qFatal("rows differ: %lld in C, %lld in the window", s.rows, o.rows);
        double load[1] = {0};
        getloadavg(load, 1);
        // The size after closing against the size before opening, both of this run.
        const double after = (o.beforeMb + o.keptMb) / o.beforeMb;
        std::printf(
            "%4d %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.2f %8.2f %8.3f %8.1f %8.1f %8.1f "
            "%8.3f %8.1f %8.3f %8.3f %8.1f\n",
            run + 1, s.ms, s.cpuMs, shown.cpuMs, o.firstMs, o.fullMs, o.cpuMs, o.fullMs / s.ms,
            o.cpuMs / s.cpuMs, o.firstMs / s.ms, s.rawMb, o.peakMb, o.keptMb, after, o.cacheMb,
            s.ms / plain.ms, s.cpuMs / plain.cpuMs, load[0]);
        layer << s.ms / plain.ms;
        layerCpu << s.cpuMs / plain.cpuMs;
        c << s.ms;
        first << o.firstMs;
        full << o.fullMs;
        ratio << o.fullMs / s.ms;
        cpuRatio << o.cpuMs / s.cpuMs;
        shownRatio << o.cpuMs / shown.cpuMs;
        firstRatio << o.firstMs / s.ms;
        afterBefore << after;
        peak << (o.peakMb - o.cacheMb) / s.rawMb;
        kept << o.keptMb;
        sortText << o.sortTextMs;
        sortNumber << o.sortNumberMs;
        sortTextRatio << o.sortTextMs / o.plainTextMs;
        sortNumberRatio << o.sortNumberMs / o.plainNumberMs;
    }
    std::printf(
        "medians: C %.1f ms, first screen %.1f ms, full %.1f ms, full/C %.2f (processor "
        "time %.2f), peak less SQLite's cache growth / raw %.2f, kept %.1f MB; the rows take %.1f "
        "MB in the data set\n",
        median(c), median(first), median(full), median(ratio), median(cpuRatio), median(peak),
        median(kept), warm.dataSetMb);
    std::printf(
        "ratios: first screen / C's whole read %.3f, size after closing / before opening "
        "%.3f (medians)\n",
        median(firstRatio), median(afterBefore));
    std::printf(
        "C's read on the program's connection (its file layer and settings) / on a plain one: %.3f "
        "(processor "
        "time %.3f, medians)\n",
        median(layer), median(layerCpu));
    if (shownOrder)
        std::printf("full/C in the order shown (processor time) %.2f\n", median(shownRatio));
    std::printf(
        "sorting all rows: by goods name %.1f ms, by amount %.1f ms; against std::stable_sort "
        "of the same values: %.2f and %.2f (medians of each run's ratio)\n",
        median(sortText), median(sortNumber), median(sortTextRatio), median(sortNumberRatio));
    return 0;
}
