#pragma once

#include "base/Refusal.h"
#include "platform/text/Round.h"

#include <QString>
#include <QVariant>
#include <charconv>
#include <cmath>

namespace bill {

// The largest magnitude of a quantity, price or amount the books hold: a currency column keeps
// four decimals within the 15 significant digits of a stored number.
inline constexpr double kLargestValue = 99999999999.0;

inline QString valueOutOfRangeText() {
    return QStringLiteral("数值无效或超出范围(最大 99,999,999,999),不能保存!");
}

// Finite and within the range the books hold.
inline bool isBookValue(double v) {
    return std::isfinite(v) && std::fabs(v) <= kLargestValue;
}

// What every write into the books passes through: a value outside the range stops the whole
// transaction instead of poisoning a balance.
inline double checkedValue(double v) {
    if (!isBookValue(v))
        throw Refusal(valueOutOfRangeText());
    return v;
}

// Whether v's shortest decimal form that reads back as v has at most 15 significant digits:
// then v's 15-digit form is that one, padded, and reads back as v itself.
inline bool readsBackAt15Digits(double v) {
    char buf[32];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p)
        digits += *p >= '0' && *p <= '9';
    return digits <= 15;
}

// A number as the old statements wrote it: its shortest decimal form of 15 significant digits.
inline QVariant stored(double v) {
    // A negative zero's text is "0".
    if (checkedValue(v) == 0)
        return 0.0;
    if (readsBackAt15Digits(v))
        return v;
    return QString::number(v, 'g', 15).toDouble();
}
// A value for a currency column: four decimals.
inline QVariant currency(double v) {
    return R(checkedValue(v), 4);
}
// Texts are written as the old statements wrote them: an empty text is '', never null.
inline QString nonNull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace bill
