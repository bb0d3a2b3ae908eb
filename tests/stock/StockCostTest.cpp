#include "BillHelpers.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"

#include <cmath>
#include <functional>

namespace {

using namespace stock;

// What goods cost coming in and going out: a bill with several lines of one goods item into a
// stock that was empty, and the cost every kind of out takes from a stock whose value /
// quantity is no round price.
class StockCostTest : public StockFixture {
protected:
    static int revaluationRows() {
        return scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                      {TQMExportStock::revaluationText()})
            .toInt();
    }
    static void expectStock(const QString& storage, double quantity, double costSum,
                            double costPrice, const std::string& what) {
        const Stock s = stock(QStringLiteral("G1"), storage);
        EXPECT_DOUBLE_EQ(s.quantity, quantity) << what;
        EXPECT_DOUBLE_EQ(s.costSum, costSum) << what;
        EXPECT_DOUBLE_EQ(s.costPrice, costPrice) << what;
    }
    // A bill of the kind with one line of G1 per quantity and price, saved; for a stock-take
    // the quantity is what the count differs by.
    using Lines = QList<std::pair<double, double>>;
    static bill::Outcome save(StockBill& b, const Lines& lines) {
        if (auto* take = dynamic_cast<StockTakeBill*>(&b)) {
            for (const auto& [quantity, price] : lines) {
                Q_UNUSED(price);
                take->lines().append();
                EXPECT_TRUE(take->putCountedGoods(QStringLiteral("G1")));
                take->lines().setValue(
                    QStringLiteral("Quantity2"),
                    take->lines().number(QStringLiteral("Quantity1")) + quantity);
                take->recomputeLine();
                take->lines().post();
            }
        } else {
            for (const auto& [quantity, price] : lines)
                addLine(b, QStringLiteral("G1"), quantity, price);
        }
        return b.save();
    }
    // A new bill of each kind, its header on K1 (a transfer from K2 into K1 unless out of K1).
    static std::unique_ptr<StockBill> start(const char* kind, bool outOfK1 = false) {
        const QString k1 = QStringLiteral("K1"), k2 = QStringLiteral("K2");
        const std::string k(kind);
        if (k == "purchase") {
            auto p = std::make_unique<PurchaseBill>();
            startPurchase(*p);
            return p;
        }
        if (k == "sale") {
            auto s = std::make_unique<SalesBill>();
            startSale(*s);
            return s;
        }
        if (k == "sales return" || k == "purchase return") {
            std::unique_ptr<ReturnBill> r;
            if (k == "sales return")
                r = std::make_unique<SalesReturnBill>();
            else
                r = std::make_unique<PurchaseReturnBill>();
            EXPECT_TRUE(r->newBill());
            r->header.partnerCode =
                k == "sales return" ? QStringLiteral("C1") : QStringLiteral("S1");
            r->header.storageCode = k1;
            r->header.refundType = ReturnBill::DirectRefund;
            r->header.account = QStringLiteral("现金");
            return r;
        }
        if (k == "transfer") {
            auto t = std::make_unique<TransferBill>();
            EXPECT_TRUE(t->newBill());
            t->header.outStorageCode = outOfK1 ? k1 : k2;
            t->header.inStorageCode = outOfK1 ? k2 : k1;
            return t;
        }
        if (k == "other in" || k == "other out") {
            std::unique_ptr<OtherStockBill> o;
            if (k == "other in")
                o = std::make_unique<OtherInBill>();
            else
                o = std::make_unique<OtherOutBill>();
            EXPECT_TRUE(o->newBill());
            o->header.storageCode = k1;
            return o;
        }
        auto c = std::make_unique<StockTakeBill>();
        EXPECT_TRUE(c->newBill());
        c->header.storageCode = k1;
        return c;
    }
};

