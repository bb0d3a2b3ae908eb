/*
 * Paints and drives a month calendar. TKzTransControl supplies the fill colour and bevel helpers,
 * and TKZCalendarColors holds the text colours and repaints its owner on each change.
 * TKZCustomCalendar lays out 42 day cells below a title row and a weekday row, using metrics
 * CalcMetrics derives from the size or font. Mouse, key, menu and year-spin input change m_date,
 * whose OnChange comes back through dateChanged to reselect, repaint and raise OnValueChange.
 * TKZCalendar is an embedded calendar of fixed starting size, and TKZDatePad a popup whose accept
 * or cancel hides it and gives focus back to Caller.
 */
#include "components/controls/KZCalendar.h"

#include "components/controls/KZDraw.h"
#include "components/controls/KZGlyphs.h"
#include "components/controls/KZMsgDlg.h"
#include "platform/text/DateText.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// A rectangle from left, top and exclusive right, bottom.
QRect ltrb(int l, int t, int r, int b) {
    // QRect(QPoint, QPoint) includes both corners, hence the minus one: ltrb(4, 2, 20, 21) is 16
    // wide and 19 high.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QFont calendarFont() {
    return QFont(QStringLiteral("Times New Roman"), 9);
}

}  // namespace

// ---- TKzTransControl

TKzTransControl::TKzTransControl(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), m_color(QApplication::palette().color(QPalette::Button)) {
    // The fill colour starts as the palette's button colour until setColor replaces it.
    setFont(calendarFont());
}

void TKzTransControl::setColor(const QColor& c) {
    m_color = c;
    update();
}

void TKzTransControl::fillColor(QPainter& p, const QRect& r) const {
    p.fillRect(r, m_color);
}

// Covers a border n + 1 pixels wide with the fill colour, one nested outline at a time from
// outside in, stopping once the ring is too thin; eraseRing(p, r, 2) clears a three-pixel edge.
void TKzTransControl::eraseRing(QPainter& p, const QRect& r, int n) const {
    p.save();
    p.setPen(m_color);
    p.setBrush(Qt::NoBrush);
    QRect ring = r;
    for (int i = 0; i <= n && ring.width() > 1 && ring.height() > 1; ++i) {
        p.drawRect(ring.adjusted(0, 0, -1, -1));
        ring.adjust(1, 1, -1, -1);
    }
    p.restore();
}

// A dark outline, then a highlight along the top-left edges for raised or the bottom-right edges
// for sunken.
void TKzTransControl::drawBevel(QPainter& p, const QRect& r, bool raised) const {
    const QPalette pal = QApplication::palette();
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(pal.color(QPalette::HighlightedText));
    if (raised) {
        const QPoint pts[] = {{l, b - 1}, {l, t}, {rr - 1, t}};
        p.drawPolyline(pts, 3);
    } else {
        const QPoint pts[] = {{l, b - 1}, {rr - 1, b - 1}, {rr - 1, t - 1}};
        p.drawPolyline(pts, 3);
    }
    p.restore();
}

// ---- TKZCalendarColors

TKZCalendarColors::TKZCalendarColors(TKZCustomCalendar* owner)
    : m_owner(owner),
      m_titles(QApplication::palette().color(QPalette::WindowText)),
      m_weekEnd(128, 0, 0),
      m_inactive(QApplication::palette().color(QPalette::Midlight)),
      m_inactiveWeekEnd(InfoBkColor()),
      m_select(QApplication::palette().color(QPalette::Highlight)) {}

// With no owner, colours change without a repaint.
void TKZCalendarColors::changed() {
    if (m_owner)
        m_owner->update();
}
void TKZCalendarColors::setTitles(const QColor& c) {
    m_titles = c;
    changed();
}
void TKZCalendarColors::setWeekEnd(const QColor& c) {
    m_weekEnd = c;
    changed();
}
void TKZCalendarColors::setInactive(const QColor& c) {
    m_inactive = c;
    changed();
}
void TKZCalendarColors::setInactiveWeekEnd(const QColor& c) {
    m_inactiveWeekEnd = c;
    changed();
}
void TKZCalendarColors::setSelect(const QColor& c) {
    m_select = c;
    changed();
}
// Copies the four text colours; the selection colour stays as it was.
void TKZCalendarColors::Assign(const TKZCalendarColors& other) {
    m_titles = other.m_titles;
    m_weekEnd = other.m_weekEnd;
    m_inactive = other.m_inactive;
    m_inactiveWeekEnd = other.m_inactiveWeekEnd;
    changed();
}

