/*
 * Tests purchase bills end to end against a SQLite-backed fixture. Each test starts a bill, adds
 * lines, then saves, edits or removes it. It then reads the stock, ledger, detail, master, payment
 * and journal tables to check what was written. Outcomes are checked with isDone and refusal, and
 * refused or failed saves must leave the tables and the bill on screen as they were. The last
 * tests trace or count the SQL a save runs, to check that the save's writes are not read back.
 */
#include "BillHelpers.h"
#include "base/BillNumber.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <string_view>

namespace {

using namespace stock;

// Adds three shortcuts to the stock fixture: read one row, read an account's balance, and remove a
// bill with its confirmation answered.
class PurchaseBillTest : public StockFixture {
protected:
    // Returns the first row of the query, or an empty record when there is none, so callers can
    // test isEmpty instead of checking next themselves.
    QSqlRecord row(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = conn().exec(sql, values);
        return q.next() ? q.record() : QSqlRecord();
    }
    // The account's running total as the fund table holds it; the payment tests compare it before
    // and after each save.
    double balance(const QString& account) {
        return number(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {account});
    }
    // The answer is queued before remove runs, because remove asks for confirmation first; without
    // it the default Cancel keeps the bill.
    bill::Outcome confirmDelete(StockBill& bill) {
        m_messages.answer(ui::okText());
        return bill.remove();
    }
};

// One bill is traced through every table a first purchase touches, then a second bill shows how
// the number sequence and the stock average continue.
TEST_F(PurchaseBillTest, FirstPurchasePostsStockLedgerPriceMemoryAndNumber) {
    PurchaseBill bill;
    startPurchase(bill);
    bill.header.date = QDate(2026, 1, 3);  // the number follows the business date 2026-01-05
    bill.header.originalNo = QStringLiteral("P-1");
    // Ten units at 3.51 give a line sum of 35.1, which appears as the stock, ledger, detail and
    // master value below.
    addLine(bill, QStringLiteral("G1"), 10, 3.51);
    ASSERT_TRUE(isDone(bill.save()));

    // The number has a prefix, a six-digit business date and a three-digit daily sequence; it uses
    // the business date, not the bill's own date of 2026-01-03.
    EXPECT_EQ(bill.billNo(), QStringLiteral("JH260105001"));
    EXPECT_EQ(bill.state(), bill::State::Browse);
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 10);
    EXPECT_DOUBLE_EQ(s.costPrice, 3.51);
    EXPECT_DOUBLE_EQ(s.costSum, 35.1);

    // The ledger row keeps the bill's own date, unlike the bill number.
    QSqlRecord l = row(QStringLiteral("select * from GsInOutDlt"));
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("进货入仓"));
    EXPECT_EQ(l.value(QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-03"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InQty")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InPrice")).toDouble(), 3.51);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InCostSum")).toDouble(), 35.1);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InSum")).toDouble(), 35.1);
    EXPECT_EQ(l.value(QStringLiteral("ItemIndex")).toInt(), 1);
    EXPECT_EQ(l.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("从【华东五金】进货【螺丝】仓库:一号库"));

    QSqlRecord d = row(QStringLiteral("select * from DetailGsIn"));
    EXPECT_EQ(d.value(QStringLiteral("BillNo")).toString(), QStringLiteral("JH260105001"));
    EXPECT_EQ(d.value(QStringLiteral("StorageNo")).toString(), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostPrice")).toDouble(), 3.51);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostSum")).toDouble(), 35.1);
    // An empty remark is written as NULL, not as an empty string.
    EXPECT_TRUE(d.value(QStringLiteral("ReMarks")).isNull());  // empty remark: the default

    QSqlRecord m = row(QStringLiteral("select * from GoodsIn"));
    EXPECT_EQ(m.value(QStringLiteral("Supplier")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(m.value(QStringLiteral("Operator")).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(m.value(QStringLiteral("OriginalNo")).toString(), QStringLiteral("P-1"));
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("TotalSum")).toDouble(), 35.1);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("PaySum")).toDouble(), 0);
    EXPECT_EQ(m.value(QStringLiteral("FundBillNo")).toString(), QString());
    EXPECT_EQ(m.value(QStringLiteral("Confirms")).toInt(), 0);

    // The save updates both the goods' last purchase price and the price remembered for this
    // supplier, so a later line can start from them.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select LastInPrice from Goods where Id = 'G1'")), 3.51);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select Price from SupplierPrice where GoodsId = 'G1' and "
                              "Supplier = 'S1'")),
        3.51);
    // With no amount paid, no payment bill or journal row is made.
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsPay")), 0);

    // The next purchase re-averages: 5 units for 20.
    PurchaseBill second;
    startPurchase(second);
    addLine(second, QStringLiteral("G1"), 5, 4);
    ASSERT_TRUE(second.save());
    // The sequence goes on to 002 on the same business date.
    EXPECT_EQ(second.billNo(), QStringLiteral("JH260105002"));
    const Stock t = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(t.quantity, 15);
    // The stock is re-averaged as (35.1 + 20) / (10 + 5) = 55.1 / 15 ≈ 3.673, and the stored price
    // is expected as 3.67.
    EXPECT_DOUBLE_EQ(t.costPrice, 3.67);
    EXPECT_DOUBLE_EQ(t.costSum, 55.1);
}

