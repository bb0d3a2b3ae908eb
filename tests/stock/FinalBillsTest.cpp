#include "BillHelpers.h"
#include "stock/RepricingBill.h"
#include "stock/StockTakeBill.h"

#include <functional>

namespace {

using namespace stock;

// The stock-take and the cost re-pricing: bills that are final once saved.
class FinalBillsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
    }
    static QSqlRecord row(const QString& sql) {
        QSqlQuery q = conn().exec(sql);
        return q.next() ? q.record() : QSqlRecord();
    }
    template <class Bill>
    static void start(Bill& bill, const QString& storage = QStringLiteral("K1")) {
        ASSERT_TRUE(bill.newBill());
        bill.header.storageCode = storage;
        bill.header.storageName =
            storage == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
    }
    static void countLine(StockTakeBill& bill, const QString& goods, double counted) {
        bill.lines().append();
        ASSERT_TRUE(bill.putCountedGoods(goods));
        bill.lines().setValue(QStringLiteral("Quantity2"), counted);
        bill.recomputeLine();
        bill.lines().post();
    }
};

TEST_F(FinalBillsTest, StockTakeMovesTheDifferenceAtTheStorageAverage) {
    StockTakeBill bill;
    start(bill);
    countLine(bill, QStringLiteral("G1"), 8);
    data::DataSet& l = bill.lines();
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Quantity1")), 10);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Quantity")), -2);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Price")), 2.5);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Sums")), -5);
    // Counted as booked: a row that moves nothing, so that the count holds.
    countLine(bill, QStringLiteral("G2"), 0);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("PD260105001"));
    EXPECT_EQ(count(QStringLiteral("DetailGsC")), 2);
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 2);
    const QSqlRecord same = row(QStringLiteral("select * from GsInOutDlt where GoodsId = 'G2'"));
    EXPECT_DOUBLE_EQ(same.value(QStringLiteral("InQty")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(same.value(QStringLiteral("InCostSum")).toDouble(), 0);
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 8);
    EXPECT_DOUBLE_EQ(s.costSum, 20);
    const QSqlRecord g = row(QStringLiteral("select * from GsInOutDlt where GoodsId = 'G1'"));
    EXPECT_EQ(g.value(QStringLiteral("OpType")).toString(), QStringLiteral("调整库存"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InQty")).toDouble(), -2);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InPrice")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InCostSum")).toDouble(), -5);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InSum")).toDouble(), -5);
    EXPECT_EQ(g.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("调整【螺丝】 仓库:一号库"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select TotalSum from GoodsCheck")), -5);
    expectBooksBalance("counted");

    // Final: neither edited nor deleted.
    EXPECT_FALSE(bill.beginEdit());
    EXPECT_FALSE(bill.remove());
    EXPECT_EQ(count(QStringLiteral("GoodsCheck")), 1);
}

TEST_F(FinalBillsTest, StockTakeAmountIsWhatTheStockChangedBy) {
    // No stock row: book quantity 0 and price 0, so the count is valued at 0 while typing, but
    // the stock takes the goods in at their reference purchase price (3.00, not the last
    // purchase price 2.50 a deleted bill may have left). The bill's amount, the ledger and the
    // stock then carry that one figure.
    StockTakeBill bill;
    start(bill, QStringLiteral("K2"));
    countLine(bill, QStringLiteral("G1"), 4);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 0);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), 0);
    ASSERT_TRUE(bill.save());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 12);
    const QSqlRecord g = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InCostSum")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InSum")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InPrice")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Sums from DetailGsC")), 12);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select TotalSum from GoodsCheck")), 12);
    expectBooksBalance("no stock row");
}

TEST_F(FinalBillsTest, StockTakeLossOnTheBillIsTheLossInTheBooks) {
    // 700 units worth 535: the cost price shown is 0.76 (two price decimals), the average
    // 0.7643. Counting 690 loses 10 units at the average, −7.64, on the bill as in the books.
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 700, 0.76, 535);
    conn().exec(
        QStringLiteral("update GoodsStock set FirstQty = 700, FirstPrice = 0.76, "
                       "FirstSum = 535 where GoodsId = 'G2'"));
    StockTakeBill bill;
    start(bill);
    countLine(bill, QStringLiteral("G2"), 690);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), -7.6);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Sums from DetailGsC")), -7.64);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select TotalSum from GoodsCheck")), -7.64);
    const QSqlRecord g = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InCostSum")).toDouble(), -7.64);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InSum")).toDouble(), -7.64);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).costSum, 527.36);
    expectBooksBalance("loss");
}

