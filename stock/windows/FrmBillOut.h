#pragma once

#include "stock/SalesBill.h"
#include "stock/windows/FrmTradeBill.h"

// 销售出仓单: the sales bill window, with the stock and price warnings while lines are typed.
class TFrmBillOut : public TFrmTradeBill {
    Q_OBJECT
public:
    explicit TFrmBillOut(QWidget* parent = nullptr);

    stock::SalesBill& Sales() { return m_sales; }

    QLineEdit* EditLimitDay;  // 收款期限 in days
    QLineEdit* EditDeliAddr;  // 送货地址
    QPushButton* BtOrder;     // 调用订单(&O)

    void GetProcClick();
    void ClientClick();
    void PriceClick();
    void OrderClick();

protected:
    void LineFieldLeft(const QString& field) override;
    void PartnerLeft() override;
    QWidget* LastHeaderField() const override { return EditDeliAddr; }

private:
    TFrmBillOut(stock::SalesBill* bill, QWidget* parent);

    stock::SalesBill& m_sales;
};