// Returning all 4 units at 3 when they stand at 2.5 leaves a cost of 10 − 12 = −2 on zero
// quantity.
TEST_F(PurchaseBillTest, NegativePurchaseThatEmptiesStockAveragesThePrices) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 4, 2.5, 10);
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), -4, 3);
    ASSERT_TRUE(isDone(bill.save()));
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 0);
    // The price becomes the average of the old and the returned price: (2.5 + 3) / 2 = 2.75.
    EXPECT_DOUBLE_EQ(s.costPrice, 2.75);
    // The empty stock keeps no value: the −2 the return left is a revaluation row of the line.
    EXPECT_DOUBLE_EQ(s.costSum, 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where OpType = ? "
                                           "and ItemIndex = 1"),
                            {TQMExportStock::revaluationText()}),
                     2);
}

// The supplier memory is used only for G2; G1 has none, so its line takes the goods' purchase
// price.
TEST_F(PurchaseBillTest, DefaultsOfANewLineComeFromTheSupplierMemoryThenTheGoods) {
    // The login's tax rate is copied into every new line.
    Login().TaxRate = 0.17;
    conn().exec(
        QStringLiteral("insert into SupplierPrice (GoodsId, Supplier, Price, Rebate) "
                       "values ('G2', 'S1', 1.456, 0.9)"));
    PurchaseBill bill;
    startPurchase(bill);
    bill.lines().append();
    bill.putGoods(QStringLiteral("G1"));
    // No supplier memory exists for G1, so the goods' price of 3 is used.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 3);  // InPrice
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Rebate")), 0);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("TaxRate")), 0.17);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Quantity")), 1);
    // The line sum includes tax: 1 × 3 × (1 + 0.17) = 3.51.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Sums")), 3.51);
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsName")), QStringLiteral("螺丝"));
    bill.lines().post();

    bill.header.discount = 95;
    bill.lines().append();
    bill.putGoods(QStringLiteral("G2"));
    // The remembered 1.456 is rounded to the price decimals, giving 1.46.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 1.46);   // price decimals
    // The header discount of 95 becomes a rebate of 0.95 and replaces the remembered 0.9.
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Rebate")), 0.95);  // the discount wins
}

// The money bill a purchase or a sale makes at once, every column as stored, when saved and when
// edited: no voucher number of its own (the stock bill keeps it), no discount, one line.
TEST_F(PurchaseBillTest, TheMoneyBillMadeAtOnceIsStoredWhole) {
    // Opening stock of 20 lets the sale of 5 below pass the stock check.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    PurchaseBill purchase;
    startPurchase(purchase);
    purchase.header.pay = 40;
    purchase.header.account = QStringLiteral("现金");
    purchase.header.originalNo = QStringLiteral("P-9");
    addLine(purchase, QStringLiteral("G1"), 10, 4);
    ASSERT_TRUE(isDone(purchase.save()));
    SalesBill sale;
    startSale(sale);
    sale.header.pay = 30;
    sale.header.account = QStringLiteral("工行");
    addLine(sale, QStringLiteral("G1"), 5, 6);
    ASSERT_TRUE(isDone(sale.save()));
    // The operator name is taken from the login, so the expected rows do not depend on who is
    // signed in.
    const QString op = Login().UseName;
    // Compares each named table's whole dump with the single expected row, tagged with the step
    // and the table for the failure message.
    const auto expectRows = [](const char* step, const QList<QPair<const char*, QString>>& rows) {
        for (const auto& [table, row] : rows)
            EXPECT_EQ(dumpTable(QString::fromLatin1(table), false), QStringList{row})
                << step << " " << table;
    };
    // Both money bills take the first number of their own sequence and refer to their stock bill
    // in the remarks; only the payment detail has a sixth column.
    expectRows(
        "saved",
        {{"GoodsPay", QStringLiteral("FK260105001|2026-01-05|S1|应付款|40.0000|现金||") + op +
                          QStringLiteral("|<null>|进货单JH260105001|0.0000")},
         {"DetailPay", QStringLiteral("FK260105001|JH260105001|40.0000|0.0000|0.0000|1.0000")},
         {"GoodsGet", QStringLiteral("SK260105001|2026-01-05|C1|应收款|30.0000|工行||") + op +
                          QStringLiteral("|<null>|销售单XS260105001|0.0000")},
         {"DetailGet", QStringLiteral("SK260105001|XS260105001|30.0000|0.0000|0.0000")}});
    // Editing the amount and the account rewrites the same payment bill and keeps its number.
    ASSERT_TRUE(isDone(purchase.beginEdit()));
    purchase.header.pay = 25;
    purchase.header.account = QStringLiteral("工行");
    ASSERT_TRUE(isDone(purchase.save()));
    expectRows(
        "edited",
        {{"GoodsPay", QStringLiteral("FK260105001|2026-01-05|S1|应付款|25.0000|工行||") + op +
                          QStringLiteral("|<null>|进货单JH260105001|0.0000")},
         {"DetailPay", QStringLiteral("FK260105001|JH260105001|25.0000|0.0000|0.0000|1.0000")}});
}

