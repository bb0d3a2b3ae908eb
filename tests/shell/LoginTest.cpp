/*
 * Tests password checking, the login dialog, the business-date dialog with its start-month limit,
 * the Enter key's path through both dialogs, and the screen lock. SetUp adds user 001 with a
 * hashed password and user 002 with a null one to the system database. Dialog behaviour is
 * scripted with dialogs.onNext, whose callback runs when the next dialog is shown. Shown texts are
 * read back from messages.
 */
#include "platform/text/PasswordHash.h"
#include "shell/FrmLogin.h"
#include "shell/LoginLogic.h"
#include "tests/shell/AppFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LoginTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The ? is bound to the hash of Secret, so the tests compare stored passwords through
        // verifyPassword, never as text.
        sys().exec(QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                                  "values ('001', '张三', '操作员', ?), "
                                  "('002', '李四', '操作员', null)"),
                   {text::hashPassword(QStringLiteral("Secret"))});
    }
};

TEST_F(LoginTest, PasswordsMatchExactly) {
    struct Case {
        const char* code;
        const char* password;
        bool ok;
    };
    // Letter case of a password counts, but blanks around a typed one do not. Admin has an empty
    // password, and its code matches as admin too. 002's null password counts as empty. The
    // unknown code 999 fails even with an empty password.
    const Case cases[] = {
        {"001", "Secret", true},  {"001", " Secret ", true},  // typed blanks are trimmed
        {"001", "secret", false}, {"001", "", false},        {"Admin", "", true},
        {"Admin", "x", false},    {"002", "", true},  // a null password is none
        {"admin", "", true},      {"999", "", false},
    };
    for (const Case& c : cases) {
        const auto u =
            login::CheckPassword(sys(), QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        // Only whether a user came back is compared here; the returned name is checked once,
        // below.
        EXPECT_EQ(u.has_value(), c.ok) << c.code << " / " << c.password;
    }
    EXPECT_EQ(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Secret"))->name,
              QStringLiteral("张三"));
}

TEST_F(LoginTest, DialogSetsTheUserOrRefuses) {
    dialogs.onNext([](QDialog* d) {
        auto* cmb = child<QComboBox>(d, "CmbId");
        // Three codes: the two users added in SetUp plus Admin.
        EXPECT_EQ(cmb->count(), 3);
        cmb->setCurrentText(QStringLiteral("001"));
        // Choosing a code fills the user's name into EditName.
        EXPECT_EQ(child<QLineEdit>(d, "EditName")->text(), QStringLiteral("张三"));
        child<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("wrong"));
        child<QPushButton>(d, "BitBtn1")->click();
        // A wrong password keeps the dialog open, and its one message is checked after LoginUser
        // returns.
        EXPECT_TRUE(d->isVisible());
        child<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("Secret"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // Cleared so that UseCode afterwards can only come from this login.
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("输入错误，请重新输入!")});
    EXPECT_EQ(Login().UseCode, QStringLiteral("001"));
    EXPECT_EQ(Login().UseName, QStringLiteral("张三"));
    // UserPassword holds the hash, not the typed text.
    EXPECT_TRUE(text::verifyPassword(Login().UserPassword, QStringLiteral("Secret")));

    // Leaving the dialog logs nobody in.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BitBtn2")->click(); });
    // Pressing BitBtn2 returns an empty code.
    EXPECT_TRUE(LoginUser().isEmpty());
    EXPECT_TRUE(LoginUser().isEmpty());  // closed without a script
}

TEST_F(LoginTest, BusinessDateMayNotLieBeforeTheStartMonth) {
    // The start date is 2026-03-20 but the limit is its month: 2026-03-01 passes and 2026-02-28
    // does not, as the cases below show.
    sys().exec(QStringLiteral("insert into AcctInfo (AcctName, StartDate) values (?, ?)"),
               {Login().AcctName, QStringLiteral("2026-03-20")});
    struct Case {
        QDate date;
        bool ok;
    };
    for (const Case& c : {Case{QDate(2026, 3, 1), true}, Case{QDate(2026, 2, 28), false},
                          Case{QDate(2027, 1, 1), true}, Case{QDate(2025, 12, 31), false}})
        EXPECT_EQ(login::BusinessDateAllowed(sys(), c.date), c.ok)
            << c.date.toString().toStdString();

    // The dialog keeps refusing, also when left with Esc, until the date is in the books.
    dialogs.onNext([](QDialog* d) {
        auto* date = child<QDateEdit>(d, "DTPDate");
        // The dialog opens on today's date.
        EXPECT_EQ(date->date(), QDate::currentDate());
        date->setDate(QDate(2026, 1, 5));
        // January lies before the start month: BitBtn1 is refused with a message, and the reject
        // right after is refused with a second one, so the dialog stays open.
        child<QPushButton>(d, "BitBtn1")->click();
        d->reject();
        EXPECT_TRUE(d->isVisible());
        date->setDate(QDate(2026, 3, 2));
        // With a March date the reject closes the dialog and keeps that date, as SysDate shows.
        d->reject();
    });
    ConfirmBusinessDate();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("业务日期不能小于开帐日期!"),
                                             QStringLiteral("业务日期不能小于开帐日期!")}));
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 2));
}

