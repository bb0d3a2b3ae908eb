/*
 * Exercises the administration features behind the main window's menu with scripted dialogs and
 * message answers: account parameters and search codes, clearing business data up to a closed
 * month, upgrading from an older business database, batch price changes and page setup. AdminTest
 * builds a TFrmMain over a chooser that always agrees, and login() drives the two startup dialogs
 * before InitForm. ClearingTest and UpgradeTest derive from it and seed rows into the business
 * database in their own SetUp. Handlers queued with dialogs.onNext run in order, one per dialog as
 * it opens, and messages.answer queues the replies to questions. Results are checked through the
 * databases behind biz() and sys(), the login context and the messages shown.
 */
#include "base/AccountSetChooser.h"
#include "masterdata/windows/FrmChangePrice.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/db/Connection.h"
#include "platform/text/IniFile.h"
#include "platform/windows/PrinterSettings.h"
#include "reports/ReportQueries.h"
#include "shell/AccountParameters.h"
#include "shell/BackupRestore.h"
#include "shell/ClearData.h"
#include "shell/UpgradeData.h"
#include "shell/windows/FrmClearData.h"
#include "shell/windows/FrmMain.h"
#include "shell/windows/FrmParameter.h"
#include "shell/windows/FrmUpData.h"
#include "stock/windows/FrmBillOut.h"
#include "support/AltKey.h"
#include "tests/shell/windows/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Stub chooser whose ChooseAccountSet always reports success, so the main window never needs a
// real account-set choice.
class Chooser : public IAccountSetChooser {
public:
    bool ChooseAccountSet() override { return true; }
};

// A logged-in main window over set "001", business date 2026-03-15.
class AdminTest : public AppTest {
protected:
    // The base fixture is set up first, so the databases exist before report queries are
    // registered and the main window is built over them.
    void SetUp() override {
        AppTest::SetUp();
        reports::registerReportQueries();
        main = std::make_unique<TFrmMain>(&chooser);
        // The program-end action is replaced with an empty one, so whatever the window would do to
        // end the program does nothing while tests run.
        main->SetProgramEnd([] {});
        main->resize(1000, 700);
    }
    // The window is destroyed before the base fixture tears down, because it may still hold on to
    // what the base set up.
    void TearDown() override {
        main.reset();
        AppTest::TearDown();
    }
    // Queues two handlers in the order the dialogs appear: the first picks the Admin user, and the
    // second sets the business date to 2026-03-15. InitForm must then succeed. An ASSERT failure
    // here returns only from login, so the test continues but is already marked failed.
    void login() {
        dialogs.onNext([](QDialog* d) {
            child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("Admin"));
            child<QPushButton>(d, "BitBtn1")->click();
        });
        dialogs.onNext([](QDialog* d) {
            child<QDateEdit>(d, "DTPDate")->setDate(QDate(2026, 3, 15));
            child<QPushButton>(d, "BitBtn1")->click();
        });
        ASSERT_TRUE(main->InitForm());
    }
    // Returns the first column of the query's first row as a double, which makes numeric database
    // checks one call.
    double number(const QString& sql, const QVariantList& v = {}) {
        return biz().scalar(sql, v).toDouble();
    }
    // Counts the plain files in the Backup folder and returns the count as a string, so it can be
    // compared with "0" or "1" after each run of the window.
    QString backupCount() {
        return QString::number(
            QDir(dir.path() + QStringLiteral("Backup")).entryList(QDir::Files).size());
    }

    // Declared before main, so it is destroyed after the window that holds its address.
    Chooser chooser;
    std::unique_ptr<TFrmMain> main;
};

// --- account parameters ---

