/*
 * Drives purchase and sales returns end to end and checks what each save, edit and delete leaves
 * in the stock rows, the in/out ledger, the money bill each return owns, the account balances and
 * the return marks (BackQty, BackSum, BCostSum) on the source bill's lines. ReturnBillTest's
 * helpers save the source purchases and sales, fill a return's header from its source and read the
 * marks back. Refusals are checked by their message text, and most tests end by checking that the
 * books balance. Many steps depend on the order of saves, because each return is checked against
 * what earlier returns already took from the same source.
 */
#include "BillHelpers.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/SourceBills.h"

namespace {

using namespace stock;

// Purchase and sales returns against their source bills: stock, ledger, the money bill each
// return owns, the accounts and the return marks of the source lines.
class ReturnBillTest : public StockFixture {
protected:
    // Returns the first row of the query, or an empty record when there is none; values read from
    // an empty record are invalid QVariants, not an error.
    static QSqlRecord row(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = conn().exec(sql, values);
        return q.next() ? q.record() : QSqlRecord();
    }
    static double balance(const QString& account) {
        return number(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {account});
    }
    // remove() asks for confirmation, so the OK answer is queued before it is called.
    bill::Outcome confirmDelete(StockBill& bill) {
        m_messages.answer(ui::okText());
        return bill.remove();
    }
    // A purchase from S1 into K1, paid at once when pay is not 0; returns its number.
    static QString purchase(const QList<std::pair<QString, std::pair<double, double>>>& lines,
                            double pay = 0, const QString& account = QStringLiteral("工行")) {
        PurchaseBill b;
        startPurchase(b);
        b.header.pay = pay;
        // An account is named only when money is paid at once;
        // MoneyMovedAtOnceNamesAnAccountTheSetHolds shows that a payment without an account is
        // refused.
        b.header.account = pay != 0 ? account : QString();
        for (const auto& [goods, qp] : lines)
            addLine(b, goods, qp.first, qp.second);
        // EXPECT rather than ASSERT, so a failed save is reported while the helper still returns
        // the bill number.
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    // A sale to client C1 from K1; any payment made at once goes to 现金.
    static QString sale(const QString& goods, double quantity, double price, double pay = 0) {
        SalesBill b;
        startSale(b);
        b.header.pay = pay;
        b.header.account = pay != 0 ? QStringLiteral("现金") : QString();
        addLine(b, goods, quantity, price);
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    static void startReturn(ReturnBill& r, const QString& source, int refundType,
                            const QString& account = QString()) {
        // An ASSERT inside a void helper only leaves the helper, and the calling test goes on with
        // the bill as it stands.
        ASSERT_TRUE(r.newBill());
        // The partner follows the kind of return: supplier S1 for a purchase return and client C1
        // for a sales return, the partners the source helpers use.
        const bool purchase = dynamic_cast<PurchaseReturnBill*>(&r) != nullptr;
        r.header.partnerCode = purchase ? QStringLiteral("S1") : QStringLiteral("C1");
        r.header.partnerName = purchase ? QStringLiteral("华东五金") : QStringLiteral("利民商店");
        r.header.storageCode = QStringLiteral("K1");
        r.header.storageName = QStringLiteral("一号库");
        r.header.sourceBill = source;
        r.header.refundType = refundType;
        r.header.account = account;
    }
    static std::unique_ptr<ReturnBill> newReturn(bool ofPurchase) {
        if (ofPurchase)
            return std::make_unique<PurchaseReturnBill>();
        return std::make_unique<SalesReturnBill>();
    }
    // Saves a return (offset) of quantity of goods against source; the outcome and its number.
    static std::pair<bill::Outcome, QString> giveBack(bool ofPurchase, const QString& source,
                                                      const QString& goods, double quantity,
                                                      double price) {
        // An offset return moves no money through an account, so giveBack saves without naming
        // one.
        const std::unique_ptr<ReturnBill> r = newReturn(ofPurchase);
        startReturn(*r, source, ReturnBill::Offset);
        addLine(*r, goods, quantity, price);
        const bill::Outcome o = r->save();
        return {o, r->billNo()};
    }
    struct Marks {
        double quantity, sums, cost;
    };
    // Reads the marks of the first line (lowest Id) of the goods on the source bill; -1 in every
    // field means there is no such line.
    static Marks marks(const QString& table, const QString& billNo, const QString& goods) {
        QSqlQuery q = conn().exec(QStringLiteral("select BackQty, BackSum, BCostSum from %1 where "
                                                 "BillNo = ? and GoodsId = ? order by Id limit 1")
                                      .arg(table),
                                  {billNo, goods});
        if (!q.next())
            return {-1, -1, -1};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    }
};

// A purchase of 40 at 10 (400) with 300 paid from the default account, which leaves that account
// at 4700. The return sends 10 back at 12 (120) and refunds it straight into 现金.
TEST_F(ReturnBillTest, PurchaseReturnLeavesAtTheReturnAmountAndRefundsIntoTheAccount) {
    const QString source =
        purchase({{QStringLiteral("G1"), {40, 10}}}, 300, QStringLiteral("工行"));
    ASSERT_DOUBLE_EQ(balance(QStringLiteral("工行")), 4700);

    PurchaseReturnBill r;
    // The source is typed in lower case with trailing spaces, yet the saved return and its detail
    // name the source exactly as it was numbered.
    startReturn(r, source.toLower() + QStringLiteral("  "), ReturnBill::DirectRefund,
                QStringLiteral("现金"));
    r.header.originalNo = QStringLiteral("T-1");
    addLine(r, QStringLiteral("G1"), 10, 12);  // amount 120, though the stock holds 10 a unit
    ASSERT_TRUE(isDone(r.save()));
    EXPECT_EQ(r.billNo(), QStringLiteral("JT260105001"));

    // The stock gives up the return's amount, not its own cost: 400 - 120 = 280 for the 30 left,
    // and 280 / 30 = 9.33.
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 30);
    EXPECT_DOUBLE_EQ(s.costSum, 280);
    EXPECT_DOUBLE_EQ(s.costPrice, 9.33);

    const QSqlRecord l =
        row(QStringLiteral("select * from GsInOutDlt where BillNo = ?"), {r.billNo()});
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("进货退货"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutQty")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutPrice")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("OutCostSum")).toDouble(), 120);
    EXPECT_EQ(l.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("退货【螺丝】给【华东五金】仓库:一号库"));

