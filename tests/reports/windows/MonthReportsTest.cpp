// The monthly statistics windows and the two period analyses: their figures on small fixtures,
// then the windows driven offscreen.
#include "stock/StockFixture.h"

#include "PlanCheck.h"

#include "base/BillViewers.h"
#include "base/CostColumns.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmSetInterface.h"
#include "platform/windows/DialogRunner.h"
#include "reports/MonthClosing.h"
#include "reports/PeriodAnalysis.h"
#include "reports/ReportQueries.h"
#include "reports/windows/FrmAccountReports.h"
#include "reports/windows/FrmMonthReports.h"
#include "reports/windows/FrmStockTotal.h"
#include "reports/windows/ReportRegistry.h"

#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The footer under the first column shown.
QString firstFooter(TMDIBaseQuery& w) {
    // Walks the columns in grid order and returns the footer of the first one still visible, so
    // hidden leading columns are skipped rather than read as the first footer.
    const TKZDBGridColumns* cols = w.DBGridEh1->columns();
    for (int i = 0; i < cols->count(); ++i)
        if (cols->item(i)->visible())
            return w.DBGridEh1->footerText(i);
    // Falls back to an empty string when every column is hidden, which makes the footer assertions
    // fail instead of reading past the end.
    return {};
}

// Each test starts from the stock fixture's data with report queries registered, the system date
// pinned to 2026-02-20 and no bill viewers, so the period windows always open on 2026-02-01 to
// 2026-02-20.
class MonthReportsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // Registered after the base SetUp so the report rows and queries looked up by the windows
        // below exist in every test.
        reports::registerReportQueries();
        // Pinning the date makes the default periods, the year and month edits and the captions
        // asserted below independent of when the suite runs.
        Login().SysDate = QDate(2026, 2, 20);
        // Viewers are cleared on both sides of a test, because one test registers an XT viewer
        // that captures a local list and must not outlive it.
        bill::clearViewers();
    }
    void TearDown() override {
        bill::clearViewers();
        // Some tests withdraw the cost right; restoring it here keeps the next test's user an
        // owner whatever this one did.
        SetUserSeesCosts(true);
        StockFixture::TearDown();
    }

    // A sale of 1000 at cost 600, its return of 100 at cost 60, a fee of 50 and a stock-take
    // loss, all in February; a sale in January outside the period.
    void february() {
        // Worked figures for February: sales 1000 less the return of 100 give 900, cost 600 less
        // 60 gives 540, the stock-take adds -6, the transfer in and out cancel at 30 each and the
        // fee is 50; the January row at 9 must stay outside every February period.
        conn().execScript(QStringLiteral(
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, OutQty, "
            "OutCostSum, OutSum) values "
            "('2026-01-20', 'XS260120001', '销售出仓', 'G1', 'K1', 1, 7, 9),"
            "('2026-02-03', 'XS260203001', '销售出仓', 'G1', 'K1', 100, 600, 1000);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InCostSum, "
            "InSum) values ('2026-02-04', 'XT260204001', '销售退货', 'G1', 'K1', 10, 60, 100),"
            "('2026-02-05', 'PD260205001', '调整库存', 'G1', 'K1', -1, -6, 0),"
            "('2026-02-06', 'DB260206001', '调拨入仓', 'G1', 'K2', 5, 30, 0);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, OutQty, "
            "OutCostSum) values ('2026-02-06', 'DB260206001', '调拨出仓', 'G1', 'K1', 5, 30);"
            "insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, GetSum, PaySum, Optype) "
            "values ('2026-02-07', '现金', 'FY260207001', 0, 50, '费用支出');"));
    }

    // C1 owes 100 from before and a sale of 300 in February.
    void clientOwes() {
        // The update has no where clause, so every client starts owing 100; the sale is 30 at 10,
        // giving 300 for C1.
        conn().execScript(QStringLiteral(
            "update Client set FirstOwe = 100;"
            "insert into GoodsOut (BillNo, Dates, Client) values ('XS260210001', '2026-02-10', "
            "'C1');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('XS260210001', 'G1', 'K1', 30, 10, 300);"));
    }

    // Line names carry leading spaces that show their level, so they are trimmed to compare the
    // layout regardless of indentation.
    static QStringList names(const QList<reports::AnalysisLine>& lines) {
        QStringList out;
        for (const auto& l : lines)
            out << l.name.trimmed();
        return out;
    }
    // Takes the first line whose trimmed name matches; a missing name is reported with ADD_FAILURE
    // and returns 0, so the calling comparison fails too without aborting the test.
    static double sumOf(const QList<reports::AnalysisLine>& lines, const QString& name) {
        for (const auto& l : lines)
            if (l.name.trimmed() == name)
                return l.sum;
        ADD_FAILURE() << name.toStdString();
        return 0;
    }
    // Screenshots are written only when JXC_SHOTS names a directory; otherwise nothing happens, so
    // no assertion depends on them.
    static void Shot(QWidget* w, const QString& file) {
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + file);
    }
};

