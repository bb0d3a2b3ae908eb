/*
 * Framed edit fields: TKZCustomEdit filters typed characters, turns Enter and the arrows into
 * focus moves, swaps to the tooltip colour while focused and drives the shared candidate pad;
 * TKZCustomLinkEdit paints a glyph button inside its right edge and routes the button's click, the
 * keypad plus key and the button tooltip to ButtonClick; TKZEdit decides by data type what that
 * click opens. The number, date and candidate pads are single shared pop-ups, made on first need
 * and reparented to whichever field opens them. While a number or date pad is open its value is
 * written live into the field, the earlier text is kept in m_padText, and closing without
 * accepting puts it back.
 */
#include "components/controls/KZEdits.h"

#include "components/controls/KzIMEPad.h"

#include "components/controls/KZDraw.h"
#include "components/controls/KZGlyphs.h"
#include "components/controls/KZIME.h"
#include "components/controls/KZNumPad.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// Empty until SetSelectByInputTypeHook is called; findValue checks it before calling.
SelectByInputTypeHook g_selectHook;

// The shared pads: made on first need, rebound to the field that opens them.
QPointer<TKZNumPad> g_numPad;
// QPointer turns null when a pad is deleted, for example along with the field it was last parented
// to, so the null checks below see a destroyed pad as absent.
QPointer<TKZDatePad> g_datePad;
QPointer<TKzIMEPad> g_imePad;

// Moves a widget to a new parent, keeping its window flags (the pads are pop-up windows).
void reparent(QWidget* w, QWidget* parent) {
    // The one-argument setParent drops the window type and would turn the pop-up into a child
    // widget; reparenting also hides the widget, so an unchanged parent is left alone and an open
    // pad stays showing.
    if (w->parentWidget() != parent)
        w->setParent(parent, w->windowFlags());
}
}  // namespace

void SetSelectByInputTypeHook(SelectByInputTypeHook hook) {
    g_selectHook = std::move(hook);
}

// ---- TKZEditButton

TKZEditButton::TKZEditButton(TKZCustomLinkEdit* edit) : m_edit(edit) {}

void TKZEditButton::Changed() {
    if (m_edit)
        m_edit->buttonChanged();
}

void TKZEditButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    Changed();
}

// m_wanted keeps the request; the button is shown only if the edit is also enabled, and Changed
// fires only when the shown state flips.
void TKZEditButton::setVisible(bool visible) {
    m_wanted = visible;
    const bool shown = visible && (!m_edit || m_edit->isEnabled());
    if (shown == m_visible)
        return;
    m_visible = shown;
    Changed();
}

// Called on enable changes: re-enabling brings back the last requested visibility.
void TKZEditButton::followEnabled(bool enabled) {
    const bool shown = enabled && m_wanted;
    if (shown == m_visible)
        return;
    m_visible = shown;
    Changed();
}

void TKZEditButton::setDown(bool down) {
    if (down == m_down)
        return;
    m_down = down;
    if (m_edit)
        m_edit->update();
}

bool TKZEditButton::isHotKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier);
}

// The button spans the inner height at the right edge, its glyph's width plus 3: a 100-wide edit
// with frame width 2 and a 12-wide glyph gives inner right 97 and left 98 - 12 - 3 = 83, 15 pixels
// wide.
QRect TKZEditButton::BoundsRect() const {
    if (!m_visible || m_glyph.isNull() || !m_edit)
        return {};
    QRect r = m_edit->rect();
    if (m_edit->BorderStyle() == TBorderStyle::bsSingle && m_edit->hasFrame()) {
        const int fw = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        r.adjust(fw, fw, -fw, -fw);
    }
    r.setLeft(r.right() + 1 - m_glyph.width() - 3);
    return r;
}

void TKZEditButton::Paint(QPainter& p) const {
    const QRect r = BoundsRect();
    if (r.isEmpty())
        return;
    DrawButtonFace(p, r, m_down);
    const int x = r.left() + r.width() / 2 - m_glyph.width() / 2;
    const int y = r.top() + r.height() / 2 - m_glyph.height() / 2;
    p.drawPixmap(x, y, m_glyph);
}

