/*
 * Drives the main window through scripted dialogs, menu clicks and keys: logins and relogins, menu
 * items and their rights, the cost right in reports and bills, how MDI children open and close,
 * bills viewed by number, closed months, exit, and whole working days in a new account set. The
 * fixture builds a TFrmMain over a FixedChooser, counts program-end calls in ended and lets a test
 * move the calendar day through today. Dialog scripts are queued with dialogs.onNext before the
 * call that shows the dialogs. Results are read back from Login(), sys(), biz(), the recorded
 * messages and the MDI area.
 */
#include "base/AccountSetChooser.h"
#include "base/BillViewers.h"
#include "base/ColumnLayout.h"
#include "base/CostColumns.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "money/windows/FrmBaseOther.h"
#include "money/windows/FrmFundGet.h"
#include "money/windows/FrmOtherBank.h"
#include "money/windows/FrmSelectBill.h"
#include "platform/db/FileCheck.h"
#include "platform/text/IniFile.h"
#include "reports/windows/ReportRegistry.h"
#include "shell/AccountSets.h"
#include "shell/LoginLogic.h"
#include "shell/UserAdmin.h"
#include "shell/windows/FrmMain.h"
#include "shell/windows/FrmMainIDE1.h"
#include "shell/windows/ServiceHooks.h"
#include "stock/windows/FrmBillIn.h"
#include "stock/windows/FrmBillInT.h"
#include "stock/windows/FrmBillOut.h"
#include "stock/windows/FrmBillOutT.h"
#include "stock/windows/FrmFindSourceBill.h"
#include "stock/windows/FrmFirstStock.h"
#include "stock/windows/FrmStockBills.h"
#include "support/AltKey.h"
#include "tests/shell/windows/AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Scripts the login dialog for a user and the business-date dialog for a date.
void scriptLogin(ui::ScriptedDialogs& dialogs, const QString& code, const QString& password,
                 const QDate& date = {}) {
    // The login dialog comes before the business-date dialog, so its script is queued first. The
    // code is set as the combo's text rather than chosen by index, so a user missing from the list
    // can still be typed in.
    dialogs.onNext([=](QDialog* d) {
        child<QComboBox>(d, "CmbId")->setCurrentText(code);
        child<QLineEdit>(d, "EditPassword")->setText(password);
        // BitBtn1 confirms the dialog; the cancelled-login test clicks BitBtn2 instead.
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // A default-constructed QDate is invalid, so no date script is queued. Relogins on the same
    // calendar day show no date dialog, and a script queued for one would be left over in
    // dialogs.pending().
    if (date.isValid())
        dialogs.onNext([=](QDialog* d) {
            child<QDateEdit>(d, "DTPDate")->setDate(date);
            child<QPushButton>(d, "BitBtn1")->click();
        });
}

// Chooses the set held in its three fields without showing any window, writing them straight into
// the login context. Tests fill code, name and dataPath before clicking NChangeAccount. An empty
// code makes ChooseAccountSet return false, so the relogin finds no set chosen.
class FixedChooser : public IAccountSetChooser {
public:
    // Empty until a test sets them.
    QString code, name, dataPath;
    bool ChooseAccountSet() override {
        if (code.isEmpty())
            return false;
        // The choice is reported only through the login context. The data path written here is the
        // folder whose SysData.mdb and GoodsManage.mdb the relogin test checks against.
        Login().AcctCode = code;
        Login().AcctName = name;
        Login().DataPath = dataPath;
        return true;
    }
};

class MainWindowTest : public AppTest {
protected:
    // Clearing UseCode and UseName leaves no user logged in before InitForm. The cancelled-login
    // test relies on this when closing the window asks no question.
    void SetUp() override {
        AppTest::SetUp();
        Login().UseCode.clear();
        Login().UseName.clear();
        // The window keeps a pointer to chooser. chooser is declared before main, so it is
        // destroyed after main, and TearDown resets main first in any case.
        main = std::make_unique<TFrmMain>(&chooser);
        // The program-end hook only counts, so a test can check how often the window asked to end
        // without quitting the test run.
        main->SetProgramEnd([this] { ++ended; });
        // The window reads the calendar day through this fixture field, so a test changes that day
        // by assigning today before a relogin.
        main->Today = [this] { return today; };
        main->resize(1000, 700);
    }
    QDate today{2026, 3, 1};  // the calendar day the main window sees
    // main is destroyed before the base TearDown, so its child windows and their queries are gone
    // before the fixture's databases are. SetUserSeesCosts(true) undoes the flag that a login
    // without the cost right clears, so the next test starts with costs shown.
    void TearDown() override {
        main.reset();
        SetUserSeesCosts(true);
        AppTest::TearDown();
    }
    // Admin logged in on 2026-03-01, the main window shown and active.
    void showLoggedIn() {
        scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
        ASSERT_TRUE(main->InitForm());
        main->show();
        // Shortcuts and the focus moves in the key tests depend on the frame being the active
        // window.
        QApplication::setActiveWindow(main.get());
    }
    // The window of the active child frame.
    QWidget* activeChild() const {
        // Null when no child is open or none is active, so callers cast or compare the result
        // before using it.
        QMdiSubWindow* sub = main->MdiArea->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // Adds a UserModule row with the given right's column holding the mark that the right checks
    // read as refused. User and module are bound parameters. right is pasted into the SQL as a
    // column name, so it must be a column such as RRun or RBrow. Example: denyRight("Admin",
    // "FrmLog", "RRun") makes NLog answer with the missing-run-right message.
    void denyRight(const QString& user, const QString& module, const QString& right) {
        sys().exec(QStringLiteral("insert into UserModule (UseCode, ModuleId, ") + right +
                       QStringLiteral(") values (?, ?, 'ㄨ')"),
                   {user, module});
    }
    // A new set made from the templates (books from 2026-03-01), Admin logged in on 2026-03-02
    // and the main window shown; false when any step failed.
    bool openNewSet(const QString& code, const QString& name) {
        // Both data modules are closed before the catalog writes the new set, so no connection is
        // left open on the previous set's files.
        DMData().Close();
        DMSystem().Close();
        AccountSetCatalog catalog(dir.path(), dir.path());
        // A catalog that fails to open ends the helper with false before anything is created.
        if (!catalog.open())
            return false;
        NewAccountSet set;
        set.code = code;
        set.name = name;
        set.corp = QStringLiteral("小店商行");
        set.start = QDate(2026, 3, 1);
        // Any result other than Created::Ok counts as failure.
        if (catalog.create(set) != AccountSetCatalog::Created::Ok)
            return false;
        // The catalog is closed before useAccountSet points the fixture at the new set's folder.
        catalog.close();
        dir.useAccountSet(code, name);
        InstallServiceHooks();
        // Replacing main destroys the window built in SetUp along with its children. The new
        // window is wired the same way. Its larger size gives the bill windows room for their grid
        // columns.
        main = std::make_unique<TFrmMain>(&chooser);
        main->SetProgramEnd([this] { ++ended; });
        main->Today = [this] { return today; };
        main->resize(1400, 860);
        // The business date falls after the set's start; the walkthroughs' bills are dated on this
        // day.
        scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 2));
        if (!main->InitForm())
            return false;
        main->show();
        return true;
    }
    // Counts log rows for the 系统 module. The filter uses UseName, not UseCode, so call it while
    // the context still holds the name of the user who wrote the rows.
    int logRows(const QString& type) {
        return count(sys(),
                     QStringLiteral("select count(*) from SystemLog where UseCode = ? and "
                                    "ModuleCode = '系统' and Type = ?"),
                     {Login().UseName, type});
    }

    FixedChooser chooser;
    std::unique_ptr<TFrmMain> main;
    // Program-end calls: 0 while the program runs, 1 after a cancelled login or a confirmed exit.
    int ended = 0;
};

TEST_F(MainWindowTest, LoginSequenceWritesTheDefaultParametersAndTheLogRow) {
    // The business date is away from the fixture's today, so the checks below show that the
    // context takes the dialog's date and not the calendar's.
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 4, 3));
    ASSERT_TRUE(main->InitForm());
    const LoginContext& ctx = Login();
    EXPECT_EQ(ctx.UseCode, QStringLiteral("Admin"));
    EXPECT_EQ(ctx.UseName, QStringLiteral("系统管理员"));
    EXPECT_EQ(ctx.SysDate, QDate(2026, 4, 3));
    // No Monstat row exists yet, so the business date's month is open and no month counts as
    // closed.
    EXPECT_TRUE(ctx.MonthOpen);
    EXPECT_FALSE(ctx.AnyMonthClosed);
    EXPECT_EQ(logRows(QStringLiteral("进入")), 1);
    // No parameter row yet: the default row is written, the context holds the defaults.
    EXPECT_EQ(ctx.CorpName, QStringLiteral("栖木进销存管理系统6.0"));
    // The context holds built-in defaults that differ from the row just written. The second login
    // below reads the row back, and its values show up there instead.
    EXPECT_EQ(ctx.ReportTitle, QStringLiteral("XX商贸公司"));
    // With no parameter row, the books start on the first business date entered.
    EXPECT_EQ(ctx.StartDate, QDate(2026, 4, 3));
    EXPECT_TRUE(ctx.IfBackup);
    EXPECT_EQ(ctx.BillLen, 80);
    // Exactly one AcctInfo row exists for the set, holding the default report title and IsStart 0.
    EXPECT_EQ(count(sys(),
                    QStringLiteral("select count(*) from AcctInfo where AcctName = ? and "
                                   "ReportTitle = '例子公司之一' and IsStart = 0"),
                    {ctx.AcctName}),
              1);
    // The title puts five spaces between the program caption and the set's name.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("栖木进销存管理系统6.0     帐套名称：测试帐套"));
    EXPECT_EQ(main->StatusPanel[0]->text(), QStringLiteral("栖木进销存管理系统6.0"));
    EXPECT_EQ(main->StatusPanel[1]->text(), QStringLiteral("当前用户：系统管理员"));
    // The third panel holds the set name and the business date as year, month and day, followed by
    // a trailing space.
    EXPECT_EQ(main->StatusPanel[2]->text(),
              QStringLiteral("帐套名称: 测试帐套  业务日期:2026年4月3日 "));

    // The next login reads the row that was written.
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 4, 3));
    // A second frame on the stack logs in against the same databases. Its program-end hook does
    // nothing, so it cannot change ended.
    TFrmMain again(&chooser);
    again.SetProgramEnd([] {});
    ASSERT_TRUE(again.InitForm());
    EXPECT_EQ(Login().CorpName, QStringLiteral("XX商贸公司"));
    EXPECT_EQ(Login().ReportTitle, QStringLiteral("例子公司之一"));
    // IsStart reads false because the first login wrote the row with IsStart 0.
    EXPECT_FALSE(Login().IsStart);
}

TEST_F(MainWindowTest, ParametersAndMonthFlagsComeFromTheSet) {
    // Decimal places, tax rate and the backup flag are seeded before the login reads them.
    sys().exec(QStringLiteral("insert into AcctInfo (AcctName, CorpName, ReportTitle, QuantDeci, "
                              "PriceDeci, SumDeci, TaxRate, IfBackup, StartDate) values "
                              "(?, '甲公司', '甲公司报表', 3, 4, 1, 17, 0, '2026-01-01')"),
               {Login().AcctName});
    // A Monstat row for the year and month of the business date below marks that month as closed.
    biz().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 1, 20));
    ASSERT_TRUE(main->InitForm());
    // The business date falls in the closed month, so MonthOpen is false and AnyMonthClosed is
    // true.
    EXPECT_FALSE(Login().MonthOpen);
    EXPECT_TRUE(Login().AnyMonthClosed);
    EXPECT_EQ(Login().CorpName, QStringLiteral("甲公司"));
    EXPECT_EQ(Login().QuantDeci, 3);
    EXPECT_EQ(Login().PriceDeci, 4);
    EXPECT_EQ(Login().SumDeci, 1);
    // The tax rate is stored as a percentage: 17 becomes 0.17 in the context.
    EXPECT_DOUBLE_EQ(Login().TaxRate, 0.17);
    EXPECT_FALSE(Login().IfBackup);
}

