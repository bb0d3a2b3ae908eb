#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

// Data clearing of the business database: everything, the business data, or the business data up
// to the end of a closed month with the balances of that month carried forward as opening
// figures. Each runs in one transaction: a failure changes nothing.
namespace clearing {

enum class Mode { All = 1, Business = 2, UpToMonth = 3 };

// The tables a complete mode empties, in order, as the database spells them (tables the
// database lacks are left out).
QStringList TablesEmptied(const db::Connection& conn, Mode mode);

// Checks the year and month texts of mode 3: empty "输入数据不完整!", not four digits or a month
// outside 1..12 "输入数据不合法!", a month without its Monstat row "此年月还没有月结,不能清理!".
// Empty when accepted; *year and *month receive the numbers.
QString CheckMonth(const db::Connection& conn, const QString& yearText, const QString& monthText,
                   int* year, int* month);

// What the mode deletes, in the user's words, for the second question.
QString LossText(Mode mode, int year = 0, int month = 0);

// Runs the mode; sumDeci rounds the opening prices of mode 3. progress(percent) on the way.
// Throws db::DbError after rolling back.
void Clear(const db::Connection& conn, Mode mode, int year = 0, int month = 0, int sumDeci = 2,
           const std::function<void(int)>& progress = {});

}  // namespace clearing
