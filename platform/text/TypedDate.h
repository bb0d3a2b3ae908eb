#pragma once

#include <QDate>
#include <QString>

namespace text {

// A date as a user types it: year, month and day joined by "-", "/" or ".", with or without
// leading zeros ("2026-1-1", "2026/11/01"), or eight digits ("20261101"); null when it names no
// calendar date.
QDate typedDate(const QString& s);

}  // namespace text
