#pragma once

#include <QString>

namespace text {

// Formats like the old display formats: "0", "0.00", "#,##0.00", "0.##" (optional decimals).
// The value is rounded with R() first.
QString formatFloat(const QString& format, double value);

// A format formatFloat() reads: digits placeholders with an optional thousands comma and one
// decimal point ("0", "0.00", "#,##0.00", "0.##"). Anything else is a text or date format.
bool isNumberFormat(const QString& format);

// Fixed decimals, rounded with R(); "-0.00" never appears.
QString fixed(double value, int decimals);

// Shortest decimal text with up to 15 significant digits ("12.5", "3", "0.1").
QString shortest(double value);

// Reads a number typed by the user; thousands separators and blanks are ignored. NaN and
// infinity (also a too long number) are no numbers.
bool parseNumber(const QString& text, double* out);

// The largest magnitude of a quantity, price or amount the books take: fifteen significant
// digits leave room for the four decimals of a currency column.
inline constexpr double kNumberLimit = 1e12;
// Finite and within the limit.
bool isBookNumber(double v);

}  // namespace text
