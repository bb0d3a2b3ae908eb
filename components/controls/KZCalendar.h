/*
 * Declares a month calendar widget family and its helpers. TKzTransControl holds one background
 * colour and three painting helpers that use it. TKZCustomCalendar derives from it and owns the
 * calendar state: a TKZCalendarDate, a TKZCalendarColors set, layout metrics, hover and press
 * tracking, and pointers to a year spinner and a month menu. It exposes that layout through
 * CellRect, AreaRect and the metric getters. TKZCalendar and TKZDatePad derive from it; only the
 * pad replaces the metrics calculation and the accept and cancel steps.
 */
#pragma once

#include "components/controls/KZDate.h"

#include <QFlags>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>
#include <functional>

// The month calendar: TKZCalendar placed on a window and TKZDatePad, the drop-down calendar of
// date fields. Both draw and operate a TKZCalendarDate.

enum class TCalendarBevelStyle { bsNone, bsLowered, bsRaised };
enum class TBorderStyle { bsNone, bsSingle };
enum class THilightStyle { hsNone, hsMoving, hsRaising, hsFlushing, hsUnderline, hsColor, hsFrame };
enum class TSelectStyle { ssNone, ssFrame, ssOval };
// Each option is its own bit, so options combine with | into a TCalendarOptions value.
enum TCalendarOption {
    coFullDisplay = 0x01,
    coShowPopups = 0x02,
    coMonthSwitch = 0x04,
    coCancelIfOut = 0x08,
    coShowWeeks = 0x10,
    coShowToday = 0x20,
    coShowTodayBtn = 0x40,
};
// This declares TCalendarOptions as QFlags over TCalendarOption; the operator macro that follows
// makes a | b of two options produce that flags type instead of an int.
Q_DECLARE_FLAGS(TCalendarOptions, TCalendarOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCalendarOptions)

// A set of weekdays (bit n for TWeekDay n).
using TWeekEnds = quint8;
// Shifts 1 left by the weekday's value, so weekday 3 gives 0x08. Because the set is a quint8, it
// can hold weekdays with values 0 to 7.
constexpr TWeekEnds weekEndBit(TWeekDay d) {
    return static_cast<TWeekEnds>(1u << d);
}

// Forward declaration, so that the colour set, the year spinner and the month menu can hold
// pointers to the calendar before its class is defined.
class TKZCustomCalendar;

// Painting base of the calendar: its colour and three painting services.
class TKzTransControl : public QWidget {
    Q_OBJECT
public:
    explicit TKzTransControl(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    QColor Color() const { return m_color; }
    void setColor(const QColor& c);

protected:
    void fillColor(QPainter& p, const QRect& r) const;
    // n + 1 one-pixel frames in the colour, shrinking inwards.
    void eraseRing(QPainter& p, const QRect& r, int n) const;
    void drawBevel(QPainter& p, const QRect& r, bool raised) const;

private:
    // The colour that fillColor, eraseRing and drawBevel paint with; Color and setColor read and
    // write it.
    QColor m_color;
};

// Holds the calendar's five extra colours next to a pointer to the calendar they belong to.
class TKZCalendarColors {
public:
    explicit TKZCalendarColors(TKZCustomCalendar* owner);

    QColor Titles() const { return m_titles; }
    QColor WeekEnd() const { return m_weekEnd; }
    QColor Inactive() const { return m_inactive; }
    QColor InactiveWeekEnd() const { return m_inactiveWeekEnd; }
    QColor Select() const { return m_select; }
    void setTitles(const QColor& c);
    void setWeekEnd(const QColor& c);
    void setInactive(const QColor& c);
    void setInactiveWeekEnd(const QColor& c);
    void setSelect(const QColor& c);
    // Copies every colour but Select.
    void Assign(const TKZCalendarColors& other);

private:
    void changed();
    TKZCustomCalendar* m_owner;
    QColor m_titles, m_weekEnd, m_inactive, m_inactiveWeekEnd, m_select;
};

// The year editor shown over the title's year.
class TKzYearSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit TKzYearSpin(TKZCustomCalendar* calendar);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The calendar this spinner edits, fixed at construction.
    TKZCustomCalendar* m_calendar;
};

// The month menu of the title.
class TKzMonthPopup : public QMenu {
    Q_OBJECT
public:
    explicit TKzMonthPopup(QWidget* parent = nullptr);
    // A QPointer becomes null when the calendar it points to is destroyed, so a null check is
    // enough before using it.
    QPointer<TKZCustomCalendar> Calendar;
};

class TKZCustomCalendar : public TKzTransControl {
    Q_OBJECT
public:
    // Areas of a press (and of the title hover).
    enum Area { aNone = 0, aPrev = 1, aNext = 2, aToday = 3, aDays = 4, aMonth = 5, aYear = 6 };

