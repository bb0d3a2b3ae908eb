/*
 * Tests RecordEditor, which begin puts into add or edit mode on the current DataSet row and save
 * writes to the table, with optional validate and afterPost hooks. The fixture creates Depot with
 * an autoincrement AutoId and a unique Id, a Bill row that refers to K1, and loads Depot into the
 * list. ScriptedMessages records message boxes instead of showing them. The tests cover the
 * database's number coming back into the row, an afterPost cascade inside the save's transaction,
 * and failures that leave the table and the row's edit state as they were.
 */
#include "base/RecordEditor.h"
#include "platform/data/DataSet.h"
#include "platform/ui/MessageService.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>

namespace {
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        conn->execScript(QStringLiteral(
            "create table Depot (AutoId integer primary key autoincrement, Id text unique, "
            "Name text);"
            "create table Bill (BillNo text, DepotId text);"
            "insert into Depot (Id, Name) values ('K1', '一号库');"
            "insert into Bill values ('B1', 'K1');"));
        // Ordered by Id, so the current row after loading is K1, the row EditMode works on.
        list.load(*conn, QStringLiteral("select * from Depot order by Id"));
    }
    int count(const QString& sql) { return conn->scalar(sql).toInt(); }
    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    data::DataSet list;
    // Collects every message the editor asks to show, so the tests can check what text was shown
    // or that none was.
    ui::ScriptedMessages msgs;
};
}  // namespace

TEST_F(EditorFixture, AddWritesTheRowAndPostsIt) {
    RecordEditor ed(*conn, list, QStringLiteral("Depot"));
    ed.begin(RecordEditor::AddMode);
    list.setValue(QStringLiteral("Id"), QStringLiteral("K2"));
    // The apostrophe shows that values are bound as parameters, not pasted into the SQL.
    list.setValue(QStringLiteral("Name"), QStringLiteral("O'Brien 库"));
    ASSERT_TRUE(ed.save());
    EXPECT_EQ(list.state(), data::DataSetState::Browse);
    // K1 took AutoId 1, so the inserted row gets 2, and save reads it back into the list.
    EXPECT_EQ(list.value(QStringLiteral("AutoId")).toInt(), 2);  // the database's number
    EXPECT_EQ(conn->scalar(QStringLiteral("select Name from Depot where Id = 'K2'")).toString(),
              QStringLiteral("O'Brien 库"));
    // Editing the new row afterwards updates it by its key; the number is left alone.
    ed.begin(RecordEditor::EditMode);
    list.setValue(QStringLiteral("Name"), QStringLiteral("二号库"));
    ASSERT_TRUE(ed.save());
    EXPECT_EQ(
        conn->scalar(QStringLiteral("select AutoId from Depot where Name = '二号库'")).toInt(), 2);
    // A successful save shows no message at all.
    EXPECT_TRUE(msgs.requests().isEmpty());
}

TEST_F(EditorFixture, EditRenamesAndTheCascadeSharesTheTransaction) {
    RecordEditor ed(*conn, list, QStringLiteral("Depot"));
    ed.begin(RecordEditor::EditMode);
    list.setValue(QStringLiteral("Id"), QStringLiteral("K9"));
    // The row's Id already reads K9, but oldKey still gives the value at begin; afterPost uses it
    // to find the Bill rows to rename.
    EXPECT_EQ(ed.oldKey(), QStringLiteral("K1"));
    ed.afterPost = [&] {
        conn->exec(QStringLiteral("update Bill set DepotId = ? where DepotId = ?"),
                   {QStringLiteral("K9"), ed.oldKey()});
    };
    ASSERT_TRUE(ed.save());
    // Both the Depot rename and the Bill update inside afterPost were committed together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Bill where DepotId = 'K9'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Depot where Id = 'K9'")), 1);
}

TEST_F(EditorFixture, FailuresChangeNothingAndKeepTheRowForCorrection) {
    RecordEditor ed(*conn, list, QStringLiteral("Depot"));
    ed.begin(RecordEditor::EditMode);
    list.setValue(QStringLiteral("Id"), QStringLiteral("K7"));
    // A failing statement in afterPost makes the whole save fail, so the Id change to K7 is rolled
    // back with it and K1 remains.
    ed.afterPost = [&] { conn->exec(QStringLiteral("update NoSuchTable set x = 1")); };
    EXPECT_FALSE(ed.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("存盘失败！"));
    // The row stays in Edit so the user can correct it and save again.
    EXPECT_EQ(list.state(), data::DataSetState::Edit);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Depot where Id = 'K1'")), 1);

    // A duplicate code is refused by the database: rolled back, row still in add.
    ed.cancel();
    ed.afterPost = nullptr;
    ed.begin(RecordEditor::AddMode);
    list.setValue(QStringLiteral("Id"), QStringLiteral("K1"));
    EXPECT_FALSE(ed.save());
    // The unique Id refuses K1; the row stays in Insert and the table keeps its one row.
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Depot")), 1);

    // Validation stops silently.
    msgs.clear();
    // The row is still the pending insert from the failed attempt above; a false from validate
    // stops the save before any write and without a message.
    ed.validate = [] { return false; };
    list.setValue(QStringLiteral("Id"), QStringLiteral("K3"));
    EXPECT_FALSE(ed.save());
    EXPECT_TRUE(msgs.requests().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Depot")), 1);
}
