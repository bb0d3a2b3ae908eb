#include "shell/SystemLogView.h"

#include "platform/data/DataSet.h"
#include "platform/text/DateText.h"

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

int Purge(const db::Connection& sys, const QDate& from, const QDate& to) {
    const db::Condition where = Range(from, to);
    return sys.execute(QStringLiteral("delete from SystemLog") + where.whereClause(),
                       where.values());
}

}  // namespace logview
