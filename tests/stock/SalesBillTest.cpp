/*
 * Tests of SalesBill against the database that StockFixture builds. Each test starts a sale with
 * startSale, fills lines, saves, and then reads table rows to check what save, beginEdit plus
 * save, and remove wrote: stock and its cost, detail and in-out log rows, receipts, account
 * balances, client prices and order deliveries. SetUp gives G1 in K1 a stock of 10 units at 2.5
 * worth 25, so each cost can be worked by hand. A remove waits for a confirmation, so m_messages
 * is answered before it is called. The table-driven tests reset Login flags, m_messages or
 * ClientPrice before each case.
 */
#include "BillHelpers.h"

namespace {

using namespace stock;

class SalesBillTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // Quantity 10, cost price 2.5, cost sum 25, the figures the sale tests work their costs
        // from: selling 3 leaves 7 worth 17.5.
        setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
    }
    // Gives the first record, or an empty QSqlRecord when the query returns nothing, so a missing
    // row reads as an empty string or 0 in the checks.
    QSqlRecord row(const QString& sql) {
        QSqlQuery q = conn().exec(sql);
        return q.next() ? q.record() : QSqlRecord();
    }
    // Accounts start at 1000 for 现金 and 5000 for 工行 as these tests read them, so every receipt
    // shows up as a plain difference.
    double balance(const QString& account) {
        return number(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {account});
    }
};

TEST_F(SalesBillTest, FirstSaleCostsAtAverageAndRemembersTheClientPrice) {
    SalesBill bill;
    startSale(bill);
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    // No ClientPrice row exists yet, so the line takes the goods' own price with no rebate.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 5);  // retail price
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Rebate")), 0);
    bill.lines().setValue(QStringLiteral("Quantity"), 3.0);
    computeLine(bill.lines());
    bill.lines().post();
    // The bill number is only given at save, from a prefix, the business date and a daily
    // sequence.
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("XS260105001"));

    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 7);
    // 3 units left at the average of 2.5 cost 7.5, so 25 − 7.5 = 17.5 stays for the 7 units, still
    // at 2.5.
    EXPECT_DOUBLE_EQ(s.costSum, 17.5);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    QSqlRecord d = row(QStringLiteral("select * from DetailGsO"));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostPrice")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostSum")).toDouble(), 7.5);
    // Sums is the sale value, 3 × 5, while CostSum is the stock cost, 3 × 2.5.
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("Sums")).toDouble(), 15);
    QSqlRecord l = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("销售出仓"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutQty")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutPrice")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutCostSum")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutSum")).toDouble(), 15);
    EXPECT_EQ(l.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("销货【螺丝】给【利民商店】仓库:一号库"));
    // The save also records the sale price on the goods.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select LastSalePrice from Goods where Id = 'G1'")), 5);

    SalesBill next;
    startSale(next);
    next.lines().append();
    // The first save wrote the client's price memory; a rebate set on it here must be offered by
    // the next putGoods.
    conn().exec(QStringLiteral("update ClientPrice set Rebate = 0.9"));
    next.putGoods(QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(next.lines().number(QStringLiteral("Price")), 5);
    EXPECT_DOUBLE_EQ(next.lines().number(QStringLiteral("Rebate")), 0.9);
    // 4.5 is the remembered price of 5 times the rebate of 0.9.
    EXPECT_DOUBLE_EQ(next.lines().number(QStringLiteral("Sums")), 4.5);
}

