#include "forms/HeaderFields.h"

#include "base/LoginContext.h"
#include "components/data/KZGrids.h"
#include "forms/FrmBaseD.h"
#include "forms/FrmFindCode.h"
#include "forms/MyEdit.h"
#include "platform/ui/DialogRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

THeaderFields::THeaderFields(THeaderHost& host, QObject* filter) : m_host(host), m_filter(filter) {}

void THeaderFields::SetPicker(QLineEdit* field, PickerMaker make) {
    m_pickers.insert(field, std::move(make));
}

void THeaderFields::SetPickAction(QLineEdit* field, std::function<void()> pick) {
    m_pickActions.insert(field, std::move(pick));
}

void THeaderFields::SetOptions(QWidget* field, int options) {
    m_options.insert(field, options);
}

void THeaderFields::SetOrder(const QList<QWidget*>& order) {
    m_order = order;
    for (QWidget* w : m_order)
        w->installEventFilter(m_filter);
}

bool THeaderFields::Pick(QLineEdit* field) {
    const auto it = m_pickers.constFind(field);
    if (it == m_pickers.constEnd() || !field->isEnabled())
        return false;
    std::unique_ptr<TFrmFindCode> picker = (*it)();
    // An empty look-up field opens at its last code.
    auto* lookup = qobject_cast<TMyEdit*>(field);
    picker->SelectedId = lookup && !lookup->Hint().isEmpty() && field->text().isEmpty()
                             ? lookup->Hint()
                             : field->text();
    // The focus comes back to the field when the picker closes (a button opened it from
    // elsewhere).
    if (!field->hasFocus())
        field->setFocus();
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return false;
    field->setText(picker->SelectedId);
    if (lookup)
        lookup->lookUp();
    m_host.HeaderPicked(field);
    return true;
}

bool THeaderFields::Filter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // The line of an editable drop-down stands for it (where the window watches the line).
    if (auto* combo = w ? qobject_cast<QComboBox*>(w->parentWidget()) : nullptr;
        combo && combo->lineEdit() == w)
        w = combo;
    const int at = m_order.indexOf(w);
    if (at < 0)
        return false;
    if (e->type() == QEvent::FocusOut) {
        // The focus going to another window (a picker, a message box) or a pop-up comes back.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason &&
            m_host.HeaderEntering())
            m_host.HeaderFieldLeft(w);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    // Alt and a button's letter that the window's shortcuts did not take (no window active) still
    // presses the button; it is never typed.
    if (PressWindowMnemonic(w, static_cast<QKeyEvent*>(e)))
        return true;
    const int key = static_cast<QKeyEvent*>(e)->key();
    auto* field = qobject_cast<QLineEdit*>(w);
    const bool picks = field && m_pickers.contains(field);
    const bool opens = key == Qt::Key_F5 || key == Qt::Key_Plus;
    if (picks && opens) {
        Pick(field);
        return true;
    }
    if (const auto action = field ? m_pickActions.constFind(field) : m_pickActions.constEnd();
        action != m_pickActions.constEnd() && opens) {
        (*action)();
        return true;
    }
    const int options = m_options.value(w, Plain);
    const bool dropDown = qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w);
    const bool arrows = !(options & ArrowsStay) && !(ArrowsChooseInDropDowns && dropDown);
    const bool enter = IsEnterKey(e);
    if (!enter && !(arrows && (key == Qt::Key_Down || key == Qt::Key_Up)))
        return false;
    if (m_host.HeaderKey(w, key))
        return true;
    // A typed code or name that names no row opens the picker; chosen or not, Enter moves on.
    bool pickerTookFocus = false;
    if (enter && picks && !(options & EnterMovesOn) && !field->text().isEmpty()) {
        if (auto* lookup = qobject_cast<TMyEdit*>(field)) {
            const QString typed = field->text();
            lookup->lookUp();
            if (lookup->Hint().isEmpty()) {
                field->setText(typed);
                // A choice has left the field (HeaderPicked) already.
                pickerTookFocus = !Pick(field) && !field->hasFocus();
            }
        }
    }
    if (pickerTookFocus)
        leave(w);
    else if (LeaveFieldOnKeys && m_host.HeaderEntering())
        m_host.HeaderFieldLeft(w);
    const int step = key == Qt::Key_Up ? -1 : 1;
    int to = at + step;
    if (enter && (options & EnterLeavesHeader))
        to = m_order.size();
    while (to >= 0 && to < m_order.size() && !m_order[to]->isEnabled())
        to += step;
    if (to >= 0 && to < m_order.size())
        m_order[to]->setFocus();
    else if (to >= m_order.size())
        m_host.LeaveHeader();
    return true;
}

void THeaderFields::leave(QWidget* w) {
    // The field lost the focus to the picker, which does not count as leaving; moving on from
    // there does.
    if (auto* lookup = qobject_cast<TMyEdit*>(w))
        lookup->lookUp();
    if (m_host.HeaderEntering())
        m_host.HeaderFieldLeft(w);
}

void THeaderFields::Bind(QWidget* field, std::function<void()> show, std::function<bool()> write) {
    m_bindings.append({field, std::move(show), std::move(write)});
}

void THeaderFields::Bind(QDateEdit* field, QDate& value) {
    Bind(
        field, [field, &value] { field->setDate(value.isValid() ? value : Login().SysDate); },
        [field, &value] {
            value = field->date();
            return true;
        });
}

void THeaderFields::Bind(QLineEdit* field, QString& value, bool trimmed) {
    Bind(
        field, [field, &value] { field->setText(value); },
        [field, &value, trimmed] {
            value = trimmed ? field->text().trimmed() : field->text();
            return true;
        });
}

void THeaderFields::Bind(QComboBox* field, QString& value) {
    Bind(
        field, [field, &value] { field->setCurrentText(value); },
        [field, &value] {
            value = field->currentText();
            return true;
        });
}

void THeaderFields::Bind(TMyEdit* field, QString& code, QString* name) {
    Bind(
        field,
        [field, &code, name] {
            if (code.isEmpty()) {
                field->setValue({});
                field->clear();
            } else {
                field->setValue({code, name ? *name : field->nameOf(code)});
            }
        },
        [field, &code, name] {
            field->settle();
            code = field->Hint();
            if (name)
                *name = code.isEmpty() ? QString() : field->value().name;
            return true;
        });
}

void THeaderFields::Show() const {
    for (const Binding& b : m_bindings)
        b.show();
}

bool THeaderFields::Write() const {
    for (const Binding& b : m_bindings)
        if (!b.write())
            return false;
    return true;
}
