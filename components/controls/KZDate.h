#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <functional>

// The date unit of the calendar controls: a date held as year, month and day with its own step
// arithmetic, and the 6 x 7 page of a month view.

// Weekday of a calendar column.
enum TWeekDay : quint8 { Mon, Tue, Wed, Thu, Fri, Sat, Sun };

// The system's short date format.
inline const QString kShortDateFormat = QStringLiteral("yyyy-MM-dd");

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Short day names, 0 Sunday .. 6 Saturday ("星期日" ...).
QString ShortDayName(int sundayBasedIndex);
// Month names 1..12 ("一月" ...); the short form is the same in the system's locale.
QString LongMonthName(int month);

// A date as year, month and day; all three 0 mean no date. The day-zero of the old date-time
// values, 1899-12-30, is what an empty date counts as in the arithmetic.
class TkzDate {
public:
    explicit TkzDate(const QString& shortDateFormat = kShortDateFormat);
    virtual ~TkzDate() = default;
    TkzDate(const TkzDate&) = delete;
    TkzDate& operator=(const TkzDate&) = delete;

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    // 0 day first, 1 month first, 2 year first.
    int DateOrder() const { return m_order; }

    std::function<void(TkzDate*)> OnChange;

    // The held date; a null date when the parts do not form one.
    QDate GetDate() const;
    // A null date or one not after 1899-12-30 clears the held date.
    void SetDate(const QDate& d);
    void SetYMD(int y, int m, int d);
    void SetYear(int y);
    virtual void SetMonth(int m);

    void PrevDay();
    void NextDay();
    void PrevWeek();
    void NextWeek();
    virtual void PrevMonth();
    virtual void NextMonth();
    void PrevYear();
    void NextYear();
    void AddDays(int n);

    // The three numbers without leading zeros, in the date order, joined by "-" ("2006-3-5").
    QString GetDateText() const;

    // Steps a date; forward day steps roll over into the next month when rollover is set,
    // otherwise a day past the month's end is clamped to it.
    static QDate IncDate(int days, int months, int years, bool rollover, const QDate& date);

protected:
    virtual void Changed();
    // The held date, or 1899-12-30 when there is none.
    QDate dateOrZero() const;
    // Stores parts without notification (the page's month step uses it).
    void storeYMD(int y, int m, int d);

private:
    quint16 m_year = 0;
    quint16 m_month = 0;
    quint16 m_day = 0;
    quint8 m_order = 0;
};

// A date with the page of its month view: the day numbers of 42 cells, the six week numbers, the
// cell of the date and the cell of today.
class TKZCalendarDate : public TkzDate {
public:
    explicit TKZCalendarDate(const QString& shortDateFormat = kShortDateFormat);

    TWeekDay FirstDay() const { return m_firstDay; }
    void SetFirstDay(TWeekDay d);
    int FirstCell() const { return m_firstCell; }
    int LastCell() const { return m_lastCell; }
    QDate FirstCellDate() const { return m_firstCellDate; }
    // Cells 1..42, rows 1..6.
    int Days(int cell) const { return m_days.at(cell); }
    int Weeks(int row) const { return m_weeks.at(row); }
    bool Rebuilt() const { return m_rebuilt; }
    bool KeepPage = false;
    bool MonthSet() const { return m_monthSet; }
    void SetMonthSet(bool set) { m_monthSet = set; }
    int Cell() const { return m_cell; }
    void SetCell(int k);
    int TodayCell() const { return m_todayCell; }

    // The cell (1..7) of day 1 of the month; -1 when the month does not exist.
    int FirstCellOfMonth(int y, int m) const;
    void BuildPage();
    // -1 before the month's cells, 1 after them, 0 inside.
    int CellRelation(int n) const;
    TWeekDay CellWeekDay(int k) const;
    // The held date's cell, -1 when it is off the page.
    int CurrentCell() const;

    void SetMonth(int m) override;
    void PrevMonth() override;
    void NextMonth() override;

protected:
    void Changed() override;

private:
    void moveToPageMonth();

    TWeekDay m_firstDay = Mon;
    int m_firstCell = 0;
    int m_lastCell = 0;
    QDate m_firstCellDate;
    std::array<quint8, 43> m_days{};
    std::array<quint8, 7> m_weeks{};
    bool m_rebuilt = false;
    bool m_monthSet = false;
    qint8 m_cell = -1;
    quint8 m_todayCell = 255;
};
