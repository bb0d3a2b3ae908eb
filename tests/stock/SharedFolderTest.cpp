// Several PCs on one set, as a shop keeps it: the PC holding the folder opens the set by its
// local path, another through the share (here a FUSE pass-through of the program folder that
// forwards locks, as a share does), while a third program reads reports. Every save that was
// reported done is on disk, no bill number is given twice, the books balance; with a long report
// on the PC holding the folder every save still gets its turn. A share that drops the locks is
// refused before it damages the set, and a read-only one opens for browsing.
#include "BillWriter.h"
#include "platform/db/Journal.h"
#include "platform/db/OpenHold.h"
#include "platform/db/Transaction.h"
#include "support/BillOutcome.h"
#include "support/ChildRun.h"
#include "support/ShareMount.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

const char* const kRootEnv = "JXC_SHARED_FOLDER_ROOT";  // the program folder the child works in
// "write", "read", "long" (a report that keeps its read kLongReportMs) or "hold" (opens the set
// and keeps it open until its input ends; a line "beat" beats its holds once, answered "beaten")
const char* const kRoleEnv = "JXC_SHARED_FOLDER_ROLE";
const char* const kSecondsEnv = "JXC_SHARED_FOLDER_SECONDS";
// Milliseconds between a writer's saves (none: back to back), or "least-most" for a pause drawn
// between the two at each save.
const char* const kPaceEnv = "JXC_SHARED_FOLDER_PACE_MS";
// The longest a five-PC run stops a PC, in milliseconds (6000 unless given).
const char* const kStopEnv = "JXC_SHARED_FOLDER_STOP_MS";
// A file holding the machine id the child's PC has (each PC of a run its own), in place of this
// machine's: the child sees it in a mount namespace of its own.
const char* const kMachineEnv = "JXC_SHARED_FOLDER_MACHINE";
// Longer than the wait of a save that gave up soonest before: every save must outwait it.
constexpr int kLongReportMs = 6000;

int runSeconds() {
    const int s = qEnvironmentVariableIntValue(kSecondsEnv);
    return s > 0 ? s : 30;
}

void say(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

// A round of reports in one read: the stock ledger, the purchase and sales details and the stock
// list, stepped through row by row as a report window reads them, and the rows of the stock list
// that are not their opening plus their ledger in that same read.
struct Round {
    qint64 rows = 0;
    int unbalanced = 0;
};

Round readReports(const db::Connection& c, int holdMs = 0) {
    Round r;
    db::Transaction read(c);
    QElapsedTimer held;
    held.start();
    for (const char* view : {"QueryInOutDlt", "QueryInDlt", "QueryOutDlt", "Querystock"}) {
        const QString sql = QStringLiteral("select * from ") + QString::fromLatin1(view);
        if (auto cursor = c.cursor(sql)) {
            while (cursor->next())
                ++r.rows;
        } else {
            r.rows += c.rows(sql).rows.size();
        }
    }
    r.unbalanced =
        c.scalar(QStringLiteral(
                     "select count(*) from (select s.Id from GoodsStock s left join GsInOutDlt l "
                     "on l.GoodsId = s.GoodsId and l.StorageNo = s.StorageNo group by s.Id "
                     "having abs(s.Quantity - s.FirstQty - coalesce(sum(l.InQty - l.OutQty), 0)) "
                     "> 0.00005 or abs(s.CostSum - s.FirstSum - "
                     "coalesce(sum(l.InCostSum - l.OutCostSum), 0)) > 0.00005)"))
            .toInt();
    // A long report keeps its read while it is laid out.
    if (holdMs > held.elapsed())
        QThread::msleep(static_cast<unsigned long>(holdMs - held.elapsed()));
    read.commit();
    return r;
}

// The lines of a child's output that begin with word, without it.
QStringList linesOf(const QByteArray& out, const QString& word) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(out).split(u'\n'))
        if (line.startsWith(word + u' '))
            found << line.mid(word.size() + 1).trimmed();
    return found;
}

