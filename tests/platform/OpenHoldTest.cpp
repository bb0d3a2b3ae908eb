// The side file of a set's file: every opener announces itself there with a heartbeat under a
// lock of its own. An opener whose lock cannot be seen while its heartbeat lives (a share that
// does not pass locks on) keeps the others from writing; a save that waits gets its turn.
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/OpenHold.h"
#include "platform/db/Transaction.h"
#include "support/ChildRun.h"
#include "support/PipeWatch.h"
#include "support/ShareMount.h"
#include "tests/platform/FreshDb.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
        if (m_watched)
            db::OpenHold::setWatchPause({});
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnseenOpener(const UnseenOpener&) = delete;
    UnseenOpener& operator=(const UnseenOpener&) = delete;
    // It beats once between every two looks of an opening watching it, however slow the machine.
    void beat() {
        write(m_beat = 1);  // in place before the opening that follows looks
        m_beating = true;
        m_watched = true;
        db::OpenHold::setWatchPause([this] {
            if (m_beating)
                write(++m_beat);
        });
    }
    // The program ended without closing: its record stays, beating no more.
    void stop() { m_beating = false; }
    // Its slot's lock, and the turn of a save of its that waits.
    void holdSlotAndTurn() {
        for (const off_t byte : {off_t(64 + m_slot), off_t(64 + 256 + m_slot)}) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = byte;
            fl.l_len = 1;
            ASSERT_EQ(::fcntl(m_fd, F_OFD_SETLK, &fl), 0);
        }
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
    std::atomic<bool> m_beating{false};
    std::atomic<quint64> m_beat{0};
    bool m_watched = false;
};

// Another opening holds a lock on the byte of the file.
bool lockedByAnother(const QString& file, off_t byte) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Stops a child process and returns once it has stopped (every thread of it), or false when it
// ended instead. Its state stays to be waited for, so that QProcess still sees it end.
bool stopChild(pid_t pid) {
    ::kill(pid, SIGSTOP);
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
           info.si_code == CLD_STOPPED;
}

// Why files in the folder cannot carry user extended attributes, empty when they can.
QString noUserAttributes(const QString& folder) {
    QFile probe(folder + QStringLiteral("/attributes"));
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    const bool set = ::fsetxattr(probe.handle(), "user.test", "1", 1, 0) == 0;
    const QString why = set ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    probe.remove();
    return why;
}

// How often a file was opened since the watch began (its closings are watched too: the same event
// twice in a row unread is told once).
class OpeningsWatch {
public:
    explicit OpeningsWatch(const QString& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        m_added = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(file).constData(),
                                                   IN_OPEN | IN_CLOSE) >= 0;
    }
    ~OpeningsWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpeningsWatch(const OpeningsWatch&) = delete;
    OpeningsWatch& operator=(const OpeningsWatch&) = delete;
    bool watching() const { return m_added; }
    int openings() {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_fd, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                m_openings += (e->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return m_openings;
    }

private:
    int m_fd;
    bool m_added = false;
    int m_openings = 0;
};

// Where a program reaches the set's file as far as files there carry user extended attributes: the
// folder's own PC by its path, another through a share of the folder. A way left out is told why.
std::vector<std::pair<const char*, QString>> taggedWays(const QString& file,
                                                        const ShareMount& share) {
    std::vector<std::pair<const char*, QString>> ways;
    const auto add = [&ways](const char* how, const QString& through) {
        const QString why = noUserAttributes(QFileInfo(through).absolutePath());
        if (why.isEmpty())
            ways.emplace_back(how, through);
        else
            std::printf("not %s: %s\n", how, why.toUtf8().constData());
    };
    add("by the local path", file);
    if (share.mounted())
        add("through a share", share.path() + QFileInfo(file).fileName());
    else
        std::printf("not through a share: %s\n", share.why().toUtf8().constData());
    return ways;
}