TEST_F(AdminTest, ParametersAreSavedCheckedAndApplied) {
    // The values are chosen so each has a different range to pass: three quantity decimals, four
    // price decimals, one sum decimal and a 120-line bill.
    params::AccountParameters p;
    p.CorpName = QStringLiteral("华南贸易");
    p.TaxRate = 17.5;  // applied as a whole percentage, ties to even
    p.QuantDeci = 3;
    p.PriceDeci = 4;
    p.SumDeci = 1;
    p.BillLen = 120;
    p.IfExcess = true;
    // Save returns an empty string on success and the refusal message otherwise.
    EXPECT_EQ(params::Save(sys(), Login().AcctName, p), QString());
    params::AccountParameters back;
    ASSERT_TRUE(params::Load(sys(), Login().AcctName, &back));
    EXPECT_EQ(back.CorpName, QStringLiteral("华南贸易"));
    EXPECT_DOUBLE_EQ(back.TaxRate, 17.5);
    EXPECT_EQ(back.QuantDeci, 3);
    EXPECT_EQ(back.BillLen, 120);
    EXPECT_TRUE(back.IfExcess);
    LoginContext ctx;
    params::Apply(back, ctx);
    // 17.5 percent becomes the whole percentage 18 because, at an exact half, 18 is the even
    // neighbour; dividing by 100 gives 0.18. With the same rule, 16.5 would become 16, or 0.16.
    EXPECT_DOUBLE_EQ(ctx.TaxRate, 0.18);
    EXPECT_EQ(ctx.PriceDeci, 4);
    EXPECT_EQ(ctx.SumDeci, 1);

    // In each row one field is out of range and the others are valid (2, 2, 2, 0, 80), so the
    // message shows which check refused it: quantity 7, price 5, sum -1, tax 101 or NaN, and bill
    // length 0.
    struct Bad {
        int quant, price, sum;
        double tax;
        int billLen;
        const char* message;
    };
    const Bad bad[] = {{7, 2, 2, 0, 80, "小数位数不正确！"},
                       {2, 5, 2, 0, 80, "小数位数不正确！"},
                       {2, 2, -1, 0, 80, "小数位数不正确！"},
                       {2, 2, 2, 101, 80, "税率必须在0到100之间！"},
                       {2, 2, 2, std::nan(""), 80, "税率必须在0到100之间！"},
                       {2, 2, 2, 0, 0, "单据长度必须在1到9999行之间！"}};
    for (const Bad& b : bad) {
        // Each case starts from the loaded set, so the stored values stay 3/4/1 unless a refused
        // save wrongly writes.
        params::AccountParameters q = back;
        q.QuantDeci = b.quant;
        q.PriceDeci = b.price;
        q.SumDeci = b.sum;
        q.TaxRate = b.tax;
        q.BillLen = b.billLen;
        EXPECT_EQ(params::Save(sys(), Login().AcctName, q), QString::fromUtf8(b.message));
    }
    ASSERT_TRUE(params::Load(sys(), Login().AcctName, &back));
    EXPECT_EQ(back.QuantDeci, 3);  // a refused save changed nothing
}

