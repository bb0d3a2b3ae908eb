// The whole-file check in the background: nothing is written before it has passed, a damaged
// file stays read-only, and the check gives way to the program's own statements.
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Transaction.h"
#include "support/ChildRun.h"
#include "tests/platform/FreshDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDriver>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

namespace {

const char* const kWriterEnv = "JXC_FILE_CHECK_WRITER";  // the file the child writes

class FileCheckTest : public FreshDbTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openFresh());
        conn.exec(QStringLiteral("pragma journal_mode=DELETE"));
        conn.execScript(QStringLiteral("create table Goods (Code text primary key, Name text);"));
        // Enough pages for the check to read the file in many steps.
        db::Transaction t(conn);
        for (int i = 0; i < 2000; ++i)
            conn.execute(QStringLiteral("insert into Goods values (?, ?)"),
                         {QStringLiteral("G%1").arg(i), QStringLiteral("商品名称%1").arg(i)});
        t.commit();
    }
    void TearDown() override {
        released.release(1000);  // a hook still holding the check lets it go
        db::filecheck::setStepHook({});
        db::filecheck::setHeaderHook({});
        db::filecheck::setWaiter({});
        db::filecheck::forget(path);
        db::filecheck::waitAll();
    }
    int goods() { return conn.scalar(QStringLiteral("select count(*) from Goods")).toInt(); }
    QByteArray digest() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Holds the check at its first read until the test releases it.
    void holdTheCheck() {
        db::filecheck::setStepHook(
            [this, first = std::make_shared<std::atomic<bool>>(true)](int, bool) {
                if (first->exchange(false)) {
                    reached.release();
                    released.acquire();
                }
            });
    }

    QSemaphore reached, released;
};

using Write = std::function<void(const db::Connection&, const QString&)>;
struct WriteCase {
    const char* name;
    Write write;
};
const WriteCase kWrites[] = {
    {"a single statement",
     [](const db::Connection& c, const QString& code) {
         c.exec(QStringLiteral("insert into Goods values (?, '新')"), {code});
     }},
    {"a transaction",
     [](const db::Connection& c, const QString& code) {
         db::Transaction t(c);
         c.execute(QStringLiteral("insert into Goods values (?, '新')"), {code});
         t.commit();
     }},
};

}  // namespace

TEST_F(FileCheckTest, AWriteWaitsForTheCheckAndIsWrittenOnceItHasPassed) {
    for (const WriteCase& w : kWrites) {
        const int before = goods();
        holdTheCheck();
        db::filecheck::start(path);
        ASSERT_TRUE(reached.tryAcquire(1, 30000)) << w.name;
        // Browsing goes on while the check runs; nothing may be written.
        EXPECT_EQ(goods(), before) << w.name;
        EXPECT_TRUE(db::filecheck::held(path)) << w.name;
        EXPECT_FALSE(db::filecheck::writeRefusal(path).isEmpty()) << w.name;
        // The save waits, showing the wait, until the check has passed.
        int waits = 0;
        db::filecheck::setWaiter([&](int percent) {
            EXPECT_GE(percent, 0);
            if (waits++ == 0)
                released.release();
        });
        const QString code = QStringLiteral("NEW-") + QString::fromLatin1(w.name);
        EXPECT_NO_THROW(w.write(conn, code)) << w.name;
        EXPECT_GT(waits, 0) << w.name;
        EXPECT_EQ(conn.scalar(QStringLiteral("select Name from Goods where Code = ?"), {code}),
                  QStringLiteral("新"))
            << w.name;
        EXPECT_FALSE(db::filecheck::held(path)) << w.name;
        EXPECT_EQ(db::filecheck::waitAll(), QString()) << w.name;
        db::filecheck::setWaiter({});
    }
}

TEST_F(FileCheckTest, ADamagedFileTakesNoWriteUntilItIsOpenedAgain) {
    conn.close();
    {
        // Damage past the schema, where an opening does not read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 3 * 4096);
        f.write(QByteArray(4096, '\xA5'));
    }
    ASSERT_TRUE(conn.open());
    db::filecheck::start(path);
    const QString found = db::filecheck::waitAll();
    EXPECT_TRUE(found.contains(QStringLiteral("损坏"))) << found.toStdString();
    const QByteArray before = digest();
    for (const WriteCase& w : kWrites) {
        try {
            w.write(conn, QStringLiteral("X"));
            ADD_FAILURE() << w.name << " was written";
        } catch (const db::WritesHeld& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("恢复"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("损坏"))) << e.message().toStdString();
        }
    }
    // Another connection to the file is held as well.
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    EXPECT_THROW(kWrites[1].write(other, QStringLiteral("Y")), db::WritesHeld);
    EXPECT_EQ(digest(), before);
    // Closing the file (a restore puts a whole one in its place) lifts the hold.
    db::filecheck::forget(path);
    EXPECT_FALSE(db::filecheck::held(path));
    EXPECT_EQ(db::filecheck::readyToWrite(path), QString());
}

