/*
 * Adds a footer row to the data grid: a KZFooterStrip child placed by updateGeometries in the
 * bottom viewport margin, which asks the grid per column for its rectangle, text and font each
 * time it paints. Footers are kept in m_footers by column position; syncSumFields turns the sum
 * footers into the sum list's field names and keeps that list on the grid's data source. The strip
 * repaints on sum list changes, on each layout and on horizontal scrolling, so the figures and
 * cells follow the columns.
 */
#include "components/data/KZFooterGrid.h"

#include "components/controls/KZDraw.h"
#include "components/data/KZDBGridParts.h"
#include "platform/data/DataSetModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace {
// The footer text's margins inside its cell.
constexpr int kTextLeft = 2;
constexpr int kTextRight = 3;
}  // namespace

class KZFooterStrip : public QWidget {
public:
    explicit KZFooterStrip(TKZFooterGrid* grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_grid->fixedColor());
        p.setPen(m_grid->lineColor());
        p.drawLine(0, 0, width(), 0);
        // Scrolling columns first, the frozen ones over them.
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < m_grid->columns()->count(); ++c) {
                // Pass 0 draws the scrolling columns and pass 1 the fixed ones.
                if (m_grid->isFixedColumn(c) != (pass == 1))
                    continue;
                QRect r = m_grid->footerRect(c);
                if (r.isEmpty())
                    continue;
                // footerRect is in grid coordinates; the strip is a child of the grid, so its own
                // top-left is taken off to paint in strip coordinates.
                r.translate(-geometry().topLeft());
                p.fillRect(r, m_grid->fixedColor());
                p.setPen(m_grid->lineColor());
                p.drawLine(r.topRight(), r.bottomRight());
                const QString t = m_grid->footerText(c);
                if (t.isEmpty())
                    continue;
                const TKZColumn* col = m_grid->columns()->item(c);
                // A sum keeps its column's horizontal alignment and static text is always
                // left-aligned; only the horizontal bits are kept, the vertical centering is
                // always added.
                const bool sum = m_grid->footerKind(c) == TKZFooterGrid::fvSum;
                p.setPen(Qt::black);
                p.setFont(m_grid->footerFont(c));
                p.drawText(r.adjusted(kTextLeft, 0, -kTextRight, 0),
                           ((sum ? col->alignment() : Qt::AlignLeft) & Qt::AlignHorizontal_Mask) |
                               Qt::AlignVCenter | Qt::TextSingleLine,
                           t);
            }
    }

private:
    TKZFooterGrid* m_grid;
};

TKZFooterGrid::TKZFooterGrid(QWidget* parent) : TKZCustomDBGrid(parent) {
    m_sumList = new TKZDBSumList(this);
    m_strip = new KZFooterStrip(this);
    connect(m_sumList, &TKZDBSumList::sumListChanged, m_strip, qOverload<>(&QWidget::update));
    connect(this, &TKZCustomDBGrid::layoutDone, m_strip, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_strip,
            qOverload<>(&QWidget::update));
    // Footers are keyed by position, so a change of columns can put a different field under a sum
    // footer; the field list is rebuilt.
    connect(columns(), &TKZDBGridColumns::columnsChanged, this, &TKZFooterGrid::syncSumFields);
    // Default columns are made anew with the data: the summed fields follow.
    connect(this, &TKZCustomDBGrid::layoutDone, this, &TKZFooterGrid::syncSumFields);
    m_strip->show();
}

void TKZFooterGrid::setFooterVisible(bool on) {
    m_footerVisible = on;
    updateGeometries();
}

int TKZFooterGrid::footerHeight() const {
    return m_footerVisible ? verticalHeader()->defaultSectionSize() : 0;
}

bool TKZFooterGrid::setFooterSum(const QString& fieldName) {
    TKZColumn* c = columnByFieldName(fieldName);
    if (!c)
        return false;
    // Replaces any static text at that position; the footer belongs to the column's current index,
    // not to the field.
    m_footers[c->index()] = Footer{fvSum, {}};
    syncSumFields();
    return true;
}

void TKZFooterGrid::setFooterText(int column, const QString& text) {
    // An out-of-range column is ignored without any notice.
    if (column >= 0 && column < columns()->count()) {
        m_footers[column] = Footer{fvStaticText, text};
        m_strip->update();
    }
}