// ---- TKzYearSpin

TKzYearSpin::TKzYearSpin(TKZCustomCalendar* calendar) : QSpinBox(calendar), m_calendar(calendar) {
    // The line edit is read-only, so the year changes only through the arrow keys and buttons.
    setRange(0, 3000);
    setGroupSeparatorShown(false);
    lineEdit()->setReadOnly(true);
    setFrame(false);
    hide();
}

// Return or Enter commits the year, Esc cancels, and navigation keys step it; any other key is
// swallowed so typing cannot change it.
void TKzYearSpin::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_calendar->yearSpinDone(true);
            return;
        case Qt::Key_Escape:
            m_calendar->yearSpinDone(false);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Insert:
            QSpinBox::keyPressEvent(e);
            return;
        default:
            e->accept();  // every other key is discarded
    }
}

// Leaving for anything but a popup or the calendar itself cancels, and only while both are
// visible; yearSpinDone's own guard stops the call repeating when hide() moves focus again.
void TKzYearSpin::focusOutEvent(QFocusEvent* e) {
    QSpinBox::focusOutEvent(e);
    if (isVisible() && m_calendar->isVisible() && e->reason() != Qt::PopupFocusReason &&
        QApplication::focusWidget() != m_calendar)
        m_calendar->yearSpinDone(false);
}

// ---- TKzMonthPopup

TKzMonthPopup::TKzMonthPopup(QWidget* parent) : QMenu(parent) {
    for (int m = 1; m <= 12; ++m) {
        // Each action carries its month number, 1 to 12, for the trigger handler.
        QAction* a = addAction(LongMonthName(m));
        a->setData(m);
    }
    // The press handler sets Calendar just before popping up; it is cleared after one use, so a
    // trigger with no calendar set does nothing.
    connect(this, &QMenu::triggered, this, [this](QAction* a) {
        if (Calendar)
            Calendar->Date().SetMonth(a->data().toInt());
        Calendar = nullptr;
    });
}

// ---- TKZCustomCalendar

TKZCustomCalendar::TKZCustomCalendar(QWidget* parent, Qt::WindowFlags f)
    : TKzTransControl(parent, f), m_colors(this) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Every change to m_date, from keys, mouse, menu or spin, reaches the widget through
    // dateChanged.
    m_date.OnChange = [this](TkzDate*) { dateChanged(); };
    if (cellShown(m_date.Cell()))
        m_selected = m_date.Cell();
    m_monthPopup = new TKzMonthPopup(this);
    runLayout();
}

TKZCustomCalendar::~TKZCustomCalendar() {
    // Detaches the callback before members are destroyed, so m_date cannot call dateChanged on the
    // dying widget.
    m_date.OnChange = nullptr;
}

void TKZCustomCalendar::setBeginingOfWeek(TWeekDay d) {
    m_date.SetFirstDay(d);
    // Changing the first weekday shifts every date to another cell, so the selection is worked out
    // again.
    m_selected = cellShown(m_date.Cell()) ? m_date.Cell() : -1;
    update();
}

void TKZCustomCalendar::setBevel(TCalendarBevelStyle b) {
    m_bevel = b;
    update();
}

void TKZCustomCalendar::setBorderStyle(TBorderStyle b) {
    m_borderStyle = b;
    runLayout();
    update();
}

void TKZCustomCalendar::setSelectStyle(TSelectStyle s) {
    m_selectStyle = s;
    // Reselects by force so the new style takes effect; ssNone leaves nothing selected.
    SelectCell(m_date.Cell(), true);
}

void TKZCustomCalendar::setOptions(TCalendarOptions o) {
    m_options = o;
    runLayout();
    // KeepPage is set to the inverse of coMonthSwitch.
    m_date.KeepPage = !(o & coMonthSwitch);
    update();
}

void TKZCustomCalendar::setWeekEnds(TWeekEnds w) {
    m_weekEnds = w;
    update();
}

void TKZCustomCalendar::setMetrics(int rowHeight, int unit, int leftMargin, int borderOffset) {
    m_rowHeight = rowHeight;
    m_unit = unit;
    m_leftMargin = leftMargin;
    m_borderOffset = borderOffset;
    // The week-number column is 4 units wide only when coShowWeeks is set at the time of the call.
    m_weekColumnWidth = (m_options & coShowWeeks) ? 4 * m_unit : 0;
}

