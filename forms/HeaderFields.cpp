/*
 * Builds and drives the header fields of a bill form. It creates line edits, drop-downs, date
 * edits, look-ups, code fields and number fields, places each with its caption in the panel's
 * grid, and records its focus order, picker, code finder, number kind and key options. Each field
 * is bound to a host variable by a show/write pair: Show copies the variables into the fields, and
 * Write copies them back, refusing while any number field does not parse. Filter handles the
 * focus-out and key events of the fields in the order; the filter object given at construction is
 * installed on each field. It opens pickers, resolves typed codes and moves the focus, reporting
 * to THeaderHost through HeaderEntering, HeaderKey, HeaderPicked, HeaderFieldLeft and LeaveHeader.
 * SetPanel has to come before any field that has no parent of its own or is placed in the grid.
 */
#include "forms/HeaderFields.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZGrids.h"
#include "forms/FieldKeys.h"
#include "forms/FrmBaseD.h"
#include "forms/FrmFindCode.h"
#include "forms/MyEdit.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/windows/DialogRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <type_traits>

namespace {

// The number of a text of the kind; empty is 0.
bool readNumber(const QString& text, NumberKind kind, double* value) {
    // Whitespace only counts as empty, so it reads as 0 and succeeds.
    const QString t = text.trimmed();
    double v = 0;
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    if (kind == NumberKind::Days) {
        bool ok = false;
        const int days = t.toInt(&ok);
        // Days accept a plain integer from 0 to 9999 only; "1.5" or "-3" fails.
        if (!ok || days < 0 || days > 9999)
            return false;
        *value = days;
        return true;
    }
    if (!text::parseNumber(t, &v) || !text::isBookNumber(v))
        return false;
    *value = v;
    return true;
}

QString numberText(double value, NumberKind kind) {
    // Zero is shown as an empty field, which readNumber reads back as 0, so a zero round-trips as
    // blank.
    if (value == 0)
        return {};
    switch (kind) {
        case NumberKind::Amount:
            // For example, 12.5 with SumDeci 2 is shown as "12.50".
            return text::fixed(value, Login().SumDeci);
        case NumberKind::Rate:
            return text::shortest(R(value, 4));
        case NumberKind::Days:
            break;
    }
    // Days are shown as a plain integer; readNumber has already limited them to 0..9999.
    return QString::number(static_cast<int>(value));
}

}  // namespace

