/*
 * Tests TQMExportStock, which posts goods movements into a stock table keyed by goods and storage,
 * writes in/out ledger rows and fund journal rows, and adjusts account balances. Each test works
 * on the fixture's database through PosterTest, then reads the stock row back with stock() and
 * checks its quantity, cost price and cost sum. MoveAtAverageCost values a movement at the stock's
 * average, MoveAtCost at the movement's own amount, and MoveAtCostPrice at the row's kept cost
 * price, while Reprice revalues stock that stays in place. One test runs a movement between
 * beginPosting and endPosting and counts the stock reads through an SQLite trace hook.
 */
#include "StockFixture.h"
#include "platform/text/Round.h"
#include "stock/QMExportStock.h"

#include <sqlite3.h>
#include <QSqlDriver>

namespace {

using Op = TQMExportStock::Op;

// Gives each test a poster bound to the shared connection and the GoodsStock table; tests that
// need another table or another rounding change it themselves, on m_poster or through Login().
class PosterTest : public StockFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, and only then is conn() handed to the poster.
        StockFixture::SetUp();
        m_poster.setConnection(&conn());
        m_poster.setTableName(QStringLiteral("GoodsStock"));
    }
    // One poster per test, configured in SetUp; only UnknownStockTableFails points it at another
    // table.
    TQMExportStock m_poster;
};

// With no stock row, an out movement is valued at the goods' last purchase price, not at its
// amount: 5 x 2.5 = 12.5, and the 999 passed as amount plays no part. The new row holds the
// negative quantity and cost sum at that price.
TEST_F(PosterTest, AverageCostOutWithoutStockRowUsesLastPurchasePrice) {
    // G1's last purchase price is 2.5.
    const double cost = m_poster.MoveAtAverageCost({.op = Op::Out,
                                                    .goodsId = QStringLiteral("G1"),
                                                    .storageNo = QStringLiteral("K1"),
                                                    .quantity = 5,
                                                    .amount = 999});
    EXPECT_DOUBLE_EQ(cost, 12.5);
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    ASSERT_TRUE(s.found);
    EXPECT_DOUBLE_EQ(s.quantity, -5);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    EXPECT_DOUBLE_EQ(s.costSum, -12.5);
}

// Goods without a goods row have no price to go by, so the in movement costs 0, but its quantity
// of 3 is still booked into a new stock row.
TEST_F(PosterTest, AverageCostInWithoutGoodsRowCostsNothing) {
    const double cost = m_poster.MoveAtAverageCost({.op = Op::In,
                                                    .goodsId = QStringLiteral("NONE"),
                                                    .storageNo = QStringLiteral("K1"),
                                                    .quantity = 3,
                                                    .amount = 0});
    EXPECT_DOUBLE_EQ(cost, 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("NONE"), QStringLiteral("K1")).quantity, 3);
}

// A row holding nothing (quantity 0, sum 0) still supplies its cost price: out 2 at 3 costs 6, the
// row keeps 3 as its price, and its quantity and sum go negative.
TEST_F(PosterTest, AverageCostOnEmptyRowUsesItsCostPriceAndKeepsIt) {
    // setStock takes goods, storage, quantity, cost price and cost sum, in that order.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 0, 3, 0);
    EXPECT_DOUBLE_EQ(m_poster.MoveAtAverageCost({.op = Op::Out,
                                                 .goodsId = QStringLiteral("G1"),
                                                 .storageNo = QStringLiteral("K1"),
                                                 .quantity = 2,
                                                 .amount = 0}),
                     6);
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, -2);
    EXPECT_DOUBLE_EQ(s.costPrice, 3);
    EXPECT_DOUBLE_EQ(s.costSum, -6);
}

