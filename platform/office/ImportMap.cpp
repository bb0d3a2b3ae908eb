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
// A map has a row per column of a list; anything far larger is not a saved map.
constexpr qint64 kMaxMapBytes = 1024 * 1024;
}  // namespace

bool save(const QString& file, const ImportFieldMap& map, QString* error) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QStringList lines = {office::delimitedLine(kTitle, u',')};
    for (const ImportMapRow& r : map)
        lines << office::delimitedLine(
            {r.fieldName, r.caption, r.preValue, r.sourceField, r.defaultValue}, u',');
    return office::writeUtf8Lines(file, lines, error);
}

bool parse(const QByteArray& bytes, ImportFieldMap* map) {
    if (bytes.size() > kMaxMapBytes)
        return false;
    const QList<QStringList> rows = office::parseDelimited(bytes);
    if (rows.isEmpty() || rows.first() != kTitle)
        return false;
    ImportFieldMap read;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        if (r.value(0).isEmpty())
            continue;
        read.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)});
    }
    *map = read;
    return true;
}

bool load(const QString& file, ImportFieldMap* map) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxMapBytes)
        return false;
    return parse(f.readAll(), map);
}

}  // namespace importmap
