/*
 * Edits one row of a DataSet and writes it to its table: begin puts the rows into append or edit
 * mode, save validates, writes inside a transaction and only then posts the row, cancel drops the
 * edit. A write builds an insert or update from the columns the table and the DataSet share,
 * skipping AutoId. With keepInsert the first insert's SQL and field indexes are kept and reused
 * for later adds while the field count is unchanged. The optional validate and afterPost hooks run
 * where save and write reach them.
 */
#include "forms/RecordEditor.h"

#include "base/Function.h"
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
    // Add mode has no stored key; edit mode gives the key as read before the edit, so a changed
    // key still finds its old row.
    return m_mode == AddMode ? QString() : m_rows.oldValue(m_key).toString();
}

bool RecordEditor::save() {
    // A refusal by validate stops before any database work.
    if (validate && !validate())
        return false;
    try {
        db::Transaction t(m_conn);
        write();
        t.commit();
    } catch (const db::DbError&) {
        // The row is neither posted nor cancelled here, so the caller decides whether to retry or
        // cancel.
        ShowInfo(QStringLiteral("存盘失败！"));
        return false;
    }
    // Posting only after the commit keeps the DataSet from showing a row the database refused.
    m_rows.post();
    return true;
}

void RecordEditor::keepInsert(bool keep) {
    m_keepInsert = keep;
    // Any cached insert is dropped, so the next add builds its SQL afresh.
    m_insert = {};
}

void RecordEditor::write() {
    // The cached insert is reused only while the DataSet has the field count it was built with;
    // otherwise its field indexes may point at other fields.
    if (m_mode == AddMode && m_keepInsert && m_insert.fieldCount == m_rows.fieldCount()) {
        QVariantList values;
        values.reserve(m_insert.fields.size());
        for (const int f : m_insert.fields)
            values << m_rows.value(f);
        m_conn.execute(m_insert.sql, values);
        // A DataSet with an AutoId field takes the id SQLite gave the new row.
        if (m_insert.autoId >= 0)
            m_rows.setValue(m_insert.autoId,
                            m_conn.scalar(QStringLiteral("select last_insert_rowid()")));
        // afterPost runs before save commits, so its own writes share the transaction and a
        // DbError from it fails the whole save.
        if (afterPost)
            afterPost();
        return;
    }
    const QString table = m_conn.checkedTable(m_table);
    QStringList columns;
    QList<int> fields;
    QVariantList values;
    // Table columns the DataSet lacks are left out, and so are DataSet fields the table lacks.
    for (const QString& c : m_conn.columns(table)) {
        const int f = m_rows.fieldIndex(c);
        if (f < 0)
            continue;
        // An auto-numbered key is the database's to give and never changes.
        if (c.compare(QStringLiteral("AutoId"), Qt::CaseInsensitive) == 0)
            continue;
        columns << c;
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
            m_insert = {sql, fields, m_rows.fieldCount(), autoId};
        m_conn.execute(sql, values);
        if (autoId >= 0)
            m_rows.setValue(autoId, m_conn.scalar(QStringLiteral("select last_insert_rowid()")));
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // The key's old value is bound last, matching the placeholder in the where clause.
        values << m_rows.oldValue(m_key);
        m_conn.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                           sets.join(u',') + QStringLiteral(" where ") +
                           m_conn.checkedColumn(table, m_key) + QStringLiteral(" = ?"),
                       values);
    }
    if (afterPost)
        afterPost();
}

void RecordEditor::cancel() {
    m_rows.cancel();
}