TEST_F(PosterTest, AverageCostRoundsToAmountDecimalsTiesToEven) {
    struct Case {
        int sumDeci;
        double cost;
    };
    // Each case starts from a fresh row of 10 worth 25, because every run takes 3 out of it.
    for (const Case c : {Case{2, 7.5}, Case{1, 7.5}, Case{0, 8}}) {
        conn().exec(QStringLiteral("delete from GoodsStock"));
        setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
        // SumDeci is read at the time of each call, so changing it between calls changes the
        // rounding of the next one.
        Login().SumDeci = c.sumDeci;
        const double cost = m_poster.MoveAtAverageCost({.op = Op::Out,
                                                        .goodsId = QStringLiteral("G1"),
                                                        .storageNo = QStringLiteral("K1"),
                                                        .quantity = 3,
                                                        .amount = 0});
        EXPECT_DOUBLE_EQ(cost, c.cost) << c.sumDeci;
        const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(s.quantity, 7);
        EXPECT_DOUBLE_EQ(s.costSum, 25 - c.cost);
        // Only quantity and cost sum move; the stored cost price stays 2.5 whatever the rounding.
        EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    }
    // The in direction returns the same positive amount.
    Login().SumDeci = 2;
    // After the last case the row holds 7 worth 17 (25 - 8). Putting 7 in at that average costs 7
    // x 17/7 = 17: the average comes from cost sum over quantity, not from the stored price of
    // 2.5.
    EXPECT_DOUBLE_EQ(m_poster.MoveAtAverageCost({.op = Op::In,
                                                 .goodsId = QStringLiteral("G1"),
                                                 .storageNo = QStringLiteral("K1"),
                                                 .quantity = 7,
                                                 .amount = 0}),
                     R(7 * 17.0 / 7, 2));
}

// Emptying the stock sets the cost price to the mean of the old price and the movement's price,
// (2.5 + 12/4) / 2 = 2.75. The cost sum becomes the unrounded 10 - 12 = -2 while the quantity is
// 0.
TEST_F(PosterTest, MoveAtCostThatEmptiesStockAveragesPricesUnrounded) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 4, 2.5, 10);
    m_poster.MoveAtCost({.op = Op::Out,
                         .goodsId = QStringLiteral("G1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 4,
                         .amount = 12});
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 0);
    EXPECT_DOUBLE_EQ(s.costSum, -2);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.75);
}

TEST_F(PosterTest, MoveAtCostEmptyingStockRoundsMovementPriceToAmountDecimals) {
    // 10 / 3 at no amount decimals is 3, not 3.33: (3 + 2) / 2.
    Login().SumDeci = 0;
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 2, 6);
    m_poster.MoveAtCost({.op = Op::Out,
                         .goodsId = QStringLiteral("G1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 3,
                         .amount = 10});
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costPrice, 2.5);
}

// With no row, an in movement inserts one whose price is the amount over the quantity rounded to
// two decimals (10 / 3 = 3.33) and whose sum is the amount itself.
TEST_F(PosterTest, MoveAtCostInOnEmptyStorageInsertsRoundedPriceAndAmount) {
    m_poster.MoveAtCost({.op = Op::In,
                         .goodsId = QStringLiteral("G1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 3,
                         .amount = 10});
    Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 3);
    EXPECT_DOUBLE_EQ(s.costPrice, 3.33);
    EXPECT_DOUBLE_EQ(s.costSum, 10);
    // Out of an empty storage: the row holds the negative quantity and amount.
    m_poster.MoveAtCost({.op = Op::Out,
                         .goodsId = QStringLiteral("G2"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 3,
                         .amount = 10.005});
    // The out side stores a rounded price of 3.34 and a sum of -10.0 for the amount of 10.005, so
    // price times quantity need not equal the stored sum.
    s = stock(QStringLiteral("G2"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, -3);
    EXPECT_DOUBLE_EQ(s.costPrice, 3.34);
    EXPECT_DOUBLE_EQ(s.costSum, -10.0);
}

// Putting 5 for 20.004 onto 10 at 3.51 makes the sum 35.1 + 20.004 = 55.104, unrounded, and the
// price R(55.104 / 15) = 3.67. Taking the same 5 and amount out again restores 35.1, and the price
// is recomputed as 35.1 / 10 = 3.51.
TEST_F(PosterTest, MoveAtCostReaveragesAndAddsTheAmountUnrounded) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3.51, 35.1);
    m_poster.MoveAtCost({.op = Op::In,
                         .goodsId = QStringLiteral("G1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 5,
                         .amount = 20.004});
    Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 15);
    EXPECT_DOUBLE_EQ(s.costPrice, 3.67);
    // EXPECT_NEAR, because the stored sum keeps the unrounded third decimal with its binary error.
    EXPECT_NEAR(s.costSum, 55.104, 1e-9);
    m_poster.MoveAtCost({.op = Op::Out,
                         .goodsId = QStringLiteral("G1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 5,
                         .amount = 20.004});
    s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 10);
    EXPECT_DOUBLE_EQ(s.costPrice, 3.51);
    EXPECT_NEAR(s.costSum, 35.1, 1e-9);
}