// Two PCs on one set, the owner's and the counter's: each program decides for the user logged in
// there whether the cost columns show; no login writes the layouts they share.
TEST_F(MainWindowTest, CostColumnsFollowTheRightOfTheUserLoggedInOnEachPc) {
    // The clerk op is created and refused RRun on SysCostPrice, the module behind the cost-price
    // right.
    sys().exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                       "values ('op', '操作员甲', '操作员', '')"));
    denyRight(QStringLiteral("op"), QStringLiteral("SysCostPrice"), QStringLiteral("RRun"));
    // An earlier version's login hid the stock report's cost for everybody; the owner hid the
    // other goods-out's remark himself.
    sys().exec(
        QStringLiteral("update TableStructure set IsVisible = 0, isshow = 0 where "
                       "TableCode = 'QryStock' and ColumnsCode = 'CostPrice'"));
    // Two columns hidden in two different ways. After the clerk's login, the stock report's cost
    // column is back in the shared layout, while the goods-out remark stays hidden as the owner
    // set it.
    sys().exec(
        QStringLiteral("update TableStructure set IsVisible = 0 where "
                       "TableCode = 'DetailOtherOut' and ColumnsCode = 'ReMarks'"));
    // Snapshots every layout row as "Table.Column IsVisible isshow" in Id order. Two snapshots
    // from the other connection are equal only if no row changed between them.
    const auto shared = [](const db::Connection& c) {
        QStringList rows;
        QSqlQuery q = c.exec(QStringLiteral(
            "select TableCode, ColumnsCode, IsVisible, isshow from TableStructure order by Id"));
        while (q.next())
            rows << QStringLiteral("%1.%2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString());
        return rows;
    };
    const auto otherOut = QStringLiteral("DetailOtherOut");
    // What a program shows of the other goods-out's lines on a connection, for its user's right.
    const auto lines = [&](const db::Connection& c, bool seesCosts) {
        QStringList codes;
        for (const LayoutColumn& l :
             ColumnsTheUserMaySee(otherOut, ColumnLayouts(c).visibleColumns(otherOut), seesCosts))
            codes << l.code;
        return codes;
    };
    // Closing all children first makes NOtherOut build a new window. Its grid columns then follow
    // the user logged in now, not the user of an earlier window.
    const auto windowLines = [this] {
        main->MdiArea->closeAllSubWindows();
        EXPECT_TRUE(main->Click(QStringLiteral("NOtherOut")));
        auto* w = qobject_cast<TFrmBillOtherOut*>(main->MdiArea->activeSubWindow()->widget());
        QStringList codes;
        // A null window leaves the list empty, and the holds checks below then report it.
        for (int i = 0; w && i < w->DBGrid1->columns()->count(); ++i)
            codes << w->DBGrid1->columns()->item(i)->fieldName();
        return codes;
    };
    const QStringList price = {QStringLiteral("Price"), QStringLiteral("Sums")};
    // holdsAll is true for an empty wanted list, and holdsNone is true for an empty unwanted list.
    const auto holdsAll = [](const QStringList& codes, const QStringList& wanted) {
        for (const QString& w : wanted)
            if (!codes.contains(w))
                return false;
        return true;
    };
    const auto holdsNone = [](const QStringList& codes, const QStringList& unwanted) {
        for (const QString& u : unwanted)
            if (codes.contains(u))
                return false;
        return true;
    };

    // The other PC: the same system database on a connection of its own.
    std::unique_ptr<db::Connection> otherPc = dir.open(QStringLiteral("Data/001/SysData.mdb"));
    ASSERT_TRUE(otherPc);

    // The clerk logs in at the counter (this program) ...
    scriptLogin(dialogs, QStringLiteral("op"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // op lacks the cost right, so the login turns cost display off in this program.
    EXPECT_FALSE(UserSeesCosts());
    const QStringList afterLogin = shared(*otherPc);
    // After the clerk's login, the stock report's cost column reads visible in both flags, while
    // ReMarks keeps IsVisible 0.
    EXPECT_TRUE(afterLogin.contains(QStringLiteral("QryStock.CostPrice 1 1")));
    EXPECT_TRUE(afterLogin.contains(QStringLiteral("DetailOtherOut.ReMarks 0 1")));
    const QStringList clerkSees = windowLines();
    EXPECT_TRUE(holdsAll(clerkSees, {QStringLiteral("GoodsId"), QStringLiteral("Quantity")}));
    // The clerk's window drops Price and Sums because of the right, and ReMarks because of the
    // layout.
    EXPECT_TRUE(holdsNone(clerkSees, price + QStringList{QStringLiteral("ReMarks")}));
    // ... while the owner's PC, whose login granted him the right, goes on showing the costs.
    EXPECT_TRUE(holdsAll(lines(*otherPc, true), price));

    // The owner logs in here; the clerk's PC goes on hiding them from the clerk.
    chooser.code = QStringLiteral("001");
    chooser.name = Login().AcctName;
    chooser.dataPath = Login().DataPath;
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_TRUE(UserSeesCosts());
    EXPECT_TRUE(holdsAll(windowLines(), price));
    // Read with seesCosts false, as the clerk's program would read it, the shared layout still
    // gives no price columns.
    EXPECT_TRUE(holdsNone(lines(*otherPc, false), price));
    // Neither login wrote the layouts the PCs share (beyond mending the earlier version's).
    EXPECT_EQ(shared(*otherPc), afterLogin);
}

// 库存调价单(成本) enters costs: a user without 查看成本价 is told so, from the menu and from a
// report's bill number alike.
TEST_F(MainWindowTest, TheCostRepricingBillAndTheOpeningStockRefuseAUserWithoutTheCostRight) {
    sys().exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                       "values ('op', '操作员甲', '操作员', '')"));
    denyRight(QStringLiteral("op"), QStringLiteral("SysCostPrice"), QStringLiteral("RRun"));
    scriptLogin(dialogs, QStringLiteral("op"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // The number of children before the refused items, so each refusal can be checked to open no
    // window.
    const qsizetype windows = main->MdiArea->subWindowList().size();
    // The opening stock too: its list is costs and cost prices.
    for (const QString& item : {QStringLiteral("NChgPrice"), QStringLiteral("NFirstStock")}) {
        // The message log is cleared before each item, so the single refusal found belongs to that
        // item.
        messages.clear();
        // Click returns true even when the item is refused. The refusal shows only in the messages
        // and in the unchanged window count.
        ASSERT_TRUE(main->Click(item));
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有查看成本价权限!")})
            << item.toStdString();
        EXPECT_EQ(main->MdiArea->subWindowList().size(), windows) << item.toStdString();
    }
    messages.clear();
    // A repricing bill number, opened as a report would open it, is refused with the same message
    // and no window. No such bill was inserted.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("TJ260301001")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有查看成本价权限!")});
    EXPECT_EQ(main->MdiArea->subWindowList().size(), windows);

    // Whoever holds it enters the bill.
    chooser.code = QStringLiteral("001");
    chooser.name = Login().AcctName;
    chooser.dataPath = Login().DataPath;
    // Admin relogs into the same set on the same day, so only the login dialog is scripted.
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    messages.clear();
    ASSERT_TRUE(main->Click(QStringLiteral("NChgPrice")));
    // No message at all: the right check passes and the repricing window opens.
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_NE(qobject_cast<TFrmBillChgPrice*>(main->MdiArea->activeSubWindow()->widget()), nullptr);
    ASSERT_TRUE(main->Click(QStringLiteral("NFirstStock")));
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_NE(qobject_cast<TFrmFirstStock*>(main->MdiArea->activeSubWindow()->widget()), nullptr);
}

TEST_F(MainWindowTest, CancelledLoginEndsTheProgramWithoutWriting) {
    // BitBtn2 cancels the login dialog.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BitBtn2")->click(); });
    EXPECT_FALSE(main->InitForm());
    // The cancelled login calls the program-end hook once, and InitForm returns false.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), 0);
    // Neither the log row nor the default parameter row is written when no login succeeds.
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from AcctInfo")), 0);
    main->close();  // nobody logged in: no question
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST_F(MainWindowTest, TheMenuHoldsEveryItem) {
    // The four lists together name the items that must be enabled. Any item found in none of them
    // is expected to be disabled.
    const QStringList enabled = {
        QStringLiteral("NChangeAccount"), QStringLiteral("NChangePassword"),
        QStringLiteral("NOperatorRight"), QStringLiteral("NPrint"), QStringLiteral("NLog"),
        QStringLiteral("N23"), QStringLiteral("NBackup"), QStringLiteral("NRestore"),
        QStringLiteral("NExit"), QStringLiteral("NGoodsSort"), QStringLiteral("NClientSort"),
        QStringLiteral("NSupplierSort"), QStringLiteral("NGoodsSet"), QStringLiteral("NClientSet"),
        QStringLiteral("NSupplierSet"), QStringLiteral("NDepartmentData"),
        QStringLiteral("NOperationerSet"), QStringLiteral("NStorageSet"),
        QStringLiteral("NFareSet"), QStringLiteral("NOtherTypeSet"), QStringLiteral("N37"),
        QStringLiteral("NAccountSet"), QStringLiteral("Nin"), QStringLiteral("NOut"),
        QStringLiteral("NInT"), QStringLiteral("NOutT"),
        // money bills
        QStringLiteral("NFundGet"), QStringLiteral("NFundPay"), QStringLiteral("NFundFare"),
        QStringLiteral("NFundOtherIn"), QStringLiteral("NFundOtherOut"),
        QStringLiteral("NFundBank"), QStringLiteral("N38"), QStringLiteral("NQryStockDlt"),
        QStringLiteral("NQryStockQuick"), QStringLiteral("N34"), QStringLiteral("N35"),
        QStringLiteral("NQryStockTotal"), QStringLiteral("NQryMoveGoods"),
        QStringLiteral("NQryOtherOutGoods"), QStringLiteral("NQryOtherInGoods"),
        QStringLiteral("N36"), QStringLiteral("NStockAlert"), QStringLiteral("NOtherBank"),
        QStringLiteral("N48"), QStringLiteral("N49"), QStringLiteral("NOutGoodsList"),
        QStringLiteral("NOutClientList"), QStringLiteral("NOutOperationerList"),
        QStringLiteral("NQryOutClientDlt"), QStringLiteral("NQryOutClient"),
        QStringLiteral("NQryOutGoodsDlt"), QStringLiteral("NQryOutGoods"), QStringLiteral("N45"),
        QStringLiteral("NQryOutGain"), QStringLiteral("NOutClientGain"),
        QStringLiteral("NQryOutBack"), QStringLiteral("NQryInSupplierDlt"),
        QStringLiteral("NQryInSupplier"), QStringLiteral("NQryInGoodsDlt"),
        QStringLiteral("NQryInGoods"), QStringLiteral("NQryInOperationerDlt"),
        QStringLiteral("NQryInOperationer"), QStringLiteral("NQryInBack"), QStringLiteral("N24"),
        QStringLiteral("MenuItemContents"), QStringLiteral("MenuItemAbout"),
        // receivables, payables, cash and bank
        QStringLiteral("N39"), QStringLiteral("NQryGetTotal"), QStringLiteral("N5"),
        QStringLiteral("NQryPayTotal"), QStringLiteral("N32"), QStringLiteral("N20"),
        QStringLiteral("N21"), QStringLiteral("NQryGetDlt"), QStringLiteral("NQryPayDlt"),
        QStringLiteral("NOtherFare"), QStringLiteral("NOtherInCome"),
        QStringLiteral("NOtherBankDlt")};
    // The stock bills without a partner and the opening stock.
    const QStringList stockBills = {QStringLiteral("NFirstStock"), QStringLiteral("NMove"),
                                    QStringLiteral("NCheck"),      QStringLiteral("NOtherIn"),
                                    QStringLiteral("NOtherOut"),   QStringLiteral("NChgPrice")};
    // Account administration.
    const QStringList adminItems = {QStringLiteral("NParameter"), QStringLiteral("NClearData"),
                                    QStringLiteral("Nupdata"), QStringLiteral("NChangePrice")};
    // Closing and the monthly analyses.
    const QStringList closingItems = {
        QStringLiteral("NMonStat"), QStringLiteral("NMonstatT"), QStringLiteral("NYearStat"),
        QStringLiteral("N57"),      QStringLiteral("N50"),       QStringLiteral("N58"),
        QStringLiteral("N53"),      QStringLiteral("N46"),       QStringLiteral("NQryMonStat")};
    int total = 0;
    // The loop walks Items(), and the count below catches an item missing from it or added to it.
    for (const MenuItem& item : main->Items()) {
        QAction* a = main->Action(item.handler);
        // Each handler name must map to an action whose text is the item's caption.
        ASSERT_NE(a, nullptr) << item.handler.toStdString();
        EXPECT_EQ(a->text(), item.caption);
        EXPECT_EQ(a->isEnabled(),
                  enabled.contains(item.handler) || stockBills.contains(item.handler) ||
                      adminItems.contains(item.handler) || closingItems.contains(item.handler))
            << item.handler.toStdString();
        ++total;
    }
    // 14 system items and 退出, 15 master-data items, 15 bills, 48 reports, 2 auxiliary, 4 help.
    EXPECT_EQ(total, 14 + 1 + 15 + 15 + 48 + 2 + 4);
    // NPayModeSet has an action, but the action is hidden.
    EXPECT_FALSE(main->Action(QStringLiteral("NPayModeSet"))->isVisible());
    EXPECT_EQ(main->Action(QStringLiteral("MenuItemContents"))->shortcut(),
              QKeySequence(Qt::Key_F1));
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text();
    // The top-level menus in this order. The first caption has a space before its closing bracket.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("【系统 】"), QStringLiteral("【资料】"),
                                   QStringLiteral("【进销存】"), QStringLiteral("【财务】"),
                                   QStringLiteral("【查帐】"), QStringLiteral("【辅助】"),
                                   QStringLiteral("【帮助】")}));
}

