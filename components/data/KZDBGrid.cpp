/*
 * A data-bound grid widget that shows a data set's records as rows and its columns' fields as
 * cells, with an optional frozen block of left columns, word-wrapped titles, row marks, an
 * in-place editor, a candidate pad and an incremental find box. Data-set signals feed the internal
 * model and call dataReset or syncCurrent. layoutChanged recomputes row height, column widths, the
 * title tree and the fixed-column count, and updateFrozen places the overlay view that paints the
 * fixed columns. The current record lives in the data set and the current column in m_col. Key and
 * mouse input pass through gridKeyDown, moveCol, nextRow and priorRow, which commit the editor
 * with updateData and ask doColExit before a cell is left.
 */
#include "components/data/KZDBGrid.h"

#include "components/controls/KZMsgDlg.h"
#include "components/controls/KzIMEPad.h"
#include "components/data/CellText.h"
#include "components/data/GridCells.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBGridParts.h"
#include "components/data/KZGridTools.h"
#include "platform/data/DataSetModel.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
// The editor's property naming the cell (column, row) it was synchronised with last.
const char* const kCellShown = "cellShown";
// True for date, date-time and time fields. Ctrl+F is refused on these, and the find box filters
// typed keys by this test.
bool isDateType(QMetaType::Type t) {
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}
// Only these four numeric types get the digit filter in canFindChar; any other numeric type is
// treated like text there.
bool isNumberType(QMetaType::Type t) {
    return t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
           t == QMetaType::LongLong;
}
}  // namespace

// One handler shared by every grid, built on the first call and returned by reference so callers
// can replace it. If it is cleared, editButtonClick does nothing for date columns.
std::function<void(TKZCustomDBGrid*, TKZColumn*)>& TKZCustomDBGrid::datePickerHandler() {
    static std::function<void(TKZCustomDBGrid*, TKZColumn*)> h = DefaultGridDatePicker;
    return h;
}

// Shared lookup handler, used by editButtonClick for every non-date column; it follows the same
// replace-by-reference rule as datePickerHandler.
std::function<void(TKZCustomDBGrid*)>& TKZCustomDBGrid::lookupHandler() {
    static std::function<void(TKZCustomDBGrid*)> h = DefaultGridLookup;
    return h;
}

// layoutChanged and syncCurrent return at once while m_editor or m_frozen is still null. Calls
// made by the setup steps before the editor exists therefore do nothing until the final
// layoutChanged.
TKZCustomDBGrid::TKZCustomDBGrid(QWidget* parent) : TKZCustomGrid(parent) {
    m_titleFont = font();
    m_columns = new TKZDBGridColumns(this);
    m_model = new KZGridModel(this);
    m_titleHeader = new KZTitleHeader(this, this);
    m_indicator = new KZIndicatorHeader(this);
    setHorizontalHeader(m_titleHeader);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    m_delegate = new KZCellDelegate(this);
    setItemDelegate(m_delegate);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setWordWrap(false);
    m_frozen = new KZFrozenView(this);
    m_editor = new TKZDBGridInplaceEdit(this);
    m_pad = new TKzIMEPad(this);
    // A click in the pad commits the chosen candidate through padMouseDown.
    m_pad->onMouseDown = [this] { padMouseDown(); };
    // Every change to the column list reruns the whole layout.
    connect(m_columns, &TKZDBGridColumns::columnsChanged, this, &TKZCustomDBGrid::layoutChanged);
    connect(m_titleHeader, &QHeaderView::sectionResized, this, &TKZCustomDBGrid::sectionResized);
    // A title click maps the logical section back to its column; sections with no column emit
    // nothing.
    connect(m_titleHeader, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (TKZColumn* c = m_columns->item(logical))
            Q_EMIT titleClick(c);
    });
    // Keeps the frozen overlay's rows level with the main view's rows while scrolling vertically.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
            &QScrollBar::setValue);
    setupTitleTools();
    // Pushes the initial m_options through setOptions so the derived grid options and header modes
    // are set.
    setOptions(m_options);
    layoutChanged();
}

TKZCustomDBGrid::~TKZCustomDBGrid() {
    // Dropped first so signals the data set sends later do not reach a grid that is being
    // destroyed.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    delete m_pad;
}

void TKZCustomDBGrid::setDataSource(data::DataSet* ds) {
    // Detaches the previous data set, and marks are cleared because its bookmarks mean nothing to
    // the new one.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_selected.clear();
    if (ds) {
        // Inserted, appended and removed rows adjust the model and then realign the frozen overlay
        // and editor. Moves and column fills repaint all rows, and a value change refreshes only
        // its row.
        connect(ds, &data::DataSet::rowsReset, this, &TKZCustomDBGrid::dataReset);
        connect(ds, &data::DataSet::rowInserted, this, [this](int row) {
            m_model->rowInserted(row);
            rowSectionsChanged();
        });
        connect(ds, &data::DataSet::rowsAppended, this, [this](int first, int last) {
            m_model->rowsAppended(first, last);
            rowSectionsChanged();
        });
        connect(ds, &data::DataSet::rowsMoved, this, [this] { m_model->allRowsChanged(); });
        connect(ds, &data::DataSet::columnFilled, this, [this] { m_model->allRowsChanged(); });
        connect(ds, &data::DataSet::rowRemoved, this, [this](int row) {
            m_model->rowRemoved(row);
            rowSectionsChanged();
        });
        connect(ds, &data::DataSet::valueChanged, this,
                [this](int row, int) { m_model->rowChanged(row); });
        connect(ds, &data::DataSet::currentChanged, this, &TKZCustomDBGrid::syncCurrent);
        // The indicator column is repainted when the data set changes state.
        connect(ds, &data::DataSet::stateChanged, this,
                [this] { m_indicator->viewport()->update(); });
        connect(ds, &QObject::destroyed, this, [this] { dataReset(); });
    }
    // Also runs with a null data set, leaving an empty grid.
    dataReset();
}

void TKZCustomDBGrid::dataReset() {
    // The editor is hidden before the reset so it is not left over a cell that may disappear.
    hideEditor();
    // Rebuilds the column list for the current data set before stale marks are pruned and the
    // model is reset.
    m_columns->rebuildDefault();
    // Marks of rows that are gone are dropped.
    for (auto it = m_selected.begin(); it != m_selected.end();)
        it = (m_ds && m_ds->bookmarkValid(*it)) ? std::next(it) : m_selected.erase(it);
    // The model is reset, then layout and current cell are recomputed in that order, because
    // syncCurrent needs m_col corrected by layoutChanged.
    m_model->reset();
    layoutChanged();
    syncCurrent();
}

