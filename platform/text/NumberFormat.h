#pragma once

#include <QString>

namespace text {

// Formats like the old display formats: "0", "0.00", "#,##0.00", "0.##" (optional decimals).
// The value is rounded with R() first.
QString formatFloat(const QString& format, double value);

// Fixed decimals, rounded with R(); "-0.00" never appears.
QString fixed(double value, int decimals);

// Shortest decimal text with up to 15 significant digits ("12.5", "3", "0.1").
QString shortest(double value);

// Reads a number typed by the user; thousands separators and blanks are ignored.
bool parseNumber(const QString& text, double* out);

}  // namespace text