TEST_F(MainWindowTest, ReportItemsCheckTheBrowseRightAndOpenOneWindow) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // Counts children by the widget's objectName, so two windows of one report would count as two.
    const auto children = [this](const char* name) {
        int n = 0;
        for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
            n += sub->widget() && sub->widget()->objectName() == QString::fromLatin1(name);
        return n;
    };
    EXPECT_TRUE(main->Click(QStringLiteral("NQryStockDlt")));
    // The second click finds the ledger that is already open instead of opening another.
    EXPECT_TRUE(main->Click(QStringLiteral("NQryStockDlt")));
    EXPECT_EQ(children("FrmStockDlt"), 1);
    auto* ledger = main->MdiArea->activeSubWindow()->widget();
    EXPECT_EQ(ledger->windowTitle(), QStringLiteral("进销存明细帐"));
    // The ledger starts from the first day of the business date's month.
    EXPECT_EQ(child<QDateEdit>(ledger, "DateFrom")->date(), QDate(2026, 3, 1));

    // With browse refused on the bank ledger, NOtherBank still returns true, but it shows the
    // refusal and opens nothing.
    denyRight(QStringLiteral("Admin"), QStringLiteral("frmBankDlt"), QStringLiteral("RBrow"));
    EXPECT_TRUE(main->Click(QStringLiteral("NOtherBank")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有查询权限!"));
    EXPECT_EQ(children("frmBankDlt"), 0);

    // A sales report: its condition dialog, then one window with the dialog's period.
    for (int i = 0; i < 2; ++i) {
        // Each use answers the condition dialog with its defaults by clicking BtConfirm.
        dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtConfirm")->click(); });
        EXPECT_TRUE(main->Click(QStringLiteral("NQryOutClientDlt")));
    }
    EXPECT_EQ(children("FrmOutClientDlt"), 1);
    auto* sales = main->MdiArea->activeSubWindow()->widget();
    EXPECT_EQ(sales->windowTitle(), QStringLiteral("客户销售明细"));
    // The period runs from the first of the month to the business date, which is the condition
    // dialog's default.
    EXPECT_EQ(child<QLabel>(sales, "LbCaption")->text(),
              QStringLiteral("日期: 从2026-03-01 到 2026-03-10"));
}

// Every report item opens the window of its module code's row (after its condition dialog,
// answered with its defaults): a modal report for one use, an MDI child once however often the
// item is used. Only the windows that other reports open for a row have no item.
TEST_F(MainWindowTest, EveryReportItemOpensTheWindowOfItsRow) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    QStringList opened;
    for (const MenuItem& item : main->Items()) {
        // Items whose module is no report, such as bills and master data, are skipped.
        if (!reports::isReport(item.module))
            continue;
        // The registry row gives the window class, whether the report is modal and whether a
        // condition dialog comes first.
        const reports::ReportRow& row = reports::reportRow(item.module);
        SCOPED_TRACE(item.handler.toStdString());
        opened << row.module;
        // Two uses per item: the second shows that an MDI report is reused and that a modal one
        // opens again.
        for (int use = 0; use < 2; ++use) {
            if (row.asks != reports::Asks::Nothing)
                dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtConfirm")->click(); });
            QString modal;
            if (row.modal)
                dialogs.onNext([&modal](QDialog* d) {
                    if (auto* r = qobject_cast<TMDIBaseQuery*>(d))
                        modal = r->WindowClass();
                    d->reject();
                });
            EXPECT_TRUE(main->Click(item.handler));
            // Zero pending scripts shows that each queued dialog appeared, the condition dialog
            // included.
            EXPECT_EQ(dialogs.pending(), 0);
            if (row.modal) {
                EXPECT_EQ(modal, row.windowClass);
                continue;
            }
            auto* report = qobject_cast<TMDIBaseQuery*>(main->MdiArea->activeSubWindow()->widget());
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->WindowClass(), row.windowClass);
            // Counts the sub-windows holding this widget; exactly one means the second use did not
            // wrap it again.
            int windows = 0;
            for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
                windows += sub->widget() == report;
            EXPECT_EQ(windows, 1);
        }
    }
    QStringList unlisted;
    // Rows that no menu item reached. The four expected ones are windows that other reports open.
    for (const reports::ReportRow& row : reports::reportRows())
        if (!opened.contains(row.module))
            unlisted << row.windowClass;
    EXPECT_EQ(unlisted,
              (QStringList{QStringLiteral("TFrmGetClientDlt"), QStringLiteral("TFrmPaySupplierDlt"),
                           QStringLiteral("TFrmOutComeDlt"), QStringLiteral("TFrmMonGainDlt")}));
}

namespace {

// The columns of every grid in a report window that show a cost or what is made from one: a
// caption naming it, or an amount of the stock reports, which value goods at cost.
QStringList costColumnsShown(QWidget* report) {
    // In the stock total and the stock ledger, an amount is goods valued at cost, so 金额 counts
    // there. Elsewhere only captions naming cost, gross profit or profit count.
    const bool stockValues = report->objectName() == QStringLiteral("FrmStockTotal") ||
                             report->objectName() == QStringLiteral("FrmStockDlt");
    QStringList shown;
    for (TKZCustomDBGrid* grid : report->findChildren<TKZCustomDBGrid*>()) {
        const TKZDBGridColumns* cols = grid->columns();
        for (int i = 0; i < cols->count(); ++i) {
            const TKZColumn* c = cols->item(i);
            const QString caption = c->title()->caption();
            // Example: in FrmStockDlt, a visible column whose caption holds 金额 is listed as
            // FrmStockDlt, a dot and the caption. The same caption in another report is not
            // listed.
            const bool cost = caption.contains(QStringLiteral("成本")) ||
                              caption.contains(QStringLiteral("毛利")) ||
                              caption.contains(QStringLiteral("利润")) ||
                              (stockValues && caption.contains(QStringLiteral("金额")));
            // Hidden columns are skipped, so a cost column that the grid holds but hides passes.
            if (c->visible() && cost)
                shown << report->objectName() + u'.' + caption;
        }
    }
    return shown;
}

}  // namespace

// The owner took 查看成本价 away: no report of 【查帐】 shows a cost or a gross profit, whatever
// its layout says; prints and exports take the grid's columns.
TEST_F(MainWindowTest, WithoutTheCostRightNoReportShowsACost) {
    sys().exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                       "values ('op', '操作员甲', '操作员', '')"));
    denyRight(QStringLiteral("op"), QStringLiteral("SysCostPrice"), QStringLiteral("RRun"));
    scriptLogin(dialogs, QStringLiteral("op"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // Every layout shows every column, as one saved by someone who may see costs would.
    sys().exec(QStringLiteral("update TableStructure set IsVisible = 1, isshow = 1"));
    QStringList shown;
    int walked = 0;
    // Walks every report item and collects any visible cost column. Modal reports are read inside
    // their script, MDI children after the click.
    for (const MenuItem& item : main->Items()) {
        if (!reports::isReport(item.module))
            continue;
        const reports::ReportRow& row = reports::reportRow(item.module);
        SCOPED_TRACE(item.handler.toStdString());
        if (row.asks != reports::Asks::Nothing)
            dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtConfirm")->click(); });
        if (row.modal)
            dialogs.onNext([&shown](QDialog* d) {
                shown << costColumnsShown(d);
                d->reject();
            });
        EXPECT_TRUE(main->Click(item.handler));
        if (!row.modal)
            shown << costColumnsShown(main->MdiArea->activeSubWindow()->widget());
        ++walked;
    }
    // More than 40 reports walked, so an empty result cannot come from skipping them.
    EXPECT_GT(walked, 40);
    EXPECT_EQ(shown, QStringList());

    // Whoever may see costs still sees them.
    Login().UseCode = QStringLiteral("Admin");
    loginseq::ApplyCostPriceRight();
    // The layout is set back to full before the report opens, so only the right decides what is
    // shown.
    sys().exec(QStringLiteral("update TableStructure set IsVisible = 1, isshow = 1"));
    // Closing every child makes the stock total open anew under Admin's right, instead of bringing
    // back the window built for op.
    main->MdiArea->closeAllSubWindows();
    ASSERT_TRUE(main->Click(QStringLiteral("NQryStockTotal")));
    EXPECT_FALSE(costColumnsShown(main->MdiArea->activeSubWindow()->widget()).isEmpty());
}

TEST_F(MainWindowTest, StockReportItemsOpenTheirWindows) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // Uses the active sub-window without a null check, so it is called only after a click that
    // opened one.
    const auto active = [this] { return main->MdiArea->activeSubWindow()->widget(); };
    const auto confirm = [this] {
        dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtConfirm")->click(); });
    };
    EXPECT_TRUE(main->Click(QStringLiteral("NQryStockTotal")));
    EXPECT_EQ(active()->objectName(), QStringLiteral("FrmStockTotal"));
    // The stock total opens straight away, with no condition dialog, from the first of the month.
    EXPECT_EQ(child<QDateEdit>(active(), "DateFrom")->date(), QDate(2026, 3, 1));

    // Condition dialog, then the report; its row's ledger opens in the main window too.
    confirm();
    EXPECT_TRUE(main->Click(QStringLiteral("NQryStockQuick")));
    EXPECT_EQ(active()->windowTitle(), QStringLiteral("实时库存明细"));
    confirm();
    EXPECT_TRUE(main->Click(QStringLiteral("N34")));
    EXPECT_EQ(active()->objectName(), QStringLiteral("FrmStockZong"));
    // Each pair is a menu item and the objectName of the report it opens.
    const char* lists[][2] = {{"NQryMoveGoods", "FrmMoveGoods"},
                              {"NQryOtherOutGoods", "FrmOtherOutGoods"},
                              {"NQryOtherInGoods", "FrmOtherInGoods"},
                              {"N36", "FrmcheckGoods"}};
    for (const auto& [item, window] : lists) {
        confirm();
        EXPECT_TRUE(main->Click(QString::fromLatin1(item)));
        EXPECT_EQ(active()->objectName(), QString::fromLatin1(window));
        EXPECT_EQ(child<QLabel>(active(), "LbCaption")->text(),
                  QStringLiteral("日期: 从2026-03-01 到 2026-03-10"));
    }
    // Children are counted before the modal reports, which must leave the count unchanged.
    const int children = static_cast<int>(main->MdiArea->subWindowList().size());
    // The modal ones: shown and gone.
    dialogs.onNext([](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("FrmStockCang"));
        d->reject();
    });
    EXPECT_TRUE(main->Click(QStringLiteral("N35")));
    // NStockAlert asks its conditions first, then shows the alert dialog.
    confirm();
    dialogs.onNext([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("库存报警"));
        d->reject();
    });
    EXPECT_TRUE(main->Click(QStringLiteral("NStockAlert")));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), children);

    // Browse is refused after FrmStockTotal is already open. Clicking its item again is refused
    // instead of bringing the open window forward.
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmStockTotal"), QStringLiteral("RBrow"));
    // The first child is made active, so the check below can show that the refusal leaves the
    // active window unchanged.
    main->MdiArea->setActiveSubWindow(main->MdiArea->subWindowList().first());
    const QWidget* before = active();
    EXPECT_TRUE(main->Click(QStringLiteral("NQryStockTotal")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有查询权限!"));
    EXPECT_EQ(active(), before);
}

TEST_F(MainWindowTest, StockSummaryByGoodsOpensWithoutTheBrowseRight) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // Browse is refused on FrmStockZong, yet N34 opens it with no message: this item checks no
    // browse right.
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmStockZong"), QStringLiteral("RBrow"));
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtConfirm")->click(); });
    EXPECT_TRUE(main->Click(QStringLiteral("N34")));
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(main->MdiArea->activeSubWindow()->widget()->objectName(),
              QStringLiteral("FrmStockZong"));
}