void TKZCustomDBGrid::rowSectionsChanged() {
    // Added or removed rows shift row positions, so the overlay scroll value and the editor
    // rectangle are recomputed.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    positionEditor();
}

void TKZCustomDBGrid::setOptions(TKZDBGridOptions o) {
    // Row select excludes both editing flags. For example dgRowSelect|dgEditing|dgColLines leaves
    // g = goRangeSelect|goFixedVertLine|goVertLine|goRowSelect, with no goEditing.
    if (o & dgRowSelect)
        o &= ~TKZDBGridOptions(dgEditing | dgAlwaysShowEditor);
    // Turning multi-select off drops all marks; turning it on keeps the empty set.
    if (!(o & dgMultiSelect) && (m_options & dgMultiSelect))
        m_selected.clear();
    m_options = o;
    // goRangeSelect is always set; the other grid options follow their dg flags one by one.
    TSWGridOptions g = goRangeSelect;
    if (o & dgColLines)
        g |= goFixedVertLine | goVertLine;
    if (o & dgRowLines)
        g |= goFixedHorzLine | goHorzLine;
    if (o & dgColumnResize)
        g |= goColSizing | goColMoving;
    if (o & dgTabs)
        g |= goTabs;
    if (o & dgRowSelect)
        g |= goRowSelect;
    if (o & dgEditing)
        g |= goEditing;
    if (o & dgAlwaysShowEditor)
        g |= goAlwaysShowEditor;
    if (o & dgReceiptMode)
        g |= goReceiptMode;
    setGridOptions(g);
    m_titleHeader->setSectionResizeMode((o & dgColumnResize) ? QHeaderView::Interactive
                                                             : QHeaderView::Fixed);
    // The one resize flag controls both sizing and dragging of columns.
    m_titleHeader->setSectionsMovable(o & dgColumnResize);
    layoutChanged();
    // With always-show-editor on and the grid focused, the editor opens immediately.
    if ((o & dgAlwaysShowEditor) && hasFocus())
        showEditor();
}

void TKZCustomDBGrid::setReadOnly(bool ro) {
    m_readOnly = ro;
    // The editor reloads its contents so it can reflect the new read-only state.
    m_editor->updateContents();
}

void TKZCustomDBGrid::setFrozenCols(int n) {
    // Negative counts become 0, which means no frozen block.
    m_frozenCols = std::max(0, n);
    layoutChanged();
}

void TKZCustomDBGrid::setTitleFont(const QFont& f) {
    m_titleFont = f;
    layoutChanged();
}

void TKZCustomDBGrid::setDefaultDrawing(bool on) {
    m_defaultDrawing = on;
    viewport()->update();
}

void TKZCustomDBGrid::setDefaultRowHeight(int h) {
    // A height of 25 or less is treated by layoutChanged as a request to derive the height from
    // the font.
    TKZCustomGrid::setDefaultRowHeight(h);
    layoutChanged();
}