TEST_F(LoginTest, OneEnterLogsInAndOneConfirmsTheDate) {
    sys().exec(QStringLiteral("insert into AcctInfo (AcctName, StartDate) values (?, ?)"),
               {Login().AcctName, QStringLiteral("2026-01-01")});
    dialogs.onNext([](QDialog* d) {
        QApplication::setActiveWindow(d);
        child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("001"));
        auto* password = child<QLineEdit>(d, "EditPassword");
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("Secret"));
        // A single Return in the password field checks the password and closes the dialog.
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));

    dialogs.onNext([](QDialog* d) {
        QApplication::setActiveWindow(d);
        // Room for the whole title beside the frame's buttons.
        EXPECT_GE(d->width(), 280);
        auto* date = child<QDateEdit>(d, "DTPDate");
        date->setDate(QDate(2026, 3, 9));
        date->setFocus();
        // Return in the date field confirms the date without any message, as the empty message
        // list below shows.
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    ConfirmBusinessDate();
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 9));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// From 用户编码 Enter goes to the password, past the read-only 用户名称: what is typed then logs
// in.
TEST_F(LoginTest, EnterFromTheUserCodeGoesToThePassword) {
    dialogs.onNext([](QDialog* d) {
        QApplication::setActiveWindow(d);
        auto* code = child<QComboBox>(d, "CmbId");
        code->setFocus();
        code->setCurrentText(QStringLiteral("001"));
        // Keys go to whatever holds focus, since focus moves from the code box to the password
        // field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(child<QLineEdit>(d, "EditPassword")->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));
}

TEST_F(LoginTest, ScreenLockOpensOnlyWithTheUsersPassword) {
    // The lock's label and its check use the name and hash set here.
    Login().UseName = QStringLiteral("张三");
    Login().UserPassword = text::hashPassword(QStringLiteral("Secret"));
    TFrmKeyPassword lock;
    lock.show();
    EXPECT_EQ(lock.Label2->text(), QStringLiteral("本系统只能由张三或管理员解除锁定。"));
    lock.EditPass->setText(QStringLiteral("secret"));
    lock.BtOK->click();
    // A wrong-case password is refused: the field is emptied and the lock stays shown.
    EXPECT_EQ(messages.lastText(), QStringLiteral("密码不对，请重新输入！"));
    EXPECT_TRUE(lock.EditPass->text().isEmpty());
    EXPECT_TRUE(lock.isVisible());
    lock.close();
    EXPECT_TRUE(lock.isVisible());  // the close box does not lift it
    lock.EditPass->setText(QStringLiteral("Secret"));
    lock.BtOK->click();
    EXPECT_EQ(lock.result(), QDialog::Accepted);

    bool ended = false;
    // SetProgramExit is swapped for a flag so that BtExit does not end the test run, then reset to
    // a no-op.
    SetProgramExit([&] { ended = true; });
    TFrmKeyPassword second;
    second.show();
    second.BtExit->click();
    EXPECT_TRUE(ended);
    SetProgramExit([] {});
}

}  // namespace