// Checks the fixed fifteen-line layout on an empty book, the figures after the February fixture,
// and which lines can be drilled into.
TEST_F(MonthReportsTest, PeriodBusinessAnalysisLines) {
    const QDate from(2026, 2, 1), to(2026, 2, 20);
    // With no data the layout is still all fifteen lines, each at zero, so the window's line count
    // never depends on the data.
    const auto empty = reports::BusinessLines(conn(), from, to);
    ASSERT_EQ(empty.size(), 15);
    for (const auto& l : empty)
        EXPECT_EQ(l.sum, 0) << l.name.toStdString();
    EXPECT_EQ(empty[1].name, QStringLiteral("     [销售收入]"));
    EXPECT_EQ(empty[3].name, QStringLiteral("        其他入库收入"));

    february();
    const auto lines = reports::BusinessLines(conn(), from, to);
    // Data changes only the sums, never the names or their order.
    EXPECT_EQ(names(lines), names(empty));
    EXPECT_EQ(sumOf(lines, "[销售收入]"), 900);
    EXPECT_EQ(sumOf(lines, "[销售成本]"), 540);
    // The transfer in of 30 and out of 30 at the same cost leave no difference.
    EXPECT_EQ(sumOf(lines, "调拨差价收入"), 0);
    EXPECT_EQ(sumOf(lines, "库存盘点收入"), -6);
    // Here the stock-take's -6 is the only other goods income, so the group equals that line.
    EXPECT_EQ(sumOf(lines, "[商品类其他收入]"), -6);
    EXPECT_EQ(sumOf(lines, "[费用支出]"), 50);
    // Income is sales 900 plus other goods income -6, which is 894.
    EXPECT_EQ(sumOf(lines, "【收入类】"), 894);
    // Expenses are cost of sales 540 plus the fee of 50, which is 590; the profit is then 894 -
    // 590 = 304.
    EXPECT_EQ(sumOf(lines, "【支出类】"), 590);
    EXPECT_EQ(sumOf(lines, "【利润】"), 894 - 590);
    // With this data the lines at indices 10 and 11 are expected to hold the same figure.
    EXPECT_EQ(lines[10].sum, lines[11].sum);

    // Drilling: the sums refuse, a detail line lists its bills.
    for (const char* sum : {"【收入类】", "     [商品类其他收入]", "【利润】"})
        EXPECT_EQ(reports::BusinessDetail(QString::fromUtf8(sum), from, to).refusal,
                  QStringLiteral("请先选择明细类!"));
    // A detail line yields SQL and bound values rather than rows; loading them lists the sale with
    // 1000 in AddSum and the return with 100 in DecSum, and the January sale falls outside the
    // period.
    const auto sales = reports::BusinessDetail(QStringLiteral("     [销售收入]"), from, to);
    data::DataSet rows;
    rows.load(conn(), sales.sql, sales.values);
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("BillNo")).toString(), QStringLiteral("XS260203001"));
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("AddSum")).toDouble(), 1000);
    EXPECT_EQ(rows.valueAt(1, QStringLiteral("DecSum")).toDouble(), 100);
    const auto fees = reports::BusinessDetail(QStringLiteral("     [费用支出]"), from, to);
    rows.load(conn(), fees.sql, fees.values);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("BillNo")).toString(), QStringLiteral("FY260207001"));
}

// Checks the opening and closing values of stock, cash and bank, and partner debts over a period,
// with and without the blank separator lines.
TEST_F(MonthReportsTest, PeriodAssetsAndLiabilities) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 5, 500);
    clientOwes();
    conn().execScript(QStringLiteral(
        // A purchase received in the period at cost 500, and cash movements.
        "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InCostSum) "
        "values ('2026-02-05', 'JH260205001', '进货入仓', 'G1', 'K1', 100, 500);"
        "insert into FundGetPayDlt (Dates, AccountNo, GetSum, PaySum) values "
        "('2026-02-08', '现金', 40, 0), ('2026-01-08', '工行', 0, 10);"));
    // The last argument set to true keeps the blank separator lines (the "||" entries); false
    // drops them, which is why the January call gives 6 lines instead of 8.
    const auto lines = reports::PositionLines(conn(), QDate(2026, 2, 1), QDate(2026, 2, 20), true);
    QStringList shown;
    for (const auto& l : lines)
        shown << l.name + u'|' + l.start.toString() + u'|' + l.end.toString();
    // Stock rises from 0 to 500 by the purchase at cost 500, cash rises by the 40 received on
    // 02-08 while the bank's January payment lies before the period, and receivables grow from the
    // 100 owed before to 400 with the sale of 300.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("【库存商品总值】|0|500"), QStringLiteral("||"),
                                  QStringLiteral("【现金银行余额】|5960|6000"),
                                  QStringLiteral("工行|5000|5000"), QStringLiteral("现金|960|1000"),
                                  QStringLiteral("【期末欠收款】|100|400"), QStringLiteral("||"),
                                  QStringLiteral("【期末欠付款】|0|0")}));
    // Without the blank lines at opening; a period before the purchase leaves it out.
    const auto january =
        reports::PositionLines(conn(), QDate(2026, 1, 1), QDate(2026, 1, 31), false);
    // January comes before the purchase, so the stock line ends at 0, and before the sale, so
    // receivables end at the 100 owed from before.
    ASSERT_EQ(january.size(), 6);
    EXPECT_EQ(january[0].end.toDouble(), 0);
    EXPECT_EQ(january[4].end.toDouble(), 100);
}

