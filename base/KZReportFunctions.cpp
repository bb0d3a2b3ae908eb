/*
 * Implements the report expression functions as ReportFunction subclasses and registers them with
 * a print function library. Most functions check the number and kinds of their arguments and
 * return Value::error() on a mismatch. They compute with helpers in the anonymous namespace: date
 * and time parsing, an interpreter for old-style date format codes, a serial day-number calendar
 * starting in 1900, and padding counted in bytes. DateTextFunction and PadFunction hold the
 * argument handling their subclasses share. The page functions combine the renderer's page from
 * the evaluation context with the shared TSpanState from SpanState(), so printing code sets the
 * span fields before expressions are evaluated. RegisterReportFunctions creates one instance of
 * each and registers it under its name unless that name is already taken.
 */
#include "base/KZReportFunctions.h"

#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"

#include <QLocale>
#include <cmath>

using print::EvalContext;
using print::Value;

namespace {

using Args = QList<Value>;

// Month and day names come from this locale, so MONTHSTRING, DAYSTRING and the mmm/dddd format
// codes give Chinese names whatever the system locale is.
QLocale chinese() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

// Texts; an empty field counts as an empty text.
bool isText(const Value& v) {
    // Functions that need text use this test, so a number passed where text is expected yields
    // Value::error() instead of being converted.
    return v.isString() || v.isNull();
}

QDateTime parseDateTimeArg(const Value& v) {
    // An unparseable text gives an invalid QDateTime; each caller tests isValid() and chooses its
    // own outcome.
    return text::parseDateTime(v.toText());
}

QTime parseTimeArg(const QString& s) {
    // The text is trimmed, then time-only patterns are tried longest first, so "9:05" matches
    // H:mm. Only when none fits is the text read as a full date-time, and its time part is kept.
    const QString t = s.trimmed();
    for (const char* f : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(f));
        if (time.isValid())
            return time;
    }
    const QDateTime dt = text::parseDateTime(t);
    return dt.isValid() ? dt.time() : QTime();
}

