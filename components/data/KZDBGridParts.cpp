/*
 * Provides the Qt pieces of the data grid: a table model, the row and glyph pictures, the title
 * and indicator headers, the cell delegate and the view for frozen columns. The model only caches
 * row and column counts from the grid's data set and column collection, and cell text is always
 * fetched from the grid itself. Both headers and the delegate read the grid's options, colours and
 * callbacks when they paint, and pass mouse presses back to grid methods rather than handling
 * them. The frozen view shares the grid's model and delegate and forwards its mouse and wheel
 * events to the grid, so all input is handled in one place.
 */
#include "components/data/KZDBGridParts.h"

#include "components/controls/KZDraw.h"
#include "components/data/KZDBGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

// ---- model

KZGridModel::KZGridModel(TKZCustomDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

// Rows are 0 when there is no data set or it is inactive. The counts are cached, so the grid must
// call reset, or one of the row notifiers below, whenever the data set or its columns change.
void KZGridModel::reset() {
    beginResetModel();
    data::DataSet* ds = m_grid->dataSource();
    m_rows = ds && ds->isActive() ? ds->recordCount() : 0;
    m_cols = m_grid->columns()->count();
    endResetModel();
}

int KZGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int KZGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

// Only DisplayRole returns a value; the delegate does its own painting, and every other role is
// empty.
QVariant KZGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_grid->cellText(index.row(), index.column());
}

// Announces one new row at the given row. The row number is not range-checked here.
void KZGridModel::rowInserted(int row) {
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
}

// The new rows must follow the current last row directly; anything else falls back to a full
// reset. For example, with 10 rows, appending rows 10 to 12 gives 13 rows, but appending from row
// 8 resets the model.
void KZGridModel::rowsAppended(int first, int last) {
    if (first != m_rows || last < first)
        return reset();
    beginInsertRows({}, first, last);
    m_rows = last + 1;
    endInsertRows();
}

// A row outside 0 to m_rows - 1 is ignored, so the model never removes a row it does not have.
void KZGridModel::rowRemoved(int row) {
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
}

// Repaints the whole row. Nothing is emitted when the row is out of range or there are no columns.
void KZGridModel::rowChanged(int row) {
    if (row >= 0 && row < m_rows && m_cols > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1));
}

void KZGridModel::allRowsChanged() {
    if (m_rows > 0 && m_cols > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

// ---- pictures

namespace kzpix {
namespace {
// The row marker: a triangle pointing right, its back edge at x = left.
void drawArrow(QPainter& p, qreal left) {
    // With left = 5, the triangle spans x 5 to 11 and y 3 to 13, and its tip is at (11, 8).
    QPainterPath path;
    path.moveTo(left, 3);
    path.lineTo(left + 6, 8);
    path.lineTo(left, 13);
    path.closeSubpath();
    p.drawPath(path);
}
}  // namespace

// Paints a new 16×16 transparent picture on every call. Edit is a vertical bar capped top and
// bottom, Insert overlays a plus sign and an X, and MultiArrow shifts the arrow left to make room
// for a small dot at x 12.
QPixmap indicator(Indicator which) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    switch (which) {
        case Arrow:
            drawArrow(p, 5);
            break;
        case Edit:
            p.setBrush(Qt::NoBrush);
            p.drawLine(8, 3, 8, 13);
            p.drawLine(6, 3, 10, 3);
            p.drawLine(6, 13, 10, 13);
            break;
        case Insert:
            p.drawLine(8, 3, 8, 13);
            p.drawLine(3, 8, 13, 8);
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        case MultiDot:
            p.drawEllipse(QPointF(8, 8), 3, 3);
            break;
        case MultiArrow:
            drawArrow(p, 3);
            p.drawEllipse(QPointF(12, 8), 2, 2);
            break;
    }
    return pm;
}

// The date picture is a frame with a dark blue top bar and a 4×3 grid of dots (x 4 to 10, y 7 to
// 11). The memo picture is a page with four lines. Any other name draws three 2×2 squares at x 3,
// 7 and 11.
QPixmap glyph(const QString& name) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (name == u"KZDATEBMP") {
        p.drawRect(2, 3, 11, 10);
        p.fillRect(3, 4, 10, 2, Qt::darkBlue);
        for (int y = 7; y < 12; y += 2)
            for (int x = 4; x < 12; x += 2)
                p.drawPoint(x, y);
    } else if (name == u"KZMEMOBMP") {
        p.drawRect(3, 2, 9, 12);
        for (int y = 5; y < 12; y += 2)
            p.drawLine(5, y, 10, y);
    } else {
        for (int x = 3; x <= 11; x += 4)
            p.fillRect(x, 10, 2, 2, Qt::black);
    }
    return pm;
}
}  // namespace kzpix

