/*
 * Declares the sales return window, which keeps a typed reference to its return bill.
 */
#pragma once

#include "stock/SalesReturnBill.h"
#include "stock/windows/FrmReturnBill.h"

// 销售退货单: the sales return window.
class TFrmBillOutT : public TFrmReturnBill {
    Q_OBJECT
public:
    explicit TFrmBillOutT(QWidget* parent = nullptr);

    // The same object the base window was built on, seen as a sales return.
    stock::SalesReturnBill& SalesReturn() { return m_bill; }

    void ClientClick();

protected:
    std::unique_ptr<TFrmFindSourceBill> MakeSourcePicker() override;

private:
    TFrmBillOutT(stock::SalesReturnBill* bill, QWidget* parent);

    stock::SalesReturnBill& m_bill;
};
