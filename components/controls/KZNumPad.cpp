/*
 * A popup widget that draws nineteen calculator keys and feeds them to a NumPadCalculator. Mouse
 * releases over a key and typed characters both end in Input, which passes the character on and
 * calls Accept when Enter finishes an entry. The calculator's onChange is forwarded to OnChange so
 * the owning field can show the display. kCaptions and kSends are parallel tables indexed by key
 * number; KeyRect, KeyAt and KeyOfChar map between key numbers, pixels and characters. Cancel,
 * from Escape or from the popup closing, hides the pad, marks it detached and schedules its
 * deletion.
 */
#include "components/controls/KZNumPad.h"

#include "components/controls/KZDraw.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Key k sits at row k / 4, column k % 4, so row 0 is "7 8 9 /". Key 18 ("=") sends Enter and spans
// the last two columns of row 4.
const char* const kCaptions[] = {"7", "8", "9", "/", "4", "5", "6", "*",  "1", "2",
                                 "3", "-", "0", ".", "±", "+", "C", "<-", "="};
const char kSends[] = {'7', '8', '9', '/', '4', '5', '6', '*',  '1', '2',
                       '3', '-', '0', '.', '_', '+', 'C', '\b', '\r'};
}  // namespace

TKZNumPad::TKZNumPad(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint),
      m_color(QApplication::palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_calc.onChange = [this] {
        if (OnChange)
            OnChange();
    };
}

void TKZNumPad::setColor(const QColor& c) {
    m_color = c;
    update();
}

void TKZNumPad::SetText(const QString& text) {
    m_calc.setText(text);
}

void TKZNumPad::Input(QChar c) {
    if (m_calc.input(c) == NumPadCalculator::Outcome::Accept)
        Accept();
}

QRect TKZNumPad::KeyRect(int k) {
    if (k < 0 || k >= kNoKey)
        return {};
    // For example, key 5 is at column 1, row 1: the rectangle (22, 22, 20, 20).
    return QRect(2 + (k % 4) * 20, 2 + (k / 4) * 20, k == 18 ? 40 : 20, 20);
}

int TKZNumPad::KeyAt(const QPoint& p) {
    // Only the inner area x 2..79, y 2..99 holds keys; the one-pixel border and beyond give
    // kNoKey.
    if (p.x() < 2 || p.x() > 79 || p.y() < 2 || p.y() > 99)
        return kNoKey;
    const int k = (p.y() - 2) / 20 * 4 + (p.x() - 2) / 20;
    // Cell 19 is the right half of the double-width key. For example, (70, 95) gives 4 * 4 + 3 =
    // 19, which is reported as 18.
    return k == 19 ? 18 : k;
}

int TKZNumPad::KeyOfChar(QChar c) {
    switch (c.unicode()) {
        case u'*':
            return 7;
        case u'+':
            return 15;
        case u',':
        case u'.':
            // Comma and point both light the "." key, matching keyPressEvent, which sends both as
            // the decimal separator.
            return 13;
        case u'-':
            return 11;
        case u'/':
            return 3;
        case u'\b':
            return 17;
        case u'C':
        case u'c':
            return 16;
        case u'_':
            return 14;
        default:
            break;
    }
    // Digits are looked up in kSends. '=' and '%' have no case, so typing them lights no key.
    if (c >= u'0' && c <= u'9') {
        for (int k = 0; k < kNoKey; ++k)
            if (kSends[k] == c.toLatin1())
                return k;
    }
    return kNoKey;
}

QString TKZNumPad::KeyCaption(int k) {
    return k >= 0 && k < kNoKey ? QString::fromUtf8(kCaptions[k]) : QString();
}

QChar TKZNumPad::KeyChar(int k) {
    if (k == 13)
        return NumPadCalculator::kDecimal;
    return k >= 0 && k < kNoKey ? QChar::fromLatin1(kSends[k]) : QChar();
}

