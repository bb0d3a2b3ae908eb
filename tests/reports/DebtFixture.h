#pragma once

#include "stock/StockFixture.h"

#include "base/BillViewers.h"
#include "money/FundBill.h"
#include "platform/db/SavedQueries.h"
#include "platform/text/Round.h"
#include "reports/ReportQueries.h"
#include "support/OpenedBills.h"

#include <QMap>

// One set of books with every kind of debt movement, business date 2026-01-20, books from
// 2025-12-01; receipts and payments go through the money bills' own logic, sales, purchases and
// returns are written as their bills leave them.
//   C1 利民商店: opening debt 500; December: a sale of 300, 200 received on the opening debt;
//      January: a sale of 100, 150 received on the December sale, an advance of 250 of which 60
//      goes onto the January sale, a return of 40 offset against the January sale and a
//      return of 30 refunded in cash.
//   C2 新华书店: a sale of 200 due in 30 days, 50 received.
//   C3 (nothing) and C4 (only an opening debt of 80).
//   S1 华东五金: opening debt 100, a purchase of 400, 300 paid on it, an advance of 50, a return
//      of 20 offset against the purchase.
// Bills open as recorded in `opened` through viewers registered for every prefix.
class DebtFixture : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        reports::registerReportQueries();
        Login().UseCode = QStringLiteral("U1");
        Login().UseName = QStringLiteral("张三");
        Login().ReportTitle = QStringLiteral("利民商贸");
        Login().StartDate = QDate(2025, 12, 1);
        Login().SysDate = QDate(2026, 1, 20);
        conn().execScript(QStringLiteral(
            "update Client set FirstOwe = 500, FirstDate = '2025-12-01' where Id = 'C1';"
            "insert into Client (Id, Name, SortCode, FirstDate) values "
            "('C2', '新华书店', '01', '2025-12-01'), ('C3', '空客户', '02', '2025-12-01');"
            "insert into Client (Id, Name, FirstOwe, FirstDate) values "
            "('C4', '老客户', 80, '2025-12-01');"
            "update Client set SortCode = '0101' where Id = 'C1';"
            "update Supplier set FirstOwe = 100, FirstDate = '2025-12-01' where Id = 'S1';"
            "insert into GoodsOut (BillNo, Dates, Client, limitDay, DecSum) values "
            "('XS251215001', '2025-12-15', 'C1', 0, 0), ('XS260105001', '2026-01-05', 'C1', 0, 0),"
            "('XS260112001', '2026-01-12', 'C2', 30, 0);"
            "insert into DetailGsO (BillNo, GoodsId, Quantity, Sums, BackSum) values "
            "('XS251215001', 'G1', 60, 300, 30), ('XS260105001', 'G1', 20, 100, 40),"
            "('XS260112001', 'G2', 100, 200, 0);"
            "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) values "
            "('JH260103001', '2026-01-03', 'S1', 0);"
            "insert into DetailGsIn (BillNo, GoodsId, Quantity, Sums, BackSum) values "
            "('JH260103001', 'G1', 100, 400, 20);"));
        moneyBill(money::receiptSide(), QStringLiteral("C1"), QDate(2025, 12, 20), money::Settle,
                  QStringLiteral("现金"), {{QStringLiteral("期初欠收"), 200}});
        moneyBill(money::receiptSide(), QStringLiteral("C1"), QDate(2026, 1, 6), money::Settle,
                  QStringLiteral("现金"), {{QStringLiteral("XS251215001"), 150}});
        moneyBill(money::receiptSide(), QStringLiteral("C1"), QDate(2026, 1, 8), money::Advance,
                  QStringLiteral("工行"), {}, 250);
        moneyBill(money::receiptSide(), QStringLiteral("C1"), QDate(2026, 1, 9),
                  money::ApplyAdvance, {}, {{QStringLiteral("XS260105001"), 60}});
        moneyBill(money::receiptSide(), QStringLiteral("C2"), QDate(2026, 1, 15), money::Settle,
                  QStringLiteral("现金"), {{QStringLiteral("XS260112001"), 50}});
        moneyBill(money::paymentSide(), QStringLiteral("S1"), QDate(2026, 1, 4), money::Settle,
                  QStringLiteral("工行"), {{QStringLiteral("JH260103001"), 300}});
        moneyBill(money::paymentSide(), QStringLiteral("S1"), QDate(2026, 1, 7), money::Advance,
                  QStringLiteral("工行"), {}, 50);
        // Returns as the return bills write them: an offset settles the source bill, a cash
        // refund is a negative receipt naming the return, with its journal row.
        conn().execScript(QStringLiteral(
            "insert into GoodsOutT (BillNo, Dates, Client, RefundType, BillOutNo, FundBillNo, "
            "AccountNo, TotalSum) values "
            "('XT260110001', '2026-01-10', 'C1', 1, 'XS260105001', 'SK260110901', '', 40),"
            "('XT260111001', '2026-01-11', 'C1', 0, 'XS251215001', 'SK260111901', '现金', 30);"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
            "('SK260110901', '2026-01-10', 'C1', '退货冲应收', 40, ''),"
            "('SK260111901', '2026-01-11', 'C1', '退货', -30, '现金');"
            "insert into DetailGet (FundBillNo, BillNo, ThisPay, Settle) values "
            "('SK260110901', 'XS260105001', 40, 0), ('SK260111901', 'XT260111001', -30, 1);"
            "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, GetSum, PaySum, "
            "Optype) values ('2026-01-11', '现金', '销售退货退款', 'SK260111901', -30, 0, "
            "'销售退货');"
            "update AccountSet set BalanceSum = BalanceSum - 30 where Id = '现金';"
            "insert into GoodsInT (BillNo, Dates, Supplier, RefundType, BillInno, FundBillNo, "
            "AccountNo, TotalSum) values "
            "('JT260113001', '2026-01-13', 'S1', 1, 'JH260103001', 'FK260113901', '', 20);"
            "insert into GoodsPay (FundBillNo, Dates, Supplier, PayType, PaySum, AccountNo) values "
            "('FK260113901', '2026-01-13', 'S1', '退货冲应付', 20, '');"
            "insert into DetailPay (FundBillNo, BillNo, ThisPay, Settle) values "
            "('FK260113901', 'JH260103001', 20, 0);"));
        recordOpenedBills(opened, {"JH", "JT", "XS", "XT", "SK", "FK", "FY", "QS", "QZ"});
    }
    void TearDown() override {
        bill::clearViewers();
        StockFixture::TearDown();
    }

    // A receipt or payment saved through the money bill: the bills it settles and how much of
    // each, or for an advance its amount.
    static void moneyBill(const money::FundSide& side, const QString& partner, const QDate& date,
                          int kind, const QString& account, const QMap<QString, double>& settles,
                          double amount = 0) {
        money::FundBill b(side);
        ASSERT_TRUE(isDone(b.newBill()));
        b.setPartner(partner);
        b.setKind(kind);
        b.header.date = date;
        if (!settles.isEmpty()) {
            ASSERT_TRUE(isDone(b.chooseBills()));
            data::DataSet& open = b.openBills();
            for (auto it = settles.begin(); it != settles.end(); ++it) {
                const int row = open.findRow(QStringLiteral("BillNo"), {it.key()});
                ASSERT_GE(row, 0) << it.key().toStdString();
                open.moveTo(row);
                open.setValue(QStringLiteral("IsSettle"), true);
                open.post();
            }
            b.takeChosenBills();
            amount = 0;
            for (auto it = settles.begin(); it != settles.end(); ++it) {
                ASSERT_TRUE(b.lines().locate(QStringLiteral("BillNo"), {it.key()}));
                b.lines().setValue(QStringLiteral("ThisPay"), it.value());
                b.lines().post();
                amount += it.value();
            }
        }
        b.header.amount = amount;
        b.header.account = account;
        const bill::Outcome saved = b.save();
        ASSERT_TRUE(isDone(saved)) << refusal(saved).toStdString();
    }

    static double money2(const QVariant& v) { return R(v.toDouble(), 2); }

    QStringList opened;
};
