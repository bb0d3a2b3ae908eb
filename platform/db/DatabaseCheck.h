#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// How thoroughly a file is checked: quick at every opening, full where a copy is made.
enum class CheckDepth { Quick, Full };

// Empty when the file is an intact SQLite database holding every table named (case ignored);
// else the problem in plain words. Never throws.
QString databaseProblem(const QString& file, const QStringList& tables,
                        CheckDepth depth = CheckDepth::Quick);

// A table of a template whose rows are keyed by one column.
struct SeedTable {
    QString table;
    QString keyColumn;
};

// Adds to the tables named the template's rows whose key they lack (none without a key column; a
// table the file lacks is left to upgradeSchema). Rows already there are never changed. False with
// *error when the file or the template cannot be read; nothing is changed then.
bool addTemplateRows(const QString& file, const QString& templateFile,
                     const QList<SeedTable>& tables, QString* error = nullptr);

// The tables of a database file, empty when it cannot be read.
QStringList tableNames(const QString& file);

}  // namespace db