    const QSqlRecord d = row(QStringLiteral("select * from DetailGsInT"));
    EXPECT_EQ(d.value(QStringLiteral("OldBillNo")).toString(), source);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostPrice")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostSum")).toDouble(), 120);

    const QSqlRecord m = row(QStringLiteral("select * from GoodsInT"));
    EXPECT_EQ(m.value(QStringLiteral("BillInno")).toString(), source);
    // A direct refund is stored as RefundType 0.
    EXPECT_EQ(m.value(QStringLiteral("RefundType")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("AccountNo")).toString(), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("TotalSum")).toDouble(), 120);
    const QString fund = m.value(QStringLiteral("FundBillNo")).toString();
    EXPECT_EQ(fund, QStringLiteral("FK260105002"));  // numbered after the purchase's payment

    // The money bill of a direct refund is a payment of -120, linked to the return itself and
    // settled; the journal records it as 120 received.
    const QSqlRecord pay =
        row(QStringLiteral("select * from GoodsPay where FundBillNo = ?"), {fund});
    EXPECT_EQ(pay.value(QStringLiteral("PayType")).toString(), QStringLiteral("退货"));
    EXPECT_DOUBLE_EQ(pay.value(QStringLiteral("PaySum")).toDouble(), -120);
    EXPECT_EQ(pay.value(QStringLiteral("AccountNo")).toString(), QStringLiteral("现金"));
    const QSqlRecord line =
        row(QStringLiteral("select * from DetailPay where FundBillNo = ?"), {fund});
    EXPECT_EQ(line.value(QStringLiteral("BillNo")).toString(), r.billNo());
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("ThisPay")).toDouble(), -120);
    EXPECT_EQ(line.value(QStringLiteral("Settle")).toInt(), 1);

    // 现金 started at 1000 and gains the 120 refunded.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1120);
    const QSqlRecord j =
        row(QStringLiteral("select * from FundGetPayDlt where FundBillNo = ?"), {fund});
    EXPECT_DOUBLE_EQ(j.value(QStringLiteral("GetSum")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(j.value(QStringLiteral("PaySum")).toDouble(), 0);
    EXPECT_EQ(j.value(QStringLiteral("Optype")).toString(), QStringLiteral("进货退货"));
    EXPECT_EQ(j.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("进货退货从【华东五金】收款 单号:") + fund);

    // The source's line carries what came back: quantity 10, sums 120 and cost 120. The cost is
    // the return's 120, not 10 x 10.
    const Marks k = marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(k.quantity, 10);
    EXPECT_DOUBLE_EQ(k.sums, 120);
    EXPECT_DOUBLE_EQ(k.cost, 120);
    expectBooksBalance("after the return");

    // Deleting puts the goods and the money back and removes the money bill with its journal.
    ASSERT_TRUE(isDone(confirmDelete(r)));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 40);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 400);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_FALSE(
        scalar(QStringLiteral("select 1 from GoodsPay where FundBillNo = ?"), {fund}).isValid());
    EXPECT_FALSE(
        scalar(QStringLiteral("select 1 from DetailPay where FundBillNo = ?"), {fund}).isValid());
    EXPECT_FALSE(scalar(QStringLiteral("select 1 from FundGetPayDlt where FundBillNo = ?"), {fund})
                     .isValid());
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1")).quantity, 0);
    expectBooksBalance("after the delete");
}

// An offset against an unpaid purchase of 400. The money bill pays 300 against the purchase
// itself, unsettled, with no account and no journal row; the 现金 typed in the header is dropped.
TEST_F(ReturnBillTest, OffsetSettlesTheSourceBillWithoutAccountOrJournal) {
    const QString source = purchase({{QStringLiteral("G1"), {40, 10}}});
    PurchaseReturnBill r;
    startReturn(r, source, ReturnBill::Offset, QStringLiteral("现金"));
    addLine(r, QStringLiteral("G1"), 30, 10);
    ASSERT_TRUE(isDone(r.save()));
    const QString fund = scalar(QStringLiteral("select FundBillNo from GoodsInT")).toString();
    const QSqlRecord pay =
        row(QStringLiteral("select * from GoodsPay where FundBillNo = ?"), {fund});
    EXPECT_EQ(pay.value(QStringLiteral("PayType")).toString(), QStringLiteral("退货冲应付"));
    EXPECT_DOUBLE_EQ(pay.value(QStringLiteral("PaySum")).toDouble(), 300);
    EXPECT_EQ(pay.value(QStringLiteral("AccountNo")).toString(), QString());
    const QSqlRecord line =
        row(QStringLiteral("select * from DetailPay where FundBillNo = ?"), {fund});
    EXPECT_EQ(line.value(QStringLiteral("BillNo")).toString(), source);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("ThisPay")).toDouble(), 300);
    EXPECT_EQ(line.value(QStringLiteral("Settle")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsInT")).toString(), QString());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    // What the supplier is owed: 400 bought less 300 sent back.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from "
                                           "QueryPayAcct where Supplier = 'S1'")),
                     100);
    // The offset settles the purchase: it cannot be deleted under the return.
    PurchaseBill p;
    // Deleting the purchase is refused because of the payment the offset wrote against it.
    ASSERT_TRUE(p.showBill(source));
    EXPECT_EQ(refusal(p.remove()), QStringLiteral("单据已经开始付款,请先到付款单删除!"));
}

TEST_F(ReturnBillTest, AnOffsetTakesOffNoMoreThanItsSourceStillOwes) {
    // Purchase 2 @ 3.00 and a sale 3 @ 2.00 with 4.00 received at once: 6.00 and 2.00 owed.
    const QString bought = purchase({{QStringLiteral("G1"), {2, 3}}});
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 5, 1, 5);
    const QString sold = sale(QStringLiteral("G2"), 3, 2, 4);
    struct Case {
        const char* what;
        bool ofPurchase;
        QString source;
        double price;
        QString refusal;  // empty: saved
    };
    // The cases run in order and build on each other. 9 exceeds the 6 owed, and 3 exceeds the 2
    // left after the 4 received. 6 and 2 then settle each source exactly, so the last offset of
    // 0.01 meets a source with 0.00 left.
    const QList<Case> cases = {
        {"a purchase offset above its amount", true, bought, 9,
         bought + QStringLiteral("单未付金额为6.00元,本单冲减9.00元超过了未付金额,不能保存!")},
        {"a sale offset above what is left after the receipt", false, sold, 3,
         sold + QStringLiteral("单未收金额为2.00元,本单冲减3.00元超过了未收金额,不能保存!")},
        {"a purchase offset of what is owed", true, bought, 6, {}},
        {"a sale offset of what is owed", false, sold, 2, {}},
        {"a second offset of a settled purchase", true, bought, 0.01,
         bought + QStringLiteral("单未付金额为0.00元,本单冲减0.01元超过了未付金额,不能保存!")},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<ReturnBill> r = newReturn(c.ofPurchase);
        startReturn(*r, c.source, ReturnBill::Offset);
        // One unit at the case's price, so the price is the amount offset.
        addLine(*r, c.ofPurchase ? QStringLiteral("G1") : QStringLiteral("G2"), 1, c.price);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(isDone(r->save())) << c.what;
            continue;
        }
        const bill::Outcome o = refusedUnchanged(
            booksWithIds, [&] { return r->save(); }, c.what);
        EXPECT_EQ(refusal(o), c.refusal) << c.what;
    }
    // Settled to the cent, each source is saved again as it stands.
    for (const QString& no : {bought, sold}) {
        std::unique_ptr<StockBill> b;
        if (no == bought)
            b = std::make_unique<PurchaseBill>();
        else
            b = std::make_unique<SalesBill>();
        ASSERT_TRUE(b->showBill(no));
        // A fully offset source is opened for edit and saved with no change; a refusal here would
        // mean a settled source could no longer be saved.
        ASSERT_TRUE(b->beginEdit());
        EXPECT_TRUE(isDone(b->save())) << qPrintable(no);
    }
    // The return's own offset counts as its own when it is edited: 6.00 may become 5.00 and
    // 6.00 again, not 6.01.
    const QString offset =
        scalar(QStringLiteral("select BillNo from GoodsInT where BillInno = ?"), {bought})
            .toString();
    PurchaseReturnBill r;
    // showBill reloads the stored return on each round. After the refused 6.01, cancel leaves edit
    // mode, so no further save goes through and the stored offset stays at 6.00.
    for (const auto& [price, saved] : {std::pair{5.0, true}, {6.0, true}, {6.01, false}}) {
        ASSERT_TRUE(r.showBill(offset));
        ASSERT_TRUE(r.beginEdit());
        setLineValue(r, 0, QStringLiteral("Price"), price);
        EXPECT_EQ(r.save().ok(), saved) << price;
        if (!saved)
            r.cancel();
    }
    expectBooksBalance("offsets");
}

