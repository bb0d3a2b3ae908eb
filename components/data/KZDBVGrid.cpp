/*
 * A vertical record grid: it shows one data set record at a time, each configured column as a row,
 * with the caption in the vertical header and the value in the single cell. KZVGridModel only
 * counts rows and asks the grid for text, VGridDelegate paints, and TDBVGridInplaceEdit edits the
 * current row's value. The grid follows the data set through its signals: dataReset rebuilds the
 * layout and sync repaints. moveRow changes the current row only after pending edits are written
 * and onColExit agrees. moveRecord changes the record within what DBGridMode allows. m_row holds
 * the current row index.
 */
#include "components/data/KZDBVGrid.h"

#include "components/data/CellText.h"
#include "components/data/FrmDBGridDlg.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBGridParts.h"
#include "platform/data/DataSetModel.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {
// Date fields get the query date dialog in editButtonClick instead of the lookup handler.
bool isDate(QMetaType::Type t) {
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}
// Numeric fields get right-aligned generated columns.
bool isNumber(QMetaType::Type t) {
    return t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
           t == QMetaType::LongLong;
}
}  // namespace

// An explicit Caption wins. Otherwise the field's title is used, and the bare field name when
// there is no data set or the field is absent.
QString TVColumn::caption(const data::DataSet* ds) const {
    if (Caption)
        return *Caption;
    const int fi = ds ? ds->fieldIndex(FieldName) : -1;
    return fi >= 0 ? ds->field(fi).title() : FieldName;
}

// ---- model: one row per column, one value column; titles in the vertical header

class KZVGridModel : public QAbstractTableModel {
public:
    explicit KZVGridModel(TKZCustomDBVGrid* g) : QAbstractTableModel(g), m_grid(g) {}
    // Nothing changes between begin and end; the reset only makes views re-read the row count
    // after m_columns changed.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Used when the rows stay the same but values or captions changed. With no rows, the header
    // notice still covers section 0.
    void refresh() {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
    }
    // Each grid column becomes one model row.
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : m_grid->columnCount();
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role == Qt::DisplayRole)
            return m_grid->cellText(i.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        // The section check keeps the header from indexing past m_columns.
        if (o == Qt::Vertical && role == Qt::DisplayRole && section < m_grid->columnCount())
            return m_grid->m_columns[section].caption(m_grid->dataSource());
        if (o == Qt::Vertical && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

private:
    TKZCustomDBVGrid* m_grid;
};

namespace {
// Boolean values as check boxes, the current value highlighted.
class VGridDelegate : public QStyledItemDelegate {
public:
    explicit VGridDelegate(TKZCustomDBVGrid* g) : QStyledItemDelegate(g), m_grid(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // The current row is highlighted only while the grid has focus, unless
        // dvgAlwaysShowSelection keeps it shown.
        const bool current = index.row() == m_grid->selectedIndex() &&
                             (m_grid->hasFocus() || (m_grid->options() & dvgAlwaysShowSelection));
        p->fillRect(r, current ? m_grid->palette().color(QPalette::Highlight) : m_grid->color());
        const data::DataSet* ds = m_grid->dataSource();
        const TVColumn& c = m_grid->columns()[index.row()];
        const int fi = ds ? ds->fieldIndex(c.FieldName) : -1;
        // Boolean fields become check boxes only when there is a current record. Otherwise the
        // text path draws cellText's empty string.
        if (fi >= 0 && ds->field(fi).type == QMetaType::Bool && ds->currentRow() >= 0) {
            KZCellDelegate::drawCheckBox(p, r, ds->value(fi).toBool());
            return;
        }
        p->setPen(current ? m_grid->palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        p->drawText(r.adjusted(2, 0, -2, 0), int(c.Alignment | Qt::AlignVCenter),
                    m_grid->cellText(index.row()));
    }

private:
    TKZCustomDBVGrid* m_grid;
};
}  // namespace

// One handler shared by every grid, held in a function-local static. It starts empty, and
// editButtonClick tests it before calling.
std::function<void(TKZCustomDBVGrid*)>& TKZCustomDBVGrid::lookupHandler() {
    static std::function<void(TKZCustomDBVGrid*)> h;
    return h;
}

// The horizontal header is hidden and its last section stretched, so the single value column fills
// the width. setOptions(m_options) pushes the default options through the same path as later
// changes, which also lays out the rows.
TKZCustomDBVGrid::TKZCustomDBVGrid(QWidget* parent) : TKZCustomGrid(parent) {
    m_model = new KZVGridModel(this);
    setModel(m_model);
    setItemDelegate(new VGridDelegate(this));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionsMovable(true);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor = new TDBVGridInplaceEdit(this);
    // Dragged header sections are handled by rowSectionMoved, which reorders m_columns instead of
    // the header.
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, &TKZCustomDBVGrid::rowSectionMoved);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { Q_EMIT titleClick(logical); });
    setOptions(m_options);
    setTitlesWidth(100);
}

