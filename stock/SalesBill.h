#pragma once

#include "stock/TradeBill.h"

namespace stock {

// Header of a sales bill (销售出仓单): the partner is the client, the money a receipt.
struct SalesHeader : TradeHeader {
    int limitDay = 0;  // 收款期限 in days
    QString deliAddr;  // 送货地址
};

// The sales bill: goods issued to a client from a storage at the moving-average cost, with the
// client's price memory, the goods' last sales price and a receipt made at once.
class SalesBill : public TradeBill {
public:
    SalesBill();

    SalesHeader header;

protected:
    TradeHeader& tradeHeader() override { return header; }
    void saveExtra(MasterValues& master) override;
    void showExtra(const db::Record& master) override;
    void postLine(int index) override;
    void clearHeader() override;
    // Puts one stored line back into stock at the cost it left with.
    void unpostLine(const db::Record& line) override;
};

}  // namespace stock
