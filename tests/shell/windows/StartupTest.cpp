/*
 * Exercises the program's startup object, Startup, with options pointing at a temporary program
 * folder, a scripted account-set chooser and scripted message boxes, and checks its result code,
 * the messages it raised, the Login() fields and the global data modules DMSystem() and DMData().
 * Those modules and Login() are process-wide, so most tests close both modules before and after a
 * run to leave the next test a closed state. The tests pin an order: a second instance leaves the
 * settings file byte-for-byte unwritten, a refused lock or missing settings file leaves the
 * chooser uncalled, the settings Path is repaired before the chooser runs, and the whole-file
 * database check follows a Ready result. The re-login test starts this same test binary again as a
 * child process standing in for another PC.
 */
#include "base/AccountSetChooser.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"
#include "platform/text/ImeDictionary.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/SingleInstance.h"
#include "platform/windows/DialogRunner.h"
#include "shell/windows/Application.h"
#include "shell/windows/FrmSetAccount.h"
#include "shell/windows/ServiceHooks.h"
#include "shell/windows/Startup.h"
#include "support/ChildRun.h"
#include "support/ProgramDir.h"
#include "support/ShareMount.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTableWidget>
#include <QWidget>
#include <cstdio>

namespace {
// Chooses the given set, or cancels when the code is empty; counts its calls.
class ScriptedChooser : public IAccountSetChooser {
public:
    // Test double for the chooser: a non-empty code fills Login() the way a chosen set would, and
    // an empty code plays a user who cancels.
    explicit ScriptedChooser(QString code, QString dataRoot)
        : m_code(std::move(code)), m_root(std::move(dataRoot)) {}
    bool ChooseAccountSet() override {
        // Counted before the cancel check, so a cancel still counts as one call.
        ++calls;
        if (m_code.isEmpty())
            return false;
        Login().AcctCode = m_code;
        Login().AcctName = QStringLiteral("测试公司");
        // The data path is built by plain concatenation of the root given at construction, "Data/"
        // and the code.
        Login().DataPath = m_root + QStringLiteral("Data/") + m_code;
        return true;
    }
    // Public so tests can assert that startup stopped before ever asking for a set.
    int calls = 0;

private:
    QString m_code;
    QString m_root;
};

// Common options: a zero splash time so runs do not wait, and the lock file kept inside the
// temporary program folder.
StartupOptions options(const ProgramDir& dir, IAccountSetChooser* chooser) {
    StartupOptions o;
    o.exeDir = dir.path();
    o.lockPath = dir.file(QStringLiteral("jxc.lock"));
    o.splashMs = 0;
    o.chooser = chooser;
    return o;
}

// Starts the program on a set whose business file has damaged pages: it reaches its main window,
// the whole-file check finds the damage and says to restore, and nothing is written.
void expectDamageFoundAfterOpening(const ProgramDir& dir, const QString& exeDir) {
    ScriptedChooser chooser(QStringLiteral("001"), exeDir);
    StartupOptions o = options(dir, &chooser);
    // Overrides the folder from options() so the same check can be run from a mounted share of the
    // folder.
    o.exeDir = exeDir;
    o.makeMainWindow = [] { return std::make_unique<QWidget>(); };
    ui::ScriptedMessages msgs;
    // Startup opens the modules itself; closing them first keeps an earlier test's connection from
    // being counted as this run's.
    DMSystem().Close();
    DMData().Close();
    {
        Startup s(o);
        // The last message is printed on failure so a refused start shows its reason.
        ASSERT_EQ(s.run(), StartupResult::Ready) << msgs.lastText().toStdString();
        const QString found = s.waitForFileCheck();
        EXPECT_TRUE(found.contains(QStringLiteral("GoodsManage.mdb")) &&
                    found.contains(QStringLiteral("损坏")))
            << found.toStdString();
        // The restore advice is checked only after queued events are processed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("恢复")))
            << msgs.lastText().toStdString();
        // Once damage is found, both opening a transaction and a direct insert must throw
        // db::WritesHeld, so nothing reaches the damaged file.
        EXPECT_THROW({ db::Transaction t(DMData().Conn()); }, db::WritesHeld);
        EXPECT_THROW(
            DMData().Conn().exec(QStringLiteral("insert into Goods (Id, Name) values ('X', 'X')")),
            db::WritesHeld);
    }
    DMSystem().Close();
    DMData().Close();
}

// Reads [Server] Path from ConSQL.ini in the program folder; used to see what startup wrote there.
QString iniPath(const ProgramDir& dir) {
    return text::IniFile(dir.file(QStringLiteral("ConSQL.ini")))
        .value(QStringLiteral("Server"), QStringLiteral("Path"));
}
}  // namespace

