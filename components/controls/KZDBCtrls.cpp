/*
 * Data-aware controls that bind one field of a DataSet to a combo box or an edit, plus a caption
 * label that follows its control. KZFieldLink holds the set and the field name: link wires the
 * set's change signals to a refresh callback, fieldText reads the display text, and writeText
 * converts text back after entering edit state. Each control sets m_refreshing around its write,
 * so the valueChanged a write raises does not reload the control midway. With its look-up switch
 * on, the edit shows a code field while focused and a name field otherwise.
 */
#include "components/controls/KZDBCtrls.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <stdexcept>

// ---- field link

void KZFieldLink::link(data::DataSet* ds, QObject* control, const std::function<void()>& show) {
    // Removes every connection from the old set to this control, not only the five made below.
    if (m_ds)
        QObject::disconnect(m_ds, nullptr, control, nullptr);
    m_ds = ds;
    if (ds) {
        QObject::connect(ds, &data::DataSet::currentChanged, control, show);
        QObject::connect(ds, &data::DataSet::rowsReset, control, show);
        QObject::connect(ds, &data::DataSet::rowsMoved, control, show);
        QObject::connect(ds, &data::DataSet::columnFilled, control, show);
        QObject::connect(ds, &data::DataSet::valueChanged, control, show);
    }
    // show runs at once, even for a null set, so the control shows an empty value.
    show();
}

const data::Field* KZFieldLink::field() const {
    // The field is looked up by name on each call; a missing set or an unknown name gives null.
    const int fi = m_ds ? m_ds->fieldIndex(m_field) : -1;
    return fi >= 0 ? &m_ds->field(fi) : nullptr;
}

QString KZFieldLink::fieldText() const {
    const data::Field* f = field();
    // A negative current row means no row, which reads as empty text.
    if (!f || m_ds->currentRow() < 0)
        return {};
    return data::DataSetModel::displayText(*f, m_ds->value(f->name));
}

bool KZFieldLink::canEdit() const {
    const data::Field* f = field();
    return f && !f->readOnly && m_ds->isActive() && m_ds->currentRow() >= 0;
}

bool KZFieldLink::writeText(const QString& text) const {
    const data::Field* f = field();
    if (!f || !canEdit())
        return false;
    // A field with an onSetText handler takes the raw text instead of a conversion, and the write
    // always counts as done.
    if (f->onSetText) {
        const auto handler = f->onSetText;
        if (!m_ds->isEditing())
            m_ds->edit();
        handler(*m_ds, text);
        return true;
    }
    QVariant v;
    if (!data::DataSetModel::valueFromText(*f, text, &v))
        return false;
    // An unchanged value succeeds without putting the set into edit state, so just leaving a
    // control starts no edit.
    if (m_ds->value(f->name) == v)
        return true;
    if (!m_ds->isEditing())
        m_ds->edit();
    m_ds->setValue(f->name, v);
    return true;
}

// ---- combo box

TKZDBComboBox::TKZDBComboBox(QWidget* parent) : TKZComboBox(parent) {
    // activated fires on a user choice, so the choice is written at once.
    connect(this, &QComboBox::activated, this, [this] { updateRecord(); });
}

void TKZDBComboBox::setDataSource(data::DataSet* ds) {
    link(ds, this, [this] { refresh(); });
}

void TKZDBComboBox::setDataField(const QString& name) {
    m_field = name;
    refresh();
}

void TKZDBComboBox::setStyle(TComboBoxStyle s) {
    if (s == csSimple && m_ds)
        throw std::logic_error("不能替换！！");
    m_style = s;
    // Only csDropDown and csSimple make the box editable; the other two styles offer choices only.
    setEditable(s == csDropDown || s == csSimple);
}

void TKZDBComboBox::refresh() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    const QString t = fieldText();
    // An exact item match is selected. Otherwise an editable box shows the text as it is, and a
    // list-only box shows no selection.
    const int i = findText(t);
    if (i >= 0)
        setCurrentIndex(i);
    else if (isEditable())
        setEditText(t);
    else
        setCurrentIndex(-1);
    m_refreshing = false;
}

bool TKZDBComboBox::updateRecord() {
    // Returns true, with nothing written, while refreshing, read-only or not editable, so
    // focusOutEvent lets the focus go.
    if (m_refreshing || m_readOnly || !canEdit())
        return true;
    m_refreshing = true;
    const bool ok = writeText(currentText());
    m_refreshing = false;
    return ok;
}

void TKZDBComboBox::keyPressEvent(QKeyEvent* e) {
    // Escape with the list closed cancels the set's edit and reloads the field's value.
    if (e->key() == Qt::Key_Escape && !view()->isVisible()) {
        if (m_ds && m_ds->isEditing())
            m_ds->cancel();
        refresh();
        return;
    }
    // Read-only swallows printable keys silently; navigation and other keys still pass.
    if (m_readOnly && !e->text().isEmpty() && e->text()[0].isPrint())
        return;
    TKZComboBox::keyPressEvent(e);
}

void TKZDBComboBox::focusOutEvent(QFocusEvent* e) {
    // On a rejected text, the base focus-out is skipped, so the box keeps the focus and its focus
    // colour.
    if (!updateRecord()) {
        QApplication::beep();
        setFocus();
        return;
    }
    TKZComboBox::focusOutEvent(e);
}

// ---- edit

