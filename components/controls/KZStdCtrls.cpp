/*
 * Implements custom widgets on top of the Qt standard controls: a flat button with an optional
 * glyph and drop-down part, a panel that tiles a picture taken from itself or an enclosing panel
 * and can be resized by dragging one edge, key-driven check box and group box, a list box with
 * per-row check states, disabled flags and image indexes, a label with raised, recessed or
 * shadowed text, a push button and a menu. The button, panel, check box, label and push button
 * pass their captions through a KZCaptionHook. The hook converts text with GBToBig5 only when
 * LanguageMode() has changed to 2 since the hook last looked. The list box paints its rows through
 * a private delegate, which reads the box's settings back through its public getters.
 */
#include "components/controls/KZStdCtrls.h"

#include "platform/text/KZUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace {

// Draws a one-pixel bevel on the edges of r: light top and left with dark bottom and right when
// raised, and the reverse when sunken. The colours come from the application palette, not the
// widget's own.
void drawFrame3D(QPainter& p, const QRect& r, bool raised) {
    const QPalette pal = QApplication::palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor tl = raised ? light : dark;
    const QColor br = raised ? dark : light;
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The glyph as a one-colour mask (its top-left pixel's colour counts as transparent), drawn in
// the given colour: the embossed look of a disabled button.
QPixmap glyphMask(const QPixmap& glyph, const QColor& color) {
    // Converting to ARGB32 makes pixel() carry alpha, so fully transparent pixels are skipped as
    // well as those matching the corner colour.
    QImage img = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = img.pixel(0, 0);
    QImage out(img.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != transparent && qAlpha(img.pixel(x, y)) > 0)
                out.setPixel(x, y, color.rgba());
    return QPixmap::fromImage(out);
}

}  // namespace

// The caption is converted only on the first call after LanguageMode() differs from the last mode
// seen, and only when that new mode is 2. Every other call returns the caption unchanged, so text
// that was already converted and is synced again is not converted a second time.
QString KZCaptionHook::sync(const QString& caption) {
    const int mode = LanguageMode();
    if (mode == m_seenMode)
        return caption;
    m_seenMode = mode;
    return mode == 2 ? GBToBig5(caption) : caption;
}

// ---- TKZCustomButton ----

TKZCustomButton::TKZCustomButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // With WA_Hover, Qt sends the hover changes that enterEvent and leaveEvent turn into the m_hot
    // highlight.
    setAttribute(Qt::WA_Hover);
    resize(32, 22);
}

void TKZCustomButton::setCaption(const QString& caption) {
    m_caption = m_hook.sync(caption);
    update();
    // sizeHint depends on the caption width, so the layout must be told the hint changed.
    updateGeometry();
}

void TKZCustomButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    update();
}

void TKZCustomButton::setButtonStyle(ButtonStyle style) {
    m_style = style;
    update();
}

void TKZCustomButton::setLayout(GlyphLayout layout) {
    m_layout = layout;
    update();
}

// Worked example with no drop-down part and a font of height 13: a 40 px caption gives w = 56 and
// h = 21, raised to the 22 minimum. A 16x16 glyph at the left adds 26 to the width (82) and makes
// h = 24. The same glyph on top keeps w = 56 and makes h = 41.
QSize TKZCustomButton::sizeHint() const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(m_caption) + 16 + dropDownWidth();
    int h = fm.height() + 8;
    if (!m_glyph.isNull()) {
        if (m_layout == GlyphTop || m_layout == GlyphBottom) {
            w = std::max(w, m_glyph.width() + 10 + dropDownWidth());
            h += m_glyph.height() + 4;
        } else {
            w += m_glyph.width() + 10;
            h = std::max(h, m_glyph.height() + 8);
        }
    }
    return {std::max(w, 32), std::max(h, 22)};
}

// The drop-down part is the rightmost dropDownWidth() pixels, and the main part is everything to
// its left; both span the full height.
QRect TKZCustomButton::mainRect() const {
    return QRect(0, 0, width() - dropDownWidth(), height());
}