// What partners owe at the period's ends counts every bill and receipt since the books began,
// while its statements read the bills only of the month the period starts in: the months before
// come from the month totals, so the years kept cost nothing.
TEST_F(MonthReportsTest, PeriodPositionCountsEarlierYearsWithoutReadingTheirBills) {
    // The older bills here are dated years back, so the figures must come from them while the
    // statement check below proves none of their tables was read in full.
    clientOwes();  // 100 at the start, a sale of 300 on 02-10
    conn().execScript(QStringLiteral(
        "insert into GoodsOut (BillNo, Dates, Client, DecSum) values "
        "('XS240305001', '2024-03-05', 'C1', 5), ('XS260201001', '2026-02-01', 'C1', 0), "
        "('XS260221001', '2026-02-21', 'C1', 0);"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
        "('XS240305001', 'G1', 'K1', 1, 45, 45), ('XS260201001', 'G1', 'K1', 1, 7, 7), "
        "('XS260221001', 'G1', 'K1', 1, 1000, 1000);"
        "insert into GoodsOutT (BillNo, Dates, Client, TotalSum) values "
        "('XT250110001', '2025-01-10', 'C1', 15);"
        "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum) values "
        "('SK260131001', '2026-01-31', 'C1', '现金', 20), "
        "('SK260205001', '2026-02-05', 'C1', '现金', 30), "
        "('SK260120001', '2026-01-20', 'C1', '预收转应收', 99);"
        "insert into GoodsIn (BillNo, Dates, Supplier) values ('JH230601001', '2023-06-01', "
        "'S1');"
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
        "('JH230601001', 'G1', 'K1', 2, 4, 8);"));
    QList<reports::PositionLine> lines;
    // StatementsRun records each statement with its bound values executed inside the lambda, so
    // the plans can be checked afterwards.
    const auto statements = StatementsRun(conn(), [&] {
        lines = reports::PositionLines(conn(), QDate(2026, 2, 1), QDate(2026, 2, 20), false);
    });
    ASSERT_EQ(lines.size(), 6);
    // 100 + 45 - 5 - 15 - 20 before; then + 7 + 300 - 30 (the sale of 02-21 comes after).
    EXPECT_EQ(lines[4].name, QStringLiteral("【期末欠收款】"));
    // Before the period: 100 owed, plus the 2024 sale of 45 less its discount of 5, less the 2025
    // return of 15 and the January receipt of 20, gives 105; the 预收转应收 entry of 99 is not counted.
    EXPECT_DOUBLE_EQ(lines[4].start.toDouble(), 105);
    // Within the period: 105 + 7 + 300 - 30 = 382, while the sale of 1000 on 02-21 falls after the
    // period's end.
    EXPECT_DOUBLE_EQ(lines[4].end.toDouble(), 382);
    // The only supplier bill is the 2023 purchase of 2 at 4, so the payable stays at 8 across the
    // period.
    EXPECT_DOUBLE_EQ(lines[5].start.toDouble(), 8);
    EXPECT_DOUBLE_EQ(lines[5].end.toDouble(), 8);
    int read = 0;
    // Only statements that read a table are checked, and each one's plan must not scan any large
    // table in full.
    for (const auto& [sql, values] : statements) {
        if (!sql.contains(QStringLiteral("from "), Qt::CaseInsensitive))
            continue;
        ++read;
        EXPECT_EQ(FullScansOfBigTables(conn(), sql, values), QStringList()) << sql.toStdString();
    }
    // Requires at least four reads so the plan check above cannot pass simply because nothing was
    // recorded.
    EXPECT_GE(read, 4);
}