// A purchase of 400 with 200 paid; G2 holds only 2 in K1, and G3 has no stock row at all.
TEST_F(ReturnBillTest, RefusalsOfTheReturn) {
    const QString paid = purchase({{QStringLiteral("G1"), {40, 10}}}, 200);
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 2, 1, 2);
    struct Case {
        const char* what;
        int refundType;
        QString source;
        QString goods;
        double quantity;
        double price;
        bool negativeAllowed;
        QString message;
        bool errorBox;
    };
    // The refund case asks for 30 x 10 = 300 back against 200 paid, and its message quotes the
    // 300. Refusals about the header (the refund, the missing source) come without an error box,
    // while the line checks (zero quantity, stock short, no stock row) come with one.
    const QList<Case> cases = {
        {"refund above what was paid", ReturnBill::DirectRefund, paid, QStringLiteral("G1"), 30, 10,
         false, paid + QStringLiteral("没有付款300.00元,不能退款给") + paid + QStringLiteral("单!"),
         false},
        {"offset without a source", ReturnBill::Offset, QString(), QStringLiteral("G1"), 1, 10,
         false, QStringLiteral("请输入要冲减的进货单号,否则不能保存!"), false},
        {"zero quantity", ReturnBill::Offset, paid, QStringLiteral("G1"), 0, 10, true,
         QStringLiteral("G1数量为零,不能存盘!"), true},
        {"stock short", ReturnBill::Offset, paid, QStringLiteral("G2"), 3, 1, false,
         QStringLiteral("G2 库存数量不足!\n库存为:2,少了1"), true},
        {"no stock row", ReturnBill::Offset, paid, QStringLiteral("G3"), 1, 1, false,
         QStringLiteral("G3 没有库存数量!"), true},
    };
    for (const Case& c : cases) {
        // IfExcess is set for each case. Only the zero-quantity case allows negative stock, which
        // shows that the zero check refuses even then.
        Login().IfExcess = c.negativeAllowed;
        PurchaseReturnBill r;
        startReturn(r, c.source, c.refundType, QStringLiteral("现金"));
        addLine(r, c.goods, c.quantity, c.price);
        const bill::Outcome o = refusedUnchanged(
            booksWithIds, [&] { return r.save(); }, c.what);
        EXPECT_EQ(refusal(o), c.message) << c.what;
        EXPECT_EQ(o.errorBox, c.errorBox) << c.what;
        // A refused save keeps the bill in Add state, so it can be corrected and saved again.
        EXPECT_EQ(r.state(), bill::State::Add) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("GoodsInT")), 0);

    // Negative stock allowed: the short return is saved and leaves the stock below zero.
    Login().IfExcess = true;
    // With IfExcess on, 2 of G3, which has no row, go out at 0.5 and leave -2 worth -1 at the
    // return's own price.
    PurchaseReturnBill r;
    startReturn(r, paid, ReturnBill::Offset);
    addLine(r, QStringLiteral("G3"), 2, 0.5);
    ASSERT_TRUE(isDone(r.save()));
    const Stock s = stock(QStringLiteral("G3"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, -2);
    EXPECT_DOUBLE_EQ(s.costPrice, 0.5);
    EXPECT_DOUBLE_EQ(s.costSum, -1);
}

// 300 paid; each direct refund is checked against what was paid less what earlier refunds on the
// same source gave back.
TEST_F(ReturnBillTest, DirectRefundsTogetherNeverExceedWhatWasPaid) {
    const QString source = purchase({{QStringLiteral("G1"), {40, 10}}}, 300);
    PurchaseReturnBill first;
    startReturn(first, source, ReturnBill::DirectRefund, QStringLiteral("现金"));
    addLine(first, QStringLiteral("G1"), 20, 10);
    ASSERT_TRUE(isDone(first.save()));
    const QString firstNo = first.billNo();
    // 300 paid, 200 given back: a second refund of 200 would give back 400.
    PurchaseReturnBill second;
    startReturn(second, source, ReturnBill::DirectRefund, QStringLiteral("现金"));
    addLine(second, QStringLiteral("G1"), 20, 10);
    // The refused second return quotes its own 200, not the 100 that remains.
    EXPECT_EQ(refusal(second.save()), source + QStringLiteral("没有付款200.00元,不能退款给") +
                                          source + QStringLiteral("单!"));
    // Cut to 10 (100), it fits: 200 + 100 = 300.
    setLineValue(second, 0, QStringLiteral("Quantity"), 10);
    EXPECT_TRUE(isDone(second.save()));
    // Editing the first return counts what it gave back itself as its own.
    ASSERT_TRUE(first.beginEdit());
    // 21 x 10 = 210 plus the second's 100 makes 310, over the 300 paid. The first return's own 200
    // is not counted twice, so 20 saves again.
    setLineValue(first, 0, QStringLiteral("Quantity"), 21);
    EXPECT_FALSE(first.save().ok());
    // cancel drops the refused edit, and showBill reloads the stored 20 before the next try.
    first.cancel();
    ASSERT_TRUE(first.showBill(firstNo));
    ASSERT_TRUE(first.beginEdit());
    setLineValue(first, 0, QStringLiteral("Quantity"), 20);
    EXPECT_TRUE(isDone(first.save()));
    // 1000 in 现金, plus the 200 and 100 refunded.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1300);
    expectBooksBalance("two refunds");
}