// Changed runs at the end because setVisible fires only on a flip of the shown state, while the
// glyph may have changed anyway.
void TKZEditButton::Assign(const TKZEditButton& other) {
    m_glyph = other.m_glyph;
    Cursor = other.Cursor;
    Hint = other.Hint;
    ShowHint = other.ShowHint;
    setVisible(other.m_wanted);
    Changed();
}

// ---- TKZCustomEdit

TKZCustomEdit::TKZCustomEdit(QWidget* parent) : QLineEdit(parent) {
    setFont(QFont(QStringLiteral("Times New Roman"), 9));
    // The background before any focus, restored when the field is left.
    m_savedColor = palette().color(QPalette::Base);
}

TKZCustomEdit::~TKZCustomEdit() = default;

TKzIMEPad* TKZCustomEdit::SharedImePad() {
    return g_imePad.data();
}

void TKZCustomEdit::setFrameStyle(TFrameStyle s) {
    m_frameStyle = s;
    update();
}

void TKZCustomEdit::setLineColor(const QColor& c) {
    m_lineColor = c;
    update();
}

void TKZCustomEdit::setBorderStyle(TBorderStyle s) {
    m_borderStyle = s;
    setFrame(s == TBorderStyle::bsSingle);
    UpdateEditRect();
    update();
}

QColor TKZCustomEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TKZCustomEdit::showBase(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

// The tooltip colour is shown but never saved, since focus-in uses it and focus-out must not
// restore it as the normal colour.
void TKZCustomEdit::setColor(const QColor& c) {
    showBase(c);
    if (c != InfoBkColor())
        m_savedColor = c;
}

QRect TKZCustomEdit::clientRect() const {
    QRect r = rect();
    if (m_borderStyle == TBorderStyle::bsSingle && hasFrame()) {
        const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        r.adjust(fw, fw, -fw, -fw);
    }
    return r;
}

QRect TKZCustomEdit::GetEditRect() const {
    return clientRect();
}

// The margins are the gap between the client and edit rectangles; here they are zero, and
// subclasses shrink GetEditRect, e.g. a 15-wide button gives a right margin of 14.
void TKZCustomEdit::UpdateEditRect() {
    const QRect client = clientRect();
    const QRect edit = GetEditRect();
    setTextMargins(edit.left() - client.left(), edit.top() - client.top(),
                   client.right() - edit.right(), client.bottom() - edit.bottom());
}

// Carriage return and escape are always refused; an empty ValidChars lets every other character
// through.
bool TKZCustomEdit::IsValidChar(QChar key) const {
    if (key == u'\r' || key == QChar(27))
        return false;
    return ValidChars.isEmpty() || ValidChars.contains(key);
}

void TKZCustomEdit::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Return, Enter and Down all move on like Tab; only Return and Enter, with the pad on
            // and a handler set, let OnImeCode replace the text first, and an empty code keeps it.
            if (e->key() != Qt::Key_Down && ImePadVisible && OnImeCode) {
                QString code;
                OnImeCode(this, text(), code);
                if (!code.isEmpty())
                    setText(code);
            }
            focusNextPrevChild(true);
            e->accept();
            return;
        case Qt::Key_Up:
            focusNextPrevChild(false);
            e->accept();
            return;
        case Qt::Key_Escape:
            QLineEdit::keyPressEvent(e);  // not typed; the window may close on it
            return;
        default:
            break;
    }
    const QString t = e->text();
    // Control characters are editing commands (backspace, copy, paste), never typed text.
    if (t.size() == 1 && t.at(0).isPrint() && !acceptChar(t.at(0))) {
        // Accepted so the refused character is consumed here instead of reaching the parent.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// Only committed text is filtered; the preedit text, attributes and replacement span pass through,
// so the kept characters replace the same range.
void TKZCustomEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (ValidChars.isEmpty() || e->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QString kept;
    for (QChar c : e->commitString())
        if (acceptChar(c))
            kept += c;
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void TKZCustomEdit::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    if (e->key() == 0 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
        e->isAutoRepeat() || !ImePadVisible || text().isEmpty())
        return;
    // The handler may set or replace the pad through its reference argument; whatever it leaves
    // becomes the shared pad, and one is made here if there is still none.
    TKzIMEPad* pad = SharedImePad();
    if (OnImeTextChange) {
        OnImeTextChange(this, text(), pad);
        if (pad != SharedImePad())
            g_imePad = pad;  // the handler made or replaced the pad
    }
    if (!g_imePad)
        g_imePad = new TKzIMEPad(this);
    reparent(g_imePad, this);
    g_imePad->EditControl = this;
    // Shown at the field's left edge with y at the field's height, owned by this field from now
    // on.
    g_imePad->Popup(0, height());
}

void TKZCustomEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    UpdateEditRect();
    // A second focus-in without a focus-out finds the tooltip colour already shown and keeps the
    // saved colour.
    if (Color() != InfoBkColor())
        m_savedColor = Color();
    showBase(InfoBkColor());
    selectAll();
    update();
}

void TKZCustomEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    showBase(m_savedColor);
    if (!g_imePad)
        return;
    // The candidate pad itself taking the focus keeps it.
    QWidget* pad = g_imePad;
    QWidget* now = QApplication::focusWidget();
    if (QApplication::activePopupWidget() == pad || (now && (now == pad || pad->isAncestorOf(now))))
        return;
    // deleteLater defers the deletion to the event loop, and the pointer is cleared at once so the
    // next key release makes a new pad.
    pad->hide();
    pad->deleteLater();
    g_imePad = nullptr;
}

// With the platform frame nothing is drawn; otherwise the chosen edges are drawn over the line
// edit in the line colour.
void TKZCustomEdit::PaintFrame(QPainter& p) const {
    if (m_borderStyle == TBorderStyle::bsSingle)
        return;
    DrawFrameEdges(p, rect(), m_frameStyle, m_lineColor);
}

void TKZCustomEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    QPainter p(this);
    PaintFrame(p);
}

void TKZCustomEdit::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    UpdateEditRect();
}

// ---- TKZCustomLinkEdit

TKZCustomLinkEdit::TKZCustomLinkEdit(QWidget* parent)
    : TKZCustomEdit(parent), m_button(new TKZEditButton(this)) {
    // The button starts hidden; mouse tracking lets the cursor change over it without a button
    // held.
    m_button->setVisible(false);
    setMouseTracking(true);
}

TKZCustomLinkEdit::~TKZCustomLinkEdit() {
    // The button is a plain object, not a QObject child, so the edit deletes it.
    delete m_button;
}

void TKZCustomLinkEdit::buttonChanged() {
    UpdateEditRect();
    update();
}

QRect TKZCustomLinkEdit::GetEditRect() const {
    QRect r = clientRect();
    const QRect b = m_button->BoundsRect();
    // An enabled visible button takes its width less one from the right; without the platform
    // frame the text is inset 2 left, 3 top and 1 right to clear the drawn lines.
    if (isEnabled() && !b.isEmpty())
        r.setRight(r.right() - (b.width() - 1));
    if (BorderStyle() != TBorderStyle::bsSingle)
        r.adjust(2, 3, -1, 0);
    return r;
}

bool TKZCustomLinkEdit::acceptChar(QChar c) const {
    // While the button shows, no plus is typed from either keyboard, since the keypad plus opens
    // the pad.
    if (c == u'+' && m_button->Visible())
        return false;
    return TKZCustomEdit::acceptChar(c);
}

void TKZCustomLinkEdit::keyPressEvent(QKeyEvent* e) {
    if (TKZEditButton::isHotKey(e) && m_button->Visible()) {
        ButtonClick();
        e->accept();
        return;
    }
    TKZCustomEdit::keyPressEvent(e);
}

void TKZCustomLinkEdit::focusInEvent(QFocusEvent* e) {
    TKZCustomEdit::focusInEvent(e);
    if (OnHotKeyHint)
        OnHotKeyHint(m_button->Visible() ? kPadHint : QString());
}

