#pragma once

#include <QString>

namespace db {

class Connection;

// Why a statement that comes from a file rather than the program may not run on the connection:
// it is not one statement, not valid, or not a read-only select (a write, ATTACH, VACUUM, PRAGMA
// or a transaction command: while it is prepared here, the connection's authorizer refuses every
// action but reading). Empty when it is one read-only select.
QString selectOnlyProblem(const Connection& conn, const QString& sql);

}  // namespace db