// A payment bill is made at once, moved to another account, then removed again by editing the paid
// amount to zero.
TEST_F(PurchaseBillTest, PaymentAtOnceMakesAPaymentBillAndEditingToZeroUndoesIt) {
    // The row inserted here takes FK260105001, so the bill made by the save must get 002.
    conn().exec(
        QStringLiteral("insert into GoodsPay (FundBillNo, PayType) values "
                       "('FK260105001', '预付款')"));  // from the payment window
    PurchaseBill bill;
    startPurchase(bill);
    bill.header.pay = 100;
    bill.header.account = QStringLiteral("现金");
    bill.header.originalNo = QStringLiteral("P-9");
    addLine(bill, QStringLiteral("G1"), 10, 30);
    ASSERT_TRUE(bill.save());

    // The payment number comes after the one already used by the payment window, so both kinds of
    // payment draw on one sequence.
    QSqlRecord p = row(QStringLiteral("select * from GoodsPay where FundBillNo = 'FK260105002'"));
    ASSERT_FALSE(p.isEmpty()) << "the payment numbers share one sequence";
    EXPECT_EQ(p.value(QStringLiteral("PayType")).toString(), QStringLiteral("应付款"));
    EXPECT_EQ(p.value(QStringLiteral("Remarks")).toString(), QStringLiteral("进货单JH260105001"));
    EXPECT_EQ(p.value(QStringLiteral("Supplier")).toString(), QStringLiteral("S1"));
    EXPECT_DOUBLE_EQ(p.value(QStringLiteral("PaySum")).toDouble(), 100);
    QSqlRecord dp = row(QStringLiteral("select * from DetailPay"));
    EXPECT_EQ(dp.value(QStringLiteral("BillNo")).toString(), QStringLiteral("JH260105001"));
    EXPECT_EQ(dp.value(QStringLiteral("ItemIndex")).toInt(), 1);
    EXPECT_DOUBLE_EQ(dp.value(QStringLiteral("ThisPay")).toDouble(), 100);
    // The cash account starts at 1000, so paying 100 leaves 900.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 900);
    QSqlRecord j = row(QStringLiteral("select * from FundGetPayDlt"));
    EXPECT_EQ(j.value(QStringLiteral("Optype")).toString(), QStringLiteral("进货付款"));
    EXPECT_EQ(j.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("进货付款给【华东五金】单号:FK260105002"));
    EXPECT_EQ(j.value(QStringLiteral("OriginalNo")).toString(), QStringLiteral("P-9"));
    EXPECT_DOUBLE_EQ(j.value(QStringLiteral("PaySum")).toDouble(), 100);
    QSqlRecord m = row(QStringLiteral("select * from GoodsIn"));
    EXPECT_EQ(m.value(QStringLiteral("FundBillNo")).toString(), QStringLiteral("FK260105002"));
    EXPECT_EQ(m.value(QStringLiteral("AccountNo")).toString(), QStringLiteral("现金"));

    // A bill paid at once cannot be deleted before its payment.
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据已经开始付款,请先到付款单删除!"));
    // The refused delete leaves the bill shown with its number.
    EXPECT_EQ(bill.billNo(), QStringLiteral("JH260105001"));

    // Another amount from another account keeps the payment number.
    ASSERT_TRUE(bill.beginEdit());
    bill.header.pay = 60;
    bill.header.account = QStringLiteral("工行");
    ASSERT_TRUE(bill.save());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("工行")), 4940);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PaySum from GoodsPay where FundBillNo = "
                                           "'FK260105002'")),
                     60);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ThisPay from DetailPay")), 60);
    // The journal row is replaced, not added to, so there is still one.
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);

    // A pay of zero removes the payment bill, its detail and its journal row, and restores the
    // bank to 5000.
    ASSERT_TRUE(bill.beginEdit());
    bill.header.pay = 0;
    ASSERT_TRUE(bill.save());
    // The row inserted at the start is kept.
    EXPECT_EQ(count(QStringLiteral("GoodsPay")), 1);  // only the payment window's
    EXPECT_EQ(count(QStringLiteral("DetailPay")), 0);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("工行")), 5000);
    m = row(QStringLiteral("select * from GoodsIn"));
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("PaySum")).toDouble(), 0);
    EXPECT_EQ(m.value(QStringLiteral("AccountNo")).toString(), QString());
    EXPECT_EQ(m.value(QStringLiteral("FundBillNo")).toString(), QString());
    // With no payment left, the delete that was refused above now passes.
    EXPECT_TRUE(confirmDelete(bill));
}

