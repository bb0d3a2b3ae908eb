// The department and employee windows: lists, dialogs with the department picker, pickers.
#include "WindowFixture.h"
#include "masterdata/windows/FrmDepartmentData.h"
#include "masterdata/windows/FrmOperationerData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Seeds two departments, three employees (0003 stopped with IsStop 1), a purchase bill naming 0001
// and a transfer naming 0002 as clerk. The delete and search tests below depend on exactly these
// rows.
class StaffWindows : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        biz().execScript(QStringLiteral(
            "insert into Department (Id, Remarks) values ('销售部', ''), ('财务部', '');"
            "insert into Operationer (Id, Name, Department, Type, InDate, IsStop) values"
            "  ('0001', '张三', '销售部', '业务员', '2024-03-01', 0),"
            "  ('0002', '李四', '财务部', '财务人员', null, 0),"
            "  ('0003', '王五', '销售部', '其他人员', null, 1);"
            "insert into GoodsIn (BillNo, Operationer) values ('JH1', '0001');"
            "insert into GoodsMove (BillNo, Clerk) values ('DB1', '0002');"));
    }
};

}  // namespace

TEST_F(StaffWindows, DepartmentNameIsGivenOnceAndLimitedToThreeCharacters) {
    TFrmDepartmentData list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("部门资料"));
    EXPECT_FALSE(list.ChkAdd->isVisibleTo(&list));
    EXPECT_FALSE(list.BtPrint->isVisibleTo(&list));

    // Register the dialog steps with next before the click that opens the dialog. The dialog runs
    // modally inside that click, so steps registered after it would come too late.
    next<TFrmDepartmentDataEdit>([this](TFrmDepartmentDataEdit& d) {
        // Four characters is one over the limit, so 保存新增 is refused with the message and the
        // dialog stays open for the shorter name.
        d.EditCode->setText(QStringLiteral("市场推广"));
        d.BtSaveAdd->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("部门名称不能超过3个汉字(6个字符)！"));
        d.EditCode->setText(QStringLiteral("市场部"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    // The new department is listed after the two seeded ones.
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("财务部,销售部,市场部"));

    // Editing: the name box is read-only, the remarks take the focus and change.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("销售部")}));
    next<TFrmDepartmentDataEdit>([](TFrmDepartmentDataEdit& d) {
        EXPECT_TRUE(d.EditCode->isReadOnly());
        EXPECT_TRUE(d.EditRemarks->hasFocus());
        d.EditRemarks->setText(QStringLiteral("二楼"));
        d.BtSaveExit->click();
    });
    list.BtEdit->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Department where Id = '销售部' and "
                                   "Remarks = '二楼'")),
              1);

    // A department employees name may be deleted; they keep the name.
    messages.answer(QStringLiteral("确定"));
    // The delete acts on the row located above, 销售部, and the queued 确定 answers its confirmation.
    list.BtDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Department where Id = '销售部'")), 0);
    // Employees 0001 and 0003 still name 销售部 after its department row is gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Operationer where Department = '销售部'")),
              2);
}

