/*
 * Checks a currency row: the code and the rate are required, and a new code must not exist yet.
 */
#include "masterdata/MoneySortRecord.h"

MoneySortRecord::MoneySortRecord(const db::Connection& conn, data::DataSet& rows,
                                 RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("MoneySort")) {}

bool MoneySortRecord::validate() {
    if (isEmpty(QStringLiteral("Id")) || isEmpty(QStringLiteral("ExRate")))
        return refuse(QStringLiteral("币种和汇率必须填写！"));
    // Only a new currency is checked for duplicates, matching the code box that is not checked on
    // edit.
    if (mode() == RecordEditor::AddMode && codeTaken(table()))
        return refuseDuplicate(duplicateMessage());
    return true;
}

QString MoneySortRecord::duplicateMessage() const {
    return QStringLiteral("该币种已重复！请重新录入");
}
