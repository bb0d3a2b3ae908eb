#include "components/controls/KZNumberInput.h"

#include "platform/text/NumberFormat.h"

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

void SetNumberInput(QLineEdit* edit, int decimals) {
    edit->setValidator(new TKZNumberValidator(decimals, edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QVariant NumberFieldValue(const QString& t) {
    if (t.trimmed().isEmpty())
        return {};
    double v = 0;
    if (!text::parseNumber(t, &v) || !text::isBookNumber(v))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}