    explicit TKZCustomCalendar(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~TKZCustomCalendar() override;

    // Returns a reference, so callers change the shown date in place rather than on a copy.
    TKZCalendarDate& Date() { return m_date; }
    const TKZCalendarDate& Date() const { return m_date; }

    // The week start is not stored in the calendar; it is read from, and kept in, m_date.
    TWeekDay BeginingOfWeek() const { return m_date.FirstDay(); }
    void setBeginingOfWeek(TWeekDay d);
    TCalendarBevelStyle Bevel() const { return m_bevel; }
    void setBevel(TCalendarBevelStyle b);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle b);
    TKZCalendarColors& Colors() { return m_colors; }
    THilightStyle HilightStyle() const { return m_hilightStyle; }
    // Only stores the style; unlike the other setters it is defined inline and does nothing else.
    void setHilightStyle(THilightStyle s) { m_hilightStyle = s; }
    TSelectStyle SelectStyle() const { return m_selectStyle; }
    void setSelectStyle(TSelectStyle s);
    TCalendarOptions Options() const { return m_options; }
    void setOptions(TCalendarOptions o);
    TWeekEnds WeekEnds() const { return m_weekEnds; }
    void setWeekEnds(TWeekEnds w);

    // Each handler is empty until assigned.
    std::function<void()> OnAccept;
    std::function<void()> OnCancel;
    std::function<void()> OnValueChange;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    // Layout, as the painting uses it.
    int RowHeight() const { return m_rowHeight; }
    int Unit() const { return m_unit; }
    QRect CellRect(int c) const;
    int CellAt(const QPoint& p) const;
    QRect AreaRect(Area a) const;
    QString TitleText() const { return m_title; }
    int SelectedCell() const { return m_selected; }
    TKzYearSpin* YearSpin() const { return m_yearSpin; }
    TKzMonthPopup* MonthPopup() const { return m_monthPopup; }

    // The year spinner's answer: accept takes its year, otherwise the calendar cancels.
    void yearSpinDone(bool accept);

protected:
    // Returns the wanted height and width through its reference arguments; TKZDatePad overrides it
    // to size itself from its font.
    virtual void CalcMetrics(int& height, int& width);
    virtual void DoCancel();
    virtual void DoAccept();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

    void runLayout();
    // Stores the row height, the unit, the left margin and the border offset, which RowHeight,
    // Unit and the cell geometry are then read from.
    void setMetrics(int rowHeight, int unit, int leftMargin, int borderOffset);
    bool hasBorder() const { return m_borderStyle == TBorderStyle::bsSingle; }

private:
    void dateChanged();
    void updateTitle();
    void SelectCell(int c, bool force);
    bool cellShown(int c) const;
    bool isWeekEnd(int c) const;
    QColor dayColor(int c) const;
    void showYearSpin();
    void paintTitle(QPainter& p);
    void paintArrow(QPainter& p, Area a);
    void paintToday(QPainter& p);
    void paintDays(QPainter& p);

    TKZCalendarDate m_date;
    TKZCalendarColors m_colors;
    TCalendarBevelStyle m_bevel = TCalendarBevelStyle::bsRaised;
    TBorderStyle m_borderStyle = TBorderStyle::bsNone;
    THilightStyle m_hilightStyle = THilightStyle::hsFrame;
    TSelectStyle m_selectStyle = TSelectStyle::ssFrame;
    // By default only the popups option is on.
    TCalendarOptions m_options = coShowPopups;
    // By default Saturday and Sunday are weekend days.
    TWeekEnds m_weekEnds = weekEndBit(Sat) | weekEndBit(Sun);
    QColor m_normalColor = Qt::black;
    QString m_title;
    int m_rowHeight = 0;
    int m_unit = 0;
    int m_leftMargin = 0;
    int m_weekColumnWidth = 0;
    int m_borderOffset = 0;
    // -1 marks that no cell is selected; m_hoverCell and m_pressCell use -1 the same way.
    int m_selected = -1;
    int m_hoverCell = -1;
    Area m_hoverArea = aNone;
    Area m_pressArea = aNone;
    int m_pressCell = -1;
    bool m_pressInside = false;
    bool m_spinClosing = false;
    TKzYearSpin* m_yearSpin = nullptr;
    TKzMonthPopup* m_monthPopup = nullptr;
};

// The calendar placed on a window.
class TKZCalendar : public TKZCustomCalendar {
    Q_OBJECT
public:
    explicit TKZCalendar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The drop-down calendar of date fields: a pop-up sized from its font.
class TKZDatePad : public TKZCustomCalendar {
    Q_OBJECT
public:
    explicit TKZDatePad(QWidget* owner);

    // Because this is a QPointer, it becomes null if the calling field is deleted while the pad
    // exists, and PopupAt then falls back to the parent's coordinates.
    QPointer<QWidget> Caller;

    // Opens the pad at the point (Caller's coordinates, or the parent's), kept on screen.
    void PopupAt(int x, int y);

protected:
    void CalcMetrics(int& height, int& width) override;
    void DoCancel() override;
    void DoAccept() override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_closing = false;
};
