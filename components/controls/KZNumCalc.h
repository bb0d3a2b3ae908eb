#pragma once

#include <QChar>
#include <QString>
#include <functional>

// The four-function calculator behind the number pad. Its display is the number as text; the
// field the pad serves shows it, so every change of the display is notified.
class NumPadCalculator {
public:
    enum State { NewNumber = 0, Entering = 1, Error = 2 };
    enum class Outcome { None, Accept };

    static constexpr QChar kEnter = u'\r';
    static constexpr QChar kBackspace = u'\b';
    static constexpr QChar kDecimal = u'.';

    std::function<void()> onChange;

    QString display() const { return m_display; }
    State state() const { return m_state; }
    QChar pendingOperator() const { return m_operator; }
    double accumulator() const { return m_accumulator; }

    // Notifies only when the text differs.
    void setText(const QString& text);
    // The display as a number; 0 when empty, in the error state or not a number.
    double value() const;
    // Sixteen decimals with trailing zeros and a trailing separator removed.
    void setValue(double x);
    void clear();
    // A field with a non-zero value opens the pad: the next digit starts a new number.
    void prepareForPopup();
    // One key of the calculator (upper-cased first); Accept when Enter ends the entry.
    Outcome input(QChar c);

private:
    void startEntry();

    QString m_display;
    State m_state = NewNumber;
    QChar m_operator;
    double m_accumulator = 0;
};
