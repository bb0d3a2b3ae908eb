#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace db {
class Connection;
}

namespace data {

class DataSet;

// Reads a query's rows into a data set in parts, straight from SQLite into its cells: a window
// shows the first rows while the rest are read, and may stop half way. The data set's content
// is replaced at once (no row yet, fields from the query's columns as DataSet::load makes them);
// each part tells the views of the rows it added.
class DataSetFetch {
public:
    // Runs the statement with its values bound; throws db::DbError when it fails. With
    // keepOrder the rows are kept in that field's order as they come, rows of equal values in
    // the order read: a statement ordered by date streams where SQLite would sort a whole
    // period by goods before its first row, and the view is in goods order from the first part.
    DataSetFetch(DataSet& ds, const db::Connection& conn, const QString& sql,
                 const QVariantList& values = {}, const QString& keepOrder = {});
    ~DataSetFetch();
    DataSetFetch(const DataSetFetch&) = delete;
    DataSetFetch& operator=(const DataSetFetch&) = delete;

    // Reads up to maxRows more rows (all when negative), stopping after about budgetMs
    // milliseconds when that is not negative. Returns whether rows are left; a failure throws
    // db::DbError (the rows read stay).
    bool fetch(qsizetype maxRows = -1, int budgetMs = -1);
    bool atEnd() const { return m_atEnd; }
    qsizetype rowsRead() const { return m_rows; }

private:
    void columnsAfterFirstStep();
    void added(int first);
    void mergeKept(int first);  // rows first.. into the kept order, when there is one
    struct Reader;
    DataSet& m_ds;
    std::unique_ptr<Reader> m_reader;
    QList<int> m_map;
    QString m_keepOrder;
    qsizetype m_rows = 0;
    bool m_atEnd = false;
};

}  // namespace data
