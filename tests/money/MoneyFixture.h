/*
 * Builds on the stock fixture's data. SetUp logs in user U1, gives C1 and S1 opening debts, and
 * adds two sales bills for C1 and one purchase bill for S1, so receipts and payments have open
 * bills to settle. The chooser helpers drive one FundBill through chooseBills, marking of open
 * bills and takeChosenBills, and then adjust its lines. The check helpers compare stored account
 * and prepaid balances with the journal and settlement rows behind them. dumpMoney and moneyRows
 * snapshot the money-related tables.
 */
#pragma once

#include "stock/BillHelpers.h"

#include "base/DataModules.h"
#include "money/BankBill.h"
#include "money/FundBill.h"
#include "money/OtherBill.h"
#include "platform/ui/MessageService.h"

// The stock fixture's account set with open bills: client C1 owes 100 from the opening and has
// two sales bills; supplier S1 has one purchase bill. Accounts 现金 1000 and 工行 5000.
class MoneyFixture : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        Login().UseCode = QStringLiteral("U1");
        Login().UseName = QStringLiteral("张三");
        // Numbers the tests rely on: C1's first sales bill totals 200 + 100 = 300 with no
        // discount, the second 220 with 30 returned and a discount of 20, S1's purchase totals
        // 400, and S1 also opens owing 80.
        conn().execScript(QStringLiteral(
            "update Client set FirstOwe = 100, FirstDate = '2026-01-01' where Id = 'C1';"
            "update Supplier set FirstOwe = 80, FirstDate = '2026-01-01' where Id = 'S1';"
            "insert into GoodsOut (BillNo, Dates, Client, limitDay, DecSum) values "
            "('XS260102001', '2026-01-02', 'C1', 10, 0), "
            "('XS260103001', '2026-01-03', 'C1', 0, 20);"
            "insert into DetailGsO (BillNo, GoodsId, Sums, BackSum) values "
            "('XS260102001', 'G1', 200, 0), ('XS260102001', 'G2', 100, 0), "
            "('XS260103001', 'G1', 220, 30);"
            "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) values "
            "('JH260102001', '2026-01-02', 'S1', 0);"
            "insert into DetailGsIn (BillNo, GoodsId, Sums) values ('JH260102001', 'G1', 400);"));
    }

    // Chooses the given open bills (by number) into the lines of a receipt or payment.
    static void take(money::FundBill& bill, const QStringList& numbers) {
        // The ASSERTs here only return from this helper, so a caller must check HasFatalFailure
        // before going on. takeChosenBills is reached only after every number was found and marked
        // IsSettle.
        ASSERT_TRUE(bill.chooseBills());
        data::DataSet& open = bill.openBills();
        for (const QString& n : numbers) {
            // A negative row means the chooser does not list that number, and the test fails with
            // the number attached.
            const int row = open.findRow(QStringLiteral("BillNo"), {n});
            ASSERT_GE(row, 0) << n.toStdString();
            open.moveTo(row);
            open.setValue(QStringLiteral("IsSettle"), true);
            open.post();
        }
        bill.takeChosenBills();
    }

    static void setThisPay(money::FundBill& bill, const QString& number, double pay,
                           double discount = 0) {
        data::DataSet& l = bill.lines();
        ASSERT_TRUE(l.locate(QStringLiteral("BillNo"), {number})) << number.toStdString();
        l.setValue(QStringLiteral("ThisPay"), pay);
        // The discount is always written, so a call without one resets any discount the line held
        // to 0.
        l.setValue(QStringLiteral("ThisDecSum"), discount);
        l.post();
    }

    // Open amount per bill as the chooser of a new bill lists it.
    static QMap<QString, double> openAmounts(const money::FundSide& side, const QString& partner) {
        QMap<QString, double> out;
        money::FundBill bill(side);
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The bill is never saved and is only read through its chooser.
        EXPECT_TRUE(bill.newBill());
        bill.setPartner(partner);
        EXPECT_TRUE(bill.chooseBills());
        const data::DataSet& open = bill.openBills();
        for (int r = 0; r < open.recordCount(); ++r)
            out[open.valueAt(r, QStringLiteral("BillNo")).toString()] =
                R(open.valueAt(r, QStringLiteral("NotPay")).toDouble(), 2);
        return out;
    }

    // Reads the stored BalanceSum, not one derived from the journal; expectAccountsAgree checks
    // the two against each other.
    static double balance(const QString& account) {
        return R(
            number(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {account}), 2);
    }
    static double prepaid(const QString& table, const QString& code) {
        // The table name is spliced into the SQL text and only the code is bound, so the table
        // must have Id and Balance columns.
        return R(number(QStringLiteral("select Balance from %1 where Id = ?").arg(table), {code}),
                 2);
    }

    // Every account balance equals its opening balance plus its journal rows.
    static void expectAccountsAgree(const std::string& step) {
        // The left join keeps accounts with no journal rows, whose sum coalesces to 0, so their
        // balance must equal FirstSum. For example, an account opening at 1000 with one row of
        // GetSum 50 and one of PaySum 20 must hold 1030.
        QSqlQuery a = conn().exec(QStringLiteral(
            "select a.Id, a.BalanceSum, a.FirstSum + coalesce(sum(j.GetSum - j.PaySum), 0) "
            "from AccountSet a left join FundGetPayDlt j on j.AccountNo = a.Id group by a.Id"));
        while (a.next())
            EXPECT_EQ(R(a.value(1).toDouble(), 4), R(a.value(2).toDouble(), 4))
                << step << " " << a.value(0).toString().toStdString();
        // Journal rows whose AccountNo matches no account are invisible to the join above, so they
        // are counted separately and must be none.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from FundGetPayDlt j where not exists "
                                        "(select 1 from AccountSet a where a.Id = j.AccountNo)"))
                      .toInt(),
                  0)
            << step;
    }

    // Every prepaid balance equals the advances less the applied advances.
    static void expectPrepaidAgrees(const std::string& step) {
        struct Side {
            const char *partner, *master, *advance, *applied;
        };
        for (const Side& s : {Side{"Client", "GoodsGet", "预收款", "预收转应收"},
                              Side{"Supplier", "GoodsPay", "预付款", "预付转应付"}}) {
            // The parameters bind in order: the advance type for iif, then the advance and applied
            // types for the in-list. Advances add PaySum, applications subtract it, and other pay
            // types are left out; a partner with no such rows must hold 0.
            QSqlQuery q = conn().exec(
                QStringLiteral("select p.Id, p.Balance, coalesce((select sum(iif(m.PayType = ?, "
                               "m.PaySum, -m.PaySum)) from %2 m where m.%1 = p.Id and m.PayType "
                               "in (?, ?)), 0) from %1 p")
                    .arg(QString::fromLatin1(s.partner), QString::fromLatin1(s.master)),
                {QString::fromUtf8(s.advance), QString::fromUtf8(s.advance),
                 QString::fromUtf8(s.applied)});
            while (q.next())
                EXPECT_EQ(R(q.value(1).toDouble(), 4), R(q.value(2).toDouble(), 4))
                    << step << " " << q.value(0).toString().toStdString();
        }
    }

    static QStringList moneyTables() {
        // The tables the money tests snapshot: the money bill masters and details, the journal,
        // accounts, partners, trade bills and orders.
        return {QStringLiteral("GoodsGet"),     QStringLiteral("DetailGet"),
                QStringLiteral("GoodsPay"),     QStringLiteral("DetailPay"),
                QStringLiteral("GoodsFare"),    QStringLiteral("DetailFare"),
                QStringLiteral("GoodsInCome"),  QStringLiteral("DetailInCome"),
                QStringLiteral("GoodsOutCome"), QStringLiteral("DetailOutCome"),
                QStringLiteral("GoodsBank"),    QStringLiteral("FundGetPayDlt"),
                QStringLiteral("AccountSet"),   QStringLiteral("Client"),
                QStringLiteral("Supplier"),     QStringLiteral("GoodsOut"),
                QStringLiteral("GoodsIn"),      QStringLiteral("GoodsOutOrder"),
                QStringLiteral("GoodsInOrder")};
    }
    static QMap<QString, QStringList> dumpMoney(bool withIds = true) {
        QMap<QString, QStringList> out;
        // Each table goes through dumpTable; withIds chooses whether row ids stay in the dump.
        for (const QString& t : moneyTables())
            out[t] = dumpTable(t, withIds);
        return out;
    }
    // The money tables with their ids, as refusedUnchanged dumps them.
    static Books moneyRows() { return dumpMoney(); }
};