QRect TKZCustomButton::dropRect() const {
    return QRect(width() - dropDownWidth(), 0, dropDownWidth(), height());
}

void TKZCustomButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    m_down = true;
    // In sbsButtonMenu style, and for any press on the drop-down part, m_mainPressed stays false,
    // so the release opens the popup instead of emitting clicked.
    m_mainPressed = m_style != sbsButtonMenu && mainRect().contains(e->position().toPoint());
    update();
}

void TKZCustomButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // A release that had no matching press does nothing beyond a repaint.
    const bool wasDown = m_down;
    m_down = false;
    update();
    if (!wasDown)
        return;
    // The popup opens only while the cursor is still over the button (m_hot). exec blocks until
    // the menu closes.
    if (m_hot && !m_mainPressed) {
        Q_EMIT popupRequested();
        if (m_popup)
            m_popup->exec(mapToGlobal(rect().bottomLeft()));
        // After the menu closes, the hover flag is recomputed from the real cursor position,
        // because the cursor may have moved away while the menu was open.
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            m_hot = false;
        update();
        return;
    }
    // clicked needs the press to have started on the main part and the release to land inside the
    // widget while it is still visible and enabled.
    if (m_mainPressed && isVisible() && isEnabled() && rect().contains(e->position().toPoint())) {
        m_mainPressed = false;
        Q_EMIT clicked();
    }
    m_mainPressed = false;
}

void TKZCustomButton::enterEvent(QEnterEvent*) {
    if (isEnabled()) {
        m_hot = true;
        update();
    }
}

void TKZCustomButton::leaveEvent(QEvent*) {
    m_hot = false;
    update();
}

void TKZCustomButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) {
        // A disabled button loses its hover highlight. A font change only needs a repaint here.
        if (!isEnabled())
            m_hot = false;
        update();
    }
    QWidget::changeEvent(e);
}

// Frame states: hovered and not pressed raises both parts. Hovered and pressed sinks the pressed
// part and raises the other. Pressed with the cursor outside raises only the main part. A disabled
// button gets no frame.
void TKZCustomButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect main = mainRect().adjusted(0, 0, -1, -1);
    const QRect drop = dropRect().adjusted(0, 0, -1, -1);
    const bool hasDrop = dropDownWidth() > 0;
    if (isEnabled()) {
        if (m_hot && !m_down) {
            drawFrame3D(p, main, true);
            if (hasDrop)
                drawFrame3D(p, drop, true);
        } else if (m_hot && m_down) {
            drawFrame3D(p, main, !m_mainPressed);
            if (hasDrop)
                drawFrame3D(p, drop, m_mainPressed);
        } else if (m_down) {
            drawFrame3D(p, main, true);
        }
    }
    const QPalette pal = palette();
    if (hasDrop) {
        // A small down arrow in the middle of the drop-down part.
        const QPoint c = dropRect().center();
        // The arrow is 5 px wide at its top and 3 rows tall, centred on the drop-down part.
        const QPolygon arrow(
            {QPoint(c.x() - 2, c.y() - 1), QPoint(c.x() + 2, c.y() - 1), QPoint(c.x(), c.y() + 1)});
        p.setPen(Qt::NoPen);
        // A disabled arrow is drawn in light colour one pixel down-right, then in dark on top of
        // it, giving an embossed look.
        if (!isEnabled()) {
            p.setBrush(pal.color(QPalette::Light));
            p.drawPolygon(arrow.translated(1, 1));
        }
        p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
        p.drawPolygon(arrow);
    }

    const QFontMetrics fm(font());
    const int mw = mainRect().width();
    const int gw = m_glyph.width();
    const int gh = m_glyph.height();
    // The glyph is centred in the main part by default, using integer halves: a main width of 32
    // with a 16 px glyph puts it at x = 8.
    QPoint glyphAt(mw / 2 - gw / 2, height() / 2 - gh / 2);
    QRect textRect = mainRect();
    int textFlags = Qt::AlignCenter | Qt::TextSingleLine;
    // The layout choice applies only when both a glyph and a caption exist; otherwise whichever
    // one is present stays centred.
    if (!m_glyph.isNull() && !m_caption.isEmpty()) {
        switch (m_layout) {
            case GlyphTop:
                glyphAt.setY(4);
                textRect = QRect(0, height() - fm.height() - 2, mw, fm.height());
                break;
            case GlyphBottom:
                glyphAt.setY(height() - gh - 4);
                textRect = QRect(0, 2, mw, fm.height());
                break;
            case GlyphLeft:
                glyphAt.setX(5);
                textRect = QRect(gw + 10, 0, mw - gw - 10, height());
                textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                break;
            case GlyphRight:
                textRect = QRect(5, 0, mw - 5, height());
                textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                // The glyph goes 10 px past the caption's measured end: a caption 40 px wide
                // starting at x = 5 puts the glyph at x = 55.
                glyphAt.setX(5 + fm.horizontalAdvance(m_caption) + 10);
                break;
        }
    }
    if (!m_glyph.isNull()) {
        if (isEnabled()) {
            p.drawPixmap(glyphAt, m_glyph);
        } else {
            p.drawPixmap(glyphAt + QPoint(1, 1), glyphMask(m_glyph, pal.color(QPalette::Light)));
            p.drawPixmap(glyphAt, glyphMask(m_glyph, pal.color(QPalette::Dark)));
        }
    }
    if (!m_caption.isEmpty()) {
        if (isEnabled()) {
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(textRect, textFlags, m_caption);
        } else {
            // Disabled text is drawn as a light copy in place with a dark copy shifted up-left by
            // 2 px, or 1 px when a glyph is also drawn.
            const int shift = m_glyph.isNull() ? 2 : 1;
            p.setPen(pal.color(QPalette::Light));
            p.drawText(textRect, textFlags, m_caption);
            p.setPen(pal.color(QPalette::Dark));
            p.drawText(textRect.translated(-shift, -shift), textFlags, m_caption);
        }
    }
}

