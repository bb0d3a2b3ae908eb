/*
 * A vertical bar of panel tabs: tabs stack from the top, the selected panel's content area opens
 * directly under its tab, and the remaining tabs sit below that area. layoutAll computes the tab
 * and content rectangles, then layoutButtons places the visible slice m_first..m_last of the
 * selected panel's buttons and the two scroll boxes. paintEvent and the hit tests read only these
 * stored rectangles, so every change of size, tab height, panels or selection runs layout before
 * repainting. Mouse handling tracks hot and pressed tabs and buttons. Holding a scroll box starts
 * a 200 ms timer that moves the slice one button per tick.
 */
#include "components/controls/KZOutBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {
const QColor kBack(0x80, 0x80, 0x80);
const QColor kTab(0xC0, 0xC0, 0xC0);

// Draws width nested one-pixel bevels, each inset one pixel from the last, with the top and left
// edges in one colour and the bottom and right in the other.
void frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight,
           int width = 1) {
    for (int i = 0; i < width; ++i) {
        const QRect f = r.adjusted(i, i, -i, -i);
        p.setPen(topLeft);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    }
}
}  // namespace

TKZOutBar::TKZOutBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KZOutBar"));
    resize(150, height());
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void TKZOutBar::panelsChanged() {
    layoutAll(true);
    update();
}

void TKZOutBar::setPanelIndex(int index) {
    // Hover highlights are dropped even when the index does not change, as after a click on the
    // current tab.
    m_hotTab = m_hotButton = -1;
    if (index == m_panelIndex)
        return;
    m_panelIndex = index;
    layoutAll(true);
    update();
}

void TKZOutBar::setTabHeight(int h) {
    m_tabHeight = h;
    layoutAll(true);
    update();
}

void TKZOutBar::layoutAll(bool resetScroll) {
    // At most kMaxPanels tabs are laid out; later panels get a null tab rectangle, so they are
    // neither drawn nor hit.
    const int n = std::min<int>(static_cast<int>(m_panels.size()), kMaxPanels);
    // The content area takes whatever the tabs and the two border pixels leave. For example, 400
    // pixels with 3 tabs of 20 gives 338.
    const int contentHeight = height() - n * m_tabHeight - 2;
    int y = 1;
    m_content = QRect();
    for (int i = 0; i < m_panels.size(); ++i) {
        TSWOutPanel& p = m_panels[i];
        if (i >= n) {
            p.tabRect = QRect();
            continue;
        }
        p.tabRect = QRect(QPoint(1, y), QPoint(width() - 2, y + m_tabHeight - 1));
        y += m_tabHeight;
        // The content area follows the selected tab and pushes later tabs below it. With no valid
        // selection, m_content stays null and all tabs stack at the top.
        if (i == m_panelIndex) {
            m_content = QRect(QPoint(1, p.tabRect.bottom() + 1),
                              QPoint(width() - 2, p.tabRect.bottom() + contentHeight));
            y += contentHeight;
        }
    }
    layoutButtons(resetScroll);
}

void TKZOutBar::layoutButtons(bool resetScroll) {
    const QRect c = m_content;
    m_upBox = QRect(QPoint(c.right() - 25, c.top() + 5), QPoint(c.right() - 6, c.top() + 24));
    m_downBox =
        QRect(QPoint(c.right() - 25, c.bottom() - 25), QPoint(c.right() - 6, c.bottom() - 6));
    m_canUp = m_canDown = false;
    if (m_panelIndex < 0 || m_panelIndex >= m_panels.size() || c.isNull())
        return;
    TSWOutPanel& p = m_panels[m_panelIndex];
    const TKZImageList* list = p.SmallImages ? SmallImages : Images;
    if (p.Buttons.isEmpty() || !list)
        return;
    const int w = list->size.width();
    const int h = list->size.height();
    // Small icons get h + 9 per item, large ones h + 28, so 32-pixel large icons take 60 pixels.
    const int itemHeight = p.SmallImages ? h + 9 : h + 28;
    if (resetScroll)
        m_first = 0;
    // The slice holds as many whole items as fit, capped at the last button. For example, 338
    // pixels of content and 60-pixel items give 339 / 60 = 5 items, so m_last is 4 from m_first 0.
    m_last = std::min<int>((c.height() + 1) / itemHeight + m_first - 1,
                           static_cast<int>(p.Buttons.size()) - 1);
    // Buttons outside the visible slice keep null rectangles.
    for (TSWOutButton& b : p.Buttons)
        b.itemRect = b.iconRect = QRect();
    int top = c.top() + 2;
    for (int i = m_first; i <= m_last; ++i) {
        TSWOutButton& b = p.Buttons[i];
        b.itemRect = QRect(QPoint(c.left() + 2, top), QPoint(c.right() - 2, top + itemHeight - 1));
        if (p.SmallImages) {
            b.iconRect = QRect(QPoint(b.itemRect.left() + 2, top + 2),
                               QPoint(b.itemRect.left() + w + 6, top + h + 6));
        } else {
            // A large icon is centred across the content width, inside a box 10 pixels wider than
            // the image.
            const int left = b.itemRect.left() + (c.width() - w - 10) / 2;
            b.iconRect = QRect(QPoint(left, top + 4), QPoint(left + w + 10, top + h + 12));
        }
        top += itemHeight;
    }
    m_canUp = m_first > 0;
    m_canDown = m_last < p.Buttons.size() - 1;
}

void TKZOutBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize always scrolls the panel back to its first button.
    layoutAll(true);
}

void TKZOutBar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), kBack);
    frame(g, rect(), Qt::black, palette().color(QPalette::Light));
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    for (int i = 0; i < m_panels.size(); ++i) {
        const TSWOutPanel& p = m_panels[i];
        if (p.tabRect.isNull())
            continue;
        g.fillRect(p.tabRect, kTab);
        if (i == m_pressedTab)
            frame(g, p.tabRect, shadow, light, 2);
        else if (i == m_hotTab)
            frame(g, p.tabRect, light, Qt::black);
        else
            frame(g, p.tabRect, light, shadow);
        g.setPen(Qt::black);
        g.drawText(p.tabRect, Qt::AlignCenter | Qt::TextSingleLine, p.Text);
    }
    if (m_panelIndex < 0 || m_panelIndex >= m_panels.size() || m_content.isNull())
        return;
    const TSWOutPanel& p = m_panels[m_panelIndex];
    const TKZImageList* list = p.SmallImages ? SmallImages : Images;
    if (!list)
        return;
    for (int i = m_first; i <= m_last && i < p.Buttons.size(); ++i) {
        const TSWOutButton& b = p.Buttons[i];
        // The icon box looks sunken while pressed and raised while hovered; other buttons get no
        // frame.
        if (i == m_pressedButton)
            frame(g, b.iconRect, Qt::black, kTab);
        else if (i == m_hotButton)
            frame(g, b.iconRect, kTab, Qt::black);
        if (b.ImageIndex >= 0 && b.ImageIndex < list->images.size()) {
            const QPixmap& pic = list->images[b.ImageIndex];
            // The pixmap is centred in the icon box whatever its own size.
            g.drawPixmap(b.iconRect.center() - QPoint(pic.width() / 2, pic.height() / 2), pic);
        }
        g.setPen(Qt::white);
        // Small icons put the caption to their right, vertically centred; large icons put it
        // below, centred horizontally.
        const QRect text = p.SmallImages ? QRect(QPoint(b.iconRect.right() + 4, b.itemRect.top()),
                                                 b.itemRect.bottomRight())
                                         : QRect(QPoint(b.itemRect.left(), b.iconRect.bottom() + 2),
                                                 b.itemRect.bottomRight());
        g.drawText(
            text,
            (p.SmallImages ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop) |
                Qt::TextSingleLine,
            b.Text);
    }
    auto arrow = [&](const QRect& box, bool held, bool up) {
        g.fillRect(box, kTab);
        frame(g, box, held ? Qt::black : light, held ? light : Qt::black);
        frame(g, box.adjusted(1, 1, -1, -1), held ? Qt::gray : Qt::white,
              held ? kTab : QColor(Qt::gray));
        g.setPen(Qt::black);
        // Five rows narrowing by two pixels, from nine wide to one, form the triangle. The up
        // arrow's widest row is at top + 11 and its tip at top + 7, while the down arrow runs from
        // top + 8 down to top + 12.
        for (int i = 0; i <= 4; ++i) {
            const int y = up ? box.top() - i + 11 : box.top() + i + 8;
            g.drawLine(box.left() + i + 5, y, box.left() - i + 13, y);
        }
    };
    if (m_canUp)
        arrow(m_upBox, m_upHeld, true);
    if (m_canDown)
        arrow(m_downBox, m_downHeld, false);
}

