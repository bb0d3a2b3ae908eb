#include "BillHelpers.h"
#include "platform/db/Transaction.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/TransferBill.h"

#include <QRegularExpression>
#include <functional>
#include <initializer_list>
#include <random>
#include <utility>

namespace {

using namespace stock;

// Negative stock allowed: a movement in that brings the quantity above zero values the stock
// at its own unit cost; the difference is a ledger row of its own.
class NegativeStockTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        Login().IfExcess = true;
    }
    QString sell(double quantity) {
        SalesBill bill;
        startSale(bill);
        addLine(bill, QStringLiteral("G1"), quantity, 5);
        EXPECT_TRUE(isDone(bill.save()));
        return bill.billNo();
    }
    // A purchase of G1 into K1, a line of each quantity and price.
    QString buy(std::initializer_list<std::pair<double, double>> lines) {
        PurchaseBill bill;
        startPurchase(bill);
        for (const auto& [quantity, price] : lines)
            addLine(bill, QStringLiteral("G1"), quantity, price);
        EXPECT_TRUE(isDone(bill.save()));
        return bill.billNo();
    }
    QString buy(double quantity, double price) { return buy({{quantity, price}}); }
    // A sales return of G1 into K1, refunded in cash.
    void giveBack(double quantity, double price) {
        SalesReturnBill bill;
        ASSERT_TRUE(isDone(bill.newBill()));
        bill.header.partnerCode = QStringLiteral("C1");
        bill.header.partnerName = QStringLiteral("利民商店");
        bill.header.storageCode = QStringLiteral("K1");
        bill.header.storageName = QStringLiteral("一号库");
        bill.header.refundType = ReturnBill::DirectRefund;
        bill.header.account = QStringLiteral("现金");
        addLine(bill, QStringLiteral("G1"), quantity, price);
        ASSERT_TRUE(isDone(bill.save()));
    }
    // Deletes a saved bill of the kind, the question answered.
    template <class Bill>
    void deleteBill(const QString& number) {
        Bill bill;
        ASSERT_TRUE(isDone(bill.showBill(number)));
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(bill.remove()));
    }
    // The stock of G1 in K1.
    static Stock g1() { return stock(QStringLiteral("G1"), QStringLiteral("K1")); }
    static void expectG1(double quantity, double costSum, double costPrice) {
        const Stock s = g1();
        EXPECT_DOUBLE_EQ(s.quantity, quantity);
        EXPECT_DOUBLE_EQ(s.costSum, costSum);
        EXPECT_DOUBLE_EQ(s.costPrice, costPrice);
    }
    static int revaluationRows() {
        return scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                      {TQMExportStock::revaluationText()})
            .toInt();
    }
};

TEST_F(NegativeStockTest, AlternatingSalesAndPurchasesKeepTheCostAtThePurchasePrice) {
    // No stock row yet: the first sale leaves at the reference purchase price, 3.00 (a fresh
    // entry knows it; the last purchase price it would not).
    sell(10);
    Stock s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, -10);
    EXPECT_DOUBLE_EQ(s.costSum, -30);
    // 10.25 @ 3 leaves 0.25 worth 0.75, not (−30 + 30.75) / 0.25 = 3 by chance or any other
    // average; the shortage was worth the purchase's own price, so nothing is left to revalue.
    buy(10.25, 3);
    s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, 0.25);
    EXPECT_DOUBLE_EQ(s.costPrice, 3);
    EXPECT_NEAR(s.costSum, 0.75, 1e-9);
    EXPECT_EQ(revaluationRows(), 0);
    expectBooksBalance("first purchase");

    for (int cycle = 0; cycle < 12; ++cycle) {
        sell(10);
        buy(10, 3);
        s = g1();
        const std::string what = "cycle " + std::to_string(cycle);
        EXPECT_NEAR(s.quantity, 0.25, 1e-9) << what;
        EXPECT_DOUBLE_EQ(s.costPrice, 3) << what;
        EXPECT_NEAR(s.costSum, 0.75, 1e-9) << what;
        expectBooksBalance(what);
    }
    // Every sale left at a cost of at most what the stock held a unit.
    EXPECT_LE(number(QStringLiteral("select max(abs(OutCostSum / OutQty)) from GsInOutDlt "
                                    "where OutQty <> 0")),
              3);
}

