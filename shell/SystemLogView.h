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
// May the user purge the log? Only with 删除 granted on 系统日志; a user without rights rows (the
// super user) may. The cell of a set made before it was a right ("⊙") does not grant it.
bool MayPurge(const db::Connection& sys, const QString& userCode);
// "对不起,你没有删除权限!" when the user may not purge, else empty.
QString PurgeRefusal(const db::Connection& sys, const QString& userCode);
// Deletes the rows of the range and writes the purge's own row (the user's name, now, "清理日志"
// and the range), in one transaction; returns how many were deleted. A user who may not purge
// deletes nothing: DbError with PurgeRefusal.
int Purge(const db::Connection& sys, const QDate& from, const QDate& to, const QString& userCode,
          const QString& userName);

}  // namespace logview
