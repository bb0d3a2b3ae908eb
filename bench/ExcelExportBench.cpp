// Exporting a report-sized grid (111,275 rows of 16 columns) to .xlsx through the grid export,
// beside the same cells written with no formats by our writer alone and by libxlsxwriter in
// constant-memory mode: what the export adds to its writer, and the writer against the library.
#include "BestOf.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZExcelExport.h"
#include "platform/data/DataSet.h"
#include "platform/data/HeapMemory.h"
#include "platform/office/XlsxWriter.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

namespace {

// Processor time of the whole process or of the calling thread alone (the same while the writer
// deflates on the exporting thread).
double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000 ns give 2000 + 0.5 =
    // 2000.5; if the call fails, the zeroed timespec gives 0.
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sales lines as a report shows them: texts, a date, figures with two decimals.
data::DataSet& lines(int rows) {
    // The set is static, so calls with the same row count reuse the filled rows instead of
    // refilling 111,275 of them; a different count clears and refills it.
    static data::DataSet ds;
    if (ds.isActive() && ds.recordCount() == rows)
        return ds;
    // One format string is shared by all seven Double fields.
    const QString money = QStringLiteral("0.00");
    // Closed before the fields are set again, since the set may still hold rows from another
    // count.
    ds.close();
    ds.setFields({{QStringLiteral("BillNo"), QStringLiteral("单号")},
                  {QStringLiteral("BillDate"), QStringLiteral("日期"), QMetaType::QDate},
                  {QStringLiteral("GoodsId"), QStringLiteral("商品编码")},
                  {QStringLiteral("GoodsName"), QStringLiteral("商品名称")},
                  {QStringLiteral("Unit"), QStringLiteral("单位")},
                  {QStringLiteral("Storage"), QStringLiteral("仓库")},
                  {QStringLiteral("Client"), QStringLiteral("客户")},
                  {QStringLiteral("Qty"), QStringLiteral("数量"), QMetaType::Double, money},
                  {QStringLiteral("Price"), QStringLiteral("单价"), QMetaType::Double, money},
                  {QStringLiteral("Amount"), QStringLiteral("金额"), QMetaType::Double, money},
                  {QStringLiteral("TaxRate"), QStringLiteral("税率"), QMetaType::Double, money},
                  {QStringLiteral("Discount"), QStringLiteral("折扣"), QMetaType::Double, money},
                  {QStringLiteral("Cost"), QStringLiteral("成本"), QMetaType::Double, money},
                  {QStringLiteral("Profit"), QStringLiteral("毛利"), QMetaType::Double, money},
                  {QStringLiteral("Operator"), QStringLiteral("经手人")},
                  {QStringLiteral("Remark"), QStringLiteral("备注")}});
    ds.open();
    // Paired with enableControls below; every append and post of the fill runs between the two.
    ds.disableControls();
    for (int r = 0; r < rows; ++r) {
        ds.append();
        // Five rows share a bill number: r = 12 gives 12 / 5 = 2, padded to six digits,
        // "XS2026000002".
        ds.setValue(0, QStringLiteral("XS2026%1").arg(r / 5, 6, 10, QChar(u'0')));
        // The day offset cycles, so row 365 has the same date as row 0.
        ds.setValue(1, QDate(2026, 1, 1).addDays(r % 365));
        // Goods codes repeat every 5,000 rows: r = 12345 gives 2345, "G02345".
        ds.setValue(2, QStringLiteral("G%1").arg(r % 5000, 5, 10, QChar(u'0')));
        ds.setValue(3, QStringLiteral("商品名称%1号").arg(r % 5000));
        ds.setValue(4, QStringLiteral("个"));
        ds.setValue(5, QStringLiteral("总仓"));
        ds.setValue(6, QStringLiteral("客户%1").arg(r % 300));
        ds.setValue(7, 1.0 + r % 17);
        ds.setValue(8, 2.5 + r % 100 / 10.0);
        // Amount is Qty times Price: r = 123 gives 1 + 123 % 17 = 5 and 2.5 + 23 / 10.0 = 4.8, so
        // 24.0.
        ds.setValue(9, (1.0 + r % 17) * (2.5 + r % 100 / 10.0));
        ds.setValue(10, 0.13);
        ds.setValue(11, 1.0);
        ds.setValue(12, 2.0 + r % 90 / 10.0);
        ds.setValue(13, 0.5 + r % 10 / 10.0);
        ds.setValue(14, QStringLiteral("张三"));
        // Only one row in seven gets a remark; the others leave field 15 unset.
        if (r % 7 == 0)
            ds.setValue(15, QStringLiteral("备注%1").arg(r));
        ds.post();
    }
    ds.enableControls();
    // Rewinds the cursor after a fresh fill; the early return above leaves it where it was.
    ds.first();
    return ds;
}

QTemporaryDir& scratch() {
    // One static directory for the whole process holds all three outputs and is removed with it at
    // exit.
    static QTemporaryDir dir;
    return dir;
}

// The grid export, as the report windows call it.
double gridExport(TKZDBGrid& grid) {
    const QString path = scratch().filePath(QStringLiteral("grid.xlsx"));
    // Each run starts without the previous run's file at that path.
    QFile::remove(path);
    TKZExcelExport ex;
    ex.ExcelVisible = false;
    ex.FileName = path;
    // The progress callback ignores its arguments and returns true every time.
    ex.progress = [](int, int) { return true; };
    QElapsedTimer clock;
    clock.start();
    ex.Export(&grid);
    // An export that yields no file stops the benchmark instead of reporting a time.
    if (ex.writtenFile().isEmpty())
        qFatal("the export wrote nothing");
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The same cells through libxlsxwriter alone: values already at hand, no formats, no styles.
double plainWrite(const data::DataSet& ds) {
    const QString path = scratch().filePath(QStringLiteral("plain.xlsx"));
    QFile::remove(path);
    QElapsedTimer clock;
    clock.start();
    // The bytes are held in a local because the options keep only a pointer to them while the
    // workbook is open.
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    // Constant-memory on, scratch files in the temp path, no ZIP64.
    lxw_workbook_options options = {LXW_TRUE, tmp.data(), LXW_FALSE};
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    for (int f = 0; f < ds.fieldCount(); ++f)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(f),
                               ds.field(f).caption.toUtf8().constData(), nullptr);
    // Rows go strictly in order, which constant-memory mode needs, since a row is flushed once a
    // later one starts.
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const QVariant v = ds.valueAt(r, f);
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(f);
            // Only Double values become numbers; dates and texts go as strings, and null values
            // leave the cell empty.
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            else if (!v.isNull())
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
        }
    // Closing writes the package, so the clock includes the whole file.
    workbook_close(book);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The same cells through our writer alone, as plainWrite gives them to libxlsxwriter.
double writerWrite(const data::DataSet& ds) {
    const QString path = scratch().filePath(QStringLiteral("writer.xlsx"));
    QFile::remove(path);
    QElapsedTimer clock;
    clock.start();
    office::XlsxWriter w;
    if (!w.open(path, QStringLiteral("Sheet1")))
        qFatal("the writer could not open its file");
    for (int f = 0; f < ds.fieldCount(); ++f)
        w.writeText(0, f, ds.field(f).caption);
    // The same cells and order as plainWrite, so the two times compare the writers alone.
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const QVariant v = ds.valueAt(r, f);
            if (v.typeId() == QMetaType::Double)
                w.writeNumber(r + 1, f, v.toDouble());
            else if (!v.isNull())
                w.writeText(r + 1, f, v.toString());
        }
    if (!w.close())
        qFatal("the writer wrote nothing");
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void BM_ExcelExport(benchmark::State& state) {
    // The argument registered below, 111,275 rows.
    const int rows = static_cast<int>(state.range(0));
    data::DataSet& ds = lines(rows);
    TKZDBGrid grid;
    grid.setDataSource(&ds);
    // The enumerators index the arrays below; Ways, 3, is their count.
    enum { Grid, Writer, Plain, Ways };
    QList<double> ms[Ways], cpu[Ways], own[Ways];
    int iteration = 0;
    for (auto _ : state) {
        // Each goes first in turn, so that all meet the same machine load.
        for (int turn = 0; turn < Ways; ++turn) {
            // Rotates the order: iteration 0 runs Grid, Writer, Plain; iteration 1 runs Writer,
            // Plain, Grid; iteration 2 runs Plain, Grid, Writer.
            const int way = (turn + iteration) % Ways;
            const double c0 = cpuMs();
            // Process time minus thread time shows work done on other threads during the call.
            const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            const double wall = way == Grid     ? gridExport(grid)
                                : way == Writer ? writerWrite(ds)
                                                : plainWrite(ds);
            const double c1 = cpuMs();
            own[way] << cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
            ms[way] << wall;
            cpu[way] << c1 - c0;
        }
        ++iteration;
    }
    // Sorts a copy and takes index size / 2: the middle of three samples, the upper middle of an
    // even count, and 0 when empty.
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["grid_ms"] = median(ms[Grid]);
    state.counters["writer_ms"] = median(ms[Writer]);
    state.counters["plain_ms"] = median(ms[Plain]);
    state.counters["grid_cpu_ms"] = median(cpu[Grid]);
    state.counters["writer_cpu_ms"] = median(cpu[Writer]);
    state.counters["plain_cpu_ms"] = median(cpu[Plain]);
    state.counters["grid_thread_ms"] = median(own[Grid]);
    state.counters["writer_thread_ms"] = median(own[Writer]);
    // If the plain median is 0, the ratios become infinite.
    state.counters["ratio"] = median(ms[Grid]) / median(ms[Plain]);
    state.counters["writer_ratio"] = median(ms[Writer]) / median(ms[Plain]);
    // Size of the file left by the last grid export, in KiB.
    state.counters["size_kb"] =
        static_cast<double>(QFile(scratch().filePath(QStringLiteral("grid.xlsx"))).size()) / 1024;
}

}  // namespace

// Three fixed iterations, so each way goes first exactly once.
BENCHMARK(BM_ExcelExport)->Arg(111275)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    // The application object exists before any run builds the grid.
    QApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
