/*
 * Checks that a bank transfer, a fare bill and an advance receipt each refuse NaN, both infinities
 * and 1e308 with a refusal naming the offending field. The check runs through refusedUnchanged,
 * and no bank, fare or receipt master row may be written.
 */
#include "MoneyFixture.h"
#include "base/BillValues.h"

#include <limits>

namespace {

using namespace money;

// Numbers that are not finite or that the books cannot hold never reach a money bill's
// postings: each bill refuses them and changes nothing.
class MoneyInputTest : public MoneyFixture {};

TEST_F(MoneyInputTest, EveryMoneyBillRefusesNumbersOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e308 is finite, so it tests the range limit as well as finiteness. std::to_string turns
    // each value into the label attached to failures.
    for (const double bad : {nan, inf, -inf, 1e308}) {
        const std::string what = std::to_string(bad);
        BankBill bank;
        ASSERT_TRUE(isDone(bank.newBill()));
        bank.header.amount = bad;
        // Both accounts are given and differ, so the amount is the only bad value.
        bank.header.accountOut = QStringLiteral("现金");
        bank.header.accountIn = QStringLiteral("工行");
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return bank.save(); }, what)),
                  QStringLiteral("金额: ") + bill::valueOutOfRangeText())
            << what;

        OtherBill fare(fareKind());
        ASSERT_TRUE(isDone(fare.newBill()));
        // A valid total of 10 leaves the bad line as the only fault, and the expected message
        // numbers the lines from 1.
        fare.header.total = 10;
        fare.header.account = QStringLiteral("现金");
        fare.lines().append();
        fare.lines().setValue(QStringLiteral("FareId"), QStringLiteral("F1"));
        fare.lines().setValue(QStringLiteral("ItemSum"), bad);
        fare.lines().post();
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return fare.save(); }, what)),
                  QStringLiteral("第1行 金额: ") + bill::valueOutOfRangeText())
            << what;
        // The line still holds the bad value, yet the expected message names 总金额, so the header
        // total is checked before the lines.
        fare.header.total = bad;
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return fare.save(); }, what)),
                  QStringLiteral("总金额: ") + bill::valueOutOfRangeText())
            << what;

        FundBill receipt(receiptSide());
        ASSERT_TRUE(isDone(receipt.newBill()));
        receipt.setPartner(QStringLiteral("C1"));
        receipt.setKind(Advance);
        // An advance carries no settlement lines, so the header amount is the only bad value.
        receipt.header.account = QStringLiteral("现金");
        receipt.header.amount = bad;
        EXPECT_EQ(refusal(refusedUnchanged(
                      booksWithIds, [&] { return receipt.save(); }, what)),
                  QStringLiteral("金额: ") + bill::valueOutOfRangeText())
            << what;
        // Counted inside the loop so that a master row written for any one of the four values
        // fails at that value.
        EXPECT_EQ(count(QStringLiteral("GoodsBank")) + count(QStringLiteral("GoodsFare")) +
                      count(QStringLiteral("GoodsGet")),
                  0);
    }
}

}  // namespace
