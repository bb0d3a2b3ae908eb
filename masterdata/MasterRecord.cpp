/*
 * Carries out the shared side of a master-data edit dialog on the rows it edits. begin starts a
 * row and gives a new one defaults and a proposed code. save prepares fields, checks numbers and
 * fills zeros before the editor's own save, then keeps the new AutoId that a later copy reads.
 * Subclass hooks supply each table's rules, and afterPost rewrites a renamed code in the tables
 * that name it.
 */
#include "masterdata/MasterRecord.h"

#include "base/Function.h"
#include "base/NextCode.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"

#include <QSqlQuery>

MasterRecord::MasterRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor,
                           QString table)
    : m_conn(conn), m_rows(rows), m_editor(editor), m_table(std::move(table)) {
    // The hooks capture this, so the record must outlive every call the editor makes through them.
    m_editor.validate = [this] { return validate(); };
    m_editor.afterPost = [this] { afterPost(); };
}

QString MasterRecord::code() const {
    return text(QStringLiteral("Id"));
}

QString MasterRecord::text(const QString& column) const {
    return m_rows.text(column);
}

void MasterRecord::setValue(const QString& column, const QVariant& value) {
    m_rows.setValue(column, value);
}

bool MasterRecord::isEmpty(const QString& column) const {
    const QVariant v = m_rows.value(column);
    return v.isNull() || v.toString().trimmed().isEmpty();
}

void MasterRecord::begin(Mode mode, bool autoCode) {
    // Only a new row gets defaults, and its code is set only when one could be proposed.
    m_editor.begin(mode);
    if (mode != RecordEditor::AddMode)
        return;
    setDefaults();
    if (autoCode) {
        const QVariant next = proposedCode();
        if (next.isValid())
            setValue(QStringLiteral("Id"), next);
    }
}

QVariant MasterRecord::proposedCode() const {
    // Every code in the table goes to NextCode; an empty table proposes nothing.
    QSqlQuery q = m_conn.exec(QStringLiteral("select Id from ") + m_conn.checkedTable(m_table));
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    if (codes.isEmpty())
        return {};
    return NextCode(codes);
}

bool MasterRecord::numbersInRange() const {
    // Every number column of the record and every real value the row holds: NaN, infinity or a
    // value beyond the limit would poison every sum it reaches.
    const QStringList numberColumns = zeroColumns();
    for (int i = 0; i < m_rows.fieldCount(); ++i) {
        const QVariant v = m_rows.value(i);
        // A value is checked when it is a Double or when its column is one of zeroColumns, matched
        // by name without case. Blanks pass, because fillZeros later turns them into 0.
        if (v.typeId() != QMetaType::Double &&
            !numberColumns.contains(m_rows.field(i).name, Qt::CaseInsensitive))
            continue;
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Text that does not convert, such as "abc" in a zero column, is refused like an
        // out-of-range value.
        if (!ok || !text::isBookNumber(d))
            return refuse(QStringLiteral(
                "输入的数值不正确或超出范围！\n数值的绝对值不能超过1000000000000。"));
    }
    return true;
}

bool MasterRecord::prepareForSave() {
    // prepare runs first so the fields it fills are checked too; the zero fill waits until every
    // number has passed.
    prepare();
    if (!numbersInRange())
        return false;
    fillZeros(zeroColumns());
    return true;
}

bool MasterRecord::check() {
    // The prepared fields stay in the row, so validate sees what a real save would write.
    return prepareForSave() && validate();
}

bool MasterRecord::save() {
    if (!prepareForSave())
        return false;
    if (!m_editor.save())
        return false;
    if (m_conn.column(m_table, QStringLiteral("AutoId")).isEmpty())
        return true;
    // The largest AutoId with this code is kept, so when several rows share the code the newest is
    // remembered.
    m_lastAutoId = m_conn.scalar(QStringLiteral("select max(AutoId) from ") +
                                     m_conn.checkedTable(m_table) + QStringLiteral(" where Id = ?"),
                                 {code()});
    // The new row learns the identity the database gave it, so that a later edit of it writes
    // that identity back rather than nothing.
    if (mode() == RecordEditor::AddMode && m_rows.fieldIndex(QStringLiteral("AutoId")) >= 0) {
        m_rows.setValue(QStringLiteral("AutoId"), m_lastAutoId);
        m_rows.post();
    }
    return true;
}

bool MasterRecord::saveAndAdd(bool autoCode, bool copy) {
    if (!save())
        return false;
    beginNext(autoCode, copy);
    return true;
}