// A zero quantity into a storage without a row throws db::DbError, and no row is left behind.
TEST_F(PosterTest, MoveAtCostWithZeroQuantityOnEmptyStorageFails) {
    EXPECT_THROW(m_poster.MoveAtCost({.op = Op::In,
                                      .goodsId = QStringLiteral("G1"),
                                      .storageNo = QStringLiteral("K1"),
                                      .quantity = 0,
                                      .amount = 10}),
                 db::DbError);
    EXPECT_EQ(count(QStringLiteral("GoodsStock")), 0);
}

// Goods and storage match without regard to case. The table refuses a second row that differs only
// in case, and both movements below, spelt g1/K1 and G1/k1, land on the one row: 1 + 1 + 1 = 3.
TEST_F(PosterTest, StockOperationsNeverMakeASecondRow) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 1, 1, 1);
    EXPECT_THROW(setStock(QStringLiteral("g1"), QStringLiteral("k1"), 1, 1, 1), db::DbError);
    m_poster.MoveAtCost({.op = Op::In,
                         .goodsId = QStringLiteral("g1"),
                         .storageNo = QStringLiteral("K1"),
                         .quantity = 1,
                         .amount = 1});
    m_poster.MoveAtAverageCost({.op = Op::In,
                                .goodsId = QStringLiteral("G1"),
                                .storageNo = QStringLiteral("k1"),
                                .quantity = 1,
                                .amount = 0});
    EXPECT_EQ(count(QStringLiteral("GoodsStock")), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 3);
}

// InOutDetail writes one ledger row per call. It fills the In columns for Op::In and the Out
// columns for Op::Out, and the other side reads 0.
TEST_F(PosterTest, LedgerRowsFillOneSideAndAreDeletedByLine) {
    const QDate d(2026, 1, 3);
    m_poster.InOutDetail({.op = Op::In,
                          .opType = QStringLiteral("进货入仓"),
                          .date = d,
                          .billNo = QStringLiteral("JH260105001"),
                          .goodsId = QStringLiteral("G1"),
                          .storageNo = QStringLiteral("K1"),
                          .quantity = 10,
                          .price = 3.51,
                          .costSum = 35.1,
                          .brief = QStringLiteral("从【华东五金】进货"),
                          .itemIndex = 1,
                          .sum = 35.1});
    m_poster.InOutDetail({.op = Op::Out,
                          .opType = QStringLiteral("销售出仓"),
                          .date = d,
                          .billNo = QStringLiteral("XS260105001"),
                          .goodsId = QStringLiteral("G1"),
                          .storageNo = QStringLiteral("K1"),
                          .quantity = 3,
                          .price = 3.51,
                          .costSum = 10.53,
                          .brief = QStringLiteral("O'Brien"),
                          .itemIndex = 1,
                          .sum = 15});
    // Columns are read by position: 2 to 5 are the In side, 6 to 9 the Out side, 10 the item index
    // and 11 the brief.
    QSqlQuery q = conn().exec(QStringLiteral(
        "select Dates, OpType, InQty, InPrice, InCostSum, InSum, OutQty, OutPrice, OutCostSum, "
        "OutSum, ItemIndex, Brief from GsInOutDlt order by Id"));
    ASSERT_TRUE(q.next());
    // The date comes back as ISO text.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-01-03"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("进货入仓"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 3.51);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 35.1);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 35.1);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 0);  // the other side reads 0
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 3);
    EXPECT_DOUBLE_EQ(q.value(8).toDouble(), 10.53);
    EXPECT_DOUBLE_EQ(q.value(9).toDouble(), 15);
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("O'Brien"));  // a quote is just text

    // DeleteInOutDetail needs bill, goods, storage and item index all to match. Index 2 matches no
    // row; index 1 removes only the purchase's row, and the sale's row stays.
    m_poster.DeleteInOutDetail(QStringLiteral("JH260105001"), QStringLiteral("G1"),
                               QStringLiteral("K1"), 2);  // no such line: nothing
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 2);
    m_poster.DeleteInOutDetail(QStringLiteral("JH260105001"), QStringLiteral("G1"),
                               QStringLiteral("K1"), 1);
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 1);
}

