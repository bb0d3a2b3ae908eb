/*
 * Checks the pick list and its structure TKZRctStr. This covers how structures are written, read
 * and stored, how find rows become bound conditions, how a stored statement is limited when it
 * runs, where the window position is kept, and how an edit box or a grid column takes the chosen
 * row. PickListTest creates account set "001", inserts three clients and points the lookup sources
 * and program directory at that set. It installs scripted dialogs and messages, so each pick list
 * opens into the callback queued with dialogs.onNext. TearDown undoes each of these settings for
 * the other tests.
 */
#include "components/controls/KZDBCtrls.h"
#include "components/controls/KZEdits.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZGridTools.h"
#include "components/data/KZRctStr.h"
#include "components/data/KZSelect.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredSelect.h"
#include "platform/text/IniFile.h"
#include "platform/text/KZUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTest>

namespace {
class PickListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        business = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        system = dir.open(QStringLiteral("Data/001/SysData.mdb"));
        const struct {
            const char *id, *name, *sort, *py;
        } clients[] = {{"C01", "北京商贸", "批发", "BJSM"},
                       {"C02", "上海百货", "零售", "SHBH"},
                       {"C03", "北海渔具", "零售", "BHYJ"}};
        for (const auto& c : clients)
            business->execute(QStringLiteral("insert into Client (Id, Name, SortName, py) values "
                                             "(?, ?, ?, ?)"),
                              {QString::fromUtf8(c.id), QString::fromUtf8(c.name),
                               QString::fromUtf8(c.sort), QString::fromUtf8(c.py)});
        // The system connection is listed before the business one; the lambdas read the
        // connections when they are called.
        SetImeLookupSources({[this] { return system.get(); }, [this] { return business.get(); }});
        oldDir = AppDir();
        // With this trailing slash, AppPath names files inside the test directory.
        SetAppDir(dir.path() + u'/');
        ui::DialogRunner::setInstance(&dialogs);
        ui::MessageService::setInstance(&messages);
        RegisterPickList();
        SetInputMode(0);
    }
    void TearDown() override {
        // The other tests of this program see the components as they are without the list.
        SetSelectByInputTypeHook(nullptr);
        TKZCustomDBGrid::lookupHandler() = DefaultGridLookup;
        TKZDBEDIT::lookupHandler() = nullptr;
        ui::DialogRunner::setInstance(nullptr);
        ui::MessageService::setInstance(nullptr);
        SetImeLookupSources({});
        SetAppDir(oldDir);
    }
    // In the pick list: past the conditions, type, take the row.
    static void typeAndTake(QDialog* d, const QString& typed) {
        // An ASSERT failing here leaves only this helper, not the test.
        auto* frm = qobject_cast<TFrmSelect*>(d);
        ASSERT_NE(frm, nullptr);
        // A list that opens on the condition page is moved to the find page by F12.
        if (frm->Notebook->currentWidget() == frm->PageCondition)
            QTest::keyClick(frm->dbgCondition, Qt::Key_F12);
        ASSERT_EQ(frm->Notebook->currentWidget(), frm->PageFind);
        frm->EdtFind->setText(typed);
        QTest::keyClick(frm->EdtFind, Qt::Key_Return);
    }

    ProgramDir dir;
    std::unique_ptr<db::Connection> business;
    std::unique_ptr<db::Connection> system;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedMessages messages;
    QString oldDir;
};
}  // namespace