const char* const kChildFileEnv = "JXC_OPEN_HOLD_FILE";
const char* const kWriterFileEnv = "JXC_ONE_WRITE_FILE";
const char* const kLookFileEnv = "JXC_LOOK_FILE";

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
        // What the checks of earlier tests' files had still to tell goes before this test's.
        db::filecheck::waitAll();
        QCoreApplication::processEvents();
        db::filecheck::setFinished([this](const QString&, const QString& text) { told << text; });
    }
    void TearDown() override {
        db::OpenHold::setTurnWanted({});
        conn.close();
        db::filecheck::setFinished({});
        db::filecheck::forget(path);
        db::setJournalRule({});
    }
    // Another program's save of code, on a thread of its own, waiting for the write lock that
    // conn holds: returned once it waits, and so has the turn another opener sees.
    std::thread saveThatWaits(const QString& code) {
        // Kept by the hook's copies, which may outlive this call.
        struct Said {
            std::mutex mutex;
            std::condition_variable cv;
            bool waits = false;
        };
        const auto said = std::make_shared<Said>();
        db::OpenHold::setTurnWanted([said] {
            std::lock_guard lock(said->mutex);
            said->waits = true;
            said->cv.notify_all();
        });
        std::thread other([this, code] {
            db::Connection waiting(path);
            ASSERT_TRUE(waiting.open());
            save(waiting, code);
        });
        {
            std::unique_lock lock(said->mutex);
            EXPECT_TRUE(said->cv.wait_for(lock, std::chrono::seconds(30), [&] {
                return said->waits;
            })) << "the save never waited";
        }
        db::OpenHold::setTurnWanted({});
        db::OpenHold probe;
        EXPECT_EQ(probe.share(path), db::OpenHold::Taken::Held);
        EXPECT_TRUE(probe.othersWaiting());
        return other;
    }
    // The set's file through a share of its folder, held by its openers as by its path.
    QString throughShare(const ShareMount& share) {
        const QString shared = share.path() + QFileInfo(path).fileName();
        db::setJournalRule([this, shared](const QString& f) -> std::optional<db::Journal> {
            if (f == path || f == shared)
                return db::Journal::Rollback;
            return std::nullopt;
        });
        return shared;
    }
    // Another program that opens file and saves a row there, its save waiting for conn's write
    // lock: returned once it waits.
    void startSaveThatWaits(QProcess& child, QByteArray& out, const QString& file) {
        ASSERT_TRUE(conn.open());
        conn.exec(QStringLiteral("begin immediate"));
        out = startChild(child, QStringLiteral("OpenHoldChild.*"),
                         {{QString::fromLatin1(kChildFileEnv), file}}, "ready");
        ASSERT_FALSE(out.isEmpty());
        ASSERT_TRUE(readUntil(child, out, "waiting")) << "the child's save never waited";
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
    // Once it waits it has the turn: the next save waits for it, though it would get the lock
    // as soon.
    std::thread other = saveThatWaits(QStringLiteral("W"));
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
    SKIP_WITHOUT_SHARE(share);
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

// A user or a cleaning tool removes the side file (or puts another file in its place) while the
// set is open: a restore or compaction still finds the set held and does not replace it under the
// opening, which makes the side file again at its next beat and saves on.
TEST_F(OpenHoldTest, ASideFileRemovedWhileTheSetIsOpenKeepsItFromBeingReplaced) {
    const QString side = db::openHoldFile(path);
    const struct {
        const char* what;
        bool another;
    } cases[] = {{"removed", false}, {"another put in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(conn.open());
        ASSERT_TRUE(QFile::remove(side));
        if (c.another) {
            QFile other(side);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }
        db::OpenHold replacement;
        EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Busy);
        replacement.release();
        db::OpenHold::beatNow();
        EXPECT_TRUE(lockedByAnother(side, 0)) << "the side file at the path is not held";
        EXPECT_NO_THROW(save(conn, QString::fromLatin1(c.what)));
        EXPECT_EQ(db::filecheck::standingRefusal(path), QString());
        conn.close();
        EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Held);
        replacement.release();
    }
}

// A beat finds the side file it holds still at its path without opening it: a share that passes
// locks on as one process's own drops all of them when any descriptor of the file closes (late,
// through FUSE), and another PC would then see a live heartbeat whose lock it cannot see.
TEST_F(OpenHoldTest, ABeatOpensNoSideFileWhileItIsTheOneHeld) {
    ShareMount share(dir.path());
    const auto ways = taggedWays(path, share);
    if (ways.empty())
        GTEST_SKIP() << "files here carry no user extended attributes";
    for (const auto& [how, file] : ways) {
        SCOPED_TRACE(how);
        db::OpenHold hold;
        ASSERT_EQ(hold.share(file), db::OpenHold::Taken::Held);
        OpeningsWatch watch(db::openHoldFile(path));
        ASSERT_TRUE(watch.watching());
        for (int beat = 0; beat < 7; ++beat)
            db::OpenHold::beatNow();
        EXPECT_EQ(watch.openings(), 0);
        EXPECT_TRUE(lockedByAnother(db::openHoldFile(path), 0));
    }
}

