// Year-end closing: the new set opens the year with December's closing figures; a refusal or a
// failure leaves neither a folder nor a catalogue row.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/FileReplace.h"
#include "platform/ui/MessageService.h"
#include "reports/MonthClosing.h"
#include "reports/ReportQueries.h"
#include "shell/YearEnd.h"
#include "shell/windows/FrmSetAccount.h"
#include "stock/SalesBill.h"
#include "support/BillOutcome.h"
#include "support/RowsText.h"
#include "tests/shell/windows/AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <cerrno>

namespace {

class YearEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports::registerReportQueries();
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("二五年"));
        biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        sys = dir.open(QStringLiteral("Data/001/SysData.mdb"));
        cat = dir.open(QStringLiteral("AcctSet.mdb"));
        sys->execScript(QStringLiteral(
            "delete from AcctInfo; insert into AcctInfo (AcctName, CorpName, SumDeci, "
            "StartDate, IsStart) values ('二五年', '利民贸易', 3, '2025-12-01', 1);"));
        biz->execScript(QStringLiteral(
            "insert into Goods (Id, Name, SortCode) values ('G1', '螺丝', '01'), ('G2', '螺母', "
            "'01');"
            "insert into GoodsSort (sKey, SortName) values ('01', '五金');"
            "insert into Storage (Id, Name) values ('K1', '一号库');"
            "insert into Client (Id, Name, FirstOwe, Balance, FirstDate) values "
            "('C1', '利民商店', 100, 5, '2025-12-01'), ('C9', '无往来', 7, 3, '2025-12-01');"
            "insert into Supplier (Id, Name, FirstOwe) values ('S1', '华东五金', 40);"
            "insert into ClientPrice (GoodsId, Client, Price) values ('G1', 'C1', 5.5);"
            "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 930, 1000);"
            "insert into FundGetPayDlt (Dates, AccountNo, GetSum, PaySum, Optype) values "
            "('2025-12-05', '现金', 0, 70, '付款');"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values "
            "('G1', 'K1', 10, 3, 30), ('G2', 'K1', 4, 1.5, 6);"
            "insert into GoodsOut (BillNo, Dates, Client, TotalSum) values ('XS251210001', "
            "'2025-12-10', 'C1', 50);"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostSum) "
            "values ('XS251210001', 'G1', 'K1', 10, 5, 50, 30);"
            "insert into GoodsIn (BillNo, Dates, Supplier, TotalSum) values ('JH251203001', "
            "'2025-12-03', 'S1', 70);"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('JH251203001', 'G1', 'K1', 20, 3.5, 70);"
            "insert into GoodsPay (FundBillNo, Dates, Supplier, PayType, PaySum, AccountNo) "
            "values ('FK251205001', '2025-12-05', 'S1', '应付款', 70, '现金');"));
        ASSERT_EQ(
            reports::MonthClosing(*biz).close({2025, 12}, QDate(2025, 12, 1), QDate(2026, 1, 2)),
            QString());
        // A bill after December: the opening stock is the stock as it stands.
        biz->execScript(
            QStringLiteral("update GoodsStock set Quantity = 12, CostSum = 36 where "
                           "GoodsId = 'G1';"));
    }

    YearEndResult run(const QString& year, const QString& code,
                      const QString& name = QStringLiteral("二六年")) {
        return RunYearEnd(*biz, *sys, *cat, dir.path(), dir.path(),
                          {year, code, name, QDate(2026, 1, 3)});
    }
    QStringList dataEntries() const {
        return QDir(dir.file(QStringLiteral("Data")))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }
    int catalogueRows() const {
        return cat->scalar(QStringLiteral("select count(*) from AcctSet")).toInt();
    }

    ProgramDir dir;
    std::unique_ptr<db::Connection> biz, sys, cat;
};

QString rows(const db::Connection& c, const QString& sql) {
    return statementRows(c, sql);
}