// A shared set's files, as the program keeps them: one journal, every opening held.
void keepSharedJournal() {
    db::setJournalRule([](const QString& file) -> std::optional<db::Journal> {
        const QString name = QFileInfo(file).fileName();
        if (name == u"GoodsManage.mdb" || name == u"SysData.mdb")
            return db::Journal::Rollback;
        return std::nullopt;
    });
}

// One bill saved; said with its number, or why not, and how long the save took, waits included.
void saveAndSay(std::mt19937& rng, int serial) {
    QString number;
    QElapsedTimer save;
    save.start();
    const bill::Outcome o = writer::saveOneBill(rng, serial, &number);
    if (o.ok())
        say(QStringLiteral("saved %1 %2").arg(number).arg(save.elapsed()));
    else
        say(QString(QStringLiteral("unsaved %1 ").arg(save.elapsed()) + o.message + u' ' + o.cause)
                .replace(u'\n', u' '));
}

// This thread sees the machine id in the file instead of this machine's, through a mount namespace
// of its own (the program asks for the id on the thread that opens the set); false where that is
// not permitted.
bool seeMachineId(const QString& file) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const char* id : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (QFileInfo::exists(QString::fromLatin1(id)) &&
            ::mount(QFile::encodeName(file).constData(), id, nullptr, MS_BIND, nullptr) != 0)
            return false;
    return true;
}

}  // namespace

