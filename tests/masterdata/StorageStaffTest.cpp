/*
 * Tests the storage, department and employee records in the same way as the partner tests. A
 * fixture inserts a few master rows and loads them, a RecordEditor is built over the rows, and the
 * record object checks, saves, copies and renames through it. The rename tests plant one referring
 * row per table and column with refer, then check that each row moves to the new code and that a
 * failing trigger leaves every row on its old code. The delete tests call canDelete with each
 * record's deleteChecks.
 */
#include "MasterFixture.h"
#include "masterdata/DepartmentRecord.h"
#include "masterdata/OperationerRecord.h"
#include "masterdata/StorageRecord.h"

namespace {
// The editor member is constructed with the fixture over the connection opened in MasterFixture's
// constructor. SetUp then fills the same DataSet.
class StorageFixture : public MasterFixture {
protected:
    void SetUp() override {
        conn->exec(
            QStringLiteral("insert into Storage (Id, Name) values ('01', '一号库'), "
                           "('09', '九号库')"));
        load(QStringLiteral("Storage"));
    }
    RecordEditor editor{*conn, rows, QStringLiteral("Storage")};
};
}  // namespace

TEST_F(StorageFixture, ChecksAndTheProposedCode) {
    StorageRecord s(*conn, rows, editor);
    s.begin(RecordEditor::AddMode, true);
    // The proposed code is 10, one past 09.
    EXPECT_EQ(s.code(), QStringLiteral("10"));
    EXPECT_FALSE(rows.value(QStringLiteral("IsStop")).toBool());
    struct Case {
        const char* code;
        const char* name;
        const char* message;
    };
    // "仓库一二" is four Chinese characters, which makes 8 bytes and goes over the limit of 6. "仓库一"
    // below makes exactly 6 bytes.
    const Case cases[] = {
        {"12", "", "仓库编码和名称必须填写！"},
        {"仓库一二", "四号库", "仓库编码不能超过6位！"},
        {"01", "四号库", "该仓库已有重码！请重新录入"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        set(QStringLiteral("Id"), QString::fromUtf8(c.code));
        set(QStringLiteral("Name"), QString::fromUtf8(c.name));
        EXPECT_FALSE(s.save()) << c.code;
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.code;
    }
    EXPECT_TRUE(s.code().isEmpty());  // the taken code was emptied
    set(QStringLiteral("Id"), QStringLiteral("仓库一"));
    // Saves 仓库一 and proposes 10 again, because 10 is still free.
    ASSERT_TRUE(s.saveAndAdd(true));
    EXPECT_EQ(s.code(), QStringLiteral("10"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage")), 3);
}

TEST_F(StorageFixture, RenameMovesBillsLedgerAndStockToTheNewCode) {
    // DetailGsM names a storage in two columns, and each column gets its own row and is checked
    // separately.
    const QList<QPair<QString, QString>> refs = {
        {QStringLiteral("DetailChgPrice"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailGsC"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailGsIn"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailGsInT"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailGsM"), QStringLiteral("StorageNo1")},
        {QStringLiteral("DetailGsM"), QStringLiteral("StorageNo2")},
        {QStringLiteral("DetailGsO"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailGsOutT"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailOtherIn"), QStringLiteral("StorageNo")},
        {QStringLiteral("DetailOtherOut"), QStringLiteral("StorageNo")},
        {QStringLiteral("FirstStock"), QStringLiteral("StorageNo")},
        {QStringLiteral("GsInOutDlt"), QStringLiteral("StorageNo")},
    };
    for (const auto& [table, column] : refs)
        refer(table, column, QStringLiteral("01"));
    // Only the stock row on 01 should move with the rename; the row on 09 stays where it is.
    conn->exec(
        QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity, CostSum) "
                       "values ('G1', '01', 7, 70), ('G1', '09', 2, 20)"));

    StorageRecord s(*conn, rows, editor);
    goTo(QStringLiteral("01"));
    s.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("11"));
    ASSERT_TRUE(s.save());
    for (const auto& [table, column] : refs) {
        EXPECT_EQ(named(table, column, QStringLiteral("11")), 1) << table.toStdString();
        EXPECT_EQ(named(table, column, QStringLiteral("01")), 0) << table.toStdString();
    }
    EXPECT_EQ(
        scalar(QStringLiteral("select Quantity from GoodsStock where StorageNo = '11'")).toDouble(),
        7.0);
    EXPECT_EQ(
        named(QStringLiteral("GoodsStock"), QStringLiteral("StorageNo"), QStringLiteral("09")), 1);

    // A failure in the last statement leaves every row on the code it had.
    conn->exec(
        QStringLiteral("create trigger NoMove before update on GoodsStock "
                       "begin select raise(abort, 'refused'); end"));
    goTo(QStringLiteral("11"));
    s.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("21"));
    // The storage row and every referring row stay on 11, so all the updates roll back as one.
    EXPECT_FALSE(s.save());
    for (const auto& [table, column] : refs)
        EXPECT_EQ(named(table, column, QStringLiteral("11")), 1) << table.toStdString();
    EXPECT_EQ(named(QStringLiteral("Storage"), QStringLiteral("Id"), QStringLiteral("11")), 1);
}