// Source lines: G1 10 at 3, G2 10 at 1, and G1 again 5 at 3. Return a takes G1 2 and G2 1; return
// b takes G1 3.
TEST_F(ReturnBillTest, ReturnMarksAddUpAndEachReturnTakesBackOnlyItsShare) {
    const QString source = purchase({{QStringLiteral("G1"), {10, 3}},
                                     {QStringLiteral("G2"), {10, 1}},
                                     {QStringLiteral("G1"), {5, 3}}});
    PurchaseReturnBill a;
    startReturn(a, source, ReturnBill::Offset);
    addLine(a, QStringLiteral("G1"), 2, 3);
    addLine(a, QStringLiteral("G2"), 1, 1);
    ASSERT_TRUE(isDone(a.save()));
    PurchaseReturnBill b;
    startReturn(b, source, ReturnBill::Offset);
    addLine(b, QStringLiteral("G1"), 3, 3);
    ASSERT_TRUE(isDone(b.save()));

    // Checks the marks after each step: g1 units on the first G1 line, at 3 each in both sums and
    // cost, and g2 units on the G2 line.
    auto expectMarks = [&](const char* step, double g1, double g2) {
        const Marks m1 = marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1"));
        EXPECT_DOUBLE_EQ(m1.quantity, g1) << step;
        EXPECT_DOUBLE_EQ(m1.sums, g1 * 3) << step;
        EXPECT_DOUBLE_EQ(m1.cost, g1 * 3) << step;
        EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G2")).quantity,
                         g2)
            << step;
        // Only the first line of a goods item is marked.
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select BackQty from DetailGsIn where BillNo = ? "
                                               "and GoodsId = 'G1' order by Id desc limit 1"),
                                {source}),
                         0)
            << step;
    };
    // 2 + 3 = 5 on the first G1 line, and 1 on G2.
    expectMarks("two returns", 5, 1);

    // Editing the first: G1 from 2 to 4, G2 dropped.
    ASSERT_TRUE(a.beginEdit());
    setLineValue(a, 0, QStringLiteral("Quantity"), 4);
    // moveTo(1) goes to the second line, the G2 line, which remove() then drops.
    a.lines().moveTo(1);
    a.lines().remove();
    ASSERT_TRUE(isDone(a.save()));
    // 4 + 3 = 7 for G1, and G2's mark goes away with the dropped line.
    expectMarks("first edited", 7, 0);

    ASSERT_TRUE(isDone(confirmDelete(b)));
    // Deleting b takes off only its own 3, leaving a's 4.
    expectMarks("second deleted", 4, 0);
    // a is shown again before its delete, so it is reloaded from the bill as stored after its
    // edit.
    ASSERT_TRUE(a.showBill(a.billNo()));
    ASSERT_TRUE(isDone(confirmDelete(a)));
    expectMarks("both deleted", 0, 0);
    expectBooksBalance("marks");
}

// Opening stock of 100 at 2, then a sale of 30 at 5 and a purchase of 100 at 2, all of G1 in K1.
TEST_F(ReturnBillTest, NoReturnGoesBeyondWhatItsSourceLineMoved) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    const QString sold = sale(QStringLiteral("G1"), 30, 5);
    const QString bought = purchase({{QStringLiteral("G1"), {100, 2}}});
    // Saves a return of quantity against source; the outcome and its number.
    auto returned = [&](bool ofPurchase, const QString& source, double quantity) {
        // Purchase returns go at 2 and sales returns at 5, the prices of their sources.
        return giveBack(ofPurchase, source, QStringLiteral("G1"), quantity, ofPurchase ? 2 : 5);
    };
    // What the source picker offers of a bill's lines.
    auto offered = [&](const QString& master, const QString& source) {
        // Runs the source picker's query for the bill kind found by its master table and collects
        // the Quantity each offered line still has to return.
        const BillFinderQuery q = sourceLinesQuery(conn(), *billKindByMaster(master), source);
        QSqlQuery rows = conn().exec(q.sql, q.values);
        QList<double> out;
        while (rows.next())
            out << rows.value(QStringLiteral("Quantity")).toDouble();
        return out;
    };
    // Beyond the whole line at once, on either side: refused, naming the bill, the line and what
    // is left; nothing written.
    struct Case {
        bool ofPurchase;
        QString source;
        double quantity;
        const char* left;
    };
    // 50 against the sale of 30 and 150 against the purchase of 100: each is refused, quoting the
    // whole line as what is left.
    for (const Case& c : {Case{false, sold, 50, "30.00"}, Case{true, bought, 150, "100.00"}}) {
        const bill::Outcome o = refusedUnchanged(
            [] { return dumpBooks(false); },
            [&] { return returned(c.ofPurchase, c.source, c.quantity).first; }, "refused");
        EXPECT_EQ(refusal(o), QStringLiteral("第1行 G1: 退货数量超过%1单上可退的数量%2,不能保存!")
                                  .arg(c.source, QString::fromLatin1(c.left)));
    }

    // 10 and 20 back of the sale of 30: the line is wholly returned, a third return of 5 is
    // refused and the picker no longer offers the line.
    EXPECT_EQ(offered(QStringLiteral("GoodsOut"), sold), QList<double>{30});
    const auto [first, firstNo] = returned(false, sold, 10);
    ASSERT_TRUE(isDone(first));
    // After 10 come back, the picker offers 30 - 10 = 20.
    EXPECT_EQ(offered(QStringLiteral("GoodsOut"), sold), QList<double>{20});
    const auto [second, secondNo] = returned(false, sold, 20);
    ASSERT_TRUE(isDone(second));
    const auto [third, unused] = returned(false, sold, 5);
    EXPECT_EQ(refusal(third),
              QStringLiteral("第1行 G1: 退货数量超过%1单上可退的数量0.00,不能保存!").arg(sold));
    // Once all 30 of the 30 are back, the line is no longer offered at all.
    EXPECT_EQ(offered(QStringLiteral("GoodsOut"), sold), QList<double>{});
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsO"), sold, QStringLiteral("G1")).quantity, 30);

    // An edit counts the return's own stored quantity as not taken.
    SalesReturnBill edit;
    // Editing the return of 20, its own 20 count as free: 21 is refused, 20 fits, and 15 gives 5
    // back to the sale.
    for (const auto& [quantity, ok] :
         {std::pair{21.0, false}, std::pair{20.0, true}, std::pair{15.0, true}}) {
        ASSERT_TRUE(edit.showBill(secondNo));
        ASSERT_TRUE(edit.beginEdit());
        setLineValue(edit, 0, QStringLiteral("Quantity"), quantity);
        const bill::Outcome o = edit.save();
        EXPECT_EQ(o.ok(), ok) << quantity << " " << refusal(o).toStdString();
        if (!o.ok())
            edit.cancel();
    }
    // 10 + 15 = 25 returned, so 5 are left to offer; 6 is refused and 5 fits.
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsO"), sold, QStringLiteral("G1")).quantity, 25);
    EXPECT_EQ(offered(QStringLiteral("GoodsOut"), sold), QList<double>{5});
    EXPECT_FALSE(returned(false, sold, 6).first.ok());
    EXPECT_TRUE(isDone(returned(false, sold, 5).first));
    // Nor does the source edited below what came back of it.
    SalesBill source;
    ASSERT_TRUE(source.showBill(sold));
    ASSERT_TRUE(source.beginEdit());
    // 29 sold would be under the 30 returned by now (10 + 15 + 5).
    setLineValue(source, 0, QStringLiteral("Quantity"), 29);
    EXPECT_EQ(refusal(source.save()), QStringLiteral("G1: 数量少于已退货的数量30.00,不能保存!"));
    expectBooksBalance("returns");
}