TEST_F(MainWindowTest, AClosedWindowGivesTheFrontToTheWindowBehindIt) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    QApplication::setActiveWindow(main.get());
    const auto active = [this] {
        QMdiSubWindow* sub = main->MdiArea->activeSubWindow();
        // Gives the active child's class name, or an empty string when none is active.
        return sub ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QString();
    };
    // The navigation picture is the active child right after login.
    ASSERT_EQ(active(), QStringLiteral("TFrmMainIDE1"));
    for (const char* item : {"NGoodsSet", "Nin"})
        ASSERT_TRUE(main->Click(QString::fromLatin1(item)));
    ASSERT_EQ(active(), QStringLiteral("TFrmBillIn"));
    // Closing the purchase bill, the last one opened, passes activation to the goods list opened
    // before it, not to the navigation picture.
    main->MdiArea->activeSubWindow()->close();
    // The activation change after a close arrives through the event loop, so events are processed
    // before reading it.
    QApplication::processEvents();
    EXPECT_EQ(active(), QStringLiteral("TFrmGoodsData"));
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        sub->close();
}

TEST_F(MainWindowTest, AMenuItemChecksItsRightFirst) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmLog"), QStringLiteral("RRun"));
    // Click still returns true; the refusal shows as the run-right message.
    EXPECT_TRUE(main->Click(QStringLiteral("NLog")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有运行权限!"));
    EXPECT_EQ(dialogs.shown().size(), 2);  // login and business date only

    // Granted: the dialog opens.
    EXPECT_TRUE(main->Click(QStringLiteral("NOperatorRight")));
    // The rights dialog is the third dialog shown.
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown().last(), QStringLiteral("权限设置"));

    // The category trees check no right.
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmGoodsSort"), QStringLiteral("RRun"));
    // The three category trees open even though FrmGoodsSort is refused RRun.
    EXPECT_TRUE(main->Click(QStringLiteral("NGoodsSort")));
    EXPECT_TRUE(main->Click(QStringLiteral("NClientSort")));
    EXPECT_TRUE(main->Click(QStringLiteral("NSupplierSort")));
    // The dialogs after the first three, in click order.
    EXPECT_EQ(dialogs.shown().mid(3),
              (QStringList{QStringLiteral("商品分类"), QStringLiteral("客户分类"),
                           QStringLiteral("供应商分类")}));
}

TEST_F(MainWindowTest, TheMenuOpensThePurchaseAndSalesBillsAndReportsViewThem) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    biz().execScript(QStringLiteral(
        "insert into Supplier (Id, Name) values ('S1', '华东五金');"
        "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
        "insert into GoodsIn (BillNo, Dates, Supplier, Operator) values "
        "('JH260301001', '2026-03-01', 'S1', '系统管理员');"
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
        "values ('JH260301001', 'G1', 'K1', 2, 3, 6, 1);"));

    EXPECT_TRUE(main->Click(QStringLiteral("Nin")));
    EXPECT_TRUE(main->Click(QStringLiteral("NOut")));
    QStringList opened;
    // Children are listed in the order they were opened.
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        opened << sub->widget()->metaObject()->className();
    // The navigation picture opened at login comes first.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TFrmMainIDE1"), QStringLiteral("TFrmBillIn"),
                                   QStringLiteral("TFrmBillOut")}));

    // A report opens a purchase by its number: shown, but not to be changed from here.
    ASSERT_TRUE(bill::viewBill(QStringLiteral("jh260301001")));
    auto* in = qobject_cast<TFrmBillIn*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->EditNo->text(), QStringLiteral("JH260301001"));
    EXPECT_EQ(in->EditPartner->text(), QStringLiteral("华东五金"));
    // Viewing from a report disables adding, editing, deleting and closing the bill, and leaves
    // printing enabled.
    EXPECT_FALSE(in->BtAdd->isEnabled());
    EXPECT_FALSE(in->BtEdit->isEnabled());
    EXPECT_FALSE(in->BtDelete->isEnabled());
    EXPECT_FALSE(in->BtClose->isEnabled());
    EXPECT_TRUE(in->BtPrint->isEnabled());
    // A number that matches no purchase returns false and shows the message below.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("JH269999999")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("单据不存在!"));

    // Another bill found by paging may be changed again, and a new one started.
    QTest::mouseClick(in->BtFirst, Qt::LeftButton);
    // Paging to the first bill ends the viewing restriction, so editing and adding are enabled
    // again.
    EXPECT_TRUE(in->BtEdit->isEnabled());
    EXPECT_TRUE(in->BtAdd->isEnabled());
    // A number with a prefix that names no bill kind returns false.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("XX1")));
}

TEST_F(MainWindowTest, ViewingABillAsksBeforeAbandoningAnEntryAndNeedsTheBrowseRight) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    biz().execScript(QStringLiteral(
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into Supplier (Id, Name) values ('S1', '华东五金');"
        "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
        "insert into GoodsOut (BillNo, Dates, Client, Operator) values "
        "('XS260301001', '2026-03-01', 'C1', '系统管理员');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
        "values ('XS260301001', 'G1', 'K1', 2, 5, 10, 1);"
        "insert into GoodsIn (BillNo, Dates, Supplier, Operator) values "
        "('JH260301001', '2026-03-01', 'S1', '系统管理员');"
        "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
        "('SK260301001', '2026-03-01', 'C1', '收款', 10, '现金');"
        "insert into DetailGet (FundBillNo, BillNo, ThisPay) values "
        "('SK260301001', 'XS260301001', 10);"));
    const QString abandon = QStringLiteral("当前单据尚未存盘,是否放弃?");

    // A sale being entered: No keeps it, Yes abandons it and shows the chosen bill.
    EXPECT_TRUE(main->Click(QStringLiteral("NOut")));
    auto* out = qobject_cast<TFrmBillOut*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(out, nullptr);
    // BtAdd starts a new sale. One posted line makes the entry count as unsaved, so viewing
    // another bill asks before abandoning it.
    QTest::mouseClick(out->BtAdd, Qt::LeftButton);
    ASSERT_EQ(out->BillState(), bill::State::Add);
    out->Lines().lines().append();
    out->Lines().lines().setValue(QStringLiteral("GoodsId"), QStringLiteral("G1"));
    out->Lines().lines().post();
    messages.clear();
    // No to the question: viewBill returns false, and the sale being entered stays in Add with its
    // placeholder number.
    messages.answer(ui::noText());
    EXPECT_FALSE(bill::viewBill(QStringLiteral("XS260301001")));
    EXPECT_EQ(messages.texts(), QStringList{abandon});
    EXPECT_EQ(out->BillState(), bill::State::Add);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("新单"));
    // Yes abandons the entry and loads the chosen bill read-only into the same window.
    messages.answer(ui::yesText());
    EXPECT_TRUE(bill::viewBill(QStringLiteral("XS260301001")));
    EXPECT_EQ(out->BillState(), bill::State::Browse);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301001"));
    for (QToolButton* b : {out->BtAdd, out->BtEdit, out->BtDelete, out->BtClose})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(out->BtPrint->isEnabled());
    // Panel5 stays enabled in the normal viewing mode; the statement mode below disables it.
    EXPECT_TRUE(out->Panel5->isEnabled());

    // From a statement: neither printed nor paged.
    EXPECT_TRUE(bill::viewBill(QStringLiteral("XS260301001"), bill::ViewMode::Statement));
    for (QToolButton* b : {out->BtAdd, out->BtEdit, out->BtDelete, out->BtPrint})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(out->Panel5->isEnabled());
    // Viewing the same bill again in the default mode enables both again.
    EXPECT_TRUE(bill::viewBill(QStringLiteral("XS260301001")));
    EXPECT_TRUE(out->Panel5->isEnabled());
    EXPECT_TRUE(out->BtPrint->isEnabled());

    // A receipt's 查看销售单 shows the sale it settles, also while a sale is being entered (one
    // started after paging away from the bill shown for viewing).
    QTest::mouseClick(out->BtFirst, Qt::LeftButton);
    QTest::mouseClick(out->BtAdd, Qt::LeftButton);
    ASSERT_EQ(out->BillState(), bill::State::Add);
    out->Lines().lines().append();
    out->Lines().lines().setValue(QStringLiteral("GoodsId"), QStringLiteral("G1"));
    out->Lines().lines().post();
    ASSERT_TRUE(bill::viewBill(QStringLiteral("SK260301001")));
    auto* get = qobject_cast<TFrmFundGet*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(get, nullptr);
    // The receipt has one line: the sale it settles.
    ASSERT_EQ(get->Fund().lines().recordCount(), 1);
    messages.clear();
    // Yes is queued before BtLook, so the abandon question it raises is answered and the sale
    // window shows the settled bill.
    messages.answer(ui::yesText());
    QTest::mouseClick(get->BtLook, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{abandon});
    EXPECT_EQ(main->MdiArea->activeSubWindow()->widget(), out);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301001"));

    // Without 查询 on the purchases no purchase is shown, and no window stays for it.
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmBillIn"), QStringLiteral("RBrow"));
    // Children are counted before the refused view, which must leave the count unchanged.
    const int windows = main->MdiArea->subWindowList().size();
    messages.clear();
    EXPECT_FALSE(bill::viewBill(QStringLiteral("JH260301001")));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("查询")));
    // Deferred deletes are delivered first, so a window deleted through deleteLater is not
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), windows);
    // The bank dialog likewise.
    biz().execScript(QStringLiteral(
        "insert into GoodsBank (FundBillNo, Dates, Sums, AccountNo1, AccountNo2) values "
        "('YH260301001', '2026-03-01', 20, '现金', '工行');"));
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmOtherBank"), QStringLiteral("RBrow"));
    messages.clear();
    const auto shownBefore = dialogs.shown().size();
    // The bank bill would open in a modal dialog, so the refusal is checked as no new dialog
    // shown.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("YH260301001")));
    EXPECT_EQ(dialogs.shown().size(), shownBefore);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("查询")));
}

// The sale's 查看收款(&L) and the receipt's 查看销售单(&L) share Alt+L: the key acts in the active
// window only, whichever else is open.
TEST_F(MainWindowTest, AltLActsInTheActiveWindowOnly) {
    showLoggedIn();
    biz().execScript(QStringLiteral(
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
        "insert into GoodsOut (BillNo, Dates, Client, Operator) values "
        "('XS260301001', '2026-03-01', 'C1', '系统管理员');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
        "values ('XS260301001', 'G1', 'K1', 2, 5, 10, 1);"
        "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
        "('SK260301001', '2026-03-01', 'C1', '应收款', 10, '现金');"
        "insert into DetailGet (FundBillNo, BillNo, ThisPay) values "
        "('SK260301001', 'XS260301001', 10);"));
    const auto active = [this] { return activeChild(); };
    // Presses Alt+L on the focused widget, or on the frame when nothing has focus, as a user's key
    // would arrive.
    const auto altL = [this] {
        QWidget* focus = QApplication::focusWidget();
        pressAltKey(focus ? focus : main.get(), Qt::Key_L);
    };
    EXPECT_TRUE(main->Click(QStringLiteral("NOut")));
    auto* out = qobject_cast<TFrmBillOut*>(active());
    ASSERT_NE(out, nullptr);
    // Viewing the receipt makes its window active, in front of the sale.
    ASSERT_TRUE(bill::viewBill(QStringLiteral("SK260301001")));
    auto* get = qobject_cast<TFrmFundGet*>(active());
    ASSERT_NE(get, nullptr);
    // The focus on a button of the window, where no grid hands Alt on to the window itself.
    QApplication::setActiveWindow(main.get());
    get->BtPrint->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), get->BtPrint);

    // In the receipt: its sale comes up.
    altL();
    // Alt+L in the receipt brings the sale window forward with the settled bill.
    EXPECT_EQ(active(), out);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301001"));
    // In the sale, from where the receipt left the focus: its receipts are listed.
    ASSERT_TRUE(out->isAncestorOf(QApplication::focusWidget()));
    QStringList shown;
    // Queues a script that records the class of the next dialog shown.
    const auto listed = [&] {
        dialogs.onNext(
            [&](QDialog* d) { shown << QString::fromLatin1(d->metaObject()->className()); });
    };
    listed();
    altL();
    // Alt+L in the sale lists its receipts in a TFrmGetProc dialog.
    EXPECT_EQ(shown, QStringList{QStringLiteral("TFrmGetProc")});
    // A closed dialog may leave the focus on the frame, outside every child: the key is still
    // the active window's.
    main->setFocus();
    // The focus is now on the frame, outside the sale window.
    ASSERT_FALSE(out->isAncestorOf(QApplication::focusWidget()));
    listed();
    altL();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TFrmGetProc"), QStringLiteral("TFrmGetProc")}));
    // The sale is still the current child after the key.
    EXPECT_EQ(main->MdiArea->currentSubWindow()->widget(), out);
}