// ---- TKZPanel ----

TKZPanel::TKZPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(false);
}

void TKZPanel::setPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
    // Descendant panels without a picture of their own take this one through effectivePicture, so
    // they must be repainted too.
    for (TKZPanel* child : findChildren<TKZPanel*>())
        child->update();
}

void TKZPanel::setSplitter(bool on) {
    m_splitter = on;
    // Mouse tracking delivers moves with no button held, which mouseMoveEvent needs to switch the
    // resize cursor over the grip.
    setMouseTracking(on);
    if (parentWidget())
        parentWidget()->updateGeometry();
    update();
}

void TKZPanel::setCaption(const QString& caption) {
    m_caption = m_hook.sync(caption);
    update();
}

// Walks from this widget up through its parents to the first TKZPanel, itself included, that has a
// picture. It sums this widget's position within that panel's client area on the way. Example: a
// panel at (10,20) inside a frame with frameWidth 2 gets offset (8,18). The walk stops at a window
// or at the top, returning a null pixmap and leaving *offset untouched.
QPixmap TKZPanel::effectivePicture(QPoint* offset) const {
    QPoint off(0, 0);
    const QWidget* w = this;
    while (w) {
        const auto* panel = qobject_cast<const TKZPanel*>(w);
        if (panel && !panel->m_picture.isNull()) {
            if (offset)
                *offset = off;
            return panel->m_picture;
        }
        // Line up with the enclosing panel's tiles: add this widget's place in it, less the
        // frame the enclosing panel draws around its client area.
        const QWidget* parent = w->parentWidget();
        if (!parent || w->isWindow())
            break;
        off += w->pos();
        if (const auto* pf = qobject_cast<const QFrame*>(parent))
            off -= QPoint(pf->frameWidth(), pf->frameWidth());
        w = parent;
    }
    return {};
}

bool TKZPanel::onSplitterEdge(const QPoint& p) const {
    if (!m_splitter)
        return false;
    // The grip band is lineWidth + 2 pixels, or 3 without a line, on the edge facing away from the
    // aligned side: a Top-aligned panel drags at its bottom edge.
    const int grip = lineWidth() == 0 ? 3 : lineWidth() + 2;
    switch (m_align) {
        case KZAlign::Top:
            return p.y() >= height() - grip;
        case KZAlign::Bottom:
            return p.y() < grip;
        case KZAlign::Left:
            return p.x() >= width() - grip;
        case KZAlign::Right:
            return p.x() < grip;
        case KZAlign::None:
            return false;
    }
    return false;
}

