/*
 * Tests the TKZCalendar widget and the date pad of a date-typed TKZEdit by sending simulated mouse
 * and keyboard input through Qt Test under GoogleTest. The Calendar fixture puts a calendar in a
 * shown window, sets it to 15 March 2006 and counts OnAccept and OnCancel calls, so each test can
 * check the resulting date and how often each callback fired. The DateField fixture gives a
 * focused edit the text "2006-03-05" and opens the shared pad with keypad plus. Its tests compare
 * the edit's text while the pad is open with the text after it closes.
 */
#include "components/controls/KZCalendar.h"
#include "components/controls/KZEdits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

namespace {
class Calendar : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 300);
        cal = new TKZCalendar(&window);
        cal->move(10, 10);
        window.show();
        cal->Date().SetDate(QDate(2006, 3, 15));  // March 2006: cells 3..33 with Monday first
        // The lambdas capture this. TearDown clears them because the window, and the calendar it
        // owns, is destroyed after the counter members.
        cal->OnAccept = [this] { ++accepted; };
        cal->OnCancel = [this] { ++cancelled; };
    }
    void TearDown() override {
        cal->OnAccept = nullptr;
        cal->OnCancel = nullptr;
    }
    // Clicks the centre of the rectangle that CellRect reports, so tests name cells by number
    // rather than by pixels.
    void clickCell(int c, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(cal, Qt::LeftButton, mods, cal->CellRect(c).center());
    }
    void clickArea(TKZCustomCalendar::Area a, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(cal, Qt::LeftButton, mods, cal->AreaRect(a).center());
    }
    // The calendar is a child of this window, so it is destroyed with the window and never deleted
    // by hand.
    QWidget window;
    TKZCalendar* cal = nullptr;
    int accepted = 0;
    int cancelled = 0;
};
}  // namespace

TEST_F(Calendar, LayoutOfTheDefaultSize) {
    EXPECT_EQ(cal->size(), QSize(155, 141));
    EXPECT_EQ(cal->RowHeight(), 16);
    EXPECT_EQ(cal->Unit(), 7);
    // Cell 1 starts at (4, 38) and each cell is 21 by 16. A point 1 px inside the seventh column
    // and sixth row gives 42, so cells run 1 to 42 row by row. A point left of the grid gives -1.
    EXPECT_EQ(cal->CellRect(1), QRect(4, 38, 21, 16));
    EXPECT_EQ(cal->CellAt(QPoint(4 + 21 * 6 + 1, 38 + 16 * 5 + 1)), 42);
    EXPECT_EQ(cal->CellAt(QPoint(2, 40)), -1);
    EXPECT_TRUE(cal->TitleText().contains(QStringLiteral("三月")));
    EXPECT_TRUE(cal->TitleText().contains(QStringLiteral("2006")));
    // With 1 March in cell 3, the 15th lands in cell 3 + 14 = 17.
    EXPECT_EQ(cal->SelectedCell(), 17);
}

TEST_F(Calendar, ClickingDays) {
    // Cell 22 is 3 + 19, the 20th. A day click fires OnAccept once.
    clickCell(22);
    EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 3, 20));
    EXPECT_EQ(accepted, 1);
    clickCell(1);  // 27 February: blank, nothing happens
    EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 3, 20));
    EXPECT_EQ(accepted, 1);
    // With coMonthSwitch, a leading cell moves back to February and keeps the day, 20, without
    // firing OnAccept.
    cal->setOptions(coShowPopups | coMonthSwitch);
    clickCell(1);  // now the month steps back
    EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 2, 20));
    EXPECT_EQ(accepted, 1);
}

