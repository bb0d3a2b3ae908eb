/*
 * Checks drawing helpers that copy a pixmap while skipping a key colour, once stretched and once
 * at its own size. Also checks BroadcastToSiblings, which delivers a KZNotifyEvent to the widgets
 * sharing the sender's parent. Listener counts those events and keeps the last value, so the
 * broadcast can be seen.
 */
#include "components/controls/KZDraw.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPainter>

TEST(KZDraw, TransparentColourLeavesTheBackground) {
    QPixmap bmp(4, 4);
    bmp.fill(Qt::red);
    {
        QPainter p(&bmp);
        p.fillRect(1, 1, 2, 2, Qt::blue);
    }
    struct Case {
        QColor key;
        QColor corner;  // what the destination shows at (0, 0)
    };
    const Case cases[] = {
        {Qt::red, Qt::green},    // red is transparent
        {clDefault, Qt::green},  // the bottom-left pixel is red
        {clNone, Qt::red},       // a plain copy
    };
    for (const Case& c : cases) {
        QImage dest(8, 8, QImage::Format_ARGB32);
        dest.fill(Qt::green);
        {
            QPainter p(&dest);
            StretchDrawTransparent(p, QRect(0, 0, 8, 8), c.key, bmp, QRect());
        }
        EXPECT_EQ(dest.pixelColor(0, 0), c.corner);
        // The blue 2x2 square at (1,1) of the 4x4 source covers (2,2) to (5,5) of the 8x8 target,
        // so (4,4) is blue in every case.
        EXPECT_EQ(dest.pixelColor(4, 4), QColor(Qt::blue));  // stretched twice
    }
    QImage dest(4, 4, QImage::Format_ARGB32);
    dest.fill(Qt::green);
    {
        QPainter p(&dest);
        // An empty source rect draws the whole 4x4 bitmap at (0,0), so source pixel (3,3) is red,
        // is skipped as the key, and leaves the green showing.
        DrawTransparent(p, 0, 0, Qt::red, bmp, QRect(), 0, 0);  // own size
    }
    EXPECT_EQ(dest.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(dest.pixelColor(3, 3), QColor(Qt::green));
}

namespace {
class Listener : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int got = 0;
    qintptr value = 0;

protected:
    bool event(QEvent* e) override {
        // Takes the custom event type, records its value and consumes it; all other events go on
        // to QLineEdit.
        if (e->type() == KZNotifyEvent::eventType()) {
            ++got;
            value = static_cast<KZNotifyEvent*>(e)->value();
            return true;
        }
        return QLineEdit::event(e);
    }
};
}  // namespace

TEST(KZDraw, BroadcastReachesEverySibling) {
    QWidget parent;
    auto* a = new Listener(&parent);
    auto* b = new Listener(&parent);
    QWidget other;
    auto* stranger = new Listener(&other);
    // The sender itself is among those reached, but a widget under another parent is not.
    BroadcastToSiblings(a, 0x466, 7);
    EXPECT_EQ(a->got, 1);
    EXPECT_EQ(b->got, 1);
    EXPECT_EQ(b->value, 7);
    EXPECT_EQ(stranger->got, 0);
}