void TKZPanel::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    QPoint off;
    const QPixmap pic = effectivePicture(&off);
    if (pic.isNull()) {
        p.fillRect(rect(), palette().color(backgroundRole()));
    } else {
        // Starting the tiles at the offset modulo the picture size continues the ancestor's
        // pattern: an offset of (8,18) with a 16x16 picture starts at (8,2).
        p.drawTiledPixmap(rect(), pic, QPoint(off.x() % pic.width(), off.y() % pic.height()));
    }
    if (!m_caption.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
    }
    // The painter must end before QFrame::paintEvent opens its own painter on the same widget,
    // because a device takes one active painter at a time.
    p.end();
    QFrame::paintEvent(e);
    // The splitter edge line is drawn only when the widget has no frame shape, after the frame
    // painting.
    if (m_splitter && frameShape() == QFrame::NoFrame) {
        // Without a border the splitter edge still shows as one line.
        QPainter lp(this);
        lp.setPen(palette().color(QPalette::Dark));
        const QRect r = rect().adjusted(0, 0, -1, -1);
        switch (m_align) {
            case KZAlign::Top:
                lp.drawLine(r.bottomLeft(), r.bottomRight());
                break;
            case KZAlign::Bottom:
                lp.drawLine(r.topLeft(), r.topRight());
                break;
            case KZAlign::Left:
                lp.drawLine(r.topRight(), r.bottomRight());
                break;
            case KZAlign::Right:
                lp.drawLine(r.topLeft(), r.bottomLeft());
                break;
            case KZAlign::None:
                break;
        }
    }
}

void TKZPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onSplitterEdge(e->position().toPoint())) {
        m_dragging = true;
        // Global coordinates and the starting size are recorded because the panel resizes while it
        // is dragged. Each move then computes an absolute size from the start instead of adding up
        // deltas.
        m_dragStart = e->globalPosition().toPoint();
        m_sizeAtStart = size();
        return;
    }
    QFrame::mousePressEvent(e);
}

void TKZPanel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!m_dragging) {
        if (m_splitter) {
            const bool vertical = m_align == KZAlign::Top || m_align == KZAlign::Bottom;
            setCursor(onSplitterEdge(pos) ? (vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor)
                                          : Qt::ArrowCursor);
        }
        QFrame::mouseMoveEvent(e);
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - m_dragStart;
    switch (m_align) {
        case KZAlign::Top:
            // Top and Left panels grow with a drag down or right. Bottom and Right panels grow
            // with a drag up or left, since their near edge is the one dragged. Example: a 100 px
            // Bottom panel dragged up 30 px becomes 130. The size never goes below 1, and the
            // fixed size keeps a layout from overriding it.
            setFixedHeight(std::max(1, m_sizeAtStart.height() + d.y()));
            break;
        case KZAlign::Bottom:
            setFixedHeight(std::max(1, m_sizeAtStart.height() - d.y()));
            break;
        case KZAlign::Left:
            setFixedWidth(std::max(1, m_sizeAtStart.width() + d.x()));
            break;
        case KZAlign::Right:
            setFixedWidth(std::max(1, m_sizeAtStart.width() - d.x()));
            break;
        case KZAlign::None:
            break;
    }
    if (parentWidget())
        parentWidget()->updateGeometry();
}

