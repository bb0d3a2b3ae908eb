#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One row of the import's field map: a target column, its caption, a leading text put before
// every imported value, the source field it takes its value from and the value used when that
// is blank.
struct ImportMapRow {
    QString fieldName;
    QString caption;
    QString preValue;
    QString sourceField;
    QString defaultValue;
};
using ImportFieldMap = QList<ImportMapRow>;

// The saved field maps as comma-separated UTF-8 text, a title line first; with them the sheet of
// a workbook the map was made for (empty: none).
namespace importmap {
// False with *error when the file cannot be written.
bool save(const QString& file, const ImportFieldMap& map, QString* error = nullptr,
          const QString& sheet = {});
// False when the file cannot be read or is not a saved map; *map is then left as it was.
bool load(const QString& file, ImportFieldMap* map, QString* sheet = nullptr);
// The map in the bytes of a saved map file; false when they are not one.
bool parse(const QByteArray& bytes, ImportFieldMap* map, QString* sheet = nullptr);
}  // namespace importmap
