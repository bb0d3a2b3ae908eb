/*
 * Checks how OpeningStock records opening figures. Each saved line becomes a FirstStock entry and
 * adds its quantity and value to the GoodsStock row of its goods and storage. The FirstQty,
 * FirstPrice and FirstSum columns of that row hold the opening part, and no GsInOutDlt ledger row
 * is written. Tests seed an opening with saveBatch and stand in for later purchases by raising
 * GoodsStock directly, so replacing, editing or removing the opening can be seen to move only the
 * opening part. Refusals are checked against table dumps taken before and after, and
 * OpeningStockBatch is driven through the bill commands.
 */
#include "BillHelpers.h"
#include "stock/OpeningStock.h"
#include "stock/OpeningStockBatch.h"

namespace {

using namespace stock;

class OpeningStockTest : public StockFixture {
protected:
    // Built on the fixture's connection, so every figure it writes is read back by the fixture's
    // scalar, count and stock helpers.
    OpeningStock opening{conn()};

    // Looks up the single FirstStock entry of a goods and storage pair; edit and remove address
    // entries by this Id.
    qint64 entryId(const QString& goods, const QString& storage) {
        return scalar(QStringLiteral("select Id from FirstStock where GoodsId = ? and "
                                     "StorageNo = ?"),
                      {goods, storage})
            .toLongLong();
    }
    struct Firsts {
        double qty, price, sum;
    };
    // Returns -1 in all three fields when the pair has no GoodsStock row, so a missing row can be
    // told apart from a row whose opening part was cleared to zero.
    Firsts firsts(const QString& goods, const QString& storage) {
        QSqlQuery q = conn().exec(QStringLiteral("select FirstQty, FirstPrice, FirstSum from "
                                                 "GoodsStock where GoodsId = ? and StorageNo = ?"),
                                  {goods, storage});
        return q.next()
                   ? Firsts{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()}
                   : Firsts{-1, -1, -1};
    }
    // 4 at 2.00 as the opening, 6 bought later for 15.
    void openingAndPurchase() {
        // An assertion failing inside this void helper ends only the helper, not the calling test.
        ASSERT_TRUE(isDone(opening.saveBatch(QStringLiteral("K1"), QStringLiteral("开帐"),
                                             {{QStringLiteral("G1"), 4, 2, 8}}, false)));
        // Stands in for a purchase by raising Quantity and CostSum alone: the pair now holds 10
        // worth 23, while its opening part stays 4 worth 8 and no ledger row exists.
        conn().exec(
            QStringLiteral("update GoodsStock set Quantity = Quantity + 6, CostSum = "
                           "CostSum + 15 where GoodsId = 'G1' and StorageNo = 'K1'"));
    }
};

TEST_F(OpeningStockTest, ABatchCreatesStockRowsAndEntries) {
    // G2 has quantity and value zero, yet it still gets an entry, which is why FirstStock holds
    // two rows afterwards.
    ASSERT_TRUE(isDone(opening.saveBatch(
        QStringLiteral("K1"), QStringLiteral("开帐"),
        {{QStringLiteral("G1"), 10, 2.5, 25}, {QStringLiteral("G2"), 0, 1.2, 0}}, false)));
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 10);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    EXPECT_DOUBLE_EQ(s.costSum, 25);
    EXPECT_DOUBLE_EQ(firsts(QStringLiteral("G1"), QStringLiteral("K1")).qty, 10);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select Remark from FirstStock where GoodsId = 'G1'")),
              QStringLiteral("开帐"));
    // An opening writes stock figures and entries only, never a ledger movement.
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);
    expectBooksBalance("batch");
}

TEST_F(OpeningStockTest, OverwriteReplacesOnlyTheOpeningPart) {
    openingAndPurchase();
    // Entered again as 5 at 2.00: the purchase stays.
    ASSERT_TRUE(isDone(opening.saveBatch(QStringLiteral("K1"), QString(),
                                         {{QStringLiteral("G1"), 5, 2, 10}}, true)));
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 11);
    EXPECT_DOUBLE_EQ(s.costSum, 25);
    // 25 / 11 = 2.2727…, which the stored cost price keeps as 2.27.
    EXPECT_DOUBLE_EQ(s.costPrice, 2.27);
    EXPECT_DOUBLE_EQ(firsts(QStringLiteral("G1"), QStringLiteral("K1")).sum, 10);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 1);
    // The overwrite passed an empty remark, and the entry still has the earlier one.
    EXPECT_EQ(scalar(QStringLiteral("select Remark from FirstStock")), QStringLiteral("开帐"));
}

