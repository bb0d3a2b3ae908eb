#pragma once

#include <QString>

// A row of the system log for one of the big actions (月结, 数据备份, 用户权限, ...): the user's
// name, now, the action and what it acted on ("月结 2026年11月"). Written once the action is
// done; a row that cannot be written is lost and the action stays done.
void LogAction(const QString& action, const QString& subject);
// The type of such a row ("执行"; a window's rows are "进入" and "退出").
QString ActionLogType();