// Covers the SQL built for the month tables, the checks on the year and month fields, and the
// margin rate computed in the query.
TEST_F(MonthReportsTest, MonthTableStatementsAndFields) {
    struct Case {
        const char* table;
        const char* year;
        const char* month;
        const char* sql;
        int values;
    };
    // Both "Monstat" and "MonStat" produce the same statement, so the table name is matched
    // whatever its case; each non-empty year or month adds one condition and one bound value, and
    // Monstat sorts by year and month while the others sort by ID.
    const QList<Case> cases = {
        {"Monstat", "", "", "select * from Monstat order by Years, Months", 0},
        {"MonStat", "2026", "", "select * from Monstat where (Years = ?) order by Years, Months",
         1},
        {"MonGainStat", "", "3", "select * from MonGainStat where (Months = ?) order by ID", 1},
        {"MonAcctStat", "2026", "3",
         "select * from MonAcctStat where (Years = ?) and (Months = ?) order by ID", 2},
    };
    for (const Case& c : cases) {
        const auto q =
            reports::MonthTableSql(QString::fromLatin1(c.table), QString::fromLatin1(c.year),
                                   QString::fromLatin1(c.month));
        EXPECT_EQ(q.sql, QString::fromLatin1(c.sql));
        EXPECT_EQ(q.values.size(), c.values);
    }
    // For a month, empty and 0 to 12 pass and 13 fails; for a year, digits pass while letters or a
    // minus sign fail.
    for (const auto& [text, isMonth, valid] :
         {std::tuple{"", true, true}, std::tuple{"13", true, false}, std::tuple{"0", true, true},
          std::tuple{"12", true, true}, std::tuple{"2a", false, false},
          std::tuple{"2026", false, true}, std::tuple{"-1", false, false}})
        EXPECT_EQ(reports::MonthFieldValid(QString::fromLatin1(text), isMonth), valid) << text;

    // The margin rate: cost 800 and profit 200 give 25, no cost gives nothing.
    conn().execScript(QStringLiteral(
        "insert into MonSale (Years, Months, CostSum, GainSum) values (2026, 1, 800, 200), "
        "(2026, 2, 0, 50);"));
    data::DataSet rows;
    const auto q = reports::MonthTableSql(QStringLiteral("MonSale"), {}, {});
    rows.load(conn(), q.sql, q.values);
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("GainRate")).toDouble(), 25);
    EXPECT_TRUE(rows.valueAt(1, QStringLiteral("GainRate")).isNull());
}

TEST_F(MonthReportsTest, MonthlyWindowsListTheClosedMonths) {
    february();
    reports::MonthClosing closing(conn());
    // An empty string from close means the month was closed; January must be closed before
    // February.
    ASSERT_EQ(closing.close({2026, 1}, Login().StartDate, Login().SysDate), QString());
    ASSERT_EQ(closing.close({2026, 2}, Login().StartDate, Login().SysDate), QString());

    // The window is built from its report row, which supplies the table and title asserted below.
    TFrmMonthTable gain(reports::reportRow(QStringLiteral("FrmMonGainstat")));
    gain.show();
    EXPECT_EQ(gain.windowTitle(), QStringLiteral("月经营状况分析"));
    // The year and month edits start at the system date, yet the first load lists every closed
    // month regardless.
    EXPECT_EQ(gain.EditYear->text(), QStringLiteral("2026"));
    EXPECT_EQ(gain.EditMonth->text(), QStringLiteral("2"));
    ASSERT_EQ(gain.Data().recordCount(), 2);  // every closed month at opening
    EXPECT_EQ(gain.LbCaption->text(), QStringLiteral("日期: 各年各月"));
    EXPECT_EQ(firstFooter(gain), QStringLiteral("合计:"));
    // February's row matches the period analysis: income 900 and profit 894 - 590.
    EXPECT_EQ(gain.Data().valueAt(1, QStringLiteral("InSum")).toDouble(), 900);
    EXPECT_EQ(gain.Data().valueAt(1, QStringLiteral("GainSum")).toDouble(), 894 - 590);

    // A month alone, then a month of 13 refused with nothing queried.
    gain.EditYear->clear();
    gain.EditMonth->setText(QStringLiteral("1"));
    QTest::mouseClick(gain.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(gain.Data().recordCount(), 1);
    EXPECT_EQ(gain.Data().valueAt(0, QStringLiteral("Months")).toInt(), 1);
    EXPECT_EQ(gain.LbCaption->text(), QStringLiteral("日期: 各年1月"));
    // Month 13 is refused before any query runs, so the grid keeps the single row from the
    // previous search.
    gain.EditMonth->setText(QStringLiteral("13"));
    QTest::mouseClick(gain.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("数据不合法!"));
    EXPECT_EQ(gain.Data().recordCount(), 1);
    // Leaving the year field by Tab with letters in it refuses it and keeps the focus there.
    QApplication::setActiveWindow(&gain);
    gain.EditYear->setFocus();
    QTest::keyClicks(gain.EditYear, QStringLiteral("20a"));
    // Cleared so that the message asserted next can only come from leaving the field by Tab.
    m_messages.clear();
    QTest::keyClick(gain.EditYear, Qt::Key_Tab);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("数据不合法!"));
    EXPECT_TRUE(gain.EditYear->hasFocus());

    // The account table gets the same treatment: every closed month at opening and a totals footer
    // under the first visible column.
    TFrmMonthTable position(reports::reportRow(QStringLiteral("FrmMonAcctStat")));
    position.show();
    ASSERT_EQ(position.Data().recordCount(), 2);
    EXPECT_EQ(firstFooter(position), QStringLiteral("合计:"));
    // The fee is in the journal and the balance now: January ended 50 higher.
    EXPECT_EQ(position.Data().valueAt(0, QStringLiteral("Balance")).toDouble(), 6050);
    EXPECT_EQ(position.Data().valueAt(1, QStringLiteral("Balance")).toDouble(), 6000);
}