TEST_F(StorageFixture, AStorageWithAnyStockRowIsNotDeleted) {
    const QList<DeleteCheck> checks = StorageRecord::deleteChecks();
    conn->exec(
        QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity) "
                       "values ('G1', '01', 0)"));
    // A stock row with Quantity 0 still blocks the delete. Storage 09 has no stock row, so it can
    // be deleted.
    EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("01")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该仓库还有数据,不能删除!"));
    EXPECT_TRUE(canDelete(*conn, checks, QStringLiteral("09")));
}

TEST_F(MasterFixture, DepartmentNamesAreShortUniqueAndFixed) {
    conn->exec(QStringLiteral("insert into Department (Id) values ('销售部')"));
    load(QStringLiteral("Department"));
    RecordEditor editor(*conn, rows, QStringLiteral("Department"));
    DepartmentRecord d(*conn, rows, editor);
    d.begin(RecordEditor::AddMode);
    // "采购供应" is four characters, one more than the three allowed.
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("部门名称必须填写！")},
        {QStringLiteral("采购供应"), QStringLiteral("部门名称不能超过3个汉字(6个字符)！")},
        {QStringLiteral("销售部"), QStringLiteral("该部门已有重码！请重新录入")},
    };
    for (const auto& [name, message] : cases) {
        msgs.clear();
        set(QStringLiteral("Id"), name);
        EXPECT_FALSE(d.save()) << name.toStdString();
        EXPECT_EQ(msgs.texts(), QStringList{message});
    }
    set(QStringLiteral("Id"), QStringLiteral("采购部"));
    ASSERT_TRUE(d.save());

    // Employees still naming a department do not keep it; editing never changes the name.
    conn->exec(
        QStringLiteral("insert into Operationer (Id, Name, Department) "
                       "values ('0001', '张三', '采购部')"));
    goTo(QStringLiteral("采购部"));
    d.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("财务部"));
    set(QStringLiteral("Remarks"), QStringLiteral("二楼"));
    ASSERT_TRUE(d.save());
    // The Id was set to 财务部, yet the row is still 采购部 and now has the new Remarks, and there are
    // still two departments.
    EXPECT_EQ(
        scalar(QStringLiteral("select Remarks from Department where Id = '采购部'")).toString(),
        QStringLiteral("二楼"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Department")), 2);
}

namespace {
// Each bill table with the column that holds the employee. The delete test shows that only GoodsIn
// and GoodsOut keep an employee.
const QList<QPair<QString, QString>> kEmployeeReferences = {
    {QStringLiteral("GoodsBank"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsCheck"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsFare"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsGet"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsIn"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsIncome"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsInOrder"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsInT"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsMove"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsOtherIn"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsOtherOut"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsOut"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsOutOrder"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsOutT"), QStringLiteral("Operationer")},
    {QStringLiteral("GoodsPay"), QStringLiteral("Clerk")},
    {QStringLiteral("GoodsOutcome"), QStringLiteral("Clerk")},
};

class EmployeeFixture : public MasterFixture {
protected:
    void SetUp() override {
        conn->exec(
            QStringLiteral("insert into Operationer (Id, Name) values ('0001', '张三'), "
                           "('0002', '李四')"));
        load(QStringLiteral("Operationer"));
    }
    RecordEditor editor{*conn, rows, QStringLiteral("Operationer")};
};
}  // namespace

TEST_F(EmployeeFixture, ChecksBeforeSavingAndOnLeavingTheCode) {
    OperationerRecord e(*conn, rows, editor);
    e.begin(RecordEditor::AddMode, true);
    // The proposed code is 0003 after 0002, and the zero padding is kept.
    EXPECT_EQ(e.code(), QStringLiteral("0003"));
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("操作员编码和名称必须填写！")},
        {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("操作员编码不能超过15位！")},
        {QStringLiteral("0002"), QStringLiteral("该操作员已有重码！请重新录入")},
    };
    for (const auto& [code, message] : cases) {
        msgs.clear();
        set(QStringLiteral("Id"), code);
        set(QStringLiteral("Name"), QStringLiteral("王五"));
        EXPECT_FALSE(e.save()) << code.toStdString();
        EXPECT_EQ(msgs.texts(), QStringList{message});
    }
    set(QStringLiteral("Id"), QStringLiteral("0001"));
    // checkCode is the check run on leaving the code field. In add mode a duplicate empties the
    // code, and the message says 员工, not 操作员.
    EXPECT_FALSE(e.checkCode());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该员工已有重码！请重新录入"));
    EXPECT_TRUE(e.code().isEmpty());
    editor.cancel();

    goTo(QStringLiteral("0002"));
    e.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("0001"));
    // In edit mode a duplicate puts the row's own code, 0002, back in place.
    EXPECT_FALSE(e.checkCode());
    EXPECT_EQ(e.code(), QStringLiteral("0002"));
}

