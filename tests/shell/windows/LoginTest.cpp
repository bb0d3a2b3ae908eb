#include "platform/db/FileCheck.h"
#include "platform/text/PasswordHash.h"
#include "shell/AccountSets.h"
#include "shell/LoginLogic.h"
#include "shell/LoginRecord.h"
#include "shell/PasswordGuard.h"
#include "shell/UserAdmin.h"
#include "shell/windows/FrmLogin.h"
#include "tests/shell/windows/AppFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class LoginTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        sys().exec(QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                                  "values ('001', '张三', '操作员', ?), "
                                  "('002', '李四', '操作员', null)"),
                   {text::hashPassword(QStringLiteral("Secret"))});
    }
    void TearDown() override {
        SetPcLoginRecord(LoginRecord());
        login::SetPasswordClock({});
        login::UsePasswordWatch(nullptr);
        AppTest::TearDown();
    }
    // A record of this PC in the test's folder; the password checks on a clock the test moves,
    // which times the waits too.
    void useRecord() {
        SetPcLoginRecord(LoginRecord(dir.file(QStringLiteral("LoginRecord.ini"))));
        login::SetPasswordClock([this] { return now; });
        login::UsePasswordWatch(&watch);
    }
    int wrongTries(const QString& where) {
        return count(sys(),
                     QStringLiteral("select count(*) from SystemLog where Type = '密码错误' and "
                                    "UseCode = ? and ModuleCode = ?"),
                     {QStringLiteral("张三"), where});
    }
    // Logs in through the dialog with the code and password; then queues what follows it.
    QString logIn(const QString& code, const QString& password,
                  const std::function<void()>& then = {}) {
        dialogs.onNext([&](QDialog* d) {
            child<QComboBox>(d, "CmbId")->setCurrentText(code);
            child<QLineEdit>(d, "EditPassword")->setText(password);
            child<QPushButton>(d, "BitBtn1")->click();
            if (d->isVisible())
                d->reject();
        });
        if (then)
            then();
        return LoginUser();
    }
    QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(9, 0), Qt::UTC);
    login::PasswordWatch watch{[this] { return now.toMSecsSinceEpoch(); }};
    // 001 picked in 用户编码 by keys (Admin is the first code).
    static void pickSecondUser(QComboBox* code) {
        QTest::keyClick(code, Qt::Key_Down);
        QTest::keyClick(code, Qt::Key_Down);
        ASSERT_EQ(code->currentText(), QStringLiteral("001"));
    }
};

// The count of wrong passwords is the set's, per user: the user at a PC can neither delete it
// nor escape it by another path to the set; each wrong try leaves a log row.
TEST_F(LoginTest, WrongPasswordsMakeTheNextTryWaitLongerAndLonger) {
    useRecord();
    const QString user = QStringLiteral("001");
    struct Step {
        int failures;  // in a row after this one
        int wait;      // seconds before the next try
    };
    for (const Step& s : {Step{1, 0}, Step{2, 0}, Step{3, 2}, Step{4, 4}, Step{5, 8}}) {
        const login::PasswordTry t =
            login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
        EXPECT_FALSE(t.user);
        EXPECT_EQ(login::WaitSeconds(sys(), user), s.wait) << s.failures;
        EXPECT_EQ(login::DelayAfter(s.failures), s.wait);
        // A wrong try in the wait is not even checked, and not counted.
        if (s.wait > 0) {
            const login::PasswordTry held =
                login::TryPassword(sys(), user, QStringLiteral("Secret"), QStringLiteral("登录"));
            EXPECT_FALSE(held.user);
            EXPECT_EQ(held.waitSeconds, s.wait);
            now = now.addSecs(s.wait);
        }
    }
    EXPECT_EQ(login::DelayAfter(40), 300);  // at most five minutes
    EXPECT_EQ(wrongTries(QStringLiteral("登录")), 5);
    now = now.addSecs(-3);
    EXPECT_EQ(login::WaitSeconds(sys(), user), 3);
    // Another user of the set is not held up; nor is a code nobody has counted.
    EXPECT_EQ(login::WaitSeconds(sys(), QStringLiteral("002")), 0);
    login::TryPassword(sys(), QStringLiteral("nobody"), QStringLiteral("x"),
                       QStringLiteral("登录"));
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginFail")), 1);
    // The PC's own record forgotten (its file deleted), the set still holds the wait.
    QFile::remove(dir.file(QStringLiteral("LoginRecord.ini")));
    SetPcLoginRecord(LoginRecord());
    EXPECT_EQ(login::WaitSeconds(sys(), user), 3);
    now = now.addSecs(3);
    EXPECT_TRUE(
        login::TryPassword(sys(), user, QStringLiteral("Secret"), QStringLiteral("登录")).user);
    login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
    EXPECT_EQ(login::WaitSeconds(sys(), user), 0);  // counting starts again
}

