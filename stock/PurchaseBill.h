#pragma once

#include "stock/TradeBill.h"

namespace stock {

// Header of a purchase bill (进货入仓单): the partner is the supplier, the money a payment.
using PurchaseHeader = TradeHeader;

// The purchase bill: goods received from a supplier into a storage at the line amounts, with the
// supplier's price memory, the goods' last purchase price and a payment made at once.
class PurchaseBill : public TradeBill {
public:
    PurchaseBill();

    PurchaseHeader header;

protected:
    TradeHeader& tradeHeader() override { return header; }
    void postLine(int index) override;
    void clearHeader() override;
    void unpostLine(const db::Record& line) override;
};

}  // namespace stock