// Only G1 has a name and no codes. G2 already has codes, which stay as they are, and G3 has no
// name. So the count returned is 1, and the progress callback runs once.
TEST_F(AdminTest, SearchCodesOnlyForNamedRowsWithoutThem) {
    biz().execScript(QStringLiteral(
        "insert into Goods (Id, Name, PY, WB, WBH) values ('G1', '钢笔', '', '', ''),"
        " ('G2', '新名字', 'JMZ', 'OLD', 'OLD'), ('G3', '', '', '', '');"));
    int calls = 0;
    EXPECT_EQ(params::MakeSearchCodes(biz(), QStringLiteral("Goods"), [&](int, int) { ++calls; }),
              1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(biz().scalar(QStringLiteral("select PY from Goods where Id = 'G1'")).toString(),
              QStringLiteral("gb"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select PY || WB from Goods where Id = 'G2'")).toString(),
              QStringLiteral("JMZOLD"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select PY from Goods where Id = 'G3'")).toString(),
              QString());
    // A table name carrying a second statement raises DbError instead of being run.
    EXPECT_THROW(params::MakeSearchCodes(biz(), QStringLiteral("Goods; drop table Goods")),
                 db::DbError);
}

// The index chosen in each decimals combo equals the number of decimals: index 3 gives the price
// format "0.000" and index 1 gives the quantity format "0.0", as checked on the bill below.
TEST_F(AdminTest, TaxRateAndDecimalsFromTheMenuReachTheNextBill) {
    login();
    biz().execScript(
        QStringLiteral("insert into Goods (Id, Name, Unit, SinglePrice) values "
                       "('G1', '螺丝', '个', 2.5);"
                       "insert into Storage (Id, Name) values ('K1', '总仓');"));
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditCorpName")->setText(QStringLiteral("东方商行"));
        child<QLineEdit>(d, "EditTaxRate")->setText(QStringLiteral("17"));
        child<QComboBox>(d, "EditPriceDeci")->setCurrentIndex(3);
        child<QComboBox>(d, "EditQuantDeci")->setCurrentIndex(1);
        child<QPushButton>(d, "BtSave")->click();
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NParameter")));
    // No handler is left unused, so the parameter dialog was the one that opened and it consumed
    // the handler.
    EXPECT_EQ(dialogs.pending(), 0);
    // The login context holds the rate as a fraction (17 becomes 0.17), while AcctInfo below keeps
    // the whole percentage 17.
    EXPECT_DOUBLE_EQ(Login().TaxRate, 0.17);
    EXPECT_EQ(Login().PriceDeci, 3);
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("东方商行")));
    EXPECT_EQ(count(sys(), QStringLiteral("select TaxRate from AcctInfo where AcctName = ?"),
                    {Login().AcctName}),
              17);

    // The window is shown first, so the MDI area has an active sub-window for the bill that opens
    // next.
    main->show();
    ASSERT_TRUE(main->Click(QStringLiteral("NOut")));
    auto* out = qobject_cast<TFrmBillOut*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(out, nullptr);
    data::DataSet& lines = out->Sales().lines();
    EXPECT_EQ(lines.findField(QStringLiteral("Price"))->displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(lines.findField(QStringLiteral("Quantity"))->displayFormat, QStringLiteral("0.0"));
    pressAltKey(out, Qt::Key_A);
    ASSERT_TRUE(out->EnterGoodsCode(QStringLiteral("G1")));
    // A new bill line takes its rate from the login context saved above, not from the goods row,
    // which has no rate.
    EXPECT_DOUBLE_EQ(lines.number(QStringLiteral("TaxRate")), 0.17);
}

TEST_F(AdminTest, ParameterDialogLeavesWithoutSavingAndMakesCodes) {
    login();
    biz().exec(QStringLiteral("insert into Client (Id, Name) values ('C1', '钢笔')"));
    // Built directly instead of from the menu, so its controls can be used without a queued
    // handler.
    TFrmParameter d;
    EXPECT_EQ(d.EditBillLen->text(), QStringLiteral("80"));
    d.EditTaxRate->setText(QStringLiteral("13"));
    d.ChkClient->setChecked(true);
    d.BtMakeCodes->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("生成成功!"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select PY from Client")).toString(),
              QStringLiteral("gb"));
    // Leaving by Exit discards the 13 typed earlier, so the login rate stays at its initial 0.
    d.BtExit->click();
    EXPECT_DOUBLE_EQ(Login().TaxRate, 0);
    d.show();
    shot(&d, "parameter");
}

// --- data clearing ---

// January closed: a purchase and a receipt in January, more of both in February.
class ClearingTest : public AdminTest {
protected:
    // January is closed through its Monstat row. G1 arrives as 10 at 10 in January and 5 at 13 in
    // February, making 15 in stock for 165 (price 11). G2 arrives as 3 at 4 on the evening of 31
    // January. Cash receives 300 in January and 200 in February, for a balance of 500. The bank
    // has 40 as both opening and balance. C1's January month row says 80 owed.
    void SetUp() override {
        AdminTest::SetUp();
        biz().execScript(QStringLiteral(
            "insert into Goods (Id, Name) values ('G1', '螺丝'), ('G2', '螺母');"
            "insert into Storage (Id, Name) values ('K1', '总仓');"
            "insert into Client (Id, Name, FirstOwe) values ('C1', '甲', 10), ('C2', '乙', 30);"
            "insert into Supplier (Id, Name, FirstOwe) values ('S1', '丙', 5);"
            "insert into MoneySort (Id, ExRate) values ('USD', 7.1);"
            "insert into GoodsIn (BillNo, Dates, Supplier) values "
            " ('JH260110001', '2026-01-10', 'S1'), ('JH260131001', '2026-01-31 18:00:00', 'S1'),"
            " ('JH260205001', '2026-02-05', 'S1');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            " ('JH260110001', 'G1', 'K1', 10, 10, 100), ('JH260131001', 'G2', 'K1', 3, 4, 12),"
            " ('JH260205001', 'G1', 'K1', 5, 13, 65);"
            "insert into GsInOutDlt (Dates, BillNo, GoodsId, StorageNo, InQty, InPrice, "
            " InCostSum) values ('2026-01-10', 'JH260110001', 'G1', 'K1', 10, 10, 100),"
            " ('2026-01-31 18:00:00', 'JH260131001', 'G2', 'K1', 3, 4, 12),"
            " ('2026-02-05', 'JH260205001', 'G1', 'K1', 5, 13, 65);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values "
            " ('G1', 'K1', 15, 11, 165), ('G2', 'K1', 3, 4, 12);"
            "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 500, 0),"
            " ('银行', 40, 40);"
            "insert into FirstAccount (Id, BalanceSum) values ('现金', 0);"
            "insert into GoodsGet (FundBillNo, Dates) values ('SK260120001', '2026-01-20'),"
            " ('SK260210001', '2026-02-10');"
            "insert into DetailGet (FundBillNo, BillNo) values ('SK260120001', 'XS1'),"
            " ('SK260210001', 'XS2');"
            "insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, GetSum, PaySum) values "
            " ('2026-01-20', '现金', 'SK260120001', 300, 0),"
            " ('2026-02-10', '现金', 'SK260210001', 200, 0);"
            "insert into MonAccount (Years, Months, Client, NotPay) values (2026, 1, 'C1', 80);"
            "insert into Monstat (Years, Months, Dates) values (2026, 1, '2026-01-31');"));
    }
    // Stock per goods item at the end of a month, from the books.
    QMap<QString, std::pair<double, double>> stockAt(int year, int month) {
        // Maps each goods id to (quantity, sum), read from columns 2 and 3 of the saved
        // StkPrdStock query for that month.
        QMap<QString, std::pair<double, double>> out;
        QSqlQuery q = biz().execSaved(
            QStringLiteral("StkPrdStock"),
            QVariantMap{{QStringLiteral("cYear"), year}, {QStringLiteral("cMonth"), month}});
        while (q.next())
            out[q.value(0).toString()] = {q.value(2).toDouble(), q.value(3).toDouble()};
        return out;
    }
    double accountAt(const QString& id, int year, int month) {
        QSqlQuery q = biz().execSaved(QStringLiteral("StkGetPayTotal2"),
                                      QVariantMap{{QStringLiteral("AccountPara"), id},
                                                  {QStringLiteral("YearPara"), year},
                                                  {QStringLiteral("MonthPara"), month}});
        // The LastSum column is found by name, and -1 stands for no row so it cannot be mistaken
        // for a zero balance.
        return q.next() ? q.value(q.record().indexOf(QStringLiteral("LastSum"))).toDouble() : -1;
    }
};

TEST_F(ClearingTest, UpToAClosedMonthTheClosingFiguresBecomeTheOpening) {
    // Taken before clearing so the same queries can be compared after it: January gives G1 (10,
    // 100) and G2 (3, 12).
    const auto janStock = stockAt(2026, 1);
    const auto febStock = stockAt(2026, 2);
    const double janCash = accountAt(QStringLiteral("现金"), 2026, 1);
    EXPECT_DOUBLE_EQ(janCash, 300);
    QList<int> progress;
    // Progress values are collected to check that the last value reported is 100.
    clearing::Clear(biz(), clearing::Mode::UpToMonth, 2026, 1, 2, [&](int p) { progress << p; });
    EXPECT_EQ(progress.last(), 100);

    // Opening stock: the stock at the end of January, per goods item and storage.
    QSqlQuery f = biz().exec(QStringLiteral(
        "select GoodsId, StorageNo, Quantity, Sums, Price from FirstStock order by GoodsId"));
    QMap<QString, std::pair<double, double>> opening;
    while (f.next()) {
        EXPECT_EQ(f.value(1).toString(), QStringLiteral("K1"));
        opening[f.value(0).toString()] = {f.value(2).toDouble(), f.value(3).toDouble()};
    }
    // Opening stock equals the January closing, for example G1 10 for 100, which leaves out
    // February's 5 for 65.
    EXPECT_EQ(opening, janStock);
    EXPECT_EQ(opening[QStringLiteral("G1")], (std::pair{10.0, 100.0}));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstQty from GoodsStock where GoodsId='G1'")),
                     10);
    // G2's opening price is its January sum over its quantity, 12 / 3 = 4.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstPrice from GoodsStock where GoodsId='G2'")),
                     4);
    // Current stock unchanged, and the books still give the same figures for February.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Quantity from GoodsStock where GoodsId='G1'")),
                     15);
    EXPECT_EQ(stockAt(2026, 2), febStock);
    EXPECT_EQ(stockAt(2026, 1), janStock);

    // Accounts: the January balance opens; the current balance stays.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstSum from AccountSet where Id='现金'")),
                     janCash);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from FirstAccount where Id='现金'")),
                     janCash);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id='现金'")),
                     500);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from FirstAccount where Id='银行'")),
                     40);
    // February closes at 500 because the opening 300 from January plus February's 200 receipt
    // gives 500. This is the same as the balance before clearing.
    EXPECT_DOUBLE_EQ(accountAt(QStringLiteral("现金"), 2026, 2), 500);
    // Debts: the month's figure where the partner has one.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstOwe from Client where Id='C1'")), 80);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstOwe from Client where Id='C2'")), 30);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstOwe from Supplier where Id='S1'")), 5);

    // History up to January gone (the evening of the 31st too), February kept with its lines.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from DetailGsIn where BillNo = "
                                          "'JH260205001'")),
              1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from DetailGsIn")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GsInOutDlt")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from DetailGet")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from FundGetPayDlt")), 1);
    // Closed months, currencies and partners stay.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from MoneySort")), 1);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Client")), 2);
}