// Opens the two period windows, checks their defaults and totals, and drills from the business
// analysis down to a bill.
TEST_F(MonthReportsTest, PeriodWindowsComputeAndDrillDown) {
    february();
    TFrmMonAcctStat1 position;
    position.show();
    EXPECT_EQ(firstFooter(position), QStringLiteral("合计:"));
    TFrmMonGainStat1 w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("经营状况分析(时间段)"));
    EXPECT_EQ(w.DateFrom->date(), QDate(2026, 2, 1));
    EXPECT_EQ(w.DateTo->date(), QDate(2026, 2, 20));
    // The window holds the same fifteen lines as BusinessLines, and the last one is the profit of
    // 304.
    ASSERT_EQ(w.Data().recordCount(), 15);
    EXPECT_EQ(w.Data().valueAt(14, QStringLiteral("ItemSum")).toDouble(), 894 - 590);
    // The size matters only for the screenshot.
    w.resize(560, 660);
    Shot(&w, QStringLiteral("period-analysis.png"));

    // A sum line refuses; 销售收入 opens its bills; the period is the pickers' now.
    w.Data().moveTo(0);
    w.BtLookClick();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请先选择明细类!"));
    // The start date is changed without searching again, and the drill-down uses the pickers'
    // current dates, so the sale of 02-03 drops out and only the return of 02-04 remains.
    w.DateFrom->setDate(QDate(2026, 2, 4));
    w.Data().moveTo(1);
    w.BtLookClick();
    // The detail window opens as a separate top-level window, so it is found by scanning them
    // instead of through a return value.
    TFrmMonGainDlt* detail = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TFrmMonGainDlt*>(top))
            detail = d;
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->Data().recordCount(), 1);
    EXPECT_EQ(detail->Data().text(QStringLiteral("BillNo")), QStringLiteral("XT260204001"));
    EXPECT_EQ(detail->PeriodCaption, QStringLiteral("日期: 从2026-02-04 到 2026-02-20"));
    QStringList opened;
    // Registers a viewer for bills numbered XT that records the number it is asked to open and
    // reports success.
    bill::registerViewer(QStringLiteral("XT"), [&](const QString& n) {
        opened << n;
        return true;
    });
    // Opening the current detail row goes through the viewer that matches the bill number's
    // prefix.
    detail->BtLookClick();
    EXPECT_EQ(opened, QStringList{QStringLiteral("XT260204001")});
    detail->close();

    TFrmMonAcctStat1 a;
    a.show();
    // The position window opens with six lines; searching with BitBtn1 adds the two blank
    // separators for eight.
    EXPECT_EQ(a.Data().recordCount(), 6);  // two accounts, no blank lines at opening
    QTest::mouseClick(a.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(a.Data().recordCount(), 8);
    // In the eight-line layout, row 2 is the cash and bank total, which is not an account and is
    // refused.
    a.Data().moveTo(2);
    a.BtLookClick();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择明细帐户"));
}

// Without 查看成本价 the period analyses leave out what the monthly one hides: the cost of sales
// and what is made from it, and the stock at cost. Grid, print and export show these rows.
TEST_F(MonthReportsTest, PeriodWindowsShowAUserWithoutTheCostRightNoCost) {
    february();
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 5, 500);
    // Reads each row's ItemName trimmed of its indentation, in grid order.
    const auto rows = [](TMDIBaseQuery& w) {
        QStringList out;
        for (int r = 0; r < w.Data().recordCount(); ++r)
            out << w.Data().valueAt(r, QStringLiteral("ItemName")).toString().trimmed();
        return out;
    };
    // The same windows are built once as an owner and once as a clerk, and SCOPED_TRACE labels
    // which pass a failure came from.
    for (const bool sees : {true, false}) {
        SCOPED_TRACE(sees ? "owner" : "clerk");
        SetUserSeesCosts(sees);
        TFrmMonGainStat1 w;
        w.show();
        const QStringList business = rows(w);
        for (const char* cost : {"[销售成本]", "【支出类】", "【利润】"})
            EXPECT_EQ(business.contains(QString::fromUtf8(cost)), sees) << cost;
        EXPECT_TRUE(business.contains(QStringLiteral("[销售收入]")));
        EXPECT_TRUE(business.contains(QStringLiteral("[费用支出]")));
        // The clerk keeps only four of the fifteen lines; every total and line built from cost is
        // dropped.
        EXPECT_EQ(business.size(), sees ? 15 : 4);
        if (!sees)
            Shot(&w, QStringLiteral("period-analysis-clerk.png"));

        TFrmMonAcctStat1 a;
        a.show();
        QTest::mouseClick(a.BitBtn1, Qt::LeftButton);
        const QStringList position = rows(a);
        EXPECT_EQ(position.contains(QStringLiteral("【库存商品总值】")), sees);
        EXPECT_TRUE(position.contains(QStringLiteral("【现金银行余额】")));
        // After the search the clerk has two lines fewer than the owner's eight, with the stock
        // value line among those removed.
        EXPECT_EQ(position.size(), sees ? 8 : 6);
    }
}

