#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Connection;

// How thoroughly a file is checked: its header and schema at every opening (cost independent of
// its size), every page where it pays (the catalogue after an unclean end, before a restore; an
// open set's files in the background, see FileCheck.h), every page and index entry where a copy
// is made.
enum class CheckDepth { Header, Quick, Full };

// Empty when the file is an intact SQLite database holding every table named (case ignored);
// else the problem in plain words. Never throws.
QString databaseProblem(const QString& file, const QStringList& tables,
                        CheckDepth depth = CheckDepth::Quick);

// Empty when the first page's header is a SQLite header and the file is as long as it says.
// Read through SQLite, which keeps its descriptor open while a connection of this process holds a
// lock on the file (closing any descriptor of a file drops every lock the process holds on it).
QString headerProblem(const QString& file);
// The same for the first 100 bytes and the size read by whoever has the file open.
QString headerProblem(const QString& file, const QByteArray& header, qint64 size);

// The first 100 bytes (fewer in a shorter file) and the size of the connection's file, read
// through SQLite's own descriptor of it; false when they cannot be read.
bool readHeader(const Connection& c, QByteArray* header, qint64* size);

// True when a journal or write-ahead log lies beside the file: the last program that wrote it
// may have ended without closing it (or another one has it open now).
bool mayHaveEndedUncleanly(const QString& file);

// The objects of the file's schema that the template does not have (tables, indexes, triggers and
// views, as "trigger Name"); empty when the file holds only what the template has. Internal
// objects of SQLite are allowed. An unreadable file or template gives "?" with the cause.
QStringList foreignSchemaItems(const QString& file, const QString& templateFile);
// The message for such objects, naming them.
QString foreignSchemaProblem(const QStringList& items);

// The first value of the file longer than its column allows, as a refusal naming its table and
// column; empty when none is. A column's bound is the length the template declares for it
// ("text(30)": 30 characters), else kLongestValue: a value many megabytes long would cost every
// showing of its row that much time and memory. An unreadable file or template says so.
inline constexpr int kLongestValue = 65535;
QString overlongValueProblem(const QString& file, const QString& templateFile);

// A name quoted as an SQL identifier.
QString quotedIdentifier(const QString& name);
// The index of the first of conditions (SQL over a table's columns) that a row of the table meets,
// in one pass over the table (the first such row's first condition); -1 when no row meets one.
int firstConditionMet(const Connection& c, const QString& table, const QStringList& conditions);

// A table of a template whose rows are keyed by these columns together.
struct SeedTable {
    QString table;
    QStringList keyColumns;
};

// Adds to the tables named the template's rows whose key they lack (none without a key column; a
// table the file lacks is left to upgradeSchema). Rows already there are never changed. False with
// *error when the file or the template cannot be read; nothing is changed then.
bool addTemplateRows(const QString& file, const QString& templateFile,
                     const QList<SeedTable>& tables, QString* error = nullptr);

// The tables of a database file, empty when it cannot be read.
QStringList tableNames(const QString& file);

}  // namespace db
