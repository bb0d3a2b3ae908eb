#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace db {

// Registers R(x, d), year(d), month(d), day(d) and the aggregate sums_by(key, v1, ..., vn) on
// the connection's SQLite handle.
bool registerSqlFunctions(const QSqlDatabase& db);

// What sums_by(key, v1, ..., vn) gives: for each key text, the sums of v1 to vn over its rows,
// each value added in the rows' order as this SQLite's sum() adds it (a null adds nothing; a
// sum of nothing is 0; a null key is the key ''). One pass gives the sums of several kinds of
// row, where a filtered sum() per kind and value tests every row once per sum. A null result
// (no rows) gives no key.
QHash<QString, QList<double>> sumsByKey(const QVariant& result);

}  // namespace db