// Case-insensitive; the first match in column order wins and null means none.
TKZColumn* TKZCustomDBGrid::columnByFieldName(const QString& name) const {
    for (int i = 0; i < m_columns->count(); ++i)
        if (m_columns->item(i)->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return m_columns->item(i);
    return nullptr;
}

// Matches title captions case-insensitively, first match wins, null when none matches.
TKZColumn* TKZCustomDBGrid::columnByTitleCaption(const QString& caption) const {
    for (int i = 0; i < m_columns->count(); ++i)
        if (m_columns->item(i)->title()->caption().compare(caption, Qt::CaseInsensitive) == 0)
            return m_columns->item(i);
    return nullptr;
}

TKZColumn* TKZCustomDBGrid::currentColumn() const {
    return m_columns->item(m_col);
}

void TKZCustomDBGrid::setSelectedIndex(int col) {
    // Direction 0 means a hidden column is not skipped; the index is only clamped into range.
    moveCol(col, 0);
}

int TKZCustomDBGrid::titleHeight() const {
    // Zero when titles are off; otherwise at least 1 pixel even if every caption is empty.
    return (m_options & dgTitles) ? std::max(m_tree.titleHeight(), 1) : 0;
}

THeadTreeNode* TKZCustomDBGrid::titleNode(int col) const {
    // Hidden columns and indexes outside the map both give -1, and so null.
    const int leaf = m_leafOfColumn.value(col, -1);
    return leaf < 0 ? nullptr : m_tree.leaf(leaf);
}

// ---- layout

void TKZCustomDBGrid::rebuildTitleTree() {
    // Only visible columns become leaves of the title tree. m_leafOfColumn keeps one entry per
    // column, -1 for hidden ones: columns A visible, B hidden, C visible give [0, -1, 1].
    QList<TKZTitleTree::Column> cols;
    m_leafOfColumn.clear();
    for (int i = 0; i < m_columns->count(); ++i) {
        TKZColumn* c = m_columns->item(i);
        if (!c->visible()) {
            m_leafOfColumn << -1;
            continue;
        }
        m_leafOfColumn << static_cast<int>(cols.size());
        cols << TKZTitleTree::Column{c->title()->caption(), columnWidth(i)};
    }
    const QFontMetrics fm(m_titleFont);
    // Each caption's height is measured word-wrapped at its column width inside a 10000-pixel-tall
    // box; empty captions add no height.
    m_tree.build(cols, [&fm](const QString& text, int width) {
        if (text.isEmpty())
            return 0;
        return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
    });
}

void TKZCustomDBGrid::layoutChanged() {
    // m_inLayout blocks re-entry, because setting widths or visibility below emits header signals
    // that would call back in here.
    if (m_inLayout || !m_editor)
        return;
    m_inLayout = true;
    // A column count that differs from the model's forces a model reset before the header sections
    // are configured.
    if (m_model->columnCount() != m_columns->count())
        m_model->reset();
    // Row height: the stored one, or from the font when it is 25 or less.
    int rowHeight = defaultRowHeight();
    if (rowHeight <= 25) {
        // Example: a font whose "Wg" box is 14 high gives 17, plus the grid line width (say 1)
        // with row lines gives 18, then raised to the 20 minimum.
        rowHeight = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 3;
        if (m_options & dgRowLines)
            rowHeight += gridLineWidth();
        rowHeight = std::max(rowHeight, 20);
    }
    verticalHeader()->setDefaultSectionSize(rowHeight);
    // The frozen overlay must use the same row height, or its rows drift from the main view's
    // rows.
    m_frozen->verticalHeader()->setDefaultSectionSize(rowHeight);
    setColumnAttributes();
    m_indicator->setVisible(m_options & dgIndicator);
    m_titleHeader->setVisible(m_options & dgTitles);
    rebuildTitleTree();
    m_titleHeader->setFixedHeight(titleHeight());
    m_frozen->titleHeader()->setFixedHeight(titleHeight());
    m_frozen->titleHeader()->setVisible(m_options & dgTitles);
    // Fixed columns: the first frozenCols visible ones, the hidden among them and after them.
    int fixed = 0;
    // The frozen block applies only with an active data set or customised columns. Example:
    // frozenCols 2, visibility V,H,V,H,V: the first loop stops at fixed 3 after seeing two visible
    // columns, and the second loop absorbs hidden column 3, giving fixed 4.
    if (m_frozenCols > 0 && ((m_ds && m_ds->isActive()) || !m_columns->isDefaultState())) {
        int seen = 0;
        while (fixed < m_columns->count() && seen < m_frozenCols) {
            if (m_columns->item(fixed)->visible())
                ++seen;
            ++fixed;
        }
        while (fixed < m_columns->count() && !m_columns->item(fixed)->visible())
            ++fixed;
        if (fixed >= m_columns->count()) {
            // Something must scroll.
            fixed = std::max(0, m_columns->count() - 1);
        }
    }
    m_fixedCount = fixed;
    // m_col is pulled back onto a visible column in range; with no visible column firstDataColumn
    // gives -1 and max turns it into 0.
    if (m_col >= m_columns->count())
        m_col = std::max(0, firstDataColumn());
    if (m_columns->item(m_col) && !m_columns->item(m_col)->visible())
        m_col = std::max(0, firstDataColumn());
    // The guard is cleared before these calls so updateGeometries runs its own updateFrozen and
    // positionEditor.
    m_inLayout = false;
    updateFrozen();
    updateGeometries();
    viewport()->update();
    m_titleHeader->viewport()->update();
    syncCurrent();
    Q_EMIT layoutDone();
}

void TKZCustomDBGrid::setColumnAttributes() {
    // Saves and restores the guard, so a call from inside layoutChanged does not clear it early.
    const bool wasInLayout = m_inLayout;
    // While set, sectionResized ignores the width changes made here instead of storing them back
    // into the columns.
    m_inLayout = true;
    for (int i = 0; i < m_columns->count(); ++i) {
        TKZColumn* c = m_columns->item(i);
        setColumnHidden(i, !c->visible());
        if (c->visible()) {
            int w = c->storedWidth();
            // The first column of the grid is never narrower than 20 pixels.
            if (!(m_options & dgIndicator) && i == firstDataColumn())
                w = std::max(w, 20);
            // Width is set only when it differs, avoiding needless resize signals.
            if (columnWidth(i) != w)
                setColumnWidth(i, w);
        }
    }
    m_inLayout = wasInLayout;
}

void TKZCustomDBGrid::sectionResized(int logical, int, int newSize) {
    // Ignores widths applied during layout; only user resizes are stored.
    if (m_inLayout)
        return;
    if (TKZColumn* c = m_columns->item(logical)) {
        // A zero or negative size, as when a section is hidden, is never stored as the column's
        // width.
        if (newSize <= 0)
            return;
        // Signals are blocked so columnsChanged does not start a full layoutChanged; the title
        // tree, overlay and editor are updated directly instead.
        m_columns->blockSignals(true);
        c->setWidth(newSize);
        m_columns->blockSignals(false);
        rebuildTitleTree();
        m_titleHeader->viewport()->update();
        updateFrozen();
        positionEditor();
        Q_EMIT layoutDone();
    }
}

void TKZCustomDBGrid::updateFrozen() {
    if (!m_frozen)
        return;
    // The overlay shows only the visible fixed columns, at the main view's widths, and hides all
    // others.
    for (int i = 0; i < std::min(m_columns->count(), m_frozen->model()->columnCount()); ++i) {
        const bool show = i < m_fixedCount && m_columns->item(i)->visible();
        m_frozen->setColumnHidden(i, !show);
        if (show)
            m_frozen->setColumnWidth(i, columnWidth(i));
    }
    const int width = frozenWidth();
    if (width == 0) {
        m_frozen->hide();
        return;
    }
    // The overlay starts right of the frame and indicator and spans title plus viewport height,
    // one pixel wider than the fixed columns.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int headerH = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->setGeometry(left, frameWidth(), width + 1, viewport()->height() + headerH);
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
    // Raising the overlay would cover the editor, so a visible editor is raised again above it.
    if (m_editor->isVisible())
        m_editor->raise();
}

void TKZCustomDBGrid::updateGeometries() {
    TKZCustomGrid::updateGeometries();
    // During layout these are skipped; layoutChanged calls updateFrozen itself once the guard is
    // cleared.
    if (!m_inLayout) {
        updateFrozen();
        positionEditor();
    }
}

void TKZCustomDBGrid::resizeEvent(QResizeEvent* e) {
    TKZCustomGrid::resizeEvent(e);
    updateFrozen();
    positionEditor();
}

void TKZCustomDBGrid::scrollContentsBy(int dx, int dy) {
    TKZCustomGrid::scrollContentsBy(dx, dy);
    // Scrolling can happen during construction, before the overlay exists.
    if (!m_frozen)
        return;
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    positionEditor();
    // Listeners learn that the visible area moved.
    Q_EMIT layoutDone();
}

void TKZCustomDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    // A fixed column is always on screen, so the base scroll is allowed to move rows only and the
    // horizontal value is put back.
    if (isFixedColumn(index.column())) {
        // Only the rows move for a frozen column.
        const int hv = horizontalScrollBar()->value();
        TKZCustomGrid::scrollTo(index, hint);
        horizontalScrollBar()->setValue(hv);
        return;
    }
    TKZCustomGrid::scrollTo(index, hint);
    const int x = columnViewportPosition(index.column());
    // The base scroll may leave a column hidden under the overlay. Example: frozenWidth 120 and
    // column x 80 pull the scroll value back by 40.
    if (x < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - x));
}

// Sum of the widths of visible fixed columns; 0 makes updateFrozen hide the overlay.
int TKZCustomDBGrid::frozenWidth() const {
    int width = 0;
    for (int i = 0; i < std::min(m_fixedCount, m_columns->count()); ++i)
        if (m_columns->item(i)->visible())
            width += columnWidth(i);
    return width;
}

// ---- current record and column

