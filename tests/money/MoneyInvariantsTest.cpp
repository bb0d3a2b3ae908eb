/*
 * Drives 200 random steps over receipts, payments, fare, income and expense bills, bank transfers,
 * and sales and purchase bills. After each step it checks that accounts, prepaid balances, partner
 * debts and settlement discounts still agree with the rows behind them. A fixed seed makes every
 * run take the same sequence, so a failing step can be replayed. Each bill object is reused across
 * steps, so a step may edit or delete whatever that object saved last. The closing expectations
 * confirm that the sequence posted journal rows, saved applications and tried deleting advances.
 */
#include "MoneyFixture.h"

#include <random>

namespace {

using namespace money;

// Random saves, edits and deletes of every money-bill kind; after each step every account
// balance equals its opening plus its journal rows and every prepaid balance its advances.
class MoneyInvariantsTest : public MoneyFixture {
protected:
    // What a partner owes (the receivable and payable views) is its opening debt plus its bills
    // less what its settlement lines took (on the opening debt with their discount: the bills
    // carry theirs) and its prepaid balance; and what the open bills list as still owed on the
    // opening debt is what the chooser of a new receipt or payment offers.
    static void expectPartnersAgree(const std::string& step) {
        struct Side {
            const char *partner, *view, *bills, *lines, *master, *detail, *returns, *opening, *open;
            const FundSide& money;
        };
        for (const Side& s :
             {Side{"Client", "QueryGetAcct", "GoodsOut", "DetailGsO", "GoodsGet", "DetailGet",
                   "'退货', '退货冲应收'", "期初欠收", "QueryGetNot", receiptSide()},
              Side{"Supplier", "QueryPayAcct", "GoodsIn", "DetailGsIn", "GoodsPay", "DetailPay",
                   "'退货', '退货冲应付'", "期初欠付", "QueryPayNot", paymentSide()}}) {
            // Column 1 sums the view's FirstOwe + TotalSum - PaySum. Column 2 rebuilds it from
            // opening debt, plus each bill's detail Sums less DecSum, less ThisPay of lines
            // outside the return pay types, less ThisDecSum of lines on the opening debt, less the
            // prepaid balance. With only the fixture, C1 comes to 100 + 300 + (220 - 20) = 600 and
            // S1 to 80 + 400 = 480. Both ? take the opening-debt number.
            QSqlQuery q = conn().exec(
                QStringLiteral(
                    "select p.Id, (select coalesce(sum(v.FirstOwe + v.TotalSum - v.PaySum), 0) "
                    "from %2 v where v.%1 = p.Id), "
                    "coalesce(p.FirstOwe, 0) + coalesce((select sum((select coalesce(sum(d.Sums), "
                    "0) from %4 d where d.BillNo = b.BillNo) - coalesce(b.DecSum, 0)) from %3 b "
                    "where b.%1 = p.Id), 0) - coalesce((select sum(l.ThisPay) from %5 m join %6 l "
                    "on l.FundBillNo = m.FundBillNo where m.%1 = p.Id and m.PayType not in (%7)), "
                    "0) - coalesce((select sum(l.ThisDecSum) from %5 m join %6 l on l.FundBillNo "
                    "= m.FundBillNo where m.%1 = p.Id and l.BillNo = ?), 0) "
                    "- coalesce(p.Balance, 0), "
                    "(select TotalSum - BackSum - PaySum from %8 o where o.%1 = p.Id and "
                    "o.BillNo = ?) from %1 p")
                    .arg(QString::fromLatin1(s.partner), QString::fromLatin1(s.view),
                         QString::fromLatin1(s.bills), QString::fromLatin1(s.lines),
                         QString::fromLatin1(s.master), QString::fromLatin1(s.detail),
                         QString::fromUtf8(s.returns), QString::fromLatin1(s.open)),
                {QString::fromUtf8(s.opening), QString::fromUtf8(s.opening)});
            while (q.next()) {
                const QString partner = q.value(0).toString();
                EXPECT_EQ(R(q.value(1).toDouble(), 4), R(q.value(2).toDouble(), 4))
                    << step << " " << partner.toStdString();
                // A missing row on either side reads as 0: a null QVariant converts to 0.0 and
                // value() falls back to 0. openAmounts builds a fresh bill for each partner at
                // every step.
                const double listed = R(q.value(3).toDouble(), 2);
                const double offered =
                    openAmounts(s.money, partner).value(QString::fromUtf8(s.opening), 0);
                EXPECT_EQ(listed, offered) << step << " " << partner.toStdString();
            }
        }
    }
};

TEST_F(MoneyInvariantsTest, RandomSequenceKeepsTheBooks) {
    // The fixed seed gives the same 200 steps on every run.
    std::mt19937 rng(20260105);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Index 0 is an empty account, so money bills are also saved with no account; the bank and
    // stock steps pick only index 1 or 2.
    const QStringList accounts = {QString(), QStringLiteral("现金"), QStringLiteral("工行")};
    // Quarter steps from 0.25 to 100: pick 0 gives 1/4 and pick 399 gives 400/4. Quarters are
    // exact in binary floating point, so their sums carry no rounding error.
    auto amount = [&] { return (1 + pick(400)) / 4.0; };

    FundBill receipt(receiptSide());
    FundBill payment(paymentSide());
    OtherBill fare(fareKind());
    OtherBill income(inComeKind());
    OtherBill expense(outComeKind());
    BankBill bank;

    // Advances applied, and advances deleted or refused deleting while applications held them.
    int applied = 0, advancesDeleted = 0, deletesRefused = 0;
    // Chooses one of three actions on the receipt or payment: delete what the object last saved,
    // edit it, or start a new bill. The edit falls back to a new bill when nothing is saved or
    // beginEdit refuses.
    auto fundStep = [&](FundBill& bill, const QString& partner) {
        const int action = pick(3);
        if (action == 2 && !bill.billNo().isEmpty()) {
            const bool advance = bill.header.kind == Advance;
            // Queues OK for the delete confirmation. A refused delete of an advance is counted,
            // and m_messages is cleared before the next step.
            m_messages.answer(ui::okText());
            const Outcome removed = bill.remove();
            advancesDeleted += advance && removed.ok() ? 1 : 0;
            if (advance && !removed.ok()) {
                ++deletesRefused;
                m_messages.clear();
            }
            return;
        }
        if (action == 1 && !bill.billNo().isEmpty() && bill.beginEdit()) {
            // Only an advance gets a new amount; other kinds keep theirs. An application of an
            // advance also keeps its account.
            bill.header.amount = bill.header.kind == Advance ? amount() : bill.header.amount;
            if (bill.header.kind != ApplyAdvance)
                bill.header.account = accounts[pick(3)];
        } else {
            ASSERT_TRUE(bill.newBill());
            bill.setPartner(partner);
            // The kind is one of 0 to 2. An advance needs only an amount, and every other kind
            // settles open bills.
            bill.setKind(pick(3));
            bill.header.account = accounts[pick(3)];
            if (bill.header.kind == Advance) {
                bill.header.amount = amount();
            } else {
                ASSERT_TRUE(bill.chooseBills());
                for (int r = 0; r < bill.openBills().recordCount(); ++r) {
                    bill.openBills().moveTo(r);
                    // Each open bill is chosen with probability one half.
                    bill.openBills().setValue(QStringLiteral("IsSettle"), pick(2) == 0);
                    bill.openBills().post();
                }
                bill.takeChosenBills();
                // If no bill was chosen the new bill is cancelled and nothing is saved.
                if (bill.lines().isEmpty()) {
                    bill.cancel();
                    return;
                }
                // A random amount is in place while allocateRest runs on each line in turn.
                // Afterwards the header amount is replaced by the lines' thisPay total, so header
                // and lines agree.
                bill.header.amount = amount();
                for (int r = 0; r < bill.lines().recordCount(); ++r) {
                    bill.lines().moveTo(r);
                    // About one line in three gets a settlement discount of 1.
                    bill.lines().setValue(QStringLiteral("ThisDecSum"), pick(3) == 0 ? 1.0 : 0.0);
                    bill.lines().post();
                    bill.allocateRest(r);
                }
                bill.header.amount = bill.totals().thisPay;
            }
        }
        // Read before the save, so applied counts only saved applications. A refused save is
        // cancelled, which frees the object for the next step.
        const bool applying = bill.header.kind == ApplyAdvance;
        if (!bill.save())
            bill.cancel();
        else
            applied += applying ? 1 : 0;
    };

    // Rebuilds a fare, income or expense bill with 1 to 3 lines, F0 onward, whose sums make up the
    // total. Every save must succeed, with or without an account.
    auto otherStep = [&](OtherBill& bill) {
        const int action = pick(3);
        if (action == 2 && !bill.billNo().isEmpty()) {
            m_messages.answer(ui::okText());
            bill.remove();
            return;
        }
        if (!(action == 1 && !bill.billNo().isEmpty() && bill.beginEdit())) {
            ASSERT_TRUE(bill.newBill());
        }
        // Lines are cleared even on edit, so the total matches exactly the lines written in this
        // step.
        bill.lines().clearRows();
        double total = 0;
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            const double sum = amount();
            total += sum;
            bill.lines().append();
            bill.lines().setValue(QStringLiteral("FareId"), QStringLiteral("F%1").arg(i));
            bill.lines().setValue(QStringLiteral("ItemSum"), sum);
            bill.lines().post();
        }
        bill.header.total = total;
        bill.header.account = accounts[pick(3)];
        ASSERT_TRUE(isDone(bill.save()));
    };