// ---- title row

KZTitleHeader::KZTitleHeader(TKZCustomDBGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // A minimum section size of 1 lets very narrow columns keep their set width.
    setMinimumSectionSize(1);
    setDefaultSectionSize(64);
}

QSize KZTitleHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // The height comes from the grid rather than from the font, so that every heading level fits.
    s.setHeight(m_grid->titleHeight());
    return s;
}

// Any press moves focus to the grid, and a right press is recorded so that the matching release
// can open the title menu. The base class still handles the press for clicks and drags.
void KZTitleHeader::mousePressEvent(QMouseEvent* e) {
    m_grid->setFocus();
    if (e->button() == Qt::RightButton)
        m_grid->titleRightPressed();
    QHeaderView::mousePressEvent(e);
}

void KZTitleHeader::mouseReleaseEvent(QMouseEvent* e) {
    // The menu opens only if the press was recorded, and takeTitleRightPress clears that record.
    // The release is then consumed without reaching the base class.
    if (e->button() == Qt::RightButton && m_grid->takeTitleRightPress()) {
        m_grid->showTitleMenu(e->globalPosition().toPoint());
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
}

// A section with no title node paints nothing. The leaf's own band is the bottom leaf->height
// pixels. In normal mode the button face is drawn and its interior refilled, so the text is drawn
// a second time on top.
void KZTitleHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
    const THeadTreeNode* leaf = m_grid->titleNode(logical);
    if (!leaf)
        return;
    const QColor fixed = m_grid->fixedColor();
    const bool receipt = m_grid->options() & dgReceiptMode;
    const bool colLines = m_grid->options() & dgColLines;
    const bool rowLines = m_grid->options() & dgRowLines;
    p->setFont(m_grid->titleFont());
    // The column's own band at the bottom.
    QRect own(rect.left(), rect.bottom() - leaf->height + 1, rect.width(), leaf->height);
    p->fillRect(own, fixed);
    p->setPen(Qt::black);
    p->drawText(own, Qt::AlignCenter | Qt::TextSingleLine, leaf->text);
    p->setPen(m_grid->lineColor());
    if (!receipt) {
        DrawButtonFace(*p, QRect(own.left(), own.top(), own.width(), own.height()), false);
        p->fillRect(own.adjusted(1, 1, -1, -1), fixed);
        p->setPen(Qt::black);
        p->drawText(own, Qt::AlignCenter | Qt::TextSingleLine, leaf->text);
    }
    p->setPen(m_grid->lineColor());
    p->drawLine(own.topRight(), own.bottomRight());
    p->drawLine(own.bottomLeft(), own.bottomRight());
    // The group cells above it, level by level.
    const THeadTreeNode* child = leaf;
    int childTop = own.top();
    int childLeft = own.left();
    // Climbs the host chain but stops below the root, which is the node with no host, so the root
    // is never drawn. Each group cell's left edge is found by subtracting the earlier siblings'
    // widths, plus 1 pixel each when column lines are on. For example, a child at x 200 with
    // earlier siblings 60 and 40 wide gives 200 − 61 − 41 = 98.
    for (const THeadTreeNode* host = leaf->host; host && host->host; host = host->host) {
        int left = childLeft;
        for (const THeadTreeNode* s : child->earlierSiblings())
            left -= s->width + (colLines ? 1 : 0);
        const QRect cell(left, childTop - host->height, host->width, host->height);
        p->fillRect(cell, fixed);
        if (colLines && rowLines && !receipt) {
            DrawButtonFace(*p, cell, false);
            p->fillRect(cell.adjusted(1, 1, -1, -1), fixed);
        }
        p->setPen(Qt::black);
        p->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, host->text);
        // The group's bottom line is black in normal mode and uses the grid's line colour in
        // receipt mode.
        p->setPen(receipt ? m_grid->lineColor() : QColor(Qt::black));
        p->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        p->setPen(m_grid->lineColor());
        p->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        child = host;
        childTop = cell.top();
        childLeft = left;
    }
}

