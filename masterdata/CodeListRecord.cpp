/*
 * Supplies the edit rules of the three money-bill text lists, choosing the table, the required
 * fields and the duplicate message by Kind.
 */
#include "masterdata/CodeListRecord.h"

CodeListRecord::CodeListRecord(const db::Connection& conn, data::DataSet& rows,
                               RecordEditor& editor, Kind kind)
    : MasterRecord(conn, rows, editor, tableOf(kind)), m_kind(kind) {}

// Fare and OtherType name their own tables; BriefSet, and any other value, falls through to
// "BriefSet".
QString CodeListRecord::tableOf(Kind kind) {
    switch (kind) {
        case Kind::Fare:
            return QStringLiteral("Fare");
        case Kind::OtherType:
            return QStringLiteral("OtherType");
        case Kind::BriefSet:
            break;
    }
    return QStringLiteral("BriefSet");
}

bool CodeListRecord::validate() {
    // A fee item may be saved without a text.
    if (m_kind == Kind::OtherType &&
        (isEmpty(QStringLiteral("Id")) || isEmpty(QStringLiteral("Type"))))
        return refuse(QStringLiteral("支付方式和类型必须填写！"));
    if (m_kind == Kind::BriefSet && isEmpty(QStringLiteral("Id")))
        return refuse(QStringLiteral("摘要名称必须填写！"));
    // Only a new entry is checked against existing codes; an edit may keep or repeat a text.
    if (mode() == RecordEditor::AddMode && codeTaken(table()))
        return refuseDuplicate(duplicateMessage());
    return true;
}

QString CodeListRecord::duplicateMessage() const {
    switch (m_kind) {
        case Kind::Fare:
            return QStringLiteral("该费用已重复！请重新录入");
        case Kind::OtherType:
            return QStringLiteral("该支付方式已重复！请重新录入");
        case Kind::BriefSet:
            break;
    }
    return QStringLiteral("该摘要名称已重复！请重新录入");
}
