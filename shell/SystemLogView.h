#pragma once

#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QStringList>

namespace data {
class DataSet;
}

// The system log as the log viewer filters and purges it.
namespace logview {

// Rows from the first day's midnight up to, not including, the midnight after the last day.
db::Condition Range(const QDate& from, const QDate& to);
// Fills the data set with the rows of the range, the module name containing moduleText (when
// not empty) and the user's name (when not empty), oldest first.
void Query(data::DataSet& rows, const db::Connection& sys, const QDate& from, const QDate& to,
           const QString& moduleText = {}, const QString& userName = {});
// Deletes the rows of the range; returns how many.
int Purge(const db::Connection& sys, const QDate& from, const QDate& to);

}  // namespace logview
