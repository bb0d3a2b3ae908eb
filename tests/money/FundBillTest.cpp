/*
 * Exercises FundBill, the receipt or payment bill built on receiptSide() or paymentSide(), against
 * the fixture's database: choosing a partner's open bills, settling them in part or in full,
 * advances and their application, validation, closed months, edits, deletes, navigation, numbering
 * and a save that fails halfway. Most tests follow one order: newBill, then setPartner and
 * setKind, then take() open bills into lines, setThisPay on those lines and a header amount equal
 * to their sum, then save. Each result is checked in the stored master, lines and journal rows, in
 * account balances and in the partner's prepaid figure. The balances below imply cash starts at
 * 1000 and the bank account at 5000.
 */
#include "MoneyFixture.h"

#include "base/BillNumber.h"

namespace {

using namespace money;

// Adds no members; it gives these tests their own name on top of MoneyFixture's setup and helpers.
class FundBillTest : public MoneyFixture {};

TEST_F(FundBillTest, ChooserListsOpeningDebtAndOpenSalesBills) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    // Before any partner is set, the chooser is refused and the refusal text asks for a client.
    EXPECT_EQ(refusal(bill.chooseBills()), QStringLiteral("请先选择客户!"));
    bill.setPartner(QStringLiteral("C1"));
    ASSERT_TRUE(bill.chooseBills());
    // After chooseBills, openBills holds C1's opening debt and its two sales bills, in the order
    // checked below.
    const data::DataSet& open = bill.openBills();
    ASSERT_EQ(open.recordCount(), 3);
    // NotPay is TotalSum less BackSum, BePay and DecSum: for the third row, 220 - 0 - 0 - 20 gives
    // 200.
    struct Row {
        const char *bill, *dates;
        double total, back, bePay, notPay, dec;
    };
    // The opening debt is owed since the set's start.
    const Row expected[] = {{"期初欠收", "2026-01-01", 100, 0, 0, 100, 0},
                            // due date: bill date plus its 10 days
                            {"XS260102001", "2026-01-12", 300, 0, 0, 300, 0},
                            // returned goods without an offset (refunded): nothing settled, as
                            // the open-bills report counts it
                            {"XS260103001", "2026-01-03", 220, 0, 0, 200, 20}};
    // Every row starts unsettled, so IsSettle must read false on each one.
    for (int r = 0; r < 3; ++r) {
        const Row& e = expected[r];
        EXPECT_EQ(open.valueAt(r, QStringLiteral("BillNo")).toString(), QString::fromUtf8(e.bill));
        EXPECT_EQ(open.valueAt(r, QStringLiteral("Dates")).toString(),
                  QString::fromLatin1(e.dates));
        EXPECT_DOUBLE_EQ(open.valueAt(r, QStringLiteral("TotalSum")).toDouble(), e.total);
        EXPECT_DOUBLE_EQ(open.valueAt(r, QStringLiteral("BackSum")).toDouble(), e.back);
        EXPECT_DOUBLE_EQ(open.valueAt(r, QStringLiteral("BePay")).toDouble(), e.bePay);
        EXPECT_DOUBLE_EQ(open.valueAt(r, QStringLiteral("NotPay")).toDouble(), e.notPay);
        EXPECT_DOUBLE_EQ(open.valueAt(r, QStringLiteral("DecSum")).toDouble(), e.dec);
        EXPECT_FALSE(open.valueAt(r, QStringLiteral("IsSettle")).toBool());
    }
}