void TKZCustomCalendar::CalcMetrics(int& height, int& width) {
    // Worked for 155 × 141 with no border and no today button: rowHeight (141 - 8) / 8 = 16 and
    // unit (155 - 8) / 21 = 7, leaving a left margin of (155 - 147 - 8) / 2 = 0. The today button
    // lowers rowHeight to (141 - 30) / 8 = 13. This version keeps height and width as given;
    // TKZDatePad's sets them.
    const int border = hasBorder() ? 2 : 0;
    const int h = height - border, w = width - border;
    const int offset = border;
    const int rowHeight =
        (m_options & coShowTodayBtn) ? (h - 2 * offset - 30) / 8 : (h - 2 * offset - 8) / 8;
    const int columns = (m_options & coShowWeeks) ? 25 : 21;
    const int unit = (w - 8) / columns;
    setMetrics(rowHeight, unit, (w - unit * columns - (hasBorder() ? 1 : 0) - 8) / 2, offset);
}

void TKZCustomCalendar::runLayout() {
    int h = height(), w = width();
    CalcMetrics(h, w);
    // Resizes only when CalcMetrics changed the size, as the date pad's does; the resize then runs
    // resizeEvent, which works the metrics out again.
    if (h != height() || w != width())
        resize(w, h);
    updateTitle();
}

void TKZCustomCalendar::resizeEvent(QResizeEvent* e) {
    TKzTransControl::resizeEvent(e);
    int h = height(), w = width();
    CalcMetrics(h, w);
    updateTitle();
}

void TKZCustomCalendar::updateTitle() {
    const QString year = QString::number(m_date.Year());
    const QString month = LongMonthName(m_date.Month());
    m_title = u' ' + month + QStringLiteral(", ") + year + u' ';
    QFont bold = font();
    bold.setBold(true);
    // Room is the width less the border, the two arrow squares (each rowHeight wide) and 8; once
    // the bold title reaches it, the padding spaces are dropped.
    const int room = width() - (hasBorder() ? 2 : 0) - 2 * m_rowHeight - 8;
    if (QFontMetrics(bold).horizontalAdvance(m_title) >= room)
        m_title = month + QStringLiteral(", ") + year;
}

QRect TKZCustomCalendar::CellRect(int c) const {
    // Cells run 1 to 42, seven to a row, each 3 units wide, with the first row two rows below the
    // top. With unit 7, rowHeight 16 and no margins, cell 9 (column 1, row 1) starts at x = 21 + 4
    // = 25 and y = 3 × 16 + 6 = 54.
    const int left = 3 * m_unit * ((c - 1) % 7) + m_weekColumnWidth + m_leftMargin + 4;
    const int top = m_borderOffset + ((c - 1) / 7 + 2) * m_rowHeight + 6;
    return QRect(left, top, 3 * m_unit, m_rowHeight);
}

int TKZCustomCalendar::CellAt(const QPoint& p) const {
    const QRect days(m_weekColumnWidth + m_leftMargin + 4, m_borderOffset + 2 * m_rowHeight + 6,
                     21 * m_unit, 6 * m_rowHeight);
    if (m_unit <= 0 || m_rowHeight <= 0 || !days.contains(p))
        return -1;
    const int col = (p.x() - m_weekColumnWidth - m_leftMargin - 4) / (3 * m_unit);
    // The row counts from the top and so includes the two header rows, hence the - 13: a point in
    // the first day row (row 2), first column, gives 0 + 14 - 13 = cell 1.
    const int row = (p.y() - m_borderOffset - 6) / m_rowHeight;
    return col + 7 * row - 13;
}

QRect TKZCustomCalendar::AreaRect(Area a) const {
    const int right = width() - (hasBorder() ? 2 : 0) - 4;
    // The arrows are squares rowHeight wide at the top left and top right.
    const QRect prev = ltrb(4, 2, m_rowHeight + 4, m_rowHeight + 3);
    const QRect next = ltrb(right - m_rowHeight, 2, right, m_rowHeight + 3);
    switch (a) {
        case aPrev:
            return prev;
        case aNext:
            return next;
        case aToday: {
            const int bottom = height() - m_borderOffset - 2;
            return ltrb(4, bottom - 20, right, bottom);
        }
        case aDays:
            return QRect(m_weekColumnWidth + m_leftMargin + 4, m_borderOffset + 2 * m_rowHeight + 6,
                         21 * m_unit, 6 * m_rowHeight);
        case aMonth:
        case aYear: {
            QFont bold = font();
            bold.setBold(true);
            const QFontMetrics fm(bold);
            // The month and year areas split the centred title just after its comma; updateTitle's
            // text always holds one.
            const int from = prev.right() + 1, to = next.left();
            const int textLeft = from + (to - from - fm.horizontalAdvance(m_title)) / 2;
            const int comma = m_title.indexOf(u',');
            const int split = textLeft + fm.horizontalAdvance(m_title.left(comma + 1));
            if (a == aMonth)
                return ltrb(from, 2, split, m_rowHeight + 3);
            return ltrb(split, 2, to, m_rowHeight + 3);
        }
        case aNone:
            break;
    }
    return {};
}

