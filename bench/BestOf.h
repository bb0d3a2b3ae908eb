#pragma once

#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <functional>

namespace bench {

// Wall and CPU time of this thread (SQLite works in it), best of the runs, in ms: the machine
// may be shared, and the CPU time is what the statement itself costs.
struct Cost {
    double wall = 1e300;
    double cpu = 1e300;
};

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median of a run's figures (0 without any).
inline double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline Cost bestOf(const std::function<int()>& f, int runs) {
    Cost best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double cpu = threadCpuMs();
        t.start();
        f();
        best.wall = std::min(best.wall, static_cast<double>(t.nsecsElapsed()) / 1e6);
        best.cpu = std::min(best.cpu, threadCpuMs() - cpu);
    }
    return best;
}

// Opens a copy of the template databases beside the program as the running account set, with
// synchronous writes off (the benchmarks make their own rows).
inline void openTemplateCopy(const QString& dir) {
    openTemplateCopy(QCoreApplication::applicationDirPath(), dir);
    DMData().Conn().exec(QStringLiteral("pragma synchronous=OFF"));
}

// A copy of the templates in a folder of this run's own, open as the running account set.
inline db::Connection& openScratchSet() {
    static QTemporaryDir dir;
    openTemplateCopy(dir.path());
    return DMData().Conn();
}

// Reads a query to its end; its number of rows.
inline int drain(QSqlQuery q) {
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

// The account set made by makeSet (when given), then every registered benchmark (the caller
// has made the application object).
inline void runBenchmarks(int& argc, char** argv, const std::function<void()>& makeSet = {}) {
    if (makeSet)
        makeSet();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

}  // namespace bench
