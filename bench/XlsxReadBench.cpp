// The import's reading of one large .xlsx (the first sheet, as the wizard reads it): wall and
// processor time and the process's peak memory, printed as one line. Run it once per process so
// that the peak is this reading's; alternate builds to compare them in one run:
//
//     tools/bench xlsxread goods100k.xlsx
//     tools/bench xlsxread import goods100k.xlsx
//
// With "import" the book is read as the wizard's 读取 does, into its in-memory table (the header
// row 1, every column of a 16-column goods list).
#include "platform/data/DataSet.h"
#include "platform/office/KZImport.h"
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
    const bool import = argc > 2 && qstrcmp(argv[argc - 2], "import") == 0;
    const double before = peakMb();
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = processCpuMs();
    bool ok = false;
    long long rows = 0, cells = 0;
    QString error;
    if (import) {
        data::DataSet table;
        ok = ImportExcelToMemTable(path, 1, table, 30, 16, &error);
        rows = table.recordCount();
        cells = rows * table.fieldCount();
    } else {
        office::XlsxReader reader;
        reader.setOnlySheet(0);
        reader.setLimits(office::kMaxImportRows + 2, office::kMaxImportColumns);
        ok = reader.open(path);
        const office::XlsxSheet s = reader.sheet(0);
        rows = s.rowCount;
        cells = s.cells.size();
        error = reader.error();
    }
    const double cpu = processCpuMs() - cpu0;
    const qint64 ms = wall.elapsed();
    std::printf(
        "%s%s wall_ms=%lld cpu_ms=%.0f peak_mb=%.1f start_mb=%.1f rows=%lld cells=%lld %s\n",
        import ? "import " : "", ok ? "read" : "refused", static_cast<long long>(ms), cpu, peakMb(),
        before, rows, cells, error.toUtf8().constData());
    return ok ? 0 : 1;
}