bool TKZCustomCalendar::cellShown(int c) const {
    // A cell is shown when it is within 1 to 42 and belongs to the current month, or to any month
    // under coFullDisplay.
    return c >= 1 && c <= 42 && ((m_options & coFullDisplay) || m_date.CellRelation(c) == 0);
}

bool TKZCustomCalendar::isWeekEnd(int c) const {
    return (m_weekEnds & weekEndBit(m_date.CellWeekDay(c))) != 0;
}

QColor TKZCustomCalendar::dayColor(int c) const {
    // Disabled beats other-month, which beats weekend.
    if (!isEnabled())
        return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (m_date.CellRelation(c) != 0)
        return isWeekEnd(c) ? m_colors.InactiveWeekEnd() : m_colors.Inactive();
    return isWeekEnd(c) ? m_colors.WeekEnd() : m_normalColor;
}

void TKZCustomCalendar::SelectCell(int c, bool force) {
    // Ignores cells out of range, cells not shown, and the current selection unless forced; the
    // hover is cleared so the frame does not stay on the new cell.
    if (c < 1 || c > 42 || (!force && c == m_selected) || !cellShown(c))
        return;
    m_hoverCell = -1;
    m_selected = m_selectStyle == TSelectStyle::ssNone ? -1 : c;
    update();
}

void TKZCustomCalendar::dateChanged() {
    // The title changes only when the page of cells was rebuilt; a new day within the same page
    // keeps it.
    if (m_date.Rebuilt())
        updateTitle();
    if (cellShown(m_date.Cell()))
        SelectCell(m_date.Cell(), true);
    else
        m_selected = -1;
    update();
    if (OnValueChange)
        OnValueChange();
}

void TKZCustomCalendar::DoCancel() {
    if (OnCancel)
        OnCancel();
}
void TKZCustomCalendar::DoAccept() {
    if (OnAccept)
        OnAccept();
}
void TKZCustomCalendar::DoMouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter();
}
void TKZCustomCalendar::DoMouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave();
}

// ---- painting

void TKZCustomCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Layers from the bottom: fill, bevel or erased edge, black border, title, today strip and
    // then the days.
    fillColor(p, rect());
    switch (m_bevel) {
        case TCalendarBevelStyle::bsNone:
            eraseRing(p, rect(), 2);
            break;
        case TCalendarBevelStyle::bsLowered:
        case TCalendarBevelStyle::bsRaised:
            qDrawShadePanel(&p, rect(), QApplication::palette(),
                            m_bevel == TCalendarBevelStyle::bsLowered, 1);
            break;
    }
    if (hasBorder()) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    paintTitle(p);
    paintToday(p);
    paintDays(p);
}

