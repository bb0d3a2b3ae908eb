// Importing goods from a .xlsx of 100 thousand rows through the wizard's reader and the edit
// rules, beside a baseline that inserts the same rows with one prepared statement in one
// transaction. Each run starts from a fresh copy of the business template.
#include "BestOf.h"
#include "masterdata/ImportData.h"
#include "platform/data/DataSet.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/office/KZImport.h"
#include "platform/office/XlsxWriter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString sheet(int rows) {
    const QString path = scratch().filePath(QStringLiteral("goods%1.xlsx").arg(rows));
    if (QFile::exists(path))
        return path;
    static const QStringList names = {QStringLiteral("苹果"), QStringLiteral("铅笔"),
                                      QStringLiteral("螺丝"), QStringLiteral("中国结"),
                                      QStringLiteral("笔记本")};
    office::XlsxWriter w;
    w.open(path, QStringLiteral("Sheet1"));
    w.writeText(0, 0, QStringLiteral("编码"));
    w.writeText(0, 1, QStringLiteral("名称"));
    w.writeText(0, 2, QStringLiteral("单位"));
    w.writeText(0, 3, QStringLiteral("进价"));
    for (int r = 1; r <= rows; ++r) {
        w.writeText(r, 0, QStringLiteral("G%1").arg(r, 6, 10, QChar(u'0')));
        w.writeText(r, 1, names[r % names.size()] + QString::number(r));
        w.writeText(r, 2, QStringLiteral("个"));
        w.writeNumber(r, 3, 1 + (r % 100) / 10.0);
    }
    w.close();
    return path;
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

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