TEST_F(NegativeStockTest, DeletingOrEditingThePurchaseTakesItsRevaluationBack) {
    sell(10);
    // Quantity and value of the stock and the ledger; the cost price of negative stock is the
    // last one it had, not re-averaged.
    auto stockAndLedger = [] {
        QStringList stockRows;
        QSqlQuery q = conn().exec(QStringLiteral(
            "select GoodsId, StorageNo, round(Quantity, 4), round(CostSum, 4) from GoodsStock"));
        while (q.next())
            stockRows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                             q.value(2).toString() + u'|' + q.value(3).toString();
        return QMap<QString, QStringList>{
            {QStringLiteral("GoodsStock"), stockRows},
            {QStringLiteral("GsInOutDlt"), dumpTable(QStringLiteral("GsInOutDlt"), false)}};
    };
    const auto before = stockAndLedger();
    const double priceBefore = g1().costPrice;
    // Dearer than the 3.00 the shortage is valued at, so crossing zero makes a value row.
    const QString number = buy(10.25, 4);
    ASSERT_EQ(revaluationRows(), 1);

    // An unchanged edit posts the same figures again.
    const auto afterPurchase = dumpBooks(false);
    PurchaseBill bill;
    ASSERT_TRUE(isDone(bill.showBill(number)));
    ASSERT_TRUE(isDone(bill.beginEdit()));
    ASSERT_TRUE(isDone(bill.save()));
    expectSameBooks(dumpBooks(false), afterPurchase, "unchanged edit");

    // A larger quantity: valued at its own price again.
    ASSERT_TRUE(isDone(bill.beginEdit()));
    setLineValue(bill, 0, QStringLiteral("Quantity"), 12);
    ASSERT_TRUE(isDone(bill.save()));
    Stock s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, 2);
    EXPECT_DOUBLE_EQ(s.costPrice, 4);
    EXPECT_NEAR(s.costSum, 8, 1e-9);
    EXPECT_EQ(revaluationRows(), 1);
    expectBooksBalance("edited");

    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(bill.remove()));
    // The price memories keep the purchase; stock and ledger are as before it, and so is the
    // cost price of the negative stock.
    expectSameBooks(stockAndLedger(), before, "deleted");
    EXPECT_NE(priceBefore, 4);
    EXPECT_DOUBLE_EQ(g1().costPrice, priceBefore);
    expectBooksBalance("deleted");
}

TEST_F(NegativeStockTest, OtherMovementsInFollowTheSameRule) {
    sell(4);  // −4 worth −12
    OtherInBill in;
    ASSERT_TRUE(isDone(in.newBill()));
    in.header.storageCode = QStringLiteral("K1");
    addLine(in, QStringLiteral("G1"), 6, 9);
    ASSERT_TRUE(isDone(in.save()));
    // Goods in at the stock's average cost: the cost price of the negative stock, 3.00.
    Stock s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, 2);
    EXPECT_NEAR(s.costSum, 6, 1e-9);
    expectBooksBalance("other in");

    // A sale taken back into negative stock that turns positive.
    const QString sale = sell(5);  // −3
    buy(1, 4);                     // −2, no crossing
    deleteBill<SalesBill>(sale);
    s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, 3);
    EXPECT_GT(s.costPrice, 0);
    EXPECT_LT(s.costPrice, 5);
    expectBooksBalance("sale deleted");
}

TEST_F(NegativeStockTest, NegativeStockIsValuedAtItsCostPriceAndNothingDividesByIt) {
    // A negative stock whose value does not match its quantity (what reversals at saved costs
    // leave): a sale leaves at the cost price, not at 10 × 10 / −0.25 = −400.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), -0.25, 3, 10);
    SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 10, 5);
    ASSERT_TRUE(isDone(sale.save()));
    EXPECT_DOUBLE_EQ(sale.lines().valueAt(0, QStringLiteral("CostSum")).toDouble(), 30);
    expectBooksBalance("sale from negative stock");

    // A purchase taken back past zero is one never entered: the shortage keeps the cost price
    // it had before it, 3.00, and the later sale leaves at that price.
    const QString number = buy(12, 2);  // −10.25 + 12 = 1.75, valued at 2 a unit
    sell(1.5);                          // 0.25 left
    EXPECT_DOUBLE_EQ(g1().costPrice, 2);
    deleteBill<PurchaseBill>(number);
    const Stock s = g1();
    EXPECT_DOUBLE_EQ(s.quantity, -11.75);
    EXPECT_DOUBLE_EQ(s.costPrice, 3);
    EXPECT_DOUBLE_EQ(s.costSum, -35.25);
    expectBooksBalance("purchase deleted");
    expectCostsBounded("purchase deleted", 100);
}