// The paging keys in child windows of the main window: they turn the bills of the active one,
// from its lines and from outside every child (as a closed dialog leaves the focus), never those
// of another.
TEST_F(MainWindowTest, PagingKeysTurnTheBillsOfTheActiveChildWindow) {
    showLoggedIn();
    biz().execScript(QStringLiteral(
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into Supplier (Id, Name) values ('S1', '华东五金');"
        "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
        "insert into GoodsIn (BillNo, Dates, Supplier, Operator) values "
        "('JH260301001', '2026-03-01', 'S1', '系统管理员'), "
        "('JH260301002', '2026-03-01', 'S1', '系统管理员');"
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
        "values ('JH260301001', 'G1', 'K1', 2, 5, 10, 1), ('JH260301002', 'G1', 'K1', 1, 5, 5, 1);"
        "insert into GoodsOut (BillNo, Dates, Client, Operator) values "
        "('XS260301001', '2026-03-01', 'C1', '系统管理员'), "
        "('XS260301002', '2026-03-01', 'C1', '系统管理员');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
        "values ('XS260301001', 'G1', 'K1', 1, 6, 6, 1), ('XS260301002', 'G1', 'K1', 1, 6, 6, "
        "1);"));
    // The cast gives null for a child that is no TMDIBase.
    const auto active = [this] { return qobject_cast<TMDIBase*>(activeChild()); };
    EXPECT_TRUE(main->Click(QStringLiteral("Nin")));
    TMDIBase* in = active();
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(main->Click(QStringLiteral("NOut")));
    TMDIBase* out = active();
    ASSERT_NE(out, nullptr);
    // Two distinct bill windows, so a key acting on the wrong one would show up.
    ASSERT_NE(out, in);

    QApplication::setActiveWindow(main.get());
    out->DBGrid1->setFocus();
    // Alt+End in the sale's lines goes to its last bill, the second of two.
    pressAltKey(out->DBGrid1, Qt::Key_End);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301002"));
    // Alt+PageUp steps back one bill.
    pressAltKey(out->DBGrid1, Qt::Key_PageUp);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301001"));
    // The focus outside every child: the key is the active child's.
    main->setFocus();
    ASSERT_FALSE(out->isAncestorOf(QApplication::focusWidget()));
    // Alt+PageDown sent to the frame still turns the sale's bills, since the sale is the active
    // child.
    pressAltKey(main.get(), Qt::Key_PageDown);
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301002"));
    // The purchase window did not move to its second bill.
    EXPECT_NE(in->EditNo->text(), QStringLiteral("JH260301002"));

    // The purchase's sub-window is its parent widget; activating it makes the purchase the child
    // the keys act on.
    main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(in->parentWidget()));
    ASSERT_EQ(active(), in);
    in->DBGrid1->setFocus();
    pressAltKey(in->DBGrid1, Qt::Key_End);
    EXPECT_EQ(in->EditNo->text(), QStringLiteral("JH260301002"));
    // Alt+Home returns to the first bill.
    pressAltKey(in->DBGrid1, Qt::Key_Home);
    EXPECT_EQ(in->EditNo->text(), QStringLiteral("JH260301001"));
    shot(main.get(), "paging-keys-main");
    // Paging the purchase left the sale on the bill it had reached.
    EXPECT_EQ(out->EditNo->text(), QStringLiteral("XS260301002"));
    // None of the keys raised a message.
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(MainWindowTest, TheMoneyItemsOpenTheirWindowsAndReportsViewMoneyBills) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    biz().execScript(QStringLiteral(
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 0, 0), "
        "('工行', 0, 0);"
        "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
        "('SK260301001', '2026-03-01', 'C1', '预收款', 50, '现金');"
        "insert into GoodsFare (FundBillNo, Dates, FareSum) values "
        "('FY260301001', '2026-03-01', 8);"
        "insert into DetailFare (FundBillNo, FareId, ItemSum, Brief) values "
        "('FY260301001', '运费', 8, '');"
        "insert into GoodsBank (FundBillNo, Dates, Sums, AccountNo1, AccountNo2) values "
        "('YH260301001', '2026-03-01', 20, '现金', '工行');"));
    // The five money items each open an MDI child.
    for (const char* item : {"NFundGet", "NFundPay", "NFundFare", "NFundOtherIn", "NFundOtherOut"})
        EXPECT_TRUE(main->Click(QString::fromLatin1(item))) << item;
    QStringList opened;
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        opened << sub->widget()->metaObject()->className();
    // Children are listed in click order, after the navigation picture.
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("TFrmMainIDE1"), QStringLiteral("TFrmFundGet"),
                           QStringLiteral("TFrmFundPay"), QStringLiteral("TFrmOtherFare"),
                           QStringLiteral("TFrmOtherInCome"), QStringLiteral("TFrmOtherOutCome")}));
    // The bank dialog is modal.
    dialogs.onNext([](QDialog* d) { EXPECT_EQ(d->objectName(), QStringLiteral("FrmOtherBank")); });
    EXPECT_TRUE(main->Click(QStringLiteral("NFundBank")));

    // Reports open money bills by their prefix, read-only.
    ASSERT_TRUE(bill::viewBill(QStringLiteral("sk260301001")));
    auto* get = qobject_cast<TFrmFundGet*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->EditNo->text(), QStringLiteral("SK260301001"));
    EXPECT_EQ(get->EditPartner->text(), QStringLiteral("利民商店"));
    EXPECT_FALSE(get->BtEdit->isEnabled());
    EXPECT_FALSE(get->BtDelete->isEnabled());
    EXPECT_TRUE(get->BtPrint->isEnabled());
    ASSERT_TRUE(bill::viewBill(QStringLiteral("FY260301001")));
    auto* fare = qobject_cast<TFrmOtherFare*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(fare, nullptr);
    // The fee bill shows its one 运费 line.
    EXPECT_EQ(fare->Other().lines().recordCount(), 1);
    // The bank bill opens in its modal dialog; the script checks its number and its target
    // account.
    dialogs.onNext([](QDialog* d) {
        auto* bank = qobject_cast<TFrmOtherBank*>(d);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(bank->EditNo->text(), QStringLiteral("YH260301001"));
        EXPECT_EQ(bank->EditAccount2->text(), QStringLiteral("工行"));
    });
    EXPECT_TRUE(bill::viewBill(QStringLiteral("YH260301001")));
    // A number that matches no bill returns false.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("QS269999999")));
}

// A plain 300 by 200 widget that ShowChildForm opens as a child window in the test below.
class Child : public QWidget {
    Q_OBJECT
public:
    Child() { resize(300, 200); }
};

// A Child subclass 3000 wide, far wider than the frame.
class WideChild : public Child {
    Q_OBJECT
public:
    WideChild() { resize(3000, 200); }
};

// A closed month's bill windows still open, to view and print; they say so first.
TEST_F(MainWindowTest, ClosedMonthOpensBillItemsToViewAndChildrenOpenOnce) {
    // The context is set by hand with the month closed; this test has no login.
    Login().SysDate = QDate(2026, 3, 15);
    Login().MonthOpen = false;
    int opened = 0;
    MenuItem billItem;
    billItem.handler = QStringLiteral("Nin");
    // monthGuard makes RunItem warn about the closed month before it runs the action.
    billItem.monthGuard = true;
    billItem.action = [&] { ++opened; };
    // The warning names the business date's month and says the bills can only be viewed and
    // printed; the action still runs.
    EXPECT_TRUE(main->RunItem(billItem));
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("2026年3月已经月结,不能再录入数据!\n单据只能查看和打印。"));
    EXPECT_EQ(opened, 1);
    MenuItem listItem = billItem;
    // Without the guard, the same item runs with no message.
    listItem.monthGuard = false;
    messages.clear();
    EXPECT_TRUE(main->RunItem(listItem));
    EXPECT_EQ(opened, 2);
    Login().MonthOpen = true;
    EXPECT_TRUE(main->RunItem(billItem));
    EXPECT_EQ(opened, 3);
    // Neither the unguarded run nor the guarded run in an open month asked anything.
    EXPECT_TRUE(messages.requests().isEmpty());
    opened = 0;

    main->show();
    // ShowChildForm returns the open child of that class if there is one, so the second call gives
    // the same widget and no new sub-window.
    QWidget* first = main->ShowChildForm<Child>();
    QWidget* again = main->ShowChildForm<Child>();
    EXPECT_EQ(first, again);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->MdiArea->subWindowList().first();
    const QSize client = main->MdiArea->viewport()->size();
    // Centred across the viewport. For example, a viewport 900 wide and a sub-window 310 wide give
    // x = (900 - 310) / 2 = 295.
    EXPECT_EQ(sub->x(), (client.width() - sub->width()) / 2);
    // A quarter of the spare height lies above the window. For example, a viewport 600 high and a
    // sub-window 230 high give y = 370 / 4, which is 92 in integer division.
    EXPECT_EQ(sub->y(), (client.height() - sub->height()) / 4);
    // A subclass counts as the class itself.
    main->ShowChildForm<WideChild>();
    // WideChild gets a window of its own, making two. A later ShowChildForm<Child> still returns
    // the first Child.
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 2);
    EXPECT_EQ(main->ShowChildForm<Child>(), first);
    first->close();
}

TEST_F(MainWindowTest, MasterDataListsOpenOncePerClass) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    EXPECT_TRUE(main->Click(QStringLiteral("NStorageSet")));
    EXPECT_TRUE(main->Click(QStringLiteral("NDepartmentData")));
    // The second NStorageSet click brings forward the storage list already open, after the
    // department list was opened.
    EXPECT_TRUE(main->Click(QStringLiteral("NStorageSet")));
    // The navigation picture opened by the login comes first.
    const QList<QMdiSubWindow*> subs = main->MdiArea->subWindowList();
    // Three children: the navigation picture, the storage list and the department list.
    ASSERT_EQ(subs.size(), 3);
    EXPECT_NE(qobject_cast<TFrmMainIDE1*>(subs[0]->widget()), nullptr);
    EXPECT_NE(qobject_cast<TFrmStorageData*>(subs[1]->widget()), nullptr);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), subs[1]);
    for (QMdiSubWindow* sub : subs)
        sub->close();
}

TEST_F(MainWindowTest, ExitAsksLogsAndOffersTheBackup) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    // No to the exit question keeps the program running: no 退出 log row and no program end.
    messages.answer(1);  // No
    main->close();
    EXPECT_EQ(messages.lastText(), QStringLiteral("确定退出栖木进销存管理系统？"));
    EXPECT_EQ(logRows(QStringLiteral("退出")), 0);
    EXPECT_EQ(ended, 0);

    messages.answer(0);  // Yes; the default row asks for the backup
    // BtExit on the backup dialog leaves without backing up.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtExit")->click(); });
    main->close();
    EXPECT_EQ(dialogs.shown().last(), QStringLiteral("备份数据"));
    EXPECT_EQ(ended, 1);
    // The exit closed the system database, so it is reopened on the set's data path before the log
    // is counted.
    ASSERT_TRUE(DMSystem().Reopen(Login().DataPath));
    EXPECT_EQ(logRows(QStringLiteral("退出")), 1);
}

// Esc on the backup question keeps the program open on its set; 直接退出 then ends it.
TEST_F(MainWindowTest, EscapeOnTheBackupQuestionStaysInTheProgram) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    messages.answer(0);  // Yes
    // Esc in the backup dialog cancels the whole exit: the frame stays visible and no exit row is
    // written.
    dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    main->close();
    EXPECT_EQ(dialogs.shown().last(), QStringLiteral("备份数据"));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(logRows(QStringLiteral("退出")), 0);
    // The business database stays open and answers queries after the cancelled exit.
    EXPECT_TRUE(DMData().Conn().isOpen());
    EXPECT_EQ(DMData().Conn().scalar(QStringLiteral("select count(*) from Client")).toInt(), 0);

    messages.answer(0);
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BtExit")->click(); });
    main->close();
    // The second exit, with BtExit, ends the program.
    EXPECT_EQ(ended, 1);
}

