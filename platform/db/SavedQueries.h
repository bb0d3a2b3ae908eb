#pragma once

#include <QHash>
#include <QString>

namespace db {

// Named SQL texts with parameters, run by Connection::execSaved. Business folders register
// theirs at start-up; the plain ones are views of the schema instead.
class SavedQueries {
public:
    static void add(const QString& name, const QString& sql);
    static bool contains(const QString& name);
    static QString sql(const QString& name);  // throws DbError for an unknown name

private:
    static QHash<QString, QString>& registry();
};

}  // namespace db
