#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

// What SQLite stores of a value bound to a column, as the connection reads it back: a writer can
// show what it wrote without reading the row.
namespace db {

// SQLite's affinity of a declared column type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const QString& declaredType);
// A value bound to a column of that affinity as a read of the column gives it back: SQLite's
// conversion, read as Qt reads values (integers as qlonglong, reals as double, texts as QString,
// null as a null QString). Invalid where the conversion is not followed here (a text in a numeric
// column, a real in a text column, other types): the caller reads the row instead.
QVariant readBack(const QVariant& bound, Affinity affinity);
// What each column takes when an insert leaves it out or gives it null through coalesce with its
// default, as a read gives it back: its default when that is a literal, else null; invalid where
// the default is an expression.
QVariantList columnDefaults(const QList<Connection::ColumnInfo>& columns);

}  // namespace db
