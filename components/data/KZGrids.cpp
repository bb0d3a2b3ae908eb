/*
 * Gives the application's grids their common base: TKZCustomGrid is a table view with grid lines
 * in its own color, a palette from three colors, fixed row heights and neither Qt's editing nor
 * selection. Keys take the path keyPressEvent, the "+" filter, gridKeyDown with the onKeyDown
 * hook, then QTableView; subclasses use editKeyDown and typeIntoEditor to move with Tab and Enter
 * and to open their editor. TKZInplaceEdit is a line edit laid on the viewport that keeps text
 * keys and hands navigation keys back to the grid's gridKeyDown. PressWindowButtonKey and
 * PressWindowMnemonic send Alt keys to the buttons of the enclosing window or MDI child.
 */
#include "components/data/KZGrids.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QToolButton>

namespace {
// Draws every grid line in the grid's LineColor.
class GridLineStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_Table_GridLineColor) {
            // The grid itself or a view laid over it (the frozen columns).
            for (const QWidget* w = widget; w; w = w->parentWidget())
                if (auto* g = qobject_cast<const TKZCustomGrid*>(w))
                    return static_cast<int>(g->lineColor().rgba());
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* lineStyle() {
    // One style object that is never deleted; setStyle does not take ownership, so every grid can
    // point at the same one.
    static QStyle* style = new GridLineStyle;  // shared by every grid for the program's life
    return style;
}
}  // namespace

TKZCustomGrid::TKZCustomGrid(QWidget* parent) : QTableView(parent) {
    setStyle(lineStyle());
    // A minimum of 1 lets setDefaultRowHeight set heights below the style's minimum; Fixed keeps
    // the user from dragging rows, so all rows share one height.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setMinimumSectionSize(1);
    // Editing goes through TKZInplaceEdit rather than Qt's item delegates.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    // An initial size of five default columns by five default rows.
    resize(5 * 64, 5 * m_defaultRowHeight);
    applyPalette();
}

TKZCustomGrid::~TKZCustomGrid() = default;

void TKZCustomGrid::applyPalette() {
    QPalette p = palette();
    p.setColor(QPalette::Base, m_color);
    // The header and fixed cells paint with the Button and Window roles.
    p.setColor(QPalette::Button, m_fixedColor);
    p.setColor(QPalette::Window, m_fixedColor);
    setPalette(p);
}

void TKZCustomGrid::setLineColor(const QColor& c) {
    m_lineColor = c;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    Q_EMIT appearanceChanged();
}

void TKZCustomGrid::setFixedColor(const QColor& c) {
    if (c == m_fixedColor)
        return;
    m_fixedColor = c;
    applyPalette();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    viewport()->update();
    Q_EMIT appearanceChanged();
}

void TKZCustomGrid::setColor(const QColor& c) {
    m_color = c;
    applyPalette();
    viewport()->update();
    Q_EMIT appearanceChanged();
}

void TKZCustomGrid::setGridLineWidth(int w) {
    if (w == m_gridLineWidth)
        return;
    m_gridLineWidth = w;
    viewport()->update();
}

void TKZCustomGrid::setGridOptions(TSWGridOptions o) {
    m_gridOptions = o;
    // The table view has a single showGrid switch, so either line flag turns all lines on; the two
    // flags are not drawn apart here.
    setShowGrid(o & (goVertLine | goHorzLine));
    viewport()->update();
}

void TKZCustomGrid::setDefaultRowHeight(int h) {
    m_defaultRowHeight = h;
    verticalHeader()->setDefaultSectionSize(h);
}

void TKZCustomGrid::drawFooter(int col, int row, const QRect& rect, TSWGridDrawState state) {
    if (!onDrawFooter)
        return;
    QRect r = rect;
    // The handler takes the rectangle by reference; changes it makes to this copy are not used.
    onDrawFooter(this, col, row, r, state);
}

bool TKZCustomGrid::runKeyDownEvent(QKeyEvent* e) {
    // True means the key should go on being handled. The hook may set key to 0 to swallow it: then
    // this returns false, gridKeyDown returns true and keyPressEvent stops.
    if (!onKeyDown)
        return true;
    int key = e->key();
    onKeyDown(key, e->modifiers());
    return key != 0;
}

