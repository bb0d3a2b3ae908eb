#pragma once

#include "base/Refusal.h"
#include "platform/text/Round.h"

#include <QString>
#include <QVariant>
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

// A number as the old statements wrote it: its shortest decimal form of 15 significant digits.
inline QVariant stored(double v) {
    return QString::number(checkedValue(v), 'g', 15).toDouble();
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