void TKZFooterGrid::clearFooters() {
    m_footers.clear();
    syncSumFields();
}

void TKZFooterGrid::syncSumFields() {
    QStringList fields;
    for (int i = 0; i < columns()->count(); ++i) {
        if (m_footers.value(i).kind == fvSum)
            fields << columns()->item(i)->fieldName();
    }
    // Each setter is called only on a change, so an unchanged sum list is left as it is.
    if (m_sumList->dataSet() != dataSource())
        m_sumList->setDataSet(dataSource());
    if (fields != m_sumList->fieldNames())
        m_sumList->setFieldNames(fields);
    m_strip->update();
}

TKZFooterGrid::FooterKind TKZFooterGrid::footerKind(int column) const {
    // A negative column finds no entry in m_footers and gets the default Footer, so it reads
    // fvNone too.
    return column < columns()->count() ? m_footers.value(column).kind : fvNone;
}

QString TKZFooterGrid::footerText(int column) const {
    TKZColumn* c = columns()->item(column);
    if (!c)
        return {};
    const Footer f = m_footers.value(column);
    if (f.kind == fvStaticText)
        return f.text;
    if (f.kind != fvSum || !dataSource())
        return {};
    // Until syncSumFields has bound the sum list to a new data source, no figure is shown rather
    // than one summed from the old data.
    if (m_sumList->dataSet() != dataSource())
        return {};
    const data::Field* field = c->field();
    if (!field)
        return {};
    // A copy of the field typed Double, so displayText formats the sum as a number while the
    // field's other properties still apply.
    data::Field asNumber = *field;
    asNumber.type = QMetaType::Double;
    return data::DataSetModel::displayText(asNumber, m_sumList->sumOf(c->fieldName()));
}

QFont TKZFooterGrid::footerFont(int column) const {
    QFont f = font();
    if (footerKind(column) != fvSum)
        return f;
    const QString t = footerText(column);
    const int room = columnWidth(column) - kTextLeft - kTextRight;
    // pointSizeF is -1 for a font sized in pixels; such a font is used unchanged.
    if (t.isEmpty() || room <= 0 || f.pointSizeF() <= 0)
        return f;
    // Half a point at a time until the figure fits; below 4 points it is no longer read anyway.
    for (double size = f.pointSizeF(); size >= 4; size -= 0.5) {
        f.setPointSizeF(size);
        // Example: room 75 px and a figure 90 px wide at 12 pt; 11.5, 11 and so on are tried until
        // the width is at most 75. If even 4 pt is too wide, the smallest size tried is returned.
        if (QFontMetrics(f).horizontalAdvance(t) <= room)
            return f;
    }
    return f;
}

QRect TKZFooterGrid::footerRect(int column) const {
    const TKZColumn* c = columns()->item(column);
    if (!m_footerVisible || !c || !c->visible())
        return {};
    const QPoint origin = viewport()->geometry().topLeft();
    int x;
    if (isFixedColumn(column)) {
        // Fixed columns are drawn by the frozen view, whose viewport does not scroll, so their
        // position comes from it.
        x = origin.x() + frozenView()->columnViewportPosition(column);
    } else {
        x = origin.x() + columnViewportPosition(column);
        const int frozenRight = origin.x() + frozenWidth();
        // A scrolled column does not show under the frozen ones.
        if (x + columnWidth(column) <= frozenRight)
            return {};
    }
    // Directly under the viewport, inside the bottom margin that updateGeometries reserves.
    return QRect(x, viewport()->geometry().bottom() + 1, columnWidth(column), footerHeight());
}

void TKZFooterGrid::updateGeometries() {
    TKZCustomDBGrid::updateGeometries();
    if (!m_strip)
        return;
    const QMargins m = viewportMargins();
    const int fh = footerHeight();
    // The bottom viewport margin makes room for the strip; it is set only when it differs, since
    // setting it lays the view out again.
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    const QRect vp = viewport()->geometry();
    // The strip spans the grid's width inside the frame, so it also lies under the vertical header
    // and the scroll bar.
    m_strip->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), fh);
    m_strip->setVisible(m_footerVisible);
    m_strip->update();
}
