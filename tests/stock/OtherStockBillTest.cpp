/*
 * Checks other goods-in and goods-out bills, both driven through OtherStockBill. A save moves
 * stock in the bill's storage at that storage's value a unit, whatever price the line carries, and
 * writes master, detail and GsInOutDlt ledger rows. Tests seed stock with setOpeningStock or
 * setStock, fill a bill with start and addLine, save it, then read GoodsStock and the bill tables
 * back. Refusals run through refusedUnchanged, so a refused save or delete also leaves the books
 * as they were. The edit and delete cases put a purchase after the bill to show an edited bill is
 * valued at its own place in the ledger.
 */
#include "BillHelpers.h"
#include "stock/OtherStockBill.h"

#include <functional>

namespace {

using namespace stock;

class OtherStockBillTest : public StockFixture {
protected:
    // Returns the first row of the query, or an empty record when there is none.
    static QSqlRecord row(const QString& sql) {
        QSqlQuery q = conn().exec(sql);
        return q.next() ? q.record() : QSqlRecord();
    }
    static void start(OtherStockBill& bill, const QString& storage = QStringLiteral("K1")) {
        // An assertion failing here returns only from this helper, not from the test.
        ASSERT_TRUE(bill.newBill());
        bill.header.storageCode = storage;
        // The names match the fixture's storages; the ledger Brief and a reloaded header show the
        // name.
        bill.header.storageName =
            storage == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
    }
};

TEST_F(OtherStockBillTest, GoodsInComeAtTheStorageAverageWhateverTheLinePrice) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 4, 2.4, 10);
    OtherInBill bill;
    start(bill);
    EXPECT_EQ(bill.header.type, QStringLiteral("报溢"));
    bill.header.type = QStringLiteral("盘盈入库");  // typed by hand
    bill.header.clerkCode = QStringLiteral("E1");
    // The line price of 1 sets only the line's own value; the cost comes from the storage.
    addLine(bill, QStringLiteral("G1"), 10, 1);
    addLine(bill, QStringLiteral("G3"), 2, 0.9);  // no stock row: the reference purchase price
    // 2 × 0.9 = 1.8, the line value as entered.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), 1.8);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("QJ260105001"));

    const Stock g1 = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    // 4 units worth 10 average 2.5, so 10 in cost 25, giving 14 worth 35.
    EXPECT_DOUBLE_EQ(g1.quantity, 14);
    EXPECT_DOUBLE_EQ(g1.costSum, 35);
    // An average-cost movement leaves the price within a cent of the value a unit; this
    // opening's 2.40 against its 2.50 a unit follows the value.
    EXPECT_DOUBLE_EQ(g1.costPrice, 2.5);
    const Stock g3 = stock(QStringLiteral("G3"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(g3.quantity, 2);
    EXPECT_DOUBLE_EQ(g3.costPrice, 0.5);
    // 2 units at 0.5 make a cost sum of 1, not the line's 1.8.
    EXPECT_DOUBLE_EQ(g3.costSum, 1);

    const QSqlRecord m = row(QStringLiteral("select * from GoodsOtherIn"));
    EXPECT_EQ(m.value(QStringLiteral("TypeIn")).toString(), QStringLiteral("盘盈入库"));
    EXPECT_EQ(m.value(QStringLiteral("Clerk")).toString(), QStringLiteral("E1"));
    // The total adds line values, 10 + 1.8, not costs.
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("TotalSum")).toDouble(), 11.8);
    const QSqlRecord d = row(QStringLiteral("select * from DetailOtherIn where GoodsId = 'G1'"));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostSum")).toDouble(), 25);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostPrice")).toDouble(), 2.5);
    EXPECT_EQ(d.value(QStringLiteral("StorageNo")).toString(), QStringLiteral("K1"));
    const QSqlRecord l = row(QStringLiteral("select * from GsInOutDlt where GoodsId = 'G1'"));
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("其他入仓"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InQty")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InPrice")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InCostSum")).toDouble(), 25);
    // InSum is the line value of 10 × 1, while InCostSum carries the cost of 25.
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InSum")).toDouble(), 10);
    EXPECT_EQ(l.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("入库【螺丝】 仓库:一号库"));
    expectBooksBalance("saved");

    // A separate bill loaded by number shows that the header fields were stored.
    OtherInBill shown;
    ASSERT_TRUE(shown.showBill(bill.billNo()));
    EXPECT_EQ(shown.header.storageCode, QStringLiteral("K1"));
    EXPECT_EQ(shown.header.storageName, QStringLiteral("一号库"));
    EXPECT_EQ(shown.header.type, QStringLiteral("盘盈入库"));
}

