/*
 * A number-pad calculator kept as text: m_display is the number being typed or the last result,
 * m_accumulator the left operand and m_operator the pending operation. input() drives a
 * three-state machine. In NewNumber, the next digit, point or backspace starts over from "0";
 * Entering appends to the display. An operator key folds the display into the accumulator with the
 * pending operator, then records itself as the new one. The Error state, reached by dividing by
 * zero, ignores every key but C.
 */
#include "components/controls/KZNumCalc.h"

#include "platform/text/NumberFormat.h"

void NumPadCalculator::setText(const QString& text) {
    if (text == m_display)
        return;
    m_display = text;
    if (onChange)
        onChange();
}

double NumPadCalculator::value() const {
    const QString t = m_display.trimmed();
    double v = 0;
    if (t.isEmpty() || m_state == Error || !text::parseNumber(t, &v))
        return 0;
    return v;
}

void NumPadCalculator::setValue(double x) {
    // The field is padded to 31 characters, which trim removes. For example, 2.5 prints as
    // "2.5000000000000000", loses its zeros to "2.5", while 3.0 becomes "3." and then "3".
    QString s = QString::asprintf("%31.16f", x);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(kDecimal))
        s.chop(1);
    setText(s.trimmed());
}

void NumPadCalculator::clear() {
    m_state = NewNumber;
    setText(QStringLiteral("0"));
    // With '=' pending, the next operator key only copies the display into the accumulator, since
    // no arithmetic branch matches.
    m_operator = u'=';
}

void NumPadCalculator::prepareForPopup() {
    // A zero value leaves the state as it was, so typing continues the current entry.
    if (value() != 0) {
        m_state = NewNumber;
        m_operator = u'=';
    }
}

void NumPadCalculator::startEntry() {
    if (m_state != NewNumber)
        return;
    m_state = Entering;
    m_display = QStringLiteral("0");  // no notification: the next key changes it again
}

NumPadCalculator::Outcome NumPadCalculator::input(QChar c) {
    c = c.toUpper();
    if (m_state == Error && c != u'C')
        return Outcome::None;
    if (c == kDecimal) {
        startEntry();
        if (!m_display.contains(kDecimal))
            setText(m_display + kDecimal);
    } else if (c == kBackspace) {
        startEntry();
        // Backspace on a single character or on "-d" leaves "0" rather than an empty or bare minus
        // display.
        if (m_display.size() == 1 || (m_display.size() == 2 && m_display.startsWith(u'-')))
            setText(QStringLiteral("0"));
        else
            setText(m_display.left(m_display.size() - 1));
    } else if (c == kEnter || c == u'%' || c == u'*' || c == u'+' || c == u'-' || c == u'/' ||
               c == u'=') {
        // Arithmetic happens only after a number was typed. Two operator keys in a row just
        // replace the pending operator and reload the accumulator from the display.
        if (m_state == Entering) {
            m_state = NewNumber;
            double v = value();
            // With + or -, percent is taken of the accumulator. For example, 200 + 10 % gives v =
            // 200 * 10 / 100 = 20 and a result of 220; with * or / the value is just divided by
            // 100.
            if (c == u'%') {
                if (m_operator == u'*' || m_operator == u'/')
                    v = v / 100;
                else if (m_operator == u'+' || m_operator == u'-')
                    v = m_accumulator * v / 100;
            }
            if (m_operator == u'*') {
                setValue(m_accumulator * v);
            } else if (m_operator == u'+') {
                setValue(m_accumulator + v);
            } else if (m_operator == u'-') {
                setValue(m_accumulator - v);
            } else if (m_operator == u'/') {
                if (v != 0) {
                    setValue(m_accumulator / v);
                } else {
                    // After the error, value() reads 0, so the accumulator becomes 0 and Enter
                    // returns no Accept.
                    m_state = Error;
                    setText(QStringLiteral("Error"));
                }
            }
        }
        m_operator = c;
        m_accumulator = value();
        if (c == kEnter && m_state == NewNumber)
            return Outcome::Accept;
    } else if (c.isDigit() && c.unicode() < 128) {
        startEntry();
        // A lone "0" is replaced rather than extended, so "0" followed by 5 shows "5".
        if (m_display == u"0")
            m_display.clear();
        if (!m_display.contains(u'E'))
            setText(m_display + c);
    } else if (c == u'C') {
        clear();
    } else if (c == u'_') {
        setValue(-value());
    }
    return Outcome::None;
}
