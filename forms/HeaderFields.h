#pragma once

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

class QComboBox;
class QDate;
class QDateEdit;
class QEvent;
class QLineEdit;
class QObject;
class QWidget;
class TFrmFindCode;
class TMyEdit;

// What a window does around its header fields; the fields call it.
class THeaderHost {
public:
    virtual ~THeaderHost() = default;
    // A bill is being entered: leaving a field counts only then.
    virtual bool HeaderEntering() const = 0;
    // Enter, Down or Up in field, before the move; true when the window handled the key.
    virtual bool HeaderKey(QWidget* field, int key) {
        (void)field;
        (void)key;
        return false;
    }
    // A field was left while a bill is entered.
    virtual void HeaderFieldLeft(QWidget* field) { (void)field; }
    // A picker put its choice into field; by default the field is left.
    virtual void HeaderPicked(QLineEdit* field) { HeaderFieldLeft(field); }
    // Enter past the last field.
    virtual void LeaveHeader() {}
};

// The header fields of a bill window, each declared once: how it is shown from the bill's
// logic and written into it, its picker, its place in the Enter order and its key options.
// In the order, Enter, Down and Up move to the next (previous) enabled field, past the last one
// LeaveHeader runs; F5 or "+" opens a field's picker; Enter on text that names no row opens it
// too. The window passes its event filter's events to Filter.
class THeaderFields {
public:
    using PickerMaker = std::function<std::unique_ptr<TFrmFindCode>()>;
    // A field's key options.
    enum Option {
        Plain = 0,
        // Up and Down are the field's own: a date or drop-down chooses with them, a text field
        // ignores them.
        ArrowsStay = 1,
        // Enter moves on without looking the text up (leaving the field still does).
        EnterMovesOn = 2,
    };

    // filter is the window whose event filter calls Filter.
    THeaderFields(THeaderHost& host, QObject* filter);

    // Up and Down choose in every date and drop-down field of the order.
    bool ArrowsChooseInDropDowns = false;
    // A field is also left (HeaderFieldLeft) by the keys that move on, before the move.
    bool LeaveFieldOnKeys = false;

    void SetPicker(QLineEdit* field, PickerMaker make);
    // A picker of the window's own (not a code picker): F5 and "+" run it.
    void SetPickAction(QLineEdit* field, std::function<void()> pick);
    void SetOptions(QWidget* field, int options);
    // The fields Enter moves through, in their order (a field may leave or join it later).
    void SetOrder(const QList<QWidget*>& order);
    const QList<QWidget*>& Order() const { return m_order; }
    // Opens the picker of a field with its text; true when a row was chosen.
    bool Pick(QLineEdit* field);
    // True when the event was a header key and has been handled.
    bool Filter(QObject* o, QEvent* e);

    // A field bound to the bill's logic: show puts the logic's value on screen, write puts the
    // screen's into the logic (false when the text is refused, having said why). Fields are
    // shown and written in the order they are bound.
    void Bind(QWidget* field, std::function<void()> show, std::function<bool()> write);
    // A date; an empty one shows the business date.
    void Bind(QDateEdit* field, QDate& value);
    // A text, kept without its outer blanks where trimmed.
    void Bind(QLineEdit* field, QString& value, bool trimmed = false);
    // The text of an editable drop-down.
    void Bind(QComboBox* field, QString& value);
    // A look-up field: its code, and the name shown where the logic keeps it (else the field
    // finds the name of the code).
    void Bind(TMyEdit* field, QString& code, QString* name = nullptr);
    void Show() const;
    // False at the first field that refused its text.
    bool Write() const;

private:
    struct Binding {
        QWidget* field;
        std::function<void()> show;
        std::function<bool()> write;
    };
    bool moveKey(QWidget* w, int at, int key, bool enter);

    THeaderHost& m_host;
    QObject* m_filter;
    QList<QWidget*> m_order;
    QHash<QLineEdit*, PickerMaker> m_pickers;
    QHash<QLineEdit*, std::function<void()>> m_pickActions;
    QHash<QWidget*, int> m_options;
    QList<Binding> m_bindings;
};
