/*
 * Checks the bill list query that billFinderQuery builds for a bill kind and a BillSearch, by
 * running its SQL and values on the fixture database. The fixture saves three purchase bills from
 * two suppliers on two dates. Each search condition is set on its own over that set, and each must
 * narrow the list. Text the user types must match literally: quotes, % and _ in codes and names
 * are never SQL syntax or wildcards. A second test covers kinds whose list shows a clerk, or no
 * name at all, instead of a partner.
 */
#include "BillHelpers.h"
#include "stock/BillFinder.h"
#include "stock/TransferBill.h"

namespace {

using namespace stock;

class BillFinderTest : public StockFixture {
protected:
    // The supplier's code holds %, and its name holds %, _ and a quote; the goods code holds _.
    // Each would also match other rows if it were used as a LIKE pattern, so only literal matching
    // gives the expected lists.
    void SetUp() override {
        StockFixture::SetUp();
        conn().exec(
            QStringLiteral("insert into Supplier (Id, Name) values ('S%', '50%_折扣''店')"));
        conn().exec(
            QStringLiteral("insert into Goods (Id, Name, Unit) values ('G_1', '特价', '个')"));
        // JH260105001 from S1 on the 3rd, JH260105002 from S% on the 5th, JH260105003 from S1.
        save(QStringLiteral("S1"), QDate(2026, 1, 3), {QStringLiteral("G1"), QStringLiteral("G2")});
        save(QStringLiteral("S%"), QDate(2026, 1, 5), {QStringLiteral("G_1")});
        save(QStringLiteral("S1"), QDate(2026, 1, 5), {QStringLiteral("G2")});
    }
    // Each line is quantity 2 at price 3, an amount of 6, so the first bill, with two goods,
    // totals 12.
    static void save(const QString& supplier, const QDate& date, const QStringList& goods) {
        PurchaseBill bill;
        startPurchase(bill, QStringLiteral("K1"), supplier);
        bill.header.date = date;
        for (const QString& g : goods)
            addLine(bill, g, 2, 3);
        ASSERT_TRUE(isDone(bill.save()));
    }
    // Number and amount of every bill found, in list order.
    static QStringList found(const BillSearch& search,
                             const BillKind& kind = *billKindByMaster(QStringLiteral("GoodsIn"))) {
        // Columns 1 to 3 are the number, the name and the amount. For S% the expected name is the
        // Supplier table's, not the name startPurchase writes into the header.
        const BillFinderQuery q = billFinderQuery(conn(), kind, search);
        QSqlQuery r = conn().exec(q.sql, q.values);
        QStringList out;
        while (r.next())
            out << r.value(1).toString() + QStringLiteral(" ") + r.value(2).toString() +
                       QStringLiteral(" ") + text::shortest(r.value(3).toDouble());
        return out;
    }
    // The 1st to the 5th covers all three bills; the other five conditions are empty, so nothing
    // else narrows the list.
    static BillSearch month() { return {QDate(2026, 1, 1), QDate(2026, 1, 5), {}, {}, {}, {}, {}}; }
};

TEST_F(BillFinderTest, ConditionsNarrowTheListAndTextIsMatchedLiterally) {
    // The newest number comes first. Numbers follow save order, not the bill date: the bill dated
    // the 3rd is 001.
    EXPECT_EQ(found(month()), QStringList({QStringLiteral("JH260105003 华东五金 6"),
                                           QStringLiteral("JH260105002 50%_折扣'店 6"),
                                           QStringLiteral("JH260105001 华东五金 12")}));
    struct Case {
        const char* name;
        std::function<void(BillSearch&)> arrange;
        QStringList numbers;
    };
    // Worked cases: read as a wildcard, "JH_6" would match the "JH26" that starts every number,
    // and "%" would match every partner name. Here each matches only literal text.
    const QList<Case> cases = {
        {"date range", [](BillSearch& s) { s.end = QDate(2026, 1, 4); }, {"JH260105001"}},
        {"number part", [](BillSearch& s) { s.billNo = QStringLiteral("5002"); }, {"JH260105002"}},
        {"number with _ is no wildcard",
         [](BillSearch& s) { s.billNo = QStringLiteral("JH_6"); },
         {}},
        {"number with a quote",
         [](BillSearch& s) { s.billNo = QStringLiteral("' or 1=1 --"); },
         {}},
        {"goods typed", [](BillSearch& s) { s.goodsText = QStringLiteral("G1"); }, {"JH260105001"}},
        {"goods _ is plain",
         [](BillSearch& s) { s.goodsText = QStringLiteral("G_1"); },
         {"JH260105002"}},
        {"goods chosen",
         [](BillSearch& s) { s.goodsCode = QStringLiteral("G2"); },
         {"JH260105003", "JH260105001"}},
        {"partner chosen",
         [](BillSearch& s) { s.partnerCode = QStringLiteral("S%"); },
         {"JH260105002"}},
        {"partner name part with %",
         [](BillSearch& s) { s.partnerText = QStringLiteral("50%"); },
         {"JH260105002"}},
        {"partner % alone is plain",
         [](BillSearch& s) { s.partnerText = QStringLiteral("%"); },
         {"JH260105002"}},
        {"partner name with a quote",
         [](BillSearch& s) { s.partnerText = QStringLiteral("'店"); },
         {"JH260105002"}},
        {"partner by name",
         [](BillSearch& s) { s.partnerText = QStringLiteral("五金"); },
         {"JH260105003", "JH260105001"}},
        {"partner chosen and goods typed",
         [](BillSearch& s) {
             s.partnerCode = QStringLiteral("S1");
             s.goodsText = QStringLiteral("G2");
         },
         {"JH260105003", "JH260105001"}},
    };
    // Each case starts again from month(), so only its own condition narrows the list.
    for (const Case& c : cases) {
        BillSearch s = month();
        c.arrange(s);
        QStringList numbers;
        // The text before the first space is the bill number.
        for (const QString& row : found(s))
            numbers << row.section(u' ', 0, 0);
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// A kind maps to its partner column, or to an empty string when its bills have no partner.
TEST_F(BillFinderTest, KindsWithoutPartnerListTheClerkOrNothing) {
    EXPECT_EQ(partnerColumn(QStringLiteral("GoodsOutT")), QStringLiteral("Client"));
    EXPECT_EQ(partnerColumn(QStringLiteral("GoodsInOrder")), QStringLiteral("Supplier"));
    EXPECT_EQ(partnerColumn(QStringLiteral("GoodsMove")), QString());
    // The clerk row gives the transfer a name to list and to match.
    conn().exec(QStringLiteral("insert into Operationer (Id, Name) values ('E1', '王五')"));
    TransferBill move;
    ASSERT_TRUE(isDone(move.newBill()));
    move.header.outStorageCode = QStringLiteral("K1");
    move.header.inStorageCode = QStringLiteral("K2");
    move.header.clerkCode = QStringLiteral("E1");
    addLine(move, QStringLiteral("G1"), 1, 1);
    ASSERT_TRUE(isDone(move.save()));
    const BillKind& kind = *billKindByMaster(QStringLiteral("GoodsMove"));
    // The amount is 1 × 1. The listed name is the clerk's, since a transfer has no partner.
    EXPECT_EQ(found(month(), kind), QStringList({QStringLiteral("DB260105001 王五 1")}));
    BillSearch s = month();
    // For this kind, partner text is matched against the clerk's name.
    s.partnerText = QStringLiteral("王");
    EXPECT_EQ(found(s, kind).size(), 1);
    // The re-pricing bill has no clerk: the list has no names and no partner matches.
    const BillKind& repricing = *billKindByMaster(QStringLiteral("GoodsChgPrice"));
    EXPECT_TRUE(found(month(), repricing).isEmpty());
    EXPECT_TRUE(found(s, repricing).isEmpty());
}

}  // namespace
