// From the menu: two months closed, the second reopened and closed again, the year-end into a
// new set, and the new set opened with its opening figures.
#include "base/AccountSetChooser.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/MDIBase.h"
#include "platform/db/Connection.h"
#include "platform/db/OpenHold.h"
#include "platform/db/Transaction.h"
#include "reports/ReportQueries.h"
#include "reports/windows/FrmMonthReports.h"
#include "shell/AccountSets.h"
#include "shell/BackupRestore.h"
#include "shell/windows/FrmMain.h"
#include "shell/windows/FrmMonthStat.h"
#include "shell/windows/FrmSetAccount.h"
#include "stock/OpeningStock.h"
#include "stock/windows/FrmBillOut.h"
#include "tests/shell/windows/AppFixture.h"
#include "tests/support/AltKey.h"
#include "tests/support/OtherOpener.h"

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

namespace {

class SetChooser : public IAccountSetChooser {
public:
    QString code, name, dataPath;
    bool ChooseAccountSet() override {
        Login().AcctCode = code;
        Login().AcctName = name;
        Login().DataPath = dataPath;
        return !code.isEmpty();
    }
};

class ClosingMenuTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        reports::registerReportQueries();
        sys().execScript(QStringLiteral(
            "delete from AcctInfo; insert into AcctInfo (AcctName, CorpName, QuantDeci, "
            "PriceDeci, SumDeci, IsStart, StartDate, BillLen) values ('测试帐套', '利民贸易', 2, "
            "2, 2, 1, '2025-11-01', 80);"));
        // November: 10 bought at 3; December: 4 sold at 5 for cash; client C1 owes its bill.
        biz().execScript(QStringLiteral(
            "insert into Goods (Id, Name, Unit) values ('G1', '螺丝', '个');"
            "insert into Storage (Id, Name) values ('K1', '一号库');"
            "insert into Client (Id, Name, FirstOwe) values ('C1', '利民商店', 15);"
            "insert into Supplier (Id, Name) values ('S1', '华东五金');"
            "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 1020, 1000);"
            "insert into GoodsIn (BillNo, Dates, Supplier) values ('JH251105001', '2025-11-05', "
            "'S1');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('JH251105001', 'G1', 'K1', 10, 3, 30);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InCostSum, "
            "InSum) values ('2025-11-05', 'JH251105001', '进货入仓', 'G1', 'K1', 10, 30, 30);"
            "insert into GoodsOut (BillNo, Dates, Client) values ('XS251210001', '2025-12-10', "
            "'C1');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostSum) "
            "values ('XS251210001', 'G1', 'K1', 4, 5, 20, 12);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, OutQty, "
            "OutCostSum, OutSum) values ('2025-12-10', 'XS251210001', '销售出仓', 'G1', 'K1', 4, "
            "12, 20);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values "
            "('G1', 'K1', 6, 3, 18);"
            "insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, GetSum, PaySum, Optype) "
            "values ('2025-12-10', '现金', 'SK251210001', 20, 0, '收款');"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
            "('SK251210001', '2025-12-10', 'C1', '应收款', 20, '现金');"));
        chooser.code = QStringLiteral("001");
        chooser.name = QStringLiteral("测试帐套");
        chooser.dataPath = setDir;
        main = std::make_unique<TFrmMain>(&chooser);
        main->SetProgramEnd([] {});
        main->Today = [] { return QDate(2025, 12, 31); };
        main->resize(1100, 760);
        login(QDate(2025, 12, 31));
        main->show();
    }
    void TearDown() override {
        main.reset();
        AppTest::TearDown();
    }

    // The login, and at start-up the business date too.
    void login(const QDate& day = {}) {
        dialogs.onNext([](QDialog* d) {
            child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("Admin"));
            child<QPushButton>(d, "BitBtn1")->click();
        });
        if (day.isValid())
            dialogs.onNext([day](QDialog* d) {
                child<QDateEdit>(d, "DTPDate")->setDate(day);
                child<QPushButton>(d, "BitBtn1")->click();
            });
    }

    // Runs 月结 or 反月结 and returns the month the dialog offered.
    QString monthDialog(const char* handler) {
        QString shown;
        dialogs.onNext([&](QDialog* d) {
            auto* m = qobject_cast<TFrmMonthDialog*>(d);
            ASSERT_NE(m, nullptr);
            shown = m->EditYear->text() + u'-' + m->EditMonth->text();
            m->BitBtn1->click();
        });
        EXPECT_TRUE(main->Click(QString::fromLatin1(handler)));
        return shown;
    }

    // Runs 年结 into the new set y2026 二六年.
    bool yearEnd() {
        dialogs.onNext([](QDialog* d) {
            auto* y = qobject_cast<TFrmYearStat*>(d);
            ASSERT_NE(y, nullptr);
            y->EditCode->setText(QStringLiteral("y2026"));
            y->EditName->setText(QStringLiteral("二六年"));
            y->BitBtn1->click();
        });
        return main->Click(QStringLiteral("NYearStat"));
    }

    // The scripted login dialogs were shown and gone without an event loop of their own: their
    // activation, still queued, is handled first, or it would later leave no window active and
    // the keys' focus nowhere.
    void activateMain() {
        QApplication::processEvents();
        QApplication::setActiveWindow(main.get());
    }

    // Another PC closes November and December and carries the year into y2026 二六年, in the
    // shared file.
    void anotherPcClosesTheYear() {
        db::Connection other(setDir + QStringLiteral("/GoodsManage.mdb"));
        ASSERT_TRUE(other.open());
        other.execScript(
            QStringLiteral("update GoodsOut set Confirms = 1 where Dates < '2026-01-01';"
                           "insert into Monstat (Years, Months) values (2025, 11), (2025, 12);"
                           "insert into YearCarried (Years, AcctCode, AcctName, Dates) values "
                           "(2025, 'y2026', '二六年', '2025-12-31')"));
    }
    // What every closed-month text of 2025 ends with then.
    static QString newSetText() {
        return QStringLiteral(
            "\n2025年已经年结,新年度的数据在帐套 y2026 二六年 中,请用\"重新登录\"换到该帐套录入。");
    }

    SetChooser chooser;
    std::unique_ptr<TFrmMain> main;
};

