/*
 * Parses typed dates with one regular expression, compiled once.
 */
#include "platform/text/TypedDate.h"

#include <QRegularExpression>

namespace text {

QDate typedDate(const QString& s) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|(\\d{2})(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(s.trimmed());
    if (!m.hasMatch())
        return {};
    const bool joined = !m.captured(2).isEmpty();
    // The backreference requires both separators to be equal, so "2026-1/1" fails. "2026-2-30"
    // matches but gives a null date.
    return QDate(m.captured(1).toInt(), m.captured(joined ? 3 : 5).toInt(),
                 m.captured(joined ? 4 : 6).toInt());
}

}  // namespace text