QPushButton* MakePickButton(const QString& name, QWidget* parent) {
    QPushButton* b = MakeButton(name, QStringLiteral("..."), parent);
    b->setMaximumWidth(28);
    // No focus, so a click on the button leaves the focus where it is and the field order is not
    // disturbed.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

THeaderFields::THeaderFields(THeaderHost& host, QObject* filter) : m_host(host), m_filter(filter) {}

void THeaderFields::SetPanel(QWidget* panel, QGridLayout* grid, int cellWidth) {
    m_panel = panel;
    m_grid = grid;
    m_cellWidth = cellWidth;
}

void THeaderFields::Add(const TFieldPlace& s, QWidget* field) {
    QPushButton* button =
        s.button ? MakePickButton(QString::fromLatin1(s.button), field->parentWidget()) : nullptr;
    if (button)
        m_buttons.insert(field, button);
    // A negative row leaves the placing to the caller. The field still joins the focus order, the
    // filter and the options.
    if (s.row >= 0 && m_grid) {
        auto* caption = new QLabel(s.caption, field->parentWidget());
        caption->setBuddy(field);
        m_grid->addWidget(caption, s.row, s.col * m_cellWidth);
        // Each logical column takes m_cellWidth grid columns: the caption goes first and the field
        // follows. For example, with m_cellWidth 3 and s.col 1, the caption is at grid column 3
        // and the field starts at column 4, spanning s.span columns.
        const int col = s.col * m_cellWidth + 1;
        if (!button && s.suffix.isEmpty()) {
            m_grid->addWidget(field, s.row, col, 1, s.span);
        } else {
            // The field with its button or unit in one cell.
            auto* cell = new QHBoxLayout;
            cell->addWidget(field);
            if (button)
                cell->addWidget(button);
            if (!s.suffix.isEmpty())
                cell->addWidget(new QLabel(s.suffix, field->parentWidget()));
            m_grid->addLayout(cell, s.row, col, 1, s.span);
        }
    }
    // The field goes right after s.after. When s.after is not in the order, indexOf gives -1, so
    // at is 0 and the field is appended, as it is when there is no s.after.
    const int at = s.after ? m_order.indexOf(s.after) + 1 : 0;
    if (at > 0)
        m_order.insert(at, field);
    else
        m_order.append(field);
    field->installEventFilter(m_filter);
    if (s.options)
        m_options.insert(field, s.options);
}

template <class W>
W* THeaderFields::Field(const TFieldPlace& s) {
    // Without s.parent the field goes on m_panel, so SetPanel must have run.
    auto* w = new W(s.parent ? s.parent : m_panel);
    w->setObjectName(QString::fromLatin1(s.name));
    // The length limit applies only to plain line edits here; DropDown applies it to its own line.
    if constexpr (std::is_same_v<W, QLineEdit>)
        if (s.maxLength > 0)
            w->setMaxLength(s.maxLength);
    Add(s, w);
    return w;
}

// Explicit instantiations, because the template is defined in this file only.
template QLineEdit* THeaderFields::Field<QLineEdit>(const TFieldPlace& s);
template QComboBox* THeaderFields::Field<QComboBox>(const TFieldPlace& s);

QDateEdit* THeaderFields::Date(const TFieldPlace& s, QDate& value) {
    QDateEdit* field = MakeDateEdit(QString::fromLatin1(s.name), s.parent ? s.parent : m_panel);
    Add(s, field);
    Bind(field, value);
    return field;
}

QLineEdit* THeaderFields::Text(const TFieldPlace& s, QString& value, bool trimmed) {
    QLineEdit* field = Field<QLineEdit>(s);
    Bind(field, value, trimmed);
    return field;
}

QComboBox* THeaderFields::DropDown(const TFieldPlace& s, const QStringList& items, QString& value) {
    QComboBox* field = Field<QComboBox>(s);
    // Editable, so text that is not among the items can be entered; currentText is what gets
    // written.
    field->setEditable(true);
    field->addItems(items);
    if (s.maxLength > 0)
        field->lineEdit()->setMaxLength(s.maxLength);
    // The drop-down's keys reach its line first.
    field->lineEdit()->installEventFilter(m_filter);
    Bind(field, value);
    return field;
}

TMyEdit* THeaderFields::Lookup(const TFieldPlace& s, const QString& table, PickerMaker picker) {
    TMyEdit* field =
        TMyEdit::Lookup(s.name, table, &DMData().Conn(), s.parent ? s.parent : m_panel);
    Add(s, field);
    SetPicker(field, std::move(picker));
    return field;
}

TMyEdit* THeaderFields::Lookup(const TFieldPlace& s, const QString& table, PickerMaker picker,
                               QString& code, QString* name) {
    TMyEdit* field = Lookup(s, table, std::move(picker));
    Bind(field, code, name);
    return field;
}

QLineEdit* THeaderFields::Code(const TFieldPlace& s, CodeKind kind) {
    QLineEdit* field = Field<QLineEdit>(s);
    SetPicker(field, std::move(kind.picker));
    if (kind.find)
        m_codes.insert(field, {std::move(kind.find), std::move(kind.unknownText)});
    return field;
}

QLineEdit* THeaderFields::Code(const TFieldPlace& s, CodeKind kind, QString& value) {
    QLineEdit* field = Code(s, std::move(kind));
    Bind(field, value, true);
    return field;
}

QLineEdit* THeaderFields::Number(const TFieldPlace& s, NumberKind kind, double& value) {
    QLineEdit* field = Field<QLineEdit>(s);
    m_numbers.insert(field, kind);
    if (kind == NumberKind::Amount) {
        field->setAlignment(Qt::AlignRight);
        // Amounts are right-aligned and shown with SumDeci decimals when the focus leaves.
        ShowDecimalsOnLeave(field, Login().SumDeci);
    }
    Bind(
        field, [field, &value, kind] { field->setText(numberText(value, kind)); },
        [field, &value, kind] { return readNumber(field->text(), kind, &value); }, &value);
    return field;
}

QLineEdit* THeaderFields::Days(const TFieldPlace& s, int& days) {
    QLineEdit* field = Field<QLineEdit>(s);
    m_numbers.insert(field, NumberKind::Days);
    Bind(
        field, [field, &days] { field->setText(numberText(days, NumberKind::Days)); },
        [field, &days] {
            double v = 0;
            if (!readNumber(field->text(), NumberKind::Days, &v))
                return false;
            // readNumber has already checked the bounds, so the cast is exact.
            days = static_cast<int>(v);
            return true;
        });
    return field;
}

bool THeaderFields::ReadNumber(QLineEdit* field, double* value) const {
    // A field not registered as a number is read as an Amount.
    const NumberKind kind = m_numbers.value(field, NumberKind::Amount);
    double v = 0;
    if (readNumber(field->text(), kind, &v)) {
        if (value)
            *value = v;
        return true;
    }
    const QString what = kind == NumberKind::Days ? QStringLiteral("天数") : QStringLiteral("数值");
    // Quotes at most the first 40 characters of the trimmed text. The focus and selection then go
    // back to the field for correction.
    ShowInfo(u'\'' + field->text().trimmed().left(40) + QStringLiteral("' 不是有效的") + what);
    field->setFocus();
    field->selectAll();
    return false;
}

bool THeaderFields::numberRefused(QWidget* w) const {
    auto* field = qobject_cast<QLineEdit*>(w);
    // Only registered number fields are checked. A refusal also shows its message and refocuses
    // the field, through ReadNumber.
    return field && m_numbers.contains(field) && !ReadNumber(field);
}

bool THeaderFields::numbersValid(QWidget* only) const {
    // Goes through the bindings, so only bound number fields are checked. With only set, just that
    // field is checked.
    for (const Binding& b : m_bindings)
        if ((!only || b.field == only) && numberRefused(b.field))
            return false;
    return true;
}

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
    // Replaces the whole order, including the order built by Add.
    m_order = order;
    for (QWidget* w : m_order)
        w->installEventFilter(m_filter);
}