TKZCustomDBVGrid::~TKZCustomDBVGrid() {
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
}

// Marked bookmarks belong to the previous data set, so they are dropped before switching.
void TKZCustomDBVGrid::setDataSource(data::DataSet* ds) {
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_selected.clear();
    if (ds) {
        connect(ds, &data::DataSet::rowsReset, this, &TKZCustomDBVGrid::dataReset);
        connect(ds, &data::DataSet::currentChanged, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::valueChanged, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::rowInserted, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::rowsAppended, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::rowsMoved, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::columnFilled, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::rowRemoved, this, &TKZCustomDBVGrid::sync);
        connect(ds, &data::DataSet::stateChanged, this, &TKZCustomDBVGrid::sync);
    }
    dataReset();
}

void TKZCustomDBVGrid::dataReset() {
    hideEditor();
    // Generated columns follow the visible fields; hand-made ones stay.
    const bool generated =
        m_columns.isEmpty() || std::all_of(m_columns.begin(), m_columns.end(),
                                           [](const TVColumn& c) { return c.Generated; });
    if (generated) {
        m_columns.clear();
        if (m_ds)
            for (const data::Field& f : m_ds->fields())
                if (f.visible) {
                    TVColumn c;
                    c.FieldName = f.name;
                    c.Generated = true;
                    if (isNumber(f.type))
                        c.Alignment = Qt::AlignRight;
                    m_columns << c;
                }
    }
    layoutChanged();
}

void TKZCustomDBVGrid::layoutChanged() {
    m_model->reset();
    // Row height is the text height of "Wg" plus 3, plus the grid line width when dvgRowLines is
    // set, and never below 20. For example, a text height of 15 gives 18, which is raised to 20.
    int h = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 3;
    if (m_options & dvgRowLines)
        h += gridLineWidth();
    verticalHeader()->setDefaultSectionSize(std::max(h, 20));
    verticalHeader()->setVisible(m_options & dvgTitles);
    // Keeps m_row inside the column list after columns were removed. With no columns it becomes 0.
    m_row = std::clamp(m_row, 0, std::max(0, columnCount() - 1));
    sync();
}

void TKZCustomDBVGrid::setOptions(TDBVGridOptions o) {
    // Row selection excludes editing, so both editor flags are stripped.
    if (o & dvgRowSelect)
        o &= ~TDBVGridOptions(dvgEditing | dvgAlwaysShowEditor);
    if (!(o & dvgMultiSelect))
        m_selected.clear();
    m_options = o;
    // Lines and receipt mode are always on; each dvg flag then adds its matching grid option.
    TSWGridOptions g = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goReceiptMode;
    if (o & dvgColumnResize)
        g |= goColSizing | goRowMoving;
    if (o & dvgTabs)
        g |= goTabs;
    if (o & dvgRowSelect)
        g |= goRowSelect;
    if (o & dvgEditing)
        g |= goEditing;
    if (o & dvgAlwaysShowEditor)
        g |= goAlwaysShowEditor;
    setGridOptions(g);
    // Dragging rows to reorder them is allowed only with dvgColumnResize.
    verticalHeader()->setSectionsMovable(o & dvgColumnResize);
    layoutChanged();
}

