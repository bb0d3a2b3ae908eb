#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}
namespace data {
class DataSet;
}

// Adds or changes one row of a master-data list inside one transaction: the edit dialogs work
// on the list's own data set and this writes the row back. Steps of a save: validate, write the
// row (insert, or update by the key the row had when its edit began), post it in the data set,
// then the dialog's after-post work (rename cascades) in the same transaction.
class RecordEditor {
public:
    enum Mode { AddMode = 1, EditMode = 2 };

    RecordEditor(const db::Connection& conn, data::DataSet& rows, QString table,
                 QString keyColumn = QStringLiteral("Id"));

    // Starts a new row (add) or puts the current row into edit.
    void begin(Mode mode);
    Mode mode() const { return m_mode; }

    std::function<bool()> validate;  // shows its own message; false stops the save silently
    // Runs inside the transaction; may throw db::DbError, or bill::Refusal (its message shown).
    std::function<void()> afterPost;

    // The save; on a database error rolls back, shows "存盘失败！" (a refusal: its message) and
    // leaves the row in edit so the user can correct it. False when validation or the database
    // refused.
    bool save();
    // The write of save alone (no validate, transaction or message; the row stays in edit), for
    // a caller that checked the row and holds the transaction; throws db::DbError.
    void write();
    // For many adds in one transaction whose tables cannot change (an import): the columns and
    // insert statement of the first add serve the later ones, as long as the rows keep their
    // fields.
    void keepInsert(bool keep);
    // Discards the pending row.
    void cancel();

    // The key the row had before this edit (empty in add mode).
    QString oldKey() const;

private:
    const db::Connection& m_conn;
    data::DataSet& m_rows;
    QString m_table;
    QString m_key;
    Mode m_mode = AddMode;
    struct Insert {
        QString table;
        QStringList columns;   // every column an add writes
        QList<int> fields;     // the row's field of each column
        QStringList defaults;  // each column's default SQL
        int fieldCount = -1;
        int autoId = -1;
        QHash<QByteArray, QString> sqlByColumns;  // the insert for each set of columns written
    };
    bool m_keepInsert = false;
    Insert m_insert;
};