// Every password check of the program counts in the same row: wrong tries at the screen lock,
// at the super-user check before 删除帐套 and in 更换口令 hold up the login too, and each is logged
// where it was made.
TEST_F(LoginTest, EveryPasswordCheckCountsTheWrongTries) {
    useRecord();
    Login().UseCode = QStringLiteral("001");
    Login().UseName = QStringLiteral("张三");
    TFrmKeyPassword lock;
    lock.show();
    lock.EditPass->setText(QStringLiteral("secret"));
    lock.BtOK->click();
    EXPECT_EQ(wrongTries(QStringLiteral("系统挂起")), 1);
    AccountSetCatalog catalog(dir.path(), dir.path());
    ASSERT_TRUE(catalog.open());
    const QString code = QStringLiteral("001");
    int wait = -1;
    EXPECT_FALSE(catalog.isSuperUser(code, QStringLiteral("001"), QStringLiteral("x"), &wait));
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(wrongTries(QStringLiteral("删除帐套")), 1);
    EXPECT_EQ(users::ChangePassword(sys(), QStringLiteral("001"), QStringLiteral("x"),
                                    QStringLiteral("N"), QStringLiteral("N")),
              users::PasswordChanged::WrongOld);
    EXPECT_EQ(wrongTries(QStringLiteral("更换口令")), 1);
    // The third wrong try in a row: every check now waits, the right password too.
    messages.clear();
    EXPECT_TRUE(logIn(QStringLiteral("001"), QStringLiteral("Secret")).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{TFrmLogin::WaitText(2)});
    lock.EditPass->setText(QStringLiteral("Secret"));
    lock.BtOK->click();
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(messages.lastText(), TFrmLogin::WaitText(2));
    EXPECT_FALSE(catalog.isSuperUser(code, QStringLiteral("001"), QStringLiteral("Secret"), &wait));
    EXPECT_EQ(wait, 2);
    EXPECT_EQ(users::ChangePassword(sys(), QStringLiteral("001"), QStringLiteral("Secret"),
                                    QStringLiteral("N"), QStringLiteral("N")),
              users::PasswordChanged::Wait);
    now = now.addSecs(2);
    lock.EditPass->setText(QStringLiteral("Secret"));
    lock.BtOK->click();
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    catalog.close();
}

TEST_F(LoginTest, TheDialogTakesNoTryBeforeTheWaitIsOver) {
    useRecord();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(logIn(QStringLiteral("001"), QStringLiteral("wrong")).isEmpty());
    messages.clear();
    // The right password is not even checked before the wait is over.
    EXPECT_TRUE(logIn(QStringLiteral("001"), QStringLiteral("Secret")).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{TFrmLogin::WaitText(2)});
    now = now.addSecs(2);
    EXPECT_EQ(logIn(QStringLiteral("001"), QStringLiteral("Secret")), QStringLiteral("001"));
    // Another user of the set is not held up.
    messages.clear();
    EXPECT_EQ(logIn(QStringLiteral("Admin"), QString()), QStringLiteral("Admin"));
    EXPECT_FALSE(messages.texts().contains(TFrmLogin::WaitText(2)));
}