TEST_F(ClosingMenuTest, CloseReopenCloseAndYearEndIntoANewSet) {
    ASSERT_TRUE(main->InitForm());
    EXPECT_EQ(monthDialog("NMonStat"), QStringLiteral("2025-11"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("月结成功!"));
    EXPECT_EQ(monthDialog("NMonStat"), QStringLiteral("2025-12"));
    EXPECT_FALSE(Login().MonthOpen);  // the business date's month is closed now
    EXPECT_EQ(monthDialog("NMonstatT"), QStringLiteral("2025-12"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("反月结成功!"));
    EXPECT_TRUE(Login().MonthOpen);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 1);
    EXPECT_EQ(monthDialog("NMonStat"), QStringLiteral("2025-12"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 2);

    // The monthly statistics show both months.
    dialogs.onNext([](QDialog* d) {
        auto* w = qobject_cast<TFrmMonthTable*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->WindowClass(), QStringLiteral("TFrmMonStat"));
        EXPECT_EQ(w->Data().recordCount(), 2);
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NQryMonStat")));

    // Year-end: the year is prefilled from the business date.
    dialogs.onNext([](QDialog* d) {
        auto* y = qobject_cast<TFrmYearStat*>(d);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->EditYear->text(), QStringLiteral("2025"));
        y->EditCode->setText(QStringLiteral("y2026"));
        y->EditName->setText(QStringLiteral("二六年"));
        y->BitBtn1->click();
        EXPECT_EQ(y->result(), QDialog::Accepted);
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NYearStat")));
    EXPECT_EQ(count(DMSystem().AcctConn(),
                    QStringLiteral("select count(*) from AcctSet where AcctCode = 'y2026'")),
              1);

    // The new set opens and shows December's closing figures as its opening ones.
    chooser.code = QStringLiteral("y2026");
    chooser.name = QStringLiteral("二六年");
    chooser.dataPath = dir.file(QStringLiteral("Data/y2026"));
    login();
    ASSERT_TRUE(main->Click(QStringLiteral("NChangeAccount")));
    Login().SysDate = QDate(2026, 1, 5);
    EXPECT_EQ(Login().AcctCode, QStringLiteral("y2026"));
    EXPECT_EQ(Login().StartDate, QDate(2026, 1, 1));
    ASSERT_TRUE(main->Click(QStringLiteral("N58")));
    auto* position = qobject_cast<TFrmMonAcctStat1*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(position, nullptr);
    data::DataSet& lines = position->Data();
    QStringList shown;
    for (int r = 0; r < lines.recordCount(); ++r)
        shown << lines.valueAt(r, QStringLiteral("ItemName")).toString() + u'|' +
                     lines.valueAt(r, QStringLiteral("ItemSum")).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("【库存商品总值】|18"),
                                  QStringLiteral("【现金银行余额】|1020"),
                                  QStringLiteral("现金|1020"), QStringLiteral("【期末欠收款】|15"),
                                  QStringLiteral("【期末欠付款】|30")}));
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        main->grab().save(qEnvironmentVariable("JXC_SHOTS") +
                          QStringLiteral("/new-year-position.png"));
    // The new year's first month is offered for closing.
    dialogs.onNext([](QDialog* d) {
        auto* m = qobject_cast<TFrmMonthStat*>(d);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->EditYear->text() + u'-' + m->EditMonth->text(), QStringLiteral("2026-1"));
    });
    ASSERT_TRUE(main->Click(QStringLiteral("NMonStat")));
}

