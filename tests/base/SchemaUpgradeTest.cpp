// Account sets made by an older version open with what the template has since gained: the
// missing tables, views, indexes, triggers and columns, and the trigger-kept totals rebuilt from
// their sources as bill-by-bill saving would have left them.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/SchemaUpgrade.h"
#include "support/ProgramDir.h"
#include "support/RowsText.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

using Rows = QStringList;

// The derived tables and what the goods search index finds.
Rows derivedRows(const db::Connection& c) {
    Rows all;
    all << statementRowList(c, QStringLiteral("select 'G', * from GsInOutMonth order by 2, 3, 4"));
    all << statementRowList(c,
                            QStringLiteral("select 'Q', * from GsInOutQuarter order by 2, 3, 4"));
    all << statementRowList(c, QStringLiteral("select 'D', * from DebtMonth order by 2, 3, 4"));
    all << statementRowList(c, QStringLiteral("select 'T', * from DebtTotal order by 2, 3"));
    all << statementRowList(c, QStringLiteral("select 'F', * from FundGetPayMonth order by 2, 3"));
    all << statementRowList(
        c, QStringLiteral("select 'S', Id from GoodsFts where GoodsFts match '钢笔' "
                          "order by Id"));
    return all;
}

Rows schemaOf(const db::Connection& c) {
    return statementRowList(
        c, QStringLiteral("select m.type, m.name, p.name, p.type, p.dflt_value, p.pk from "
                          "sqlite_master m left join pragma_table_info(m.name) p "
                          "where m.type <> 'table' or m.sql not like 'create virtual%' "
                          "order by 1, 2, 3"));
}

// Bills saved one by one, in two parts; lines are written before and after their bills.
void addBills(const db::Connection& c, int part) {
    const QString s = part == 1 ? QStringLiteral(
                                      "insert into Goods (Id, Name) values ('A01', '红色钢笔');"
                                      "insert into Goods (Id, Name) values ('A02', '钢笔芯');"
                                      "insert into Goods (Id, Name) values ('B01', '笔记本');"
                                      "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                      "StorageNo, InQty, InCostSum) values ('2026-11-02', 'JH1', "
                                      "'进货入仓', 'A01', 'K1', 2, 5);"
                                      "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                      "StorageNo, OutQty, OutCostSum) values ('2026-11-03', 'XS1', "
                                      "'销售出仓', 'A01', 'K1', 1, 2.5);"
                                      "insert into DetailGsO (BillNo, Sums) values ('XS1', 12.5);"
                                      "insert into GoodsOut (BillNo, Dates, Client, DecSum) "
                                      "values ('XS1', '2026-11-03', 'C1', 1.5);"
                                      "insert into DetailGsO (BillNo, Sums) values ('XS1', 3.25);"
                                      "insert into GoodsOut (BillNo, Dates, Client) values "
                                      "('XS2', '2026-12-01', 'c1');"
                                      "insert into DetailGsO (BillNo, Sums) values ('XS2', 8);"
                                      "insert into GoodsOut (BillNo, Dates, Client) values "
                                      "('XS3', '2026-12-02', null);"
                                      "insert into DetailGsO (BillNo, Sums) values ('XS3', 99);"
                                      "insert into GoodsOutT (BillNo, Dates, Client, TotalSum) "
                                      "values ('XT1', '2026-11-20', 'C1', 4.25);"
                                      "insert into GoodsGet (FundBillNo, Dates, Client, PayType, "
                                      "PaySum) values ('SK1', '2026-11-21', 'C1', '收款', 6);"
                                      "insert into GoodsGet (FundBillNo, Dates, Client, PayType, "
                                      "PaySum) values ('SK2', '2026-11-22', 'C1', '预收转应收', "
                                      "50);"
                                      "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty, "
                                      "InCostSum) values ('2026-11-02', 'A01', '01', 10, 25);"
                                      "insert into GsInOutDlt (Dates, GoodsId, StorageNo, OutQty, "
                                      "OutCostSum) values ('2026-11-03', 'A01', '01', 2, 5);"
                                      "insert into FundGetPayDlt (Dates, AccountNo, GetSum) "
                                      "values ('2026-11-21', '现金', 6);")
                                : QStringLiteral(
                                      "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) "
                                      "values ('JH1', '2026-12-05', 'V1', 0.5);"
                                      "insert into DetailGsIn (BillNo, Sums) values ('JH1', 40);"
                                      "insert into GoodsInT (BillNo, Dates, Supplier, TotalSum) "
                                      "values ('JT1', '2026-12-06', 'V1', 2);"
                                      "insert into GoodsPay (FundBillNo, Dates, Supplier, "
                                      "PayType, PaySum) values ('FK1', '2026-12-07', 'V1', "
                                      "'付款', 20);"
                                      "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty, "
                                      "InCostSum) values ('2026-12-05', 'A01', '01', 16, 40);"
                                      "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty, "
                                      "InCostSum) values ('2026-12-05', 'A02', '02', 1, 0.75);"
                                      "insert into FundGetPayDlt (Dates, AccountNo, PaySum) "
                                      "values ('2026-12-07', '现金', 20);"
                                      "update Goods set Name = '蓝色钢笔' where Id = 'B01';");
    c.execScript(s);
}