TEST(Startup, ChoosesOpensDataModulesAndShowsTheMainWindow) {
    ProgramDir dir;
    dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司"));
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    StartupOptions o = options(dir, &chooser);
    o.showSplash = true;
    o.makeMainWindow = [] { return std::make_unique<QWidget>(); };
    ui::ScriptedMessages msgs;
    Startup s(o);
    ASSERT_EQ(s.run(), StartupResult::Ready);
    // A healthy set starts without a single message box.
    EXPECT_TRUE(msgs.requests().isEmpty());
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("栖木进销存管理系统6.0"));
    EXPECT_EQ(Login().ExeDir, dir.path());
    EXPECT_EQ(Login().ServerPath, dir.path());
    EXPECT_TRUE(DMSystem().SysConn().isOpen());
    EXPECT_TRUE(DMData().Conn().isOpen());
    ASSERT_NE(s.mainWindow(), nullptr);
    EXPECT_TRUE(s.mainWindow()->isVisible());
    DMSystem().Close();
    DMData().Close();
}

// The false argument makes a folder without ConSQL.ini; the final check shows startup does not
// create one either.
TEST(Startup, MissingSettingsFileStopsBeforeTheChooser) {
    ProgramDir dir(false);
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    ui::ScriptedMessages msgs;
    Startup s(options(dir, &chooser));
    EXPECT_EQ(s.run(), StartupResult::NoSettings);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("系统无法找到配置文件！")});
    EXPECT_EQ(msgs.requests()[0].caption, QStringLiteral("信息"));
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("ConSQL.ini"))));
}

