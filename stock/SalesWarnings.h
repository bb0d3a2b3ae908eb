#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace stock {

// The warnings of a sales line while it is typed; they never block and change nothing.

// After a typed price: below the stock cost (only for a user who sees costs), else below the last
// purchase price, else below the purchase reference price; empty when none applies or the goods
// has no stock row.
QString salesPriceWarning(const db::Connection& conn, const QString& goodsId,
                          const QString& storageNo, double price);

// After a typed quantity: the stock check of the save, as a warning. editing: the bill is a
// saved one being edited, savedQuantity what this line held when saved.
struct StockWarning {
    QString text;
    bool error = false;  // an error box (negative stock not allowed), else an information box
};
StockWarning salesStockWarning(const db::Connection& conn, const QString& goodsId,
                               const QString& storageNo, double quantity, bool editing,
                               double savedQuantity, bool negativeAllowed);

}  // namespace stock