// Disabled: since the file check holds the log rows, the new set's 进入 row is not found here.
TEST_F(MainWindowTest, ReloginSwitchesSetsAndACancelledOneKeepsTheOldSet) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    const QString firstPath = Login().DataPath;
    chooser.code = QStringLiteral("002");
    chooser.name = QStringLiteral("二号");
    // A second set, 002, with its own system database, into which user b is inserted.
    chooser.dataPath = dir.addAccountSet(chooser.code, chooser.name);
    auto other = dir.open(QStringLiteral("Data/002/SysData.mdb"));
    other->exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                       "values ('b', '二号用户', '操作员', '')"));
    // The extra connection is closed before the relogin opens that set.
    other.reset();

    // Cancelling the relogin's login keeps the old set, its data path, its system connection and
    // the logged-in user.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BitBtn2")->click(); });
    main->Click(QStringLiteral("NChangeAccount"));
    EXPECT_EQ(Login().AcctCode, QStringLiteral("001"));
    EXPECT_EQ(Login().DataPath, firstPath);
    EXPECT_EQ(DMSystem().SysConn().path(), firstPath + QStringLiteral("/SysData.mdb"));
    EXPECT_EQ(Login().UseCode, QStringLiteral("Admin"));

    scriptLogin(dialogs, QStringLiteral("b"), {});
    main->Click(QStringLiteral("NChangeAccount"));
    EXPECT_EQ(Login().AcctCode, QStringLiteral("002"));
    EXPECT_EQ(Login().UseName, QStringLiteral("二号用户"));
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 1));  // no new business date
    // The business database is now the new set's GoodsManage.mdb.
    EXPECT_EQ(DMData().Conn().path(), chooser.dataPath + QStringLiteral("/GoodsManage.mdb"));
    db::filecheck::waitAll();  // the log row follows the new set's file check
    QCoreApplication::processEvents();
    EXPECT_EQ(logRows(QStringLiteral("进入")), 1);
    // The panel pads the new set's name with spaces before the business date.
    EXPECT_EQ(main->StatusPanel[2]->text(),
              QStringLiteral("帐套名称: 二号           业务日期:2026年3月1日 "));
}

// 重新登录 on a later calendar day than the business date was confirmed asks for the date again;
// on the same day it does not.
TEST_F(MainWindowTest, ReloginOnANewDayAsksForTheBusinessDate) {
    // The chooser names the set already open, so each NChangeAccount logs back into it.
    chooser.code = QStringLiteral("001");
    chooser.name = Login().AcctName;
    chooser.dataPath = Login().DataPath;
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    // Same calendar day as the confirmed date: only the login is scripted, and the business date
    // stays as it was.
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 1));

    // The calendar moves one day on, so the relogin now asks for the date.
    today = QDate(2026, 3, 2);
    QDate offered;
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    dialogs.onNext([&offered](QDialog* d) {
        auto* date = child<QDateEdit>(d, "DTPDate");
        // The offered date is recorded before the script enters the new one.
        offered = date->date();
        date->setDate(QDate(2026, 3, 2));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(offered.isValid());
    EXPECT_EQ(Login().SysDate, QDate(2026, 3, 2));
    EXPECT_EQ(main->StatusPanel[2]->text().contains(QStringLiteral("2026年3月2日")), true);
}

// 重新登录 into the new year's set on the day of the year-end: the old year's business date lies
// before that set's books, so the date is asked again, offering the set's first day, and one
// Enter takes it.
TEST_F(MainWindowTest, ReloginIntoANewYearsSetOffersItsOwnDate) {
    // The calendar is the old year's last day.
    today = QDate(2026, 12, 31);
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 12, 31));
    ASSERT_TRUE(main->InitForm());
    chooser.code = QStringLiteral("Y2027");
    chooser.name = QStringLiteral("二七年");
    chooser.dataPath = dir.addAccountSet(chooser.code, chooser.name);
    {
        auto other = dir.open(QStringLiteral("Data/Y2027/SysData.mdb"));
        other->exec(QStringLiteral("delete from AcctInfo"));
        // Set Y2027's parameter row is replaced by one whose books start on the next year's first
        // day.
        other->exec(
            QStringLiteral("insert into AcctInfo (AcctName, IsStart, StartDate) "
                           "values ('二七年', 1, '2027-01-01')"));
    }
    // The login is scripted without a date; the next script answers the date dialog this relogin
    // raises.
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    QDate offered;
    dialogs.onNext([&offered](QDialog* d) {
        auto* date = child<QDateEdit>(d, "DTPDate");
        offered = date->date();
        // Return in the date field accepts the offered date.
        QTest::keyClick(date, Qt::Key_Return);
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_EQ(dialogs.pending(), 0);
    // The offered date is the new set's start, not the calendar day, which lies before it.
    EXPECT_EQ(offered, QDate(2027, 1, 1));
    EXPECT_EQ(Login().AcctCode, QStringLiteral("Y2027"));
    EXPECT_EQ(Login().SysDate, QDate(2027, 1, 1));
    EXPECT_TRUE(main->StatusPanel[2]->text().contains(QStringLiteral("2027年1月1日")))
        << main->StatusPanel[2]->text().toStdString();

    // Back into the old year's set the same day: its books take the date, nothing is asked.
    chooser.code = QStringLiteral("001");
    chooser.name = QStringLiteral("测试帐套");
    // setDir is the fixture's first set.
    chooser.dataPath = setDir;
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_EQ(dialogs.pending(), 0);
    // The old set keeps the business date already entered, and nothing is asked.
    EXPECT_EQ(Login().SysDate, QDate(2027, 1, 1));
}

// The program started into a new year's set before its first day (the year-end done in late
// December) offers the set's first day, as 重新登录 does, rather than today, which it refused.
TEST_F(MainWindowTest, TheFirstLoginIntoANewYearsSetOffersItsOwnDate) {
    // Two weeks before the new set's books start.
    today = QDate(2026, 12, 15);
    // The parameter row starts the books on the next year's first day and marks the set as
    // started.
    sys().exec(QStringLiteral("insert into AcctInfo (AcctName, IsStart, StartDate) "
                              "values (?, 1, '2027-01-01')"),
               {Login().AcctName});
    scriptLogin(dialogs, QStringLiteral("Admin"), {});
    QDate offered;
    dialogs.onNext([&offered](QDialog* d) {
        // The dialog is made active so that Return reaches the date field as a key would.
        QApplication::setActiveWindow(d);
        auto* date = child<QDateEdit>(d, "DTPDate");
        offered = date->date();
        QTest::keyClick(date, Qt::Key_Return);
        // One Return closes the dialog.
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(main->InitForm());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(offered, QDate(2027, 1, 1));
    EXPECT_EQ(Login().SysDate, QDate(2027, 1, 1));
    // The start-date refusal is not among the messages, so the offered date was accepted at once.
    EXPECT_FALSE(messages.texts().contains(QStringLiteral("业务日期不能小于开帐日期!")))
        << messages.texts().join(u'|').toStdString();
}

TEST_F(MainWindowTest, InputMethodMenuStoresTheChoice) {
    Login().CurrImeName = QStringLiteral("fcitx");
    // SetInputMethods builds one checkable action per name and checks the action matching
    // CurrImeName.
    main->SetInputMethods({QStringLiteral("ibus"), QStringLiteral("fcitx")});
    QList<QAction*> items = main->NSelectIme->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    // Triggering another entry makes it current, unchecks the others, and writes the name under
    // LOCATE in ConSQL.ini.
    items[0]->trigger();
    EXPECT_EQ(Login().CurrImeName, QStringLiteral("ibus"));
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_EQ(text::IniFile(dir.file(QStringLiteral("ConSQL.ini")))
                  .value(QStringLiteral("LOCATE"), QStringLiteral("CurrImeName")),
              QStringLiteral("ibus"));
    items[0]->trigger();  // unchecking stores an empty name
    EXPECT_TRUE(Login().CurrImeName.isEmpty());
    EXPECT_TRUE(text::IniFile(dir.file(QStringLiteral("ConSQL.ini")))
                    .value(QStringLiteral("LOCATE"), QStringLiteral("CurrImeName"))
                    .isEmpty());
}

// Every MDI child the menu opens at a size that shows its grid's columns when the frame has the
// room, cascades from the window opened before, and carries the program's icon.
TEST_F(MainWindowTest, ChildrenOpenLargeEnoughCascadedAndWithTheProgramsIcon) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->resize(1400, 860);
    main->show();
    ASSERT_FALSE(ProgramIcon().isNull());
    EXPECT_EQ(main->windowIcon().cacheKey(), ProgramIcon().cacheKey());
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSet")));
    QMdiSubWindow* goods = main->MdiArea->activeSubWindow();
    ASSERT_NE(goods, nullptr);
    auto* list = qobject_cast<TFrmGoodsData*>(goods->widget());
    ASSERT_NE(list, nullptr);
    // At this frame size the goods list must report no shortfall from ColumnsWidthShort.
    EXPECT_EQ(ColumnsWidthShort(list), 0);
    EXPECT_GT(goods->width(), 1100);
    EXPECT_GE(goods->height(), 420);
    EXPECT_EQ(goods->windowIcon().cacheKey(), ProgramIcon().cacheKey());
    // A picture of the frame is saved only when JXC_SHOTS names a folder; nothing is checked
    // against it.
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        main->grab().save(qEnvironmentVariable("JXC_SHOTS") +
                          QStringLiteral("/goods-list-opening.png"));

    ASSERT_TRUE(main->Click(QStringLiteral("NStorageSet")));
    QMdiSubWindow* storage = main->MdiArea->activeSubWindow();
    ASSERT_NE(storage, goods);
    EXPECT_GT(storage->x(), goods->x());
    EXPECT_GT(storage->y(), goods->y());
    // Equal x and y steps: the new window cascades diagonally from the previous one.
    EXPECT_EQ(storage->x() - goods->x(), storage->y() - goods->y());
    EXPECT_EQ(storage->windowIcon().cacheKey(), ProgramIcon().cacheKey());
    // A frame too small for the columns gives the window all its room, and no more.
    storage->close();
    goods->close();
    // The event loop finishes the closes, and later delivers the resize, before the next window
    // opens.
    QApplication::processEvents();
    main->resize(900, 600);
    QApplication::processEvents();
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSet")));
    QMdiSubWindow* narrow = main->MdiArea->activeSubWindow();
    // The narrow frame gives the goods list exactly the viewport's width, starting at the left
    // edge.
    EXPECT_EQ(narrow->width(), main->MdiArea->viewport()->width());
    EXPECT_EQ(narrow->x(), 0);
    narrow->close();
}

// A new operator may do the daily work; administration, closing and the cost price are
// refused until the super user grants them. The super user keeps every right.
TEST_F(MainWindowTest, ANewOperatorIsRefusedAdministrationClosingAndCostPrice) {
    // users::Add creates op with password pw; as a new operator, op lacks the rights listed below.
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), QStringLiteral("pw"), QStringLiteral("pw")),
              users::Saved::Ok);
    const QStringList refused = {QStringLiteral("NOperatorRight"), QStringLiteral("NParameter"),
                                 QStringLiteral("NRestore"),       QStringLiteral("NClearData"),
                                 QStringLiteral("NMonStat"),       QStringLiteral("NMonstatT"),
                                 QStringLiteral("NYearStat")};
    // Finds the handler in Items() and runs it through RunItem, which returns false when the right
    // is refused. A handler that is not found fails the test and returns false.
    auto run = [this](const QString& handler) {
        for (const MenuItem& m : main->Items())
            if (m.handler == handler)
                return main->RunItem(m);
        ADD_FAILURE() << handler.toStdString();
        return false;
    };
    // The same checks run for op and then for Admin, switching only UseCode in the context, with
    // no relogin.
    for (const QString& who : {QStringLiteral("op"), QStringLiteral("Admin")}) {
        SCOPED_TRACE(who.toStdString());
        Login().UseCode = who;
        const bool isNew = who == QStringLiteral("op");
        for (const QString& h : refused) {
            messages.clear();
            // RunItem returns false for op and true for Admin.
            EXPECT_EQ(run(h), !isNew) << h.toStdString();
            if (isNew) {
                EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有运行权限!"));
            }
        }
        // The cost right follows the same rule: refused to op, held by Admin.
        EXPECT_EQ(
            DMSystem().CheckRight(QStringLiteral("SysCostPrice"), QStringLiteral("RRun"), false),
            !isNew);
        // The daily windows stay open to both.
        for (const char* right : {"RBrow", "RAdd", "REdit", "RDelete", "RPrint"})
            EXPECT_TRUE(DMSystem().CheckRight(QStringLiteral("FrmGoodsData"),
                                              QString::fromLatin1(right), false))
                << right;
        EXPECT_TRUE(
            DMSystem().CheckRight(QStringLiteral("FrmBillIn"), QStringLiteral("RAdd"), false));
        EXPECT_TRUE(
            DMSystem().CheckRight(QStringLiteral("SysBackup"), QStringLiteral("RRun"), false));
    }
}