bool THeaderFields::Pick(QLineEdit* field, bool typed) {
    const auto it = m_pickers.constFind(field);
    // Without a picker, or on a disabled field, nothing opens and false is returned.
    if (it == m_pickers.constEnd() || !field->isEnabled())
        return false;
    std::unique_ptr<TFrmFindCode> picker = (*it)();
    auto* lookup = qobject_cast<TMyEdit*>(field);
    // The look-up's current value is kept so that a choice naming no row can be undone.
    const LookUp before = lookup ? lookup->value() : LookUp{};
    const auto take = [&](const QString& code) {
        field->setText(code);
        if (lookup) {
            lookup->lookUp();
            // A picker that listed nothing hands its preset back (Esc takes the highlighted
            // row, and there was none): text naming no row leaves the field as it was.
            if (lookup->Hint().isEmpty()) {
                lookup->setValue(before);
                return false;
            }
        }
        m_host.HeaderPicked(field);
        return true;
    };
    // When typed text matches exactly one row, that row is taken without showing the picker.
    if (typed)
        if (const QString only = picker->OnlyMatch(field->text()); !only.isEmpty())
            return take(only);
    // An empty look-up field opens at its last code.
    picker->SelectedId = lookup && !lookup->Hint().isEmpty() && field->text().isEmpty()
                             ? lookup->Hint()
                             : field->text();
    // The focus comes back to the field when the picker closes (a button opened it from
    // elsewhere).
    if (!field->hasFocus())
        field->setFocus();
    // On cancel or an empty choice the field text stays as it was, and HeaderPicked is not called.
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return false;
    return take(picker->SelectedId);
}