TEST_F(FundBillTest, ReceiptSettlesBillsPartlyThenFully) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    take(bill, {QStringLiteral("期初欠收"), QStringLiteral("XS260102001")});
    // Taking a bill twice keeps one line.
    take(bill, {QStringLiteral("XS260102001")});
    // take() skips a bill that is already a line, so three takes leave two lines.
    ASSERT_EQ(bill.lines().recordCount(), 2);
    setThisPay(bill, QStringLiteral("期初欠收"), 100);
    setThisPay(bill, QStringLiteral("XS260102001"), 150);
    // The header amount must equal the sum of the lines' ThisPay, here 100 + 150; the validation
    // test shows the refusal when the two differ.
    bill.header.amount = 250;
    bill.header.account = QStringLiteral("现金");
    bill.header.originalNo = QStringLiteral("P-1");
    ASSERT_TRUE(isDone(bill.save()));

    // The number is the SK prefix, the saving day and a three-digit sequence for that day.
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105001"));
    EXPECT_EQ(bill.state(), bill::State::Browse);
    // Cash goes from 1000 to 1250. No prepaid amount remains, because all 250 was allocated to
    // lines.
    EXPECT_EQ(balance(QStringLiteral("现金")), 1250);
    EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 0);
    // The four columns are joined into one string so a single scalar query can check the master
    // row.
    EXPECT_EQ(scalar(QStringLiteral("select PayType || '|' || PaySum || '|' || AccountNo || '|' || "
                                    "Operator from GoodsGet"))
                  .toString(),
              QStringLiteral("应收款|250.0|现金|张三"));
    // One DetailGet row is written for each line.
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 2);
    // Exactly one journal row is written. Its columns are read by index below: 2 Brief, 3
    // OriginalNo, 5 Name, 6 GetSum, 7 PaySum and 8 Optype.
    QSqlQuery j = conn().exec(QStringLiteral(
        "select Dates, AccountNo, Brief, OriginalNo, FundBillNo, Name, GetSum, PaySum, Optype "
        "from FundGetPayDlt"));
    ASSERT_TRUE(j.next());
    EXPECT_EQ(j.value(2).toString(), QStringLiteral("从【利民商店】收款 单号:SK260105001"));
    EXPECT_EQ(j.value(3).toString(), QStringLiteral("P-1"));
    EXPECT_EQ(j.value(5).toString(), QStringLiteral("利民商店"));
    EXPECT_EQ(j.value(6).toDouble(), 250);
    EXPECT_EQ(j.value(7).toDouble(), 0);
    EXPECT_EQ(j.value(8).toString(), QStringLiteral("销售收款"));
    EXPECT_FALSE(j.next());

    // The opening debt is settled; the first bill has 150 left.
    FundBill second(receiptSide());
    ASSERT_TRUE(second.newBill());
    second.setPartner(QStringLiteral("C1"));
    // openAmounts maps each still-open bill to what it still owes. The opening debt is gone after
    // being paid in full, and XS260102001 has 300 - 150 = 150 left.
    QMap<QString, double> open = openAmounts(receiptSide(), QStringLiteral("C1"));
    EXPECT_EQ(open, (QMap<QString, double>{{QStringLiteral("XS260102001"), 150},
                                           {QStringLiteral("XS260103001"), 200}}));
    take(second, {QStringLiteral("XS260102001"), QStringLiteral("XS260103001")});
    // payAll sets each line to its open amount and the header to their sum: 150 + 200 = 350.
    second.payAll();
    EXPECT_DOUBLE_EQ(second.header.amount, 350);
    second.header.account = QStringLiteral("工行");
    ASSERT_TRUE(isDone(second.save()));
    EXPECT_EQ(second.billNo(), QStringLiteral("SK260105002"));
    EXPECT_TRUE(openAmounts(receiptSide(), QStringLiteral("C1")).isEmpty());
    // The bank goes from 5000 to 5350. With nothing left open, openAmounts is empty.
    EXPECT_EQ(balance(QStringLiteral("工行")), 5350);

    // Shown again, a line's figures are those before this receipt.
    ASSERT_TRUE(second.showBill(QStringLiteral("sk260105002")));
    // showBill finds the bill from a lower-case number. On redisplay, BePay and NotPay show the
    // state before this receipt, not after it.
    ASSERT_TRUE(second.lines().locate(QStringLiteral("BillNo"), {QStringLiteral("XS260102001")}));
    EXPECT_DOUBLE_EQ(second.lines().number(QStringLiteral("BePay")), 150);
    EXPECT_DOUBLE_EQ(second.lines().number(QStringLiteral("NotPay")), 150);
    EXPECT_DOUBLE_EQ(second.lines().number(QStringLiteral("ThisPay")), 150);
    EXPECT_EQ(second.lines().text(QStringLiteral("Dates")), QStringLiteral("2026-01-12"));
    expectAccountsAgree("receipts");
}

