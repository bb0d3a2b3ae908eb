/*
 * Writes and reads an import field map as comma-separated lines: a fixed five-name title line, one
 * line per row, then an optional line pairing the sheet marker with a sheet name. save builds the
 * lines and hands them to office::writeUtf8Lines, while load reads a capped file and passes its
 * bytes to parse, which checks the title and rebuilds the rows.
 */
#include "platform/office/ImportMap.h"

#include "platform/office/SheetReaders.h"
#include "platform/office/TextTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace importmap {

namespace {
const QStringList kTitle = {QStringLiteral("FieldName"), QStringLiteral("CFieldName"),
                            QStringLiteral("PreValue"), QStringLiteral("SFieldName"),
                            QStringLiteral("DefaultValue")};
// The line that keeps the sheet: no column's name begins with "*".
const QString kSheet = QStringLiteral("*Sheet");
// A map has a row per column of a list; anything far larger is not a saved map.
constexpr qint64 kMaxMapBytes = 1024 * 1024;
}  // namespace

bool save(const QString& file, const ImportFieldMap& map, QString* error, const QString& sheet) {
    // Creates the parent folder first so a save into a folder not yet made can be written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QStringList lines = {office::delimitedLine(kTitle, u',')};
    for (const ImportMapRow& r : map)
        lines << office::delimitedLine(
            {r.fieldName, r.caption, r.preValue, r.sourceField, r.defaultValue}, u',');
    if (!sheet.isEmpty())
        lines << office::delimitedLine({kSheet, sheet}, u',');
    return office::writeUtf8Lines(file, lines, error);
}

bool parse(const QByteArray& bytes, ImportFieldMap* map, QString* sheet) {
    if (bytes.size() > kMaxMapBytes)
        return false;
    const QList<QStringList> rows = office::parseDelimited(bytes);
    // The title must hold all five names in this order; any other first row means the bytes are
    // not a map.
    if (rows.isEmpty() || rows.first() != kTitle)
        return false;
    ImportFieldMap read;
    QString sheetRead;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        if (r.value(0) == kSheet) {
            sheetRead = r.value(1);
            continue;
        }
        // Rows with an empty first cell are dropped; value() yields empty text for cells a short
        // row lacks, so a two-cell row keeps its last three fields empty.
        if (r.value(0).isEmpty())
            continue;
        read.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)});
    }
    *map = read;
    if (sheet)
        *sheet = sheetRead;
    return true;
}

bool load(const QString& file, ImportFieldMap* map, QString* sheet) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxMapBytes)
        return false;
    return parse(f.readAll(), map, sheet);
}

}  // namespace importmap