TEST_F(OtherStockBillTest, GoodsInAtTheAverageKeepTheCostPriceWithinACentOfTheValueAUnit) {
    // A third of a unit worth 3.36 at 10.10 (10.08 a unit, the cent's rounding over a third):
    // 1.196 in at the average make 1.5293 worth 15.42, 10.08 a unit, not still 10.10. 3 worth
    // 10.00 at 3.33 keep 3.33 with one more in. 0.4865 worth 3.64 at 7.47 and 3.728 in make
    // 4.2145 worth 31.53, 7.4813 a unit: more than a cent above 7.47, though it rounds to 7.48.
    struct Case {
        const char* goods;
        double quantity, price, value, in, priceAfter;
    };
    const Case cases[] = {{"G1", 0.3333, 10.1, 3.36, 1.196, 10.08},
                          {"G2", 3, 3.33, 10, 1, 3.33},
                          {"G3", 0.4865, 7.47, 3.64, 3.728, 7.48}};
    for (const Case& c : cases) {
        setOpeningStock(QString::fromLatin1(c.goods), QStringLiteral("K1"), c.quantity, c.price,
                        c.value);
        OtherInBill bill;
        start(bill);
        addLine(bill, QString::fromLatin1(c.goods), c.in, 1);
        ASSERT_TRUE(isDone(bill.save()));
        const Stock s = stock(QString::fromLatin1(c.goods), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(s.costPrice, c.priceAfter) << c.goods;
        // The allowance grows with quantity: 4.2145 units allow 0.042, and 31.53 - 4.2145 × 7.48 =
        // 0.0055 stays inside it.
        EXPECT_LE(std::abs(s.costSum - s.quantity * s.costPrice), 0.01 * s.quantity) << c.goods;
    }
}

TEST_F(OtherStockBillTest, GoodsOutLeaveAtCostAndDefaultToTheStorageCostPrice) {
    // 10 units worth 25 with a stored cost price of 2.3456, so the line default and the cost taken
    // out differ.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.3456, 25);
    OtherOutBill bill;
    start(bill);
    EXPECT_EQ(bill.header.type, QStringLiteral("报损"));
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 2.3456);  // unrounded
    bill.lines().setValue(QStringLiteral("Quantity"), 4.0);
    bill.recomputeLine();
    // 4 × 2.3456 = 9.3824, kept as 9.38.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), 9.38);
    bill.lines().post();
    bill.lines().append();
    bill.putGoods(QStringLiteral("G2"));
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 1.2);  // InPrice
    // Cancelling drops the unposted G2 line, so only G1 is saved.
    bill.lines().cancel();
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("QC260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 6);
    // The out movement is valued at 25 / 10 = 2.5, so 4 units take 10 and leave 6 worth 15.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 15);
    const QSqlRecord l = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("其他出仓"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutQty")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutCostSum")).toDouble(), 10);
    // OutSum keeps the line value of 9.38; OutCostSum keeps the 10 at cost.
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutSum")).toDouble(), 9.38);
    EXPECT_EQ(l.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("出货【螺丝】仓库:一号库"));

    // Allowed negative stock: goods without a row leave at the reference purchase price.
    Login().IfExcess = true;
    OtherOutBill next;
    start(next, QStringLiteral("K2"));
    addLine(next, QStringLiteral("G1"), 5, 3);
    ASSERT_TRUE(next.save());
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K2"));
    // K2 had no G1 row, so the row is created negative: 5 units at 3 give -15.
    EXPECT_DOUBLE_EQ(s.quantity, -5);
    EXPECT_DOUBLE_EQ(s.costPrice, 3);
    EXPECT_DOUBLE_EQ(s.costSum, -15);
    expectBooksBalance("after both");
}