TEST_F(NegativeStockTest, AStockTakenBackBelowNothingKeepsItsCostPrice) {
    // 2 worth 2.00; a purchase of two lines of 1 at 10.00 makes 4 worth 22.00 at 5.50, and a
    // sale of 2.5 leaves 1.5 worth 8.25. Taking the purchase back is the purchase never entered:
    // the sale takes the 2 worth 2.00 and 0.5 beyond them at the cost price 1.00, so the
    // shortage keeps the cost price it had (not 5.50, nor -11.75 / -0.5 of the value the sale
    // once took) and is worth -0.5 at it, and goods coming back into it are worth something.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 2, 1, 2);
    const QString purchase = buy({{1, 10}, {1, 10}});
    sell(2.5);
    const Stock s = g1();
    ASSERT_DOUBLE_EQ(s.costSum, 8.25);
    ASSERT_DOUBLE_EQ(s.costPrice, 5.5);
    deleteBill<PurchaseBill>(purchase);
    expectG1(-0.5, -0.5, 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select OutCostSum from GsInOutDlt where OpType = "
                                           "'销售出仓'")),
                     2.5);

    // A sales return of 1 comes back at that cost price: 0.5 in hand worth 0.50.
    giveBack(1, 5);
    expectG1(0.5, 0.5, 1);
    expectBooksExact("returned");
}

