#include "forms/MyEdit.h"

#include "platform/db/Connection.h"

#include <QPainter>
#include <QSqlQuery>

TMyEdit::TMyEdit(QWidget* parent) : QLineEdit(parent) {}

void TMyEdit::setBorderType(TBorderType t) {
    m_border = t;
    if (t != btNone)
        setFrame(false);
    update();
}

void TMyEdit::lookUp() {
    if (TableName.isEmpty() || !m_conn)
        return;
    try {
        const QString table = m_conn->checkedTable(TableName);
        QSqlQuery q = m_conn->exec(QStringLiteral("select Id, Name from ") + table +
                                       QStringLiteral(" where Id = ? or Name = ? limit 1"),
                                   {text(), text()});
        if (q.next()) {
            setHint(q.value(0).toString());
            setText(q.value(1).toString());
        } else {
            setHint(QString());
            setText(QString());
        }
    } catch (const db::DbError&) {
        // A failed look-up leaves text and code as they were.
    }
}

void TMyEdit::focusInEvent(QFocusEvent* e) {
    if (!TableName.isEmpty())
        setText(Hint());
    QLineEdit::focusInEvent(e);
}

void TMyEdit::focusOutEvent(QFocusEvent* e) {
    lookUp();
    QLineEdit::focusOutEvent(e);
}

void TMyEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (m_border == btNone)
        return;
    QPainter p(this);
    if (m_border == btUnder) {
        p.setPen(Qt::black);
        p.drawLine(1, height() - 1, width() - 1, height() - 1);
    } else {
        p.setPen(QColor(192, 192, 192));
        p.drawRect(1, 1, width() - 3, height() - 3);
    }
}
