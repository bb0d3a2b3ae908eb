// Each file step (compaction, backup, restore, year-end, the copy before a schema upgrade) runs
// over and over in a child process that is killed (SIGKILL) at a random moment; after each kill
// the next start's tidying runs, and the catalogue, the folders and the books must agree.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/DatabaseCheck.h"
#include "reports/MonthClosing.h"
#include "shell/BackupRestore.h"
#include "shell/YearEnd.h"
#include "shell/windows/Startup.h"
#include "support/ChildRun.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <random>

namespace {

const char* const kSetEnv = "JXC_FILE_KILL_SET";  // the program folder the child works in
const char* const kOpEnv = "JXC_FILE_KILL_OP";    // the step it repeats
const QString kCode = QStringLiteral("001");
constexpr int kGoods = 40;        // goods in the set
constexpr int kBackupGoods = 20;  // goods in the second backup that restore alternates with

QString dataPath(const QString& root) {
    return root + QStringLiteral("Data/") + kCode;
}
QString business(const QString& root) {
    return dataPath(root) + QStringLiteral("/GoodsManage.mdb");
}
QString backupFile(const QString& root, const QString& name) {
    return root + QStringLiteral("Backup/") + name;
}

void useSet(const QString& root) {
    LoginContext& ctx = Login();
    ctx = LoginContext();
    ctx.ExeDir = ctx.ServerPath = root;
    ctx.AcctCode = kCode;
    ctx.DataPath = dataPath(root);
}

void fillGoods(const db::Connection& c, int count) {
    c.exec(QStringLiteral("delete from Goods"));
    for (int i = 0; i < count; ++i)
        c.exec(QStringLiteral("insert into Goods (Id, Name) values (?, ?)"),
               {QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i)});
}

int goodsIn(const QString& file) {
    db::Connection c(file);
    if (!c.open())
        return -1;
    return c.scalar(QStringLiteral("select count(*) from Goods")).toInt();
}

// The folder a year-end step works in: the catalogue and Data/ of a server folder whose
// templates stay in root.
QString yearEndFolder(const QString& root, int serial) {
    return root +
           QStringLiteral("YearEnds/%1_%2/").arg(QCoreApplication::applicationPid()).arg(serial);
}

// The catalogue and the set's files of root copied into work, as they were before any year-end.
bool copySet(const QString& root, const QString& work) {
    if (!QDir().mkpath(dataPath(work)))
        return false;
    QStringList files{QStringLiteral("AcctSet.mdb")};
    for (const QString& name : QDir(dataPath(root)).entryList(QDir::Files))
        files << QStringLiteral("Data/") + kCode + u'/' + name;
    for (const QString& file : files)
        if (!QFile::copy(root + file, work + file))
            return false;
    return true;
}

// One run of the step; false when it reported a failure.
bool runStep(const QString& op, const QString& root, int serial) {
    useSet(root);
    QString err;
    if (op == u"compact")
        return backup::CompactDb(dataPath(root), &err);
    if (op == u"backup")
        return backup::Backup(dataPath(root), backupFile(root, QStringLiteral("Bck.QMB")), &err);
    if (op == u"restore")
        return backup::Restore(
            root, dataPath(root),
            backupFile(root, serial % 2 ? QStringLiteral("A.QMB") : QStringLiteral("B.QMB")),
            nullptr, &err);
    if (op == u"upgrade") {
        // A set of an older version lacks a view: opening it copies it aside, then adds the view.
        {
            db::Connection c(business(root));
            if (!c.open())
                return false;
            c.exec(QStringLiteral("drop view if exists QueryGoods"));
        }
        const bool ok = DMData().Reopen(dataPath(root), &err);
        DMData().Close();
        return ok;
    }
    if (op == u"yearend") {
        // Each year-end carries a year not carried yet: it works in a fresh copy of the
        // catalogue and the set, named before it begins, which the test then looks at.
        const QString work = yearEndFolder(root, serial);
        if (!copySet(root, work))
            return false;
        std::printf("step %s\n", qPrintable(work));
        std::fflush(stdout);
        if (serial > 0)
            QDir(yearEndFolder(root, serial - 1)).removeRecursively();
        db::Connection biz(business(work));
        db::Connection sys(dataPath(work) + QStringLiteral("/SysData.mdb"));
        db::Connection cat(work + QStringLiteral("AcctSet.mdb"));
        if (!biz.open() || !sys.open() || !cat.open())
            return false;
        const QString code =
            QStringLiteral("Y%1_%2").arg(QCoreApplication::applicationPid()).arg(serial);
        return RunYearEnd(
                   biz, sys, cat, root, work,
                   {QStringLiteral("2025"), code, QStringLiteral("新年度"), QDate(2026, 1, 2)})
            .ok();
    }
    return false;
}