void TKZPanel::mouseReleaseEvent(QMouseEvent* e) {
    // The release that ends a splitter drag is consumed and not passed to QFrame.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

// ---- TKZCheckBox ----

TKZCheckBox::TKZCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

// Down, Return and Enter move focus forward and Up moves it back, in place of the check box's own
// handling of these keys.
void TKZCheckBox::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        default:
            break;
    }
    const bool keypadPlus = e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier);
    // Keypad plus or the Control key toggles an enabled box. Other keys, space included, go to
    // QCheckBox.
    if ((keypadPlus || e->key() == Qt::Key_Control) && isEnabled()) {
        toggle();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

void TKZCheckBox::showEvent(QShowEvent* e) {
    // The caption is re-synced each time the box is shown, so a language mode change takes effect
    // on the next show.
    setText(m_hook.sync(text()));
    QCheckBox::showEvent(e);
}

// ---- TKZListBox ----

namespace {
// Per-row item data roles. StateRole holds the check state: 0 off, 1 on, anything else drawn as
// partly checked. DisabledRole holds true when the row is disabled.
constexpr int StateRole = Qt::UserRole + 100;
constexpr int DisabledRole = Qt::UserRole + 101;

class KZListBoxDelegate : public QStyledItemDelegate {
public:
    explicit KZListBoxDelegate(TKZListBox* box) : QStyledItemDelegate(box), m_box(box) {}

    // Paints a row in order: selection fill, then a check column CheckWidth wide on the left (or
    // right in right-to-left), then an image column iconSize() wide. The text goes in what is
    // left, inset 2 px on each side.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        QRect r = option.rect;
        const bool enabled = m_box->isEnabled() && m_box->itemEnabled(row);
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, option.palette.highlight());
        const bool rtl = option.direction == Qt::RightToLeft;
        if (m_box->listBoxStyle() & TKZListBox::lbsCheckBox) {
            QRect cell = rtl ? QRect(r.right() - TKZListBox::CheckWidth + 1, r.top(),
                                     TKZListBox::CheckWidth, r.height())
                             : QRect(r.left(), r.top(), TKZListBox::CheckWidth, r.height());
            QStyleOptionButton cb;
            cb.rect = QRect(0, 0, 13, 13);
            cb.rect.moveCenter(cell.center());
            const int st = m_box->state(row);
            cb.state = (st == 0   ? QStyle::State_Off
                        : st == 1 ? QStyle::State_On
                                  : QStyle::State_NoChange);
            if (enabled)
                cb.state |= QStyle::State_Enabled;
            m_box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &cb, p, m_box);
            // Flat boxes add a dark square outline over the drawn indicator.
            if (m_box->flat()) {
                p->setPen(option.palette.color(QPalette::Dark));
                p->drawRect(cb.rect.adjusted(0, 0, -1, -1));
            }
            if (rtl)
                r.setRight(cell.left() - 1);
            else
                r.setLeft(cell.right() + 1);
        }
        const QList<QIcon> images = m_box->imageList();
        // The image column is reserved whenever lbsBitmap is set and images exist, even for rows
        // whose index is out of range, so the text of all rows lines up.
        if ((m_box->listBoxStyle() & TKZListBox::lbsBitmap) && !images.isEmpty()) {
            const int idx = m_box->itemImage(row);
            const QSize sz = m_box->iconSize();
            if (idx >= 0 && idx < images.size()) {
                QRect ir(QPoint(0, 0), sz);
                ir.moveTop(r.top() + (r.height() - sz.height()) / 2);
                ir.moveLeft(rtl ? r.right() - sz.width() + 1 : r.left());
                images[idx].paint(p, ir);
            }
            if (rtl)
                r.setRight(r.right() - sz.width());
            else
                r.setLeft(r.left() + sz.width());
        }
        p->setPen(!enabled ? option.palette.color(QPalette::Disabled, QPalette::Text)
                  : (option.state & QStyle::State_Selected)
                      ? option.palette.color(QPalette::HighlightedText)
                      : option.palette.color(QPalette::Text));
        p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | (rtl ? Qt::AlignRight : 0),
                    index.data().toString());
    }

private:
    TKZListBox* m_box;
};
}  // namespace

TKZListBox::TKZListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new KZListBoxDelegate(this));
    // All rows are taken to be the same height as the first, which the delegate's fixed columns
    // rely on.
    setUniformItemSizes(true);
}

void TKZListBox::setListBoxStyle(int flags) {
    m_styleFlags = flags;
    viewport()->update();
}

void TKZListBox::setFlat(bool on) {
    m_flat = on;
    viewport()->update();
}