QString longTime(const QTime& t) {
    // Always 24-hour with two digits per field; milliseconds are dropped.
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Date and time format texts in the old notation: yyyy, yy, m..mmmm, d..dddd, h, hh, n, nn,
// s, ss, z, zzz, "/" the date separator, quoted literal parts; "m" right after an hour means
// minutes. False for an unterminated quote.
bool formatDateTime(const QDateTime& dt, const QString& fmt, QString* out) {
    const QLocale loc = chinese();
    QString r;
    bool afterHour = false;
    int i = 0;
    // Each pass consumes either one quoted literal or one run of a repeated character, so "yyyy"
    // is handled once with n = 4 rather than four times.
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c == u'"' || c == u'\'') {
            // Only the same kind of quote closes the literal, so a single quote may appear inside
            // double quotes and the reverse; the text between the quotes is copied verbatim.
            const int end = fmt.indexOf(c, i + 1);
            if (end < 0)
                return false;
            r += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int n = 1;
        // n is the length of the run, ignoring case: "YYyy" is one run of four. The length chooses
        // the form; for 'd', 1 or 2 give the day number, 3 the short weekday name and 4 or more
        // the long one.
        while (i + n < fmt.size() && fmt[i + n].toLower() == lc)
            ++n;
        // Zero-pads to two digits, so 5 becomes "05".
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (lc.unicode()) {
            case 'y':
                // A run of one or two y's gives the year modulo 100 as two digits; three or more
                // give the full year.
                r += n <= 2 ? two(dt.date().year() % 100) : QString::number(dt.date().year());
                break;
            case 'm':
                // Only a one- or two-letter m run counts as minutes after an hour; "mmm" there
                // still gives a month name.
                if (afterHour && n <= 2)
                    r += n == 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
                else if (n >= 4)
                    r += loc.monthName(dt.date().month(), QLocale::LongFormat);
                else if (n == 3)
                    r += loc.monthName(dt.date().month(), QLocale::ShortFormat);
                else
                    r += n == 2 ? two(dt.date().month()) : QString::number(dt.date().month());
                break;
            case 'd':
                if (n >= 4)
                    r += loc.dayName(dt.date().dayOfWeek(), QLocale::LongFormat);
                else if (n == 3)
                    r += loc.dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
                else
                    r += n == 2 ? two(dt.date().day()) : QString::number(dt.date().day());
                break;
            case 'h':
                r += n >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
                break;
            case 'n':
                r += n >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
                break;
            case 's':
                r += n >= 2 ? two(dt.time().second()) : QString::number(dt.time().second());
                break;
            case 'z':
                r += n >= 3 ? QStringLiteral("%1").arg(dt.time().msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(dt.time().msec());
                break;
            case '/':
                // Each slash becomes one hyphen, so "yyyy/mm/dd" prints its date parts joined by
                // hyphens.
                r += QString(n, u'-');
                break;
            default:
                // Any other run, such as ":" or spaces, is copied as is.
                r += fmt.mid(i, n);
                break;
        }
        // Only an hour run sets the flag and only another letter clears it. Separators leave it
        // alone, so in "hh:mm" the m's are minutes, while in "hh:dd mm" the d clears it and mm is
        // the month. Quoted literals skip this step entirely.
        if (lc == u'h')
            afterHour = true;
        else if (lc.isLetter())
            afterHour = false;
        i += n;
    }
    *out = r;
    return true;
}

// Day numbers counted from 1900-01-01 = 0, every fourth year a leap year.
qint64 dayNumber(int d, int m, int y) {
    // The first two months of 1900 are returned directly, as d - 1 and d + 30; these match what
    // the general formula below gives for them.
    if (y == 1900 && m == 1)
        return d - 1;
    if (y == 1900 && m == 2)
        return d + 30;
    // The year is shifted to start in March so that any leap day falls last: mm runs from 0
    // (March) to 11 (February), and yy is that March-based year counted from 1900.
    const int mm = m >= 3 ? m - 3 : m + 9;
    const int yy = m >= 3 ? y - 1900 : y - 1901;
    // (mm*153+2)/5 is the number of days before month mm in such a year, and yy*1461/4 is the days
    // in the earlier years at 365.25 each. 58 is the number of the last day of February 1900, so
    // the first of March 1900 is 1 + 0 + 0 + 58 = 59. For January 1 of 1901: mm = 10, yy = 0,
    // giving 1 + 306 + 0 + 58 = 365.
    return d + (mm * 153 + 2) / 5 + (static_cast<qint64>(yy) * 1461) / 4 + 58;
}

QDate fromDayNumber(qint64 n) {
    // Numbers 0..30 are January 1900 and 31..58 are February; from 59, the first of March 1900,
    // the inverse of dayNumber's formula applies.
    if (n <= 58)
        return n <= 30 ? QDate(1900, 1, static_cast<int>(n) + 1)
                       : QDate(1900, 2, static_cast<int>(n) - 30);
    // c undoes the offset of 58 at four times the scale, so c / 1461 counts March-based years
    // since 1900 and the remainder, divided by four, gives the day within that year.
    const qint64 c = 4 * n - 233;
    int year = 1900 + static_cast<int>(c / 1461);
    // e / 153 gives the March-based month and (e % 153) / 5 the day, inverting (mm*153+2)/5. For n
    // = 365: c = 1227, year 1900, e = 306*5+2 = 1532, month 10, day 1.
    const qint64 e = ((c % 1461) / 4) * 5 + 2;
    int month = static_cast<int>(e / 153);
    const int day = static_cast<int>((e % 153) / 5) + 1;
    // March-based months 10 and 11 are January and February of the next calendar year, so n = 365
    // becomes January 1 of 1901.
    if (month >= 10) {
        month -= 9;
        ++year;
    } else {
        month += 3;
    }
    return QDate(year, month, day);
}

QString padded(const QString& s, qint64 len, QChar with, bool left) {
    QString r = s;
    // len is capped at 100000 before narrowing to int. The shortfall is counted in bytes by
    // gbkLength, so each Chinese character in s uses two of len while each fill character adds
    // one. A text already at or beyond len comes back unchanged and is never cut: "ab" padded to 5
    // with '0' on the left gives "000ab".
    const int missing = static_cast<int>(std::min<qint64>(len, 100000)) - text::gbkLength(s);
    if (missing > 0)
        r = left ? QString(missing, with) + r : r + QString(missing, with);
    return r;
}

QString padSource(const Value& v) {
    // Texts pass through, integers print without decimals and floats in text::shortest form; any
    // other kind, such as an empty field, becomes the empty text.
    if (v.isString())
        return v.toText();
    if (v.isInteger())
        return QString::number(v.toInteger());
    if (v.isFloat())
        return text::shortest(v.toDouble());
    return {};
}

}  // namespace

