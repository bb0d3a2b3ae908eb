// The import's reading of one large .xlsx (the first sheet, as the wizard reads it): wall and
// processor time and the process's peak memory, printed as one line. Run it once per process so
// that the peak is this reading's; alternate builds to compare them in one run:
//
//     tools/bench xlsxread goods100k.xlsx
#include "platform/office/SheetReaders.h"
#include "platform/office/XlsxReader.h"

#include <sys/resource.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s book.xlsx\n", argv[0]);
        return 2;
    }
    // The last argument: tools/bench puts its own options first.
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    const double before = peakMb();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = processCpuMs();
    office::XlsxReader reader;
    reader.setOnlySheet(0);
    reader.setLimits(office::kMaxImportRows + 2, office::kMaxImportColumns);
    const bool ok = reader.open(path);
    const double cpu = processCpuMs() - cpu0;
    const qint64 ms = wall.elapsed();
    const office::XlsxSheet s = reader.sheet(0);
    std::printf("%s wall_ms=%lld cpu_ms=%.0f peak_mb=%.1f start_mb=%.1f rows=%d cells=%lld %s\n",
                ok ? "read" : "refused", static_cast<long long>(ms), cpu, peakMb(), before,
                s.rowCount, static_cast<long long>(s.cells.size()),
                reader.error().toUtf8().constData());
    return ok ? 0 : 1;
}