// The side file removed and made again by another opener at the folder's own PC: a hold through a
// share, which is shown the new file's number for the one it has open, finds it at its next beat.
TEST_F(OpenHoldTest, ASideFileMadeAgainByAnotherIsFoundAtTheNextBeat) {
    ShareMount share(dir.path());
    const auto ways = taggedWays(path, share);
    if (ways.empty())
        GTEST_SKIP() << "files here carry no user extended attributes";
    const QString side = db::openHoldFile(path);
    for (const auto& [how, file] : ways) {
        SCOPED_TRACE(how);
        db::OpenHold hold;
        ASSERT_EQ(hold.share(file), db::OpenHold::Taken::Held);
        db::OpenHold::beatNow();
        ASSERT_TRUE(QFile::remove(side));
        {
            db::OpenHold another;
            ASSERT_EQ(another.share(path), db::OpenHold::Taken::Held);
        }
        ASSERT_TRUE(QFileInfo::exists(side));
        db::OpenHold::beatNow();
        EXPECT_TRUE(lockedByAnother(side, 0)) << "the side file made again is not held";
        db::OpenHold replacement;
        EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Busy);
        replacement.release();
        hold.release();
        EXPECT_EQ(replacement.takeAlone(path), db::OpenHold::Taken::Held);
        replacement.release();
    }
}

// A save waiting on another PC keeps its turn while its program lives; a program stopped while
// its save waited keeps its locks, but not its turn once its heartbeat has stood still.
TEST_F(OpenHoldTest, AWaitingSavesTurnLastsAsLongAsItsHeartbeat) {
    ASSERT_TRUE(conn.open());
    for (const bool beating : {true, false}) {
        SCOPED_TRACE(beating ? "beating" : "stopped");
        UnseenOpener waiter(path, 7);
        waiter.write(1);
        waiter.holdSlotAndTurn();
        db::OpenHold probe;
        ASSERT_EQ(probe.share(path), db::OpenHold::Taken::Held);
        EXPECT_TRUE(probe.othersWaiting());
        for (quint64 beat = 2; beat < 4 + db::OpenHold::kStaleBeats; ++beat) {
            if (beating)
                waiter.write(beat);
            db::OpenHold::beatNow();
        }
        EXPECT_EQ(probe.othersWaiting(), beating);
    }
}