TEST_F(FundBillTest, AdvanceRaisesPrepaidAndApplyingItLowersIt) {
    FundBill advance(receiptSide());
    ASSERT_TRUE(advance.newBill());
    advance.setPartner(QStringLiteral("C1"));
    take(advance, {QStringLiteral("XS260102001")});
    // Switching the kind to Advance drops the lines already taken, because an advance settles no
    // bill.
    advance.setKind(Advance);
    EXPECT_TRUE(advance.lines().isEmpty());
    advance.header.amount = 500;
    advance.header.account = QStringLiteral("工行");
    ASSERT_TRUE(isDone(advance.save()));
    // An advance writes no settlement lines. It raises prepaid by its amount, adds 500 to the bank
    // and writes one journal row.
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 0);
    EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 500);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5500);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);

    FundBill apply(receiptSide());
    ASSERT_TRUE(apply.newBill());
    apply.setPartner(QStringLiteral("C1"));
    apply.header.account = QStringLiteral("现金");
    // Switching to ApplyAdvance clears the account that was set just before.
    apply.setKind(ApplyAdvance);
    EXPECT_TRUE(apply.header.account.isEmpty());
    apply.header.account = QStringLiteral("现金");  // ignored for an applied advance
    take(apply, {QStringLiteral("XS260102001")});
    setThisPay(apply, QStringLiteral("XS260102001"), 120);
    apply.header.amount = 120;
    ASSERT_TRUE(isDone(apply.save()));
    // Prepaid falls by the amount applied: 500 - 120 = 380.
    EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 380);
    // Applying an advance moves no money: cash stays at 1000, no journal row is added and the
    // master's AccountNo stays empty.
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsGet where PayType = '预收转应收'"))
                  .toString(),
              QString());
    // The sales bill still owes 300 - 120 = 180.
    EXPECT_EQ(openAmounts(receiptSide(), QStringLiteral("C1")).value(QStringLiteral("XS260102001")),
              180);

    // Deleting takes each effect back.
    m_messages.answer(ui::okText());
    // With OK scripted as the answer, deleting the application restores prepaid to 500. Deleting
    // the advance afterwards brings prepaid to 0 and the bank back to 5000.
    ASSERT_TRUE(apply.remove());
    EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 500);
    ASSERT_TRUE(advance.showBill(QStringLiteral("SK260105001")));
    m_messages.answer(ui::okText());
    ASSERT_TRUE(advance.remove());
    EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 0);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 0);
}

TEST_F(FundBillTest, AnAdvanceIsAppliedOnlyOnce) {
    // An advance of 100 applied in full by three applications: a fourth is refused naming the
    // balance, and the advance can be neither deleted nor reduced while they hold its money.
    struct Side {
        const FundSide& side;
        const char* partner;
        const char* table;
        // For the supplier, the opening debt is listed both first and third, so it is applied
        // twice.
        QStringList bills;  // three open bills of the partner
        const char* prefix;
    };
    const Side sides[] = {
        {receiptSide(),
         "C1",
         "Client",
         {QStringLiteral("期初欠收"), QStringLiteral("XS260102001"), QStringLiteral("XS260103001")},
         "SK"},
        {paymentSide(),
         "S1",
         "Supplier",
         {QStringLiteral("期初欠付"), QStringLiteral("JH260102001"), QStringLiteral("期初欠付")},
         "FK"},
    };
    // The fixture is torn down and set up again for each side, so both sides start from the same
    // data and the same balances.
    for (const Side& s : sides) {
        SCOPED_TRACE(s.prefix);
        TearDown();
        SetUp();
        const QString partner = QString::fromLatin1(s.partner);
        // typeTexts is indexed by kind and gives the names used inside the refusal texts.
        const QString advanceText = s.side.typeTexts[Advance];
        const QString appliedText = s.side.typeTexts[ApplyAdvance];
        FundBill advance(s.side);
        ASSERT_TRUE(advance.newBill());
        advance.setPartner(partner);
        advance.setKind(Advance);
        advance.header.amount = 100;
        advance.header.account = QStringLiteral("现金");
        ASSERT_TRUE(isDone(advance.save()));
        const QString advanceNo = advance.billNo();
        // Builds, fills and saves one application of the advance. It returns the outcome and the
        // new number, and defaults the date to the advance's own day.
        auto apply = [&](const QString& bill, double amount, QDate date = QDate(2026, 1, 5)) {
            FundBill b(s.side);
            EXPECT_TRUE(b.newBill());
            b.setPartner(partner);
            b.setKind(ApplyAdvance);
            b.header.date = date;
            take(b, {bill});
            setThisPay(b, bill, amount);
            b.header.amount = amount;
            return std::pair{b.save(), b.billNo()};
        };
        QStringList applied;
        for (int i = 0; i < 3; ++i) {
            // The supplier's third one settles the rest of the opening debt again.
            const auto [o, applyNo] = apply(s.bills[i], i == 0 ? 40 : 30);
            // Amounts of 40, 30 and 30 use the whole advance of 100. The supplier's opening debt
            // of 80 can take 40 and then 30 more.
            ASSERT_TRUE(isDone(o));
            applied << applyNo;
        }
        EXPECT_EQ(prepaid(QString::fromLatin1(s.table), partner), 0);
        // A fourth application of 10 is refused, and the message states the 0.00 balance and the
        // 10.00 amount.
        EXPECT_EQ(refusal(apply(s.bills[1], 10).first),
                  QStringLiteral("%1余额为0.00,%2金额10.00超过余额,不能保存!")
                      .arg(advanceText, appliedText));
        // Named: the applications its money would be missing from.
        const auto used = [&](const QStringList& bills) {
            // Builds the "already used" message, naming the applications joined by the enumeration
            // comma.
            return QStringLiteral("此%1已被%2 %3 使用,")
                .arg(advanceText, appliedText, bills.join(QStringLiteral("、")));
        };
        ASSERT_TRUE(advance.showBill(advance.billNo()));
        m_messages.clear();
        // Deleting the advance is refused, and the message names all three applications.
        EXPECT_EQ(refusal(advance.remove()), used(applied) + QStringLiteral("不能删除!"));
        ASSERT_TRUE(advance.beginEdit());
        advance.header.amount = 90;
        // Cutting the advance to 90 still covers the first two applications (40 + 30) but leaves
        // the last one 10 short, so only the last is named.
        EXPECT_EQ(refusal(advance.save()), used({applied.last()}) + QStringLiteral("不能保存!"));
        // cancel drops the edit, so prepaid stays at 0. Cash reflects only the advance: 1000 + 100
        // for a receipt, 1000 - 100 for a payment.
        advance.cancel();
        EXPECT_EQ(prepaid(QString::fromLatin1(s.table), partner), 0);
        EXPECT_EQ(balance(QStringLiteral("现金")), s.side.receipt ? 1100 : 900);

        // The last application deleted frees its 30: the advance may come down by that much.
        FundBill last(s.side);
        ASSERT_TRUE(last.showBill(applied.last()));
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(last.remove()));
        ASSERT_TRUE(advance.showBill(advanceNo));
        ASSERT_TRUE(advance.beginEdit());
        advance.header.amount = 70;
        // 70 is exactly what the two remaining applications use, 40 + 30, so this reduction saves.
        // An application dated the day before the advance is then refused, because the balance is
        // judged as of that date.
        ASSERT_TRUE(isDone(advance.save()));
        // An application dated before the only advance finds nothing prepaid on its day.
        EXPECT_EQ(refusal(apply(s.bills[1], 1, QDate(2026, 1, 4)).first),
                  QStringLiteral("%1余额为0.00,%2金额1.00超过余额,不能保存!")
                      .arg(advanceText, appliedText));
        expectPrepaidAgrees(s.prefix);
        expectAccountsAgree(s.prefix);
    }
}

