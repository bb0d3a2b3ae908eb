/*
 * Applies the department dialog's rules: a required name of at most 6 GBK bytes, unique when
 * added, and kept as it was on edit.
 */
#include "masterdata/DepartmentRecord.h"

#include "platform/text/Gbk.h"

DepartmentRecord::DepartmentRecord(const db::Connection& conn, data::DataSet& rows,
                                   RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("Department")) {}

bool DepartmentRecord::validate() {
    if (code().trimmed().isEmpty())
        return refuse(QStringLiteral("部门名称必须填写！"));
    // Three Chinese characters count 6 and pass; a fourth makes 8 and is refused.
    if (text::gbkLength(code()) > 6)
        return refuse(QStringLiteral("部门名称不能超过3个汉字(6个字符)！"));
    if (mode() == RecordEditor::AddMode && codeTaken(table()))
        return refuseDuplicate(duplicateMessage());
    return true;
}

void DepartmentRecord::prepare() {
    // Employees name their department by its text, and nothing carries a new name to them.
    if (mode() == RecordEditor::EditMode)
        setValue(QStringLiteral("Id"), oldCode());
}

QString DepartmentRecord::duplicateMessage() const {
    return QStringLiteral("该部门已有重码！请重新录入");
}
