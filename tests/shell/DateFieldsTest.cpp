/*
 * Opens every window that has date fields and checks that each QDateEdit in it accepts a date
 * typed in several usual forms. The windows are the new-set window, the business-date dialog, the
 * goods-in bill, the bill finder, the receipt, the deposit window, the query condition and the
 * system log. expectTypedDatesTaken does the checking for each window, and the test only brings
 * each window into a state where its fields are enabled first.
 */
#include "money/FrmFundGet.h"
#include "money/FrmOtherBank.h"
#include "reports/FrmTradeCond.h"
#include "shell/FrmLog.h"
#include "shell/FrmLogin.h"
#include "shell/FrmSetAccount.h"
#include "stock/BillKinds.h"
#include "stock/FrmBillIn.h"
#include "stock/FrmFindBill.h"
#include "tests/shell/AppFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A date typed as the fields show it, or in the other usual forms, lands in its parts.
void expectTypedDatesTaken(QWidget* window, const char* what) {
    // Pairs the text typed into a field with the date the field must hold once it has lost focus.
    struct Form {
        const char* typed;
        QDate date;
    };
    const Form forms[] = {{"2026-11-01", QDate(2026, 11, 1)}, {"2026/11/01", QDate(2026, 11, 1)},
                          {"20261101", QDate(2026, 11, 1)},   {"2026-1-1", QDate(2026, 1, 1)},
                          {"2026.3.9", QDate(2026, 3, 9)},    {"2025-12-31", QDate(2025, 12, 31)}};
    // Focus and key events reach a field only in the active window, so the window is activated
    // before any typing.
    QApplication::setActiveWindow(window->window());
    const QList<QDateEdit*> fields = window->findChildren<QDateEdit*>();
    // Only EXPECT: a window with no date field is reported, and the test still goes on to the
    // remaining windows.
    EXPECT_FALSE(fields.isEmpty()) << what;
    for (QDateEdit* field : fields) {
        ASSERT_TRUE(field->isEnabled()) << what << " " << field->objectName().toStdString();
        for (const Form& f : forms) {
            // The starting date 2024-06-15 differs from every expected date in year, month and
            // day, so any part left over from it shows up as a failure.
            field->setDate(QDate(2024, 6, 15));
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QString::fromLatin1(f.typed));
            // Leaving the field ends the edit, and date() is read only after that.
            field->clearFocus();
            EXPECT_EQ(field->date(), f.date)
                << what << " " << field->objectName().toStdString() << " " << f.typed;
        }
    }
}

class DateFieldsTest : public AppTest {};

TEST_F(DateFieldsTest, EveryKindOfDateFieldTakesADateTypedAsShown) {
    // The new-set window needs a catalog; both of its folders are the test's program folder here.
    AccountSetCatalog catalog(dir.path(), dir.path());
    ASSERT_TRUE(catalog.open());
    TFrmNewAccount newSet(catalog);
    newSet.show();
    expectTypedDatesTaken(&newSet, "新建帐套");

    // The business-date dialog is modal, so its check is queued to run when it appears, and the
    // dialog is then rejected so that ConfirmBusinessDate returns.
    dialogs.onNext([](QDialog* d) {
        expectTypedDatesTaken(d, "业务日期");
        d->reject();
    });
    ConfirmBusinessDate();

    TFrmBillIn bill;
    bill.show();
    // BtAdd comes first because the helper asserts that every date field is enabled.
    bill.BtAdd->click();
    expectTypedDatesTaken(bill.Panel1, "进货单");

    // The finder is built for the bill kind whose master is GoodsIn, and the lookup is
    // dereferenced without a check.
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

}  // namespace