TEST(KZRctStr, SectionNamesFindExchangeAndStorageForm) {
    TMstSection alias;
    alias.FieldName = QStringLiteral("Goods.Name as GoodsName");
    // Without storage form the name is the alias after "as"; with it, the part before "as",
    // trailing space kept.
    EXPECT_EQ(alias.MstSectionName(false), QStringLiteral("GoodsName"));
    EXPECT_EQ(alias.MstSectionName(true), QStringLiteral("Goods.Name "));
    TMstSection keyed;
    keyed.FieldName = QStringLiteral("GoodsId");
    keyed.LookUp = QStringLiteral("Goods[Id]");
    // With LookUp "Goods[Id]", the storage name is the bracketed key and the table is the part
    // before the bracket.
    EXPECT_EQ(keyed.MstSectionName(true), QStringLiteral("Id"));
    EXPECT_EQ(keyed.LookupTableName(), QStringLiteral("Goods"));

    TKZRctStr s;
    s.MstSections = {alias, keyed, keyed};
    // Matching ignores case, and of the two equal entries the first, index 1, is found; -1 means
    // none.
    EXPECT_EQ(FindMstSection(s.MstSections, QStringLiteral("goodsid")), 1);
    EXPECT_EQ(FindMstSection(s.MstSections, QStringLiteral("none")), -1);
    // An index of -1 leaves the list as it is, while 0 and 2 swap.
    ExchangeSections(s.MstSections, -1, 0);
    EXPECT_EQ(s.MstSections[0].FieldName, alias.FieldName);
    ExchangeSections(s.MstSections, 0, 2);
    EXPECT_EQ(s.MstSections[2].FieldName, alias.FieldName);

    s.MstSections[0].CanNull = false;
    s.MstSections[0].displaySize = 120;
    s.FindSections = {TFindsection{QStringLiteral("Name"), QStringLiteral("名称"),
                                   QStringLiteral("Goods"), QStringLiteral("包含于"),
                                   QStringLiteral("and"), QString(), QStringLiteral("Varchar"),
                                   QStringLiteral("BPYWB")}};
    s.MstSQL = QStringLiteral("select Id from Goods");
    TKZRctStr back;
    ASSERT_TRUE(back.ReadData(s.WriteData()));
    // Writing what was read gives the same data, so CanNull, the display size and the input type
    // all come back.
    EXPECT_EQ(back.WriteData(), s.WriteData());
    EXPECT_FALSE(back.MstSections[0].CanNull);
    EXPECT_EQ(back.FindSections[0].InPutType, QStringLiteral("BPYWB"));
    EXPECT_FALSE(back.ReadData("not a structure"));
    // A failed ReadData also leaves MstSQL empty.
    EXPECT_TRUE(back.MstSQL.isEmpty());
}

TEST(KZRctStr, ConditionsBindTheirValues) {
    struct Case {
        const char *type, *value, *op, *sql;
        QVariant bound;
    };
    // The value is only ever bound, never put in the SQL. Starts-with trims " 01 " to "01%", and
    // ends-with binds "%01". Contains escapes a % in the value with a backslash, so "5%" becomes
    // "%5\%%". 是/否 bind 1/0, a Float is bound as its text, and an operator that is not handled
    // gives empty SQL and no value.
    const Case cases[] = {
        {"Varchar", " 01 ", "前几位字符为", "c.f like ? escape '\\'", QStringLiteral("01%")},
        {"Varchar", "01", "后几位字符为", "c.f like (? || '') escape '\\'", QStringLiteral("%01")},
        {"Varchar", "5%", "包含于", "c.f like (? || '') escape '\\'", QStringLiteral("%5\\%%")},
        {"Boolean", "是", "等于", "c.f = ?", 1},
        {"Boolean", "否", "等于", "c.f = ?", 0},
        {"Float", "3", "大于等于", "c.f >= ?", QStringLiteral("3")},
        {"Varchar", "x' or '1'='1", "不等于", "c.f <> ?", QStringLiteral("x' or '1'='1")},
        {"Varchar", "1", "约等于", "", QVariant()},
    };
    for (const Case& c : cases) {
        const db::Condition cond =
            ConditionText(QStringLiteral("c.f"), QString::fromUtf8(c.type),
                          QString::fromUtf8(c.value), QString::fromUtf8(c.op));
        EXPECT_EQ(cond.sql(), QString::fromUtf8(c.sql)) << c.op;
        EXPECT_EQ(cond.values().value(0), c.bound) << c.op;
    }
    // A field name that is not a plain column reference gives an empty condition.
    EXPECT_TRUE(ConditionText(QStringLiteral("f; drop table x"), QStringLiteral("Varchar"),
                              QStringLiteral("1"), QStringLiteral("等于"))
                    .isEmpty());

    QList<TFindsection> rows(3);
    rows[0] = {QStringLiteral("Name"),    {}, QStringLiteral("Client"),
               QStringLiteral("包含于"),  {}, QString(),
               QStringLiteral("Varchar"), {}};
    EXPECT_TRUE(BuildCondition(rows).isEmpty());  // no values: no condition
    rows[1] = rows[0];
    rows[1].FieldValue = QStringLiteral("北");
    rows[2] = rows[0];
    rows[2].FieldName = QStringLiteral("SortName");
    rows[2].OperateChar = QStringLiteral("等于");
    rows[2].FieldValue = QStringLiteral("零售");
    // Only rows 1 and 2 have values: each becomes a parenthesised condition, joined with "and",
    // with two bound values.
    const db::Condition all = BuildCondition(rows);
    EXPECT_EQ(all.sql(),
              QStringLiteral("(Client.Name like (? || '') escape '\\') and (Client.SortName = ?)"));
    EXPECT_EQ(all.values().size(), 2);
}

