#pragma once

#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace data {
class DataSet;
}

// The system log as the log viewer filters and purges it.
namespace logview {

// Rows from the first day's midnight up to, not including, the midnight after the last day.
db::Condition Range(const QDate& from, const QDate& to);
// Fills the data set with the rows of the range, the module name containing moduleText (when
// not empty) and the user's name (when not empty), oldest first; with his code too, only his
// rows and those of earlier versions, which name nobody by code. The 操作员 column names the user
// as UserLabel does.
void Query(data::DataSet& rows, const db::Connection& sys, const QDate& from, const QDate& to,
           const QString& moduleText = {}, const QString& userName = {},
           const QString& userCode = {});
// A user as the log shows him: "张三(001)"; the name alone where the code is not known.
QString UserLabel(const QString& name, const QString& code);
// The users the filter offers, in the order they were added.
struct LogUser {
    QString code;
    QString name;
};
QList<LogUser> Users(const db::Connection& sys);
// May the user purge the log? Only with 删除 on 系统日志 granted as his other rights are (his own
// row, else for the super user every right, else the template's; a user with none has not got
// it). The cell of a set made before it was a right ("⊙") does not grant it.
bool MayPurge(const db::Connection& sys, const QString& userCode);
// "对不起,你没有删除权限!" when the user may not purge, else empty.
QString PurgeRefusal(const db::Connection& sys, const QString& userCode);
// Deletes the rows of the range and writes the purge's own row (the user, now, "清理日志" and the
// range), in one transaction; returns how many were deleted. A user who may not purge
// deletes nothing: DbError with PurgeRefusal.
int Purge(const db::Connection& sys, const QDate& from, const QDate& to, const QString& userCode,
          const QString& userName);

}  // namespace logview
