// A stored statement's sort and a bill's save on a set whose writes fail: the temporary folder on a
// small disk that fills up, or a write of the rollback journal, the database file or a temporary
// file failing at each of its writes in turn. After each: the file whole, the books agreeing (every
// stock its opening and its ledger rows, no bill in part), and once the fault is gone the next
// save done.
#include "BillHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredSelect.h"
#include "support/FaultyFiles.h"

#include <QFile>
#include <set>

namespace {

using namespace faulty;
using namespace stock;

// A sort of rows far larger than the page cache, as a stored statement of a report may make: it
// spills into temporary files. Its row count, or the refusal's text.
QString storedSort(const db::Connection& conn, int rows) {
    const db::StoredRunLimit limit(conn);
    try {
        return conn
            .scalar(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from "
                                   "n where i < ?) select count(*) from (select i from n order "
                                   "by printf('%.*c', 200, 'x') || i)"),
                    {rows})
            .toString();
    } catch (const db::DbError& e) {
        const QString why = limit.stopText(e);
        return why.isEmpty() ? e.message() : why;
    }
}

// A purchase of two lines; its outcome.
bill::Outcome buy(double quantity) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), quantity, 2);
    addLine(bill, QStringLiteral("G2"), quantity, 1.5);
    return bill.save();
}

int purchases() {
    return StockFixtureAccess::conn()
        .scalar(QStringLiteral("select count(*) from GoodsIn"))
        .toInt();
}

// What is wrong with the set after a fault: its file, a bill in part, the books against the
// ledger; the purchases it should hold. Empty when nothing.
std::string damage(int expectedPurchases) {
    const db::Connection& conn = StockFixtureAccess::conn();
    std::string out;
    if (const QString check = conn.scalar(QStringLiteral("pragma integrity_check")).toString();
        check != u"ok")
        out += "integrity: " + check.toStdString() + "; ";
    if (const int n = purchases(); n != expectedPurchases)
        out +=
            std::to_string(n) + " purchases, " + std::to_string(expectedPurchases) + " expected; ";
    if (conn.scalar(QStringLiteral("select count(*) from GoodsIn m where (select count(*) from "
                                   "DetailGsIn d where d.BillNo = m.BillNo) <> 2 or (select "
                                   "count(*) from GsInOutDlt l where l.BillNo = m.BillNo) <> 2"))
            .toInt() != 0)
        out += "a purchase not whole; ";
    if (conn.scalar(QStringLiteral("select count(*) from GoodsStock s where s.Quantity <> "
                                   "R(s.FirstQty + coalesce((select sum(InQty) - sum(OutQty) from "
                                   "GsInOutDlt l where l.GoodsId = s.GoodsId and l.StorageNo = "
                                   "s.StorageNo), 0), 4) or s.CostSum <> R(s.FirstSum + "
                                   "coalesce((select sum(InCostSum) - sum(OutCostSum) from "
                                   "GsInOutDlt l where l.GoodsId = s.GoodsId and l.StorageNo = "
                                   "s.StorageNo), 0), 4)"))
            .toInt() != 0)
        out += "stock off its opening and ledger; ";
    return out;
}

// The temporary folder on a 16 MB disk filled to leave little or nothing: the stored statement's
// sort is refused saying the disk is full (or, with room, runs to its end), a save meanwhile is
// done or refused whole, and once the space is back both run.
class TempFolderFullTest : public StockFixture {
protected:
    void TearDown() override {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = nullptr;
        StockFixture::TearDown();
    }
};

