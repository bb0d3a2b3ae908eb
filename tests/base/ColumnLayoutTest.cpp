/*
 * Tests ColumnLayouts against a fresh account set. SetUp writes one module, FrmTest, with a master
 * table, a lines table and five column rows, and each test reads or saves them through Layouts().
 * Cost is neither visible nor offered in the dialog, Memo is hidden but offered, and Id1 sorts
 * before Id while beginning with it. TearDown closes both data modules.
 */
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {

class ColumnLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        // Id1 precedes Id in TableOrder and begins with its code, so a prefix search alone would
        // find Id1 first; only Id has IsKey set.
        sys().execScript(QStringLiteral(
            "insert into SystemModule (ModuleCode, ModuleName) values ('FrmTest', '测试窗口');"
            "insert into ModuleTable (ModuleCode, TableCode, IsMaster) values "
            "('FrmTest', 'TestMaster', 1), ('FrmTest', 'TestLines', 0);"
            "insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, "
            "TableOrder, IsVisible, IsKey, isshow) values "
            "('TestLines', 'Id1', '编号一', 70, 1, 1, 0, 1),"
            "('TestLines', 'Id', '编号', 60, 2, 1, 1, 1),"
            "('TestLines', 'Name', '名称', 120, 3, 1, 0, 1),"
            "('TestLines', 'Cost', '成本', 80, 4, 0, 0, 0),"
            "('TestLines', 'Memo', '备注', 90, 5, 0, 0, 1)"));
    }
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    const db::Connection& sys() { return DMSystem().SysConn(); }
    // Reduces rows to their codes so a whole order compares in one EXPECT_EQ.
    QStringList codes(const QList<LayoutColumn>& rows) {
        QStringList out;
        for (const LayoutColumn& c : rows)
            out << c.code;
        return out;
    }

    ProgramDir dir;
};

TEST_F(ColumnLayoutTest, ReadsNameTablesKeyAndColumns) {
    const ColumnLayouts l = Layouts();
    // Lowercase frmtest still finds FrmTest, so module codes match regardless of case; an unknown
    // code gives an empty string.
    EXPECT_EQ(l.moduleName(QStringLiteral("frmtest")), QStringLiteral("测试窗口"));
    EXPECT_EQ(l.moduleName(QStringLiteral("FrmNone")), QString());
    EXPECT_EQ(l.moduleTable(QStringLiteral("FrmTest")), QStringLiteral("TestMaster"));
    EXPECT_EQ(l.masterTable(QStringLiteral("FrmTest")), QStringLiteral("TestMaster"));
    // IsMaster tells the tables apart: moduleTable and masterTable give TestMaster (IsMaster 1),
    // and detailTable gives TestLines.
    EXPECT_EQ(l.detailTable(QStringLiteral("FrmTest")), QStringLiteral("TestLines"));
    EXPECT_EQ(l.moduleTable(QStringLiteral("FrmNone")), QString());
    EXPECT_EQ(l.keyColumn(QStringLiteral("TestLines")), QStringLiteral("Id"));
    EXPECT_EQ(l.keyColumn(QStringLiteral("TestMaster")), QString());
    // Only IsVisible rows, in TableOrder, so Cost and Memo drop out.
    EXPECT_EQ(codes(l.visibleColumns(QStringLiteral("TestLines"))),
              (QStringList{QStringLiteral("Id1"), QStringLiteral("Id"), QStringLiteral("Name")}));
    // The dialog never offers a row with isshow off, whatever its visibility.
    EXPECT_EQ(codes(l.dialogColumns(QStringLiteral("TestLines"))),
              (QStringList{QStringLiteral("Id1"), QStringLiteral("Id"), QStringLiteral("Name"),
                           QStringLiteral("Memo")}));

    // The stale name shows that EnterModule overwrites it with the entered module's name and
    // clears it for an unknown module.
    Login().CurrentModuleName = QStringLiteral("old");
    EXPECT_EQ(EnterModule(QStringLiteral("FrmTest")), QStringLiteral("测试窗口"));
    EXPECT_EQ(Login().CurrentModuleName, QStringLiteral("测试窗口"));
    EnterModule(QStringLiteral("FrmNone"));
    EXPECT_TRUE(Login().CurrentModuleName.isEmpty());
}

