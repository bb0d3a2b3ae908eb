// Makes a synthetic account set:
// jxc_bench_makeset <folder> <code> <ledger rows> [years [busy|plain [stats]]]
// (stats: with table statistics; a shop's set, and the default, has none)
#include "gen/AccountSetGenerator.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Takes three to six arguments after the program name; exit code 2 means a usage error.
    if (args.size() < 4 || args.size() > 7) {
        std::fprintf(stderr,
                     "usage: jxc_bench_makeset <folder> <code> <ledger rows> [years "
                     "[busy|plain [stats]]]\n");
        return 2;
    }
    // A ledger count that is not a number reads as 0, and sizeFor then keeps goods and clients at
    // their minimums.
    bench::SetSize size = bench::sizeFor(args[3].toInt());
    if (args.size() >= 5)
        size.years = std::max(1, args[4].toInt());
    // Anything but "busy" in the fifth place, such as "plain", means no busy stocks; "stats"
    // counts only in the sixth.
    size.busyStocks = args.size() >= 6 && args[5] == QStringLiteral("busy");
    size.statistics = args.size() == 7 && args[6] == QStringLiteral("stats");
    QElapsedTimer t;
    t.start();
    try {
        const QString dir = bench::generateAccountSet(QCoreApplication::applicationDirPath(),
                                                      args[1], args[2], size);
        std::printf("%s: %d ledger rows in %.1f s\n", qPrintable(dir), args[3].toInt(),
                    t.elapsed() / 1000.0);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "jxc_bench_makeset: %s\n", qPrintable(e.message()));
        // Only db::DbError is caught; it exits with code 1.
        return 1;
    }
    return 0;
}