// shown was loaded before the return marked its line. Saving a price change from that window still
// leaves the mark at 4, so the save does not write back the marks it loaded.
TEST_F(ReturnBillTest, SourceEditedAfterAReturnKeepsItsMarks) {
    const QString source = purchase({{QStringLiteral("G1"), {10, 3}}});
    PurchaseBill shown;  // a window showing the purchase since before the return
    ASSERT_TRUE(shown.showBill(source));
    PurchaseReturnBill r;
    startReturn(r, source, ReturnBill::Offset);
    addLine(r, QStringLiteral("G1"), 4, 3);
    ASSERT_TRUE(isDone(r.save()));
    ASSERT_TRUE(shown.beginEdit());
    setLineValue(shown, 0, QStringLiteral("Price"), 3.5);
    ASSERT_TRUE(isDone(shown.save()));
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1")).quantity, 4);
    ASSERT_TRUE(isDone(confirmDelete(r)));
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1")).quantity, 0);
}

TEST_F(ReturnBillTest, ReturnMarksFollowTheirGoodsWhenTheSourceIsEdited) {
    // Purchase side: JH1 with G1 on two lines (20 and 30), a return of 15 marked on the first;
    // the edit removes that line (30 kept >= 15 returned). The 15 stay with G1: 15 are left, a
    // return of 16 is refused, and deleting the first return takes its 15 off again.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    const QString bought =
        purchase({{QStringLiteral("G1"), {20, 2}}, {QStringLiteral("G1"), {30, 2}}});
    // Adds up the marks over every line of the goods on the source; coalesce gives 0 when no line
    // has any.
    auto taken = [](const QString& table, const QString& source, const QString& goods) {
        return number(QStringLiteral("select coalesce(sum(BackQty), 0) from %1 where BillNo = ? "
                                     "and GoodsId = ?")
                          .arg(table),
                      {source, goods});
    };
    const auto [first, firstNo] = giveBack(true, bought, QStringLiteral("G1"), 15, 2);
    ASSERT_TRUE(isDone(first));
    PurchaseBill edit;
    ASSERT_TRUE(edit.showBill(bought));
    ASSERT_TRUE(edit.beginEdit());
    // first() and remove() drop the G1 line of 20, the one the return marked.
    edit.lines().first();
    edit.lines().remove();
    ASSERT_TRUE(isDone(edit.save()));
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsIn"), bought, QStringLiteral("G1")), 15);
    EXPECT_EQ(refusal(giveBack(true, bought, QStringLiteral("G1"), 16, 2).first),
              QStringLiteral("第1行 G1: 退货数量超过%1单上可退的数量15.00,不能保存!").arg(bought));
    PurchaseReturnBill r;
    ASSERT_TRUE(r.showBill(firstNo));
    ASSERT_TRUE(isDone(confirmDelete(r)));
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsIn"), bought, QStringLiteral("G1")), 0);
    // With the return deleted, the whole 30 of the remaining line can go back.
    EXPECT_TRUE(isDone(giveBack(true, bought, QStringLiteral("G1"), 30, 2).first));

    // Sales side: a sale of G1 on two lines (5 and 5), 5 returned; the first line re-goodsed to
    // G2. The marks stay with G1 (5 left of it, 6 refused) and G2 has none taken back.
    SalesBill sold;
    startSale(sold);
    addLine(sold, QStringLiteral("G1"), 5, 5);
    addLine(sold, QStringLiteral("G1"), 5, 5);
    ASSERT_TRUE(isDone(sold.save()));
    const QString saleNo = sold.billNo();
    // 5 back against the sale at 2, marked on a G1 line.
    const auto [back, backNo] = giveBack(false, saleNo, QStringLiteral("G1"), 5, 2);
    ASSERT_TRUE(isDone(back));
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 10, 1, 10);
    ASSERT_TRUE(sold.beginEdit());
    sold.lines().first();
    sold.putGoods(QStringLiteral("G2"));
    sold.lines().setValue(QStringLiteral("Quantity"), 5.0);
    sold.recomputeLine();
    sold.lines().post();
    ASSERT_TRUE(isDone(sold.save()));
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsO"), saleNo, QStringLiteral("G1")), 5);
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsO"), saleNo, QStringLiteral("G2")), 0);
    // Only the second line's 5 of G1 remain on the sale, and all 5 are back, so even 1 more is
    // refused.
    EXPECT_FALSE(giveBack(false, saleNo, QStringLiteral("G1"), 1, 2).first.ok());
    // Both G1 lines gone would leave the 5 returned without their goods: refused.
    ASSERT_TRUE(sold.beginEdit());
    sold.lines().last();
    sold.putGoods(QStringLiteral("G2"));
    sold.lines().post();
    EXPECT_EQ(refusal(sold.save()), QStringLiteral("G1: 数量少于已退货的数量5.00,不能保存!"));
    // cancel drops the refused edit, so the sale keeps G2 on its first line and G1 on its second.
    sold.cancel();
    // G2 has 5 on the sale and none taken back yet, so 5 of it can be returned.
    EXPECT_TRUE(isDone(giveBack(false, saleNo, QStringLiteral("G2"), 5, 2).first));
    SalesReturnBill undo;
    ASSERT_TRUE(undo.showBill(backNo));
    ASSERT_TRUE(isDone(confirmDelete(undo)));
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsO"), saleNo, QStringLiteral("G1")), 0);
    // Deleting the G1 return clears G1's 5, while the later G2 return keeps its 5.
    EXPECT_DOUBLE_EQ(taken(QStringLiteral("DetailGsO"), saleNo, QStringLiteral("G2")), 5);
    expectBooksExact("marks");
}

// A return line of goods its source does not hold takes nothing from the source and names none;
// the source later given those goods starts with nothing taken back of them, and the return's
// delete leaves them so (it used to take its quantity off them: −2 taken back).
TEST_F(ReturnBillTest, AReturnLineOfGoodsNotOnTheSourceNamesNoSource) {
    // The G2 stock lets the return send 2 out of K1 even though the purchase holds no G2.
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 10, 1, 10);
    const QString bought = purchase({{QStringLiteral("G1"), {5, 2}}});
    PurchaseReturnBill r;
    startReturn(r, bought, ReturnBill::Offset);
    addLine(r, QStringLiteral("G1"), 1, 2);
    addLine(r, QStringLiteral("G2"), 2, 1);
    ASSERT_TRUE(isDone(r.save()));
    // group_concat lists each line as goods:source; the empty part after G2 shows that its line
    // names no source.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(GoodsId || ':' || coalesce(OldBillNo, "
                                    "''), ' ') from DetailGsInT where BillNo = ?"),
                     {r.billNo()})
                  .toString(),
              QStringLiteral("G1:%1 G2:").arg(bought));
    PurchaseBill edit;
    ASSERT_TRUE(edit.showBill(bought));
    ASSERT_TRUE(edit.beginEdit());
    addLine(edit, QStringLiteral("G2"), 3, 1);
    ASSERT_TRUE(isDone(edit.save()));
    // The G2 line added to the purchase afterwards starts with no mark, and it still has none
    // after the return is deleted.
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), bought, QStringLiteral("G2")).quantity, 0);
    ASSERT_TRUE(isDone(confirmDelete(r)));
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), bought, QStringLiteral("G1")).quantity, 0);
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), bought, QStringLiteral("G2")).quantity, 0);
    expectBooksExact("goods not on the source");
}

