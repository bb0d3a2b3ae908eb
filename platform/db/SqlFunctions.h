#pragma once

#include <QSqlDatabase>

namespace db {

// Registers R(x, d), year(d), month(d), day(d) on the connection's SQLite handle.
bool registerSqlFunctions(const QSqlDatabase& db);

}  // namespace db
