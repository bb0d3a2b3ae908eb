#include "components/controls/KZDateEdit.h"

#include "platform/text/DateText.h"
#include "platform/text/TypedDate.h"
#include "platform/ui/MessageService.h"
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
    const bool separator = mods == Qt::NoModifier && isSeparator(e);
    const bool digit = e->text().size() == 1 && e->text()[0].isDigit();
    if (m_clickedPart) {
        if (digit || separator)
            m_typedSinceClick += e->text();
        else
            m_clickedPart = false;
    }
    if (separator) {
        e->accept();
        if (m_partFilled) {
            m_partFilled = false;
        } else if (const int next = currentSectionIndex() + 1; next < sectionCount()) {
            setCurrentSectionIndex(next);
            setSelectedSection(currentSection());
        }
    } else {
        const int before = currentSectionIndex();
        const QString shown = lineEdit()->text();
        QDateEdit::keyPressEvent(e);
        m_partFilled = digit && currentSectionIndex() != before;
        // A digit no date can take (month 13, day 45) changes nothing: said, and the date is
        // typed again from the year.
        if (digit && !m_clickedPart && currentSectionIndex() == before &&
            lineEdit()->text() == shown) {
            ui::information(QString(), text::badDateMessage());
            Retype();
            return;
        }
    }
    // A whole date typed after a click into a later part is the date meant, not digits for
    // that part.
    if (m_clickedPart) {
        if (const QDate typed = text::typedDate(m_typedSinceClick); typed.isValid()) {
            setDate(typed);
            setCurrentSectionIndex(sectionCount() - 1);
            setSelectedSection(currentSection());
            m_partFilled = false;
        }
    }
}

void TKZDateEdit::focusInEvent(QFocusEvent* e) {
    QDateEdit::focusInEvent(e);
    m_partFilled = false;
    m_clickedPart = false;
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
            m_clickedPart = true;
            m_typedSinceClick.clear();
        }
    }
    return QDateEdit::eventFilter(watched, e);
}

void TKZDateEdit::Retype() {
    setFocus(Qt::OtherFocusReason);
    m_partFilled = false;
    m_clickedPart = false;
    m_mouseEntry = false;
    startAtYear();
}

void TKZDateEdit::startAtYear() {
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
}
