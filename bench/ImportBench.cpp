// Importing goods from a .xlsx of 100 thousand rows through the wizard's reader and the edit
// rules, beside a baseline that inserts the same rows with one prepared statement in one
// transaction. Each run starts from a fresh copy of the business template. Beside them the
// reading alone of the same rows from a .xlsx, .xls, .csv and .dbf into the in-memory table.
//
// The files are made in $JXC_BENCH_IMPORT_FILES when it is set (kept there, so that two builds
// read the same files), else in this run's scratch folder; the .xls by LibreOffice from the .xlsx.
#include "BestOf.h"
#include "masterdata/ImportData.h"
#include "platform/data/DataSet.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/office/DbfFile.h"
#include "platform/office/KZImport.h"
#include "platform/office/XlsxWriter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString filesDir() {
    const QString kept = qEnvironmentVariable("JXC_BENCH_IMPORT_FILES");
    if (kept.isEmpty())
        return scratch().path();
    QDir().mkpath(kept);
    return kept;
}

// Row r of the goods file (1-based): code, name, unit, purchase price.
QString goodsCode(int r) {
    return QStringLiteral("G%1").arg(r, 6, 10, QChar(u'0'));
}
QString goodsName(int r) {
    static const QStringList names = {QStringLiteral("苹果"), QStringLiteral("铅笔"),
                                      QStringLiteral("螺丝"), QStringLiteral("中国结"),
                                      QStringLiteral("笔记本")};
    return names[r % names.size()] + QString::number(r);
}
double goodsPrice(int r) {
    return 1 + (r % 100) / 10.0;
}

QString sheet(int rows) {
    const QString path = filesDir() + QStringLiteral("/goods%1.xlsx").arg(rows);
    if (QFile::exists(path))
        return path;
    office::XlsxWriter w;
    w.open(path + QStringLiteral(".part"), QStringLiteral("Sheet1"));
    w.writeText(0, 0, QStringLiteral("编码"));
    w.writeText(0, 1, QStringLiteral("名称"));
    w.writeText(0, 2, QStringLiteral("单位"));
    w.writeText(0, 3, QStringLiteral("进价"));
    for (int r = 1; r <= rows; ++r) {
        w.writeText(r, 0, goodsCode(r));
        w.writeText(r, 1, goodsName(r));
        w.writeText(r, 2, QStringLiteral("个"));
        w.writeNumber(r, 3, goodsPrice(r));
    }
    w.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// The same rows as a UTF-8 text file of comma-separated values.
QString textFile(int rows) {
    const QString path = filesDir() + QStringLiteral("/goods%1.csv").arg(rows);
    if (QFile::exists(path))
        return path;
    QString text = QStringLiteral("编码,名称,单位,进价\r\n");
    for (int r = 1; r <= rows; ++r)
        text += goodsCode(r) + u',' + goodsName(r) + QStringLiteral(",个,") +
                QString::number(goodsPrice(r)) + QStringLiteral("\r\n");
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.close();
    QFile::rename(f.fileName(), path);
    return path;
}

// The same rows as a dBase table (the number field's width given, so that every build writes it
// alike).
QString dbfFile(int rows) {
    const QString path = filesDir() + QStringLiteral("/goods%1.dbf").arg(rows);
    if (QFile::exists(path))
        return path;
    office::DbfTable t;
    t.fields = {{QStringLiteral("CODE"), office::DbfField::Text, 10, 0},
                {QStringLiteral("NAME"), office::DbfField::Text, 30, 0},
                {QStringLiteral("UNIT"), office::DbfField::Text, 4, 0},
                {QStringLiteral("INPRICE"), office::DbfField::Number, 8, 1}};
    for (int r = 1; r <= rows; ++r)
        t.rows << QVariantList{goodsCode(r), goodsName(r), QStringLiteral("个"), goodsPrice(r)};
    QString err;
    if (!office::writeDbf(path, t, &err))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(err));
    return path;
}

