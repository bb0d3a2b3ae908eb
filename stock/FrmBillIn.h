#pragma once

#include "stock/FrmTradeBill.h"
#include "stock/PurchaseBill.h"

namespace detail {
// Keeps the bill alive before the window that shows it is built.
struct PurchaseBillHolder {
    stock::PurchaseBill m_purchase;
};
}  // namespace detail

// 进货入仓单: the purchase bill window.
class TFrmBillIn : private detail::PurchaseBillHolder, public TFrmTradeBill {
    Q_OBJECT
public:
    explicit TFrmBillIn(QWidget* parent = nullptr);

    stock::PurchaseBill& Purchase() { return m_purchase; }

    void PayProcClick();
    void SupplierClick();
    void PriceClick();

protected:
    PrintQuery HeaderPrintSql() const override;
};