// The page functions read the renderer's page through the evaluation context.
class TQREvPageNumFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext& ctx) const override {
        if (!a.isEmpty())
            return Value::error();
        const print::PageState* report = ctx.page();
        const TSpanState& s = SpanState();
        // Outside rendering, when the context has no page, the page number is 1.
        if (!report)
            return Value::integer(1);
        // With a dataset, spanned sheets are folded into logical pages by integer division. With
        // SpanCount 1, sheets 1 and 2 give (1+1)/2 = 1 and (2+1)/2 = 1, and sheets 3 and 4 give 2.
        if (report->hasDataset)
            return Value::integer(s.SpanCount == 0 ? report->pageNumber
                                                   : (report->pageNumber + 1) / (s.SpanCount + 1));
        // A report without a dataset shows the page set by the printing code while spanning, if
        // that is non-zero, and otherwise the renderer's own number.
        if (s.SpanCount != 0 && s.SpanPageOverride != 0)
            return Value::integer(s.SpanPageOverride);
        return Value::integer(report->pageNumber);
    }
};

class TQREvPageCountFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext& ctx) const override {
        if (!a.isEmpty())
            return Value::error();
        const TSpanState& s = SpanState();
        // SpanTotalPages, when set, takes precedence over the renderer's count.
        int total = s.SpanTotalPages;
        if (total == 0 && ctx.page())
            total = ctx.page()->pageCount;
        // The sheet total is divided down to logical pages, rounding down, so 7 sheets with
        // SpanCount 1 give 3. A result of 0 or less, as with no page and no total, is reported as
        // 1.
        const int pages = s.SpanCount >= 1 ? total / (s.SpanCount + 1) : total;
        return Value::integer(pages <= 0 ? 1 : pages);
    }
};

class TQREvcmbPageNumFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // SpanIndex is 0-based, so the first span reads 1; any argument makes the call an error.
        return a.isEmpty() ? Value::integer(SpanState().SpanIndex + 1) : Value::error();
    }
};

class TQREvcmbPageCountFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // SpanCount counts only the further sheets, so adding one gives the sheets per logical
        // page.
        return a.isEmpty() ? Value::integer(SpanState().SpanCount + 1) : Value::error();
    }
};

class TQREvRmbDxFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // isNumber admits both integers and floats; an empty text from RmbCapitalAmount is
        // returned as a string, not as an error.
        if (a.size() != 1 || !a[0].isNumber())
            return Value::error();
        return Value::string(RmbCapitalAmount(a[0].toDouble()));
    }
};

class TQREvYuanFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !a[0].isNumber())
            return Value::error(QStringLiteral("数据类型必须为整数或浮点数"));
        const double v = a[0].toDouble();
        // The absolute value is formatted first and the sign decided afterwards, so a negative
        // amount whose digits come out as "0.00" shows no minus.
        const QString digits = text::formatFloat(QStringLiteral("#,##0.00"), std::fabs(v));
        const bool negative = v < 0 && digits != u"0.00";
        return Value::string((negative ? QStringLiteral("￥-") : QStringLiteral("￥")) + digits);
    }
};

// Functions of one date text: the text parsed as a date with an optional time.
class DateTextFunction : public print::ReportFunction {
public:
    // The argument must be a text or an empty field. The parsed value goes to ofDate even when it
    // is invalid, so each subclass chooses between a blank result and an error.
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !isText(a[0]))
            return Value::error();
        return ofDate(parseDateTimeArg(a[0]));
    }

protected:
    // Receives an invalid QDateTime when the text did not parse.
    virtual Value ofDate(const QDateTime& dt) const = 0;
};

