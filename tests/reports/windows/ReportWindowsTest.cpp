/*
 * Tests the report windows end to end against a small fixed data set: the stock ledger, the cash
 * and bank day book, the base query window and the streamed line reports. SetUp gives every test a
 * login name, report title, a system date of 2026-01-20, one stock position for G1 and four cash
 * movements; each test then drives a window through clicks, keys or its handlers and checks the
 * rows, the captions, the footers and the messages recorded in m_messages. Scripted dialogs answer
 * each modal dialog in the order it is queued with onNext, and bills opened by drill-down collect
 * in opened. The later tests use addSalesLines to fill 1200 lines, so that reading in parts,
 * cancelling, failing while reading and the commands that need every row can all be checked.
 */
#include "stock/StockFixture.h"
#include "tests/reports/windows/ReportOutput.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "components/controls/KZCalculator.h"
#include "components/controls/KZEdits.h"
#include "components/controls/KZNumPad.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/FrmTranOut.h"
#include "components/data/FrmdbGridChart.h"
#include "components/data/KZDBGridParts.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "platform/db/SavedQueries.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportQueries.h"
#include "reports/windows/FrmAccountReports.h"
#include "reports/windows/FrmBankDlt.h"
#include "reports/windows/FrmQueryReport.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/GridReport.h"
#include "reports/windows/ReportRegistry.h"
#include "support/AltKey.h"
#include "support/OpenedBills.h"
#include "support/TitleMenu.h"

#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The two first reports on a small account set: G1 bought and sold in January, 现金 with a
// receipt, a payment, a refund made by a return and a fee.
class ReportWindowsTest : public StockFixture {
protected:
    // The report queries are registered again for each test, and before any window is made,
    // because a window runs its statistics through these registered queries.
    void SetUp() override {
        StockFixture::SetUp();
        reports::registerReportQueries();
        Login().UseName = QStringLiteral("张三");
        Login().ReportTitle = QStringLiteral("利民商贸");
        // Pins the system date, so each default period runs from the first of the month to this
        // day (2026-01-01 to 2026-01-20) and the captions the tests compare stay fixed.
        Login().SysDate = QDate(2026, 1, 20);
        // G1 in K1 now stands at 8. With the purchase of 10 on the 2nd and the sale of 4 on the
        // 3rd, the ledger's running quantity goes 2, 12, 8.
        setStock(QStringLiteral("G1"), QStringLiteral("K1"), 8, 3, 24);
        // The cash account ends at 1240. The movements net to +240 (500 − 50 received, 200 + 10
        // paid), so the day book opens at 1000 and reads 1000, 1500, 1300, 1250, 1240 and closes
        // at 1240.
        conn().execScript(QStringLiteral(
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, "
            "InCostSum, OutQty, OutCostSum) values "
            "('2026-01-02', 'JH260102001', '进货入仓', 'G1', 'K1', 10, 30, 0, 0),"
            "('2026-01-03', 'XS260103001', '销售出仓', 'G1', 'K1', 0, 0, 4, 12);"
            "update AccountSet set BalanceSum = 1240 where Id = '现金';"
            "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, GetSum, PaySum) "
            "values ('2026-01-02', '现金', '收款', 'SK260102001', 500, 0),"
            "('2026-01-03', '现金', '付款', 'FK260103001', 0, 200),"
            "('2026-01-04', '现金', '退货退款', 'SK260104001', -50, 0),"
            "('2026-01-05', '现金', '运费', 'FY260105001', 0, 10);"));
        // Drill-downs to bills with these number prefixes land in opened, so a test can see which
        // bills a window asked to show without any bill window opening.
        recordOpenedBills(opened, {"JH", "XS", "SK", "FK", "FY"});
    }
    void TearDown() override {
        // Viewers are cleared before the fixture goes down, so a recorder set up here does not
        // outlive the test.
        bill::clearViewers();
        StockFixture::TearDown();
    }
    // Finds a named child widget and logs a failure when it is missing, but still returns the
    // null, so the caller must check before using it.
    template <class T>
    static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Column captions in grid order, read from the column titles rather than from field names.
    static QStringList captions(const TKZFooterGrid* grid) {
        QStringList out;
        for (int i = 0; i < grid->columns()->count(); ++i)
            out << grid->columns()->item(i)->title()->caption();
        return out;
    }
    // Gives the first row whose field matches, or -1. Tests look rows up this way instead of
    // relying on a fixed position, so a title or opening row does not shift the check.
    static int rowOf(data::DataSet& rows, const QString& field, const QString& value) {
        for (int r = 0; r < rows.recordCount(); ++r)
            if (rows.valueAt(r, field).toString() == value)
                return r;
        return -1;
    }
    static void Shot(QWidget* w, const QString& name) {
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name +
                           QStringLiteral(".png"));
    }

    // Built as a fixture member, so it is live for every window the test creates and for each
    // dialog they open.
    ui::ScriptedDialogs dialogs;
    QStringList opened;
};