// Saved again unchanged after its source was given the goods of a line that names no source,
// a return changes nothing: the line goes on naming none and takes nothing back (it used to
// take its quantity off the source's new line).
TEST_F(ReturnBillTest, AnUnmarkedLineSavedAgainStaysUnmarkedWhenTheSourceGotItsGoods) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2, 40);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 20, 1, 20);
    // Runs once for each kind of return, and each pass makes its own source bill.
    for (const bool ofPurchase : {true, false}) {
        SCOPED_TRACE(ofPurchase ? "purchase return" : "sales return");
        const QString source = ofPurchase ? purchase({{QStringLiteral("G1"), {5, 2}}})
                                          : sale(QStringLiteral("G1"), 5, 3);
        const std::unique_ptr<ReturnBill> r = newReturn(ofPurchase);
        startReturn(*r, source, ReturnBill::Offset);
        addLine(*r, QStringLiteral("G1"), 1, 2);
        addLine(*r, QStringLiteral("G2"), 2, 1);
        ASSERT_TRUE(isDone(r->save()));
        std::unique_ptr<StockBill> edit;
        if (ofPurchase)
            edit = std::make_unique<PurchaseBill>();
        else
            edit = std::make_unique<SalesBill>();
        ASSERT_TRUE(edit->showBill(source));
        ASSERT_TRUE(edit->beginEdit());
        addLine(*edit, QStringLiteral("G2"), 3, 1);
        ASSERT_TRUE(isDone(edit->save()));

        // The books are dumped without ids before the unchanged save and compared with a dump
        // taken after it.
        const auto before = dumpBooks(false);
        ASSERT_TRUE(r->showBill(r->billNo()));
        ASSERT_TRUE(r->beginEdit());
        ASSERT_TRUE(isDone(r->save()));
        expectSameBooks(dumpBooks(false), before, "saved again");
    }
    expectBooksExact("saved again");
}

// A purchase of 400 paid in full, then a direct refund of 30 x 10 = 300 into 现金.
TEST_F(ReturnBillTest, EditRewritesTheMoneyBillAndAFailedSaveChangesNothing) {
    const QString source = purchase({{QStringLiteral("G1"), {40, 10}}}, 400);
    PurchaseReturnBill r;
    startReturn(r, source, ReturnBill::DirectRefund, QStringLiteral("现金"));
    addLine(r, QStringLiteral("G1"), 30, 10);
    ASSERT_TRUE(isDone(r.save()));
    const QString fund = scalar(QStringLiteral("select FundBillNo from GoodsInT")).toString();

    // 300 become 350 into another account, under the same money-bill number; the kind of
    // refund stays what it was saved with.
    ASSERT_TRUE(r.beginEdit());
    r.header.account = QStringLiteral("工行");
    r.header.refundType = ReturnBill::Offset;
    setLineValue(r, 0, QStringLiteral("Quantity"), 35);
    ASSERT_TRUE(isDone(r.save()));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
    // The 300 comes back off 现金, and the default account, down 400 for the purchase, gains the new
    // 350.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("工行")), 5000 - 400 + 350);
    EXPECT_EQ(count(QStringLiteral("GoodsInT")), 1);
    // RefundType stays 0 even though the header was switched to Offset before the save.
    EXPECT_EQ(scalar(QStringLiteral("select RefundType from GoodsInT")).toInt(), 0);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select PaySum from GoodsPay where FundBillNo = ?"), {fund}), -350);
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsPay where FundBillNo = ?"), {fund})
                  .toString(),
              QStringLiteral("工行"));
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select ThisPay from DetailPay where FundBillNo = ?"), {fund}), -350);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from FundGetPayDlt where FundBillNo = ?"), {fund})
            .toInt(),
        1);
    // 40 - 35 = 5 left in stock, and the mark follows the new 35.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 5);
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsIn"), source, QStringLiteral("G1")).quantity,
                     35);
    expectBooksBalance("edited");

    // A save that fails half way (a voucher number too long for its column) leaves every table
    // as it was, the money bill and the account included.
    ASSERT_TRUE(r.beginEdit());
    setLineValue(r, 0, QStringLiteral("Quantity"), 20);
    r.header.originalNo = QString(16, u'x');
    refusedUnchanged(
        booksWithIds, [&] { return r.save(); }, "failed save");
    // The failed save leaves the bill in Edit state, with the changes still in it.
    EXPECT_EQ(r.state(), bill::State::Edit);
}

TEST_F(ReturnBillTest, ReturnAboveTheAverageLeavesTheRestAtTheOldCostPrice) {
    // Buy 10 at 100 and 100 at 10, sell 100 at the average, send 8 back at 100 each: the 2 left
    // would carry what the return did not take, −618.18. They keep the cost price they had,
    // 18.18; the difference is a revaluation row of the return's line.
    const QString dear = purchase({{QStringLiteral("G3"), {10, 100}}});
    purchase({{QStringLiteral("G3"), {100, 10}}});
    sale(QStringLiteral("G3"), 100, 20);
    PurchaseReturnBill r;
    startReturn(r, dear, ReturnBill::Offset);
    addLine(r, QStringLiteral("G3"), 8, 100);
    ASSERT_TRUE(isDone(r.save()));
    // Before the return, 10 units were left worth 2000 - 1818.18 = 181.82, at 18.18 each. Sending
    // 8 out at 100 would leave 181.82 - 800 = -618.18 on the last 2; instead they keep 18.18 each,
    // 36.36 in all.
    const Stock s = stock(QStringLiteral("G3"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 2);
    EXPECT_DOUBLE_EQ(s.costPrice, 18.18);
    EXPECT_DOUBLE_EQ(s.costSum, 36.36);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ? "
                                           "and OpType = ? and ItemIndex = 1"),
                            {r.billNo(), TQMExportStock::revaluationText()}),
                     654.54);
    expectBooksBalance("revalued");

    // Saved again unchanged: nothing moves.
    const auto before = dumpBooks(false);
    ASSERT_TRUE(isDone(r.beginEdit()));
    ASSERT_TRUE(isDone(r.save()));
    expectSameBooks(dumpBooks(false), before, "unchanged");
    // Deleted: the stock is as the sale left it.
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(r.remove()));
    // Deleting the return restores the 181.82 the sale left on the 10 units.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G3"), QStringLiteral("K1")).costSum, 181.82);
    expectBooksBalance("deleted");
}