// Not a test of its own: a program that saves bills, or reads reports, for the run's seconds.
TEST(SharedFolderChild, WorksOnTheSet) {
    const QString root = qEnvironmentVariable(kRootEnv);
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the shared-folder test's child";
    if (const QString machine = qEnvironmentVariable(kMachineEnv);
        !machine.isEmpty() && !seeMachineId(machine)) {
        say(QStringLiteral("refused no machine id of its own: ") +
            QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    ui::ScriptedMessages messages;
    writer::useSet(root);
    keepSharedJournal();
    // Says when a save waits for its turn.
    db::OpenHold::setTurnWanted([] { say(QStringLiteral("waiting")); });
    if (!DMSystem().DataModuleCreate(root, Login().DataPath) ||
        !DMData().DataModuleCreate(Login().DataPath)) {
        say(QStringLiteral("refused ") + messages.lastText().replace(u'\n', u' '));
        FAIL() << messages.lastText().toStdString();
    }
    // What the opening said (a set that can only be read here).
    if (!messages.lastText().isEmpty())
        say(QStringLiteral("told ") + messages.lastText().replace(u'\n', u' '));
    const QString role = qEnvironmentVariable(kRoleEnv);
    say(QStringLiteral("ready"));
    if (role == u"once") {
        std::mt19937 rng(static_cast<unsigned>(QCoreApplication::applicationPid()));
        saveAndSay(rng, 0);
        say(QStringLiteral("done"));
        return;
    }
    // Holds the set open until told to end, beating or saving one bill at each word it is given.
    if (role == u"hold") {
        std::mt19937 rng(static_cast<unsigned>(QCoreApplication::applicationPid()));
        int serial = 0;
        char line[8];
        while (std::fgets(line, sizeof line, stdin)) {
            if (std::strncmp(line, "beat", 4) == 0) {
                db::OpenHold::beatNow();
                say(QStringLiteral("beaten"));
            } else if (std::strncmp(line, "save", 4) == 0) {
                saveAndSay(rng, serial++);
            } else {
                break;
            }
        }
        say(QStringLiteral("done"));
        return;
    }
    const QStringList pace = qEnvironmentVariable(kPaceEnv).split(u'-');
    const int leastPause = pace.value(0).toInt();
    const int mostPause = std::max(leastPause, pace.value(1).toInt());
    std::mt19937 rng(static_cast<unsigned>(QCoreApplication::applicationPid()));
    QElapsedTimer clock;
    clock.start();
    int serial = 0;
    while (clock.elapsed() < runSeconds() * 1000LL) {
        if (role == u"read" || role == u"long") {
            try {
                const Round r = readReports(DMData().Conn(), role == u"long" ? kLongReportMs : 0);
                say(QStringLiteral("read %1 %2").arg(r.rows).arg(r.unbalanced));
            } catch (const db::DbError& e) {
                say(QStringLiteral("unread ") + QString(e.message()).replace(u'\n', u' '));
            }
            if (role == u"long")
                QThread::msleep(1000);  // the user looks at it, then runs it again
            continue;
        }
        saveAndSay(rng, serial++);
        if (const int pause = std::uniform_int_distribution<int>(leastPause, mostPause)(rng);
            pause > 0)
            QThread::msleep(static_cast<unsigned long>(pause));
    }
    say(QStringLiteral("done"));
}

namespace {

// One program of a run: where it reaches the set and what it does there.
struct Child {
    Child(const char* n, QString r, const char* what) : name(n), root(std::move(r)), role(what) {}
    const char* name;
    QString root;
    const char* role;
    QByteArray out;
    QByteArray err;
    QProcess process;
};

// Started with the run's settings, the variables given in place of them; true once it is ready.
bool start(Child& c, const std::map<QString, QString>& given = {}) {
    std::map<QString, QString> vars = given;
    vars.insert({{QString::fromLatin1(kRootEnv), c.root},
                 {QString::fromLatin1(kRoleEnv), QString::fromLatin1(c.role)},
                 {QString::fromLatin1(kSecondsEnv), QString::number(runSeconds())},
                 {QString::fromLatin1(kPaceEnv), qEnvironmentVariable(kPaceEnv)}});
    c.out = startChild(c.process, QStringLiteral("SharedFolderChild.*"), vars, "ready");
    return !c.out.isEmpty();
}

// A holder saves one bill when told and says so; it must be saved.
void saveOnce(Child& holder) {
    holder.process.write("save\n");
    ASSERT_TRUE(readUntil(holder.process, holder.out, "\nsaved ")) << holder.out.toStdString();
}

// Reads every child until all have ended (none waits on a full pipe); a failure when they did
// not end in time.
void runToTheEnd(std::vector<Child*> children) {
    QElapsedTimer guard;
    guard.start();
    for (bool running = true; running;) {
        running = false;
        for (Child* c : children) {
            c->process.waitForReadyRead(100);
            c->out += c->process.readAllStandardOutput();
            c->err += c->process.readAllStandardError();
            running = running || c->process.state() != QProcess::NotRunning;
        }
        if (running && guard.elapsed() > (runSeconds() + 600) * 1000LL) {
            for (Child* c : children)
                c->process.kill();
            FAIL() << "the children did not end";
        }
    }
}

void expectEndedWell(const Child& c) {
    EXPECT_EQ(c.process.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(c.process.exitCode(), 0) << c.name << ":\n"
                                       << c.out.toStdString() << c.err.toStdString();
    EXPECT_TRUE(c.out.contains("done")) << c.name;
}

// How long the slowest save of a child's took, saved or not, in milliseconds.
qint64 longestSave(const QByteArray& out) {
    qint64 slowest = 0;
    for (const QString& line : linesOf(out, QStringLiteral("saved")))
        slowest = std::max(slowest, line.section(u' ', 1, 1).toLongLong());
    for (const QString& line : linesOf(out, QStringLiteral("unsaved")))
        slowest = std::max(slowest, line.section(u' ', 0, 0).toLongLong());
    return slowest;
}

// The waits a program said it began (for its turn or a lock) that no save of its ended.
int unansweredWaits(const QByteArray& out) {
    int open = 0;
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        if (line == u"waiting")
            ++open;
        else if (line.startsWith(QStringLiteral("saved ")))
            open = 0;
    }
    return open;
}

// Every save the writers reported done is on disk, no number was given twice; each writer's
// saves and its slowest one are printed side by side.
void expectEverySaveKept(const QString& root, std::vector<const Child*> writers) {
    writer::useSet(root);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    QSet<QString> stored;
    for (const QString& table : {QStringLiteral("GoodsIn"), QStringLiteral("GoodsOut")})
        for (const QVariantList& row :
             DMData().Conn().rows(QStringLiteral("select BillNo from ") + table).rows)
            stored.insert(row.value(0).toString());
    DMData().Close();
    QSet<QString> reported;
    for (const Child* w : writers) {
        const QStringList saved = linesOf(w->out, QStringLiteral("saved"));
        const QStringList unsaved = linesOf(w->out, QStringLiteral("unsaved"));
        const qint64 slowest = longestSave(w->out);
        std::printf("%s: %lld saves, %lld not saved, the slowest %lld ms\n", w->name,
                    static_cast<long long>(saved.size()), static_cast<long long>(unsaved.size()),
                    static_cast<long long>(slowest));
        EXPECT_GT(saved.size(), 0) << w->name << " saved nothing";
        for (const QString& line : saved) {
            const QString number = line.section(u' ', 0, 0);
            EXPECT_FALSE(reported.contains(number)) << number.toStdString() << " given twice";
            reported.insert(number);
            EXPECT_TRUE(stored.contains(number))
                << w->name << ": " << number.toStdString() << " reported saved, missing";
        }
    }
}

void expectBalancedRounds(const Child& reader) {
    const QStringList rounds = linesOf(reader.out, QStringLiteral("read"));
    std::printf("%s: %lld rounds, %lld failed\n", reader.name,
                static_cast<long long>(rounds.size()),
                static_cast<long long>(linesOf(reader.out, QStringLiteral("unread")).size()));
    EXPECT_GT(rounds.size(), 0) << "the reader read no report";
    for (const QString& round : rounds)
        EXPECT_EQ(round.section(u' ', 1, 1), QStringLiteral("0"))
            << "a read saw stock unlike opening + ledger: " << round.toStdString();
}

}  // namespace

namespace {
// A program folder with the books the children save into, and a share of it.
struct SharedBooks {
    explicit SharedBooks(ShareMount::Kind kind = ShareMount::Kind::PassesLocks)
        : root(withBooks(dir)), share(root, kind) {}
    static QString withBooks(const ProgramDir& d) {
        writer::addBooks(d);
        return d.path();
    }
    ProgramDir dir;
    const QString root;
    ShareMount share;
};

// Two writers, one by the local path and one through the share, beside a reader on the PC
// holding the folder; with everyTurn no save may be refused.
void runTwoWritersBeside(Child& reader, bool everyTurn) {
    SharedBooks books;
    SKIP_WITHOUT_SHARE(books.share);
    reader.root = books.root;
    Child local{"local writer", books.root, "write"};
    Child remote{"writer through the share", books.share.path(), "write"};
    for (Child* c : {&reader, &local, &remote})
        ASSERT_TRUE(start(*c)) << c->name;
    runToTheEnd({&local, &remote, &reader});
    for (const Child* c : {&local, &remote, &reader})
        expectEndedWell(*c);
    writer::expectWholeBooks(books.root, "after the run");
    expectEverySaveKept(books.root, {&local, &remote});
    const QString noLocks = QString(db::kNoLocksText).replace(u'\n', u' ');
    for (const Child* w : {&local, &remote}) {
        const QStringList unsaved = linesOf(w->out, QStringLiteral("unsaved"));
        if (everyTurn) {
            EXPECT_EQ(unsaved, QStringList()) << w->name;
        }
        // Locks that pass between the PCs are never taken for a share that drops them.
        for (const QString& line : unsaved)
            EXPECT_FALSE(line.contains(noLocks)) << w->name << ": " << line.toStdString();
    }
    expectBalancedRounds(reader);
}
}  // namespace

TEST(SharedFolderTest, TwoWritersByLocalPathAndShareAndAReaderKeepEverySave) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    Child reader{"report reader", {}, "read"};
    runTwoWritersBeside(reader, false);
}

// A report longer than the shortest wait any PC had runs on the PC holding the folder: every save
// of both PCs waits its turn and is saved, none is refused.
TEST(SharedFolderTest, WithALongReportOnThePcHoldingTheFolderEverySaveGetsItsTurn) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    Child reader{"long report", {}, "long"};
    runTwoWritersBeside(reader, true);
}