// Drops from a set what the template gained since an older version: the tables kept by
// triggers (or only their triggers), the goods index, a few later tables, views, an index and a
// column.
void makeOlder(const db::Connection& c, bool keepDerivedTables) {
    QStringList drops;
    QSqlQuery q = c.exec(QStringLiteral(
        "select name from sqlite_master where type = 'trigger' and (sql like '%DebtMonth%' or sql "
        "like '%GsInOutMonth%' or sql like '%GsInOutQuarter%' or sql like '%FundGetPayMonth%' or "
        "sql like '%GoodsFts%')"));
    while (q.next())
        drops << QStringLiteral("drop trigger \"%1\";").arg(q.value(0).toString());
    if (!keepDerivedTables)
        drops << QStringLiteral(
            "drop table DebtMonth; drop table DebtTotal; drop table GsInOutMonth; drop table "
            "GsInOutQuarter; drop "
            "table FundGetPayMonth; drop table GoodsFts;");
    drops << QStringLiteral(
        "drop table MonSale; drop table DltAccount; drop view QueryGetAcct; drop view "
        "QueryPayAcct; drop index GoodsGet_Client; drop index GsInOutDlt_Goods; drop index "
        "GoodsOutT_Sale; drop index DetailGsO_Bill; create index DetailGsO_Bill on DetailGsO "
        "(BillNo); drop view "
        "QueryInOutDlt; alter table GsInOutDlt drop column Seq; create view QueryInOutDlt as "
        "select l.Id, l.Dates, l.BillNo, l.OpType, l.GoodsId, l.StorageNo, l.InQty from "
        "GsInOutDlt l; insert into SalaTable (Dates) values "
        "('2026-11-30'); alter table SalaTable drop column Confirms;");
    c.execScript(drops.join(u'\n'));
}

class SchemaUpgradeTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("旧帐套"));
        dir.addAccountSet(QStringLiteral("002"), QStringLiteral("新帐套"));
        Login().ExeDir = dir.path();
    }
    QString business(const char* code) const {
        return dir.file(QStringLiteral("Data/%1/GoodsManage.mdb").arg(QString::fromLatin1(code)));
    }
    QStringList backups(const char* code) const {
        return QDir(dir.file(QStringLiteral("Data/") + QString::fromLatin1(code)))
            .entryList({QStringLiteral("GoodsManage_升级前_*.mdb")});
    }
    ProgramDir dir;
};

}  // namespace