void TKZCustomDBVGrid::setTitlesWidth(int w) {
    m_titlesWidth = w;
    verticalHeader()->setFixedWidth(w);
}

TVColumn* TKZCustomDBVGrid::addColumn(const QString& fieldName) {
    // The first hand-added column discards all generated ones, so the list becomes hand-made and
    // later data resets keep it.
    if (std::any_of(m_columns.begin(), m_columns.end(),
                    [](const TVColumn& c) { return c.Generated; }))
        m_columns.clear();
    TVColumn c;
    c.FieldName = fieldName;
    m_columns << c;
    layoutChanged();
    // The pointer refers into m_columns and is only good until the list next changes.
    return &m_columns.last();
}

void TKZCustomDBVGrid::clearColumns() {
    hideEditor();
    m_columns.clear();
    // With the list now empty, dataReset regenerates columns from the visible fields.
    dataReset();
}

void TKZCustomDBVGrid::setSelectedIndex(int row) {
    // Routed through moveRow, so pending edits are written and onColExit is asked before the row
    // changes.
    moveRow(row);
}

// Null when there is no data set, the row is out of range, or the column names a field the data
// set lacks.
const data::Field* TKZCustomDBVGrid::selectedField() const {
    if (!m_ds || m_row < 0 || m_row >= columnCount())
        return nullptr;
    const int fi = m_ds->fieldIndex(m_columns[m_row].FieldName);
    return fi >= 0 ? &m_ds->field(fi) : nullptr;
}

void TKZCustomDBVGrid::setSelectedField(const QString& name) {
    // Case-insensitive; the first matching column wins. An unknown name leaves the row unchanged.
    for (int i = 0; i < columnCount(); ++i)
        if (m_columns[i].FieldName.compare(name, Qt::CaseInsensitive) == 0) {
            moveRow(i);
            return;
        }
}

QString TKZCustomDBVGrid::cellText(int row) const {
    // Empty text when there is no current record or no such field. Otherwise the field's display
    // formatting is applied.
    if (!m_ds || row < 0 || row >= columnCount() || m_ds->currentRow() < 0)
        return {};
    const int fi = m_ds->fieldIndex(m_columns[row].FieldName);
    if (fi < 0)
        return {};
    return data::DataSetModel::displayText(m_ds->field(fi), m_ds->value(fi));
}

bool TKZCustomDBVGrid::canModifyData() const {
    return m_ds && m_ds->isActive() && !m_readOnly;
}

bool TKZCustomDBVGrid::isTabStop(int row) const {
    if (row < 0 || row >= columnCount() || !m_ds || !m_ds->isActive())
        return false;
    const TVColumn& c = m_columns[row];
    // A column forced read-only is skipped even when its field is writable. Read-only and lookup
    // fields are skipped too.
    if (c.ReadOnly.value_or(false))
        return false;
    const int fi = m_ds->fieldIndex(c.FieldName);
    return fi >= 0 && !m_ds->field(fi).readOnly && !m_ds->field(fi).isLookup();
}

bool TKZCustomDBVGrid::canEditModify() const {
    return canModifyData() && isTabStop(m_row) && m_ds->currentRow() >= 0;
}

void TKZCustomDBVGrid::sync() {
    if (columnCount() > 0 && m_row < columnCount())
        selectionModel()->setCurrentIndex(m_model->index(m_row, 0), QItemSelectionModel::NoUpdate);
    m_model->refresh();
    viewport()->update();
    if (m_editor->isVisible()) {
        // Unsaved typing survives a refresh; only an unmodified editor reloads its text. Either
        // way it follows the row's new position.
        if (!m_editor->isModified())
            m_editor->updateContents();
        positionEditor();
    }
}

