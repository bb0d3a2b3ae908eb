#include "platform/db/DatabaseCheck.h"

#include "platform/db/Connection.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace db {

namespace {
QStringList tablesOf(const Connection& c) {
    QStringList names;
    QSqlQuery q = c.exec(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
        "order by name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}
}  // namespace

QString databaseProblem(const QString& file, const QStringList& tables, CheckDepth depth) {
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件不存在");
    // A file another program holds locked is not damaged: say which it is.
    auto unreadable = [](const QString& why) {
        return why.contains(Connection::kBusyText) ? Connection::kBusyText
                                                   : QStringLiteral("不是数据库文件或文件已损坏");
    };
    Connection c(file);
    QString err;
    if (!c.open(&err))
        return unreadable(err);
    try {
        const QString check =
            c.scalar(depth == CheckDepth::Full ? QStringLiteral("pragma integrity_check")
                                               : QStringLiteral("pragma quick_check"))
                .toString();
        if (check != QStringLiteral("ok"))
            return QStringLiteral("文件已损坏(完整性检查未通过)");
        QSet<QString> have;
        for (const QString& t : tablesOf(c))
            have.insert(t.toLower());
        QStringList missing;
        for (const QString& t : tables)
            if (!have.contains(t.toLower()))
                missing << t;
        if (!missing.isEmpty()) {
            const QString shown = missing.size() > 5
                                      ? QStringList(missing.mid(0, 5)).join(u',') + u'…'
                                      : missing.join(u',');
            return QStringLiteral("不是本系统的数据文件(缺少数据表 ") + shown + u')';
        }
    } catch (const DbError& e) {
        return unreadable(e.message());
    }
    return {};
}

QStringList tableNames(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {};
    Connection c(file);
    if (!c.open())
        return {};
    try {
        return tablesOf(c);
    } catch (const DbError&) {
        return {};
    }
}

}  // namespace db
