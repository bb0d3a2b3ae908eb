// Saving purchase and sales bills of 1, 20 and 200 lines into account sets with 10 thousand and
// 1 million ledger rows, each save alternated with a baseline that writes the same rows with plain
// statements in one transaction. The sets are made once (bench::keptSet) and copied to a scratch
// folder per run.
#include "BestOf.h"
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
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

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
    const QString source = bench::keptSet(ledgerRows);
    const QString work = scratch().path() + u'/' + code;
    if (!QFile::exists(work + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(work);
        for (const char* f : {"GoodsManage.mdb", "SysData.mdb"})
            QFile::copy(source + u'/' + QString::fromLatin1(f),
                        work + u'/' + QString::fromLatin1(f));
        // The copy must reach the disk before anything is timed, or the first saves' syncs wait
        // behind it.
        ::sync();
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

// The rows a bill save writes (master, lines, ledger rows, stock rows, payment, journal row,
// balance) as plain prepared statements in one transaction: no reads, no checks, no price memory.
class PlainInserts {
public:
    PlainInserts(const db::Connection& conn, bool purchase) : m_conn(conn) {
        const QString master = purchase ? QStringLiteral("GoodsIn") : QStringLiteral("GoodsOut");
        const QString detail =
            purchase ? QStringLiteral("DetailGsIn") : QStringLiteral("DetailGsO");
        const QString partner = purchase ? QStringLiteral("Supplier") : QStringLiteral("Client");
        const QString partnerCode = purchase ? QStringLiteral("S0001") : QStringLiteral("C00001");
        const QString side = purchase ? QStringLiteral("In") : QStringLiteral("Out");
        m_sign = purchase ? 1 : -1;
        m_master = prepare(QStringLiteral("insert into %1 (BillNo, Dates, %2, Operator, TotalSum, "
                                          "PaySum, AccountNo, FundBillNo) values (?, '2026-01-05', "
                                          "'%3', '系统管理员', ?, 10, '现金', ?)")
                               .arg(master, partner, partnerCode));
        m_detail = prepare(QStringLiteral("insert into %1 (BillNo, GoodsId, StorageNo, Quantity, "
                                          "Price, Sums, CostPrice, CostSum, ItemIndex) values (?, "
                                          "?, 'K01', ?, ?, ?, ?, ?, ?)")
                               .arg(detail));
        m_ledger = prepare(
            QStringLiteral("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, "
                           "%1Qty, %1Price, %1CostSum, Brief, ItemIndex, %1Sum) values "
                           "('2026-01-05', ?, '进货入仓', ?, 'K01', ?, ?, ?, '从【供应商1】进货', "
                           "?, ?)")
                .arg(side));
        m_stock =
            prepare(QStringLiteral("update GoodsStock set Quantity = Quantity + ?, CostSum = "
                                   "CostSum + ? where GoodsId = ? and StorageNo = 'K01'"));
        m_pay = prepare(QStringLiteral("insert into %1 (FundBillNo, Dates, %2, PayType, PaySum, "
                                       "AccountNo) values (?, '2026-01-05', '%3', '应付款', 10, "
                                       "'现金')")
                            .arg(purchase ? QStringLiteral("GoodsPay") : QStringLiteral("GoodsGet"),
                                 partner, partnerCode));
        m_journal = prepare(
            QStringLiteral("insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, PaySum, "
                           "Optype) values ('2026-01-05', '现金', ?, 10, '进货付款')"));
        m_balance = prepare(
            QStringLiteral("update AccountSet set BalanceSum = BalanceSum - 10 where Id = '现金'"));
    }

    void save(const QList<Line>& lines) {
        static int serial = 0;
        const QString no = QStringLiteral("ZZ%1").arg(++serial, 9, 10, QLatin1Char('0'));
        const QString fund = QStringLiteral("ZF%1").arg(serial, 9, 10, QLatin1Char('0'));
        db::Transaction tx(m_conn);
        double total = 0;
        int index = 0;
        for (const Line& l : lines) {
            const double sums = R(l.quantity * l.price, 2);
            total += sums;
            ++index;
            run(m_detail, {no, l.goods, l.quantity, l.price, sums, l.price, sums, index});
            run(m_ledger, {no, l.goods, l.quantity, R(sums / l.quantity, 2), sums, index, sums});
            run(m_stock, {m_sign * l.quantity, m_sign * sums, l.goods});
        }
        run(m_master, {no, total, fund});
        run(m_pay, {fund});
        run(m_journal, {fund});
        run(m_balance, {});
        tx.commit();
    }

private:
    QSqlQuery prepare(const QString& sql) {
        QSqlQuery q(m_conn.database());
        if (!q.prepare(sql))
            qFatal("cannot prepare %s", qPrintable(sql));
        return q;
    }
    static void run(QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            qFatal("plain insert failed: %s", qPrintable(q.lastError().text()));
        q.finish();
    }

    const db::Connection& m_conn;
    double m_sign = 1;
    QSqlQuery m_master, m_detail, m_ledger, m_stock, m_pay, m_journal, m_balance;
};

using bench::median;

// Counts the statements a save starts (a trigger's program, "-- TRIGGER ...", is part of its
// statement). With JXC_BENCH_TRACE=n the statements of each case's n-th save (the first when
// empty) go to stderr with the processor time each took from its start to its end.
struct Stepped {
    int count = 0;
    bool print = false;
    std::map<void*, double> started;
};

int countStatement(unsigned event, void* stepped, void* stmt, void* x) {
    Stepped& s = *static_cast<Stepped*>(stepped);
    if (event == SQLITE_TRACE_PROFILE) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        fprintf(stderr, "  %7.1f us  %s\n", (bench::threadCpuMs() - s.started[stmt]) * 1000.0,
                sql ? sql : "");
        return 0;
    }
    if (std::string_view(static_cast<const char*>(x)).substr(0, 2) != "--") {
        ++s.count;
        if (s.print)
            s.started[stmt] = bench::threadCpuMs();
    }
    return 0;
}

bool traceSave(qsizetype saveIndex) {
    if (!qEnvironmentVariableIsSet("JXC_BENCH_TRACE"))
        return false;
    return saveIndex + 1 == std::max(1, qEnvironmentVariableIntValue("JXC_BENCH_TRACE"));
}

// One bill of state.range(1) lines per iteration, saved through the bill logic, and the same
// rows written as plain inserts, alternated save by save so that both meet the same disk state.
// Reports the median of each and their ratio (bill / plain) for this case.
template <class Bill>
void saveBills(benchmark::State& state, bool purchase, const QString& partner, unsigned seed) {
    useSet(static_cast<int>(state.range(0)));
    setLogin();
    const QList<Line> lines = makeLines(static_cast<int>(state.range(1)), goodsCount(), seed);
    PlainInserts plain(DMData().Conn(), purchase);
    QList<double> plainMs, billMs;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    QList<double> plainCpu, billCpu, statements;
    sqlite3* handle =
        *static_cast<sqlite3* const*>(DMData().Conn().database().driver()->handle().constData());
    for (auto _ : state) {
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
        // Which of the two goes first alternates too.
        const bool plainFirst = billMs.size() % 2 == 0;
        Clock::duration plainTime{}, billTime{};
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            const double c0 = bench::threadCpuMs();
            if ((turn == 0) == plainFirst) {
                plain.save(lines);
                plainTime = Clock::now() - t0;
                plainCpu << bench::threadCpuMs() - c0;
            } else {
                Stepped stepped{0, traceSave(statements.size()), {}};
                sqlite3_trace_v2(handle,
                                 SQLITE_TRACE_STMT | (stepped.print ? SQLITE_TRACE_PROFILE : 0),
                                 countStatement, &stepped);
                if (const bill::Outcome saved = bill.save(); !saved)
                    state.SkipWithError(saved.message.toStdString().c_str());
                billTime = Clock::now() - t0;
                billCpu << bench::threadCpuMs() - c0;
                sqlite3_trace_v2(handle, 0, nullptr, nullptr);
                statements << stepped.count;
            }
        }
        plainMs << ms(plainTime);
        billMs << ms(billTime);
        state.SetIterationTime(std::chrono::duration<double>(billTime).count());
    }
    state.counters["plain_ms"] = median(plainMs);
    state.counters["bill_ms"] = median(billMs);
    state.counters["ratio"] = median(plainMs) > 0 ? median(billMs) / median(plainMs) : 0;
    state.counters["plain_cpu"] = median(plainCpu);
    state.counters["bill_cpu"] = median(billCpu);
    state.counters["cpu_ratio"] = median(plainCpu) > 0 ? median(billCpu) / median(plainCpu) : 0;
    state.counters["statements"] = median(statements);
}

void BM_SavePurchase(benchmark::State& state) {
    saveBills<stock::PurchaseBill>(state, true, QStringLiteral("S0001"), 7);
}

void BM_SaveSales(benchmark::State& state) {
    saveBills<stock::SalesBill>(state, false, QStringLiteral("C00001"), 11);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        for (int lines : {1, 20, 200})
            b->Args({rows, lines});
    b->ArgNames({"ledger", "lines"})->Unit(benchmark::kMillisecond)->UseManualTime();
}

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