TEST_F(Calendar, TrailingCellsKeepThePageUnlessTheMonthSwitches) {
    struct Case {
        TCalendarOptions options;
        QDate firstCellDate;
    };
    // Cell 34 follows 31 March in cell 33. Without month switching the page stays on March, whose
    // first cell is 27 February. With it the page turns to April, whose first cell is 27 March.
    // Both clicks accept, hence 2.
    const Case cases[] = {
        {coShowPopups | coFullDisplay, QDate(2006, 2, 27)},
        {coShowPopups | coFullDisplay | coMonthSwitch, QDate(2006, 3, 27)},
    };
    for (const Case& c : cases) {
        cal->Date().SetDate(QDate(2006, 3, 15));
        cal->setOptions(c.options);
        clickCell(34);  // 1 April
        EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 4, 1));
        EXPECT_EQ(cal->Date().FirstCellDate(), c.firstCellDate);
    }
    EXPECT_EQ(accepted, 2);
}

TEST_F(Calendar, ReleasingOutsideTheDays) {
    // The press lands on cell 20, the drag goes to cell 25 and the release falls in the title
    // strip at y 5. Either way the date stays the 15th and the selection returns to cell 17. Only
    // the run without coCancelIfOut fires OnAccept.
    for (bool cancelIfOut : {true, false}) {
        accepted = 0;
        cal->setOptions(cancelIfOut ? coShowPopups | coCancelIfOut
                                    : TCalendarOptions(coShowPopups));
        QTest::mousePress(cal, Qt::LeftButton, {}, cal->CellRect(20).center());
        QTest::mouseMove(cal, cal->CellRect(25).center());
        QTest::mouseRelease(cal, Qt::LeftButton, {}, QPoint(cal->width() / 2, 5));
        EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 3, 15)) << cancelIfOut;
        EXPECT_EQ(accepted, cancelIfOut ? 0 : 1);
        EXPECT_EQ(cal->SelectedCell(), 17);
    }
}

TEST_F(Calendar, Keys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QDate to;
    };
    // Page keys move a month, or a year with Ctrl. Left and Right move a day, Up and Down move
    // seven days, and Home goes to today.
    const Case cases[] = {
        {Qt::Key_PageUp, {}, QDate(2006, 2, 15)},
        {Qt::Key_PageDown, {}, QDate(2006, 4, 15)},
        {Qt::Key_PageUp, Qt::ControlModifier, QDate(2005, 3, 15)},
        {Qt::Key_PageDown, Qt::ControlModifier, QDate(2007, 3, 15)},
        {Qt::Key_Left, {}, QDate(2006, 3, 14)},
        {Qt::Key_Right, {}, QDate(2006, 3, 16)},
        {Qt::Key_Up, {}, QDate(2006, 3, 8)},
        {Qt::Key_Down, {}, QDate(2006, 3, 22)},
        {Qt::Key_Home, {}, QDate::currentDate()},
    };
    for (const Case& c : cases) {
        cal->Date().SetDate(QDate(2006, 3, 15));
        QTest::keyClick(cal, c.key, c.mods);
        EXPECT_EQ(cal->Date().GetDate(), c.to) << c.key;
    }
    // Navigation keys never accept. Return fires OnAccept and Escape fires OnCancel, once each.
    QTest::keyClick(cal, Qt::Key_Return);
    QTest::keyClick(cal, Qt::Key_Escape);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(Calendar, TitleArrowsMenuAndYear) {
    clickArea(TKZCustomCalendar::aPrev);
    EXPECT_EQ(cal->Date().GetDate(), QDate(2006, 2, 15));
    // Ctrl with the next arrow moves a year, from February 2006 to February 2007.
    clickArea(TKZCustomCalendar::aNext, Qt::ControlModifier);
    EXPECT_EQ(cal->Date().GetDate(), QDate(2007, 2, 15));

    clickArea(TKZCustomCalendar::aMonth);
    TKzMonthPopup* menu = cal->MonthPopup();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 12);
    // Actions are zero-based, so index 6 is July. Triggering it keeps the day and year.
    EXPECT_EQ(menu->actions().at(6)->text(), QStringLiteral("七月"));
    menu->actions().at(6)->trigger();
    // The menu is hidden by hand because the action is triggered directly rather than clicked.
    menu->hide();
    EXPECT_EQ(cal->Date().GetDate(), QDate(2007, 7, 15));

    clickArea(TKZCustomCalendar::aYear);
    TKzYearSpin* spin = cal->YearSpin();
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isVisible());
    EXPECT_EQ(spin->value(), 2007);
    // Two Up presses take 2007 to 2009. Return then closes the spin and applies the year while
    // keeping July 15.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClicks(spin, QStringLiteral("9x"));  // typing is discarded
    EXPECT_EQ(spin->value(), 2009);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_FALSE(spin->isVisible());
    EXPECT_EQ(cal->Date().GetDate(), QDate(2009, 7, 15));

    clickArea(TKZCustomCalendar::aYear);
    // Escape in the reopened spin fires OnCancel and leaves the year as it was.
    QTest::keyClick(cal->YearSpin(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(cal->Date().Year(), 2009);
}

TEST_F(Calendar, TodayStrip) {
    // The widget is made taller than the default 141 px to make room for the today strip.
    cal->resize(155, 170);
    cal->setOptions(coShowTodayBtn | coShowToday);
    clickArea(TKZCustomCalendar::aToday);
    EXPECT_EQ(cal->Date().GetDate(), QDate::currentDate());
    EXPECT_EQ(accepted, 1);
}

namespace {
class DateField : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 300);
        field = new TKZEdit(&window);
        field->setGeometry(10, 10, 120, 22);
        field->setDataType(edtDate);
        field->setText(QStringLiteral("2006-03-05"));
        window.show();
        field->setFocus();
        // Lets the show and focus take effect before any keys are sent.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The pad comes from a static accessor and is not owned by the fixture, so it is hidden to
        // keep it from staying open into the next test.
        if (TKZDatePad* pad = TKZEdit::SharedDatePad())
            pad->hide();
    }
    TKZDatePad* open() {
        QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
        return TKZEdit::SharedDatePad();
    }
    QWidget window;
    TKZEdit* field = nullptr;
};
}  // namespace

