// Opening an account set as start-up does (its system and business databases through
// OpenSystemDatabase) on a set with 1 million ledger rows against the same on a set with 10
// thousand: opening must not grow with the file. Beside it, what a whole-file check costs on each
// (it runs in the background once the program is up, no longer before the login).
//   jxc_bench_openset [rounds]   (sets made under $JXC_BENCH_SETS, default bench-sets beside bin/)
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/DatabaseCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
void timed(Times& t, F&& f) {
    QElapsedTimer clock;
    const double cpu = cpuMs();
    clock.start();
    f();
    t.wall.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    t.cpu.push_back(cpuMs() - cpu);
}

QString setFolder(const QString& sets, int rows) {
    const QString code = QStringLiteral("L%1").arg(rows);
    const QString folder = sets + QStringLiteral("/Data/") + code;
    if (!QFile::exists(folder + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(sets);
        bench::generateAccountSet(QCoreApplication::applicationDirPath(), sets, code,
                                  bench::sizeFor(rows));
    }
    return folder;
}

void openSet(const QString& folder) {
    db::Connection sys;
    db::Connection biz;
    QString err;
    if (!OpenSystemDatabase(sys, folder + QStringLiteral("/SysData.mdb"), &err) ||
        !OpenSystemDatabase(biz, folder + QStringLiteral("/GoodsManage.mdb"), &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
}

void wholeCheck(const QString& folder) {
    if (!db::databaseProblem(folder + QStringLiteral("/GoodsManage.mdb"), {}, db::CheckDepth::Quick)
             .isEmpty())
        qFatal("damaged %s", qPrintable(folder));
}

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    const QString sets =
        env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-sets")
                      : env;
    const QString small = setFolder(sets, 10000);
    const QString large = setFolder(sets, 1000000);
    openSet(small);  // warm: both files read once
    openSet(large);
    Times openSmall, openLarge, checkSmall, checkLarge;
    // Interleaved, each round in turn starting with the other set.
    for (int r = 0; r < rounds; ++r) {
        const bool smallFirst = r % 2 == 0;
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == smallFirst)
                timed(openSmall, [&] { openSet(small); });
            else
                timed(openLarge, [&] { openSet(large); });
        }
        timed(checkSmall, [&] { wholeCheck(small); });
        timed(checkLarge, [&] { wholeCheck(large); });
    }
    std::printf("%d rounds, medians in ms (wall / processor)\n", rounds);
    std::printf("open 10k set          %8.1f / %8.1f\n", median(openSmall.wall),
                median(openSmall.cpu));
    std::printf("open 1M set           %8.1f / %8.1f\n", median(openLarge.wall),
                median(openLarge.cpu));
    std::printf("ratio 1M / 10k        %8.2f / %8.2f\n",
                median(openLarge.wall) / median(openSmall.wall),
                median(openLarge.cpu) / median(openSmall.cpu));
    std::printf("whole-file check 10k  %8.1f / %8.1f\n", median(checkSmall.wall),
                median(checkSmall.cpu));
    std::printf("whole-file check 1M   %8.1f / %8.1f\n", median(checkLarge.wall),
                median(checkLarge.cpu));
    std::printf("open 1M as before (open + check) / open 10k as before: %.2f / %.2f\n",
                (median(openLarge.wall) + median(checkLarge.wall)) /
                    (median(openSmall.wall) + median(checkSmall.wall)),
                (median(openLarge.cpu) + median(checkLarge.cpu)) /
                    (median(openSmall.cpu) + median(checkSmall.cpu)));
    return 0;
}