void TKZCustomDBVGrid::resizeEvent(QResizeEvent* e) {
    TKZCustomGrid::resizeEvent(e);
    positionEditor();
}

// ---- editor

TKZInplaceEdit* TKZCustomDBVGrid::cellEditor() const {
    return m_editor;
}

void TKZCustomDBVGrid::showEditor() {
    // The editor opens only with dvgEditing, active data, a current record and at least one
    // column.
    if (!(m_options & dvgEditing) || !m_ds || !m_ds->isActive() || m_ds->currentRow() < 0 ||
        columnCount() == 0)
        return;
    m_editor->updateContents();
    positionEditor();
    m_editor->showInCell();
}

void TKZCustomDBVGrid::positionEditor() {
    if (!m_editor || columnCount() == 0)
        return;
    const QRect r = visualRect(m_model->index(m_row, 0));
    m_editor->setGeometry(r.adjusted(0, 0, -1, -1));
}

bool TKZCustomDBVGrid::updateData() {
    // Returns true whenever there is nothing to write. Boolean fields are skipped because
    // flipBoolean and the pick list write straight to the data set.
    if (!m_editor->isVisible() || !m_editor->isModified() || !canEditModify())
        return true;
    const data::Field* f = selectedField();
    if (!f || f->type == QMetaType::Bool)
        return true;
    QString error;
    // On a failed write the user is warned and false is returned. moveRow and moveRecord then stay
    // where they are.
    if (!WriteCellText(*m_ds, m_ds->fieldIndex(f->name), m_editor, &error)) {
        ui::warning(QStringLiteral("提示"), error);
        return false;
    }
    return true;
}

void TKZCustomDBVGrid::editButtonClick() {
    // A set onEditButtonClick replaces all of the default behaviour below. After it, read-only
    // stops the rest, date fields open the query date dialog, and any other field goes to the
    // shared lookup handler.
    if (onEditButtonClick) {
        onEditButtonClick();
        return;
    }
    if (m_readOnly)
        return;
    const data::Field* f = selectedField();
    if (f && isDate(f->type)) {
        ShowSetQueryDate(m_ds, f->name);
        return;
    }
    if (lookupHandler())
        lookupHandler()(this);
}

// ---- moving

bool TKZCustomDBVGrid::doColExit() {
    bool can = true;
    // The handler can set can to false to keep the current row.
    if (onColExit)
        onColExit(can);
    return can;
}

bool TKZCustomDBVGrid::moveRow(int row) {
    // Pending edits must be written first; a failed write refuses the move. A target out of range
    // is clamped, so row 7 with 5 columns moves to row 4.
    if (!updateData() || columnCount() == 0)
        return false;
    row = std::clamp(row, 0, columnCount() - 1);
    // Staying on the same row returns success without emitting colEnter.
    if (row == m_row)
        return true;
    // m_inColExit stops the check from recursing when the onColExit handler itself calls moveRow.
    // That inner call skips the check.
    if (!m_inColExit) {
        m_inColExit = true;
        const int before = m_row;
        const bool can = doColExit();
        m_inColExit = false;
        // When the handler has moved to another row itself, its move stands and this one is
        // abandoned.
        if (m_row != before)
            return false;
        // The editor is hidden before the veto is applied, so a refused move still closes it
        // unless dvgAlwaysShowEditor is set.
        if (!(m_options & dvgAlwaysShowEditor))
            hideEditor();
        if (!can)
            return false;
    }
    m_row = row;
    sync();
    Q_EMIT colEnter();
    return true;
}

