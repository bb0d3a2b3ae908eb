// The goods searches answered through the trigram index give the rows of their plain conditions,
// for texts under three characters, with quotes and wildcards, and after goods change.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsSearch.h"
#include "platform/db/Condition.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {

// The fixture's Goods table holds seven items built to exercise quotes, % and _ in the data,
// differing case, a stopped item and an item with empty texts.
class GoodsSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        code = dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        // Columns per row follow the comment below; wb is written as py in upper case and wbh as
        // py plus "x", so searches on those columns see values the py column does not.
        const char* rows[][9] = {
            // Id, Id1, Name, SortName, Factory, Positions, Supplier, py, IsStop
            {"A01", "gb1", "钢笔", "文具", "上海", "W01", "S1", "gb", "0"},
            {"A02", "GB2", "英雄钢笔芯", "文具", "上海市", "W012", "S10", "yxgbx", "0"},
            {"B01", "bjb", "笔记本 50%", "本册", "北京", "X1", "S2", "bjb", "0"},
            {"B02", "b_1", "O'Brien \"牌\" 尺", "文具", "Ab_c", "a%b", "S_2", "obpc", "0"},
            {"C01", "abc", "ABC 胶水", "胶类", "广州", "W1", "s1", "abcjs", "0"},
            {"C02", "ABD", "停用的钢笔", "文具", "上海", "W01", "S1", "tydgb", "1"},
            {"D01", "", "", "", "", "", "", "", "0"},
        };
        for (const auto& r : rows)
            biz->exec(QStringLiteral("insert into Goods (Id, Id1, Name, SortName, Factory, "
                                     "Positions, Supplier, py, wb, wbh, IsStop) values "
                                     "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList{QString::fromUtf8(r[0]), QString::fromUtf8(r[1]),
                                   QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                                   QString::fromUtf8(r[4]), QString::fromUtf8(r[5]),
                                   QString::fromUtf8(r[6]), QString::fromUtf8(r[7]),
                                   QString::fromUtf8(r[7]).toUpper(),
                                   QString(QString::fromUtf8(r[7]) + u'x'),
                                   QString::fromUtf8(r[8]).toInt()});
    }

    // Runs a query with bound values and collects the first column of every row, in the query's
    // order.
    QStringList ids(const QString& sql, const QVariantList& values) {
        QSqlQuery q = biz->exec(sql, values);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The picker's conditions written out plainly, without the index.
    QStringList plainPicker(int mode, const QString& text) {
        using db::Condition;
        // Modes 1 to 5 each match one column, by contains or startsWith; any other mode, 0
        // included, matches Id from its start or Name, PY, WB or WBH anywhere.
        Condition c;
        switch (mode) {
            case 1:
                c = Condition::contains(QStringLiteral("SortName"), text);
                break;
            case 2:
                c = Condition::contains(QStringLiteral("Factory"), text);
                break;
            case 3:
                c = Condition::startsWith(QStringLiteral("Positions"), text);
                break;
            case 4:
                c = Condition::startsWith(QStringLiteral("Id1"), text);
                break;
            case 5:
                c = Condition::startsWith(QStringLiteral("Supplier"), text);
                break;
            default:
                c = Condition::startsWith(QStringLiteral("Id"), text);
                for (const char* col : {"Name", "PY", "WB", "WBH"})
                    c.orWith(Condition::contains(QString::fromLatin1(col), text));
        }
        // Stopped goods (IsStop 1) are left out; coalesce treats a NULL IsStop as not stopped.
        Condition where(QStringLiteral("coalesce(IsStop, 0) = 0"));
        where.andWith(c);
        // Ordered by the mode's own column and then Id, the order the indexed query is compared
        // in.
        return ids(QStringLiteral("select Id from QueryGoods") + where.whereClause() +
                       QStringLiteral(" order by ") + GoodsSearch::mode(mode).column +
                       QStringLiteral(", Id"),
                   where.values());
    }

    // The list search has no IsStop filter, so C02 is found here though the picker leaves it out.
    QStringList plainList(const QString& text) {
        db::Condition c;
        for (const char* column : {"Id", "Id1", "Name", "SortName", "py", "wb", "wbh"})
            c.orWith(db::Condition::contains(QString::fromLatin1(column), text));
        // Barcode joins the conditions only for a non-empty text.
        if (!text.isEmpty())
            c.orWith(db::Condition::contains(QStringLiteral("Barcode"), text));
        return ids(QStringLiteral("select Id from Goods") + c.whereClause() +
                       QStringLiteral(" order by Id"),
                   c.values());
    }

    QStringList picker(int mode, const QString& text) {
        // The indexed query GoodsSearch builds, run as it stands with its own bound values.
        const GoodsSearch::Query q = GoodsSearch::candidates(mode, text, {});
        return ids(q.sql, q.values);
    }

    QStringList list(const QString& text) {
        // The list condition goes into the same select and order as plainList, so only the
        // condition differs between the two.
        const db::Condition c = GoodsSearch::listCondition(text, {});
        return ids(QStringLiteral("select Id from Goods") + c.whereClause() +
                       QStringLiteral(" order by Id"),
                   c.values());
    }

    void expectSameBothWays() {
        // Texts under three characters, with wildcards, quotes, spaces, different case and no
        // match at all, each tried in every picker mode and in the list search.
        const char* texts[] = {
            "a",      "A",       "笔",     "gb",  "GB",   "b_",  "a%",    "钢笔", "钢笔芯",
            "英雄钢", "上海",    "上海市", "abc", "ABC",  "Abc", "胶水 ", "50%",  "0%",
            "O'B",    "O'Brien", "\"牌\"", "\"",  "''",   "%",   "_",     "___",  "%%%",
            "a_b",    "b_1",     "Ab_",    "W01", "W012", "S1",  "S_2",   "s_2",  "bjb",
            "文具",   "无此字",  "zzz",    "A0",  "a01",  " ",   "   "};
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            for (int mode = 0; mode < GoodsSearch::modes().size(); ++mode)
                EXPECT_EQ(picker(mode, text), plainPicker(mode, text)) << mode << " " << t;
            EXPECT_EQ(list(text), plainList(text)) << t;
        }
    }

    ProgramDir dir;
    QString code;
    std::unique_ptr<db::Connection> biz;
};

}  // namespace

