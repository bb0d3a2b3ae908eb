// The side file of a set's file: every opener announces itself there with a heartbeat under a
// lock of its own. An opener whose lock cannot be seen while its heartbeat lives (a share that
// does not pass locks on) keeps the others from writing; a save that waits gets its turn.
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/OpenHold.h"
#include "platform/db/Transaction.h"
#include "support/ShareMount.h"
#include "tests/platform/FreshDb.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

// An opener on another PC as a share that drops locks shows it: its record beats in a slot of
// the side file, and no lock of it is seen here.
class UnseenOpener {
public:
    UnseenOpener(const QString& file, int slot) : m_slot(slot) {
        m_fd =
            ::open(QFile::encodeName(db::openHoldFile(file)).constData(), O_RDWR | O_CREAT, 0600);
    }
    ~UnseenOpener() {
        stop();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnseenOpener(const UnseenOpener&) = delete;
    UnseenOpener& operator=(const UnseenOpener&) = delete;
    void beat() {
        write(1);  // in place before the opening that follows looks
        m_thread = std::thread([this] {
            for (quint64 beat = 2; !m_stop; ++beat) {
                write(beat);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // The program ended without closing: its record stays, beating no more.
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void write(quint64 beat) {
        char record[64] = {'J', 'X', 'C', 'O'};
        const quint32 pid = 1;
        std::memcpy(record + 4, &pid, 4);
        std::memcpy(record + 8, &beat, 8);
        std::memcpy(record + 16, "another computer", 16);
        ASSERT_EQ(::pwrite(m_fd, record, sizeof record, 4096 + m_slot * 64), 64);
    }

private:
    int m_fd = -1;
    int m_slot;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class OpenHoldTest : public FreshDbTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openFresh());
        conn.execScript(QStringLiteral("create table Goods (Code text primary key, Name text);"));
        conn.close();
        // The file is a set's: its openers hold the side file.
        db::setJournalRule([this](const QString& f) -> std::optional<db::Journal> {
            if (f == path)
                return db::Journal::Rollback;
            return std::nullopt;
        });
        db::filecheck::setFinished([this](const QString&, const QString& text) { told << text; });
    }
    void TearDown() override {
        conn.close();
        db::filecheck::setFinished({});
        db::filecheck::forget(path);
        db::setJournalRule({});
    }
    static void save(const db::Connection& c, const QString& code) {
        db::Transaction t(c);
        c.execute(QStringLiteral("insert into Goods values (?, 'x')"), {code});
        t.commit();
    }
    QStringList told;
};

}  // namespace

TEST_F(OpenHoldTest, OpenersThatSeeEachOthersLocksWorkSideBySide) {
    ASSERT_TRUE(conn.open());
    db::Connection other(path);
    QString err;
    ASSERT_TRUE(other.open(&err)) << err.toStdString();
    // Both beat a few times, each beat looking at the other's record and lock.
    for (int beat = 0; beat < 4; ++beat)
        db::OpenHold::beatNow();
    EXPECT_NO_THROW(save(conn, QStringLiteral("A")));
    EXPECT_NO_THROW(save(other, QStringLiteral("B")));
    EXPECT_EQ(db::filecheck::standingRefusal(path), QString());
}

TEST_F(OpenHoldTest, AnOpenerWhoseLockCannotBeSeenIsRefusedAtOpeningAndStopsTheOthersWriting) {
    UnseenOpener unseen(path, 7);
    unseen.beat();
    // Opening while it beats: refused, naming the cause and the remedy.
    QString err;
    EXPECT_FALSE(conn.open(&err));
    EXPECT_TRUE(err.startsWith(db::kNoLocksText)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("传递文件锁")));
    unseen.stop();
    // Once it beats no more it was left by a program that ended: the next opening takes over.
    ASSERT_TRUE(conn.open(&err)) << err.toStdString();
    EXPECT_NO_THROW(save(conn, QStringLiteral("A")));

    // One appearing while the file is open stops its writes, and the program is told.
    UnseenOpener later(path, 9);
    for (quint64 beat = 1; db::filecheck::standingRefusal(path).isEmpty() && beat < 100; ++beat) {
        later.write(beat);
        db::OpenHold::beatNow();
    }
    EXPECT_EQ(db::filecheck::standingRefusal(path), db::kNoLocksText);
    try {
        save(conn, QStringLiteral("B"));
        ADD_FAILURE() << "written beside an opener whose lock is not seen";
    } catch (const db::WritesHeld& e) {
        EXPECT_EQ(e.message(), db::kNoLocksText);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList{db::kNoLocksText});
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from Goods")).toInt(), 1);
}

TEST_F(OpenHoldTest, ASaveAboutToStartLetsOneThatWaitsGoFirst) {
    ASSERT_TRUE(conn.open());
    db::Connection next(path);
    ASSERT_TRUE(next.open());
    // conn holds the file; another program's save waits for it (here on a thread of its own).
    conn.exec(QStringLiteral("begin immediate"));
    std::thread other([this] {
        db::Connection waiting(path);
        ASSERT_TRUE(waiting.open());
        save(waiting, QStringLiteral("W"));
    });
    // Once it waits it has the turn: the next save waits for it, though it would get the lock
    // as soon.
    db::OpenHold probe;
    ASSERT_EQ(probe.share(path), db::OpenHold::Taken::Held);
    while (!probe.othersWaiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    conn.exec(QStringLiteral("commit"));
    save(next, QStringLiteral("N"));
    other.join();
    EXPECT_EQ(next.scalar(QStringLiteral("select group_concat(Code, '') from (select Code from "
                                         "Goods order by rowid)"))
                  .toString(),
              QStringLiteral("WN"));
}

// Through a share that passes locks on as one process's own (a FUSE pass-through, an NFS client),
// closing any descriptor of a file drops every lock of the process on it: an opening let go must
// leave the others held, or the PC holding the folder could take the file alone (a restore, a
// compaction) under an opening still in use.
TEST_F(OpenHoldTest, AnOpeningLetGoThroughAShareLeavesTheOthersHeld) {
    ShareMount share(dir.path());
    if (!share.mounted())
        GTEST_SKIP() << "no share to test through: " << share.why().toStdString();
    const QString through = share.path() + QFileInfo(path).fileName();
    db::setJournalRule([this](const QString& f) -> std::optional<db::Journal> {
        if (QFileInfo(f).fileName() == QFileInfo(path).fileName())
            return db::Journal::Rollback;
        return std::nullopt;
    });
    db::Connection kept(through);
    QString err;
    ASSERT_TRUE(kept.open(&err)) << err.toStdString();
    {
        db::Connection passing(through);
        ASSERT_TRUE(passing.open(&err)) << err.toStdString();
    }
    db::OpenHold replacement;
    EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Busy);
    replacement.release();
    kept.close();
    db::filecheck::forget(through);
    EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Held);
}

// A program on another PC that ended right after a beat leaves one move of its record without a
// lock: that is no share dropping locks, and no one stops writing for it.
TEST_F(OpenHoldTest, AProgramThatEndedRightAfterABeatStopsNoOneWriting) {
    ASSERT_TRUE(conn.open());
    UnseenOpener ended(path, 7);
    ended.write(1);
    db::OpenHold::beatNow();  // looked at once
    ended.write(2);           // its last beat, then it ended
    for (int beat = 0; beat < 3; ++beat)
        db::OpenHold::beatNow();
    EXPECT_EQ(db::filecheck::standingRefusal(path), QString());
    EXPECT_NO_THROW(save(conn, QStringLiteral("A")));
    // A second opening takes its record for one left behind.
    db::Connection other(path);
    QString err;
    EXPECT_TRUE(other.open(&err)) << err.toStdString();
}
