/*
 * Drives the account report windows through their widgets against a small database: debt summaries
 * and the statements they open, open bills, journals opened from condition dialogs, running
 * accounts, the bank day book and account balances. Each test opens a window by module code
 * through the report registry, or constructs it, and finds it with shown(). It then clicks and
 * types, and checks rows, grid footers, messages and the bills that drill-down opened. Modal
 * dialogs are answered by scripts queued on dialogs before the call that opens them. TearDown
 * closes the query windows left on screen, so a later test's shown() cannot return a stale one.
 */
#include "DebtFixture.h"
#include "ReportOutput.h"

#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/FrmAccountReports.h"
#include "reports/windows/FrmBankDlt.h"
#include "reports/windows/FrmMonthReports.h"
#include "reports/windows/FrmQueryReport.h"
#include "reports/windows/FrmStock.h"
#include "reports/windows/ReportRegistry.h"
#include "stock/windows/FrmBillOut.h"
#include "support/AltKey.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Adds to the debt fixture one employee and one bill of each money kind, all dated 5 to 7 January
// 2026. These are a fee bill with two lines (10 and 500), an income of 12, an expense of 8 and a
// transfer of 100 between two accounts. The fee, income, expense and bank journals read these
// bills.
class AccountWindowsTest : public DebtFixture {
protected:
    void SetUp() override {
        DebtFixture::SetUp();
        // Every bill's clerk is E1, so a journal narrowed to that employee's name lists all of
        // them.
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '李四');"
            "insert into GoodsFare (FundBillNo, Dates, Clerk, AccountNo) values "
            "('FY260105001', '2026-01-05', 'E1', '现金');"
            "insert into DetailFare (FundBillNo, FareId, ItemSum, Brief) values "
            "('FY260105001', '运费', 10, '送货'), ('FY260105001', '房租', 500, '一月');"
            "insert into GoodsInCome (FundBillNo, Dates, Clerk) values "
            "('QS260106001', '2026-01-06', 'E1');"
            "insert into DetailInCome (FundBillNo, FareId, ItemSum) values "
            "('QS260106001', '利息', 12);"
            "insert into GoodsOutCome (FundBillNo, Dates, Clerk) values "
            "('QZ260107001', '2026-01-07', 'E1');"
            "insert into DetailOutCome (FundBillNo, FareId, ItemSum) values "
            "('QZ260107001', '罚款', 8);"
            "insert into GoodsBank (FundBillNo, Dates, Sums, AccountNo1, AccountNo2, Clerk) values "
            "('YH260105001', '2026-01-05', 100, '现金', '工行', 'E1');"));
    }
    void TearDown() override {
        // Report windows are opened as top-level widgets. One still open from an earlier test
        // would have the same module code, and shown() could return it instead of the new one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMDIBaseQuery*>(w))
                w->close();
        DebtFixture::TearDown();
    }
    // The report of a module code on screen.
    template <class T>
    static T* shown(const char* module) {
        // Only visible windows count, so a report hidden by Esc or by closing its owner gives
        // nullptr. If several match, the first in the application's list is returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w);
                t && t->isVisible() && t->ModuleCode() == QString::fromLatin1(module))
                return t;
        return nullptr;
    }
    static int rowOf(data::DataSet& rows, const QString& field, const QString& value) {
        // Linear search over the loaded rows that compares the field's value as text. It gives -1
        // when no row holds the value.
        for (int r = 0; r < rows.recordCount(); ++r)
            if (rows.valueAt(r, field).toString() == value)
                return r;
        return -1;
    }
    static QString footer(TKZFooterGrid* grid, const QString& field) {
        // The field names are compared without case, so a caller may write a field the way the
        // report spells it, for example Itemsum. A missing column gives a marker text instead of a
        // crash, and a failed lookup shows up in the expectation's message.
        const TKZDBGridColumns* cols = grid->columns();
        for (int i = 0; i < cols->count(); ++i)
            if (cols->item(i)->fieldName().compare(field, Qt::CaseInsensitive) == 0)
                return grid->footerText(i);
        return QStringLiteral("(no column)");
    }
    // Typed as an input method would: the whole text in one key event.
    static void typeText(QWidget* w, const QString& text) {
        // Key_unknown with a text sends one event that carries the whole string. QTest::keyClicks
        // sends one event per character, and an edit that reacts to each key would see every
        // partial name.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
    }
    // The menu's opening of the report of a module code.
    void run(const char* module) { reports::openReport(QString::fromLatin1(module), nullptr); }

    // Scripts queued here with onNext answer the modal dialogs in the order they open. pending()
    // counts the ones not yet used.
    ui::ScriptedDialogs dialogs;
};

