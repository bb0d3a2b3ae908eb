// Every report of the 【查帐】 menu opened with its default conditions on the set with 1 million
// ledger rows: the statement (or the logic that fills the report's own rows) the window runs when
// the menu opens it, read to its last row; no window. The business date is the set's last day
// (2025-12-31), so the default period is December. The goal: each under 1 s. The sales summary
// by client and the receivables summary are also run for the whole year.
#include "BestOf.h"
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/DataSet.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/FileCheck.h"
#include "reports/AccountReports.h"
#include "reports/BankDayBook.h"
#include "reports/BillQueries.h"
#include "reports/PeriodAnalysis.h"
#include "reports/ReportCondition.h"
#include "reports/ReportQueries.h"
#include "reports/ReportRows.h"
#include "reports/StockLedger.h"
#include "reports/StockReports.h"
#include "reports/TradeReports.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QDate kToday(2025, 12, 31);
const QDate kMonth(2025, 12, 1);
const QDate kYear(2025, 1, 1);

const db::Connection& conn() {
    return DMData().Conn();
}

int run(const QString& sql, const QVariantList& values = {}) {
    return bench::drain(conn().exec(sql, values));
}

int run(const db::Condition& statement) {
    return run(statement.sql(), statement.values());
}

int around(const reports::SqlAround& sql, const db::Condition& c) {
    return run(sql.prefix + c.sql() + sql.suffix, c.values());
}

// A report of the row table as its window runs it: with the columns its layout reads.
int asWindow(const char* module, const db::Condition& c) {
    const QString m = QString::fromLatin1(module);
    return around(reports::reportSql(reports::reportRow(m), Layouts().moduleTable(m)), c);
}

db::Condition sales(const QDate& from = kMonth) {
    reports::TradeConditionInput in;
    in.from = from;
    in.to = kToday;
    return reports::SalesCondition(in);
}

db::Condition purchases() {
    reports::TradeConditionInput in;
    in.from = kMonth;
    in.to = kToday;
    return reports::PurchaseCondition(in);
}

int ranking(reports::RankingKind kind) {
    const db::Condition c = sales();
    return run(reports::RankingStatement(kind, c, reports::RankingTotalsOf(conn(), c)));
}

int billQuery(const reports::BillQueryKind& kind) {
    reports::BillQueryInput in;
    in.from = kMonth;
    in.to = kToday;
    const db::Condition c = reports::BillQueryCondition(kind.dialog, in);
    return run(kind.masterSql + c.sql() + kind.groupBy, c.values());
}

int stockBills(const QString& view, bool transfer) {
    reports::StockBillConditionInput in;
    in.from = kMonth;
    in.to = kToday;
    const db::Condition c = transfer ? reports::MoveCondition(in) : reports::StockBillCondition(in);
    return run(QStringLiteral("select * from ") + view + QStringLiteral(" where ") + c.sql() +
                   QStringLiteral(" order by Dates"),
               c.values());
}

int monthTable(const QString& table) {
    const reports::MonthTableQuery q = reports::MonthTableSql(table, {}, {});
    return run(q.sql, q.values);
}

// The goods item with the most ledger rows of the open set, looked up once per set and outside
// the timing: finding it reads the whole ledger, which grows with the years kept.
QString busiestGoods() {
    static QHash<QString, QString> goods;
    const QString path = conn().path();
    if (!goods.contains(path))
        goods.insert(path, conn()
                               .scalar(QStringLiteral("select GoodsId from GsInOutDlt group by "
                                                      "GoodsId order by count(*) desc limit 1"))
                               .toString());
    return goods.value(path);
}

// The reports in the menu's order, each with its rows read to the end.
QList<QPair<QString, std::function<int()>>>& menu() {
    static QList<QPair<QString, std::function<int()>>> reports;
    return reports;
}

void add(const QString& name, const std::function<int()>& report) {
    menu().append({name, report});
}