TEST_F(ClearingTest, TheMonthIsCheckedFirst) {
    struct Case {
        const char *year, *month, *message;
    };
    // Blank fields give the incomplete message, and a two-digit year or a month of 0 or 13 gives
    // the invalid one. February was never closed, so it is refused. "01" passes with an empty
    // message, which shows that a leading zero is accepted.
    const Case cases[] = {{"", "1", "输入数据不完整!"},
                          {"2026", " ", "输入数据不完整!"},
                          {"26", "1", "输入数据不合法!"},
                          {"2026", "13", "输入数据不合法!"},
                          {"2026", "0", "输入数据不合法!"},
                          {"2026", "2", "此年月还没有月结,不能清理!"},
                          {"2026", "01", ""}};
    for (const Case& c : cases) {
        int y = 0, m = 0;
        EXPECT_EQ(clearing::CheckMonth(biz(), QString::fromUtf8(c.year), QString::fromUtf8(c.month),
                                       &y, &m),
                  QString::fromUtf8(c.message))
            << c.year << "/" << c.month;
    }
}

TEST_F(ClearingTest, CompleteModesAndAFailureThatChangesNothing) {
    // A failing statement half way: nothing is cleared.
    biz().exec(
        QStringLiteral("create trigger NoClear before delete on FirstAccount "
                       "begin select raise(abort, '不许删除'); end"));
    // The trigger aborts a delete partway through Business mode. The untouched counts and the
    // closed transaction show that the whole clearing rolls back as one unit.
    EXPECT_THROW(clearing::Clear(biz(), clearing::Mode::Business), db::DbError);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 3);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GsInOutDlt")), 3);
    EXPECT_FALSE(biz().inTransaction());
    biz().exec(QStringLiteral("drop trigger NoClear"));

    // Business mode empties the movement, stock, account and month tables, but keeps goods and
    // partners.
    clearing::Clear(biz(), clearing::Mode::Business);
    for (const char* t : {"GoodsIn", "DetailGsIn", "GsInOutDlt", "GsInOutMonth", "GsInOutQuarter",
                          "GoodsStock", "AccountSet", "FirstAccount", "Monstat", "MonAccount",
                          "GoodsGet", "DetailGet", "FundGetPayDlt"})
        EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from ") + QString::fromLatin1(t)), 0)
            << t;
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Goods")), 2);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Client")), 2);

    // All mode also empties the master tables, while currencies and bill types survive.
    clearing::Clear(biz(), clearing::Mode::All);
    for (const char* t : {"Goods", "Client", "Supplier", "Storage"})
        EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from ") + QString::fromLatin1(t)), 0)
            << t;
    // Currencies, bill types and the report list are no business data.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from MoneySort")), 1);
    EXPECT_GT(count(biz(), QStringLiteral("select count(*) from BillType")), 0);
    // The list is compared without regard to case, so MoneySort is absent in any spelling.
    EXPECT_FALSE(clearing::TablesEmptied(biz(), clearing::Mode::All)
                     .contains(QStringLiteral("MoneySort"), Qt::CaseInsensitive));
}

