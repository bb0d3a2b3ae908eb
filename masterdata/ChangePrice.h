#pragma once

#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Goods price adjustment: the five reference prices of the goods, one item at a time or for the
// goods of a filter at once by a factor or formula on another price of the same item.
namespace price {

// The five prices in the dialogs' order.
inline constexpr int kPriceCount = 5;
// Goods columns: InPrice, SinglePrice, BatchPrice, SalePrice1, SalePrice2.
QString column(int price);
// The batch dialog's source items: 进货价, 零售价, 批发价, 销售价1, 销售价2.
QString sourceName(int price);

// The filter of the list: the first of code, name and category that is filled.
db::Condition Filter(const QString& code, const QString& name, const QString& sortCode);
// The list's statement: goods with their category, by code; first500: the first showing.
QString ListSql(const db::Condition& filter, bool first500 = false);

// A factor as the batch dialog takes it: a number or arithmetic ("1.2", "(100+5)/100"), or a
// change in percent ("+5%", "-3%", "105%"). An error names the character where it stops.
struct Factor {
    double value = 1;
    QString error;  // empty: value holds
};
Factor ParseFactor(const QString& text);

// 个别调价: the five prices as typed; a text that is not a number is refused with its message.
// Returns empty when saved. A changed 进货参考价 values again the stocks it values, in the same
// transaction; one that would change a closed month is refused with its message.
QString SetPrices(const db::Connection& conn, const QString& goodsId,
                  const std::array<QString, kPriceCount>& texts);

// One row of 批量调价: target := source × factor; source < 0 or an empty factor: no change.
struct BatchRow {
    int source = -1;
    QString factor;
};
// Applies the rows to the goods of the filter (all goods when empty) in one transaction; every
// product reads the prices stored before. Returns a refusal (a formula error naming its row and
// position, or a changed 进货参考价 that would change a closed month) or empty; *changed receives
// the goods updated.
QString ApplyBatch(const db::Connection& conn, const std::array<BatchRow, kPriceCount>& rows,
                   const db::Condition& filter, int* changed = nullptr);

}  // namespace price
