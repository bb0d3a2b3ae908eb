#pragma once

#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QPixmap>
#include <QRect>

class QPainter;
class QWidget;

// Drawing and text-metric helpers of the component library.

// The edges a framed control draws as one-pixel lines.
enum TFrameEdge { fsTop = 0x1, fsBottom = 0x2, fsLeft = 0x4, fsRight = 0x8 };
Q_DECLARE_FLAGS(TFrameStyle, TFrameEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFrameStyle)

// Draws the chosen edges of the rectangle in the colour.
void DrawFrameEdges(QPainter& p, const QRect& r, TFrameStyle edges, const QColor& color);

// Colour values with a meaning of their own for the transparent drawing.
inline const QColor clNone = QColor::fromRgba(0x1FFFFFFF);     // no transparency
inline const QColor clDefault = QColor::fromRgba(0x20000000);  // the bitmap's bottom-left pixel

// Fills the rectangle with the button colour and draws a raised (or sunken, when down) edge.
void DrawButtonFace(QPainter& p, const QRect& r, bool down);

// Draws the source part of the bitmap stretched into the destination, with one colour
// transparent. A destination size below 1 means the bitmap's own; a source size below 1 the whole
// bitmap. clNone: a plain stretched copy; clDefault: the bottom-left pixel's colour; a monochrome
// bitmap uses white.
void StretchDrawTransparent(QPainter& p, const QRect& dest, const QColor& transparent,
                            const QPixmap& bitmap, const QRect& source);
void DrawTransparent(QPainter& p, int x, int y, const QColor& transparent, const QPixmap& bitmap,
                     const QRect& source, int height, int width);

// Text in a rectangle with Qt alignment and wrapping flags.
void DrawTextIn(QPainter& p, const QString& text, int flags, const QRect& r);

QFontMetrics GetFontMetrics(const QFont& font);
int AveCharWidth(const QFont& font);
inline int RectWidth(const QRect& r) {
    return r.width();
}
inline int RectHeight(const QRect& r) {
    return r.height();
}
inline void SwapWords(quint16& a, quint16& b) {
    std::swap(a, b);
}

// A notification one control sends to its siblings (the framed edit and the calendar use it to
// tell each other that a pad opened or closed).
class KZNotifyEvent : public QEvent {
public:
    static QEvent::Type eventType();
    KZNotifyEvent(int message, QWidget* sender, qintptr value)
        : QEvent(eventType()), m_message(message), m_sender(sender), m_value(value) {}
    int message() const { return m_message; }
    QWidget* sender() const { return m_sender; }
    qintptr value() const { return m_value; }

private:
    int m_message;
    QWidget* m_sender;
    qintptr m_value;
};

// A pop-up's top-left corner moved up and left so that the pop-up stays on the screen of ref.
QPoint KeepOnScreen(QPoint topLeft, const QSize& size, const QWidget* ref);

// The notifications the controls send: enabled state changed, mouse entered, mouse left.
constexpr int kKZEnableChanged = 0x466;
constexpr int kKZMouseEnter = 0x467;
constexpr int kKZMouseLeave = 0x468;

// The tooltip background (clInfoBk) that focused fields take.
QColor InfoBkColor();

// Sends the notification to every control of the control's parent.
void BroadcastToSiblings(QWidget* control, int message, qintptr value);
