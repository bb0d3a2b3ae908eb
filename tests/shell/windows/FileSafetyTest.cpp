// Files from outside and files left by a crash: a backup or set carrying objects of its own is
// refused, a cut-off file is refused at opening, work files and half-made sets are tidied at the
// next start, and the books are readable by their owner only.
#include "base/AccountSetChooser.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"
#include "shell/AccountSets.h"
#include "shell/BackupRestore.h"
#include "shell/YearEnd.h"
#include "shell/windows/Startup.h"
#include "tests/shell/windows/AppFixture.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSemaphore>
#include <atomic>

namespace {

// Masks `st_mode` with 0777, so only the permission bits remain and can be compared directly with
// 0700 or 0600. A failed stat, such as a missing file, gives -1, which matches neither.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

class FileSafetyTest : public AppTest {
protected:
    QString business() const { return setDir + QStringLiteral("/GoodsManage.mdb"); }
    // Counts through `biz()`, so it is only meaningful while `DMData` has the set open; the tests
    // call it only after `Reopen` has succeeded.
    int goods() { return count(biz(), QStringLiteral("select count(*) from Goods")); }
    // A backup of the set with something of its own added to its schema.
    QString hostileBackup(const QString& name, const QString& sql) {
        // The backup goes into the program's own backup folder, where a restore looks for its
        // files, and not into the set's folder.
        const QString file = backup::BackupFolder(dir.path()) + name;
        EXPECT_TRUE(backup::Backup(Login().DataPath, file));
        db::Connection c(file);
        EXPECT_TRUE(c.open());
        // The extra object is written into the copy after `Backup` has finished, so only the
        // backup carries it and the live set is untouched.
        c.execScript(sql);
        return file;
    }
};

// Each pair is a kind word and the SQL that adds one schema object of that kind. The restore's
// error must contain the kind word, checked by looking for `kind` in `err`. The trigger would
// clear `BalanceSum` and delete every goods row on the next `DetailGsIn` insert. The view, table
// and index only add a name the set's template lacks.
const char* const kHostile[][2] = {
    {"trigger",
     "create trigger Wipe after insert on DetailGsIn begin "
     "update AccountSet set BalanceSum = 0; delete from Goods; end;"},
    {"view", "create view Spy as select * from Goods;"},
    {"table", "create table Extra (x);"},
    {"index", "create index ByName2 on Goods (Name);"},
};

}  // namespace

TEST_F(FileSafetyTest, ABackupWithObjectsOfItsOwnIsRefusedAndNothingChanges) {
    // A single goods row lets `goods() == 1` after each pass show that the refused restore lost no
    // data.
    biz().exec(QStringLiteral("insert into Goods (Id, Name) values ('G1', '螺丝')"));
    for (const auto& [kind, sql] : kHostile) {
        // The set is closed at the start of every pass because the pass ends by reopening it, and
        // `Backup` and `Restore` run here on a closed set.
        DMData().Close();
        const QString file = hostileBackup(QStringLiteral("hostile.QMB"), QString::fromUtf8(sql));
        // The business file's bytes are read before the restore (empty if it cannot be opened), so
        // the later comparison proves not one byte was written.
        const QByteArray before = [&] {
            QFile f(business());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The backup folder listing is taken before the restore; an identical listing afterwards
        // shows no safety copy was made for the refused restore.
        const QStringList backups = QDir(dir.file(QStringLiteral("Backup"))).entryList(QDir::Files);
        QString err;
        EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err)) << kind;
        EXPECT_TRUE(err.contains(QString::fromLatin1(kind))) << err.toStdString();
        QFile f(business());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << kind;
        EXPECT_EQ(QDir(dir.file(QStringLiteral("Backup"))).entryList(QDir::Files), backups)
            << kind << ": no copy of the set was kept for a refused restore";
        EXPECT_FALSE(QFileInfo::exists(setDir + QStringLiteral("/Restore.tmp")));
        // Reopening is needed both to count the goods and because the next pass starts by closing
        // the set again.
        ASSERT_TRUE(DMData().Reopen(Login().DataPath));
        EXPECT_EQ(goods(), 1);
    }
}