TEST_F(ClearingTest, TheWindowAsksTwiceBacksUpAndReopensTheMonth) {
    login();
    // The month being open is set false so that the reopening after clearing can be seen.
    Login().MonthOpen = false;  // say March was closed
    // First question answered "no": nothing happens.
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditYear")->setText(QStringLiteral("2026"));
        child<QLineEdit>(d, "EditMonth")->setText(QStringLiteral("1"));
        child<QPushButton>(d, "BitBtn1")->click();
        // With the question answered no, the dialog stays open. The handler closes it so that the
        // menu call returns.
        d->reject();
    });
    messages.answer(QStringLiteral("否"));
    ASSERT_TRUE(main->Click(QStringLiteral("NClearData")));
    // The first question names the year and month being cleared.
    EXPECT_TRUE(messages.requests().first().text.contains(QStringLiteral("2026年1月")));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 3);
    EXPECT_EQ(backupCount(), QStringLiteral("0"));

    // Both answered "yes": the backup is made, then the month is cleared.
    messages.clear();
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditYear")->setText(QStringLiteral("2026"));
        child<QLineEdit>(d, "EditMonth")->setText(QStringLiteral("1"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // Two answers are queued because two questions are asked in a row before clearing starts.
    messages.answer(QStringLiteral("是"));
    messages.answer(QStringLiteral("是"));
    ASSERT_TRUE(main->Click(QStringLiteral("NClearData")));
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("清理成功!")))
        << messages.lastText().toStdString();
    EXPECT_EQ(backupCount(), QStringLiteral("1"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 1);
    // FirstStock gets one row per goods item and storage, here G1 and G2 in K1.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from FirstStock")), 2);
    EXPECT_TRUE(Login().MonthOpen);  // March has no Monstat row

    // A month never closed is refused in the window too, and the dialog stays open.
    messages.clear();
    TFrmClearData w;
    w.show();
    // The window is made active because hasFocus is only true for a widget in the active window.
    QApplication::setActiveWindow(&w);
    // It opens on the mildest choice, checked and with the focus.
    EXPECT_TRUE(w.Radio3->isChecked());
    EXPECT_TRUE(w.Radio3->hasFocus());
    w.EditYear->setFocus();
    QTest::keyClicks(w.EditYear, QStringLiteral("2026"));
    // Return in the year field moves the focus to the month field.
    QTest::keyClick(w.EditYear, Qt::Key_Return);
    EXPECT_TRUE(w.EditMonth->hasFocus());
    QTest::keyClicks(w.EditMonth, QStringLiteral("2"));
    w.BitBtn1->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("此年月还没有月结,不能清理!"));
    // After the refusal the dialog is still visible, so the user can correct the month.
    EXPECT_TRUE(w.isVisible());
    shot(&w, "clear");
}