TEST_F(ReportWindowsTest, StockLedgerFromThePanelToTheBill) {
    TFrmStockDlt w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("进销存明细帐"));
    EXPECT_EQ(w.DateFrom->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DateTo->date(), QDate(2026, 1, 20));
    // The ledger shows no find button and no footer: running balances do not add up, so a footer
    // sum would mean nothing.
    EXPECT_FALSE(w.BtFind->isVisibleTo(&w));
    EXPECT_FALSE(w.DBGridEh1->footerVisible());
    EXPECT_EQ(captions(w.DBGridEh1).first(), QStringLiteral("业务类型"));

    // Without goods: the message, nothing else.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // Querying with no goods only warns; no rows are read.
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择商品!"));
    EXPECT_TRUE(w.Data().isEmpty());

    w.EditGoods->setFocus();
    QTest::keyClicks(w.EditGoods, QStringLiteral("G1"));
    // Return moves on to the next edit. The check also allows no focus widget at all, which
    // happens when the test window is not active.
    QTest::keyClick(w.EditGoods, Qt::Key_Return);  // on to the storage
    EXPECT_TRUE(w.EditStorage->hasFocus() || !QApplication::focusWidget());
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // Five rows for the period from Jan 1: a title row, the opening, the purchase, the sale and
    // the closing.
    ASSERT_EQ(w.Data().recordCount(), 5);
    EXPECT_EQ(w.PeriodCaption, QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    const int sale = rowOf(w.Data(), QStringLiteral("BillNo"), QStringLiteral("XS260103001"));
    ASSERT_GE(sale, 0);
    // After the sale the balance is 8: the 12 that stood before it, less the 4 sold.
    EXPECT_DOUBLE_EQ(w.Data().valueAt(sale, QStringLiteral("StkQty")).toDouble(), 8);
    const int outSum =
        w.DBGridEh1->columns()->indexOf(w.DBGridEh1->columnByFieldName(QStringLiteral("OutSum")));
    // The grid formats the sale's cost sum of 12 with two decimals.
    EXPECT_EQ(w.DBGridEh1->cellText(sale, outSum), QStringLiteral("12.00"));
    // The balance with the decimals of the movements.
    const auto shown = [&w, sale](const char* field) {
        return w.DBGridEh1->cellText(
            sale, w.DBGridEh1->columns()->indexOf(
                      w.DBGridEh1->columnByFieldName(QString::fromLatin1(field))));
    };
    EXPECT_EQ(shown("StkQty"), QStringLiteral("8.00"));
    // StkSum only has to show a decimal point; the exact digits depend on the cost the balance
    // carries.
    EXPECT_TRUE(shown("StkSum").contains(u'.')) << shown("StkSum").toStdString();
    // Its button clears the conditions and the rows shown, nothing else: named so.
    EXPECT_EQ(w.BtClear->text(), QStringLiteral("清空条件"));
    Shot(&w, QStringLiteral("stock-ledger"));

    // A movement opens its bill; the title row opens nothing.
    w.Data().moveTo(sale);
    // Row 0 is the title row, and BtLookClick on it must add nothing, so opened ends with the
    // sale's bill alone.
    QTest::mouseClick(w.BtLook, Qt::LeftButton);
    w.Data().moveTo(0);
    w.BtLookClick();
    EXPECT_EQ(opened, QStringList{QStringLiteral("XS260103001")});

    // A title click does not sort the ledger.
    w.TitleClick(w.DBGridEh1->columns()->item(1));
    EXPECT_EQ(w.Data().valueAt(sale, QStringLiteral("BillNo")).toString(),
              QStringLiteral("XS260103001"));

    // Clearing empties both the rows and the goods edit.
    QTest::mouseClick(w.BtClear, Qt::LeftButton);
    EXPECT_TRUE(w.Data().isEmpty());
    EXPECT_TRUE(w.EditGoods->text().isEmpty());
    w.close();
}

TEST_F(ReportWindowsTest, LedgerOfOneRowOfAnotherReport) {
    TFrmStockDlt w;
    w.show();
    // The entry point other reports use to show the ledger of one goods in one storage over a
    // given period, without going through the panel.
    w.ShowGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("K1"),
                QStringLiteral("一号库"), QDate(2026, 1, 3), QDate(2026, 1, 31));
    // From Jan 3 the opening, 12, already includes the purchase of the 2nd, which is why only four
    // rows come back.
    ASSERT_EQ(w.Data().recordCount(), 4);  // title, opening, the sale, closing
    EXPECT_DOUBLE_EQ(w.Data().valueAt(1, QStringLiteral("StkQty")).toDouble(), 12);
    // The storage edit shows the name and keeps the storage code in its tooltip.
    EXPECT_EQ(w.EditStorage->toolTip(), QStringLiteral("K1"));
    EXPECT_EQ(w.PeriodCaption, QStringLiteral("日期: 从2026-01-03 到 2026-01-31"));
}

// Two windows of the same class each keep their own data set: a query in one does not change the
// rows of the other.
TEST_F(ReportWindowsTest, TwoLedgerWindowsKeepTheirOwnRows) {
    TFrmStockDlt a, b;
    a.show();
    b.show();
    a.EditGoods->setText(QStringLiteral("G1"));
    a.BitBtn1->click();
    b.EditGoods->setText(QStringLiteral("G2"));
    b.BitBtn1->click();
    EXPECT_EQ(a.Data().recordCount(), 5);
    // G2 has no movements, so b comes back empty, while a keeps its five rows.
    EXPECT_TRUE(b.Data().isEmpty());
}