TEST_F(FundBillTest, PaymentIsTheReceiptsTwin) {
    FundBill pay(paymentSide());
    ASSERT_TRUE(pay.newBill());
    pay.setPartner(QStringLiteral("S1"));
    // The supplier has two open items: an opening debt of 80 and JH260102001 at 400.
    EXPECT_EQ(openAmounts(paymentSide(), QStringLiteral("S1")),
              (QMap<QString, double>{{QStringLiteral("期初欠付"), 80},
                                     {QStringLiteral("JH260102001"), 400}}));
    take(pay, {QStringLiteral("期初欠付"), QStringLiteral("JH260102001")});
    pay.header.amount = 300;
    // The rest is added to what a line already holds, capped by what is open.
    setThisPay(pay, QStringLiteral("JH260102001"), 100);
    // On the payment side, the rest of the amount (300 - 100 = 200) is added to the line's 100,
    // capped by the 400 still open. The line ends at 300 and the total equals the amount.
    pay.allocateRest(
        pay.lines().findRow(QStringLiteral("BillNo"), {QStringLiteral("JH260102001")}));
    EXPECT_DOUBLE_EQ(pay.totals().thisPay, 300);
    pay.header.account = QStringLiteral("工行");
    ASSERT_TRUE(isDone(pay.save()));
    EXPECT_EQ(pay.billNo(), QStringLiteral("FK260105001"));
    // The bank goes from 5000 to 4700. The journal row records 300 paid out and nothing received.
    EXPECT_EQ(balance(QStringLiteral("工行")), 4700);
    EXPECT_EQ(scalar(QStringLiteral("select Brief || '|' || GetSum || '|' || PaySum || '|' || "
                                    "Optype from FundGetPayDlt"))
                  .toString(),
              QStringLiteral("付款给【华东五金】单号:FK260105001|0.0|300.0|进货付款"));

    FundBill advance(paymentSide());
    ASSERT_TRUE(advance.newBill());
    advance.setPartner(QStringLiteral("S1"));
    advance.setKind(Advance);
    advance.header.amount = 60;
    advance.header.account = QStringLiteral("现金");
    ASSERT_TRUE(isDone(advance.save()));
    EXPECT_EQ(prepaid(QStringLiteral("Supplier"), QStringLiteral("S1")), 60);
    // A payment advance of 60 raises the supplier's prepaid to 60 and takes cash from 1000 to 940.
    EXPECT_EQ(balance(QStringLiteral("现金")), 940);
    expectAccountsAgree("payments");
    expectPrepaidAgrees("payments");
}