TEST_F(DateField, PadOpensOnTheFieldsDateAndEnterTakesIt) {
    TKZDatePad* pad = open();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->Caller, field);
    // The pad opens 2 px left of the field and 1 px below its bottom edge, in global coordinates.
    EXPECT_EQ(pad->geometry().topLeft(), field->mapToGlobal(QPoint(-2, field->height() + 1)));
    EXPECT_EQ(pad->Date().GetDate(), QDate(2006, 3, 5));
    EXPECT_EQ(field->text(), QStringLiteral("2006-03-05"));
    QTest::keyClick(pad, Qt::Key_Right);
    // While the pad is open the text is unpadded. After Return it is zero-padded.
    EXPECT_EQ(field->text(), QStringLiteral("2006-3-6"));  // the live value while open
    QTest::keyClick(pad, Qt::Key_Return);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("2006-03-06"));
    EXPECT_FALSE(field->PadShown());
}

TEST_F(DateField, EscapeAndClickingElsewhereRestoreTheText) {
    for (bool byEscape : {true, false}) {
        TKZDatePad* pad = open();
        ASSERT_TRUE(pad->isVisible());
        QTest::keyClick(pad, Qt::Key_PageDown);
        // PageDown shows April in the field. Escape or closing the pad then puts back the text the
        // field had before opening.
        EXPECT_EQ(field->text(), QStringLiteral("2006-4-5"));
        if (byEscape)
            QTest::keyClick(pad, Qt::Key_Escape);
        else
            pad->close();
        EXPECT_FALSE(pad->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("2006-03-05")) << byEscape;
    }
}

TEST_F(DateField, ClickingADayTakesIt) {
    TKZDatePad* pad = open();
    const TKZCalendarDate& d = pad->Date();
    // FirstCell is the cell of day 1, so adding 19 gives day 20.
    const int cell = d.FirstCell() + 19;  // the 20th
    QTest::mouseClick(pad, Qt::LeftButton, {}, pad->CellRect(cell).center());
    EXPECT_EQ(field->text(), QStringLiteral("2006-03-20"));
    EXPECT_FALSE(pad->isVisible());
}