// PCs whose clocks differ, or whose clock is set back or ahead before each try, take tries no
// faster than the doubling allows, and no wait lasts longer than five minutes: the waits are timed
// by each program's steady clock from when it saw the count, never by a PC's date and time. The
// guesser tries on every PC of the case at the earliest moment any of them names; times in
// seconds of real time.
TEST_F(LoginTest, NoClockShortensOrLengthensTheWait) {
    useRecord();
    const QString user = QStringLiteral("001");
    struct Case {
        const char* name;
        std::vector<qint64> offsets;  // each PC's clock against the real time
        qint64 stepBeforeTry;         // each PC's clock moved so before each of its tries
    };
    const Case cases[] = {
        {"one PC, right clock", {0}, 0},
        {"clocks 6 minutes apart", {0, 360}, 0},
        {"clocks 10 minutes apart", {0, -600}, 0},
        {"one 10 minutes ahead, one 6 behind", {600, -360}, 0},
        {"a clock set back 6 minutes before each try", {0}, -360},
        {"a clock set ahead 10 minutes before each try", {0}, 600},
        {"two clocks set back and ahead", {0, 360}, -360},
    };
    const QDateTime start = now;
    for (const Case& c : cases) {
        sys().exec(QStringLiteral("delete from UserLoginFail"));
        qint64 real = 0;
        struct Pc {
            qint64 clock;
            std::unique_ptr<login::PasswordWatch> watch;
        };
        std::vector<Pc> pcs;
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            const qint64 uptime = 1000 * qint64(i);  // each program's steady clock its own
            pcs.push_back({c.offsets[i], std::make_unique<login::PasswordWatch>(
                                             [&real, uptime] { return (real + uptime) * 1000; })});
        }
        std::vector<qint64> taken;  // real times of the tries taken
        int longest = 0;
        while (taken.size() < 12 && real < 4 * 3600) {
            int soonest = 0;
            for (Pc& pc : pcs) {
                pc.clock += c.stepBeforeTry;
                now = start.addSecs(real + pc.clock);
                login::UsePasswordWatch(pc.watch.get());
                const login::PasswordTry t = login::TryPassword(
                    sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
                login::UsePasswordWatch(&watch);
                longest = std::max(longest, t.waitSeconds);
                if (t.waitSeconds == 0)
                    taken.push_back(real);
                else if (soonest == 0 || t.waitSeconds < soonest)
                    soonest = t.waitSeconds;
            }
            real += soonest;
        }
        ASSERT_EQ(taken.size(), 12u) << c.name;
        EXPECT_LE(longest, 300) << c.name;
        // The try after the k-th wrong one in a row comes exactly its delay later.
        for (size_t k = 1; k < taken.size(); ++k)
            EXPECT_EQ(taken[k] - taken[k - 1], login::DelayAfter(int(k))) << c.name << " " << k;
    }
}

// A program that comes upon a count waits its delay from then: never more than five minutes,
// however far off the wait's end stored by another PC's clock lies.
TEST_F(LoginTest, AProgramNewToACountWaitsItsDelayAtMost) {
    useRecord();
    const QString user = QStringLiteral("001");
    for (int i = 0; i < 12; ++i) {
        now = now.addSecs(login::WaitSeconds(sys(), user));
        login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
    }
    // The end as a clock a year ahead would have stored it.
    sys().exec(QStringLiteral("update UserLoginFail set WaitUntil = '2027-03-15T09:00:00Z'"));
    qint64 ms = 0;
    login::PasswordWatch elsewhere([&ms] { return ms; });
    login::UsePasswordWatch(&elsewhere);
    EXPECT_EQ(login::WaitSeconds(sys(), user), 300);
    ms = 299 * 1000;
    EXPECT_EQ(login::WaitSeconds(sys(), user), 1);
    ms = 300 * 1000;
    EXPECT_TRUE(
        login::TryPassword(sys(), user, QStringLiteral("Secret"), QStringLiteral("登录")).user);
    login::UsePasswordWatch(&watch);
}