void TKZCustomLinkEdit::focusOutEvent(QFocusEvent* e) {
    TKZCustomEdit::focusOutEvent(e);
    if (OnHotKeyHint)
        OnHotKeyHint(QString());
}

void TKZCustomLinkEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    QPainter p(this);
    PaintFrame(p);
    m_button->Paint(p);
}

void TKZCustomLinkEdit::mousePressEvent(QMouseEvent* e) {
    // A left press on the button presses it and is consumed so the text cursor does not move.
    m_overButton = m_button->BoundsRect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton && m_overButton) {
        m_button->setDown(true);
        e->accept();
        return;
    }
    TKZCustomEdit::mousePressEvent(e);
}

void TKZCustomLinkEdit::mouseMoveEvent(QMouseEvent* e) {
    m_overButton = m_button->BoundsRect().contains(e->position().toPoint());
    setCursor(m_overButton ? m_button->Cursor : Qt::IBeamCursor);
    if (!m_overButton)
        QToolTip::hideText();
    // While the button is held, moves are not passed on, so dragging off it selects no text.
    if (!m_button->Down())
        TKZCustomEdit::mouseMoveEvent(e);
}

void TKZCustomLinkEdit::mouseReleaseEvent(QMouseEvent* e) {
    m_overButton = m_button->BoundsRect().contains(e->position().toPoint());
    // A click needs both press and release on the button; releasing elsewhere only lifts it.
    const bool click = e->button() == Qt::LeftButton && m_overButton && m_button->Down();
    m_button->setDown(false);
    if (click) {
        e->accept();
        ButtonClick();
        return;
    }
    TKZCustomEdit::mouseReleaseEvent(e);
}

void TKZCustomLinkEdit::enterEvent(QEnterEvent* e) {
    TKZCustomEdit::enterEvent(e);
    // m_mouseInside keeps repeated enter or leave events from broadcasting twice.
    if (!m_mouseInside && isEnabled()) {
        m_mouseInside = true;
        BroadcastToSiblings(this, kKZMouseEnter, 0);
    }
}

void TKZCustomLinkEdit::leaveEvent(QEvent* e) {
    TKZCustomEdit::leaveEvent(e);
    if (m_mouseInside && isEnabled()) {
        m_mouseInside = false;
        BroadcastToSiblings(this, kKZMouseLeave, 0);
    }
}

void TKZCustomLinkEdit::changeEvent(QEvent* e) {
    TKZCustomEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        m_button->followEnabled(isEnabled());
}

bool TKZCustomLinkEdit::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        // The event is consumed over the button even with ShowHint off, so the field's own tooltip
        // never shows there.
        if (m_button->BoundsRect().contains(he->pos())) {
            if (m_button->ShowHint)
                QToolTip::showText(he->globalPos(), m_button->Hint, this);
            return true;
        }
    }
    return TKZCustomEdit::event(e);
}

// ---- TKZEdit

TKZEdit::TKZEdit(QWidget* parent) : TKZCustomLinkEdit(parent) {}

TKZNumPad* TKZEdit::SharedNumPad() {
    // A detached number pad counts as none, so numPad makes a fresh one.
    return g_numPad && !g_numPad->isDetached() ? g_numPad.data() : nullptr;
}

TKZDatePad* TKZEdit::SharedDatePad() {
    return g_datePad;
}

TKZNumPad* TKZEdit::numPad() {
    if (!SharedNumPad())
        g_numPad = new TKZNumPad(this);
    return g_numPad;
}

TKZDatePad* TKZEdit::datePad() {
    if (!g_datePad)
        g_datePad = new TKZDatePad(this);
    return g_datePad;
}

void TKZEdit::setDataType(TEditDataType t) {
    m_dataType = t;
    switch (t) {
        case edtText:
            Button().setVisible(false);
            break;
        case edtNumber:
        case edtDate:
        case edtFind:
            Button().setGlyph(KZBitmap(t == edtNumber ? QStringLiteral("KZCALBMP")
                                       : t == edtDate ? QStringLiteral("KZDATEBMP")
                                                      : QStringLiteral("KZFINDBMP")));
            Button().setVisible(true);
            break;
        // A pick list leaves the button as it was.
        case edtPickList:
            break;
    }
}

