/*
 * Loads a query's rows into a DataSet over several fetch calls. The constructor opens a cursor and
 * sets up the fields with no rows; when no cursor can be made it loads everything through
 * conn.rows at once and starts at the end. Each fetch steps the cursor and appends rows through an
 * Appender built from m_map, then announces the added rows and, with a keepOrder field, merges
 * them into that order, carrying its runs in Reader from part to part.
 */
#include "platform/data/DataSetFetch.h"

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>

namespace data {

struct DataSetFetch::Reader {
    std::unique_ptr<db::Connection::Cursor> cursor;
    QStringList columns;
    bool stepped = false;
    DataSet::KeptRuns kept;  // the kept order's runs, from part to part
};

DataSetFetch::DataSetFetch(DataSet& ds, const db::Connection& conn, const QString& sql,
                           const QVariantList& values, const QString& keepOrder)
    : m_ds(ds), m_reader(std::make_unique<Reader>()), m_keepOrder(keepOrder) {
    m_reader->cursor = conn.cursor(sql, values);
    if (!m_reader->cursor) {
        // Texts SQLite cannot take alone (several statements, ...) go through Qt at once.
        db::Connection::Rows rows = conn.rows(sql, values);
        m_ds.loadRows(rows.columns, rows.rows);
        // Every row came at once, so the merge starts at row 0.
        mergeKept(0);
        m_rows = m_ds.recordCount();
        m_atEnd = true;
        return;
    }
    m_reader->columns = m_reader->cursor->columnNames();
    // beginLoad gives the map from the query's columns to fields; endLoad straight after leaves
    // the data set with fields and no rows.
    m_map = m_ds.beginLoad(m_reader->columns);
    m_ds.endLoad();
}

void DataSetFetch::columnsAfterFirstStep() {
    // A kept statement prepared under an older schema was prepared again by this step.
    m_reader->stepped = true;
    // When the new preparation changed the columns, fields and map are made again, and fetch
    // builds a new Appender from the new map.
    if (const QStringList now = m_reader->cursor->columnNames(); now != m_reader->columns) {
        m_reader->columns = now;
        m_map = m_ds.beginLoad(now);
        m_ds.endLoad();
    }
}

DataSetFetch::~DataSetFetch() = default;

bool DataSetFetch::fetch(qsizetype maxRows, int budgetMs) {
    if (m_atEnd)
        return false;
    QElapsedTimer clock;
    clock.start();
    const int first = m_ds.recordCount();
    sqlite3_stmt* stmt = m_reader->cursor->statement();
    DataSet::Appender rows = m_ds.appender(m_map);
    qsizetype read = 0;
    try {
        while (maxRows < 0 || read < maxRows) {
            // The clock is read every few rows only.
            if (budgetMs >= 0 && (read & 63) == 63 && clock.elapsed() >= budgetMs)
                break;
            const bool more = m_reader->cursor->next();
            if (!m_reader->stepped) {
                columnsAfterFirstStep();
                rows = m_ds.appender(m_map);
            }
            if (!more) {
                m_atEnd = true;
                // Freed at the end; m_atEnd keeps later calls from using it.
                m_reader->cursor.reset();
                break;
            }
            rows.appendRow(stmt);
            ++read;
        }
    } catch (...) {
        added(first);
        throw;
    }
    m_rows += read;
    added(first);
    return !m_atEnd;
}

void DataSetFetch::added(int first) {
    m_ds.rowsAdded(first);
    mergeKept(first);
}

void DataSetFetch::mergeKept(int first) {
    if (!m_keepOrder.isEmpty())
        m_ds.mergeAdded(first, m_ds.fieldIndex(m_keepOrder), m_reader->kept);
}

}  // namespace data
