#include "platform/data/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/text/DateText.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

namespace {
QMetaType::Type typeOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return QMetaType::Double;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QMetaType::LongLong;
        case QMetaType::Bool:
            return QMetaType::Bool;
        default:
            return QMetaType::QString;
    }
}
}  // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}
DataSet::~DataSet() = default;

void DataSet::setFields(const QList<Field>& fields) {
    m_fields = fields;
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

void DataSet::addField(const Field& field) {
    m_fields << field;
    for (Row& r : m_rows)
        r.values << QVariant();
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

int DataSet::fieldIndex(const QString& name) const {
    // Callers mostly spell the name as the table does: the plain compare is much the cheaper.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name)
            return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field* DataSet::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields[i];
}

void DataSet::loadFromQuery(QSqlQuery& query) {
    db::Connection::Rows rows = db::Connection::rowsOf(query);
    loadRows(rows.columns, rows.rows);
}

void DataSet::loadRows(const QStringList& columns, QList<QVariantList>& rows) {
    // Keep fields already described (captions, formats); add what the query brings anew.
    QList<int> map;
    for (const QString& name : columns) {
        int i = fieldIndex(name);
        if (i < 0) {
            Field f;
            f.name = name;
            m_fields << f;
            i = static_cast<int>(m_fields.size()) - 1;
        }
        map << i;
    }
    m_rows.clear();
    m_rows.reserve(rows.size());
    std::vector<bool> typed(m_fields.size(), false);
    for (QVariantList& values : rows) {
        Row r{m_nextId++, QList<QVariant>(m_fields.size())};
        for (int c = 0; c < map.size(); ++c) {
            QVariant& v = values[c];
            const int fi = map[c];
            // SQLite reports no column types: take the type of the first non-null value.
            if (!typed[fi] && !v.isNull() && m_fields[fi].type == QMetaType::QString &&
                m_fields[fi].displayFormat.isEmpty()) {
                m_fields[fi].type = typeOf(v);
                typed[fi] = true;
            }
            r.values[fi] = std::move(v);
        }
        m_rows.push_back(std::move(r));
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (!controlsDisabled()) {
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentChanged(m_current);
    }
}

void DataSet::load(const db::Connection& conn, const QString& sql, const QVariantList& values) {
    db::Connection::Rows rows = conn.rows(sql, values);
    loadRows(rows.columns, rows.rows);
}

void DataSet::open() {
    m_state = DataSetState::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (!controlsDisabled()) {
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(m_state);
    }
}

void DataSet::close() {
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(DataSetState::Inactive);
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

void DataSet::clearRows() {
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    if (m_state != DataSetState::Inactive)
        m_state = DataSetState::Browse;
    m_modified = false;
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

bool DataSet::leaveEditing() {
    if (!isEditing())
        return true;
    return post();
}

bool DataSet::setCurrent(int row) {
    if (row == m_current)
        return true;
    if (!leaveEditing())
        return false;
    if (beforeScroll && !beforeScroll(*this))
        return false;
    m_current = row;
    if (!controlsDisabled())
        Q_EMIT currentChanged(m_current);
    return true;
}

void DataSet::first() {
    if (!m_rows.empty())
        setCurrent(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::last() {
    if (!m_rows.empty())
        setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::next() {
    if (m_current + 1 < recordCount()) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        leaveEditing();
        m_eof = true;
    }
}

void DataSet::prior() {
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_eof = false;
        m_bof = false;
    } else {
        leaveEditing();
        m_bof = true;
    }
}

bool DataSet::moveTo(int row) {
    if (row < 0 || row >= recordCount())
        return false;
    const bool ok = setCurrent(row);
    m_bof = m_eof = false;
    return ok && m_current == row;
}

QVariant DataSet::value(int column) const {
    if (m_current < 0 || column < 0 || column >= fieldCount())
        return {};
    return m_rows[m_current].values[column];
}

QVariant DataSet::value(const QString& name) const {
    return value(fieldIndex(name));
}

QVariant DataSet::oldValue(const QString& name) const {
    const int c = fieldIndex(name);
    if (m_state == DataSetState::Edit && c >= 0 && c < m_backup.size())
        return m_backup[c];
    return value(c);
}

QVariant DataSet::valueAt(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return m_rows[row].values[column];
}

QVariant DataSet::valueAt(int row, const QString& name) const {
    return valueAt(row, fieldIndex(name));
}

QVariant DataSet::coerce(int column, const QVariant& v) const {
    if (v.isNull() || !v.isValid())
        return v;
    switch (m_fields[column].type) {
        case QMetaType::Double: {
            if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
                return QVariant();
            return v.toDouble();
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::QDate:
            if (v.typeId() == QMetaType::QDate)
                return text::dateText(v.toDate());
            return v;
        default:
            return v;
    }
}

void DataSet::setValue(int column, const QVariant& v) {
    if (column < 0 || column >= fieldCount())
        return;
    if (!isEditing()) {
        if (m_rows.empty())
            append();
        else
            edit();
        if (!isEditing())
            return;
    }
    m_rows[m_current].values[column] = coerce(column, v);
    m_modified = true;
    if (!controlsDisabled())
        Q_EMIT valueChanged(m_current, column);
}

void DataSet::setValue(const QString& name, const QVariant& v) {
    setValue(fieldIndex(name), v);
}

void DataSet::setState(DataSetState s) {
    if (m_state == s)
        return;
    m_state = s;
    if (!controlsDisabled())
        Q_EMIT stateChanged(s);
}

void DataSet::edit() {
    if (isEditing() || m_current < 0)
        return;
    if (beforeEdit && !beforeEdit(*this))
        return;
    m_backup = m_rows[m_current].values;
    m_modified = false;
    setState(DataSetState::Edit);
    Q_EMIT afterEdit();
}

void DataSet::beginInsert(int at) {
    if (!leaveEditing())
        return;
    if (beforeInsert && !beforeInsert(*this))
        return;
    if (m_state == DataSetState::Inactive)
        m_state = DataSetState::Browse;
    m_rows.insert(m_rows.begin() + at, Row{m_nextId++, QList<QVariant>(m_fields.size())});
    m_current = at;
    m_bof = m_eof = false;
    m_modified = false;
    if (!controlsDisabled()) {
        Q_EMIT rowInserted(at);
        Q_EMIT currentChanged(m_current);
    }
    setState(DataSetState::Insert);
    Q_EMIT afterInsert();
}

void DataSet::insert() {
    beginInsert(m_current < 0 ? 0 : m_current);
}

void DataSet::append() {
    beginInsert(recordCount());
}

bool DataSet::post() {
    if (!isEditing())
        return true;
    if (beforePost && !beforePost(*this))
        return false;
    m_backup.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    Q_EMIT afterPost();
    return true;
}

void DataSet::cancel() {
    if (!isEditing())
        return;
    // The data set is back in browse before anyone hears of the change, so a listener that
    // moves or posts cannot post the row being cancelled.
    const DataSetState was = m_state;
    const int row = m_current;
    if (was == DataSetState::Insert) {
        m_rows.erase(m_rows.begin() + row);
        m_current = std::min(row, recordCount() - 1);
    } else {
        m_rows[m_current].values = m_backup;
    }
    m_backup.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    if (!controlsDisabled()) {
        if (was == DataSetState::Insert) {
            Q_EMIT rowRemoved(row);
            Q_EMIT currentChanged(m_current);
        } else {
            for (int c = 0; c < fieldCount(); ++c)
                Q_EMIT valueChanged(m_current, c);
        }
        Q_EMIT stateChanged(m_state);
    }
    Q_EMIT afterCancel();
}

bool DataSet::remove() {
    if (m_current < 0)
        return false;
    if (m_state == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int row = m_current;
    m_rows.erase(m_rows.begin() + row);
    m_current = std::min(row, recordCount() - 1);
    m_backup.clear();
    m_modified = false;
    m_eof = m_rows.empty();
    setState(DataSetState::Browse);
    if (!controlsDisabled()) {
        Q_EMIT rowRemoved(row);
        Q_EMIT currentChanged(m_current);
    }
    Q_EMIT afterDelete();
    return true;
}

int DataSet::rowOf(Bookmark b) const {
    for (int i = 0; i < recordCount(); ++i)
        if (m_rows[i].id == b)
            return i;
    return -1;
}

DataSet::Bookmark DataSet::bookmark() const {
    return m_current < 0 ? 0 : m_rows[m_current].id;
}

bool DataSet::gotoBookmark(Bookmark b) {
    return moveTo(rowOf(b));
}

bool DataSet::bookmarkValid(Bookmark b) const {
    return rowOf(b) >= 0;
}

DataSet::Bookmark DataSet::bookmarkAt(int row) const {
    return row < 0 || row >= recordCount() ? 0 : m_rows[row].id;
}

bool DataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    const int r = findRow(fieldNames, values, options);
    return r >= 0 && moveTo(r);
}

int DataSet::findRow(const QString& fieldNames, const QVariantList& values,
                     LocateOptions options) const {
    QList<int> cols;
    for (const QString& n : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const int i = fieldIndex(n.trimmed());
        if (i < 0)
            return -1;
        cols << i;
    }
    if (cols.size() != values.size() || cols.isEmpty())
        return -1;
    const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < recordCount(); ++r) {
        bool match = true;
        for (int k = 0; k < cols.size() && match; ++k) {
            const QVariant& have = m_rows[r].values[cols[k]];
            const QVariant& want = values[k];
            if (have.isNull() || want.isNull()) {
                match = have.isNull() && want.isNull();
            } else if (m_fields[cols[k]].type == QMetaType::Double ||
                       m_fields[cols[k]].type == QMetaType::LongLong ||
                       m_fields[cols[k]].type == QMetaType::Int) {
                match = have.toDouble() == want.toDouble();
            } else {
                const QString h = have.toString();
                const QString w = want.toString();
                match = options.partialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            }
        }
        if (match)
            return r;
    }
    return -1;
}

void DataSet::disableControls() {
    ++m_disableCount;
}

void DataSet::enableControls() {
    if (m_disableCount > 0 && --m_disableCount == 0) {
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(m_current);
    }
}

bool DataSet::sort(const QString& fieldName, Qt::SortOrder order) {
    const int col = fieldIndex(fieldName);
    if (col < 0 || !leaveEditing())
        return false;
    const Bookmark current = bookmark();
    const QMetaType::Type type = m_fields[col].type;
    const bool numeric =
        type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
    auto less = [&](const Row& a, const Row& b) {
        const QVariant& x = a.values[col];
        const QVariant& y = b.values[col];
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        if (numeric)
            return x.toDouble() < y.toDouble();
        return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const Row& a, const Row& b) { return less(b, a); });
    m_current = m_rows.empty() ? -1 : std::max(0, rowOf(current));
    if (!controlsDisabled()) {
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(m_current);
    }
    return true;
}

}  // namespace data
