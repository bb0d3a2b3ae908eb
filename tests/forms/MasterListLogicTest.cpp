/*
 * Tests the master-list helpers against a fresh account-set database seeded with five Storage
 * rows, K1 to K5. It covers deleting the current row and where the cursor lands afterwards,
 * building a print query with caption aliases, a filter and a row cap, and the ▲/▼ sort marks on
 * column captions. The fixture builds the list query once and loads it into a DataSet, and each
 * delete call is given that same query text.
 */
#include "forms/MasterListLogic.h"
#include "platform/data/DataSet.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
class ListFixture : public ::testing::Test {
protected:
    // The account set must exist before its database can be opened, and the rows are inserted
    // before the load so the list starts with all five.
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        for (int i = 1; i <= 5; ++i)
            conn->exec(QStringLiteral("insert into Storage (Id, Name) values (?, ?)"),
                       {QStringLiteral("K%1").arg(i), QStringLiteral("仓库%1").arg(i)});
        // Built with an empty condition, so every Storage row is listed; the text is kept in sql
        // for deleteCurrent.
        sql = MasterList::listQuery(*conn, QStringLiteral("Storage"), {});
        list.load(*conn, sql);
    }
    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    data::DataSet list;
    QString sql;
};
}  // namespace

TEST_F(ListFixture, DeleteStaysOnTheNeighbour) {
    // With the cursor on K2, the delete moves it to the following row, K3, and leaves four rows.
    list.locate(QStringLiteral("Id"), {QStringLiteral("K2")});
    ASSERT_TRUE(MasterList::deleteCurrent(*conn, list, QStringLiteral("Storage"),
                                          QStringLiteral("Id"), sql, {}));
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_EQ(list.text(QStringLiteral("Id")), QStringLiteral("K3"));
    // K5 is the last row, so no row follows it and the cursor falls back to the one before.
    list.last();
    ASSERT_TRUE(MasterList::deleteCurrent(*conn, list, QStringLiteral("Storage"),
                                          QStringLiteral("Id"), sql, {}));
    EXPECT_EQ(list.text(QStringLiteral("Id")), QStringLiteral("K4"));  // the new last row
    // A failing delete (no such key column) changes nothing.
    EXPECT_FALSE(MasterList::deleteCurrent(*conn, list, QStringLiteral("Storage"),
                                           QStringLiteral("Nope"), sql, {}));
    // Five rows less the two deleted leave three; the refused delete with the key column Nope
    // removed nothing.
    EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from Storage")).toInt(), 3);
}

TEST_F(ListFixture, PrintQueryQuotesCaptionsAndHonoursTheFilter) {
    // A caption with a space and one with a double quote make sure the aliases are quoted in the
    // generated SQL.
    const QList<MasterList::Column> cols = {{QStringLiteral("Id"), QStringLiteral("仓库 编号")},
                                            {QStringLiteral("Name"), QStringLiteral("名称\"x")}};
    // Only 仓库3 contains "3", so exactly one row, K3, comes back; the filter's values are bound as
    // parameters of the query.
    db::Condition filter = db::Condition::contains(QStringLiteral("Name"), QStringLiteral("3"));
    QSqlQuery q =
        conn->exec(MasterList::printQuery(*conn, QStringLiteral("Storage"), cols, filter, false),
                   filter.values());
    EXPECT_EQ(q.record().fieldName(0), QStringLiteral("仓库 编号"));
    EXPECT_TRUE(q.record().fieldName(1).startsWith(QStringLiteral("名称")));  // a quote is harmless
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("K3"));
    EXPECT_FALSE(q.next());
    // With no columns there is nothing to select, so no query text is produced.
    EXPECT_TRUE(MasterList::printQuery(*conn, QStringLiteral("Storage"), {}, {}, false).isEmpty());
    // A column name that is not a plain identifier is rejected with DbError while the query is
    // built, before anything runs.
    EXPECT_THROW(MasterList::printQuery(
                     *conn, QStringLiteral("Storage"),
                     {{QStringLiteral("Id; drop table Storage"), QStringLiteral("x")}}, {}, false),
                 db::DbError);
    // These 1100 rows plus the five from SetUp make 1105, so the count of 1000 below shows the cap
    // applied when the last argument is true.
    for (int i = 0; i < 1100; ++i)
        conn->exec(QStringLiteral("insert into Storage (Id) values (?)"), {i});
    QSqlQuery all =
        conn->exec(QStringLiteral("select count(*) from (") +
                   MasterList::printQuery(*conn, QStringLiteral("Storage"), cols, {}, true) +
                   QStringLiteral(")"));
    ASSERT_TRUE(all.next());
    EXPECT_EQ(all.value(0).toInt(), 1000);
}

// The mark cycles: a bare caption sorts ascending first, ▲ is followed by descending, ▼ by
// ascending again, and plainCaption strips either mark.
TEST(MasterListSort, TitleMarksAlternate) {
    QString caption = QStringLiteral("名称");
    EXPECT_TRUE(MasterList::nextSortAscending(caption));
    caption = MasterList::markedCaption(caption, true);
    EXPECT_EQ(caption, QStringLiteral("名称▲"));
    EXPECT_FALSE(MasterList::nextSortAscending(caption));
    caption = MasterList::markedCaption(caption, false);
    EXPECT_EQ(caption, QStringLiteral("名称▼"));
    EXPECT_TRUE(MasterList::nextSortAscending(caption));
    EXPECT_EQ(MasterList::plainCaption(caption), QStringLiteral("名称"));
}