TEST_F(FileCheckTest, TheCheckPausesWhileAStatementOfTheProgramRuns) {
    QSemaphore pausing;
    auto first = std::make_shared<std::atomic<bool>>(true);
    db::filecheck::setStepHook([&, first](int, bool paused) {
        if (first->exchange(false)) {
            reached.release();
            released.acquire();
        }
        if (paused)
            pausing.release();
    });
    db::filecheck::start(path);
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    // A statement of the program that runs until the check has given way to it.
    sqlite3* h = *static_cast<sqlite3* const*>(conn.database().driver()->handle().constData());
    struct Context {
        QSemaphore* released;
        QSemaphore* pausing;
    } context{&released, &pausing};
    ASSERT_EQ(sqlite3_create_function(
                  h, "untilCheckPauses", 0, SQLITE_UTF8, &context,
                  [](sqlite3_context* ctx, int, sqlite3_value**) {
                      auto* c = static_cast<Context*>(sqlite3_user_data(ctx));
                      c->released->release();
                      sqlite3_result_int(ctx, c->pausing->tryAcquire(1, 30000) ? 1 : 0);
                  },
                  nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("select untilCheckPauses()")).toInt(), 1);
    // Once the statement has ended the check goes on to its end.
    EXPECT_EQ(db::filecheck::waitAll(), QString());
    EXPECT_FALSE(db::filecheck::held(path));
}

TEST_F(FileCheckTest, AWriteDoesNotWaitForACheckStarvedAtIdlePriority) {
    // The check at idle priority barely gets the processor while other programs are busy (held
    // here until the write waits); the write has the file read again at normal priority, and
    // that check decides.
    std::mutex m;
    QList<QThread::Priority> priorities;
    db::filecheck::setStepHook([&](int, bool) {
        const QThread::Priority p = QThread::currentThread()->priority();
        bool first = false;
        {
            std::lock_guard lock(m);
            if (!priorities.contains(p)) {
                priorities << p;
                first = p == QThread::IdlePriority;
            }
        }
        if (first) {
            reached.release();
            released.acquire();
        }
    });
    db::filecheck::start(path);
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    // The starved check gets its turn now and then: once the write waits, here.
    int waits = 0;
    db::filecheck::setWaiter([&](int) {
        if (waits++ == 0)
            released.release();
    });
    EXPECT_NO_THROW(kWrites[1].write(conn, QStringLiteral("NEW")));
    EXPECT_EQ(goods(), 2001);
    EXPECT_FALSE(db::filecheck::held(path));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(priorities,
                  (QList<QThread::Priority>{QThread::IdlePriority, QThread::NormalPriority}));
    }
    EXPECT_EQ(db::filecheck::waitAll(), QString());
    EXPECT_FALSE(db::filecheck::held(path));
}

// Not a test of its own: another program whose save grows the file, committed when told.
TEST(FileCheckWriter, CommitsWhenTold) {
    const QString file = qEnvironmentVariable(kWriterEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the file check test's child";
    db::Connection c(file);
    ASSERT_TRUE(c.open());
    c.exec(QStringLiteral("begin immediate"));
    c.exec(QStringLiteral("insert into Goods values ('BIG', ?)"), {QString(200000, u'长')});
    std::puts("ready");
    std::fflush(stdout);
    // The first commit does not wait: it either goes through at once or says it is held off.
    c.setBusyTimeout(0);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
        try {
            c.exec(QStringLiteral("commit"));
            std::puts("committed");
            std::fflush(stdout);
            return;
        } catch (const db::DbError&) {
            std::puts("held");
            std::fflush(stdout);
        }
        c.setBusyTimeout(db::Connection::kBusyTimeoutMs);
    }
}

TEST_F(FileCheckTest, AnotherProgramsSaveBetweenItsReadsIsNoDamage) {
    if (qEnvironmentVariableIsSet(kWriterEnv))
        GTEST_SKIP();
    QProcess writer;
    ASSERT_FALSE(startChild(writer, QStringLiteral("FileCheckWriter.*"),
                            {{QString::fromLatin1(kWriterEnv), path}}, "ready")
                     .isEmpty());
    // The check is held between reading the file's size and its header while the other program
    // commits a save that makes the file longer.
    auto first = std::make_shared<std::atomic<bool>>(true);
    db::filecheck::setHeaderHook([this, first] {
        if (first->exchange(false)) {
            reached.release();
            released.acquire();
        }
    });
    db::filecheck::start(path);
    ASSERT_TRUE(reached.tryAcquire(1, 30000));
    const auto answer = [&writer] {
        writer.write("commit\n");
        QByteArray out;
        while (!out.contains("committed") && !out.contains("held") &&
               writer.waitForReadyRead(30000))
            out += writer.readAllStandardOutput();
        return out;
    };
    const QByteArray meanwhile = answer();
    released.release();
    // Held off while the check reads, it commits once the check lets it.
    if (!meanwhile.contains("committed")) {
        EXPECT_TRUE(answer().contains("committed")) << meanwhile.toStdString();
    }
    EXPECT_EQ(db::filecheck::waitAll(), QString());
    EXPECT_FALSE(db::filecheck::held(path));
    writer.closeWriteChannel();
    EXPECT_TRUE(childEnded(writer, 30000));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from Goods where Code = 'BIG'")).toInt(),
              1);
    EXPECT_EQ(conn.scalar(QStringLiteral("pragma integrity_check")).toString(),
              QStringLiteral("ok"));
}
