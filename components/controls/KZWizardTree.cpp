/*
 * Lays out wizard steps in rows and paints each one as a coloured box with a caption, joined by
 * connector lines. ItemRect is the single layout rule: paintEvent draws from it and ItemAt
 * hit-tests with it. The first and last steps sit in the left column, and the steps between them
 * are indented. A mouse release on another step asks OnChanging, then records the new index and
 * calls OnChange.
 */
#include "components/controls/KZWizardTree.h"

#include <QMouseEvent>
#include <QPainter>

// Starts with four sample steps, with step 0 selected, in white text on teal.
TKZWizardTree::TKZWizardTree(QWidget* parent) : QFrame(parent) {
    m_items = {QStringLiteral("Start"), QStringLiteral("First Page"), QStringLiteral("Second Page"),
               QStringLiteral("Finish")};
    resize(133, 140);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TKZWizardTree::setItems(const QStringList& items) {
    m_items = items;
    update();
}

void TKZWizardTree::setItemIndex(int index) {
    // -1 clears the selection; the current index is a no-op and causes no repaint.
    if (index < -1 || index >= m_items.size() || index == m_index)
        return;
    m_index = index;
    update();
}

QRect TKZWizardTree::ItemRect(int i) const {
    if (i < 0 || i >= m_items.size())
        return {};
    // Steps between the first and the last are shifted right by BoxWidth + HorizontalSpace, which
    // is 20 with the defaults.
    const bool outer = i == 0 || i == m_items.size() - 1;
    const int x = LeftMargin + HorizontalSpace + (outer ? 0 : BoxWidth + HorizontalSpace);
    // Each row is BoxHeight tall with VerticalSpace above and below it; with the defaults row i
    // starts at y 12 + 33·i.
    const int y = TopMargin + VerticalSpace + i * (2 * VerticalSpace + BoxHeight);
    QFont bold = font();
    bold.setBold(true);
    // The width is measured in bold, the selected step's font, so the hit area also covers the
    // caption when it is drawn bold.
    const int textWidth = QFontMetrics(bold).horizontalAdvance(m_items[i]);
    // Outer captions start half a box plus a space further right, which matches textLeft in
    // paintEvent; with the defaults an outer rect is 32 plus the text width.
    const int indent = outer ? BoxWidth / 2 + HorizontalSpace : 0;
    return QRect(x, y, BoxWidth + HorizontalSpace + indent + textWidth, BoxHeight);
}

int TKZWizardTree::ItemAt(const QPoint& p) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (ItemRect(i).contains(p))
            return i;
    return -1;
}

void TKZWizardTree::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    const int n = static_cast<int>(m_items.size());
    const int half = BoxWidth / 2;
    for (int i = 0; i < n; ++i) {
        const QRect r = ItemRect(i);
        const bool outer = i == 0 || i == n - 1;
        p.fillRect(QRect(r.left(), r.top(), BoxWidth, BoxHeight),
                   i == m_index ? SelectedBoxColor : BoxColor);
        QFont f = font();
        f.setBold(i == m_index);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        const int textLeft =
            r.left() + BoxWidth + HorizontalSpace + (outer ? half + HorizontalSpace : 0);
        p.drawText(QRect(textLeft, r.top(), width() - textLeft, BoxHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, m_items[i]);
        // The connectors: the first step reaches right and down into the indented steps, the
        // one before the last comes back left to the last.
        p.setPen(LineColor);
        const int below = r.bottom() + 1;
        // The first step's line ends at the centre of the indented column: with the defaults it
        // runs from x 24 to 36.
        if (i == 0 && n > 1) {
            p.drawLine(r.left() + BoxWidth, r.top() + BoxHeight / 2,
                       r.left() + 2 * BoxWidth + HorizontalSpace + half - BoxWidth,
                       r.top() + BoxHeight / 2);
        } else if (i < n - 1) {
            // Each middle step drops a line from its centre through the gap to the next row.
            p.drawLine(r.left() + half, below, r.left() + half, below + 2 * VerticalSpace);
            if (i == n - 2)
                p.drawLine(r.left() + half, below + 2 * VerticalSpace, r.left() - BoxWidth - 1,
                           below + 2 * VerticalSpace);
        }
    }
    // The spine of the left column joins the first box to the last; with the defaults it is at x
    // 16.
    if (n > 1) {
        const int x0 = LeftMargin + HorizontalSpace + half;
        const QRect first = ItemRect(0), last = ItemRect(n - 1);
        p.drawLine(x0, first.bottom() + 1, x0, last.top() - 1);
    }
}

void TKZWizardTree::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    const int i = ItemAt(e->position().toPoint());
    // A click outside every step, or on the current one, does nothing; OnChanging can veto by
    // clearing allow.
    if (i < 0 || i == m_index)
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(i, allow);
    if (!allow)
        return;
    // The index is set before OnChange runs, so the handler sees the new ItemIndex.
    m_index = i;
    update();
    if (OnChange)
        OnChange();
}