    auto bankStep = [&] {
        // Deletes only when the object holds a saved transfer and is not in the middle of entering
        // one.
        if (pick(3) == 0 && !bank.billNo().isEmpty() && !bank.entering()) {
            m_messages.answer(ui::okText());
            ASSERT_TRUE(bank.remove());
            return;
        }
        ASSERT_TRUE(bank.newBill());
        bank.header.amount = amount();
        // out is 1 or 2 and in is 3 - out, so money moves between 现金 and 工行 in either direction,
        // never within one account.
        const int out = 1 + pick(2);
        bank.header.accountOut = accounts[out];
        bank.header.accountIn = accounts[3 - out];
        ASSERT_TRUE(bank.save());
    };

    // Purchase and sales bills, some paid at once through an account, some deleted again.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100000, 2, 200000);
    stock::SalesBill sale;
    stock::PurchaseBill purchase;
    // Shared by sales and purchases; the header is passed separately because each bill object
    // holds its own.
    auto stockStep = [&](stock::TradeBill& bill, stock::TradeHeader& h, const QString& partner) {
        if (pick(4) == 0 && !bill.billNo().isEmpty()) {
            m_messages.answer(ui::okText());
            bill.remove();
            return;
        }
        ASSERT_TRUE(bill.newBill());
        h.partnerCode = partner;
        h.storageCode = QStringLiteral("K1");
        h.storageName = QStringLiteral("一号库");
        addLine(bill, QStringLiteral("G1"), 1 + pick(3), amount());
        if (pick(2) == 0) {
            // Half the bills are paid on save through a real account, a quarter to all of the
            // total. For example, a total of 90 with pick 1 gives 45.
            h.pay = R(bill.amountTotal() * (1 + pick(4)) / 4.0, 2);
            h.account = accounts[1 + pick(2)];
        }
        const Outcome saved = bill.save();
        ASSERT_TRUE(saved) << saved.message.toStdString();
    };

