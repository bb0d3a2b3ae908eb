// The text lists of the money bills (fee items, income and expense items, summary texts) and the
// cash and bank accounts with their opening balances: lists, dialogs and pickers.
#include "WindowFixture.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmCodeListData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using MoneyListWindows = WindowFixture;

TEST_F(MoneyListWindows, TextListsCheckTheirTextsAndDeleteOneEntryAtATime) {
    // The type check is expected to come first: 租金 without a type is refused. With 收入 it is saved
    // and the dialog stays open for the next entry. A second 利息 is refused as a duplicate, and the
    // code field is cleared.
    biz().execScript(
        QStringLiteral("insert into OtherType (Id, Type) values ('利息', '收入'),"
                       "  ('罚款', '支出');"));
    TFrmOtherTypeData list;
    list.show();
    EXPECT_EQ(captions(list.DBGrid1),
              (QStringList{QStringLiteral("收支摘要"), QStringLiteral("收支类型")}));
    next<TFrmOtherTypeDataEdit>([this](TFrmOtherTypeDataEdit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("收支设置"));
        d.EditCode->setText(QStringLiteral("租金"));
        d.BtSaveAdd->click();  // no type
        EXPECT_EQ(messages.lastText(), QStringLiteral("支付方式和类型必须填写！"));
        d.EditType->setCurrentText(QStringLiteral("收入"));
        d.BtSaveAdd->click();
        d.EditCode->setText(QStringLiteral("利息"));
        d.EditType->setCurrentText(QStringLiteral("收入"));
        d.BtSaveExit->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("该支付方式已重复！请重新录入"));
        EXPECT_TRUE(d.EditCode->text().isEmpty());
        d.BtCancelExit->click();
    });
    list.BtAdd->click();
    // The list now shows the two seeded entries and the new 租金.
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("利息,罚款,租金"));

    // An edit may give an entry the text another has; deleting one then leaves the other.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("罚款")}));
    // Editing 罚款 to 利息 is accepted and closes the dialog, leaving two rows with the same text.
    next<TFrmOtherTypeDataEdit>([](TFrmOtherTypeDataEdit& d) {
        d.EditCode->setText(QStringLiteral("利息"));
        d.BtSaveExit->click();
        EXPECT_FALSE(d.isVisible());
    });
    list.BtEdit->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from OtherType where Id = '利息'")), 2);
    // Queues 确定 as the answer to the delete confirmation.
    messages.answer(QStringLiteral("确定"));
    list.BtDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from OtherType where Id = '利息'")), 1);
    // No 支出 row remains, which shows that the deleted 利息 was the edited row, the former 罚款, and
    // not the seeded one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from OtherType where Type = '支出'")), 0);
}

TEST_F(MoneyListWindows, FeeAndSummaryListsAndTheirPickers) {
    biz().execScript(QStringLiteral(
        "insert into Fare (Id) values ('运费'), ('运输保险'), ('餐费');"
        "insert into BriefSet (Id) values ('收到货款');"
        "insert into OtherType (Id, Type) values ('利息收入', '收入'), ('利息支出', '支出');"));
    // The fee dialog takes an empty text; a summary text must be given and be new.
    TFrmFareData fares;
    fares.show();
    // The fee list hides its print and interface buttons.
    EXPECT_FALSE(fares.BtPrint->isVisibleTo(&fares));
    EXPECT_FALSE(fares.BtInterface->isVisibleTo(&fares));
    // Saving with an empty text is accepted: three seeded fees plus one make four.
    next<TFrmFareDataEdit>([](TFrmFareDataEdit& d) { d.BtSaveExit->click(); });
    fares.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Fare")), 4);

    TFrmBriefSetData briefs;
    briefs.show();
    EXPECT_EQ(briefs.windowTitle(), QStringLiteral("摘要设置"));
    EXPECT_FALSE(briefs.BtFind->isVisibleTo(&briefs));
    // An empty summary name is refused, and so is the existing 收到货款. After cancelling, BriefSet
    // still holds its single seeded row.
    next<TFrmBriefSetDataEdit>([this](TFrmBriefSetDataEdit& d) {
        d.BtSaveExit->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("摘要名称必须填写！"));
        d.EditCode->setText(QStringLiteral("收到货款"));
        d.BtSaveExit->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("该摘要名称已重复！请重新录入"));
        d.BtCancelExit->click();
    });
    briefs.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BriefSet")), 1);

    // The pickers: the preset is the start of the text; the expense picker shows no income.
    TFrmFindFare fp;
    // The preset text filters the picker by prefix: 运 keeps 运费 and 运输保险 but not 餐费. Confirm
    // returns the first of them, and SelectedName stays empty.
    fp.SelectedId = QStringLiteral("运");
    fp.show();
    EXPECT_EQ(fp.TbCaption->text(), QStringLiteral("按名称查找"));
    EXPECT_EQ(column(fp.ADOQuery1, QStringLiteral("Id")), QStringLiteral("运费,运输保险"));
    fp.BtConfirm->click();
    EXPECT_EQ(fp.SelectedId, QStringLiteral("运费"));
    EXPECT_TRUE(fp.SelectedName.isEmpty());

    TFrmFindOtherType op;
    // TypeFilter 支出 hides 利息收入. An entry added through the picker's own add button with type 支出
    // then appears in its list.
    op.TypeFilter = QStringLiteral("支出");
    op.show();
    EXPECT_EQ(column(op.ADOQuery1, QStringLiteral("Id")), QStringLiteral("利息支出"));
    next<TFrmOtherTypeDataEdit>([](TFrmOtherTypeDataEdit& d) {
        d.EditCode->setText(QStringLiteral("捐款"));
        d.EditType->setCurrentText(QStringLiteral("支出"));
        d.BtSaveExit->click();
    });
    op.BtAdd->click();
    EXPECT_EQ(column(op.ADOQuery1, QStringLiteral("Id")), QStringLiteral("利息支出,捐款"));

    TFrmFindBrief bp;
    bp.show();
    EXPECT_EQ(captions(bp.DBGrid1), QStringList{QStringLiteral("摘要名称")});
    // Cancel leaves SelectedId empty.
    bp.BtCancel->click();
    EXPECT_TRUE(bp.SelectedId.isEmpty());
}

