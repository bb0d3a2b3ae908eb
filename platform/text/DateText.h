#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace text {

// The one date form the system shows and stores: yyyy-MM-dd (and yyyy-MM-dd HH:mm:ss).
QString dateText(const QDate& d);
inline QString dateTimeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// Accepts "yyyy-MM-dd", with or without a time part, and "yyyy-M-d".
QDate parseDate(const QString& s);
QDateTime parseDateTime(const QString& s);
// A stored date (yyyy-MM-dd) as QDate::fromString(s, Qt::ISODate) reads it, without its parser
// for the usual form: every bill shown reads one.
QDate storedDate(const QString& s);

// Empty, or a real calendar date written yyyy-MM-dd ("2026-13-45" is not).
bool isDateTextOrEmpty(const QString& s);
// The message for a date that is not one.
inline QString badDateMessage() {
    return QStringLiteral("日期不正确！请按“年-月-日”输入，例如 2026-01-31");
}

// First and last day of a month.
QDate monthStart(const QDate& d);
QDate monthEnd(const QDate& d);

}  // namespace text
