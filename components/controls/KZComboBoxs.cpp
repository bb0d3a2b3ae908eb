/*
 * Flat-framed combo boxes. TKZCustomComboBox shows a pale yellow base while focused and restores a
 * remembered colour on focus-out. It paints a two-pixel band and edge lines unless Ctl3D is on,
 * and reroutes Enter and keypad plus. TKZComboBox adds an icon list and per-item picture indexes,
 * stored as strings, which the delegate reads as it paints each popup row. m_savedColor links
 * setColor, focusInEvent and focusOutEvent, and it is never given the focus colour, so leaving
 * never restores the yellow.
 */
#include "components/controls/KZComboBoxs.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {
// The focus background. setColor and focusInEvent compare against it, so it is never remembered as
// the box's own colour.
QColor infoBk() {
    return QColor(255, 255, 225);
}
QColor btnFace() {
    return QColor(240, 240, 240);
}

// Item drawing of TKZComboBox: picture at the left, text 6 pixels after it.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    explicit ComboItemDelegate(TKZComboBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The row is filled first, so the icon and text draw over either the highlight or the base
        // colour.
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        int x = option.rect.left();
        const QList<QIcon> images = m_box->ImageList();
        if (!images.isEmpty()) {
            // QList::value returns a null icon when the stored index is outside the list, so a
            // stale index paints no picture instead of failing.
            const QIcon icon = images.value(m_box->itemImage(index.row()));
            const int s = 16;
            icon.paint(p, QRect(x, option.rect.center().y() - s / 2, s, s));
            // With images, the text starts 22 pixels in (16 for the icon plus the 6 below);
            // without images, it starts 6 pixels in.
            x += s;
        }
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                           : option.palette.color(QPalette::Text));
        p->drawText(
            QRect(x + 6, option.rect.top(), option.rect.width() - x - 6, option.rect.height()),
            Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }

private:
    TKZComboBox* m_box;
};
}  // namespace

// The bottom and right bands start one pixel before r.bottom() and r.right(), so both two-pixel
// bands end exactly on the last row and column of r.
void PaintFlatFrame(QPainter& p, const QRect& r, bool flag) {
    const QColor c = flag ? btnFace() : QColor(Qt::white);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 2), c);
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), c);
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), c);
    p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), c);
}

TKZCustomComboBox::TKZCustomComboBox(QWidget* parent) : QComboBox(parent) {}

void TKZCustomComboBox::setFrameStyle(TFrameStyle s) {
    m_frameStyle = s;
    update();
}

void TKZCustomComboBox::setLineColor(const QColor& c) {
    m_lineColor = c;
    update();
}

void TKZCustomComboBox::setCtl3D(bool on) {
    m_ctl3D = on;
    update();
}

QColor TKZCustomComboBox::Color() const {
    return palette().color(QPalette::Base);
}

// Button is set along with Base so the drop-down face follows the same colour as the text area.
void TKZCustomComboBox::showBase(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    setPalette(p);
}

// The colour shows at once, even while focused. Any colour but infoBk is also remembered, so
// focusOutEvent restores it.
void TKZCustomComboBox::setColor(const QColor& c) {
    if (c != infoBk())
        m_savedColor = c;
    showBase(c);
}

void TKZCustomComboBox::paintEvent(QPaintEvent* e) {
    // A disabled, non-editable box skips the default painting and shows only the flat frame below,
    // and nothing at all when Ctl3D is on.
    if (isEnabled() || isEditable())
        QComboBox::paintEvent(e);
    if (m_ctl3D)
        return;
    QPainter p(this);
    // The band is button face unless the box colour is white. A white box gets a white band.
    PaintFlatFrame(p, rect(), Color() != QColor(Qt::white));
    DrawFrameEdges(p, rect().adjusted(0, 0, -1, -1), m_frameStyle, m_lineColor);
}

void TKZCustomComboBox::keyPressEvent(QKeyEvent* e) {
    // Enter with the list closed is consumed and moves the focus on. With the list open, it falls
    // through to QComboBox.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !view()->isVisible()) {
        focusNextChild();
        return;
    }
    // Only the keypad plus toggles the popup. A main-keyboard plus falls through here, and
    // TKZComboBox drops it.
    if (e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier)) {
        view()->isVisible() ? hidePopup() : showPopup();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TKZCustomComboBox::focusInEvent(QFocusEvent* e) {
    // Saving only a non-focus colour stops a second focus-in from saving the yellow, which
    // focus-out would then restore.
    if (Color() != infoBk())
        m_savedColor = Color();
    showBase(infoBk());
    QComboBox::focusInEvent(e);
}

void TKZCustomComboBox::focusOutEvent(QFocusEvent* e) {
    showBase(m_savedColor);
    QComboBox::focusOutEvent(e);
}

TKZComboBox::TKZComboBox(QWidget* parent) : TKZCustomComboBox(parent) {
    // The delegate is parented to the box, so it lives and dies with it.
    setItemDelegate(new ComboItemDelegate(this));
}

void TKZComboBox::setImageList(const QList<QIcon>& images) {
    m_images = images;
    update();
}

// Items past the stored list read the "0" default, so an unset item uses the first picture.
int TKZComboBox::itemImage(int item) const {
    return m_imageIndexes.value(item, QStringLiteral("0")).toInt();
}

void TKZComboBox::setItemImage(int item, int image) {
    if (item < 0)
        return;
    // Pads with "0" up to the item. For example, setItemImage(3, 5) on an empty list stores 0, 0,
    // 0, 5.
    while (m_imageIndexes.size() <= item)
        m_imageIndexes << QStringLiteral("0");
    m_imageIndexes[item] = QString::number(image);
}

void TKZComboBox::keyPressEvent(QKeyEvent* e) {
    // Drops a main-keyboard plus before the base handler. The keypad plus still reaches the popup
    // toggle there.
    if (e->text() == u"+" && !(e->modifiers() & Qt::KeypadModifier))
        return;
    TKZCustomComboBox::keyPressEvent(e);
}
