#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace bill {

// Text shown when a day's sequence of a bill kind is used up.
QString billNumberFullText();

// The two-letter prefix the bill-type table holds for a master table; throws db::DbError when
// the table has no row.
QString billPrefix(const db::Connection& conn, const QString& masterTable);

// The next number in table.column: prefix, the business date as yymmdd and a three-digit day
// sequence one above the day's greatest. Throws Refusal when the sequence would pass 999.
QString nextBillNo(const db::Connection& conn, const QString& table, const QString& column,
                   const QString& prefix, const QDate& businessDate);
// The same with the prefix the bill-type table holds for table (billPrefix), read together with
// the day's greatest number.
QString nextBillNo(const db::Connection& conn, const QString& table, const QString& column,
                   const QDate& businessDate);

}  // namespace bill