// Opening stock of 12 at 5.5 (66); the sale of 2 at 9 is paid in full, 18, into 现金 at once.
TEST_F(ReturnBillTest, SalesReturnComesBackAtTheAverageCostAndPaysTheClientBack) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 12, 5.5, 66);
    const QString source = sale(QStringLiteral("G1"), 2, 9, 18);  // 10 left worth 55
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 55);

    SalesReturnBill r;
    startReturn(r, source, ReturnBill::DirectRefund, QStringLiteral("现金"));
    addLine(r, QStringLiteral("G1"), 2, 9);
    ASSERT_TRUE(isDone(r.save()));
    EXPECT_EQ(r.billNo(), QStringLiteral("XT260105001"));
    // The goods come back at the average of 5.5, so 2 x 5.5 = 11 rather than the 18 refunded, and
    // the stock returns to 12 worth 66.
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(s.quantity, 12);
    EXPECT_DOUBLE_EQ(s.costSum, 66);
    const QSqlRecord d = row(QStringLiteral("select * from DetailGsOutT"));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostSum")).toDouble(), 11);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("CostPrice")).toDouble(), 5.5);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("Sums")).toDouble(), 18);
    const QSqlRecord l =
        row(QStringLiteral("select * from GsInOutDlt where BillNo = ?"), {r.billNo()});
    EXPECT_EQ(l.value(QStringLiteral("OpType")).toString(), QStringLiteral("销售退货"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InCostSum")).toDouble(), 11);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("InSum")).toDouble(), 18);

    // The client's refund is a receipt of -18 linked to the return, and the journal shows it as 18
    // paid out.
    const QString fund = scalar(QStringLiteral("select FundBillNo from GoodsOutT")).toString();
    EXPECT_TRUE(fund.startsWith(QStringLiteral("SK")));
    const QSqlRecord get =
        row(QStringLiteral("select * from GoodsGet where FundBillNo = ?"), {fund});
    EXPECT_EQ(get.value(QStringLiteral("PayType")).toString(), QStringLiteral("退货"));
    EXPECT_DOUBLE_EQ(get.value(QStringLiteral("PaySum")).toDouble(), -18);
    EXPECT_EQ(scalar(QStringLiteral("select BillNo from DetailGet where FundBillNo = ?"), {fund})
                  .toString(),
              r.billNo());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);  // 18 received, 18 paid back
    const QSqlRecord j =
        row(QStringLiteral("select * from FundGetPayDlt where FundBillNo = ?"), {fund});
    EXPECT_DOUBLE_EQ(j.value(QStringLiteral("PaySum")).toDouble(), 18);
    EXPECT_EQ(j.value(QStringLiteral("Brief")).toString(),
              QStringLiteral("销售退货付款给【利民商店】单号:") + fund);
    const Marks m = marks(QStringLiteral("DetailGsO"), source, QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(m.quantity, 2);
    EXPECT_DOUBLE_EQ(m.sums, 18);
    EXPECT_DOUBLE_EQ(m.cost, 11);  // the cost amount, not the sales amount
    // The client owes nothing: 18 sold and paid, 18 returned and paid back.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from "
                                           "QueryGetAcct where Client = 'C1'")),
                     0);
    expectBooksBalance("sales return");

    // Saved again unchanged after the average moved, the line keeps the cost it came back with.
    purchase({{QStringLiteral("G1"), {12, 20}}});
    ASSERT_TRUE(r.beginEdit());
    ASSERT_TRUE(isDone(r.save()));
    // The line keeps its cost of 11 after the new purchase at 20, and so does the source's cost
    // mark.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select CostSum from DetailGsOutT")), 11);
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsO"), source, QStringLiteral("G1")).cost, 11);
    expectBooksBalance("saved again");
}

// 5 at 1, all sold at 3 (15); an offset return of 4 (12) leaves the client owing 15 - 12 = 3.
TEST_F(ReturnBillTest, SalesReturnOffsetAndItsDeleteUnderTheStockRule) {
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 5, 1, 5);
    const QString source = sale(QStringLiteral("G2"), 5, 3);
    SalesReturnBill r;
    startReturn(r, source, ReturnBill::Offset);
    addLine(r, QStringLiteral("G2"), 4, 3);
    ASSERT_TRUE(isDone(r.save()));
    const QString fund = scalar(QStringLiteral("select FundBillNo from GoodsOutT")).toString();
    const QSqlRecord get =
        row(QStringLiteral("select * from GoodsGet where FundBillNo = ?"), {fund});
    // The offset is a receipt of 12 against the sale itself, not against the return.
    EXPECT_EQ(get.value(QStringLiteral("PayType")).toString(), QStringLiteral("退货冲应收"));
    EXPECT_DOUBLE_EQ(get.value(QStringLiteral("PaySum")).toDouble(), 12);
    EXPECT_EQ(scalar(QStringLiteral("select BillNo from DetailGet where FundBillNo = ?"), {fund})
                  .toString(),
              source);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from "
                                           "QueryGetAcct where Client = 'C1'")),
                     3);

    // Three of the four sold again: taking the return back out would leave the stock short.
    sale(QStringLiteral("G2"), 3, 3);
    // Stock is 4 - 3 = 1. Deleting the return takes 4 out, 3 short, which is refused without
    // negative stock and allowed with it.
    Login().IfExcess = false;
    EXPECT_EQ(refusal(confirmDelete(r)),
              QStringLiteral("G2 库存数量不足,不能删除!\n库存为:1,少了3"));
    EXPECT_EQ(count(QStringLiteral("GoodsOutT")), 1);
    Login().IfExcess = true;
    ASSERT_TRUE(isDone(confirmDelete(r)));
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 0);
    EXPECT_DOUBLE_EQ(marks(QStringLiteral("DetailGsO"), source, QStringLiteral("G2")).quantity, 0);
    expectBooksBalance("deleted");
}