TEST_F(SalesBillTest, ReceiptAtOnceAndItsEdits) {
    SalesBill bill;
    startSale(bill);
    // The bill date differs from the business date: the receipt carries the bill date in Dates,
    // while its number is built from the business date.
    bill.header.date = QDate(2026, 1, 2);
    bill.header.account = QStringLiteral("现金");
    bill.header.operationerCode = QStringLiteral("E1");
    addLine(bill, QStringLiteral("G1"), 4, 50);
    // payAll sets the received amount to the bill total, 4 × 50 = 200, which goes into 现金 and
    // lifts it from 1000 to 1200.
    bill.payAll();
    ASSERT_TRUE(bill.save());
    QSqlRecord g = row(QStringLiteral("select * from GoodsGet"));
    EXPECT_EQ(g.value(QStringLiteral("FundBillNo")).toString(), QStringLiteral("SK260105001"));
    EXPECT_EQ(g.value(QStringLiteral("PayType")).toString(), QStringLiteral("应收款"));
    EXPECT_EQ(g.value(QStringLiteral("Remarks")).toString(), QStringLiteral("销售单XS260105001"));
    EXPECT_EQ(g.value(QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-02"));
    EXPECT_EQ(g.value(QStringLiteral("Clerk")).toString(), QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("PaySum")).toDouble(), 200);
    EXPECT_EQ(row(QStringLiteral("select BillNo from DetailGet")).value(0).toString(),
              QStringLiteral("XS260105001"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1200);
    QSqlRecord j = row(QStringLiteral("select * from FundGetPayDlt"));
    EXPECT_EQ(j.value(QStringLiteral("Optype")).toString(), QStringLiteral("销售收款"));
    EXPECT_EQ(j.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("从【利民商店】收款 单号:SK260105001"));
    EXPECT_DOUBLE_EQ(j.value(QStringLiteral("GetSum")).toDouble(), 200);

    // A bill whose money has been received cannot be removed; the receipt has to be deleted first.
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据已经开始收款,请先到收款单删除!"));

    // A changed amount keeps the number and moves the money to the new account.
    Login().SysDate = QDate(2026, 1, 6);
    // The business date is now a day later, yet the receipt number SK260105001 stays.
    ASSERT_TRUE(bill.beginEdit());
    bill.header.pay = 120;
    bill.header.account = QStringLiteral("工行");
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PaySum from GoodsGet where FundBillNo = "
                                           "'SK260105001'")),
                     120);
    // The 200 leaves 现金 and only the new 120 reaches 工行, with one journal row in place of the old
    // one.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("工行")), 5120);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);

    ASSERT_TRUE(bill.beginEdit());
    // Receiving nothing removes the receipt, its detail and its journal row, and takes the 120
    // back out of 工行.
    bill.header.pay = 0;
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 0);
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 0);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("工行")), 5000);

    // A new receipt on the new business date.
    ASSERT_TRUE(bill.beginEdit());
    bill.header.pay = 10;
    bill.header.account = QStringLiteral("工行");
    ASSERT_TRUE(bill.save());
    // With the earlier receipt gone, a new number is drawn from the business date the edit left
    // behind.
    EXPECT_EQ(row(QStringLiteral("select FundBillNo from GoodsOut")).value(0).toString(),
              QStringLiteral("SK260106001"));
}

TEST_F(SalesBillTest, ReceiptNumbersShareTheReceiptWindowsSequence) {
    // Receipt numbers already used on the same day under another pay type, and a higher one from
    // another day.
    conn().exec(
        QStringLiteral("insert into GoodsGet (FundBillNo, PayType) values "
                       "('SK260105001', '预收款'), ('SK260104007', '应收款')"));
    SalesBill bill;
    startSale(bill);
    bill.header.pay = 5;
    bill.header.account = QStringLiteral("现金");
    addLine(bill, QStringLiteral("G1"), 1, 5);
    ASSERT_TRUE(bill.save());
    // The sale's receipt follows the highest number of its own day whatever the pay type, 001 →
    // 002; the 007 of the day before is not counted.
    EXPECT_EQ(row(QStringLiteral("select FundBillNo from GoodsOut")).value(0).toString(),
              QStringLiteral("SK260105002"));
}

TEST_F(SalesBillTest, ReceivedZeroWithAnAccountWritesNoMoney) {
    SalesBill bill;
    startSale(bill);
    bill.header.account = QStringLiteral("现金");
    addLine(bill, QStringLiteral("G1"), 1, 5);
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 0);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    // An account with nothing received is not kept on the bill.
    EXPECT_EQ(row(QStringLiteral("select AccountNo from GoodsOut")).value(0).toString(), QString());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
}

TEST_F(SalesBillTest, StockChecksAddUpLinesOfOneGoods) {
    struct Case {
        const char* name;
        QList<QPair<QString, double>> lines;
        bool excess;
        QString message;  // empty: saved
    };
    // An empty message means the case must save; each other case must be refused with that message
    // in an error box.
    const QList<Case> cases = {
        {"one line within stock", {{QStringLiteral("G1"), 10}}, false, {}},
        {"two lines of 6 with 10 in stock",
         {{QStringLiteral("G1"), 6}, {QStringLiteral("G1"), 6}},
         false,
         QStringLiteral("G1 库存数量不足!\n库存为:10,少了2")},
        {"no stock row", {{QStringLiteral("G2"), 1}}, false, QStringLiteral("G2 没有库存数量!")},
        {"zero quantity",
         {{QStringLiteral("G1"), 0}},
         false,
         QStringLiteral("G1数量为零,不能存盘!")},
        {"negative stock allowed", {{QStringLiteral("G2"), 3}}, true, {}},
    };
    for (const Case& c : cases) {
        // IfExcess allows selling beyond stock, even where there is no stock row, as the last case
        // shows.
        Login().IfExcess = c.excess;
        // Each case starts with no answers left over from the one before.
        m_messages.clear();
        SalesBill bill;
        startSale(bill);
        for (const auto& [goods, q] : c.lines)
            addLine(bill, goods, q, 5);
        const bill::Outcome outcome = bill.save();
        const bool saved = outcome.ok();
        EXPECT_EQ(saved, c.message.isEmpty()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(outcome.message, c.message) << c.name;
            EXPECT_TRUE(outcome.errorBox) << c.name;
        }
        if (saved) {
            // A saved case is removed again, after its confirmation is answered, so every case
            // sees the full stock of 10 and GoodsOut is empty at the end.
            m_messages.answer(ui::okText());
            bill.remove();
        }
    }
    // Proves that every saved case was removed as well as every refused one.
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0);
}

