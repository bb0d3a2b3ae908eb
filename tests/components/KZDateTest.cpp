/*
 * Tests the date value type TkzDate and its calendar-page form TKZCalendarDate, mostly through
 * tables of cases. The cases cover day, week, month and year steps, increments over many months,
 * setting parts with change notices, date text that follows a format, and the page of cells a
 * month is laid out on. A typical case sets a date, runs one operation and compares the resulting
 * date or cell numbers. The calendar tests read cells only after BuildPage or SetDate has laid out
 * the page.
 */
#include "components/controls/KZDate.h"

#include <gtest/gtest.h>

namespace {
// Shortens the QDate constructions in the case tables.
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}
}  // namespace

TEST(KZDate, StepsClampOrRollOver) {
    struct Case {
        QDate from;
        // A pointer to a member with no arguments lets one table hold every step; each one is
        // called through (date.*c.step)().
        void (TkzDate::*step)();
        QDate to;
    };
    // Month and year steps clamp the day to the target month's length: 31 January plus a month is
    // 28 February in 2006 but 29 February in the leap year 2008. Day and week steps roll over
    // month and year ends instead, so 25 February plus seven days is 4 March.
    const Case cases[] = {
        {d(2006, 1, 31), &TkzDate::NextDay, d(2006, 2, 1)},
        {d(2006, 12, 31), &TkzDate::NextDay, d(2007, 1, 1)},
        {d(2006, 3, 1), &TkzDate::PrevDay, d(2006, 2, 28)},
        {d(2006, 1, 1), &TkzDate::PrevDay, d(2005, 12, 31)},
        {d(2006, 1, 31), &TkzDate::NextMonth, d(2006, 2, 28)},
        {d(2008, 1, 31), &TkzDate::NextMonth, d(2008, 2, 29)},
        {d(2006, 3, 31), &TkzDate::PrevMonth, d(2006, 2, 28)},
        {d(2006, 1, 15), &TkzDate::PrevMonth, d(2005, 12, 15)},
        {d(2006, 12, 15), &TkzDate::NextMonth, d(2007, 1, 15)},
        {d(2006, 2, 25), &TkzDate::NextWeek, d(2006, 3, 4)},
        {d(2006, 3, 3), &TkzDate::PrevWeek, d(2006, 2, 24)},
        {d(2008, 2, 29), &TkzDate::NextYear, d(2009, 2, 28)},
        {d(2008, 2, 29), &TkzDate::PrevYear, d(2007, 2, 28)},
    };
    for (const Case& c : cases) {
        TkzDate date;
        date.SetDate(c.from);
        (date.*c.step)();
        // The message prints the starting date in ISO form, so a failing row can be told apart.
        EXPECT_EQ(date.GetDate(), c.to) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST(KZDate, IncDateOverManyMonths) {
    struct Case {
        int days, months, years;
        bool rollover;
        QDate from, to;
    };
    // Arguments are days, months, years, the rollover flag and the start date. With rollover, 31
    // January plus 40 days is 12 March (28 days of February, then 12). Without rollover, that same
    // case is expected unchanged. Going 40 days back from 1 March still reaches 20 January (29
    // days, then 11 more).
    const Case cases[] = {
        {0, 14, 0, false, d(2006, 11, 30), d(2008, 1, 30)},
        {0, -14, 0, false, d(2006, 1, 31), d(2004, 11, 30)},
        {40, 0, 0, true, d(2006, 1, 31), d(2006, 3, 12)},
        {40, 0, 0, false, d(2006, 1, 31), d(2006, 1, 31)},  // clamped to the month's end
        {-40, 0, 0, false, d(2006, 3, 1), d(2006, 1, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TkzDate::IncDate(c.days, c.months, c.years, c.rollover, c.from), c.to)
            << c.days << " " << c.months;
}

// Out-of-range months carry into the year and too-large days clamp. OnChange counts only calls
// that alter the date.
TEST(KZDate, SettingPartsNormalisesAndNotifiesOnlyOnChange) {
    TkzDate date;
    int changes = 0;
    date.OnChange = [&](TkzDate*) { ++changes; };
    date.SetYMD(2006, 0, 31);  // month 0: December of the year before
    EXPECT_EQ(date.GetDate(), d(2005, 12, 31));
    date.SetYMD(2006, 13, 5);
    EXPECT_EQ(date.GetDate(), d(2007, 1, 5));
    date.SetYMD(2006, 2, 31);  // day clamped
    EXPECT_EQ(date.GetDate(), d(2006, 2, 28));
    // Each of the three SetYMD calls altered the date, so each fired OnChange once.
    EXPECT_EQ(changes, 3);
    // SetDate to the date already held and SetMonth to the current month alter nothing, so the
    // count must stay at 3.
    date.SetDate(d(2006, 2, 28));
    date.SetMonth(2);
    EXPECT_EQ(changes, 3);
    date.SetDate(QDate(1899, 12, 30));  // not after day zero: no date
    EXPECT_EQ(date.Year(), 0);
    EXPECT_FALSE(date.GetDate().isValid());
    // Clearing to no date counts as one more change.
    EXPECT_EQ(changes, 4);
}

TEST(KZDate, DateTextFollowsTheFormatsOrder) {
    struct Case {
        const char* format;
        const char* text;
    };
    // Numbers are written without leading zeros and joined by '-', in the order the y, M and d
    // letters appear in the format. A two-letter yy still gives the four-digit year.
    const Case cases[] = {
        {"yyyy-MM-dd", "2006-3-5"},
        {"dd/MM/yyyy", "5-3-2006"},
        {"M/d/yy", "3-5-2006"},
        {"", "5-3-2006"},  // no letter: day first
    };
    for (const Case& c : cases) {
        TkzDate date{QString::fromLatin1(c.format)};
        date.SetDate(d(2006, 3, 5));
        EXPECT_EQ(date.GetDateText(), QString::fromLatin1(c.text)) << c.format;
    }
}

// Cells are numbered from 1, with the chosen first weekday as the first column. FirstCell is where
// day 1 falls and LastCell is where the last day falls, and the cells before them hold the tail of
// the previous month. With Monday first, January 2006 starts on a Sunday, so six December days
// come first, 1 January is cell 7 and the 31st is cell 37.
TEST(KZCalendarDate, PageLayoutByFirstDay) {
    struct Case {
        QDate date;
        TWeekDay firstDay;
        int firstCell, lastCell;
        QDate firstCellDate;
        int cell1Day;
    };
    const Case cases[] = {
        {d(2006, 5, 10), Mon, 1, 31, d(2006, 5, 1), 1},     // May 2006 begins on a Monday
        {d(2006, 1, 10), Mon, 7, 37, d(2005, 12, 26), 26},  // January 2006 begins on a Sunday
        {d(2006, 1, 10), Sun, 1, 31, d(2006, 1, 1), 1},
        {d(2006, 3, 5), Mon, 3, 33, d(2006, 2, 27), 27},  // a Wednesday
        {d(2006, 3, 5), Wed, 1, 31, d(2006, 3, 1), 1},
    };
    for (const Case& c : cases) {
        TKZCalendarDate date;
        date.SetDate(c.date);
        date.SetFirstDay(c.firstDay);
        date.BuildPage();
        EXPECT_EQ(date.FirstCell(), c.firstCell) << c.date.toString().toStdString();
        EXPECT_EQ(date.LastCell(), c.lastCell);
        EXPECT_EQ(date.FirstCellDate(), c.firstCellDate);
        EXPECT_EQ(date.Days(1), c.cell1Day);
        EXPECT_EQ(date.Days(c.firstCell), 1);
        EXPECT_EQ(date.Days(c.lastCell + 1), 1);  // the next month follows
        // CellRelation gives -1 for a cell of the previous month and 1 for a cell of the next
        // month.
        EXPECT_EQ(date.CellRelation(c.firstCell - 1), -1);
        EXPECT_EQ(date.CellRelation(c.lastCell + 1), 1);
        EXPECT_EQ(date.CellWeekDay(1), c.firstDay);
        // For example, 10 January with FirstCell 7 is cell 16.
        EXPECT_EQ(date.Cell(), c.firstCell + c.date.day() - 1);
    }
}

TEST(KZCalendarDate, WeekNumbersCountFromTheYearOfThePreviousMonth) {
    TKZCalendarDate date;
    date.SetFirstDay(Sun);
    date.SetDate(d(2006, 1, 10));  // first cell is 1 January
    EXPECT_EQ(date.FirstCellDate(), d(2006, 1, 1));
    // Index 0 is unused, so jan[row] matches the 1-based rows.
    const int jan[] = {0, 1, 2, 3, 4, 5, 6};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(date.Weeks(row), jan[row]) << row;

    date.SetDate(d(2006, 3, 15));  // first cell 26 February: 56 days after 1 January
    EXPECT_EQ(date.FirstCellDate(), d(2006, 2, 26));
    // Row 1 starts 56 days after 1 January, which is 8 whole weeks, so it is week 9; row 6 starts
    // 35 days later, in week 14.
    EXPECT_EQ(date.Weeks(1), 9);
    EXPECT_EQ(date.Weeks(6), 14);

    date.SetDate(d(2007, 1, 10));  // counted from 1 January 2006: rows past 365 days restart
    EXPECT_EQ(date.FirstCellDate(), d(2006, 12, 31));
    EXPECT_EQ(date.Weeks(1), 1);
    EXPECT_EQ(date.Weeks(2), 2);
}

// With KeepPage set, a step that stays among the page's cells keeps the page, so 1 April stays
// cell 34 of the page that starts 27 February. Without it, the page is rebuilt around April, which
// starts on 27 March, and 1 April becomes cell 6.
TEST(KZCalendarDate, KeepPageDecidesWhenThePageIsRebuilt) {
    for (bool keep : {true, false}) {
        TKZCalendarDate date;
        date.KeepPage = keep;
        date.SetDate(d(2006, 3, 31));  // March 2006 ends in cell 33 with Monday first
        date.BuildPage();
        date.NextDay();  // 1 April, cell 34: still on the page
        EXPECT_EQ(date.Rebuilt(), !keep) << keep;
        EXPECT_EQ(date.FirstCellDate(), keep ? d(2006, 2, 27) : d(2006, 3, 27)) << keep;
        EXPECT_EQ(date.Cell(), keep ? 34 : 6);
        if (keep) {
            // The month step starts from the month the page shows.
            date.NextMonth();
            EXPECT_EQ(date.GetDate(), d(2006, 4, 1));
            EXPECT_TRUE(date.Rebuilt());
            // April 2006 begins on a Saturday, the sixth column with Monday first, so the rebuilt
            // page puts day 1 in cell 6.
            EXPECT_EQ(date.FirstCell(), 6);
        }
    }
    TKZCalendarDate date;
    date.KeepPage = true;
    date.SetDate(d(2006, 3, 31));
    date.BuildPage();
    date.AddDays(20);  // off the page
    EXPECT_TRUE(date.Rebuilt());
    EXPECT_EQ(date.Month(), 4);
}

// TodayCell is the cell of the current date, or 255 when today is not on the page.
TEST(KZCalendarDate, CellsMoveTheDateAndTodayIsMarked) {
    TKZCalendarDate date;
    date.SetDate(QDate::currentDate());
    EXPECT_EQ(date.TodayCell(), date.Cell());
    date.SetDate(d(2006, 3, 5));
    date.SetCell(10);
    EXPECT_EQ(date.GetDate(), date.FirstCellDate().addDays(9));
    EXPECT_EQ(date.TodayCell(), 255);
    date.SetMonth(3);  // same month: remembered for the next change
    EXPECT_TRUE(date.MonthSet());
    // The next step rebuilds the page and clears the remembered month flag.
    date.NextDay();
    EXPECT_TRUE(date.Rebuilt());
    EXPECT_FALSE(date.MonthSet());
}
