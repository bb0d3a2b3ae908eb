/*
 * Keeps a table by columns: each field's cells sit in a CellColumn indexed by storage row, and
 * m_order lists the storage row shown at each position. Sorting, inserting and deleting therefore
 * move only indices, and a deleted row stays in storage. A load maps the query's columns to fields
 * in beginLoad, fills the cells and m_order, types untyped text fields from their first non-null
 * values, then opens. setValue starts an edit or an append, which post or cancel ends, with
 * m_backup holding old cells for cancel. Signals wait while disableControls outnumbers
 * enableControls.
 */
#include "platform/data/DataSet.h"

#include "platform/data/DataSetFetch.h"
#include "platform/data/HeapMemory.h"

#include "platform/db/Connection.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <deque>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace data {

namespace {
// Values are reduced to three types and text: any float kind to Double, any integer kind to
// LongLong, Bool as it is, and everything else to QString.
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

void DataSet::dropRows() {
    // The memory in use is measured before clearing, so releaseFreedMemory learns how much was
    // given up.
    const qsizetype bytes = memoryUsed();
    // A bookmark is base + storage row + 1, so moving the base past every stored row makes each
    // old bookmark miss. With 5 rows stored from base 0, bookmark 3 gives storage row -3 after the
    // drop, and rowOf returns -1.
    m_bookmarkBase += m_stored;
    m_stored = 0;
    // Swapping with an empty vector gives back its capacity, which clear would keep.
    std::vector<quint32>().swap(m_order);
    // The columns are brought to the field count before each is cleared, so fields added since the
    // last rows also get a column.
    m_cells.resize(m_fields.size());
    for (CellColumn& c : m_cells)
        c.clear();
    m_untyped.clear();
    m_current = -1;
    m_bof = m_eof = true;
    releaseFreedMemory(bytes);
}

qsizetype DataSet::memoryUsed() const {
    qsizetype bytes = qsizetype(m_order.capacity() * sizeof(quint32));
    for (const CellColumn& c : m_cells)
        bytes += c.memoryUsed();
    return bytes;
}

qsizetype DataSet::newStorageRow() {
    // The new storage row is not shown; the caller places it in m_order.
    const qsizetype row = m_stored++;
    for (CellColumn& c : m_cells)
        c.resize(m_stored);
    return row;
}

void DataSet::setFields(const QList<Field>& fields) {
    m_fields = fields;
    // Forgetting the last load's mapping makes the next load map its columns anew.
    m_loadColumns.clear();
    m_loadMap.clear();
    dropRows();
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

void DataSet::addField(const Field& field) {
    m_fields << field;
    m_cells.emplace_back();
    // The new column is made as long as the rows already stored.
    m_cells.back().resize(m_stored);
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

QList<int> DataSet::beginLoad(const QStringList& columns) {
    // The same columns as the last load, each still naming its field exactly, map as before
    // (fields are only ever added or replaced as a whole).
    bool same = columns == m_loadColumns && m_loadMap.size() == columns.size();
    // Example: the same three columns mapped to [0, -1, 2] still match while fields 0 and 2 keep
    // those names; the dropped column (-1) needs no check.
    for (qsizetype c = 0; same && c < columns.size(); ++c)
        same = m_loadMap[c] < 0 ||
               (m_loadMap[c] < m_fields.size() && m_fields[m_loadMap[c]].name == columns[c]);
    if (!same) {
        // Keep fields already described (captions, formats); add what the query brings anew.
        QList<int> map;
        // fieldIndex also matches a name in another letter case, so such a column feeds the field
        // already there. Example of a duplicate: columns A, B, a map to [0, 1, 0]; field 0 appears
        // again after the first column, so that column becomes -1 and the third column alone fills
        // field 0.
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
        // A name the query gives twice takes its last column.
        for (int c = 0; c < map.size(); ++c)
            if (map.indexOf(map[c], c + 1) >= 0)
                map[c] = -1;
        m_loadColumns = columns;
        m_loadMap = map;
    }
    const QList<int>& map = m_loadMap;
    // Rows are dropped only after mapping: fields added for new columns have no cells yet, and
    // dropRows gives every field its empty column.
    dropRows();
    // SQLite reports no column types: a text field takes the type of its first non-null value,
    // unless it was given a text format. A number format set before the rows came (the list was
    // empty) must not keep the figures as text.
    for (int fi : std::as_const(map))
        if (fi >= 0 && m_fields[fi].type == QMetaType::QString &&
            (m_fields[fi].displayFormat.isEmpty() ||
             text::isNumberFormat(m_fields[fi].displayFormat)) &&
            std::find(m_untyped.begin(), m_untyped.end(), fi) == m_untyped.end())
            m_untyped.push_back(fi);
    // A load leaves the set browsing and unmodified, whatever editing was under way.
    m_state = DataSetState::Browse;
    m_modified = false;
    return map;
}

void DataSet::endLoad() {
    open();
    // open has already told of the reset; the current row is told of here as well.
    if (!controlsDisabled())
        Q_EMIT currentChanged(m_current);
}

// Cells must be padded on each row only when some field gets no column from this load (more fields
// than columns, or a column dropped as a duplicate); otherwise every column grows by its own
// append.
DataSet::Appender::Appender(DataSet& ds, const QList<int>& map)
    : m_ds(&ds), m_map(map), m_fillOthers(ds.fieldCount() > map.size() || map.contains(-1)) {}

void DataSet::Appender::appendRow(sqlite3_stmt* stmt) {
    std::vector<CellColumn>& cells = m_ds->m_cells;
    const qsizetype columns = m_map.size();
    for (qsizetype c = 0; c < columns; ++c)
        if (const int field = m_map[c]; field >= 0)
            cells[field].appendFrom(stmt, int(c));
    // The row count grows after the cells are appended, so resize then pads only the fields left
    // out.
    const qsizetype row = m_ds->m_stored++;
    if (m_fillOthers)
        for (CellColumn& column : cells)
            column.resize(m_ds->m_stored);
    // Each appended row is shown at the end, in the order read.
    m_ds->m_order.push_back(quint32(row));
}

void DataSet::rowsAdded(int first) {
    // Nothing was appended when first lies past the last row.
    const int last = recordCount() - 1;
    if (last < first)
        return;
    // Types still unknown are looked for among the new rows only, since the earlier rows held no
    // value for them.
    learnTypes(first);
    // A set that had no current row takes the first row as current.
    const bool wasEmpty = m_current < 0;
    if (wasEmpty) {
        m_current = 0;
        m_bof = true;
        m_eof = false;
    }
    if (!controlsDisabled()) {
        Q_EMIT rowsAppended(first, last);
        if (wasEmpty)
            Q_EMIT currentChanged(m_current);
    }
}

namespace {
// Rows in a column's order, equal values in the order they came, as std::stable_sort would give
// them: the rows are told apart by what their cells hold (a part of a report holds a few
// thousand goods among tens of thousands of rows), those few values are sorted, and the rows
// are placed by their value's rank in one pass.
void sortByValue(std::vector<quint32>::iterator begin, std::vector<quint32>::iterator end,
                 const CellColumn& cells) {
    const auto less = [&](quint32 a, quint32 b) { return cells.compare(a, b) < 0; };
    struct Hash {
        size_t operator()(const CellColumn::Identity& v) const {
            return size_t((v.bits ^ quint64(v.tag) << 56) * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    std::unordered_map<CellColumn::Identity, quint32, Hash> idOf;
    std::vector<quint32> someRow;  // a row of each identity
    std::vector<quint32> ids;      // each row's identity
    ids.reserve(size_t(end - begin));
    for (auto it = begin; it != end; ++it) {
        // Rows with the same identity share an id, numbered in the order first met; someRow keeps
        // one row of each id for comparing.
        const auto [at, added] = idOf.try_emplace(cells.identity(*it), quint32(someRow.size()));
        if (added)
            someRow.push_back(*it);
        ids.push_back(at->second);
    }
    std::vector<quint32> byValue(someRow.size());
    std::iota(byValue.begin(), byValue.end(), 0u);
    // Only the distinct values are sorted, never the rows.
    std::sort(byValue.begin(), byValue.end(),
              [&](quint32 a, quint32 b) { return less(someRow[a], someRow[b]); });
    // Equal values under two identities share a rank.
    std::vector<quint32> rankOf(someRow.size());
    std::vector<quint32> rowsOfRank;
    for (size_t i = 0; i < byValue.size(); ++i) {
        // A new rank starts only where a value is greater than the one before it.
        if (i == 0 || less(someRow[byValue[i - 1]], someRow[byValue[i]]))
            rowsOfRank.push_back(0);
        rankOf[byValue[i]] = quint32(rowsOfRank.size() - 1);
    }
    // Counting sort: the rows of each rank are counted, and the counts are turned into start
    // places, so counts [2, 1, 3] become places [0, 2, 3].
    for (const quint32 id : ids)
        ++rowsOfRank[rankOf[id]];
    quint32 place = 0;
    for (quint32& n : rowsOfRank)
        place += std::exchange(n, place);
    std::vector<quint32> sorted(ids.size());
    // Rows are placed in the order they came, each at its rank's next place, which keeps equal
    // values stable.
    for (size_t i = 0; i < ids.size(); ++i)
        sorted[rowsOfRank[rankOf[ids[i]]]++] = begin[qsizetype(i)];
    std::copy(sorted.begin(), sorted.end(), begin);
}
}  // namespace

void DataSet::mergeAdded(int first, int column, KeptRuns& runs) {
    const auto begin = m_order.begin(), added = begin + first, end = m_order.end();
    // Nothing is merged for an unknown column or when no row was added.
    if (column < 0 || column >= fieldCount() || added >= end)
        return;
    const CellColumn& cells = m_cells[column];
    const auto less = [&](quint32 a, quint32 b) { return cells.compare(a, b) < 0; };
    // runs describes the sorted rows before first as runs of equal values, each given by its first
    // storage row and its length; runs.rows is the row count the runs were made for.
    if (runs.rows != first) {
        // Not what the last part left (the first part, or rows changed between parts).
        runs = {};
        for (auto at = begin; at != added;) {
            // Each run ends at the first row greater than its first row, found by binary search in
            // the sorted rows.
            const auto next = std::upper_bound(at, added, *at, less);
            runs.firstRow.push_back(*at);
            runs.length.push_back(quint32(next - at));
            at = next;
        }
    }
    // The added rows are sorted among themselves first, then merged run by run.
    sortByValue(added, end, cells);
    // The new rows go in by runs of equal values, each run's place found among the runs before;
    // the rows already in order are only copied (not even that when all come after them).
    const bool appended = added == begin || !less(*added, *(added - 1));
    std::vector<quint32> order;
    if (!appended)
        order.reserve(m_order.size());
    KeptRuns merged;
    merged.firstRow.reserve(runs.firstRow.size());
    merged.length.reserve(runs.length.size());
    auto kept = begin;
    size_t held = 0;  // the next run of the rows before
    // Carries the next old run into merged, longer by extra rows of equal value, and copies its
    // rows when a new order is being built.
    const auto keepRun = [&](quint32 extra) {
        merged.firstRow.push_back(runs.firstRow[held]);
        merged.length.push_back(runs.length[held] + extra);
        if (!appended)
            order.insert(order.end(), kept, kept + runs.length[held]);
        kept += runs.length[held];
        ++held;
    };
    for (auto run = added; run != end;) {
        const auto runEnd = std::upper_bound(run, end, *run, less);
        const quint32 length = quint32(runEnd - run);
        // Old runs whose value is below this new run's value go first.
        const auto lower =
            std::partition_point(runs.firstRow.begin() + qsizetype(held), runs.firstRow.end(),
                                 [&](quint32 row) { return less(row, *run); });
        while (runs.firstRow.begin() + qsizetype(held) != lower)
            keepRun(0);
        // An old run of the same value takes the new rows after its own; otherwise the new run
        // stands alone.
        if (held < runs.firstRow.size() && !less(*run, runs.firstRow[held])) {
            keepRun(length);  // equal values: after the rows that came before
        } else {
            merged.firstRow.push_back(*run);
            merged.length.push_back(length);
        }
        if (!appended)
            order.insert(order.end(), run, runEnd);
        run = runEnd;
    }
    // Old runs greater than every new value close the order.
    while (held < runs.firstRow.size())
        keepRun(0);
    // Example: kept values 1, 1, 3 and added values 3, 2 give runs of 1×2, 2×1 and 3×2, ordered 1,
    // 1, 2, 3, 3 with the old 3 first. rows becomes 5, so a next part starting at row 5 reuses
    // these runs.
    merged.rows = qsizetype(m_order.size());
    runs = std::move(merged);
    if (!appended)
        m_order.swap(order);
    // The part was told of in the order it came.
    if (!controlsDisabled())
        Q_EMIT rowsMoved();
}

void DataSet::learnTypes(int first) {
    const int last = recordCount() - 1;
    // Each untyped field takes the type of its first non-null value from first on and leaves the
    // list; a field with no value yet stays for later rows.
    for (auto it = m_untyped.begin(); it != m_untyped.end();) {
        const CellColumn& c = m_cells[*it];
        int r = first;
        while (r <= last && c.isNull(m_order[r]))
            ++r;
        if (r > last) {
            ++it;
            continue;
        }
        m_fields[*it].type = typeOf(c.value(m_order[r]));
        it = m_untyped.erase(it);
    }
}

void DataSet::loadRows(const QStringList& columns, QList<QVariantList>& rows) {
    const QList<int> map = beginLoad(columns);
    m_order.reserve(rows.size());
    for (QVariantList& values : rows) {
        const qsizetype row = m_stored++;
        for (int c = 0; c < map.size(); ++c)
            if (map[c] >= 0)
                m_cells[map[c]].append(values[c]);
        // Every column is brought to the new length, which pads the fields that got no value from
        // this row.
        for (CellColumn& cells : m_cells)
            cells.resize(m_stored);
        m_order.push_back(quint32(row));
        // The row's values are freed as soon as they are stored.
        values.clear();
    }
    // Types are learned once, over all the rows loaded.
    learnTypes(0);
    endLoad();
}

void DataSet::load(const db::Connection& conn, const QString& sql, const QVariantList& values) {
    DataSetFetch fetch(*this, conn, sql, values);
    fetch.fetch();
}

void DataSet::open() {
    m_state = DataSetState::Browse;
    // The first row becomes current, or none when the set is empty. bof is set either way, and eof
    // only when the set is empty.
    m_current = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    if (!controlsDisabled()) {
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(m_state);
    }
}

void DataSet::close() {
    dropRows();
    m_modified = false;
    // Unlike clearRows, which keeps the state it finds unless Inactive, close leaves the set
    // Inactive.
    setState(DataSetState::Inactive);
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

void DataSet::clearRows() {
    dropRows();
    if (m_state != DataSetState::Inactive)
        m_state = DataSetState::Browse;
    m_modified = false;
    if (!controlsDisabled())
        Q_EMIT rowsReset();
}

bool DataSet::leaveEditing() {
    if (!isEditing())
        return true;
    // An edit that beforePost refuses stays open, and leaveEditing fails, which stops the move or
    // change that asked for it.
    return post();
}

bool DataSet::setCurrent(int row) {
    // The same row needs no post. No range is checked here; the callers bound the row.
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
    if (!m_order.empty())
        setCurrent(0);
    // bof is set even when the set is empty, and eof only then.
    m_bof = true;
    m_eof = m_order.empty();
}

void DataSet::last() {
    if (!m_order.empty())
        setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = m_order.empty();
}

void DataSet::next() {
    if (m_current + 1 < recordCount()) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // At the last row, next only posts the edit and sets eof; the current row stays.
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
    // True only if the set really moved there; a refused post or beforeScroll leaves another row
    // current.
    return ok && m_current == row;
}

QVariant DataSet::value(int column) const {
    if (m_current < 0 || column < 0 || column >= fieldCount())
        return {};
    return cellAt(m_current, column);
}

QVariant DataSet::value(const QString& name) const {
    return value(fieldIndex(name));
}

QVariant DataSet::oldValue(const QString& name) const {
    const int c = fieldIndex(name);
    // During an edit this gives the value before the first change of that edit; in Insert or
    // Browse it gives the value now held.
    if (m_state == DataSetState::Edit)
        for (const auto& [column, before] : m_backup)
            if (column == c)
                return before;
    return value(c);
}

QVariant DataSet::valueAt(int row, int column) const {
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return cellAt(row, column);
}

QVariant DataSet::valueAt(int row, const QString& name) const {
    return valueAt(row, fieldIndex(name));
}

QVariant DataSet::coerce(int column, const QVariant& v) const {
    // Null and invalid values are stored as they are.
    if (v.isNull() || !v.isValid())
        return v;
    switch (m_fields[column].type) {
        case QMetaType::Double: {
            // A blank text in a Double field becomes null, not 0: "  " stores null, while "12.5"
            // stores 12.5.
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
            // Dates are stored as text through dateText; any other value is kept as given.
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
        // A change to an empty set appends a row; otherwise the current row is edited. If that
        // does not leave the set editing (a before-hook refused), nothing is written.
        if (m_order.empty())
            append();
        else
            edit();
        if (!isEditing())
            return;
    }
    CellColumn& cells = m_cells[column];
    const quint32 stored = m_order[m_current];
    // Only the first change to a column within an edit is kept, so cancel brings back the value
    // from before the edit. An inserted row keeps none, since cancel removes it.
    if (m_state == DataSetState::Edit &&
        std::none_of(m_backup.begin(), m_backup.end(),
                     [column](const auto& kept) { return kept.first == column; }))
        m_backup.emplace_back(column, cells.value(stored));
    cells.setValue(stored, coerce(column, v));
    m_modified = true;
    if (!controlsDisabled())
        Q_EMIT valueChanged(m_current, column);
}

void DataSet::fillColumn(int column, const std::function<QVariant(int row)>& value) {
    // An open edit is posted first; if that post is refused, nothing is filled.
    if (column < 0 || column >= fieldCount() || !leaveEditing())
        return;
    CellColumn& cells = m_cells[column];
    // In the order the rows are stored: shown in another order (a kept or clicked order), the
    // cells would be read and written all over their blocks.
    std::vector<quint32> shownAt(size_t(m_stored), quint32(-1));
    for (int r = 0; r < recordCount(); ++r)
        shownAt[m_order[size_t(r)]] = quint32(r);
    for (qsizetype stored = 0; stored < m_stored; ++stored)
        if (const quint32 r = shownAt[size_t(stored)]; r != quint32(-1))
            cells.setValue(stored, coerce(column, value(int(r))));
    // The filled values may give an untyped field its type.
    learnTypes(0);
    if (!controlsDisabled())
        Q_EMIT columnFilled(column);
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
    // If beforeEdit refuses, the set stays in Browse. afterEdit is sent even while controls are
    // disabled.
    if (beforeEdit && !beforeEdit(*this))
        return;
    m_backup.clear();
    m_modified = false;
    setState(DataSetState::Edit);
    Q_EMIT afterEdit();
}

void DataSet::beginInsert(int at) {
    // An open edit is posted first; a refused post or a refusing beforeInsert adds no row.
    if (!leaveEditing())
        return;
    if (beforeInsert && !beforeInsert(*this))
        return;
    if (m_state == DataSetState::Inactive)
        m_state = DataSetState::Browse;
    // A fresh storage row is shown at position at, and the rows from there on move down by one.
    m_order.insert(m_order.begin() + at, quint32(newStorageRow()));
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
    // insert puts the row before the current one, or at 0 when there is none; append puts it after
    // the last.
    beginInsert(m_current < 0 ? 0 : m_current);
}

void DataSet::append() {
    beginInsert(recordCount());
}

bool DataSet::post() {
    if (!isEditing())
        return true;
    // A refused post leaves the set editing and returns false.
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
    // Cancelling an insert hides the new row again, though its storage stays. The current row
    // becomes the row now at its place, or the last row, or -1 when none is left. Cancelling an
    // edit writes back every backed-up cell.
    if (was == DataSetState::Insert) {
        m_order.erase(m_order.begin() + row);
        m_current = std::min(row, recordCount() - 1);
    } else {
        for (const auto& [column, before] : m_backup)
            m_cells[column].setValue(m_order[m_current], before);
    }
    m_backup.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    if (!controlsDisabled()) {
        if (was == DataSetState::Insert) {
            Q_EMIT rowRemoved(row);
            Q_EMIT currentChanged(m_current);
        } else {
            // Each column of the row is told of, since any of them might have been restored.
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
    // Removing a row that is still being inserted is the same as cancelling it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int row = m_current;
    // The row leaves m_order only; its cells stay in storage, so a bookmark to it finds no row.
    m_order.erase(m_order.begin() + row);
    m_current = std::min(row, recordCount() - 1);
    m_backup.clear();
    m_modified = false;
    m_eof = m_order.empty();
    setState(DataSetState::Browse);
    if (!controlsDisabled()) {
        Q_EMIT rowRemoved(row);
        Q_EMIT currentChanged(m_current);
    }
    Q_EMIT afterDelete();
    return true;
}

int DataSet::rowOf(Bookmark b) const {
    // The bookmark is turned back into a storage row. Anything outside the rows stored since the
    // last drop gives -1, and so does a storage row that is not shown; otherwise the shown
    // position is searched for.
    const Bookmark stored = b - m_bookmarkBase - 1;
    if (stored < 0 || stored >= m_stored)
        return -1;
    const auto it = std::find(m_order.begin(), m_order.end(), quint32(stored));
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

DataSet::Bookmark DataSet::bookmark() const {
    return bookmarkAt(m_current);
}

bool DataSet::gotoBookmark(Bookmark b) {
    return moveTo(rowOf(b));
}

bool DataSet::bookmarkValid(Bookmark b) const {
    return rowOf(b) >= 0;
}

DataSet::Bookmark DataSet::bookmarkAt(int row) const {
    // 0 stands for no row; with base 5, storage row 2 gives bookmark 8.
    return row < 0 || row >= recordCount() ? 0 : m_bookmarkBase + m_order[row] + 1;
}

bool DataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    const int r = findRow(fieldNames, values, options);
    return r >= 0 && moveTo(r);
}

int DataSet::findRow(const QString& fieldNames, const QVariantList& values,
                     LocateOptions options) const {
    QList<int> cols;
    // Field names are split on ';' and trimmed. An unknown name, a number of values unlike the
    // number of names, or no names at all find nothing.
    for (const QString& n : fieldNames.split(u';', Qt::SkipEmptyParts)) {
        const int i = fieldIndex(n.trimmed());
        if (i < 0)
            return -1;
        cols << i;
    }
    if (cols.size() != values.size() || cols.isEmpty())
        return -1;
    const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The wanted values once: numbers, texts, nulls.
    QList<double> numbers;
    QStringList texts;
    QList<bool> numeric;
    for (int k = 0; k < cols.size(); ++k) {
        const QMetaType::Type t = m_fields[cols[k]].type;
        // Number fields compare as doubles, so the text "10" finds 10.0. Other fields compare as
        // text, whole or, with partialKey, as a prefix.
        numeric << (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int);
        numbers << values[k].toDouble();
        texts << values[k].toString();
    }
    for (int r = 0; r < recordCount(); ++r) {
        const quint32 stored = m_order[r];
        bool match = true;
        for (int k = 0; k < cols.size() && match; ++k) {
            const CellColumn& have = m_cells[cols[k]];
            // A null matches only a null.
            if (have.isNull(stored) || values[k].isNull()) {
                match = have.isNull(stored) && values[k].isNull();
            } else if (numeric[k]) {
                match = have.number(stored) == numbers[k];
            } else {
                // A text cell is read in place; text is made only for a cell of another kind.
                const QString copy = have.isText(stored) ? QString() : cellText(have, stored);
                const QStringView h = have.isText(stored) ? have.textView(stored) : copy;
                match =
                    options.partialKey ? h.startsWith(texts[k], cs) : h.compare(texts[k], cs) == 0;
            }
        }
        if (match)
            return r;
    }
    return -1;
}

void DataSet::disableControls() {
    // Calls nest: each disableControls needs one enableControls.
    ++m_disableCount;
}

void DataSet::enableControls() {
    // Only the call that brings the count back to 0 tells of a reset and the current row; an extra
    // call does nothing.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(m_current);
    }
}

namespace {
// A text as a case-insensitive comparison sees it: each unit case folded, a pair of surrogates
// as the character they make (folding keeps its first unit). Compared unit by unit, such texts
// order as QStringView::compare with Qt::CaseInsensitive orders the texts they came from.
bool foldsToItself(QStringView t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        // ASCII is checked by range. Any surrogate counts as not folding to itself, so folded
        // handles the pair.
        if (u < 0x80 ? u >= u'A' && u <= u'Z'
                     : QChar::isSurrogate(u) || QChar::toCaseFolded(char32_t(u)) != u)
            return false;
    }
    return true;
}

QString folded(QStringView t) {
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        // A valid pair is folded as one character: its high unit is kept, and the low unit is
        // taken from the folded character. A lone surrogate is folded as a single unit.
        if (QChar::isHighSurrogate(u) && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(u, t[i + 1].unicode()));
            out += QChar(u);
            out += QChar(QChar::lowSurrogate(c));
            ++i;
        } else {
            out += QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
        }
    }
    return out;
}

// Sorts rows by keys taken out of their cells once: a comparison reads only the keys.
template <class Key, class Less>
void sortByKeys(std::vector<std::pair<Key, quint32>>& keyed, Qt::SortOrder order, Less less,
                std::vector<quint32>::iterator to) {
    // Descending swaps the arguments, so equal keys keep their order either way.
    if (order == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(b.first, a.first); });
    for (const auto& k : keyed)
        *to++ = k.second;
}
}  // namespace

bool DataSet::sort(const QString& fieldName, Qt::SortOrder order) {
    const int col = fieldIndex(fieldName);
    // An open edit is posted first; an unknown field or a refused post leaves the order as it was.
    if (col < 0 || !leaveEditing())
        return false;
    // The current record is kept by bookmark, since its position changes.
    const Bookmark current = bookmark();
    const QMetaType::Type type = m_fields[col].type;
    const bool numeric =
        type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
    const CellColumn& cells = m_cells[col];
    // Empty values first in ascending order, last in descending, each in the order they had.
    const bool ascending = order == Qt::AscendingOrder;
    // Ascending moves the nulls to the front and descending moves them to the end; only the valued
    // rows between are sorted.
    const auto valued = ascending
                            ? std::stable_partition(m_order.begin(), m_order.end(),
                                                    [&](quint32 r) { return cells.isNull(r); })
                            : m_order.begin();
    const auto valuedEnd = ascending
                               ? m_order.end()
                               : std::stable_partition(m_order.begin(), m_order.end(),
                                                       [&](quint32 r) { return !cells.isNull(r); });
    const auto n = size_t(valuedEnd - valued);
    if (numeric) {
        std::vector<std::pair<double, quint32>> keyed;
        keyed.reserve(n);
        for (auto it = valued; it != valuedEnd; ++it)
            keyed.emplace_back(cells.number(*it), *it);
        sortByKeys(keyed, order, std::less<double>(), valued);
    } else {
        // Texts ignoring letter case: a text that folds to itself is its own key; others, and
        // the text of a cell that is no text, are made once.
        std::deque<QString> made;  // keeps its texts in place as it grows
        std::vector<std::pair<QStringView, quint32>> keyed;
        keyed.reserve(n);
        for (auto it = valued; it != valuedEnd; ++it) {
            QStringView t;
            QString own;
            if (cells.isText(*it))
                t = cells.textView(*it);
            else
                own = cellText(cells, *it), t = own;
            // A text that folds to itself keeps its view; otherwise its folded copy is the key.
            if (!foldsToItself(t))
                own = folded(t);
            // Any text made here is moved into made, so the view taken of it stays valid.
            if (!own.isNull()) {
                made.push_back(std::move(own));
                t = made.back();
            }
            keyed.emplace_back(t, *it);
        }
        // The folded keys compare by code units.
        sortByKeys(
            keyed, order, [](QStringView a, QStringView b) { return a.compare(b) < 0; }, valued);
    }
    // The current record's new position, or 0 if the record is not found.
    m_current = m_order.empty() ? -1 : std::max(0, rowOf(current));
    if (!controlsDisabled()) {
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(m_current);
    }
    return true;
}

double DataSet::sum(int column, int first, int last, double start) const {
    if (column < 0 || column >= fieldCount())
        return start;
    const CellColumn& stored = m_cells[column];
    // With no row hidden and the whole range asked for, the cells are summed in storage order,
    // which covers the same rows.
    if (first <= 0 && last < 0 && qsizetype(m_order.size()) == m_stored) {
        double s = start;
        for (qsizetype r = 0; r < m_stored; ++r)
            s += stored.number(r);
        return s;
    }
    // Otherwise the range is clamped: a last below 0 or past the end means the last row, and a
    // first below 0 means row 0, so sum(c, 2, -1, 0) adds rows 2 to the end.
    if (last < 0 || last >= recordCount())
        last = recordCount() - 1;
    const CellColumn& cells = m_cells[column];
    double s = start;
    for (int r = std::max(first, 0); r <= last; ++r)
        s += cells.number(m_order[r]);
    return s;
}

QString DataSet::cellText(const CellColumn& c, quint32 stored) const {
    return c.value(stored).toString();
}

}  // namespace data