// ---- indicator

KZIndicatorHeader::KZIndicatorHeader(TKZCustomDBGrid* grid)
    : QHeaderView(Qt::Vertical, grid), m_grid(grid) {
    // Row heights are fixed, so the indicator column cannot be used to resize rows.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setHighlightSections(false);
}

QSize KZIndicatorHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setWidth(20);  // 11 pixels widened to the grid's minimum first column
    return s;
}

// A selected row's dot takes precedence over the current-row mark. The current row shows a mark
// for Edit or Insert, and the arrow for any other state. The picture sits 1 pixel from the right
// edge and is centred vertically, 1 pixel low: for a 20-pixel row its top is at rect.top() + 3.
void KZIndicatorHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
    const bool receipt = m_grid->options() & dgReceiptMode;
    if (receipt) {
        p->fillRect(rect, m_grid->fixedColor());
    } else {
        p->fillRect(rect, TKZCustomGrid::btnFace());
        DrawButtonFace(*p, rect, false);
    }
    p->setPen(m_grid->lineColor());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    data::DataSet* ds = m_grid->dataSource();
    if (!ds || !ds->isActive())
        return;
    QPixmap pic;
    if (m_grid->isRowSelected(logical)) {
        pic = kzpix::indicator(kzpix::MultiDot);
    } else if (logical == ds->currentRow()) {
        switch (ds->state()) {
            case data::DataSetState::Edit:
                pic = kzpix::indicator(kzpix::Edit);
                break;
            case data::DataSetState::Insert:
                pic = kzpix::indicator(kzpix::Insert);
                break;
            default:
                pic = kzpix::indicator(kzpix::Arrow);
                break;
        }
    }
    if (!pic.isNull())
        p->drawPixmap(rect.right() - pic.width() - 1,
                      rect.top() + (rect.height() - pic.height()) / 2 + 1, pic);
}

// A press with any button other than the left one only focuses the grid. A left press passes the
// row under the cursor to indicatorPressed, and the base class never sees the press.
void KZIndicatorHeader::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        m_grid->setFocus();
        return;
    }
    m_grid->indicatorPressed(logicalIndexAt(e->position().toPoint()));
    viewport()->update();
}

// The release only repaints, so the marks show any selection change made by the press.
void KZIndicatorHeader::mouseReleaseEvent(QMouseEvent*) {
    viewport()->update();
}

// ---- cells

KZCellDelegate::KZCellDelegate(TKZCustomDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void KZCellDelegate::drawCheckBox(QPainter* p, const QRect& cell, bool checked) {
    // A 13×13 box centred on the cell; the tick is drawn as two 2-pixel strokes.
    const QRect box(cell.center().x() - 6, cell.center().y() - 7, 13, 13);
    p->save();
    p->fillRect(box, Qt::white);
    p->setPen(QColor(128, 128, 128));
    p->drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        p->setPen(QPen(Qt::black, 2));
        p->drawLine(box.left() + 3, box.top() + 6, box.left() + 5, box.top() + 9);
        p->drawLine(box.left() + 5, box.top() + 9, box.left() + 10, box.top() + 3);
    }
    p->restore();
}

