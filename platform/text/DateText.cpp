/*
 * Writes and reads dates in the yyyy-MM-dd form, with hand-written fast paths for four-digit years
 * and a looser parser for typed input that also takes unpadded dates and a trailing time.
 */
#include "platform/text/DateText.h"

namespace text {

QString dateText(const QDate& d) {
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // Written digit by digit: QDate::toString goes through the calendar and the format's parser
    // at every call, and every bill save writes dates. Other years as Qt writes them.
    if (!d.isValid() || year < 1000 || year > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // Example: 2026-01-05 gives year digits 2, 0, 2, 6, then zero-padded 01 and 05; months and
    // days stay under 100, so two digits always suffice.
    const char16_t text[10] = {char16_t(u'0' + year / 1000),
                               char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),
                               u'-',
                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),
                               u'-',
                               char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QDate parseDate(const QString& s) {
    // The first ten characters cover a date followed by a time, e.g. "2026-01-31 08:00".
    const QString t = s.trimmed().left(10);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s.trimmed().section(u' ', 0, 0), QStringLiteral("yyyy-M-d"));
    return d;
}

QDate storedDate(const QString& s) {
    // Fast path for exactly ten characters with dashes at positions 4 and 7; the loops stop at the
    // first non-digit.
    if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int p = 0; p < 3 && digits; ++p)
            for (int i = starts[p]; i < starts[p] + lengths[p] && digits; ++i) {
                const char16_t c = s[i].unicode();
                digits = c >= u'0' && c <= u'9';
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        // QDate gives an invalid date for impossible parts such as month 13; a year of 0 or any
        // non-digit goes to the ISO parser instead.
        if (digits && parts[0] > 0)
            return QDate(parts[0], parts[1], parts[2]);
    }
    return QDate::fromString(s, Qt::ISODate);
}

QDateTime parseDateTime(const QString& s) {
    QDateTime t = QDateTime::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) {
        const QDate d = parseDate(s);
        // A plain date becomes that date at midnight.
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
    // Strict padded form only: "2026-1-5" is rejected, and whitespace-only input counts as empty.
    return t.isEmpty() || QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace text