TEST_F(NegativeStockTest, RandomRunsAroundZeroStayBounded) {
    std::mt19937 rng(20261212);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QStringList purchases;
    for (int step = 0; step < 150; ++step) {
        const std::string what = "step " + std::to_string(step);
        const double quantity = 9 + pick(9) * 0.25;
        const int action = pick(5);
        if (action < 2) {
            sell(quantity);
        } else if (action < 4 || purchases.isEmpty()) {
            purchases << buy(quantity, 2 + pick(9) * 0.25);
        } else {
            PurchaseBill bill;
            ASSERT_TRUE(isDone(bill.showBill(purchases[pick(purchases.size())])));
            ASSERT_TRUE(isDone(bill.beginEdit()));
            setLineValue(bill, 0, QStringLiteral("Quantity"), quantity);
            ASSERT_TRUE(isDone(bill.save())) << what;
        }
        expectBooksBalance(what);
        expectCostsBounded(what, 1000);
        const Stock s = g1();
        if (s.quantity > 0.001) {
            // Positive stock is worth what some purchase paid a unit, or the opening price.
            EXPECT_GE(s.costPrice, 2) << what;
            EXPECT_LE(s.costPrice, 4) << what;
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(revaluationRows(), 0);
}

TEST_F(NegativeStockTest, DeletingOrEditingTheBillThatEmptiedTheStockPutsTheBooksBack) {
    // Each kind whose delete brings goods back into the stock it had emptied. A delete gives
    // back every table as it was before the bill (price memories apart); an edit to half the
    // quantity gives what deleting the bill and adding the edited one gives.
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<StockBill>()> make;
        std::function<void(StockBill&)> header;
        double quantity, price, value, linePrice;
    };
    auto storage = [](StockBill& b) {
        const QString k1 = QStringLiteral("K1"), k1Name = QStringLiteral("一号库");
        if (auto* t = dynamic_cast<TransferBill*>(&b)) {
            t->header.outStorageCode = k1;
            t->header.outStorageName = k1Name;
            t->header.inStorageCode = QStringLiteral("K2");
            t->header.inStorageName = QStringLiteral("二号库");
        } else if (auto* r = dynamic_cast<ReturnBill*>(&b)) {
            r->header.partnerCode = QStringLiteral("S1");
            r->header.partnerName = QStringLiteral("华东五金");
            r->header.storageCode = k1;
            r->header.storageName = k1Name;
            r->header.account = QStringLiteral("现金");
        } else if (auto* o = dynamic_cast<OtherStockBill*>(&b)) {
            o->header.storageCode = k1;
            o->header.storageName = k1Name;
        } else if (auto* x = dynamic_cast<SalesBill*>(&b)) {
            x->header.partnerCode = QStringLiteral("C1");
            x->header.partnerName = QStringLiteral("利民商店");
            x->header.storageCode = k1;
            x->header.storageName = k1Name;
        }
    };
    const Kind kinds[] = {
        // 10 worth 20.00, all returned at 3.00.
        {"purchase return", [] { return std::make_unique<PurchaseReturnBill>(); }, storage, 10, 2,
         20, 3},
        // A stock worth nothing keeps its cost price of 0.
        {"purchase return of a stock worth nothing",
         [] { return std::make_unique<PurchaseReturnBill>(); }, storage, 10, 0, 0, 3},
        // 2 worth 6.67 at a cost price of 3.33: what leaves at the average or at the cost price.
        {"sale", [] { return std::make_unique<SalesBill>(); }, storage, 2, 3.33, 6.67, 5},
        {"transfer", [] { return std::make_unique<TransferBill>(); }, storage, 2, 3.33, 6.67, 3.33},
        {"other goods out", [] { return std::make_unique<OtherOutBill>(); }, storage, 2, 3.33, 6.67,
         1},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), k.quantity, k.price, k.value);
        auto add = [&](double quantity) {
            std::unique_ptr<StockBill> b = k.make();
            EXPECT_TRUE(isDone(b->newBill()));
            k.header(*b);
            addLine(*b, QStringLiteral("G1"), quantity, k.linePrice);
            EXPECT_TRUE(isDone(b->save()));
            return b->billNo();
        };
        auto remove = [&](const QString& number) {
            std::unique_ptr<StockBill> b = k.make();
            ASSERT_TRUE(isDone(b->showBill(number)));
            m_messages.answer(ui::okText());
            ASSERT_TRUE(isDone(b->remove()));
        };
        // The edited bill keeps its place in its date, the one added after the delete takes the
        // next; alone in their date they stand the same, so the place's number is left out.
        auto books = [] {
            Books b = dumpEveryTable({QStringLiteral("Goods.LastInPrice"),
                                      QStringLiteral("Goods.LastSalePrice"),
                                      QStringLiteral("GsInOutDlt.Seq")});
            b.remove(QStringLiteral("SupplierPrice"));
            b.remove(QStringLiteral("ClientPrice"));
            return b;
        };
        const auto before = books();

        const QString number = add(k.quantity);
        Stock s = g1();
        EXPECT_EQ(s.quantity, 0);
        EXPECT_EQ(s.costSum, 0);
        // Deleted, then the half added, all rolled back after.
        QMap<QString, QStringList> apart;
        {
            db::Transaction tx(conn());
            remove(number);
            expectSameBooks(books(), before, "deleted");
            s = g1();
            EXPECT_EQ(s.quantity, k.quantity);
            EXPECT_EQ(s.costSum, k.value);
            EXPECT_EQ(s.costPrice, k.price);
            add(k.quantity / 2);
            apart = books();
            tx.rollback();
        }
        // Edited to half instead.
        std::unique_ptr<StockBill> b = k.make();
        ASSERT_TRUE(isDone(b->showBill(number)));
        ASSERT_TRUE(isDone(b->beginEdit()));
        setLineValue(*b, 0, QStringLiteral("Quantity"), k.quantity / 2);
        ASSERT_TRUE(isDone(b->save()));
        expectSameBooks(books(), apart, "edited");
        expectBooksExact(k.name);
    }
    // The figures of the return: 10 worth 20.00 returned at 3.00 leave 0 / 0 and 成本调价 +10;
    // edited to 5 it leaves 5 worth 5.00 and no revaluation.
    TearDown();
    SetUp();
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    PurchaseReturnBill r;
    ASSERT_TRUE(r.newBill());
    r.header.partnerCode = QStringLiteral("S1");
    r.header.storageCode = QStringLiteral("K1");
    r.header.account = QStringLiteral("现金");
    addLine(r, QStringLiteral("G1"), 10, 3);
    ASSERT_TRUE(isDone(r.save()));
    EXPECT_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where OpType = ?"),
                     {TQMExportStock::revaluationText()}),
              10);
    ASSERT_TRUE(isDone(r.beginEdit()));
    setLineValue(r, 0, QStringLiteral("Quantity"), 5);
    ASSERT_TRUE(isDone(r.save()));
    const Stock s = g1();
    EXPECT_EQ(s.quantity, 5);
    EXPECT_EQ(s.costSum, 5);
    EXPECT_EQ(s.costPrice, 1);
    EXPECT_EQ(revaluationRows(), 0);
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(r.remove()));
    EXPECT_EQ(g1().costSum, 20);
    EXPECT_EQ(revaluationRows(), 0);
}

