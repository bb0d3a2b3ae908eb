/*
 * Gives the stock tests a fresh account set for each test. SetUp opens a new program directory's
 * account set, installs the in-price revaluer, sets the login's dates and decimals with negative
 * stock off, and seeds goods, partners, storages and accounts. TearDown closes both data modules,
 * so a test can call TearDown then SetUp to start again on empty books. Static helpers run SQL on
 * the data module's connection and return scalars, numbers, row counts or one goods/storage stock
 * row.
 */
#pragma once

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageService.h"
#include "stock/OpeningStock.h"
#include "support/BillOutcome.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <memory>

// Exposes the same connection as the fixture's conn to code that cannot reach its protected
// members.
struct StockFixtureAccess {
    static db::Connection& conn() { return DMData().Conn(); }
};

// An account set made from the real templates with a few goods, partners, storages and two
// accounts; business date 2026-01-05, books started 2026-01-01, two decimals everywhere.
class StockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::make_unique<ProgramDir>();
        m_dir->openAccountSet(QStringLiteral("测试"));
        SetInPriceRevaluer(stock::revalueAtInPrice);
        LoginContext& ctx = Login();
        ctx.SysDate = QDate(2026, 1, 5);
        ctx.StartDate = QDate(2026, 1, 1);
        ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
        // Tests that need negative stock switch IfExcess on themselves after SetUp.
        ctx.IfExcess = false;
        ctx.IfTaxPrice = false;
        ctx.TaxRate = 0;
        // The cash and bank accounts get equal balances in AccountSet and FirstAccount, so money
        // starts out agreeing with its opening figures.
        conn().execScript(QStringLiteral(
            "insert into Goods (Id, Name, Unit, InPrice, SinglePrice, LastInPrice) values "
            "('G1', '螺丝', '个', 3, 5, 2.5), ('G2', '螺母', '个', 1.2, 2, 0),"
            "('G3', '垫片', '片', 0.5, 1, 0.4);"
            "insert into Supplier (Id, Name) values ('S1', '华东五金'), ('S2', '南方机电');"
            "insert into Client (Id, Name, Addr) values ('C1', '利民商店', '北京路1号');"
            "insert into Storage (Id, Name) values ('K1', '一号库'), ('K2', '二号库');"
            "insert into AccountSet (Id, BalanceSum, FirstSum) values ('现金', 1000, 1000),"
            "('工行', 5000, 5000);"
            "insert into FirstAccount (Id, BalanceSum) values ('现金', 1000), ('工行', 5000);"));
    }

    // Closing both modules lets a later SetUp in the same test open a new account set.
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }

    static db::Connection& conn() { return DMData().Conn(); }
    static QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return conn().scalar(sql, values);
    }
    static double number(const QString& sql, const QVariantList& values = {}) {
        return scalar(sql, values).toDouble();
    }
    static int count(const QString& table) {
        // The table name is appended to the SQL text rather than bound as a value.
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    struct Stock {
        bool found = false;
        double quantity = 0, costPrice = 0, costSum = 0;
    };
    static Stock stock(const QString& goods, const QString& storage) {
        QSqlQuery q = conn().exec(QStringLiteral("select Quantity, CostPrice, CostSum from "
                                                 "GoodsStock where GoodsId = ? and StorageNo = ?"),
                                  {goods, storage});
        // With no row for the pair, returns found=false and zeros.
        if (!q.next())
            return {};
        return {true, q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    }
    // A stock the ledger does not hold: its opening, as the books keep stock = opening + ledger.
    static void setStock(const QString& goods, const QString& storage, double quantity,
                         double costPrice, double costSum) {
        // The current and First columns get the same values, so with no ledger rows the stock
        // still equals opening plus ledger.
        conn().exec(QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity, "
                                   "CostPrice, CostSum, FirstQty, FirstPrice, FirstSum) values "
                                   "(?, ?, ?, ?, ?, ?, ?, ?)"),
                    {goods, storage, quantity, costPrice, costSum, quantity, costPrice, costSum});
    }

    ui::ScriptedMessages m_messages;

private:
    // Replaced on each SetUp, which drops the directory from the previous run.
    std::unique_ptr<ProgramDir> m_dir;
};