TEST_F(SalesBillTest, AnEditCostsItsLinesAtTheAverageOfTheSalesPlace) {
    SalesBill bill;
    startSale(bill);
    addLine(bill, QStringLiteral("G1"), 3, 5);
    ASSERT_TRUE(bill.save());
    // A purchase moves the average to (17.5 + 40) / 17 = 3.38.
    PurchaseBill buy;
    startPurchase(buy);
    addLine(buy, QStringLiteral("G1"), 10, 4);
    ASSERT_TRUE(buy.save());
    // 7 units worth 17.5 plus 10 units worth 40 make 17 units worth 57.5.
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costPrice, 3.38);

    ASSERT_TRUE(bill.beginEdit());
    addLine(bill, QStringLiteral("G1"), 2, 5);
    ASSERT_TRUE(bill.save());
    // The line costed at the first save keeps its figures.
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostPrice")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 7.5);
    // The sale keeps its place before the purchase: the new line leaves at the average the old
    // line left there, 17.50 for 7, not at the 3.38 after the purchase.
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(1, QStringLiteral("CostSum")).toDouble(), 5);
    // The purchase then brings 5 worth 12.50 to 15 worth 52.50.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 52.5);
}

TEST_F(SalesBillTest, AnUnchangedEditKeepsEveryFigureAndANewQuantityTakesTheAverage) {
    // Stock worth 10 for 3 units: 2 units cost R(20 / 3) = 6.67 and record the cost price
    // R(6.67 / 2) = 3.34. Re-costing from that price would give 6.68 and move 0.01 into stock;
    // the line is costed again at the average, 6.67.
    conn().exec(QStringLiteral("delete from GoodsStock"));
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 3.33, 10);
    SalesBill bill;
    startSale(bill);
    addLine(bill, QStringLiteral("G1"), 2, 5);
    ASSERT_TRUE(bill.save());
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 6.67);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 3.33);

    // A snapshot of every book, to prove that saving without changes moves nothing, not even by a
    // rounding cent.
    const auto before = dumpBooks(false);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(isDone(bill.beginEdit()));
        ASSERT_TRUE(isDone(bill.save()));
    }
    expectSameBooks(dumpBooks(false), before, "unchanged edits");
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 6.67);

    // One unit instead of two: the average of its moment, R(10 / 3) = 3.33, not the rounded
    // price 3.34 again.
    ASSERT_TRUE(isDone(bill.beginEdit()));
    setLineValue(bill, 0, QStringLiteral("Quantity"), 1);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 3.33);
    // 3 units worth 10 less 1 unit worth 3.33 leave 2 units worth 6.67.
    EXPECT_NEAR(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 6.67, 1e-9);
    expectBooksBalance("scaled");

    // Another goods item in the line is costed afresh.
    ASSERT_TRUE(isDone(bill.beginEdit()));
    bill.lines().first();
    // The line is switched from G1 to G2 on the saved bill.
    bill.putGoods(QStringLiteral("G2"));
    bill.lines().post();
    // G2's stock is put in only after the line changed and before the save, so the save costs it
    // from 4 units worth 4, which is 1 a unit.
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 4, 1, 4);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 1);
    // G1 gets back every unit the bill took and returns to its opening 10.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 10);
}

TEST_F(SalesBillTest, DeletePutsGoodsBackAtTheirCost) {
    SalesBill bill;
    startSale(bill);
    addLine(bill, QStringLiteral("G1"), 4, 5);
    ASSERT_TRUE(bill.save());
    m_messages.answer(ui::okText());
    ASSERT_TRUE(bill.remove());
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    // The removal puts the 4 units back at the cost they left with, so quantity, cost sum and cost
    // price return to 10, 25 and 2.5.
    EXPECT_DOUBLE_EQ(s.quantity, 10);
    EXPECT_DOUBLE_EQ(s.costSum, 25);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    // The removal also deletes the in-out log and detail rows, not just reverses them.
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);
    EXPECT_EQ(count(QStringLiteral("DetailGsO")), 0);
}

