/*
 * Tests of the transfer bill, which moves goods from an out storage to an in storage and writes a
 * GoodsMove header, DetailGsM lines and a pair of GsInOutDlt ledger rows per line. Each test sets
 * opening stock, builds a bill through the fixture's start and line helpers, saves, edits, shows
 * or removes it, and then checks GoodsStock, the detail and ledger rows, or the refusal text.
 * Refusal cases go through refusedUnchanged or expectSaveRefused, which compare the books before
 * and after so that a refused save must write nothing. Some tests call TearDown and SetUp inside a
 * loop so that each case starts from a fresh fixture.
 */
#include "BillHelpers.h"
#include "stock/TransferBill.h"

#include <functional>

namespace {

using namespace stock;

class TransferBillTest : public StockFixture {
protected:
    // Starts a new bill and fills both storages, K1 to K1 by default; the name lambda gives 一号库
    // for K1 and 二号库 for any other code, including K3 and K9.
    static void start(TransferBill& bill, const QString& from = QStringLiteral("K1"),
                      const QString& to = QStringLiteral("K2")) {
        // An ASSERT inside a void helper returns from the helper only, so a failed newBill lets
        // the calling test carry on.
        ASSERT_TRUE(bill.newBill());
        auto name = [](const QString& code) {
            return code == QStringLiteral("K1") ? QStringLiteral("一号库")
                                                : QStringLiteral("二号库");
        };
        bill.header.outStorageCode = from;
        bill.header.outStorageName = name(from);
        bill.header.inStorageCode = to;
        bill.header.inStorageName = name(to);
    }
    // A line as the window enters it, its price left at the default unless one is typed.
    static void addAtDefault(TransferBill& bill, const QString& goods, double quantity,
                             const QVariant& price = {}) {
        // Goods go in before the quantity because putGoods fills the line's default price; setting
        // a price afterwards overrides that default, and recomputeLine must run before post for
        // Sums to follow.
        bill.lines().append();
        bill.putGoods(goods);
        bill.lines().setValue(QStringLiteral("Quantity"), quantity);
        if (!price.isNull())
            bill.lines().setValue(QStringLiteral("Price"), price);
        bill.recomputeLine();
        bill.lines().post();
    }
    // One GsInOutDlt row's figures, read without regard to whether it is an in or an out row.
    struct Ledger {
        double qty, price, cost, sum;
        QString brief;
    };
    // Adding the In and Out columns gives the row's figure whichever side holds it; only the first
    // row of the op type is read, and a missing row gives zeros and an empty brief.
    static Ledger ledger(const QString& opType) {
        QSqlQuery q = conn().exec(
            QStringLiteral("select InQty + OutQty, InPrice + OutPrice, InCostSum + OutCostSum, "
                           "InSum + OutSum, Brief from GsInOutDlt where OpType = ?"),
            {opType});
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                q.value(3).toDouble(), q.value(4).toString()};
    }
};