TEST_F(PickListTest, StructuresLoadStoreAndQuery) {
    TKZRctStr s;
    // The structure name matches regardless of case, as "bclient" and "BClient" find the same row.
    ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
    EXPECT_EQ(s.MstTableName, QStringLiteral("Client"));
    EXPECT_EQ(s.FindSections.size(), 2);
    data::DataSet ds;
    s.OpenMstQuery(*business,
                   db::Condition::startsWith(QStringLiteral("Name"), QStringLiteral("北")), ds);
    // Two clients start with 北.
    EXPECT_EQ(ds.recordCount(), 2);
    // ApplySections returns empty on success, setting captions from the sections and hiding the py
    // field.
    EXPECT_TRUE(ApplySections(s.MstSections, ds).isEmpty());
    EXPECT_EQ(ds.findField(QStringLiteral("Name"))->caption, QStringLiteral("客户名称"));
    EXPECT_FALSE(ds.findField(QStringLiteral("py"))->visible);
    // With a last argument of 1, the query returns one record.
    s.OpenMstQuery(*business, {}, ds, 1);
    EXPECT_EQ(ds.recordCount(), 1);

    s.ConditionRemark = QStringLiteral("改过");
    EXPECT_TRUE(s.SaveRctStr(*system, QStringLiteral("BClient")));
    TKZRctStr again;
    ASSERT_TRUE(again.LoadRctStr(*system, QStringLiteral("BClient")));
    EXPECT_EQ(again.ConditionRemark, QStringLiteral("改过"));
    // Saving needs an existing row. A failed load also empties MstSQL, after which the query
    // returns no records.
    EXPECT_FALSE(s.SaveRctStr(*system, QStringLiteral("NoSuch")));  // only over a stored row
    EXPECT_FALSE(again.LoadRctStr(*system, QStringLiteral("NoSuch")));
    EXPECT_TRUE(again.MstSQL.isEmpty());
    again.OpenMstQuery(*business, {}, ds);
    EXPECT_EQ(ds.recordCount(), 0);
}