TEST_F(ReportWindowsTest, DayBookRowsFootersPrintExportAndDrillDown) {
    TFrmBankDlt w;
    w.show();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // With no account chosen the query stops at this message.
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请先选择现金银行帐户!"));

    // The picker fills the account.
    dialogs.onNext([](QDialog* d) {
        auto* picker = dynamic_cast<TFrmFindCode*>(d);
        ASSERT_NE(picker, nullptr);
        picker->SelectedId = QStringLiteral("现金");
        d->accept();
    });
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("现金"));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    data::DataSet& rows = w.Data();
    ASSERT_EQ(rows.recordCount(), 6);
    // Opening 1000, then +500 received, −200 paid, −50 refunded, −10 fee, then the closing row
    // repeats 1240.
    const QList<double> balances = {1000, 1500, 1300, 1250, 1240, 1240};
    for (int r = 0; r < rows.recordCount(); ++r)
        EXPECT_DOUBLE_EQ(rows.valueAt(r, QStringLiteral("Balance")).toDouble(), balances[r]) << r;
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    // Footers: the movements only.
    const TKZDBGridColumns* cols = w.DBGridEh1->columns();
    int getCol = -1, payCol = -1;
    // The footer columns are found by field name so the check does not rest on their positions.
    for (int i = 0; i < cols->count(); ++i) {
        if (cols->item(i)->fieldName() == u"GetSum")
            getCol = i;
        if (cols->item(i)->fieldName() == u"PaySum")
            payCol = i;
    }
    ASSERT_GE(getCol, 0);
    // The footers sum the movements only: receipts 500 − 50 = 450 and payments 200 + 10 = 210. The
    // opening and closing balances are not counted.
    EXPECT_EQ(w.DBGridEh1->footerText(getCol), QStringLiteral("450.00"));
    EXPECT_EQ(w.DBGridEh1->footerText(payCol), QStringLiteral("210.00"));
    EXPECT_EQ(w.DBGridEh1->footerText(0), QStringLiteral("合计:"));
    Shot(&w, QStringLiteral("bank-day-book"));

    // Receipts, payments and fees open; a refund made by a return and the opening row do not.
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        w.BtLookClick();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("SK260102001"), QStringLiteral("FK260103001"),
                                   QStringLiteral("FY260105001")}));

    // Printed: header, the grid's rows and footers, on an A4 page, to a PDF.
    QTemporaryDir out;
    const auto report = w.MakePrintReport();
    // The printed report carries one column for each grid column.
    EXPECT_EQ(report->columnCount(), cols->count());
    EXPECT_EQ(report->report().pageCount(), 1);
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        report->report().pageImage(0, 80).save(qEnvironmentVariable("JXC_SHOTS") +
                                               QStringLiteral("/bank-day-book-page.png"));
    const QString pdf = out.filePath(QStringLiteral("daybook.pdf"));
    // The file is checked by its first four bytes, the PDF signature, rather than by its full
    // content.
    ASSERT_TRUE(report->report().writePdf(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4).startsWith("%PDF"));

    // Exported to Excel and read back: titles, then one row per grid row.
    const office::XlsxSheet sheet = ExportedSheet(w);
    // Seven rows: the title row and the six grid rows.
    EXPECT_EQ(sheet.rowCount, 7);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("日期"));
    int balanceCol = -1;
    for (int c = 0; c < sheet.columnCount; ++c)
        if (sheet.cell(0, c).text == u"余额")
            balanceCol = c;
    ASSERT_GE(balanceCol, 0);
    // Sheet row 2 is grid row 1, the balance after the receipt: 1000 + 500.
    EXPECT_DOUBLE_EQ(sheet.cell(2, balanceCol).number, 1500);
}

TEST_F(ReportWindowsTest, DayBookTitleClickSortsAndMarks) {
    TFrmBankDlt w;
    w.show();
    w.EditAccount->setText(QStringLiteral("现金"));
    w.BitBtn1->click();
    TKZColumn* balance = w.DBGridEh1->columnByFieldName(QStringLiteral("Balance"));
    TKZColumn* dates = w.DBGridEh1->columnByFieldName(QStringLiteral("Dates"));
    ASSERT_NE(balance, nullptr);
    // The first click sorts ascending and marks the caption with ▲, so 1000 comes first; the
    // second click sorts descending (▼), so 1500, the largest balance, comes first.
    w.TitleClick(balance);
    EXPECT_EQ(balance->title()->caption(), QStringLiteral("余额▲"));
    EXPECT_DOUBLE_EQ(w.Data().valueAt(0, QStringLiteral("Balance")).toDouble(), 1000);
    w.TitleClick(balance);
    EXPECT_EQ(balance->title()->caption(), QStringLiteral("余额▼"));
    EXPECT_DOUBLE_EQ(w.Data().valueAt(0, QStringLiteral("Balance")).toDouble(), 1500);
    // Sorting by another column takes the mark off the previous column.
    w.TitleClick(dates);
    EXPECT_EQ(balance->title()->caption(), QStringLiteral("余额"));
    EXPECT_EQ(dates->title()->caption(), QStringLiteral("日期▲"));
}

TEST_F(ReportWindowsTest, DayBookCalculatorComputesByKeysAndComesBackToTheFront) {
    TFrmBankDlt w;
    w.show();
    EXPECT_EQ(w.BtCalculator->toolTip(), QStringLiteral("计算器"));
    QTest::mouseClick(w.BtCalculator, Qt::LeftButton);
    TKZCalculator* calc = nullptr;
    // The calculator is a top-level window of its own, so it is found among the visible top-level
    // widgets rather than as a child of w.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TKZCalculator*>(top); c && c->isVisible())
            calc = c;
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->windowTitle(), QStringLiteral("计算器"));
    // 12.5 × 4 − 8 =
    QTest::keyClicks(calc->Pad, QStringLiteral("12.5*4-8"));
    QTest::keyClick(calc->Pad, Qt::Key_Return);
    EXPECT_EQ(calc->Display->text(), QStringLiteral("42"));
    EXPECT_TRUE(calc->Pad->isVisible());
    // The pad stays for the next sum; asking again brings the same window.
    QTest::keyClicks(calc->Pad, QStringLiteral("+8"));
    QTest::keyClick(calc->Pad, Qt::Key_Return);
    EXPECT_EQ(calc->Display->text(), QStringLiteral("50"));
    w.CaculateClick();
    // Asking again through the window's handler and through Show returns the same calculator
    // instead of a second one.
    EXPECT_EQ(TKZCalculator::Show(&w), calc);
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        calc->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/calculator.png"));
    calc->close();
}