TEST_F(FinalBillsTest, TheLinesOfOneGoodsItemCountTogether) {
    // 10 worth 20.00 counted 3 and 4 in two lines: the shelf holds 7, the first line takes the
    // whole book and the second adds its count (each against the whole book left -3).
    setOpeningStock(QStringLiteral("G3"), QStringLiteral("K1"), 10, 2, 20);
    StockTakeBill bill;
    start(bill);
    countLine(bill, QStringLiteral("G3"), 3);
    countLine(bill, QStringLiteral("G2"), 0);
    countLine(bill, QStringLiteral("g3"), 4);
    // The later line shows book 0: its count adds to the first.
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity1")), QStringLiteral("10,0,0"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("-7,0,4"));
    ASSERT_TRUE(isDone(bill.save()));
    const Stock s = stock(QStringLiteral("G3"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 7);
    EXPECT_DOUBLE_EQ(s.costSum, 14);
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("-7,0,4"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Sums")), QStringLiteral("-14,0,8"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select TotalSum from GoodsCheck")), -6);
    expectBooksBalance("together");

    // The batch fill leaves out goods already in the bill: a filled line would count their
    // book again. G2, counted at 0 above, has its stock row of 0 there.
    start(bill);
    countLine(bill, QStringLiteral("G3"), 5);
    StockCheckCondition all;
    all.storageCode = QStringLiteral("K1");
    ASSERT_TRUE(bill.fillFromStock(all));
    EXPECT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G3,G1,G2"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity2")), QStringLiteral("5,10,0"));
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G3"), QStringLiteral("K1")).quantity, 5);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 10);
}

TEST_F(FinalBillsTest, StockTakeRefusals) {
    StockTakeBill bill;
    ASSERT_TRUE(bill.newBill());
    bill.lines().append();
    EXPECT_EQ(refusal(bill.putCountedGoods(QStringLiteral("G1"))),
              QStringLiteral("请先输入仓库编码!"));
    bill.lines().cancel();
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("请输入盘点仓,否则不能保存!"));
    bill.header.storageCode = QStringLiteral("K1");
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("请输入业务明细数据,否则不能保存!"));
    EXPECT_EQ(count(QStringLiteral("GoodsCheck")), 0);
}

TEST_F(FinalBillsTest, RepricingTheWholeStockOrPartOfIt) {
    conn().exec(
        QStringLiteral("update GoodsStock set CostPrice = 5, CostSum = 50, FirstPrice = "
                       "5, FirstSum = 50"));
    RepricingBill bill;
    start(bill);
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Quantity")), 10);  // the whole stock
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 5);
    bill.lines().setValue(QStringLiteral("Price"), 6.0);
    bill.recomputeLine();
    bill.lines().post();
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("TJ260105001"));
    Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 10);
    EXPECT_DOUBLE_EQ(s.costPrice, 6);
    EXPECT_DOUBLE_EQ(s.costSum, 60);
    QSqlRecord g = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_EQ(g.value(QStringLiteral("OpType")).toString(), QStringLiteral("成本调价"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InQty")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InPrice")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InCostSum")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("InSum")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select CostPrice from DetailChgPrice")), 5);
    expectBooksBalance("whole");
    EXPECT_FALSE(bill.beginEdit());
    EXPECT_FALSE(bill.remove());

    // Two lines of one goods item: each meets the row as the one before left it.
    conn().exec(QStringLiteral("delete from GsInOutDlt"));
    conn().exec(QStringLiteral("update GoodsStock set CostPrice = 5, CostSum = 50"));
    RepricingBill part;
    start(part);
    addLine(part, QStringLiteral("G1"), 2, 6);
    addLine(part, QStringLiteral("G1"), 10, 5);
    ASSERT_TRUE(isDone(part.save()));
    QSqlQuery q =
        conn().exec(QStringLiteral("select InCostSum, InSum from GsInOutDlt order by ItemIndex"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 2);  // 12 − R(5 × 2)
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 12);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), -2);  // 50 − 52
    s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.costPrice, 5);
    EXPECT_DOUBLE_EQ(s.costSum, 50);
    QSqlQuery d =
        conn().exec(QStringLiteral("select CostPrice from DetailChgPrice where BillNo = ? order "
                                   "by ItemIndex"),
                    {part.billNo()});
    ASSERT_TRUE(d.next());
    EXPECT_DOUBLE_EQ(d.value(0).toDouble(), 5);
    ASSERT_TRUE(d.next());
    EXPECT_DOUBLE_EQ(d.value(0).toDouble(), 5.2);  // R(52 ÷ 10, 2) after the first line
    expectBooksBalance("part");
}

TEST_F(FinalBillsTest, APartRepricedKeepsTheCostPriceAtThePriceDecimals) {
    // Four price decimals: 3 of 10 worth 25.00 re-priced at 1.68 leave (25 − 7.50 + 5.04) / 10
    // = 2.254, not 2.25; valued again behind a purchase dated before it, (50 − 7.50 + 5.04) / 20
    // = 2.377, not 2.38.
    Login().PriceDeci = 4;
    RepricingBill bill;
    start(bill);
    addLine(bill, QStringLiteral("G1"), 3, 1.68);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costPrice, 2.254);
    PurchaseBill before;
    startPurchase(before);
    before.header.date = QDate(2026, 1, 4);
    addLine(before, QStringLiteral("G1"), 10, 2.5);
    ASSERT_TRUE(isDone(before.save()));
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.costPrice, 2.377);
    EXPECT_DOUBLE_EQ(s.costSum, 47.54);
    expectBooksExact("re-priced part");
}