TEST_F(YearEndTest, TheNewSetOpensWithDecembersClosingFigures) {
    sys->execScript(QStringLiteral(
        "insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('U1', '小王', "
        "'店员', '');"
        "insert into UserModule (UseCode, ModuleId, ModuleName, RBrow, RAdd) values ('U1', "
        "'FrmBillOut', '销售出库', '√', 'ㄨ');"));
    const QString users = rows(*sys, QStringLiteral("select UseCode, UseName, Duty, Passwords "
                                                    "from SystemUser order by UseCode"));
    const QString userRights = QStringLiteral(
        "select UseCode, ModuleId, RBrow, RAdd from UserModule "
        "order by UseCode, ModuleId");
    const QString rights = rows(*sys, userRights);
    ASSERT_TRUE(rights.contains(QStringLiteral("U1|FrmBillOut|√|ㄨ")));
    std::vector<int> progress;
    const YearEndResult r = RunYearEnd(*biz, *sys, *cat, dir.path(), dir.path(),
                                       {QStringLiteral(" 2025 "), QStringLiteral("002"),
                                        QStringLiteral("二六年"), QDate(2026, 1, 3)},
                                       [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(progress, (std::vector<int>{20, 80, 100}));
    EXPECT_EQ(rows(*cat, QStringLiteral("select AcctName, Dates, IsShow, IsUse from AcctSet "
                                        "where AcctCode = '002'")),
              QStringLiteral("二六年|2026-01-03|0|0"));
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));

    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    // Master data, categories and remembered prices.
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, Name, SortCode from Goods order by Id")),
              QStringLiteral("G1|螺丝|01;G2|螺母|01"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select sKey, SortName from GoodsSort")),
              QStringLiteral("01|五金"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select GoodsId, Client, Price from ClientPrice")),
              QStringLiteral("G1|C1|5.5"));
    // Opening stock: the balances now, also after December.
    EXPECT_EQ(rows(*fresh, QStringLiteral("select GoodsId, StorageNo, Quantity, Price, Sums from "
                                          "FirstStock order by GoodsId")),
              QStringLiteral("G1|K1|12|3|36;G2|K1|4|1.5|6"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select GoodsId, Quantity, CostSum, FirstQty, FirstSum "
                                          "from GoodsStock order by GoodsId")),
              QStringLiteral("G1|12|36|12|36;G2|4|6|4|6"));
    // Accounts: December's closing balance.
    const QString cash = rows(*biz, QStringLiteral("select LastSum from MonBalance where "
                                                   "AccountNo = '现金'"));
    EXPECT_EQ(cash, QStringLiteral("930"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, BalanceSum from FirstAccount")),
              QStringLiteral("现金|") + cash);
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, BalanceSum, FirstSum from AccountSet")),
              QStringLiteral("现金|930|930"));
    // Partners: December's debt; a partner without a December row keeps what it had.
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, FirstOwe, Balance, FirstDate from Client "
                                          "order by Id")),
              QStringLiteral("C1|150|0|2026-01-01;C9|7|0|2026-01-01"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, FirstOwe from Supplier")),
              QStringLiteral("S1|40"));
    // The new year starts empty, with the set's parameters and its own start date.
    for (const QString& t : {QStringLiteral("Monstat"), QStringLiteral("MonAccount"),
                             QStringLiteral("MonBalance"), QStringLiteral("GoodsOut"),
                             QStringLiteral("GsInOutDlt"), QStringLiteral("FundGetPayDlt")})
        EXPECT_EQ(fresh->scalar(QStringLiteral("select count(*) from ") + t).toInt(), 0)
            << t.toStdString();
    EXPECT_EQ(fresh->scalar(QStringLiteral("select count(*) from MonSale")).toInt(), 1);
    auto freshSys = dir.open(QStringLiteral("Data/002/SysData.mdb"));
    EXPECT_EQ(rows(*freshSys, QStringLiteral("select AcctName, CorpName, SumDeci, StartDate from "
                                             "AcctInfo")),
              QStringLiteral("二六年|利民贸易|3|2026-01-01"));
    // The users and their rights go along.
    EXPECT_EQ(rows(*freshSys, QStringLiteral("select UseCode, UseName, Duty, Passwords from "
                                             "SystemUser order by UseCode")),
              users);
    EXPECT_EQ(rows(*freshSys, userRights), rights);
    // The current set is unchanged but for the note that December went into the new set: it
    // cannot be reopened there any more, by whatever route.
    EXPECT_EQ(rows(*biz, QStringLiteral("select FirstOwe from Client where Id = 'C1'")),
              QStringLiteral("100"));
    const reports::MonthClosing closing(*biz);
    const QString refusal = QStringLiteral(
        "2025年已经年结,新帐套 002 二六年 的期初数据取自2025年12月的月结,"
        "不能反月结2025年12月!");
    EXPECT_EQ(closing.undoRefusal({2025, 12}), refusal);
    EXPECT_EQ(closing.undo({2025, 12}), refusal);
    EXPECT_TRUE(closing.lastClosed().has_value());
}

