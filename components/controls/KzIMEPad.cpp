/*
 * Shows candidates in a frameless tool window that neither takes focus nor activates, so typing
 * stays in the edit field. Popup widens the pad to fit the widest item, then places it near the
 * field and keeps it on screen. paintEvent draws the caption and up to eight numbered 20-pixel
 * lines. Mouse moves update Selected, and a press runs onMouseDown before the pad hides.
 */
#include "components/controls/KzIMEPad.h"

#include "components/controls/KZDraw.h"
#include "components/controls/KZMsgDlg.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TKzIMEPad::TKzIMEPad(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    resize(200, 190);
    hide();
}

int TKzIMEPad::LastIndex() const {
    const int n = static_cast<int>(Items.size());
    // More than eight items still draws eight lines (index 7); no items gives -1, so nothing is
    // drawn.
    return n > 8 ? 7 : n - 1;
}

void TKzIMEPad::Popup(int x, int y) {
    // The width is recomputed even while the pad is visible, so an open pad follows new items; its
    // position is set only when it opens.
    if (!Items.isEmpty()) {
        int widest = 0;
        for (const QString& s : Items)
            widest = std::max(widest, TextWidthGbk(font(), s));
        resize(widest + 50, height());
    }
    if (isVisible())
        return;
    if (Items.isEmpty()) {
        hide();
        return;
    }
    QPoint pos = parentWidget() ? parentWidget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    if (const QScreen* s = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect sg = s->geometry();
        // When the pad would run past the screen bottom it flips above the edit field, skipping
        // that field's height as well.
        if (pos.y() + height() > sg.bottom())
            pos.setY(pos.y() - (EditControl ? EditControl->height() : 0) - height());
        if (pos.x() + width() > sg.right())
            pos.setX(sg.width() - width());
    }
    move(pos);
    show();
}

void TKzIMEPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    DrawButtonFace(p, rect(), false);
    const QRect inner = rect().adjusted(2, 2, -3, -3);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(inner);
    const QRect cap(kMargin + 2, kMargin + 2, width() - 2 * kMargin - 4, 20);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, Caption);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(cap.left(), cap.bottom() + 1, cap.right(), cap.bottom() + 1);
    p.setFont(font());
    const QFontMetrics fm(font());
    for (int i = 0; i <= LastIndex(); ++i) {
        const QRect band(kMargin + 2, cap.bottom() + 2 + i * 20, cap.width(), 20);
        const QString line = u"·" + QString::number(i + 1) + u": " + Items[i];
        // Selected is 1-based, so line i is red when Selected equals i + 1.
        p.setPen(i + 1 == Selected ? Qt::red : Qt::black);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(line, Qt::ElideRight, band.width()));
        p.setPen(QColor(160, 160, 160));
        p.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
    }
}

void TKzIMEPad::mouseMoveEvent(QMouseEvent* e) {
    const int y = static_cast<int>(e->position().y());
    // y / 20 becomes Selected directly, so y 20..39 gives 1; moves are taken only up to (LastIndex
    // + 2)·20, which is 180 for eight lines.
    if (y <= (LastIndex() + 2) * 20 && y / 20 != Selected) {
        Selected = y / 20;
        update();
    }
}

void TKzIMEPad::mousePressEvent(QMouseEvent*) {
    // The callback runs while the pad is still shown, and Selected still holds the highlighted
    // line.
    if (onMouseDown)
        onMouseDown();
    hide();
}