// A share that does not pass locks: whichever PC comes second is refused at opening, naming the
// cause and the remedy, while the first saves on; the file stays whole.
TEST(SharedFolderTest, AShareThatDropsLocksIsRefusedBeforeItDamagesTheSet) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    SharedBooks books(ShareMount::Kind::DropsLocks);
    SKIP_WITHOUT_SHARE(books.share);
    const struct {
        const char* first;
        QString firstRoot;
        const char* second;
        QString secondRoot;
    } orders[] = {{"local writer", books.root, "writer through the share", books.share.path()},
                  {"writer through the share", books.share.path(), "local writer", books.root}};
    for (const auto& order : orders) {
        Child first{order.first, order.firstRoot, "hold"};
        ASSERT_TRUE(start(first)) << first.name;
        Child second{order.second, order.secondRoot, "write"};
        const QByteArray said =
            startChild(second.process, QStringLiteral("SharedFolderChild.*"),
                       {{QString::fromLatin1(kRootEnv), second.root},
                        {QString::fromLatin1(kRoleEnv), QStringLiteral("write")}},
                       "refused");
        EXPECT_TRUE(
            QString::fromUtf8(said).contains(QString(db::kNoLocksText).replace(u'\n', u' ')))
            << second.name << ": " << said.toStdString();
        EXPECT_FALSE(said.contains("saved")) << second.name;
        EXPECT_TRUE(childEnded(second.process, 30000));
        saveOnce(first);
        first.process.write("\n");
        runToTheEnd({&first});
        expectEndedWell(first);
        writer::expectWholeBooks(books.root, std::string("after ") + first.name + " came first");
        expectEverySaveKept(books.root, {&first});
    }
}

