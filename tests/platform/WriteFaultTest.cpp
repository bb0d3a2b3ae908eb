// Saves whose writes fail part way (a full disk, a share's I/O error) through the layer that
// gathers a save's writes, and through SQLite's own file system for comparison: the set stays
// whole, every save reported done is there, a failed one is not, and saving works again once the
// fault is gone.
#include "platform/db/Connection.h"
#include "platform/db/JournalWrites.h"
#include "platform/db/Transaction.h"
#include "support/FaultyFiles.h"
#include "tests/platform/SqliteDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace faulty;

constexpr int kLines = 25;
constexpr int kGoods = 60;
constexpr const char* kSchema =
    "create table Bill (No integer primary key, Supplier text, Note text);"
    "create index Bill_Supplier on Bill (Supplier);"
    "create table Line (Bill integer, No integer, Goods text, Qty integer, Note text,"
    " primary key (Bill, No));"
    "create index Line_Goods on Line (Goods);"
    "create table Stock (Goods text primary key, Qty integer);";

// A bill as the program saves one: its head, its lines, the stock they move, in one transaction;
// on any failure the save is rolled back as the program does. SQLITE_OK when reported done, else
// the failure's primary code (what the user is told).
int save(const SqliteDb& db, int bill) {
    std::string sql =
        "begin immediate;"
        "insert into Bill values ($n, 'S' || $n % 7, printf('%.300c', 'h'));"
        "insert into Line select $n, value, 'G' || ((value * 7 + $n) % $goods), value,"
        " printf('%.150c', 'l') from (with recursive s(value) as (select 1 union all"
        " select value + 1 from s where value < $lines) select value from s);"
        "update Stock set Qty = Qty + (select sum(Qty) from Line where Bill = $n and"
        " Line.Goods = Stock.Goods) where Goods in (select Goods from Line where Bill = $n);"
        "commit;";
    for (const auto& [name, value] :
         {std::pair{"$n", bill}, {"$goods", kGoods}, {"$lines", kLines}})
        for (size_t at; (at = sql.find(name)) != std::string::npos;)
            sql.replace(at, std::strlen(name), std::to_string(value));
    if (db.run(sql) == SQLITE_OK)
        return SQLITE_OK;
    const int rc = sqlite3_errcode(db.handle);
    db.run("rollback");
    return rc;
}