// The refusal comes before anything is written: no master, no payment, no journal, and cash stays
// at 1000.
TEST_F(PurchaseBillTest, PaymentWithoutAccountIsRefusedWhereTheSetHasSeveral) {
    // Money paid out of no account would leave the cash book short of what the supplier counts
    // as paid: with two accounts to choose from, the save names the field.
    PurchaseBill bill;
    startPurchase(bill);
    bill.header.pay = 50;
    addLine(bill, QStringLiteral("G1"), 2, 30);
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("请选择付款帐户,否则不能保存!"));
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsPay")), 0);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
}

// Each case breaks one rule on an otherwise valid bill of one line. Every case must be refused
// with its own message, write nothing, and leave the bill without a number.
TEST_F(PurchaseBillTest, ValidationRefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(PurchaseBill&)> arrange;
        QString message;
    };
    // The dates put the start of the books after 2025-12-31 and the bills in January 2026.
    const QList<Case> cases = {
        {"before start", [](PurchaseBill& b) { b.header.date = QDate(2025, 12, 31); },
         QStringLiteral("录单日期小于建帐日期,请重新输入!")},
        {"closed month",
         [](PurchaseBill&) {
             // Marking January as closed after the bill was started gives the message naming the
             // next open month.
             conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
         },
         QStringLiteral(
             "2026年1月已在另一台电脑上月结(在这张单据开始录入之后),这张单据不能再存入该月。"
             "现在未月结的月份从2026年2月起,请将录单日期改到2026年2月或以后再保存。")},
        {"no supplier", [](PurchaseBill& b) { b.header.partnerCode.clear(); },
         QStringLiteral("请输入供应商和仓库,否则不能保存!")},
        {"no storage", [](PurchaseBill& b) { b.header.storageCode.clear(); },
         QStringLiteral("请输入供应商和仓库,否则不能保存!")},
        {"no lines", [](PurchaseBill& b) { b.lines().clearRows(); },
         QStringLiteral("请输入业务明细数据,否则不能保存!")},
        {"zero price", [](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Price"), 0); },
         QStringLiteral("G1数量或单价为零,不能存盘!")},
        {"zero quantity",
         [](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), 0); },
         QStringLiteral("G1数量或单价为零,不能存盘!")},
        {"negative without stock",
         [](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), -1); },
         QStringLiteral("G1 没有库存数量!")},
        {"negative beyond stock",
         [](PurchaseBill& b) {
             // With 3 in stock, a return of 5 is short by 5 − 3 = 2.
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             setLineValue(b, 0, QStringLiteral("Quantity"), -5);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:3,少了2")},
        {"lines of one goods add up",
         [](PurchaseBill& b) {
             // The check adds up the lines of one goods: −2 and −2 make 4 against 3 in stock,
             // short by 1.
             setStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 1, 3);
             setLineValue(b, 0, QStringLiteral("Quantity"), -2);
             addLine(b, QStringLiteral("G1"), -2, 1);
         },
         QStringLiteral("G1 库存数量不足!\n库存为:3,少了1")},
    };
    // Month closings and stock are cleared before each case, so one case's setup cannot cause the
    // next case's refusal.
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from Monstat"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        m_messages.clear();
        PurchaseBill bill;
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), 1, 2);
        c.arrange(bill);
        // Gets the save refused with the given message, named by the case for a failing test.
        expectSaveRefused(booksWithIds, bill, c.message, c.name);
        // A refused new bill keeps the placeholder number and gets no real number.
        EXPECT_EQ(bill.billNo(), PurchaseBill::newBillText()) << c.name;
    }
    // Allowed negative stock: the same line passes.
    conn().exec(QStringLiteral("delete from GoodsStock"));
    // When the login allows excess, the stock check is skipped and the stock may go negative.
    Login().IfExcess = true;
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), -5, 2);
    EXPECT_TRUE(bill.save());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, -5);
}

// After purchasing 10 and selling 7, the edit check counts the bill's stored 10 as leaving the
// stock before it adds the new quantity.
TEST_F(PurchaseBillTest, EditStockCheckCountsTheStoredLinesOfTheBill) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 2);
    ASSERT_TRUE(bill.save());
    // 4 of the 10 are sold; lowering the purchase to 3 would leave -1.
    SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 7, 5);
    ASSERT_TRUE(sale.save());
    ASSERT_TRUE(bill.beginEdit());
    setLineValue(bill, 0, QStringLiteral("Quantity"), 2);
    // Changing to 2 gives 3 − 10 + 2 = −5, so the message shows stock 3, short by 5.
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("G1 库存数量不足!\n库存为:3,少了5"));
    // 3 − 10 + 7 = 0, so the edit passes and empties the stock.
    setLineValue(bill, 0, QStringLiteral("Quantity"), 7);
    EXPECT_TRUE(bill.save());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 0);
}

