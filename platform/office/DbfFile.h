#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace office {

// dBase III tables through shapelib: text in GBK with language driver 0x4D, numbers, dates
// (yyyy-MM-dd in the program, YYYYMMDD in the file) and logicals. The one place that reads and
// writes .dbf files.
struct DbfField {
    enum Type { Text, Number, Date, Logical };
    QString name;  // cut to 10 bytes, made unique on writing
    Type type = Text;
    int width = 0;  // bytes; 0: from the values (text) or 20 (number)
    int decimals = 0;
};

struct DbfTable {
    QList<DbfField> fields;
    QList<QVariantList> rows;  // one value per field; null: empty
};

inline constexpr int kDbfLanguageDriverGbk = 0x4D;

// Writes the table, replacing a file of that name; false with *error set when it cannot.
bool writeDbf(const QString& path, DbfTable table, QString* error = nullptr);
// Reads a table; false with *error naming the file when it is missing or not a sound .dbf.
// Text of a file without language driver 0x4D is read as GBK all the same.
bool readDbf(const QString& path, DbfTable* out, QString* error = nullptr);
// The language driver byte of a .dbf file; -1 when unreadable.
int dbfLanguageDriver(const QString& path);

}  // namespace office