bool THeaderFields::Filter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // The line of an editable drop-down stands for it (where the window watches the line).
    if (auto* combo = w ? qobject_cast<QComboBox*>(w->parentWidget()) : nullptr;
        combo && combo->lineEdit() == w)
        w = combo;
    // Widgets outside the order are not handled; false lets the event go on.
    const int at = m_order.indexOf(w);
    if (at < 0)
        return false;
    if (e->type() == QEvent::FocusOut) {
        // The focus going to another window (a picker, a message box) or a pop-up comes back.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // numberRefused is checked only while the host is entering. It shows its message and keeps
        // the focus, so a bad number is not treated as left.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason &&
            m_host.HeaderEntering() && !numberRefused(w))
            left(w);
        // Focus-out is never consumed.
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
    // Both F5 and + open the picker, so + is not typed into a field that has one.
    const bool opens = key == Qt::Key_F5 || key == Qt::Key_Plus;
    if (picks && opens) {
        Pick(field);
        return true;
    }
    // A pick action is used when the field has no picker; for example, a field with only an action
    // still opens on F5 or +.
    if (const auto action = field ? m_pickActions.constFind(field) : m_pickActions.constEnd();
        action != m_pickActions.constEnd() && opens) {
        (*action)();
        return true;
    }
    const int options = m_options.value(w, Plain);
    const bool dropDown = qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w);
    // Arrows move the focus unless the field has ArrowsStay, or unless ArrowsChooseInDropDowns is
    // set and the widget is a combo or date edit, where the arrows change the value.
    const bool arrows = !(options & ArrowsStay) && !(ArrowsChooseInDropDowns && dropDown);
    const bool enter = IsEnterKey(e);
    // Any other key reaches the widget itself.
    if (!enter && !(arrows && (key == Qt::Key_Down || key == Qt::Key_Up)))
        return false;
    // A number that is no number keeps the focus.
    if (m_host.HeaderEntering() && numberRefused(w))
        return true;
    // The host gets the key before any resolving or moving and can consume it.
    if (m_host.HeaderKey(w, key))
        return true;
    // A typed code or name that names no row opens the picker; chosen or not, Enter moves on.
    bool pickerTookFocus = false;
    // EnterMovesOn skips resolving the typed look-up text.
    if (enter && picks && !(options & EnterMovesOn) && !field->text().isEmpty()) {
        if (auto* lookup = qobject_cast<TMyEdit*>(field)) {
            const QString typed = field->text();
            const LookUp before = lookup->value();
            lookup->lookUp();
            if (lookup->Hint().isEmpty()) {
                // The picker opens on the typed text; the field keeps its row meanwhile.
                lookup->setValue(before);
                field->setText(typed);
                // A choice has left the field (HeaderPicked) already. None keeps the row the
                // field had: the move on would drop the typed text as naming no row.
                const bool chosen = Pick(field, true);
                if (!chosen)
                    lookup->setValue(before);
                // The focus is lost when the picker closed without a choice while another window
                // held it; the move on below then runs leave instead of left.
                pickerTookFocus = !chosen && !field->hasFocus();
            }
        }
    }
    // A code names its row by its code, name or initials; one naming none keeps the focus.
    if (enter && field && m_codes.contains(field) && !(options & EnterMovesOn) &&
        m_host.HeaderEntering() && !field->text().trimmed().isEmpty() && !enterCode(field))
        return true;
    if (pickerTookFocus)
        leave(w);
    else if (LeaveFieldOnKeys && m_host.HeaderEntering())
        left(w);
    // Up goes back; Down and Enter go forward.
    const int step = key == Qt::Key_Up ? -1 : 1;
    int to = at + step;
    // EnterLeavesHeader jumps past the last field, so the host's LeaveHeader runs.
    if (enter && (options & EnterLeavesHeader))
        to = m_order.size();
    // A field disabled or hidden (a return hides the trade bill's money fields) is passed over.
    while (to >= 0 && to < m_order.size() &&
           !(m_order[to]->isEnabled() && m_order[to]->isVisibleTo(m_order[to]->window())))
        to += step;
    // Running off the front (to below 0) moves nothing, and the focus stays put.
    if (to >= 0 && to < m_order.size())
        m_order[to]->setFocus();
    else if (to >= m_order.size())
        m_host.LeaveHeader();
    // Enter and the moving arrows are consumed even when the focus does not move.
    return true;
}

void THeaderFields::leave(QWidget* w) {
    // The field lost the focus to the picker, which does not count as leaving; moving on from
    // there does.
    if (auto* lookup = qobject_cast<TMyEdit*>(w))
        lookup->lookUp();
    if (m_host.HeaderEntering())
        left(w);
}

