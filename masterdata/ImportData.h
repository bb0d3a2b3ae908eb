#pragma once

#include "platform/office/ImportMap.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace db {
class Connection;
}
namespace data {
class DataSet;
}

namespace importmap {
// The map a list offers by default: one row per (field, caption) of its grid's columns, except
// the row-number fields ItemIndex and StockIndex.
ImportFieldMap defaults(const QList<QPair<QString, QString>>& columns);
// Where a list keeps its saved map: <program folder>bmp/<window>-<grid>, without extension.
QString templateFile(const QString& exeDir, const QString& window, const QString& grid);
// Fills the source of each row without one from the source field named like the column or its
// caption.
void matchSources(ImportFieldMap& map, const QStringList& sourceFields);
}  // namespace importmap

// A source row the import refused: its row number (1 = first record), the source column and
// the reason, as the edit dialog would have said it.
struct ImportFailure {
    int row = 0;
    QString column;
    QString reason;
};

struct ImportOutcome {
    int inserted = 0;
    int updated = 0;
    int skipped = 0;  // existing codes left alone ("覆盖" off)
    QList<ImportFailure> failures;
    bool committed = false;
    QString error;  // why nothing was imported, when it is not the failures
};

// Writes the rows of an in-memory table into a master table (Goods, Supplier, Client or
// Operationer) by a field map, inside one transaction. Every row is checked by the edit dialog's
// record rules (codes, required fields, category look-ups, search codes from the name, duplicate
// codes) before it is written, so a refused row writes nothing; the codes, categories and
// suppliers it is checked against are read once. A new row is written without a savepoint of its
// own, and an unexpected database error there ends the import with nothing kept; a changed row
// (overwrite) keeps the dialog's own save. When rows were refused, acceptGoodRows decides whether
// the good rows are kept; otherwise the transaction is rolled back, so an import is whole or
// absent.
class ImportRunner {
public:
    ImportRunner(const db::Connection& conn, QString table);

    static bool isTarget(const QString& table);

    std::function<void(int row, int count)> progress;
    std::function<bool(const ImportOutcome& checked)> acceptGoodRows;

    ImportOutcome run(const data::DataSet& source, const ImportFieldMap& map, bool overwrite);

private:
    const db::Connection& m_conn;
    QString m_table;
};