// A try made while another program holds the set's file through the busy wait is not taken:
// neither counted nor checked, right or wrong. A read held as long (begun and not ended) lets the
// count be made but not written: the try is not answered either. Held here by a second
// connection, the wait shortened.
TEST_F(LoginTest, ATryIsNotTakenUncountedWhileAnotherProgramHoldsTheSet) {
    useRecord();
    // The opening's whole-file check is over: a write waits for it, and these waits are none.
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    auto other = std::make_unique<db::Connection>(sys().path());
    ASSERT_TRUE(other->open());
    const auto hold = [&](bool write) {
        other->execute(write ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
        ASSERT_TRUE(other->scalar(QStringLiteral("select count(*) from SystemUser")).isValid());
        sys().setBusyTimeout(0);
    };
    const auto release = [&] {
        other->execute(QStringLiteral("rollback"));
        sys().setBusyTimeout(db::Connection::kBusyTimeoutMs);
    };
    for (const bool write : {true, false}) {
        hold(write);
        for (const QString& password : {QStringLiteral("wrong"), QStringLiteral("Secret")}) {
            try {
                const login::PasswordTry t = login::TryPassword(sys(), QStringLiteral("001"),
                                                                password, QStringLiteral("登录"));
                ADD_FAILURE() << "taken: " << password.toStdString() << " " << t.user.has_value()
                              << " " << write;
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.message(), db::Connection::kBusyText) << write;
            }
        }
        release();
        EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginFail")), 0) << write;
        EXPECT_EQ(wrongTries(QStringLiteral("登录")), 0) << write;
        // The dialog says why and takes no try.
        hold(write);
        messages.clear();
        EXPECT_TRUE(logIn(QStringLiteral("001"), QStringLiteral("Secret")).isEmpty());
        EXPECT_EQ(messages.texts(), QStringList{db::Connection::kBusyText}) << write;
        release();
    }
    EXPECT_EQ(logIn(QStringLiteral("001"), QStringLiteral("Secret")), QStringLiteral("001"));
}

// The hash takes its time by design: it is worked out before the set is locked, so that programs
// logging in at once hold each other up only for their counts. Another program writes to the set
// while a password is being checked, right or wrong.
TEST_F(LoginTest, APasswordIsCheckedBeforeTheSetIsLocked) {
    useRecord();
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    auto other = std::make_unique<db::Connection>(sys().path());
    ASSERT_TRUE(other->open());
    other->setBusyTimeout(0);
    int through = 0;
    login::SetPasswordCheck([&](const QString& stored, const QString& password) {
        try {
            other->exec(QStringLiteral("insert into SystemLog (ModuleCode) values ('其他程序')"));
            ++through;
        } catch (const db::DbError&) {
        }
        return text::verifyPassword(stored, password);
    });
    EXPECT_TRUE(login::TryPassword(sys(), QStringLiteral("001"), QStringLiteral("Secret"),
                                   QStringLiteral("登录"))
                    .user);
    EXPECT_FALSE(login::TryPassword(sys(), QStringLiteral("001"), QStringLiteral("wrong"),
                                    QStringLiteral("登录"))
                     .user);
    login::SetPasswordCheck({});
    EXPECT_EQ(through, 2);
    EXPECT_EQ(wrongTries(QStringLiteral("登录")), 1);
    other->close();
}

// Programs guessing at once take turns: the wait is read and the count raised in one write
// transaction, so a second program's try made while the first is being checked (run here from
// inside the first one's look at the clock) is not checked before the first has been counted.
TEST_F(LoginTest, TriesMadeAtOnceCannotSlipPastTheCount) {
    useRecord();
    // The opening's whole-file check is over: a write waits for it, and these waits are none.
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    const QString user = QStringLiteral("001");
    for (int i = 0; i < 2; ++i)
        login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
    auto other = std::make_unique<db::Connection>(sys().path());
    ASSERT_TRUE(other->open());
    other->setBusyTimeout(0);
    bool inside = false;
    int secondChecked = 0;
    int secondRefused = 0;
    login::SetPasswordClock([&] {
        if (!inside) {
            inside = true;
            try {
                const login::PasswordTry t = login::TryPassword(
                    *other, user, QStringLiteral("wrong"), QStringLiteral("登录"));
                if (t.waitSeconds == 0)
                    ++secondChecked;
                else
                    ++secondRefused;
            } catch (const db::DbError&) {
                ++secondRefused;
            }
        }
        return now;
    });
    const login::PasswordTry first =
        login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
    EXPECT_FALSE(first.user);
    EXPECT_EQ(secondChecked, 0);
    EXPECT_EQ(secondRefused, 1);
    // One try checked and counted: the third in a row.
    EXPECT_EQ(count(sys(), QStringLiteral("select Failures from UserLoginFail where UseCode = ?"),
                    {user}),
              3);
    EXPECT_EQ(wrongTries(QStringLiteral("登录")), 3);
    other->close();
}

