#pragma once

#include <QDateEdit>

// The system's date field: shown and typed as yyyy-MM-dd, with the drop-down calendar. A date
// typed as it is shown lands in its parts whatever the separators: "2026-11-01", "2026/11/01",
// "2026.11.01", "20261101" and "2026-1-1" all give that date. A separator after a part that
// filled itself (and moved on) is taken as read; one after a shorter part moves on to the next.
// The field's keys start at the year however the focus came in, except by the mouse.
class TKZDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TKZDateEdit(QWidget* parent = nullptr);
    TKZDateEdit(const QDate& date, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool m_partFilled = false;  // the last digit filled a part and moved on
};