TEST_F(FundBillTest, AllocatingTheRestOnAReceiptReplacesTheLine) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    take(bill, {QStringLiteral("期初欠收"), QStringLiteral("XS260102001")});
    bill.header.amount = 130;
    setThisPay(bill, QStringLiteral("XS260102001"), 50);
    const int first = bill.lines().findRow(QStringLiteral("BillNo"), {QStringLiteral("期初欠收")});
    // On the receipt side, the rest is the amount less the other lines: 130 - 50 = 80. That is
    // below the 100 open, so the line becomes 80.
    bill.allocateRest(first);  // rest 80 < 100 open
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(first, QStringLiteral("ThisPay")).toDouble(), 80);
    const int second =
        bill.lines().findRow(QStringLiteral("BillNo"), {QStringLiteral("XS260102001")});
    // The lines now total 80 + 50 = 130, so the rest is 0. On a receipt the rest replaces the
    // line's 50 instead of being added to it.
    bill.allocateRest(second);  // rest 0 replaces the 50
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(second, QStringLiteral("ThisPay")).toDouble(), 0);

    // Confirming a line cuts it to what is open less its discount.
    setThisPay(bill, QStringLiteral("XS260102001"), 900, 25);
    // ThisPay of 900 with a discount of 25 is cut to the 300 open less 25, giving 275.
    bill.confirmThisPay(second);
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(second, QStringLiteral("ThisPay")).toDouble(), 275);
}

TEST_F(FundBillTest, ValidationRefusesWithTheKindsMessages) {
    // Each case sets the header fields directly and gives either no lines or one hand-built line
    // carrying the allocated sum.
    struct Case {
        const char* what;
        bool payment;
        int kind;
        const char* partner;
        double amount;
        bool lines;
        double allocated;
        QDate date;
        const char* account;
        const char* message;
    };
    const QDate d(2026, 1, 5);
    // Several cases share one message: no client and an unknown client are refused alike. The
    // payment side has its own wording for each refusal.
    const Case cases[] = {
        {"before start", false, Settle, "C1", 10, true, 10, QDate(2025, 12, 31), "",
         "录单日期小于建帐日期,请重新输入!"},
        {"no client", false, Settle, "", 10, true, 10, d, "", "请输入客户编码和收款金额,不能保存!"},
        {"unknown client", false, Settle, "C9", 10, true, 10, d, "",
         "请输入客户编码和收款金额,不能保存!"},
        {"no amount", false, Advance, "C1", 0, false, 0, d, "",
         "请输入客户编码和收款金额,不能保存!"},
        {"no lines", false, Settle, "C1", 10, false, 0, d, "",
         "请点击'选择应收销售单据'对单付款,否则不能保存!"},
        {"unequal", false, ApplyAdvance, "C1", 10, true, 9.99, d, "",
         "收款总金额和对单收款明细金额累计不相等,请重新分配!"},
        {"unknown account", false, Advance, "C1", 10, false, 0, d, "农行",
         "帐户 农行 不存在,请重新选择!"},
        {"no supplier", true, Settle, "", 10, true, 10, d, "",
         "请输入供应商和付款金额,否则不能保存!"},
        {"payment no lines", true, ApplyAdvance, "S1", 10, false, 0, d, "",
         "请点击'选择应付进货单'对单付款,否则不能保存!"},
        {"payment unequal", true, Settle, "S1", 10, true, 11, d, "",
         "总金额和对单付款明细金额累计不相等,请重新分配!"},
    };
    for (const Case& c : cases) {
        FundBill bill(c.payment ? paymentSide() : receiptSide());
        ASSERT_TRUE(bill.newBill());
        // Fields are assigned directly instead of through setPartner and setKind, so neither lines
        // nor account are cleared by a change of kind.
        bill.header.partnerCode = QString::fromLatin1(c.partner);
        bill.header.kind = c.kind;
        bill.header.amount = c.amount;
        bill.header.date = c.date;
        bill.header.account = QString::fromUtf8(c.account);
        // One line naming a real open bill of the side is added, with ThisPay set to the case's
        // allocated sum.
        if (c.lines) {
            bill.lines().append();
            bill.lines().setValue(QStringLiteral("BillNo"), c.payment
                                                                ? QStringLiteral("JH260102001")
                                                                : QStringLiteral("XS260102001"));
            bill.lines().setValue(QStringLiteral("ThisPay"), c.allocated);
            bill.lines().post();
        }
        m_messages.clear();
        EXPECT_EQ(refusal(bill.save()), QString::fromUtf8(c.message)) << c.what;
        // A refused save leaves the bill in Add state.
        EXPECT_EQ(bill.state(), bill::State::Add) << c.what;
    }
    // No case writes a master row on either side.
    EXPECT_EQ(count(QStringLiteral("GoodsGet")) + count(QStringLiteral("GoodsPay")), 0);
}

