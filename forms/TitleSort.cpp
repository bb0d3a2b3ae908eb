/*
 * Sorts a grid's rows by a clicked column title and marks that title with ▲ or ▼, one column at a
 * time: clicking another field first clears the previous column's mark. m_field holds the marked
 * field; both methods call layoutChanged so the grid repaints captions and rows.
 */
#include "forms/TitleSort.h"

#include "components/data/KZDBGrid.h"
#include "forms/MasterListLogic.h"

bool TitleSort::click(TKZCustomDBGrid* grid, data::DataSet& rows, TKZColumn* column) {
    if (!column || rows.isEmpty())
        return false;
    const QString field = column->fieldName();
    // Fields compare case-insensitively; a repeated click on the same column keeps m_field, and
    // the caption's current mark decides the next order.
    if (field.compare(m_field, Qt::CaseInsensitive) != 0) {
        clear(grid);
        m_field = field;
    }
    const QString caption = column->title()->caption();
    const bool ascending = MasterList::nextSortAscending(caption);
    if (!rows.sort(field, ascending ? Qt::AscendingOrder : Qt::DescendingOrder))
        return false;
    column->title()->setCaption(MasterList::markedCaption(caption, ascending));
    grid->layoutChanged();
    return true;
}

void TitleSort::clear(TKZCustomDBGrid* grid) {
    if (m_field.isEmpty())
        return;
    TKZDBGridColumns* cols = grid->columns();
    for (int i = 0; i < cols->count(); ++i) {
        TKZColumn* c = cols->item(i);
        if (c->fieldName().compare(m_field, Qt::CaseInsensitive) != 0)
            continue;
        const QString caption = c->title()->caption();
        // Only captions that carry a mark are rewritten.
        if (MasterList::plainCaption(caption) != caption.trimmed())
            c->title()->setCaption(MasterList::plainCaption(caption));
    }
    m_field.clear();
    grid->layoutChanged();
}