// Colours are decided in this order, with each later step overriding the ones before it: the
// column or fixed colour, then the highlight, then the selected-row bar, then the style callback,
// then grey when the grid is disabled, and last the frozen-column colours.
void KZCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const int row = index.row();
    const int col = index.column();
    TKZColumn* c = m_grid->columns()->item(col);
    data::DataSet* ds = m_grid->dataSource();
    const QRect r = option.rect;
    if (!c || !ds || !ds->isActive()) {
        p->fillRect(r, m_grid->color());
        return;
    }
    const bool fixedCol = m_grid->isFixedColumn(col);
    const bool frozenDraw = col < m_grid->frozenCols();
    QColor bg = fixedCol ? m_grid->fixedColor() : c->color();
    QColor fg = Qt::black;
    QFont font = fixedCol ? m_grid->font() : c->font();
    QString text = m_grid->cellText(row, col);
    const bool highlighted = m_grid->highlightCell(row, col);
    if (highlighted) {
        bg = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
        fg = m_grid->palette().color(QPalette::Active, QPalette::HighlightedText);
    }
    if (m_grid->isRowSelected(row) && (m_grid->options() & dgSelectedBar)) {
        bg = TKZCustomGrid::light3D();
        fg = Qt::black;
    }
    const data::Field* f = c->field();
    // The callback may change the text, the colour or both. A changed text is always used, but
    // only a changed colour turns on bold and the light background.
    if (f && m_grid->onGetCellTextStyle) {
        QColor styled = fg;
        QString styledText = text;
        m_grid->onGetCellTextStyle(row, f->name, styledText, styled);
        if (styled != fg) {
            font.setBold(true);
            bg = TKZCustomGrid::light3D();
            fg = styled;
        }
        text = styledText;
    }
    if (!m_grid->isEnabled())
        fg = QColor(128, 128, 128);
    if (frozenDraw) {
        bg = m_grid->color();
        fg = Qt::black;
    }
    p->fillRect(r, bg);
    // Without default drawing only the background is filled, and the text or check box is left to
    // onDrawColumnCell.
    if (m_grid->defaultDrawing()) {
        // Boolean fields show a check box from the raw field value and ignore the cell text.
        if (f && f->type == QMetaType::Bool) {
            drawCheckBox(p, r, ds->valueAt(row, c->fieldIndex()).toBool());
        } else {
            p->setFont(font);
            p->setPen(fg);
            const QFontMetrics fm(font);
            const int tw = fm.horizontalAdvance(text);
            const Qt::Alignment a = c->alignment();
            // Text is placed 2 pixels from the left, 3 pixels from the right, or centred. For
            // example, a cell at x 100 that is 80 wide with 40-pixel text centres at x 120. The
            // text is then drawn left-aligned from x, clipped to the cell.
            int x = r.left() + 2;
            if (a & Qt::AlignRight)
                x = r.right() - tw - 3;
            else if (a & Qt::AlignHCenter)
                x = r.left() + (r.width() - tw) / 2;
            p->save();
            p->setClipRect(r);
            p->drawText(QRect(x, r.top(), r.right() - x, r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            p->restore();
        }
    }
    TSWGridDrawState state;
    if (highlighted)
        state |= gdSelected;
    // A cell counts as focused when its row is the data set's current row and its column is the
    // grid's selected index.
    if (row == ds->currentRow() && col == m_grid->selectedIndex())
        state |= gdFocused;
    if (fixedCol)
        state |= gdFixed;
    if (m_grid->onDrawColumnCell)
        m_grid->onDrawColumnCell(p, r, col, c, state);
    // The dotted focus frame is drawn only when the grid has focus, default drawing is on and rows
    // are not selected as a whole.
    if ((state & gdFocused) && m_grid->hasFocus() && m_grid->defaultDrawing() &&
        !(m_grid->options() & dgRowSelect)) {
        p->save();
        p->setPen(QPen(fg, 1, Qt::DotLine));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }
}

// ---- frozen columns

KZFrozenView::KZFrozenView(TKZCustomDBGrid* grid) : QTableView(grid), m_grid(grid) {
    // Shares the grid's model and delegate and uses its own fixed-size title header. It takes no
    // focus, shows no scroll bars, never edits or selects, scrolls by whole rows and starts
    // hidden.
    m_header = new KZTitleHeader(grid, this);
    setHorizontalHeader(m_header);
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    setModel(grid->gridModel());
    setItemDelegate(grid->itemDelegate());
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setStyle(grid->style());
    setWordWrap(false);
    // A click on a frozen title raises the grid's titleClick for that column; a section with no
    // column is ignored.
    connect(m_header, &QHeaderView::sectionClicked, grid, [grid](int logical) {
        if (TKZColumn* c = grid->columns()->item(logical))
            Q_EMIT grid->titleClick(c);
    });
    hide();
}

// Presses and releases go to the grid's cell handlers with the index under the cursor, and
// returning true keeps QTableView's own selection from running. Double clicks raise the grid's
// dblClick, and wheel events are sent to the main grid's viewport.
bool KZFrozenView::viewportEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            m_grid->cellMousePress(indexAt(me->position().toPoint()), me);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            m_grid->cellMouseRelease(indexAt(me->position().toPoint()), me);
            return true;
        }
        case QEvent::MouseButtonDblClick:
            Q_EMIT m_grid->dblClick();
            return true;
        case QEvent::Wheel:
            QCoreApplication::sendEvent(m_grid->viewport(), e);
            return true;
        default:
            return QTableView::viewportEvent(e);
    }
}
