/*
 * Tests AccountRecord, which keeps an account's opening row in FirstAccount and its running row in
 * AccountSet together through a RecordEditor on FirstAccount. The inherited fixture gives the
 * connection, the rows DataSet, the set, goTo, refer, scalar and count helpers and the captured
 * messages, and SetUp loads FirstAccount into rows. The tests cover how a changed opening balance
 * moves the current one, the checks on the code before saving, saves and removals that write both
 * tables or neither, delete checks against money and monthly-closing tables, and the range allowed
 * for the opening amount.
 */
#include "MasterFixture.h"
#include "masterdata/AccountRecord.h"

#include <limits>

namespace {
class AccountFixture : public MasterFixture {
protected:
    void SetUp() override { load(QStringLiteral("FirstAccount")); }
    double balance(const QString& id) {
        return scalar(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {id})
            .toDouble();
    }
    double first(const QString& id) {
        return scalar(QStringLiteral("select FirstSum from AccountSet where Id = ?"), {id})
            .toDouble();
    }
    // Adds one account through the add mode; a failed ASSERT here returns only from this helper,
    // and the calling test then goes on.
    void create(AccountRecord& a, const QString& name, const QVariant& amount) {
        a.begin(RecordEditor::AddMode);
        set(QStringLiteral("Id"), name);
        set(QStringLiteral("BalanceSum"), amount);
        ASSERT_TRUE(a.save()) << name.toStdString();
    }
    // Declared after the base class, so conn and rows exist when it is built; each test's
    // AccountRecord uses this one editor.
    RecordEditor editor{*conn, rows, QStringLiteral("FirstAccount")};
};
}  // namespace

TEST_F(AccountFixture, OpeningBalanceKeepsTheMovementsSinceInTheCurrentBalance) {
    AccountRecord a(*conn, rows, editor);
    create(a, QStringLiteral("现金"), 1000);
    // An empty amount is stored as 0 rather than left null, as the check on FirstAccount below
    // shows.
    create(a, QStringLiteral("工行"), QVariant());  // an empty amount is 0
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000.0);
    EXPECT_EQ(first(QStringLiteral("现金")), 1000.0);
    EXPECT_EQ(
        scalar(QStringLiteral("select BalanceSum from FirstAccount where Id = '现金'")).toDouble(),
        1000.0);
    EXPECT_FALSE(
        scalar(QStringLiteral("select BalanceSum from FirstAccount where Id = '工行'")).isNull());

    // A receipt of 200 later; the opening balance becomes 1500.
    conn->exec(QStringLiteral("update AccountSet set BalanceSum = 1200 where Id = '现金'"));
    goTo(QStringLiteral("现金"));
    a.begin(RecordEditor::EditMode);
    set(QStringLiteral("BalanceSum"), 1500.00004);
    set(QStringLiteral("Id"), QStringLiteral("改名"));  // the name cannot change
    ASSERT_TRUE(a.save());
    // The opening amount went from 1000 to 1500, a rise of 500, so the current 1200 becomes 1700;
    // the extra fraction of 1500.00004 is dropped.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("现金")), 1700.0);
    EXPECT_DOUBLE_EQ(first(QStringLiteral("现金")), 1500.0);
    EXPECT_EQ(balance(QStringLiteral("工行")), 0.0);
    // The Id set during the edit is ignored, so neither table gains a row under the new name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet where Id = '改名'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount where Id = '改名'")), 0);
}