void TKZCustomDBVGrid::tab(bool forward) {
    const int n = columnCount();
    if (n == 0 || !m_ds)
        return;
    int row = m_row;
    // Running past the last row moves to the next record and continues at row 0; running before
    // row 0 moves to the previous record and continues at the last row. Coming back to the
    // starting row ends the search without moving. The guard bounds the loop.
    for (int guard = 0; guard < 2 * n + 2; ++guard) {
        row += forward ? 1 : -1;
        if (row >= n) {
            moveRecord(1, false);
            row = 0;
        } else if (row < 0) {
            moveRecord(-1, false);
            row = n - 1;
        }
        if (row == m_row)
            return;
        if (isTabStop(row)) {
            moveRow(row);
            return;
        }
    }
}

void TKZCustomDBVGrid::moveRecord(int direction, bool select) {
    if (!m_ds || !m_ds->isActive())
        return;
    // With dvgMultiSelect, a Shift-selected move marks the record it leaves and the one it
    // reaches. A move without Shift, or not meant to select, clears all marks.
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if ((m_options & dvgMultiSelect) && select && shift && m_ds->currentRow() >= 0)
        m_selected.insert(m_ds->bookmark());
    else if (!select || !shift)
        m_selected.clear();
    // Going back from a new record nobody changed drops it.
    if (direction < 0 && m_ds->state() == data::DataSetState::Insert && !m_ds->modified()) {
        m_ds->cancel();
        return;
    }
    // With the editor open, the edit is written and onColExit asked, and then dmNext must be set.
    // Without the editor, dmAppend must be set.
    if (editorShown()) {
        if (!updateData() || !doColExit())
            return;
        if (!(DBGridMode & dmNext))
            return;
    } else if (!(DBGridMode & dmAppend)) {
        return;
    }
    // Moving forward from the last record appends a new one when editing and dmAppend allow it;
    // otherwise nothing happens. For example, with 10 records and currentRow 9, forward means
    // append.
    if (direction > 0 && m_ds->currentRow() >= m_ds->recordCount() - 1) {
        if (canModifyData() && (m_options & dvgEditing) && (DBGridMode & dmAppend)) {
            m_ds->append();
            hideEditor();
            Q_EMIT colEnter();
        }
        return;
    }
    direction > 0 ? m_ds->next() : m_ds->prior();
    if ((m_options & dvgMultiSelect) && select && shift && m_ds->currentRow() >= 0)
        m_selected.insert(m_ds->bookmark());
}

bool TKZCustomDBVGrid::isRecordSelected() const {
    // A record counts as marked when its bookmark is in m_selected.
    return m_ds && m_ds->currentRow() >= 0 && m_selected.count(m_ds->bookmark()) > 0;
}

void TKZCustomDBVGrid::deleteRecords() {
    if (m_readOnly || !m_ds || m_ds->isEmpty() || !(DBGridMode & dmDelete))
        return;
    if (m_options & dvgConfirmDelete) {
        // The plural question is asked when two or more records are marked.
        const QString q = m_selected.size() >= 2 ? QStringLiteral("Delete all selected records?")
                                                 : QStringLiteral("Delete record?");
        if (!ui::askOkCancel(QStringLiteral("Confirm"), q))
            return;
    }
    hideEditor();
    // With no marks, only the current record is removed.
    if (m_selected.empty()) {
        m_ds->remove();
        return;
    }
    // Each marked record is reached by its bookmark and removed. A bookmark that can no longer be
    // found is skipped.
    for (const auto b : m_selected)
        if (m_ds->gotoBookmark(b))
            m_ds->remove();
    m_selected.clear();
}