TEST_F(PickListTest, StoredStatementRunsOnlyAsOneReadOnlySelect) {
    // A set's files can be changed by anyone who can write the share: a crafted structure row
    // must not make the program copy the books away, bring another file in or change a row.
    const QString copy = dir.file(QStringLiteral("copy.db"));
    const QString other = dir.file(QStringLiteral("Data/001/SysData.mdb"));
    const QString crafted[] = {
        QStringLiteral("select * from Client; vacuum into '%1'").arg(copy),
        QStringLiteral("vacuum into '%1'").arg(copy),
        QStringLiteral("attach database '%1' as x").arg(other),
        QStringLiteral("delete from Client"),
        QStringLiteral("insert into Client (Id, Name) values ('C09', 'x') returning Id, Name"),
        QStringLiteral("update Client set Name = 'x' returning Id, Name"),
        QStringLiteral("pragma table_info(Client)"),
        QStringLiteral("select * from Client where load_extension('x') is null"),
        QStringLiteral("select * from Client; delete from Client"),
    };
    // Each statement is saved and loaded back, so the check applies to what comes from the stored
    // row.
    for (const QString& sql : crafted) {
        TKZRctStr s;
        ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
        s.MstSQL = sql;
        ASSERT_TRUE(s.SaveRctStr(*system, QStringLiteral("bclient")));
        TKZRctStr stored;
        ASSERT_TRUE(stored.LoadRctStr(*system, QStringLiteral("bclient")));
        data::DataSet ds;
        // The query must throw DbError with the refusal message; reaching ADD_FAILURE means the
        // statement ran.
        try {
            stored.OpenMstQuery(*business, {}, ds);
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("只能是一条只读的查询语句")))
                << e.message().toStdString();
        }
        // Cleared so that lastText shows only what OpenStructure reports.
        messages.clear();
        data::DataSet edited;
        // OpenStructure fails too, but reports the refusal through the message service instead of
        // throwing.
        EXPECT_FALSE(
            stored.OpenStructure(*system, *business, QStringLiteral("bclient"), edited, false))
            << sql.toStdString();
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("只能是一条只读的查询语句")))
            << sql.toStdString();
        // After each statement: no copy file, all three clients unchanged and no database attached
        // as x.
        EXPECT_FALSE(QFileInfo::exists(copy)) << sql.toStdString();
        EXPECT_EQ(business->scalar(QStringLiteral("select count(*) from Client where Name <> 'x'"))
                      .toInt(),
                  3)
            << sql.toStdString();
        EXPECT_EQ(business
                      ->scalar(QStringLiteral(
                          "select count(*) from pragma_database_list where name = 'x'"))
                      .toInt(),
                  0)
            << sql.toStdString();
    }
    // A plain select, also one with a common table expression, still runs.
    for (const QString& sql :
         {QStringLiteral("select Id, Name from Client"),
          QStringLiteral("with c as (select * from Client) select Id, Name from c")}) {
        // These are not saved; they run from memory and both return the two 北 clients.
        TKZRctStr s;
        ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
        s.MstSQL = sql;
        data::DataSet ds;
        s.OpenMstQuery(*business,
                       db::Condition::startsWith(QStringLiteral("Name"), QStringLiteral("北")), ds);
        EXPECT_EQ(ds.recordCount(), 2) << sql.toStdString();
    }
}

// A stored statement may call the plain functions of values only: one that reaches the engine's
// internals (fts3_tokenizer hands out a code address) or makes large values out of nothing is
// refused; the ones a pick list needs still run.
TEST_F(PickListTest, StoredStatementCallsOnlyPlainFunctions) {
    // Refused: fts3_tokenizer, sqlite_version, zeroblob, randomblob, last_insert_rowid and
    // load_extension. Allowed: plain value functions, R and year, and aggregates with group by and
    // having.
    const struct {
        const char* sql;
        bool runs;
    } cases[] = {
        {"select Id, Name from Client where hex(fts3_tokenizer('simple')) <> ''", false},
        {"select Id, Name, sqlite_version() as v from Client", false},
        {"select Id, Name, zeroblob(10) as z from Client", false},
        {"select Id, Name, randomblob(10) as z from Client", false},
        {"select Id, Name, last_insert_rowid() as r from Client", false},
        {"select Id, Name from Client where load_extension('x') is null", false},
        {"select Id, upper(Name) as Name, substr(Name, 1, 2) as s, R(1.25, 1) as r, "
         "coalesce(Addr, '') as a, year('2026-01-05') as y from Client where Name like '北%'",
         true},
        {"select Id, Name, count(*) as n, sum(length(Name)) as l from Client group by Id, Name "
         "having Name like '北%'",
         true},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        TKZRctStr s;
        ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
        s.MstSQL = sql;
        data::DataSet ds;
        try {
            s.OpenMstQuery(*business, {}, ds);
            // Reaching here, a case must be expected to run and must return the two clients named
            // 北….
            EXPECT_TRUE(c.runs) << "ran: " << c.sql;
            EXPECT_EQ(ds.recordCount(), 2) << c.sql;
        } catch (const db::DbError& e) {
            EXPECT_FALSE(c.runs) << c.sql << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("只能是一条只读的查询语句")))
                << e.message().toStdString();
        }
    }
}