TEST_F(LoginTest, AUserWithoutAPasswordIsOfferedOneOnce) {
    useRecord();
    const QString question = QStringLiteral("是否现在设置密码");
    const auto asked = [&] {
        for (const QString& t : messages.texts())
            if (t.contains(question))
                return true;
        return false;
    };
    // With a password: nothing asked.
    EXPECT_EQ(logIn(QStringLiteral("001"), QStringLiteral("Secret")), QStringLiteral("001"));
    EXPECT_FALSE(asked());
    // The owner declines: logged in all the same, and not asked again on this PC.
    messages.answer(1);
    EXPECT_EQ(logIn(QStringLiteral("Admin"), QString()), QStringLiteral("Admin"));
    EXPECT_TRUE(asked());
    messages.clear();
    EXPECT_EQ(logIn(QStringLiteral("Admin"), QString()), QStringLiteral("Admin"));
    EXPECT_FALSE(asked());
    // Another accepts and sets one in 更换口令.
    messages.clear();
    messages.answer(0);
    const auto setPassword = [this] {
        dialogs.onNext([](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("更改口令"));
            child<QLineEdit>(d, "EditNew")->setText(QStringLiteral("New1"));
            child<QLineEdit>(d, "EditNew1")->setText(QStringLiteral("New1"));
            child<QPushButton>(d, "BtOK")->click();
        });
    };
    EXPECT_EQ(logIn(QStringLiteral("002"), QString(), setPassword), QStringLiteral("002"));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(asked());
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("002"), QStringLiteral("New1")));
    EXPECT_TRUE(text::verifyPassword(Login().UserPassword, QStringLiteral("New1")));
}

TEST_F(LoginTest, PasswordsMatchExactly) {
    struct Case {
        const char* code;
        const char* password;
        bool ok;
    };
    const Case cases[] = {
        {"001", "Secret", true},  {"001", " Secret ", true},  // typed blanks are trimmed
        {"001", "secret", false}, {"001", "", false},        {"Admin", "", true},
        {"Admin", "x", false},    {"002", "", true},  // a null password is none
        {"admin", "", true},      {"999", "", false},
    };
    for (const Case& c : cases) {
        const auto u =
            login::CheckPassword(sys(), QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        EXPECT_EQ(u.has_value(), c.ok) << c.code << " / " << c.password;
    }
    EXPECT_EQ(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Secret"))->name,
              QStringLiteral("张三"));
}

TEST_F(LoginTest, DialogSetsTheUserOrRefuses) {
    dialogs.onNext([](QDialog* d) {
        auto* cmb = child<QComboBox>(d, "CmbId");
        EXPECT_EQ(cmb->count(), 3);
        cmb->setCurrentText(QStringLiteral("001"));
        EXPECT_EQ(child<QLineEdit>(d, "EditName")->text(), QStringLiteral("张三"));
        child<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("wrong"));
        child<QPushButton>(d, "BitBtn1")->click();
        EXPECT_TRUE(d->isVisible());
        child<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("Secret"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("输入错误，请重新输入!")});
    EXPECT_EQ(Login().UseCode, QStringLiteral("001"));
    EXPECT_EQ(Login().UseName, QStringLiteral("张三"));
    EXPECT_TRUE(text::verifyPassword(Login().UserPassword, QStringLiteral("Secret")));

    // Leaving the dialog logs nobody in.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BitBtn2")->click(); });
    EXPECT_TRUE(LoginUser().isEmpty());
    EXPECT_TRUE(LoginUser().isEmpty());  // closed without a script
}

TEST_F(LoginTest, BusinessDateMayNotLieBeforeTheStartMonth) {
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
        EXPECT_EQ(date->date(), QDate::currentDate());
        date->setDate(QDate(2026, 1, 5));
        child<QPushButton>(d, "BitBtn1")->click();
        d->reject();
        EXPECT_TRUE(d->isVisible());
        date->setDate(QDate(2026, 3, 2));
        d->reject();
    });
    ConfirmBusinessDate();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("业务日期不能小于开帐日期!"),
                                             QStringLiteral("业务日期不能小于开帐日期!")}));
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 2));
}