int TKZOutBar::TabAt(const QPoint& p) const {
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].tabRect.contains(p))
            return i;
    return -1;
}

int TKZOutBar::ButtonAt(const QPoint& p) const {
    if (m_panelIndex < 0 || m_panelIndex >= m_panels.size())
        return -1;
    const QList<TSWOutButton>& b = m_panels[m_panelIndex].Buttons;
    for (int i = m_first; i <= m_last && i < b.size(); ++i)
        if (b[i].itemRect.contains(p))
            return i;
    return -1;
}

int TKZOutBar::IconAt(const QPoint& p) const {
    if (m_panelIndex < 0 || m_panelIndex >= m_panels.size())
        return -1;
    const QList<TSWOutButton>& b = m_panels[m_panelIndex].Buttons;
    for (int i = m_first; i <= m_last && i < b.size(); ++i)
        if (b[i].iconRect.contains(p))
            return i;
    return -1;
}

bool TKZOutBar::autoScrolling() const {
    return m_timer && m_timer->isActive();
}

void TKZOutBar::stopTimer() {
    if (m_timer)
        m_timer->stop();
}

// Each tick moves one button in the held direction while that direction can still scroll, keeping
// m_first instead of resetting it. The timer stops once it cannot.
void TKZOutBar::AutoScroll() {
    if (m_upHeld && m_canUp) {
        --m_first;
        layoutButtons(false);
    } else if (m_downHeld && m_canDown) {
        ++m_first;
        layoutButtons(false);
    }
    if (!((m_upHeld && m_canUp) || (m_downHeld && m_canDown)))
        stopTimer();
    update();
}

void TKZOutBar::mousePressEvent(QMouseEvent* e) {
    m_pressedTab = m_pressedButton = -1;
    const QPoint pt = e->position().toPoint();
    // A scroll box counts only while its direction can scroll, and the up box is tested first.
    if ((m_canUp && m_upBox.contains(pt)) || (m_canDown && m_downBox.contains(pt))) {
        (m_canUp && m_upBox.contains(pt) ? m_upHeld : m_downHeld) = true;
        // The timer is made on the first scroll press and reused afterwards.
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(200);
            connect(m_timer, &QTimer::timeout, this, &TKZOutBar::AutoScroll);
        }
        m_timer->start();
    } else if ((m_pressedTab = TabAt(pt)) >= 0) {
        m_hotButton = -1;
    } else {
        // A button is pressed only on its icon box, although hover uses the whole item rectangle.
        m_pressedButton = IconAt(pt);
    }
    update();
}

void TKZOutBar::mouseReleaseEvent(QMouseEvent*) {
    if (m_upHeld || m_downHeld) {
        stopTimer();
        const bool up = m_upHeld;
        m_upHeld = m_downHeld = false;
        // Release steps once more in the held direction, so a click shorter than the 200 ms
        // interval still scrolls one button.
        if (up ? m_canUp : m_canDown) {
            m_first += up ? -1 : 1;
            layoutButtons(false);
        }
    } else if (m_pressedTab >= 0) {
        // The click counts wherever the button is released.
        const int tab = m_pressedTab;
        m_pressedTab = -1;
        // The tab becomes current before its callback runs, and the callback also runs when the
        // tab was already selected.
        setPanelIndex(tab);
        if (tab < m_panels.size() && m_panels[tab].onClick)
            m_panels[tab].onClick();
    } else if (m_pressedButton >= 0) {
        const int b = m_pressedButton;
        m_pressedButton = -1;
        // As with tabs, the button's callback runs wherever the mouse is released.
        if (m_panelIndex >= 0 && m_panelIndex < m_panels.size() &&
            b < m_panels[m_panelIndex].Buttons.size() && m_panels[m_panelIndex].Buttons[b].onClick)
            m_panels[m_panelIndex].Buttons[b].onClick();
    }
    update();
}

void TKZOutBar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    const int tab = TabAt(pt);
    setCursor(tab >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // While the left button is held, hover states stay frozen and only the cursor follows the
    // pointer.
    if (e->buttons() & Qt::LeftButton)
        return;
    if (tab != m_hotTab) {
        m_hotTab = tab;
        // An index past the end of the panel list is pulled back to the last panel, or to -1 when
        // there are none.
        if (m_panelIndex >= m_panels.size())
            m_panelIndex = static_cast<int>(m_panels.size()) - 1;
        update();
    }
    const int b = ButtonAt(pt);
    if (b != m_hotButton) {
        m_hotButton = b;
        update();
    }
}
