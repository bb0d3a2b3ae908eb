/*
 * Checks the bank transfer bill against the money fixture's accounts. A save takes the amount from
 * the out account, adds it to the in account, and writes one GoodsBank row plus two FundGetPayDlt
 * rows; a delete puts every balance and row back. The refusal cases check that a bad bill stays in
 * entry and writes nothing. SQLite triggers created mid-test make a later insert or a delete fail,
 * so a failed save or delete can be checked to leave the money rows unchanged.
 */
#include "MoneyFixture.h"

namespace {

using namespace money;

class BankBillTest : public MoneyFixture {
protected:
    // Fills every header field but the date, so each case sets the date itself where it matters.
    static void fill(BankBill& bill, double amount, const QString& out, const QString& in) {
        bill.header.amount = amount;
        bill.header.accountOut = out;
        bill.header.accountIn = in;
        bill.header.clerkName = QStringLiteral("李四");
        bill.header.remarks = QStringLiteral("存现");
        bill.header.originalNo = QStringLiteral("B1");
    }
};

TEST_F(BankBillTest, SaveMovesBothBalancesAndWritesTwoRows) {
    BankBill bill;
    ASSERT_TRUE(bill.newBill());
    EXPECT_EQ(bill.billNo(), QStringLiteral("新单"));
    fill(bill, 300, QStringLiteral("现金"), QStringLiteral("工行"));
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.billNo(), QStringLiteral("YH260105001"));
    EXPECT_FALSE(bill.entering());
    // 300 moves out of 现金 and into 工行: 1000 - 300 = 700 and 5000 + 300 = 5300.
    EXPECT_EQ(balance(QStringLiteral("现金")), 700);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5300);
    EXPECT_EQ(scalar(QStringLiteral("select Operator from GoodsBank")).toString(),
              QStringLiteral("U1"));
    QSqlQuery j =
        conn().exec(QStringLiteral("select AccountNo, Brief, Name, GetSum, PaySum, "
                                   "Optype, FundBillNo from FundGetPayDlt order by Id"));
    // Rows come in Id order: the out account pays (PaySum 300), then the in account receives
    // (GetSum 300). The columns here are account, GetSum, PaySum.
    const char* expected[][3] = {{"现金", "0", "300"}, {"工行", "300", "0"}};
    for (const auto& e : expected) {
        ASSERT_TRUE(j.next());
        EXPECT_EQ(j.value(0).toString(), QString::fromUtf8(e[0]));
        EXPECT_EQ(j.value(1).toString(), QStringLiteral("存现"));
        EXPECT_EQ(j.value(2).toString(), QStringLiteral("李四"));
        EXPECT_EQ(j.value(3).toDouble(), QByteArray(e[1]).toDouble());
        EXPECT_EQ(j.value(4).toDouble(), QByteArray(e[2]).toDouble());
        EXPECT_EQ(j.value(5).toString(), QStringLiteral("银行存取款"));
        EXPECT_EQ(j.value(6).toString(), QStringLiteral("YH260105001"));
    }
    // There are exactly two journal rows, one per account.
    EXPECT_FALSE(j.next());
    expectAccountsAgree("bank");

    // Shown again and deleted: both balances and both rows go back.
    BankBill other;
    ASSERT_TRUE(other.showBill(QStringLiteral("YH260105001")));
    EXPECT_DOUBLE_EQ(other.header.amount, 300);
    EXPECT_EQ(other.header.accountIn, QStringLiteral("工行"));
    // The OK is queued before remove, so its confirmation is answered.
    m_messages.answer(ui::okText());
    ASSERT_TRUE(other.remove());
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 0);
}

