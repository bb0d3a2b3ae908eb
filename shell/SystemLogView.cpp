#include "shell/SystemLogView.h"

#include "base/ActionLog.h"
#include "base/DataModules.h"
#include "platform/data/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

#include <QDateTime>
#include <QSqlQuery>

namespace logview {

db::Condition Range(const QDate& from, const QDate& to) {
    return db::Condition(QStringLiteral("IntoTime >= ? and IntoTime < ?"),
                         {text::dateText(from), text::dateText(to.addDays(1))});
}

void Query(data::DataSet& rows, const db::Connection& sys, const QDate& from, const QDate& to,
           const QString& moduleText, const QString& userName) {
    db::Condition where = Range(from, to);
    if (!moduleText.isEmpty())
        where.andWith(db::Condition::contains(QStringLiteral("ModuleCode"), moduleText));
    if (!userName.isEmpty())
        where.andWith(db::Condition::equals(QStringLiteral("UseCode"), userName));
    rows.load(sys,
              QStringLiteral("select LogId, UseCode, IntoTime, ModuleCode, Type from SystemLog") +
                  where.whereClause() + QStringLiteral(" order by IntoTime, LogId"),
              where.values());
}

bool MayPurge(const db::Connection& sys, const QString& userCode) {
    if (!sys.scalar(QStringLiteral("select 1 from UserModule where UseCode = ?"), {userCode})
             .isValid())
        return true;
    return sys.scalar(QStringLiteral("select RDelete from UserModule where UseCode = ? and "
                                     "ModuleId = 'FrmLog'"),
                      {userCode})
               .toString() == QStringLiteral("√");
}

QString PurgeRefusal(const db::Connection& sys, const QString& userCode) {
    return MayPurge(sys, userCode) ? QString() : RightRefusal(QStringLiteral("RDelete"));
}

int Purge(const db::Connection& sys, const QDate& from, const QDate& to, const QString& userCode,
          const QString& userName) {
    db::Transaction t(sys);
    if (const QString refusal = PurgeRefusal(sys, userCode); !refusal.isEmpty())
        throw db::DbError(refusal);
    const db::Condition where = Range(from, to);
    const int removed =
        sys.execute(QStringLiteral("delete from SystemLog") + where.whereClause(), where.values());
    const QString what = QStringLiteral("清理日志 ") + text::dateText(from) +
                         QStringLiteral(" 到 ") + text::dateText(to);
    sys.exec(QStringLiteral("insert into SystemLog (UseCode, ModuleCode, IntoTime, Type) values "
                            "(?, ?, ?, ?)"),
             {userName, what, text::dateTimeText(QDateTime::currentDateTime()), ActionLogType()});
    t.commit();
    return removed;
}

}  // namespace logview
