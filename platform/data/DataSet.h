#pragma once

#include "platform/data/DataSetColumns.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QSqlQuery;
namespace db {
class Connection;
}

namespace data {

class DataSet;

struct Field {
    Field() = default;
    Field(QString n, QString c = {}, QMetaType::Type t = QMetaType::QString, QString fmt = {})
        : name(std::move(n)), caption(std::move(c)), type(t), displayFormat(std::move(fmt)) {}

    QString name;
    QString caption;  // shown in grid titles; the name when empty
    QMetaType::Type type = QMetaType::QString;
    QString displayFormat;  // number format such as "0.00"
    int width = 0;          // display width in characters; 0: automatic
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    // Set: a text the user types into the field goes here instead of becoming its value (a
    // typed code that fills the fields that go with it). The data set is in edit state.
    std::function<void(DataSet&, const QString& text)> onSetText;
    // A look-up field shows lookupResultField of the row of lookupDataSet whose lookupKeyFields
    // equal this row's keyFields (names separated by ";").
    DataSet* lookupDataSet = nullptr;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;

    bool isLookup() const { return lookupDataSet && !lookupResultField.isEmpty(); }

    QString title() const { return caption.isEmpty() ? name : caption; }
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = true;
    bool partialKey = false;  // a text matches when it begins with the value
};

// Rows in memory with typed fields, a current row, browse/edit/insert states and bookmarks:
// what the windows and grids are written against. Writing back to a database is explicit SQL by
// the owner. The cells are kept per field (CellColumn); sorting and inserting move only row
// numbers.
class DataSet : public QObject {
    Q_OBJECT
public:
    using Bookmark = qint64;
    // Hooks run before a change; returning false cancels it quietly.
    using Guard = std::function<bool(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Structure.
    void setFields(const QList<Field>& fields);
    void addField(const Field& field);
    const QList<Field>& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int fieldIndex(const QString& name) const;  // -1 when missing; ignores letter case
    Field& field(int index) { return m_fields[index]; }
    const Field& field(int index) const { return m_fields[index]; }
    Field* findField(const QString& name);

    // Content. load* replace all rows (fields are made from the query when none are set).
    void loadFromQuery(QSqlQuery& query);
    void load(const db::Connection& conn, const QString& sql, const QVariantList& values = {});
    // Bytes the rows take.
    qsizetype memoryUsed() const;
    void open();  // an empty, active data set over the fields set
    void close();
    void clearRows();
    bool isActive() const { return m_state != DataSetState::Inactive; }

    // Navigation.
    int recordCount() const { return static_cast<int>(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    int currentRow() const { return m_current; }  // -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);

    // Values of the current row (the row being edited while in edit or insert state).
    QVariant value(const QString& name) const;
    QVariant value(int column) const;
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& name) const;
    QString text(const QString& name) const { return value(name).toString(); }
    // The value the current row had when its edit began (the value itself when not editing).
    QVariant oldValue(const QString& name) const;
    double number(const QString& name) const { return value(name).toDouble(); }
    // Puts the data set in edit state when it browses.
    void setValue(const QString& name, const QVariant& v);
    void setValue(int column, const QVariant& v);

    // States.
    DataSetState state() const { return m_state; }
    bool isEditing() const {
        return m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    }
    bool modified() const { return m_modified; }
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    // Post and cancel return false when a guard refused.
    bool post();
    void cancel();
    bool remove();  // deletes the current row

    // Bookmarks stay valid while the row exists.
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b);
    bool bookmarkValid(Bookmark b) const;

    // Moves to the first row whose fields (names separated by ";") equal the values.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    // The row locate would move to, without moving; -1 when none.
    int findRow(const QString& fieldNames, const QVariantList& values,
                LocateOptions options = {}) const;
    Bookmark bookmarkAt(int row) const;
    int rowOfBookmark(Bookmark b) const { return rowOf(b); }

    // A field of every row set at once from what the row holds (a figure worked out from the
    // others after a query): no edit state and no guard; the views are told once (columnFilled).
    // value is asked of each row once, in no particular order.
    void fillColumn(int column, const std::function<QVariant(int row)>& value);
    double numberAt(int row, int column) const { return m_cells[column].number(m_order[row]); }

    // Sum of a field's numbers over rows first..last, added in row order to start; over all
    // rows (the default) in the order they came, as SQL's sum() over the query adds them
    // whatever the order shown. Texts count as their numbers, empty values as 0.
    double sum(int column, int first = 0, int last = -1, double start = 0) const;

    // Sorts the rows in memory by one field (numbers by value, texts ignoring letter case, empty
    // values first); the current row stays current. A pending edit is posted first.
    bool sort(const QString& fieldName, Qt::SortOrder order = Qt::AscendingOrder);

    // While disabled, no change signal is sent; enabling sends one reset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Filling from a reader that steps a statement itself (DataSetFetch): beginLoad replaces the
    // content, each batch of rows is appended through an Appender and ended by rowsAdded, and
    // endLoad tells the views of the new content.
    //
    // The fields of a query's columns (kept when described, added when new) with the rows
    // emptied; the field index of each column (-1: a column a later one of the same name hides).
    QList<int> beginLoad(const QStringList& columns);
    // Browse state over the rows loaded, with the signals of a new content.
    void endLoad();
    // Appends rows column by column straight into the cells: the hot path of every report, so
    // nothing is allocated per cell. Valid until the fields change.
    class Appender {
    public:
        // The statement's current row as a new row: column c into field map[c]; fields without
        // a column stay empty.
        void appendRow(sqlite3_stmt* stmt);

    private:
        friend class DataSet;
        Appender(DataSet& ds, const QList<int>& map);
        DataSet* m_ds;
        QList<int> m_map;
        bool m_fillOthers;
    };
    // A batch of rows whose columns go to the fields of map (as beginLoad returned it).
    Appender appender(const QList<int>& map) { return Appender(*this, map); }
    // Ends a batch: rows first.. came at the end. The current row, the field types still
    // unknown, the signals.
    void rowsAdded(int first);
    // Rows read elsewhere with their column names, as a whole load.
    void loadRows(const QStringList& columns, QList<QVariantList>& rows);
    // The rows in a kept order as runs of equal values: each run's first stored row and its
    // length, in order. A load keeps it between parts, so that a new row's place is found
    // among the values (a few thousand goods) rather than among the rows read.
    struct KeptRuns {
        std::vector<quint32> firstRow;
        std::vector<quint32> length;
        qsizetype rows = 0;
    };
    // Rows first.. came at the end: each is put after the rows whose column is lower or equal
    // (rows in that column's order stay in it, equal values in the order they came). runs
    // describes the rows before first (made afresh when it does not) and then all of them.
    void mergeAdded(int first, int column, KeptRuns& runs);

    Guard beforePost, beforeInsert, beforeDelete, beforeScroll, beforeEdit;

Q_SIGNALS:
    void rowsReset();  // every row may have changed
    void rowInserted(int row);
    // Rows first..last came at the end (a query read in parts).
    void rowsAppended(int first, int last);
    // The same rows stand in another order. The current place stays, so no currentChanged
    // follows (a grid would scroll back to it while its user looks further down): what shows
    // the current row's values reads them again here.
    void rowsMoved();
    // Every row's value of a field was set (fillColumn); the rows and the current place stay.
    void columnFilled(int column);
    void rowRemoved(int row);
    void valueChanged(int row, int column);
    void currentChanged(int row);  // after scroll
    void stateChanged(data::DataSetState state);
    void afterPost();
    void afterInsert();
    void afterDelete();
    void afterCancel();
    void afterEdit();

private:
    void learnTypes(int first);
    void dropRows();
    qsizetype newStorageRow();
    bool setCurrent(int row);
    void setState(DataSetState s);
    bool leaveEditing();  // posts a pending edit before moving
    void beginInsert(int at);
    int rowOf(Bookmark b) const;
    QVariant coerce(int column, const QVariant& v) const;
    QVariant cellAt(int row, int column) const { return m_cells[column].value(m_order[row]); }
    QString cellText(const CellColumn& c, quint32 stored) const;

    QList<Field> m_fields;
    std::vector<CellColumn> m_cells;  // one per field, by stored row
    std::vector<quint32> m_order;     // the stored row shown at each position
    qsizetype m_stored = 0;
    std::vector<int> m_untyped;  // fields whose type the first non-null value gives
    // The columns of the last load and their fields: a data set loaded again by the same
    // statement finds them without looking every name up.
    QStringList m_loadColumns;
    QList<int> m_loadMap;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    // The cells an edit changed, each as it was when first changed: a cancel puts them back,
    // and an edit that changes a few of a row's cells copies only those.
    std::vector<std::pair<int, QVariant>> m_backup;
    // A bookmark is this plus the stored row plus 1; moved past every row dropped.
    Bookmark m_bookmarkBase = 0;
    int m_disableCount = 0;
};

}  // namespace data