void registerBenchmarks() {
    for (const auto& [name, report] : std::as_const(menu()))
        benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                     [report](benchmark::State& state) {
                                         for (auto _ : state)
                                             state.counters["rows"] = report();
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

void registerReports() {
    using reports::SqlAround;
    using reports::TradeSummarySql;
    const QString out = QStringLiteral("QueryOutDlt"), in = QStringLiteral("QueryInDlt");
    for (const reports::BillQueryKind& k : reports::StockBillKinds())
        add(QStringLiteral("业务单据/") + k.caption, [&k] { return billQuery(k); });
    for (const reports::BillQueryKind& k : reports::MoneyBillKinds())
        add(QStringLiteral("财务单据/") + k.caption, [&k] { return billQuery(k); });
    add(QStringLiteral("商品销售排行榜"), [] { return ranking(reports::RankingKind::Goods); });
    add(QStringLiteral("客户销售排行榜"), [] { return ranking(reports::RankingKind::Client); });
    add(QStringLiteral("业务员销售排行榜"), [] { return ranking(reports::RankingKind::Employee); });
    add(QStringLiteral("客户销售明细"), [] { return asWindow("FrmOutClientDlt", sales()); });
    add(QStringLiteral("客户销售汇总"), [=] {
        return around(TradeSummarySql(out, QStringLiteral("Client"), QStringLiteral("ClientName")),
                      sales());
    });
    add(QStringLiteral("客户销售汇总(全年)"), [=] {
        return around(TradeSummarySql(out, QStringLiteral("Client"), QStringLiteral("ClientName")),
                      sales(kYear));
    });
    add(QStringLiteral("商品销售明细"), [] { return asWindow("FrmOutGoodsDlt", sales()); });
    add(QStringLiteral("商品销售汇总"), [=] {
        return around(TradeSummarySql(out, QStringLiteral("GoodsId"), QStringLiteral("GoodsName")),
                      sales());
    });
    add(QStringLiteral("销售毛利明细"), [] { return asWindow("FrmOutGainDlt", sales()); });
    add(QStringLiteral("商品销售毛利"), [] { return around(reports::GainGoodsSql(), sales()); });
    add(QStringLiteral("客户销售毛利"), [] { return around(reports::GainClientSql(), sales()); });
    add(QStringLiteral("销售退货查询"), [] { return asWindow("FrmOutBack", sales()); });
    add(QStringLiteral("供应商进货明细"), [] { return asWindow("FrmInSupplierDlt", purchases()); });
    add(QStringLiteral("供应商进货汇总"), [=] {
        return around(
            TradeSummarySql(in, QStringLiteral("Supplier"), QStringLiteral("SupplierName")),
            purchases());
    });
    add(QStringLiteral("商品进货明细"), [] { return asWindow("FrmInGoodsDlt", purchases()); });
    add(QStringLiteral("商品进货汇总"), [=] {
        return around(TradeSummarySql(in, QStringLiteral("GoodsId"), QStringLiteral("GoodsName")),
                      purchases());
    });
    add(QStringLiteral("业务员进货明细"),
        [] { return asWindow("FrmInOperationerDlt", purchases()); });
    add(QStringLiteral("业务员进货汇总"), [=] {
        return around(
            TradeSummarySql(in, QStringLiteral("Operationer"), QStringLiteral("OperationerName")),
            purchases());
    });
    add(QStringLiteral("进货退货查询"), [] { return asWindow("FrmInBack", purchases()); });

    add(QStringLiteral("实时库存明细"), [] {
        const db::Condition c = reports::StockCondition({});
        return run(reports::StockDetailSql(0, c), c.values());
    });
    add(QStringLiteral("实时库存汇总(商品)"), [] {
        const db::Condition c = reports::StockCondition({});
        return run(reports::StockGoodsSql(0, c), c.values());
    });
    add(QStringLiteral("实时库存金额(仓库)"), [] { return run(reports::StockStorageSql()); });
    add(QStringLiteral("进销存明细帐(最忙的商品)"), [] {
        const QString goods = busiestGoods();
        data::DataSet rows;
        reports::StockLedger::setupFields(rows);
        reports::StockLedger(conn(), rows).Find(goods, goods, {}, kMonth, kToday);
        return rows.recordCount();
    });
    add(QStringLiteral("进销存汇总帐"), [] {
        return bench::drain(
            conn().execSaved(QStringLiteral("StkStockTotal"),
                             {{QStringLiteral("StartDate"), QStringLiteral("2025-12-01")},
                              {QStringLiteral("EndDate"), QStringLiteral("2025-12-31")}}));
    });
    add(QStringLiteral("商品调拨查询"),
        [] { return stockBills(QStringLiteral("QueryMove"), true); });
    add(QStringLiteral("其他出库查询"),
        [] { return stockBills(QStringLiteral("QueryOtherOut"), false); });
    add(QStringLiteral("其他入库查询"),
        [] { return stockBills(QStringLiteral("QueryOtherIn"), false); });
    add(QStringLiteral("盘点盈亏查询"),
        [] { return stockBills(QStringLiteral("Querycheck"), false); });

    add(QStringLiteral("现金银行日记帐(银行)"), [] {
        data::DataSet rows;
        reports::BankDayBook::setupFields(rows);
        reports::BankDayBook(conn(), rows).Fill(QStringLiteral("银行"), kMonth, kToday);
        return rows.recordCount();
    });
    add(QStringLiteral("现金银行余额"),
        [] { return run(QStringLiteral("select * from StkGetPayTotal3 order by Id")); });
    for (const auto* side : {&reports::receivables(), &reports::payables()}) {
        const QString who = side == &reports::receivables() ? QStringLiteral("客户应收款")
                                                            : QStringLiteral("供应商应付款");
        add(who + QStringLiteral("汇总"),
            [side] { return run(reports::DebtSummaryStatement(*side, kMonth, kToday, {})); });
        add(who + QStringLiteral("汇总(全年)"),
            [side] { return run(reports::DebtSummaryStatement(*side, kYear, kToday, {})); });
        add(who + QStringLiteral("(对单)"), [side] {
            return run(reports::OpenBillsStatement(*side, kMonth, kToday,
                                                   reports::OpenBillsFilter::All, {}));
        });
    }
    add(QStringLiteral("客户流水账"), [] {
        return around(reports::RunningAccountSql(QStringLiteral("QueryClientAcct"), false),
                      reports::ClientBillCondition(kMonth, kToday, {}, {}));
    });
    add(QStringLiteral("供应商流水帐"), [] {
        return around(reports::RunningAccountSql(QStringLiteral("QuerySupplierAcct"), false),
                      reports::SupplierBillCondition(kMonth, kToday, {}, {}));
    });
    add(QStringLiteral("销售收款明细"), [] {
        return around(
            reports::JournalSql(QStringLiteral("QueryGet")),
            reports::MoneyJournalCondition(reports::receivables(), kMonth, kToday, {}, {}, {}));
    });
    add(QStringLiteral("进货付款明细"), [] {
        return around(
            reports::JournalSql(QStringLiteral("QueryPay")),
            reports::MoneyJournalCondition(reports::payables(), kMonth, kToday, {}, {}, {}));
    });
    add(QStringLiteral("费用日记帐"), [] {
        return around(reports::JournalSql(QStringLiteral("QueryFare")),
                      reports::FareJournalCondition(kMonth, kToday, {}, {}));
    });
    add(QStringLiteral("其他收支帐"), [] {
        return around(reports::JournalSql(QStringLiteral("QueryIncome")),
                      reports::FareJournalCondition(kMonth, kToday, {}, {}));
    });
    add(QStringLiteral("银行存取款"), [] {
        return around(reports::JournalSql(QStringLiteral("QueryBank")),
                      reports::BankJournalCondition(kMonth, kToday, {}, {}, {}));
    });
    add(QStringLiteral("经营状况分析(时间段)"),
        [] { return static_cast<int>(reports::BusinessLines(conn(), kMonth, kToday).size()); });
    add(QStringLiteral("月经营状况分析"), [] { return monthTable(QStringLiteral("MonGainStat")); });
    add(QStringLiteral("资产负债分析(时间段)"), [] {
        return static_cast<int>(reports::PositionLines(conn(), kMonth, kToday, true).size());
    });
    add(QStringLiteral("月资产负债统计"), [] { return monthTable(QStringLiteral("MonAcctStat")); });
    add(QStringLiteral("月商品销售报表"), [] { return monthTable(QStringLiteral("MonSale")); });
    add(QStringLiteral("月业务金额统计"), [] { return monthTable(QStringLiteral("Monstat")); });
}

// waitForCheck: measured once the set's whole-file check has passed. Else the check started by
// the opening runs beside the reports, as in a session's first minutes: it reads at idle
// priority and pauses while a statement of the program runs, and the next opening ends it (on a
// busy machine an idle-priority check of the five years' file may take minutes).
void open(const QString& folder, bool waitForCheck = true) {
    // The check of the set open before ends first: it may hold its file's lock.
    DMData().Close();
    DMSystem().Close();
    db::filecheck::waitAll();
    QString err;
    if (!DMData().Reopen(folder, &err) || !DMSystem().Reopen(folder, &err))
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(err));
    if (waitForCheck)
        db::filecheck::waitAll();
    busiestGoods();
}

struct Opening {
    double first = 0;  // processor time, ms: the first run after the set was opened
    double again = 0;  // the second run
    double firstWall = 0;
};

Opening openAndRun(const QString& folder, const std::function<int()>& report) {
    open(folder, false);
    Opening o;
    for (double* cpu : {&o.first, &o.again}) {
        QElapsedTimer wall;
        wall.start();
        const double c0 = bench::threadCpuMs();
        report();
        *cpu = bench::threadCpuMs() - c0;
        if (cpu == &o.first)
            o.firstWall = double(wall.nsecsElapsed()) / 1e6;
    }
    return o;
}

// Every report on the set of one year and on the set that keeps the same year and four before
// it, in turn round by round (the set opened afresh before each report, so that its first run
// meets a cold page cache as the first opening in a session does), and the ratios of the two:
// the same period should cost the same whatever the years kept before it.
void compareHistory(int rowsPerYear, int rounds, const QStringList& only) {
    const QString sets[2] = {bench::workingCopy(bench::keptSet(rowsPerYear, 1)),
                             bench::workingCopy(bench::keptSet(rowsPerYear, 5))};
    std::printf("%-28s %9s %9s %9s %9s %8s %8s %9s %6s\n", "report (processor ms)", "1y first",
                "1y again", "5y first", "5y again", "5y/1y", "first", "5y wall1", "load");
    double worst = 0, worstFirst = 0, slowest = 0;
    for (const auto& [name, report] : std::as_const(menu())) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        QList<double> first[2], again[2], wall5;
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < 2; ++k) {
                const int i = (round % 2 == 0) ? k : 1 - k;
                const Opening o = openAndRun(sets[i], report);
                first[i] << o.first;
                again[i] << o.again;
                if (i == 1)
                    wall5 << o.firstWall;
            }
        double load[1] = {0};
        getloadavg(load, 1);
        const double ratio = bench::median(again[1]) / bench::median(again[0]);
        const double ratioFirst = bench::median(first[1]) / bench::median(first[0]);
        worst = std::max(worst, ratio);
        worstFirst = std::max(worstFirst, ratioFirst);
        slowest = std::max(slowest, bench::median(wall5));
        std::printf("%-28s %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f %9.1f %6.1f\n",
                    qPrintable(name.left(14)), bench::median(first[0]), bench::median(again[0]),
                    bench::median(first[1]), bench::median(again[1]), ratio, ratioFirst,
                    bench::median(wall5), load[0]);
    }
    std::printf(
        "greatest ratio 5 years / 1 year: %.2f (first runs %.2f); slowest first run with "
        "5 years %.0f ms (wall)\n",
        worst, worstFirst, slowest);
}

}  // namespace

// jxc_bench_bookreports [Google Benchmark arguments]: the reports on the set of 1 million ledger
// rows; jxc_bench_bookreports history [ledger rows a year, default 1000000] [rounds, default 3]
// [report names...]: the reports (all, or those named) with 1 and with 5 years kept (the sets'
// working copies are kept in build/bench/work-sets).
int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    reports::registerReportQueries();
    // Sets open as the program opens them: brought to the template beside the program.
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    Login().SysDate = kToday;
    registerReports();
    if (argc > 1 && qstrcmp(argv[1], "history") == 0) {
        const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
        QStringList only;
        for (int i = 4; i < argc; ++i)
            only << QString::fromUtf8(argv[i]);
        compareHistory(rows, rounds, only);
        return 0;
    }
    open(bench::workingCopy(bench::keptSet(1000000)));
    registerBenchmarks();
    bench::runBenchmarks(argc, argv);
    return 0;
}