TEST_F(FundBillTest, ClosedMonthRefusesSaveEditAndDelete) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    bill.setKind(Advance);
    bill.header.amount = 10;
    ASSERT_TRUE(bill.save());

    // Setting Confirms on the stored master is enough to refuse both editing and deleting that
    // bill.
    conn().exec(QStringLiteral("update GoodsGet set Confirms = 1"));
    EXPECT_EQ(refusal(bill.beginEdit()), QStringLiteral("单据已经月结,不能修改!"));
    // OK is scripted, so the delete's refusal cannot come from a cancelled question.
    m_messages.answer(ui::okText());
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据已经月结,不能删除!"));
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 1);

    // A Monstat row for January 2026 refuses a new bill dated in that month.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    bill.setKind(Advance);
    bill.header.amount = 10;
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("此月数据已经月结,请将录单日期修改正确!"));
}

TEST_F(FundBillTest, EditKeepsNumberAndAnUnchangedSaveLeavesTheBooks) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    take(bill, {QStringLiteral("XS260102001"), QStringLiteral("XS260103001")});
    // The line takes 280 with a discount of 20 against the 300 owed, which leaves nothing open.
    // The amount is 280 + 100 = 380.
    setThisPay(bill, QStringLiteral("XS260102001"), 280, 20);
    setThisPay(bill, QStringLiteral("XS260103001"), 100);
    bill.header.amount = 380;
    bill.header.account = QStringLiteral("现金");
    ASSERT_TRUE(isDone(bill.save()));
    // The settlement discount is carried into the sales bill's discount.
    EXPECT_EQ(number(QStringLiteral("select DecSum from GoodsOut where BillNo = 'XS260102001'")),
              20);
    // The 20 discount is written into the sales bill's DecSum.
    EXPECT_TRUE(
        openAmounts(receiptSide(), QStringLiteral("C1")).value(QStringLiteral("XS260102001")) == 0);
    // Snapshot of the money tables, compared after an edit that changes nothing.
    const auto before = dumpMoney(false);

    ASSERT_TRUE(bill.beginEdit());
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105001"));
    // Saving an unchanged edit keeps the number and leaves the books identical to the snapshot.
    expectSameBooks(dumpMoney(false), before, "unchanged edit");

    // A changed amount and account: the old effect goes, the new one comes.
    ASSERT_TRUE(bill.beginEdit());
    setThisPay(bill, QStringLiteral("XS260103001"), 50);
    setThisPay(bill, QStringLiteral("XS260102001"), 280, 0);
    // The amount is now 280 + 50 = 330 with no discount. The old effect is removed, so cash
    // returns to 1000, the bank rises to 5330 and DecSum returns to 0.
    bill.header.amount = 330;
    bill.header.account = QStringLiteral("工行");
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5330);
    EXPECT_EQ(number(QStringLiteral("select DecSum from GoodsOut where BillNo = 'XS260102001'")),
              0);
    // The edit replaces the old rows rather than adding new ones, so one master row and one
    // journal row remain.
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 1);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);
    expectAccountsAgree("edit");

    m_messages.answer(ui::okText());
    // Deleting removes the lines, takes the 330 back out of the bank and clears billNo.
    ASSERT_TRUE(bill.remove());
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 0);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    EXPECT_EQ(bill.billNo(), QString());
}