// A refused date is typed again whole, from its year: the field's keys were left in the day
// (or the part the message box gave the focus back to), and "20260302" typed there garbled it.
TEST_F(LoginTest, ARefusedBusinessDateIsTypedAgainFromItsYear) {
    sys().exec(QStringLiteral("insert into AcctInfo (AcctName, StartDate) values (?, ?)"),
               {Login().AcctName, QStringLiteral("2026-03-20")});
    dialogs.onNext([](QDialog* d) {
        QApplication::setActiveWindow(d);
        auto* date = child<QDateEdit>(d, "DTPDate");
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, QStringLiteral("20260105"));
        ASSERT_EQ(date->date(), QDate(2026, 1, 5));
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(date, QStringLiteral("20260302"));
        EXPECT_EQ(date->date(), QDate(2026, 3, 2));
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    ConfirmBusinessDate();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("业务日期不能小于开帐日期!")});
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(child<QLineEdit>(d, "EditPassword")->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));
}

// By Tab as by Enter: one Tab or two from 用户编码 (the read-only 用户名称 between), then the
// password and Enter log in; nothing typed is lost on a button.
TEST_F(LoginTest, TabFromTheUserCodeReachesThePassword) {
    struct Case {
        const char* name;
        QList<Qt::Key> keys;
    };
    const Case cases[] = {
        {"Tab", {Qt::Key_Tab}},
        {"Tab Tab", {Qt::Key_Tab, Qt::Key_Tab}},
        {"Enter", {Qt::Key_Return}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        dialogs.onNext([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            auto* code = child<QComboBox>(d, "CmbId");
            ASSERT_TRUE(code->hasFocus());
            pickSecondUser(code);
            for (Qt::Key k : c.keys)
                QTest::keyClick(QApplication::focusWidget(), k);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret"));
            EXPECT_EQ(child<QLineEdit>(d, "EditPassword")->text(), QStringLiteral("Secret"));
            if (qEnvironmentVariableIsSet("JXC_SHOTS"))
                d->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/login-") +
                               QString::number(c.keys.size()) + QStringLiteral("-keys.png"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
            if (d->isVisible())
                d->reject();
        });
        Login().UseCode.clear();
        EXPECT_EQ(LoginUser(), QStringLiteral("001"));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    }
}

// A user with a password who gives none is told it is empty, stays at the password, and the
// empty try costs no wait.
TEST_F(LoginTest, AnEmptyPasswordIsNamedAsEmpty) {
    useRecord();
    dialogs.onNext([](QDialog* d) {
        QApplication::setActiveWindow(d);
        pickSecondUser(child<QComboBox>(d, "CmbId"));
        auto* password = child<QLineEdit>(d, "EditPassword");
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(password->hasFocus());
        }
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        password->clear();
        QTest::keyClicks(password, QStringLiteral("Secret"));
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        if (d->isVisible())
            d->reject();
    });
    Login().UseCode.clear();
    EXPECT_EQ(LoginUser(), QStringLiteral("001"));
    const QString empty = TFrmLogin::EmptyPasswordText();
    EXPECT_EQ(messages.texts(),
              (QStringList{empty, empty, empty, QStringLiteral("输入错误，请重新输入!")}));
}

TEST_F(LoginTest, ScreenLockOpensOnlyWithTheUsersPassword) {
    Login().UseCode = QStringLiteral("001");
    Login().UseName = QStringLiteral("张三");
    Login().UserPassword = text::hashPassword(QStringLiteral("Secret"));
    TFrmKeyPassword lock;
    lock.show();
    // No other password lifts it, and the label promises no other.
    EXPECT_EQ(lock.Label2->text(), QStringLiteral("本系统只能由张三本人输入密码解除锁定。"));
    lock.EditPass->setText(QStringLiteral("secret"));
    lock.BtOK->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("密码不对，请重新输入！"));
    EXPECT_TRUE(lock.EditPass->text().isEmpty());
    EXPECT_TRUE(lock.isVisible());
    lock.close();
    EXPECT_TRUE(lock.isVisible());  // the close box does not lift it
    lock.EditPass->setText(QStringLiteral("Secret"));
    lock.BtOK->click();
    EXPECT_EQ(lock.result(), QDialog::Accepted);

    bool ended = false;
    SetProgramExit([&] { ended = true; });
    TFrmKeyPassword second;
    second.show();
    second.BtExit->click();
    EXPECT_TRUE(ended);
    SetProgramExit([] {});
}

}  // namespace
