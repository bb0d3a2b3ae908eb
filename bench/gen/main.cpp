// Makes a synthetic account set: jxc_bench_makeset <folder> <code> <ledger rows>
#include "gen/AccountSetGenerator.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: jxc_bench_makeset <folder> <code> <ledger rows>\n");
        return 2;
    }
    QElapsedTimer t;
    t.start();
    try {
        const QString dir =
            bench::generateAccountSet(QCoreApplication::applicationDirPath(), args[1], args[2],
                                      bench::sizeFor(args[3].toInt()));
        std::printf("%s: %d ledger rows in %.1f s\n", qPrintable(dir), args[3].toInt(),
                    t.elapsed() / 1000.0);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "jxc_bench_makeset: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