void MasterRecord::beginNext(bool autoCode, bool copy) {
    begin(RecordEditor::AddMode, autoCode);
    // startNext runs before the copy, so a subclass can clear its look-ups and afterCopy can then
    // refill them from the copied fields.
    startNext(copy);
    if (copy)
        copyLast();
}

void MasterRecord::copyLast() {
    const QStringList columns = copiedColumns();
    if (!m_lastAutoId.isValid() || columns.isEmpty())
        return;
    const QString table = m_conn.checkedTable(m_table);
    QStringList checked;
    for (const QString& c : columns)
        checked << m_conn.checkedColumn(table, c);
    QSqlQuery q =
        m_conn.exec(QStringLiteral("select ") + checked.join(u',') + QStringLiteral(" from ") +
                        table + QStringLiteral(" where AutoId = ?"),
                    {m_lastAutoId});
    if (!q.next())
        return;
    for (int i = 0; i < checked.size(); ++i)
        setValue(checked[i], q.value(i));
    afterCopy();
}

bool MasterRecord::codeTaken(const QString& table) const {
    // A new row's code in the record's own table goes to codeInUse when that is set, instead of to
    // a query.
    if (mode() == RecordEditor::AddMode && codeInUse &&
        table.compare(m_table, Qt::CaseInsensitive) == 0)
        return codeInUse(code());
    const QString sql = QStringLiteral("select 1 from ") + m_conn.checkedTable(table) +
                        QStringLiteral(" where Id = ?");
    if (mode() == RecordEditor::AddMode)
        return m_conn.scalar(sql, {code()}).isValid();
    // Editing excludes the old code: a row renamed from A01 to A02 is refused only if another row
    // has A02, and a row kept at A01 matches none.
    return m_conn.scalar(sql + QStringLiteral(" and Id <> ?"), {code(), oldCode()}).isValid();
}

bool MasterRecord::checkCode() {
    if (mode() == RecordEditor::EditMode && !checksCodeOnEdit())
        return true;
    if (code().isEmpty() || !codeTaken(exitCheckTable()))
        return true;
    ShowInfo(duplicateMessage());
    setValue(QStringLiteral("Id"), mode() == RecordEditor::AddMode ? QString() : oldCode());
    return false;
}

bool MasterRecord::refuse(const QString& message) {
    ShowInfo(message);
    return false;
}

bool MasterRecord::refuseDuplicate(const QString& message, bool keepCode) {
    ShowInfo(message);
    if (!keepCode)
        setValue(QStringLiteral("Id"), QString());
    return false;
}

void MasterRecord::afterPost() {
    const QString from = oldCode();
    const QString to = code();
    // A new row has no old code, and an unchanged code needs no cascade.
    if (from.isEmpty() || from == to)
        return;
    for (const Reference& r : references()) {
        const QString table = m_conn.checkedTable(r.table);
        const QString column = m_conn.checkedColumn(table, r.column);
        // The old code in each referencing column becomes the new one, table by table in the order
        // of references.
        m_conn.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + column +
                        QStringLiteral(" = ? where ") + column + QStringLiteral(" = ?"),
                    {to, from});
    }
}

void MasterRecord::fillZeros(const QStringList& columns) {
    for (const QString& c : columns) {
        const int i = m_rows.fieldIndex(c);
        if (i < 0)
            continue;
        const QVariant v = m_rows.value(i);
        // A blank becomes 0, a present Double is rewritten through R with 4, and other values stay
        // as they are.
        if (v.isNull() || v.toString().trimmed().isEmpty())
            m_rows.setValue(i, 0);
        else if (v.typeId() == QMetaType::Double)
            m_rows.setValue(i, R(v.toDouble(), 4));
    }
}

void MasterRecord::makeSearchCodes() {
    const text::NameCodes codes = GetNameCodes(text(QStringLiteral("Name")));
    setValue(QStringLiteral("py"), codes.py);
    setValue(QStringLiteral("wbh"), codes.wbh);
    setValue(QStringLiteral("wb"), codes.wb);
}

QString deleteRefusal(const db::Connection& conn, const QList<DeleteCheck>& checks,
                      const QString& code) {
    for (const DeleteCheck& c : checks) {
        // The code is bound once per question mark, so a query of two selects joined by union all
        // gets it twice.
        const QVariantList values(c.sql.count(u'?'), code);
        // The first check whose query returns a row gives the refusal; no match, or no checks,
        // gives an empty string.
        if (conn.scalar(c.sql, values).isValid())
            return c.message;
    }
    return {};
}

bool canDelete(const db::Connection& conn, const QList<DeleteCheck>& checks, const QString& code) {
    const QString refusal = deleteRefusal(conn, checks, code);
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal);
    return false;
}