TEST_F(TransferBillTest, GoodsLeaveAtCostPriceAndEnterAtTheLineAmount) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 30, 2.5, 75);
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K2"), 10, 3, 30);
    TransferBill bill;
    start(bill);
    bill.header.clerkCode = QStringLiteral("E1");
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    // The default price is the out storage's cost price: 75 / 30 = 2.5.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 2.5);
    bill.lines().setValue(QStringLiteral("Quantity"), 10.0);
    bill.lines().setValue(QStringLiteral("Price"), 2.8);
    bill.recomputeLine();
    bill.lines().post();
    ASSERT_TRUE(isDone(bill.save()));
    // The bill number checks the bill was given the first number of its series.
    EXPECT_EQ(bill.billNo(), QStringLiteral("DB260105001"));

    const Stock out = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    // The out side leaves at cost price, not at the 2.8 typed: 30 - 10 = 20 left, worth 75 - 25 =
    // 50.
    EXPECT_DOUBLE_EQ(out.quantity, 20);
    EXPECT_DOUBLE_EQ(out.costPrice, 2.5);
    EXPECT_DOUBLE_EQ(out.costSum, 50);
    const Stock in = stock(QStringLiteral("G1"), QStringLiteral("K2"));
    // The in side takes the line amount: 10 + 10 = 20 units worth 30 + 28 = 58, so its cost price
    // is 58 / 20 = 2.9.
    EXPECT_DOUBLE_EQ(in.quantity, 20);
    EXPECT_DOUBLE_EQ(in.costPrice, 2.9);
    EXPECT_DOUBLE_EQ(in.costSum, 58);
    QSqlQuery d = conn().exec(QStringLiteral(
        "select StorageNo1, StorageNo2, Sums, CostPrice, CostSum, ItemIndex from DetailGsM"));
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toString(), QStringLiteral("K1"));
    EXPECT_EQ(d.value(1).toString(), QStringLiteral("K2"));
    // Sums is 10 × 2.8 = 28 while CostSum is 10 × 2.5 = 25; the detail row keeps both.
    EXPECT_DOUBLE_EQ(d.value(2).toDouble(), 28);
    EXPECT_DOUBLE_EQ(d.value(3).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(d.value(4).toDouble(), 25);
    EXPECT_EQ(d.value(5).toInt(), 1);
    const Ledger o = ledger(QStringLiteral("调拨出仓"));
    EXPECT_DOUBLE_EQ(o.qty, 10);
    EXPECT_DOUBLE_EQ(o.price, 2.5);
    EXPECT_DOUBLE_EQ(o.cost, 25);
    EXPECT_DOUBLE_EQ(o.sum, 28);
    EXPECT_EQ(o.brief, QStringLiteral("出库【螺丝】 仓库:一号库"));
    const Ledger i = ledger(QStringLiteral("调拨入仓"));
    EXPECT_DOUBLE_EQ(i.qty, 10);
    EXPECT_DOUBLE_EQ(i.price, 2.9);
    // The in row's cost is the line amount, 28, not the out cost of 25.
    EXPECT_DOUBLE_EQ(i.cost, 28);
    EXPECT_DOUBLE_EQ(i.sum, 28);
    EXPECT_EQ(i.brief, QStringLiteral("入库【螺丝】 仓库:二号库"));
    EXPECT_EQ(scalar(QStringLiteral("select Clerk from GoodsMove")).toString(),
              QStringLiteral("E1"));
    expectBooksBalance("saved");

    TransferBill shown;
    ASSERT_TRUE(shown.showBill(bill.billNo()));
    EXPECT_EQ(shown.header.outStorageCode, QStringLiteral("K1"));
    EXPECT_EQ(shown.header.inStorageName, QStringLiteral("二号库"));

    // Deleting restores both storages and removes both ledger rows.
    m_messages.answer(ui::okText());
    // After removal both storages hold their opening figures again, K2's cost price being back at
    // 30 / 10 = 3.
    ASSERT_TRUE(isDone(shown.remove()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 75);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 30);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 30);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costPrice, 3);
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);
}

