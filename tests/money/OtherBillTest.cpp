/*
 * Drives OtherBill for the fare, income and expense kinds against the MoneyFixture database and
 * checks what save, edit and remove leave behind. Each test creates a bill with newBill, fills
 * header fields and line rows, then saves or removes it. The checks read account balances, the
 * FundGetPayDlt journal and row counts of the kind's tables. As the expected balances show, 现金
 * starts at 1000 and 工行 at 5000.
 */
#include "MoneyFixture.h"

namespace {

using namespace money;

class OtherBillTest : public MoneyFixture {
protected:
    // Adds one line row: append opens the new row, the three values are set on it, and post
    // commits it. The order matters, so each call leaves one complete, posted line.
    static void addItem(OtherBill& bill, const QString& item, double sum, const QString& brief) {
        data::DataSet& l = bill.lines();
        l.append();
        l.setValue(QStringLiteral("FareId"), item);
        l.setValue(QStringLiteral("ItemSum"), sum);
        l.setValue(QStringLiteral("Brief"), brief);
        l.post();
    }
};

TEST_F(OtherBillTest, EachKindPostsItsDirectionAndJournalRows) {
    struct Case {
        const OtherKind& kind;
        const char* number;
        double balanceAfter;
        double get, pay;
    };
    // Fare and expense bills pay out of the account and income bills take in, so a total of 30
    // against a start of 1000 gives 970 or 1030. get and pay are the sums of the first journal
    // row, which is the 20 of line F1.
    const Case cases[] = {{fareKind(), "FY260105001", 970, 0, 20},
                          {inComeKind(), "QS260105001", 1030, 20, 0},
                          {outComeKind(), "QZ260105001", 970, 0, 20}};
    for (const Case& c : cases) {
        // Empties the journal and resets every account's balance to its opening sum, so each case
        // starts from 1000 whatever the previous case posted.
        conn().execScript(
            QStringLiteral("delete from FundGetPayDlt; update AccountSet set "
                           "BalanceSum = FirstSum;"));
        // The kind's master table labels the case in each failure message.
        const std::string what = c.kind.masterTable.toStdString();
        OtherBill bill(c.kind);
        ASSERT_TRUE(bill.newBill());
        bill.header.total = 30;
        bill.header.account = QStringLiteral("现金");
        bill.header.clerkName = QStringLiteral("李四");
        bill.header.originalNo = QStringLiteral("T9");
        addItem(bill, QStringLiteral("F1"), 20, QStringLiteral("运费"));
        addItem(bill, QStringLiteral("F2"), 10, QStringLiteral("装卸"));
        addItem(bill, QString(), 99, QString());  // no item: dropped as the grid does
        ASSERT_TRUE(isDone(bill.save())) << what;
        EXPECT_EQ(bill.billNo(), QString::fromLatin1(c.number)) << what;
        EXPECT_EQ(bill.lines().recordCount(), 2) << what;
        EXPECT_EQ(balance(QStringLiteral("现金")), c.balanceAfter) << what;
        QSqlQuery j =
            conn().exec(QStringLiteral("select Brief, Name, OriginalNo, GetSum, PaySum, "
                                       "Optype, Dates from FundGetPayDlt order by Id"));
        // Each kept line gives one journal row, in line order. The first joins item and brief with
        // a colon and carries the clerk, the original number, the kind's journal text and the
        // fixture's bill date. A third row would mean the itemless line was journaled.
        ASSERT_TRUE(j.next()) << what;
        EXPECT_EQ(j.value(0).toString(), QStringLiteral("F1:运费")) << what;
        EXPECT_EQ(j.value(1).toString(), QStringLiteral("李四")) << what;
        EXPECT_EQ(j.value(2).toString(), QStringLiteral("T9")) << what;
        EXPECT_EQ(j.value(3).toDouble(), c.get) << what;
        EXPECT_EQ(j.value(4).toDouble(), c.pay) << what;
        EXPECT_EQ(j.value(5).toString(), c.kind.journalText) << what;
        EXPECT_EQ(j.value(6).toString(), QStringLiteral("2026-01-05")) << what;
        ASSERT_TRUE(j.next()) << what;
        EXPECT_FALSE(j.next()) << what;
        expectAccountsAgree(what);
    }
}

TEST_F(OtherBillTest, AccountAddedChangedAndRemovedOnEdit) {
    OtherBill bill(fareKind());
    ASSERT_TRUE(bill.newBill());
    bill.header.total = 50;
    addItem(bill, QStringLiteral("F1"), 50, {});
    // Without an account the bill moves no money: no journal row is written, and 现金 stays at 1000.
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);