TEST_F(ReportWindowsTest, RefusedRightsStopQueryAndExport) {
    // Gives user U1 a row in this module with both browse and print marked refused.
    DMSystem().SysConn().execScript(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RBrow, RPrint) values "
                       "('U1', 'frmBankDlt', 'ㄨ', 'ㄨ')"));
    Login().UseCode = QStringLiteral("U1");
    TFrmBankDlt w;
    w.show();
    w.EditAccount->setText(QStringLiteral("现金"));
    w.BitBtn1->click();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("对不起,你没有查询权限!"));
    EXPECT_TRUE(w.Data().isEmpty());
    QString written;
    auto saved = TKZExcelExport::opener();
    // The opener is swapped so that if an export went through, its path would be recorded instead
    // of a program starting.
    TKZExcelExport::opener() = [&written](const QString& path) { written = path; };
    w.N7Click();
    TKZExcelExport::opener() = saved;
    EXPECT_TRUE(written.isEmpty());
    // The print right is checked before the save dialog, so no file location is ever asked.
    EXPECT_TRUE(dialogs.fileDirs().isEmpty());  // not even asked where to save
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("对不起,你没有打印权限!"));
}

// With 打印 refused, no route gives the rows out: the print button and its menu's commands,
// and the grid title menu's 数据输出 and 数据图表.
TEST_F(ReportWindowsTest, EveryRouteToAPrintoutOrExportChecksThePrintRight) {
    // Only the print right is refused here, so Open still reads rows and there is data to give out
    // on every route.
    DMSystem().SysConn().execScript(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RPrint) values "
                       "('U1', 'FrmOtherAccount', 'ㄨ')"));
    Login().UseCode = QStringLiteral("U1");
    TFrmOtherAccount w;
    w.show();
    ASSERT_TRUE(w.Open());
    ASSERT_GT(w.Data().recordCount(), 0);
    QString written;
    auto saved = TKZExcelExport::opener();
    TKZExcelExport::opener() = [&written](const QString& path) { written = path; };
    // Each route is a name for the trace and an action that takes it.
    struct Route {
        const char* name;
        std::function<void()> take;
    };
    const Route routes[] = {
        {"打印", [&] { QTest::mouseClick(w.BtPrint, Qt::LeftButton); }},
        {"打印报表", [&] { w.N1Click(); }},
        {"打印预览", [&] { w.N4Click(); }},
        {"导出Excel", [&] { w.N7Click(); }},
        {"数据输出", [&] { ChooseTitleMenuItem(w.DBGridEh1, QStringLiteral("数据输出")); }},
        {"数据图表", [&] { ChooseTitleMenuItem(w.DBGridEh1, QStringLiteral("数据图表")); }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        // Cleared for each route, so the check below sees exactly one message from that route and
        // nothing left from the one before.
        m_messages.clear();
        r.take();
        EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("对不起,你没有打印权限!")});
        // The print button's menu must not be left open after a refusal.
        EXPECT_FALSE(w.PopupMenu2->isVisible());
    }
    TKZExcelExport::opener() = saved;
    // No dialog of any kind opened on any route, including the chart and export windows.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().join(u',').toStdString();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(dialogs.fileDirs().isEmpty());  // not even asked where to save
}

TEST_F(ReportWindowsTest, EntryAndExitLogRowsCarryTheReportName) {
    {
        TFrmStockDlt w;
        w.show();
        w.close();
    }
    const auto rows = [](const char* type) {
        return DMSystem()
            .SysConn()
            .scalar(QStringLiteral("select count(*) from SystemLog where ModuleCode = "
                                   "'进销存明细帐' and Type = ?"),
                    {QString::fromUtf8(type)})
            .toInt();
    };
    // One entry and one exit row each, logged under the report's title rather than its class name.
    EXPECT_EQ(rows("进入"), 1);
    EXPECT_EQ(rows("退出"), 1);
}

}  // namespace