// Padding to a length in bytes (a Chinese character counts 2).
class PadFunction : public print::ReportFunction {
public:
    PadFunction(QChar with, bool left) : m_with(with), m_left(left) {}
    Value calculate(const Args& a, const EvalContext&) const override {
        // The length must be an integer and the source must pass acceptsSource; padSource then
        // turns the source into text.
        if (a.size() != 2 || !a[1].isInteger() || !acceptsSource(a[0]))
            return Value::error();
        return Value::string(padded(padSource(a[0]), a[1].toInteger(), m_with, m_left));
    }

protected:
    // The base rule accepts any kind; a source that is neither text nor number pads an empty text.
    virtual bool acceptsSource(const Value&) const { return true; }

private:
    // The fill character and the side to pad, fixed for each subclass by its constructor.
    QChar m_with;
    bool m_left;
};

class TQREvLongDateFunction final : public DateTextFunction {
protected:
    Value ofDate(const QDateTime& dt) const override {
        // An empty or unparseable text gives the blank year-month-day template instead of an
        // error.
        if (!dt.isValid())
            return Value::string(QStringLiteral("    年  月  日"));
        // Month and day are zero-padded to two digits.
        return Value::string(dt.date().toString(QStringLiteral("yyyy年MM月dd日")));
    }
};

class TQREvLongDate1Function final : public DateTextFunction {
protected:
    Value ofDate(const QDateTime& dt) const override {
        // An invalid date gives ten spaces instead of an error.
        return Value::string(dt.isValid() ? text::dateText(dt.date()) : QString(10, u' '));
    }
};

class TQREvCurrencyFunction final : public print::ReportFunction {
public:
    Value calculate(const Args&, const EvalContext&) const override {
        // Ignores any arguments and always returns the yuan mark.
        return Value::string(QStringLiteral("￥"));
    }
};

class TQREvStrToIntFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !isText(a[0]))
            return Value::error();
        bool ok = false;
        // The trimmed text must be a whole number in int range. An empty text fails and gives an
        // error, unlike STRTONUM.
        const int v = a[0].toText().trimmed().toInt(&ok);
        return ok ? Value::integer(v) : Value::error();
    }
};

class TQREvStrToNumFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !isText(a[0]))
            return Value::error();
        const QString s = a[0].toText().trimmed();
        // An empty or all-space text counts as 0.
        if (s.isEmpty())
            return Value::number(0.0);
        bool ok = false;
        const double v = s.toDouble(&ok);
        return ok ? Value::number(v) : Value::error();
    }
};

class TQREvDateDiffFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 2 || !isText(a[0]) || !isText(a[1]))
            return Value::error();
        const QDate d1 = text::parseDate(a[0].toText());
        const QDate d2 = text::parseDate(a[1].toText());
        if (!d1.isValid() || !d2.isValid())
            return Value::error();
        // Counts the days from D1 to D2, negative when D2 is earlier, and returns them as a number
        // rather than an integer.
        return Value::number(static_cast<double>(d1.daysTo(d2)));
    }
};

class TQREvFormatDateTimeFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 2 || !isText(a[0]) || !isText(a[1]))
            return Value::error();
        const QDateTime dt = parseDateTimeArg(a[0]);
        QString out;
        // An unparseable date and an unterminated quote in the format both give an error.
        if (!dt.isValid() || !formatDateTime(dt, a[1].toText(), &out))
            return Value::error();
        return Value::string(out);
    }
};

class TQREvCalcDateFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 4 || !isText(a[0]) || !a[1].isInteger() || !a[2].isInteger() ||
            !a[3].isInteger())
            return Value::error();
        const QDateTime dt = parseDateTimeArg(a[0]);
        if (!dt.isValid())
            return Value::error();
        // The day stays as it is, so a day beyond the new month's end runs on into the next.
        const QDate base =
            fromDayNumber(dayNumber(dt.date().day(), dt.date().month(), dt.date().year()));
        // k is the zero-based month after adding M months, and the floor division below carries it
        // into years. November plus 3 months: k = 13, one year on, month 13 % 12 + 1 = 2. February
        // minus 3: k = -2, one year back, month 11.
        const qint64 k = base.month() + a[2].toInteger() - 1;
        const qint64 year = base.year() + a[3].toInteger() + (k >= 0 ? k / 12 : -((11 - k) / 12));
        const int month = static_cast<int>(((k % 12) + 12) % 12) + 1;
        // The year is checked in qint64 before narrowing to int; only years within dayNumber's
        // range continue.
        if (year < 1900 || year > 2079)
            return Value::error();
        // D days are added as day numbers, so they cross month and year ends freely.
        const qint64 n =
            dayNumber(dt.date().day(), month, static_cast<int>(year)) + a[1].toInteger();
        if (n < 0 || n > 65535)  // outside 1900-01-01 .. 2079-06-06
            return Value::error();
        return Value::string(text::dateText(fromDayNumber(n)));
    }
};