TEST(Startup, SecondInstanceIsRefused) {
    ProgramDir dir;
    // Holding the same lock file first makes this run the second instance.
    ui::SingleInstance running(dir.file(QStringLiteral("jxc.lock")));
    ASSERT_TRUE(running.tryAcquire());
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    ui::ScriptedMessages msgs;
    const QString before = dir.readIni();
    Startup s(options(dir, &chooser));
    EXPECT_EQ(s.run(), StartupResult::AlreadyRunning);
    ASSERT_EQ(msgs.requests().size(), 1);
    EXPECT_EQ(msgs.requests()[0].text, QStringLiteral("该程序已经运行 ！"));
    EXPECT_EQ(msgs.requests()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(msgs.requests()[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(chooser.calls, 0);
    // Compared with the text read before the run, which shows the instance check comes before any
    // settings write.
    EXPECT_EQ(dir.readIni(), before);  // nothing written
}

TEST(Startup, CancelledChooserEndsWithoutDataModules) {
    ProgramDir dir;
    // A Path pointing elsewhere: even though the chooser is cancelled, the file must end up
    // holding the program folder.
    dir.writeIni(QStringLiteral("[Server]\r\nPath=/elsewhere/\r\n"));
    ScriptedChooser chooser(QString(), dir.path());
    ui::ScriptedMessages msgs;
    DMSystem().Close();
    DMData().Close();
    Startup s(options(dir, &chooser));
    EXPECT_EQ(s.run(), StartupResult::ChooserCancelled);
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_FALSE(DMSystem().SysConn().isOpen());
    EXPECT_EQ(iniPath(dir), dir.path());  // the path was already repaired
}

TEST(Startup, ConnectFailureIsReported) {
    ProgramDir dir;
    // A code with no set folder behind it, so opening the set's databases fails.
    ScriptedChooser chooser(QStringLiteral("missing"), dir.path());
    ui::ScriptedMessages msgs;
    Startup s(options(dir, &chooser));
    EXPECT_EQ(s.run(), StartupResult::ConnectFailed);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("连接失败,请重新设置数据连接！"));
}

// Each case writes a settings file, repairs it and compares the resulting Path; "untouched" cases
// also require the file to be byte-for-byte unchanged. A missing key, missing section, empty value
// or other local folder is replaced by the program folder; the same folder and a UNC share path
// are left alone.
TEST(Startup, SettingsPathRepair) {
    struct Case {
        const char* name;
        QString content;  // "%1" stands for the program folder
        QString want;     // the Path afterwards
        bool untouched;
    };
    const Case cases[] = {
        {"missing key", QStringLiteral("[Server]\r\n"), QStringLiteral("%1"), false},
        {"missing section", QStringLiteral("[LOCATE]\r\nCurrImeName=\r\n"), QStringLiteral("%1"),
         false},
        {"empty", QStringLiteral("[Server]\r\nPath=\r\n"), QStringLiteral("%1"), false},
        {"other folder", QStringLiteral("[Server]\r\nPath=/old/place/\r\n"), QStringLiteral("%1"),
         false},
        {"same", QStringLiteral("[Server]\r\nPath=%1\r\n"), QStringLiteral("%1"), true},
        {"network", QStringLiteral("[Server]\r\nPath=\\\\server\\share\\\r\n"),
         QStringLiteral("\\\\server\\share\\"), true},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        // The placeholder is substituted with the real temporary folder, so the "same" case
        // matches exactly.
        dir.writeIni(QString(c.content).replace(QStringLiteral("%1"), dir.path()));
        const QString before = dir.readIni();
        Startup::repairServerPath(dir.file(QStringLiteral("ConSQL.ini")), dir.path());
        EXPECT_EQ(iniPath(dir), QString(c.want).replace(QStringLiteral("%1"), dir.path()))
            << c.name;
        if (c.untouched) {
            EXPECT_EQ(dir.readIni(), before) << c.name;
        }
    }
    // A case-only difference is a difference.
    ProgramDir dir;
    // E.g. a folder path in lower case with its upper-case copy written as Path: the compare is
    // case-sensitive, so the file is rewritten, and the return value is expected to be the
    // upper-case Path that was found.
    const QString upper = dir.path().toUpper();
    dir.writeIni(QStringLiteral("[Server]\r\nPath=") + upper + QStringLiteral("\r\n"));
    EXPECT_EQ(Startup::repairServerPath(dir.file(QStringLiteral("ConSQL.ini")), dir.path()), upper);
    EXPECT_EQ(iniPath(dir), dir.path());
}

TEST(Startup, ADamagedOrForeignDatabaseIsNamedAndNothingThrows) {
    struct Case {
        const char* file;
        bool foreign;  // else damaged
        const char* problem;
    };
    // Each of the two set databases is tried both damaged and replaced by a database of the wrong
    // kind.
    const Case cases[] = {
        {"SysData.mdb", false, "文件已损坏"},
        {"GoodsManage.mdb", false, "文件已损坏"},
        {"SysData.mdb", true, "不是本系统的数据文件"},
        {"GoodsManage.mdb", true, "不是本系统的数据文件"},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        const QString set = dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司"));
        const QString file = set + u'/' + QString::fromLatin1(c.file);
        if (c.foreign) {
            QFile::remove(file);
            // The program folder's AcctSet.mdb is a valid database but not a set file, so it
            // stands in as a foreign file.
            QFile::copy(dir.file(QStringLiteral("AcctSet.mdb")), file);
        } else {
            DamageDatabase(file);
        }
        ScriptedChooser chooser(QStringLiteral("001"), dir.path());
        ui::ScriptedMessages msgs;
        DMSystem().Close();
        DMData().Close();
        Startup s(options(dir, &chooser));
        // Preset to Ready so that if run() throws, the foreign cases also fail on the result
        // compare.
        StartupResult r = StartupResult::Ready;
        EXPECT_NO_THROW(r = s.run()) << c.file;
        if (c.foreign) {
            EXPECT_EQ(r, StartupResult::ConnectFailed) << c.file;
        } else {
            // Damage past the schema is not read at opening: the whole-file check that follows
            // it finds it and says so.
            EXPECT_EQ(r, StartupResult::Ready) << c.file;
            // Damage is reported by the background check after Ready, not by opening, so the test
            // waits for it before reading messages.
            EXPECT_FALSE(s.waitForFileCheck().isEmpty()) << c.file;
            QCoreApplication::processEvents();
        }
        // Both the file's name and its problem must appear in the last message, whichever path
        // reported it.
        EXPECT_TRUE(msgs.lastText().contains(QString::fromLatin1(c.file)))
            << msgs.lastText().toStdString();
        EXPECT_TRUE(msgs.lastText().contains(QString::fromUtf8(c.problem)))
            << msgs.lastText().toStdString();
        DMSystem().Close();
        DMData().Close();
    }
}

TEST(Startup, ALockFileThatCannotBeMadeIsNotAnotherInstance) {
    ProgramDir dir;
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    ui::ScriptedMessages msgs;
    StartupOptions o = options(dir, &chooser);
    // A lock in a folder that does not exist cannot be created; this must give LockFailed with its
    // own message, not the already-running refusal.
    o.lockPath = dir.file(QStringLiteral("no/such/folder/jxc.lock"));
    Startup s(o);
    EXPECT_EQ(s.run(), StartupResult::LockFailed);
    ASSERT_EQ(msgs.requests().size(), 1);
    EXPECT_TRUE(msgs.requests()[0].text.startsWith(QStringLiteral("无法创建锁文件")));
    EXPECT_EQ(chooser.calls, 0);
}

TEST(Startup, AnExceptionOfAStepIsShownNotThrown) {
    ui::ScriptedMessages msgs;
    // RunGuarded returns true when the step ends normally and false after showing the text of a
    // db::DbError or a std::exception it caught.
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_TRUE(msgs.requests().isEmpty());
    EXPECT_FALSE(RunGuarded([] { throw db::DbError(QStringLiteral("数据库操作失败: x")); }));
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("数据库操作失败: x")));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("boom")));
}