void TKZEdit::ButtonClick() {
    // Read-only fields ignore the click, and a set OnButtonClick replaces the default action
    // entirely.
    if (!CanModify())
        return;
    if (OnButtonClick) {
        OnButtonClick();
        return;
    }
    switch (m_dataType) {
        case edtNumber: {
            m_padText = text();
            TKZNumPad* pad = numPad();
            reparent(pad, this);
            pad->OnAccept = [this] { PadSetText(); };
            pad->OnCancel = [this] { PadClose(); };
            pad->OnChange = [this] { PadChange(); };
            // The click toggles: a second click while the pad shows closes it and puts the earlier
            // text back.
            ShowPad(!pad->isVisible());
            break;
        }
        case edtDate: {
            m_padText = text();
            TKZDatePad* pad = datePad();
            reparent(pad, this);
            pad->Caller = this;
            // The calendar opens on the field's date (before the events are bound, so the field
            // keeps its text until the user moves the date).
            pad->OnValueChange = nullptr;
            const QDate current = text::parseDate(text());
            if (current.isValid())
                pad->Date().SetDate(current);
            pad->OnAccept = [this] { PadSetText(); };
            pad->OnCancel = [this] { PadClose(); };
            pad->OnValueChange = [this] { PadChange(); };
            ShowPad(!pad->isVisible());
            break;
        }
        case edtFind:
            findValue();
            break;
        case edtText:
        case edtPickList:
            break;
    }
}

void TKZEdit::findValue() {
    if (InPutType.isEmpty() || InPutField.isEmpty())
        return;
    QString value;
    // This one input type opens the candidate window with the field name prefixed by 'I'; any
    // other type goes to the registered hook.
    if (InPutType.compare(QStringLiteral("BPYWB"), Qt::CaseInsensitive) == 0)
        value = ShowIME(u'I' + InPutField, QString(), QString());
    else if (g_selectHook)
        value = g_selectHook(InPutField, InPutType);
    // A cancelled look-up leaves the field as it was.
    if (!value.isEmpty())
        setText(value);
}

void TKZEdit::ShowPad(bool show) {
    if (!show) {
        // PadClose restores m_padText before the pad hides and the focus returns to the field.
        PadClose();
        if (m_dataType == edtNumber && SharedNumPad()) {
            g_numPad->hide();
            setFocus(Qt::OtherFocusReason);
        } else if (m_dataType == edtDate && g_datePad) {
            g_datePad->hide();
            setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (m_dataType == edtNumber) {
        TKZNumPad* pad = numPad();
        pad->SetText(text());
        // The number pad is placed at x = width - 3 and the date pad at x = -3, both with y at the
        // field's height; the number pad starts from the field's text.
        pad->PopupAt(width() - 3, height());
    } else if (m_dataType == edtDate) {
        datePad()->PopupAt(-3, height());
    }
    m_padShown = true;
}

void TKZEdit::PadSetText() {
    // Writes the accepted value, the number in its shortest form, then the base clears m_padShown.
    if (m_dataType == edtNumber && g_numPad)
        setText(text::shortest(g_numPad->GetValue()));
    else if (m_dataType == edtDate && g_datePad)
        setText(text::dateText(g_datePad->Date().GetDate()));
    TKZCustomLinkEdit::PadSetText();
}

void TKZEdit::PadClose() {
    setText(m_padText);
    TKZCustomLinkEdit::PadClose();
}

void TKZEdit::PadChange() {
    // Mirrors the pad into the field on each change; m_padText is left alone so a cancel can still
    // undo it.
    if (m_dataType == edtNumber && g_numPad)
        setText(g_numPad->DisplayText());
    else if (m_dataType == edtDate && g_datePad)
        setText(g_datePad->Date().GetDateText());
}

void TKZEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    TKZCustomLinkEdit::mouseDoubleClickEvent(e);
    // A double click runs the base handling first, then acts as a button click.
    ButtonClick();
}