class TQREvExtractDayFunction final : public DateTextFunction {
protected:
    Value ofDate(const QDateTime& dt) const override {
        // An unparseable text is an error here, unlike LONGDATE's blank result; the month and year
        // extractors behave the same way.
        return dt.isValid() ? Value::integer(dt.date().day()) : Value::error();
    }
};

class TQREvExtractMonthFunction final : public DateTextFunction {
protected:
    Value ofDate(const QDateTime& dt) const override {
        return dt.isValid() ? Value::integer(dt.date().month()) : Value::error();
    }
};

class TQREvExtractYearFunction final : public DateTextFunction {
protected:
    Value ofDate(const QDateTime& dt) const override {
        return dt.isValid() ? Value::integer(dt.date().year()) : Value::error();
    }
};

class TQREvDayOfWeekFunction final : public DateTextFunction {
protected:
    // QDate numbers Monday 1 through Sunday 7; % 7 + 1 turns Sunday 7 into 1, Monday into 2 and
    // Saturday into 7.
    Value ofDate(const QDateTime& dt) const override {
        // Sunday is 1.
        return dt.isValid() ? Value::integer(dt.date().dayOfWeek() % 7 + 1) : Value::error();
    }
};

class TQREvDayStringFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // Only 1..7 is accepted, using DAYOFWEEK's numbering.
        if (a.size() != 1 || !a[0].isInteger() || a[0].toInteger() < 1 || a[0].toInteger() > 7)
            return Value::error();
        const int d = static_cast<int>(a[0].toInteger());
        // Maps back to QLocale's numbering: 1 becomes 7 (Sunday) and 2..7 become 1..6
        // (Monday..Saturday).
        return Value::string(chinese().dayName(d == 1 ? 7 : d - 1, QLocale::LongFormat));
    }
};

class TQREvMonthStringFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // Only 1..12 is accepted; a value out of range or not an integer gives an error.
        if (a.size() != 1 || !a[0].isInteger() || a[0].toInteger() < 1 || a[0].toInteger() > 12)
            return Value::error();
        return Value::string(
            chinese().monthName(static_cast<int>(a[0].toInteger()), QLocale::LongFormat));
    }
};

class TQREvCalcTimeFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 4 || !isText(a[0]) || !a[1].isInteger() || !a[2].isInteger() ||
            !a[3].isInteger())
            return Value::error();
        const QTime t = parseTimeArg(a[0].toText());
        if (!t.isValid())
            return Value::error();
        // Whole days are dropped: the sum of seconds taken modulo one day.
        const qint64 day = 24 * 3600;
        // The hours, minutes and seconds added may be negative or exceed their usual ranges;
        // everything is summed in seconds as qint64.
        qint64 secs = t.hour() * 3600LL + t.minute() * 60LL + t.second() + a[1].toInteger() * 3600 +
                      a[2].toInteger() * 60 + a[3].toInteger();
        // The double modulo keeps the result in 0..86399 even for negative sums. 00:10:00 minus 20
        // minutes is -600, which becomes 85800, or 23:50:00. 23:30:00 plus one hour gives
        // 00:30:00.
        secs = ((secs % day) + day) % day;
        const QTime r(static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                      static_cast<int>(secs % 60), t.msec());
        return Value::string(longTime(r));
    }
};

class TQREvTrimFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !isText(a[0]))
            return Value::error();
        QString s = a[0].toText();
        // Only the space character is stripped, from both ends; tabs and other whitespace stay,
        // unlike with QString::trimmed.
        int end = static_cast<int>(s.size());
        while (end > 0 && s[end - 1] == u' ')
            --end;
        int start = 0;
        while (start < end && s[start] == u' ')
            ++start;
        return Value::string(s.mid(start, end - start));
    }
};

class TQREvStrLenFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !isText(a[0]))
            return Value::error();
        // The length is counted in bytes, the same counting that PADLEFT and PADRIGHT use.
        return Value::integer(text::gbkLength(a[0].toText()));
    }
};

class TQREvStretchStrFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 2 || !isText(a[0]) || !a[1].isInteger())
            return Value::error();
        // The gap is clamped to 0..1000 spaces.
        const QString gap(static_cast<int>(std::clamp<qint64>(a[1].toInteger(), 0, 1000)), u' ');
        QString r;
        for (const QChar c : a[0].toText())
            r += c + gap;
        // Trailing spaces are removed, including any the source itself ended with. "AB" with 1
        // gives "A B", and with 0 the text is returned with its trailing spaces dropped.
        while (r.endsWith(u' '))
            r.chop(1);
        return Value::string(r);
    }
};

class TQREvChrFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !a[0].isInteger())
            return Value::error();
        // Only the low byte counts, read as Latin-1, so 65 and 321 both give "A".
        return Value::string(
            QString(QChar::fromLatin1(static_cast<char>(a[0].toInteger() & 0xFF))));
    }
};

class TQREvAbsFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 1 || !a[0].isNumber())
            return Value::error();
        // Integers stay integers and floats stay floats.
        if (a[0].isInteger())
            return Value::integer(std::llabs(a[0].toInteger()));
        return Value::number(std::fabs(a[0].toDouble()));
    }
};

class TQREvPadLeftFunction final : public PadFunction {
public:
    TQREvPadLeftFunction() : PadFunction(u' ', true) {}
};

class TQREvPadRightFunction final : public PadFunction {
public:
    TQREvPadRightFunction() : PadFunction(u' ', false) {}
};

class TQREvPadLeftZeroFunction final : public PadFunction {
public:
    TQREvPadLeftZeroFunction() : PadFunction(u'0', true) {}

protected:
    // A text or an integer; a floating-point value is refused.
    bool acceptsSource(const Value& v) const override { return isText(v) || v.isInteger(); }
};

class TQREvInsertStrFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        if (a.size() != 2 || !isText(a[0]) || !isText(a[1]))
            return Value::error();
        const QString src = a[0].toText();
        QString r;
        bool used = false;
        // Each % starts an escape: "%%" gives one percent sign, and the first "%s" or "%S" takes
        // the insert. "100%% %s" with "x" gives "100% x". A % at the very end also falls to the
        // error branch.
        for (int i = 0; i < src.size(); ++i) {
            if (src[i] != u'%') {
                r += src[i];
                continue;
            }
            if (i + 1 < src.size() && src[i + 1] == u'%') {
                r += u'%';
                ++i;
            } else if (i + 1 < src.size() && src[i + 1].toLower() == u's' && !used) {
                r += a[1].toText();
                used = true;
                ++i;
            } else {
                return Value::error();  // a second placeholder or one of another type
            }
        }
        return Value::string(r);
    }
};

class TQREvRoundFunction final : public print::ReportFunction {
public:
    Value calculate(const Args& a, const EvalContext&) const override {
        // The value must be a float, so an integer first argument is an error. The digit count is
        // clamped to -15..15 before R; per the registered examples, 126.12 with 1 gives 126.1 and
        // with -1 gives 130.
        if (a.size() != 2 || !a[0].isFloat() || !a[1].isInteger())
            return Value::error();
        const qint64 n = std::clamp<qint64>(a[1].toInteger(), -15, 15);
        return Value::number(R(a[0].toDouble(), static_cast<int>(n)));
    }
};

TSpanState& SpanState() {
    // There is one state for the whole program, created on first use with every field 0; the page
    // functions read it and printing code writes it.
    static TSpanState state;
    return state;
}

bool RegisterIfAbsent(print::FunctionLibrary& library,
                      std::shared_ptr<const print::ReportFunction> function, const QString& name,
                      const QString& description, const QString& vendor, const QString& arguments) {
    // Returns the library's answer, which RegisterReportFunctions ignores.
    return library.registerIfAbsent(std::move(function), name, description, vendor, arguments);
}