// After every closing step the connection holds no transaction: a write saved then is in the file
// for another program reading it at once. (An opening-stock entry is no longer such a write: once a
// month is closed it is refused.)
TEST_F(ClosingMenuTest, ASaveAfterEveryClosingStepIsInTheFileAtOnce) {
    ASSERT_TRUE(main->InitForm());
    biz().execScript(
        QStringLiteral("insert into Goods (Id, Name, Unit) values ('G2', '螺母', '个'), "
                       "('G3', '垫片', '片'), ('G4', '弹簧', '个'), ('G5', '铆钉', '个');"));
    const auto saveAndReadElsewhere = [this](const QString& goods, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FALSE(DMData().Conn().inTransaction());
        {
            db::Transaction t(DMData().Conn());
            DMData().Conn().execute(QStringLiteral("update Goods set Unit = '件' where Id = ?"),
                                    {goods});
            t.commit();
        }
        const auto other = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        EXPECT_EQ(other
                      ->scalar(QStringLiteral("select count(*) from Goods where Id = ? and Unit = "
                                              "'件'"),
                               {goods})
                      .toInt(),
                  1);
    };
    monthDialog("NMonStat");
    saveAndReadElsewhere(QStringLiteral("G2"), "月结 2025-11");
    monthDialog("NMonStat");
    saveAndReadElsewhere(QStringLiteral("G3"), "月结 2025-12");
    monthDialog("NMonstatT");
    saveAndReadElsewhere(QStringLiteral("G4"), "反月结 2025-12");
    monthDialog("NMonStat");
    ASSERT_TRUE(yearEnd());
    saveAndReadElsewhere(QStringLiteral("G5"), "年结");
    EXPECT_EQ(messages.texts().filter(QStringLiteral("失败")), QStringList());
}

// 月结 asks before it closes a month not yet ended, and while a bill is being entered; the year-end
// says what it did; a closed month's bills open to be viewed.
TEST_F(ClosingMenuTest, ClosingAsksFirstAndTheYearEndSaysWhatItDid) {
    ASSERT_TRUE(main->InitForm());
    Login().SysDate = QDate(2025, 11, 30);  // November's last day: closed without a question
    messages.clear();
    EXPECT_EQ(monthDialog("NMonStat"), QStringLiteral("2025-11"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("月结成功!")});

    // December has not begun: asked, naming it; "no" closes nothing.
    const QString early = QStringLiteral(
        "2025年12月还没有结束(业务日期为2025-11-30),月结后2025年12月不能再录入单据。\n\n"
        "是否现在月结2025年12月？");
    messages.clear();
    messages.answer(1);
    monthDialog("NMonStat");
    EXPECT_EQ(messages.texts(), QStringList{early});
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 1);

    // A purchase being entered: said first as well.
    Login().SysDate = QDate(2025, 12, 31);
    Login().MonthOpen = true;
    ASSERT_TRUE(main->Click(QStringLiteral("Nin")));
    auto* bill = qobject_cast<TMDIBase*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(bill, nullptr);
    bill->BtAdd->click();
    ASSERT_EQ(bill->BillState(), bill::State::Add);
    messages.clear();
    messages.answer(1);
    monthDialog("NMonStat");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(
        QStringLiteral("以下窗口中的单据正在新增或修改,还没有存盘:\n进货入仓单")))
        << messages.lastText().toStdString();
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 1);
    messages.answer(0);
    monthDialog("NMonStat");
    EXPECT_EQ(messages.lastText(), QStringLiteral("月结成功!"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 2);

    // The year-end ends with a message.
    messages.clear();
    ASSERT_TRUE(yearEnd());
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("年结成功!\n新帐套 y2026 二六年 已建立,用户和权限已一并转入。\n"
                             "2025年12月已转入新帐套,在本帐套中不能再反月结。\n"
                             "请通过\"重新登录\"打开新帐套。"));
    // 反月结 of December is refused now, naming the new set; the dialog stays on the month.
    messages.clear();
    monthDialog("NMonstatT");
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("y2026 二六年")))
        << messages.lastText().toStdString();
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Monstat")), 2);
}