TEST_F(AccountWindowsTest, ReceivablesSummaryOpensTheStatementWhichOpensItsBills) {
    // The summary opens with the period 1 to 20 January 2026 already read, as the caption checked
    // below shows.
    run("FrmGet");
    TFrmDebtSummary* summary = shown<TFrmDebtSummary>("FrmGet");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("客户应收款汇总"));
    EXPECT_EQ(summary->LbCaption->text(), QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    data::DataSet& rows = summary->Data();
    // 490.00 and 680.00 are the totals over the three rows, summed in the footer.
    ASSERT_EQ(rows.recordCount(), 3);  // C1, C2, C4; C3 has nothing
    EXPECT_EQ(footer(summary->DBGridEh1, QStringLiteral("Thisnotpay")), QStringLiteral("490.00"));
    EXPECT_EQ(footer(summary->DBGridEh1, QStringLiteral("lastnotpay")), QStringLiteral("680.00"));

    // One client by typed name.
    typeText(summary->EditPartner, QStringLiteral("新华书店"));
    // BitBtn1 runs the query with the typed name. Only that client's row is left.
    QTest::mouseClick(summary->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.number(QStringLiteral("Thisnotpay")), 150);
    // Clearing empties both the partner edit and the rows. The following query with no partner
    // brings all three rows back.
    QTest::mouseClick(summary->BtClear, Qt::LeftButton);
    EXPECT_TRUE(summary->EditPartner->text().isEmpty());
    EXPECT_TRUE(rows.isEmpty());
    QTest::mouseClick(summary->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(rows.recordCount(), 3);

    // A row's statement: opening, movements, closing; the closing is the summary's.
    rows.moveTo(rowOf(rows, QStringLiteral("Client"), QStringLiteral("C1")));
    QTest::mouseClick(summary->BtLook, Qt::LeftButton);
    TFrmStatement* statement = shown<TFrmStatement>("FrmGetClientDlt");
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->EditPartner->text(), QStringLiteral("利民商店"));
    // The edit shows the client's name, and its tooltip keeps the id the statement was read for.
    EXPECT_EQ(statement->EditPartner->toolTip(), QStringLiteral("C1"));
    data::DataSet& lines = statement->Data();
    ASSERT_EQ(lines.recordCount(), 8);
    // Row 0 is the opening balance of 600 and row 7 the closing balance of 260. The six rows
    // between are the movements of the period.
    EXPECT_DOUBLE_EQ(lines.valueAt(0, QStringLiteral("Balance")).toDouble(), 600);
    EXPECT_DOUBLE_EQ(lines.valueAt(7, QStringLiteral("Balance")).toDouble(), 260);
    EXPECT_EQ(footer(statement->DBGridEh1, QStringLiteral("GetSum")), QStringLiteral("100.00"));
    EXPECT_EQ(statement->PeriodCaption, QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    // Fixed size so the saved screenshot has the same layout from run to run.
    statement->resize(820, 430);
    SaveShot(statement, QStringLiteral("client-statement"));

    // Sales, returns and receipts open; the refund a return made and the end rows do not.
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.moveTo(r);
        statement->BtLookClick();
    }
    EXPECT_EQ(opened.size(), 5);
    EXPECT_TRUE(opened.contains(QStringLiteral("XS260105001")));
    EXPECT_TRUE(opened.contains(QStringLiteral("XT260111001")));
    EXPECT_FALSE(opened.contains(QStringLiteral("SK260111901")));

    // A title click leaves the running balance in its order.
    statement->TitleClick(statement->DBGridEh1->columnByFieldName(QStringLiteral("Balance")));
    EXPECT_DOUBLE_EQ(lines.valueAt(0, QStringLiteral("Balance")).toDouble(), 600);

    // Printed and exported.
    EXPECT_TRUE(PrintsToPdf(*statement));
    const office::XlsxSheet sheet = ExportedSheet(*statement);
    // Nine sheet rows are the header plus the eight statement lines. Cell (8, 6) is the closing
    // line's balance.
    EXPECT_EQ(sheet.rowCount, 9);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("日期"));
    EXPECT_DOUBLE_EQ(sheet.cell(8, 6).number, 260);
    EXPECT_TRUE(PrintsToPdf(*summary));
    // Four rows are the header plus the three clients.
    EXPECT_EQ(ExportedSheet(*summary).rowCount, 4);

    // Without a partner the statement asks for one; cleared, it is empty.
    QTest::mouseClick(statement->BtClear, Qt::LeftButton);
    EXPECT_TRUE(lines.isEmpty());
    QTest::mouseClick(statement->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请先选择客户!"));

    // Closing the summary closes the statement it opened.
    summary->close();
    EXPECT_EQ(shown<TFrmStatement>("FrmGetClientDlt"), nullptr);
}