TEST_F(StockCostTest, SeveralLinesOfOneGoodsIntoAnEmptyStockTakeTheirMovingAverage) {
    // No stock row, or one sold out to 0: no negative stock, so no 负库存转正 row; the stock is
    // worth what the bill brought.
    struct Case {
        const char* name;
        bool soldOut;
        Lines lines;
        double quantity, costSum, costPrice;
    };
    const Case cases[] = {
        {"purchase into no stock", false, {{1, 1}, {1, 3}}, 2, 4, 2},
        {"purchase into a sold-out stock", true, {{1, 1}, {1, 3}}, 2, 4, 2},
        // From K2 (10 at 2.00) at the typed prices, not at the out cost.
        {"transfer into an empty storage", false, {{1, 1}, {1, 3}}, 2, 4, 2},
        // These come in at the stock's cost, the sold-out stock's cost price 2.40 (no stock:
        // the reference purchase price 3.00).
        {"other in", true, {{1, 9}, {2, 9}}, 3, 7.2, 2.4},
        {"sales return", false, {{1, 9}, {2, 9}}, 3, 9, 3},
        {"stock-take gain", true, {{1, 0}, {2, 0}}, 3, 7.2, 2.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K2"), 10, 2, 20);
        if (c.soldOut)
            setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 0, 2.4, 0);
        const std::string name(c.name);
        std::unique_ptr<StockBill> b = start(name.starts_with("purchase")     ? "purchase"
                                             : name.starts_with("transfer")   ? "transfer"
                                             : name.starts_with("stock-take") ? "stock-take"
                                                                              : c.name);
        ASSERT_TRUE(isDone(save(*b, c.lines)));
        expectStock(QStringLiteral("K1"), c.quantity, c.costSum, c.costPrice, name);
        EXPECT_EQ(revaluationRows(), 0);
        expectBooksExact(name);
    }

    // At four decimals of price and two of amounts: 3 @ 0.055 (0.16) and 1 @ 2.675 (2.68) are
    // 4 worth 2.84, and a sale of 2.5 then costs 1.78.
    TearDown();
    SetUp();
    Login().PriceDeci = 4;
    PurchaseBill buy;
    startPurchase(buy);
    addLine(buy, QStringLiteral("G1"), 3, 0.055);
    addLine(buy, QStringLiteral("G1"), 1, 2.675);
    ASSERT_TRUE(isDone(buy.save()));
    expectStock(QStringLiteral("K1"), 4, 2.84, 0.71, "four decimals");
    EXPECT_EQ(revaluationRows(), 0);
    SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 2.5, 5);
    ASSERT_TRUE(isDone(sale.save()));
    EXPECT_DOUBLE_EQ(sale.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 1.78);
    expectBooksExact("four decimals");

    // (The opening stock keeps one line of a goods item per storage: twice in a batch, one
    // line wins, as OpeningStockTest shows.)
}

TEST_F(StockCostTest, OutOfAShortageEachLineBringsItsOwnCost) {
    // Negative stock allowed: 1 short at 3.00 (no stock: the reference purchase price), then a
    // purchase of 2 @ 1.00 and 2 @ 3.00. The first line fills the shortage and leaves 1 at 1.00,
    // the second brings 2 at 3.00: 3 worth 7.00, the 负库存转正 row +2.00 (−3.00 + 8.00 = 5.00
    // before it).
    Login().IfExcess = true;
    SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 1, 5);
    ASSERT_TRUE(isDone(sale.save()));
    expectStock(QStringLiteral("K1"), -1, -3, 3, "short");
    PurchaseBill buy;
    startPurchase(buy);
    addLine(buy, QStringLiteral("G1"), 2, 1);
    addLine(buy, QStringLiteral("G1"), 2, 3);
    ASSERT_TRUE(isDone(buy.save()));
    expectStock(QStringLiteral("K1"), 3, 7, 2.33, "bought");
    EXPECT_EQ(revaluationRows(), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where OpType = ?"),
                            {TQMExportStock::revaluationText()}),
                     2);
    expectBooksExact("bought");
    // Deleted, the purchase gives the shortage back as it was.
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(buy.remove()));
    expectStock(QStringLiteral("K1"), -1, -3, 3, "deleted");
    EXPECT_EQ(revaluationRows(), 0);
}

TEST_F(StockCostTest, EveryOutAtTheStocksCostTakesValueOverQuantity) {
    // 220 worth 214.00, a stored cost price of 0.97 and an average of 0.972727...: 60 going out
    // at the stock's cost take 58.36 whatever the kind, leaving 160 worth 155.64; a purchase
    // return goes out at its own amount.
    struct Case {
        const char* kind;
        double quantity, cost;
    };
    const Case cases[] = {
        {"sale", 48, 46.69},      {"sale", 60, 58.36},        {"transfer", 60, 58.36},
        {"other out", 60, 58.36}, {"stock-take", -60, 58.36}, {"purchase return", 60, 58.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 220, 0.97, 214);
        std::unique_ptr<StockBill> b = start(c.kind, true);
        ASSERT_TRUE(isDone(save(*b, {{c.quantity, 0.97}})));
        const double out = std::abs(c.quantity);
        expectStock(QStringLiteral("K1"), 220 - out, R(214 - c.cost, 2), 0.97, c.kind);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select R(sum(OutCostSum) - sum(InCostSum), 4) "
                                               "from GsInOutDlt where StorageNo = 'K1'")),
                         c.cost);
        // A transfer at the out cost brings that cost into the other storage: nothing lost.
        if (std::string(c.kind) == "transfer")
            expectStock(QStringLiteral("K2"), 60, 58.36, 0.97, "in storage");
        expectBooksExact(c.kind);
    }
}

}  // namespace