namespace {

TEST_F(ReportWindowsTest, TradeConditionDialogBuildsABoundCondition) {
    TFrmOutCondDlt d;
    d.show();
    EXPECT_EQ(d.DateFrom->date(), QDate(2026, 1, 1));
    EXPECT_EQ(d.DateTo->date(), QDate(2026, 1, 20));
    // The dialog opens on the month-to-date period with the first radio chosen.
    EXPECT_TRUE(d.Radio1->isChecked());
    // Picked, then one more letter typed: only the typed text counts.
    dialogs.onNext([](QDialog* p) {
        auto* picker = dynamic_cast<TFrmFindCode*>(p);
        ASSERT_NE(picker, nullptr);
        picker->SelectedId = QStringLiteral("C1");
        picker->SelectedName = QStringLiteral("利民商店");
        p->accept();
    });
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(d.EditPartner->text(), QStringLiteral("利民商店"));
    EXPECT_EQ(d.EditPartner->toolTip(), QStringLiteral("C1"));
    // Typing after the pick clears the code held in the tooltip, so the condition uses the typed
    // text "利民商店x" instead of C1.
    QTest::keyClicks(d.EditPartner, QStringLiteral("x"));
    EXPECT_TRUE(d.EditPartner->toolTip().isEmpty());
    d.EditGoods->setText(QStringLiteral("G1"));
    // Switching the radio clears the goods edit, so its value comes through bound as a null
    // string.
    QTest::mouseClick(d.Radio2, Qt::LeftButton);
    EXPECT_TRUE(d.EditGoods->text().isEmpty());
    QTest::keyClicks(d.EditBillNo, QStringLiteral("XS%"));
    // Confirming accepts the dialog, and WhereClause then holds the built condition.
    QTest::mouseClick(d.BtConfirm, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Every value is bound; the text holds only placeholders.
    EXPECT_EQ(d.WhereClause.sql().count(u'?'), 5);
    EXPECT_FALSE(d.WhereClause.sql().contains(QStringLiteral("XS")));
    EXPECT_EQ(d.WhereClause.values(),
              (QVariantList{QStringLiteral("2026-01-01"), QStringLiteral("2026-01-20"),
                            QStringLiteral("%XS\\%%"), QString(), QStringLiteral("利民商店x")}));
}

}  // namespace

namespace {

TEST_F(ReportWindowsTest, BaseColumnsFootersAndQueries) {
    // One sale to C1 with two lines: 2 × 5 = 10 and 3 × 2 = 6, 16 in all.
    conn().execScript(QStringLiteral(
        "insert into GoodsOut (BillNo, Dates, Client) values ('XS260105001', '2026-01-05', 'C1');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
        "('XS260105001', 'G1', 'K1', 2, 5, 10), ('XS260105001', 'G2', 'K1', 3, 2, 6);"));
    // The base window built from a module name takes its title and column layout from that module.
    TMDIBaseQuery w(QStringLiteral("FrmOutClient"));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户销售汇总"));
    EXPECT_EQ(captions(w.DBGridEh1).first(), QStringLiteral("客户编码"));
    // Values reach RunQuery as a bound list beside the SQL text.
    ASSERT_TRUE(w.RunQuery(QStringLiteral("select Client, ClientName, sum(Quantity) as Quantity, "
                                          "sum(Sums) as sums, sum(TaxSums) as TaxSums, "
                                          "sum(BackQty) as BackQty, sum(BackSum) as BackSum from "
                                          "QueryOutDlt where Dates >= ? group by Client, "
                                          "ClientName"),
                           {QStringLiteral("2026-01-01")}));
    ASSERT_EQ(w.Data().recordCount(), 1);
    // Footers by the rule ("Quantity", "sums", ...) and "合计:" under the first column.
    EXPECT_EQ(w.DBGridEh1->footerText(0), QStringLiteral("合计:"));
    // Columns get their footer by field name: the name column sums nothing, while Quantity and
    // "sums" are summed (10 + 6 = 16).
    EXPECT_EQ(w.DBGridEh1->footerKind(1), TKZFooterGrid::fvNone);
    EXPECT_EQ(w.DBGridEh1->footerKind(2), TKZFooterGrid::fvSum);
    EXPECT_EQ(w.DBGridEh1->footerKind(3), TKZFooterGrid::fvSum);
    EXPECT_DOUBLE_EQ(w.DBGridEh1->sumList()->sumOf(QStringLiteral("sums")), 16);
    // A failing query says why and keeps the rows.
    EXPECT_FALSE(w.RunQuery(QStringLiteral("select nosuch from QueryOutDlt")));
    EXPECT_FALSE(m_messages.lastText().isEmpty());
    EXPECT_EQ(w.Data().recordCount(), 1);
}

// 界面(I) and 打印 open their menus under their buttons, also by their keys while the mouse is
// left anywhere else.
TEST_F(ReportWindowsTest, ButtonMenusOpenUnderTheirButtonsByKeys) {
    TMDIBaseQuery w(QStringLiteral("FrmOutClient"));
    w.show();
    QApplication::setActiveWindow(&w);
    struct Case {
        const char* name;
        Qt::Key key;
        QToolButton* button;
        QMenu* menu;
    };
    const Case cases[] = {{"界面", Qt::Key_I, w.BtInterface, w.PopupMenu1},
                          {"打印", Qt::Key_P, w.BtPrint, w.PopupMenu2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor is parked near the bottom-right corner, so the menu can only land under its
        // button if it is placed from the button rather than from the mouse.
        QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 20, w.height() - 20)));
        // The click comes a moment after the key, so pressAltKey has to let events run before the
        // menu is checked.
        pressAltKey(&w, c.key);  // the button clicks a moment after the key
        ASSERT_TRUE(c.menu->isVisible());
        // The menu's top-left corner sits on the button's bottom-left corner in screen
        // coordinates.
        EXPECT_EQ(c.menu->pos(), c.button->mapToGlobal(c.button->rect().bottomLeft()));
        if (qEnvironmentVariableIsSet("JXC_SHOTS")) {
            // The window with the menu painted where it stands on the screen.
            QPixmap shot = w.grab();
            QPainter p(&shot);
            // A grab of the window does not include the popup, so the menu is painted over it at
            // the menu's own position.
            p.drawPixmap(w.mapFromGlobal(c.menu->pos()), c.menu->grab());
            p.end();
            shot.save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/report-menu-") +
                      QString::number(int(c.key)) + QStringLiteral(".png"));
        }
        // Hidden before the next case, so the next menu's visibility is checked on its own.
        c.menu->hide();
    }
}

TEST_F(ReportWindowsTest, DayBookFailureKeepsTheRowsAndSaysSo) {
    TFrmBankDlt w;
    w.show();
    w.EditAccount->setText(QStringLiteral("现金"));
    w.BitBtn1->click();
    ASSERT_EQ(w.Data().recordCount(), 6);
    // Replaces the saved statistics query with failing SQL, so the second run fails.
    db::SavedQueries::add(QStringLiteral("StkGetPayTotal1"), QStringLiteral("select nosuch"));
    w.BitBtn1->click();
    // Registers the queries again to put the working text back.
    reports::registerReportQueries();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("统计失败,请重新统计！"));
    // The failure leaves the six rows from the first run on screen.
    EXPECT_EQ(w.Data().recordCount(), 6);
}

}  // namespace

