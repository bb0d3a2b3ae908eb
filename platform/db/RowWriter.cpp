/*
 * Holds a table's column facts and two prepared statements between writes: the constructor and
 * each insert or update first call prepare, which rebuilds everything only when the connection
 * hands back a different column list, meaning the schema changed. Values are bound in the order of
 * the asked columns. written and row rebuild what a read would return from each column's affinity
 * and default, without querying the file.
 */
#include "platform/db/RowWriter.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

namespace db {

// The match is anchored at the start and ignores case: "TEXT(20) not null" gives 20, while
// "varchar(20)" or a number toInt cannot convert give 0.
int declaredLength(const QString& declaredType) {
    static const QRegularExpression text(QStringLiteral("^text\\((\\d+)\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = text.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

RowWriter::RowWriter(const Connection& conn, const QString& table, const QStringList& columns,
                     Options options)
    : m_conn(&conn), m_askedTable(table), m_asked(columns), m_options(std::move(options)) {
    prepare();
}

int RowWriter::indexOf(QStringView column) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void RowWriter::prepare() {
    // Asked at every write: a look-up the connection keeps until the schema changes.
    const QList<Connection::ColumnInfo> info = m_conn->columnInfo(m_askedTable);
    // The first call always goes on, since m_table is still empty; after that, an unchanged schema
    // leaves the connection's same shared list, and nothing is rebuilt.
    if (!m_table.isEmpty() && info.isSharedWith(m_info))
        return;
    m_info = info;
    m_table = m_conn->checkedTable(m_askedTable);
    m_columns.clear();
    m_lengths.clear();
    m_affinity.clear();
    QList<Connection::ColumnInfo> written;
    QStringList placeholders;
    for (const QString& asked : std::as_const(m_asked)) {
        // checkedColumn gives the schema's spelling, so the exact comparison below finds the
        // column's info.
        const QString name = m_conn->checkedColumn(m_table, asked);
        for (const Connection::ColumnInfo& c : std::as_const(m_info))
            if (c.name == name) {
                written << c;
                break;
            }
        const Connection::ColumnInfo& c = written.last();
        m_columns << c.name;
        m_lengths << declaredLength(c.type);
        m_affinity << affinityOf(c.type);
        // One statement for every row: an empty value takes the default through coalesce.
        placeholders << (m_options.emptyTakesDefault && !c.defaultSql.isEmpty()
                             ? QStringLiteral("coalesce(?, %1)").arg(c.defaultSql)
                             : QStringLiteral("?"));
    }
    // Without emptyTakesDefault, an empty value reads back as a null QString variant, which is
    // valid, so written and row keep it rather than giving up.
    m_defaults = m_options.emptyTakesDefault
                     ? columnDefaults(written)
                     : QVariantList(written.size(), QVariant(QMetaType::fromType<QString>()));
    // The key is found among the written columns, not the whole table; a key column not written is
    // refused.
    m_key = m_options.key.isEmpty() ? -1 : indexOf(m_conn->checkedColumn(m_table, m_options.key));
    if (!m_options.key.isEmpty() && m_key < 0)
        throw DbError(QStringLiteral("键列不在写入的列中: %1").arg(m_options.key));
    m_insert = Statement(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(m_table, m_columns.join(u','), placeholders.join(u',')));
    QStringList sets;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (i != m_key)
            sets << m_columns[i] + QStringLiteral(" = ") + placeholders[i];
    // The set clauses follow column order without the key, and the key comes last, matching how
    // update binds its values; a writer of the key alone gets no update statement.
    m_update =
        m_key < 0 || sets.isEmpty()
            ? Statement()
            : Statement(QStringLiteral("update %1 set %2 where %3 = ?")
                            .arg(m_table, sets.join(QStringLiteral(", ")), m_columns[m_key]));
    m_names.clear();
    m_tableAffinity.clear();
    m_places.clear();
    for (const Connection::ColumnInfo& c : std::as_const(m_info)) {
        m_names << c.name;
        m_tableAffinity << affinityOf(c.type);
        // -1 marks a table column that is not written, which row fills from the stored row or the
        // default.
        m_places << int(m_columns.indexOf(c.name));
    }
    m_tableDefaults = columnDefaults(m_info);
}

void RowWriter::checkLengths(const QVariantList& values) const {
    // Only text values are measured, in UTF-16 units; when tooLong does not throw, the write is
    // refused all the same.
    if (!m_options.tooLong)
        return;
    for (qsizetype i = 0; i < m_lengths.size() && i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (m_lengths[i] > 0 && v.typeId() == QMetaType::QString &&
            static_cast<const QString*>(v.constData())->size() > m_lengths[i]) {
            m_options.tooLong(m_columns[i], m_lengths[i]);
            throw DbError(QStringLiteral("%1.%2 过长").arg(m_table, m_columns[i]));
        }
    }
}

qint64 RowWriter::insert(const QVariantList& values) {
    prepare();
    checkLengths(values);
    m_conn->execute(m_insert, values);
    return m_conn->lastInsertId();
}

int RowWriter::update(const QVariantList& values) {
    prepare();
    if (m_key < 0)
        throw DbError(QStringLiteral("没有键列,不能更新: %1").arg(m_table));
    checkLengths(values);
    if (m_update.sql().isEmpty())
        return 0;
    QVariantList bound;
    bound.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        if (i != m_key)
            bound << values[i];
    // A list too short for the key binds an invalid QVariant there.
    bound << values.value(m_key);
    return m_conn->execute(m_update, bound);
}

QVariantList RowWriter::written(const QVariantList& values) const {
    QVariantList out;
    out.reserve(values.size());
    // Stops at the shorter of the two lists; a value readBack cannot turn into its stored form
    // empties the whole result.
    for (qsizetype i = 0; i < values.size() && i < m_affinity.size(); ++i) {
        out << (values[i].isNull() ? m_defaults[i] : readBack(values[i], m_affinity[i]));
        if (!out.last().isValid())
            return {};
    }
    return out;
}

Record RowWriter::row(const QVariantList& values, const Record& stored) const {
    const bool inserted = stored.isEmpty();
    // An update's stored row must hold every table column, in table order, to be taken column for
    // column.
    if (!inserted && stored.count() != m_names.size())
        return {};
    QVariantList out;
    out.reserve(m_names.size());
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // Example: table (id, name, note) written as (name, id) gives places [1, 0, -1], so note
        // comes from stored or its default.
        const int place = m_places[i];
        const QVariant v =
            place >= 0 && place < values.size()
                ? (values[place].isNull() ? m_defaults[place]
                                          : readBack(values[place], m_tableAffinity[i]))
            : inserted ? m_tableDefaults[i]
                       : stored.value(int(i));
        if (!v.isValid())
            return {};
        out << v;
    }
    return Record(m_names, std::move(out));
}

}  // namespace db
