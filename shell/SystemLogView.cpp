/*
 * Serves the log viewer over the SystemLog table. Query builds a condition from the date range and
 * the optional filters, loads the rows, then rewrites the name column with UserLabel. MayPurge
 * first needs RightGranted, then also looks at the stored right cell. Purge checks that right,
 * deletes the range and logs its own row inside one transaction.
 */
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
    // The upper bound is the day after to, so from equal to to covers that whole day. IntoTime is
    // compared with dateText strings.
    return db::Condition(QStringLiteral("IntoTime >= ? and IntoTime < ?"),
                         {text::dateText(from), text::dateText(to.addDays(1))});
}

QString UserLabel(const QString& name, const QString& code) {
    // An empty code gives the name alone, with no empty "()".
    return code.isEmpty() ? name : name + u'(' + code + u')';
}

void Query(data::DataSet& rows, const db::Connection& sys, const QDate& from, const QDate& to,
           const QString& moduleText, const QString& userName, const QString& userCode) {
    db::Condition where = Range(from, to);
    if (!moduleText.isEmpty())
        where.andWith(db::Condition::contains(QStringLiteral("ModuleCode"), moduleText));
    if (!userName.isEmpty())
        where.andWith(db::Condition::equals(QStringLiteral("UseCode"), userName));
    if (!userCode.isEmpty())
        where.andWith(db::Condition(QStringLiteral("(UserCode = ? or coalesce(UserCode, '') = '')"),
                                    {userCode}));
    rows.load(sys,
              QStringLiteral("select LogId, UseCode, UserCode, IntoTime, ModuleCode, Type from "
                             "SystemLog") +
                  where.whereClause() + QStringLiteral(" order by IntoTime, LogId"),
              where.values());
    // The name alone does not tell two users of one name apart.
    const int name = rows.fieldIndex(QStringLiteral("UseCode"));
    const int code = rows.fieldIndex(QStringLiteral("UserCode"));
    // Overwrites the name column after loading; the code column is read from the same row for each
    // label.
    rows.fillColumn(name, [&](int r) {
        return UserLabel(rows.valueAt(r, name).toString(), rows.valueAt(r, code).toString());
    });
}

QList<LogUser> Users(const db::Connection& sys) {
    QList<LogUser> users;
    QSqlQuery q =
        sys.exec(QStringLiteral("select UseCode, UseName from SystemUser order by rowid"));
    while (q.next())
        users.append({q.value(0).toString(), q.value(1).toString()});
    return users;
}

bool MayPurge(const db::Connection& sys, const QString& userCode) {
    if (!RightGranted(sys, userCode, QStringLiteral("FrmLog"), QStringLiteral("RDelete")))
        return false;
    // The cell that decided: "⊙" (a set made before purging was a right) does not grant it. None
    // where the super user has no row of his own.
    QVariant cell = sys.scalar(QStringLiteral("select RDelete from UserModule where UseCode = ? "
                                              "and ModuleId = 'FrmLog'"),
                               {userCode});
    // With no row of his own, a user whose Duty is not 超级用户 falls back to the row for code 000000.
    // A super user without his own row keeps an invalid cell.
    if (!cell.isValid() &&
        sys.scalar(QStringLiteral("select Duty from SystemUser where UseCode = ?"), {userCode})
                .toString() != QStringLiteral("超级用户"))
        cell =
            sys.scalar(QStringLiteral("select RDelete from UserModule where UseCode = "
                                      "'000000' and ModuleId = 'FrmLog'"));
    // An invalid cell grants the right, since RightGranted has already passed. Any text other than
    // "√", "⊙" included, refuses it.
    return !cell.isValid() || cell.toString() == QStringLiteral("√");
}

QString PurgeRefusal(const db::Connection& sys, const QString& userCode) {
    return MayPurge(sys, userCode) ? QString() : RightRefusal(QStringLiteral("RDelete"));
}

int Purge(const db::Connection& sys, const QDate& from, const QDate& to, const QString& userCode,
          const QString& userName) {
    // The refusal is thrown inside the transaction, before any delete, and commit is never
    // reached.
    db::Transaction t(sys);
    if (const QString refusal = PurgeRefusal(sys, userCode); !refusal.isEmpty())
        throw db::DbError(refusal);
    const db::Condition where = Range(from, to);
    const int removed =
        sys.execute(QStringLiteral("delete from SystemLog") + where.whereClause(), where.values());
    const QString what = QStringLiteral("清理日志 ") + text::dateText(from) +
                         QStringLiteral(" 到 ") + text::dateText(to);
    // Inserted after the delete, so the purge's own row survives even when the current moment lies
    // inside the range.
    InsertLogRow(sys, userCode, userName, what, ActionLogType(), QDateTime::currentDateTime());
    t.commit();
    // The count covers only the deleted rows, not the purge's own row.
    return removed;
}

}  // namespace logview