void TKZCustomDBGrid::syncCurrent() {
    // m_syncing prevents re-entry from calls made while syncing.
    if (m_syncing || !m_frozen || !m_editor)
        return;
    m_syncing = true;
    const int row = m_ds ? m_ds->currentRow() : -1;
    // The view's current index is set only when both row and column lie inside the model.
    if (row >= 0 && m_col >= 0 && m_col < m_model->columnCount() && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, m_col);
        // NoUpdate moves the current index without touching the selection; marks are drawn from
        // m_selected.
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        scrollTo(idx);
    }
    m_indicator->viewport()->update();
    viewport()->update();
    m_frozen->viewport()->update();
    if (m_editor->isVisible()) {
        m_editor->updateContents();
        positionEditor();
        // The editor carried to another cell holds that cell's text, selected as when it opens:
        // what is typed replaces it.
        if (m_editor->hasFocus() && QPoint(m_col, row) != m_editor->property(kCellShown).toPoint())
            m_editor->selectAll();
    }
    m_editor->setProperty(kCellShown, QPoint(m_col, row));
    m_syncing = false;
}

// Index of the first visible column, or -1 when none is visible.
int TKZCustomDBGrid::firstDataColumn() const {
    for (int i = 0; i < m_columns->count(); ++i)
        if (m_columns->item(i)->visible())
            return i;
    return -1;
}

// Index of the last visible column, or -1 when none is visible.
int TKZCustomDBGrid::lastDataColumn() const {
    for (int i = m_columns->count() - 1; i >= 0; --i)
        if (m_columns->item(i)->visible())
            return i;
    return -1;
}

bool TKZCustomDBGrid::canModifyData() const {
    return m_ds && m_ds->isActive() && !m_readOnly;
}

// Tab stops on a column only when it is visible, writable at both column and field level, flagged
// as a tab stop, and the data set is active.
bool TKZCustomDBGrid::isTabStop(int col) const {
    const TKZColumn* c = m_columns->item(col);
    if (!c || !c->visible() || c->readOnly() || !m_ds || !m_ds->isActive() || !c->tabStop())
        return false;
    const data::Field* f = c->field();
    return f && !f->readOnly;
}

// Same writability test applied to the current column, plus the grid's own read-only flag.
bool TKZCustomDBGrid::canEditModify() const {
    const TKZColumn* c = currentColumn();
    if (!canModifyData() || !c || c->readOnly())
        return false;
    const data::Field* f = c->field();
    return f && !f->readOnly;
}

bool TKZCustomDBGrid::acceptsPlus(QKeyEvent* e) const {
    // A "+" typed on the main keyboard goes into a text cell, except where the candidate pad
    // serves the column; the numeric-pad "+" stays the grid's command key.
    if (e->modifiers() & Qt::KeypadModifier)
        return false;
    const TKZColumn* c = currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    // Text fields only, not lookups, not IME columns, not ellipsis-button columns, and only when
    // the cell can be changed.
    return f && f->type == QMetaType::QString && !f->isLookup() && !c->imeControl() &&
           c->buttonStyle() != cbsEllipsis && canEditModify();
}

QString TKZCustomDBGrid::cellText(int row, int col) const {
    const TKZColumn* c = m_columns->item(col);
    if (!c || !m_ds)
        return {};
    const int fi = c->fieldIndex();
    // Empty when the column has no field or there is no data set.
    return fi < 0 ? QString() : GridCells::shownText(*m_ds, row, fi);
}

bool TKZCustomDBGrid::highlightCell(int row, int col) const {
    // Columns whose index is below m_frozenCols are never highlighted.
    if (col < m_frozenCols)
        return false;
    // A marked row is highlighted even without focus.
    if ((m_options & dgMultiSelect) && isRowSelected(row))
        return true;
    // The current record highlights the whole row in row-select mode, otherwise only the current
    // column's cell, and only while focused or with always-show-selection.
    const bool selected =
        m_ds && row == m_ds->currentRow() && ((m_options & dgRowSelect) || col == m_col);
    const bool focused = hasFocus() || (m_options & dgAlwaysShowSelection);
    return selected && focused;
}

// ---- marks

bool TKZCustomDBGrid::isRowSelected(int row) const {
    // Marks are kept as bookmarks, so the row number is turned into its bookmark before lookup.
    return m_ds && m_selected.count(m_ds->bookmarkAt(row)) > 0;
}

bool TKZCustomDBGrid::currentRowSelected() const {
    return m_ds && isRowSelected(m_ds->currentRow());
}

void TKZCustomDBGrid::setCurrentRowSelected(bool on) {
    // Does nothing without a current record; the mark goes on the current record's bookmark.
    if (!m_ds || m_ds->currentRow() < 0)
        return;
    const auto b = m_ds->bookmark();
    if (on)
        m_selected.insert(b);
    else
        m_selected.erase(b);
    viewport()->update();
    m_indicator->viewport()->update();
    m_frozen->viewport()->update();
}

void TKZCustomDBGrid::toggleRowSelected(int row) {
    // Rows outside the record range are ignored.
    if (!m_ds || row < 0 || row >= m_ds->recordCount())
        return;
    const auto b = m_ds->bookmarkAt(row);
    // erase returns how many marks it removed, so 0 means the row was unmarked and it is marked
    // instead.
    if (!m_selected.erase(b))
        m_selected.insert(b);
    viewport()->update();
    m_indicator->viewport()->update();
    m_frozen->viewport()->update();
}

QList<data::DataSet::Bookmark> TKZCustomDBGrid::selectedRows() const {
    QList<data::DataSet::Bookmark> out;
    if (!m_ds)
        return out;
    // In record order.
    for (int r = 0; r < m_ds->recordCount(); ++r)
        if (m_selected.count(m_ds->bookmarkAt(r)))
            out << m_ds->bookmarkAt(r);
    return out;
}

void TKZCustomDBGrid::clearRecordSelection() {
    // Ending the range here makes the next Shift move set a new anchor.
    m_selecting = false;
    if (m_selected.empty())
        return;
    m_selected.clear();
    viewport()->update();
    m_indicator->viewport()->update();
    m_frozen->viewport()->update();
}

void TKZCustomDBGrid::selectAllRecords() {
    // Nothing is marked in an empty or missing data set.
    if (!m_ds || m_ds->isEmpty())
        return;
    for (int r = 0; r < m_ds->recordCount(); ++r)
        m_selected.insert(m_ds->bookmarkAt(r));
    viewport()->update();
    m_indicator->viewport()->update();
}