TEST_F(FundBillTest, BillsOfStockBillsAreNotEditedButDeletingUnlinksThem) {
    // A sales bill received at once owns its receipt.
    stock::SalesBill sale;
    startSale(sale);
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    addLine(sale, QStringLiteral("G1"), 2, 5);
    sale.header.pay = 10;
    sale.header.account = QStringLiteral("现金");
    // A sale with pay 10 in cash writes its own receipt, linked through the sale's FundBillNo, and
    // cash rises to 1010.
    ASSERT_TRUE(isDone(sale.save()));
    const QString saleNo = sale.billNo();
    const QString receiptNo =
        scalar(QStringLiteral("select FundBillNo from GoodsOut where BillNo = ?"), {saleNo})
            .toString();
    ASSERT_EQ(receiptNo, QStringLiteral("SK260105001"));
    EXPECT_EQ(balance(QStringLiteral("现金")), 1010);

    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.showBill(receiptNo));
    // A receipt owned by a sale cannot be edited, but it can still be deleted.
    EXPECT_EQ(refusal(bill.beginEdit()), QStringLiteral("此单为销售单直接收款,不能修改!"));
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(bill.remove()));
    const auto saleRow = [&] {
        return scalar(QStringLiteral("select PaySum || '|' || AccountNo || '|' || FundBillNo || "
                                     "'|' || TotalSum from GoodsOut where BillNo = ?"),
                      {saleNo})
            .toString();
    };
    // Deleting the receipt empties the sale's PaySum, AccountNo and FundBillNo, keeps its total,
    // and returns cash to 1000.
    EXPECT_EQ(saleRow(), QStringLiteral("0.0|||10.0"));
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    expectAccountsAgree("unlinked");
    // Saved again as it stands, the sale changes nothing.
    ASSERT_TRUE(isDone(sale.showBill(saleNo)));
    ASSERT_TRUE(isDone(sale.beginEdit()));
    // Resaving the unlinked sale as it stands does not write a new receipt.
    ASSERT_TRUE(isDone(sale.save()));
    EXPECT_EQ(saleRow(), QStringLiteral("0.0|||10.0"));

    // An advance taken on a sales order.
    FundBill advance(receiptSide());
    ASSERT_TRUE(advance.newBill());
    advance.setPartner(QStringLiteral("C1"));
    advance.setKind(Advance);
    advance.header.amount = 40;
    advance.header.account = QStringLiteral("现金");
    ASSERT_TRUE(advance.save());
    // The order row is inserted directly, linked to the advance through its FundBillNo.
    conn().exec(QStringLiteral("insert into GoodsOutOrder (BillNo, Client, PaySum, AccountNo, "
                               "FundBillNo) values ('DD260105001', 'C1', 40, '现金', ?)"),
                {advance.billNo()});
    EXPECT_EQ(refusal(advance.beginEdit()), QStringLiteral("此单为订货单直接预收款,不能修改!"));
    m_messages.answer(ui::okText());
    ASSERT_TRUE(advance.remove());
    // Deleting the advance empties the order's PaySum, AccountNo and FundBillNo.
    EXPECT_EQ(scalar(QStringLiteral("select PaySum || '|' || AccountNo || '|' || FundBillNo from "
                                    "GoodsOutOrder"))
                  .toString(),
              QStringLiteral("0.0||"));
    expectPrepaidAgrees("order advance");
}

TEST_F(FundBillTest, BillsOfReturnsAreNeitherShownNorNavigatedTo) {
    // Four masters are seeded directly. Those whose pay type starts with the return prefix (the
    // one the later delete's like pattern excludes) are hidden.
    conn().execScript(QStringLiteral(
        "insert into GoodsGet (FundBillNo, Client, PayType, PaySum) values "
        "('SK260105001', 'C1', '退货', -20), ('SK260105002', 'C1', '应收款', 5), "
        "('SK260105003', 'C1', '退货冲应收', 30), ('SK260105004', 'C1', '预收款', 7);"));
    FundBill bill(receiptSide());
    // A hidden bill cannot be shown. The same refusal text is given as for a missing bill.
    EXPECT_EQ(refusal(bill.showBill(QStringLiteral("SK260105001"))), noBillText());
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::First)));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105002"));
    // Next skips the hidden 003 and lands on 004. Past the last visible bill, navigation fails,
    // and a failed Prior keeps the current bill.
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::Next)));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105004"));
    EXPECT_FALSE(bill.navigate(bill::Nav::Next));
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::Prior)));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105002"));
    EXPECT_FALSE(bill.navigate(bill::Nav::Prior));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105002"));
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::Last)));
    EXPECT_EQ(bill.billNo(), QStringLiteral("SK260105004"));
    conn().exec(QStringLiteral("delete from GoodsGet where PayType not like '退货%'"));
    // Once only hidden bills remain, First and Last both fail.
    EXPECT_FALSE(bill.navigate(bill::Nav::First));
    EXPECT_FALSE(bill.navigate(bill::Nav::Last));
}