    ASSERT_TRUE(bill.beginEdit());
    bill.header.account = QStringLiteral("现金");
    // Setting an account on edit adds the bill's effect: 1000 - 50 = 950, with one journal row.
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(balance(QStringLiteral("现金")), 950);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);

    ASSERT_TRUE(bill.beginEdit());
    bill.header.account = QStringLiteral("工行");
    bill.header.total = 80;
    bill.lines().first();
    bill.lines().setValue(QStringLiteral("ItemSum"), 80.0);
    bill.lines().post();
    // Moving to 工行 with a total of 80 undoes the 50 on 现金 (back to 1000) and takes 80 from 工行
    // (5000 - 80 = 4920). The bill keeps its number, and its master and line tables still hold one
    // row each, so the edit replaced its rows rather than adding to them.
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(bill.billNo(), QStringLiteral("FY260105001"));
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(balance(QStringLiteral("工行")), 4920);
    EXPECT_EQ(count(QStringLiteral("GoodsFare")), 1);
    EXPECT_EQ(count(QStringLiteral("DetailFare")), 1);

    ASSERT_TRUE(bill.beginEdit());
    bill.header.account.clear();
    // Clearing the account removes both the effect and the journal row, so 工行 returns to 5000.
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
    expectAccountsAgree("edits");
}

TEST_F(OtherBillTest, ValidationRefuses) {
    struct Case {
        const char* what;
        const OtherKind& kind;
        double total;
        bool lines;
        double lineSum;
        const char* message;
    };
    // Each case is refused with its own message. A zero total names the kind. A total with no
    // lines is refused. A line sum of 10.01 against a total of 10 counts as unequal.
    const Case cases[] = {
        {"zero fee", fareKind(), 0, true, 10, "请输入费用总额,否则不能保存!"},
        {"zero income", inComeKind(), 0, false, 0, "请输入收入总额,否则不能保存!"},
        {"zero expense", outComeKind(), 0, false, 0, "请输入支出总额,否则不能保存!"},
        {"no lines", fareKind(), 10, false, 0, "请输入业务明细数据,否则不能保存!"},
        {"unequal", inComeKind(), 10, true, 10.01, "总金额和累计金额不等!"},
    };
    for (const Case& c : cases) {
        OtherBill bill(c.kind);
        ASSERT_TRUE(bill.newBill());
        bill.header.total = c.total;
        if (c.lines)
            addItem(bill, QStringLiteral("F1"), c.lineSum, {});
        EXPECT_EQ(refusal(bill.save()), QString::fromUtf8(c.message)) << c.what;
    }
    // 0.1 + 0.2 adds up to 0.3 at the decimals that matter.
    OtherBill bill(fareKind());
    // In binary doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3, so this save passes only
    // because total and line sum are not compared exactly.
    ASSERT_TRUE(bill.newBill());
    bill.header.total = 0.3;
    addItem(bill, QStringLiteral("F1"), 0.1, {});
    addItem(bill, QStringLiteral("F2"), 0.2, {});
    EXPECT_TRUE(isDone(bill.save()));
}

TEST_F(OtherBillTest, DeleteRemovesLinesJournalAndAccountEffect) {
    OtherBill bill(inComeKind());
    ASSERT_TRUE(bill.newBill());
    bill.header.total = 15;
    bill.header.account = QStringLiteral("工行");
    addItem(bill, QStringLiteral("R1"), 15, QStringLiteral("利息"));
    ASSERT_TRUE(bill.save());
    EXPECT_EQ(balance(QStringLiteral("工行")), 5015);

    // A month-closed bill cannot be removed. The OK answer is given in advance for any question
    // remove asks.
    conn().exec(QStringLiteral("update GoodsInCome set Confirms = 1"));
    m_messages.answer(ui::okText());
    EXPECT_EQ(refusal(bill.remove()), QStringLiteral("单据已经月结,不能删除!"));
    conn().exec(QStringLiteral("update GoodsInCome set Confirms = 0"));

    m_messages.answer(ui::okText());
    // Removal undoes the income of 15 (5015 back to 5000) and deletes the master, line and journal
    // rows. It leaves the bill in Browse with no number.
    ASSERT_TRUE(bill.remove());
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    for (const char* t : {"GoodsInCome", "DetailInCome", "FundGetPayDlt"})
        EXPECT_EQ(count(QString::fromLatin1(t)), 0) << t;
    EXPECT_EQ(bill.state(), bill::State::Browse);
    EXPECT_TRUE(bill.billNo().isEmpty());
}

}  // namespace