void TKZCustomCalendar::paintArrow(QPainter& p, Area a) {
    QRect area = AreaRect(a);
    fillColor(p, area);
    // A pressed arrow with the pointer still on it is drawn one pixel down and right.
    const bool pressed = m_pressArea == a && m_pressInside;
    if (pressed)
        area.translate(1, 1);
    // The triangle's half height is half the area's width but at most 10; a taller area is cut to
    // 2h + 1 around its middle.
    const int h = std::min(area.width() / 2, 10);
    if (area.height() > 2 * h + 1)  // a larger area is shrunk to the triangle's size
        area = QRect(area.left(), area.center().y() - h, area.width(), 2 * h + 1);
    const int l = area.left(), t = area.top(), r = area.right() + 1, b = area.bottom() + 1;
    QPolygon tri;
    if (a == aPrev)
        tri << QPoint(r - 5, t + 3) << QPoint(r - 5, b - 4) << QPoint(l + 3, t + h);
    else
        tri << QPoint(l + 4, t + 3) << QPoint(l + 4, b - 5) << QPoint(r - 4, t + h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(m_colors.Titles());
    p.setBrush(isEnabled() ? QApplication::palette().color(QPalette::WindowText)
                           : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    p.drawPolygon(tri);
    p.setPen(QApplication::palette().color(QPalette::Light));
    if (a == aPrev) {
        p.drawLine(r - 5, t + 3, l + 2, t + h);
    } else {
        const QPoint pts[] = {{l + 3, b - 6}, {l + 3, t + 2}, {r - 3, t + h}};
        p.drawPolyline(pts, 3);
    }
    p.restore();
    // Sunken while pressed with the pointer inside, raised while pressed with it outside or while
    // hovered with nothing pressed.
    if (m_pressArea == a)
        drawBevel(p, AreaRect(a), !m_pressInside);
    else if (m_pressArea == aNone && m_hoverArea == a)
        drawBevel(p, AreaRect(a), true);
}

void TKZCustomCalendar::paintTitle(QPainter& p) {
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(m_colors.Titles());
    const int weekTop = m_borderOffset + m_rowHeight + 2;
    for (int i = 0; i < 7; ++i) {
        const QRect col = CellRect(i + 1);
        // Starts one past FirstDay and wraps at 7, showing each name's last character only.
        const QString name = ShortDayName((m_date.FirstDay() + i + 1) % 7).right(1);
        p.drawText(QRect(col.left(), weekTop, col.width(), m_rowHeight),
                   Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, name);
    }
    const int right = width() - (hasBorder() ? 2 : 0) - 4;
    qDrawShadeLine(&p, 4, weekTop + m_rowHeight, right, weekTop + m_rowHeight,
                   QApplication::palette(), true, 1, 0);
    const QRect prev = AreaRect(aPrev), next = AreaRect(aNext);
    p.drawText(QRect(QPoint(prev.right() + 1, 2), QPoint(next.left() - 1, m_rowHeight + 2)),
               Qt::AlignCenter | Qt::TextSingleLine, m_title);
    paintArrow(p, aPrev);
    paintArrow(p, aNext);
    // Month and year only become the hover area when coShowPopups is set, so without it no bevel
    // appears here.
    if (m_pressArea == aNone && (m_hoverArea == aMonth || m_hoverArea == aYear))
        drawBevel(p, AreaRect(m_hoverArea), true);
}

void TKZCustomCalendar::paintToday(QPainter& p) {
    if (!(m_options & coShowTodayBtn))
        return;
    const QRect strip = AreaRect(aToday);
    qDrawShadeLine(&p, strip.left(), strip.top() - 1, strip.right(), strip.top() - 1,
                   QApplication::palette(), true, 1, 0);
    int x = strip.left();
    if (m_options & coShowToday) {
        // The mark is scaled to the strip's height less 4, keeping its aspect, and the date text
        // moves right past it.
        const QPixmap mark = KZBitmap(QStringLiteral("TodayBmp"));
        const int h = strip.height() - 4;
        const int w = mark.width() * h / mark.height();
        StretchDrawTransparent(p, QRect(strip.left() + 2, strip.top() + 2, w, h), Qt::white, mark,
                               QRect());
        x += 2 + w;
    }
    p.setFont(font());
    p.setPen(m_normalColor);
    p.drawText(QRect(QPoint(x + 10, strip.top()), strip.bottomRight()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               u' ' + text::dateText(QDate::currentDate()));
    if (m_pressArea == aToday)
        drawBevel(p, strip, !m_pressInside);
    else if (m_pressArea == aNone && m_hoverArea == aToday)
        drawBevel(p, strip, true);
}

void TKZCustomCalendar::paintDays(QPainter& p) {
    p.setFont(font());
    // Cells hidden by cellShown get no number, so they stay blank.
    for (int c = 1; c <= 42; ++c) {
        if (!cellShown(c))
            continue;
        p.setPen(dayColor(c));
        p.drawText(CellRect(c), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::number(m_date.Days(c)));
    }
    if (m_options & coShowWeeks) {
        const int x = m_leftMargin + 4;
        for (int row = 1; row <= 6; ++row) {
            // Row 1 is outside when its last cell (7) is in the previous month, and row 6 when its
            // first cell (36) is in the next one; such rows lose their week number without
            // coFullDisplay.
            const bool outside = (row == 1 && m_date.CellRelation(7) < 0) ||
                                 (row == 6 && m_date.CellRelation(36) > 0);
            if (outside && !(m_options & coFullDisplay))
                continue;
            QColor c = outside ? m_colors.Inactive() : m_normalColor;
            if (!isEnabled())
                c = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            p.setPen(c);
            const QRect cell = CellRect((row - 1) * 7 + 1);
            p.drawText(QRect(x, cell.top(), 3 * m_unit, m_rowHeight),
                       Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_date.Weeks(row)));
        }
        const int lineX = x + m_weekColumnWidth - m_unit / 2;
        qDrawShadeLine(&p, lineX, CellRect(1).top(), lineX, CellRect(42).bottom(),
                       QApplication::palette(), true, 1, 0);
    }
    // The selected cell is filled again and redrawn: bold text over a sunken bevel for ssFrame, or
    // white text on an oval in the selection colour for ssOval.
    if (m_selected >= 1 && m_selected <= 42) {
        const QRect r = CellRect(m_selected);
        const QString number = QString::number(m_date.Days(m_selected));
        fillColor(p, r);
        if (m_selectStyle == TSelectStyle::ssFrame) {
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(dayColor(m_selected));
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, number);
            drawBevel(p, r, false);
        } else if (m_selectStyle == TSelectStyle::ssOval) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_colors.Select());
            p.drawEllipse(r.adjusted(0, 1, 0, -1));
            p.restore();
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, number);
        }
        p.setFont(font());
    }
    // The hover frame needs hsFrame and never sits on the selected cell.
    if (m_hilightStyle == THilightStyle::hsFrame && m_hoverCell != m_selected &&
        cellShown(m_hoverCell))
        drawBevel(p, CellRect(m_hoverCell), true);
    const int today = m_date.TodayCell();
    // The today mark goes on last, over the cell's number, when today's cell is on this page and
    // shown.
    if ((m_options & coShowToday) && today >= 1 && today <= 42 && cellShown(today)) {
        const QRect r = CellRect(today);
        const QPixmap mark = KZBitmap(QStringLiteral("TodayBmp"));
        const int w = mark.width() * r.height() / mark.height();
        StretchDrawTransparent(p, QRect(r.center().x() - w / 2, r.top(), w, r.height()), Qt::white,
                               mark, QRect());
    }
}

