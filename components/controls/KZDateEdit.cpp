#include "components/controls/KZDateEdit.h"

#include "platform/ui/Translations.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>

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
    if (why == Qt::MouseFocusReason || why == Qt::PopupFocusReason ||
        why == Qt::ActiveWindowFocusReason)
        return;
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
}