TEST_F(FundBillTest, NumberingIsSharedWithTheStockBillsPayments) {
    stock::PurchaseBill purchase;
    startPurchase(purchase);
    addLine(purchase, QStringLiteral("G1"), 2, 5);
    purchase.header.pay = 10;
    purchase.header.account = QStringLiteral("现金");
    ASSERT_TRUE(isDone(purchase.save()));
    // A purchase paid at once takes the first payment number of the day.
    EXPECT_EQ(scalar(QStringLiteral("select FundBillNo from GoodsPay")).toString(),
              QStringLiteral("FK260105001"));

    FundBill pay(paymentSide());
    ASSERT_TRUE(pay.newBill());
    pay.setPartner(QStringLiteral("S1"));
    pay.setKind(Advance);
    pay.header.amount = 5;
    pay.header.date = QDate(2026, 1, 2);  // the bill date does not enter the number
    ASSERT_TRUE(pay.save());
    // The payment bill shares that daily sequence and gets 002, although it is dated 2026-01-02.
    EXPECT_EQ(pay.billNo(), QStringLiteral("FK260105002"));

    // A full day refuses the next one and writes nothing.
    conn().exec(
        QStringLiteral("insert into GoodsPay (FundBillNo, Supplier, PayType) values "
                       "('FK260105999', 'S1', '应付款')"));
    // After a row numbered 999 is inserted for the day, no further number is left. The save is
    // refused with the bill-number-full text, and refusedUnchanged also checks that the money rows
    // did not change.
    ASSERT_TRUE(pay.newBill());
    pay.setPartner(QStringLiteral("S1"));
    pay.setKind(Advance);
    pay.header.amount = 5;
    pay.header.account = QStringLiteral("现金");
    EXPECT_EQ(refusal(refusedUnchanged(
                  moneyRows, [&] { return pay.save(); }, "full day")),
              bill::billNumberFullText());
}

TEST_F(FundBillTest, AFailureMidSaveChangesNothing) {
    FundBill bill(receiptSide());
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    take(bill, {QStringLiteral("XS260102001")});
    setThisPay(bill, QStringLiteral("XS260102001"), 100, 5);
    bill.header.amount = 100;
    bill.header.account = QStringLiteral("现金");
    ASSERT_TRUE(bill.save());
    ASSERT_TRUE(bill.beginEdit());
    setThisPay(bill, QStringLiteral("XS260102001"), 60, 0);
    bill.header.amount = 60;
    // The lines are written last: by then balances, master and journal have changed.
    conn().exec(
        QStringLiteral("create trigger Fail before insert on DetailGet begin "
                       "select raise(abort, 'disk full'); end"));
    // The trigger aborts the first DetailGet insert. The save must then undo the balance, master
    // and journal changes already made, and the save-failed text is shown.
    expectSaveRefused(moneyRows, bill, QStringLiteral("存盘失败！"), "failed edit");
    // The bill keeps its edited amount in memory, so it can be saved again once the trigger is
    // gone.
    EXPECT_DOUBLE_EQ(bill.header.amount, 60);

    conn().exec(QStringLiteral("drop trigger Fail"));
    ASSERT_TRUE(bill.save());
    // The resave replaces the first save's 100: cash ends at 1000 + 60 = 1060.
    EXPECT_EQ(balance(QStringLiteral("现金")), 1060);
}

TEST_F(FundBillTest, DeleteNeedsABillAnswerAndRight) {
    FundBill bill(receiptSide());
    // remove with no bill shown is refused with the bill-does-not-exist text.
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据不存在!"));
    ASSERT_TRUE(bill.newBill());
    bill.setPartner(QStringLiteral("C1"));
    bill.setKind(Advance);
    bill.header.amount = 10;
    ASSERT_TRUE(bill.save());
    // Cancel is the default answer.
    EXPECT_FALSE(bill.remove());
    // Cancel being the default answer, the delete returns false and the bill stays stored.
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 1);
    // This UserModule row for U1 on FrmFundGet carries the shown RDelete value, which makes remove
    // refuse the delete.
    DMSystem().SysConn().exec(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RDelete) values (?, ?, ?)"),
        {QStringLiteral("U1"), QStringLiteral("FrmFundGet"), QStringLiteral("ㄨ")});
    m_messages.clear();
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("对不起,你没有删除权限!"));
    // The rights check refuses before any question is asked.
    EXPECT_TRUE(m_messages.requests().isEmpty());  // no question
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 1);
}

}  // namespace