TEST_F(OpeningStockTest, AGoodsItemTwiceInABatchKeepsTheLaterLineOnOverwriteElseTheFirst) {
    const struct {
        const char* storage;
        bool overwrite;
        double quantity, price, sums;
        QStringList skipped;
    } cases[] = {{"K1", true, 3, 1.5, 4.5, {}}, {"K2", false, 2, 1, 2, {QStringLiteral("g2")}}};
    for (const auto& c : cases) {
        const QString storage = QString::fromLatin1(c.storage);
        QStringList skipped;
        ASSERT_TRUE(isDone(opening.saveBatch(
            storage, {}, {{QStringLiteral("G2"), 2, 1, 2}, {QStringLiteral("g2"), 3, 1.5, 4.5}},
            c.overwrite, &skipped)))
            << c.storage;
        EXPECT_EQ(skipped, c.skipped) << c.storage;
        const Stock s = stock(QStringLiteral("G2"), storage);
        EXPECT_DOUBLE_EQ(s.quantity, c.quantity) << c.storage;
        EXPECT_DOUBLE_EQ(s.costSum, c.sums) << c.storage;
        EXPECT_DOUBLE_EQ(firsts(QStringLiteral("G2"), storage).price, c.price) << c.storage;
        // Exactly one entry per storage shows the two lines were merged rather than both saved.
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("select count(*) from FirstStock where StorageNo = ?"),
                   {storage}),
            1)
            << c.storage;
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("select Sums from FirstStock where StorageNo = ?"), {storage}),
            c.sums)
            << c.storage;
    }
    expectBooksBalance("twice in a batch");
}

TEST_F(OpeningStockTest, WithoutOverwriteLinesMeetingAnEntryAreLeftOutAndTheRestSaved) {
    openingAndPurchase();
    const Stock g1 = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    QStringList skipped;
    // g1 meets the existing G1 entry despite the case difference, so without overwrite it is
    // skipped. G2 in the same batch is still saved.
    ASSERT_TRUE(isDone(opening.saveBatch(
        QStringLiteral("K1"), QStringLiteral("补录"),
        {{QStringLiteral("G2"), 3, 1.5, 4.5}, {QStringLiteral("g1"), 9, 9, 81}}, false, &skipped)));
    EXPECT_EQ(skipped, QStringList{QStringLiteral("g1")});
    const Stock after = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(after.quantity, g1.quantity);
    EXPECT_DOUBLE_EQ(after.costSum, g1.costSum);
    // The opening part is still the first 4, not the 9 of the skipped line.
    EXPECT_DOUBLE_EQ(firsts(QStringLiteral("G1"), QStringLiteral("K1")).qty, 4);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 3);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 2);
}

TEST_F(OpeningStockTest, EditAndDeleteFollowTheRules) {
    openingAndPurchase();
    const qint64 id = entryId(QStringLiteral("G1"), QStringLiteral("K1"));
    // Raising the opening from 4 to 5 moves the stock from 10 to 11; the simulated purchase of 6
    // is untouched.
    ASSERT_TRUE(isDone(opening.edit(id, 5, 2, 10, QStringLiteral("改"))));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 11);
    EXPECT_EQ(scalar(QStringLiteral("select Remark from FirstStock")), QStringLiteral("改"));
    // Back to 4 worth 8, so the removal below takes away exactly the first opening.
    ASSERT_TRUE(isDone(opening.edit(id, 4, 2, 8, QString())));
    // Deleting leaves what was bought: 6 for 15.
    ASSERT_TRUE(isDone(opening.remove(id)));
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 6);
    EXPECT_DOUBLE_EQ(s.costSum, 15);
    // 15 / 6 = 2.5: the cost price is worked out again from what remains.
    EXPECT_DOUBLE_EQ(s.costPrice, 2.5);
    const Firsts f = firsts(QStringLiteral("G1"), QStringLiteral("K1"));
    // A sum of zero shows the GoodsStock row is kept with its opening columns cleared; a missing
    // row would give -3.
    EXPECT_DOUBLE_EQ(f.qty + f.price + f.sum, 0);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 0);

    // An entry whose pair has no stock row only goes itself.
    conn().exec(
        QStringLiteral("insert into FirstStock (GoodsId, StorageNo, Quantity) values "
                       "('G2', 'K2', 3)"));
    ASSERT_TRUE(isDone(opening.remove(entryId(QStringLiteral("G2"), QStringLiteral("K2")))));
    EXPECT_FALSE(stock(QStringLiteral("G2"), QStringLiteral("K2")).found);
}