// While the summary's rows are read: a row's statement covers the period those rows came from,
// whatever the date fields say by then; 清空条件 stops the read and leaves no rows.
TEST_F(AccountWindowsTest, SummaryCommandsWhileItsRowsAreRead) {
    run("FrmGet");
    TFrmDebtSummary* summary = shown<TFrmDebtSummary>("FrmGet");
    ASSERT_NE(summary, nullptr);
    data::DataSet& rows = summary->Data();
    ASSERT_EQ(rows.recordCount(), 3);
    summary->FirstRows = 1;
    summary->PartMs = 0;
    int held = 0;
    summary->BetweenParts = [&] {
        if (held++)
            return;
        ASSERT_EQ(rows.recordCount(), 1);
        summary->DateFrom->setDate(QDate(2026, 1, 10));
        QTest::mouseClick(summary->BtLook, Qt::LeftButton);
    };
    QTest::mouseClick(summary->BitBtn1, Qt::LeftButton);
    // The hook ran once, and the read went on to all three rows after the statement was opened.
    ASSERT_EQ(held, 1);
    EXPECT_EQ(rows.recordCount(), 3);
    TFrmStatement* statement = shown<TFrmStatement>("FrmGetClientDlt");
    ASSERT_NE(statement, nullptr);
    // The statement keeps 1 January, the start of the period the rows were read for, not the 10
    // January typed during the pause.
    EXPECT_EQ(statement->DateFrom->date(), QDate(2026, 1, 1));
    EXPECT_EQ(statement->PeriodCaption, QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));

    // The second read is stopped at its first pause by the clear button. The hook is then emptied
    // so it cannot act on any later read.
    held = 0;
    summary->BetweenParts = [&] {
        if (!held++)
            QTest::mouseClick(summary->BtClear, Qt::LeftButton);
    };
    QTest::mouseClick(summary->BitBtn1, Qt::LeftButton);
    summary->BetweenParts = {};
    // The read is over: no rows and a caption without dates.
    EXPECT_FALSE(summary->Loading());
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_EQ(summary->LbCaption->text(), QStringLiteral("日期:"));
    // The next query reads them all.
    QTest::mouseClick(summary->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(rows.recordCount(), 3);
}