// Not a test of its own: a program on another PC that saves one row once it can.
TEST(OpenHoldChild, SavesOneRow) {
    const QString file = qEnvironmentVariable(kChildFileEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the turn test's child";
    db::setJournalRule([file](const QString& f) -> std::optional<db::Journal> {
        if (f == file)
            return db::Journal::Rollback;
        return std::nullopt;
    });
    db::OpenHold::setTurnWanted([] {
        std::puts("waiting");
        std::fflush(stdout);
    });
    db::Connection c(file);
    ASSERT_TRUE(c.open());
    std::puts("ready");
    std::fflush(stdout);
    db::Transaction t(c);
    c.execute(QStringLiteral("insert into Goods values ('C', 'x')"));
    t.commit();
    std::puts("saved");
    std::fflush(stdout);
}

// Not a test of its own: another program that tries once, without waiting, to begin a save.
TEST(OpenHoldChild, TriesToBeginASaveOnce) {
    const QByteArray file = QFile::encodeName(qEnvironmentVariable(kWriterFileEnv));
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the second opening test's child";
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const int rc = sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
    std::puts(rc == SQLITE_BUSY ? "kept out" : rc == SQLITE_OK ? "got in" : "failed");
    std::fflush(stdout);
    sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Not a test of its own: another program that looks who else has the file open.
TEST(OpenHoldChild, LooksWhoElseHasTheFile) {
    const QString file = qEnvironmentVariable(kLookFileEnv);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the look test's child";
    std::puts(db::OpenHold::heldElsewhere(file).isEmpty() ? "nobody" : "held");
    std::fflush(stdout);
}

// A look at who else has the file open, in a program that holds it, opens and closes the side
// file by hand: the hold's locks there are the open description's own, so the look leaves them
// in place, by the local path and through a share that passes the locks on; another program
// still sees the hold.
TEST_F(OpenHoldTest, ALookAtTheOtherOpenersLeavesThisProgramsHoldInPlace) {
    if (qEnvironmentVariableIsSet(kLookFileEnv))
        GTEST_SKIP();
    ShareMount share(dir.path());
    SKIP_WITHOUT_SHARE(share);
    for (const QString& file : {path, throughShare(share)}) {
        db::OpenHold hold;
        ASSERT_EQ(hold.share(file), db::OpenHold::Taken::Held);
        EXPECT_EQ(db::OpenHold::heldElsewhere(file), QString());
        QProcess other;
        QByteArray out = startChild(other, QStringLiteral("OpenHoldChild.LooksWhoElseHasTheFile"),
                                    {{QString::fromLatin1(kLookFileEnv), file}}, "RUN");
        EXPECT_TRUE(childEnded(other, 30000));
        out += other.readAllStandardOutput();
        EXPECT_TRUE(out.contains("held")) << file.toStdString() << ": " << out.toStdString();
    }
}

// A connection of this program in the middle of a save keeps its locks while the program opens
// and closes the file again (another connection, a look at the file's header): another program
// is still kept out of the file.
TEST_F(OpenHoldTest, AnotherOpeningInTheSameProgramLeavesASavesLocksInPlace) {
    if (qEnvironmentVariableIsSet(kWriterFileEnv))
        GTEST_SKIP();
    const std::vector<std::pair<const char*, std::function<void()>>> openings = {
        {"another connection opened and closed",
         [this] {
             db::Connection second(path);
             ASSERT_TRUE(second.open());
             EXPECT_EQ(second.scalar(QStringLiteral("select count(*) from Goods")).toInt(), 0);
         }},
        {"the header looked at", [this] { EXPECT_EQ(db::headerProblem(path), QString()); }},
        {"the file asked for alone",
         [this] {
             db::OpenHold probe;
             EXPECT_EQ(probe.takeAlone(path), db::OpenHold::Taken::Busy);
             probe.release();
         }},
        {"the file checked",
         [this] { EXPECT_EQ(db::databaseProblem(path, {QStringLiteral("Goods")}), QString()); }},
    };
    ASSERT_TRUE(conn.open());
    for (const auto& [what, open] : openings) {
        conn.exec(QStringLiteral("begin immediate"));
        conn.execute(QStringLiteral("insert into Goods values ('A', 'x')"));
        open();
        QProcess other;
        QByteArray out = startChild(other, QStringLiteral("OpenHoldChild.TriesToBeginASaveOnce"),
                                    {{QString::fromLatin1(kWriterFileEnv), path}}, "RUN");
        EXPECT_TRUE(childEnded(other, 30000)) << what;
        out += other.readAllStandardOutput();
        EXPECT_TRUE(out.contains("kept out")) << what << ": " << out.toStdString();
        conn.exec(QStringLiteral("rollback"));
    }
}

// A program stopped (frozen) while its save waited for the file: the other programs' saves do not
// wait for it once its heartbeat stands still; it saves when it moves again.
TEST_F(OpenHoldTest, AProgramStoppedWhileItsSaveWaitsKeepsNoOneWaiting) {
    if (qEnvironmentVariableIsSet(kChildFileEnv))
        GTEST_SKIP();
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(startSaveThatWaits(child, out, path));
    db::OpenHold probe;
    ASSERT_EQ(probe.share(path), db::OpenHold::Taken::Held);
    EXPECT_TRUE(probe.othersWaiting());
    const auto pid = static_cast<pid_t>(child.processId());
    ASSERT_TRUE(stopChild(pid)) << "the child did not stop";
    conn.exec(QStringLiteral("commit"));
    db::Connection next(path);
    ASSERT_TRUE(next.open());
    for (int beat = 0; beat < 2 + db::OpenHold::kStaleBeats; ++beat)
        db::OpenHold::beatNow();
    EXPECT_FALSE(probe.othersWaiting());
    // The next save does not wait (the wait box would be shown from the first second).
    int notices = 0;
    db::Connection::setBusyNotice([&notices](int) {
        ++notices;
        return true;
    });
    EXPECT_NO_THROW(save(next, QStringLiteral("N")));
    db::Connection::setBusyNotice({});
    EXPECT_EQ(notices, 0);
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(readUntil(child, out, "saved")) << out.toStdString();
    EXPECT_TRUE(childEnded(child, 30000));
    EXPECT_EQ(next.scalar(QStringLiteral("select group_concat(Code, '') from (select Code from "
                                         "Goods order by rowid)"))
                  .toString(),
              QStringLiteral("NC"));
}

// Every wait of one save counts against one deadline: behind another save's turn and then for the
// lock, the time waited only grows, and the save gives up once, at the deadline.
TEST_F(OpenHoldTest, ASaveWaitsOneDeadlineBehindATurnAndThenForTheLock) {
    ASSERT_TRUE(conn.open());
    conn.exec(QStringLiteral("begin immediate"));
    std::thread other = saveThatWaits(QStringLiteral("W"));
    db::Connection late(path);
    ASSERT_TRUE(late.open());
    constexpr int kDeadlineMs = 1500;
    late.setBusyTimeout(kDeadlineMs);
    std::vector<int> waited;
    db::Connection::setBusyNotice([&waited](int ms) {
        waited.push_back(ms);
        return true;
    });
    EXPECT_THROW(save(late, QStringLiteral("L")), db::DbError);
    db::Connection::setBusyNotice({});
    conn.exec(QStringLiteral("commit"));
    other.join();
    ASSERT_FALSE(waited.empty());
    EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end()))
        << "the wait began again: " << waited.front() << " ... " << waited.back();
    EXPECT_LT(waited.back(), kDeadlineMs);
}