// --- data upgrade ---

class UpgradeTest : public AdminTest {
protected:
    // A business database as an earlier build made it: no views, no DltAccount table, the goods
    // without their remarks column, and a few rows.
    QString makeOlderSet() {
        // The template is copied into its own folder. Its permissions are then set to owner read
        // and write, because QFile::copy keeps the template's permissions and the file must be
        // writable for the edits below.
        const QString file = dir.path() + QStringLiteral("old/GoodsManage.mdb");
        QDir().mkpath(dir.path() + QStringLiteral("old"));
        EXPECT_TRUE(QFile::copy(dir.templateDir() + QStringLiteral("GoodsManage.mdb"), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::Connection c(file);
        EXPECT_TRUE(c.open());
        QStringList views;
        QSqlQuery q = c.exec(QStringLiteral("select name from sqlite_master where type = 'view'"));
        while (q.next())
            views << q.value(0).toString();
        // The views are listed first and dropped afterwards, so sqlite_master is not changed while
        // the query is still reading it.
        for (const QString& v : views)
            c.exec(QStringLiteral("drop view ") + v);
        // Kept in WAL mode, which an opening for writing would change.
        c.exec(QStringLiteral("pragma journal_mode=WAL"));
        // Old rows are added alongside the template's: G9 with unit 箱, C9 owing 12.5, and a
        // December 2025 ledger entry of 4 for 40 with matching stock.
        c.execScript(QStringLiteral(
            "drop table DltAccount;"
            "alter table Goods drop column Remarks;"
            "insert into Goods (Id, Name, Unit) values ('G9', '旧商品', '箱');"
            "insert into Client (Id, Name, FirstOwe) values ('C9', '老客户', 12.5);"
            "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty, InCostSum) values "
            " ('2025-12-01', 'G9', 'K1', 4, 40);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostSum) values "
            " ('G9', 'K1', 4, 40);"
            // Names are matched without regard to case.
            "alter table Client rename column FirstOwe to FIRSTOWE;"));
        c.close();
        return file;
    }
    // A SHA-256 of the whole file, so any write to the source shows up as a different hash.
    QByteArray hash(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QString current() { return setDir + QStringLiteral("/GoodsManage.mdb"); }
    // The current set gets rows that an upgrade must either replace (G1 and its March ledger
    // entry) or keep (the DltAccount row, a table the older set lacks).
    void SetUp() override {
        AdminTest::SetUp();
        biz().execScript(QStringLiteral(
            "insert into Goods (Id, Name) values ('G1', '新商品');"
            "insert into DltAccount (Dates) values ('2026-03-01');"
            "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty, InCostSum) values "
            " ('2026-03-01', 'G1', 'K1', 1, 1);"));
    }
};

TEST_F(UpgradeTest, AnOlderSetReplacesTheTablesBothHave) {
    const QString old = makeOlderSet();
    const QByteArray before = hash(old);
    QString error;
    const auto source = upgrade::OpenSource(old, current(), &error);
    ASSERT_TRUE(source) << error.toStdString();
    const QStringList copied = upgrade::Upgrade(*source, biz());
    EXPECT_TRUE(copied.contains(QStringLiteral("Goods")));
    // The month and quarter totals are not copied. They are rebuilt from the copied ledger, as the
    // checks below show.
    EXPECT_FALSE(copied.contains(QStringLiteral("GsInOutMonth")));
    EXPECT_FALSE(copied.contains(QStringLiteral("GsInOutQuarter")));
    // Replaced, not merged; the missing column stays empty.
    EXPECT_EQ(biz().scalar(QStringLiteral("select group_concat(Id) from Goods")).toString(),
              QStringLiteral("G9"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select Unit from Goods")).toString(),
              QStringLiteral("箱"));
    // The source column is spelled FIRSTOWE, yet its value reaches FirstOwe, so columns are
    // matched without regard to case.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FirstOwe from Client where Id = 'C9'")), 12.5);
    // A table the older set lacks keeps its rows.
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from DltAccount")), 1);
    // The ledger's month totals follow the copied ledger.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(InQty) from GsInOutMonth")), 4);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GsInOutMonth where InQty <> 0")),
              1);
    // The source was only read.
    EXPECT_EQ(hash(old), before);
}

TEST_F(UpgradeTest, ForeignCorruptAndOwnFilesAreRefused) {
    const QString text = dir.path() + QStringLiteral("notes.mdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是数据库");
    }
    // The first 5000 bytes of a real database, to make a file that is cut short.
    const QString cut = dir.path() + QStringLiteral("cut.mdb");
    {
        QFile src(makeOlderSet());
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(src.read(5000));
    }
    struct Case {
        QString file;
        const char* starts;
    };
    // An empty prefix accepts any message. Every case must still end with the file's path, so each
    // refusal names the file.
    const Case cases[] = {
        {text, "不是有效的数据库文件"},
        {cut, ""},
        {setDir + QStringLiteral("/SysData.mdb"), ""},
        {QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/jet/DateTestDatabase.mdb"),
         "不是本系统的业务数据库"},
        {current(), "不能从当前帐套的数据库升级"},
        {dir.path() + QStringLiteral("missing.mdb"), "找不到文件"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(upgrade::OpenSource(c.file, current(), &error), nullptr) << c.file.toStdString();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.starts)) && error.endsWith(c.file))
            << error.toStdString();
    }
}

