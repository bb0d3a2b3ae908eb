#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QDate;
class QDateEdit;
class QEvent;
class QGridLayout;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
class TFrmFindCode;
class TMyEdit;

// A number field's kind: what it takes, how it shows and what its refusal says.
enum class NumberKind {
    Amount,  // a figure of the books, at the set's amount decimals once left
    Rate,    // a rate or percentage, shown as typed (up to four decimals: 100, 95.5)
    Days,    // whole days from 0 to 9999
};

// A header field besides its value: its object name, its caption and grid cell (no row: the
// window places it), what stands beside it in its cell (a picker button, a unit), its place in
// the Enter order (after a field, else last) and key options.
struct TFieldPlace {
    const char* name = nullptr;
    QString caption = {};
    int row = -1;
    int col = 0;
    int span = 1;  // the grid columns the field takes
    int maxLength = 0;
    int options = 0;
    QWidget* after = nullptr;
    QWidget* parent = nullptr;     // the header panel unless given
    const char* button = nullptr;  // a picker button of this object name right of the field
    QString suffix = {};           // a unit right of the field ("%", "天")

    TFieldPlace& Length(int n) {
        maxLength = n;
        return *this;
    }
    TFieldPlace& Span(int n) {
        span = n;
        return *this;
    }
    TFieldPlace& Keys(int o) {
        options = o;
        return *this;
    }
    TFieldPlace& After(QWidget* w) {
        after = w;
        return *this;
    }
    TFieldPlace& On(QWidget* p) {
        parent = p;
        return *this;
    }
    // The window connects the button (THeaderFields::PickButton) to what it picks.
    TFieldPlace& WithButton(const char* objectName) {
        button = objectName;
        return *this;
    }
    TFieldPlace& Suffix(const QString& unit) {
        suffix = unit;
        return *this;
    }
};

// A field at a cell of the header grid under its caption.
inline TFieldPlace FieldAt(const char* name, const QString& caption, int row, int col) {
    return {.name = name, .caption = caption, .row = row, .col = col};
}
// A field the window places itself.
inline TFieldPlace FieldNamed(const char* name) {
    return {.name = name};
}

// The small "..." button beside a field that opens its picker; it takes no focus.
QPushButton* MakePickButton(const QString& name, QWidget* parent);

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
    // A field was left for another control of the window (or the window went) while a bill is
    // entered; a picker or message box taking the focus for a while leaves nothing.
    virtual void HeaderFieldLeft(QWidget* field) { (void)field; }
    // A picker put its choice into field; by default the field is left.
    virtual void HeaderPicked(QLineEdit* field) { HeaderFieldLeft(field); }
    // Enter past the last field.
    virtual void LeaveHeader() {}
};

// The header fields of a bill window, each declared once: how it is shown from the bill's
// logic and written into it, its picker, its place in the Enter order and its key options.
// In the order, Enter, Down and Up move to the next (previous) enabled field, past the last one
// LeaveHeader runs; F5 or "+" opens a field's picker, after which the focus is back in the field;
// Enter on text that names no row opens it too and then moves on, chosen or not. The window
// passes its event filter's events to Filter.
class THeaderFields {
public:
    using PickerMaker = std::function<std::unique_ptr<TFrmFindCode>()>;
    // What a code field takes: its picker, and the codes a typed text names (its code alone, else
    // every row whose name or search codes hold it; without it any code stays). Enter on a text
    // takes the one code it names, opens the picker on several and on none says unknownText
    // ("%1" the text), keeping the focus; leaving the field otherwise takes the one code or
    // clears the text.
    struct CodeKind {
        PickerMaker picker;
        std::function<QStringList(const QString& text)> find = {};
        QString unknownText = {};
    };
    // A field's key options.
    enum Option {
        Plain = 0,
        // Up and Down are the field's own: a date or drop-down chooses with them, a text field
        // ignores them.
        ArrowsStay = 1,
        // Enter moves on without looking the text up (leaving the field still does).
        EnterMovesOn = 2,
        // Enter, after the look-up, leaves the header (LeaveHeader) instead of going to the
        // next field; Down still goes there.
        EnterLeavesHeader = 4,
    };

    // filter is the window whose event filter calls Filter.
    THeaderFields(THeaderHost& host, QObject* filter);

    // Where declared fields go: the panel they are built on and its grid, each cell a caption
    // and its field, cellWidth grid columns apart.
    void SetPanel(QWidget* panel, QGridLayout* grid, int cellWidth = 2);

