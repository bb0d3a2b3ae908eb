#pragma once

#include "base/LookUp.h"

#include <QLineEdit>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

// The field that names a master-data row (supplier, client, storage, employee, category ...):
// the user types either a code or a name; on leaving, the field shows the row's name and keeps
// its code in the tooltip (the "hint"); on entering again it shows the code.
// Entered by keys (or given the focus while its window was away, as after a picker that moved
// on to it), the code is selected, so that typing replaces it; coming back to a field that had
// the focus when a picker or message box took it changes nothing.
// With a Picker, text that is not exactly one row opens the picker with that text, and closing
// the picker without a choice puts the field back as it was, so a name is never kept without
// its code. F5 and the keypad "+" open the picker as well. Leaving the field for a button leaves
// the decision to the button: a save settles the field, a cancel drops it.
class TMyEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TBorderType { btNone, btUnder, btSingle };
    enum TFieldType { ftString, ftBoolean, ftInteger, ftNumeric };
    // Opens the table's picker with a text (typed: the user's text, else the field's code);
    // nullopt when it was closed without a choice.
    using PickerFn = std::function<std::optional<LookUp>(const QString& text, bool typed)>;

    explicit TMyEdit(QWidget* parent = nullptr);
    ~TMyEdit() override;
    // A field named name that looks its text up in the master table's Id and Name on conn.
    static TMyEdit* Lookup(const char* name, const QString& table, const db::Connection* conn,
                           QWidget* parent);

    QString TableName;  // master table looked up on leaving; empty: a plain edit
    QString TableKey;
    QString FieldName;
    TFieldType FieldType = ftString;
    int FieldLength = 0;
    int DecimalLength = 0;
    // The columns the look-up compares the text with.
    QString CodeColumn = QStringLiteral("Id");
    QString NameColumn = QStringLiteral("Name");
    PickerFn Picker;

    void setAConnection(const db::Connection* conn) { m_conn = conn; }
    const db::Connection* AConnection() const { return m_conn; }
    void setBorderType(TBorderType t);
    TBorderType BorderType() const { return m_border; }

    // The code of the row found last (empty when none).
    QString Hint() const { return toolTip(); }
    void setHint(const QString& code) { setToolTip(code); }
    // Shows a row: its name as the text (the code while the field has the focus), its code as
    // the hint.
    void setValue(const LookUp& row);
    LookUp value() const { return {Hint(), m_name}; }
    // Shows the row of a code (the code alone when no row has it).
    void setCode(const QString& code);
    // The name of the row of a code; empty when no row has it.
    QString nameOf(const QString& code) const;

    // Runs the look-up of leaving the field on the current text.
    void lookUp();
    // Settles typed text that was not looked up yet (a save pressed before the field was left
    // for another field).
    void settle();
    // Opens the picker with the field's text; a choice replaces the row, none keeps it.
    void pick();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The rows whose code or name is the text (at most two are read).
    QList<LookUp> find(const QString& text, bool* failed) const;
    void take(const LookUp& row);
    // The focus went to another window or a pop-up: whether it comes back here is seen on the
    // window's focus changes meanwhile.
    void watchAway();
    void endAway();

    const db::Connection* m_conn = nullptr;
    TBorderType m_border = btNone;
    QString m_name;  // the name of the row found last
    bool m_busy = false;
    bool m_away = false;  // had the focus when its window lost it, and still is the window's
    QMetaObject::Connection m_awayWatch;
};