TEST_F(ColumnLayoutTest, AColumnFindsItsOwnRowBeforeALongerCode) {
    const QList<LayoutColumn> rows = Layouts().allColumns(QStringLiteral("TestLines"));
    // Id comes back as 编号 although Id1, which begins with Id, sits first: an exact code wins over
    // a prefix, and id1 finds Id1 regardless of case.
    EXPECT_EQ(rows[ColumnLayouts::findColumn(rows, QStringLiteral("Id"))].caption,
              QStringLiteral("编号"));
    EXPECT_EQ(rows[ColumnLayouts::findColumn(rows, QStringLiteral("id1"))].caption,
              QStringLiteral("编号一"));
    EXPECT_EQ(rows[ColumnLayouts::findColumn(rows, QStringLiteral("Na"))].code,
              QStringLiteral("Name"));  // no row of its own: the first that begins with it
    EXPECT_EQ(ColumnLayouts::findColumn(rows, QStringLiteral("Price")), -1);
    // An empty code matches nothing, not the first row that begins with it.
    EXPECT_EQ(ColumnLayouts::findColumn(rows, QString()), -1);
}

TEST_F(ColumnLayoutTest, SavingTheGridStoresWidthsAndScreenOrder) {
    // saveGrid takes (code, width) pairs in screen order; listed rows take the list's order and
    // widths, while the unlisted hidden rows still follow them.
    const ColumnLayouts l = Layouts();
    // The user dragged Name to the front and widened Id.
    l.saveGrid(
        QStringLiteral("TestLines"),
        {{QStringLiteral("Name"), 150}, {QStringLiteral("Id1"), 70}, {QStringLiteral("Id"), 95}});
    const QList<LayoutColumn> rows = l.allColumns(QStringLiteral("TestLines"));
    EXPECT_EQ(codes(rows),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Id1"), QStringLiteral("Id"),
                           QStringLiteral("Cost"), QStringLiteral("Memo")}));
    EXPECT_EQ(rows[0].width, 150);
    EXPECT_EQ(rows[2].width, 95);
    EXPECT_EQ(rows[1].width, 70);
    EXPECT_EQ(rows[3].order, 4);  // hidden rows keep their order
}

TEST_F(ColumnLayoutTest, DialogRowsAreWrittenTogether) {
    const ColumnLayouts l = Layouts();
    QList<LayoutColumn> rows = l.dialogColumns(QStringLiteral("TestLines"));
    for (LayoutColumn& c : rows)
        c.visible = false;
    // In dialog order rows[3] is Memo, hidden in the grid; it becomes the one visible row, renamed
    // 说明 and placed first.
    rows[3].visible = true;
    rows[3].caption = QStringLiteral("说明");
    rows[3].order = 1;
    l.saveDialogColumns(rows);
    const QList<LayoutColumn> visible = l.visibleColumns(QStringLiteral("TestLines"));
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible[0].caption, QStringLiteral("说明"));

    // A failing row leaves every row as it was.
    sys().exec(
        QStringLiteral("create trigger refuse before update of ColumnsName on "
                       "TableStructure when new.ColumnsName = 'x' begin "
                       "select raise(abort, 'refused'); end"));
    // Two changes go into one save: Id1 made visible and Memo renamed x, which the trigger aborts.
    // Id1 must stay hidden too, so exactly one row remains visible.
    rows[0].visible = true;
    rows[3].caption = QStringLiteral("x");
    EXPECT_THROW(l.saveDialogColumns(rows), db::DbError);
    EXPECT_EQ(l.visibleColumns(QStringLiteral("TestLines")).size(), 1);
}

// These modules are not among SetUp's rows, so their names and tables come with the account set
// that openAccountSet opened.
TEST_F(ColumnLayoutTest, TemplateRegistryNamesEveryMenuModule) {
    const ColumnLayouts l = Layouts();
    EXPECT_EQ(l.moduleName(QStringLiteral("FrmBillIn")), QStringLiteral("进货入库"));
    EXPECT_EQ(l.moduleName(QStringLiteral("frmQryBill")), QStringLiteral("业务单据"));
    EXPECT_EQ(l.moduleName(QStringLiteral("SysBackup")), QStringLiteral("数据备份"));
    EXPECT_EQ(l.moduleTable(QStringLiteral("FrmLog")), QStringLiteral("SystemLog"));
    EXPECT_EQ(l.keyColumn(QStringLiteral("SystemLog")), QStringLiteral("LogId"));
}

}  // namespace