// A set older than its triggers (tables dropped, or only their triggers while bills went on
// being saved) opens with the template's schema and the totals of a set built bill by bill.
TEST_P(SchemaUpgradeTest, OpeningAnOlderSetAddsWhatItLacksAndRebuildsTheTotals) {
    const bool keepTables = GetParam();
    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    addBills(*fresh, 1);
    addBills(*fresh, 2);
    const Rows expected = derivedRows(*fresh);
    ASSERT_GE(expected.size(), 8);
    {
        auto old = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        addBills(*old, 1);
        if (keepTables) {
            makeOlder(*old, true);
            addBills(*old, 2);  // the totals fall behind without their triggers
        } else {
            addBills(*old, 2);
            makeOlder(*old, false);
        }
        ASSERT_FALSE(old->hasTable(QStringLiteral("MonSale")));
    }
    db::Connection opened;
    QString error;
    ASSERT_TRUE(OpenSystemDatabase(opened, business("001"), &error)) << error.toStdString();
    EXPECT_EQ(derivedRows(opened), expected);
    auto tpl = dir.open(QStringLiteral("GoodsManage.mdb"));
    EXPECT_EQ(schemaOf(opened), schemaOf(*tpl));
    EXPECT_NO_THROW(opened.exec(
        QStringLiteral("insert into GoodsFts (GoodsFts, rank) values ('integrity-check', 1)")));
    // The set's own rows stay; the added column takes its default.
    EXPECT_EQ(statementRowList(opened, QStringLiteral("select Dates, Confirms from SalaTable")),
              Rows{QStringLiteral("2026-11-30|0")});
    EXPECT_EQ(opened.scalar(QStringLiteral("select count(*) from GoodsOut")).toInt(), 3);
    // The ledger's rows keep the order they were saved in within their date.
    EXPECT_GE(opened.scalar(QStringLiteral("select count(*) from GsInOutDlt")).toInt(), 2);
    EXPECT_EQ(opened
                  .scalar(QStringLiteral(
                      "select count(*) from GsInOutDlt where Seq is null or Seq <> Id"))
                  .toInt(),
              0);
    // The triggers work on: a new bill counts once.
    opened.exec(
        QStringLiteral("insert into FundGetPayDlt (Dates, AccountNo, GetSum) values "
                       "('2026-12-08', '现金', 1)"));
    fresh->exec(
        QStringLiteral("insert into FundGetPayDlt (Dates, AccountNo, GetSum) values "
                       "('2026-12-08', '现金', 1)"));
    EXPECT_EQ(derivedRows(opened), derivedRows(*fresh));

    // The copy made first holds the set as it was.
    const QStringList copies = backups("001");
    ASSERT_EQ(copies.size(), 1);
    auto before = dir.open(QStringLiteral("Data/001/") + copies.first());
    EXPECT_FALSE(before->hasTable(QStringLiteral("MonSale")));
    EXPECT_EQ(before->scalar(QStringLiteral("select count(*) from GoodsOut")).toInt(), 3);
    opened.close();

    // Opening again changes nothing and copies nothing; an up-to-date set is never copied.
    ASSERT_TRUE(OpenSystemDatabase(opened, business("001"), &error)) << error.toStdString();
    EXPECT_EQ(backups("001").size(), 1);
    EXPECT_EQ(derivedRows(opened), derivedRows(*fresh));
    db::Connection other;
    ASSERT_TRUE(OpenSystemDatabase(other, business("002")));
    EXPECT_TRUE(backups("002").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TablesOrTriggers, SchemaUpgradeTest, ::testing::Bool());

// A set whose month and quarter totals are keyed goods item first (as older versions made them)
// gets the template's key, month first, and the totals rebuilt from the ledger; the rest of the
// set stays as it is.
TEST_F(SchemaUpgradeTest, TotalsKeyedOtherwiseAreMadeAgainWithTheTemplatesKey) {
    auto fresh = dir.open(QStringLiteral("Data/002/GoodsManage.mdb"));
    addBills(*fresh, 1);
    addBills(*fresh, 2);
    const Rows expected = derivedRows(*fresh);
    {
        auto old = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        addBills(*old, 1);
        addBills(*old, 2);
        QStringList script;
        for (const char* t : {"GsInOutMonth", "GsInOutQuarter"}) {
            const QString table = QString::fromLatin1(t);
            const QString period =
                table == u"GsInOutMonth" ? QStringLiteral("Months") : QStringLiteral("Quarters");
            script << QStringLiteral(
                          "create table Kept as select * from %1; drop table %1; "
                          "create table %1 (GoodsId text(15) collate nocase not null, StorageNo "
                          "text(6) collate nocase not null, %2 text not null, InQty real not null "
                          "default 0, InCostSum real not null default 0, OutQty real not null "
                          "default 0, OutCostSum real not null default 0, primary key (GoodsId, "
                          "StorageNo, %2)) without rowid; "
                          "insert into %1 select * from Kept; drop table Kept; "
                          "update %1 set InQty = InQty + 1;")
                          .arg(table, period);
        }
        old->execScript(script.join(u' '));
    }
    db::Connection opened;
    QString error;
    ASSERT_TRUE(OpenSystemDatabase(opened, business("001"), &error)) << error.toStdString();
    EXPECT_EQ(derivedRows(opened), expected);
    EXPECT_EQ(schemaOf(opened), schemaOf(*dir.open(QStringLiteral("GoodsManage.mdb"))));
    EXPECT_EQ(opened.scalar(QStringLiteral("select count(*) from GoodsOut")).toInt(), 3);
    EXPECT_EQ(backups("001").size(), 1);
    // The triggers keep the new tables.
    const QString move = QStringLiteral(
        "insert into GsInOutDlt (Dates, GoodsId, StorageNo, OutQty, OutCostSum) values "
        "('2026-12-09', 'a01', '01', 1, 2.5)");
    opened.exec(move);
    fresh->exec(move);
    EXPECT_EQ(derivedRows(opened), derivedRows(*fresh));
    opened.close();
    ASSERT_TRUE(OpenSystemDatabase(opened, business("001"), &error)) << error.toStdString();
    EXPECT_EQ(backups("001").size(), 1);
}

// An index the opening adds to a set that keeps statistics gets its own, so that the planner
// weighs it as it weighs the others; a set without statistics is given none.
TEST_F(SchemaUpgradeTest, AnIndexAddedWhereStatisticsAreKeptIsAnalysed) {
    for (const char* code : {"001", "002"}) {
        auto old =
            dir.open(QStringLiteral("Data/%1/GoodsManage.mdb").arg(QString::fromLatin1(code)));
        addBills(*old, 1);
        old->execScript(QStringLiteral("drop index GoodsOut_Due;"));
        if (qstrcmp(code, "001") == 0)
            old->execScript(QStringLiteral("analyze;"));
    }
    const QString stats =
        QStringLiteral("select count(*) from sqlite_stat1 where idx = 'GoodsOut_Due'");
    db::Connection opened;
    QString error;
    ASSERT_TRUE(OpenSystemDatabase(opened, business("001"), &error)) << error.toStdString();
    EXPECT_EQ(opened.scalar(stats).toInt(), 1);
    opened.close();
    ASSERT_TRUE(OpenSystemDatabase(opened, business("002"), &error)) << error.toStdString();
    const auto count = [&](const char* name) {
        return opened
            .scalar(QStringLiteral("select count(*) from sqlite_master where name = ?"),
                    {QString::fromLatin1(name)})
            .toInt();
    };
    EXPECT_EQ(count("GoodsOut_Due"), 1);
    EXPECT_EQ(count("sqlite_stat1"), 0);
}

// A column SQLite cannot add refuses the set with the table and column named, and nothing of the
// set is changed; a file that is not a set is not made one.
TEST_F(SchemaUpgradeTest, WhatCannotBeAddedRefusesAndChangesNothing) {
    {
        auto old = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        old->execScript(QStringLiteral(
            "drop table MonSale; drop table SalaTable; create table SalaTable (Dates text);"));
    }
    db::Connection opened;
    QString error;
    bool unusable = false;
    EXPECT_FALSE(OpenSystemDatabase(opened, business("001"), &error, &unusable));
    EXPECT_TRUE(unusable);
    EXPECT_TRUE(error.contains(QStringLiteral("数据表 SalaTable 缺少列 ID")))
        << error.toStdString();
    EXPECT_FALSE(
        dir.open(QStringLiteral("Data/001/GoodsManage.mdb"))->hasTable(QStringLiteral("MonSale")));
    EXPECT_TRUE(backups("001").isEmpty());

    // Another database of the system in the place of the business one.
    const QString foreign = business("002");
    QFile::remove(foreign);
    ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("SysData.mdb")), foreign));
    const QString countSql = QStringLiteral("select count(*) from sqlite_master");
    const int objects = dir.open(QStringLiteral("SysData.mdb"))->scalar(countSql).toInt();
    EXPECT_FALSE(OpenSystemDatabase(opened, foreign, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("缺少数据表"))) << error.toStdString();
    EXPECT_EQ(dir.open(QStringLiteral("Data/002/GoodsManage.mdb"))->scalar(countSql).toInt(),
              objects);
}

// Column definitions are read as the template writes them, constraints and nesting included.
TEST(ColumnDefinitions, SplitsAtTheTopLevelOnly) {
    EXPECT_EQ(db::columnDefinitions(QStringLiteral(
                  "create table T (\n  Id integer primary key autoincrement,\n  \"A, b\" "
                  "text(10) collate nocase,\n  P real default (1.5),\n  Q text default 'x,)',\n"
                  "  primary key (Id, P),\n  unique (Q)\n) without rowid")),
              (QStringList{QStringLiteral("Id integer primary key autoincrement"),
                           QStringLiteral("\"A, b\" text(10) collate nocase"),
                           QStringLiteral("P real default (1.5)"),
                           QStringLiteral("Q text default 'x,)'")}));
}
