#include "platform/text/DateText.h"

namespace text {

QDate parseDate(const QString& s) {
    const QString t = s.trimmed().left(10);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s.trimmed().section(u' ', 0, 0), QStringLiteral("yyyy-M-d"));
    return d;
}

QDateTime parseDateTime(const QString& s) {
    QDateTime t = QDateTime::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) {
        const QDate d = parseDate(s);
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    return t;
}

QDate monthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}
QDate monthEnd(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

bool isDateTextOrEmpty(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() || QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace text