TEST_F(SalesBillTest, OrderLinesFollowDeliveries) {
    // An order of 8 units of G1 that the sale's line will deliver against.
    conn().exec(
        QStringLiteral("insert into DetailOutOrder (BillNo, GoodsId, Quantity) values "
                       "('XD260101001', 'G1', 8)"));
    SalesBill bill;
    startSale(bill);
    addLine(bill, QStringLiteral("G1"), 3, 5);
    bill.lines().first();
    // Linking the line to the order makes its quantity count as delivered on that order.
    bill.lines().setValue(QStringLiteral("OrderNo"), QStringLiteral("XD260101001"));
    bill.lines().post();
    ASSERT_TRUE(bill.save());
    const QString sql = QStringLiteral("select BeQuantity from DetailOutOrder");
    EXPECT_DOUBLE_EQ(number(sql), 3);
    ASSERT_TRUE(bill.beginEdit());
    setLineValue(bill, 0, QStringLiteral("Quantity"), 5);
    ASSERT_TRUE(bill.save());
    // The edit replaces the delivered 3 with 5, not adding up to 8; the removal then takes it back
    // to 0.
    EXPECT_DOUBLE_EQ(number(sql), 5);
    m_messages.answer(ui::okText());
    ASSERT_TRUE(bill.remove());
    EXPECT_DOUBLE_EQ(number(sql), 0);
}

}  // namespace

namespace {

using namespace stock;

TEST_F(SalesBillTest, TheStockPopUpShowsTheStockOfTheLinesGoods) {
    // One decimal for quantities, so 10.26 shows as 10.3.
    Login().QuantDeci = 1;
    conn().exec(QStringLiteral("update GoodsStock set Quantity = 10.26"));
    SalesBill bill;
    startSale(bill);
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    EXPECT_EQ(bill.stockMenuText(QStringLiteral("K1")), QStringLiteral("库存数量:10.3"));
    // K2 holds no stock of G1, and the pop-up reads 0 there.
    EXPECT_EQ(bill.stockMenuText(QStringLiteral("K2")), QStringLiteral("库存数量:0"));
}

}  // namespace

// The client's price memory keeps the line's own rebate: not one the whole-bill discount gave
// every line, which is that bill's alone.
TEST_F(SalesBillTest, TheWholeBillDiscountIsNotRememberedAsTheLinesOwnRebate) {
    struct Case {
        const char* name;
        std::optional<double> remembered;  // the memory's rebate before the sale
        double whole;                      // 整单折扣 in percent
        std::optional<double> typed;       // the line's rebate typed after it
        double kept;                       // the memory's rebate after the sale
    };
    // kept 0 means the memory holds no rebate of its own; a remembered rebate survives a sale that
    // only had the whole-bill discount, and a typed one replaces it.
    const Case cases[] = {
        {"whole-bill discount only", std::nullopt, 90, std::nullopt, 0},
        {"whole-bill discount over a remembered rebate", 0.95, 90, std::nullopt, 0.95},
        {"the line's own typed after it", std::nullopt, 90, 0.85, 0.85},
        {"the line's own without one", 0.95, 0, 0.9, 0.9},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty price memory or from one row, so no case reads the price
        // that another case saved.
        conn().exec(QStringLiteral("delete from ClientPrice"));
        if (c.remembered)
            conn().exec(QStringLiteral("insert into ClientPrice (GoodsId, Client, Price, Rebate) "
                                       "values ('G1', 'C1', 4, ?)"),
                        {*c.remembered});
        SalesBill bill;
        startSale(bill);
        bill.header.discount = c.whole;
        bill.lines().append();
        bill.putGoods(QStringLiteral("G1"));
        bill.lines().setValue(QStringLiteral("Quantity"), 2.0);
        bill.lines().setValue(QStringLiteral("Price"), 3.0);
        if (c.typed)
            bill.lines().setValue(QStringLiteral("Rebate"), *c.typed);
        computeLine(bill.lines());
        bill.lines().post();
        ASSERT_TRUE(isDone(bill.save())) << c.name;
        // Every case remembers the typed price of 3 in place of the 4 in the inserted row.
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select Price from ClientPrice")), 3) << c.name;
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select Rebate from ClientPrice")), c.kept)
            << c.name;
    }
}
