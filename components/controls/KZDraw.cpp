/*
 * Free helpers for painting and placing the framed controls: button faces, bitmaps with one colour
 * masked out, one-pixel frame edges, text and font metrics, plus a custom event type and a
 * broadcast that sends it to a control's siblings. The only state is the event type, registered
 * once on first use and then reused by every notification. The painting helpers draw through the
 * caller's QPainter, so they belong inside a paint event with the painter already begun.
 */
#include "components/controls/KZDraw.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QScreen>
#include <QWidget>

void DrawButtonFace(QPainter& p, const QRect& r, bool down) {
    const QPalette pal = QApplication::palette();
    qDrawWinButton(&p, r, pal, down, &pal.brush(QPalette::Button));
}

void StretchDrawTransparent(QPainter& p, const QRect& dest, const QColor& transparent,
                            const QPixmap& bitmap, const QRect& source) {
    if (bitmap.isNull())
        return;
    // A source with either side below 1 takes the whole bitmap, and a destination side below 1
    // then takes the source's side: dest (5,5,0,0) with a 16x16 bitmap draws 16x16 at (5,5).
    QRect src = source;
    if (src.width() < 1 || src.height() < 1)
        src = bitmap.rect();
    QRect dst = dest;
    if (dst.width() < 1)
        dst.setWidth(src.width());
    if (dst.height() < 1)
        dst.setHeight(src.height());
    QPixmap part = bitmap.copy(src);
    // The special colours are matched by packed rgba, so clNone skips the mask; a monochrome
    // bitmap masks white whatever was asked, and clDefault samples the bottom-left pixel of the
    // whole bitmap, not of the source part.
    if (transparent.rgba() != clNone.rgba()) {
        QColor key = transparent;
        const QImage img = bitmap.toImage();
        if (bitmap.depth() == 1)
            key = Qt::white;
        else if (transparent.rgba() == clDefault.rgba())
            key = img.pixelColor(0, img.height() - 1);
        part.setMask(part.createMaskFromColor(key, Qt::MaskInColor));
    }
    p.drawPixmap(dst, part);
}

void DrawTransparent(QPainter& p, int x, int y, const QColor& transparent, const QPixmap& bitmap,
                     const QRect& source, int height, int width) {
    // The height comes before the width here, but QRect takes width first.
    StretchDrawTransparent(p, QRect(x, y, width, height), transparent, bitmap, source);
}

void DrawFrameEdges(QPainter& p, const QRect& r, TFrameStyle edges, const QColor& color) {
    p.setPen(color);
    if (edges & fsTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (edges & fsBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (edges & fsLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (edges & fsRight)
        p.drawLine(r.topRight(), r.bottomRight());
}

void DrawTextIn(QPainter& p, const QString& text, int flags, const QRect& r) {
    p.drawText(r, flags, text);
}

QFontMetrics GetFontMetrics(const QFont& font) {
    return QFontMetrics(font);
}

int AveCharWidth(const QFont& font) {
    return QFontMetrics(font).averageCharWidth();
}

QEvent::Type KZNotifyEvent::eventType() {
    // A function-local static, so the type is registered once and the same number comes back on
    // every call.
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

void BroadcastToSiblings(QWidget* control, int message, qintptr value) {
    if (!control || !control->parentWidget())
        return;
    const auto siblings =
        control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : siblings) {
        // The control is itself a direct child of its parent, so it gets its own notification as
        // well; sendEvent delivers at once, so a stack event per sibling is enough.
        KZNotifyEvent e(message, control, value);
        QCoreApplication::sendEvent(w, &e);
    }
}

QPoint KeepOnScreen(QPoint topLeft, const QSize& size, const QWidget* ref) {
    const QScreen* screen = ref ? ref->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect s = screen->geometry();
    // s.bottom() + 1 is the first row past the screen: a 200-high pop-up at y 900 on a 1080-high
    // screen moves up to y 880; the top and left edges are not checked.
    if (topLeft.y() + size.height() > s.bottom() + 1)
        topLeft.setY(s.bottom() + 1 - size.height());
    if (topLeft.x() + size.width() > s.right() + 1)
        topLeft.setX(s.right() + 1 - size.width());
    return topLeft;
}

QColor InfoBkColor() {
    return QApplication::palette().color(QPalette::ToolTipBase);
}
