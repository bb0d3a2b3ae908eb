#pragma once

#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

// A row of the system log for one of the big actions (月结, 数据备份, 用户权限, ...): the user,
// now, the action and what it acted on ("月结 2026年11月"). Written once the action is
// done; a row that cannot be written is lost and the action stays done.
void LogAction(const QString& action, const QString& subject);
// The type of such a row ("执行"; a window's rows are "进入" and "退出").
QString ActionLogType();
// Writes a row of the system log at once: the user by name (what every version shows) and by
// code (names may be shared), what was done or entered, when, and its type.
void InsertLogRow(const db::Connection& sys, const QString& userCode, const QString& userName,
                  const QString& what, const QString& type, const QDateTime& at);
