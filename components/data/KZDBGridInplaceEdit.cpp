/*
 * Provides the grid's cell editor and the popup list it drops down. updateContents() reads the
 * current column and field and picks one of four styles: plain text, ellipsis button, pick list,
 * or look-up list filled from the field's look-up data set. Keys go first to the open list, then
 * to the drop-down, button, Enter, boolean and column-move handling, and last to the base editor.
 * closeUp() writes a chosen value either into the key fields or through the grid's updateData().
 * Boolean cells show no text: the editor draws a check box and flips the field on click or key.
 */
#include "components/data/KZDBGridInplaceEdit.h"

#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridParts.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TPopupListbox::TPopupListbox(QWidget* parent) : QListWidget(parent) {
    // A frameless tool window that never takes focus, so the editor keeps the keyboard and
    // forwards keys to the list itself.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
}

void TPopupListbox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Backspace and Escape only reset the type-ahead text; they neither delete nor close anything
    // here.
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape) {
        m_search.clear();
        return;
    }
    if (!t.isEmpty() && t[0].isPrint()) {
        // Typed characters collect while less than two seconds pass between them.
        if (!m_lastKey.isValid() || m_lastKey.elapsed() > 2000)
            m_search.clear();
        m_lastKey.restart();
        // The search text is capped at 32 characters. Typing "b" then "e" within two seconds
        // searches "be" and selects the first item starting with it, ignoring case.
        if (m_search.size() < 32)
            m_search += t;
        for (int i = 0; i < count(); ++i)
            if (item(i)->text().startsWith(m_search, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                break;
            }
        return;
    }
    QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing the mouse on an item reports it as chosen, which the editor turns into
    // closeUp(true).
    QListWidget::mouseReleaseEvent(e);
    if (currentItem())
        Q_EMIT chosen();
}

namespace {
// A double click in the cell is the grid's double click, as on a cell without its editor.
class DoubleClickToGrid : public QObject {
public:
    DoubleClickToGrid(QWidget* editor, TKZCustomDBGrid* grid) : QObject(editor), m_grid(grid) {
        editor->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Returns false, so the editor still handles the double click itself; the QPointer stops
        // the signal once the grid is gone.
        if (e->type() == QEvent::MouseButtonDblClick && m_grid)
            Q_EMIT m_grid->dblClick();
        return false;
    }

private:
    QPointer<TKZCustomDBGrid> m_grid;
};
}  // namespace

TKZDBGridInplaceEdit::TKZDBGridInplaceEdit(TKZCustomDBGrid* grid) : TKZInplaceEdit(grid) {
    // The filter is parented to the editor and is destroyed with it.
    new DoubleClickToGrid(this, grid);
    m_button = makeCellButton();
    connect(m_button, &QToolButton::pressed, this, &TKZDBGridInplaceEdit::buttonPressed);
    // The button toggles a list on press (see buttonPressed) but runs the grid's button action
    // only on a click in ellipsis style.
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_style == esEllipsis)
            dbGrid()->editButtonClick();
    });
}

TKZCustomDBGrid* TKZDBGridInplaceEdit::dbGrid() const {
    return static_cast<TKZCustomDBGrid*>(grid());
}

bool TKZDBGridInplaceEdit::isBooleanCell() const {
    const TKZColumn* c = dbGrid()->currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    return f && f->type == QMetaType::Bool;
}

void TKZDBGridInplaceEdit::updateContents() {
    TKZCustomDBGrid* g = dbGrid();
    const TKZColumn* c = g->currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    data::DataSet* ds = g->dataSource();
    m_style = esSimple;
    if (c) {
        switch (c->buttonStyle()) {
            case cbsEllipsis:
                m_style = esEllipsis;
                break;
            case cbsNone:
                m_style = esSimple;
                break;
            // Auto style: a look-up field gets the data list only when its key fields exist in the
            // data set, column and grid are writable and the set is active; otherwise a non-empty
            // pick list on a writable column gives the pick list, and anything else stays simple.
            case cbsAuto:
                if (!f)
                    m_style = esSimple;
                else if (f->isLookup())
                    m_style = (ds && ds->fieldIndex(f->keyFields) >= 0 && !c->readOnly() &&
                               !g->readOnly() && ds->isActive())
                                  ? esDataList
                                  : esSimple;
                else if (!c->pickList().isEmpty() && !c->readOnly())
                    m_style = esPickList;
                break;
        }
    }
    // Boolean cells are read-only as text; they change only through flipBoolean().
    setReadOnly(!c || c->readOnly() || !g->canEditModify() || isBooleanCell());
    QString t;
    // With no current record, or on a boolean field, the text stays empty. Look-up fields show the
    // grid's cell text, and doubles use the shortest text form.
    if (f && ds && ds->currentRow() >= 0 && f->type != QMetaType::Bool) {
        const QVariant v = ds->value(c->fieldIndex());
        if (f->isLookup())
            t = g->cellText(ds->currentRow(), g->selectedIndex());
        else if (v.isNull())
            t.clear();
        else if (f->type == QMetaType::Double)
            t = text::shortest(v.toDouble());
        else
            t = v.toString();
    }
    if (c)
        setFont(c->font());
    setText(t);
    // Marked unmodified, so text just loaded is not written back as if typed.
    setModified(false);
    if (m_style == esSimple) {
        m_button->hide();
    } else {
        if (m_style == esEllipsis) {
            m_button->setArrowType(Qt::NoArrow);
            m_button->setIcon(QIcon(c->glyph()));
        } else {
            m_button->setIcon(QIcon());
            m_button->setArrowType(Qt::DownArrow);
        }
        m_button->show();
    }
    boundsChanged();
    update();
}