// A clerk without 查看成本价 gets no figure built from cost: no line of the period analysis that
// holds one (a one-line stock-take's loss is its cost), no drill-down into such a line, and none
// of the closed months' amounts at cost.
TEST_F(MonthReportsTest, AClerkSeesNoFigureBuiltFromCost) {
    // Months are closed while the user still holds the cost right, so the closed tables hold cost
    // figures that must then be hidden.
    february();
    reports::MonthClosing closing(conn());
    ASSERT_EQ(closing.close({2026, 1}, Login().StartDate, Login().SysDate), QString());
    ASSERT_EQ(closing.close({2026, 2}, Login().StartDate, Login().SysDate), QString());
    SetUserSeesCosts(false);

    TFrmMonGainStat1 w;
    w.show();
    QStringList shown;
    for (int r = 0; r < w.Data().recordCount(); ++r)
        shown << w.Data().valueAt(r, QStringLiteral("ItemName")).toString().trimmed();
    // The exact list and order for a clerk: two income and two expense lines, none with a cost
    // inside.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("[销售收入]"), QStringLiteral("[其他收入]"),
                                  QStringLiteral("[费用支出]"), QStringLiteral("[其他支出]")}));
    Shot(&w, QStringLiteral("period-analysis-clerk.png"));
    // Every line that holds a cost refuses its drill-down, whatever way it is asked for.
    for (const char* line : {"        库存盘点收入", "        其他入库收入", "        库存调价收入",
                             "        调拨差价收入", "     [销售成本]", "        其他出库支出"}) {
        const QString name = QString::fromUtf8(line);
        EXPECT_EQ(
            reports::BusinessDetail(name, w.DateFrom->date(), w.DateTo->date(), false).refusal,
            QStringLiteral("对不起,你没有查看成本价权限!"))
            << line;
        // Cleared on each pass so that the message checked belongs to this line and not to the
        // previous one.
        m_messages.clear();
        TFrmMonGainDlt detail;
        detail.ShowLine(name, w.DateFrom->date(), w.DateTo->date());
        EXPECT_EQ(detail.Data().recordCount(), 0) << line;
        EXPECT_EQ(m_messages.lastText(), QStringLiteral("对不起,你没有查看成本价权限!")) << line;
    }
    // The sales still open for him.
    EXPECT_FALSE(reports::BusinessDetail(QStringLiteral("     [销售收入]"), w.DateFrom->date(),
                                         w.DateTo->date(), false)
                     .sql.isEmpty());

    // The monthly tables show what was bought, sold, paid and spent, nothing moved at cost.
    const struct {
        const char* module;
        std::vector<const char*> hidden;
        std::vector<const char*> shown;
    } tables[] = {
        {"FrmMonstat",
         {"OtherInSum", "OtherOutSum", "CheckSum", "GraspSum", "CostSum", "ChgCostSum",
          "MoveCostSum", "StockSum"},
         {"InSum", "OutSum", "GetSum", "FareSum"}},
        {"FrmMonGainstat",
         {"GetSum", "OtherInSum", "PaySum", "OutSum", "OtherOutSum", "GainSum"},
         {"InSum", "OtherGetSum", "OtherPaySum", "OtherFareSum"}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.module);
        TFrmMonthTable m(reports::reportRow(QString::fromLatin1(t.module)));
        m.show();
        ASSERT_EQ(m.Data().recordCount(), 2);
        QStringList visible;
        const TKZDBGridColumns* cols = m.DBGridEh1->columns();
        for (int i = 0; i < cols->count(); ++i)
            if (cols->item(i)->visible())
                visible << cols->item(i)->fieldName();
        for (const char* f : t.hidden)
            EXPECT_FALSE(visible.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) << f;
        for (const char* f : t.shown)
            EXPECT_TRUE(visible.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) << f;
    }
}

