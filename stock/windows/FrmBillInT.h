/*
 * Declares the purchase return window, which keeps a typed reference to its PurchaseReturnBill and
 * supplies a purchase bill picker as its source.
 */
#pragma once

#include "stock/PurchaseReturnBill.h"
#include "stock/windows/FrmReturnBill.h"

// 进货退货单: the purchase return window.
class TFrmBillInT : public TFrmReturnBill {
    Q_OBJECT
public:
    explicit TFrmBillInT(QWidget* parent = nullptr);

    stock::PurchaseReturnBill& PurchaseReturn() { return m_bill; }

    void SupplierClick();

protected:
    std::unique_ptr<TFrmFindSourceBill> MakeSourcePicker() override;

private:
    TFrmBillInT(stock::PurchaseReturnBill* bill, QWidget* parent);

    stock::PurchaseReturnBill& m_bill;
};
