#pragma once

#include "money/windows/MDIBaseFund.h"

// 销售收款: money received from a client against open sales bills, as an advance, or by
// applying an earlier advance.
class TFrmFundGet : public TMDIBaseFund {
    Q_OBJECT
public:
    explicit TFrmFundGet(QWidget* parent = nullptr);
};

// 进货付款: the receipt's twin for suppliers and purchase bills.
class TFrmFundPay : public TMDIBaseFund {
    Q_OBJECT
public:
    explicit TFrmFundPay(QWidget* parent = nullptr);
};