TEST(Startup, AMissingOrDamagedImeDictionaryIsSaidAndStartUpGoesOn) {
    for (const bool damaged : {false, true}) {
        ProgramDir dir;
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司"));
        const QString ime = dir.file(QStringLiteral("Ime.DCT"));
        // Removed in both rounds; the damaged round then writes a file of filler bytes in its
        // place.
        QFile::remove(ime);
        if (damaged) {
            QFile f(ime);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(3000, '\x7f'));
        }
        // The dictionary is cached across runs, so the cache is cleared before and after each
        // round to make this round read the file on disk.
        text::ImeDictionary::clearCache();
        ScriptedChooser chooser(QStringLiteral("001"), dir.path());
        ui::ScriptedMessages msgs;
        Startup s(options(dir, &chooser));
        // A bad dictionary costs one message but not the start.
        EXPECT_EQ(s.run(), StartupResult::Ready);
        ASSERT_EQ(msgs.requests().size(), 1) << damaged;
        EXPECT_TRUE(msgs.requests()[0].text.contains(QStringLiteral("Ime.DCT")));
        EXPECT_TRUE(msgs.requests()[0].text.contains(damaged ? QStringLiteral("已损坏")
                                                             : QStringLiteral("找不到")));
        DMSystem().Close();
        DMData().Close();
        text::ImeDictionary::clearCache();
    }
}

