/*
 * Writes one row of a data set back to its table. begin puts the row into append or edit, and save
 * runs validate, then write inside a transaction, and posts the row only after commit. write
 * builds an insert or update from the table's columns that the data set also has, and updates by
 * the key's old value. With keepInsert, later adds reuse the first add's columns and leave out
 * values that omission would store anyway.
 */
#include "base/RecordEditor.h"

#include "base/Function.h"
#include "base/Refusal.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

RecordEditor::RecordEditor(const db::Connection& conn, data::DataSet& rows, QString table,
                           QString keyColumn)
    : m_conn(conn), m_rows(rows), m_table(std::move(table)), m_key(std::move(keyColumn)) {}

void RecordEditor::begin(Mode mode) {
    m_mode = mode;
    if (mode == AddMode)
        m_rows.append();
    else
        m_rows.edit();
}

QString RecordEditor::oldKey() const {
    return m_mode == AddMode ? QString() : m_rows.oldValue(m_key).toString();
}

bool RecordEditor::save() {
    if (validate && !validate())
        return false;
    try {
        db::Transaction t(m_conn);
        write();
        t.commit();
    } catch (const bill::Refusal& r) {
        ShowInfo(r.message());
        return false;
    } catch (const db::DbError&) {
        ShowInfo(QStringLiteral("存盘失败！"));
        return false;
    }
    // Posting comes after commit, so a refused or failed save leaves the row in edit for the
    // dialog to correct and retry.
    m_rows.post();
    return true;
}

void RecordEditor::keepInsert(bool keep) {
    m_keepInsert = keep;
    // The cached insert is dropped whenever the setting changes, so the next add rebuilds it from
    // the table.
    m_insert = {};
}

namespace {
// Whether leaving the column out of an insert stores what binding the value would: nothing for
// a column without default, 0 for a column whose default is 0.
bool sameAsOmitted(const QVariant& v, const QString& defaultSql) {
    // With no default, only an invalid or null value, or a null string, matches omission; an empty
    // but non-null string is still bound.
    if (defaultSql.isEmpty())
        return !v.isValid() || v.isNull() ||
               (v.typeId() == QMetaType::QString && v.toString().isNull());
    // Only the literal default 0 is matched: a numeric 0, 0.0 or false equals it, while strings
    // and other defaults are always bound.
    if (defaultSql != u"0")
        return false;
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            return v.toDouble() == 0;
        default:
            return false;
    }
}
}  // namespace

void RecordEditor::write() {
    // fieldCount starts at -1, so the first kept add takes the full path below. The cache serves
    // only later adds, and only while the data set's field count matches.
    if (m_mode == AddMode && m_keepInsert && m_insert.fieldCount == m_rows.fieldCount()) {
        // Binding is the dearest part of a row's insert: columns whose value is what leaving
        // them out stores are left out, one kept statement per set of columns.
        QByteArray present(m_insert.fields.size(), '\0');
        QVariantList values;
        for (int i = 0; i < m_insert.fields.size(); ++i) {
            QVariant v = m_rows.value(m_insert.fields[i]);
            if (sameAsOmitted(v, m_insert.defaults[i]))
                continue;
            present[i] = 1;
            values << std::move(v);
        }
        // present has one byte per cached column, 1 where bound, and keys the statement: for Code,
        // Name, Qty with Qty 0 under default 0 it is 1,1,0, giving an insert of Code and Name
        // only.
        auto sql = m_insert.sqlByColumns.find(present);
        if (sql == m_insert.sqlByColumns.end()) {
            QStringList columns;
            for (int i = 0; i < present.size(); ++i)
                if (present[i])
                    columns << m_insert.columns[i];
            sql = m_insert.sqlByColumns.insert(
                present, QStringLiteral("insert into ") + m_insert.table + QStringLiteral(" (") +
                             columns.join(u',') + QStringLiteral(") values (") +
                             QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                             QStringLiteral(")"));
        }
        m_conn.execute(*sql, values);
        if (m_insert.autoId >= 0)
            m_rows.setValue(m_insert.autoId,
                            m_conn.scalar(QStringLiteral("select last_insert_rowid()")));
        if (afterPost)
            afterPost();
        return;
    }
    // The table name passes checkedTable before it is pasted into SQL; only table columns the data
    // set also has are written.
    const QString table = m_conn.checkedTable(m_table);
    QStringList columns;
    QStringList defaults;
    QList<int> fields;
    QVariantList values;
    for (const db::Connection::ColumnInfo& c : m_conn.columnInfo(table)) {
        const int f = m_rows.fieldIndex(c.name);
        if (f < 0)
            continue;
        // An auto-numbered key is the database's to give and never changes.
        if (c.name.compare(QStringLiteral("AutoId"), Qt::CaseInsensitive) == 0)
            continue;
        columns << c.name;
        defaults << c.defaultSql;
        fields << f;
        values << m_rows.value(f);
    }
    if (m_mode == AddMode) {
        const QString sql = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                            columns.join(u',') + QStringLiteral(") values (") +
                            QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                            QStringLiteral(")");
        const int autoId = m_rows.fieldIndex(QStringLiteral("AutoId"));
        if (m_keepInsert)
            m_insert = {table, columns, fields, defaults, m_rows.fieldCount(), autoId, {}};
        m_conn.execute(sql, values);
        if (autoId >= 0)
            m_rows.setValue(autoId, m_conn.scalar(QStringLiteral("select last_insert_rowid()")));
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // The old key value goes last to fill the where placeholder, so a row whose key was
        // changed in this edit is still found.
        values << m_rows.oldValue(m_key);
        m_conn.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                           sets.join(u',') + QStringLiteral(" where ") +
                           m_conn.checkedColumn(table, m_key) + QStringLiteral(" = ?"),
                       values);
    }
    // afterPost runs after the row's statement, inside whatever transaction the caller holds.
    if (afterPost)
        afterPost();
}

void RecordEditor::cancel() {
    m_rows.cancel();
}
