/*
 * Checks NumPadCalculator, the calculator behind the number pad, which takes one character at a
 * time through input(). A case sets the field's text with setText, calls prepareForPopup, feeds
 * keys and then reads display(). In the keys, "\r" is Enter, "\b" is backspace, "_" negates and
 * "C" clears. Only Enter yields Outcome::Accept.
 */
#include "components/controls/KZNumCalc.h"

#include <gtest/gtest.h>

namespace {
// Feeds keys; "\r" is Enter, "\b" backspace. Returns whether Enter accepted.
bool feed(NumPadCalculator& c, const QString& keys) {
    bool accepted = false;
    for (QChar k : keys)
        accepted = c.input(k) == NumPadCalculator::Outcome::Accept || accepted;
    return accepted;
}
}  // namespace

TEST(NumPadCalculator, KeySequences) {
    struct Case {
        const char* start;  // the field's text when the pad opens
        const char* keys;
        const char* display;
        bool accepted;
    };
    // Percent is taken of the left operand, for example 50+10% is 50+5 = 55. Decimal results print
    // exactly, so 0.1+0.2 gives 0.3. A repeated point is ignored, "1..5" gives 1.5. After
    // prepareForPopup the field value is replaced by the first digit but still serves as a left
    // operand.
    const Case cases[] = {
        {"0", "12+3\r", "15", true},
        {"0", "50+10%", "55", false},
        {"0", "200*10%", "20", false},
        {"0", "50-10%=", "45", false},
        {"0", "0.1+0.2=", "0.3", false},
        {"0", "7/2=", "3.5", false},
        {"0", "2*3+4=", "10", false},
        {"12.5", "3", "3", false},       // a value in the field is replaced by the first digit
        {"12.5", "+1=", "13.5", false},  // or used as the left operand
        {"0", "1..5", "1.5", false},
        {"0", "7_", "-7", false},
        {"0", "7_\b", "0", false},  // backspace on "-7"
        {"0", "123\b", "12", false},
        {"0", "1c", "0", false},
        {"0", "\r", "0", true},
        {"1E5", "3", "3", false},  // a new number replaces the exponent form
    };
    for (const Case& c : cases) {
        // A new calculator for each case, so no state carries over.
        NumPadCalculator calc;
        calc.setText(QString::fromLatin1(c.start));
        calc.prepareForPopup();
        const bool accepted = feed(calc, QString::fromLatin1(c.keys));
        EXPECT_EQ(calc.display(), QString::fromLatin1(c.display)) << c.start << " " << c.keys;
        EXPECT_EQ(accepted, c.accepted) << c.keys;
    }
}

// After 8/0 the state is Error and value() is 0. Every key but "C" is ignored, Enter included,
// which then accepts nothing.
TEST(NumPadCalculator, DivisionByZeroBlocksAllButClear) {
    NumPadCalculator calc;
    calc.clear();
    feed(calc, QStringLiteral("8/0="));
    EXPECT_EQ(calc.display(), QStringLiteral("Error"));
    EXPECT_EQ(calc.state(), NumPadCalculator::Error);
    EXPECT_EQ(calc.value(), 0);
    EXPECT_FALSE(feed(calc, QStringLiteral("12+\r")));
    EXPECT_EQ(calc.display(), QStringLiteral("Error"));
    feed(calc, QStringLiteral("C"));
    EXPECT_EQ(calc.state(), NumPadCalculator::NewNumber);
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    feed(calc, QStringLiteral("4+1="));
    EXPECT_EQ(calc.display(), QStringLiteral("5"));
}

TEST(NumPadCalculator, DisplayChangesAreNotified) {
    NumPadCalculator calc;
    QStringList seen;
    calc.onChange = [&] { seen << calc.display(); };
    calc.setText(QStringLiteral("5"));
    calc.setText(QStringLiteral("5"));  // unchanged: no notification
    feed(calc, QStringLiteral("+2="));
    // Three notifications: "5" from the first setText, none from the repeat or from "+", "2" for
    // the typed digit and "7" from "=".
    EXPECT_EQ(seen, (QStringList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("7")}));
}

TEST(NumPadCalculator, ValueOfTheDisplay) {
    struct Case {
        const char* text;
        double value;
    };
    // Surrounding spaces are trimmed; empty or non-numeric text reads as 0.
    const Case cases[] = {{" 12.5 ", 12.5}, {"", 0}, {"abc", 0}, {"-3", -3}};
    for (const Case& c : cases) {
        NumPadCalculator calc;
        calc.setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(calc.value(), c.value) << c.text;
    }
    NumPadCalculator calc;
    calc.setValue(1e20);
    // Large values print in full, without an exponent.
    EXPECT_EQ(calc.display(), QStringLiteral("100000000000000000000"));
    calc.setValue(-0.25);
    EXPECT_EQ(calc.display(), QStringLiteral("-0.25"));
}