// A statement that would run for ever is stopped once it has run too long, with a message, and
// the connection goes on working. The clock moves a second at every look.
TEST_F(PickListTest, AStoredStatementThatRunsTooLongIsStopped) {
    qint64 ms = 0;
    // Each read of the clock advances it by one second.
    db::StoredRunLimit::setClock([&ms] { return ms += 1000; });
    TKZRctStr s;
    ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
    // The recursive expression has no end, so only the time limit can stop it.
    s.MstSQL = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n) "
        "select Id, Name from Client where (select count(*) from n) > 0");
    data::DataSet ds;
    try {
        s.OpenMstQuery(*business, {}, ds);
        ADD_FAILURE() << "ran to its end";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("选择列表的查询运行时间过长，已停止。"));
    }
    // At least twenty reads, twenty clock seconds, passed before the statement was stopped.
    EXPECT_GE(ms, 20000);
    // No limit is left on the connection: a long statement of the program's own runs on.
    const qint64 stoppedAt = ms;
    EXPECT_EQ(business
                  ->scalar(QStringLiteral("with recursive n(i) as (select 1 union all select "
                                          "i + 1 from n where i < 200000) select count(*) from n"))
                  .toInt(),
              200000);
    // The clock was not read during the program's own statement, so no limit was left on the
    // connection.
    EXPECT_EQ(ms, stoppedAt);
    // A plain one runs under the limit as before.
    s.MstSQL = QStringLiteral("select Id, Name from Client");
    s.OpenMstQuery(*business, {}, ds);
    EXPECT_EQ(ds.recordCount(), 3);
    db::StoredRunLimit::setClock({});
}