// The set's file replaced or removed under an opening by something that did not ask the hold (a
// copy put over it by hand, a sync tool): what the opening would save goes into a file no longer
// there, so it stops saving and says why.
TEST_F(OpenHoldTest, AnOpeningWhoseFileWasReplacedUnderItStopsSaving) {
    ASSERT_TRUE(conn.open());
    save(conn, QStringLiteral("A"));
    const QString copy = path + QStringLiteral(".copy");
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
              0);
    db::OpenHold::beatNow();
    EXPECT_EQ(db::filecheck::standingRefusal(path), db::kTakenText);
    try {
        save(conn, QStringLiteral("B"));
        ADD_FAILURE() << "saved into a file no longer at its path";
    } catch (const db::WritesHeld& e) {
        EXPECT_EQ(e.message(), db::kTakenText);
    }
}

// A program through a share killed while its save waited, and the program started again on that
// PC: the share keeps the dead program's locks by the file's name and shows them to the PC's
// later openings, but a turn left so holds no one, whoever announces in its slot afterwards.
TEST_F(OpenHoldTest, ATurnLeftByAProgramKilledThroughAShareHoldsNoOne) {
    if (qEnvironmentVariableIsSet(kChildFileEnv))
        GTEST_SKIP();
    ShareMount share(dir.path());
    SKIP_WITHOUT_SHARE(share);
    const QString shared = throughShare(share);
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(startSaveThatWaits(child, out, shared));
    killChild(child);
    conn.exec(QStringLiteral("commit"));
    // The folder's own PC opens the set again, taking the slot the dead program left.
    db::Connection local(path);
    ASSERT_TRUE(local.open());
    // The program started again through the same share.
    db::Connection again(shared);
    ASSERT_TRUE(again.open());
    db::OpenHold probe;
    ASSERT_EQ(probe.share(shared), db::OpenHold::Taken::Held);
    for (int beat = 0; beat < 2 + db::OpenHold::kStaleBeats; ++beat) {
        EXPECT_FALSE(probe.othersWaiting()) << "beat " << beat;
        db::OpenHold::beatNow();
    }
    // Its save does not wait (the wait box would be shown from the first second).
    int notices = 0;
    db::Connection::setBusyNotice([&notices](int) {
        ++notices;
        return true;
    });
    again.setBusyTimeout(3000);
    EXPECT_NO_THROW(save(again, QStringLiteral("R")));
    db::Connection::setBusyNotice({});
    EXPECT_EQ(notices, 0);
}