TEST_F(BankBillTest, SaveRefuses) {
    struct Case {
        const char* what;
        QDate date;
        double amount;
        const char *out, *in, *message;
    };
    const QDate d(2026, 1, 5);
    const Case cases[] = {
        {"other month", QDate(2026, 2, 1), 10, "现金", "工行", "超出业务日期范围,不能保存!"},
        {"no amount", d, 0, "现金", "工行", "请输入转入、转出帐号及金额，否则不能保存!"},
        {"no source", d, 10, "", "工行", "请输入转入、转出帐号及金额，否则不能保存!"},
        {"no target", d, 10, "现金", "", "请输入转入、转出帐号及金额，否则不能保存!"},
        {"unknown", d, 10, "现金", "农行", "帐户 农行 不存在,请重新选择!"},
    };
    for (const Case& c : cases) {
        BankBill bill;
        ASSERT_TRUE(bill.newBill());
        fill(bill, c.amount, QString::fromUtf8(c.out), QString::fromUtf8(c.in));
        bill.header.date = c.date;
        // Each case uses a fresh bill, and a refused save leaves that bill still being entered.
        EXPECT_EQ(refusal(bill.save()), QString::fromUtf8(c.message)) << c.what;
        EXPECT_TRUE(bill.entering()) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 0);
}

TEST_F(BankBillTest, SameAccountOrANegativeAmountIsRefusedAndWritesNothing) {
    // The second case's in account has trailing spaces, so it does not equal 工行. It is looked up
    // as a name of its own, which fails, and the message keeps the spaces.
    const struct {
        double amount;
        const char *out, *in, *message;
    } cases[] = {{50, "工行", "工行", "转出帐户和转入帐户不能相同!"},
                 {50, "工行", "工行  ", "帐户 工行   不存在,请重新选择!"},
                 {-5, "现金", "工行", "金额不能为负数,不能保存!"}};
    for (const auto& c : cases) {
        BankBill bill;
        ASSERT_TRUE(bill.newBill());
        fill(bill, c.amount, QString::fromUtf8(c.out), QString::fromUtf8(c.in));
        EXPECT_EQ(refusal(bill.save()), QString::fromUtf8(c.message)) << c.message;
    }
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 0);
}

TEST_F(BankBillTest, NewWhileEnteringSavesFirstAndDeleteBeforeSaveFindsNothing) {
    BankBill bill;
    ASSERT_TRUE(bill.newBill());
    fill(bill, 10, QStringLiteral("现金"), QStringLiteral("工行"));
    // A second newBill while the first bill is still being entered saves that bill first, then
    // starts an empty one.
    ASSERT_TRUE(bill.newBill());
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 1);
    EXPECT_TRUE(bill.entering());
    EXPECT_TRUE(bill.header.accountOut.isEmpty());

    m_messages.answer(ui::okText());
    // The empty new bill has no stored row, so the delete is refused and the saved bill is
    // untouched.
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据不存在!"));
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 1);
    // A refused save keeps the next bill from starting.
    EXPECT_FALSE(bill.newBill());
    // The bill number stays the placeholder used for an unsaved bill.
    EXPECT_EQ(bill.billNo(), QStringLiteral("新单"));
}

TEST_F(BankBillTest, AFailureAfterTheFirstRowChangesNothing) {
    BankBill bill;
    ASSERT_TRUE(bill.newBill());
    fill(bill, 10, QStringLiteral("现金"), QStringLiteral("工行"));
    // The trigger aborts only inserts with GetSum > 0, which is the in account's row and comes
    // after the out account's row. refusedUnchanged then checks that the first row did not stay.
    conn().exec(
        QStringLiteral("create trigger Fail before insert on FundGetPayDlt when "
                       "new.GetSum > 0 begin select raise(abort, 'disk full'); end"));
    EXPECT_EQ(refusal(refusedUnchanged(
                  moneyRows, [&] { return bill.save(); }, "failed bank save")),
              QStringLiteral("存盘失败！"));
    EXPECT_TRUE(bill.entering());

    conn().exec(QStringLiteral("drop trigger Fail"));
    // With the trigger gone, the same bill, still being entered, saves.
    ASSERT_TRUE(bill.save());
    // A trigger on GoodsBank deletes makes the delete fail after the confirmation is answered.
    conn().exec(
        QStringLiteral("create trigger Fail before delete on GoodsBank begin "
                       "select raise(abort, 'locked'); end"));
    m_messages.answer(ui::okText());
    EXPECT_EQ(refusal(refusedUnchanged(
                  moneyRows, [&] { return bill.remove(); }, "failed bank delete")),
              QStringLiteral("删除失败！"));
}

}  // namespace
