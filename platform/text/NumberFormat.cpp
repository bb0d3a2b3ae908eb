/*
 * Converts numbers to text and back for display and entry. Every formatted value is rounded by R()
 * inside fixed(), which the other formatters build on.
 */
#include "platform/text/NumberFormat.h"

#include "platform/text/Round.h"

#include <cmath>

namespace text {

QString fixed(double value, int decimals) {
    decimals = std::max(0, decimals);
    double v = R(value, decimals);
    // For example, -0.004 at two decimals rounds to -0, which compares equal to 0.0 and is
    // replaced, giving "0.00".
    if (v == 0.0)
        v = 0.0;  // drops the sign of -0
    return QString::number(v, 'f', decimals);
}

QString shortest(double value) {
    QString s = QString::number(value, 'g', 15);
    // The 15-digit 'g' form switches to an exponent for very large or small values. The 'f' form
    // with its trailing zeros stripped writes 1e-5 as "0.00001" instead.
    if (s.contains(u'e')) {
        s = QString::number(value, 'f', 15);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s;
}

bool isNumberFormat(const QString& format) {
    bool digit = false;
    bool dot = false;
    for (QChar c : format) {
        // A comma after the dot, a second dot or any other character rejects the format, so
        // "0.00," and "0.0.0" fail, and a format with no 0 or # fails too.
        if (c == u'0' || c == u'#')
            digit = true;
        else if (c == u'.' && !dot)
            dot = true;
        else if (c != u',' || dot)
            return false;
    }
    return digit;
}

QString formatFloat(const QString& format, double value) {
    const int dot = format.indexOf(u'.');
    int required = 0;
    int optional = 0;
    if (dot >= 0) {
        // Only placeholders after the dot count, so the integer part is never padded: "00.0"
        // writes 5 as "5.0".
        for (int i = dot + 1; i < format.size(); ++i) {
            if (format[i] == u'0')
                ++required;
            else if (format[i] == u'#')
                ++optional;
        }
    }
    const bool thousands = format.left(dot < 0 ? format.size() : dot).contains(u',');
    QString s = fixed(value, required + optional);
    if (optional > 0) {
        // Optional decimals are dropped only as trailing zeros beyond the required ones: "0.0#"
        // writes 2.50 as "2.5" and 3 as "3.0".
        int minLen = s.indexOf(u'.') + 1 + required;
        while (s.size() > minLen && s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (thousands) {
        const bool neg = s.startsWith(u'-');
        QString intPart = s.mid(neg ? 1 : 0);
        QString frac;
        const int p = intPart.indexOf(u'.');
        if (p >= 0) {
            frac = intPart.mid(p);
            intPart.truncate(p);
        }
        // Commas are grouped from the right and the sign is kept out: "1234567" gets commas at 4,
        // then at 1, giving "1,234,567".
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
        s = (neg ? QStringLiteral("-") : QString()) + intPart + frac;
    }
    return s;
}

bool parseNumber(const QString& text, double* out) {
    QString t = text.trimmed();
    t.remove(u',');
    t.remove(u' ');
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

bool isBookNumber(double v) {
    return std::isfinite(v) && std::fabs(v) <= kNumberLimit;
}

}  // namespace text
