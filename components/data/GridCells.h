#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace data {
class DataSet;
struct Field;
}  // namespace data
class TKZCustomDBGrid;

// What a column's cells hold, as the file writers type them.
enum class CellKind { None, Text, Number, Bool, Date, DateTime, Lookup };

// One column of what is written out.
struct OutColumn {
    int gridColumn = -1;  // the grid's column; -1 for a field of a bare data set
    int field = -1;       // in the data set; -1: a column without a field
    QString fieldName;
    QString caption;  // the title without the sort mark; levels keep their "_"
    CellKind kind = CellKind::None;
    QMetaType::Type type = QMetaType::UnknownType;  // the field's own type
    QString displayFormat;                          // the field's number format
    int width = 0;                                  // pixels the grid gives it; 0: none
};

// The one reader of what a grid shows for the Excel, Word, text, HTML and dBase writers: the
// visible columns in their order with captions and types, then the cells row by row, read from
// the data set as they are asked for (nothing is copied, so a large grid streams).
class GridCells {
public:
    // The grid's visible columns.
    explicit GridCells(const TKZCustomDBGrid* grid);
    // Every field of a data set, shown or not.
    explicit GridCells(const data::DataSet* ds);
    // The named fields of a data set, in the order named; a name it lacks is left out.
    GridCells(const data::DataSet* ds, const QStringList& fieldNames);

    // An open data set.
    bool active() const;
    const QList<OutColumn>& columns() const { return m_columns; }
    int rowCount() const;

    // The stored value (a look-up field's looked-up text); invalid for a column without a field.
    QVariant value(int row, int col) const;
    // The value as plain text, without the display format: True/False, numbers to 15 digits,
    // dates and times as the grid shows them.
    QString plainText(int row, int col) const;
    // The text the grid shows: the display format applied, a look-up field's looked-up text.
    QString shownText(int row, int col) const;
    // The cells as shown, into rows of one text field per column (c0, c1, …), opened on the
    // first row: what a printout of the grid prints.
    void copyShownText(data::DataSet& rows) const;
    // A field of the rows whether shown or not (a row's mark): its index, -1 when missing, and
    // its stored value.
    int fieldIndex(const QString& name) const;
    QVariant fieldValue(int row, int field) const;

    static CellKind kindOf(const data::Field& f);
    // The text a grid shows for a field of a row.
    static QString shownText(const data::DataSet& ds, int row, int field);

private:
    void addField(int field);

    const data::DataSet* m_ds = nullptr;
    QList<OutColumn> m_columns;
};