TEST_F(StaffWindows, EmployeeDialogPicksADepartmentCopiesTheLastAndRenamesIntoBills) {
    TFrmOperationerData list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("员工资料"));
    list.ChkAdd->setChecked(true);
    next<TFrmOperationerDataEdit>([this](TFrmOperationerDataEdit& d) {
        // The proposed code is one past the highest seeded code, 0003.
        EXPECT_EQ(d.EditCode->text(), QStringLiteral("0004"));
        d.EditName->setText(QStringLiteral("赵六"));
        // The department comes from the department picker.
        next<TFrmFindDepartment>([](TFrmFindDepartment& p) {
            EXPECT_TRUE(p.Edit1->text().isEmpty());  // the preset is not searched for
            ASSERT_TRUE(p.ADOQuery1.locate(QStringLiteral("Id"), {QStringLiteral("财务部")}));
            p.BtConfirm->click();
        });
        // The picker steps were registered inside the employee dialog's own steps, before this
        // click, so they catch the picker this button opens from that dialog.
        d.SpeedButton2->click();
        EXPECT_EQ(d.EditDepartment->text(), QStringLiteral("财务部"));
        d.EditType->setCurrentText(QStringLiteral("管理人员"));
        d.EditInDate->setText(QStringLiteral("2025-01-02"));
        d.ChkCopy->setChecked(true);
        Shot(&d, QStringLiteral("employee-dialog"));
        d.BtSaveAdd->click();
        // The next row takes every field of the one saved, but not its code.
        EXPECT_EQ(d.EditCode->text(), QStringLiteral("0005"));
        EXPECT_EQ(d.EditName->text(), QStringLiteral("赵六"));
        EXPECT_EQ(d.EditDepartment->text(), QStringLiteral("财务部"));
        EXPECT_EQ(d.EditInDate->text(), QStringLiteral("2025-01-02"));
        // Cancelling drops the copied 0005 row, so only 0004 is added: three seeded rows plus one
        // make the count of 4 below.
        d.BtCancelExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Operationer where Id = '0004' and "
                                   "Department = '财务部' and Type = '管理人员' and "
                                   "InDate = '2025-01-02'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Operationer")), 4);

    // Renaming 0001 rewrites the purchase bill that names it.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("0001")}));
    next<TFrmOperationerDataEdit>([](TFrmOperationerDataEdit& d) {
        d.EditCode->setText(QStringLiteral("0101"));
        d.BtSaveExit->click();
    });
    // The dialog's code change from 0001 to 0101 is carried into GoodsIn.Operationer, which is
    // checked next.
    list.BtEdit->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsIn where Operationer = '0101'")), 1);
    Shot(&list, QStringLiteral("employee-list"));
}

TEST_F(StaffWindows, EmployeeListSearchesAndRefusesDeletingWhileAPurchaseNamesHim) {
    TFrmOperationerData list;
    list.show();
    list.EditFind->setText(QStringLiteral("李"));
    QTest::keyClick(list.EditFind, Qt::Key_Return);
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("0002"));
    // 000 matches every code, and the list shows the stopped 0003 too, unlike the picker below.
    list.EditFind->setText(QStringLiteral("000"));
    list.SbtFind->click();
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("0001,0002,0003"));

    // The current row is 0001, the first after the search. Only the refusal message appears, so
    // the business-data check runs before any confirmation is asked.
    list.BtDelete->click();  // 0001: a purchase bill names him
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该员工还有业务数据,不能删除!")});
    // An employee named only by a transfer may go.
    messages.clear();
    // 0002 is named only as Clerk of a transfer, which does not block the delete, so after 确定 it
    // leaves the list.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("0002")}));
    messages.answer(QStringLiteral("确定"));
    list.BtDelete->click();
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("0001,0003"));
}

TEST_F(StaffWindows, EmployeePickerOffersThoseInServiceWithNameAndType) {
    TFrmFindOperationer p;
    p.SelectedId = QStringLiteral("000");
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("选择员工"));
    EXPECT_EQ(captions(p.DBGrid1), (QStringList{QStringLiteral("编码"), QStringLiteral("姓名"),
                                                QStringLiteral("类型")}));
    // The preset 000 matches all three codes, yet the stopped 0003 is left out.
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("0001,0002"));
    // N2 switches the search to names. Typing into Edit1 filters at once, with no Enter or search
    // button.
    p.N2->trigger();
    p.Edit1->setText(QStringLiteral("四"));
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("0002"));
    p.BtConfirm->click();
    // BtConfirm copies the current row's code and name into SelectedId and SelectedName.
    EXPECT_EQ(p.SelectedId, QStringLiteral("0002"));
    EXPECT_EQ(p.SelectedName, QStringLiteral("李四"));
}
