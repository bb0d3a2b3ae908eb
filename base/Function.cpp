/*
 * Shared helpers for windows: an unsaved-data exit question, a digit check, an information box,
 * and the display format and Double typing applied to named numeric dataset columns.
 */
#include "base/Function.h"

#include "platform/data/DataSet.h"
#include "platform/ui/MessageService.h"

bool AskExitUnsaved() {
    return ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("数据未存盘，是否退出？"), false);
}

bool IsAllDigits(const QString& text) {
    // Compares UTF-16 units against '0'..'9', so full-width or other non-ASCII digits count as
    // non-digits.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void ShowInfo(const QString& text) {
    ui::information(QStringLiteral("信息"), text);
}

QString DecimalDisplayFormat(int n) {
    if (n == 0)
        return QStringLiteral("0");
    // std::max guards a negative n; n = 3 gives "0." plus three zeros, "0.000".
    return QStringLiteral("0.") + QString(std::max(0, n), u'0');
}

void SetDecimalColumns(data::DataSet& rows, const QStringList& columns, int decimals) {
    // Missing columns are added first so SetDecimalFields, which skips absent names, formats them
    // too.
    for (const QString& c : columns)
        if (rows.fieldIndex(c) < 0)
            rows.addField(data::Field(c, {}, QMetaType::Double));
    SetDecimalFields(rows, columns, decimals);
}

void SetDecimalFields(data::DataSet& rows, const QStringList& columns, int decimals) {
    const QString format = DecimalDisplayFormat(decimals);
    for (const QString& c : columns)
        if (data::Field* f = rows.findField(c)) {
            f->type = QMetaType::Double;
            f->displayFormat = format;
        }
}