// The closed-month refusal is expected with and without a later sale of 8, so it must be checked
// before any stock check on delete.
TEST_F(PurchaseBillTest, DeletingAPurchaseOfAClosedMonthNamesTheMonthFirst) {
    // Sold or not, the purchase is of a closed month: that is said first, as for any bill.
    for (const double sold : {0.0, 8.0}) {
        conn().exec(QStringLiteral("delete from Monstat"));
        PurchaseBill bill;
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), 10, 2);
        ASSERT_TRUE(isDone(bill.save()));
        if (sold > 0) {
            SalesBill sale;
            startSale(sale);
            addLine(sale, QStringLiteral("G1"), sold, 5);
            ASSERT_TRUE(isDone(sale.save()));
        }
        conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
        // Answering OK lets the delete go past its confirmation to the month check.
        m_messages.answer(ui::okText());
        EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据已经月结,不能删除!")) << sold;
    }
}

// Editing needs a stored bill, deleting needs an existing one, and a closed bill refuses both.
TEST_F(PurchaseBillTest, EditAndDeleteGuards) {
    PurchaseBill bill;
    // A fresh bill and a started but unsaved bill are both refused for editing.
    EXPECT_EQ(refusal(bill.beginEdit()), QStringLiteral("请先查找单据,再修改!"));
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据不存在!"));
    startPurchase(bill);
    EXPECT_EQ(refusal(bill.beginEdit()), QStringLiteral("请先查找单据,再修改!"));

    addLine(bill, QStringLiteral("G1"), 1, 2);
    ASSERT_TRUE(bill.save());
    // Setting Confirms marks the stored bill as closed, which makes beginEdit refuse and leaves
    // the bill in browse state.
    conn().exec(QStringLiteral("update GoodsIn set Confirms = 1"));
    EXPECT_EQ(refusal(bill.beginEdit()), QStringLiteral("单据已经月结,不能修改!"));
    EXPECT_EQ(bill.state(), bill::State::Browse);

    // The closed month is reported after the confirmation question.
    m_messages.clear();
    // The confirmation is asked and answered OK before the closed bill is refused.
    EXPECT_EQ(refusal(confirmDelete(bill)), QStringLiteral("单据已经月结,不能删除!"));
    ASSERT_EQ(m_messages.texts(), QStringList({QStringLiteral("是否确定删除此单据？")}));
    // Button index 1 is the default, so a confirmation left unanswered means Cancel.
    EXPECT_EQ(m_messages.requests().first().defaultButton, 1);  // Cancel is the default

    conn().exec(QStringLiteral("update GoodsIn set Confirms = 0"));
    // With Confirms cleared, no answer is queued, so the default Cancel makes remove return false
    // and keeps the stored bill.
    EXPECT_FALSE(bill.remove());  // Cancel (the default) keeps the bill
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 1);
}

// Removing a two-line bill undoes everything its save wrote.
TEST_F(PurchaseBillTest, DeleteReversesStockAndLedger) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 5, 2, 10);
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    addLine(bill, QStringLiteral("G2"), 4, 1.25);
    ASSERT_TRUE(bill.save());
    ASSERT_TRUE(confirmDelete(bill));
    // After removal the screen is cleared: no number and no lines.
    EXPECT_EQ(bill.billNo(), QString());
    EXPECT_TRUE(bill.lines().isEmpty());
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 0);
    EXPECT_EQ(count(QStringLiteral("GsInOutDlt")), 0);
    Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 5);
    EXPECT_DOUBLE_EQ(s.costSum, 10);
    // The stock of 5 at 2 with a sum of 10 is back as it was before the purchase.
    EXPECT_DOUBLE_EQ(s.costPrice, 2);
    // The stock row the bill made goes with it.
    EXPECT_EQ(number(QStringLiteral("select count(*) from GoodsStock where GoodsId = 'G2'")), 0);
}