// ---- keyboard and mouse

void TKZCustomCalendar::keyPressEvent(QKeyEvent* e) {
    // PageUp and PageDown step a month, or a year with Ctrl; Home jumps to today; arrows move a
    // day or a week; Return accepts and Esc cancels.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
        case Qt::Key_PageUp:
            ctrl ? m_date.PrevYear() : m_date.PrevMonth();
            return;
        case Qt::Key_PageDown:
            ctrl ? m_date.NextYear() : m_date.NextMonth();
            return;
        case Qt::Key_Home:
            m_date.SetDate(QDate::currentDate());
            return;
        case Qt::Key_Left:
            m_date.PrevDay();
            return;
        case Qt::Key_Right:
            m_date.NextDay();
            return;
        case Qt::Key_Up:
            m_date.PrevWeek();
            return;
        case Qt::Key_Down:
            m_date.NextWeek();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DoAccept();
            return;
        case Qt::Key_Escape:
            DoCancel();
            return;
        default:
            TKzTransControl::keyPressEvent(e);
    }
}

void TKZCustomCalendar::showYearSpin() {
    // Made on first use and reused after that.
    if (!m_yearSpin)
        m_yearSpin = new TKzYearSpin(this);
    QRect area = AreaRect(aYear);
    const int lh = LineHeight(font());
    // A year area taller than one text line is cut to a line's height around its middle.
    if (area.height() > lh) {
        const int cut = (area.height() - lh) / 2;
        area.adjust(0, cut, 0, -(area.height() - lh - cut));
    }
    QPalette pal = m_yearSpin->palette();
    pal.setColor(QPalette::Base, Color());
    pal.setColor(QPalette::Text, m_colors.Titles());
    m_yearSpin->setPalette(pal);
    m_yearSpin->setFont(font());
    // Wide enough for five average characters plus the arrow buttons, which are about as wide as
    // the box is high.
    const int w = 5 * QFontMetrics(font()).averageCharWidth() + 6 + area.height() + 3;
    m_yearSpin->setGeometry(area.left() + 2, area.top(), w, area.height());
    m_yearSpin->setValue(m_date.Year());
    m_yearSpin->show();
    // Focus goes to the spin box so that leaving it can be caught in its focusOutEvent.
    m_yearSpin->setFocus(Qt::OtherFocusReason);
}