// Taking over a source discards the typed G3 line and puts in the given source lines; the source
// number is normalised, and the partner comes from the pair passed in, not from the source bill.
TEST_F(ReturnBillTest, TakingOverASourceBillReplacesTheTypedLines) {
    const QString source =
        purchase({{QStringLiteral("G1"), {4, 3}}, {QStringLiteral("G2"), {6, 1.2}}});
    PurchaseReturnBill r;
    startReturn(r, QString(), ReturnBill::DirectRefund);
    addLine(r, QStringLiteral("G3"), 1, 1);
    // From the expected Sums, the sixth value multiplies the amount and the seventh is added to
    // one before multiplying: R(6 x 1.2 x 0.9 x 1.17, 2) = R(7.5816) = 7.58.
    SourceLine g2{
        QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("个"), 6, 1.2, 0.9, 0.17};
    ASSERT_TRUE(isDone(
        r.takeSource(source.toLower(), {QStringLiteral("S2"), QStringLiteral("南方机电")}, {g2})));
    EXPECT_EQ(r.header.sourceBill, source);
    EXPECT_EQ(r.header.partnerCode, QStringLiteral("S2"));
    ASSERT_EQ(r.lines().recordCount(), 1);
    EXPECT_EQ(r.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G2"));
    EXPECT_DOUBLE_EQ(r.lines().number(QStringLiteral("Sums")), R(6 * 1.2 * 0.9 * 1.17, 2));

    // Within the bill length only.
    Login().BillLen = 2;
    // With BillLen at 2, two lines fit; three are refused, and the bill keeps the two it had.
    ASSERT_TRUE(
        isDone(r.takeSource(source, {QStringLiteral("S1"), QStringLiteral("华东五金")}, {g2, g2})));
    EXPECT_EQ(refusal(r.takeSource(source, {QStringLiteral("S1"), QStringLiteral("华东五金")},
                                   {g2, g2, g2})),
              QStringLiteral("单据明细最多2行,不能再增加!"));
    EXPECT_EQ(r.lines().recordCount(), 2);
    Login().BillLen = 0;
}

// Money paid, received or refunded at once names its account: none typed in a set of two
// accounts, or one the set does not hold, refuses the save naming the field; nothing is written.
TEST_F(ReturnBillTest, MoneyMovedAtOnceNamesAnAccountTheSetHolds) {
    // A purchase of 400 with 200 paid gives the purchase return a source with money to refund, and
    // the G2 stock lets the sale go out.
    const QString paid = purchase({{QStringLiteral("G1"), {40, 10}}}, 200);
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 10, 1, 10);
    struct Case {
        const char* what;
        // Builds a bill of the case's kind that moves money at once through the given account.
        std::function<std::unique_ptr<StockBill>(const QString& account)> make;
        // The header field whose name the refusal quotes.
        const char* field;
    };
    const QList<Case> cases = {
        {"purchase",
         [](const QString& account) {
             auto b = std::make_unique<PurchaseBill>();
             startPurchase(*b);
             b->header.pay = 3;
             b->header.account = account;
             addLine(*b, QStringLiteral("G1"), 1, 3);
             return std::unique_ptr<StockBill>(std::move(b));
         },
         "付款帐户"},
        {"sale",
         [](const QString& account) {
             auto b = std::make_unique<SalesBill>();
             startSale(*b);
             b->header.pay = 2;
             b->header.account = account;
             addLine(*b, QStringLiteral("G2"), 1, 2);
             return std::unique_ptr<StockBill>(std::move(b));
         },
         "收款帐户"},
        {"purchase return",
         [paid](const QString& account) {
             auto r = std::make_unique<PurchaseReturnBill>();
             startReturn(*r, paid, ReturnBill::DirectRefund, account);
             addLine(*r, QStringLiteral("G1"), 1, 10);
             return std::unique_ptr<StockBill>(std::move(r));
         },
         "退款帐户"},
    };
    // The count before the loop includes the paid source purchase; none of the refused saves may
    // add to it.
    const int purchases = count(QStringLiteral("GoodsIn"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString field = QString::fromUtf8(c.field);
        // An empty account gets one message, and an account the set does not hold gets another;
        // both leave the bill unsaved.
        const std::unique_ptr<StockBill> none = c.make(QString());
        EXPECT_EQ(refusal(none->save()), QStringLiteral("请选择%1,否则不能保存!").arg(field));
        EXPECT_EQ(none->state(), bill::State::Add);
        const std::unique_ptr<StockBill> unknown = c.make(QStringLiteral("农行"));
        EXPECT_EQ(refusal(unknown->save()),
                  QStringLiteral("%1 农行 不存在,请重新选择!").arg(field));
    }
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), purchases);
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsInT")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1000);
}

TEST_F(ReturnBillTest, ASourceIsNeverDatedAfterItsEarliestReturn) {
    // Opening 10 @ 2.00, on 01-05 a sale of 4 and a purchase of 10, on 01-06 a return of 2
    // against each, on 01-07 a purchase of 8 @ 5.00: neither source moves past its return.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    // SysDate is the date new bills take when they are started.
    Login().SysDate = QDate(2026, 1, 5);
    const QString sold = sale(QStringLiteral("G1"), 4, 5);
    const QString bought = purchase({{QStringLiteral("G1"), {10, 3}}});
    Login().SysDate = QDate(2026, 1, 6);
    const auto [back, backNo] = giveBack(false, sold, QStringLiteral("G1"), 2, 5);
    ASSERT_TRUE(isDone(back));
    const auto [out, outNo] = giveBack(true, bought, QStringLiteral("G1"), 2, 3);
    ASSERT_TRUE(isDone(out));
    Login().SysDate = QDate(2026, 1, 7);
    purchase({{QStringLiteral("G1"), {8, 5}}});
    // Books dumped with ids, so that any row a refused move rewrote would show in the comparison.
    const auto books = dumpBooks(true);
    // Shows the bill, starts an edit, sets the date on the header of its concrete kind, and saves.
    const auto moved = [](StockBill& b, const QString& number, const QDate& to) {
        EXPECT_TRUE(isDone(b.showBill(number)));
        EXPECT_TRUE(isDone(b.beginEdit()));
        if (auto* s = dynamic_cast<SalesBill*>(&b))
            s->header.date = to;
        else if (auto* p = dynamic_cast<PurchaseBill*>(&b))
            p->header.date = to;
        return b.save();
    };
    SalesBill s;
    EXPECT_EQ(
        refusal(moved(s, sold, QDate(2026, 1, 8))),
        QStringLiteral("退货单%1的日期2026-01-06早于本单日期2026-01-08,本单日期不能晚于其退货,"
                       "不能保存!")
            .arg(backNo));
    PurchaseBill p;
    EXPECT_EQ(
        refusal(moved(p, bought, QDate(2026, 1, 7))),
        QStringLiteral("退货单%1的日期2026-01-06早于本单日期2026-01-07,本单日期不能晚于其退货,"
                       "不能保存!")
            .arg(outNo));
    expectSameBooks(dumpBooks(true), books, "moved past its return");
    // Up to the return's own date it moves.
    SalesBill same;
    // Dating the sale to its return's own day is allowed; only a later day is refused.
    EXPECT_TRUE(isDone(moved(same, sold, QDate(2026, 1, 6))));
}

// The check reads the returns at save time: a return inserted through a second connection after
// the sale was opened for editing still blocks the move.
TEST_F(ReturnBillTest, ASourceShownBeforeAnotherPcSavedItsReturnIsNotMovedPastIt) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    const QString sold = sale(QStringLiteral("G1"), 4, 5);
    SalesBill window;
    ASSERT_TRUE(isDone(window.showBill(sold)));
    ASSERT_TRUE(isDone(window.beginEdit()));
    // Another PC saves a return against it dated 01-06 while the edit is open.
    {
        // The inner block closes the second connection before the window saves.
        db::Connection other(conn().path());
        ASSERT_TRUE(other.open());
        other.execute(QStringLiteral("insert into GoodsOutT (BillNo, Dates, Client, BillOutNo, "
                                     "RefundType, TotalSum) values ('XT20260106001', "
                                     "'2026-01-06', 'C1', ?, 1, 10)"),
                      {sold});
    }
    window.header.date = QDate(2026, 1, 8);
    EXPECT_EQ(refusal(window.save()),
              QStringLiteral("退货单XT20260106001的日期2026-01-06早于本单日期2026-01-08,"
                             "本单日期不能晚于其退货,不能保存!"));
    // The stored sale keeps its original day.
    EXPECT_EQ(scalar(QStringLiteral("select Dates from GoodsOut where BillNo = ?"), {sold}),
              QStringLiteral("2026-01-05"));
}

}  // namespace