TEST_F(AccountFixture, ChecksBeforeSaving) {
    AccountRecord a(*conn, rows, editor);
    create(a, QStringLiteral("现金"), 10);
    a.begin(RecordEditor::AddMode);
    // The new row's Id is still empty, so the save is refused with the message that the code must
    // be filled in.
    EXPECT_FALSE(a.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("帐号必须填写！"));
    // An account without an opening row is still a taken name.
    conn->exec(QStringLiteral("insert into AccountSet (Id) values ('农行')"));
    set(QStringLiteral("Id"), QStringLiteral("农行"));
    // checkCode passes because no FirstAccount row has 农行, yet save refuses it because AccountSet
    // already has the name.
    EXPECT_TRUE(a.checkCode());  // the box looks at opening rows
    EXPECT_FALSE(a.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该帐号已重复！请重新录入"));
    // After that refusal the code of the row has been cleared.
    EXPECT_TRUE(a.code().isEmpty());
    set(QStringLiteral("Id"), QStringLiteral("现金"));
    // 现金 already has an opening row, so checkCode refuses it.
    EXPECT_FALSE(a.checkCode());
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount")), 1);
}

TEST_F(AccountFixture, AFailedSaveWritesNeitherRow) {
    AccountRecord a(*conn, rows, editor);
    conn->exec(
        QStringLiteral("create trigger NoAccount before insert on AccountSet "
                       "begin select raise(abort, 'refused'); end"));
    a.begin(RecordEditor::AddMode);
    set(QStringLiteral("Id"), QStringLiteral("现金"));
    // The trigger aborts the AccountSet insert, and the FirstAccount row is missing too, so both
    // inserts share one transaction.
    EXPECT_FALSE(a.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount")), 0);
}

TEST_F(AccountFixture, AnAccountNamedByMoneyOrClosingIsNotDeleted) {
    const QList<DeleteCheck> checks = AccountRecord::deleteChecks();
    const QString inUse = QStringLiteral("该帐户还有业务数据,不能删除!");
    const QList<QPair<QString, QString>> refs = {
        {QStringLiteral("GoodsBank"), QStringLiteral("AccountNo1")},
        {QStringLiteral("GoodsBank"), QStringLiteral("AccountNo2")},
        {QStringLiteral("GoodsGet"), QStringLiteral("AccountNo")},
        {QStringLiteral("GoodsPay"), QStringLiteral("AccountNo")},
        {QStringLiteral("GoodsIncome"), QStringLiteral("AccountNo")},
        {QStringLiteral("GoodsOutcome"), QStringLiteral("AccountNo")},
        {QStringLiteral("GoodsFare"), QStringLiteral("AccountNo")},
    };
    // For each referring table and column, a fresh name can be deleted until one row refers to it,
    // and then the in-use message is given.
    for (int i = 0; i < refs.size(); ++i) {
        const QString name = QStringLiteral("帐%1").arg(i);
        EXPECT_TRUE(deleteRefusal(*conn, checks, name).isEmpty());
        refer(refs[i].first, refs[i].second, name);
        EXPECT_EQ(deleteRefusal(*conn, checks, name), inUse) << refs[i].first.toStdString();
    }
    conn->exec(
        QStringLiteral("insert into MonBalance (Years, Months, AccountNo, LastSum) "
                       "values (2025, 12, '现金', 10)"));
    // A monthly-closing row blocks the delete with its own message, which canDelete shows.
    EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("现金")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该帐户已经有月结数据,不能删除!"));
}

TEST_F(AccountFixture, RemoveTakesBothRows) {
    AccountRecord a(*conn, rows, editor);
    create(a, QStringLiteral("现金"), 10);
    create(a, QStringLiteral("工行"), 20);
    // The remove takes 现金 from both tables and leaves 工行 in each.
    EXPECT_TRUE(AccountRecord::remove(*conn, QStringLiteral("现金")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount")), 1);

    conn->exec(
        QStringLiteral("create trigger NoDelete before delete on FirstAccount "
                       "begin select raise(abort, 'refused'); end"));
    // The trigger makes the FirstAccount delete fail, and AccountSet still has its row, so the
    // AccountSet delete was undone as well.
    EXPECT_FALSE(AccountRecord::remove(*conn, QStringLiteral("工行")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("删除出错！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet")), 1);
}

TEST_F(AccountFixture, AnOpeningAmountThatIsNoFiniteNumberInRangeIsRefused) {
    AccountRecord a(*conn, rows, editor);
    // Infinity, NaN, two values outside ±1e12, a 309-digit string that overflows a double, and
    // text that is no number are each refused.
    const QVariant bad[] = {std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            1e308,
                            -2e12,
                            QString(309, u'9'),
                            QStringLiteral("abc")};
    for (const QVariant& amount : bad) {
        a.begin(RecordEditor::AddMode);
        set(QStringLiteral("Id"), QStringLiteral("现金"));
        set(QStringLiteral("BalanceSum"), amount);
        EXPECT_FALSE(a.save()) << amount.toString().left(20).toStdString();
        EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("输入的数值不正确或超出范围")));
        // Cancel ends the refused add so the next begin starts a fresh row.
        editor.cancel();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount")), 0);
    // Exactly 1e12 is accepted, so the bound is inclusive.
    create(a, QStringLiteral("现金"), 1e12);  // the limit itself is taken
    EXPECT_EQ(balance(QStringLiteral("现金")), 1e12);
}