TEST_F(NegativeStockTest, AMovementThatEmptiesTheStockLeavesNoValue) {
    // 3 units worth 10, cost price 3.33: what leaves at a price of its own leaves the rest of the
    // value behind, which becomes a revaluation row of the line that emptied the stock; a
    // transfer takes the stock's value / quantity, all of it.
    struct Case {
        const char* name;
        std::function<QString()> empty;
        double left;  // what the stock would have kept
    };
    const Case cases[] = {
        {"transfer at the cost price",
         [] {
             TransferBill t;
             EXPECT_TRUE(isDone(t.newBill()));
             t.header.outStorageCode = QStringLiteral("K1");
             t.header.inStorageCode = QStringLiteral("K2");
             addLine(t, QStringLiteral("G1"), 3, 3.33);
             EXPECT_TRUE(isDone(t.save()));
             return t.billNo();
         },
         0},
        {"purchase return at its own price",
         [] {
             PurchaseReturnBill r;
             EXPECT_TRUE(isDone(r.newBill()));
             r.header.partnerCode = QStringLiteral("S1");
             r.header.storageCode = QStringLiteral("K1");
             r.header.account = QStringLiteral("现金");
             addLine(r, QStringLiteral("G1"), 3, 12);
             EXPECT_TRUE(isDone(r.save()));
             return r.billNo();
         },
         -26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 3.33, 10);
        const QString bill = c.empty();
        const Stock s = g1();
        EXPECT_EQ(s.quantity, 0);
        EXPECT_EQ(s.costSum, 0);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ? "
                                               "and OpType = ? and StorageNo = 'K1'"),
                                {bill, TQMExportStock::revaluationText()}),
                         -c.left);
        expectBooksExact(c.name);
    }
}

TEST_F(NegativeStockTest, EditingACrossingPurchaseIsDeletingItAndEnteringTheEditedOne) {
    // Sales of 10 and 5 out of nothing (−15 at the reference purchase price 3.00); a purchase of
    // 20 @ 4.00 crosses zero (5 worth 20.00, 成本调价 −15.00); the sale of 5 deleted: the books
    // as if it had never been, 10 worth 40.00 at the purchase's 4.00. Edited to 15, the purchase
    // gives what deleting it (−10 short, worth −30.00 at 3.00) and entering 15 @ 4.00 gives: 5
    // worth 20.00 at 4.00, 成本调价 −10.00 in all (one row of the edited purchase).
    sell(10);
    const QString five = sell(5);
    const QString purchase = buy(20, 4);
    expectG1(5, 20, 4);
    deleteBill<SalesBill>(five);
    expectG1(10, 40, 4);
    const auto unchanged = dumpEveryTable();
    PurchaseBill bill;
    ASSERT_TRUE(isDone(bill.showBill(purchase)));
    ASSERT_TRUE(isDone(bill.beginEdit()));
    ASSERT_TRUE(isDone(bill.save()));
    expectSameBooks(dumpEveryTable(), unchanged, "saved again unchanged");

    QMap<QString, QStringList> apart;
    double apartRevalued = 0;
    {
        db::Transaction tx(conn());
        deleteBill<PurchaseBill>(purchase);
        expectG1(-10, -30, 3);
        buy(15, 4);
        apart = dumpBooksToRestore();
        apartRevalued = number(QStringLiteral("select sum(InCostSum) from GsInOutDlt where "
                                              "OpType = ?"),
                               {TQMExportStock::revaluationText()});
        tx.rollback();
    }
    EXPECT_DOUBLE_EQ(apartRevalued, -10);
    ASSERT_TRUE(isDone(bill.showBill(purchase)));
    ASSERT_TRUE(isDone(bill.beginEdit()));
    setLineValue(bill, 0, QStringLiteral("Quantity"), 15);
    ASSERT_TRUE(isDone(bill.save()));
    expectG1(5, 20, 4);
    EXPECT_EQ(revaluationRows(), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where OpType = ?"),
                            {TQMExportStock::revaluationText()}),
                     -10);
    // The same books but for the bill's number and how the value rows are split.
    auto withoutNumbers = [](QMap<QString, QStringList> books) {
        books.remove(QStringLiteral("GsInOutDlt"));
        for (QStringList& rows : books)
            for (QString& row : rows)
                row.replace(QRegularExpression(QStringLiteral("JH2601050\\d\\d")),
                            QStringLiteral("JH"));
        for (QStringList& rows : books)
            rows.sort();
        return books;
    };
    expectSameBooks(withoutNumbers(dumpBooksToRestore()), withoutNumbers(apart), "edited");
    expectBooksExact("edited");
}

}  // namespace