TEST_F(TempFolderFullTest, AFullTemporaryFolderRefusesTheSortAndLeavesTheBooksWhole) {
    const SmallDisk disk("16m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(disk.path("")).constData());
    conn().exec(QStringLiteral("pragma cache_size=-256"));  // a sort spills past 256 KB
    ASSERT_TRUE(isDone(buy(10)));
    int refused = 0, expected = 1;
    for (const int leftKiB : {0, 16, 256, 2048, 8192}) {
        SCOPED_TRACE(leftKiB);
        {
            QFile filler(disk.path("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const long long size = std::max(0LL, disk.free() - leftKiB * 1024LL);
            for (long long done = 0; done < size; done += 1 << 20)
                filler.write(QByteArray(int(std::min<long long>(1 << 20, size - done)), 'f'));
        }
        const QString sorted = storedSort(conn(), 100000);  // about 22 MB to sort
        EXPECT_TRUE(sorted.contains(db::Connection::kDiskFullText)) << sorted.toStdString();
        refused += sorted != u"100000";
        const bill::Outcome saved = buy(1);
        expected += saved ? 1 : 0;
        EXPECT_EQ(damage(expected), "");
        ASSERT_TRUE(QFile::remove(disk.path("filler")));
        EXPECT_EQ(storedSort(conn(), 20000), QStringLiteral("20000"));
        ASSERT_TRUE(isDone(buy(1)));
        ++expected;
        EXPECT_EQ(damage(expected), "");
        expectBooksExact("after the space came back");
    }
    EXPECT_EQ(refused, 5);
    std::printf("temporary folder full: 5 fillings, %d sorts refused, %d purchases done\n", refused,
                expected);
}

// A write failing at each write of a stored statement's sort and a save in turn (the journal's,
// the database file's or a temporary file's), as a full disk or an I/O error: the statement is
// refused or runs, the save is done or refused whole, and with the fault gone the next save is
// done.
// (A full disk fails only what grows a file: the database file of a small set has room inside,
// and a sort's file is grown ahead of its writes, which the filled disk above fails; so a full
// disk is swept on the journal only.)
struct Sweep {
    Watched watched;
    int error;
};

class StoredStatementFaultTest : public StockFixture, public ::testing::WithParamInterface<Sweep> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(registerFaulty());
        m_before = sqlite3_vfs_find(nullptr);
        sqlite3_vfs_register(sqlite3_vfs_find(kFaultyGathered), 1);
        g_fault = Fault{};
        StockFixture::SetUp();
        conn().exec(QStringLiteral("pragma cache_size=-64"));  // the sort spills past 64 KB
        ASSERT_TRUE(isDone(buy(10)));
        g_fault.watched = GetParam().watched;
        g_fault.error = GetParam().error;
    }
    void TearDown() override {
        g_fault = Fault{};
        StockFixture::TearDown();
        sqlite3_vfs_register(m_before, 1);
    }
    // The stored statement's sort, then a save; whether the save was done.
    bool run() {
        storedSort(conn(), 1500);
        return bool(buy(1));
    }

private:
    sqlite3_vfs* m_before = nullptr;
};

TEST_P(StoredStatementFaultTest, AWriteFailingAtAnyStepLeavesTheBooksWholeAndTheNextSaveDone) {
    // The writes of one run, without a fault: where each ends.
    g_fault.written = 0;
    g_fault.ends.clear();
    ASSERT_TRUE(run());
    ASSERT_FALSE(g_fault.ends.empty()) << "nothing written to the files watched";
    std::set<long long> points{0};
    for (const long long end : g_fault.ends)
        points.insert({end - 1, end});
    points.erase(g_fault.written);
    int refused = 0, damaged = 0;
    std::string first;
    for (const long long at : points) {
        TearDown();
        SetUp();
        g_fault.left = at;
        const bool saved = run();
        refused += saved ? 0 : 1;
        g_fault.left = -1;
        std::string wrong = damage(saved ? 2 : 1);
        if (const bill::Outcome next = buy(1); !next)
            wrong += "the save after the fault refused: " + next.message.toStdString() + "; ";
        wrong += damage(saved ? 3 : 2);
        if (!wrong.empty() && damaged++ == 0)
            first = "at byte " + std::to_string(at) + ": " + wrong;
    }
    EXPECT_EQ(damaged, 0) << "of " << points.size() << " failure points; the first " << first;
    const Sweep sweep = GetParam();
    std::printf("%s, %s: %zu failure points, %d saves refused, %d damaged\n",
                sweep.watched == kJournal    ? "journal"
                : sweep.watched == kDatabase ? "database"
                                             : "temporary files",
                sweep.error == SQLITE_FULL ? "full" : "I/O error", points.size(), refused, damaged);
}

std::string sweepName(const ::testing::TestParamInfo<Sweep>& info) {
    const Sweep& s = info.param;
    return std::string(s.watched == kJournal    ? "Journal"
                       : s.watched == kDatabase ? "Database"
                                                : "Temporary") +
           (s.error == SQLITE_FULL ? "Full" : "IoError");
}

INSTANTIATE_TEST_SUITE_P(Faults, StoredStatementFaultTest,
                         ::testing::Values(Sweep{kJournal, SQLITE_FULL},
                                           Sweep{kJournal, SQLITE_IOERR_WRITE},
                                           Sweep{kDatabase, SQLITE_IOERR_WRITE},
                                           Sweep{kTemporary, SQLITE_IOERR_WRITE}),
                         sweepName);

}  // namespace
