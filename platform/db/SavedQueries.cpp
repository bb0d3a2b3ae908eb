/*
 * Keeps named SQL texts in one process-wide table keyed by lower-cased names, so look-ups ignore
 * case and a later add replaces the text.
 */
#include "platform/db/SavedQueries.h"

#include "platform/db/DbError.h"

namespace db {

// Created on first use.
QHash<QString, QString>& SavedQueries::registry() {
    static QHash<QString, QString> r;
    return r;
}

void SavedQueries::add(const QString& name, const QString& sql) {
    registry().insert(name.toLower(), sql);
}

bool SavedQueries::contains(const QString& name) {
    return registry().contains(name.toLower());
}

QString SavedQueries::sql(const QString& name) {
    auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd())
        throw DbError(QStringLiteral("查询不存在: %1").arg(name));
    return it.value();
}

}  // namespace db