// Two programs of one PC through one share that takes the locks of every program through it as its
// own: a lock test shows the other's lock, yet taking it never fails, so neither would keep the
// other out. The second is refused, saying why; once the first has ended it opens.
TEST_F(OpenHoldTest, ASecondProgramOfAPcThroughTheSameShareIsRefused) {
    if (qEnvironmentVariableIsSet(kChildFileEnv))
        GTEST_SKIP();
    ShareMount share(dir.path());
    SKIP_WITHOUT_SHARE(share);
    const QString shared = throughShare(share);
    // The first program through the share stays open: its save waits for the folder's own PC.
    QProcess first;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(startSaveThatWaits(first, out, shared));
    db::Connection second(shared);
    QString err;
    EXPECT_FALSE(second.open(&err));
    EXPECT_TRUE(err.startsWith(db::kOneShareText)) << err.toStdString();
    conn.exec(QStringLiteral("commit"));
    EXPECT_TRUE(readUntil(first, out, "saved")) << out.toStdString();
    EXPECT_TRUE(childEnded(first, 30000));
    ASSERT_TRUE(second.open(&err)) << err.toStdString();
    EXPECT_NO_THROW(save(second, QStringLiteral("S")));
    EXPECT_EQ(second
                  .scalar(QStringLiteral("select group_concat(Code, '') from (select Code from "
                                         "Goods order by rowid)"))
                  .toString(),
              QStringLiteral("CS"));
}

// The side file removed while a save waited for its turn, by the folder's path or through a share:
// the hold moves to the new side file, and once the save has its turn no one sees it waiting there,
// not even another opening on the same PC (a share keeps locks by the file's name).
TEST_F(OpenHoldTest, ATurnTakenBeforeTheSideFileWasRemovedIsLetGoAfterwards) {
    ShareMount share(dir.path());
    std::vector<std::pair<const char*, QString>> ways{{"by the local path", path}};
    if (share.mounted())
        ways.emplace_back("through a share", share.path() + QFileInfo(path).fileName());
    else
        std::printf("not through a share: %s\n", share.why().toUtf8().constData());
    for (const auto& [how, file] : ways) {
        SCOPED_TRACE(how);
        db::OpenHold waiting;
        ASSERT_EQ(waiting.share(file), db::OpenHold::Taken::Held);
        waiting.wantTurn(true);
        ASSERT_TRUE(QFile::remove(db::openHoldFile(path)));
        db::OpenHold::beatNow();
        db::OpenHold probe;
        ASSERT_EQ(probe.share(file), db::OpenHold::Taken::Held);
        EXPECT_TRUE(probe.othersWaiting()) << "the turn did not move to the new side file";
        waiting.wantTurn(false);
        for (int beat = 0; beat < 2 + db::OpenHold::kStaleBeats; ++beat) {
            EXPECT_FALSE(probe.othersWaiting()) << "beat " << beat;
            db::OpenHold::beatNow();
        }
    }
}

// Something that is not a regular file where SQLite or the hold opens a file beside a database
// (a named pipe where a journal is looked for would stop every program opening it, in its
// open): the database is refused, naming it, and nothing waits on it. Also a pipe put there while
// the database is open: a read fails instead of stopping.
TEST_F(OpenHoldTest, ANonRegularFileBesideADatabaseIsRefusedWithoutBlocking) {
    const QString plain = dir.path() + QStringLiteral("/AcctSet.mdb");  // not a set's
    ASSERT_TRUE(QFile::copy(path, plain));
    const auto makePipe = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const auto makeFolder = [](const QString& at) { return QDir().mkdir(at); };
    const struct {
        const char* name;
        QString file;
        QString at;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"pipe as the set's journal", path, path + QStringLiteral("-journal"), makePipe},
        {"pipe as the set's log", path, path + QStringLiteral("-wal"), makePipe},
        {"pipe as the set's side file", path, db::openHoldFile(path), makePipe},
        {"folder as the set's journal", path, path + QStringLiteral("-journal"), makeFolder},
        {"pipe as another file's journal", plain, plain + QStringLiteral("-journal"), makePipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(c.at));
        {
            const PipeWatch watch(c.at);
            db::Connection opener(c.file);
            QString err;
            EXPECT_FALSE(opener.open(&err));
            EXPECT_TRUE(err.startsWith(db::kNotFileText)) << err.toStdString();
            EXPECT_TRUE(err.contains(c.at)) << err.toStdString();
            EXPECT_FALSE(watch.blocked());
        }
        EXPECT_EQ(db::companionProblem(c.file, false), db::kNotFileText + c.at);
        ASSERT_TRUE(QFileInfo(c.at).isDir() ? QDir().rmdir(c.at) : QFile::remove(c.at));
    }
    // Open, then a pipe comes where SQLite looks for a journal left behind before each read.
    ASSERT_TRUE(conn.open());
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(makePipe(journal));
    {
        const PipeWatch watch(journal);
        EXPECT_THROW(conn.scalar(QStringLiteral("select count(*) from Goods")), db::DbError);
        EXPECT_FALSE(watch.blocked());
    }
    ASSERT_TRUE(QFile::remove(journal));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from Goods")).toInt(), 0);
}

