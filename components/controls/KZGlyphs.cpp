/*
 * Draws the controls' small pictures on demand with QPainter, building a new pixmap on each call.
 * KZBitmap picks the drawing by exact, case-sensitive name.
 */
#include "components/controls/KZGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The pixmap is transparent unless a background is given, so only painted pixels show.
QPixmap blank(int w, int h, const QColor& background = Qt::transparent) {
    QPixmap pm(w, h);
    pm.fill(background);
    return pm;
}

QPixmap calculator() {
    QPixmap pm = blank(11, 12);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(230, 230, 230));
    // With a 1-pixel pen the outlined rectangle spans 11 x 12 pixels, the whole pixmap.
    p.drawRect(0, 0, 10, 11);
    p.fillRect(2, 2, 7, 2, QColor(0, 96, 160));  // the display
    // The keys form a 3 x 2 grid of 2 x 2 squares at x 2, 5, 8 and y 6, 9.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(2 + col * 3, 6 + row * 3, 2, 2, Qt::black);
    return pm;
}

QPixmap calendar() {
    QPixmap pm = blank(11, 12);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 10, 10);
    p.fillRect(1, 2, 9, 3, QColor(192, 0, 0));  // the month band
    p.fillRect(2, 0, 1, 3, Qt::black);          // rings
    p.fillRect(8, 0, 1, 3, Qt::black);
    // The day dots are single pixels at x 2, 5, 8 and y 6, 8.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(2 + col * 3, 6 + row * 2, 1, 1, Qt::black);
    return pm;
}

QPixmap magnifier() {
    QPixmap pm = blank(11, 12);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1, 1, 6.5, 6.5));
    p.setPen(QPen(QColor(40, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7.5), QPointF(9.8, 10.5));
    return pm;
}

QPixmap today() {
    QPixmap pm = blank(26, 15, Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawEllipse(1, 1, 23, 12);
    return pm;
}
}  // namespace

QPixmap KZBitmap(const QString& name) {
    if (name == u"KZCALBMP")
        return calculator();
    if (name == u"KZDATEBMP")
        return calendar();
    if (name == u"KZFINDBMP")
        return magnifier();
    if (name == u"TodayBmp")
        return today();
    return {};
}