std::function<void(TKZDBEDIT*)>& TKZDBEDIT::lookupHandler() {
    // A function-local static: one handler shared by every TKZDBEDIT, empty until registered.
    static std::function<void(TKZDBEDIT*)> h;
    return h;
}

TKZDBEDIT::TKZDBEDIT(QWidget* parent) : TKZEdit(parent) {
    // textEdited fires only on user typing, not on setText, so refresh never starts an edit.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_ds && canEdit() && !m_ds->isEditing())
            m_ds->edit();
    });
}

void TKZDBEDIT::setDataSource(data::DataSet* ds) {
    link(ds, this, [this] { refresh(); });
}

void TKZDBEDIT::setDataField(const QString& name) {
    m_field = name;
    refresh();
}

void TKZDBEDIT::setReadOnly(bool ro) {
    m_readOnly = ro;
    QLineEdit::setReadOnly(ro);
}

void TKZDBEDIT::loaded() {
    if (m_lookup.Enabled)
        setDataField(m_lookup.NameField);
}

bool TKZDBEDIT::CanModify() const {
    return !m_readOnly && canEdit();
}

void TKZDBEDIT::refresh() {
    // Skips the reload while the focused edit holds unsaved typing, so a set signal cannot
    // overwrite it.
    if (m_refreshing || (hasFocus() && isModified()))
        return;
    m_refreshing = true;
    setText(fieldText());
    // Clearing the flag keeps updateRecord from writing the loaded text back.
    setModified(false);
    m_refreshing = false;
}

bool TKZDBEDIT::updateRecord() {
    // Only typed changes are written. writeText itself checks whether the field can be edited.
    if (!isModified() || m_readOnly)
        return true;
    m_refreshing = true;
    const bool ok = writeText(text());
    m_refreshing = false;
    // On failure the flag stays set, so refresh keeps the text and the next focus-out tries again.
    if (ok)
        setModified(false);
    return ok;
}

void TKZDBEDIT::keyPressEvent(QKeyEvent* e) {
    // The flag is cleared first because refresh skips a focused, modified edit.
    if (e->key() == Qt::Key_Escape && isModified()) {
        setModified(false);
        refresh();
        selectAll();
        return;
    }
    if (!e->text().isEmpty() && e->text()[0].isPrint() && !CanModify()) {
        QApplication::beep();
        return;
    }
    TKZEdit::keyPressEvent(e);
}

void TKZDBEDIT::focusInEvent(QFocusEvent* e) {
    // On focus-in, the code field is shown for editing.
    if (m_lookup.Enabled && !m_lookup.CodeField.isEmpty())
        setDataField(m_lookup.CodeField);
    TKZEdit::focusInEvent(e);
}

void TKZDBEDIT::focusOutEvent(QFocusEvent* e) {
    // On failure, the base focus-out and the switch back to the name field are both skipped, so
    // the code stays up for correcting.
    if (!updateRecord()) {
        // The value stays for correcting; no message.
        selectAll();
        setFocus();
        return;
    }
    TKZEdit::focusOutEvent(e);
    // Switches back only after a successful write, so the name for the written code shows.
    if (m_lookup.Enabled && !m_lookup.NameField.isEmpty())
        setDataField(m_lookup.NameField);
}

void TKZDBEDIT::ButtonClick() {
    TKZEdit::ButtonClick();
    // The handler runs only for a non-read-only text edit with a visible button and a registered
    // handler.
    if (!m_readOnly && DataType() == edtText && Button().Visible() && lookupHandler())
        lookupHandler()(this);
}

// ---- labels

KZEditLabel::KZEditLabel(QWidget* control) : QObject(control), m_control(control) {
    // The label is a sibling under the control's parent widget, while this filter object is a
    // child of the control.
    m_label = new QLabel(control->parentWidget());
    m_label->setBuddy(control);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_label->setFont(control->font());
    setColor(Qt::darkGreen);
    control->installEventFilter(this);
}

void KZEditLabel::setCaption(const QString& caption) {
    // m_label is a QPointer, so it becomes null once its parent widget deletes the label.
    if (!m_label)
        return;
    m_label->setText(caption);
    m_label->adjustSize();
    place();
}

void KZEditLabel::setColor(const QColor& c) {
    if (!m_label)
        return;
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, c);
    m_label->setPalette(p);
}

QColor KZEditLabel::color() const {
    return m_label ? m_label->palette().color(QPalette::WindowText) : QColor(Qt::darkGreen);
}

void KZEditLabel::place() {
    if (!m_label)
        return;
    const QRect g = m_control->geometry();
    // For example, a control at x 100 with a 40-pixel label puts the label at x 60, 2 pixels
    // lower, with the control's height.
    m_label->setGeometry(g.left() - m_label->width(), g.top() + 2, m_label->width(), g.height());
}

bool KZEditLabel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_control && m_label) {
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                place();
                break;
            case QEvent::ParentChange:
                // Visibility is copied because reparenting a widget hides it.
                m_label->setParent(m_control->parentWidget());
                m_label->setVisible(m_control->isVisible());
                place();
                break;
            case QEvent::Show:
                m_label->show();
                break;
            case QEvent::Hide:
                m_label->hide();
                break;
            case QEvent::EnabledChange:
                m_label->setEnabled(m_control->isEnabled());
                break;
            default:
                break;
        }
    }
    // The base result is false, so the control still receives every event.
    return QObject::eventFilter(watched, e);
}
