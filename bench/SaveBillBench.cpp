// Saving purchase and sales bills of 1, 20 and 200 lines into account sets with 10 thousand and
// 1 million ledger rows, beside a baseline that writes the same rows with plain statements in
// one transaction. The sets are made once under $JXC_BENCH_SETS (default: bench-sets beside the
// build folder) and copied to a scratch folder per run.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/PurchaseBill.h"
#include "stock/SalesBill.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString setsDir() {
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-sets")
                         : env;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Points the data modules at a working copy of the set with that many ledger rows.
void useSet(int ledgerRows) {
    static int current = -1;
    if (current == ledgerRows)
        return;
    const QString code = QStringLiteral("L%1").arg(ledgerRows);
    const QString source = setsDir() + QStringLiteral("/Data/") + code;
    if (!QFile::exists(source + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(setsDir());
        bench::generateAccountSet(QCoreApplication::applicationDirPath(), setsDir(), code,
                                  bench::sizeFor(ledgerRows));
    }
    const QString work = scratch().path() + u'/' + code;
    if (!QFile::exists(work + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(work);
        for (const char* f : {"GoodsManage.mdb", "SysData.mdb"})
            QFile::copy(source + u'/' + QString::fromLatin1(f),
                        work + u'/' + QString::fromLatin1(f));
    }
    QString err;
    if (!DMData().Reopen(work, &err) || !DMSystem().Reopen(work, &err))
        qFatal("cannot open %s: %s", qPrintable(work), qPrintable(err));
    current = ledgerRows;
}

void setLogin() {
    LoginContext& ctx = Login();
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2025, 1, 1);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    ctx.IfExcess = true;
}

// Each save takes the next business date after 900 bills, so numbers never run out.
void nextBusinessDate() {
    static int saved = 0;
    Login().SysDate = QDate(2026, 1, 1).addDays(saved++ / 900);
}

struct Line {
    QString goods;
    double quantity, price;
};

QList<Line> makeLines(int n, int goodsCount, unsigned seed) {
    QList<Line> out;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out << Line{
            QStringLiteral("G%1").arg(static_cast<int>(seed % goodsCount), 6, 10, QLatin1Char('0')),
            1.0 + seed % 17, 1.0 + (seed % 900) / 10.0};
    }
    return out;
}

int goodsCount() {
    return DMData().Conn().scalar(QStringLiteral("select count(*) from Goods")).toInt();
}

void fill(stock::StockBill& bill, const QList<Line>& lines) {
    data::DataSet& l = bill.lines();
    for (const Line& line : lines) {
        l.append();
        l.setValue(QStringLiteral("GoodsId"), line.goods);
        l.setValue(QStringLiteral("GoodsName"), line.goods);
        l.setValue(QStringLiteral("Quantity"), line.quantity);
        l.setValue(QStringLiteral("Price"), line.price);
        l.setValue(QStringLiteral("Rebate"), 0.0);
        l.setValue(QStringLiteral("TaxRate"), 0.0);
        l.setValue(QStringLiteral("Sums"), R(line.quantity * line.price, 2));
        l.post();
    }
}