// The .xlsx saved as .xls (Excel 97 to 2003) by LibreOffice; empty when that failed.
QString xlsFile(int rows) {
    const QString path = filesDir() + QStringLiteral("/goods%1.xls").arg(rows);
    if (QFile::exists(path))
        return path;
    QTemporaryDir profile;
    QProcess lo;
    lo.start(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
              QStringLiteral("--outdir"), filesDir(), sheet(rows)});
    lo.waitForFinished(-1);
    return QFile::exists(path) ? path : QString();
}

std::unique_ptr<db::Connection> freshDatabase() {
    const QString to = scratch().filePath(QStringLiteral("GoodsManage.mdb"));
    QFile::remove(to);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/GoodsManage.mdb"), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto conn = std::make_unique<db::Connection>(to);
    QString err;
    if (!conn->open(&err))
        qFatal("cannot open %s", qPrintable(err));
    return conn;
}

void BM_ImportXlsx(benchmark::State& state) {
    const QString path = sheet(static_cast<int>(state.range(0)));
    const ImportFieldMap map = {{QStringLiteral("Id"), {}, {}, QStringLiteral("编码"), {}},
                                {QStringLiteral("Name"), {}, {}, QStringLiteral("名称"), {}},
                                {QStringLiteral("Unit"), {}, {}, QStringLiteral("单位"), {}},
                                {QStringLiteral("InPrice"), {}, {}, QStringLiteral("进价"), {}}};
    double readMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto conn = freshDatabase();
        state.ResumeTiming();
        QElapsedTimer read;
        read.start();
        data::DataSet rows;
        ImportExcelToMemTable(path, 1, rows, 30, 20);
        readMs += static_cast<double>(read.nsecsElapsed()) / 1e6;
        ImportRunner runner(*conn, QStringLiteral("Goods"));
        const ImportOutcome o = runner.run(rows, map, false);
        if (o.inserted != state.range(0))
            state.SkipWithError("not every row was imported");
    }
    // The part of the time that reads the file into the in-memory table.
    state.counters["read_ms"] = benchmark::Counter(readMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PreparedInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto conn = freshDatabase();
        state.ResumeTiming();
        db::Transaction tx(*conn);
        QSqlQuery q(conn->database());
        q.prepare(
            QStringLiteral("insert into Goods (Id, Name, Unit, InPrice) values (?, ?, ?, ?)"));
        for (int r = 1; r <= n; ++r) {
            q.bindValue(0, QStringLiteral("G%1").arg(r, 6, 10, QChar(u'0')));
            q.bindValue(1, QString(QStringLiteral("苹果") + QString::number(r)));
            q.bindValue(2, QStringLiteral("个"));
            q.bindValue(3, 1 + (r % 100) / 10.0);
            q.exec();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

enum class FileKind { Xlsx, Xls, Text, Dbf };

// The file read as the import wizard reads it into its in-memory table.
void BM_ReadFile(benchmark::State& state, FileKind kind) {
    const int n = static_cast<int>(state.range(0));
    const QString path = kind == FileKind::Xlsx   ? sheet(n)
                         : kind == FileKind::Xls  ? xlsFile(n)
                         : kind == FileKind::Text ? textFile(n)
                                                  : dbfFile(n);
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    for (auto _ : state) {
        data::DataSet rows;
        QString err;
        const bool ok = kind == FileKind::Dbf ? ImportDbfToMemTable(path, rows, &err)
                                              : ImportExcelToMemTable(path, 1, rows, 30, 20, &err);
        if (!ok || rows.recordCount() != n) {
            state.SkipWithError(qPrintable(QStringLiteral("not every row was read: ") + err));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ImportXlsx)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PreparedInsert)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The .xls format holds at most 65,536 rows.
BENCHMARK_CAPTURE(BM_ReadFile, xlsx, FileKind::Xlsx)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, xls, FileKind::Xls)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, csv, FileKind::Text)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, dbf, FileKind::Dbf)->Arg(60000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