bool TKZCustomDBVGrid::gridKeyDown(QKeyEvent* e) {
    // A false result from runKeyDownEvent means the key was taken there, so it is reported as
    // handled.
    if (!runKeyDownEvent(e))
        return true;
    if (!m_ds || !m_ds->isActive())
        return false;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int key = e->key();
    // With Ctrl, Home/PageUp and End/PageDown jump to the first or last record and clear marks.
    // Left and Right make the same jumps but keep the marks. Up and Down go to the first or last
    // row.
    if (ctrl) {
        switch (key) {
            case Qt::Key_PageUp:
            case Qt::Key_Home:
                m_selected.clear();
                m_ds->first();
                return true;
            case Qt::Key_PageDown:
            case Qt::Key_End:
                m_selected.clear();
                m_ds->last();
                return true;
            case Qt::Key_Left:
                m_ds->first();
                return true;
            case Qt::Key_Right:
                m_ds->last();
                return true;
            case Qt::Key_Up:
                m_selected.clear();
                moveRow(0);
                return true;
            case Qt::Key_Down:
                m_selected.clear();
                moveRow(columnCount() - 1);
                return true;
            case Qt::Key_Delete:
                deleteRecords();
                return true;
            default:
                return false;
        }
    }
    switch (key) {
        case Qt::Key_Escape:
            // Escape works in steps: first it drops the editor's unsaved text, and only a further
            // press cancels the data set's edit.
            if (m_editor->isVisible() && m_editor->isModified()) {
                m_editor->setModified(false);
                m_editor->updateContents();
            } else if (m_ds->isEditing()) {
                m_ds->cancel();
            }
            m_selected.clear();
            if (!(m_options & dvgAlwaysShowEditor))
                hideEditor();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // With a single row, or with row selection, Home and End go to the first or last
            // record instead of the first or last row.
            if (columnCount() == 1 || (m_options & dvgRowSelect))
                key == Qt::Key_Home ? m_ds->first() : m_ds->last();
            else
                moveRow(key == Qt::Key_Home ? 0 : columnCount() - 1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Left and Right step through records, marking them when Shift is held.
            moveRecord(key == Qt::Key_Left ? -1 : 1, true);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Row selection makes Up and Down step through records instead of rows.
            if (m_options & dvgRowSelect)
                moveRecord(key == Qt::Key_Up ? -1 : 1, false);
            else
                moveRow(m_row + (key == Qt::Key_Up ? -1 : 1));
            return true;
        case Qt::Key_Insert:
            if (canModifyData() && (m_options & dvgEditing) && (DBGridMode & dmInsert)) {
                m_selected.clear();
                hideEditor();
                m_ds->insert();
            }
            return true;
        default:
            return editKeyDown(e);
    }
}

void TKZCustomDBVGrid::keyPressEvent(QKeyEvent* e) {
    if (gridKeyDown(e))
        return;
    const QString t = e->text();
    // Only printable text goes on to start typing into the editor; "+" is excluded.
    if (t.isEmpty() || !t[0].isPrint() || t == u"+")
        return;
    typeIntoEditor(e, m_options & dvgEditing);
}

void TKZCustomDBVGrid::mousePressEvent(QMouseEvent* e) {
    setFocus();
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid())
        return;
    // A left click opens the editor only on the row that was already current, unless
    // dvgAlwaysShowEditor is set. A refused move does neither.
    const bool wasCurrent = idx.row() == m_row;
    if (!moveRow(idx.row()))
        return;
    if (e->button() == Qt::LeftButton && (wasCurrent || (m_options & dvgAlwaysShowEditor)))
        showEditor();
}

void TKZCustomDBVGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid())
        Q_EMIT cellClick(m_row);
}

// The header has already moved the section visually. That move is reverted here with signals
// blocked, so header order stays equal to model order, and m_columns is reordered instead.
void TKZCustomDBVGrid::rowSectionMoved(int, int oldVisual, int newVisual) {
    QHeaderView* h = verticalHeader();
    h->blockSignals(true);
    h->moveSection(newVisual, oldVisual);
    h->blockSignals(false);
    if (oldVisual < 0 || newVisual < 0 || oldVisual >= columnCount() || newVisual >= columnCount())
        return;
    // The current row follows its field by name. If several columns share that name, the last one
    // wins.
    const QString current = m_columns.value(m_row).FieldName;
    m_columns.move(oldVisual, newVisual);
    for (int i = 0; i < columnCount(); ++i)
        if (m_columns[i].FieldName == current)
            m_row = i;
    m_model->reset();
    sync();
    Q_EMIT columnMoved(oldVisual, newVisual);
}

