#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Record.h"
#include "platform/db/StoredForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {

// The declared length of a text column ("text(20)": 20), 0 for any other type.
int declaredLength(const QString& declaredType);

// Writes rows of one table through the same few columns again and again: the statements are
// prepared once per connection, the table's columns (affinities, defaults, text lengths) looked
// up once until its schema changes, and a written row is given back as a read of it would show
// it, without reading it. Values pair with the columns given, in their order.
class RowWriter {
public:
    struct Options {
        // The column an update finds its row by (one of the columns); an update sets the others.
        QString key{};
        // An empty (null) value takes the column's default, as if the column were left out.
        bool emptyTakesDefault = false;
        // Called before a write with a text longer than its column holds (text(n)); it throws to
        // refuse the write. None: lengths are not checked.
        std::function<void(const QString& column, int length)> tooLong{};
    };
    // The table and columns are checked against the schema (DbError when one is not there).
    RowWriter(const Connection& conn, const QString& table, const QStringList& columns,
              Options options);
    RowWriter(const Connection& conn, const QString& table, const QStringList& columns)
        : RowWriter(conn, table, columns, Options{}) {}

    const QString& table() const { return m_table; }
    // The columns as the schema spells them.
    const QStringList& columns() const { return m_columns; }
    // The place of a column among the columns (any case), -1 when it is not one.
    int indexOf(QStringView column) const;

    // Inserts a row; its rowid.
    qint64 insert(const QVariantList& values);
    // Sets the columns other than the key on the row of the key's value; the rows changed.
    int update(const QVariantList& values);

    // The values of the last write's columns as a read of them gives them back (an empty one its
    // column's default where empty values take it); empty when one is not known here.
    QVariantList written(const QVariantList& values) const;
    // The whole row of a write as a read of the table gives it back: the columns written from
    // values, the others as stored (an update: the row as read before it, column for column) or
    // their defaults (an insert: stored empty). Empty when that is not known here.
    Record row(const QVariantList& values, const Record& stored = {}) const;

private:
    // Looks the table up again when its schema changed since.
    void prepare();
    void checkLengths(const QVariantList& values) const;

    const Connection* m_conn;
    QString m_askedTable;  // the table and columns as the caller named them
    QStringList m_asked;
    QString m_table;
    Options m_options;
    QList<Connection::ColumnInfo> m_info;
    QStringList m_columns;
    QList<int> m_lengths;
    QList<Affinity> m_affinity;  // of the written columns
    QVariantList m_defaults;     // of the written columns
    int m_key = -1;
    // The whole table: names, affinities, defaults and where each is among the written columns.
    QStringList m_names;
    QList<Affinity> m_tableAffinity;
    QVariantList m_tableDefaults;
    QList<int> m_places;
    Statement m_insert, m_update;
};

}  // namespace db