TEST_F(EmployeeFixture, RenameRewritesEveryBillThatNamesTheEmployee) {
    for (const auto& [table, column] : kEmployeeReferences)
        refer(table, column, QStringLiteral("0001"));
    OperationerRecord e(*conn, rows, editor);
    goTo(QStringLiteral("0001"));
    e.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("0101"));
    ASSERT_TRUE(e.save());
    for (const auto& [table, column] : kEmployeeReferences) {
        EXPECT_EQ(named(table, column, QStringLiteral("0101")), 1) << table.toStdString();
        EXPECT_EQ(named(table, column, QStringLiteral("0001")), 0) << table.toStdString();
    }
}

TEST_F(EmployeeFixture, CopyTakesEveryListedFieldButTheCode) {
    OperationerRecord e(*conn, rows, editor);
    e.begin(RecordEditor::AddMode);
    set(QStringLiteral("Id"), QStringLiteral("0007"));
    set(QStringLiteral("Name"), QStringLiteral("赵六"));
    set(QStringLiteral("Department"), QStringLiteral("销售部"));
    set(QStringLiteral("Type"), QStringLiteral("业务员"));
    set(QStringLiteral("InDate"), QStringLiteral("2025-07-01"));
    set(QStringLiteral("IsStop"), true);
    // The code is left empty and every other field set above is copied, except that IsStop is set
    // back to false.
    ASSERT_TRUE(e.saveAndAdd(false, true));
    EXPECT_TRUE(e.code().isEmpty());
    EXPECT_EQ(rows.text(QStringLiteral("Name")), QStringLiteral("赵六"));
    EXPECT_EQ(rows.text(QStringLiteral("Department")), QStringLiteral("销售部"));
    EXPECT_EQ(rows.text(QStringLiteral("Type")), QStringLiteral("业务员"));
    EXPECT_EQ(rows.text(QStringLiteral("InDate")), QStringLiteral("2025-07-01"));
    EXPECT_FALSE(rows.value(QStringLiteral("IsStop")).toBool());
}

TEST_F(EmployeeFixture, OnlyPurchaseAndSalesBillsKeepAnEmployee) {
    const QList<DeleteCheck> checks = OperationerRecord::deleteChecks();
    for (const auto& [table, column] : kEmployeeReferences)
        if (table != QStringLiteral("GoodsIn") && table != QStringLiteral("GoodsOut"))
            refer(table, column, QStringLiteral("0001"));
    // Every table except GoodsIn and GoodsOut names 0001, and still the delete is allowed.
    EXPECT_TRUE(canDelete(*conn, checks, QStringLiteral("0001")));
    refer(QStringLiteral("GoodsOut"), QStringLiteral("Operationer"), QStringLiteral("0002"));
    EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("0002")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该员工还有业务数据,不能删除!"));
    // A GoodsIn row alone is enough to keep 0001.
    refer(QStringLiteral("GoodsIn"), QStringLiteral("Operationer"), QStringLiteral("0001"));
    EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("0001")));
}