// Writing the second line's ledger row fails after the first line is written. The whole save must
// be rolled back both for a new bill and for an edit, and the bill on screen must keep its values.
TEST_F(PurchaseBillTest, FailedSaveLeavesTablesAndScreenAsTheyWere) {
    PurchaseBill first;
    startPurchase(first);
    first.header.pay = 10;
    first.header.account = QStringLiteral("现金");
    addLine(first, QStringLiteral("G1"), 3, 2);
    ASSERT_TRUE(first.save());
    // The trigger aborts only the ledger insert for the second line, so the failure comes partway
    // through a save.
    conn().execScript(QStringLiteral(
        "create trigger FailSecondLine before insert on GsInOutDlt when new.ItemIndex = 2 "
        "begin select raise(abort, 'disk full'); end;"));

    // The same failure is checked for a new bill and for an edit of the stored bill.
    for (const bool editing : {false, true}) {
        PurchaseBill bill;
        if (editing) {
            ASSERT_TRUE(bill.showBill(first.billNo()));
            ASSERT_TRUE(bill.beginEdit());
            bill.header.pay = 25;
        } else {
            startPurchase(bill);
            bill.header.pay = 40;
            bill.header.account = QStringLiteral("工行");
            addLine(bill, QStringLiteral("G1"), 1, 2);
        }
        addLine(bill, QStringLiteral("G2"), 5, 1);
        bill.lines().first();
        // The first line's cost price before the save, to show that a failed save does not leave
        // values on screen that it computed.
        const QVariant costPrice = bill.lines().value(QStringLiteral("CostPrice"));
        m_messages.clear();
        expectSaveRefused(booksWithIds, bill, QStringLiteral("存盘失败！"),
                          editing ? "edit" : "add");
        // A failed new bill keeps the placeholder; a failed edit keeps the stored number.
        EXPECT_EQ(bill.billNo(), editing ? first.billNo() : PurchaseBill::newBillText());
        bill.lines().first();
        EXPECT_EQ(bill.lines().value(QStringLiteral("CostPrice")), costPrice);
        // Line numbers come from the save, so a new bill's lines still have none after the
        // rollback, while the edited lines keep theirs.
        EXPECT_EQ(bill.lines().value(QStringLiteral("ItemIndex")).isNull(), !editing);
    }
}

// A ledger delete that fails makes the removal fail with its message, and the bill stays shown in
// browse state with its line.
TEST_F(PurchaseBillTest, FailedDeleteReportsAndKeepsBillAndScreen) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 3, 2);
    ASSERT_TRUE(bill.save());
    // The trigger blocks every ledger delete, and removing a bill has to delete its ledger rows.
    conn().execScript(
        QStringLiteral("create trigger KeepLedger before delete on GsInOutDlt "
                       "begin select raise(abort, 'locked'); end;"));
    // Runs the confirmed delete, expects the stored tables to be left unchanged, and expects the
    // delete-failed message.
    EXPECT_EQ(refusal(refusedUnchanged(
                  booksWithIds, [&] { return confirmDelete(bill); }, "failed")),
              QStringLiteral("删除失败！"));
    EXPECT_EQ(bill.billNo(), QStringLiteral("JH260105001"));
    EXPECT_EQ(bill.lines().recordCount(), 1);
    EXPECT_EQ(bill.state(), bill::State::Browse);
}

// The daily sequence has three digits, so 999 is the last number a day can have.
TEST_F(PurchaseBillTest, TheThousandthBillOfADayIsRefused) {
    // With 999 already used on this business date, no next stock bill number is left.
    conn().exec(QStringLiteral("insert into GoodsIn (BillNo) values ('JH260105999')"));
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 3, 2);
    expectSaveRefused(booksWithIds, bill, bill::billNumberFullText(), "failed");
    // A payment number that runs out refuses the bill too.
    conn().exec(QStringLiteral("delete from GoodsIn"));
    // With the stock number free again, the payment number is the one that is used up, and the
    // bill is still refused with nothing written.
    conn().exec(QStringLiteral("insert into GoodsPay (FundBillNo) values ('FK260105999')"));
    bill.header.pay = 5;
    bill.header.account = QStringLiteral("现金");
    EXPECT_EQ(refusal(bill.save()), bill::billNumberFullText());
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
}

// Starting a new bill first saves the bill being entered; if that save is refused, the new bill is
// not started.
TEST_F(PurchaseBillTest, NewBillSavesTheOneBeingEnteredFirst) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 3, 2);
    // The save runs first, then the bill is cleared: the placeholder number and no supplier.
    EXPECT_TRUE(bill.newBill());
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 1);
    EXPECT_EQ(bill.billNo(), PurchaseBill::newBillText());
    EXPECT_TRUE(bill.header.partnerCode.isEmpty());
    // A refused save stops the new bill.
    addLine(bill, QStringLiteral("G1"), 3, 2);
    // The cleared bill has no supplier, so the save is refused and the line entered is kept.
    EXPECT_EQ(refusal(bill.newBill()), QStringLiteral("请输入供应商和仓库,否则不能保存!"));
    EXPECT_EQ(bill.lines().recordCount(), 1);
}

}  // namespace