// ---- editor

TKZInplaceEdit* TKZCustomDBGrid::cellEditor() const {
    return m_editor;
}

void TKZCustomDBGrid::showEditor() {
    // No editor in row-select mode, without editing, without an active data set, or on a hidden or
    // missing column.
    if (!(m_options & dgEditing) || (m_options & dgRowSelect) || !m_ds || !m_ds->isActive())
        return;
    TKZColumn* c = currentColumn();
    if (!c || !c->visible())
        return;
    // Contents are loaded before the editor is placed and shown.
    m_editor->updateContents();
    positionEditor();
    m_editor->showInCell();
}

void TKZCustomDBGrid::positionEditor() {
    if (!m_editor || !m_ds || m_ds->currentRow() < 0)
        return;
    const QModelIndex idx = m_model->index(m_ds->currentRow(), m_col);
    // Cells of fixed columns sit under the overlay, so the editor is parented to the overlay's
    // viewport there and to the main viewport otherwise.
    QWidget* parent = isFixedColumn(m_col) ? m_frozen->viewport() : viewport();
    const QRect r = isFixedColumn(m_col) ? m_frozen->visualRect(idx) : visualRect(idx);
    // Qt hides a widget when its parent changes, so visibility and focus are saved and restored.
    if (m_editor->parentWidget() != parent) {
        const bool shown = m_editor->isVisible();
        const bool focused = m_editor->hasFocus();
        m_editor->setParent(parent);
        if (shown) {
            m_editor->show();
            if (focused)
                m_editor->setFocus();
        }
    }
    // The cell rectangle is shrunk by one pixel on the right and bottom.
    m_editor->setGeometry(r.adjusted(0, 0, -1, -1));
    m_editor->boundsChanged();
}

bool TKZCustomDBGrid::updateData() {
    // Returns true whenever nothing needs writing or the cell cannot be written. Only a failed
    // write returns false, and callers then abort their move.
    if (!m_editor->isVisible() || !m_editor->isModified())
        return true;
    TKZColumn* c = currentColumn();
    const int fi = c ? c->fieldIndex() : -1;
    if (fi < 0 || !canEditModify())
        return true;
    const data::Field& f = m_ds->field(fi);
    // Boolean fields are never written from the editor text here.
    if (f.type == QMetaType::Bool)
        return true;
    QString error;
    if (!WriteCellText(*m_ds, fi, m_editor, &error)) {
        // Named by its line and column: the clerk may have typed on into a cell not meant.
        ShowMsg(
            TDefaultIcons::icWarning, QStringLiteral("提示"),
            QStringLiteral("第%1行 %2: ").arg(m_ds->currentRow() + 1).arg(c->title()->caption()) +
                error);
        return false;
    }
    return true;
}

void TKZCustomDBGrid::cellTextChange(const QString& text) {
    // Old candidates are dropped before the handler may supply new ones for the text.
    m_pad->Items.clear();
    TKzIMEPad* pad = m_pad;
    if (onCellTextChange)
        onCellTextChange(text, pad);
    // When pad is null after the handler, no popup is shown.
    if (!pad)
        return;
    pad->EditControl = m_editor;
    // The popup opens just under the editor's bottom-left corner, in grid coordinates.
    const QPoint p = m_editor->mapTo(this, QPoint(0, m_editor->height()));
    pad->Popup(p.x(), p.y());
}

void TKZCustomDBGrid::padMouseDown() {
    // The pad closes on every click, but only an IME column goes on to take a value.
    m_pad->hide();
    TKZColumn* c = currentColumn();
    if (!c || !c->imeControl())
        return;
    QString code;
    // Selected above 0 means a candidate was chosen; the handler turns it into a code, and an
    // empty code is written as a null value.
    if (m_pad->Selected > 0 && onCellImeCode)
        onCellImeCode(m_pad->Selected, code);
    const int fi = c->fieldIndex();
    if (fi >= 0 && canEditModify())
        m_ds->setValue(fi, code.isEmpty() ? QVariant() : QVariant(code));
    if (m_pad->EditControl)
        m_pad->EditControl->setText(code);
    // Marked unmodified so updateData does not write the same text a second time.
    m_editor->setModified(false);
    m_pad->Items.clear();
    m_pad->Selected = 0;
    if (m_pad->EditControl)
        m_pad->EditControl->setFocus();
}

void TKZCustomDBGrid::editButtonClick() {
    // A custom handler replaces the default date and lookup behaviour, but like it runs only when
    // the grid is not read-only.
    if (onEditButtonClick) {
        if (!m_readOnly)
            onEditButtonClick();
        return;
    }
    if (m_readOnly)
        return;
    TKZColumn* c = currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    // Date, time and date-time fields open the date picker; every other column, even without a
    // field, goes to the lookup handler.
    if (f && (f->type == QMetaType::QDateTime || f->type == QMetaType::QTime ||
              f->type == QMetaType::QDate)) {
        if (datePickerHandler())
            datePickerHandler()(this, c);
        return;
    }
    if (lookupHandler())
        lookupHandler()(this);
}

// ---- keys

bool TKZCustomDBGrid::doColExit() {
    // The handler may set can to false and give a reason; a veto with no reason is silent.
    bool can = true;
    m_colExitError.clear();
    if (onColExit)
        onColExit(can, m_colExitError);
    if (!can && !m_colExitError.isEmpty())
        ShowMsg(TDefaultIcons::icInformation, QStringLiteral("提示"), m_colExitError);
    return can;
}

void TKZCustomDBGrid::moveCol(int rawCol, int direction) {
    // The pending edit is committed first; a failed write keeps the cell.
    if (!updateData())
        return;
    if (m_columns->count() == 0)
        return;
    rawCol = std::clamp(rawCol, 0, m_columns->count() - 1);
    // A non-zero direction skips hidden columns. Example: visibility V,H,H,V,V and m_col 0, Right
    // calls moveCol(1, 1), which steps 1, 2, 3 and lands on 3. Running off either end leaves m_col
    // alone.
    if (direction != 0) {
        while (rawCol >= 0 && rawCol < m_columns->count() && !m_columns->item(rawCol)->visible())
            rawCol += direction;
        if (rawCol < 0 || rawCol >= m_columns->count())
            return;
    }
    if (rawCol == m_col)
        return;
    // m_inColExit stops recursion if the exit handler itself moves the column; a handler that
    // changed m_col counts as having done the move.
    if (!m_inColExit) {
        const int before = m_col;
        m_inColExit = true;
        const bool can = doColExit();
        m_inColExit = false;
        if (!can || m_col != before)
            return;
    }
    if (!(m_options & dgAlwaysShowEditor))
        hideEditor();
    m_col = rawCol;
    syncCurrent();
    if ((m_options & dgAlwaysShowEditor) && hasFocus())
        showEditor();
    Q_EMIT colEnter();
}

