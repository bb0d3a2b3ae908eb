/*
 * Declares the purchase bill window; the private constructor binds m_purchase to the bill that the
 * public one creates.
 */
#pragma once

#include "stock/PurchaseBill.h"
#include "stock/windows/FrmTradeBill.h"

// 进货入仓单: the purchase bill window.
class TFrmBillIn : public TFrmTradeBill {
    Q_OBJECT
public:
    explicit TFrmBillIn(QWidget* parent = nullptr);

    stock::PurchaseBill& Purchase() { return m_purchase; }

    void PayProcClick();
    void SupplierClick();
    void PriceClick();

private:
    TFrmBillIn(stock::PurchaseBill* bill, QWidget* parent);

    stock::PurchaseBill& m_purchase;
};
