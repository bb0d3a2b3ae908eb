// Two programs on one set: while one reads a long report, the other saves and starts. On a set
// used on one PC alone (write-ahead log) the writer never waits for the reader; with the rollback
// journal (every other set) it waits visibly and then saves instead of failing.
#include "base/DataModules.h"
#include "forms/FrmShowMess.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/Transaction.h"
#include "shell/AccountSets.h"
#include "shell/windows/ServiceHooks.h"
#include "support/ChildRun.h"
#include "tests/shell/windows/AppFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

const char* const kReaderEnv = "JXC_SHARED_SET_READ";  // the file the child reads

// A second program reading a long report: its read stays open until the test releases it, so
// that what happens meanwhile does not depend on the machine's speed.
class Reader {
public:
    explicit Reader(const QString& file)
        : m_started(!startChild(m_child, QStringLiteral("SharedSetReader.*"),
                                {{QString::fromLatin1(kReaderEnv), file}}, "reading")
                         .isEmpty()) {}
    bool started() const { return m_started; }
    // The report is read: the reader ends its read and stops.
    void release() {
        if (m_released)
            return;
        m_released = true;
        m_child.write("\n");
        m_child.closeWriteChannel();
        m_child.waitForBytesWritten(30000);
    }
    // Reads its output until its end has been noticed.
    void waitUntilGone() {
        while (m_child.state() != QProcess::NotRunning && m_child.waitForReadyRead(30000))
            m_child.readAllStandardOutput();
        m_child.waitForFinished(30000);
        ASSERT_EQ(m_child.state(), QProcess::NotRunning);
    }
    void expectEnded() {
        release();
        ASSERT_TRUE(childEnded(m_child, 30000));
        EXPECT_EQ(m_child.exitCode(), 0) << m_child.readAllStandardError().toStdString();
    }

private:
    QProcess m_child;
    bool m_started;
    bool m_released = false;
};

class SharedSetTest : public AppTest {
protected:
    QString business() const { return setDir + QStringLiteral("/GoodsManage.mdb"); }

    // The set as on a network folder: the rollback journal and the long wait for the other PC.
    void asOnANetworkFolder(db::Connection& c) {
        db::filecheck::waitAll();  // the opening's whole-file check reads no more
        DMData().Close();
        ASSERT_TRUE(c.open());
        c.exec(QStringLiteral("pragma journal_mode=DELETE"));
        c.setBusyTimeout(db::Connection::kNetworkBusyTimeoutMs);
    }

    // A save as a bill makes it: a write transaction.
    static void save(const db::Connection& c, const QString& id) {
        db::Transaction tx(c);
        c.exec(QStringLiteral("insert into Goods (Id, Name) values (?, ?)"), {id, id});
        tx.commit();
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
    // Until the test lets go: a line, or the end of the input when the test is gone.
    char line[8];
    (void)std::fgets(line, sizeof line, stdin);
    q.finish();
    c.exec(QStringLiteral("commit"));
}

// The reader ended before the test asks: its end noticed by an earlier wait (as one for its
// input to be written may notice it), the test decides on its state, not on a second wait's answer.
TEST_F(SharedSetTest, AReaderThatHasEndedIsSeenToHaveEnded) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::filecheck::waitAll();
    Reader reader(business());
    ASSERT_TRUE(reader.started());
    reader.release();
    reader.waitUntilGone();
    reader.expectEnded();
}

TEST_F(SharedSetTest, OnASetUsedOnOnePcSavesAndStartsNeverWaitForAReport) {
    if (qEnvironmentVariableIsSet(kReaderEnv))
        GTEST_SKIP();
    db::setJournalRule(&AccountSetCatalog::journalOf);
    AccountSetCatalog::setOnePc(DMSystem().AcctConn(), QStringLiteral("001"), true);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(biz().scalar(QStringLiteral("pragma journal_mode")).toString(),
              QStringLiteral("wal"));
    // The opening's whole-file check is over first: a save waits for it within its deadline,
    // and this one's is none (what is looked at here is the wait for a reader).
    ASSERT_EQ(db::filecheck::waitAll(), QString());
    Reader reader(business());
    ASSERT_TRUE(reader.started());
    // The saves run while the report is still read, and may not wait at all: a save that had to
    // wait for the reader fails at once.
    biz().setBusyTimeout(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_NO_THROW(save(biz(), QStringLiteral("L%1").arg(i))) << i;
    biz().setBusyTimeout(db::Connection::kBusyTimeoutMs);
    // A program starting meanwhile opens the set (the reader holds its read until after).
    db::Connection second;
    QString err;
    EXPECT_TRUE(OpenSystemDatabase(second, business(), &err)) << err.toStdString();
    second.close();
    reader.expectEnded();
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
    // The report is read until the save has said that it waits for it.
    Reader reader(business());
    ASSERT_TRUE(reader.started());
    QList<int> notices;
    db::Connection::setBusyNotice([&](int waited) {
        notices << waited;
        reader.release();
        return true;
    });
    save(c, QStringLiteral("N1"));
    db::Connection::setBusyNotice({});
    // It waited for the report, said so from the first second on, and saved.
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_GE(notices.first(), 1000);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Goods where Id = 'N1'")).toInt(), 1);
    reader.expectEnded();

    // A wait given up ends as a failure with its plain words, nothing saved.
    Reader second(business());
    ASSERT_TRUE(second.started());
    db::Connection::setBusyNotice([](int) { return false; });
    try {
        save(c, QStringLiteral("N2"));
        ADD_FAILURE() << "the save did not wait for the reader";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(db::Connection::kBusyText)) << e.message().toStdString();
    }
    db::Connection::setBusyNotice({});
    second.expectEnded();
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
    // The user gives the wait up (the wait itself is the same as a save's).
    db::Connection::setBusyNotice([](int) { return false; });
    EXPECT_FALSE(DMData().DataModuleCreate(Login().DataPath));
    db::Connection::setBusyNotice({});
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
    Reader reader(business());
    ASSERT_TRUE(reader.started());
    // Timers run while the box is painted: the report is read until the box has been seen.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TFrmShowMess*>(w); box && box->isVisible()) {
                shown = box->Label1->text();
                const QString shot = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
                if (!shot.isEmpty())
                    box->grab().save(shot + QStringLiteral("/busy-wait.png"));
                look.stop();
                reader.release();
                return;
            }
    });
    look.start(0);
    save(c, QStringLiteral("W1"));
    look.stop();
    db::Connection::setBusyNotice({});
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据库正被其他电脑使用,正在等待")))
        << shown.toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Goods where Id = 'W1'")).toInt(), 1);
    reader.expectEnded();
}