TEST_F(FileSafetyTest, ASetWithObjectsOfItsOwnIsRefusedAtOpeningNamingThem) {
    DMData().Close();
    const QString name = QStringLiteral("Wipe");
    {
        db::Connection c(business());
        ASSERT_TRUE(c.open());
        // The same `Wipe` trigger as in the hostile backup, written this time straight into the
        // live business file.
        c.execScript(QString::fromUtf8(kHostile[0][1]));
    }
    QString err;
    EXPECT_FALSE(DMData().Reopen(Login().DataPath, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("trigger Wipe"))) << err.toStdString();
    // Nothing was changed: the trigger is still there for the user to see, no copy was made.
    EXPECT_EQ(db::foreignSchemaItems(business(), dir.file(QStringLiteral("GoodsManage.mdb"))),
              QStringList{QStringLiteral("trigger Wipe")});
    // Pre-upgrade copies carry `_升级前_` in their name; an empty match shows that opening the set
    // did not start an upgrade that copies it first.
    EXPECT_TRUE(QDir(setDir).entryList({QStringLiteral("*_升级前_*")}).isEmpty());
}

// A trigger that bears a template trigger's name but has a different body is not refused. On
// reopening it is replaced with the template's own body.
TEST_F(FileSafetyTest, ATemplateTriggerWithAnotherBodyGetsTheTemplatesBack) {
    DMData().Close();
    {
        db::Connection c(business());
        ASSERT_TRUE(c.open());
        // The altered trigger would empty `AccountSet` on any goods insert, and one `AccountSet`
        // row is put in beforehand to detect it. After the goods insert, a count of 1 shows the
        // body was replaced, and the stored SQL mentioning `GoodsFts` shows which body replaced
        // it.
        c.execScript(QStringLiteral(
            "drop trigger Goods_FtsAdd; create trigger Goods_FtsAdd after insert on Goods begin "
            "delete from AccountSet; end; insert into AccountSet (Id, BalanceSum) values ('现金', "
            "9);"));
    }
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    biz().exec(QStringLiteral("insert into Goods (Id, Name) values ('G1', '螺丝')"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from AccountSet")), 1);
    EXPECT_TRUE(biz()
                    .scalar(QStringLiteral("select sql from sqlite_master where name = "
                                           "'Goods_FtsAdd'"))
                    .toString()
                    .contains(QStringLiteral("GoodsFts")));
}

TEST_F(FileSafetyTest, ACutOffDatabaseIsRefusedAtOpening) {
    DMData().Close();
    QFile f(business());
    // Cutting the file to half its length leaves a valid header in front of missing pages.
    ASSERT_TRUE(f.resize(f.size() / 2));
    QString err;
    EXPECT_FALSE(DMData().Reopen(Login().DataPath, &err));
    // The cut can be reported either as incomplete or as damaged, so either word is accepted.
    EXPECT_TRUE(err.contains(QStringLiteral("不完整")) || err.contains(QStringLiteral("损坏")))
        << err.toStdString();
}

TEST_F(FileSafetyTest, ADamagedPageIsFoundInTheBackgroundOnceTheMainWindowIsUp) {
    DMData().Close();
    DMSystem().Close();
    {
        // Damage far from the schema: the opening's header and schema check cannot see it.
        db::Connection c(business());
        ASSERT_TRUE(c.open());
        // DELETE mode keeps the rows in the main file, not in a `-wal` file, so the bytes
        // overwritten below really hold pages of data.
        c.exec(QStringLiteral("pragma journal_mode=DELETE"));
        db::Transaction t(c);
        // The 3000 long-named rows grow the file, so its last pages lie far past the header and
        // schema pages the opening check reads.
        for (int i = 0; i < 3000; ++i)
            c.exec(
                QStringLiteral("insert into Goods (Id, Name) values (?, ?)"),
                {QStringLiteral("G%1").arg(i), QStringLiteral("商品名称很长的一个商品%1").arg(i)});
    }
    QFile f(business());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    // A block of one 4096-byte length is overwritten three such lengths before the end. For a file
    // of 1,000,000 bytes that is offset 987,712.
    f.seek(f.size() - 3 * pageSize);
    f.write(QByteArray(pageSize, '\xA5'));
    f.close();

    class Chooser : public IAccountSetChooser {
    public:
        // Returning true lets `Startup` go on with the set already chosen, without any window
        // asking for one.
        bool ChooseAccountSet() override { return true; }
    } chooser;
    StartupOptions o;
    o.exeDir = dir.path();
    o.lockPath = dir.file(QStringLiteral("lock"));
    // No splash and no splash delay, so `run()` reaches `Ready` without waiting.
    o.splashMs = 0;
    o.showSplash = false;
    o.chooser = &chooser;
    o.makeMainWindow = [] { return std::make_unique<QMainWindow>(); };
    Startup s(o);
    // Startup still succeeds, because the damage lies beyond what the opening check reads. The
    // damage is reported only by the background file check, which `waitForFileCheck` waits for.
    ASSERT_EQ(s.run(), StartupResult::Ready);
    EXPECT_TRUE(s.waitForFileCheck().contains(QStringLiteral("损坏")));
    // Processing events delivers the check's report to the message service before the last message
    // is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("数据文件检查发现问题")))
        << messages.lastText().toStdString();
}

TEST_F(FileSafetyTest, TheNextStartRemovesWorkFilesAndKeepsWholeCopies) {
    DMData().Close();
    const QString backupDir = backup::BackupFolder(dir.path());
    // Work files: `Restore.tmp`, `DBtmp.mdb`, and `.part` files both in the set's folder and in
    // the backup folder. All four must go.
    const QStringList junk = {
        setDir + QStringLiteral("/Restore.tmp"), setDir + QStringLiteral("/DBtmp.mdb"),
        setDir + QStringLiteral("/GoodsManage_升级前_20260101000000.mdb.part"),
        backupDir + QStringLiteral("Bck20260101.QMB.part")};
    for (const QString& file : junk) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // A pre-upgrade copy cut off before it was whole, and one that is whole.
    const QString cut = setDir + QStringLiteral("/GoodsManage_升级前_20260101000001.mdb");
    const QString whole = setDir + QStringLiteral("/GoodsManage_升级前_20260101000002.mdb");
    ASSERT_TRUE(QFile::copy(business(), cut));
    ASSERT_TRUE(QFile::copy(business(), whole));
    QFile c(cut);
    // Cut to a third of its length, the pre-upgrade copy counts as unfinished and is removed. The
    // full copy next to it, with the same name pattern, must stay.
    ASSERT_TRUE(c.resize(c.size() / 3));
    const QString keptBackup = backupDir + QStringLiteral("Bck20260101.QMB");
    ASSERT_TRUE(QFile::copy(business(), keptBackup));

    const QStringList removed = Startup::TidyAfterInterruptedWork(dir.path(), dir.path());
    for (const QString& file : junk + QStringList{cut})
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    // Four junk files plus the cut copy make five removed paths.
    EXPECT_EQ(removed.size(), junk.size() + 1);
    EXPECT_TRUE(QFileInfo::exists(whole));
    EXPECT_TRUE(QFileInfo::exists(keptBackup));
    EXPECT_TRUE(QFileInfo::exists(business()));
}

TEST_F(FileSafetyTest, AnInterruptedYearEndIsFinishedOrUndoneAtTheNextStart) {
    const QString data = dir.file(QStringLiteral("Data"));
    // Cut off while building: the work folder goes.
    QDir(data).mkpath(QStringLiteral(".yearend-abc123"));
    QFile::copy(business(), data + QStringLiteral("/.yearend-abc123/GoodsManage.mdb"));
    // Cut off after the finished set was moved in, before its catalogue row.
    const QString moved = data + QStringLiteral("/Y2026");
    QDir(data).mkdir(QStringLiteral("Y2026"));
    QFile::copy(business(), moved + QStringLiteral("/GoodsManage.mdb"));
    QFile::copy(setDir + QStringLiteral("/SysData.mdb"), moved + QStringLiteral("/SysData.mdb"));
    {
        QFile note(moved + QStringLiteral("/YearEnd.pending"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        // The note holds the code, name and dates that the next start turns into the missing
        // catalogue row, after which the note is removed.
        note.write("[YearEnd]\r\nCode=Y2026\r\nName=二六年\r\nDates=2026-01-03\r\n");
    }
    Startup::TidyAfterInterruptedWork(dir.path(), dir.path());
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/.yearend-abc123")));
    EXPECT_FALSE(QFileInfo::exists(moved + QStringLiteral("/YearEnd.pending")));
    AccountSetCatalog catalogue(dir.path(), dir.path());
    ASSERT_TRUE(catalogue.open());
    QStringList codes;
    for (const AccountSetRow& r : catalogue.list())
        codes << r.code + u'|' + r.name + u'|' + r.dates;
    // Set 001's dates are read back from the catalogue itself, so only the code and name of the
    // first row are checked.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("001|测试帐套|") + catalogue.list().first().dates,
                                  QStringLiteral("Y2026|二六年|2026-01-03")}));
}

TEST_F(FileSafetyTest, NewSetsBackupsAndYearEndSetsAreTheOwnersOnly) {
    // The permission checks hold only for a local folder, so the test stops if the temporary
    // folder counts as a network one.
    ASSERT_FALSE(db::isNetworkFolder(dir.path()));
    AccountSetCatalog catalogue(dir.path(), dir.path());
    ASSERT_TRUE(catalogue.open());
    ASSERT_EQ(catalogue.create(
                  {QStringLiteral("002"), QStringLiteral("新帐套"), {}, {}, {}, QDate(2026, 1, 1)}),
              AccountSetCatalog::Created::Ok);
    const QString made = dir.file(QStringLiteral("Data/002"));
    // Folders get 0700 and database files 0600, so only the owner can read them.
    EXPECT_EQ(modeOf(made), 0700);
    EXPECT_EQ(modeOf(made + QStringLiteral("/GoodsManage.mdb")), 0600);
    EXPECT_EQ(modeOf(made + QStringLiteral("/SysData.mdb")), 0600);

    const QString bck = backup::BackupFolder(dir.path()) + QStringLiteral("own.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, bck));
    EXPECT_EQ(modeOf(bck), 0600);
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("Backup"))), 0700);
    // Compaction runs too, and the set must reopen afterwards.
    ASSERT_TRUE(backup::CompactDb(Login().DataPath));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));

    biz().exec(QStringLiteral("insert into Monstat (Years, Months) values (2025, 12)"));
    // A year-end creates set 003, whose folder and files must get the same owner-only modes.
    const YearEndResult r = RunYearEnd(biz(), sys(), DMSystem().AcctConn(), dir.path(), dir.path(),
                                       {QStringLiteral("2025"), QStringLiteral("003"),
                                        QStringLiteral("二六年"), QDate(2026, 1, 2)});
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString next = dir.file(QStringLiteral("Data/003"));
    EXPECT_EQ(modeOf(next), 0700);
    EXPECT_EQ(modeOf(next + QStringLiteral("/GoodsManage.mdb")), 0600);
    EXPECT_EQ(modeOf(next + QStringLiteral("/SysData.mdb")), 0600);
}