void RegisterReportFunctions(print::FunctionLibrary& library) {
    // Each entry pairs one shared instance with its name, argument code and description text, all
    // passed to the library unchanged.
    struct Entry {
        std::shared_ptr<const print::ReportFunction> function;
        const char16_t* name;
        const char16_t* arguments;
        const char16_t* description;
    };
    // Table order is registration order.
    const Entry entries[] = {
        {std::make_shared<TQREvPageNumFunction>(), u"PAGENUM", u"3",
         u"PageNum|取当前正确的页码(主要是拼页时使用)"},
        {std::make_shared<TQREvPageCountFunction>(), u"PAGECOUNT", u"3", u"PageCount|总页数"},
        {std::make_shared<TQREvcmbPageNumFunction>(), u"SPANPAGENUM", u"3",
         u"SpanPageNum|当前属于第几个拼页"},
        {std::make_shared<TQREvcmbPageCountFunction>(), u"SPANPAGECOUNT", u"3",
         u"SpanPageCount|共有多少个拼页"},
        {std::make_shared<TQREvRmbDxFunction>(), u"RMBDX", u"3N",
         u"RMBDx(<F>)|将整数或浮点数转换成人民币大写"},
        {std::make_shared<TQREvYuanFunction>(), u"RMB", u"2N",
         u"RMB(<F>)|将整数或浮点数转换为货币格式(￥#,##0.00)"},
        {std::make_shared<TQREvLongDateFunction>(), u"LongDate", u"1S",
         u"LongDate(<F>)|格式化日期为: yyyy年mm月dd日"},
        {std::make_shared<TQREvLongDate1Function>(), u"LongDate1", u"1S",
         u"LongDate1(<F>)|格式化日期为: yyyy-mm-dd"},
        {std::make_shared<TQREvCurrencyFunction>(), u"CURRENCY", u"7",
         u"CURRENCY|取当前缺省货币符号"},
        {std::make_shared<TQREvStrToIntFunction>(), u"STRTOINT", u"7S",
         u"STRTOINT(<X>)|将字符串转换成整数"},
        {std::make_shared<TQREvStrToNumFunction>(), u"STRTONUM", u"7S",
         u"STRTONUM(<X>)|将字符串转换成数字"},
        {std::make_shared<TQREvDateDiffFunction>(), u"DATEDIFF", u"1SS",
         u"DATEDIFF(<D1>,<D2>)|计算日期< D1 >与< D2 >之间的差值"},
        {std::make_shared<TQREvFormatDateTimeFunction>(), u"FORMATDATETIME", u"1SS",
         u"FORMATDATETIME(<D>,<F>)|用格式<F>格式化日期与时间<D>"},
        {std::make_shared<TQREvCalcDateFunction>(), u"CALCDATE", u"1SNNN",
         u"CALCDATE( DT, D, M, Y )|日期<DT>加上< D >日,< M >月,< Y >年"},
        {std::make_shared<TQREvExtractDayFunction>(), u"EXTRACTDAY", u"1S",
         u"EXTRACTDAY(<DATE>)|取日期<DATE>的日(Day)"},
        {std::make_shared<TQREvExtractMonthFunction>(), u"EXTRACTMONTH", u"1S",
         u"EXTRACTMONTH(<DATE>)|取日期<DATE>的月份"},
        {std::make_shared<TQREvExtractYearFunction>(), u"EXTRACTYEAR", u"1S",
         u"EXTRACTYEAR(<DATE>)|取日期<DATE>的年份"},
        {std::make_shared<TQREvDayOfWeekFunction>(), u"DAYOFWEEK", u"1S",
         u"DAYOFWEEK(<DATE>)|日期<DATE>是星期几(1..7)"},
        {std::make_shared<TQREvDayStringFunction>(), u"DAYSTRING", u"1N",
         u"DAYSTRING(<D>)|取数字<D>(0..6)的星期名"},
        {std::make_shared<TQREvMonthStringFunction>(), u"MONTHSTRING", u"1N",
         u"MONTHSTRING(<M>)|取数字<M>(1..12)的月份名"},
        {std::make_shared<TQREvCalcTimeFunction>(), u"CALCTIME", u"1SNNN",
         u"CALCTIME( T, H, M, S )|时间< T > 增加 H 小时, M 分钟 , S 秒"},
        {std::make_shared<TQREvTrimFunction>(), u"TRIM", u"7S",
         u"TRIM(<S>)|去除字符串< S >的前后空格"},
        {std::make_shared<TQREvStrLenFunction>(), u"STRLEN", u"7S",
         u"STRLEN(<S>)|返回< S >的字符长度"},
        {std::make_shared<TQREvStretchStrFunction>(), u"STRETCHSTR", u"7SN",
         u"STRETCHSTR(<S>,<L>)|在字符串< S >的每个字符之间添加< L >个空格"},
        {std::make_shared<TQREvChrFunction>(), u"CHR", u"7N", u"CHR(<I>)|将ASCII码转换成字符"},
        {std::make_shared<TQREvAbsFunction>(), u"ABS", u"2N", u"ABS(<I>)|返回< I >的绝对值"},
        {std::make_shared<TQREvPadLeftFunction>(), u"PADLEFT", u"7SN",
         u"PADLEFT(<S>,<Len>)|在字符串< S >前添加空格,直至长度为< Len >"},
        {std::make_shared<TQREvPadRightFunction>(), u"PADRIGHT", u"7SN",
         u"PADRIGHT(<S>,<Len>)|在字符串< S >后添加空格,直至长度为< Len >"},
        {std::make_shared<TQREvPadLeftZeroFunction>(), u"PADLEFTZERO", u"7SN",
         u"PADLEFTZERO(<S>,<Len>)|在字符串< S >后添加\"0\",直至长度为< Len >"},
        {std::make_shared<TQREvInsertStrFunction>(), u"INSERTSTR", u"7SS",
         u"INSERTSTR(<Source>,<Insert>)|在字符串<Source>包含\"%s\"的地方，用<Insert>代替"},
        {std::make_shared<TQREvRoundFunction>(), u"ROUND", u"7NN",
         u"ROUND(<浮点数>,<第几位取整>)|<浮点数>按<第几位取整>取整，round(126.12,1) ==> 126.1 ; "
         u"round(126.12,-1) ==> 130 "},
    };
    // A name that is already registered is skipped silently, since the result is discarded.
    for (const Entry& e : entries)
        RegisterIfAbsent(library, e.function, QString::fromUtf16(e.name),
                         QString::fromUtf16(e.description), QStringLiteral("RivEzo"),
                         QString::fromUtf16(e.arguments));
}

