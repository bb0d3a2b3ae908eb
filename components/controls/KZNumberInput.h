#pragma once

#include <QDoubleValidator>
#include <QVariant>

class QLineEdit;

// The validator of the system's number fields: digits with at most the given decimals, and
// nothing that is no finite number within text::kNumberLimit, typed or pasted.
class TKZNumberValidator : public QDoubleValidator {
public:
    explicit TKZNumberValidator(int decimals, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// Makes edit a number field (right-aligned, C locale, TKZNumberValidator). Typed, pasted or
// composed text that would leave no number is refused with a message naming the field (the
// caption of its label, or its accessible name).
void SetNumberInput(QLineEdit* edit, int decimals = 4);

// The value of a number field's text: null when empty, else the number; a text that is no number
// the books take gives NaN, which the record rules refuse with their message.
QVariant NumberFieldValue(const QString& text);