// One call of a function is not stopped by the time limit, and its work grows with its values
// (to the square for instr, replace and trim): while a stored statement runs no value may grow
// past the limit, and the time is looked at after every call. The values tried are just past the
// limit, so that none runs long also where it is not held.
TEST_F(PickListTest, AStoredStatementMakesNoValuePastTheLimit) {
    // printf makes a run of x characters just over half of kValueBytes. For a limit of 32768 bytes
    // that is 16385 characters, and any doubling gives 32770, two past the limit.
    const QString half =
        QStringLiteral("printf('%.*c', %1, 'x')").arg(db::StoredRunLimit::kValueBytes / 2 + 1);
    // Each call doubles the value: replace turns each x into two characters, || joins two halves,
    // and group_concat uses a half as the separator.
    const QStringList calls = {
        QStringLiteral("replace(%1, 'x', 'yy')").arg(half),
        QStringLiteral("%1 || %1").arg(half),
        QStringLiteral("instr(%1 || %1, 'y')").arg(half),
        QStringLiteral("length(trim(%1 || %1, 'ax'))").arg(half),
        QStringLiteral("length(group_concat(%1, %1))").arg(half),
    };
    TKZRctStr s;
    ASSERT_TRUE(s.LoadRctStr(*system, QStringLiteral("bclient")));
    data::DataSet ds;
    for (const QString& call : calls) {
        s.MstSQL = QStringLiteral("select Id, ") + call + QStringLiteral(" as V from Client");
        try {
            s.OpenMstQuery(*business, {}, ds);
            ADD_FAILURE() << "ran: " << call.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("选择列表的查询中的数据超过32KB，已停止。"))
                << call.toStdString();
        }
    }
    // printf makes null of what would be longer.
    s.MstSQL = QStringLiteral("select Id from Client where printf('%.*c', %1, 'x') is null")
                   .arg(db::StoredRunLimit::kValueBytes + 1);
    // An over-long printf yields null rather than an error, so all three rows pass the where
    // clause.
    s.OpenMstQuery(*business, {}, ds);
    EXPECT_EQ(ds.recordCount(), 3);
    // The time is looked at after every call, not after thousands of them.
    qint64 looks = 0;
    // The clock counts its reads and stays at 0, so the time never runs out.
    db::StoredRunLimit::setClock([&looks] {
        ++looks;
        return qint64(0);
    });
    s.MstSQL = QStringLiteral("select Id, upper(Name), lower(Name), trim(Name) from Client");
    s.OpenMstQuery(*business, {}, ds);
    db::StoredRunLimit::setClock({});
    EXPECT_EQ(ds.recordCount(), 3);
    // More than three rows times three calls means the clock is read after each function call.
    EXPECT_GT(looks, 3 * 3);
    // Up to the limit a value is made as before, and the limit is the statement's alone.
    s.MstSQL = QStringLiteral("select Id, length(printf('%.*c', %1, 'x')) as V from Client")
                   .arg(db::StoredRunLimit::kValueBytes);
    // A value of exactly kValueBytes passes. The program's own million-character value afterwards
    // shows the limit is lifted when the statement ends.
    s.OpenMstQuery(*business, {}, ds);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(
        business->scalar(QStringLiteral("select length(printf('%.*c', 1000000, 'x'))")).toInt(),
        1000000);
}

TEST_F(PickListTest, WindowPositionPerInputType) {
    const QString ini = AppPath(QStringLiteral("ConnectSQL.ini"));
    // The rectangle is in the order top, left, width, height, as the checks below show.
    SaveWindowPosition(ini, QStringLiteral("BClient"), {10, 20, 600, 400});
    const WindowRect r = LoadWindowPosition(ini, QStringLiteral("BClient"), {1, 2, 3, 4});
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 400);
    // A missing section gives back the default passed in.
    EXPECT_EQ(LoadWindowPosition(ini, QStringLiteral("BGoods"), {1, 2, 3, 4}).width, 3);
    text::IniFile f(ini);
    // The section is "选择窗口" plus the input type. Non-numeric "abc" and a zero height fall back to
    // the defaults 3 and 4, and "33 # x" reads as 33.
    f.setValue(QStringLiteral("选择窗口BClient"), QStringLiteral("Width"), QStringLiteral("abc"));
    f.setValue(QStringLiteral("选择窗口BClient"), QStringLiteral("Height"), QStringLiteral("0"));
    f.setValue(QStringLiteral("选择窗口BClient"), QStringLiteral("Top"), QStringLiteral("33 # x"));
    ASSERT_TRUE(f.save());
    const WindowRect bad = LoadWindowPosition(ini, QStringLiteral("BClient"), {1, 2, 3, 4});
    EXPECT_EQ(bad.top, 33);
    EXPECT_EQ(bad.width, 3);
    EXPECT_EQ(bad.height, 4);
}

