#pragma once

#include <QString>

class TKZColumn;
class TKZCustomDBGrid;
namespace data {
class DataSet;
}

// Sorting a grid's rows by a click on a column title: the first click sorts ascending and marks
// the title "▲", the next descending with "▼", and so on; only one column carries a mark.
class TitleSort {
public:
    // Nothing on an empty grid; false when the rows could not be sorted by the column.
    bool click(TKZCustomDBGrid* grid, data::DataSet& rows, TKZColumn* column);
    // Removes the mark (after the rows were read again).
    void clear(TKZCustomDBGrid* grid);
    const QString& field() const { return m_field; }

    // Title marks: the caption with its trailing ▲/▼ removed, and the next order for a click
    // on a caption (ascending unless it already shows ▲).
    static QString plainCaption(const QString& caption);
    static bool nextSortAscending(const QString& caption);
    static QString markedCaption(const QString& caption, bool ascending);

private:
    QString m_field;
};
