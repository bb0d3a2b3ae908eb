#pragma once

#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

}  // namespace bench