void TKZCustomCalendar::yearSpinDone(bool accept) {
    // m_spinClosing stops a second call made while this one runs, as when hide() moves focus and
    // focusOutEvent reports it.
    if (m_spinClosing || !m_yearSpin || !m_yearSpin->isVisible())
        return;
    m_spinClosing = true;
    const int year = m_yearSpin->value();
    m_yearSpin->hide();
    if (accept) {
        m_date.SetYear(year);
        setFocus(Qt::OtherFocusReason);
    } else {
        // A cancelled year calls DoCancel, which on the date pad also hides the pad.
        DoCancel();
    }
    m_spinClosing = false;
}

void TKZCustomCalendar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // A click anywhere while the spin box is open commits its year first.
    if (m_yearSpin && m_yearSpin->isVisible())
        yearSpinDone(true);
    const QPoint pos = e->position().toPoint();
    if (CellAt(pos) >= 1) {
        m_pressArea = aDays;
        // Keeps the selection at press time so a release outside the grid can restore or commit
        // it.
        m_pressCell = m_selected;
        m_pressInside = true;
    } else if (AreaRect(aPrev).contains(pos)) {
        m_pressArea = aPrev;
        m_pressInside = true;
    } else if (AreaRect(aNext).contains(pos)) {
        m_pressArea = aNext;
        m_pressInside = true;
    } else if ((m_options & coShowTodayBtn) && AreaRect(aToday).contains(pos)) {
        m_pressArea = aToday;
        m_pressInside = true;
    } else if ((m_options & coShowPopups) && AreaRect(aMonth).contains(pos)) {
        m_monthPopup->Calendar = this;
        const QPoint corner = mapToGlobal(AreaRect(aMonth).bottomRight() + QPoint(1, 1));
        // The month menu opens just below the month area, its right edge lined up with the area's.
        m_monthPopup->popup(corner - QPoint(m_monthPopup->sizeHint().width(), 0));
    } else if ((m_options & coShowPopups) && AreaRect(aYear).contains(pos)) {
        showYearSpin();
    }
    update();
}

void TKZCustomCalendar::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_pressArea == aDays) {
        // While dragging over the days the selection follows the pointer; SelectCell ignores -1
        // off the grid, while m_date changes only on release.
        SelectCell(CellAt(pos), false);
    } else if (m_pressArea != aNone) {
        // A pressed arrow or today strip only tracks whether the pointer is still over it.
        m_pressInside = AreaRect(m_pressArea).contains(pos);
    } else {
        const int c = CellAt(pos);
        m_hoverCell = c >= 1 && c != m_selected && cellShown(c) ? c : -1;
        m_hoverArea = aNone;
        if (AreaRect(aPrev).contains(pos))
            m_hoverArea = aPrev;
        else if (AreaRect(aNext).contains(pos))
            m_hoverArea = aNext;
        else if ((m_options & coShowPopups) && AreaRect(aMonth).contains(pos))
            m_hoverArea = aMonth;
        else if ((m_options & coShowPopups) && AreaRect(aYear).contains(pos))
            m_hoverArea = aYear;
        else if ((m_options & coShowTodayBtn) && AreaRect(aToday).contains(pos))
            m_hoverArea = aToday;
    }
    update();
}

void TKZCustomCalendar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const Area area = m_pressArea;
    const bool inside = m_pressInside;
    // Press state is cleared before acting, so the repaint and any callback see no press.
    m_pressArea = aNone;
    m_pressInside = false;
    update();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const QPoint pos = e->position().toPoint();
    switch (area) {
        case aPrev:
            if (inside)
                ctrl ? m_date.PrevYear() : m_date.PrevMonth();
            break;
        case aNext:
            if (inside)
                ctrl ? m_date.NextYear() : m_date.NextMonth();
            break;
        case aToday:
            if (inside) {
                // SetMonthSet gets the inverse of coFullDisplay before the date moves to today and
                // the choice is accepted.
                m_date.SetMonthSet(!(m_options & coFullDisplay));
                m_date.SetDate(QDate::currentDate());
                DoAccept();
            }
            break;
        case aDays: {
            const int c = CellAt(pos);
            if (c >= 1) {
                const int relation = m_date.CellRelation(c);
                // A release on a shown day sets the date and accepts. A release on another month's
                // day flips the page under coMonthSwitch, and otherwise does nothing.
                if ((m_options & coFullDisplay) || relation == 0) {
                    m_date.SetCell(c);
                    DoAccept();
                } else if (m_options & coMonthSwitch) {
                    relation < 0 ? m_date.PrevMonth() : m_date.NextMonth();
                }
            } else if (m_options & coCancelIfOut) {
                SelectCell(m_pressCell, true);
            } else {
                if (m_pressCell >= 1) {
                    m_date.SetCell(m_pressCell);
                    SelectCell(m_pressCell, true);
                }
                DoAccept();
            }
            break;
        }
        default:
            break;
    }
}