// A first day: a new account set, login, a category, a supplier, goods with the supplier chosen
// through the look-up, a storage, an account, and a restricted user refused.
TEST_F(MainWindowTest, FirstDayWalkthrough) {
    ASSERT_TRUE(openNewSet(QStringLiteral("shop"), QStringLiteral("小店")));

    // A goods category in the tree.
    dialogs.onNext([this](QDialog* d) {
        auto* tree = qobject_cast<TFrmSortData*>(d);
        ASSERT_NE(tree, nullptr);
        dialogs.onNext([](QDialog* name) {
            child<QLineEdit>(name, "Edit1")->setText(QStringLiteral("文具"));
            child<QPushButton>(name, "BtOK")->click();
        });
        tree->BtAdd->click();
        tree->BtExit->click();
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSort")));
    EXPECT_EQ(
        count(biz(), QStringLiteral("select count(*) from GoodsSort where SortName = '文具'")), 1);

    // A supplier.
    ASSERT_TRUE(main->Click(QStringLiteral("NSupplierSet")));
    auto* suppliers = qobject_cast<TFrmSupplierData*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(suppliers, nullptr);
    dialogs.onNext([](QDialog* d) {
        auto* e = qobject_cast<TFrmPartnerDataEdit*>(d);
        ASSERT_NE(e, nullptr);
        e->EditCode->setText(QStringLiteral("S01"));
        e->EditName->setText(QStringLiteral("华东文具"));
        e->BtSaveExit->click();
    });
    // BtAdd opens the partner edit dialog, whose script fills code and name, then saves and exits.
    suppliers->BtAdd->click();

    // Goods: the supplier typed in part, chosen in the supplier picker by keys.
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSet")));
    auto* goods = qobject_cast<TFrmGoodsData*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(goods, nullptr);
    dialogs.onNext([this](QDialog* d) {
        auto* e = qobject_cast<TFrmGoodsDataEdit*>(d);
        ASSERT_NE(e, nullptr);
        QApplication::setActiveWindow(e);
        e->EditId->setText(QStringLiteral("G001"));
        e->EditName->setText(QStringLiteral("铅笔"));
        e->EditSort->setFocus();
        // The sort is typed into EditSort one character at a time; Return accepts it and moves the
        // focus to the supplier field.
        QTest::sendKeyEvent(QTest::Click, e->EditSort, Qt::Key_unknown, QStringLiteral("文"),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, e->EditSort, Qt::Key_unknown, QStringLiteral("具"),
                            Qt::NoModifier);
        QTest::keyClick(e->EditSort, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), e->EditSupplier);
        // Return in EditSupplier opens the supplier picker, already filtered by the two characters
        // typed; Return there picks the highlighted row.
        dialogs.onNext([](QDialog* p) {
            auto* picker = qobject_cast<TFrmFindSupplier*>(p);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->Edit1->text(), QStringLiteral("华东"));
            QTest::keyClick(picker->Edit1, Qt::Key_Return);  // the highlighted row
        });
        QTest::sendKeyEvent(QTest::Click, e->EditSupplier, Qt::Key_unknown, QStringLiteral("华"),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, e->EditSupplier, Qt::Key_unknown, QStringLiteral("东"),
                            Qt::NoModifier);
        QTest::keyClick(e->EditSupplier, Qt::Key_Return);
        EXPECT_EQ(e->EditSupplier->text(), QStringLiteral("华东文具"));
        e->BtSaveExit->click();
    });
    goods->BtAdd->click();
    // The goods row keeps the supplier's code and name and the sort's name.
    EXPECT_EQ(biz()
                  .scalar(QStringLiteral("select Supplier || '|' || SupplierName || '|' || "
                                         "SortName from Goods where Id = 'G001'"))
                  .toString(),
              QStringLiteral("S01|华东文具|文具"));

    // A storage and an account.
    ASSERT_TRUE(main->Click(QStringLiteral("NStorageSet")));
    auto* storages = qobject_cast<TFrmStorageData*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(storages, nullptr);
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditCode")->setText(QStringLiteral("01"));
        child<QLineEdit>(d, "EditName")->setText(QStringLiteral("总仓"));
        child<QPushButton>(d, "BtSaveExit")->click();
    });
    storages->BtAdd->click();
    ASSERT_TRUE(main->Click(QStringLiteral("NAccountSet")));
    auto* accounts = qobject_cast<TFrmAccountData*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(accounts, nullptr);
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditCode")->setText(QStringLiteral("现金"));
        child<QLineEdit>(d, "EditBalance")->setText(QStringLiteral("1000"));
        child<QPushButton>(d, "BtSaveExit")->click();
    });
    accounts->BtAdd->click();
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Storage where Id = '01'")), 1);
    // The account's opening balance goes into FirstAccount.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from FirstAccount where Id = '现金' "
                                          "and BalanceSum = 1000")),
              1);
    // The whole setup passed without any message.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    // A restricted user logs in and is refused the administration.
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), QStringLiteral("pw"), QStringLiteral("pw")),
              users::Saved::Ok);
    chooser.code = QStringLiteral("shop");
    chooser.name = QStringLiteral("小店");
    chooser.dataPath = Login().DataPath;
    // op logs into the same set with password pw, on the day after the set's start.
    scriptLogin(dialogs, QStringLiteral("op"), QStringLiteral("pw"), QDate(2026, 3, 2));
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    ASSERT_EQ(Login().UseCode, QStringLiteral("op"));
    // Dialogs shown so far, so the refused NOperatorRight can be checked to open none.
    const int shown = dialogs.shown().size();
    EXPECT_TRUE(main->Click(QStringLiteral("NOperatorRight")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有运行权限!"));
    EXPECT_EQ(dialogs.shown().size(), shown);
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        sub->close();
}

TEST_F(MainWindowTest, TheMenuOpensTheStockBillsAndReportsViewThem) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    biz().execScript(QStringLiteral(
        "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
        "insert into Storage (Id, Name) values ('K1', '一号库'), ('K2', '二号库');"
        "insert into GoodsMove (BillNo, Dates, Operator) values ('DB260301001', '2026-03-01', "
        "'系统管理员');"
        "insert into DetailGsM (BillNo, GoodsId, StorageNo1, StorageNo2, Quantity, ItemIndex) "
        "values ('DB260301001', 'G1', 'K1', 'K2', 2, 1);"
        "insert into GoodsCheck (BillNo, Dates, Operator) values ('PD260301001', '2026-03-01', "
        "'系统管理员');"
        "insert into DetailGsC (BillNo, GoodsId, StorageNo, Quantity1, Quantity2, ItemIndex) "
        "values ('PD260301001', 'G1', 'K1', 3, 2, 1);"));
    const QStringList items = {QStringLiteral("NFirstStock"), QStringLiteral("NMove"),
                               QStringLiteral("NCheck"),      QStringLiteral("NOtherIn"),
                               QStringLiteral("NOtherOut"),   QStringLiteral("NChgPrice")};
    for (const QString& item : items)
        EXPECT_TRUE(main->Click(item)) << item.toStdString();
    QStringList opened;
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        opened << sub->widget()->metaObject()->className();
    // Children are listed in click order, after the navigation picture.
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("TFrmMainIDE1"), QStringLiteral("TFrmFirstStock"),
                           QStringLiteral("TFrmBillMove"), QStringLiteral("TFrmBillCheck"),
                           QStringLiteral("TFrmBillOtherIn"), QStringLiteral("TFrmBillOtherOut"),
                           QStringLiteral("TFrmBillChgPrice")}));
    // Reports open them read-only by their numbers.
    ASSERT_TRUE(bill::viewBill(QStringLiteral("DB260301001")));
    auto* move = qobject_cast<TFrmBillMove*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(move, nullptr);
    // The move bill shows its receiving storage, K2, by name.
    EXPECT_EQ(move->EditStorageIn->text(), QStringLiteral("二号库"));
    EXPECT_FALSE(move->BtEdit->isEnabled());
    ASSERT_TRUE(bill::viewBill(QStringLiteral("PD260301001")));
    auto* take = qobject_cast<TFrmBillCheck*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->EditNo->text(), QStringLiteral("PD260301001"));
    // A number that matches no bill returns false.
    EXPECT_FALSE(bill::viewBill(QStringLiteral("QJ269999999")));
}

TEST_F(MainWindowTest, TheMenuOpensTheReturnsAndReportsViewThem) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    biz().execScript(QStringLiteral(
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into GoodsOutT (BillNo, Dates, Client, RefundType, BillOutNo) values "
        "('XT260301001', '2026-03-01', 'C1', 1, 'XS260301001');"
        "insert into DetailGsOutT (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, "
        "ItemIndex) values ('XT260301001', 'G1', 'K1', 2, 3, 6, 1);"));
    EXPECT_TRUE(main->Click(QStringLiteral("NInT")));
    EXPECT_TRUE(main->Click(QStringLiteral("NOutT")));
    QStringList opened;
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        opened << sub->widget()->metaObject()->className();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TFrmMainIDE1"), QStringLiteral("TFrmBillInT"),
                                   QStringLiteral("TFrmBillOutT")}));
    ASSERT_TRUE(bill::viewBill(QStringLiteral("XT260301001")));
    auto* out = qobject_cast<TFrmBillOutT*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->EditPartner->text(), QStringLiteral("利民商店"));
    EXPECT_EQ(out->EditSource->text(), QStringLiteral("XS260301001"));
    // RefundType 1 selects the second radio button.
    EXPECT_TRUE(out->Radio2->isChecked());
    EXPECT_FALSE(out->BtEdit->isEnabled());
    EXPECT_FALSE(out->BtDelete->isEnabled());
    EXPECT_FALSE(bill::viewBill(QStringLiteral("JT269999999")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("单据不存在!"));
    // The failed look-up still brought the purchase-return window to the front, the kind its
    // number names.
    EXPECT_NE(qobject_cast<TFrmBillInT*>(main->MdiArea->activeSubWindow()->widget()), nullptr);
}

TEST_F(MainWindowTest, DebtAndCashReportsOpenAsChildrenAfterTheirRight) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 10));
    ASSERT_TRUE(main->InitForm());
    main->show();
    // The receivables summary opens with no condition dialog scripted, covering the month up to
    // the business date.
    EXPECT_TRUE(main->Click(QStringLiteral("NQryGetTotal")));
    auto* summary = main->MdiArea->activeSubWindow()->widget();
    EXPECT_EQ(summary->objectName(), QStringLiteral("FrmGet"));
    EXPECT_EQ(child<QLabel>(summary, "LbCaption")->text(),
              QStringLiteral("日期: 从2026-03-01 到 2026-03-10"));
    EXPECT_TRUE(main->Click(QStringLiteral("N39")));
    EXPECT_EQ(main->MdiArea->activeSubWindow()->widget()->objectName(),
              QStringLiteral("FrmOtherAccount"));
    denyRight(QStringLiteral("Admin"), QStringLiteral("FrmGetNot"), QStringLiteral("RBrow"));
    const int open = main->MdiArea->subWindowList().size();
    // With browse refused on FrmGetNot, N5 shows the refusal and the window count stays the same.
    EXPECT_TRUE(main->Click(QStringLiteral("N5")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("对不起,你没有查询权限!"));
    EXPECT_EQ(main->MdiArea->subWindowList().size(), open);
}

}  // namespace

#include "MainWindowTest.moc"