QStringList entries(const QString& dir, const QStringList& patterns) {
    return QDir(dir).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What the next start finds, after its tidying: no work file, one whole database per set, and
// the catalogue and the folders naming the same sets.
// root: the server folder (the catalogue and Data/); exeDir: where the templates are.
void expectWhole(const QString& op, const QString& exeDir, const QString& root, bool backupDone,
                 const std::string& when) {
    Startup::TidyAfterInterruptedWork(exeDir, root);
    EXPECT_EQ(entries(dataPath(root), {QStringLiteral("*.part"), QStringLiteral("Restore.tmp"),
                                       QStringLiteral("DBtmp.mdb")}),
              QStringList())
        << when;
    EXPECT_EQ(entries(root + QStringLiteral("Backup"), {QStringLiteral("*.part")}), QStringList())
        << when;
    EXPECT_EQ(entries(root + QStringLiteral("Data"), {QStringLiteral(".yearend-*")}), QStringList())
        << when;
    for (const QString& copy : entries(dataPath(root), {QStringLiteral("*_升级前_*")}))
        EXPECT_EQ(db::databaseProblem(dataPath(root) + u'/' + copy, {QStringLiteral("Goods")}),
                  QString())
            << when << " " << copy.toStdString();

    EXPECT_EQ(db::databaseProblem(business(root), {QStringLiteral("Goods")}, db::CheckDepth::Full),
              QString())
        << when;
    const int goods = goodsIn(business(root));
    if (op == u"restore")
        EXPECT_TRUE(goods == kGoods || goods == kBackupGoods) << when << " goods " << goods;
    else
        EXPECT_EQ(goods, kGoods) << when;
    // Whatever the kill cut off, the years carried into new sets stay noted in the set they came
    // from: its December stays closed and the year is not carried a second time.
    QSet<QString> noted;
    {
        db::Connection c(business(root));
        ASSERT_TRUE(c.open()) << when;
        for (const auto& y : reports::MonthClosing(c).carriedYears())
            noted.insert(QString::number(y.year) + u' ' + y.code);
        if (!noted.isEmpty()) {
            EXPECT_FALSE(reports::MonthClosing(c).undoRefusal({2025, 12}).isEmpty()) << when;
        }
    }
    if (op == u"restore") {
        EXPECT_TRUE(noted.contains(QStringLiteral("2025 OLD"))) << when;
    }
    if (op == u"backup" && backupDone) {
        // Once there, a backup is never lost and never half of one.
        const QString bck = backupFile(root, QStringLiteral("Bck.QMB"));
        EXPECT_EQ(db::databaseProblem(bck, {QStringLiteral("Goods")}), QString()) << when;
        EXPECT_EQ(goodsIn(bck), kGoods) << when;
    }
    if (op == u"yearend") {
        db::Connection cat(root + QStringLiteral("AcctSet.mdb"));
        ASSERT_TRUE(cat.open()) << when;
        QSet<QString> registered;
        QSqlQuery q = cat.exec(QStringLiteral("select AcctCode from AcctSet"));
        while (q.next())
            registered.insert(q.value(0).toString());
        const QStringList folders =
            QDir(root + QStringLiteral("Data")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(registered, QSet<QString>(folders.begin(), folders.end())) << when;
        // One year-end ran in the copy: the set and at most the one new year's set.
        EXPECT_LE(registered.size(), 2) << when;
        for (const QString& code : registered) {
            if (code != kCode) {
                EXPECT_TRUE(noted.contains(QStringLiteral("2025 ") + code))
                    << when << " " << code.toStdString();
            }
        }
        for (const QString& code : folders) {
            const QString set = root + QStringLiteral("Data/") + code;
            EXPECT_EQ(db::databaseProblem(set + QStringLiteral("/GoodsManage.mdb"),
                                          {QStringLiteral("Goods")}),
                      QString())
                << when << " " << code.toStdString();
            EXPECT_EQ(db::databaseProblem(set + QStringLiteral("/SysData.mdb"),
                                          {QStringLiteral("AcctInfo")}),
                      QString())
                << when << " " << code.toStdString();
            EXPECT_EQ(goodsIn(set + QStringLiteral("/GoodsManage.mdb")), kGoods) << when;
            EXPECT_FALSE(QFileInfo::exists(set + QStringLiteral("/YearEnd.pending"))) << when;
        }
    }
}

}  // namespace

// Not a test of its own: the process the kill tests start and kill.
TEST(FileKillChild, RepeatsItsStepUntilKilled) {
    const QString root = qEnvironmentVariable(kSetEnv);
    const QString op = qEnvironmentVariable(kOpEnv);
    if (root.isEmpty() || op.isEmpty())
        GTEST_SKIP() << "runs only as the file kill test's child";
    std::puts("ready");
    std::fflush(stdout);
    for (int serial = 0;; ++serial) {
        ASSERT_TRUE(runStep(op, root, serial)) << op.toStdString();
        std::puts("done");
        std::fflush(stdout);
    }
}

class FileKillTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FileKillTest, EveryKillLeavesOneWholeSet) {
    if (qEnvironmentVariableIsSet(kSetEnv))
        GTEST_SKIP();
    const QString op = QString::fromLatin1(GetParam());
    ProgramDir dir;
    dir.addAccountSet(kCode, QStringLiteral("测试"));
    const QString root = dir.path();
    useSet(root);
    {
        auto biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        biz->exec(QStringLiteral("insert into Monstat (Years, Months) values (2025, 12)"));
        fillGoods(*biz, kBackupGoods);
    }
    QDir().mkpath(root + QStringLiteral("Backup"));
    ASSERT_TRUE(backup::Backup(dataPath(root), backupFile(root, QStringLiteral("B.QMB"))));
    {
        auto biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        fillGoods(*biz, kGoods);
    }
    ASSERT_TRUE(backup::Backup(dataPath(root), backupFile(root, QStringLiteral("A.QMB"))));
    if (op == u"restore") {
        // A year carried before the backups were taken back: the note must stay through them.
        auto biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        reports::MonthClosing(*biz).noteCarried(
            {2025, QStringLiteral("OLD"), QStringLiteral("旧年度"), QDate(2026, 1, 2)});
    }