void TKZListBox::setImageList(const QList<QIcon>& images) {
    m_images = images;
    viewport()->update();
}

int TKZListBox::state(int row) const {
    // An invalid row reads as 0, unchecked.
    if (!validItem(row))
        return 0;
    return item(row)->data(StateRole).toInt();
}

void TKZListBox::setState(int row, int st) {
    // Unchanged states return early; otherwise only that row's rectangle is repainted.
    if (!validItem(row) || state(row) == st)
        return;
    item(row)->setData(StateRole, st);
    viewport()->update(visualItemRect(item(row)));
}

bool TKZListBox::itemEnabled(int row) const {
    return validItem(row) && !item(row)->data(DisabledRole).toBool();
}

void TKZListBox::setItemEnabled(int row, bool on) {
    if (!validItem(row))
        return;
    item(row)->setData(DisabledRole, !on);
    viewport()->update(visualItemRect(item(row)));
}

void TKZListBox::setItemImage(int row, int image) {
    if (row < 0)
        return;
    // Image indexes are kept as decimal strings in a separate list by row number, not in the
    // items. It is padded with "0" up to the row, so unset rows use image 0.
    while (m_imageIndexes.size() <= row)
        m_imageIndexes.append(QStringLiteral("0"));
    m_imageIndexes[row] = QString::number(image);
    viewport()->update();
}

// Not const because reading pads the list; a negative row gives 0.
int TKZListBox::itemImage(int row) {
    if (row < 0)
        return 0;
    while (m_imageIndexes.size() <= row)
        m_imageIndexes.append(QStringLiteral("0"));
    return m_imageIndexes[row].toInt();
}

void TKZListBox::toggle(int row) {
    if (!validItem(row) || !isEnabled() || !itemEnabled(row))
        return;
    // With m_allowGrayed the cycle is off, grayed, on, off; without it, off and on alternate.
    // clickCheck is emitted on every toggle that passes the guard.
    switch (state(row)) {
        case 0:
            setState(row, m_allowGrayed ? 2 : 1);
            break;
        case 1:
            setState(row, 0);
            break;
        default:
            setState(row, 1);
            break;
    }
    Q_EMIT clickCheck();
}

int TKZListBox::checkColumnX(const QRect& r) const {
    // Matches the delegate's check column: the left CheckWidth pixels, or the right ones in
    // right-to-left.
    return layoutDirection() == Qt::RightToLeft ? r.right() - CheckWidth + 1 : r.left();
}

void TKZListBox::mousePressEvent(QMouseEvent* e) {
    // The base handler runs first so selection and the current row update, then a press inside the
    // check column toggles that row.
    QListWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !(m_styleFlags & lbsCheckBox))
        return;
    const QPoint pos = e->position().toPoint();
    QListWidgetItem* it = itemAt(pos);
    if (!it)
        return;
    const QRect r = visualItemRect(it);
    const int x0 = checkColumnX(r);
    if (pos.x() >= x0 && pos.x() < x0 + CheckWidth)
        toggle(row(it));
}

void TKZListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (m_styleFlags & lbsCheckBox)
        toggle(currentRow());
}

void TKZListBox::keyPressEvent(QKeyEvent* e) {
    const bool keypadPlus = e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier);
    // With check boxes on, Space, keypad plus or Control toggles the current row instead of
    // reaching the list.
    if ((m_styleFlags & lbsCheckBox) &&
        (e->key() == Qt::Key_Space || keypadPlus || e->key() == Qt::Key_Control)) {
        toggle(currentRow());
        return;
    }
    // Return and Enter are still handled by the list, and focus then moves to the next control.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QListWidget::keyPressEvent(e);
        focusNextChild();
        return;
    }
    QListWidget::keyPressEvent(e);
}

// ---- TKZLabel ----

TKZLabel::TKZLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_shadowColor(QApplication::palette().color(QPalette::Dark)) {}

void TKZLabel::setTextStyle(TextStyle s) {
    // These setters repaint only when the value actually changes.
    if (s == m_textStyle)
        return;
    m_textStyle = s;
    update();
}

