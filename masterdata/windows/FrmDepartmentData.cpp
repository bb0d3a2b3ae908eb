/*
 * Holds the department edit dialog, the department list and the department picker. Both the list
 * and the picker open TFrmDepartmentDataEdit, which builds a DepartmentRecord over its row. The
 * list passes its own data set, mode 1 to add and 2 to edit, while the picker only adds and passes
 * none.
 */
#include "masterdata/windows/FrmDepartmentData.h"

#include "masterdata/DepartmentRecord.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

TFrmDepartmentDataEdit::TFrmDepartmentDataEdit(QWidget* parent)
    : MasterEditBase(QStringLiteral("Department"), QStringLiteral("部门"), parent) {
    setObjectName(QStringLiteral("FrmDepartmentDataEdit"));
    AddCode(QStringLiteral("部门:"));
    EditRemarks =
        AddLine(QStringLiteral("备注:"), QStringLiteral("EditRemarks"), QStringLiteral("Remarks"));
    // As for accounts, CodeFixedOnEdit is set, so the department name follows the same flag.
    CodeFixedOnEdit = true;
    resize(340, 170);
}

std::unique_ptr<MasterRecord> TFrmDepartmentDataEdit::MakeRecord(RecordEditor& editor) {
    return std::make_unique<DepartmentRecord>(Conn(), *DSEdit, editor);
}

TFrmDepartmentData::TFrmDepartmentData(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmDepartmentData"), parent) {
    Panel1->hide();
    ChkAdd->hide();
    HideToolButton(BtPrint);
}

void TFrmDepartmentData::InitForm() {
    TMDIBaseData::InitForm();
    OpenData(QStringLiteral("select * from Department order by Id"));
    // Only the print button is hidden; the find button stays.
    ReportFile = QStringLiteral("DepartData.rmf");
}

void TFrmDepartmentData::AddRecord() {
    EditInDialog<TFrmDepartmentDataEdit>(this, &Data(), 1);
}

void TFrmDepartmentData::EditRecord() {
    EditInDialog<TFrmDepartmentDataEdit>(this, &Data(), 2);
}

TFrmFindDepartment::TFrmFindDepartment(QWidget* parent)
    : MasterPicker(QStringLiteral("选择部门"), QStringLiteral("Department"),
                   {{QStringLiteral("Id"), QStringLiteral("名称"), 200}}, parent) {
    setObjectName(QStringLiteral("FrmFindDepartment"));
    PresetToSearch = false;
    // Both search captions are the same text, since the Id column, shown as 名称, is the department
    // itself.
    ModeCaption = CodeModeCaption = QStringLiteral("按部门查找");
}

void TFrmFindDepartment::AddRecord() {
    // No data set is passed, so the picker's list is not the one the dialog writes into.
    EditInDialog<TFrmDepartmentDataEdit>(this, nullptr, 1);
}