TEST_F(FinalBillsTest, RepricingRefusals) {
    struct Case {
        const char* name;
        std::function<void(RepricingBill&)> arrange;
        QString message;
    };
    const QList<Case> cases = {
        {"no storage", [](RepricingBill& b) { b.header.storageCode.clear(); },
         QStringLiteral("输入数据不完整,不能保存!")},
        {"no lines", [](RepricingBill& b) { b.lines().clearRows(); },
         QStringLiteral("输入数据不完整,不能保存!")},
        {"no stock", [](RepricingBill& b) { addLine(b, QStringLiteral("G2"), 1, 1); },
         QStringLiteral("G2 库存数量不足,不能调价!")},
        {"negative stock",
         [](RepricingBill& b) {
             setStock(QStringLiteral("G2"), QStringLiteral("K1"), -1, 1, -1);
             addLine(b, QStringLiteral("G2"), 1, 1);
         },
         QStringLiteral("G2 库存数量不足,不能调价!")},
        {"above stock",
         [](RepricingBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), 11); },
         QStringLiteral("G1 库存数量不足!\n库存为:10")},
    };
    Login().IfExcess = true;  // the tests hold whatever the negative-stock setting
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GoodsStock where GoodsId = 'G2'"));
        m_messages.clear();
        RepricingBill bill;
        start(bill);
        addLine(bill, QStringLiteral("G1"), 4, 3);
        c.arrange(bill);
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return bill.save(); }, c.name)),
                  c.message)
            << c.name;
    }
    // A new line of goods without stock starts at nothing.
    RepricingBill bill;
    start(bill, QStringLiteral("K2"));
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Quantity")), 0);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 0);
}

// What the books re-priced beside what was asked: 10 and 10 bought at 2.00 on the 2nd and the
// 3rd, re-priced at 5.00 on the 4th, then purchases deleted under the bill, the later first.
struct RepricedCase {
    const char* name;
    double asked;
    int deleted;
    double repriced;  // the quantity the books re-priced
    double change;    // the change of the stock value they booked
};

class RepricedFiguresTest : public FinalBillsTest,
                            public ::testing::WithParamInterface<RepricedCase> {};

TEST_P(RepricedFiguresTest, TheSavedBillShowsWhatTheBooksRepricedBesideWhatWasAsked) {
    const RepricedCase& c = GetParam();
    const QString g2 = QStringLiteral("G2");
    QStringList purchases;
    for (const int day : {2, 3}) {
        PurchaseBill p;
        startPurchase(p);
        p.header.date = QDate(2026, 1, day);
        addLine(p, g2, 10, 2);
        ASSERT_TRUE(isDone(p.save()));
        purchases << p.billNo();
    }
    const QString repricedQty = QStringLiteral("RepricedQty");
    const QString costSum = QStringLiteral("CostSum");
    RepricingBill bill;
    start(bill);
    bill.header.date = QDate(2026, 1, 4);
    addLine(bill, g2, c.asked, 5);
    // Being entered, the bill shows nothing of what the books did.
    EXPECT_TRUE(bill.lines().value(repricedQty).isNull());
    EXPECT_TRUE(bill.lines().value(costSum).isNull());
    QStringList statements;
    ASSERT_TRUE(isDone(saveTracing(bill, statements)));
    // Just saved, the books re-priced what was asked: read inside the save, none after it.
    EXPECT_EQ(statements.last(), QStringLiteral("commit"));
    EXPECT_DOUBLE_EQ(bill.lines().number(repricedQty), c.asked);
    EXPECT_DOUBLE_EQ(bill.lines().number(costSum), c.asked * 5 - c.asked * 2);

    for (int i = 0; i < c.deleted; ++i)
        removeBill<PurchaseBill>(purchases[purchases.size() - 1 - i], m_messages);
    RepricingBill shown;
    ASSERT_TRUE(isDone(shown.showBill(bill.billNo())));
    const data::DataSet& l = shown.lines();
    ASSERT_EQ(l.recordCount(), 1);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Quantity")), c.asked);
    EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Sums")), c.asked * 5);
    EXPECT_DOUBLE_EQ(l.number(repricedQty), c.repriced);
    EXPECT_DOUBLE_EQ(l.number(costSum), c.change);
    EXPECT_DOUBLE_EQ(l.number(costSum),
                     number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ?"),
                            {bill.billNo()}));
    EXPECT_DOUBLE_EQ(stock(g2, QStringLiteral("K1")).costSum, 20.0 * (2 - c.deleted) + c.change);
    expectBooksBalance(c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepricedFiguresTest,
                         ::testing::Values(RepricedCase{"all_repriced", 20, 0, 20, 60},
                                           RepricedCase{"part_asked", 5, 0, 5, 15},
                                           RepricedCase{"purchase_deleted_under_it", 20, 1, 10, 30},
                                           RepricedCase{"nothing_left_under_it", 20, 2, 0, 0}),
                         [](const ::testing::TestParamInfo<RepricedCase>& param) {
                             return param.param.name;
                         });

}  // namespace