void THeaderFields::left(QWidget* w) {
    auto* field = qobject_cast<QLineEdit*>(w);
    if (const auto kind = field ? m_codes.constFind(field) : m_codes.constEnd();
        kind != m_codes.constEnd()) {
        const QString typed = field->text().trimmed();
        // For example, "ab" that matches only "AB01" becomes "AB01". No match, or several matches,
        // clears the field.
        const QStringList codes = typed.isEmpty() ? QStringList() : kind->find(typed);
        if (codes.size() != 1)
            field->clear();
        else if (codes.first() != typed)
            field->setText(codes.first());
    }
    // The host hears of the leave after the code has been normalized.
    m_host.HeaderFieldLeft(w);
}

bool THeaderFields::enterCode(QLineEdit* field) {
    // Callers reach this only for fields in m_codes.
    const CodeFinder& kind = m_codes[field];
    const QString typed = field->text().trimmed();
    const QStringList codes = kind.find(typed);
    if (codes.size() == 1) {
        if (codes.first() != typed)
            field->setText(codes.first());
        return true;
    }
    // Several matches open the picker on the typed text; the result of the pick decides whether
    // the focus moves on.
    if (codes.size() > 1)
        return Pick(field, true);
    // Without an unknown-text message, an unmatched code is cleared silently and the focus moves
    // on.
    if (kind.unknownText.isEmpty()) {
        field->clear();
        return true;
    }
    // unknownText receives the typed text through its %1 placeholder.
    ShowInfo(kind.unknownText.arg(typed));
    field->setFocus();
    field->selectAll();
    return false;
}

void THeaderFields::Bind(QWidget* field, std::function<void()> show, std::function<bool()> write,
                         const void* value) {
    // Bindings keep creation order, and Show and Write run through them in that order.
    m_bindings.append({field, std::move(show), std::move(write), value});
}

bool THeaderFields::Focus(const void* value) const {
    for (const Binding& b : m_bindings) {
        // A null key never matches. The first bound field with that key that is enabled and
        // visible takes the focus.
        if (!value || b.value != value || !b.field->isEnabled() ||
            !b.field->isVisibleTo(b.field->window()))
            continue;
        b.field->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(b.field))
            line->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(b.field); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        return true;
    }
    return false;
}

void THeaderFields::Bind(QDateEdit* field, QDate& value) {
    Bind(
        field, [field, &value] { field->setDate(value.isValid() ? value : Login().SysDate); },
        [field, &value] {
            value = field->date();
            return true;
        },
        &value);
}

void THeaderFields::Bind(QLineEdit* field, QString& value, bool trimmed) {
    Bind(
        field, [field, &value] { field->setText(value); },
        [field, &value, trimmed] {
            value = trimmed ? field->text().trimmed() : field->text();
            return true;
        },
        &value);
}

void THeaderFields::Bind(QComboBox* field, QString& value) {
    Bind(
        field, [field, &value] { field->setCurrentText(value); },
        [field, &value] {
            value = field->currentText();
            return true;
        },
        &value);
}

void THeaderFields::Bind(TMyEdit* field, QString& code, QString* name) {
    Bind(
        field,
        [field, &code, name] {
            if (code.isEmpty()) {
                field->setValue({});
                field->clear();
            } else {
                // The name comes from the pointer when one is given, and otherwise from nameOf.
                field->setValue({code, name ? *name : field->nameOf(code)});
            }
        },
        [field, &code, name] {
            // settle runs before Hint is read. For an empty code the name is cleared.
            field->settle();
            code = field->Hint();
            if (name)
                *name = code.isEmpty() ? QString() : field->value().name;
            return true;
        },
        &code);
}

void THeaderFields::Show() const {
    for (const Binding& b : m_bindings)
        b.show();
}

bool THeaderFields::Write() const {
    // Nothing is written while a number is refused.
    if (!numbersValid())
        return false;
    // Stops at the first failing write; bindings before it have already written their values.
    for (const Binding& b : m_bindings)
        if (!b.write())
            return false;
    return true;
}

void THeaderFields::Show(QWidget* field) const {
    for (const Binding& b : m_bindings)
        if (b.field == field)
            b.show();
}

bool THeaderFields::Write(QWidget* field) const {
    // Only this field's number is checked, so another bad number does not block it.
    if (!numbersValid(field))
        return false;
    for (const Binding& b : m_bindings)
        if (b.field == field && !b.write())
            return false;
    return true;
}
