#pragma once

#include "stock/ReturnBill.h"

namespace stock {

// The purchase return (进货退货单): goods sent back from a storage to a supplier, leaving the
// stock at the return amount; the supplier refunds into an account or the amount is deducted
// from what the source purchase bill still owes.
class PurchaseReturnBill : public ReturnBill {
public:
    PurchaseReturnBill();

    StockWarning quantityWarning() const override;

protected:
    void postLine(int index) override;
    void unpostLine(const db::Record& line) override;
};

}  // namespace stock