TEST_F(TransferBillTest, DefaultPriceAndNegativeStockWithoutAnOutRow) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 2.345, 7.04);
    TransferBill bill;
    start(bill);
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    // The default price is the cost price 7.04 / 3 rounded to two decimals; the line's CostPrice
    // stays 0 until the bill is saved.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 2.34);  // R(cost price)
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("CostPrice")), 0);
    // The trial line is discarded, and start is called again on the same bill to begin another
    // one.
    bill.lines().cancel();

    // Out of a storage without a stock row: the goods leave at their reference purchase price,
    // 1.20, whatever the line says; the price typed brings its amount into the other storage.
    Login().IfExcess = true;
    // IfExcess lets a storage go below zero; K2 has no G2 row, so the out side is valued at G2's
    // reference price.
    start(bill, QStringLiteral("K2"), QStringLiteral("K1"));
    addLine(bill, QStringLiteral("G2"), 4, 1.5);
    ASSERT_TRUE(isDone(bill.save()));
    const Stock out = stock(QStringLiteral("G2"), QStringLiteral("K2"));
    // -4 units at 1.2 give -4.8 in K2, while K1 receives 4 × 1.5 = 6 from the typed price.
    EXPECT_DOUBLE_EQ(out.quantity, -4);
    EXPECT_DOUBLE_EQ(out.costPrice, 1.2);
    EXPECT_DOUBLE_EQ(out.costSum, -4.8);
    const Stock in = stock(QStringLiteral("G2"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(in.quantity, 4);
    EXPECT_DOUBLE_EQ(in.costSum, 6);
    expectBooksBalance("negative");
}

TEST_F(TransferBillTest, OneStorageOnBothSidesIsRefused) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TransferBill bill;
    start(bill, QStringLiteral("K1"), QStringLiteral("K1"));
    addLine(bill, QStringLiteral("G1"), 4, 3);
    expectSaveRefused(booksWithIds, bill, QStringLiteral("调出仓和调入仓不能相同!"),
                      "same storage");
}

TEST_F(TransferBillTest, UnknownStorageOrGoodsIsRefused) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    struct Case {
        const char* name;
        QString to, goods, message;
    };
    const Case cases[] = {
        {"storage", QStringLiteral("K9"), QStringLiteral("G1"),
         QStringLiteral("仓库 K9 不存在,请重新输入!")},
        {"goods", QStringLiteral("K2"), QStringLiteral("GX"),
         QStringLiteral("商品 GX 不存在,请重新输入!")},
    };
    // K9 only sets the in storage; GX is written straight into GoodsId after the line is added
    // with G1, so putGoods never looks it up and only the save can refuse it.
    for (const Case& c : cases) {
        TransferBill bill;
        start(bill, QStringLiteral("K1"), c.to);
        addLine(bill, QStringLiteral("G1"), 1, 2);
        bill.lines().edit();
        bill.lines().setValue(QStringLiteral("GoodsId"), c.goods);
        bill.lines().post();
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return bill.save(); }, c.name)),
                  c.message)
            << c.name;
    }
}

// An edit may turn a transfer round or change a storage: every storage the stored lines or the
// new lines touch must stay at or above zero once the edit is done.
TEST_F(TransferBillTest, EditThatTurnsOrMovesTheTransferKeepsEveryStorageCovered) {
    // K3 is added once, before the loop; the per-case deletes leave the Storage table alone.
    conn().exec(QStringLiteral("insert into Storage (Id, Name) values ('K3', '三号库')"));
    struct Case {
        const char* name;
        QString from, to;
        QString message;  // empty: saved
    };
    // Turned round, K2 must give back the 10 it received and send 10 more: it needs 20 and holds
    // 6, 14 short; sent to K3 instead, K2 gives back 10 from 6, 4 short; sent from K3, which holds
    // 0, 10 short.
    const Case cases[] = {
        // Stored K1 -> K2 of 10; K2 holds those 10. Turned round, K2 would give 20.
        {"turned round", QStringLiteral("K2"), QStringLiteral("K1"),
         QStringLiteral("G1 库存数量不足!\n库存为:6,少了14")},
        // The in storage changes: K2 gives back the 10 it no longer holds in full.
        {"other in storage", QStringLiteral("K1"), QStringLiteral("K3"),
         QStringLiteral("G1 库存数量不足!\n库存为:6,少了4")},
        {"other out storage", QStringLiteral("K3"), QStringLiteral("K2"),
         QStringLiteral("G1 库存数量不足!\n库存为:0,少了10")},
        {"same storages", QStringLiteral("K1"), QStringLiteral("K2"), QString()},
    };
    // Each case empties the stock, bill and ledger tables and rebuilds the same state: K1 → K2 of
    // 10 saved, then 4 sold from K2, leaving K1 at 0 and K2 at 6.
    for (const Case& c : cases) {
        for (const char* table :
             {"GoodsStock", "GoodsMove", "DetailGsM", "GsInOutDlt", "GoodsOut", "DetailGsO"})
            conn().exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
        TransferBill bill;
        start(bill);
        addLine(bill, QStringLiteral("G1"), 10, 2);
        ASSERT_TRUE(isDone(bill.save())) << c.name;
        // Four of the ten have gone on from K2, sold after the transfer.
        SalesBill sale;
        startSale(sale, QStringLiteral("K2"));
        addLine(sale, QStringLiteral("G1"), 4, 5);
        ASSERT_TRUE(isDone(sale.save())) << c.name;
        ASSERT_TRUE(bill.beginEdit()) << c.name;
        bill.header.outStorageCode = c.from;
        bill.header.inStorageCode = c.to;
        // A message left empty means the edit must save; otherwise the refusal is checked and
        // every storage must still be at or above zero.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(isDone(bill.save())) << c.name;
            continue;
        }
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return bill.save(); }, c.name)),
                  c.message)
            << c.name;
        for (const char* storage : {"K1", "K2", "K3"})
            EXPECT_GE(stock(QStringLiteral("G1"), QString::fromLatin1(storage)).quantity, 0);
    }
}