namespace {
// Every column of a row with its storage class, as SQLite holds it.
QString storedRow(const db::Connection& conn, const QString& table, qint64 id) {
    // Builds one expression per column other than Id, such as typeof(ReMarks) || ':' ||
    // quote(ReMarks), which gives text:'x' or null:NULL. Two rows match only when both their
    // values and their storage classes match.
    QStringList parts;
    for (const QString& c : conn.columns(table))
        if (c != QStringLiteral("Id"))
            parts << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c);
    return conn
        .scalar(QStringLiteral("select %1 from %2 where Id = ?")
                    .arg(parts.join(QStringLiteral(" || ' ' || ")), table),
                {id})
        .toString();
}
}  // namespace

// The saved lines must match copies inserted with their empty and NULL columns left out, so that
// column defaults decide what is stored.
TEST_F(PurchaseBillTest, EmptyLineValuesAreStoredAsIfLeftOut) {
    PurchaseBill bill;
    startPurchase(bill);
    bill.header.date = QDate(2026, 1, 3);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    addLine(bill, QStringLiteral("G2"), 2, 1.25);
    data::DataSet& l = bill.lines();
    l.moveTo(1);
    l.setValue(QStringLiteral("ReMarks"), QStringLiteral("备注"));
    // An empty order number, a NULL rebate and a filled remark on the second line cover the three
    // kinds of value.
    l.setValue(QStringLiteral("OrderNo"), QString());
    l.setValue(QStringLiteral("Rebate"), QVariant());
    l.post();
    ASSERT_TRUE(isDone(bill.save()));

    // The same lines written the old way: the empty values' columns left out of the insert.
    for (qint64 id : {1, 2}) {
        // The saved row as stored, with storage classes, before the copy is made.
        const QString saved = storedRow(conn(), QStringLiteral("DetailGsIn"), id);
        QSqlQuery q = conn().exec(QStringLiteral("select * from DetailGsIn where Id = ?"), {id});
        ASSERT_TRUE(q.next());
        QStringList columns, marks;
        QVariantList values;
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant v = q.value(c);
            const QString name = q.record().fieldName(c);
            // Columns that are NULL or empty are left out of the copy's insert, so the table's
            // defaults fill them.
            if (name == QStringLiteral("Id") || v.isNull() || v.toString().isEmpty())
                continue;
            columns << name;
            marks << QStringLiteral("?");
            values << v;
        }
        // Column names come from the record itself and values are bound, so the copy is the same
        // row without the left-out columns.
        conn().exec(QStringLiteral("insert into DetailGsIn (%1) values (%2)")
                        .arg(columns.join(u','), marks.join(u',')),
                    values);
        const qint64 copy =
            conn().scalar(QStringLiteral("select max(Id) from DetailGsIn")).toLongLong();
        // The largest Id is the copy just inserted; it must be stored exactly like the row the
        // save wrote.
        EXPECT_EQ(saved, storedRow(conn(), QStringLiteral("DetailGsIn"), copy)) << id;
    }
}