// ---- editor

TDBVGridInplaceEdit::TDBVGridInplaceEdit(TKZCustomDBVGrid* grid) : TKZInplaceEdit(grid) {
    m_button = makeCellButton();
    // One button serves both styles: ellipsis runs the edit button action, and pick list toggles
    // the drop-down.
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_style == esEllipsis)
            vgrid()->editButtonClick();
        else if (m_style == esPickList)
            listVisible() ? closeUp(false) : dropDown();
    });
}

bool TDBVGridInplaceEdit::isBooleanCell() const {
    const data::Field* f = vgrid()->selectedField();
    return f && f->type == QMetaType::Bool;
}

void TDBVGridInplaceEdit::updateContents() {
    TKZCustomDBVGrid* g = vgrid();
    const int row = g->selectedIndex();
    // An explicit ellipsis button wins. Auto style gives a pick list only for an existing field
    // with a non-empty list in a column not forced read-only.
    m_style = esSimple;
    if (row >= 0 && row < g->columnCount()) {
        const TVColumn& c = g->columns()[row];
        const data::Field* f = g->selectedField();
        if (c.ButtonStyle == cbsEllipsis)
            m_style = esEllipsis;
        else if (c.ButtonStyle == cbsAuto && f && !c.PickList.isEmpty() &&
                 !c.ReadOnly.value_or(false))
            m_style = esPickList;
        setReadOnly(!g->canEditModify());
    }
    m_button->setVisible(m_style != esSimple);
    m_button->setText(m_style == esEllipsis ? QStringLiteral("…") : QStringLiteral("▼"));
    // Boolean cells keep no text, because paintEvent draws them as a check box.
    setText(isBooleanCell() ? QString() : g->cellText(row));
    setModified(false);
    // A null event re-lays the button and margins without calling the base handler.
    resizeEvent(nullptr);
    update();
}

void TDBVGridInplaceEdit::resizeEvent(QResizeEvent* e) {
    if (e)
        TKZInplaceEdit::resizeEvent(e);
    // The button is a strip as wide as a scroll bar at the right edge. The text margin leaves room
    // for it only when it is shown.
    const int bw = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_button->setGeometry(width() - bw, 0, bw, height());
    setTextMargins(2, 0, m_button->isVisible() ? bw + 2 : 2, 0);
}

QString TDBVGridInplaceEdit::hint() const {
    TKZCustomDBVGrid* g = vgrid();
    const int row = g->selectedIndex();
    if (row < 0 || row >= g->columnCount())
        return {};
    const TVColumn& c = g->columns()[row];
    QString h;
    // The hint lists the key for each aid the column has: a pick list, an ellipsis button, or
    // both.
    if (!c.PickList.isEmpty())
        h += QStringLiteral(" [↓键]:弹出下拉框 ");
    if (c.ButtonStyle == cbsEllipsis)
        h += QStringLiteral(" [+键]: 功能相当于点击右边按钮(如弹出对话框选择等)");
    return h;
}

void TDBVGridInplaceEdit::focusInEvent(QFocusEvent* e) {
    TKZInplaceEdit::focusInEvent(e);
    Q_EMIT vgrid()->hotKeyHint(hint());
}

bool TDBVGridInplaceEdit::listVisible() const {
    return m_list && m_list->isVisible();
}

