#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace office {

// dBase III tables through shapelib: text in GBK with language driver 0x4D (GB18030 where GBK
// cannot hold a text), numbers, dates
// (yyyy-MM-dd in the program, YYYYMMDD in the file) and logicals. The one place that reads and
// writes .dbf files.
struct DbfField {
    enum Type { Text, Number, Date, Logical };
    QString name;  // cut to 10 bytes, made unique on writing
    Type type = Text;
    int width = 0;     // bytes; 0: from the values
    int decimals = 0;  // a number field's: at least these where its values leave room
};

struct DbfTable {
    QList<DbfField> fields;
    // One value per field; null: empty. A number field whose text is no number keeps the text,
    // so that whoever reads it can name the value.
    QList<QVariantList> rows;
    QStringList notes;  // what was left out of the reading (memo texts without their file)
};

inline constexpr int kDbfLanguageDriverGbk = 0x4D;
// The most characters of a number field that dBase and its readers take.
inline constexpr int kDbfMaxNumberWidth = 20;

// Sizes a number field to its values: as wide as the longest one written out, sign included,
// with as many decimals as keep each to 15 significant digits and more, up to field.decimals,
// where the width leaves room. False, the field unchanged and *misfit set to the first value
// that does not fit, when kDbfMaxNumberWidth characters cannot hold a value so.
bool fitDbfNumbers(DbfField& field, const QList<double>& values, double* misfit = nullptr);
// What the user is told when a column's value does not fit a number field: the value as shown
// (by default written out in full, never with an exponent unless it is too small to show).
QString dbfNumberRefusal(const QString& column, double value, const QString& shown = {});

// Writes the table, replacing a file of that name; false with *error set when it cannot. Text
// is GBK, or GB18030 with a .cpg file stating it when a text holds a character GBK has not.
// Number fields without a width are sized by fitDbfNumbers; a value none can hold refuses the
// table, naming the field.
bool writeDbf(const QString& path, DbfTable table, QString* error = nullptr);
// Reads a table; false with *error naming the file when it is missing or not a sound .dbf.
// Text is read in the code page that a .cpg file beside the table names, otherwise in the one
// of the language driver byte, otherwise as UTF-8 when every text value is valid UTF-8, else as
// GBK; a field holding text not valid in that code page is named in notes. Memo fields (M) take
// their text from the .dbt or .fpt file beside the table. Clipper's character fields past 255
// bytes (their length's high byte in the decimals byte) are read whole. Visual FoxPro's binary
// fields are decoded (I, Y, B as numbers, T as yyyy-MM-dd HH:mm:ss to the nearest second in a
// date field), its null flags honoured and their system column left out.
// keepGoing is asked now and then with the share read (0..1000); false cancels.
bool readDbf(const QString& path, DbfTable* out, QString* error = nullptr,
             const std::function<bool(int)>& keepGoing = {});
// The character set a table names for its text (by a .cpg file or its language driver), as
// iconv names it ("UTF-8", "GBK", "CP1252"...); empty when it names none.
QByteArray dbfCharset(const QString& path);
// The language driver byte of a .dbf file; -1 when unreadable.
int dbfLanguageDriver(const QString& path);

}  // namespace office
