// The whole-file check in the background, on the set with 1 million ledger rows:
// - a report (December's stock summary, as its window reads it) opened while the check runs
//   against the same report with no check running, the two in turn;
// - opening the set as start-up does before its login dialog (both files, their checks started)
//   after an unclean end (a journal left beside the file) against after a clean end; and for
//   comparison the opening as it was after an unclean end, with the whole file read first;
// - a write asked for right after the opening, with every core kept busy by other work, against
//   the same with the machine idle (the check at idle priority would barely run while it is busy).
// Wall clock and this thread's processor time (the check runs on a thread of its own).
//   jxc_bench_filecheck [rounds, default 7]   (sets under $JXC_BENCH_SETS, made once; it works on
//   a copy in build/bench/work-sets)
#include "BestOf.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/FileCheck.h"
#include "reports/ReportQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bench::median;
using bench::threadCpuMs;

struct Times {
    QList<double> wall, cpu;
};

template <class F>
void timed(Times& t, F&& f) {
    QElapsedTimer clock;
    const double cpu = threadCpuMs();
    clock.start();
    f();
    t.wall << static_cast<double>(clock.nsecsElapsed()) / 1e6;
    t.cpu << threadCpuMs() - cpu;
}

int stockSummary() {
    QSqlQuery q =
        DMData().Conn().execSaved(QStringLiteral("StkStockTotal"),
                                  {{QStringLiteral("StartDate"), QStringLiteral("2025-12-01")},
                                   {QStringLiteral("EndDate"), QStringLiteral("2025-12-31")}});
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

void openAsStartUp(const QString& folder) {
    QString err;
    if (!DMSystem().Reopen(folder, &err) || !DMData().Reopen(folder, &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
}

void closeSet() {
    DMData().Close();
    DMSystem().Close();
    db::filecheck::waitAll();
}

// What a program cut off in a save leaves beside the file (SQLite takes it away at the opening).
void leaveJournal(const QString& file) {
    QFile journal(file + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::WriteOnly) || journal.write(QByteArray(512, '\0')) != 512)
        qFatal("cannot write the journal of %s", qPrintable(file));
    journal.close();
    if (!db::mayHaveEndedUncleanly(file))
        qFatal("not an unclean end: %s", qPrintable(file));
}

// Keeps every core busy at normal priority, as other programs on the PC would, while it lives.
class BusyCores {
public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

void line(const char* what, const Times& t) {
    std::printf("%-44s %9.1f / %9.1f\n", what, median(t.wall), median(t.cpu));
}

void ratio(const char* what, const Times& a, const Times& b) {
    std::printf("%-44s %9.2f / %9.2f\n", what, median(a.wall) / median(b.wall),
                median(a.cpu) / median(b.cpu));
}

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    reports::registerReportQueries();
    // A working copy: the opening upgrades a set and the unclean ends leave journals beside it.
    const QString folder = bench::workingCopy(bench::keptSet(1000000));
    const QString business = folder + QStringLiteral("/GoodsManage.mdb");

    // A report during the check and after it.
    openAsStartUp(folder);
    db::filecheck::waitAll();
    const int rows = stockSummary();  // warm
    Times during, after;
    int overlapped = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == (r % 2 == 0)) {
                timed(after, [] { stockSummary(); });
            } else {
                db::filecheck::start(business);
                timed(during, [] { stockSummary(); });
                overlapped += db::filecheck::percent() >= 0 ? 1 : 0;
                // The check is not waited for: the next round starts it afresh.
                db::filecheck::forget(business);
                db::filecheck::waitAll();
            }
        }
    }
    closeSet();

    // Up to the login dialog after a clean and after an unclean end.
    Times clean, unclean, uncleanBefore;
    openAsStartUp(folder);  // warm
    closeSet();
    for (int r = 0; r < rounds; ++r) {
        timed(clean, [&] { openAsStartUp(folder); });
        closeSet();
        leaveJournal(business);
        timed(unclean, [&] { openAsStartUp(folder); });
        closeSet();
        leaveJournal(business);
        timed(uncleanBefore, [&] {
            openAsStartUp(folder);
            if (!db::databaseProblem(business, {}, db::CheckDepth::Quick).isEmpty())
                qFatal("damaged %s", qPrintable(business));
        });
        closeSet();
    }

    // A write asked for as the set opens, the machine idle and busy, in turn.
    Times writeIdle, writeBusy;
    const int writeRounds = std::max(1, rounds / 2);
    for (int r = 0; r < writeRounds; ++r) {
        for (int i = 0; i < 2; ++i) {
            const bool busy = (i == 0) == (r % 2 == 0);
            std::unique_ptr<BusyCores> others(busy ? new BusyCores : nullptr);
            openAsStartUp(folder);
            timed(busy ? writeBusy : writeIdle, [&] {
                if (!db::filecheck::readyToWrite(business).isEmpty())
                    qFatal("damaged %s", qPrintable(business));
            });
            others.reset();
            closeSet();
        }
    }
    // How far the check at idle priority alone gets, every core busy, in the time the write took.
    int idleReached = 0;
    {
        BusyCores others;
        openAsStartUp(folder);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(static_cast<qint64>(median(writeBusy.wall))));
        const int p = db::filecheck::percent();
        idleReached = p < 0 ? 100 : p;  // none running: it has ended
        db::filecheck::forget(business);
    }
    closeSet();

    std::printf("1M ledger rows, %d rounds, medians in ms (wall / processor of this thread)\n",
                rounds);
    std::printf("December stock summary: %d rows; the check still ran at its end in %d of %d\n",
                rows, overlapped, rounds);
    line("stock summary, no check running", after);
    line("stock summary, opened as the check starts", during);
    ratio("ratio during / after (goal 1.2)", during, after);
    line("opening to the login, after a clean end", clean);
    line("opening to the login, after an unclean end", unclean);
    line("the same as it was (whole file read first)", uncleanBefore);
    ratio("ratio unclean / clean (goal 1.2)", unclean, clean);
    ratio("ratio as it was / clean", uncleanBefore, clean);
    std::printf("a write asked for as the set opens, %d rounds:\n", writeRounds);
    line("the machine idle", writeIdle);
    line("every core busy with other work", writeBusy);
    ratio("ratio busy / idle", writeBusy, writeIdle);
    std::printf("the check at idle priority alone, every core busy, read in that time: %d%%\n",
                idleReached);
    return 0;
}
