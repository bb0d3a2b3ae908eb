#pragma once

#include <QString>
#include <QStringList>

namespace db {

// How thoroughly a file is checked: quick at every opening, full where a copy is made.
enum class CheckDepth { Quick, Full };

// Empty when the file is an intact SQLite database holding every table named (case ignored);
// else the problem in plain words. Never throws.
QString databaseProblem(const QString& file, const QStringList& tables,
                        CheckDepth depth = CheckDepth::Quick);

// The tables of a database file, empty when it cannot be read.
QStringList tableNames(const QString& file);

}  // namespace db