TEST_F(UpgradeTest, TheCopyReadLiesAmongTheSetsWorkFilesWhereTheNextStartRemovesIt) {
    const QString old = makeOlderSet();
    auto workFiles = [&] {
        return QDir(setDir).entryList({QStringLiteral("Upgrade-*")}, QDir::Files | QDir::Hidden);
    };
    QTemporaryDir systemTemp;
    ASSERT_TRUE(systemTemp.isValid());
    // TMPDIR is pointed at an empty folder during OpenSource, so any copy written to the system's
    // temporary folder would be found there.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(systemTemp.path()));
    QString error;
    auto source = upgrade::OpenSource(old, current(), &error);
    // qgetenv gives an empty result both for an unset and for an empty variable, and both are
    // restored as unset.
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    ASSERT_TRUE(source) << error.toStdString();
    // What a kill in the middle of the upgrade would leave: nothing in the system's temporary
    // folder, the copy beside the set's other work files, which the next start removes.
    EXPECT_EQ(
        QDir(systemTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    // The Hidden flag is included so a copy with a hidden name is still counted.
    EXPECT_EQ(workFiles().size(), 1) << workFiles().join(u' ').toStdString();
    // Removes the work copy while the source still holds it, as a start after a killed upgrade
    // would find it.
    const QStringList removed = backup::RemoveLeftovers(dir.path(), dir.path());
    EXPECT_EQ(removed.size(), 1) << removed.join(u' ').toStdString();
    EXPECT_EQ(workFiles(), QStringList());
    source.reset();
    // An upgrade that ends removes its copy itself.
    source = upgrade::OpenSource(old, current(), &error);
    ASSERT_TRUE(source) << error.toStdString();
    upgrade::Upgrade(*source, biz());
    source.reset();
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(UpgradeTest, AFailureHalfWayLeavesTheSetAsItWas) {
    // Goods is copied before Storage, so the failure happens after some tables have already been
    // replaced.
    const QString old = makeOlderSet();
    {
        // Storage comes after Goods in the file and holds a code twice.
        db::Connection c(old);
        ASSERT_TRUE(c.open());
        // The two codes differ only in case, and copying them raises DbError.
        c.execScript(
            QStringLiteral("drop table Storage;"
                           "create table Storage (Id text, Name text);"
                           "insert into Storage values ('K1', 'a'), ('k1', 'b');"));
    }
    QString error;
    const auto source = upgrade::OpenSource(old, current(), &error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_THROW(upgrade::Upgrade(*source, biz()), db::DbError);
    // Goods still holds only G1 and no transaction is left open, so the tables replaced before the
    // failure were rolled back as well.
    EXPECT_EQ(biz().scalar(QStringLiteral("select group_concat(Id) from Goods")).toString(),
              QStringLiteral("G1"));
    EXPECT_FALSE(biz().inTransaction());
}

TEST_F(UpgradeTest, FromTheMenuWithABackupFirst) {
    login();
    const QString old = makeOlderSet();
    // Without a file: the question, then the refusal.
    dialogs.onNext([](QDialog* d) { child<QPushButton>(d, "BitBtn1")->click(); });
    messages.answer(QStringLiteral("确定"));
    ASSERT_TRUE(main->Click(QStringLiteral("Nupdata")));
    EXPECT_EQ(messages.lastText(), QStringLiteral("请设置右边的原账套数据库"));

    messages.clear();
    // The queued file answers the file dialog that BtPath opens inside the handler below.
    dialogs.nextFile(old);
    dialogs.onNext([](QDialog* d) {
        child<QToolButton>(d, "BtPath")->click();
        child<QPushButton>(d, "BitBtn1")->click();
    });
    messages.answer(QStringLiteral("确定"));
    ASSERT_TRUE(main->Click(QStringLiteral("Nupdata")));
    // Exactly two messages appear, the question and then the success, so the backup made before
    // the upgrade shows nothing of its own.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("是否要升级。"), QStringLiteral("升级成功!")}));
    EXPECT_EQ(backupCount(), QStringLiteral("1"));
    EXPECT_EQ(biz().scalar(QStringLiteral("select group_concat(Id) from Goods")).toString(),
              QStringLiteral("G9"));

    TFrmUpData w;
    w.show();
    shot(&w, "upgrade");
}

// --- price adjustment ---

TEST_F(AdminTest, TheMenuRaisesTheSalePriceOfACategoryByFivePercent) {
    login();
    biz().execScript(QStringLiteral(
        "insert into GoodsSort (skey, SortName) values ('01', '五金'), ('02', '文具');"
        "insert into Goods (Id, Name, SortCode, SalePrice1) values ('A1', '螺丝', '01', 20),"
        " ('B1', '钢笔', '02', 10);"));
    // The sort picker's handler is queued inside this one, just before BtSort, so it applies to
    // the dialog that button opens. The batch handler is queued in the same way before BitBtn2.
    dialogs.onNext([this](QDialog* d) {
        auto* w = qobject_cast<TFrmChangePrice*>(d);
        ASSERT_NE(w, nullptr);
        dialogs.onNext([](QDialog* tree) {
            auto* sort = qobject_cast<TFrmSortData*>(tree);
            ASSERT_NE(sort, nullptr);
            sort->SelectedKey = QStringLiteral("01");
            sort->SelectedText = QStringLiteral("五金");
            sort->accept();
        });
        w->BtSort->click();
        w->BitBtn4->click();
        dialogs.onNext([](QDialog* b) {
            auto* batch = qobject_cast<TFrmChangeBatch*>(b);
            ASSERT_NE(batch, nullptr);
            // Row 3's source and its +5% edit turn A1's 20 into 20 × 1.05 = 21. B1 is in category
            // 02, so it stays at 10.
            batch->Sources[3]->setCurrentIndex(3);
            batch->Edits[3]->setText(QStringLiteral("+5%"));
            batch->BtOk->click();
        });
        w->BitBtn2->click();
        w->BitBtn3->click();
    });
    messages.answer(QStringLiteral("是"));  // 批量调整 asks before it changes every price listed
    ASSERT_TRUE(main->Click(QStringLiteral("NChangePrice")));
    // All three nested handlers were used, so every expected dialog opened.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SalePrice1 from Goods where Id = 'A1'")), 21);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SalePrice1 from Goods where Id = 'B1'")), 10);
}

// --- printer settings ---

TEST_F(AdminTest, ThePageSetupIsKeptForLaterPrintingAndAfterARestart) {
    login();
    // The page setup is written to this ini file, which the checks below read back.
    print::setPrinterSettingsFile(dir.file(QStringLiteral("ConSQL.ini")));
    dialogs.onNext([](QDialog* d) {
        auto* setup = qobject_cast<QPageSetupDialog*>(d);
        ASSERT_NE(setup, nullptr);
        setup->printer()->setPageLayout(QPageLayout(QPageSize(QPageSize::A5),
                                                    QPageLayout::Landscape, QMarginsF(5, 6, 7, 8),
                                                    QPageLayout::Millimeter));
        // Only the result is set, without closing the dialog, so the menu code sees it as
        // accepted.
        d->setResult(QDialog::Accepted);
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NPrint")));
    const text::IniFile ini(dir.file(QStringLiteral("ConSQL.ini")));
    EXPECT_EQ(ini.value(QStringLiteral("Printer"), QStringLiteral("Orientation")),
              QStringLiteral("Landscape"));
    // The Server path entry is still there beside the printer section after the save.
    EXPECT_FALSE(ini.value(QStringLiteral("Server"), QStringLiteral("Path")).isEmpty());

    // As after a restart: a new printer takes the kept page.
    print::setPrinterSettingsFile({});
    print::setPrinterSettingsFile(dir.file(QStringLiteral("ConSQL.ini")));
    // A new printer gets the kept layout from the file: A5 is 148 by 210 mm, QPageSize gives its
    // portrait size, and so the width is 148 even in landscape.
    QPrinter printer;
    print::applyPrinterSettings(printer);
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(layout.pageSize().size(QPageSize::Millimeter).width(), 148, 0.5);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 5, 0.01);

    // Cancelled: the kept choice stays.
    dialogs.onNext([](QDialog* d) { d->setResult(QDialog::Rejected); });
    ASSERT_TRUE(main->Click(QStringLiteral("NPrint")));
    EXPECT_EQ(text::IniFile(dir.file(QStringLiteral("ConSQL.ini")))
                  .value(QStringLiteral("Printer"), QStringLiteral("Orientation")),
              QStringLiteral("Landscape"));
}

}  // namespace