// Two programs of one PC through one share that takes every program's locks as its own (the FUSE
// pass-through here): no lock of either would keep the other out, so the second is refused at
// opening, saying why, while the first saves on and the file stays whole.
TEST(SharedFolderTest, ASecondProgramThroughTheSameShareIsRefusedWhereTheShareKeepsNoOneApart) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    SharedBooks books;
    SKIP_WITHOUT_SHARE(books.share);
    Child first{"writer through the share", books.share.path(), "hold"};
    ASSERT_TRUE(start(first));
    Child second{"second writer through the same share", books.share.path(), "write"};
    const QByteArray said = startChild(second.process, QStringLiteral("SharedFolderChild.*"),
                                       {{QString::fromLatin1(kRootEnv), second.root},
                                        {QString::fromLatin1(kRoleEnv), QStringLiteral("write")}},
                                       "refused");
    EXPECT_TRUE(QString::fromUtf8(said).contains(QString(db::kOneShareText).replace(u'\n', u' ')))
        << said.toStdString();
    EXPECT_FALSE(said.contains("saved"));
    EXPECT_TRUE(childEnded(second.process, 30000));
    saveOnce(first);
    first.process.write("\n");
    runToTheEnd({&first});
    expectEndedWell(first);
    writer::expectWholeBooks(books.root, "after the second program was refused");
    expectEverySaveKept(books.root, {&first});
}

// A read-only share: the set opens for browsing, told so at once; its saves are refused with the
// same words, and nothing is written.
TEST(SharedFolderTest, AReadOnlyShareOpensForBrowsingAndSaysSoAtOnce) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    SharedBooks books(ShareMount::Kind::ReadOnly);
    SKIP_WITHOUT_SHARE(books.share);
    const QString readOnly = QString(db::Connection::kReadOnlyText).replace(u'\n', u' ');
    Child browser{"browser through the read-only share", books.share.path(), "write"};
    ASSERT_TRUE(start(browser));
    EXPECT_TRUE(QString::fromUtf8(browser.out).contains(QStringLiteral("told ") + readOnly))
        << browser.out.toStdString();
    runToTheEnd({&browser});
    EXPECT_EQ(linesOf(browser.out, QStringLiteral("saved")), QStringList());
    const QStringList refused = linesOf(browser.out, QStringLiteral("unsaved"));
    ASSERT_FALSE(refused.isEmpty()) << browser.out.toStdString();
    for (const QString& line : refused)
        EXPECT_TRUE(line.contains(readOnly)) << line.toStdString();
    writer::expectWholeBooks(books.root, "after browsing");
}