TEST_F(TransferBillTest, ValidationRefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(TransferBill&)> arrange;
        QString message;
    };
    const QList<Case> cases = {
        {"closed month",
         [](TransferBill&) {
             // A month-close row for the bill's month makes the save refuse, with a message naming
             // the month from which entry is still open.
             conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
         },
         QStringLiteral(
             "2026年1月已在另一台电脑上月结(在这张单据开始录入之后),这张单据不能再存入该月。"
             "现在未月结的月份从2026年2月起,请将录单日期改到2026年2月或以后再保存。")},
        {"no out storage", [](TransferBill& b) { b.header.outStorageCode.clear(); },
         QStringLiteral("请输入调出仓和调入仓,否则不能保存!")},
        {"no in storage", [](TransferBill& b) { b.header.inStorageCode.clear(); },
         QStringLiteral("请输入调出仓和调入仓,否则不能保存!")},
        {"no lines", [](TransferBill& b) { b.lines().clearRows(); },
         QStringLiteral("请输入业务明细数据,否则不能保存!")},
        {"zero quantity",
         [](TransferBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), 0); },
         QStringLiteral("G1数量为零,不能存盘!")},
        {"out storage without stock", [](TransferBill&) {}, QStringLiteral("G1 没有库存数量!")},
        {"out storage short",
         [](TransferBill& b) {
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             // K1 holds 3 and the line asks for 5: 2 short.
             setLineValue(b, 0, QStringLiteral("Quantity"), 5);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:3,少了2")},
        {"back from an in storage without stock",
         [](TransferBill& b) {
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             // A negative quantity sends goods back from the in storage, so K2 must hold them;
             // with no K2 row the save is refused as without stock.
             setLineValue(b, 0, QStringLiteral("Quantity"), -2);
         },
         QStringLiteral("G1 没有库存数量!")},
        {"back from an in storage short",
         [](TransferBill& b) {
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             setStock(QStringLiteral("G1"), QStringLiteral("K2"), 1, 1, 1);
             // K2 holds 1 and must give back 2: 1 short.
             setLineValue(b, 0, QStringLiteral("Quantity"), -2);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:1,少了1")},
    };
    // Each case removes the month close and every stock row first, so the default arrangement has
    // no stock at all; that is the whole of the "out storage without stock" case.
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from Monstat"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        m_messages.clear();
        TransferBill bill;
        start(bill);
        addLine(bill, QStringLiteral("G1"), 1, 2);
        c.arrange(bill);
        expectSaveRefused(booksWithIds, bill, c.message, c.name);
    }
}

TEST_F(TransferBillTest, EditReversesAndDeleteNeedsTheGoodsInTheInStorage) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TransferBill bill;
    start(bill);
    addLine(bill, QStringLiteral("G1"), 6, 2.5);
    // K1 goes from 10 to 4 and K2 to 6, worth 6 × 2.5 = 15.
    ASSERT_TRUE(bill.save());
    // Editing may use what the stored line took: 10 in stock once it is taken back.
    ASSERT_TRUE(bill.beginEdit());
    // Only 4 remain in K1, but the edit first takes back the stored 6, so 10 are there for the new
    // quantity.
    setLineValue(bill, 0, QStringLiteral("Quantity"), 10);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).quantity, 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 25);
    // Still two ledger rows: the edit replaces the stored rows rather than adding to them.
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 2);
    expectBooksBalance("edited");

    // Part of what came in has gone on; the transfer can no longer be taken back.
    TransferBill onward;
    start(onward, QStringLiteral("K2"), QStringLiteral("K1"));
    // K2 sends 7 of its 10 back to K1, leaving 3.
    addLine(onward, QStringLiteral("G1"), 7, 2.5);
    ASSERT_TRUE(onward.save());
    // Removing the first bill would take 10 out of K2, which holds 3: 7 short, and nothing is
    // written.
    EXPECT_EQ(refusal(refusedUnchanged(
                  booksWithIds, [&] { return bill.remove(); }, "refused delete")),
              QStringLiteral("G1 库存数量不足,不能删除!\n库存为:3,少了7"));
    m_messages.answer(ui::okText());
    ASSERT_TRUE(onward.remove());
    m_messages.answer(ui::okText());
    // With the onward transfer removed first, the first bill can be removed and K1 returns to its
    // opening 10 worth 20.
    ASSERT_TRUE(isDone(bill.remove()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 20);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).quantity, 0);
    expectBooksBalance("deleted");
}