void TDBVGridInplaceEdit::dropDown() {
    // Only pick-list cells open the list, and a second call while it is open does nothing.
    if (m_style != esPickList || listVisible())
        return;
    TKZCustomDBVGrid* g = vgrid();
    const TVColumn& c = g->columns()[g->selectedIndex()];
    // The popup is created once and reused; each opening refills it from the column's pick list.
    if (!m_list) {
        m_list = new TPopupListbox(this);
        connect(m_list, &TPopupListbox::chosen, this, [this] { closeUp(true); });
    }
    m_list->clear();
    m_list->addItems(c.PickList);
    m_list->setFont(font());
    const int itemH = std::max(11, m_list->sizeHintForRow(0));
    // Height is the item height, at least 11, times the item count capped at DropDownRows, plus 4.
    // For example, 10 items with DropDownRows 7 and item height 16 give 116.
    const int rows = std::min(static_cast<int>(c.PickList.size()), c.DropDownRows);
    m_list->resize(width(), itemH * rows + 4);
    const auto found = m_list->findItems(text(), Qt::MatchExactly);
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    QPoint p = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen();
    // The list opens below the editor and flips above it when it would run past the bottom of the
    // screen.
    if (screen && p.y() + m_list->height() > screen->geometry().bottom())
        p = mapToGlobal(QPoint(0, -m_list->height()));
    m_list->move(p);
    m_list->show();
    // Focus stays with the editor, and keyPressEvent forwards keys to the list while it is open.
    setFocus();
}

void TDBVGridInplaceEdit::closeUp(bool accept) {
    if (!listVisible())
        return;
    const QString chosen = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->hide();
    // An accepted choice is written straight to the data set. Clearing the modified flag then
    // keeps updateData from writing it a second time.
    if (accept && m_list->currentItem() && vgrid()->canEditModify()) {
        if (const data::Field* f = vgrid()->selectedField())
            vgrid()->dataSource()->setValue(f->name, chosen);
        setText(chosen);
        setModified(false);
    }
}

void TDBVGridInplaceEdit::flipBoolean() {
    TKZCustomDBVGrid* g = vgrid();
    const data::Field* f = g->selectedField();
    if (!f || !g->canEditModify())
        return;
    data::DataSet* ds = g->dataSource();
    // The value is toggled directly in the data set rather than through the editor's text.
    ds->setValue(f->name, !ds->value(f->name).toBool());
    clear();
}

void TDBVGridInplaceEdit::keyPressEvent(QKeyEvent* e) {
    const bool keypadPlus = e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier);
    if (m_style == esPickList) {
        if (listVisible() && !(e->modifiers() & Qt::AltModifier) &&
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
             e->key() == Qt::Key_Escape)) {
            closeUp(e->key() != Qt::Key_Escape);
            return;
        }
        // Down or keypad plus opens the list. Keypad plus is consumed, while Down goes on to the
        // now open list.
        if (!listVisible() && (e->key() == Qt::Key_Down || keypadPlus)) {
            dropDown();
            if (keypadPlus)
                return;
        }
        if (listVisible()) {
            QCoreApplication::sendEvent(m_list, e);
            return;
        }
    }
    // For ellipsis cells, Down and keypad plus act as a click on the button.
    if (m_style == esEllipsis && (e->key() == Qt::Key_Down || keypadPlus)) {
        vgrid()->editButtonClick();
        return;
    }
    if (isBooleanCell()) {
        if (e->key() == Qt::Key_Space) {
            flipBoolean();
            return;
        }
        const QString t = e->text();
        // Other printable keys are swallowed, so no text can be typed into a boolean cell.
        if (!t.isEmpty() && t[0].isPrint())
            return;
    }
    TKZInplaceEdit::keyPressEvent(e);
}

void TDBVGridInplaceEdit::paintEvent(QPaintEvent* e) {
    if (isBooleanCell()) {
        QPainter p(this);
        p.fillRect(rect(), TKZCustomGrid::infoBk());
        const data::DataSet* ds = vgrid()->dataSource();
        // selectedField is not null here, because isBooleanCell has just checked it.
        KZCellDelegate::drawCheckBox(&p, rect(),
                                     ds && ds->value(vgrid()->selectedField()->name).toBool());
        return;
    }
    TKZInplaceEdit::paintEvent(e);
}