void TKZDBGridInplaceEdit::boundsChanged() {
    // The button takes the width of a scroll bar at the right edge, and the right text margin
    // keeps the text clear of it: with a 17-pixel extent in a 100-pixel editor the button starts
    // at x 83.
    const int bw = m_style == esSimple ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_button->setGeometry(width() - bw, 0, bw, height());
    setTextMargins(2, 2, bw + 2, 0);
}

void TKZDBGridInplaceEdit::buttonPressed() {
    // Only the list styles toggle here; the ellipsis action runs on clicked.
    if (m_style == esPickList || m_style == esDataList) {
        if (m_listVisible)
            closeUp(false);
        else
            dropDown();
    }
}

void TKZDBGridInplaceEdit::dropDown() {
    if (m_listVisible || (m_style != esPickList && m_style != esDataList))
        return;
    TKZCustomDBGrid* g = dbGrid();
    const TKZColumn* c = g->currentColumn();
    const data::Field* f = c ? c->field() : nullptr;
    if (!c)
        return;
    // Created once, on first use, and refilled on every drop-down.
    if (!m_list) {
        m_list = new TPopupListbox(this);
        connect(m_list, &TPopupListbox::chosen, this, [this] { closeUp(true); });
    }
    m_list->clear();
    m_list->setFont(font());
    QPalette p = m_list->palette();
    p.setColor(QPalette::Base, TKZCustomGrid::infoBk());
    m_list->setPalette(p);
    // Look-up lists show the result field and keep each row's key value in UserRole for closeUp().
    if (m_style == esDataList && f && f->isLookup()) {
        data::DataSet* lds = f->lookupDataSet;
        for (int r = 0; r < lds->recordCount(); ++r) {
            auto* it = new QListWidgetItem(lds->valueAt(r, f->lookupResultField).toString());
            it->setData(Qt::UserRole, lds->valueAt(r, f->lookupKeyFields));
            m_list->addItem(it);
        }
    } else {
        m_list->addItems(c->pickList());
    }
    const QFontMetrics fm(font());
    const int itemH = std::max(11, fm.height() + 2);
    // At least one and at most dropDownRows rows are shown: 20 items with 7 rows and a 16-pixel
    // item height give 7 * 16 + 4 = 116 pixels. The width grows to the longest item, plus 16 for a
    // scroll bar when not all items fit.
    int rows = std::min(m_list->count(), std::max(1, c->dropDownRows()));
    int w = width();
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setSizeHint(QSize(0, itemH));
        w = std::max(w, fm.horizontalAdvance(m_list->item(i)->text()) + 8 +
                            (m_list->count() > rows ? 16 : 0));
    }
    m_list->resize(w, rows * itemH + 4);
    // The current value is selected.
    const QString current = text();
    m_list->setCurrentRow(-1);
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text() == current) {
            m_list->setCurrentRow(i);
            break;
        }
    // Opens below the cell, or above it when it would pass the screen's bottom.
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen())
        if (pos.y() + m_list->height() > s->geometry().bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_list->height());
    m_list->move(pos);
    m_list->show();
    m_listVisible = true;
}

void TKZDBGridInplaceEdit::closeUp(bool accept) {
    if (!m_listVisible)
        return;
    m_list->hide();
    m_listVisible = false;
    QListWidgetItem* it = m_list->currentItem();
    if (accept && it) {
        TKZCustomDBGrid* g = dbGrid();
        const TKZColumn* c = g->currentColumn();
        const data::Field* f = c ? c->field() : nullptr;
        data::DataSet* ds = g->dataSource();
        // A look-up choice writes the key value into the key fields and reloads the text from the
        // record; a pick-list choice goes through updateData() like typed text.
        if (m_style == esDataList && f && ds) {
            ds->setValue(f->keyFields, it->data(Qt::UserRole));
            updateContents();
        } else {
            setText(it->text());
            setModified(true);
            g->updateData();
        }
    }
    update();
}

void TKZDBGridInplaceEdit::flipBoolean() {
    TKZCustomDBGrid* g = dbGrid();
    const TKZColumn* c = g->currentColumn();
    if (!c || !g->canEditModify())
        return;
    const int fi = c->fieldIndex();
    // A null value reads as false, so the first flip sets it to true.
    g->dataSource()->setValue(fi, !g->dataSource()->value(fi).toBool());
    setText(QString());
    update();
}

