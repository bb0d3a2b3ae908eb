#include "forms/MyEdit.h"

#include "platform/db/Connection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSqlQuery>
#include <QWindow>

TMyEdit::TMyEdit(QWidget* parent) : QLineEdit(parent) {}

// The window's focus changes while its widgets are destroyed: this field hears of them no more.
TMyEdit::~TMyEdit() {
    disconnect(m_awayWatch);
}

TMyEdit* TMyEdit::Lookup(const char* name, const QString& table, const db::Connection* conn,
                         QWidget* parent) {
    auto* e = new TMyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->TableName = table;
    e->TableKey = QStringLiteral("Id");
    e->setAConnection(conn);
    return e;
}

void TMyEdit::setBorderType(TBorderType t) {
    m_border = t;
    if (t != btNone)
        setFrame(false);
    update();
}

void TMyEdit::setValue(const LookUp& row) {
    m_name = row.name;
    setHint(row.code);
    setText(hasFocus() && !TableName.isEmpty() ? row.code : row.name);
}

void TMyEdit::setCode(const QString& code) {
    const QString name = nameOf(code);
    setValue({code, name.isEmpty() ? code : name});
}

QString TMyEdit::nameOf(const QString& code) const {
    if (code.isEmpty() || !m_conn || TableName.isEmpty())
        return {};
    bool failed = false;
    for (const LookUp& r : find(code, &failed))
        if (r.code.compare(code, Qt::CaseInsensitive) == 0)
            return r.name;
    return {};
}

void TMyEdit::take(const LookUp& row) {
    m_name = row.name;
    setHint(row.code);
    setText(row.name);
}

QList<LookUp> TMyEdit::find(const QString& text, bool* failed) const {
    QList<LookUp> rows;
    *failed = false;
    try {
        const QString table = m_conn->checkedTable(TableName);
        const QString code = m_conn->checkedColumn(table, CodeColumn);
        const QString name = m_conn->checkedColumn(table, NameColumn);
        QSqlQuery q =
            m_conn->exec(QStringLiteral("select ") + code + QStringLiteral(", ") + name +
                             QStringLiteral(" from ") + table + QStringLiteral(" where ") + code +
                             QStringLiteral(" = ? or ") + name + QStringLiteral(" = ? limit 2"),
                         {text, text});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
    } catch (const db::DbError&) {
        *failed = true;
    }
    return rows;
}

void TMyEdit::lookUp() {
    if (TableName.isEmpty() || !m_conn || m_busy)
        return;
    const QString typed = text();
    if (Picker && typed.isEmpty()) {
        take({});
        return;
    }
    // A row left as it was stays, even when its name is not unique (a row chosen in a picker
    // is not swapped for the first of its namesakes).
    if (!Hint().isEmpty() && (typed == Hint() || typed == m_name)) {
        setText(m_name);
        return;
    }
    bool failed = false;
    const QList<LookUp> rows = find(typed, &failed);
    if (failed)
        return;  // a failed look-up leaves text and code as they were
    if (rows.size() == 1 || (!rows.isEmpty() && !Picker)) {
        take(rows.first());
        return;
    }
    if (!Picker) {
        take({});
        return;
    }
    pick();
}

void TMyEdit::settle() {
    if (TableName.isEmpty())
        return;
    if (hasFocus() || (text() != m_name && text() != Hint()))
        lookUp();
    else
        setText(m_name);
}

void TMyEdit::pick() {
    if (!Picker || m_busy)
        return;
    const LookUp before{Hint(), m_name};
    // An untouched field opens the picker on its code, typed text on that text.
    const bool untouched = text() == before.code || text() == before.name;
    m_busy = true;
    const std::optional<LookUp> chosen = Picker(untouched ? before.code : text(), !untouched);
    m_busy = false;
    if (chosen && !chosen->code.isEmpty())
        take(*chosen);
    else
        setValue(before);
}

void TMyEdit::watchAway() {
    endAway();
    QWindow* w = window()->windowHandle();
    if (!w)
        return;
    m_away = true;
    // A field given the focus while the window is away (a header moving on after its picker)
    // takes it from this one.
    m_awayWatch = connect(w, &QWindow::focusObjectChanged, this, [this](QObject* now) {
        if (now != this)
            endAway();
    });
}

void TMyEdit::endAway() {
    m_away = false;
    disconnect(m_awayWatch);
}

void TMyEdit::focusInEvent(QFocusEvent* e) {
    // Back from the picker or a message box the field was never left.
    const bool back =
        e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    const bool returning = back && m_away;
    endAway();
    const bool entering = !TableName.isEmpty() && !returning && !m_busy;
    if (entering)
        setText(Hint());
    QLineEdit::focusInEvent(e);
    // Typing replaces the code, unless a click put the cursor somewhere.
    if (entering && e->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TMyEdit::focusOutEvent(QFocusEvent* e) {
    const bool leaving =
        e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (leaving)
        endAway();
    else
        watchAway();
    // A button taking the focus (保存, 取消) decides itself whether the text is settled.
    const bool toButton = Picker && qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QLineEdit::focusOutEvent(e);
    if (leaving && !toButton)
        lookUp();
}

void TMyEdit::keyPressEvent(QKeyEvent* e) {
    const bool opens = e->key() == Qt::Key_F5 ||
                       (e->key() == Qt::Key_Plus && e->modifiers().testFlag(Qt::KeypadModifier));
    if (Picker && opens) {
        pick();
        return;
    }
    QLineEdit::keyPressEvent(e);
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
