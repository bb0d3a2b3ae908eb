#include "platform/db/FileCheck.h"
#include "platform/text/PasswordHash.h"
#include "shell/AccountSets.h"
#include "shell/LoginLogic.h"
#include "shell/LoginRecord.h"
#include "shell/PasswordGuard.h"
#include "shell/UserAdmin.h"
#include "shell/windows/FrmLogin.h"
#include "shell/windows/FrmRightSet.h"
#include "support/ShareMount.h"
#include "tests/shell/windows/AppFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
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
        login::UsePc({});
        AppTest::TearDown();
    }
    // A record of this PC in the test's folder; the passwords are checked at a PC whose clocks
    // the test moves (now), which times the waits too.
    void useRecord() {
        SetPcLoginRecord(LoginRecord(dir.file(QStringLiteral("LoginRecord.ini"))));
        login::UsePc({QStringLiteral("pc-here"), QStringLiteral("本机"), [this] { return now; },
                      [this] {
                          return db::MachineClock{QStringLiteral("boot"), now.toMSecsSinceEpoch()};
                      }});
    }
    // A PC the test plays, at the real time `real` (seconds from now): its date and time are
    // `offset` seconds off it, and it was started as `boot` at the real second bootAt.
    struct PlayedPc {
        QString name;
        qint64 offset = 0;
        QString boot = QStringLiteral("1");
        qint64 bootAt = -3600;
    };
    void playAt(const PlayedPc& pc) {
        login::UsePc({pc.name.toLower(), pc.name,
                      [this, pc] { return now.addSecs(real + pc.offset); },
                      [this, pc] {
                          return db::MachineClock{pc.name + pc.boot, (real - pc.bootAt) * 1000};
                      }});
    }
    qint64 real = 0;
    int counted(const QString& code, const QString& pc) {
        return count(sys(),
                     QStringLiteral("select Failures from UserLoginTry where UseCode = ? and "
                                    "PcId = ?"),
                     {code, pc});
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
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginTry")), 1);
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

// Wrong passwords count per user and PC: a guesser at PC-A who keeps the owner's count there at
// its longest wait (11 wrong ones, then one each time the 300 s are over, for an hour) never
// keeps the owner out at PC-B, whose right password is taken at its first try every time; the
// owner at PC-A waits as the guesser does. Times in seconds of real time.
TEST_F(LoginTest, AGuesserAtOnePcNeverKeepsTheOwnerOutAtAnother) {
    sys().exec(QStringLiteral("update SystemUser set Passwords = ? where UseCode = 'Admin'"),
               {text::hashPassword(QStringLiteral("Owner"))});
    const QString owner = QStringLiteral("Admin");
    const PlayedPc a{QStringLiteral("PC-A")};
    const PlayedPc b{QStringLiteral("PC-B")};
    const auto tryAt = [&](const PlayedPc& pc, const QString& password) {
        playAt(pc);
        return login::TryPassword(sys(), owner, password, QStringLiteral("登录"));
    };
    const auto waitAt = [&](const PlayedPc& pc) {
        playAt(pc);
        return login::WaitSeconds(sys(), owner);
    };
    int wrong = 0;
    while (wrong < 11) {
        const login::PasswordTry t = tryAt(a, QStringLiteral("guess"));
        if (t.waitSeconds > 0) {
            real += t.waitSeconds;
            continue;
        }
        ASSERT_FALSE(t.user);
        ++wrong;
        EXPECT_TRUE(tryAt(b, QStringLiteral("Owner")).user) << wrong;
    }
    const qint64 hourFrom = real;
    while (real - hourFrom < 3600) {
        EXPECT_EQ(waitAt(a), 300);
        EXPECT_EQ(tryAt(a, QStringLiteral("Owner")).waitSeconds, 300);
        EXPECT_TRUE(tryAt(b, QStringLiteral("Owner")).user) << real;
        real += 300;
        const login::PasswordTry t = tryAt(a, QStringLiteral("guess"));
        ASSERT_EQ(t.waitSeconds, 0) << real;
        ++wrong;
    }
    EXPECT_EQ(wrong, 23);
    EXPECT_EQ(counted(owner, QStringLiteral("pc-a")), wrong);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginTry where PcId = 'pc-b' "
                                          "and Failures > 0")),
              0);

    // The program at PC-A started again, the machine too: the count is the set's, and still
    // holds PC-A.
    EXPECT_EQ(waitAt(a), 300);
    EXPECT_EQ(waitAt({a.name, 0, QStringLiteral("2"), real}), 300);
    // PC-A's date and time set back or ahead shorten no wait while the machine runs; after a
    // restart a clock set back before the last wrong try waits from the program's first look.
    struct Case {
        const char* name;
        PlayedPc pc;
        qint64 after;  // seconds of real time since the last wrong try
        int wait;
    };
    const qint64 last = real;
    const Case cases[] = {
        {"an hour ahead", {a.name, 3600}, 0, 300},
        {"a year ahead", {a.name, 365 * 86400}, 10, 290},
        {"an hour back", {a.name, -3600}, 299, 1},
        {"a day back, its wait over", {a.name, -86400}, 300, 0},
        {"restarted, an hour back", {a.name, -3600, QStringLiteral("2"), last}, 0, 300},
        {"restarted, an hour back, 299 s on", {a.name, -3600, QStringLiteral("2"), last}, 299, 1},
        {"started again, an hour back, 299 s on",
         {a.name, -3600, QStringLiteral("4"), last},
         299,
         300},
        {"restarted, a minute back, 200 s on", {a.name, -60, QStringLiteral("2"), last}, 200, 160},
        {"restarted, right clock, 299 s on", {a.name, 0, QStringLiteral("2"), last}, 299, 1},
    };
    for (const Case& c : cases) {
        real = last + c.after;
        EXPECT_EQ(waitAt(c.pc), c.wait) << c.name;
        EXPECT_EQ(waitAt(b), 0) << c.name;
    }
    real = last;

    // A PC whose clock is a year ahead counting wrong tries holds no one at a PC with the right
    // clock, whenever he tries.
    const PlayedPc ahead{QStringLiteral("PC-Y"), 365 * 86400};
    for (int i = 0; i < 12; ++i) {
        real += waitAt(ahead);
        ASSERT_EQ(tryAt(ahead, QStringLiteral("guess")).waitSeconds, 0);
    }
    const qint64 yLast = real;
    for (const qint64 after : {0LL, 301LL, 3600LL, 86400LL, 30 * 86400LL}) {
        real = yLast + after;
        EXPECT_TRUE(tryAt(b, QStringLiteral("Owner")).user) << after;
    }

    // A count a day old holds no one at any PC, nor one of ten hours, and PC-A's next wrong try
    // counts as the first.
    for (const qint64 after : {10 * 3600LL, 86400LL}) {
        real = last + after;
        for (const PlayedPc& pc : {a, b, ahead, PlayedPc{a.name, 0, QStringLiteral("3"), real}})
            EXPECT_EQ(waitAt(pc), 0) << pc.name.toStdString() << " " << after;
    }
    EXPECT_EQ(tryAt(a, QStringLiteral("guess")).waitSeconds, 0);
    EXPECT_EQ(counted(owner, QStringLiteral("pc-a")), 1);
    EXPECT_TRUE(tryAt(a, QStringLiteral("Owner")).user);
    EXPECT_EQ(counted(owner, QStringLiteral("pc-a")), 0);
}