TEST_F(OpeningStockTest, BadInputIsRefusedAndWritesNothing) {
    openingAndPurchase();
    // Sold down to 1: an opening of 0 would leave -3.
    conn().exec(QStringLiteral("update GoodsStock set Quantity = 1, CostSum = 2"));
    // Infinity stands for a value no figure can hold.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<Outcome()> run;
        QString message;
    };
    const Case cases[] = {
        {"no storage",
         [&] {
             return opening.saveBatch({}, {}, {{QStringLiteral("G2"), 1, 1, 1}}, false);
         },
         QStringLiteral("请输入仓库,否则不能保存!")},
        {"no lines", [&] { return opening.saveBatch(QStringLiteral("K1"), {}, {}, false); },
         QStringLiteral("请输入业务明细数据,否则不能保存!")},
        {"unknown storage",
         [&] {
             return opening.saveBatch(QStringLiteral("K9"), {}, {{QStringLiteral("G2"), 1, 1, 1}},
                                      false);
         },
         QStringLiteral("仓库 K9 不存在,请重新输入!")},
        {"unknown goods",
         [&] {
             return opening.saveBatch(QStringLiteral("K1"), {}, {{QStringLiteral("GX"), 1, 1, 1}},
                                      false);
         },
         QStringLiteral("商品 GX 不存在,请重新输入!")},
        {"not a number",
         [&] {
             // K2 has no entry for G2, so only the value check can refuse this line.
             return opening.saveBatch(QStringLiteral("K2"), {}, {{QStringLiteral("G2"), inf, 1, 1}},
                                      false);
         },
         QStringLiteral("数值无效或超出范围(最大 99,999,999,999),不能保存!")},
        {"below zero",
         [&] {
             // Editing the opening from 4 to 0 takes the stock of 1 to 1 - 4 + 0 = -3, hence
             // "stock 1, short 3".
             return opening.edit(entryId(QStringLiteral("G1"), QStringLiteral("K1")), 0, 2, 0, {});
         },
         QStringLiteral("G1 库存数量不足!\n库存为:1,少了3")},
    };
    for (const Case& c : cases) {
        // A fresh snapshot per case, because each case must leave FirstStock exactly as it found
        // it.
        const QStringList entries = dumpTable(QStringLiteral("FirstStock"), true);
        EXPECT_EQ(refusal(refusedUnchanged(booksWithIds, c.run, c.name)), c.message) << c.name;
        EXPECT_EQ(dumpTable(QStringLiteral("FirstStock"), true), entries) << c.name;
    }
}

TEST_F(OpeningStockTest, AClosedMonthLocksTheFiguresEntered) {
    openingAndPurchase();
    // G2 has a row in January, G3 none: an opening stands before every bill, so once January is
    // closed neither takes one, as no bill of January is saved.
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G2"), 3, 1);
    ASSERT_TRUE(isDone(bill.save()));
    // A Monstat row marks the month as closed, which is what locked() reports.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    EXPECT_TRUE(opening.locked());
    const qint64 id = entryId(QStringLiteral("G1"), QStringLiteral("K1"));
    const QString locked = QStringLiteral("2026年1月已经月结,期初库存不能修改!");
    const auto before = dumpBooks(true);
    // Both edit and remove of an existing entry are refused with the closed-month message.
    EXPECT_EQ(refusal(opening.edit(id, 1, 1, 1, {})), locked);
    EXPECT_EQ(refusal(opening.remove(id)), locked);
    struct Case {
        const char* name;
        QString goods, storage;
        bool overwrite;
    };
    const Case cases[] = {
        {"a pair with a figure", QStringLiteral("G1"), QStringLiteral("K1"), true},
        {"a pair with rows in the closed month", QStringLiteral("G2"), QStringLiteral("K1"), false},
        {"a pair without rows", QStringLiteral("G3"), QStringLiteral("K2"), false},
    };
    for (const Case& c : cases) {
        // Every pair is refused: one with an opening figure even under overwrite, one with a bill
        // row in the closed month, and one with no rows at all.
        const bill::Outcome o = opening.saveBatch(c.storage, {}, {{c.goods, 2, 1, 2}}, c.overwrite);
        EXPECT_EQ(o.kind, bill::Outcome::Kind::Refused) << c.name;
        EXPECT_EQ(refusal(o), locked) << c.name;
    }
    // Nothing in the books changed across all the refused calls.
    expectSameBooks(dumpBooks(true), before, "locked");
}

