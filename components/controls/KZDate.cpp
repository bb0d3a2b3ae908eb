/*
 * Calendar date arithmetic on a separately stored year, month and day, with a month page of 42
 * cells built on top. TkzDate keeps the parts, clamps or clears them through SetDate, and reports
 * each real change through the virtual Changed, which calls OnChange. TKZCalendarDate overrides
 * Changed: it rebuilds the page when the month was stepped or set, or when the date left the page
 * or month, then recomputes the date's cell before notifying. Cells and rows count from 1, and
 * index 0 of m_days and m_weeks is never written.
 */
#include "components/controls/KZDate.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace {
// Day zero of the old date-time values: an empty date counts as this in the arithmetic.
const QDate kDayZero(1899, 12, 30);

bool validParts(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// A month one past either end of the year: the neighbouring year's December or January.
void wrapMonth(int& y, int& m) {
    // 0 becomes December of the year before, and any value above 12 becomes January of the year
    // after.
    if (m == 0) {
        m = 12;
        --y;
    } else if (m > 12) {
        m = 1;
        ++y;
    }
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return lengths[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

QString ShortDayName(int sundayBasedIndex) {
    static const QStringList names = {QStringLiteral("星期日"), QStringLiteral("星期一"),
                                      QStringLiteral("星期二"), QStringLiteral("星期三"),
                                      QStringLiteral("星期四"), QStringLiteral("星期五"),
                                      QStringLiteral("星期六")};
    // The double modulo maps negatives into range; for example, -1 gives 6, Saturday.
    return names.value(((sundayBasedIndex % 7) + 7) % 7);
}

QString LongMonthName(int month) {
    static const QStringList names = {
        QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
        QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
        QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
        QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    // A month outside 1..12 gives an empty string.
    return names.value(month - 1);
}

// ---- TkzDate

TkzDate::TkzDate(const QString& shortDateFormat) {
    // The first D, M or Y in any case sets the order. "yyyy-MM-dd" gives 2, and a format with none
    // of these letters keeps 0.
    for (QChar c : shortDateFormat) {
        const QChar u = c.toUpper();
        if (u == u'D' || u == u'M' || u == u'Y') {
            m_order = u == u'D' ? 0 : u == u'M' ? 1 : 2;
            break;
        }
    }
    const QDate today = QDate::currentDate();
    // Starts at today through storeYMD, so no OnChange fires.
    storeYMD(today.year(), today.month(), today.day());
}

QDate TkzDate::GetDate() const {
    // Parts such as 2023-2-30 give a null date.
    if (!validParts(m_year, m_month, m_day))
        return {};
    return QDate(m_year, m_month, m_day);
}

QDate TkzDate::dateOrZero() const {
    const QDate d = GetDate();
    return d.isValid() ? d : kDayZero;
}

void TkzDate::storeYMD(int y, int m, int d) {
    m_year = static_cast<quint16>(y);
    m_month = static_cast<quint16>(m);
    m_day = static_cast<quint16>(d);
}

void TkzDate::SetDate(const QDate& d) {
    int y = 0, m = 0, day = 0;
    // Dates on or before day zero, or after year 9999, clear the parts to 0/0/0.
    if (d.isValid() && d > kDayZero && d.year() <= 9999) {
        y = d.year();
        m = d.month();
        day = d.day();
    }
    // Nothing is notified when the parts do not change.
    if (y == m_year && m == m_month && day == m_day)
        return;
    storeYMD(y, m, day);
    Changed();
}

void TkzDate::Changed() {
    if (OnChange)
        OnChange(this);
}

void TkzDate::SetYMD(int y, int m, int d) {
    wrapMonth(y, m);
    // Clamps the day to the month. For example, SetYMD(2024, 2, 31) stores 29 February. A month
    // still outside 1..12 gives 0 days, and the date is cleared.
    d = std::min(d, DaysInMonth(y, m));
    SetDate(validParts(y, m, d) ? QDate(y, m, d) : QDate());
}

void TkzDate::SetYear(int y) {
    if (y != m_year)
        SetYMD(y, m_month, m_day);
}

void TkzDate::SetMonth(int m) {
    if (m != m_month)
        SetYMD(m_year, m, m_day);
}

void TkzDate::PrevDay() {
    // Backward day steps rely on IncDate's borrow loop. Forward day steps pass rollover, so 31
    // January plus one day is 1 February.
    SetDate(IncDate(-1, 0, 0, false, dateOrZero()));
}
void TkzDate::NextDay() {
    SetDate(IncDate(1, 0, 0, true, dateOrZero()));
}
void TkzDate::PrevWeek() {
    SetDate(IncDate(-7, 0, 0, false, dateOrZero()));
}
void TkzDate::NextWeek() {
    SetDate(IncDate(7, 0, 0, true, dateOrZero()));
}
void TkzDate::PrevMonth() {
    SetDate(IncDate(0, -1, 0, false, dateOrZero()));
}
void TkzDate::NextMonth() {
    // Month and year steps clamp instead: 31 January plus a month is the last day of February.
    SetDate(IncDate(0, 1, 0, false, dateOrZero()));
}
void TkzDate::PrevYear() {
    SetDate(IncDate(0, 0, -1, false, dateOrZero()));
}
void TkzDate::NextYear() {
    SetDate(IncDate(0, 0, 1, false, dateOrZero()));
}

void TkzDate::AddDays(int n) {
    // With no held date, counting starts at 1899-12-30. AddDays(1) gives 1899-12-31, while
    // AddDays(0) gives day zero itself, which clears.
    SetDate(dateOrZero().addDays(n));
}

QString TkzDate::GetDateText() const {
    // Without zero padding; an empty date prints "0-0-0".
    const QString y = QString::number(m_year), m = QString::number(m_month),
                  d = QString::number(m_day);
    const QChar sep = u'-';
    switch (m_order) {
        case 0:
            return d + sep + m + sep + y;
        case 1:
            return m + sep + d + sep + y;
        default:
            return y + sep + m + sep + d;
    }
}

QDate TkzDate::IncDate(int days, int months, int years, bool rollover, const QDate& date) {
    if (!date.isValid())
        return {};
    // Whole years come out of months first. For example, November plus 3 months gives m 14, which
    // becomes February of the next year; -13 months takes one year, then one more month.
    int y = date.year() + years + months / 12;
    int m = date.month() + months % 12;
    if (m < 1) {
        m += 12;
        --y;
    } else if (m > 12) {
        m -= 12;
        ++y;
    }
    int d = date.day() + days;
    // Borrows from earlier months. For example, 3 March minus 7 gives d -4, which becomes February
    // with d = 29 - 4 = 25 in 2024.
    while (d <= 0) {
        if (--m < 1) {
            m = 12;
            --y;
        }
        d = DaysInMonth(y, m) - std::abs(d);
    }
    if (rollover) {
        // Each pass subtracts the current month's length, so a large forward step can cross
        // several months.
        while (d > DaysInMonth(y, m)) {
            d -= DaysInMonth(y, m);
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    } else {
        d = std::min(d, DaysInMonth(y, m));
    }
    // A year pushed outside 1..9999 gives a null date.
    return validParts(y, m, d) ? QDate(y, m, d) : QDate();
}

// ---- TKZCalendarDate

TKZCalendarDate::TKZCalendarDate(const QString& shortDateFormat) : TkzDate(shortDateFormat) {
    BuildPage();
    m_cell = static_cast<qint8>(CurrentCell());
}

int TKZCalendarDate::FirstCellOfMonth(int y, int m) const {
    if (!validParts(y, m, 1))
        return -1;
    // Example with Monday first: a month starting on Monday gives w 2, d 2 and cell 1. One
    // starting on Sunday gives w 1, d 1 and cell 7. The unsigned wrap of d keeps every result in
    // 1..7.
    const int w = QDate(y, m, 1).dayOfWeek() % 7 + 1;  // 1 Sunday .. 7 Saturday
    const quint8 d = static_cast<quint8>(w - m_firstDay);
    if (d >= 2 && d <= 128)
        return d - 1;
    return static_cast<quint8>(d + 6);
}

void TKZCalendarDate::BuildPage() {
    const int first = FirstCellOfMonth(Year(), Month());
    if (first < 0)
        return;
    m_firstCell = first;
    m_lastCell = first + DaysInMonth(Year(), Month()) - 1;
    // The previous month, with its year; January's is December of the year before.
    int p = Month() - 1, y0 = Year();
    if (p < 1) {
        p = 12;
        --y0;
    }
    const int l = DaysInMonth(y0, p);
    // The date of cell 1 is day l - firstCell + 2 of the previous month. For example, l 31 and
    // firstCell 4 give the 29th; firstCell 1 gives l + 1, so the page starts on day 1 of its own
    // month.
    const int shown = l - m_firstCell + 2;
    m_firstCellDate = shown > l ? QDate(Year(), Month(), 1) : QDate(y0, p, shown);
    for (int i = 1; i <= 42; ++i) {
        int day;
        // Leading cells take the previous month's last days, and trailing cells count 1, 2, ...
        // into the next month.
        if (i < m_firstCell)
            day = l + i - m_firstCell + 1;
        else if (i > m_lastCell)
            day = i - m_lastCell;
        else
            day = i - m_firstCell + 1;
        m_days[i] = static_cast<quint8>(day);
    }
    // Rows of seven days counted from 1 January of the year of the month before the page,
    // restarting at 1 after 365 days.
    const qint64 fromJan = QDate(y0, 1, 1).daysTo(m_firstCellDate);
    // Rounded weeks since 1 January, plus one. A January page starting on 1 January counts from
    // the year before: 365 days give 53, and the check below resets it to 1.
    m_weeks[1] = static_cast<quint8>(std::nearbyint(fromJan / 7.0) + 1);
    qint64 s = fromJan + 7;
    if (s > 365) {
        m_weeks[1] = 1;
        s = 0;
    }
    for (int row = 2; row <= 6; ++row) {
        if (s > 365) {
            m_weeks[row] = 1;
            s = 0;
        } else {
            m_weeks[row] = static_cast<quint8>(m_weeks[row - 1] + 1);
        }
        s += 7;
    }
    // Cells 1..42 hold today; 255 means today is not on the page.
    const qint64 today = m_firstCellDate.daysTo(QDate::currentDate()) + 1;
    m_todayCell = today >= 1 && today <= 42 ? static_cast<quint8>(today) : 255;
}

int TKZCalendarDate::CellRelation(int n) const {
    if (n < m_firstCell)
        return -1;
    if (n > m_lastCell)
        return 1;
    return 0;
}

TWeekDay TKZCalendarDate::CellWeekDay(int k) const {
    // Column 1 is the first day. For example, with Mon first, k 1 gives 0 (Mon) and k 7 gives 6
    // (Sun).
    int n = k % 7 + m_firstDay + 6;
    while (n > 6)
        n -= 7;
    return static_cast<TWeekDay>(n);
}

int TKZCalendarDate::CurrentCell() const {
    const QDate d = GetDate();
    if (!d.isValid() || !m_firstCellDate.isValid())
        return -1;
    const qint64 c = m_firstCellDate.daysTo(d) + 1;
    return c >= 1 && c <= 42 ? static_cast<int>(c) : -1;
}

void TKZCalendarDate::SetFirstDay(TWeekDay d) {
    if (d == m_firstDay)
        return;
    m_firstDay = d;
    BuildPage();
    m_cell = static_cast<qint8>(CurrentCell());
}

void TKZCalendarDate::SetCell(int k) {
    // Moves the date by the cell distance; going from cell 10 to cell 3 is AddDays(-7).
    if (k != m_cell && k <= 42)
        AddDays(k - m_cell);
}

void TKZCalendarDate::Changed() {
    // The rebuilt flag describes only this change and is readable from OnChange.
    m_rebuilt = false;
    const bool monthSet = m_monthSet;
    m_monthSet = false;
    const int cur = CurrentCell();
    // With KeepPage, only leaving all 42 cells rebuilds. Otherwise, leaving the month's own cells
    // rebuilds.
    const bool leftPage = KeepPage && cur == -1;
    const bool leftMonth = !KeepPage && (cur < m_firstCell || cur > m_lastCell);
    if (monthSet || leftPage || leftMonth) {
        BuildPage();
        m_rebuilt = true;
    }
    // The cell is recomputed after any rebuild and before OnChange, so the handler sees the new
    // page.
    m_cell = static_cast<qint8>(CurrentCell());
    TkzDate::Changed();
}

void TKZCalendarDate::SetMonth(int m) {
    m_monthSet = true;
    TkzDate::SetMonth(m);
}

void TKZCalendarDate::moveToPageMonth() {
    // With KeepPage, the date may sit in a neighbouring month's cell. This quietly moves it into
    // the page's month first. For example, on a March page, 27 February in a leading cell becomes
    // 27 March, and NextMonth then gives 27 April.
    if (!KeepPage || !GetDate().isValid())
        return;
    int y = Year();
    int m = Month() - CellRelation(m_cell);
    wrapMonth(y, m);
    storeYMD(y, m, std::min(Day(), DaysInMonth(y, m)));
}

void TKZCalendarDate::PrevMonth() {
    moveToPageMonth();
    // Forces Changed to rebuild the page for the new month.
    m_monthSet = true;
    TkzDate::PrevMonth();
}

void TKZCalendarDate::NextMonth() {
    moveToPageMonth();
    m_monthSet = true;
    TkzDate::NextMonth();
}
