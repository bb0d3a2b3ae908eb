// Two programs on one set: while one reads a long report, the other saves and starts. On a set
// used on one PC alone (write-ahead log) the writer never waits for the reader; with the rollback
// journal (every other set) it waits visibly and then saves instead of failing.
#include "base/DataModules.h"
#include "forms/FrmShowMess.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/Transaction.h"
#include "shell/AccountSets.h"
#include "shell/ServiceHooks.h"
#include "support/ChildRun.h"
#include "tests/shell/AppFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

const char* const kReaderEnv = "JXC_SHARED_SET_READ";  // the file the child reads

class SharedSetTest : public AppTest {
protected:
    QString business() const { return setDir + QStringLiteral("/GoodsManage.mdb"); }

    // A second program reading a long report: its read stays open for holdMs.
    void startReader(QProcess& child, int holdMs) {
        ASSERT_FALSE(startChild(child, QStringLiteral("SharedSetReader.*"),
                                {{QString::fromLatin1(kReaderEnv), business()},
                                 {QStringLiteral("JXC_SHARED_SET_HOLD"), QString::number(holdMs)}},
                                "reading")
                         .isEmpty());
    }

    // The set as on a network folder: the rollback journal and the long wait for the other PC.
    void asOnANetworkFolder(db::Connection& c) {
        db::filecheck::waitAll();  // the opening's whole-file check reads no more
        DMData().Close();
        ASSERT_TRUE(c.open());
        c.exec(QStringLiteral("pragma journal_mode=DELETE"));
        c.setBusyTimeout(db::Connection::kNetworkBusyTimeoutMs);
    }

    // A save as a bill makes it: a write transaction.
    qint64 timedSave(const db::Connection& c, const QString& id) {
        QElapsedTimer t;
        t.start();
        db::Transaction tx(c);
        c.exec(QStringLiteral("insert into Goods (Id, Name) values (?, ?)"), {id, id});
        tx.commit();
        return t.elapsed();
    }
};

}  // namespace

// Not a test of its own: the program that reads the long report.
TEST(SharedSetReader, HoldsAReadOpen) {
    const QString file = qEnvironmentVariable(kReaderEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the shared-set test's child";
    db::setJournalRule(&AccountSetCatalog::journalOf);  // as the program does
    db::Connection c(file);
    ASSERT_TRUE(c.open());
    c.exec(QStringLiteral("begin"));
    QSqlQuery q = c.exec(QStringLiteral("select Id from Goods"));
    ASSERT_TRUE(q.next() || true);
    std::puts("reading");
    std::fflush(stdout);
    QThread::msleep(
        static_cast<unsigned long>(qEnvironmentVariableIntValue("JXC_SHARED_SET_HOLD")));
    q.finish();
    c.exec(QStringLiteral("commit"));
}

TEST_F(SharedSetTest, OnASetUsedOnOnePcSavesAndStartsNeverWaitForAReport) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::setJournalRule(&AccountSetCatalog::journalOf);
    AccountSetCatalog::setOnePc(DMSystem().AcctConn(), QStringLiteral("001"), true);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(biz().scalar(QStringLiteral("pragma journal_mode")).toString(),
              QStringLiteral("wal"));
    QProcess reader;
    startReader(reader, 4000);
    // Longer than a statement's wait would be, had the writer to wait for the reader.
    for (int i = 0; i < 20; ++i)
        EXPECT_LT(timedSave(biz(), QStringLiteral("L%1").arg(i)), 1000) << i;
    // A program starting meanwhile opens the set.
    db::Connection second;
    QString err;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(OpenSystemDatabase(second, business(), &err)) << err.toStdString();
    EXPECT_LT(t.elapsed(), 2000);
    second.close();
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The last connection to close puts the log into the file: a closed set is one file.
    DMData().Close();
    EXPECT_FALSE(QFileInfo::exists(business() + QStringLiteral("-wal")));
    EXPECT_EQ(count(*dir.open(QStringLiteral("Data/001/GoodsManage.mdb")),
                    QStringLiteral("select count(*) from Goods where Id like 'L%'")),
              20);
    db::setJournalRule({});
}

TEST_F(SharedSetTest, WithTheRollbackJournalASaveWaitsVisiblyAndThenSaves) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::Connection c(business());
    asOnANetworkFolder(c);
    QList<int> notices;
    db::Connection::setBusyNotice([&](int waited) {
        notices << waited;
        return true;
    });
    QProcess reader;
    startReader(reader, 2500);
    const qint64 waited = timedSave(c, QStringLiteral("N1"));
    db::Connection::setBusyNotice({});
    // It waited for the report past the old five seconds' limit's first second, said so, saved.
    EXPECT_GE(waited, 1000);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_GE(notices.first(), 1000);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Goods where Id = 'N1'")).toInt(), 1);
    ASSERT_TRUE(reader.waitForFinished(20000));

    // A wait given up ends as a failure with its plain words, nothing saved.
    startReader(reader, 2500);
    db::Connection::setBusyNotice([](int) { return false; });
    try {
        timedSave(c, QStringLiteral("N2"));
        ADD_FAILURE() << "the save did not wait for the reader";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(db::Connection::kBusyText)) << e.message().toStdString();
    }
    db::Connection::setBusyNotice({});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Goods where Id = 'N2'")).toInt(), 0);
}

TEST_F(SharedSetTest, ASetHeldPastTheWaitIsSaidToBeInUseNotAConnectionToSetUp) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::filecheck::waitAll();
    DMData().Close();
    db::Connection holder(business());
    ASSERT_TRUE(holder.open());
    holder.exec(QStringLiteral("pragma journal_mode=DELETE"));
    holder.exec(QStringLiteral("begin exclusive"));
    EXPECT_FALSE(DMData().DataModuleCreate(Login().DataPath));
    EXPECT_TRUE(messages.lastText().contains(db::Connection::kBusyText))
        << messages.lastText().toStdString();
    holder.exec(QStringLiteral("rollback"));
    holder.close();
    EXPECT_TRUE(DMData().DataModuleCreate(Login().DataPath));
}

TEST_F(SharedSetTest, TheWaitForTheOtherPcIsShownInABox) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::Connection c(business());
    asOnANetworkFolder(c);
    InstallServiceHooks();
    QString shown;
    QProcess reader;
    startReader(reader, 2500);
    // Timers run while the box is painted: look at it in the middle of the wait.
    QTimer::singleShot(1800, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TFrmShowMess*>(w); box && box->isVisible()) {
                shown = box->Label1->text();
                const QString shot = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
                if (!shot.isEmpty())
                    box->grab().save(shot + QStringLiteral("/busy-wait.png"));
            }
    });
    timedSave(c, QStringLiteral("W1"));
    db::Connection::setBusyNotice({});
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据库正被其他电脑使用,正在等待")))
        << shown.toStdString();
    ASSERT_TRUE(reader.waitForFinished(20000));
}