TEST_F(AccountWindowsTest, PayablesSummaryAndStatement) {
    run("FrmPay");
    TFrmDebtSummary* summary = shown<TFrmDebtSummary>("FrmPay");
    ASSERT_NE(summary, nullptr);
    // One supplier owes 130 in the period.
    ASSERT_EQ(summary->Data().recordCount(), 1);
    EXPECT_DOUBLE_EQ(summary->Data().number(QStringLiteral("Thisnotpay")), 130);
    summary->BtLookClick();
    TFrmStatement* statement = shown<TFrmStatement>("FrmPaySupplierDlt");
    ASSERT_NE(statement, nullptr);
    data::DataSet& lines = statement->Data();
    // Row 4 is JT, the last movement. Its running balance of 130 equals the summary's Thisnotpay,
    // and the closing row follows it.
    ASSERT_EQ(lines.recordCount(), 6);  // opening 100, JH, FK, FK, JT, closing
    EXPECT_DOUBLE_EQ(lines.valueAt(4, QStringLiteral("Balance")).toDouble(), 130);
    lines.moveTo(rowOf(lines, QStringLiteral("FundBillNo"), QStringLiteral("JT260113001")));
    // The double-click on the grid's viewport comes before the explicit BtLookClick. The check is
    // only that the return bill JT260113001 is among the opened bills.
    QTest::mouseDClick(statement->DBGridEh1->viewport(), Qt::LeftButton);
    statement->BtLookClick();
    EXPECT_TRUE(opened.contains(QStringLiteral("JT260113001")));
    // Esc in the partner edit closes the summary.
    QTest::keyClick(summary->EditPartner, Qt::Key_Escape);
    EXPECT_FALSE(summary->isVisible());
}

TEST_F(AccountWindowsTest, OpenBillsByRadioPartnerAndCategory) {
    run("FrmGetNot");
    TFrmOpenBills* w = shown<TFrmOpenBills>("FrmGetNot");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户应收款(对单)"));
    // Radio1 is the default choice. Focus is in the partner edit, unless the application has no
    // focus widget at all because no window is active.
    EXPECT_TRUE(w->Radio1->isChecked());
    EXPECT_TRUE(w->EditPartner->hasFocus() || !QApplication::focusWidget());
    data::DataSet& rows = w->Data();
    // This month by due date: the January sale only.
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.text(QStringLiteral("BillNo")), QStringLiteral("XS260105001"));

    // New dates apply on a radio click; the opening debts and the December sale are owed.
    w->DateFrom->setDate(QDate(2025, 12, 1));
    QTest::mouseClick(w->Radio2, Qt::LeftButton);
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(footer(w->DBGridEh1, QStringLiteral("NotPaySum")), QStringLiteral("530.00"));

    // A typed partner, then 查询.
    w->EditPartner->setFocus();
    typeText(w->EditPartner, QStringLiteral("利民商店"));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    // With 利民商店 typed, two of the three rows are left. Radio3 leaves one row, whose NotPaySum is
    // 0.
    ASSERT_EQ(rows.recordCount(), 2);
    SaveShot(w, QStringLiteral("open-bills"));
    QTest::mouseClick(w->Radio3, Qt::LeftButton);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.number(QStringLiteral("NotPaySum")), 0);

    // The opening row opens nothing; a bill opens.
    QTest::mouseClick(w->Radio2, Qt::LeftButton);
    // Only the December sale opens. The opening-debt row adds nothing, so opened holds exactly one
    // number.
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        QTest::mouseClick(w->BtLook, Qt::LeftButton);
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("XS251215001")});

    // Entering the category edit empties the partner.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(w->EditSort, &focusIn);
    EXPECT_TRUE(w->EditPartner->text().isEmpty());
    EXPECT_TRUE(PrintsToPdf(*w));
    // The sheet holds one header row plus each row left on screen.
    EXPECT_EQ(ExportedSheet(*w).rowCount, 1 + rows.recordCount());
}