void TKZNumPad::PopupAt(int x, int y) {
    // Preparing first means a field that already holds a non-zero number is replaced by the next
    // digit instead of extended.
    m_calc.prepareForPopup();
    QPoint at = parentWidget() ? parentWidget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    // The pad's right edge lands on the given point and its top one pixel below it.
    at = QPoint(at.x() - kWidth + 1, at.y() + 1);
    at = KeepOnScreen(at, QSize(kWidth, kHeight), parentWidget());
    setGeometry(QRect(at, QSize(kWidth, kHeight)));
    show();
    setFocus(Qt::PopupFocusReason);
}

void TKZNumPad::Accept() {
    hide();
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    if (OnAccept)
        OnAccept();
}

void TKZNumPad::Cancel() {
    hide();
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    // Setting the flag before the callbacks keeps closeEvent from running Cancel a second time on
    // a pad already scheduled for deletion. Owners can test isDetached to drop their pointer.
    m_detached = true;
    if (OnCancel)
        OnCancel();
    deleteLater();
}

void TKZNumPad::closeEvent(QCloseEvent* e) {
    // A popup closes when the user clicks elsewhere: that is a cancel.
    if (isVisible() && !m_detached)
        Cancel();
    e->accept();
}

void TKZNumPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), m_color);
    qDrawShadePanel(&p, rect(), pal, false, 1);
    p.setFont(font());
    for (int k = 0; k < kNoKey; ++k) {
        const QRect r = KeyRect(k);
        p.fillRect(r, m_color);
        QRect textRect = r;
        // The pressed key looks sunken, with its caption nudged one pixel, only while the pointer
        // stays over it. A hovered key gets a raised bevel.
        if (k == m_pressed) {
            qDrawShadePanel(&p, r, pal, m_inside, 1);
            if (m_inside)
                textRect.translate(1, 1);
        } else if (k == m_hot) {
            qDrawShadePanel(&p, r, pal, false, 1);
        }
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, KeyCaption(k));
    }
}

void TKZNumPad::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = KeyAt(e->position().toPoint());
    m_inside = m_pressed != kNoKey;
    update();
}

void TKZNumPad::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_pressed != kNoKey) {
        // While a key is held, moving only tracks whether the pointer is still over that key; the
        // hot key is not updated.
        m_inside = KeyRect(m_pressed).contains(pos);
    } else {
        m_hot = KeyAt(pos);
    }
    update();
}

void TKZNumPad::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const int key = m_pressed;
    const bool inside = m_inside && key != kNoKey;
    m_pressed = kNoKey;
    m_inside = false;
    // A key released under the pointer stays hot, so it keeps its raised look until the pointer
    // leaves it.
    m_hot = inside ? key : kNoKey;
    update();
    // A key counts only when released over the same key it was pressed on.
    if (inside)
        Input(KeyChar(key));
}

void TKZNumPad::leaveEvent(QEvent*) {
    m_hot = kNoKey;
    update();
}

void TKZNumPad::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape first clears a number in progress or an error; only from NewNumber does it cancel
        // the pad.
        if (m_calc.state() != NumPadCalculator::NewNumber)
            Input(u'C');
        else
            Cancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Input(NumPadCalculator::kEnter);
        return;
    }
    const QString text = e->text();
    if (text.size() != 1)
        return;
    const QChar c = text.at(0);
    // The typed key is drawn pressed until keyReleaseEvent; characters with no key set kNoKey.
    m_pressed = KeyOfChar(c);
    m_inside = true;
    update();
    if (c == u',' || c == u'.')
        Input(NumPadCalculator::kDecimal);
    else if (c == u'%' || c == u'*' || c == u'+' || c == u'-' || (c >= u'/' && c <= u'9') ||
             c == u'=' || c == u'C' || c == u'c' || c == u'_')
        Input(c);
}

void TKZNumPad::keyReleaseEvent(QKeyEvent*) {
    m_pressed = kNoKey;
    m_inside = false;
    update();
}
