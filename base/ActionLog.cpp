#include "base/ActionLog.h"

#include "base/DataModules.h"

QString ActionLogType() {
    return QStringLiteral("执行");
}

void LogAction(const QString& action, const QString& subject) {
    try {
        DMSystem().WriteLog(subject.isEmpty() ? action : action + u' ' + subject, ActionLogType());
    } catch (const db::DbError&) {
        // The action is done; only its row is lost.
    }
}