TEST_F(MainWindowTest, ReloginClosesEveryWindowAndABillBeingEnteredAsksFirst) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    biz().execScript(
        QStringLiteral("insert into Storage (Id, Name) values ('K1', '一号库'), ('K2', '二号库');"
                       "insert into Client (Id, Name) values ('C1', '利民');"));
    // op has an empty password, so its relogin needs only the code.
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    // The chooser names the set already open, so the relogin stays in it.
    chooser.code = Login().AcctCode;
    chooser.name = Login().AcctName;
    chooser.dataPath = Login().DataPath;
    // A window of each kind: a list, a trade bill being entered, a stock bill, a money bill and
    // a report.
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSet")));
    // The bill windows are opened through ShowChildForm rather than through the menu.
    auto* sale = main->ShowChildForm<TFrmBillOut>();
    main->ShowChildForm<TFrmBillMove>();
    main->ShowChildForm<TFrmFundGet>();
    ASSERT_TRUE(main->Click(QStringLiteral("N39")));
    sale->BtAdd->click();
    ASSERT_EQ(sale->BillState(), bill::State::Add) << messages.texts().join(u'|').toStdString();
    // A line entered: a new bill nobody typed in would be closed without a question.
    sale->Lines().lines().append();
    sale->Lines().lines().setValue(QStringLiteral("GoodsId"), QStringLiteral("G1"));
    sale->Lines().lines().post();
    const auto open = [this] {
        QStringList names;
        for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
            names << sub->widget()->metaObject()->className();
        return names;
    };
    // Six children: the navigation picture, the goods list, the sale, the move, the receipt and
    // the N39 report.
    ASSERT_EQ(open().size(), 6) << open().join(u',').toStdString();

    // No to the bill's question: the bill and every other window stay, the user too.
    messages.clear();
    // No to the unsaved-data question stops the relogin before the login dialog, so no login is
    // scripted.
    messages.answer(1);
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("数据未存盘，是否退出？")});
    EXPECT_TRUE(open().contains(QStringLiteral("TFrmBillOut")));
    EXPECT_EQ(Login().UseCode, QStringLiteral("Admin"));

    // Yes: every window but the navigation picture closes before the next user is in.
    messages.answer(0);
    scriptLogin(dialogs, QStringLiteral("op"), {});
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    // Events are processed so that the closed windows are gone from the sub-window list.
    QApplication::processEvents();
    EXPECT_EQ(Login().UseCode, QStringLiteral("op"));
    EXPECT_EQ(open(), QStringList{QStringLiteral("TFrmMainIDE1")});
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        sub->close();
}

TEST_F(MainWindowTest, CtrlF4ClosesTheActiveWindowAndCtrlTabCyclesThem) {
    scriptLogin(dialogs, QStringLiteral("Admin"), {}, QDate(2026, 3, 1));
    ASSERT_TRUE(main->InitForm());
    main->show();
    QApplication::setActiveWindow(main.get());
    for (const char* item : {"NGoodsSet", "NClientSet", "NStorageSet"})
        ASSERT_TRUE(main->Click(QString::fromLatin1(item)));
    const auto active = [this] {
        QMdiSubWindow* sub = main->MdiArea->activeSubWindow();
        return sub ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QString();
    };
    ASSERT_EQ(active(), QStringLiteral("TFrmStorageData"));
    // The keys reach the frame from inside a window, wherever its focus is.
    const auto key = [this](int k, Qt::KeyboardModifiers mods) {
        QApplication::setActiveWindow(main.get());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : main.get(), static_cast<Qt::Key>(k), mods);
        QApplication::processEvents();
    };
    // Ctrl+Tab moves to another child, and Ctrl+Shift+Backtab comes back.
    key(Qt::Key_Tab, Qt::ControlModifier);
    const QString next = active();
    EXPECT_NE(next, QStringLiteral("TFrmStorageData"));
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(active(), QStringLiteral("TFrmStorageData"));
    const int before = main->MdiArea->subWindowList().size();
    // Ctrl+F4 closes one child, and another child becomes active.
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), before - 1);
    EXPECT_FALSE(active().isEmpty());
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        sub->close();
}

namespace {

// Types into a field as keys do and leaves it with Enter.
void typeAndEnter(QWidget* field, const QString& text) {
    // The field's window is made active first, because the key events go through the focused
    // widget.
    QApplication::setActiveWindow(field->window());
    field->setFocus();
    // Selecting all first makes the typed text replace what a line edit held instead of adding to
    // it.
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->selectAll();
    // Each character is sent as its own key event carrying text but no key code, so Chinese
    // characters arrive as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

// Types into the lines grid's current cell and presses Enter, as a clerk does.
void cellAndEnter(TKZCustomDBGrid* grid, const QString& text) {
    QApplication::setActiveWindow(grid->window());
    grid->setFocus();
    // Keys go to the in-place editor when one is open; otherwise they go to the grid, which may
    // open an editor on the first key.
    QWidget* target = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
    QTest::keyClicks(target, text);
    // The target is looked up again because the typing may have opened the editor.
    target = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
    QTest::keyClick(target, Qt::Key_Return);
}

}  // namespace

// One day at the counter of a new set, through the windows and by keys: goods, a purchase, a
// sale with a price below cost, the receipt for it and a return; every bill and figure checked
// at the end.
TEST_F(MainWindowTest, AScriptedDayAtTheCounter) {
    ASSERT_TRUE(openNewSet(QStringLiteral("day"), QStringLiteral("一天")));
    // The set starts with none of these: one storage, a supplier, a client and the till.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Storage")), 0);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from AccountSet")), 0);
    // The walk seeds one storage, a supplier, a client, and the cash account with 1000 as both its
    // opening balance and its current balance.
    biz().execScript(
        QStringLiteral("insert into Storage (Id, Name) values ('K1', '总仓');"
                       "insert into Supplier (Id, Name) values ('S1', '华东文具');"
                       "insert into Client (Id, Name) values ('C1', '利民商店');"
                       "insert into FirstAccount (Id, BalanceSum) values ('现金', 1000);"
                       "insert into AccountSet (Id, BalanceSum, FirstSum) values "
                       "('现金', 1000, 1000);"));

    // Goods through the goods dialog.
    ASSERT_TRUE(main->Click(QStringLiteral("NGoodsSet")));
    auto* goods = qobject_cast<TFrmGoodsData*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(goods, nullptr);
    dialogs.onNext([](QDialog* d) {
        auto* e = qobject_cast<TFrmGoodsDataEdit*>(d);
        ASSERT_NE(e, nullptr);
        typeAndEnter(e->EditId, QStringLiteral("G001"));
        typeAndEnter(e->EditName, QStringLiteral("铅笔"));
        typeAndEnter(e->EditUnit, QStringLiteral("支"));
        e->BtSaveExit->click();
    });
    goods->BtAdd->click();
    ASSERT_EQ(count(biz(), QStringLiteral("select count(*) from Goods where Id = 'G001'")), 1);

    // The purchase: 10 at 2.00 into the only storage, which the bill starts with.
    ASSERT_TRUE(main->Click(QStringLiteral("Nin")));
    auto* in = qobject_cast<TFrmBillIn*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(in, nullptr);
    in->BtAdd->click();
    // BtAdd fills in K1, the set's only storage.
    EXPECT_EQ(in->Warehouse(), QStringLiteral("K1"));
    typeAndEnter(in->EditPartner, QStringLiteral("S1"));
    in->DBGrid1->setFocus();
    // Return in the empty grid starts the first line; the three cells then take goods, quantity
    // and price in that order.
    QTest::keyClick(in->DBGrid1, Qt::Key_Return);  // a first line
    cellAndEnter(in->DBGrid1, QStringLiteral("G001"));
    cellAndEnter(in->DBGrid1, QStringLiteral("10"));
    cellAndEnter(in->DBGrid1, QStringLiteral("2"));
    in->BtSave->click();
    EXPECT_EQ(messages.texts(), QStringList());
    // 10 at 2.00: a cost of 20.00 and a cost price of 2.00.
    EXPECT_EQ(in->LbSaved->text(), QStringLiteral("单据 JH260302001 已存盘"));

    // The sale: 4 at 1.50, below the cost; the warning, then 新增 saves it and says so.
    ASSERT_TRUE(main->Click(QStringLiteral("NOut")));
    auto* out = qobject_cast<TFrmBillOut*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(out, nullptr);
    out->BtAdd->click();
    EXPECT_EQ(out->Warehouse(), QStringLiteral("K1"));
    typeAndEnter(out->EditPartner, QStringLiteral("C1"));
    out->DBGrid1->setFocus();
    QTest::keyClick(out->DBGrid1, Qt::Key_Return);
    cellAndEnter(out->DBGrid1, QStringLiteral("G001"));
    cellAndEnter(out->DBGrid1, QStringLiteral("4"));
    cellAndEnter(out->DBGrid1, QStringLiteral("1.5"));
    // The price of 1.50 is below the 2.00 cost price, so the warning appears when the price cell
    // is left.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("注意:销售价低于成本价!")});
    // The lines keep the focus: the next Enter goes on in the line and saves nothing.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == out->DBGrid1 || (focus && out->DBGrid1->isAncestorOf(focus)));
    if (focus)
        QTest::keyClick(focus, Qt::Key_Return);
    // The extra Return saved nothing: there is no sale yet.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsOut")), 0);
    // BtAdd on an entered bill saves it and starts a new one, which stays in Add.
    out->BtAdd->click();
    EXPECT_EQ(out->LbSaved->text(), QStringLiteral("单据 XS260302001 已存盘"));
    EXPECT_EQ(out->BillState(), bill::State::Add);
    out->BtClose->click();  // the new bill is not wanted

    // The receipt of the sale into the till.
    ASSERT_TRUE(main->Click(QStringLiteral("NFundGet")));
    auto* get = qobject_cast<TFrmFundGet*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(get, nullptr);
    get->BtAdd->click();
    typeAndEnter(get->EditPartner, QStringLiteral("C1"));
    // The picker lists the one open sale; Space marks it and BtOk takes it.
    dialogs.onNext([](QDialog* d) {
        auto* s = qobject_cast<TFrmSelectClientBill*>(d);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->DBGrid1->dataSource()->recordCount(), 1);
        QTest::keyClick(s->DBGrid1, Qt::Key_Space);
        QTest::mouseClick(s->BtOk, Qt::LeftButton);
    });
    get->BtSelectBill->click();
    get->BtPay->click();
    typeAndEnter(get->EditAccount, QStringLiteral("现金"));
    get->BtSave->click();
    EXPECT_EQ(get->LbSaved->text(), QStringLiteral("单据 SK260302001 已存盘"));

    // A return of one from the sale, refunded from the till.
    ASSERT_TRUE(main->Click(QStringLiteral("NOutT")));
    auto* back = qobject_cast<TFrmBillOutT*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(back, nullptr);
    back->BtAdd->click();
    EXPECT_EQ(back->Warehouse(), QStringLiteral("K1"));
    dialogs.onNext([](QDialog* d) {
        auto* p = qobject_cast<TFrmFindSourceBill*>(d);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p->BtAll, Qt::LeftButton);
        QTest::mouseClick(p->BtOk, Qt::LeftButton);
    });
    back->EditSource->setFocus();
    // The plus key in EditSource opens the source-bill picker, and the chosen sale brings its
    // client C1 in as the partner's hint.
    QTest::keyClick(back->EditSource, Qt::Key_Plus);
    EXPECT_EQ(back->EditPartner->Hint(), QStringLiteral("C1"));
    // The cursor moves to the Quantity column, so the typed 1 returns one of the four sold.
    back->DBGrid1->setSelectedIndex(
        back->DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cellAndEnter(back->DBGrid1, QStringLiteral("1"));
    typeAndEnter(back->EditAccount, QStringLiteral("现金"));
    back->BtSave->click();
    EXPECT_EQ(back->LbSaved->text(), QStringLiteral("单据 XT260302001 已存盘"));
    // The return's price of 1.50 is again below cost, so the same warning is the one message
    // recorded.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("注意:销售价低于成本价!")});

    // The day's books.
    const auto number = [this](const char* sql) {
        return biz().scalar(QString::fromUtf8(sql)).toDouble();
    };
    for (const char* table : {"GoodsIn", "GoodsOut", "GoodsOutT"})
        EXPECT_EQ(
            count(biz(), QStringLiteral("select count(*) from ") + QString::fromLatin1(table)), 1)
            << table;
    // The receipt, and the refund the return made as a negative receipt.
    EXPECT_DOUBLE_EQ(number("select sum(PaySum) from GoodsGet where PayType <> '退货'"), 6);
    // The refund is a negative receipt: 1 at 1.50.
    EXPECT_DOUBLE_EQ(number("select sum(PaySum) from GoodsGet where PayType = '退货'"), -1.5);
    EXPECT_DOUBLE_EQ(number("select Quantity from GoodsStock where GoodsId = 'G001' and "
                            "StorageNo = 'K1'"),
                     7);  // 10 in, 4 out, 1 back
    // 7 left at the 2.00 cost price: 14.00.
    EXPECT_DOUBLE_EQ(number("select R(CostSum, 2) from GoodsStock where GoodsId = 'G001'"), 14);
    // The sale: 4 at 1.50 is 6.00.
    EXPECT_DOUBLE_EQ(number("select sum(Sums) from DetailGsO"), 6);
    // The return: 1 at 1.50 is 1.50.
    EXPECT_DOUBLE_EQ(number("select sum(Sums) from DetailGsOutT"), 1.5);
    // The till: 1000, plus the 6.00 received, less the 1.50 refunded.
    EXPECT_DOUBLE_EQ(number("select R(BalanceSum, 2) from AccountSet where Id = '现金'"), 1004.5);
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        sub->close();
}
