/*
 * Checks the bill numbers made for the stock bill kinds, which take the form prefix, two-digit
 * year, month, day and a three-digit daily sequence: JH060105001 is the first JH bill of
 * 2006-01-05. It checks how each kind's prefix is read from the template, how the next number
 * counts only the same prefix and day, that the sequence is refused past 999, and that unknown
 * table or column names raise DbError.
 */
#include "StockFixture.h"
#include "base/BillNumber.h"
#include "base/Refusal.h"
#include "stock/BillKinds.h"

namespace {

using namespace stock;
using namespace bill;

class BillNumberTest : public StockFixture {};

TEST_F(BillNumberTest, EveryStockKindHasItsPrefixInTheTemplate) {
    for (const BillKind& k : stockBillKinds()) {
        // Each kind's prefix must come back from the template by its master table, and a number
        // that starts with that prefix must find that same kind again.
        EXPECT_EQ(billPrefix(conn(), k.masterTable), k.prefix) << k.masterTable.toStdString();
        EXPECT_EQ(billKindByNumber(k.prefix + QStringLiteral("260105001")), &k);
    }
    // A name that merely begins another's finds its own row.
    EXPECT_EQ(billPrefix(conn(), QStringLiteral("GoodsInOrder")), QStringLiteral("JD"));
    EXPECT_EQ(billPrefix(conn(), QStringLiteral("GoodsPay")), QStringLiteral("FK"));
    // An unknown table name gives DbError rather than an empty prefix.
    EXPECT_THROW(billPrefix(conn(), QStringLiteral("NoTable")), db::DbError);
}

TEST_F(BillNumberTest, SequenceFollowsTheBusinessDateNotOtherDays) {
    const QDate day(2006, 1, 5);
    const QString in = QStringLiteral("GoodsIn");
    // With no rows yet, the day starts at 001.
    EXPECT_EQ(nextBillNo(conn(), in, QStringLiteral("BillNo"), QStringLiteral("JH"), day),
              QStringLiteral("JH060105001"));
    conn().exec(
        QStringLiteral("insert into GoodsIn (BillNo) values ('JH060105001'), "
                       "('JH060106007'), ('JH060104009'), ('JT060105005')"));
    // Only JH060105001 shares both the prefix and the day; the 06 and 04 rows are other days and
    // JT is another prefix, so the next number is 002.
    EXPECT_EQ(nextBillNo(conn(), in, QStringLiteral("BillNo"), QStringLiteral("JH"), day),
              QStringLiteral("JH060105002"));
    // For the next day the greatest is JH060106007, so 007 + 1 gives 008.
    EXPECT_EQ(
        nextBillNo(conn(), in, QStringLiteral("BillNo"), QStringLiteral("JH"), day.addDays(1)),
        QStringLiteral("JH060106008"));
}

TEST_F(BillNumberTest, PrefixReadWithTheDaysGreatestGivesTheSameNumbers) {
    const QDate day(2006, 1, 5);
    conn().exec(
        QStringLiteral("insert into GoodsIn (BillNo) values ('JH060105001'), "
                       "('JH060106007'), ('JH060104009'), ('JT060105005')"));
    // The overload without a prefix reads the prefix itself and must agree with the explicit one
    // for every kind.
    for (const BillKind& k : stockBillKinds())
        EXPECT_EQ(nextBillNo(conn(), k.masterTable, QStringLiteral("BillNo"), day),
                  nextBillNo(conn(), k.masterTable, QStringLiteral("BillNo"), k.prefix, day))
            << k.masterTable.toStdString();
    EXPECT_EQ(nextBillNo(conn(), QStringLiteral("GoodsIn"), QStringLiteral("BillNo"), day),
              QStringLiteral("JH060105002"));
    // GoodsPay numbers its bills in FundBillNo, and with no FK rows it starts at 001.
    EXPECT_EQ(nextBillNo(conn(), QStringLiteral("GoodsPay"), QStringLiteral("FundBillNo"), day),
              QStringLiteral("FK060105001"));
    // A table without a prefix row, or unknown names, are errors as before.
    EXPECT_THROW(nextBillNo(conn(), QStringLiteral("Goods"), QStringLiteral("Id"), day),
                 db::DbError);
    EXPECT_THROW(nextBillNo(conn(), QStringLiteral("NoTable"), QStringLiteral("BillNo"), day),
                 db::DbError);
}

TEST_F(BillNumberTest, SequencePast999IsRefusedNotWrapped) {
    conn().exec(QStringLiteral("insert into GoodsPay (FundBillNo) values ('FK060105998')"));
    const QDate day(2006, 1, 5);
    const QString next = nextBillNo(conn(), QStringLiteral("GoodsPay"),
                                    QStringLiteral("FundBillNo"), QStringLiteral("FK"), day);
    // 998 + 1 still fits the three digits.
    EXPECT_EQ(next, QStringLiteral("FK060105999"));
    conn().exec(QStringLiteral("insert into GoodsPay (FundBillNo) values (?)"), {next});
    // Once 999 is taken, the next call must throw a Refusal carrying billNumberFullText(); the
    // FAIL line runs only if it returns.
    try {
        nextBillNo(conn(), QStringLiteral("GoodsPay"), QStringLiteral("FundBillNo"),
                   QStringLiteral("FK"), day);
        FAIL() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), billNumberFullText());
    }
}

TEST_F(BillNumberTest, UnknownTableOrColumnIsRefusedBeforeSql) {
    // A table name carrying extra SQL text and a column the table lacks both raise DbError.
    EXPECT_THROW(nextBillNo(conn(), QStringLiteral("GoodsIn; drop table Goods"),
                            QStringLiteral("BillNo"), QStringLiteral("JH"), QDate(2026, 1, 5)),
                 db::DbError);
    EXPECT_THROW(nextBillNo(conn(), QStringLiteral("GoodsIn"), QStringLiteral("Nope"),
                            QStringLiteral("JH"), QDate(2026, 1, 5)),
                 db::DbError);
}

}  // namespace