TEST_F(TransferBillTest, FailedSaveLeavesTablesAndScreenAsTheyWere) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 10, 1, 10);
    TransferBill first;
    start(first);
    addLine(first, QStringLiteral("G1"), 3, 2);
    ASSERT_TRUE(first.save());
    // The in side of the second line fails.
    conn().execScript(QStringLiteral(
        "create trigger FailSecondLine before insert on GsInOutDlt when new.ItemIndex = 2 "
        "and new.InQty <> 0 begin select raise(abort, 'disk full'); end;"));
    // Both a new bill and an edit of the stored bill get a G2 second line; in each case the
    // refused save must leave the tables as before, and the trigger stays in place for both
    // passes.
    for (const bool editing : {false, true}) {
        TransferBill bill;
        if (editing) {
            ASSERT_TRUE(bill.showBill(first.billNo()));
            ASSERT_TRUE(bill.beginEdit());
        } else {
            start(bill);
            addLine(bill, QStringLiteral("G1"), 1, 2);
        }
        addLine(bill, QStringLiteral("G2"), 5, 1);
        m_messages.clear();
        expectSaveRefused(booksWithIds, bill, QStringLiteral("存盘失败！"),
                          editing ? "edit" : "add");
    }
}

}  // namespace

// Each case gets a fresh fixture with four price decimals and negative stock allowed, then sends
// goods out of K2, which holds none of them.
TEST_F(TransferBillTest, UnchangedResaveOutOfAnEmptyStorageChangesNothing) {
    // Out of a storage holding none, at four price decimals: the goods leave at their reference
    // price, the line's unit cost is its cost a unit (0.33 at 1.20 cost 0.40, 1.2121 a unit),
    // and saving again unchanged gives the same books.
    struct Case {
        const char* name;
        QString goods;
        double quantity;
        QVariant price;  // null: left at the default
        double costSum, costPrice;
    };
    // 0.33 × 1.20 = 0.396 gives a cost of 0.4 and 0.4 / 0.33 = 1.2121; 2.67 × 1.20 = 3.204 gives
    // 3.2 and 3.2 / 2.67 = 1.1985; G1's 9 for 3 gives 3.
    const Case cases[] = {
        {"default price", QStringLiteral("G2"), 0.33, {}, 0.4, 1.2121},
        {"price typed", QStringLiteral("G2"), 2.67, 1.5, 3.2, 1.1985},
        {"whole cents", QStringLiteral("G1"), 3, {}, 9, 3},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Login().PriceDeci = 4;
        Login().IfExcess = true;
        TransferBill bill;
        start(bill, QStringLiteral("K2"), QStringLiteral("K1"));
        addAtDefault(bill, c.goods, c.quantity, c.price);
        ASSERT_TRUE(isDone(bill.save())) << c.name;
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select CostSum from DetailGsM")).toDouble(),
                         c.costSum)
            << c.name;
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select CostPrice from DetailGsM")).toDouble(),
                         c.costPrice)
            << c.name;
        // The books after the first save are the baseline; an unchanged resave, both from the same
        // bill object and from one shown anew from the tables, must reproduce them exactly.
        const Books saved = dumpEveryTable();
        ASSERT_TRUE(bill.beginEdit()) << c.name;
        ASSERT_TRUE(isDone(bill.save())) << c.name;
        expectSameBooks(dumpEveryTable(), saved, c.name);
        TransferBill shown;
        ASSERT_TRUE(shown.showBill(bill.billNo())) << c.name;
        ASSERT_TRUE(shown.beginEdit()) << c.name;
        ASSERT_TRUE(isDone(shown.save())) << c.name;
        expectSameBooks(dumpEveryTable(), saved, std::string(c.name) + ", shown again");
    }
}