// Another PC closed the month and then the year: a bill window here says so at 新增 (not first at
// the save), naming the set that holds the new year, and 帐套选择 starts on that set.
TEST_F(ClosingMenuTest, WhatAnotherPcClosedIsToldAtNewAndTheChooserOffersTheNewYear) {
    ASSERT_TRUE(main->InitForm());
    ASSERT_TRUE(main->Click(QStringLiteral("Nin")));
    auto* bill = qobject_cast<TMDIBase*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(bill, nullptr);
    QApplication::setActiveWindow(main.get());
    const auto pressNew = [bill] {
        bill->DBGrid1->setFocus();
        pressAltKey(bill->DBGrid1, Qt::Key_A);  // 新增(&A)
    };
    messages.clear();
    pressNew();
    ASSERT_EQ(bill->BillState(), bill::State::Add);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.lastText().toStdString();

    db::Connection other(setDir + QStringLiteral("/GoodsManage.mdb"));
    ASSERT_TRUE(other.open());
    other.exec(QStringLiteral("insert into Monstat (Years, Months) values (2025, 11), (2025, 12)"));
    ASSERT_TRUE(Login().MonthOpen);  // as this PC logged in
    messages.clear();
    pressNew();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("2025年12月已经月结,这个月的单据不能再存盘,"
                                                  "请将录单日期改为未月结的月份!"));
    EXPECT_FALSE(Login().MonthOpen);

    AccountSetCatalog catalog(dir.path(), dir.path());
    ASSERT_TRUE(catalog.open());
    for (const char* code : {"a2024", "y2026"})
        ASSERT_EQ(catalog.create({QString::fromLatin1(code),
                                  QStringLiteral("帐套"),
                                  QStringLiteral("利民贸易"),
                                  {},
                                  {},
                                  QDate(2026, 1, 1)}),
                  AccountSetCatalog::Created::Ok);
    other.exec(
        QStringLiteral("insert into YearCarried (Years, AcctCode, AcctName, Dates) values "
                       "(2025, 'y2026', '二六年', '2025-12-31')"));
    messages.clear();
    pressNew();
    EXPECT_TRUE(messages.lastText().endsWith(
        QStringLiteral("\n2025年已经年结,新年度的数据在帐套 y2026 二六年 中,"
                       "请用\"重新登录\"换到该帐套录入。")))
        << messages.lastText().toStdString();

    TFrmSetAccount sets(catalog);
    sets.show();
    ASSERT_GE(sets.DBGrid1->currentRow(), 0);
    EXPECT_EQ(sets.DBGrid1->item(sets.DBGrid1->currentRow(), 1)->text(), QStringLiteral("y2026"));
}

