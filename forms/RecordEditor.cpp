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
    return m_mode == AddMode ? QString() : m_rows.oldValue(m_key).toString();
}

bool RecordEditor::save() {
    if (validate && !validate())
        return false;
    try {
        db::Transaction t(m_conn);
        const QString table = m_conn.checkedTable(m_table);
        QStringList columns;
        QVariantList values;
        for (const QString& c : m_conn.columns(table)) {
            if (m_rows.fieldIndex(c) < 0)
                continue;
            // An auto-numbered key is the database's to give and never changes.
            if (c.compare(QStringLiteral("AutoId"), Qt::CaseInsensitive) == 0)
                continue;
            columns << c;
            values << m_rows.value(c);
        }
        if (m_mode == AddMode) {
            m_conn.execute(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                               columns.join(u',') + QStringLiteral(") values (") +
                               QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                               QStringLiteral(")"),
                           values);
            if (m_rows.fieldIndex(QStringLiteral("AutoId")) >= 0)
                m_rows.setValue(QStringLiteral("AutoId"),
                                m_conn.scalar(QStringLiteral("select last_insert_rowid()")));
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = ?");
            values << m_rows.oldValue(m_key);
            m_conn.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                               sets.join(u',') + QStringLiteral(" where ") +
                               m_conn.checkedColumn(table, m_key) + QStringLiteral(" = ?"),
                           values);
        }
        if (afterPost)
            afterPost();
        t.commit();
    } catch (const db::DbError&) {
        ShowInfo(QStringLiteral("存盘失败！"));
        return false;
    }
    m_rows.post();
    return true;
}

void RecordEditor::cancel() {
    m_rows.cancel();
}
