/*
 * Remembers in m_field which field's column carries the sort mark. click sorts the data set by the
 * clicked column's field, takes the order from the mark on its caption and rewrites that mark.
 * clear strips the mark from every column bound to m_field.
 */
#include "components/data/TitleSort.h"

#include "components/data/KZDBGrid.h"

namespace {
const QChar kUp = u'▲';
const QChar kDown = u'▼';
}  // namespace

QString TitleSort::plainCaption(const QString& caption) {
    QString c = caption.trimmed();
    if (c.endsWith(kUp) || c.endsWith(kDown))
        c.chop(1);
    return c;
}

bool TitleSort::nextSortAscending(const QString& caption) {
    return !caption.trimmed().endsWith(kUp);
}

QString TitleSort::markedCaption(const QString& caption, bool ascending) {
    return plainCaption(caption) + (ascending ? kUp : kDown);
}

bool TitleSort::click(TKZCustomDBGrid* grid, data::DataSet& rows, TKZColumn* column) {
    if (!column || rows.isEmpty())
        return false;
    const QString field = column->fieldName();
    // Field names compare case-insensitively; a click on another field first removes the old mark,
    // and m_field changes even if the sort then fails.
    if (field.compare(m_field, Qt::CaseInsensitive) != 0) {
        clear(grid);
        m_field = field;
    }
    const QString caption = column->title()->caption();
    // Example: "名称▲" gives descending and becomes "名称▼"; "名称" or "名称▼" gives ascending.
    const bool ascending = nextSortAscending(caption);
    if (!rows.sort(field, ascending ? Qt::AscendingOrder : Qt::DescendingOrder))
        return false;
    column->title()->setCaption(markedCaption(caption, ascending));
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
        if (plainCaption(caption) != caption.trimmed())
            c->title()->setCaption(plainCaption(caption));
    }
    m_field.clear();
    grid->layoutChanged();
}