// A sale typed here while another PC closes December and the year: the save's refusal names the
// set that holds the new year, as the message at 新增 and at opening the window do; a new bill
// nobody typed in closes without a question.
TEST_F(ClosingMenuTest, AfterAnotherPcsYearEndEveryClosedMonthTextNamesTheNewSet) {
    ASSERT_TRUE(main->InitForm());
    const auto openSale = [this] {
        activateMain();
        EXPECT_TRUE(main->Click(QStringLiteral("NOut")));
        auto* sale = qobject_cast<TFrmBillOut*>(main->MdiArea->activeSubWindow()->widget());
        EXPECT_NE(sale, nullptr);
        QApplication::setActiveWindow(main.get());
        return sale;
    };
    const auto closeSale = [this](TFrmBillOut* sale) {
        QPointer<TFrmBillOut> kept(sale);
        sale->EditOriginal->setFocus();
        QTest::keyClick(sale->EditOriginal, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return kept.isNull();
    };
    TFrmBillOut* sale = openSale();
    ASSERT_NE(sale, nullptr);
    pressAltKey(sale->DBGrid1, Qt::Key_A);
    ASSERT_EQ(sale->BillState(), bill::State::Add);
    for (const auto& [field, text] :
         {std::pair<QLineEdit*, const char*>{sale->EditPartner, "C1"}, {sale->EditStorage, "K1"}}) {
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    for (int i = 0; i < 12 && !sale->DBGrid1->hasFocus(); ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << i << " " << messages.texts().join(u'|').toStdString();
        QTest::keyClick(f, Qt::Key_Return);
    }
    ASSERT_TRUE(sale->DBGrid1->hasFocus());
    for (const char* typed : {"G1", "2", "5"}) {
        QTest::keyClicks(sale->DBGrid1->editorShown()
                             ? static_cast<QWidget*>(sale->DBGrid1->inplaceEditor())
                             : sale->DBGrid1,
                         QString::fromLatin1(typed));
        QTest::keyClick(sale->DBGrid1->inplaceEditor(), Qt::Key_Return);
    }
    ASSERT_EQ(sale->Lines().lines().valueAt(0, QStringLiteral("Sums")).toDouble(), 10);

    anotherPcClosesTheYear();
    const QString newSet = newSetText();
    messages.clear();
    pressAltKey(sale->DBGrid1, Qt::Key_S);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("此月数据已经月结,请将录单日期修改正确!") + newSet});
    ASSERT_EQ(sale->BillState(), bill::State::Add);

    // The typed sale asks before it goes; the new one nobody typed in does not.
    messages.clear();
    messages.answer(0);
    ASSERT_TRUE(closeSale(sale));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("数据未存盘，是否退出？")});
    sale = openSale();
    ASSERT_NE(sale, nullptr);
    messages.clear();
    pressAltKey(sale->DBGrid1, Qt::Key_A);
    ASSERT_EQ(sale->BillState(), bill::State::Add);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.lastText().endsWith(newSet)) << messages.lastText().toStdString();
    messages.clear();
    ASSERT_TRUE(closeSale(sale));
    EXPECT_EQ(messages.texts(), QStringList());

    // Opened again: the window says the month is closed and where the new year is.
    sale = openSale();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(
        messages.texts(),
        QStringList{QStringLiteral("2025年12月已经月结,不能再录入数据!\n单据只能查看和打印。") +
                    newSet});
}

