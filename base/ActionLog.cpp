/*
 * Writes rows of the system log: action rows go through the system data module with the type 执行,
 * and plain rows through a parameterised insert.
 */
#include "base/ActionLog.h"

#include "base/DataModules.h"
#include "platform/text/DateText.h"

QString ActionLogType() {
    return QStringLiteral("执行");
}

void LogAction(const QString& action, const QString& subject) {
    try {
        // An empty subject gives the action alone, otherwise the action, a space and the subject.
        // Only a database error is swallowed.
        DMSystem().WriteLog(subject.isEmpty() ? action : action + u' ' + subject, ActionLogType());
    } catch (const db::DbError&) {
        // The action is done; only its row is lost.
    }
}

void InsertLogRow(const db::Connection& sys, const QString& userCode, const QString& userName,
                  const QString& what, const QString& type, const QDateTime& at) {
    // The values bind in column order, so UseCode gets the user's name and UserCode the code.
    sys.exec(QStringLiteral("insert into SystemLog (UseCode, UserCode, ModuleCode, IntoTime, Type) "
                            "values (?, ?, ?, ?, ?)"),
             {userName, userCode, what, text::dateTimeText(at), type});
}