void TKZCustomDBGrid::tab(bool goForward) {
    if (m_columns->count() == 0 || !m_ds)
        return;
    // Walks columns in a cycle, wrapping to the next or prior record at either end, and stops on
    // the first tab stop or on reaching the start column.
    const int start = m_col;
    int col = m_col;
    const int first = firstDataColumn();
    const int last = lastDataColumn();
    // The bound ends the walk when no column is a tab stop; records passed while wrapping stay
    // moved.
    for (int guard = 0; guard < 4 * m_columns->count() + 4; ++guard) {
        if (goForward) {
            ++col;
            if (col > last) {
                nextRow(false);
                col = first;
            }
        } else {
            --col;
            if (col < first) {
                priorRow(false);
                col = last;
            }
        }
        // This test follows any wrap, so a full circle can end on another record in the start
        // column.
        if (col == start)
            return;
        if (isTabStop(col)) {
            moveCol(col, 0);
            return;
        }
    }
}

bool TKZCustomDBGrid::doSelection(bool select, int direction) {
    // m_modifiers comes from the last gridKeyDown, so Shift is read from the key that caused the
    // move.
    if (!m_ds)
        return false;
    bool addAfter = false;
    if (m_options & dgMultiSelect) {
        if (select && (m_modifiers & Qt::ShiftModifier)) {
            // The first Shift step sets the anchor and marks both the start and arrival rows.
            // Later steps mark the arrival row moving away from the anchor and unmark the row left
            // moving back. Example: anchor 5, current 7, Up: 7 > 5, so 7 is unmarked and 6 becomes
            // current.
            if (!m_selecting) {
                m_anchor = m_ds->bookmark();
                setCurrentRowSelected(true);
                m_selecting = true;
                addAfter = true;
            } else {
                const int anchorRow = m_ds->rowOfBookmark(m_anchor);
                const int cur = m_ds->currentRow();
                // Moving back towards the anchor unmarks the row left.
                const bool towards =
                    (direction > 0 && cur < anchorRow) || (direction < 0 && cur > anchorRow);
                addAfter = !towards;
                if (towards)
                    setCurrentRowSelected(false);
            }
        } else {
            clearRecordSelection();
        }
    }
    // An open editor must write and pass the column-exit check before the record may change.
    if (editorShown()) {
        if (!updateData())
            return false;
        if (!doColExit())
            return false;
    }
    if (direction > 0)
        m_ds->next();
    else
        m_ds->prior();
    if (addAfter)
        setCurrentRowSelected(true);
    return true;
}

void TKZCustomDBGrid::nextRow(bool select) {
    if (!m_ds)
        return;
    // An untouched inserted record is cancelled instead of leaving it; on the last row there is
    // nothing to move to, so it stays.
    if (m_ds->state() == data::DataSetState::Insert && !m_ds->modified()) {
        if (m_ds->currentRow() == m_ds->recordCount() - 1)
            return;
        m_ds->cancel();
    } else if (!doSelection(select, 1)) {
        return;
    }
    // Stepping past the end with editing allowed appends a new record when dgAllowAdd is set, then
    // restarts at the first visible column.
    if (m_ds->eof() && canModifyData() && (m_options & dgEditing)) {
        if (m_options & dgAllowAdd)
            m_ds->append();
        hideEditor();
        const int first = firstDataColumn();
        if (first >= 0)
            m_col = first;
        syncCurrent();
        Q_EMIT colEnter();
    }
}

void TKZCustomDBGrid::priorRow(bool select) {
    if (!m_ds)
        return;
    // Moving up from an untouched record inserted at the end cancels it and makes no other move.
    if (m_ds->state() == data::DataSetState::Insert && !m_ds->modified() &&
        m_ds->currentRow() == m_ds->recordCount() - 1) {
        m_ds->cancel();
        return;
    }
    doSelection(select, -1);
}

void TKZCustomDBGrid::moveRecordBy(int distance) {
    if (!m_ds || m_ds->isEmpty())
        return;
    // Clamped into the records: row 3 with distance -10 goes to row 0.
    m_ds->moveTo(std::clamp(m_ds->currentRow() + distance, 0, m_ds->recordCount() - 1));
}

