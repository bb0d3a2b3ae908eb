/*
 * Checks the number pad that opens over a TKZEdit of type edtNumber. The fixture places the field
 * in a shown window and gives it focus. Keypad Plus opens the pad, and TKZEdit::SharedNumPad
 * returns the pad in use, or null when none exists. Each key typed on the pad writes the new
 * display into the field at once. Enter or "=" keeps the result and closes the pad, while a second
 * Escape or closing the pad another way puts back the text from before it opened. TearDown hides
 * any pad, so the next test does not start with one open.
 */
#include "components/controls/KZEdits.h"
#include "components/controls/KZNumPad.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

namespace {
class NumberField : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 200);
        field = new TKZEdit(&window);
        field->setGeometry(10, 10, 120, 22);
        field->setDataType(edtNumber);
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 120, 22);
        window.show();
        field->setFocus();
        // Lets the show and the focus change take effect before keys are sent.
        QApplication::processEvents();
    }
    void TearDown() override {
        if (TKZNumPad* pad = TKZEdit::SharedNumPad())
            pad->hide();
    }
    TKZNumPad* openWithPlus() {
        // KeypadModifier marks this as the keypad plus rather than the main-keyboard one.
        QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
        return TKZEdit::SharedNumPad();
    }
    void type(TKZNumPad* pad, const char* keys) {
        for (const char* k = keys; *k; ++k) {
            // '\r' is sent as Return and 27 as Escape; any other character is sent as that key.
            if (*k == '\r')
                QTest::keyClick(pad, Qt::Key_Return);
            else if (*k == 27)
                QTest::keyClick(pad, Qt::Key_Escape);
            else
                QTest::keyClick(pad, *k);
        }
    }
    QWidget window;
    TKZEdit* field = nullptr;
    QLineEdit* other = nullptr;
};
}  // namespace

TEST_F(NumberField, KeypadPlusOpensThePadAndEnterTakesTheResult) {
    field->setText(QStringLiteral("12.5"));
    TKZNumPad* pad = openWithPlus();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));  // no "+" typed
    EXPECT_TRUE(field->PadShown());
    type(pad, "3");
    EXPECT_EQ(field->text(), QStringLiteral("3"));  // the first digit replaces the value
    // 3*4+1 = 13, which Enter writes into the field as it closes the pad.
    type(pad, "*4+1\r");
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("13"));
    EXPECT_FALSE(field->PadShown());
}

TEST_F(NumberField, EscapeClearsThenCloses) {
    field->setText(QStringLiteral("8"));
    TKZNumPad* pad = openWithPlus();
    type(pad, "55");
    EXPECT_EQ(field->text(), QStringLiteral("55"));
    // The first Escape clears the display to "0" and leaves the pad open.
    type(pad, "\x1b");
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    EXPECT_TRUE(pad->isVisible());
    type(pad, "\x1b");
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("8"));  // the text before the pad opened
    // The cancelled pad is let go; the next opening makes a new one.
    EXPECT_EQ(TKZEdit::SharedNumPad(), nullptr);
    TKZNumPad* again = openWithPlus();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(NumberField, ClosingThePadElsewhereCancels) {
    field->setText(QStringLiteral("7"));
    TKZNumPad* pad = openWithPlus();
    type(pad, "9");
    EXPECT_EQ(field->text(), QStringLiteral("9"));
    pad->close();  // what a click outside the pop-up does
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_FALSE(field->PadShown());
}

TEST_F(NumberField, MouseOnTheKeys) {
    struct Case {
        QPoint at;
        int key;
    };
    // KeyAt maps pad coordinates to key indices. Key 18 spans two columns of the bottom row, so x
    // 50 and x 75 both give it. Points at the edge, x 1 or y 101, give 19.
    const Case cases[] = {
        {{3, 3}, 0},    {{78, 3}, 3},  {{30, 50}, 9},   {{50, 90}, 18},
        {{75, 90}, 18}, {{1, 50}, 19}, {{40, 101}, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKZNumPad::KeyAt(c.at), c.key) << c.at.x() << "," << c.at.y();

    field->setText(QString());
    TKZNumPad* pad = openWithPlus();
    const auto click = [&](int key) {
        QTest::mouseClick(pad, Qt::LeftButton, {}, TKZNumPad::KeyRect(key).center());
    };
    click(0);   // 7
    click(7);   // *
    click(4);   // 4
    click(18);  // =, which is Enter
    // 7*4 = 28, and key 18 ("=") acts as Enter, closing the pad.
    EXPECT_EQ(field->text(), QStringLiteral("28"));
    EXPECT_FALSE(pad->isVisible());
}

TEST_F(NumberField, PressedKeyFollowsThePointer) {
    TKZNumPad* pad = openWithPlus();
    QTest::mousePress(pad, Qt::LeftButton, {}, TKZNumPad::KeyRect(5).center());
    EXPECT_EQ(pad->PressedKey(), 5);
    // Released outside the pressed key: nothing is sent.
    QMouseEvent move(QEvent::MouseMove, QPointF(TKZNumPad::KeyRect(0).center()),
                     pad->mapToGlobal(QPointF(TKZNumPad::KeyRect(0).center())), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(pad, &move);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, TKZNumPad::KeyRect(0).center());
    EXPECT_EQ(pad->PressedKey(), TKZNumPad::kNoKey);
    // Still NewNumber: the release away from key 5 sent no key to the calculator.
    EXPECT_EQ(pad->State(), NumPadCalculator::NewNumber);
    // Typing shows the key of the character pressed until the key is released.
    QTest::keyPress(pad, '+');
    // A typed '+' lights key 15 while held and clears when released.
    EXPECT_EQ(pad->PressedKey(), 15);
    QTest::keyRelease(pad, '+');
    EXPECT_EQ(pad->PressedKey(), TKZNumPad::kNoKey);
}

TEST_F(NumberField, ReadOnlyFieldsOpenNoPad) {
    field->setReadOnly(true);
    // A read-only field must ignore all three ways of opening the pad: keypad plus, double-click
    // and the button.
    openWithPlus();
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->Button().BoundsRect().center());
    TKZNumPad* pad = TKZEdit::SharedNumPad();
    EXPECT_TRUE(pad == nullptr || !pad->isVisible());
    EXPECT_FALSE(field->PadShown());
}

TEST_F(NumberField, ButtonClickOpensThePadUnderTheField) {
    const QRect button = field->Button().BoundsRect();
    ASSERT_FALSE(button.isEmpty());
    // The button lies within the last 20 pixels of the field's width.
    EXPECT_GE(button.left(), field->width() - 20);
    QTest::mouseClick(field, Qt::LeftButton, {}, button.center());
    TKZNumPad* pad = TKZEdit::SharedNumPad();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    // In global coordinates, the pad's right edge lines up with the field's width minus 3, and its
    // top is one pixel below the field.
    const QPoint fieldBottomRight = field->mapToGlobal(QPoint(field->width() - 3, field->height()));
    EXPECT_EQ(pad->geometry().right(), fieldBottomRight.x());
    EXPECT_EQ(pad->geometry().top(), fieldBottomRight.y() + 1);
    EXPECT_EQ(pad->size(), QSize(84, 104));
}