void TKZLabel::setShadowColor(const QColor& c) {
    if (c == m_shadowColor)
        return;
    m_shadowColor = c;
    update();
}

void TKZLabel::setShadowDepth(int d) {
    if (d == m_shadowDepth)
        return;
    m_shadowDepth = d;
    update();
}

void TKZLabel::setFrameStyle(TFrameStyle f) {
    m_frame = f;
    update();
}

// Paints the text itself on a single line: horizontal alignment comes from the label, and the text
// is always vertically centred. Raised draws dark at +depth and light at -depth before the
// foreground; recessed swaps the colours; shadow draws one copy at +depth in the shadow colour.
// With depth 1, the copies sit one pixel diagonally each way. tsFrame draws no extra text copy.
void TKZLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (autoFillBackground())
        p.fillRect(rect(), palette().color(backgroundRole()));
    const QString t = text();
    const int flags = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                      Qt::TextSingleLine | Qt::TextExpandTabs;
    const QRect r = contentsRect();
    const QPalette pal = palette();
    const QPoint d(m_shadowDepth, m_shadowDepth);
    auto drawAt = [&](const QPoint& off, const QColor& c) {
        p.setPen(c);
        p.drawText(r.translated(off), flags, t);
    };
    switch (m_textStyle) {
        case tsRaised:
            drawAt(d, pal.color(QPalette::Dark));
            drawAt(-d, pal.color(QPalette::Light));
            break;
        case tsRecessed:
            drawAt(d, pal.color(QPalette::Light));
            drawAt(-d, pal.color(QPalette::Dark));
            break;
        case tsShadow:
            drawAt(d, m_shadowColor);
            break;
        case tsNone:
        case tsFrame:
            break;
    }
    const QColor fg = isEnabled() ? pal.color(QPalette::WindowText)
                                  : pal.color(QPalette::Disabled, QPalette::WindowText);
    drawAt(QPoint(0, 0), fg);
    // The frame edges use the text colour and the inclusive rectangle one pixel smaller on the
    // right and bottom.
    DrawFrameEdges(p, rect().adjusted(0, 0, -1, -1), m_frame, fg);
}

void TKZLabel::enterEvent(QEnterEvent* e) {
    // Link labels become raised, bold and underlined while hovered, and plain again on leave.
    if (m_link) {
        setTextStyle(tsRaised);
        QFont f = font();
        f.setBold(true);
        f.setUnderline(true);
        setFont(f);
    }
    QLabel::enterEvent(e);
}

void TKZLabel::leaveEvent(QEvent* e) {
    if (m_link) {
        setTextStyle(tsNone);
        QFont f = font();
        f.setBold(false);
        f.setUnderline(false);
        setFont(f);
    }
    QLabel::leaveEvent(e);
}

void TKZLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // clicked fires only when the left button is released inside the label; a link then shows
    // recessed until the cursor leaves.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        Q_EMIT clicked();
        if (m_link)
            setTextStyle(tsRecessed);
    }
}

void TKZLabel::showEvent(QShowEvent* e) {
    setText(m_hook.sync(text()));
    QLabel::showEvent(e);
}

// ---- TKZBitBtn, TKZGroupBox, TKZPopupMenu ----

TKZBitBtn::TKZBitBtn(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Without autoDefault the button does not become a dialog's default button when it takes
    // focus.
    setAutoDefault(false);
}

void TKZBitBtn::showEvent(QShowEvent* e) {
    setText(m_hook.sync(text()));
    QPushButton::showEvent(e);
}

TKZGroupBox::TKZGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void TKZGroupBox::keyPressEvent(QKeyEvent* e) {
    // Return, Enter and Right move focus forward and Left moves it back; all other keys go to
    // QGroupBox.
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Right:
            focusNextChild();
            return;
        case Qt::Key_Left:
            focusPreviousChild();
            return;
        default:
            QGroupBox::keyPressEvent(e);
    }
}

TKZPopupMenu::TKZPopupMenu(QWidget* parent) : QMenu(parent) {
    // Turns menu animation on for the whole application each time a menu is built.
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
}