// A user tidying the folder (or a cleaning tool) removes the set's side file while a PC holds the
// set open, by the local path or through the share: a restore or compaction still finds the set
// held and replaces nothing under it, and the program makes the side file again.
TEST(SharedFolderTest, ARemovedSideFileLeavesTheSetHeldByThePcThatHasItOpen) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    SharedBooks books;
    SKIP_WITHOUT_SHARE(books.share);
    const QString file = writer::businessFile(books.root);
    const QString side = db::openHoldFile(file);
    for (const auto& [name, where] : {std::pair{"local holder", books.root},
                                      std::pair{"holder through the share", books.share.path()}}) {
        Child holder{name, where, "hold"};
        ASSERT_TRUE(start(holder)) << name;
        ASSERT_TRUE(QFile::remove(side)) << name;
        db::OpenHold replacement;
        EXPECT_EQ(replacement.takeAlone(file), db::OpenHold::Taken::Busy) << name;
        replacement.release();
        QFile::remove(side);  // the replacement's attempt made one
        holder.process.write("beat\n");
        ASSERT_TRUE(readUntil(holder.process, holder.out, "beaten")) << name;
        EXPECT_TRUE(QFileInfo::exists(side)) << name << " did not make the side file again";
        EXPECT_EQ(replacement.takeAlone(file), db::OpenHold::Taken::Busy) << name;
        replacement.release();
        holder.process.write("\n");
        runToTheEnd({&holder});
        expectEndedWell(holder);
        EXPECT_EQ(replacement.takeAlone(file), db::OpenHold::Taken::Held) << name;
        replacement.release();
    }
    writer::expectWholeBooks(books.root, "after the side file was removed");
}

namespace {
// Reads every child's output for ms (none waits on a full pipe).
void readFor(const std::vector<Child*>& children, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        for (Child* c : children) {
            c->process.waitForReadyRead(20);
            c->out += c->process.readAllStandardOutput();
            c->err += c->process.readAllStandardError();
        }
}

// A PC of a busy shop: its own share of the folder and machine id, the program running there
// now and what its programs killed before said.
struct Pc {
    QByteArray name;
    std::unique_ptr<ShareMount> share;
    QString machineFile;
    std::unique_ptr<Child> program;
    QByteArray earlier;
};
}  // namespace

// Five PCs save every 0.2 to 0.6 s, each through a share of its own with a machine id of its own,
// while every few seconds one of them is stopped a while, one is killed and started again, or a
// user removes the side files. A save waits no longer than the saves ahead of it: no PC waits
// more than a few seconds beyond the longest stop, whatever was killed, stopped or removed
// before, and every save reported done is on disk.
class FivePcs : public testing::TestWithParam<unsigned> {};