TEST_F(TransferBillTest, EmptiedPriceReturnsTheLineToItsOutCost) {
    // 5 worth 15.00 sent at the default bring 15.00; priced at 2.00 they bring 10.00; the price
    // cell emptied, the line is at the default again and brings its out cost, as first saved.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 5, 3, 15);
    TransferBill bill;
    start(bill);
    // No price is typed, so the line takes K1's cost price 15 / 5 = 3 and brings 15 into K2.
    addAtDefault(bill, QStringLiteral("G1"), 5);
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 15);
    const Books atDefault = dumpEveryTable();
    // Sets the line's price to a value or to null, then recomputes and posts, as typing in or
    // clearing the price cell would.
    auto reprice = [&](const QVariant& price) {
        bill.lines().edit();
        bill.lines().setValue(QStringLiteral("Price"), price);
        bill.recomputeLine();
        bill.lines().post();
    };

    // Changed and emptied within one edit.
    ASSERT_TRUE(bill.beginEdit());
    reprice(2.0);
    reprice(QVariant());
    // Clearing the price after 2.0 within the same edit puts the line back at the out cost: price
    // 3, amount 5 × 3 = 15.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 3);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), 15);
    ASSERT_TRUE(isDone(bill.save()));
    expectSameBooks(dumpEveryTable(), atDefault, "emptied in one edit");

    // Saved at another price, then emptied in a later edit.
    ASSERT_TRUE(bill.beginEdit());
    reprice(2.0);
    ASSERT_TRUE(isDone(bill.save()));
    // Saved at 2.0, K2 receives 5 × 2 = 10 and AtCost marks the line as not at cost.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 10);
    EXPECT_EQ(scalar(QStringLiteral("select AtCost from DetailGsM")).toInt(), 0);
    ASSERT_TRUE(bill.beginEdit());
    // Clearing the price in a later edit sets AtCost again and brings back 15, so the books match
    // the first save exactly.
    reprice(QVariant());
    ASSERT_TRUE(isDone(bill.save()));
    const Stock in = stock(QStringLiteral("G1"), QStringLiteral("K2"));
    EXPECT_DOUBLE_EQ(in.quantity, 5);
    EXPECT_DOUBLE_EQ(in.costSum, 15);
    EXPECT_EQ(scalar(QStringLiteral("select AtCost from DetailGsM")).toInt(), 1);
    expectSameBooks(dumpEveryTable(), atDefault, "emptied in a later edit");
}