// Here the journal is a modal dialog: run() returns only after the second script rejects it, so
// what it shows is copied into locals while it is open. The first script answers the condition
// dialog with 利民商店. The second reads the journal, checks that it has no drill-down button, and
// runs 查询 again through a third script that confirms the condition dialog as proposed. After that
// second query PeriodCaption is empty and there are six rows.
TEST_F(AccountWindowsTest, ReceiptJournalIsModalAndPrintsItsPeriodOnce) {
    int shownRows = -1;
    QString caption;
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmGetCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->DateFrom->date(), QDate(2026, 1, 1));
        typeText(c->EditPartner, QStringLiteral("利民商店"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    dialogs.onNext([&](QDialog* d) {
        auto* j = dynamic_cast<TFrmQueryReport*>(d);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->ModuleCode(), QStringLiteral("FrmGetDlt"));
        shownRows = j->Data().recordCount();
        caption = j->LbCaption->text();
        EXPECT_EQ(footer(j->DBGridEh1, QStringLiteral("PaySum")), QStringLiteral("470.00"));
        EXPECT_EQ(j->findChild<QToolButton*>(QStringLiteral("BtLook")), nullptr);
        // 查询 again: the period line is gone.
        dialogs.onNext([](QDialog* c) {
            QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("BtConfirm")),
                              Qt::LeftButton);
        });
        j->Find();
        EXPECT_TRUE(j->PeriodCaption.isEmpty());
        EXPECT_EQ(j->Data().recordCount(), 6);
        j->reject();
    });
    run("FrmGetDlt");
    // Settled 150, advance 250, applied 60, offset 40, refund -30.
    EXPECT_EQ(shownRows, 5);
    EXPECT_EQ(caption, QStringLiteral("日期: 从2026-01-01 到 2026-01-20"));
    // All three queued scripts were used, including the one for the second condition dialog.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(AccountWindowsTest, FeeIncomeAndBankJournalsFromTheirConditions) {
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmFareCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        // E1's name, so both fee lines of SetUp come: 10 + 500 gives the 510.00 footer.
        typeText(c->EditOperationer, QStringLiteral("李四"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    run("FrmFareDlt");
    TFrmQueryReport* fare = shown<TFrmQueryReport>("FrmFareDlt");
    ASSERT_NE(fare, nullptr);
    ASSERT_EQ(fare->Data().recordCount(), 2);
    EXPECT_EQ(footer(fare->DBGridEh1, QStringLiteral("ItemSum")), QStringLiteral("510.00"));
    QTest::mouseClick(fare->BtLook, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("FY260105001")});
    EXPECT_TRUE(PrintsToPdf(*fare));
    // Three sheet rows are the header plus the two fee lines.
    EXPECT_EQ(ExportedSheet(*fare).rowCount, 3);

    // Income and expense side by side; the period is the calendar month, so widen it.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmInComeCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->DateTo->date(), QDate::currentDate());
        c->DateFrom->setDate(QDate(2026, 1, 1));
        c->DateTo->setDate(QDate(2026, 1, 31));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    run("FrmInComeDlt");
    TFrmQueryReport* income = shown<TFrmQueryReport>("FrmInComeDlt");
    ASSERT_NE(income, nullptr);
    ASSERT_EQ(income->Data().recordCount(), 2);
    // One row per bill: income 12 in Itemsum and expense 8 in Itemsumz, each totalled in its own
    // footer.
    EXPECT_EQ(footer(income->DBGridEh1, QStringLiteral("Itemsum")), QStringLiteral("12.00"));
    EXPECT_EQ(footer(income->DBGridEh1, QStringLiteral("Itemsumz")), QStringLiteral("8.00"));
    // Emptied so the check below sees only the two bills opened from this journal, in row order.
    opened.clear();
    for (int r = 0; r < 2; ++r) {
        income->Data().moveTo(r);
        income->BtLookClick();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("QS260106001"), QStringLiteral("QZ260107001")}));

    // The bank journal: from one account to the other; no drill-down.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmBankCond*>(d);
        ASSERT_NE(c, nullptr);
        // Transfer from the first account to the second, as stored in SetUp's bank bill of 100.
        typeText(c->EditAccountNo1, QStringLiteral("现金"));
        typeText(c->EditAccountNo2, QStringLiteral("工行"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    run("FrmOtherBankDlt");
    TFrmQueryReport* bank = shown<TFrmQueryReport>("FrmOtherBankDlt");
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->Data().recordCount(), 1);
    EXPECT_EQ(footer(bank->DBGridEh1, QStringLiteral("Sums")), QStringLiteral("100.00"));
    EXPECT_EQ(bank->findChild<QToolButton*>(QStringLiteral("BtLook")), nullptr);
    // A cancelled 查询 keeps the rows.
    bank->Find();
    EXPECT_EQ(bank->Data().recordCount(), 1);
}