TEST_F(GoodsSearchTest, IndexedSearchesGiveThePlainConditionsRows) {
    expectSameBothWays();
    // A few answers spelled out, so that both ways are not wrong together.
    EXPECT_EQ(picker(0, QStringLiteral("钢笔芯")), QStringList{QStringLiteral("A02")});
    // "GBX" matches A01 only through its wbh "gbx" and A02 through its wb "YXGBX", so the match
    // ignores case; C02's wbh "tydgbx" holds it too, but C02 is stopped.
    EXPECT_EQ(picker(0, QStringLiteral("GBX")),
              (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));
    EXPECT_EQ(picker(2, QStringLiteral("b_c")), QStringList{QStringLiteral("B02")});
    EXPECT_EQ(picker(3, QStringLiteral("a%b")), QStringList{QStringLiteral("B02")});
    EXPECT_EQ(list(QStringLiteral("50%")), QStringList{QStringLiteral("B01")});
    EXPECT_EQ(list(QStringLiteral("O'Brien \"")), QStringList{QStringLiteral("B02")});
    // If % were a wildcard, "%%%" would match every row; taken as typed, it is in no row.
    EXPECT_TRUE(picker(0, QStringLiteral("%%%")).isEmpty());
}

TEST_F(GoodsSearchTest, TheIndexFollowsNewChangedAndDeletedGoods) {
    // The new name drops 钢笔 from A01 and B01 is deleted, so the index must follow updates and
    // deletions as well as inserts.
    biz->exec(
        QStringLiteral("update Goods set Name = '红色圆珠笔', py = 'hsyzb' where Id = 'A01'"));
    biz->exec(QStringLiteral("delete from Goods where Id = 'B01'"));
    biz->exec(
        QStringLiteral("insert into Goods (Id, Name, Factory) values ('E01', '蓝色圆珠笔', "
                       "'上海')"));
    // A price change leaves the index alone and the goods findable.
    biz->exec(QStringLiteral("update Goods set LastInPrice = 2 where Id = 'E01'"));
    // E01 was inserted without IsStop and is still offered, after A01 in Id order.
    EXPECT_EQ(picker(0, QStringLiteral("圆珠笔")),
              (QStringList{QStringLiteral("A01"), QStringLiteral("E01")}));
    EXPECT_TRUE(picker(0, QStringLiteral("钢笔")).contains(QStringLiteral("A02")));
    EXPECT_FALSE(picker(0, QStringLiteral("钢笔")).contains(QStringLiteral("A01")));
    EXPECT_TRUE(list(QStringLiteral("笔记本")).isEmpty());
    expectSameBothWays();
    // The index agrees with the table row for row.
    EXPECT_NO_THROW(biz->exec(
        QStringLiteral("insert into GoodsFts (GoodsFts, rank) values ('integrity-check', 1)")));
}

TEST_F(GoodsSearchTest, ASetWithoutTheIndexGetsItFromTheTemplate) {
    // Removes the index table and its three triggers, as in a set that never had them.
    biz->execScript(
        QStringLiteral("drop trigger Goods_FtsAdd; drop trigger Goods_FtsRemove; "
                       "drop trigger Goods_FtsChange; drop table GoodsFts;"));
    // With the table gone, the indexed query fails with a DbError instead of returning rows.
    EXPECT_THROW(picker(0, QStringLiteral("钢笔芯")), db::DbError);
    // Opening the set brings the index back from the template beside the program.
    auto reopen = [&] {
        // OpenSystemDatabase looks for the template in the program directory, so ExeDir is pointed
        // at the test's ProgramDir first.
        Login().ExeDir = dir.path();
        // A separate connection opens the same file; biz stays open and then sees the restored
        // table and triggers.
        db::Connection opened;
        ASSERT_TRUE(OpenSystemDatabase(opened, biz->path()));
    };
    reopen();
    EXPECT_EQ(picker(0, QStringLiteral("钢笔芯")), QStringList{QStringLiteral("A02")});
    // This insert after the reopen is indexed, which shows that the triggers came back with the
    // table.
    biz->exec(QStringLiteral("insert into Goods (Id, Name) values ('E01', '新钢笔芯')"));
    expectSameBothWays();
    // Once there, it is left as it is.
    reopen();
    // E01, indexed between the two reopens, is still found after the second one.
    EXPECT_EQ(picker(0, QStringLiteral("钢笔芯")),
              (QStringList{QStringLiteral("A02"), QStringLiteral("E01")}));
}
