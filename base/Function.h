#pragma once

#include "platform/text/KZUtils.h"

#include <QString>
#include <QStringList>

namespace data {
class DataSet;
}

// Small routines nearly every window calls.

// "数据未存盘，是否退出？" with Yes and No, No focused; true when Yes was chosen.
bool AskExitUnsaved();
// True when every character is "0".."9"; an empty text gives true.
bool IsAllDigits(const QString& text);
// A notice or refusal: caption "信息", information icon, one OK button.
void ShowInfo(const QString& text);
// "0" for 0, "0." and n zeros for n > 0, "0." for a negative n.
QString DecimalDisplayFormat(int n);
// Rebates and tax rates are fractions (0.9, 0.17) kept to four decimals.
constexpr int kRateDecimals = 4;
// Numeric columns shown with the decimals given (quantities, prices, amounts). The fields are
// typed here: a field given a format while its list is still empty would stay a text and show its
// numbers raw. Described before the first load, the fields keep their type and format through it;
// a column the rows lack is added.
void SetDecimalColumns(data::DataSet& rows, const QStringList& columns, int decimals);
// The same for the columns the rows have; the others are left out (a bill's own line fields).
void SetDecimalFields(data::DataSet& rows, const QStringList& columns, int decimals);
// GetNameCodes (the search codes of a name) comes from the component library's utilities.