TEST_F(AccountWindowsTest, RunningAccountsListEveryDocumentAndOpenIt) {
    dialogs.onNext([](QDialog* d) {
        // The condition dialog is confirmed with its proposed values, whatever class it is.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtConfirm")), Qt::LeftButton);
    });
    run("FrmClientAcct");
    TFrmQueryReport* w = shown<TFrmQueryReport>("FrmClientAcct");
    ASSERT_NE(w, nullptr);
    data::DataSet& rows = w->Data();
    // January: 2 sales, 2 returns, 6 receipts of every kind.
    ASSERT_EQ(rows.recordCount(), 10);
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        QTest::mouseClick(w->BtLook, Qt::LeftButton);
    }
    EXPECT_EQ(opened.size(), 10);

    // 查询 with a client and a bill number with blanks round it.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmOutBillCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        // keyClicks types the blanks too. Getting one row back shows that the number is matched
        // without them.
        QTest::keyClicks(c->EditBillNo, QStringLiteral(" XT260111001 "));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    w->Find();
    ASSERT_EQ(rows.recordCount(), 1);

    // The supplier's: typed name; a day's rows by operation, descending, after 查询.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmInBillCondDlt*>(d);
        ASSERT_NE(c, nullptr);
        typeText(c->EditClient, QStringLiteral("华东五金"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    run("FrmSupplierAcct");
    TFrmQueryReport* s = shown<TFrmQueryReport>("FrmSupplierAcct");
    ASSERT_NE(s, nullptr);
    // Five rows for the supplier, and the exported sheet has those rows plus the header.
    EXPECT_EQ(s->Data().recordCount(), 5);
    EXPECT_TRUE(PrintsToPdf(*s));
    EXPECT_EQ(ExportedSheet(*s).rowCount, 6);
}

TEST_F(AccountWindowsTest, ReportsOpenInTheirConditionsAndEnterThereRunsTheQuery) {
    // Where each window opens: never on a tool button, which the next Enter would press.
    const auto focusAtOpening = [](TMDIBaseQuery& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    };
    {
        // Each window lives in its own block and is destroyed at its end, before the next one is
        // checked.
        TFrmStockCang w;
        EXPECT_EQ(focusAtOpening(w), QStringLiteral("DBGridEh1"));
    }
    {
        TFrmMonGainStat1 w;
        EXPECT_EQ(focusAtOpening(w), QStringLiteral("DateFrom"));
    }
    {
        TFrmMonAcctStat1 w;
        EXPECT_EQ(focusAtOpening(w), QStringLiteral("DateFrom"));
    }
    TFrmBankDlt w;
    EXPECT_EQ(focusAtOpening(w), QStringLiteral("DateFrom"));
    // Enter goes from field to field; in the last, the account, it runs the query.
    QTest::keyClick(w.DateFrom, Qt::Key_Return);
    EXPECT_TRUE(w.DateTo->hasFocus());
    QTest::keyClick(w.DateTo, Qt::Key_Return);
    ASSERT_TRUE(w.EditAccount->hasFocus());
    EXPECT_EQ(w.Data().recordCount(), 0);
    w.EditAccount->setText(QStringLiteral("现金"));
    QTest::keyClick(w.EditAccount, Qt::Key_Return);
    // No message is raised, rows are read, and the window stays open: Enter in the last field runs
    // the query without pressing a button that would close it.
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_GT(w.Data().recordCount(), 0);
    EXPECT_TRUE(w.isVisible());
    SaveShot(&w, QStringLiteral("bank-day-book-by-enter"));
}

// A sale received at once by 全收 shows in the day book as every receipt does: the sale's number
// as its source document, the client in 【】, and the brief whole in its column.
TEST_F(AccountWindowsTest, ASaleReceivedAtOnceShowsInTheDayBookLikeEveryReceipt) {
    // Stock of G1 in K1 so that the sale below can be saved.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    conn().execScript(
        QStringLiteral("insert into Client (Id, Name, FirstDate) values ('C9', '零售客户', "
                       "'2025-12-01');"));
    TFrmBillOut sale;
    sale.show();
    QApplication::setActiveWindow(&sale);
    // Alt+A starts a new bill in the Add state.
    pressAltKey(&sale, Qt::Key_A);
    ASSERT_EQ(sale.BillState(), bill::State::Add);
    for (const auto& [field, text] :
         {std::pair<QLineEdit*, const char*>{sale.EditPartner, "C9"}, {sale.EditStorage, "K1"}}) {
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Enter walks through the remaining header fields to the line grid. There are at most 12
    // presses, so a focus chain that never reaches the grid fails the assertion instead of
    // looping.
    for (int i = 0; i < 12 && !sale.DBGrid1->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(sale.DBGrid1->hasFocus());
    // Before the first key the in-place editor may not be open, so the keys go to the grid, which
    // opens it. Enter is then sent to the editor to confirm each cell. After G1, the 2 and 5 typed
    // make the bill 10.00.
    for (const char* typed : {"G1", "2", "5"}) {
        QTest::keyClicks(sale.DBGrid1->editorShown()
                             ? static_cast<QWidget*>(sale.DBGrid1->inplaceEditor())
                             : sale.DBGrid1,
                         QString::fromLatin1(typed));
        QTest::keyClick(sale.DBGrid1->inplaceEditor(), Qt::Key_Return);
    }
    // 全收 sets the received amount to the bill total, 10.00. A cash account is still needed before
    // saving.
    pressAltKey(&sale, Qt::Key_K);  // 全收
    EXPECT_EQ(sale.EditPay->text(), QStringLiteral("10.00"));
    sale.EditAccount->setFocus();
    typeText(sale.EditAccount, QStringLiteral("现金"));
    // Alt+S saves. Without messages the bill returns to Browse, and the sale row then holds the
    // number of the receipt created with it.
    pressAltKey(&sale, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(sale.BillState(), bill::State::Browse);
    const QString saleNo = sale.EditNo->text();
    const QString receipt =
        conn()
            .scalar(QStringLiteral("select FundBillNo from GoodsOut where BillNo = ?"), {saleNo})
            .toString();
    ASSERT_FALSE(receipt.isEmpty());

    TFrmBankDlt book;
    book.show();
    QApplication::setActiveWindow(&book);
    QApplication::processEvents();
    // Enter through both dates to the account field, the same path as in the previous test.
    QTest::keyClick(book.DateFrom, Qt::Key_Return);
    QTest::keyClick(book.DateTo, Qt::Key_Return);
    ASSERT_TRUE(book.EditAccount->hasFocus());
    typeText(book.EditAccount, QStringLiteral("现金"));
    QTest::keyClick(book.EditAccount, Qt::Key_Return);
    const int row = rowOf(book.Data(), QStringLiteral("FundBillNo"), receipt);
    ASSERT_GE(row, 0);
    EXPECT_EQ(book.Data().valueAt(row, QStringLiteral("OriginalNo")).toString(), saleNo);
    const QString brief = book.Data().valueAt(row, QStringLiteral("Brief")).toString();
    // The brief names the client inside 【】 and ends with the receipt's own number. OriginalNo
    // points back to the sale.
    EXPECT_EQ(brief, QStringLiteral("从【零售客户】收款 单号:") + receipt);
    const TKZColumn* column = book.DBGridEh1->columnByFieldName(QStringLiteral("Brief"));
    ASSERT_NE(column, nullptr);
    // The column must be wider than the brief's pixel width in its own font, so the text shows
    // whole.
    EXPECT_GT(column->width(), QFontMetrics(column->font()).horizontalAdvance(brief));
    SaveShot(&book, QStringLiteral("bank-day-book-sale-received"));
}

TEST_F(AccountWindowsTest, BalancesOpenTheDayBookAndAdjustABalance) {
    run("FrmOtherAccount");
    TFrmOtherAccount* w = shown<TFrmOtherAccount>("FrmOtherAccount");
    ASSERT_NE(w, nullptr);
    data::DataSet& rows = w->Data();
    // Two accounts. The cash row's balance is 1370 before any adjustment.
    ASSERT_EQ(rows.recordCount(), 2);
    rows.moveTo(rowOf(rows, QStringLiteral("Id"), QStringLiteral("现金")));
    const double cash = rows.number(QStringLiteral("BalanceSum"));
    EXPECT_DOUBLE_EQ(cash, 1370);

    // BtLook opens the day book for the current account, from 1 January. Its last running balance
    // equals the balance shown here.
    QTest::mouseClick(w->BtLook, Qt::LeftButton);
    TFrmBankDlt* book = shown<TFrmBankDlt>("frmBankDlt");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->EditAccount->text(), QStringLiteral("现金"));
    EXPECT_EQ(book->DateFrom->date(), QDate(2026, 1, 1));
    const int last = book->Data().recordCount() - 1;
    EXPECT_DOUBLE_EQ(book->Data().valueAt(last, QStringLiteral("Balance")).toDouble(), cash);

    // The same balance is refused and the dialog stays; a new one is saved.
    dialogs.onNext([](QDialog* d) {
        auto* e = dynamic_cast<TFrmQryAccountEdit*>(d);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("余额调整"));
        EXPECT_TRUE(e->EditSum->isReadOnly());
        QTest::mouseClick(e->BtSave, Qt::LeftButton);
        EXPECT_NE(e->result(), QDialog::Accepted);
        e->EditNewSum->setFocus();
        e->EditNewSum->selectAll();
        QTest::keyClicks(e->EditNewSum, QStringLiteral("1400"));
        QTest::mouseClick(e->BtSave, Qt::LeftButton);
    });
    QTest::mouseClick(w->BtAdjust, Qt::LeftButton);
    EXPECT_TRUE(m_messages.texts().contains(QStringLiteral("帐户余额和调整后的余额不能相等!")));
    rows.moveTo(rowOf(rows, QStringLiteral("Id"), QStringLiteral("现金")));
    EXPECT_DOUBLE_EQ(rows.number(QStringLiteral("BalanceSum")), 1400);
    // The adjustment is stored as the difference: 1400 − 1370 = 30.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select GetSum from FundGetPayDlt where Optype = "
                                           "'余额调整'")),
                     30);
    // Total of both accounts after the adjustment.
    EXPECT_EQ(footer(w->DBGridEh1, QStringLiteral("BalanceSum")), QStringLiteral("6300.00"));
    SaveShot(w, QStringLiteral("account-balances"));

    // In a closed month: refused, nothing written.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    dialogs.onNext([](QDialog* d) {
        auto* e = dynamic_cast<TFrmQryAccountEdit*>(d);
        e->EditNewSum->setText(QStringLiteral("1"));
        QTest::mouseClick(e->BtSave, Qt::LeftButton);
        EXPECT_NE(e->result(), QDialog::Accepted);
        QTest::mouseClick(e->BtCancel, Qt::LeftButton);
    });
    QTest::mouseClick(w->BtAdjust, Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("此月数据已经月结,请将录单日期修改正确!"));
    // Still one row: the refused save wrote nothing.
    EXPECT_EQ(count(QStringLiteral("DltAccount")), 1);
    EXPECT_TRUE(PrintsToPdf(*w));
    // Three sheet rows are the header plus the two accounts.
    EXPECT_EQ(ExportedSheet(*w).rowCount, 3);
}

}  // namespace
