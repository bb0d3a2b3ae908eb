#pragma once

#include "platform/print/FunctionLibrary.h"

#include <QString>

// The functions the system adds to the report expression language: money texts, dates and
// times in the system's formats, padding and stretching of texts, rounding and page numbers.

// Pages of one logical page printed over several sheets ("拼页"). The report being printed is
// the one whose page an expression is evaluated on; printing code that spans pages sets the rest.
struct TSpanState {
    int SpanCount = 0;         // further sheets that make up one logical page
    int SpanIndex = 0;         // 0-based index of the current span
    int SpanTotalPages = 0;    // sheets in all; 0: the report's own page count
    int SpanPageOverride = 0;  // page shown for a report without a dataset while spanning
};
TSpanState& SpanState();

// Registers a function unless the library already holds one of that name.
bool RegisterIfAbsent(print::FunctionLibrary& library,
                      std::shared_ptr<const print::ReportFunction> function, const QString& name,
                      const QString& description, const QString& vendor, const QString& arguments);

// Registers the 31 functions in their order; names already present keep their registration.
void RegisterReportFunctions(print::FunctionLibrary& library = print::FunctionLibrary::standard());

// The capital amount of a voucher: ten positions from 仟 (ten millions) to 分, each a capital
// digit or mark followed by its unit; "￥" marks the position before the first digit.
// 1234.56 gives " 仟 佰 拾￥万壹仟贰佰叁拾肆元伍角陆分". A negative amount has "负" after the
// mark, in place of that position's unit: -12.7 ends in " 仟￥负壹拾贰元柒角零分". Zero and
// amounts of 100,000,000 and more give the empty text.
QString RmbCapitalAmount(double amount);
