#pragma once

#include <QString>

namespace office {

// Spreadsheet column letters of a 1-based column number: 1 "A", 27 "AA", 703 "AAA"; below 1
// "A".
QString columnLetters(int number);

}  // namespace office