// Four journal rows: two under one payment number, one with no number, and one under a receipt
// number.
TEST_F(PosterTest, FundDetailDeletesEveryRowOfTheNumberButNeverByAnEmptyNumber) {
    const QDate d(2026, 1, 5);
    m_poster.FundDetail({.fundBillNo = QStringLiteral("FK260105001"),
                         .date = d,
                         .brief = QStringLiteral("付款"),
                         .accountNo = QStringLiteral("现金"),
                         .originalNo = QStringLiteral("P1"),
                         .name = QStringLiteral("华东五金"),
                         .paySum = 100,
                         .opType = QStringLiteral("进货付款")});
    m_poster.FundDetail({.fundBillNo = QStringLiteral("FK260105001"),
                         .date = d,
                         .accountNo = QStringLiteral("工行"),
                         .paySum = 50,
                         .opType = QStringLiteral("进货付款")});
    // A fundBillNo left out is stored as an empty string, which the final count finds with
    // FundBillNo = ''.
    m_poster.FundDetail({.date = d,
                         .accountNo = QStringLiteral("现金"),
                         .getSum = 7,
                         .opType = QStringLiteral("余额调整")});
    m_poster.FundDetail({.fundBillNo = QStringLiteral("SK260105001"),
                         .date = d,
                         .accountNo = QStringLiteral("现金"),
                         .getSum = 30,
                         .opType = QStringLiteral("销售收款")});
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 4);

    // A null or blank number deletes nothing, so the unnumbered row survives even though its own
    // number is empty.
    m_poster.DeleteFundDetail(QString());
    m_poster.DeleteFundDetail(QStringLiteral(" "));
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 4);

    // A real number deletes every row that carries it, here both of the payment's rows, and leaves
    // the receipt and the unnumbered row.
    m_poster.DeleteFundDetail(QStringLiteral("FK260105001"));
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from FundGetPayDlt where FundBillNo = ''")).toInt(),
        1);
}

TEST_F(PosterTest, MoveAtCostPriceKeepsTheCostPrice) {
    // Out of 10 at 2.5 (25) at the cost price, and out of a storage without a stock row at the
    // movement's own price and amount (outside a posting). Goods out never keep a cost of another
    // time: the posting values them at the average of their moment.
    struct Case {
        const char* what;
        bool stockRow;
        TQMExportStock::Cost went;
        double quantity, costPrice, costSum;
    };
    // With a row, 4 go out at its cost price of 2.5 for 10, and the row keeps 6 worth 15 at 2.5.
    // Without a row they go at the movement's own price 3 and amount 9, leaving a row of -4 at 3
    // worth -9.
    const Case cases[] = {
        {"at the cost price", true, {2.5, 10}, 6, 2.5, 15},
        {"no stock row", false, {3, 9}, -4, 3, -9},
    };
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GoodsStock"));
        if (c.stockRow)
            setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
        // The returned Cost is the price and sum the goods actually left at, which can differ from
        // the price and amount passed in.
        const TQMExportStock::Cost went =
            m_poster.MoveAtCostPrice({.op = Op::Out,
                                      .goodsId = QStringLiteral("G1"),
                                      .storageNo = QStringLiteral("K1"),
                                      .quantity = 4,
                                      .amount = 9,
                                      .price = 3});
        EXPECT_DOUBLE_EQ(went.price, c.went.price) << c.what;
        EXPECT_DOUBLE_EQ(went.sum, c.went.sum) << c.what;
        const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(s.quantity, c.quantity) << c.what;
        EXPECT_DOUBLE_EQ(s.costPrice, c.costPrice) << c.what;
        EXPECT_NEAR(s.costSum, c.costSum, 1e-9) << c.what;
    }
}