bool TKZCustomGrid::gridKeyDown(QKeyEvent* e) {
    return !runKeyDownEvent(e);
}

bool TKZCustomGrid::acceptsPlus(QKeyEvent*) const {
    return false;
}

void TKZCustomGrid::keyPressEvent(QKeyEvent* e) {
    // A "+" is dropped unless a subclass accepts it.
    if (e->text() == u"+" && !acceptsPlus(e))
        return;
    if (gridKeyDown(e))
        return;
    QTableView::keyPressEvent(e);
}

bool TKZCustomGrid::editorShown() const {
    return cellEditor() && cellEditor()->isVisible();
}

void TKZCustomGrid::hideEditor() {
    if (TKZInplaceEdit* editor = cellEditor())
        editor->hideFromCell();
}

// Returns true when the key was used here.
bool TKZCustomGrid::editKeyDown(QKeyEvent* e) {
    const int key = e->key();
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Alt with these keys is left to the window.
            if (e->modifiers() & Qt::AltModifier)
                return false;
            // Example: Tab or Enter moves forward; Shift+Tab, Backtab or Shift+Enter moves back.
            tab(!(e->modifiers() & Qt::ShiftModifier) && key != Qt::Key_Backtab);
            return true;
        case Qt::Key_F2:
            showEditor();
            return true;
        default:
            return false;
    }
}

void TKZCustomGrid::typeIntoEditor(QKeyEvent* e, bool editing) {
    // A key typed on a closed cell opens the editor and is then sent to it, so the first character
    // lands in the cell; the second check is there because showEditor may leave the editor closed.
    if (!editing || !canEditModify())
        return;
    if (!editorShown())
        showEditor();
    if (editorShown())
        QCoreApplication::sendEvent(cellEditor(), e);
}

// A child of the viewport, so its geometry is in cell coordinates; hidden until showInCell.
TKZInplaceEdit::TKZInplaceEdit(TKZCustomGrid* grid) : QLineEdit(grid->viewport()), m_grid(grid) {
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void TKZInplaceEdit::showInCell() {
    show();
    raise();
    setFocus();
    // The whole value is selected, so the first key typed replaces it.
    selectAll();
}

void TKZInplaceEdit::hideFromCell() {
    if (!isVisible())
        return;
    // While a message box is up the window is inactive, yet the editor is still the window's
    // focus: hidden without handing it on, the focus would pass to the next button when the
    // window comes back, and the next Enter would press it.
    const bool focused = hasFocus() || window()->focusWidget() == this;
    // Any open drop-down list is closed without taking its choice.
    closeUp(false);
    hide();
    if (focused)
        m_grid->setFocus();
}

QToolButton* TKZInplaceEdit::makeCellButton() {
    QPalette p = palette();
    // The editor's base turns to the info background; the button stays hidden until a subclass
    // shows it.
    p.setColor(QPalette::Base, TKZCustomGrid::infoBk());
    setPalette(p);
    auto* b = new QToolButton(this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    b->hide();
    return b;
}

namespace {
// Alt with a letter or digit, the keys of the windows' mnemonics; Ctrl+Alt is AltGr on some
// keyboards and types.
bool isAltMnemonic(const QKeyEvent* e) {
    const int k = e->key();
    return (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) &&
           ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9));
}

// The MDI child or window a widget is in.
QWidget* keyWindow(QWidget* from) {
    QWidget* top = from;
    while (top && !top->isWindow() && top->windowType() != Qt::SubWindow)
        top = top->parentWidget();
    return top;
}
}  // namespace

bool PressWindowButtonKey(QWidget* from, QKeyEvent* e) {
    // Only Alt without Ctrl; Ctrl+Alt is left alone here.
    if (!(e->modifiers() & Qt::AltModifier) || (e->modifiers() & Qt::ControlModifier))
        return false;
    // The keypad flag is taken off, so a digit from the keypad matches the same shortcut as the
    // top-row digit.
    const QKeySequence pressed(
        QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    QWidget* top = keyWindow(from);
    if (!top)
        return false;
    bool held = false;
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        // The whole sequence must match, Shift included.
        if (!b->isVisible() || b->shortcut().isEmpty() || b->shortcut() != pressed)
            continue;
        // A button that is off now (前单 while a bill is changed) still keeps its key from the
        // field.
        held = true;
        // The first enabled match is clicked; a disabled one still counts as held, so the key is
        // taken and never reaches the cell.
        if (b->isEnabled()) {
            b->animateClick();
            break;
        }
    }
    if (held)
        e->accept();
    return held;
}

