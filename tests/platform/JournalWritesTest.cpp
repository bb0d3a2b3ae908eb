// The layer under SQLite's files that gathers a save's writes: fewer writes, the same file.
#include "platform/db/JournalWrites.h"
#include "support/ThreadIo.h"
#include "tests/platform/SqliteDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <string>

namespace {

long long writesOfThisThread() {
    return threadIoCalls("syscw");
}

// The numbers from..to as rows of one column, value.
std::string series(int from, int to) {
    return "(with recursive s(value) as (select " + std::to_string(from) +
           " union all select value + 1 from s where value < " + std::to_string(to) +
           ") select value from s)";
}

// Writes made by a commit of 40 rows of 3,000 bytes each, every row on a page of its own at the
// file's end, into a new file opened through the named file system.
long long commitWrites(const QString& path, const char* vfs) {
    SqliteDb db(path, vfs);
    db.exec("pragma journal_mode=DELETE");
    db.exec("pragma synchronous=FULL");
    db.exec("create table t (x blob)");
    const long long before = writesOfThisThread();
    db.exec("begin immediate");
    db.exec("insert into t select zeroblob(3000) from " + series(1, 40));
    db.exec("commit");
    return writesOfThisThread() - before;
}

}  // namespace

TEST(JournalWrites, ACommitsNeighbouringPagesGoOutInOneWrite) {
    db::gatherJournalWrites();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_GE(writesOfThisThread(), 0) << "no write count of the thread here";
    const long long plain = commitWrites(dir.filePath(QStringLiteral("plain.db")), "unix");
    const long long gathered =
        commitWrites(dir.filePath(QStringLiteral("g.db")), db::kGatheringVfs);
    // SQLite writes each of the 40 new pages by itself.
    EXPECT_GE(plain, 40);
    // The journal's header and pages, its record count, the pages: a few writes.
    EXPECT_LE(gathered, 8) << "plain: " << plain;
}

// What a save does to the file, written through the layer, read by another opener that does not
// use it: spilled pages read back inside the transaction, a savepoint undone, a commit, a rollback,
// in every journal a set may use and with the syncs the program or SQLite's defaults ask for.
struct Kept {
    const char* journal;
    const char* synchronous;
};

class JournalWritesKept : public ::testing::TestWithParam<Kept> {};

TEST_P(JournalWritesKept, AnotherOpenerReadsWhatWasCommittedAndNothingUndone) {
    db::gatherJournalWrites();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("k.db"));
    SqliteDb writer(path, db::kGatheringVfs);
    writer.exec(std::string("pragma journal_mode=") + GetParam().journal);
    writer.exec(std::string("pragma synchronous=") + GetParam().synchronous);
    writer.exec("pragma cache_size=8");  // the transaction spills pages into the file
    writer.exec("create table t (n integer primary key, x text)");
    writer.exec("insert into t select value, printf('%.900c', 'a') from " + series(1, 200));
    SqliteDb reader(path, "unix");
    ASSERT_EQ(reader.text("select count(*) from t"), "200");

    writer.exec("begin immediate");
    writer.exec("update t set x = printf('%.900c', 'b') where n % 2 = 0");
    writer.exec("insert into t select value, printf('%.900c', 'c') from " + series(201, 300));
    EXPECT_EQ(writer.text("select count(*) || '/' || sum(x like 'b%') from t"), "300/100");
    writer.exec("savepoint s");
    writer.exec("delete from t where n > 100");
    writer.exec("rollback to s");
    writer.exec("release s");
    writer.exec("commit");
    if (std::string(GetParam().journal) == "wal")
        writer.exec("pragma wal_checkpoint(TRUNCATE)");
    EXPECT_EQ(reader.text("select count(*) || '/' || sum(x like 'b%') || '/' || sum(x like 'c%') "
                          "from t"),
              "300/100/100");

    writer.exec("begin immediate");
    writer.exec("delete from t where n % 3 = 0");
    writer.exec("update t set x = 'd'");
    writer.exec("rollback");
    EXPECT_EQ(reader.text("select count(*) || '/' || sum(x like 'b%') from t"), "300/100");
    EXPECT_EQ(reader.text("pragma integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalWritesKept,
                         ::testing::Values(Kept{"delete", "full"}, Kept{"persist", "full"},
                                           Kept{"truncate", "normal"}, Kept{"memory", "off"},
                                           Kept{"wal", "full"}, Kept{"delete", "off"}));