// Reprice reports the old cost price and the change in value it made; the quantity on hand stays
// 10 in every case.
TEST_F(PosterTest, RepriceValuesTheWholeStockOrAPartOfIt) {
    struct Case {
        const char* what;
        double quantity, amount, change, costPrice, costSum;
    };
    // 10 at 2.5 (25). The whole stock takes the new price; a part leaves at R(2.5 x 4) = 10 and
    // comes back at 12, the price re-averaged at two decimals: (25 - 10 + 12) / 10.
    const Case cases[] = {{"whole", 10, 30, 5, 3, 30}, {"part", 4, 12, 2, 2.7, 27}};
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GoodsStock"));
        setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
        // The price passed is 3 in both cases. For the whole stock, the amount of 30 equals 10 x
        // 3, so the change is 30 - 25 = 5.
        const TQMExportStock::Repriced r = m_poster.Reprice({.goodsId = QStringLiteral("G1"),
                                                             .storageNo = QStringLiteral("K1"),
                                                             .quantity = c.quantity,
                                                             .amount = c.amount,
                                                             .price = 3});
        EXPECT_DOUBLE_EQ(r.oldCostPrice, 2.5) << c.what;
        EXPECT_NEAR(r.change, c.change, 1e-9) << c.what;
        const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(s.quantity, 10) << c.what;
        EXPECT_DOUBLE_EQ(s.costPrice, c.costPrice) << c.what;
        EXPECT_NEAR(s.costSum, c.costSum, 1e-9) << c.what;
    }
    // Goods without a stock row cannot be repriced: the call throws.
    EXPECT_THROW(m_poster.Reprice({.goodsId = QStringLiteral("G2"),
                                   .storageNo = QStringLiteral("K1"),
                                   .quantity = 1,
                                   .amount = 1,
                                   .price = 1}),
                 db::DbError);
}