// Saves one bill of state.range(1) lines per iteration; only the save is timed.
template <class Bill>
void saveBills(benchmark::State& state, const QString& partner, unsigned seed) {
    useSet(static_cast<int>(state.range(0)));
    setLogin();
    const QList<Line> lines = makeLines(static_cast<int>(state.range(1)), goodsCount(), seed);
    for (auto _ : state) {
        state.PauseTiming();
        nextBusinessDate();
        Bill bill;
        bill.newBill();
        bill.header.date = QDate(2026, 1, 5);
        bill.header.partnerCode = partner;
        bill.header.partnerName = partner;
        bill.header.storageCode = QStringLiteral("K01");
        bill.header.storageName = QStringLiteral("仓库1");
        bill.header.pay = 10;
        bill.header.account = QStringLiteral("现金");
        fill(bill, lines);
        state.ResumeTiming();
        if (const bill::Outcome saved = bill.save(); !saved)
            state.SkipWithError(saved.message.toStdString().c_str());
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.range(1)) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SavePurchase(benchmark::State& state) {
    saveBills<stock::PurchaseBill>(state, QStringLiteral("S0001"), 7);
}

void BM_SaveSales(benchmark::State& state) {
    saveBills<stock::SalesBill>(state, QStringLiteral("C00001"), 11);
}

// The same rows a purchase save writes (master, lines, ledger rows, stock rows, payment, journal
// row, balance), as plain prepared statements in one transaction: no reads, no checks.
void BM_PlainInserts(benchmark::State& state) {
    useSet(static_cast<int>(state.range(0)));
    const db::Connection& conn = DMData().Conn();
    const QList<Line> lines = makeLines(static_cast<int>(state.range(1)), goodsCount(), 7);
    auto prepare = [&](const QString& sql) {
        QSqlQuery q(conn.database());
        q.prepare(sql);
        return q;
    };
    QSqlQuery master = prepare(QStringLiteral(
        "insert into GoodsIn (BillNo, Dates, Supplier, Operator, TotalSum, PaySum, AccountNo, "
        "FundBillNo) values (?, '2026-01-05', 'S0001', '系统管理员', ?, 10, '现金', ?)"));
    QSqlQuery detail = prepare(QStringLiteral(
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostPrice, "
        "CostSum, ItemIndex) values (?, ?, 'K01', ?, ?, ?, ?, ?, ?)"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
        "InCostSum, Brief, ItemIndex, InSum) values ('2026-01-05', ?, '进货入仓', ?, 'K01', ?, ?, "
        "?, '从【供应商1】进货', ?, ?)"));
    QSqlQuery stockRow = prepare(
        QStringLiteral("update GoodsStock set Quantity = Quantity + ?, CostSum = CostSum + ? "
                       "where GoodsId = ? and StorageNo = 'K01'"));
    QSqlQuery pay = prepare(QStringLiteral(
        "insert into GoodsPay (FundBillNo, Dates, Supplier, PayType, PaySum, AccountNo) "
        "values (?, '2026-01-05', 'S0001', '应付款', 10, '现金')"));
    QSqlQuery journal = prepare(
        QStringLiteral("insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, PaySum, Optype) "
                       "values ('2026-01-05', '现金', ?, 10, '进货付款')"));
    QSqlQuery balance = prepare(
        QStringLiteral("update AccountSet set BalanceSum = BalanceSum - 10 where Id = '现金'"));
    static int serial = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("ZZ%1").arg(++serial, 9, 10, QLatin1Char('0'));
        const QString fund = QStringLiteral("ZF%1").arg(serial, 9, 10, QLatin1Char('0'));
        db::Transaction tx(conn);
        double total = 0;
        int index = 0;
        for (const Line& l : lines) {
            const double sums = R(l.quantity * l.price, 2);
            total += sums;
            ++index;
            for (const QVariant& v :
                 QVariantList{no, l.goods, l.quantity, l.price, sums, l.price, sums, index})
                detail.addBindValue(v);
            detail.exec();
            for (const QVariant& v :
                 QVariantList{no, l.goods, l.quantity, R(sums / l.quantity, 2), sums, index, sums})
                ledger.addBindValue(v);
            ledger.exec();
            stockRow.addBindValue(l.quantity);
            stockRow.addBindValue(sums);
            stockRow.addBindValue(l.goods);
            stockRow.exec();
        }
        master.addBindValue(no);
        master.addBindValue(total);
        master.addBindValue(fund);
        master.exec();
        pay.addBindValue(fund);
        pay.exec();
        journal.addBindValue(fund);
        journal.exec();
        balance.exec();
        tx.commit();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        for (int lines : {1, 20, 200})
            b->Args({rows, lines});
    b->ArgNames({"ledger", "lines"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PlainInserts)->Apply(sizes);
BENCHMARK(BM_SavePurchase)->Apply(sizes);
BENCHMARK(BM_SaveSales)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::ScriptedMessages messages;  // a refusal must never wait for a click
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