TEST_F(OpeningStockTest, TheListFilterBindsItsValues) {
    ASSERT_TRUE(isDone(opening.saveBatch(
        QStringLiteral("K1"), {},
        {{QStringLiteral("G1"), 1, 1, 1}, {QStringLiteral("G2"), 1, 1, 1}}, false)));
    // Only G2 gets this sort code, so a sort-code filter can tell the two entries apart.
    conn().exec(QStringLiteral("update Goods set SortCode = '0101' where Id = 'G2'"));
    struct Case {
        db::Condition condition;
        int rows;
    };
    // Empty arguments add no restriction. The third case passes text full of quotes; because the
    // condition binds it as a value instead of splicing it into SQL, it matches no row instead of
    // every row.
    const Case cases[] = {
        {OpeningStock::filter({}, {}, {}, {}, {}), 2},
        {OpeningStock::filter(QStringLiteral("K1"), QStringLiteral("一号库"), {}, {}, {}), 2},
        {OpeningStock::filter({}, {}, {}, QStringLiteral("G1' or '1'='1"), {}), 0},
        {OpeningStock::filter({}, {}, QStringLiteral("G1"), QStringLiteral("螺丝"), {}), 1},
        {OpeningStock::filter({}, {}, {}, {}, QStringLiteral("01")), 1},
    };
    // The where clause is appended to a fixed count query and its values are bound separately. On
    // failure the condition's SQL is printed.
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from QueryFirstStock") +
                             c.condition.whereClause(),
                         c.condition.values())
                      .toInt(),
                  c.rows)
            << c.condition.sql().toStdString();
}

// The batch entry as the window drives it: new, lines, save; the saved batch leaves the entry
// empty, and a batch is nothing to show, edit, delete or page to.
TEST_F(OpeningStockTest, ABatchIsEnteredByTheBillCommandsAndIsNoBill) {
    OpeningStockBatch batch;
    EXPECT_EQ(refusal(batch.save()), QString());  // nothing is being entered
    // A new batch starts in Add state with the placeholder number a new bill shows.
    ASSERT_TRUE(isDone(batch.newBill()));
    EXPECT_EQ(batch.state(), bill::State::Add);
    EXPECT_EQ(batch.billNo(), QStringLiteral("新单"));
    addLine(batch, QStringLiteral("G1"), 4, 2);
    addLine(batch, QStringLiteral("G2"), 0, 1.2);
    // Line sums are quantity times price: 4 × 2 = 8 and 0 × 1.2 = 0.
    EXPECT_EQ(lineValues(batch, QStringLiteral("Sums")), QStringLiteral("8,0"));
    // A new batch saves the one being entered first: without a storage it stays as it was.
    EXPECT_EQ(refusal(batch.newBill()), QStringLiteral("请输入仓库,否则不能保存!"));
    EXPECT_EQ(batch.state(), bill::State::Add);
    EXPECT_EQ(lineValues(batch, QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 0);

    // Sets the storage number and the remark that every saved line takes.
    batch.header = {QStringLiteral("K1"), QStringLiteral("开帐")};
    ASSERT_TRUE(isDone(batch.save()));
    // After a save the entry is emptied and back in Browse; the storage stands in as the saved
    // bill number and both lines are counted.
    EXPECT_EQ(batch.state(), bill::State::Browse);
    EXPECT_EQ(batch.lines().recordCount(), 0);
    EXPECT_EQ(batch.header.storageNo, QString());
    EXPECT_EQ(batch.saveCount(), 1);
    EXPECT_EQ(batch.savedBillNo(), QStringLiteral("K1"));
    EXPECT_EQ(batch.savedLines(), 2);
    const Stock g1 = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(g1.quantity, 4);
    EXPECT_DOUBLE_EQ(g1.costSum, 8);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(GoodsId || ':' || Remark) from "
                                    "FirstStock")),
              QStringLiteral("G1:开帐,G2:开帐"));
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);

    // Each bill command that has no meaning for a batch is refused with the same message, and
    // refusedUnchanged checks the books stay as they were.
    const std::pair<const char*, std::function<Outcome()>> notBills[] = {
        {"show", [&] { return batch.showBill(QStringLiteral("K1")); }},
        {"edit", [&] { return batch.beginEdit(); }},
        {"delete", [&] { return batch.remove(); }},
        {"page", [&] { return batch.navigate(bill::Nav::First); }},
    };
    for (const auto& [name, command] : notBills)
        EXPECT_EQ(refusal(refusedUnchanged(booksWithIds, command, name)),
                  QStringLiteral("期初库存不是单据!"))
            << name;
}

TEST_F(OpeningStockTest, ANewBatchNeedsTheAddRight) {
    Login().UseCode = QStringLiteral("U1");
    // Logs in as U1 and gives that user a UserModule row for this module whose RAdd value the test
    // expects to deny adding.
    DMSystem().SysConn().exec(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RAdd) values (?, ?, ?)"),
        {QStringLiteral("U1"), QStringLiteral("FrmFirstStock"), QStringLiteral("ㄨ")});
    OpeningStockBatch batch;
    EXPECT_EQ(refusal(batch.newBill()), QStringLiteral("对不起,你没有新增权限!"));
    // A refused new batch never leaves Browse.
    EXPECT_EQ(batch.state(), bill::State::Browse);
}

}  // namespace
