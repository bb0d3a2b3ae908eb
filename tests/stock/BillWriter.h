#pragma once

// What the tests that run bill-saving processes on one set share: the set's few master rows, the
// login, one save through the bill logic and the check that the books are whole afterwards.
#include "BillHelpers.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QStringList>
#include <memory>
#include <random>
#include <string>

namespace writer {

inline const QString kCode = QStringLiteral("001");

inline QString businessFile(const QString& root) {
    return root + QStringLiteral("Data/") + kCode + QStringLiteral("/GoodsManage.mdb");
}

// Three goods in stock, a supplier, a client, a storage and a cash account.
inline void addBooks(const ProgramDir& dir) {
    dir.addAccountSet(kCode, QStringLiteral("测试"));
    auto biz = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
    biz->execScript(QStringLiteral(
        "insert into Goods (Id, Name, Unit, InPrice, SinglePrice) values "
        "('G1', '螺丝', '个', 3, 5), ('G2', '螺母', '个', 1.2, 2), ('G3', '垫片', '片', 0.5, "
        "1);"
        "insert into Supplier (Id, Name) values ('S1', '华东五金');"
        "insert into Client (Id, Name) values ('C1', '利民商店');"
        "insert into Storage (Id, Name) values ('K1', '一号库');"
        "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 1000, 1000);"
        "insert into FirstAccount (Id, BalanceSum) values ('现金', 1000);"
        "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum, FirstQty, "
        "FirstPrice, FirstSum) values ('G1', 'K1', 50, 2.5, 125, 50, 2.5, 125), "
        "('G2', 'K1', 40, 1, 40, 40, 1, 40), ('G3', 'K1', 30, 0.4, 12, 30, 0.4, 12);"));
}

// The login context of a program working in the folder root (its own program folder, or the
// share of another PC's).
inline void useSet(const QString& root) {
    LoginContext& ctx = Login();
    ctx = LoginContext();
    ctx.ExeDir = ctx.ServerPath = root;
    ctx.AcctCode = kCode;
    ctx.AcctName = QStringLiteral("测试");
    ctx.DataPath = root + QStringLiteral("Data/") + kCode;
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2026, 1, 1);
    ctx.SysDate = QDate(2026, 1, 5);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    ctx.IfExcess = true;  // sales may take stock below zero
}

// The one place that saves a bill through the bill logic (adapt it when that API changes):
// a purchase or a sale of one to four lines, now and then paid at once in cash. number gets the
// bill's number.
inline bill::Outcome saveOneBill(std::mt19937& rng, int serial, QString* number = nullptr) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Login().SysDate = QDate(2026, 1, 5).addDays(serial / 300);  // day sequences stay short
    const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    const double pay = pick(3) == 0 ? 1 + pick(20) : 0;
    auto payIn = [&](stock::TradeHeader& h) {
        h.pay = pay;
        if (pay > 0)
            h.account = QStringLiteral("现金");
    };
    std::unique_ptr<stock::TradeBill> bill;
    if (pick(2)) {
        auto p = std::make_unique<stock::PurchaseBill>();
        startPurchase(*p);
        payIn(p->header);
        bill = std::move(p);
    } else {
        auto s = std::make_unique<stock::SalesBill>();
        startSale(*s);
        payIn(s->header);
        bill = std::move(s);
    }
    const int lines = 1 + pick(4);
    for (int i = 0; i < lines; ++i)
        addLine(*bill, goods[pick(3)], 1 + pick(9), 0.5 + pick(200) / 20.0);
    const bill::Outcome saved = bill->save();
    if (number)
        *number = bill->CurrentBillNo();
    return saved;
}

// Whatever the processes left behind, the books agree: an intact file, every bill with its lines,
// stock = opening + ledger, account balances = opening + journal.
inline void expectWholeBooks(const QString& root, const std::string& when) {
    {
        // Opened first on its own: the first reader rolls back a save that was cut off.
        db::Connection c(businessFile(root));
        ASSERT_TRUE(c.open()) << when;
        EXPECT_EQ(c.scalar(QStringLiteral("pragma integrity_check")).toString(),
                  QStringLiteral("ok"))
            << when;
    }
    useSet(root);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath)) << when;
    const db::Connection& conn = DMData().Conn();
    for (const auto& [master, detail] :
         {std::pair{QStringLiteral("GoodsIn"), QStringLiteral("DetailGsIn")},
          std::pair{QStringLiteral("GoodsOut"), QStringLiteral("DetailGsO")}}) {
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from %1 m where not exists (select "
                                             "1 from %2 d where d.BillNo = m.BillNo)")
                                  .arg(master, detail))
                      .toInt(),
                  0)
            << when << " bills without lines in " << master.toStdString();
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from %2 d where not exists (select "
                                             "1 from %1 m where d.BillNo = m.BillNo)")
                                  .arg(master, detail))
                      .toInt(),
                  0)
            << when << " lines without a bill in " << detail.toStdString();
    }
    expectBooksBalance(when);
    DMData().Close();
}

}  // namespace writer
