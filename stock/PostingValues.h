#pragma once

#include "platform/text/Round.h"

#include <QVariant>

namespace stock {

// A number as the old statements wrote it: its shortest decimal form of 15 significant digits.
inline QVariant stored(double v) {
    return QString::number(v, 'g', 15).toDouble();
}
// A value for a currency column: four decimals.
inline QVariant currency(double v) {
    return R(v, 4);
}
// Texts are written as the old statements wrote them: an empty text is '', never null.
inline QString nonNull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace stock