void TKZCustomDBGrid::deleteRecords(bool firstToLast) {
    if (m_readOnly || !m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return;
    // With dgConfirmDelete the user must agree before anything is removed.
    if ((m_options & dgConfirmDelete) &&
        !Confirm(QStringLiteral("询问"), QStringLiteral("您是否确定删除?"), 1))
        return;
    hideEditor();
    QList<data::DataSet::Bookmark> marks = selectedRows();
    // Without marks only the current record is removed and the marks stay empty.
    if (marks.isEmpty()) {
        m_ds->remove();
        return;
    }
    // Plain Delete passes false and removes marked records last to first; Ctrl+Delete passes true,
    // first to last. Bookmarks no longer found are skipped.
    if (!firstToLast)
        std::reverse(marks.begin(), marks.end());
    for (const auto b : marks)
        if (m_ds->gotoBookmark(b))
            m_ds->remove();
    clearRecordSelection();
}

bool TKZCustomDBGrid::gridKeyDown(QKeyEvent* e) {
    m_modifiers = e->modifiers();
    // Returns true when the key was consumed; a false from the key handler also counts as
    // consumed.
    if (!runKeyDownEvent(e))
        return true;
    if (!m_ds || !m_ds->isActive())
        return false;
    int key = e->key();
    // In right-to-left layouts Left and Right are swapped, so Left still moves towards the start
    // of the line.
    if (layoutDirection() == Qt::RightToLeft) {
        if (key == Qt::Key_Left)
            key = Qt::Key_Right;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Left;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Rows per page, at least 1: a 400-pixel viewport with 20-pixel rows gives 20.
    const int shown = std::max(1, viewport()->height() / std::max(1, rowHeight(0)));
    if (ctrl) {
        switch (key) {
            case Qt::Key_Up:
            case Qt::Key_PageUp:
            case Qt::Key_Down:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                // Ctrl navigation ends any Shift range first.
                clearRecordSelection();
                break;
            default:
                break;
        }
        switch (key) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                setCurrentRowSelected(!currentRowSelected());
                return true;
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                // Goes to the top visible row; Ctrl+Down goes to the bottom visible row, or to the
                // last record when the bottom edge has no row.
                m_ds->moveTo(std::max(0, rowAt(0)));
                return true;
            case Qt::Key_Down:
            case Qt::Key_PageDown: {
                int r = rowAt(viewport()->height() - 1);
                m_ds->moveTo(r < 0 ? m_ds->recordCount() - 1 : r);
                return true;
            }
            case Qt::Key_Home:
                m_ds->first();
                return true;
            case Qt::Key_End:
                m_ds->last();
                return true;
            case Qt::Key_Left:
                moveCol(firstDataColumn(), 1);
                return true;
            case Qt::Key_Right:
                moveCol(lastDataColumn(), -1);
                return true;
            case Qt::Key_Delete:
                deleteRecords(true);
                return true;
            case Qt::Key_F: {
                const TKZColumn* c = currentColumn();
                const data::Field* f = c ? c->field() : nullptr;
                if (f && !isDateType(f->type))
                    showFindEdit();
                return true;
            }
            default:
                return false;
        }
    }
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!editKeyDown(e))
                return false;
            // The Enter that follows opens the editor on the new cell.
            if ((m_options & dgEditing) && !editorShown())
                showEditor();
            return true;
        case Qt::Key_Escape:
            // Escape drops the editor's text, cancels record edits and clears marks; the editor
            // stays if it must always show.
            if (m_editor->isVisible()) {
                m_editor->setModified(false);
                m_editor->updateContents();
            }
            if (m_ds->isEditing())
                m_ds->cancel();
            clearRecordSelection();
            if (!(m_options & dgAlwaysShowEditor))
                hideEditor();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            clearRecordSelection();
            if (!updateData())
                return true;
            moveRecordBy(key == Qt::Key_PageUp ? -shown : shown);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // Home and End move by record with one column or row select, otherwise to the first or
            // last visible column.
            if (m_columns->count() <= 1 || (m_options & dgRowSelect)) {
                clearRecordSelection();
                key == Qt::Key_Home ? m_ds->first() : m_ds->last();
            } else {
                key == Qt::Key_Home ? moveCol(firstDataColumn(), 1) : moveCol(lastDataColumn(), -1);
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (m_options & dgRowSelect)
                key == Qt::Key_Left ? priorRow(false) : nextRow(false);
            else
                key == Qt::Key_Left ? moveCol(m_col - 1, -1) : moveCol(m_col + 1, 1);
            return true;
        case Qt::Key_Up:
            priorRow(true);
            return true;
        case Qt::Key_Down:
            nextRow(true);
            return true;
        case Qt::Key_Insert:
            // A new record is inserted only with editing, adding and modification all allowed.
            if (canModifyData() && (m_options & dgEditing) && (m_options & dgAllowAdd)) {
                clearRecordSelection();
                hideEditor();
                m_ds->insert();
            }
            return true;
        case Qt::Key_Delete:
            if (!editorShown()) {
                deleteRecords(false);
                return true;
            }
            // With the editor open, Delete is left for the editor.
            return false;
        case Qt::Key_Plus:
            // Only the keypad plus toggles the mark; the main-keyboard plus is left to
            // keyPressEvent as typed text.
            if (keypad) {
                setCurrentRowSelected(!currentRowSelected());
                return true;
            }
            return false;
        default:
            // All other keys go to the editing key handler.
            return editKeyDown(e);
    }
}

void TKZCustomDBGrid::keyPressEvent(QKeyEvent* e) {
    // A button's own key (Alt+PgUp, ...) pages the bills, not the lines.
    if (PressWindowButtonKey(this, e))
        return;
    if (gridKeyDown(e))
        return;
    // An Alt+<key> that reached the grid goes to the window's buttons, not into a cell.
    if (PressWindowMnemonic(this, e))
        return;
    // Only printable text goes on to the editor; the flag tells typeIntoEditor whether editing is
    // allowed.
    const QString t = e->text();
    if (t.isEmpty() || !t[0].isPrint())
        return;
    if (t == u"+" && !acceptsPlus(e))
        return;
    typeIntoEditor(e, m_options & dgEditing);
}

// ---- mouse

void TKZCustomDBGrid::indicatorPressed(int row) {
    // A click on the indicator column toggles that row's mark and remembers the pressed row.
    setFocus();
    if (!(m_options & dgIndicator) || row < 0)
        return;
    m_pressedIndicator = row;
    toggleRowSelected(row);
}

void TKZCustomDBGrid::cellMousePress(const QModelIndex& idx, QMouseEvent* e) {
    setFocus();
    if (!idx.isValid() || !m_ds)
        return;
    m_pressedIndicator = -1;
    m_indicator->viewport()->update();
    // Measured before any move, so a second click on the current cell can open the editor.
    const bool wasCurrent = idx.row() == m_ds->currentRow() && idx.column() == m_col;
    if (!updateData())
        return;
    if (!wasCurrent && !(m_options & dgAlwaysShowEditor))
        hideEditor();
    // If the data set refuses the move, the click ends there.
    if (idx.row() != m_ds->currentRow() && !m_ds->moveTo(idx.row()))
        return;
    moveCol(idx.column(), 0);
    // In multi-select, Ctrl+click toggles the clicked row; a plain click leaves only that row
    // marked.
    if (m_options & dgMultiSelect) {
        if (e->modifiers() & Qt::ControlModifier) {
            toggleRowSelected(idx.row());
        } else {
            m_selected.clear();
            setCurrentRowSelected(true);
        }
    }
    // The editor opens on a left click on the cell that was already current, or on any left click
    // with always-show-editor.
    if (e->button() == Qt::LeftButton &&
        ((wasCurrent && m_col == idx.column()) || (m_options & dgAlwaysShowEditor)))
        showEditor();
}

void TKZCustomDBGrid::cellMouseRelease(const QModelIndex& idx, QMouseEvent* e) {
    // The event carries the current column, which moveCol has set on the press.
    if (e->button() == Qt::LeftButton && idx.isValid())
        if (TKZColumn* c = currentColumn())
            Q_EMIT cellClick(c);
}

void TKZCustomDBGrid::mousePressEvent(QMouseEvent* e) {
    cellMousePress(indexAt(e->position().toPoint()), e);
}

void TKZCustomDBGrid::mouseReleaseEvent(QMouseEvent* e) {
    cellMouseRelease(indexAt(e->position().toPoint()), e);
}