    // Three kills by default, however long they take; JXC_KILLS asks for more.
    const bool asked = qEnvironmentVariableIntValue("JXC_KILLS") > 0;
    const int kills = asked ? qEnvironmentVariableIntValue("JXC_KILLS") : 3;
    std::mt19937 rng(20261213);
    int done = 0;
    int steps = 0;
    int cutYearEnds = 0;  // kills that came inside a year-end
    for (; done < kills; ++done) {
        QProcess child;
        QByteArray out = startChild(
            child, QStringLiteral("FileKillChild.*"),
            {{QString::fromLatin1(kSetEnv), root}, {QString::fromLatin1(kOpEnv), op}}, "ready");
        ASSERT_FALSE(out.isEmpty());
        // Somewhere in a step or between two (a step takes tens of milliseconds).
        QThread::usleep(std::uniform_int_distribution<int>(0, 400000)(rng));
        out += killChild(child);
        if (HasFailure())
            return;
        steps += static_cast<int>(out.count("done"));
        // A year-end is looked at in the copy it worked in (the set itself when the kill came
        // before the first).
        QString server = root;
        const qsizetype step = out.lastIndexOf("step ");
        if (step >= 0) {
            const qsizetype end = out.indexOf('\n', step);
            server = QString::fromLocal8Bit(out.mid(step + 5, end < 0 ? -1 : end - step - 5));
            if (out.indexOf("done", step) < 0)
                ++cutYearEnds;
        }
        expectWhole(op, root, server, steps > 0,
                    op.toStdString() + " after kill " + std::to_string(done + 1));
        if (HasFailure())
            return;
    }
    std::printf("%s: %d kills, %d steps finished\n", GetParam(), done, steps);
    if (op == u"yearend")
        std::printf("yearend: %d kills inside a year-end\n", cutYearEnds);
}

INSTANTIATE_TEST_SUITE_P(Steps, FileKillTest,
                         ::testing::Values("compact", "backup", "restore", "yearend", "upgrade"));