TEST(Startup, AfterAnUncleanEndTheSetOpensAtOnceAndTheCheckFollowsInTheBackground) {
    ProgramDir dir;
    const QString file = dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司")) +
                         QStringLiteral("/GoodsManage.mdb");
    DamageDatabase(file);
    {
        // What a program cut off in a save leaves beside the file.
        QFile journal(file + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        // A journal beside the database is what makes db::mayHaveEndedUncleanly report true, as
        // the assertion below requires.
        journal.write(QByteArray(512, '\0'));
    }
    ASSERT_TRUE(db::mayHaveEndedUncleanly(file));
    // Even after an unclean end the set opens to Ready first, and the damage is found by the
    // whole-file check that follows.
    expectDamageFoundAfterOpening(dir, dir.path());
}

TEST(Startup, ASetOnANetworkFolderIsCheckedWholeToo) {
    ProgramDir dir;
    DamageDatabase(dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司")) +
                   QStringLiteral("/GoodsManage.mdb"));
    ShareMount share(dir.path());
    // Mounting a share can fail on the test machine; the test is skipped with the reason rather
    // than failed.
    if (!share.mounted())
        GTEST_SKIP() << share.why().toStdString();
    ASSERT_TRUE(db::isNetworkFolder(share.path()));
    expectDamageFoundAfterOpening(dir, share.path());
}

namespace {
// Set only in the child process; its value is the share path the child starts from.
const char* const kOtherPcEnv = "JXC_STARTUP_OTHER_PC";  // the folder the child starts from
}  // namespace

// Not a test of its own: another PC's program started from a share of the program folder; it keeps
// the set open until its input ends.
TEST(StartupOtherPc, StartsFromTheShareAndKeepsTheSetOpen) {
    const QString exeDir = qEnvironmentVariable(kOtherPcEnv);
    // In a normal test run the variable is unset, so this test does nothing unless launched as a
    // child.
    if (exeDir.isEmpty())
        GTEST_SKIP() << "runs only as the re-login test's child";
    ScriptedChooser chooser(QStringLiteral("001"), exeDir);
    StartupOptions o;
    o.exeDir = exeDir;
    // A lock named by process id in the temp folder keeps the child's lock apart from the parent's
    // lock in the program folder.
    o.lockPath = QDir::temp().filePath(
        QStringLiteral("jxc-other-pc-%1.lock").arg(QCoreApplication::applicationPid()));
    o.splashMs = 0;
    o.showSplash = false;
    o.chooser = &chooser;
    ui::ScriptedMessages msgs;
    Startup s(o);
    ASSERT_EQ(s.run(), StartupResult::Ready) << msgs.lastText().toStdString();
    // The parent waits for this line; flushing pushes it through a piped stdout at once.
    std::puts("ready");
    std::fflush(stdout);
    char line[8];
    // Keeps the set open until the parent sends an empty line or closes input.
    while (std::fgets(line, sizeof line, stdin) && line[0] != '\n') {
    }
    DMSystem().Close();
    DMData().Close();
}

// The PC holding the program folder starts by its local path; another PC starts later from a share
// of it and writes its own way there into the shared settings file. A re-login on the first PC
// still opens the sets by the local path, the way its own start settled on: through the other
// PC's share both programs' locks would be the share's, and their saves would not be kept apart.
TEST(Startup, AReLoginOpensTheSetTheWayThisPcsStartSettledOn) {
    // Launched as the child, this binary must not run the parent test again.
    if (qEnvironmentVariableIsSet(kOtherPcEnv))
        GTEST_SKIP();
    ProgramDir dir;
    dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司"));
    ShareMount share(dir.path());
    if (!share.mounted())
        GTEST_SKIP() << share.why().toStdString();
    DMSystem().Close();
    DMData().Close();
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    ui::ScriptedMessages msgs;
    Startup local(options(dir, &chooser));
    ASSERT_EQ(local.run(), StartupResult::Ready) << msgs.lastText().toStdString();
    // Started by the local path, this PC's server path is the program folder.
    ASSERT_EQ(Login().ServerPath, dir.path());

    QProcess otherPc;
    // The child gets the share path in its environment and is awaited until it prints "ready"; the
    // assertion requires a non-empty return.
    ASSERT_FALSE(startChild(otherPc, QStringLiteral("StartupOtherPc.*"),
                            {{QString::fromLatin1(kOtherPcEnv), share.path()}}, "ready")
                     .isEmpty());
    // The child's start repairs Path to its own folder, so the shared settings now name the share.
    EXPECT_EQ(iniPath(dir), share.path());  // the other PC's way, written at its start

    // 重新登录: the chooser, then the set's databases opened again.
    ui::ScriptedDialogs dialogs;
    // The real chooser dialog is answered by selecting its first row and choosing it.
    dialogs.onNext([](QDialog* d) {
        auto* setChooser = static_cast<TFrmSetAccount*>(d);
        setChooser->DBGrid1->setCurrentCell(0, 0);  // the one set
        setChooser->choose();
    });
    AccountSetChooser relogin;
    ASSERT_TRUE(relogin.ChooseAccountSet()) << msgs.lastText().toStdString();
    // The re-login keeps the local server path this PC's start settled on, not the share path now
    // in the settings file.
    EXPECT_EQ(Login().ServerPath, dir.path());
    EXPECT_EQ(Login().DataPath, dir.file(QStringLiteral("Data/001")));
    QString err;
    EXPECT_TRUE(DMData().Reopen(Login().DataPath, &err)) << err.toStdString();
    EXPECT_TRUE(DMSystem().Reopen(Login().DataPath, &err)) << err.toStdString();
    // The reopened business database must be reached through the local folder.
    EXPECT_EQ(DMData().Conn().path(), dir.file(QStringLiteral("Data/001/GoodsManage.mdb")));

    // The empty line ends the child's wait loop so it closes its modules and exits.
    otherPc.write("\n");
    // Waits up to 30000 ms; the exit code and stderr show whether the child's own assertions
    // passed.
    EXPECT_TRUE(childEnded(otherPc, 30000));
    EXPECT_EQ(otherPc.exitCode(), 0) << otherPc.readAllStandardError().toStdString();
    DMSystem().Close();
    DMData().Close();
}

// A set saved by a version that kept neither the ledger's place within a date nor the stock after
// each row: the start upgrades it with its progress in a box from the start of the upgrade, and
// every row then holds the stock after it.
TEST(Startup, AnOlderSetIsUpgradedWithItsProgressShownAndTheStockAfterEachRowFilled) {
    ProgramDir dir;
    dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试公司"));
    // Makes the set look older: two ledger rows are added, then the index, the views and the four
    // per-row columns are dropped and QueryChgPrice is recreated in a simpler form, so startup
    // must upgrade it.
    dir.open(QStringLiteral("Data/001/GoodsManage.mdb"))
        ->execScript(QStringLiteral(
            "insert into Goods (Id, Name) values ('G1', '螺丝');"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
            "InCostSum) values ('2026-01-02', 'JH20260102001', '进货入仓', 'G1', 'K1', 10, 2, "
            "20);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, OutQty, "
            "OutPrice, OutCostSum) values ('2026-01-03', 'XS20260103001', '销售出仓', 'G1', "
            "'K1', 4, 2, 8);"
            "drop index GsInOutDlt_Goods; drop view QueryInOutDlt; drop view QueryChgPrice; "
            "create view QueryChgPrice as select d.* from DetailChgPrice d; alter table "
            "GsInOutDlt drop column Seq; alter table GsInOutDlt drop column QtyAfter; alter table "
            "GsInOutDlt drop column CostSumAfter; alter table GsInOutDlt drop column "
            "CostPriceAfter;"));
    InstallServiceHooks();
    // Application-wide event filter that records the label of every progress dialog shown; it
    // returns false so each event still reaches its target.
    struct Watch : QObject {
        QStringList shown;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* p = qobject_cast<QProgressDialog*>(o))
                    shown << p->labelText();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    ScriptedChooser chooser(QStringLiteral("001"), dir.path());
    StartupOptions o = options(dir, &chooser);
    ui::ScriptedMessages msgs;
    {
        // Scoped so Startup is destroyed before the filter is removed and the labels are compared.
        Startup s(o);
        ASSERT_EQ(s.run(), StartupResult::Ready) << msgs.lastText().toStdString();
    }
    qApp->removeEventFilter(&watch);
    // Exactly one progress box is expected, labelled for the set upgrade.
    EXPECT_EQ(watch.shown, QStringList{QStringLiteral("正在升级账套数据,请稍候...")});
    // The upgrade must fill the running stock per row: the 10 in at 2 gives quantity 10, cost 20,
    // price 2; the 4 out at a cost of 8 leaves quantity 6, cost 12, price 2.
    EXPECT_EQ(DMData()
                  .Conn()
                  .rows(QStringLiteral("select Seq, QtyAfter, CostSumAfter, CostPriceAfter from "
                                       "GsInOutDlt order by Id"))
                  .rows,
              (QList<QVariantList>{{1, 10.0, 20.0, 2.0}, {2, 6.0, 12.0, 2.0}}));
    DMSystem().Close();
    DMData().Close();
}