// Wrong tries made with the date a year and a month ahead, the date put right and the PC started
// again: a last try that lies ahead of the PC's clock waits its delay from the program's first
// look at it, never longer; each program started again waits it afresh. Times in seconds of real
// time.
TEST_F(LoginTest, ATryAheadOfTheClockPutRightWaitsOnlyItsDelay) {
    const QString user = QStringLiteral("001");
    const qint64 ahead = 395 * 86400LL;
    struct Case {
        const char* name;
        int tries;
        int delay;
    };
    const Case cases[] = {{"eleven tries", 11, 300}, {"three tries", 3, 2}};
    int boot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sys().exec(QStringLiteral("delete from UserLoginTry"));
        const PlayedPc tried{QStringLiteral("PC-A"), ahead, QString::number(boot++), real - 3600};
        for (int i = 0; i < c.tries; ++i) {
            playAt(tried);
            real += login::WaitSeconds(sys(), user);
            ASSERT_EQ(login::TryPassword(sys(), user, QStringLiteral("x"), QStringLiteral("登录"))
                          .waitSeconds,
                      0);
        }
        // The clock put right, the PC started again a minute later.
        real += 60;
        const PlayedPc right{QStringLiteral("PC-A"), 0, QString::number(boot++), real};
        const qint64 first = real;
        struct Look {
            qint64 after;  // seconds of real time since the program's first look
            int wait;
        };
        for (const Look l : {Look{0, c.delay}, Look{1, c.delay - 1}, Look{c.delay - 1, 1},
                             Look{c.delay, 0}, Look{31 * 86400LL, 0}}) {
            real = first + l.after;
            playAt(right);
            EXPECT_EQ(login::WaitSeconds(sys(), user), l.wait) << l.after;
        }
        // A program started a month on waits the delay once more, not a second longer, and then
        // takes the right password.
        real = first + 31 * 86400LL;
        const PlayedPc again{QStringLiteral("PC-A"), 0, QString::number(boot++), real};
        playAt(again);
        EXPECT_EQ(login::TryPassword(sys(), user, QStringLiteral("Secret"), QStringLiteral("登录"))
                      .waitSeconds,
                  c.delay);
        real += c.delay;
        playAt(again);
        EXPECT_TRUE(
            login::TryPassword(sys(), user, QStringLiteral("Secret"), QStringLiteral("登录")).user);
    }
}

