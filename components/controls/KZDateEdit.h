#pragma once

#include <QDateEdit>

// The system's date field: shown and typed as yyyy-MM-dd, with the drop-down calendar. A date
// typed as it is shown lands in its parts whatever the separators: "2026-11-01", "2026/11/01",
// "2026.11.01", "20261101" and "2026-1-1" all give that date. A separator after a part that
// filled itself (and moved on) is taken as read; one after a shorter part moves on to the next.
// The field's keys start at the year however the focus came in, by the mouse too; a click into
// the field that has the focus already takes the part clicked whole (the last one past the text),
// and a whole date typed then is taken whole.
// A digit no date can take (month 13) is said to be wrong; the date is then typed again from
// the year.
// Tab and Shift+Tab go on to the next or previous field, as in every other field.
class TKZDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TKZDateEdit(QWidget* parent = nullptr);
    TKZDateEdit(const QDate& date, QWidget* parent);
    // A refused date is typed again whole: the focus back in the field and its keys at the year,
    // wherever the cursor was (a message box gives the focus back to the part last typed).
    void Retype();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startAtYear();

    bool m_partFilled = false;   // the last digit filled a part and moved on
    bool m_mouseEntry = false;   // the focus came by a click not yet let go
    bool m_clickedPart = false;  // a part was chosen by a click; only digits typed since
    QString m_typedSinceClick;
};
