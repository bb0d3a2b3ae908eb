#pragma once

#include "components/controls/KZUtils.h"

#include <QString>

// Small routines nearly every window calls.

// "数据未存盘，是否退出？" with Yes and No, No focused; true when Yes was chosen.
bool AskExitUnsaved();
// True when every character is "0".."9"; an empty text gives true.
bool IsAllDigits(const QString& text);
// A notice or refusal: caption "信息", information icon, one OK button.
void ShowInfo(const QString& text);
// "0" for 0, "0." and n zeros for n > 0, "0." for a negative n.
QString DecimalDisplayFormat(int n);
// GetNameCodes (the search codes of a name) comes from the component library's utilities.
