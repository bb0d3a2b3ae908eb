#include "MoneyFixture.h"

#include <random>

namespace {

using namespace money;

// Random saves, edits and deletes of every money-bill kind; after each step every account
// balance equals its opening plus its journal rows and every prepaid balance its advances.
class MoneyInvariantsTest : public MoneyFixture {};

TEST_F(MoneyInvariantsTest, RandomSequenceKeepsTheBooks) {
    std::mt19937 rng(20260105);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList accounts = {QString(), QStringLiteral("现金"), QStringLiteral("工行")};
    auto amount = [&] { return (1 + pick(400)) / 4.0; };

    FundBill receipt(receiptSide());
    FundBill payment(paymentSide());
    OtherBill fare(fareKind());
    OtherBill income(inComeKind());
    OtherBill expense(outComeKind());
    BankBill bank;

    auto fundStep = [&](FundBill& bill, const QString& partner) {
        const int action = pick(3);
        if (action == 2 && !bill.billNo().isEmpty()) {
            m_messages.answer(ui::okText());
            bill.remove();
            return;
        }
        if (action == 1 && !bill.billNo().isEmpty() && bill.beginEdit()) {
            bill.header.amount = bill.header.kind == Advance ? amount() : bill.header.amount;
            if (bill.header.kind != ApplyAdvance)
                bill.header.account = accounts[pick(3)];
        } else {
            ASSERT_TRUE(bill.newBill());
            bill.setPartner(partner);
            bill.setKind(pick(3));
            bill.header.account = accounts[pick(3)];
            if (bill.header.kind == Advance) {
                bill.header.amount = amount();
            } else {
                ASSERT_TRUE(bill.chooseBills());
                for (int r = 0; r < bill.openBills().recordCount(); ++r) {
                    bill.openBills().moveTo(r);
                    bill.openBills().setValue(QStringLiteral("IsSettle"), pick(2) == 0);
                    bill.openBills().post();
                }
                bill.takeChosenBills();
                if (bill.lines().isEmpty()) {
                    bill.cancel();
                    return;
                }
                bill.header.amount = amount();
                for (int r = 0; r < bill.lines().recordCount(); ++r) {
                    bill.lines().moveTo(r);
                    bill.lines().setValue(QStringLiteral("ThisDecSum"), pick(3) == 0 ? 1.0 : 0.0);
                    bill.lines().post();
                    bill.allocateRest(r);
                }
                bill.header.amount = bill.totals().thisPay;
            }
        }
        if (!bill.save())
            bill.cancel();
    };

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
        if (pick(3) == 0 && !bank.billNo().isEmpty() && !bank.entering()) {
            m_messages.answer(ui::okText());
            ASSERT_TRUE(bank.remove());
            return;
        }
        ASSERT_TRUE(bank.newBill());
        bank.header.amount = amount();
        bank.header.accountOut = accounts[1 + pick(2)];
        bank.header.accountIn = accounts[1 + pick(2)];
        ASSERT_TRUE(bank.save());
    };

    for (int step = 0; step < 150; ++step) {
        switch (pick(6)) {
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
        if (HasFatalFailure())
            return;
        const std::string where = "step " + std::to_string(step);
        expectAccountsAgree(where);
        expectPrepaidAgrees(where);
        // Every settlement discount that a line holds is in its bill's discount.
        EXPECT_EQ(R(number(QStringLiteral("select coalesce(sum(DecSum), 0) from GoodsOut")), 4),
                  R(20 + number(QStringLiteral("select coalesce(sum(ThisDecSum), 0) from "
                                               "DetailGet where BillNo <> '期初欠收'")),
                    4))
            << where;
        if (HasFailure())
            return;
    }
    EXPECT_GT(count(QStringLiteral("FundGetPayDlt")), 10);
}

}  // namespace