// At his next login the user is told how many wrong passwords his code had since, and at which
// PCs, his own typing in that login apart; once. The super user clears a PC's count in
// 操作员及权限, no one else.
TEST_F(LoginTest, TheUserIsToldOfWrongTriesAndTheOwnerClearsAPc) {
    const PlayedPc a{QStringLiteral("PC-A")};
    const PlayedPc c{QStringLiteral("PC-C")};
    const QString user = QStringLiteral("001");
    const auto guess = [&](const PlayedPc& pc, int tries) {
        for (int i = 0; i < tries; ++i) {
            playAt(pc);
            real += login::WaitSeconds(sys(), user);
            ASSERT_EQ(login::TryPassword(sys(), user, QStringLiteral("x"), QStringLiteral("登录"))
                          .waitSeconds,
                      0);
        }
    };
    guess(a, 4);
    guess(c, 2);
    playAt({QStringLiteral("PC-B")});
    messages.clear();
    dialogs.onNext([&](QDialog* d) {
        child<QComboBox>(d, "CmbId")->setCurrentText(user);
        auto* password = child<QLineEdit>(d, "EditPassword");
        password->setText(QStringLiteral("typo"));
        child<QPushButton>(d, "BitBtn1")->click();
        password->setText(QStringLiteral("Secret"));
        child<QPushButton>(d, "BitBtn1")->click();
        if (d->isVisible())
            d->reject();
    });
    EXPECT_EQ(LoginUser(), user);
    const QString told =
        login::UntoldText({{QStringLiteral("PC-A"), 4}, {QStringLiteral("PC-C"), 2}});
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("输入错误，请重新输入!"), told}));
    EXPECT_TRUE(told.contains(QStringLiteral("PC-A 4次")));
    EXPECT_EQ(wrongTries(QStringLiteral("登录")), 7);
    messages.clear();
    EXPECT_EQ(logIn(user, QStringLiteral("Secret")), user);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    // The owner sees PC-A and PC-C holding 001 and clears PC-A through the window.
    const QList<login::PcCount> counts = login::PcCounts(sys(), user);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].pcName, QStringLiteral("PC-A"));
    EXPECT_EQ(counts[0].failures, 4);
    // A clerk may not.
    Login().UseCode = user;
    EXPECT_FALSE(login::ClearPcCount(sys(), user, QStringLiteral("pc-a")));
    EXPECT_EQ(counted(user, QStringLiteral("pc-a")), 4);
    Login().UseCode = QStringLiteral("Admin");
    Login().UseName = QStringLiteral("系统管理员");
    TFrmRightSet w;
    w.show();
    ASSERT_TRUE(w.Users.locate(QStringLiteral("UseCode"), {user}));
    dialogs.onNext([](QDialog* d) {
        auto* list = child<QListWidget>(d, "ListPc");
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("PC-C")));
        list->setCurrentRow(0);
        child<QPushButton>(d, "BtOK")->click();
    });
    w.BtUnlock->click();
    EXPECT_EQ(dialogs.pending(), 0);
    playAt(a);
    EXPECT_EQ(login::WaitSeconds(sys(), user), 0);
    EXPECT_EQ(counted(user, QStringLiteral("pc-a")), 0);
    EXPECT_EQ(counted(user, QStringLiteral("pc-c")), 2);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog where ModuleCode = ?"),
                    {QStringLiteral("清除密码错误 001 PC-A")}),
              1);
    // Nothing left to clear for a user without counts.
    messages.clear();
    ASSERT_TRUE(w.Users.locate(QStringLiteral("UseCode"), {QStringLiteral("002")}));
    w.BtUnlock->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("此用户在各台电脑上都没有连续输错的密码。")});
}