TEST_P(FivePcs, EveryPcGetsItsTurnAfterKillsStopsAndRemovedSideFiles) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    if (QProcess::execute(QStringLiteral("unshare"),
                          {QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace for a machine id of each PC's own";
    ProgramDir dir;
    writer::addBooks(dir);
    const QString root = dir.path();
    std::vector<Pc> pcs(5);
    for (int i = 0; i < 5; ++i) {
        Pc& pc = pcs[i];
        pc.name = "PC" + QByteArray::number(i + 1);
        pc.share = std::make_unique<ShareMount>(root);
        SKIP_WITHOUT_SHARE(*pc.share);
        pc.machineFile = dir.file(QString::fromLatin1(pc.name) + QStringLiteral(".machine-id"));
        QFile id(pc.machineFile);
        ASSERT_TRUE(id.open(QIODevice::WriteOnly));
        id.write(QByteArray::number(0x5c0ffee0 + i, 16).repeated(4) + '\n');
    }
    std::mt19937 rng(GetParam());
    auto pick = [&](int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(rng);
    };
    QElapsedTimer clock;
    clock.start();
    const qint64 runMs = runSeconds() * 1000LL;
    auto startOn = [&](Pc& pc) {
        pc.program = std::make_unique<Child>(pc.name.constData(), pc.share->path(), "write");
        const qint64 left = std::max<qint64>(3000, runMs - clock.elapsed());
        return start(*pc.program, {{QString::fromLatin1(kMachineEnv), pc.machineFile},
                                   {QString::fromLatin1(kSecondsEnv), QString::number(left / 1000)},
                                   {QString::fromLatin1(kPaceEnv), QStringLiteral("200-600")}});
    };
    for (Pc& pc : pcs)
        ASSERT_TRUE(startOn(pc)) << pc.name.constData();
    auto programs = [&] {
        std::vector<Child*> all;
        for (Pc& pc : pcs)
            all.push_back(pc.program.get());
        return all;
    };
    // The PC holding the folder, by its path.
    keepSharedJournal();
    const struct Kept {
        ~Kept() { db::setJournalRule({}); }
    } kept;
    db::Connection folder(writer::businessFile(root));
    ASSERT_TRUE(folder.open());
    auto waitsSaid = [&] {
        qsizetype said = 0;
        for (const Pc& pc : pcs)
            said += pc.program->out.count("waiting\n");
        return said;
    };
    const QString side = db::openHoldFile(writer::businessFile(root));
    const QString systemSide = db::openHoldFile(root + QStringLiteral("SysData.mdb"));
    // One PC stopped at a time, the next stop a while after the last one ended (a save may wait for
    // the one stopped inside its save, not for two in a row); kills and removals come meanwhile.
    const int mostStop = std::max(2000, qEnvironmentVariableIntValue(kStopEnv) > 0
                                            ? qEnvironmentVariableIntValue(kStopEnv)
                                            : 6000);
    Pc* stopped = nullptr;
    qint64 stoppedUntil = 0;
    qint64 nextStop = 0;
    auto at = [&] { return static_cast<long long>(clock.elapsed()); };
    auto goOn = [&] {
        ::kill(static_cast<pid_t>(stopped->program->process.processId()), SIGCONT);
        std::printf("%lld ms: %s goes on\n", at(), stopped->name.constData());
        stopped = nullptr;
        nextStop = clock.elapsed() + 3000;
    };
    while (clock.elapsed() < runMs - 8000) {
        for (const qint64 next = clock.elapsed() + pick(2000, 5000); clock.elapsed() < next;) {
            readFor(programs(), 100);
            if (stopped && clock.elapsed() >= stoppedUntil)
                goOn();
        }
        Pc& pc = pcs[pick(0, 4)];
        const int what = pick(0, 2);
        if (what == 0) {
            if (stopped || clock.elapsed() < nextStop)
                continue;
            const int stop = pick(2000, mostStop);
            std::printf("%lld ms: %s stopped %d ms\n", at(), pc.name.constData(), stop);
            ::kill(static_cast<pid_t>(pc.program->process.processId()), SIGSTOP);
            stopped = &pc;
            stoppedUntil = clock.elapsed() + stop;
            continue;
        }
        // Half of the kills and removals come while the PC holding the folder saves a long while
        // (as an import does) and a save of the others waits for its turn behind it.
        const bool behindALongSave = !stopped && pick(0, 1) == 1;
        if (behindALongSave) {
            QElapsedTimer held;
            held.start();
            folder.exec(QStringLiteral("begin immediate"));
            const qsizetype said = waitsSaid();
            while (waitsSaid() == said && held.elapsed() < 10000)
                readFor(programs(), 100);
        }
        if (what == 1) {
            std::printf("%lld ms: %s killed and started again%s\n", at(), pc.name.constData(),
                        behindALongSave ? " behind a long save" : "");
            pc.earlier += pc.program->out + killChild(pc.program->process);
            if (stopped == &pc)
                stopped = nullptr;
            // The PC started again waits to open the set for the one stopped (perhaps inside its
            // commit, which rightly holds every opening): that one goes on first.
            if (stopped)
                goOn();
            ASSERT_TRUE(startOn(pc)) << pc.name.constData();
        } else {
            std::printf("%lld ms: the side files removed%s\n", at(),
                        behindALongSave ? " behind a long save" : "");
            QFile::remove(side);
            QFile::remove(systemSide);
        }
        if (behindALongSave) {
            readFor(programs(), 4 * db::OpenHold::kBeatMs);  // the PCs find the side file anew
            folder.exec(QStringLiteral("commit"));
        }
    }
    if (stopped) {
        readFor(programs(), static_cast<int>(std::max<qint64>(0, stoppedUntil - clock.elapsed())));
        ::kill(static_cast<pid_t>(stopped->program->process.processId()), SIGCONT);
    }
    runToTheEnd(programs());
    folder.close();
    std::vector<const Child*> writers;
    for (Pc& pc : pcs) {
        expectEndedWell(*pc.program);
        // However long the others held it, each wait of the program that ran to its end was
        // answered by its save, and it saved after the last stop, kill and removal.
        EXPECT_EQ(unansweredWaits(pc.program->out), 0) << pc.name.constData();
        EXPECT_FALSE(linesOf(pc.program->out, QStringLiteral("saved")).isEmpty())
            << pc.name.constData();
        pc.program->out.prepend(pc.earlier);
        writers.push_back(pc.program.get());
    }
    writer::expectWholeBooks(root, "after the run");
    expectEverySaveKept(root, writers);
    for (const Pc& pc : pcs)
        EXPECT_EQ(linesOf(pc.program->out, QStringLiteral("unsaved")), QStringList())
            << pc.name.constData();
}

INSTANTIATE_TEST_SUITE_P(Seeds, FivePcs, testing::Values(1u, 2u, 3u));

// A PC opens the set through the share while the PC holding the folder saves every 50 ms: its
// first save, as every save, is answered within the minute a save waits at most, each time.
TEST(SharedFolderTest, AnOpeningThroughTheShareAnswersItsFirstSaveWithinTheMinute) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    SharedBooks books;
    SKIP_WITHOUT_SHARE(books.share);
    // Goods enough that reading the set whole through the share (as each opening does before its
    // first save) takes a while.
    books.dir.open(QStringLiteral("Data/001/GoodsManage.mdb"))
        ->execScript(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000) "
            "insert into Goods (Id, Name, Unit) select 'F' || i, hex(randomblob(2000)), '个' "
            "from n;"));
    Child local{"local writer", books.root, "write"};
    ASSERT_TRUE(start(local, {{QString::fromLatin1(kPaceEnv), QStringLiteral("50")},
                              {QString::fromLatin1(kSecondsEnv), QStringLiteral("100000")}}));
    for (int opening = 1; opening <= 3; ++opening) {
        Child opener{"opener through the share", books.share.path(), "once"};
        ASSERT_TRUE(start(opener)) << opening;
        QElapsedTimer waited;
        waited.start();
        while (opener.process.state() != QProcess::NotRunning &&
               waited.elapsed() < db::Connection::kBusyTimeoutMs + 15000) {
            readFor({&local, &opener}, 100);
        }
        opener.out += opener.process.readAllStandardOutput();
        const QStringList answers = linesOf(opener.out, QStringLiteral("saved")) +
                                    linesOf(opener.out, QStringLiteral("unsaved"));
        std::printf("opening %d: %s\n", opening, qPrintable(answers.join(u' ')));
        ASSERT_EQ(answers.size(), 1)
            << "opening " << opening << " not answered in " << waited.elapsed() << " ms";
        EXPECT_LE(longestSave(opener.out), db::Connection::kBusyTimeoutMs + 2000) << opening;
        if (opener.process.state() != QProcess::NotRunning)
            killChild(opener.process);
    }
    ::kill(static_cast<pid_t>(local.process.processId()), SIGKILL);
    childEnded(local.process, 10000);
    writer::expectWholeBooks(books.root, "after the openings");
}