TEST_F(OtherStockBillTest, ValidationRefusalsWriteNothing) {
    struct Case {
        const char* name;
        bool in;
        std::function<void(OtherStockBill&)> arrange;
        QString message;
    };
    // Every case starts from a bill with one G1 line of 1 at 2 and changes one thing, so each
    // refusal comes from that single change.
    const QList<Case> cases = {
        {"before start", true, [](OtherStockBill& b) { b.header.date = QDate(2025, 12, 31); },
         QStringLiteral("录单日期小于建帐日期,请重新输入!")},
        {"no storage", false, [](OtherStockBill& b) { b.header.storageCode.clear(); },
         QStringLiteral("请输入仓库,否则不能保存!")},
        {"no lines", true, [](OtherStockBill& b) { b.lines().clearRows(); },
         QStringLiteral("请输入业务明细数据,否则不能保存!")},
        {"zero quantity", true,
         [](OtherStockBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), 0); },
         QStringLiteral("G1数量为零,不能存盘!")},
        {"in: negative beyond stock", true,
         [](OtherStockBill& b) {
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             setLineValue(b, 0, QStringLiteral("Quantity"), -5);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:3,少了2")},
        {"in: negative without stock", true,
         [](OtherStockBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), -5); },
         QStringLiteral("G1 没有库存数量!")},
        {"out: without stock", false, [](OtherStockBill&) {}, QStringLiteral("G1 没有库存数量!")},
        {"out: lines of one goods add up", false,
         [](OtherStockBill& b) {
             // Two G1 lines of 2 each need 4 against a stock of 3, although neither line alone
             // exceeds it.
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             setLineValue(b, 0, QStringLiteral("Quantity"), 2);
             addLine(b, QStringLiteral("G1"), 2, 1);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:3,少了1")},
    };
    for (const Case& c : cases) {
        // Stock is cleared and pending messages dropped, so only the stock a case sets up counts.
        conn().exec(QStringLiteral("delete from GoodsStock"));
        m_messages.clear();
        std::unique_ptr<OtherStockBill> bill;
        if (c.in)
            bill = std::make_unique<OtherInBill>();
        else
            bill = std::make_unique<OtherOutBill>();
        start(*bill);
        addLine(*bill, QStringLiteral("G1"), 1, 2);
        c.arrange(*bill);
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return bill->save(); }, c.name)),
                  c.message)
            << c.name;
        // A refused save keeps the bill in Add, so the entry can be corrected and saved again.
        EXPECT_EQ(bill->state(), bill::State::Add) << c.name;
    }
}

TEST_F(OtherStockBillTest, EditValuesTheLinesAtTheBillsPlaceAndDeletePutsTheGoodsBack) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    OtherOutBill bill;
    start(bill);
    addLine(bill, QStringLiteral("G1"), 4, 9);
    // 10 worth 20, less 4 at 2, leaves 6 worth 12. The purchase then adds 2 worth 12, giving 8
    // worth 24, an average of 3.
    ASSERT_TRUE(bill.save());
    // A purchase after it moves the average to 3; the edited bill keeps its place before the
    // purchase, so its lines leave at the 2 of that moment.
    PurchaseBill purchase;
    startPurchase(purchase);
    addLine(purchase, QStringLiteral("G1"), 2, 6);
    ASSERT_TRUE(purchase.save());
    ASSERT_TRUE(bill.beginEdit());
    setLineValue(bill, 0, QStringLiteral("Quantity"), 5);
    // The edited bill now takes out 5 + 1 = 6 units.
    addLine(bill, QStringLiteral("G1"), 1, 9);
    ASSERT_TRUE(isDone(bill.save()));
    QSqlQuery q = conn().exec(
        QStringLiteral("select CostPrice, CostSum from DetailOtherOut order by ItemIndex"));
    ASSERT_TRUE(q.next());
    // The first line leaves at 2, the average where the bill stands, so 5 units cost 10.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 10);
    // The added line: 5 units worth 10 before it; the purchase then makes 6 worth 20.
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    // 10 - 6 leaves 4 worth 8; the purchase of 2 worth 12 makes 6 worth 20.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 6);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 20);
    expectBooksBalance("edited");

    // Queues OK as the answer to the confirmation the delete asks for.
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(bill.remove()));
    // The 6 units go back at their cost of 12: 12 units worth 32.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 12);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 32);
    EXPECT_EQ(count(QStringLiteral("DetailOtherOut")), 0);
    // Only the purchase's ledger row remains.
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 1);
    expectBooksBalance("deleted");
}

TEST_F(OtherStockBillTest, DeletingGoodsInThatWereIssuedIsRefusedUnlessNegativeStockIsAllowed) {
    OtherInBill in;
    start(in);
    addLine(in, QStringLiteral("G1"), 5, 1);
    ASSERT_TRUE(in.save());
    OtherOutBill out;
    start(out);
    addLine(out, QStringLiteral("G1"), 4, 1);
    ASSERT_TRUE(out.save());

    // The out bill left 1 unit; taking the 5 back out would be short 4, so the delete is refused.
    EXPECT_EQ(refusal(refusedUnchanged(
                  booksWithIds, [&] { return in.remove(); }, "refused")),
              QStringLiteral("G1 库存数量不足,不能删除!\n库存为:1,少了4"));
    // Clearing the stock and the out ledger rows leaves the pair with no stock row at all, which
    // gives the second refusal.
    conn().exec(QStringLiteral("delete from GoodsStock"));
    conn().exec(QStringLiteral("delete from GsInOutDlt where BillNo like 'QC%'"));
    EXPECT_EQ(refusal(in.remove()), QStringLiteral("G1 没有库存数量,不能删除!!"));

    // Allowed, the delete leaves the stock as the ledger without the bill has it: here nothing.
    Login().IfExcess = true;
    m_messages.answer(ui::okText());
    // With negative stock allowed and the confirmation answered, the delete goes through and its
    // ledger row is gone.
    EXPECT_TRUE(in.remove());
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 0);
}

}  // namespace