// A stored sale on screen while another PC closes December and the year: 修改 and 删除 refuse
// naming the set that holds the new year, as 新增 and 保存 do; the sale stays as stored.
TEST_F(ClosingMenuTest, AfterAnotherPcsYearEndEditAndDeleteOfAStoredBillNameTheNewSet) {
    ASSERT_TRUE(main->InitForm());
    activateMain();
    ASSERT_TRUE(main->Click(QStringLiteral("NOut")));
    auto* sale = qobject_cast<TFrmBillOut*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(sale, nullptr);
    QTest::mouseClick(sale->BtLast, Qt::LeftButton);
    ASSERT_EQ(sale->EditNo->text(), QStringLiteral("XS251210001"));
    anotherPcClosesTheYear();

    messages.clear();
    pressAltKey(sale->DBGrid1, Qt::Key_M);  // 修改(&M)
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("单据已经月结,不能修改!") + newSetText()});
    EXPECT_EQ(sale->BillState(), bill::State::Browse);

    messages.clear();
    messages.answer(0);                     // 是否确定删除此单据？
    pressAltKey(sale->DBGrid1, Qt::Key_D);  // 删除(&D)
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.lastText(), QStringLiteral("单据已经月结,不能删除!") + newSetText());
    EXPECT_EQ(sale->EditNo->text(), QStringLiteral("XS251210001"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsOut")), 1);
}

// Another program of this PC has the set open (the second program of a shop's PC, or one through a
// share of its own folder): a restore is refused saying so before any window here is closed.
TEST_F(ClosingMenuTest, ARestoreRefusedForAnotherProgramHereClosesNoWindow) {
    ASSERT_TRUE(main->InitForm());
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("here.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    ASSERT_TRUE(main->Click(QStringLiteral("NOut")));
    QPointer<TMDIBase> sale = qobject_cast<TMDIBase*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(sale, nullptr);

    // That program: this machine, a process other than this one.
    const int fd = anotherOpenerHolds(setDir + QStringLiteral("/GoodsManage.mdb-open"),
                                      thisMachineId(), static_cast<quint32>(::getppid()));
    ASSERT_GE(fd, 0);

    messages.clear();
    messages.answer(0);  // 是否现在恢复数据？
    dialogs.nextFile(file);
    ASSERT_TRUE(main->Click(QStringLiteral("NRestore")));
    ::close(fd);
    EXPECT_EQ(messages.lastText(), QStringLiteral("恢复不成功！\n") + db::kOtherProgramText);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sale.isNull());
    EXPECT_TRUE(DMData().Conn().isOpen());
}

// A restore closes the open windows first: none goes on showing a bill the restored set does not
// hold as saved.
TEST_F(ClosingMenuTest, ARestoreLeavesNoWindowShowingABillItRemoved) {
    ASSERT_TRUE(main->InitForm());
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("before.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    biz().exec(
        QStringLiteral("insert into GoodsIn (BillNo, Dates, Supplier) values "
                       "('JH251220001', '2025-12-20', 'S1')"));
    ASSERT_TRUE(main->Click(QStringLiteral("Nin")));
    QPointer<TMDIBase> bill = qobject_cast<TMDIBase*>(main->MdiArea->activeSubWindow()->widget());
    ASSERT_NE(bill, nullptr);
    bill->BtLast->click();
    ASSERT_EQ(bill->Logic().billNo(), QStringLiteral("JH251220001"));

    messages.clear();
    messages.answer(0);  // 是否现在恢复数据？
    messages.answer(0);  // what would be lost: restore all the same
    dialogs.nextFile(file);
    ASSERT_TRUE(main->Click(QStringLiteral("NRestore")));
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("恢复成功！")))
        << messages.lastText().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
    for (QMdiSubWindow* sub : main->MdiArea->subWindowList())
        EXPECT_EQ(qobject_cast<TMDIBase*>(sub->widget()), nullptr);
}

}  // namespace

namespace {

TEST_F(AppTest, ClosingDialogsByKeys) {
    // Nothing closed: the undo has nothing to offer.
    TFrmMonthStatRe undo;
    undo.show();
    EXPECT_FALSE(undo.BitBtn1->isEnabled());
    EXPECT_TRUE(undo.EditYear->text().isEmpty());

    // Enter in the year or the code goes to the name, from the name to the button.
    TFrmYearStat year;
    year.show();
    QApplication::setActiveWindow(&year);
    EXPECT_EQ(year.EditYear->text(), QStringLiteral("2026"));
    for (QLineEdit* e : {year.EditYear, year.EditCode}) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_TRUE(year.EditName->hasFocus());
    }
    QTest::keyClick(year.EditName, Qt::Key_Return);
    EXPECT_TRUE(year.BitBtn1->hasFocus());
    // The button the focus went to by Enter shows its focus mark.
    QStyleOptionButton mark;
    mark.initFrom(year.BitBtn1);
    EXPECT_TRUE(mark.state & QStyle::State_KeyboardFocusChange);
    shot(&year, "year-end-enter-on-to-ok");
    // December 2026 is not closed: refused, the dialog stays.
    QTest::keyClicks(year.EditCode, QStringLiteral("x1"));
    year.EditName->setText(QStringLiteral("新年"));
    year.BitBtn1->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("本年度12月没有月结,请先月结!"));
    EXPECT_TRUE(year.isVisible());
    // Tab to 取消 and Enter, or Esc: the dialog goes saying the year-end was not run.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        year.show();
        QApplication::setActiveWindow(&year);
        year.BitBtn1->setFocus();
        QTest::keyClick(year.BitBtn1, Qt::Key_Tab);
        ASSERT_TRUE(year.BitBtn2->hasFocus());
        messages.clear();
        QTest::keyClick(year.BitBtn2, key);
        EXPECT_FALSE(year.isVisible());
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("年结没有进行,本帐套未作任何改动。")});
    }
}

}  // namespace