void TKZCustomDBGrid::mouseDoubleClickEvent(QMouseEvent*) {
    // Only the signal is emitted; the base class's double-click handling is not run.
    Q_EMIT dblClick();
}

void TKZCustomDBGrid::focusInEvent(QFocusEvent* e) {
    TKZCustomGrid::focusInEvent(e);
    // The hint is shown only while no editor is open.
    if (!editorShown())
        Q_EMIT hotKeyHint(QStringLiteral(" [+键]: 选择当前记录 ") +
                          QStringLiteral(" [CTRL键] + [F键]: 查找当前列 "));
    viewport()->update();
}

void TKZCustomDBGrid::focusOutEvent(QFocusEvent* e) {
    // Losing the focus keeps the editor, the pad and the selection as they are.
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// ---- find

bool TKZCustomDBGrid::canFindChar(QChar ch) const {
    // Filters keys typed into the find box. Lookup fields and columns without a field accept
    // anything; booleans accept nothing; numbers take digits, sign, point and exponent; dates take
    // digits, dashes, colons and spaces.
    const TKZColumn* c = currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    if (!f || f->isLookup())
        return true;
    if (isNumberType(f->type))
        return ch.isDigit() || ch == u'-' || ch == u'+' || ch == u'.' || ch == u'e' || ch == u'E';
    if (f->type == QMetaType::Bool)
        return false;
    if (isDateType(f->type))
        return ch.isDigit() || ch == u'-' || ch == u':' || ch == u' ';
    return true;
}

bool TKZCustomDBGrid::showFindEdit() {
    // With nothing to search, the find box does not open and the user hears a beep.
    if (!m_ds || !m_ds->isActive() || m_ds->isEmpty()) {
        QApplication::beep();
        return false;
    }
    // The box is created once, on the parent widget, so it can lie over the grid's title area.
    QWidget* host = parentWidget() ? parentWidget() : this;
    if (!m_findEdit) {
        m_findEdit = new TFindEdit(this, host);
        m_findEdit->setFont(m_titleFont);
    }
    const int col = m_col;
    // A fixed column's title lies in the overlay's header, so position is taken from that header.
    const KZTitleHeader* header = isFixedColumn(col) ? m_frozen->titleHeader() : m_titleHeader;
    const int x = header->sectionViewportPosition(col);
    const QPoint bottomLeft = header->viewport()->mapTo(host, QPoint(x, header->height()));
    const int h = m_findEdit->sizeHint().height();
    // The box spans the column's width and its bottom edge sits on the header's bottom edge.
    m_findEdit->setGeometry(bottomLeft.x(), bottomLeft.y() - h, columnWidth(col), h);
    // The current record is remembered so Escape can return to it.
    m_findEdit->open(m_ds->bookmark());
    return true;
}

// Hidden until open, with the grid's info background colour; every edit by the user runs a search.
TFindEdit::TFindEdit(TKZCustomDBGrid* grid, QWidget* parent) : QLineEdit(parent), m_grid(grid) {
    hide();
    QPalette p = palette();
    p.setColor(QPalette::Base, TKZCustomGrid::infoBk());
    setPalette(p);
    connect(this, &QLineEdit::textEdited, this, &TFindEdit::search);
}

// Each opening starts with empty text and no outcome.
void TFindEdit::open(data::DataSet::Bookmark bookmark) {
    m_bookmark = bookmark;
    m_state = None;
    m_open = true;
    clear();
    show();
    raise();
    setFocus();
}

void TFindEdit::finish() {
    // m_open makes a second call for the same opening a no-op, so Enter followed by the focus loss
    // runs this once.
    if (!m_open)
        return;
    m_open = false;
    data::DataSet* ds = m_grid->dataSource();
    // Only Escape returns to the record where the find started, and only if that bookmark still
    // exists; Enter or focus loss keeps the found record.
    if (ds && m_state == Cancelled && ds->bookmarkValid(m_bookmark))
        ds->gotoBookmark(m_bookmark);
    m_bookmark = 0;
    hide();
    selectAll();
    m_grid->viewport()->update();
    m_grid->setFocus();
    m_state = None;
}

void TFindEdit::keyPressEvent(QKeyEvent* e) {
    // Enter accepts and Escape cancels; the cursor keys move within the text.
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_state = Accepted;
            finish();
            return;
        case Qt::Key_Escape:
            m_state = Cancelled;
            finish();
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            QLineEdit::keyPressEvent(e);
            return;
        default:
            break;
    }
    const QString t = e->text();
    const bool isChar = !t.isEmpty() && t[0].isPrint();
    // Non-printable keys are offered to the grid, so paging moves records while the box is open;
    // Up and Down are consumed even if the grid did not use them.
    if (!isChar) {
        if (m_grid->gridKeyDown(e) || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
            return;
    } else if (!(e->modifiers() & Qt::ControlModifier) && !m_grid->canFindChar(t[0])) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TFindEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Focus taken by a popup keeps the box open; any other focus loss closes it without a return
    // to the start record.
    if (e->reason() != Qt::PopupFocusReason)
        finish();
}

void TFindEdit::search(const QString& text) {
    data::DataSet* ds = m_grid->dataSource();
    const TKZColumn* c = m_grid->currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    if (text.isEmpty() || !ds || !f)
        return;
    // Every search is case-insensitive and matches a leading part.
    data::LocateOptions opt;
    opt.caseInsensitive = true;
    opt.partialKey = true;
    bool found = false;
    // A lookup column is searched in its lookup data set's result field. The matching row's key
    // values, from the semicolon-separated key list, are then located in the grid's data set.
    if (f->isLookup()) {
        const int r = f->lookupDataSet->findRow(f->lookupResultField, {text}, opt);
        if (r >= 0) {
            QVariantList keys;
            for (const QString& k : f->lookupKeyFields.split(u';', Qt::SkipEmptyParts))
                keys << f->lookupDataSet->valueAt(r, k.trimmed());
            found = ds->locate(f->keyFields, keys);
        }
    } else if (f->type == QMetaType::QString) {
        found = ds->locate(f->name, {text}, opt);
    } else {
        // Numbers and other values match on the leading part of their text.
        const int fi = ds->fieldIndex(f->name);
        for (int r = 0; r < ds->recordCount() && !found; ++r)
            if (data::DataSetModel::displayText(*f, ds->valueAt(r, fi))
                    .startsWith(text, Qt::CaseInsensitive))
                found = ds->moveTo(r);
    }
    if (!found)
        QApplication::beep();
    // Focus is taken back so typing continues in the box after the record moves.
    setFocus();
}
