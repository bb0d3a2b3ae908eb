#pragma once

namespace db {
class Connection;
}

namespace stock {

// Gives every ledger row the stock after it (QtyAfter, CostSumAfter, CostPriceAfter) as the rows
// stand: one pass per stock in its history's order, from its opening, moving the cost price as
// the stock poster does for each kind of movement. No quantity or cost is changed; a set saved
// before the stock after each row was kept then values a change from its place on, as any other.
// priceDecimals and sumDecimals are the set's own. Reports how far it has come (work::report).
void fillStockAfter(const db::Connection& conn, int priceDecimals, int sumDecimals);

}  // namespace stock