// A fresh start on any PC after the year-end: Enter in 帐套选择 takes the set of the new year.
TEST_F(YearEndTest, AFreshStartOffersTheSetThatHoldsTheNewYear) {
    ASSERT_TRUE(run(QStringLiteral("2025"), QStringLiteral("002")).ok());
    ASSERT_EQ(catalogueRows(), 2);
    Login() = LoginContext();
    Login().ExeDir = Login().ServerPath = dir.path();
    ui::ScriptedDialogs dialogs;
    dialogs.onNext([](QDialog* d) {
        auto* grid = d->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_TRUE(AccountSetChooser().ChooseAccountSet());
    EXPECT_EQ(Login().AcctCode, QStringLiteral("002"));
    EXPECT_EQ(Login().DataPath, dir.file(QStringLiteral("Data/002")));
}

TEST_F(YearEndTest, BillsOfTheNewYearInTheOldSetRefuseTheYearEnd) {
    // December closed with 60 units worth 120.00 in stock, C1 owing 70 and S1 owed 200.
    reports::MonthClosing closing(*biz);
    ASSERT_EQ(closing.undo({2025, 12}), QString());
    biz->execScript(QStringLiteral(
        "update GoodsStock set Quantity = 60, CostPrice = 2, CostSum = 120 where GoodsId = 'G1';"
        "delete from GoodsStock where GoodsId = 'G2';"
        "update Client set FirstOwe = 20 where Id = 'C1';"
        "update Supplier set FirstOwe = 200 where Id = 'S1';"));
    ASSERT_EQ(closing.close({2025, 12}, QDate(2025, 12, 1), QDate(2026, 1, 2)), QString());
    ASSERT_EQ(rows(*biz, QStringLiteral("select Client, NotPay from MonAccount where Months = 12 "
                                        "and Client = 'C1'")),
              QStringLiteral("C1|70"));
    // Then in the old set: a January sale of 10 at 3.00 and a purchase of 5 at 2.20.
    biz->execScript(QStringLiteral(
        "insert into GoodsIn (BillNo, Dates, Supplier, TotalSum) values ('JH260104001', "
        "'2026-01-04', 'S1', 11);"
        "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
        "('JH260104001', 'G1', 'K1', 5, 2.2, 11);"
        "insert into GoodsOut (BillNo, Dates, Client, TotalSum) values ('XS260103001', "
        "'2026-01-03', 'C1', 30);"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostSum) "
        "values ('XS260103001', 'G1', 'K1', 10, 3, 30, 20);"
        "update GoodsStock set Quantity = 55, CostSum = 111 where GoodsId = 'G1';"));

    // The new set would open with the stock after them and the debts before them: refused,
    // naming the first of them.
    YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_EQ(r.kind, YearEndResult::Kind::Refused);
    EXPECT_TRUE(r.message.contains(QStringLiteral("XS260103001 (2026-01-03)")))
        << r.message.toStdString();
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("001")});
    EXPECT_EQ(catalogueRows(), 1);

    // A money bill or a balance adjustment of the new year counts the same.
    biz->execScript(QStringLiteral(
        "delete from DetailGsO where BillNo = 'XS260103001';"
        "delete from GoodsOut where BillNo = 'XS260103001';"
        "delete from DetailGsIn where BillNo = 'JH260104001';"
        "delete from GoodsIn where BillNo = 'JH260104001';"
        "update GoodsStock set Quantity = 60, CostSum = 120 where GoodsId = 'G1';"
        "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum) values "
        "('SK260102001', '2026-01-02', 'C1', '应收款', 30);"
        "insert into DltAccount (AccountId, Sums, Dates) values ('现金', 5, '2026-01-01');"));
    r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_TRUE(r.message.contains(QStringLiteral("余额调整 现金 (2026-01-01)")))
        << r.message.toStdString();
    biz->execScript(QStringLiteral("delete from DltAccount where Dates > '2025-12-31';"));
    r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_TRUE(r.message.contains(QStringLiteral("SK260102001 (2026-01-02)")))
        << r.message.toStdString();

    // Without them the new year opens with December's figures, all of a piece.
    biz->execScript(QStringLiteral("delete from GoodsGet where Dates > '2025-12-31';"));
    r = run(QStringLiteral("2025"), QStringLiteral("002"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select GoodsId, Quantity, CostSum from GoodsStock")),
              QStringLiteral("G1|60|120"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, FirstOwe from Client where Id = 'C1'")),
              QStringLiteral("C1|70"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, FirstOwe from Supplier")),
              QStringLiteral("S1|200"));
}

TEST_F(YearEndTest, ABalanceAdjustmentOfTheNewYearIsTakenBackByAnother) {
    // December closed; on 2026-01-03 现金 adjusted 930 -> 935. An adjustment cannot be deleted:
    // the refusal names the way out, a second adjustment taking it back, after which the two
    // add up to nothing and the year-end runs.
    const QString adjust = QStringLiteral(
        "insert into DltAccount (AccountId, Sums, Dates) values ('现金', %1, '%2');"
        "update AccountSet set BalanceSum = BalanceSum + %1 where Id = '现金';"
        "insert into FundGetPayDlt (Dates, AccountNo, GetSum, PaySum, Optype) values "
        "('%2', '现金', %1, 0, '余额调整');");
    biz->execScript(adjust.arg(QStringLiteral("5"), QStringLiteral("2026-01-03")));
    YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_EQ(r.kind, YearEndResult::Kind::Refused);
    EXPECT_EQ(
        r.message,
        QStringLiteral("帐套中已有2025年12月31日以后的单据 余额调整 现金 (2026-01-03),不能年结!"
                       "余额调整不能删除:请再做一次余额调整,把帐户 现金 的余额减少 5"
                       "(调整合计为零),年结后在新帐套中调整。"));
    biz->execScript(adjust.arg(QStringLiteral("-5"), QStringLiteral("2026-01-04")));
    r = run(QStringLiteral("2025"), QStringLiteral("002"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select Id, BalanceSum, FirstSum from AccountSet")),
              QStringLiteral("现金|930|930"));
}

// A year-end stopped between the new set and the note here that the year went into it (a kill,
// or as here a write refused) is finished by the next start: December stays closed, so the year
// is not reopened and carried a second time.
TEST_F(YearEndTest, TheNoteThatTheYearWasCarriedIsFinishedAfterAStop) {
    biz->execScript(
        QStringLiteral("create trigger NoNote before insert on YearCarried begin "
                       "select raise(abort, '磁盘已满'); end;"));
    const YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_EQ(r.kind, YearEndResult::Kind::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("磁盘已满"))) << r.message.toStdString();
    EXPECT_EQ(catalogueRows(), 2);  // the new set is whole and registered
    EXPECT_FALSE(reports::MonthClosing(*biz).carriedInto(2025));

    biz->execScript(QStringLiteral("drop trigger NoNote;"));
    EXPECT_EQ(FinishInterruptedYearEnds(*cat, dir.path()), QStringList{QStringLiteral("登记 002")});
    EXPECT_EQ(reports::MonthClosing(*biz).carriedInto(2025), QStringLiteral("002 二六年"));
    EXPECT_FALSE(reports::MonthClosing(*biz).undoRefusal({2025, 12}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Data/002/YearEnd.pending"))));
    EXPECT_EQ(catalogueRows(), 2);
    EXPECT_EQ(FinishInterruptedYearEnds(*cat, dir.path()), QStringList());
}

// A year goes into one new set: a second year-end of it is refused, naming the set that holds
// it, as long as that set is there.
TEST_F(YearEndTest, AYearCarriedIsNotCarriedAgainWhileItsSetIsThere) {
    ASSERT_TRUE(run(QStringLiteral("2025"), QStringLiteral("002")).ok());
    const YearEndResult again = run(QStringLiteral("2025"), QStringLiteral("003"));
    EXPECT_EQ(again.kind, YearEndResult::Kind::Refused);
    EXPECT_EQ(again.message, QStringLiteral("2025年已经年结,已转入帐套 002 二六年,不能再次年结!"));
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    EXPECT_EQ(catalogueRows(), 2);
    // The set deleted from the catalogue holds the year no more.
    cat->exec(QStringLiteral("delete from AcctSet where AcctCode = '002'"));
    const YearEndResult anew = run(QStringLiteral("2025"), QStringLiteral("003"));
    EXPECT_TRUE(anew.ok()) << anew.message.toStdString();
}

// The set the year came from lies beside the new one: its note is written with the new set's
// registration, and the year-end's own note afterwards finds it there.
TEST_F(YearEndTest, AYearEndWhoseYearIsNotedAlreadySaysItIsDone) {
    biz->execScript(
        QStringLiteral("create trigger OneNote before insert on YearCarried when exists (select 1 "
                       "from YearCarried where Years = new.Years) begin "
                       "select raise(abort, '磁盘已满'); end;"));
    const YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(reports::MonthClosing(*biz).carriedInto(2025), QStringLiteral("002 二六年"));
}

// Every flush of a year-end is heard: one that fails at any point is reported, never done. Before
// the new set is registered nothing of it stays; after, the failure says the set was made.
TEST_F(YearEndTest, AYearEndWhoseFlushFailsAnywhereIsNotReportedDone) {
    int failAt = 0;
    int flushes = 0;
    db::setSyncFault([&](const QString&) { return ++flushes == failAt ? EIO : 0; });
    for (failAt = 1;; ++failAt) {
        flushes = 0;
        const QString code = QStringLiteral("N%1").arg(failAt);
        const YearEndResult r = run(QStringLiteral("2025"), code);
        if (flushes < failAt) {
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
            break;
        }
        EXPECT_EQ(r.kind, YearEndResult::Kind::Failed) << "flush " << failAt;
        if (r.setMade) {
            EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Data/") + code)));
            EXPECT_EQ(catalogueRows(), 2);
            break;  // the year is carried
        }
        EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("001")}) << "flush " << failAt;
        EXPECT_EQ(catalogueRows(), 1) << "flush " << failAt;
    }
    db::setSyncFault({});
    EXPECT_TRUE(reports::MonthClosing(*biz).carriedInto(2025));
}

// Two year-ends of one year at once, and a bill of the new year saved in the old set while one
// runs: the year is claimed in one write before anything is copied, so the second year-end and
// the bill are refused, and the new set opens with December's stock.
TEST_F(YearEndTest, AYearIsClaimedBeforeAnythingIsCopied) {
    dir.useAccountSet(QStringLiteral("001"), QStringLiteral("二五年"));
    LoginContext& ctx = Login();
    ctx.SysDate = QDate(2026, 1, 3);
    ctx.StartDate = QDate(2025, 12, 1);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    ctx.IfExcess = false;
    ui::ScriptedMessages messages;
    const auto sellOne = [] {
        stock::SalesBill s;
        EXPECT_TRUE(isDone(s.newBill()));
        s.header.partnerCode = QStringLiteral("C1");
        s.header.storageCode = QStringLiteral("K1");
        data::DataSet& l = s.lines();
        l.append();
        s.putGoods(QStringLiteral("G1"));
        l.setValue(QStringLiteral("Quantity"), 1);
        l.setValue(QStringLiteral("Price"), 5);
        s.recomputeLine();
        l.post();
        return s.save();
    };
    // The other PC: its own connections to the same files.
    auto biz2 = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
    auto sys2 = dir.open(QStringLiteral("Data/001/SysData.mdb"));
    auto cat2 = dir.open(QStringLiteral("AcctSet.mdb"));
    YearEndResult second;
    bill::Outcome sold;
    const YearEndResult first =
        RunYearEnd(*biz, *sys, *cat, dir.path(), dir.path(),
                   {QStringLiteral("2025"), QStringLiteral("002"), QStringLiteral("二六年"),
                    QDate(2026, 1, 3)},
                   [&](int percent) {
                       if (percent != 20)
                           return;
                       second = RunYearEnd(*biz2, *sys2, *cat2, dir.path(), dir.path(),
                                           {QStringLiteral("2025"), QStringLiteral("003"),
                                            QStringLiteral("二六年乙"), QDate(2026, 1, 3)});
                       sold = sellOne();
                   });
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(second.kind, YearEndResult::Kind::Refused);
    EXPECT_EQ(second.message, QStringLiteral("2025年正在年结(新帐套 002),不能同时再年结!"));
    // Refused naming the year-end under way, not as a closed month.
    EXPECT_TRUE(refusal(sold).startsWith(QStringLiteral("2025年的年结(新帐套 002)已经开始")))
        << refusal(sold).toStdString();
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    EXPECT_EQ(catalogueRows(), 2);
    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    EXPECT_EQ(rows(*fresh, QStringLiteral("select GoodsId, Quantity from GoodsStock where "
                                          "GoodsId = 'G1'")),
              QStringLiteral("G1|12"));
    EXPECT_EQ(rows(*biz, QStringLiteral("select count(*) from GoodsOut where Dates > "
                                        "'2025-12-31'")),
              QStringLiteral("0"));
    // Once carried, the old set takes no bill of the new year either.
    EXPECT_TRUE(refusal(sellOne()).startsWith(QStringLiteral("此月数据已经月结")));
    DMData().Close();
    DMSystem().Close();
}

// A claim left by a year-end that was stopped (its work folder gone) is taken over by the next.
TEST_F(YearEndTest, AClaimOfAStoppedYearEndIsTakenOver) {
    biz->exec(
        QStringLiteral("insert into YearClaim (Years, AcctCode, Dates) values "
                       "(2025, '009', '2026-01-02')"));
    const YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(rows(*biz, QStringLiteral("select Years, AcctCode from YearClaim")),
              QStringLiteral("2025|002"));
}

TEST_F(YearEndTest, RefusalsAndFailuresLeaveNoSetBehind) {
    struct Case {
        const char* year;
        const char* code;
        const char* name;
        const char* message;
        YearEndResult::Kind kind;
    };
    QDir(dir.file(QStringLiteral("Data"))).mkdir(QStringLiteral("left"));
    const QList<Case> cases = {
        {"", "002", "n", "请输入年度!", YearEndResult::Kind::Refused},
        {"2025", " ", "n", "请输入帐套编码!", YearEndResult::Kind::Refused},
        {"2025", "002", "", "请输入帐套名称!", YearEndResult::Kind::Refused},
        {"2024", "002", "n", "本年度12月没有月结,请先月结!", YearEndResult::Kind::Refused},
        {"20x5", "002", "n", "本年度12月没有月结,请先月结!", YearEndResult::Kind::Refused},
        {"2025", "../x", "n", "帐套编码只能由字母、数字、\"-\"和\"_\"组成!",
         YearEndResult::Kind::Refused},
        {"2025", "001", "n", "冲突,请重新输入帐套编码!", YearEndResult::Kind::Refused},
        {"2025", "Com1", "n",
         "帐套编码不能是 Windows 的设备名(CON、PRN、AUX、NUL、COM1至COM9、LPT1至LPT9):"
         "这样的帐套目录在 Windows 电脑上打不开。请换一个编码!",
         YearEndResult::Kind::Refused},
        {"2025", "\u3164", "n",
         "帐套编码中不能有控制字符或看不见的字符(如换行、制表符、空字符、零宽空格或显示为空白的"
         "填充字符),请重新输入!",
         YearEndResult::Kind::Refused},
        {"2025", "002", "\u3164",
         "帐套名称中不能有控制字符或看不见的字符(如换行、制表符、空字符、零宽空格或显示为空白的"
         "填充字符),请重新输入!",
         YearEndResult::Kind::Refused},
        {"2025", "left", "n", "帐套编码 left 已被占用: 目录", YearEndResult::Kind::Failed},
    };
    for (const Case& c : cases) {
        const YearEndResult r =
            run(QString::fromUtf8(c.year), QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(r.kind, c.kind) << c.message;
        // A failure says why (a folder of that name is there), not only that it failed.
        if (c.kind == YearEndResult::Kind::Failed)
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.message)))
                << r.message.toStdString();
        else
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("001"), QStringLiteral("left")}))
            << c.message;
        EXPECT_EQ(catalogueRows(), 1) << c.message;
        // No claim of the year is left to keep the set's new year closed.
        EXPECT_EQ(rows(*biz, QStringLiteral("select count(*) from YearClaim")), QStringLiteral("0"))
            << c.message;
    }
    // The catalogue refuses the row at the very end: the finished folder goes again.
    cat->execScript(
        QStringLiteral("create trigger NoMore before insert on AcctSet begin "
                       "select raise(abort, '目录已满'); end;"));
    const YearEndResult r = run(QStringLiteral("2025"), QStringLiteral("002"));
    EXPECT_EQ(r.kind, YearEndResult::Kind::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("目录已满"))) << r.message.toStdString();
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("001"), QStringLiteral("left")}));
    EXPECT_EQ(catalogueRows(), 1);
}

}  // namespace