    for (int step = 0; step < 200; ++step) {
        // Each of the eight outcomes is drawn with probability 1/8: 0 receipt, 1 payment, 2 to 4
        // fare, income and expense, 5 bank, 6 sale, 7 purchase.
        switch (pick(8)) {
            case 6:
                stockStep(sale, sale.header, QStringLiteral("C1"));
                break;
            case 7:
                stockStep(purchase, purchase.header, QStringLiteral("S1"));
                break;
            case 0:
                fundStep(receipt, QStringLiteral("C1"));
                break;
            case 1:
                fundStep(payment, QStringLiteral("S1"));
                break;
            case 2:
                otherStep(fare);
                break;
            case 3:
                otherStep(income);
                break;
            case 4:
                otherStep(expense);
                break;
            default:
                bankStep();
                break;
        }
        // ASSERTs inside the lambdas only leave the lambda, so a fatal failure is caught here
        // before the checks run on a half-done step.
        if (HasFatalFailure())
            return;
        const std::string where = "step " + std::to_string(step);
        expectAccountsAgree(where);
        expectPrepaidAgrees(where);
        // No advance is used twice: no prepaid balance below nothing.
        EXPECT_EQ(number(QStringLiteral("select count(*) from Client where R(Balance, 4) < 0")) +
                      number(QStringLiteral("select count(*) from Supplier where R(Balance, 4) < "
                                            "0")),
                  0)
            << where;
        expectPartnersAgree(where);
        // Every settlement discount that a line holds is in its bill's discount.
        EXPECT_EQ(R(number(QStringLiteral("select coalesce(sum(DecSum), 0) from GoodsOut")), 4),
                  R(20 + number(QStringLiteral("select coalesce(sum(ThisDecSum), 0) from "
                                               "DetailGet where BillNo <> '期初欠收'")),
                    4))
            << where;
        // Stops at the first failing step so that later steps do not pile up errors that follow
        // from it.
        if (HasFailure())
            return;
    }
    // These expectations confirm that the sequence posted journal rows, saved an application of an
    // advance and tried deleting an advance.
    EXPECT_GT(count(QStringLiteral("FundGetPayDlt")), 10);
    EXPECT_GT(applied, 0);
    EXPECT_GT(advancesDeleted + deletesRefused, 0);
}

}  // namespace