// A small set with some bills in it, written through SQLite's own file system.
QByteArray makeSet(const QString& path) {
    {
        const SqliteDb db(path, "unix");
        EXPECT_EQ(db.run(std::string(kSchema) +
                         "insert into Stock select 'G' || value, 100 from (with recursive s(value)"
                         " as (select 0 union all select value + 1 from s where value < " +
                         std::to_string(kGoods - 1) + ") select value from s);"),
                  SQLITE_OK);
        for (int bill = 1; bill <= 10; ++bill)
            EXPECT_EQ(save(db, bill), SQLITE_OK);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// What is wrong with the set at path, read through SQLite's own file system (a hot journal
// rolled back first), given the bills reported saved and those reported failed; empty if nothing.
std::string damage(const QString& path, const std::set<int>& saved, const std::set<int>& failed) {
    const SqliteDb db(path, "unix");
    std::string out;
    if (const std::string check = db.text("pragma integrity_check"); check != "ok")
        out += "integrity: " + check + "; ";
    for (const int bill : saved) {
        const std::string n = std::to_string(bill);
        if (db.text("select count(*) from Bill where No = " + n) != "1" ||
            db.text("select count(*) from Line where Bill = " + n) != std::to_string(kLines))
            out += "saved bill " + n + " not whole; ";
    }
    for (const int bill : failed) {
        const std::string n = std::to_string(bill);
        if (db.text("select count(*) from Bill where No = " + n) != "0" ||
            db.text("select count(*) from Line where Bill = " + n) != "0")
            out += "failed bill " + n + " left behind; ";
    }
    if (const std::string off = db.text(
            "select count(*) from Stock where Qty != 100 + coalesce((select sum(Qty) from Line "
            "where Line.Goods = Stock.Goods), 0)");
        off != "0")
        out += off + " stock rows off their lines; ";
    if (db.text("select count(*) from Line where Bill not in (select No from Bill)") != "0")
        out += "lines without their bill; ";
    return out;
}

struct Sweep {
    const char* vfs;
    Watched watched;
    int error;
    int cachePages;  // small: the save spills pages into the file before its commit
    const char* synchronous = "FULL";
};

class WriteFault : public ::testing::TestWithParam<Sweep> {};

// One save fails at every point of its writes in turn (from its first byte to its last, at each
// end of a write and every 512 bytes between): then, with the fault still there, another save;
// then the fault goes and the next save must be done, on the same connection.
TEST_P(WriteFault, AFailedWriteAtAnyPointOfASaveLeavesTheSetWhole) {
    ASSERT_NO_FATAL_FAILURE(registerFaulty());
    const Sweep sweep = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.db"));
    const QByteArray start = makeSet(dir.filePath(QStringLiteral("start.db")));
    const std::string setup = std::string("pragma synchronous=") + sweep.synchronous +
                              ";pragma cache_size=" + std::to_string(sweep.cachePages);

    auto fresh = [&] {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(start) == start.size();
    };
    // The writes of one save to the file watched, without a fault.
    g_fault = Fault{};
    g_fault.watched = sweep.watched;
    g_fault.error = sweep.error;
    ASSERT_TRUE(fresh());
    std::set<long long> points;
    {
        const SqliteDb db(path, sweep.vfs);
        ASSERT_EQ(db.run(setup), SQLITE_OK);
        ASSERT_EQ(SQLITE_OK, save(db, 11));
        ASSERT_EQ(SQLITE_OK, save(db, 12));
        g_fault.written = 0;
        g_fault.ends.clear();
        ASSERT_EQ(SQLITE_OK, save(db, 13));
        ASSERT_GT(g_fault.written, 0);
        for (long long at = 0; at < g_fault.written; at += 512)
            points.insert(at);
        for (const long long end : g_fault.ends)
            points.insert({end - 1, end});
        points.erase(g_fault.written);
    }

    int failedSaves = 0;
    int damaged = 0;
    std::string first;
    for (const long long at : points) {
        ASSERT_TRUE(fresh());
        std::set<int> saved{11, 12};
        std::set<int> failed;
        std::string wrong;
        {
            const SqliteDb db(path, sweep.vfs);
            ASSERT_EQ(db.run(setup), SQLITE_OK);
            ASSERT_EQ(SQLITE_OK, save(db, 11));
            ASSERT_EQ(SQLITE_OK, save(db, 12));
            g_fault.left = at;
            for (const int bill : {13, 14}) {
                const int rc = save(db, bill);
                (rc == SQLITE_OK ? saved : failed).insert(bill);
                // What the user is told: the disk is full, or the file could not be written.
                if (rc != SQLITE_OK && rc != (sweep.error & 0xff) && wrong.empty())
                    wrong = "a save refused with " + std::string(sqlite3_errstr(rc)) + "; ";
            }
            g_fault.left = -1;
            if (save(db, 15) != SQLITE_OK)
                wrong =
                    "the save after the fault refused: " + std::string(sqlite3_errmsg(db.handle)) +
                    "; ";
            saved.insert(15);
        }
        failedSaves += static_cast<int>(failed.size());
        wrong += damage(path, saved, failed);
        if (!wrong.empty() && damaged++ == 0)
            first = "at byte " + std::to_string(at) + ": " + wrong;
    }
    EXPECT_GT(failedSaves, 0) << "the fault never made a save fail";
    EXPECT_EQ(damaged, 0) << "of " << points.size() << " failure points; the first " << first;
    const char* watched = sweep.watched == kBoth      ? "both files"
                          : sweep.watched == kJournal ? "journal"
                                                      : "database";
    std::printf("%s, %s, %s, cache %d, sync %s: %zu failure points, %d saves refused, %d damaged\n",
                sweep.vfs, watched, sweep.error == SQLITE_FULL ? "full" : "I/O error",
                sweep.cachePages, sweep.synchronous, points.size(), failedSaves, damaged);
}

// Every file and fault through the layer, with the cache of a small set (the save's pages
// written at its commit) and a tiny one (pages written before it); SQLite's own for comparison.
// Without syncs, only the layer's order keeps the journal ahead of the database file.
std::vector<Sweep> sweeps() {
    std::vector<Sweep> out;
    for (const int cachePages : {2000, 5})
        for (const Watched watched : {kJournal, kDatabase, kBoth})
            for (const int error : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
                out.push_back({kFaultyGathered, watched, error, cachePages});
                if (cachePages == 5)
                    out.push_back({kFaulty, watched, error, cachePages});
            }
    for (const int error : {SQLITE_FULL, SQLITE_IOERR_WRITE})
        out.push_back({kFaultyGathered, kBoth, error, 5, "OFF"});
    return out;
}
std::string sweepName(const ::testing::TestParamInfo<Sweep>& info) {
    const Sweep& s = info.param;
    const char* file = s.watched == kBoth ? "Both" : s.watched == kJournal ? "Journal" : "Database";
    return std::string(s.vfs == kFaulty ? "Own" : "Gathered") + file +
           (s.error == SQLITE_FULL ? "Full" : "IoError") + "Cache" + std::to_string(s.cachePages) +
           "Sync" + s.synchronous;
}
INSTANTIATE_TEST_SUITE_P(Faults, WriteFault, ::testing::ValuesIn(sweeps()), sweepName);

// A bill saved through the program's connection; the refusal's text, empty when done.
QString saveThrough(const db::Connection& conn, int bill) {
    try {
        db::Transaction t(conn);
        conn.execute(QStringLiteral("insert into Bill values (?, ?, printf('%.300c', 'h'))"),
                     {bill, QStringLiteral("S%1").arg(bill % 7)});
        for (int line = 1; line <= kLines; ++line) {
            const QString goods = QStringLiteral("G%1").arg((line * 7 + bill) % kGoods);
            conn.execute(QStringLiteral("insert into Line values (?, ?, ?, ?, printf('%.150c', "
                                        "'l'))"),
                         {bill, line, goods, line});
            conn.execute(QStringLiteral("update Stock set Qty = Qty + ? where Goods = ?"),
                         {line, goods});
        }
        t.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message().isEmpty() ? QStringLiteral("refused") : e.message();
    }
}

// A set on a nearly full disk, saved to through the program's connection until the disk is full:
// each refusal says the disk is full, the set stays whole with every save reported done, and once
// space is freed the same connection saves again.
TEST(WriteFaultDisk, ASetOnAFullDiskStaysWholeAndSavesAgainOnceThereIsRoom) {
    for (const int leftKiB : {64, 96, 128, 160}) {
        SCOPED_TRACE(leftKiB);
        const SmallDisk disk("2m");
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        const QString path = disk.path("set.db");
        {
            const SqliteDb make(path, "unix");
            ASSERT_EQ(make.run(std::string(kSchema) +
                               "insert into Stock select 'G' || value, 100 from (with recursive "
                               "s(value) as (select 0 union all select value + 1 from s where "
                               "value < " +
                               std::to_string(kGoods - 1) + ") select value from s);"),
                      SQLITE_OK);
        }
        db::Connection conn;
        conn.setPath(path);
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        ASSERT_STREQ(sqlite3_vfs_find(nullptr)->zName, db::kGatheringVfs);
        ASSERT_TRUE(saveThrough(conn, 1).isEmpty());
        {
            QFile filler(disk.path("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const long long size = disk.free() - leftKiB * 1024LL;
            ASSERT_GT(size, 0);
            ASSERT_EQ(filler.write(QByteArray(static_cast<int>(size), 'f')), size);
        }
        std::set<int> saved{1};
        std::set<int> failed;
        QStringList refusals;
        for (int bill = 2; bill < 400 && refusals.size() < 3; ++bill) {
            const QString refusal = saveThrough(conn, bill);
            if (refusal.isEmpty())
                saved.insert(bill);
            else {
                failed.insert(bill);
                refusals << refusal;
            }
        }
        ASSERT_EQ(refusals.size(), 3) << "the disk never filled";
        for (const QString& refusal : refusals)
            EXPECT_TRUE(refusal.contains(db::Connection::kDiskFullText)) << refusal.toStdString();
        ASSERT_TRUE(QFile::remove(disk.path("filler")));
        const int after = *failed.rbegin() + 1;
        EXPECT_EQ(saveThrough(conn, after).toStdString(), "");
        saved.insert(after);
        conn.close();
        EXPECT_EQ(damage(path, saved, failed), "") << saved.size() << " saved";
    }
}

}  // namespace