namespace {

// Traces the statements of a one-line cash purchase to check the transaction and that the save's
// own writes are not read back.
TEST_F(PurchaseBillTest, OneLineSaveShowsTheBillFromItsOwnWrites) {
    // Paid in cash, one line of G1.
    const auto enter = [](PurchaseBill& b, double pay) {
        startPurchase(b);
        b.header.pay = pay;
        b.header.account = QStringLiteral("现金");
        addLine(b, QStringLiteral("G1"), 10, 3.5);
    };
    // The first save of a run also reads what the connection keeps (text lengths, names).
    PurchaseBill first;
    // An untraced save runs first, so the one-time reads of a new connection are not counted in
    // the trace.
    enter(first, 1);
    ASSERT_TRUE(isDone(first.save()));
    PurchaseBill bill;
    enter(bill, 10);
    QStringList statements;
    // Collects every statement the save runs, in order.
    ASSERT_TRUE(isDone(saveTracing(bill, statements)));
    // With a payment: the checks (with the stock), numbers, payment bill, journal, price memory,
    // stock, ledger (with the bill's place and the stock it leaves), line and master, then the
    // stock valued from the bill's place on (the stock before it, the rows from it, the stock
    // row): a few statements a stock, none a later row. The line and the master are shown from
    // the values written and the names the header looked up, so nothing is read back, and
    // nothing runs after the commit.
    EXPECT_LE(statements.size(), 24) << statements.join(u'\n').toStdString();
    // A new number has no stored lines or journal rows to clear; the bill, its lines and the
    // names shown are not read back.
    for (const QString& sql : std::as_const(statements)) {
        // A new bill has nothing stored to clear, so no statement may be a delete, and no
        // statement may read back the master, the lines or the names.
        EXPECT_FALSE(sql.startsWith(QStringLiteral("delete"))) << sql.toStdString();
        EXPECT_FALSE(sql.startsWith(QStringLiteral("select * from GoodsIn")) ||
                     sql.startsWith(QStringLiteral("select a.*")) ||
                     sql.startsWith(QStringLiteral("select Name from")))
            << sql.toStdString();
    }
    // The checks too run in the save's transaction: what they read is what the writes meet.
    ASSERT_FALSE(statements.isEmpty());
    // The checks run inside the same transaction as the writes, so the trace must begin with
    // begin.
    EXPECT_TRUE(statements.first().startsWith(QStringLiteral("begin")))
        << statements.join(u'\n').toStdString();
    const qsizetype commit = statements.indexOf(QStringLiteral("commit"));
    ASSERT_GE(commit, 0);
    // Nothing may run after the commit.
    EXPECT_EQ(statements.size() - commit - 1, 0) << statements.join(u'\n').toStdString();
    // The screen shows the stored bill.
    EXPECT_EQ(bill.state(), bill::State::Browse);
    // This is the second purchase of the day, after the warm-up save.
    EXPECT_EQ(bill.billNo(), QStringLiteral("JH260105002"));
    EXPECT_EQ(bill.header.partnerName, QStringLiteral("华东五金"));
    EXPECT_EQ(bill.header.storageName, QStringLiteral("一号库"));
    EXPECT_DOUBLE_EQ(bill.header.pay, 10);
    ASSERT_EQ(bill.lines().recordCount(), 1);
    EXPECT_EQ(bill.lines().valueAt(0, QStringLiteral("GoodsName")).toString(),
              QStringLiteral("螺丝"));
    // The shown line has the Id from the insert, without reading it back.
    EXPECT_FALSE(bill.lines().valueAt(0, QStringLiteral("Id")).isNull());
}

// An edit replaces what the stored bill wrote: its lines and its payment's journal row.
TEST_F(PurchaseBillTest, AnEditClearsTheStoredLinesAndJournalRows) {
    PurchaseBill bill;
    startPurchase(bill);
    bill.header.pay = 50;
    bill.header.account = QStringLiteral("现金");
    addLine(bill, QStringLiteral("G1"), 10, 3);
    addLine(bill, QStringLiteral("G2"), 4, 5);
    ASSERT_TRUE(isDone(bill.save()));
    ASSERT_EQ(count(QStringLiteral("DetailGsIn")), 2);
    ASSERT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);

    // Removing the second line and lowering the pay must leave one detail row and one journal row
    // of 20, not rows added on top of the old ones.
    ASSERT_TRUE(bill.beginEdit());
    bill.lines().moveTo(1);
    bill.lines().remove();
    bill.header.pay = 20;
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select GoodsId from DetailGsIn")).toString(),
              QStringLiteral("G1"));
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PaySum from FundGetPayDlt")), 20);
    ASSERT_EQ(bill.lines().recordCount(), 1);
    EXPECT_EQ(bill.lines().valueAt(0, QStringLiteral("GoodsId")).toString(), QStringLiteral("G1"));
}

// Saves after the first prepare nothing: the lines shown are what the line insert, a kept
// statement taken again at every save, wrote; the lines are not read back.
TEST_F(PurchaseBillTest, LaterSavesTakeTheShownLinesFromAKeptInsert) {
    // Takes the raw connection from Qt's SQLite driver, whose handle carries the sqlite3 pointer,
    // so that its prepared statements can be listed.
    sqlite3* handle =
        *static_cast<sqlite3* const*>(conn().database().driver()->handle().constData());
    // Adds up SQLite's run counter over the statements still prepared on the connection whose SQL
    // starts with the prefix; finalized statements no longer count.
    const auto runs = [handle](std::string_view start) {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s;
             s = sqlite3_next_stmt(handle, s))
            if (std::string_view(sqlite3_sql(s)).starts_with(start))
                n += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
        return n;
    };
    PurchaseBill bill;
    // Each save may run the line insert more than once, so later totals are compared with
    // multiples of the first.
    int firstRuns = 0;  // what SQLite's counter counts for the first save's line insert
    for (int save = 1; save <= 3; ++save) {
        // Each pass starts from a new, empty bill; on the first pass there is nothing to save yet.
        ASSERT_TRUE(isDone(bill.newBill()));
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), save, 3.5);
        ASSERT_TRUE(isDone(bill.save()));
        ASSERT_EQ(bill.lines().recordCount(), 1);
        EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("Quantity")).toDouble(), save);
        EXPECT_EQ(bill.lines().valueAt(0, QStringLiteral("GoodsName")).toString(),
                  QStringLiteral("螺丝"));
        if (save == 1)
            firstRuns = runs("insert into DetailGsIn");
        EXPECT_GT(firstRuns, 0);
        // The total grows by firstRuns on each save, because the counted insert stays prepared and
        // is run again.
        EXPECT_EQ(runs("insert into DetailGsIn"), save * firstRuns);
        // No statement of the line read-back form has run, so the lines shown come from the
        // insert's own values.
        EXPECT_EQ(runs("select a.*"), 0);
    }
}

}  // namespace