// A PC's name is the machine's and stored in the set: one that looks like markup reaches the owner
// as it is written, in the login's warning box and in 解除锁定's window.
TEST_F(LoginTest, APcNameIsShownAsPlainText) {
    const QString user = QStringLiteral("001");
    const QStringList names = {QStringLiteral("<font color=red>老板的电脑</font>"),
                               QStringLiteral("<img src=\"/tmp/pc.png\">PC")};
    for (const QString& name : names) {
        playAt({name});
        ASSERT_EQ(login::TryPassword(sys(), user, QStringLiteral("x"), QStringLiteral("登录"))
                      .waitSeconds,
                  0);
    }
    playAt({QStringLiteral("PC-B")});
    // The boxes as the program shows them, not the scripted ones.
    ui::MessageService::setInstance(nullptr);
    const auto scripted = qScopeGuard([&] { ui::MessageService::setInstance(&messages); });
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    EXPECT_EQ(logIn(user, QStringLiteral("Secret"),
                    [&] {
                        dialogs.onNext([&](QDialog* d) {
                            auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                            ASSERT_NE(label, nullptr);
                            shown = label->text();
                            format = label->textFormat();
                            d->accept();
                        });
                    }),
              user);
    EXPECT_EQ(shown, login::UntoldText({{names[0], 1}, {names[1], 1}}));
    EXPECT_EQ(format, Qt::PlainText);

    Login().UseCode = QStringLiteral("Admin");
    TFrmRightSet w;
    w.show();
    ASSERT_TRUE(w.Users.locate(QStringLiteral("UseCode"), {user}));
    dialogs.onNext([&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        auto* list = child<QListWidget>(d, "ListPc");
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->item(0)->text().startsWith(names[0]));
        EXPECT_TRUE(list->item(1)->text().startsWith(names[1]));
        d->reject();
    });
    w.BtUnlock->click();
    EXPECT_EQ(dialogs.pending(), 0);
}

// A set this PC cannot write (reached through a read-only share) could count no wrong password:
// no password is taken there, right or wrong, the login says why, and nothing is written.
TEST_F(LoginTest, ASetThisPcCannotWriteTakesNoPassword) {
    useRecord();
    ShareMount share(setDir, ShareMount::Kind::ReadOnly);
    SKIP_WITHOUT_SHARE(share);
    QString err;
    ASSERT_TRUE(DMSystem().Reopen(share.path(), &err)) << err.toStdString();
    const auto back = qScopeGuard([&] { DMSystem().Reopen(setDir); });
    for (const QString& password : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                                    QStringLiteral("Secret")}) {
        messages.clear();
        EXPECT_EQ(logIn(QStringLiteral("001"), password), QString());
        EXPECT_EQ(messages.texts(), QStringList{login::UncountedText()});
    }
    ASSERT_TRUE(DMSystem().Reopen(setDir, &err)) << err.toStdString();
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginTry")), 0);
    EXPECT_EQ(wrongTries(QStringLiteral("登录")), 0);
    // Where the set can be written again, the right password is taken at once.
    EXPECT_EQ(logIn(QStringLiteral("001"), QStringLiteral("Secret")), QStringLiteral("001"));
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
        EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserLoginTry")), 0) << write;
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
// inside the first one's look at the date and time for its count) is not checked before the first
// has been counted.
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
    // The date and time of the count's write, read inside its transaction.
    const auto clockTry = [&] {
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
    };
    login::UsePc({QStringLiteral("pc-here"), QStringLiteral("本机"), clockTry, [this] {
                      return db::MachineClock{QStringLiteral("boot"), now.toMSecsSinceEpoch()};
                  }});
    const login::PasswordTry first =
        login::TryPassword(sys(), user, QStringLiteral("wrong"), QStringLiteral("登录"));
    EXPECT_FALSE(first.user);
    EXPECT_EQ(secondChecked, 0);
    EXPECT_EQ(secondRefused, 1);
    // One try checked and counted: the third in a row.
    EXPECT_EQ(counted(user, QStringLiteral("pc-here")), 3);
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