void TKZCustomCalendar::enterEvent(QEnterEvent* e) {
    TKzTransControl::enterEvent(e);
    DoMouseEnter();
    // Siblings hear of the mouse entering only while the calendar is enabled, but of it leaving in
    // every case.
    if (isEnabled())
        BroadcastToSiblings(this, kKZMouseEnter, 0);
}

void TKZCustomCalendar::leaveEvent(QEvent* e) {
    TKzTransControl::leaveEvent(e);
    m_hoverCell = -1;
    if (m_pressArea == aNone)
        m_hoverArea = aNone;
    update();
    DoMouseLeave();
    BroadcastToSiblings(this, kKZMouseLeave, 0);
}

void TKZCustomCalendar::changeEvent(QEvent* e) {
    TKzTransControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        update();
        // Siblings get 1 for enabled and 0 for disabled.
        BroadcastToSiblings(this, kKZEnableChanged, isEnabled() ? 1 : 0);
    }
}

// ---- TKZCalendar

TKZCalendar::TKZCalendar(QWidget* parent) : TKZCustomCalendar(parent) {
    // The base CalcMetrics keeps this size and fits the cells into it.
    resize(155, 141);
}

void TKZCalendar::mousePressEvent(QMouseEvent* e) {
    // Takes focus on a click so the keys reach it.
    setFocus(Qt::MouseFocusReason);
    TKZCustomCalendar::mousePressEvent(e);
}

// ---- TKZDatePad

TKZDatePad::TKZDatePad(QWidget* owner)
    : TKZCustomCalendar(owner, Qt::Popup | Qt::FramelessWindowHint) {
    // Strong focus lets Tab reach the pad; runLayout sizes it from its font before it is first
    // shown.
    setFocusPolicy(Qt::StrongFocus);
    runLayout();
    hide();
}

void TKZDatePad::CalcMetrics(int& height, int& width) {
    const QFontMetrics fm(font());
    // With an average character width of 6 and a font height of 15, unit = lround(8.4) = 8 and
    // rowHeight = lround(16.875 × 1.2) = 20. The pad is then 8 × 20 + 12 = 172 high (192 with the
    // today button) and 21 × 8 + 12 = 180 wide.
    const int unit = static_cast<int>(std::lround(fm.averageCharWidth() * 1.4));
    const int th = fm.height();
    const int rowHeight = static_cast<int>(std::lround((th + th / 8.0) * 1.2));
    setMetrics(rowHeight, unit, 0, 0);
    height = rowHeight * ((Options() & coShowTodayBtn) ? 9 : 8) + 12;
    width = ((Options() & coShowWeeks) ? 25 : 21) * unit + 12;
}

void TKZDatePad::PopupAt(int x, int y) {
    QWidget* ref = Caller ? Caller.data() : parentWidget();
    // x and y are relative to Caller, or to the parent when there is no Caller, and placed one
    // pixel down and right.
    QPoint at = ref ? ref->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    at += QPoint(1, 1);
    // Laid out again before moving, so KeepOnScreen works with the current size.
    runLayout();
    move(KeepOnScreen(at, size(), ref));
    show();
    setFocus(Qt::PopupFocusReason);
}

void TKZDatePad::DoAccept() {
    TKZCustomCalendar::DoAccept();
    // m_closing marks this hide as the pad's own, so closeEvent does not report a second cancel.
    m_closing = true;
    hide();
    m_closing = false;
    if (Caller)
        Caller->setFocus(Qt::OtherFocusReason);
}

void TKZDatePad::DoCancel() {
    TKZCustomCalendar::DoCancel();
    m_closing = true;
    hide();
    m_closing = false;
    if (Caller)
        Caller->setFocus(Qt::OtherFocusReason);
}

void TKZDatePad::closeEvent(QCloseEvent* e) {
    // A popup closes when the user clicks elsewhere: that is a cancel.
    if (isVisible() && !m_closing)
        DoCancel();
    e->accept();
}