namespace {

// The menu's way to a report with a condition dialog: cancelled, nothing opens; confirmed, the
// report shows the rows of the condition with its period caption.
TEST_F(ReportWindowsTest, ConditionThenReportWithItsQuery) {
    // The December bill lies outside the default period, so the confirmed condition should find
    // only the January sale to C1.
    conn().execScript(QStringLiteral(
        "insert into GoodsOut (BillNo, Dates, Client) values ('XS260105001', '2026-01-05', 'C1'),"
        "('XS251231001', '2025-12-31', 'C1');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
        "('XS260105001', 'G1', 'K1', 2, 10), ('XS251231001', 'G1', 'K1', 9, 45);"));
    std::unique_ptr<QWidget> report;
    // The shower makes the window only on the first call and keeps ownership in report, so the
    // test can inspect the window after openReport returns.
    reports::setReportShower(
        [&report](const QString& module, const std::function<QWidget*()>& make) -> QWidget* {
            EXPECT_EQ(module, QStringLiteral("FrmOutClientDlt"));
            if (!report) {
                report.reset(make());
                report->show();
            }
            return report.get();
        });
    // A rejected condition dialog means openReport returns false and make is never called.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(reports::openReport(QStringLiteral("FrmOutClientDlt"), nullptr));
    EXPECT_EQ(report, nullptr);

    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmOutCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        // Typing the partner, with no pick, is enough for the condition.
        QTest::keyClicks(c->EditPartner, QStringLiteral("C1"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    EXPECT_TRUE(reports::openReport(QStringLiteral("FrmOutClientDlt"), nullptr));
    // The shower is reset before any check can fail, so no later test sees this lambda.
    reports::setReportShower({});
    ASSERT_NE(report, nullptr);
    auto* shown = qobject_cast<TMDIBaseQuery*>(report.get());
    EXPECT_EQ(shown->Data().recordCount(), 1);
    EXPECT_EQ(shown->LbCaption->text(), QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    // Four bound values in the condition: the two dates and two more from the dialog's fields.
    EXPECT_EQ(shown->ConditionText.values().size(), 4);
}

// bills sales bills of three lines each in January 2026, amounts with cents.
void addSalesLines(int bills) {
    // Builds bills XS260100001 onward through a recursive count, dated 1 + n mod 28 so every day
    // from Jan 1 to Jan 28 is used; bill 28 falls on Jan 1.
    DMData().Conn().execute(
        QStringLiteral(
            "with recursive k(n) as (select 1 union all select n + 1 from k where n < ?) "
            "insert into GoodsOut (BillNo, Dates, Client) select printf('XS2601%05d', "
            "n), printf('2026-01-%02d', 1 + n % 28), 'C1' from k"),
        {bills});
    DMData().Conn().execute(QStringLiteral(
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, TaxSums) "
        "select a.BillNo, iif(l.n = 2, 'G2', 'G1'), 'K1', l.n + a.rowid % 5, 1.15, "
        "round((l.n + a.rowid % 5) * 1.15, 2), 0.17 * l.n from GoodsOut a, (select 1 as n union "
        "all select 2 union all select 3) l where a.BillNo like 'XS2601%'"));
}

// The whole of January, matched as ISO date strings with bound values; the tests reuse it for the
// window and for the SQL the window is checked against.
const db::Condition kJanuary(QStringLiteral("Dates >= ? and Dates <= ?"),
                             {QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")});

TEST_F(ReportWindowsTest, LargeLineReportReadInPartsWithSqlSumsAndFreedOnClose) {
    addSalesLines(400);
    TFrmQueryReport w(reports::reportRow(QStringLiteral("FrmOutGoodsDlt")));
    w.FirstRows = 50;
    // With no time budget for a part, each later part is read at a fixed size, so 1200 rows arrive
    // in many appends.
    w.PartMs = 0;  // a part of 64 rows
    w.show();
    int parts = 0;
    // Counts the appends, which shows the rows arrived in parts rather than in one read.
    QObject::connect(&w.Data(), &data::DataSet::rowsAppended, [&] { ++parts; });
    ASSERT_TRUE(w.Open(kJanuary, QStringLiteral("一月")));
    ASSERT_EQ(w.Data().recordCount(), 1200);
    // 50 rows first, then parts of 64 for the other 1150 rows: about 18 appends, well over 10.
    EXPECT_GT(parts, 10);
    EXPECT_EQ(w.DBGridEh1->gridModel()->rowCount(), 1200);
    // The layout's columns are read, not every column of the view.
    EXPECT_GE(w.Data().fieldIndex(QStringLiteral("BillNo")), 0);
    EXPECT_GE(w.Data().fieldIndex(QStringLiteral("GoodsName")), 0);
    EXPECT_EQ(w.Data().fieldIndex(QStringLiteral("Contact")), -1);

    // The footers equal SQL's sums over the same lines, also after sorting.
    const QStringList fields = {QStringLiteral("Quantity"), QStringLiteral("Sums"),
                                QStringLiteral("TaxSums"), QStringLiteral("BackQty"),
                                QStringLiteral("BackSum")};
    // The same sums computed by SQL over the same condition serve as the reference for the
    // footers.
    const QVariantList sums =
        conn().row(QStringLiteral("select sum(Quantity), sum(Sums), sum(TaxSums), sum(BackQty), "
                                  "sum(BackSum) from QueryOutDlt where ") +
                       kJanuary.sql(),
                   kJanuary.values());
    // The first pass checks the unsorted rows; the second runs after the Sums title click, which
    // must leave the totals unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].toStdString());
            EXPECT_NEAR(w.DBGridEh1->sumList()->sumOf(fields[i]), sums[i].toDouble(), 1e-9);
            TKZColumn* c = w.DBGridEh1->columnByFieldName(fields[i]);
            ASSERT_NE(c, nullptr);
            QString shown = w.DBGridEh1->footerText(c->index());
            // The footer text may group thousands with commas, which are stripped before the
            // number is compared within half a cent.
            EXPECT_NEAR(shown.remove(u',').toDouble(), sums[i].toDouble(), 0.005)
                << shown.toStdString();
        }
        w.TitleClick(w.DBGridEh1->columnByFieldName(QStringLiteral("Sums")));
    }
    // After one click on Sums the first row is no smaller than the last, so the sort is
    // descending.
    EXPECT_GE(w.Data().valueAt(0, QStringLiteral("Sums")).toDouble(),
              w.Data().valueAt(1199, QStringLiteral("Sums")).toDouble());

    // Closing gives the rows back.
    EXPECT_GT(w.Data().memoryUsed(), 1200 * 16 * 9);
    // Closing releases the rows and empties the grid's model.
    w.close();
    EXPECT_LT(w.Data().memoryUsed(), 1024);
    EXPECT_EQ(w.DBGridEh1->gridModel()->rowCount(), 0);
}

// 销售毛利明细 reads its lines by date, which streams, and shows them by goods from the first
// part on; all read, they stand as SQL's order by goods, date and bill gives them.
TEST_F(ReportWindowsTest, GrossProfitLinesReadByDateShowInGoodsOrderFromTheFirstPart) {
    addSalesLines(400);
    // Spreads the lines over goods G0 to G8 by Id × 7 mod 9 and sets the cost to 0.8 of each sum,
    // so each line's gross profit rate is known beforehand.
    DMData().Conn().execute(
        QStringLiteral("update DetailGsO set GoodsId = 'G' || (Id * 7 % 9), CostSum = Sums * 0.8"));
    TFrmQueryReport w(reports::reportRow(QStringLiteral("FrmOutGainDlt")));
    w.FirstRows = 50;
    w.PartMs = 0;
    w.show();
    // Each row as "goods bill", used to compare the order of the rows.
    const auto shown = [&w] {
        QStringList rows;
        for (int r = 0; r < w.Data().recordCount(); ++r)
            rows << w.Data().valueAt(r, QStringLiteral("GoodsId")).toString() + u' ' +
                        w.Data().valueAt(r, QStringLiteral("BillNo")).toString();
        return rows;
    };
    // While the rows come the user scrolls down: the grid stays where it was put.
    QStringList firstPart;
    QScrollBar* scroll = w.DBGridEh1->verticalScrollBar();
    int scrolledTo = -1;
    // On the first move the first part is recorded as shown. On a later move, once there is room,
    // the grid is scrolled to 20, and the test checks that later parts leave it there.
    QObject::connect(&w.Data(), &data::DataSet::rowsMoved, [&] {
        if (firstPart.isEmpty()) {
            firstPart = shown();
        } else if (scrolledTo < 0 && scroll->maximum() > 20) {
            scroll->setValue(20);
            scrolledTo = scroll->value();
        }
    });
    ASSERT_TRUE(w.Open(kJanuary, QStringLiteral("一月")));
    EXPECT_EQ(scrolledTo, 20);
    EXPECT_EQ(scroll->value(), 20);
    // The current row stays at 0 even while rows are moved into goods order.
    EXPECT_EQ(w.Data().currentRow(), 0);

    ASSERT_EQ(firstPart.size(), 50);
    QStringList byGoods = firstPart;
    // Stable-sorting by the two-character goods id leaves the first part unchanged only if it is
    // already grouped by goods.
    std::stable_sort(byGoods.begin(), byGoods.end(),
                     [](const QString& a, const QString& b) { return a.left(2) < b.left(2); });
    EXPECT_EQ(firstPart, byGoods);
    // The first and last rows have different goods, so the first part holds more than one goods.
    EXPECT_NE(firstPart.first().left(2), firstPart.last().left(2));

    QStringList expected;
    for (const QVariantList& row :
         conn()
             .rows(QStringLiteral("select GoodsId || ' ' || BillNo from QueryOutGain where ") +
                       kJanuary.sql() + QStringLiteral(" order by GoodsId, Dates, BillNo"),
                   kJanuary.values())
             .rows)
        expected << row[0].toString();
    ASSERT_EQ(expected.size(), 1200);
    // Once every row is read, the order equals SQL's order by goods, date and bill over the same
    // condition.
    EXPECT_EQ(shown(), expected);
    const double sums =
        conn()
            .scalar(QStringLiteral("select sum(Sums) from QueryOutGain where ") + kJanuary.sql(),
                    kJanuary.values())
            .toDouble();
    EXPECT_NEAR(w.DBGridEh1->sumList()->sumOf(QStringLiteral("Sums")), sums, 1e-9);
    // The cost is 0.8 of the sum, so the gain of 0.2 over the cost of 0.8 gives 25 on the first
    // row and on the last.
    for (int r : {0, 1199})
        EXPECT_NEAR(w.Data().valueAt(r, QStringLiteral("GainRate")).toDouble(), 25, 1e-9) << r;
}

TEST_F(ReportWindowsTest, StoppedLongReadLeavesAnEmptyWindowReadyForTheNext) {
    addSalesLines(400);
    struct Case {
        const char* how;
        std::function<void(TFrmQueryReport&)> stop;
    };
    const Case cases[] = {
        {"取消", [](TFrmQueryReport& w) { QTest::mouseClick(w.BtCancelLoad, Qt::LeftButton); }},
        {"closing", [](TFrmQueryReport& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TFrmQueryReport w(reports::reportRow(QStringLiteral("FrmOutGoodsDlt")));
        w.FirstRows = 50;
        w.PartMs = 0;
        // The load panel shows at once instead of after a delay, so the watcher can see it while
        // parts arrive.
        w.ProgressDelayMs = 0;
        w.show();
        bool stopped = false;
        // Acts once, after at least 300 rows have come while the panel is showing, so the stop
        // happens in the middle of the read.
        auto watch = QObject::connect(&w.Data(), &data::DataSet::rowsAppended, [&](int, int last) {
            if (stopped || last < 300 || !w.LoadPanel->isVisible())
                return;
            stopped = true;
            // While rows come: the rows read so far, no second query.
            const int shown = w.LbLoaded->text().section(u' ', 1, 1).toInt();
            EXPECT_GT(shown, 0);
            EXPECT_LT(shown, 1200);
            EXPECT_EQ(w.LoadProgress->maximum(), 0);  // busy, no total
            EXPECT_FALSE(w.BtFind->isEnabled());
            EXPECT_TRUE(w.Loading());
            // Another query meanwhile (a drill-down of another window) is refused and says so.
            EXPECT_FALSE(w.RunQuery(QStringLiteral("select 1")));
            EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("正在读取数据")));
            c.stop(w);
        });
        // A stopped read makes Open return false and leaves no rows, no model rows and no sums
        // behind.
        EXPECT_FALSE(w.Open(kJanuary, QStringLiteral("一月")));
        QObject::disconnect(watch);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(w.Loading());
        EXPECT_TRUE(w.LoadPanel->isHidden());
        EXPECT_TRUE(w.BtFind->isEnabled());
        EXPECT_EQ(w.Data().recordCount(), 0);
        EXPECT_EQ(w.DBGridEh1->gridModel()->rowCount(), 0);
        EXPECT_EQ(w.DBGridEh1->sumList()->sumOf(QStringLiteral("Sums")), 0);
        // The next query reads every row.
        w.show();
        ASSERT_TRUE(w.Open(kJanuary, QStringLiteral("一月")));
        EXPECT_EQ(w.Data().recordCount(), 1200);
        EXPECT_TRUE(w.LoadPanel->isHidden());
    }
}

TEST_F(ReportWindowsTest, FailureWhileReadingLeavesNoRowsAndSaysSo) {
    // The 500th row fails (abs of the least integer): in the first part or in a later one.
    const QString failing = QStringLiteral(
        "with recursive k(n) as (select 1 union all select n + 1 from k where n < 1000) "
        "select n as Quantity, abs(iif(n = 500, -9223372036854775808, n)) as Sums from k");
    // With 1000 first rows the failure falls in the first part; with 50 it falls in a later part.
    for (const int firstRows : {1000, 50}) {
        SCOPED_TRACE(firstRows);
        TMDIBaseQuery w(QStringLiteral("FrmOutClient"));
        w.FirstRows = firstRows;
        w.PartMs = 0;
        w.show();
        // One good row first, so the check can see that the failed read removes the old rows as
        // well.
        ASSERT_TRUE(w.RunQuery(QStringLiteral("select 1 as Quantity, 2.5 as sums")));
        ASSERT_EQ(w.Data().recordCount(), 1);
        m_messages.clear();
        EXPECT_FALSE(w.RunQuery(failing));
        EXPECT_FALSE(m_messages.lastText().isEmpty());
        EXPECT_EQ(w.Data().recordCount(), 0);
        EXPECT_EQ(w.DBGridEh1->sumList()->sumOf(QStringLiteral("Quantity")), 0);
        EXPECT_FALSE(w.Loading());
        EXPECT_TRUE(w.BtFind->isEnabled());
    }
}

// Commands that need every row, chosen while the rows are read: the title menu's 数据输出 and
// 数据图表 read the rest first (with the load bar) and take every row; 取消 meanwhile leaves
// nothing given out and no rows.
TEST_F(ReportWindowsTest, GridExportAndChartWhileRowsAreReadTakeEveryRow) {
    addSalesLines(400);
    TFrmQueryReport w(reports::reportRow(QStringLiteral("FrmOutGoodsDlt")));
    w.FirstRows = 50;
    w.PartMs = 0;
    w.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    QString written;
    int rowsExported = -1, rowsCharted = -1, held = 0;
    // Acts only on the first pause between parts, while fewer than 1200 rows are read; both
    // commands then have to read the rest before they go on.
    w.BetweenParts = [&] {
        if (held++)
            return;
        ASSERT_LT(w.Data().recordCount(), 1200);
        // Queued before the menu command: the text export dialog records how many rows it sees,
        // writes the file and keeps the written path.
        dialogs.onNext([&](QDialog* d) {
            auto* out = dynamic_cast<TFrmTranOut*>(d);
            ASSERT_NE(out, nullptr);
            rowsExported = w.Data().recordCount();
            out->choose(TFrmTranOut::fmtTxt);
            out->EdtFileName->setText(file);
            out->BtnOK->click();
            written = out->writtenFile();
        });
        EXPECT_TRUE(ChooseTitleMenuItem(w.DBGridEh1, QStringLiteral("数据输出")));
        // The chart dialog only records its row count and is rejected.
        dialogs.onNext([&](QDialog* d) {
            ASSERT_NE(dynamic_cast<TFrmdbGridChart*>(d), nullptr);
            rowsCharted = w.Data().recordCount();
            d->reject();
        });
        EXPECT_TRUE(ChooseTitleMenuItem(w.DBGridEh1, QStringLiteral("数据图表")));
    };
    ASSERT_TRUE(w.Open(kJanuary, QStringLiteral("一月")));
    EXPECT_EQ(rowsExported, 1200);
    EXPECT_EQ(rowsCharted, 1200);
    ASSERT_EQ(written, file);
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The caption row plus 1200 rows, each ending in CRLF, makes 1201 line ends.
    EXPECT_EQ(text.readAll().count("\r\n"), 1201);  // the caption row and every row
    EXPECT_EQ(w.Data().recordCount(), 1200);
    EXPECT_FALSE(w.Loading());

    // 取消 while the rest is read for the export: no export window, no rows.
    held = 0;
    bool barShown = false;
    w.BetweenParts = [&] {
        // On the first pause the export asks for the rest of the rows; on the second pause, while
        // it waits for them, the load bar must be showing and 取消 is clicked.
        if (++held == 1) {
            EXPECT_TRUE(ChooseTitleMenuItem(w.DBGridEh1, QStringLiteral("数据输出")));
        } else if (held == 2) {  // while the export waits for the rest
            barShown = w.LoadPanel->isVisible();
            QTest::mouseClick(w.BtCancelLoad, Qt::LeftButton);
        }
    };
    EXPECT_FALSE(w.Open(kJanuary, QStringLiteral("一月")));
    // The callback is cleared, because it refers to locals of this test.
    w.BetweenParts = {};
    EXPECT_TRUE(barShown);
    // Only the two dialogs from the first half were shown; the cancelled export opened none.
    EXPECT_EQ(dialogs.shown().size(), 2);  // the two above
    EXPECT_EQ(w.Data().recordCount(), 0);
    EXPECT_FALSE(w.Loading());
}

}  // namespace