QString RmbCapitalAmount(double amount) {
    // Zero gives the empty text before any arithmetic is done.
    if (amount == 0)
        return {};
    // Fen on the amount's 15-digit decimal form, ties away from zero.
    const double fen = std::round(QString::number(std::fabs(amount) * 100, 'g', 15).toDouble());
    // 1e10 fen is 100,000,000 yuan, the first amount needing eleven digits, more than the ten
    // positions hold. Forming fen through 15 significant digits strips binary noise: a product of
    // 100.49999999999999 prints as 100.5 and rounds to 101.
    if (fen >= 1e10)
        return {};
    // The sign follows the "￥" mark, in place of that position's unit: in a mark it would read
    // as a digit, and after the unit it would leave an empty 佰 between mark and sign.
    const bool negative = amount < 0 && fen > 0;
    const QString digits = QString::number(static_cast<qint64>(fen));
    const QString units = QStringLiteral("仟佰拾万仟佰拾元角分");
    const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // first is the position of the leading digit. 1234.56 is 123456 fen, six digits, so first = 4,
    // the mark falls at position 3 (万) and positions 0..2 are spaces.
    const int first = 10 - static_cast<int>(digits.size());
    QString out;
    // Every ten positions filled: no room for the mark, the sign goes before them.
    if (negative && first == 0)
        out += QStringLiteral("负");
    for (int pos = 0; pos < 10; ++pos) {
        if (pos >= first)
            out += capitals[digits[pos - first].digitValue()];
        else if (pos == first - 1)
            out += u'￥';
        else
            out += u' ';
        // Only the mark's unit is replaced by 负; every other position keeps its unit, including
        // the blank ones.
        out += negative && pos == first - 1 ? QChar(u'负') : units[pos];
    }
    return out;
}