TEST_F(MoneyListWindows, OpeningBalancesMoveTheCurrentBalance) {
    TFrmAccountData list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("期初现金银行"));
    EXPECT_FALSE(list.BtFind->isVisibleTo(&list));
    next<TFrmAccountDataEdit>([](TFrmAccountDataEdit& d) {
        // The first save keeps the dialog open for 工行, which is saved with no amount. Its opening
        // balance is expected to be 0 in FirstAccount.
        d.EditCode->setText(QStringLiteral("现金"));
        d.EditBalance->setText(QStringLiteral("1000"));
        d.BtSaveAdd->click();
        d.EditCode->setText(QStringLiteral("工行"));  // no amount: 0
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet where Id = '现金' and "
                                   "BalanceSum = 1000 and FirstSum = 1000")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount where Id = '工行' and "
                                   "BalanceSum = 0")),
              1);

    // After a receipt of 200 a new opening balance of 1500 gives 1700; the name stays.
    biz().exec(QStringLiteral("update AccountSet set BalanceSum = 1200 where Id = '现金'"));
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("现金")}));
    next<TFrmAccountDataEdit>([](TFrmAccountDataEdit& d) {
        EXPECT_TRUE(d.EditCode->isReadOnly());
        d.EditBalance->setText(QStringLiteral("1500"));
        d.BtSaveExit->click();
    });
    list.BtEdit->click();
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'"))
                  .toDouble(),
              1700.0);
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select BalanceSum from AccountSet where Id = '工行'"))
                  .toDouble(),
              0.0);
    Shot(&list, QStringLiteral("account-list"));

    TFrmFindAccount p;
    // The preset selection neither fills the search text nor filters the list: both accounts are
    // shown.
    p.SelectedId = QStringLiteral("现金");
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("选择帐户"));
    EXPECT_TRUE(p.Edit1->text().isEmpty());
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("工行,现金"));
}

TEST_F(MoneyListWindows, AccountsNamedByBillsOrClosingStayAndClosedMonthsFixOpeningBalances) {
    // 农行 is named by a bank transfer in GoodsBank, and 工行 has a MonBalance row. With
    // AnyMonthClosed set, editing opening balances is turned off.
    biz().execScript(QStringLiteral(
        "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 10, 10), ('工行', 0, 0),"
        "  ('农行', 0, 0);"
        "insert into FirstAccount (Id, BalanceSum) values ('现金', 10), ('工行', 0), ('农行', 0);"
        "insert into MonBalance (AccountNo) values ('工行');"
        "insert into GoodsBank (FundBillNo, AccountNo1, AccountNo2) values ('YH1', '农行', "
        "'现金');"));
    Login().AnyMonthClosed = true;
    TFrmAccountData list;
    list.show();
    EXPECT_FALSE(list.BtEdit->isEnabled());
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("农行,工行,现金"));
    // The current row is the first one, 农行, and its deletion is refused because of the transfer.
    list.BtDelete->click();  // 农行: a bank transfer names it
    EXPECT_EQ(messages.lastText(), QStringLiteral("该帐户还有业务数据,不能删除!"));
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("工行")}));
    list.BtDelete->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("该帐户已经有月结数据,不能删除!"));
    // Neither delete went through: all three accounts remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet")), 3);

    // A new account can still be opened with its balance.
    next<TFrmAccountDataEdit>([](TFrmAccountDataEdit& d) {
        d.EditCode->setText(QStringLiteral("建行"));
        d.EditBalance->setText(QStringLiteral("50.5"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet where Id = '建行' and "
                                   "BalanceSum = 50.5")),
              1);

    // Deleting takes the account and its opening balance together.
    biz().exec(QStringLiteral("delete from GoodsBank"));
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("农行")}));
    messages.answer(QStringLiteral("确定"));
    list.BtDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from AccountSet where Id = '农行'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FirstAccount where Id = '农行'")), 0);
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("工行,建行,现金"));
}
