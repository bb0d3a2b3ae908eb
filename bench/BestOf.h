#pragma once

#include "base/DataModules.h"
#include "gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The statements a connection runs, by text: how often, and this thread's processor time from
// each one's first step to its end (SQLite's own clock counts whole milliseconds).
struct Profiled {
    int runs = 0;
    double us = 0;
    std::map<void*, double> started;
};
inline std::map<std::string, Profiled>& profile() {
    static std::map<std::string, Profiled> byText;
    return byText;
}
inline int profileStatement(unsigned event, void*, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    Profiled& p = profile()[sql ? sql : ""];
    if (event == SQLITE_TRACE_STMT) {
        p.started[stmt] = threadCpuMs();
        return 0;
    }
    ++p.runs;
    p.us += (threadCpuMs() - p.started[stmt]) * 1000.0;
    return 0;
}
// Starts counting the connection's statements.
inline void profileStatements(sqlite3* handle) {
    profile().clear();
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, profileStatement, nullptr);
}
// Stops counting and prints the statements, the costliest first, to stderr.
inline void printProfile(sqlite3* handle) {
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    std::vector<std::pair<std::string, Profiled>> rows(profile().begin(), profile().end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second.us > b.second.us; });
    for (const auto& [sql, p] : rows)
        std::fprintf(stderr, "%5d %9.1f us  %.150s\n", p.runs, p.us, sql.c_str());
    profile().clear();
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