bool PressWindowMnemonic(QWidget* from, QKeyEvent* e) {
    if (PressWindowButtonKey(from, e))
        return true;
    if (!isAltMnemonic(e))
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    QWidget* top = keyWindow(from);
    // Shift is left out because the sequence taken from a button's "&" text carries Alt and the
    // key only; Alt+Shift+A thus still presses a button labelled "&A".
    const QKeySequence pressed(QKeyCombination(mods & ~Qt::ShiftModifier, Qt::Key(e->key())));
    if (top)
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed) {
                b->animateClick();
                break;
            }
    // Every Alt+letter or digit is taken even when no button matched, so it never types into the
    // cell.
    e->accept();
    return true;
}

bool TKZInplaceEdit::event(QEvent* e) {
    // Alt+<key> is the window's, never the cell's.
    if (e->type() == QEvent::ShortcutOverride) {
        if (isAltMnemonic(static_cast<QKeyEvent*>(e))) {
            // Returning true keeps QLineEdit from claiming the key ahead of the shortcuts; a key
            // press that still arrives is passed on to the window by keyPressEvent.
            e->ignore();
            return true;
        }
    }
    // Tab belongs to the grid, not to the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & Qt::AltModifier)) {
            // Without this QWidget::event would use Tab to move the focus; here it goes through
            // passesToGrid to the grid instead.
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

bool TKZInplaceEdit::passesToGrid(QKeyEvent* e) const {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool always = m_grid->gridOptions() & goAlwaysShowEditor;
    const int len = static_cast<int>(text().size());
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLen = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const int selEnd = selStart + selLen;
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Insert:
            // Plain Insert goes to the grid; Shift+Insert, a paste, stays in the editor.
            return e->modifiers() == Qt::NoModifier;
        case Qt::Key_Left:
        case Qt::Key_Home:
            // Example: text "abc" with the cursor at 0 gives selStart 0 and selEnd 0, so Left goes
            // to the grid; with all three characters selected, selLen equals len and it goes too;
            // with the cursor at 2 it stays in the editor.
            return always || ctrl || (selStart == 0 && (selEnd == 0 || selLen == len));
        case Qt::Key_Right:
        case Qt::Key_End:
            // Example: "abc" with the cursor at 3 gives selLen 0 and selEnd 3, so Right goes to
            // the grid.
            return always || ctrl || ((selStart == 0 || selLen == 0) && selEnd == len);
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return !(e->modifiers() & Qt::AltModifier);
        default:
            return false;
    }
}

void TKZInplaceEdit::keyPressEvent(QKeyEvent* e) {
    if (PressWindowMnemonic(this, e))
        return;
    if (e->text() == u"+" && !m_grid->acceptsPlus(e))
        return;
    if (passesToGrid(e)) {
        m_grid->gridKeyDown(e);
        return;
    }
    switch (e->key()) {
        case Qt::Key_Insert:
            // A paste is refused when the grid cannot modify the data.
            if ((e->modifiers() & Qt::ShiftModifier) && !m_grid->canEditModify())
                return;
            break;
        case Qt::Key_F2:
            // F2 moves the caret to the end of the text instead of reaching the grid's showEditor.
            if (!m_grid->runKeyDownEvent(e))
                return;
            deselect();
            end(false);
            return;
        case Qt::Key_Delete:
            if (!m_grid->canEditModify())
                return;
            QLineEdit::keyPressEvent(e);
            return;
        default:
            break;
    }
    if (!m_grid->runKeyDownEvent(e))
        return;
    // Printable characters are refused when the grid cannot modify the data; keys without text,
    // such as the arrows, still reach the line edit.
    if (!e->text().isEmpty() && e->text()[0].isPrint() && !m_grid->canEditModify())
        return;
    QLineEdit::keyPressEvent(e);
}