    // Each declares a field in one call: builds it, places it with its caption, puts it in the
    // Enter order with its options and binds it to a value of the logic's header.
    QDateEdit* Date(const TFieldPlace& s, QDate& value);
    // A text, kept without its outer blanks where trimmed.
    QLineEdit* Text(const TFieldPlace& s, QString& value, bool trimmed = false);
    // An editable drop-down of texts.
    QComboBox* DropDown(const TFieldPlace& s, const QStringList& items, QString& value);
    // A field that names a row of table, with its picker: the row's code, and its name where the
    // logic keeps it.
    TMyEdit* Lookup(const TFieldPlace& s, const QString& table, PickerMaker picker, QString& code,
                    QString* name = nullptr);
    // A code of its kind typed or chosen in its picker, kept without its outer blanks (an
    // account); the unbound one the window binds itself.
    QLineEdit* Code(const TFieldPlace& s, CodeKind kind, QString& value);
    QLineEdit* Code(const TFieldPlace& s, CodeKind kind);
    // A number of its kind: refused (ReadNumber) when the field is left, when Enter or an arrow
    // would move on from it and before any field is written.
    QLineEdit* Number(const TFieldPlace& s, NumberKind kind, double& value);
    QLineEdit* Days(const TFieldPlace& s, int& days);
    // A field the window binds itself (Bind): built, or given built, placed and ordered as
    // declared.
    void Add(const TFieldPlace& s, QWidget* field);
    template <class W>  // QLineEdit or QComboBox
    W* Field(const TFieldPlace& s);
    TMyEdit* Lookup(const TFieldPlace& s, const QString& table, PickerMaker picker);

    // The picker button declared beside a field (none without one).
    QPushButton* PickButton(QWidget* field) const { return m_buttons.value(field); }

    // The number a number field holds (0 when empty); false, having said why, with the focus in
    // the field and its text selected, when the text is no number of its kind.
    bool ReadNumber(QLineEdit* field, double* value = nullptr) const;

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
    // Opens the picker of a field with its text (the focus in the field, also when a button
    // opened it); true when a row was chosen. Text typed that named no row (typed) takes the
    // one row the picker would offer for it at once, as the goods cell does.
    bool Pick(QLineEdit* field, bool typed = false);
    // True when the event was a header key and has been handled.
    bool Filter(QObject* o, QEvent* e);

    // A field bound to the bill's logic: show puts the logic's value on screen, write puts the
    // screen's into the logic (false when the text is refused, having said why). Fields are
    // shown and written in the order they are bound; every number is checked before the first
    // is written. value is the logic's member the field stands for, where a refusal may name it.
    void Bind(QWidget* field, std::function<void()> show, std::function<bool()> write,
              const void* value = nullptr);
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
    // One field alone (a field whose value the window needs at once, or puts anew).
    void Show(QWidget* field) const;
    bool Write(QWidget* field) const;
    // Puts the focus in the field bound to the logic's member at value, its text selected;
    // false when no enabled field in sight stands for it.
    bool Focus(const void* value) const;

private:
    struct Binding {
        QWidget* field;
        std::function<void()> show;
        std::function<bool()> write;
        const void* value;
    };
    // The field is left as a move to another field leaves it, when the focus is elsewhere.
    void leave(QWidget* w);
    // The field was left while a bill is entered: an unknown code goes, then the window hears.
    void left(QWidget* w);
    // A number field whose text is refused (having said why).
    bool numberRefused(QWidget* w) const;
    bool numbersValid(QWidget* only = nullptr) const;

    THeaderHost& m_host;
    QObject* m_filter;
    QList<QWidget*> m_order;
    QHash<QLineEdit*, PickerMaker> m_pickers;
    QHash<QLineEdit*, std::function<void()>> m_pickActions;
    struct CodeFinder {
        std::function<QStringList(const QString&)> find;
        QString unknownText;
    };
    QHash<QLineEdit*, CodeFinder> m_codes;
    // Enter on a code field's text: true when it names one code (now the field's text) or a
    // picker took one; false, having said why, when the focus stays.
    bool enterCode(QLineEdit* field);
    QHash<QWidget*, int> m_options;
    QList<Binding> m_bindings;
    QHash<QLineEdit*, NumberKind> m_numbers;
    QWidget* m_panel = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<QWidget*, QPushButton*> m_buttons;
    int m_cellWidth = 2;
};