// A set's folder that is itself a link to another folder: the set is refused, naming the
// folder, and nothing is written there.
TEST_F(OpenHoldTest, ASetFolderThatIsALinkIsRefused) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(QFile::copy(path, outside.filePath(QStringLiteral("t.db"))));
    const QString folder = dir.path() + QStringLiteral("/001");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(folder).constData()),
              0);
    const QString linked = folder + QStringLiteral("/t.db");
    db::setJournalRule([this, linked](const QString& f) -> std::optional<db::Journal> {
        if (f == path || f == linked)
            return db::Journal::Rollback;
        return std::nullopt;
    });
    db::Connection opener(linked);
    QString err;
    EXPECT_FALSE(opener.open(&err));
    EXPECT_TRUE(err.startsWith(db::kFolderLinkText + folder)) << err.toStdString();
    db::OpenHold replacement;
    EXPECT_NE(replacement.takeAlone(linked, &err), db::OpenHold::Taken::Held);
    EXPECT_TRUE(err.startsWith(db::kFolderLinkText)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db::openHoldFile(outside.filePath(QStringLiteral("t.db")))));
    // The same set by its real folder opens.
    EXPECT_TRUE(db::companionProblem(path, true).isEmpty());
}

// A symbolic link in the set's folder pointing out of it, where the side file or the set's file
// is: the set is refused, naming the link, and nothing is written through it (into a file there or
// one made there), neither at an opening nor by a replacement, nor at a beat once the side file
// was put back as a link while the set is open.
TEST_F(OpenHoldTest, ALinkInTheSetsFolderIsRefusedAndNothingIsWrittenThroughIt) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString side = db::openHoldFile(path);
    const QString linkedSet = dir.path() + QStringLiteral("/linked.db");
    const QString books = outside.filePath(QStringLiteral("books.db"));
    ASSERT_TRUE(QFile::copy(path, books));
    db::setJournalRule([this, linkedSet](const QString& f) -> std::optional<db::Journal> {
        if (f == path || f == linkedSet)
            return db::Journal::Rollback;
        return std::nullopt;
    });
    auto link = [](const QString& target, const QString& at) {
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(at).constData()) == 0;
    };
    auto contents = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const struct {
        const char* name;
        QString set;     // the file opened
        QString at;      // where the link is
        QString target;  // where it points
    } cases[] = {
        {"side file to a file", path, side, outside.filePath(QStringLiteral("notes.txt"))},
        {"side file to no file yet", path, side, outside.filePath(QStringLiteral("new.txt"))},
        {"set's file", linkedSet, linkedSet, books},
    };
    {
        QFile notes(cases[0].target);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("someone's notes");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(side);
        ASSERT_TRUE(link(c.target, c.at));
        const QByteArray before = contents(c.target);
        const QByteArray booksBefore = contents(books);
        db::Connection opener(c.set);
        QString err;
        EXPECT_FALSE(opener.open(&err));
        EXPECT_TRUE(err.startsWith(db::kLinkText)) << err.toStdString();
        EXPECT_TRUE(err.contains(c.at)) << err.toStdString();
        db::OpenHold replacement;
        EXPECT_NE(replacement.takeAlone(c.set, &err), db::OpenHold::Taken::Held);
        replacement.release();
        EXPECT_EQ(contents(c.target), before);
        EXPECT_EQ(contents(books), booksBefore);
        EXPECT_FALSE(QFileInfo::exists(db::openHoldFile(books)));
        ASSERT_TRUE(QFile::remove(c.at));
    }
    ASSERT_TRUE(conn.open());
    ASSERT_TRUE(QFile::remove(side));
    ASSERT_TRUE(link(cases[1].target, side));
    for (int beat = 0; beat < 4; ++beat)
        db::OpenHold::beatNow();
    EXPECT_FALSE(QFileInfo::exists(cases[1].target));
    EXPECT_TRUE(QFileInfo(side).isSymLink());
}