void TKZDBGridInplaceEdit::keyPressEvent(QKeyEvent* e) {
    if (PressWindowMnemonic(this, e))
        return;
    TKZCustomDBGrid* g = dbGrid();
    const bool keypadPlus = e->key() == Qt::Key_Plus && (e->modifiers() & Qt::KeypadModifier);
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // While the list is open, Enter and Escape without Alt close it and every other key goes to
    // the list, so arrows and type-ahead work there.
    if (m_style == esPickList || m_style == esDataList) {
        if (m_listVisible) {
            if (enter && !(e->modifiers() & Qt::AltModifier)) {
                closeUp(true);
                return;
            }
            if (e->key() == Qt::Key_Escape && !(e->modifiers() & Qt::AltModifier)) {
                closeUp(false);
                return;
            }
            QCoreApplication::sendEvent(m_list, e);
            return;
        }
        // Down opens the list and is also passed on, moving the selection one row; keypad plus
        // only opens it.
        if (e->key() == Qt::Key_Down || keypadPlus) {
            dropDown();
            if (e->key() == Qt::Key_Down && m_list)
                QCoreApplication::sendEvent(m_list, e);
            return;
        }
    }
    if (m_style == esEllipsis && keypadPlus) {
        g->editButtonClick();
        return;
    }
    if (enter) {
        g->gridKeyDown(e);
        return;
    }
    if (isBooleanCell() &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Control || keypadPlus)) {
        if (g->canEditModify())
            flipBoolean();
        return;
    }
    // Left in an empty editor on an empty field moves to the previous visible column instead of
    // moving the caret.
    if (e->key() == Qt::Key_Left && text().isEmpty()) {
        const TKZColumn* c = g->currentColumn();
        const QVariant v =
            c && c->fieldIndex() >= 0 ? g->dataSource()->value(c->fieldIndex()) : QVariant();
        int prev = g->selectedIndex() - 1;
        while (prev >= 0 && !g->columns()->item(prev)->visible())
            --prev;
        if (v.toString().isEmpty() && prev >= 0) {
            g->moveCol(prev, -1);
            return;
        }
    }
    // F goes to the grid's key handling first; if unused it is typed only into a writable editor,
    // through QLineEdit and not the base editor.
    if (e->key() == Qt::Key_F) {
        if (g->gridKeyDown(e))
            return;
        if (!isReadOnly())
            QLineEdit::keyPressEvent(e);
        return;
    }
    TKZInplaceEdit::keyPressEvent(e);
}

void TKZDBGridInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
    TKZInplaceEdit::keyReleaseEvent(e);
    const int k = e->key();
    // Only keys that can change the text or call the candidate pad (insert, delete, digits,
    // letters, keypad, F1 to F11) pass the text on, and only on columns with imeControl set.
    const bool padKey = k == Qt::Key_Insert || k == Qt::Key_Delete ||
                        (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) ||
                        (e->modifiers() & Qt::KeypadModifier) ||
                        (k >= Qt::Key_F1 && k <= Qt::Key_F11);
    const TKZColumn* c = dbGrid()->currentColumn();
    if (padKey && c && c->imeControl())
        dbGrid()->cellTextChange(text());
}

void TKZDBGridInplaceEdit::mousePressEvent(QMouseEvent* e) {
    // On a boolean cell a click flips the value and places no caret.
    if (isBooleanCell()) {
        flipBoolean();
        return;
    }
    TKZInplaceEdit::mousePressEvent(e);
}

void TKZDBGridInplaceEdit::paintEvent(QPaintEvent* e) {
    if (!isBooleanCell()) {
        TKZInplaceEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), TKZCustomGrid::infoBk());
    TKZCustomDBGrid* g = dbGrid();
    const TKZColumn* c = g->currentColumn();
    const bool on = c && g->dataSource() && g->dataSource()->value(c->fieldIndex()).toBool();
    // The check box is drawn one pixel shorter than the editor, on the info background instead of
    // text.
    KZCellDelegate::drawCheckBox(&p, rect().adjusted(0, 0, 0, -1), on);
}

void TKZDBGridInplaceEdit::focusInEvent(QFocusEvent* e) {
    TKZInplaceEdit::focusInEvent(e);
    const TKZColumn* c = dbGrid()->currentColumn();
    // The hint is emitted even when empty, so the hint of an earlier cell is cleared.
    QString hint;
    if (c && !c->pickList().isEmpty())
        hint += QStringLiteral(" [↓键]:弹出下拉框 ");
    if (c && c->buttonStyle() == cbsEllipsis)
        hint += QStringLiteral(" [+键]: 功能相当于点击右边按钮(如弹出对话框选择等)");
    dbGrid()->emitHotKeyHint(hint);
}

void TKZDBGridInplaceEdit::focusOutEvent(QFocusEvent* e) {
    // The pad, a shown list and the hint stay as they are.
    TKZInplaceEdit::focusOutEvent(e);
}
