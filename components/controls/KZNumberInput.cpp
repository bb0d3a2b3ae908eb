#include "components/controls/KZNumberInput.h"

#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <limits>

TKZNumberValidator::TKZNumberValidator(int decimals, QObject* parent)
    : QDoubleValidator(-text::kNumberLimit, text::kNumberLimit, decimals, parent) {
    setNotation(QDoubleValidator::StandardNotation);
    setLocale(QLocale::c());
}

QDoubleValidator::State TKZNumberValidator::validate(QString& input, int& pos) const {
    const State s = QDoubleValidator::validate(input, pos);
    if (s == Invalid)
        return s;
    // The base class lets a number beyond the range through as "intermediate" (a paste of
    // three hundred nines became infinity); such a text can never become valid.
    QString digits = input.trimmed();
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    const qsizetype dot = digits.indexOf(u'.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > 13)
        return Invalid;
    double v = 0;
    if (text::parseNumber(input, &v) && !text::isBookNumber(v))
        return Invalid;
    return s;
}

namespace {

// Says so, naming the field, when typed, pasted or composed text would not leave a number the
// field can read whole: the validator alone drops it without a word ("5千元" kept 5).
class NumberInputGuard : public QObject {
public:
    explicit NumberInputGuard(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_edit || m_edit->isReadOnly())
            return false;
        QString inserted;
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->matches(QKeySequence::Paste))
                inserted = QApplication::clipboard()->text();
            else if (!(k->modifiers() &
                       (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                     !k->text().isEmpty() && k->text().at(0).isPrint())
                inserted = k->text();
        } else if (e->type() == QEvent::InputMethod) {
            inserted = static_cast<QInputMethodEvent*>(e)->commitString();
        }
        if (inserted.isEmpty() || takes(inserted))
            return false;
        const QString name = fieldName();
        ui::information(QStringLiteral("提示"),
                        (name.isEmpty() ? QString() : name + QStringLiteral(": ")) +
                            QStringLiteral("您输入的数字不合法: ") + inserted);
        return true;
    }

private:
    // Whether the field's text with the insertion in place of the selection is a number or the
    // start of one.
    bool takes(const QString& inserted) const {
        QString text = m_edit->text();
        int at = m_edit->cursorPosition();
        if (m_edit->hasSelectedText()) {
            at = m_edit->selectionStart();
            text.remove(at, m_edit->selectedText().size());
        }
        text.insert(at, inserted);
        int pos = at + static_cast<int>(inserted.size());
        const QValidator* v = m_edit->validator();
        return !v || v->validate(text, pos) != QValidator::Invalid;
    }
    // The caption of the field's label, without its colon.
    QString fieldName() const {
        if (!m_edit->accessibleName().isEmpty())
            return m_edit->accessibleName();
        for (const QLabel* l : m_edit->window()->findChildren<QLabel*>())
            if (l->buddy() == m_edit) {
                QString t = l->text().remove(u'&').trimmed();
                while (t.endsWith(u':') || t.endsWith(u'：'))
                    t.chop(1);
                return t.trimmed();
            }
        return {};
    }

    QLineEdit* m_edit;
};

}  // namespace

void SetNumberInput(QLineEdit* edit, int decimals) {
    edit->setValidator(new TKZNumberValidator(decimals, edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->installEventFilter(new NumberInputGuard(edit));
}

QVariant NumberFieldValue(const QString& t) {
    if (t.trimmed().isEmpty())
        return {};
    double v = 0;
    if (!text::parseNumber(t, &v) || !text::isBookNumber(v))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}
