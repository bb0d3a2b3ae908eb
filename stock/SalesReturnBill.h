#pragma once

#include "stock/ReturnBill.h"

namespace stock {

// The sales return (销售退货单): goods a client brings back into a storage, taken into stock at
// the current average cost; the client is paid back from an account or the amount is deducted
// from what the source sales bill still owes.
class SalesReturnBill : public ReturnBill {
public:
    SalesReturnBill();

protected:
    void postLine(int index) override;
    void unpostLine(const db::Record& line) override;
};

}  // namespace stock