// A clerk cannot bring a withheld column back through 界面设置 under another name: the row of
// the cost of sales is "不可用" by its field, his keys neither rename it nor tick it, and the
// layout the other users share keeps its caption and setting.
TEST_F(MonthReportsTest, AClerkCannotRenameAWithheldColumnBackIntoView) {
    // The owner's hidden OutSum column is stored in the shared layout, and the clerk tries twice
    // to rename it or tick it visible; both attempts must leave it hidden and the stored row
    // unchanged.
    february();
    reports::MonthClosing closing(conn());
    ASSERT_EQ(closing.close({2026, 1}, Login().StartDate, Login().SysDate), QString());
    ASSERT_EQ(closing.close({2026, 2}, Login().StartDate, Login().SysDate), QString());
    // The owner has left the cost of sales out of his view.
    const db::Connection& sys = DMSystem().SysConn();
    const QString outSum =
        QStringLiteral(" where TableCode = 'MonGainStat' and ColumnsCode = 'OutSum'");
    sys.exec(QStringLiteral("update TableStructure set IsVisible = 0") + outSum);
    SetUserSeesCosts(false);
    // ScriptedDialogs runs the handler queued with onNext when the next dialog opens, and pending
    // reports how many queued handlers have not run yet.
    ui::ScriptedDialogs dialogs;
    TFrmMonthTable w(reports::reportRow(QStringLiteral("FrmMonGainstat")));
    w.show();
    // True only if a visible column is bound to the field, compared without regard to case.
    const auto shows = [&w](const QString& field) {
        const TKZDBGridColumns* cols = w.DBGridEh1->columns();
        for (int i = 0; i < cols->count(); ++i)
            if (cols->item(i)->visible() &&
                cols->item(i)->fieldName().compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(shows(QStringLiteral("InSum")));
    // 界面控制, as the button's menu gives it, on the row of OutSum: typed keys, then 确定.
    const auto layoutDialog = [&](std::function<void(QTableWidget*)> keys) {
        dialogs.onNext([keys](QDialog* d) {
            auto* set = dynamic_cast<TFrmSetInterface*>(d);
            ASSERT_NE(set, nullptr);
            QApplication::setActiveWindow(d);
            QTableWidget* g = set->DBGrid1;
            int row = -1;
            // Finds the OutSum row by its code in editedRows and uses that index as the grid row.
            const QList<LayoutColumn> rows = set->editedRows();
            for (int r = 0; r < rows.size(); ++r)
                if (rows[r].code == QStringLiteral("OutSum"))
                    row = r;
            ASSERT_GE(row, 0);
            // Column 1 marks the withheld field as 不可用 before any key is pressed.
            EXPECT_EQ(g->item(row, 1)->text(), QStringLiteral("不可用"));
            g->setFocus();
            g->setCurrentCell(row, 0);
            keys(g);
            Shot(d, QStringLiteral("layout-rename-clerk.png"));
            QTest::mouseClick(set->BtOK, Qt::LeftButton);
        });
        for (QAction* a : w.PopupMenu1->actions())
            if (a->text() == QStringLiteral("界面控制"))
                a->trigger();
        EXPECT_EQ(dialogs.pending(), 0);
    };
    // Sends keys to the cell editor when one has opened and focus moved to it, otherwise to the
    // grid itself.
    const auto typed = [](QTableWidget* g) {
        QWidget* editor = QApplication::focusWidget();
        return editor ? editor : static_cast<QWidget*>(g);
    };
    // F2 on its caption, 项目8 typed, Tab to 选定否, Space.
    layoutDialog([&typed](QTableWidget* g) {
        QTest::keyClick(g, Qt::Key_F2);
        // QTest key clicks cannot produce Chinese text, so the caption is committed through an
        // input method event, as a real input method would do.
        QInputMethodEvent ime;  // Chinese comes through the input method
        ime.setCommitString(QStringLiteral("项目8"));
        QApplication::sendEvent(typed(g), &ime);
        QTest::keyClick(typed(g), Qt::Key_Tab);
        QTest::keyClick(g, Qt::Key_Space);
    });
    // The renamed and ticked attempt still leaves OutSum out of the grid.
    EXPECT_FALSE(shows(QStringLiteral("OutSum")));
    // Again: its 选定否 cell, Space.
    layoutDialog([](QTableWidget* g) {
        // The caption is still 销售成本, so the first attempt's 项目8 was not kept.
        EXPECT_EQ(g->currentItem()->text(), QStringLiteral("销售成本"));
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Space);
    });
    EXPECT_FALSE(shows(QStringLiteral("OutSum")));
    EXPECT_TRUE(shows(QStringLiteral("InSum")));
    // The shared layout row keeps its caption and IsVisible 0, so other users' views are
    // untouched.
    EXPECT_EQ(sys.scalar(QStringLiteral("select ColumnsName || '/' || IsVisible "
                                        "from TableStructure") +
                         outSum),
              QStringLiteral("销售成本/0"));
}

// The stock value line opens the stock summary over its own period only: every goods item of
// every storage, whatever filter the summary window still held.
TEST_F(MonthReportsTest, StockValueLineOpensTheSummaryWithoutTheFiltersLeftInIt) {
    // Two stock items at 30 and 6, so the unfiltered summary must total 36.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    setStock(QStringLiteral("G2"), QStringLiteral("K2"), 5, 1.2, 6);
    // showReport returns the single open window for a module, which lets the later call be
    // compared by pointer to this one.
    auto* total = reports::showReport<TFrmStockTotal>(QStringLiteral("FrmStockTotal"));
    // The storage edit shows the name while its tooltip holds the code; both are set so the filter
    // matches what the window itself would fill in.
    total->EditGoods->setText(QStringLiteral("G1"));
    total->EditStorage->setText(QStringLiteral("一号库"));
    total->EditStorage->setToolTip(QStringLiteral("K1"));
    total->DateFrom->setDate(QDate(2026, 1, 1));
    QTest::mouseClick(total->BitBtn1, Qt::LeftButton);
    // The filters leave one row, which is what the drill-down must clear.
    ASSERT_EQ(total->Data().recordCount(), 1);

    TFrmMonAcctStat1 a;
    a.show();
    a.DateFrom->setDate(QDate(2026, 2, 2));
    QTest::mouseClick(a.BitBtn1, Qt::LeftButton);
    bool found = false;
    for (int i = 0; i < a.Data().recordCount() && !found; ++i)
        found = a.Data().valueAt(i, QStringLiteral("ItemName")).toString() ==
                QStringLiteral("【库存商品总值】");
    ASSERT_TRUE(found);
    // Drilling acts on the current record, so the stock value line is located before BtLook is
    // clicked.
    a.Data().locate(QStringLiteral("ItemName"), {QStringLiteral("【库存商品总值】")});
    QTest::mouseClick(a.BtLook, Qt::LeftButton);
    // The drill reuses the already open summary window instead of creating another.
    EXPECT_EQ(reports::showReport<TFrmStockTotal>(QStringLiteral("FrmStockTotal")), total);
    EXPECT_EQ(total->DateFrom->date(), QDate(2026, 2, 2));
    EXPECT_EQ(total->DateTo->date(), a.DateTo->date());
    EXPECT_EQ(total->PeriodCaption, QStringLiteral("日期: 从2026-02-02 到 2026-02-20"));
    // The goods and storage filters come back empty, so every item of every storage is listed, and
    // the total is 30 + 6 = 36.
    EXPECT_EQ(total->EditGoods->text(), QString());
    EXPECT_EQ(total->EditStorage->text(), QString());
    QStringList goods;
    double stockSum = 0;
    for (int i = 0; i < total->Data().recordCount(); ++i) {
        goods << total->Data().valueAt(i, QStringLiteral("GoodsId")).toString();
        stockSum += total->Data().valueAt(i, QStringLiteral("StkSum")).toDouble();
    }
    EXPECT_EQ(goods, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    EXPECT_DOUBLE_EQ(stockSum, 36);
    Shot(total, QStringLiteral("stock-value-drill.png"));
    total->close();
}

// The closing debt lines open the receivable and payable summaries over the analysis's period.
TEST_F(MonthReportsTest, ClosingDebtLinesOpenThePartnerSummaries) {
    // A client receivable from clientOwes and a supplier purchase of 25 at 10 ensure that both
    // debt lines name a partner.
    clientOwes();
    conn().execScript(QStringLiteral(
        "insert into GoodsIn (BillNo, Dates, Supplier) values ('JH260211001', '2026-02-11', "
        "'S2');"
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
        "('JH260211001', 'G1', 'K1', 25, 10, 250);"));
    TFrmMonAcctStat1 a;
    a.show();
    a.DateFrom->setDate(QDate(2026, 2, 2));
    QTest::mouseClick(a.BitBtn1, Qt::LeftButton);
    // Returns -1 when the line is absent, which the ASSERT_GE below reports.
    auto rowOf = [&](const QString& line) {
        for (int i = 0; i < a.Data().recordCount(); ++i)
            if (a.Data().valueAt(i, QStringLiteral("ItemName")).toString() == line)
                return i;
        return -1;
    };
    struct Case {
        const char* line;
        const char* partner;
    };
    for (const Case& c : {Case{"【期末欠收款】", "利民商店"}, Case{"【期末欠付款】", "南方机电"}}) {
        SCOPED_TRACE(c.line);
        const int row = rowOf(QString::fromUtf8(c.line));
        ASSERT_GE(row, 0);
        a.Data().moveTo(row);
        QTest::mouseClick(a.BtLook, Qt::LeftButton);
        // Both lines open the same summary class, so the visible one is found by scanning
        // top-level windows and told apart by WindowClass.
        TFrmDebtSummary* summary = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TFrmDebtSummary*>(top); s && s->isVisible())
                summary = s;
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(
            summary->WindowClass(),
            QLatin1String(row == rowOf(QStringLiteral("【期末欠收款】")) ? "TFrmGet" : "TFrmPay"));
        // The summary takes the analysis's period, including the changed start date 02-02.
        EXPECT_EQ(summary->DateFrom->date(), QDate(2026, 2, 2));
        EXPECT_EQ(summary->DateTo->date(), a.DateTo->date());
        QStringList names;
        for (int i = 0; i < summary->Data().recordCount(); ++i)
            names << summary->Data().valueAt(i, QStringLiteral("Name")).toString();
        // The partner named in each case must be among the summary's rows.
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.partner))) << names.join(u',').toStdString();
        Shot(summary, QStringLiteral("debt-drill-%1.png").arg(row));
        // Closing hides the window, so the next pass's scan, which keeps only visible summaries,
        // cannot pick up this one.
        summary->close();
    }
}

}  // namespace