TEST_F(PickListTest, FramedEditTakesTheRowFound) {
    TKZEdit edit;
    edit.setDataType(edtFind);
    edit.InPutType = QStringLiteral("BClient");
    edit.InPutField = QStringLiteral("Id");
    // The whole pick list session runs in this callback, which is queued before ButtonClick opens
    // the list.
    dialogs.onNext([](QDialog* d) {
        auto* frm = static_cast<TFrmSelect*>(d);
        // Two conditions, so the list starts on them; a condition narrows the rows.
        EXPECT_EQ(frm->Notebook->currentWidget(), frm->PageCondition);
        EXPECT_EQ(frm->Conditions->recordCount(), 2);
        frm->Conditions->moveTo(0);
        frm->Conditions->edit();
        // The first condition is set to 零售; F12 applies it and moves to the find page, leaving C02
        // and C03.
        frm->Conditions->setValue(QStringLiteral("FieldValue"), QStringLiteral("零售"));
        frm->Conditions->post();
        QTest::keyClick(frm->dbgCondition, Qt::Key_F12);
        EXPECT_EQ(frm->TblSelect->recordCount(), 2);
        // Searched by code, "bh" matches nothing, so PnlHot stays empty.
        frm->EdtFind->setText(QStringLiteral("bh"));  // the first search column is the code
        EXPECT_EQ(frm->PnlHot->text(), QString());
        // F6 moves to the next search column; four presses come back to py.
        QTest::keyClick(frm->EdtFind, Qt::Key_F6);  // pinyin -> wubi: no such codes here
        QTest::keyClick(frm->EdtFind, Qt::Key_F6);
        QTest::keyClick(frm->EdtFind, Qt::Key_F6);
        QTest::keyClick(frm->EdtFind, Qt::Key_F6);  // back to pinyin
        EXPECT_EQ(frm->FindField, QStringLiteral("py"));
        frm->EdtFind->clear();
        frm->EdtFind->setText(QStringLiteral("bh"));
        // By py, "bh" finds BHYJ. Return takes the row, and InPutField "Id" writes C03 into the
        // edit.
        EXPECT_EQ(frm->PnlHot->text(), QStringLiteral("[BHYJ]"));
        QTest::keyClick(frm->EdtFind, Qt::Key_Return);
    });
    edit.ButtonClick();
    EXPECT_EQ(edit.text(), QStringLiteral("C03"));

    // Esc takes nothing; the edit keeps its text.
    dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    edit.ButtonClick();
    EXPECT_EQ(edit.text(), QStringLiteral("C03"));
}

TEST_F(PickListTest, GridColumnTakesTheRowIntoItsField) {
    data::DataSet bill;
    // One blank bill row. The Id column gets input type BClient and is selected, so
    // editButtonClick opens the pick list for it.
    bill.setFields({{QStringLiteral("Id"), QStringLiteral("客户")},
                    {QStringLiteral("Qty"), QStringLiteral("数量")}});
    bill.open();
    bill.append();
    bill.post();
    TKZDBGrid grid;
    grid.setDataSource(&bill);
    TKZColumn* column = grid.columnByFieldName(QStringLiteral("Id"));
    ASSERT_NE(column, nullptr);
    column->setInputType(QStringLiteral("BClient"));
    grid.setSelectedIndex(column->index());
    dialogs.onNext([](QDialog* d) { typeAndTake(d, QStringLiteral("C02")); });
    grid.editButtonClick();
    EXPECT_EQ(bill.text(QStringLiteral("Id")), QStringLiteral("C02"));
    // The take opened exactly one dialog.
    EXPECT_EQ(dialogs.shown().size(), 1);

    // The stored size comes back for the same input type.
    dialogs.onNext([](QDialog* d) {
        // BtnSave stores this size under BClient, then Escape closes the list without taking a
        // row.
        d->resize(610, 430);
        auto* save = static_cast<TFrmSelect*>(d)->BtnSave;
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    grid.editButtonClick();
    dialogs.onNext([](QDialog* d) {
        // The next list for BClient opens at the saved 610x430, and Escape leaves the field at
        // C02.
        EXPECT_EQ(d->size(), QSize(610, 430));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    grid.editButtonClick();
    EXPECT_EQ(bill.text(QStringLiteral("Id")), QStringLiteral("C02"));
}
