/*
 * Tests that date fields across the program's windows accept typed dates, refuse an impossible
 * one, and take input after Tab or a click. expectTypedDatesTaken activates a window, finds every
 * QDateEdit under the widget it is given, and for each field types each sample form after
 * resetting the date, then checks the result once focus has left. The fixture's dir, dialogs and
 * messages carry state between steps: dialogs answers the next dialog and messages gathers what
 * was shown.
 */
#include "money/windows/FrmFundGet.h"
#include "money/windows/FrmOtherBank.h"
#include "platform/text/DateText.h"
#include "reports/windows/FrmTradeCond.h"
#include "shell/windows/FrmLog.h"
#include "shell/windows/FrmLogin.h"
#include "shell/windows/FrmSetAccount.h"
#include "stock/BillKinds.h"
#include "stock/windows/FrmBillIn.h"
#include "stock/windows/FrmFindBill.h"
#include "tests/shell/windows/AppFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A date typed as the fields show it, or in the other usual forms, lands in its parts.
void expectTypedDatesTaken(QWidget* window, const char* what) {
    // One way of writing a date, with the date it must produce. For example, "2026-1-1" has no
    // leading zeros and must give 1 January 2026.
    struct Form {
        const char* typed;
        QDate date;
    };
    const Form forms[] = {{"2026-11-01", QDate(2026, 11, 1)}, {"2026/11/01", QDate(2026, 11, 1)},
                          {"20261101", QDate(2026, 11, 1)},   {"2026-1-1", QDate(2026, 1, 1)},
                          {"2026.3.9", QDate(2026, 3, 9)},    {"2025-12-31", QDate(2025, 12, 31)}};
    // Keyboard focus only reaches a widget in the active window, so the top window is activated
    // first.
    QApplication::setActiveWindow(window->window());
    const QList<QDateEdit*> fields = window->findChildren<QDateEdit*>();
    // EXPECT rather than ASSERT. An empty list is reported, and then the loop simply does nothing.
    EXPECT_FALSE(fields.isEmpty()) << what;
    for (QDateEdit* field : fields) {
        // A disabled field cannot be typed into, so this helper stops there.
        ASSERT_TRUE(field->isEnabled()) << what << " " << field->objectName().toStdString();
        for (const Form& f : forms) {
            // 15 June 2024 is not among the expected dates. A field that ignored the typing
            // therefore fails the check.
            field->setDate(QDate(2024, 6, 15));
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QString::fromLatin1(f.typed));
            field->clearFocus();
            EXPECT_EQ(field->date(), f.date)
                << what << " " << field->objectName().toStdString() << " " << f.typed;
        }
    }
}

class DateFieldsTest : public AppTest {};

TEST_F(DateFieldsTest, EveryKindOfDateFieldTakesADateTypedAsShown) {
    AccountSetCatalog catalog(dir.path(), dir.path());
    ASSERT_TRUE(catalog.open());
    TFrmNewAccount newSet(catalog);
    newSet.show();
    expectTypedDatesTaken(&newSet, "新建帐套");

    // The handler runs on the next dialog that opens. It checks that dialog's fields, then rejects
    // it so ConfirmBusinessDate returns.
    dialogs.onNext([](QDialog* d) {
        expectTypedDatesTaken(d, "业务日期");
        d->reject();
    });
    ConfirmBusinessDate();

    TFrmBillIn bill;
    bill.show();
    // Adding a bill comes first, because the helper requires every date field it finds to be
    // enabled.
    bill.BtAdd->click();
    // Only Panel1 is searched, so other date fields in the window are not checked here.
    expectTypedDatesTaken(bill.Panel1, "进货单");

    TFrmFindBill finder(*stock::billKindByMaster(QStringLiteral("GoodsIn")));
    finder.show();
    expectTypedDatesTaken(&finder, "单据查询");

    TFrmFundGet receipt;
    receipt.show();
    receipt.BtAdd->click();
    expectTypedDatesTaken(receipt.Panel1, "收款单");

    TFrmOtherBank bank;
    bank.show();
    bank.BtAdd->click();
    expectTypedDatesTaken(&bank, "存取款");

    TFrmOutCondDlt condition;
    condition.show();
    expectTypedDatesTaken(&condition, "查询条件");

    TFrmLog log;
    log.show();
    expectTypedDatesTaken(&log, "系统日志");
}

// A date no calendar has, typed in a bill: said at the digit no date takes, the field keeps the
// focus and takes the date typed again.
TEST_F(DateFieldsTest, AnImpossibleDateTypedInABillIsRefusedAndTypedAgain) {
    TFrmBillIn bill;
    bill.show();
    QApplication::setActiveWindow(&bill);
    bill.BtAdd->click();
    QDateEdit* date = bill.DateTime;
    date->setFocus(Qt::TabFocusReason);
    messages.clear();
    // With "202713", month 13 exists in no calendar, so the message is expected at the digit 3.
    QTest::keyClicks(date, QStringLiteral("202713"));
    // Exactly one message is expected, not one per key.
    EXPECT_EQ(messages.texts(), QStringList{text::badDateMessage()});
    EXPECT_TRUE(date->hasFocus());
    // The field kept the focus, so the new digits go straight into it.
    QTest::keyClicks(date, QStringLiteral("20270315"));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2027, 3, 15));
    // The list is unchanged, which shows the valid date added no second message.
    EXPECT_EQ(messages.texts(), QStringList{text::badDateMessage()});
}

// The owner's keys: Tab from one date of 操作日志 to the next, a click into the condition of
// 单据查询.
TEST_F(DateFieldsTest, ADateTypedAfterTabOrAClickLandsWhole) {
    TFrmLog log;
    log.show();
    QApplication::setActiveWindow(&log);
    log.Date1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(log.Date1, QStringLiteral("20261101"));
    QTest::keyClick(log.Date1, Qt::Key_Tab);
    ASSERT_TRUE(log.Date2->hasFocus());
    QTest::keyClicks(log.Date2, QStringLiteral("20261201"));
    QTest::keyClick(log.Date2, Qt::Key_Tab);
    EXPECT_EQ(log.Date1->date(), QDate(2026, 11, 1));
    EXPECT_EQ(log.Date2->date(), QDate(2026, 12, 1));

    TFrmFindBill finder(*stock::billKindByMaster(QStringLiteral("GoodsIn")));
    finder.show();
    QApplication::setActiveWindow(&finder);
    for (QDateEdit* field : {finder.Date1, finder.Date2}) {
        QLineEdit* line = field->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // The click lands near the right end of the text, away from the year.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 4, line->height() / 2));
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        QTest::keyClicks(field, QStringLiteral("20261129"));
        // Up steps the section under the cursor, here the day: 29 becomes 30. This shows the typed
        // date landed whole, with the cursor in its last section.
        QTest::keyClick(field, Qt::Key_Up);  // the day
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(field->date(), QDate(2026, 11, 30)) << field->objectName().toStdString();
    }
}

}  // namespace