TEST_F(FileSafetyTest, WhileTheCheckRunsWindowsOpenAndTheirLogRowsFollowOnceItHasPassed) {
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    const QString logRows = QStringLiteral("select count(*) from SystemLog");
    const int before = count(sys(), logRows);
    QSemaphore reached, released;
    // Only the first step blocks: `exchange(false)` returns true exactly once. That step signals
    // `reached` and then waits for `released`, which holds the check at that point. The flag is
    // kept behind a `shared_ptr`, so every copy of the hook shares it.
    db::filecheck::setStepHook([&, first = std::make_shared<std::atomic<bool>>(true)](int, bool) {
        if (first->exchange(false)) {
            reached.release();
            released.acquire();
        }
    });
    db::filecheck::start(sys().path());
    // Waits at most 30 seconds for the check to reach its first step.
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    // A report opened now reads, and its log row waits for the check instead of the window.
    EXPECT_NO_THROW(count(biz(), QStringLiteral("select count(*) from GsInOutDlt")));
    DMSystem().WriteLog(QStringLiteral("商品库存汇总"), QStringLiteral("进入"));
    // While the check is paused, the log row for entering the report is held back, not written.
    EXPECT_EQ(count(sys(), logRows), before);
    released.release();
    // The hook captures local semaphores by reference, so it is removed before the test's locals
    // go out of scope.
    db::filecheck::setStepHook({});
    EXPECT_EQ(db::filecheck::waitAll(), QString());
    DMSystem().WriteLog(QStringLiteral("商品库存汇总"), QStringLiteral("退出"));
    // The held-back row and the exit row are both written once the check has passed.
    EXPECT_EQ(count(sys(), logRows), before + 2);
    // Exactly one entry row shows the held-back row was written once, not twice.
    EXPECT_EQ(count(sys(),
                    QStringLiteral("select count(*) from SystemLog where ModuleCode = ? "
                                   "and Type = ?"),
                    {QStringLiteral("商品库存汇总"), QStringLiteral("进入")}),
              1);
}