// Runs one MoveAtCost inside a posting and checks three things: the stock row is read exactly
// once, the figures left in the row are right, and no revaluation ledger row is written.
TEST_F(PosterTest, AMovementInAPostingGivesAFirstFigureReadingTheStockOnce) {
    struct Case {
        const char* what;
        // When set, the cost sum is made SQL null after the row is written, before the posting
        // starts.
        bool emptyCostSum;
        double quantity, costPrice, costSum;  // before
        double in, amount;
        int reads;                         // of the stock row during the posting
        double afterQuantity, afterPrice;  // at the end
        QVariant afterSum;
        int revaluationRows;
    };
    // First case: 10 worth 25 plus 4 for 12.34 gives 14 worth 37.34, at R(37.34/14) = 2.67.
    // Second: -2 worth -6 plus 5 for 20 gives 3 worth 14, at 14/3 = 4.67. Third: with a null sum,
    // 4 for 10 gives a price of 10/14 = 0.71, and the sum stays null.
    const QList<Case> cases = {
        {"a movement", false, 10, 2.5, 25, 4, 12.34, 1, 14, 2.67, 37.34, 0},
        // From below zero: the plain average; what the moment has is judged by the valuation
        // of the stock's rows, and the movement wrote none.
        {"out of negative stock", false, -2, 3, -6, 5, 20, 1, 3, 4.67, 14.0, 0},
        // An empty cost sum stays empty through the statement's sum.
        {"an empty cost sum", true, 10, 2.5, 0, 4, 10, 1, 14, 0.71, QVariant(), 0},
    };
    // Takes the raw SQLite handle from the Qt driver so that the statements the poster runs can be
    // traced; the cast relies on the connection using the QSQLITE driver.
    sqlite3* handle =
        *static_cast<sqlite3* const*>(conn().database().driver()->handle().constData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().exec(QStringLiteral("delete from GoodsStock"));
        conn().exec(QStringLiteral("delete from GsInOutDlt"));
        setStock(QStringLiteral("G1"), QStringLiteral("K1"), c.quantity, c.costPrice, c.costSum);
        if (c.emptyCostSum)
            conn().exec(QStringLiteral("update GoodsStock set CostSum = null"));
        int reads = 0;
        // For SQLITE_TRACE_STMT, the fourth callback argument is the statement's SQL text. Only
        // the stock-row select is counted, through the int passed as context.
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void* count, void*, void* text) {
                if (QString::fromUtf8(static_cast<const char*>(text))
                        .startsWith(QStringLiteral("select Id, Quantity, CostPrice, CostSum")))
                    ++*static_cast<int*>(count);
                return 0;
            },
            &reads);
        // setLedgerLine is called before beginPosting. The GsInOutDlt count checked below shows
        // that none of these cases writes a ledger row.
        m_poster.setLedgerLine(QDate(2026, 1, 5), QStringLiteral("JH260105001"), 1);
        m_poster.beginPosting(TQMExportStock::Posting::Add);
        m_poster.MoveAtCost({.op = Op::In,
                             .goodsId = QStringLiteral("G1"),
                             .storageNo = QStringLiteral("K1"),
                             .quantity = c.in,
                             .amount = c.amount});
        // endPosting is still inside the traced span, so any read it makes is counted too.
        m_poster.endPosting();
        // The hook is removed before reads goes out of scope at the end of the iteration, because
        // the callback writes through a pointer to it.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        EXPECT_EQ(reads, c.reads);
        const QVariantList row = conn().row(QStringLiteral(
            "select Quantity, CostPrice, CostSum from GoodsStock where GoodsId = 'G1'"));
        ASSERT_EQ(row.size(), 3);
        EXPECT_DOUBLE_EQ(row[0].toDouble(), c.afterQuantity);
        EXPECT_DOUBLE_EQ(row[1].toDouble(), c.afterPrice);
        EXPECT_EQ(row[2].isNull(), c.afterSum.isNull());
        EXPECT_DOUBLE_EQ(row[2].toDouble(), c.afterSum.toDouble());
        EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), c.revaluationRows);
    }
}

// 现金 starts at 1000: +200.5, -50 and an in of -0.5 leave 1150. The out from the unknown account 没有
// neither throws nor changes anything, and the other account keeps its 5000.
TEST_F(PosterTest, AccountBalanceAddsSubtractsAndIgnoresUnknownAccounts) {
    m_poster.AccountBalance(Op::In, QStringLiteral("现金"), 200.5);
    m_poster.AccountBalance(Op::Out, QStringLiteral("现金"), 50);
    m_poster.AccountBalance(Op::In, QStringLiteral("现金"), -0.5);  // a negative add subtracts
    m_poster.AccountBalance(Op::Out, QStringLiteral("没有"), 10);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1150);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '工行'")),
                     5000);
}

// The table name is used as given, so a name with no table behind it makes the first statement
// fail with db::DbError.
TEST_F(PosterTest, UnknownStockTableFails) {
    m_poster.setTableName(QStringLiteral("NoSuchTable"));
    EXPECT_THROW(m_poster.MoveAtAverageCost({.op = Op::In,
                                             .goodsId = QStringLiteral("G1"),
                                             .storageNo = QStringLiteral("K1"),
                                             .quantity = 1,
                                             .amount = 0}),
                 db::DbError);
}

}  // namespace
