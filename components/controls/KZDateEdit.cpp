#include "components/controls/KZDateEdit.h"

#include "platform/ui/Translations.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isSeparator(const QKeyEvent* e) {
    const QString t = e->text();
    return t.size() == 1 && (t[0] == u'-' || t[0] == u'/' || t[0] == u'.' || t[0] == u' ');
}

}  // namespace

TKZDateEdit::TKZDateEdit(QWidget* parent) : TKZDateEdit(QDate::currentDate(), parent) {}

TKZDateEdit::TKZDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setLocale(ui::ChineseLocale());
    calendarWidget()->setLocale(ui::ChineseLocale());
    lineEdit()->installEventFilter(this);
}

void TKZDateEdit::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && isSeparator(e)) {
        e->accept();
        if (m_partFilled) {
            m_partFilled = false;
            return;
        }
        const int next = currentSectionIndex() + 1;
        if (next < sectionCount()) {
            setCurrentSectionIndex(next);
            setSelectedSection(currentSection());
        }
        return;
    }
    const bool digit = e->text().size() == 1 && e->text()[0].isDigit();
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(e);
    m_partFilled = digit && currentSectionIndex() != before;
}

void TKZDateEdit::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    m_partFilled = false;
    const Qt::FocusReason why = e->reason();
    // The click that brought the focus places the cursor after this: the part is chosen once
    // it is let go.
    m_mouseEntry = why == Qt::MouseFocusReason;
    if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason || m_mouseEntry)
        return;
    startAtYear();
}

bool TKZDateEdit::focusNextPrevChild(bool next) {
    // Qt's date field walks its parts with Tab; here Tab leaves the field (the separators and
    // the typed digits walk the parts).
    return QWidget::focusNextPrevChild(next);
}

bool TKZDateEdit::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease) {
        m_partFilled = false;
        if (m_mouseEntry) {
            m_mouseEntry = false;
            startAtYear();
        } else if (!lineEdit()->hasSelectedText()) {
            // The part clicked is taken whole, as Tab takes one; a click beside the text leaves
            // no part chosen, where keys would do nothing: the nearest one then.
            if (currentSectionIndex() < 0 || currentSectionIndex() >= sectionCount()) {
                const bool pastText = lineEdit()->cursorPosition() >= lineEdit()->text().size();
                setCurrentSectionIndex(pastText ? sectionCount() - 1 : 0);
            }
            setSelectedSection(currentSection());
        }
    }
    return QDateEdit::eventFilter(watched, e);
}

void TKZDateEdit::startAtYear() {
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
}
