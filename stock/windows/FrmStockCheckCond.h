#pragma once

#include "forms/FrmBaseCond.h"
#include "forms/MyEdit.h"
#include "stock/StockTakeBill.h"

class QLineEdit;

// 选择条件 of the stock-take's batch fill: the storage (required), and optionally a goods
// category, code, part of a name and a least stock quantity.
class TFrmStockCheckCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmStockCheckCond(QWidget* parent = nullptr);

    TMyEdit* EditStorage;
    TMyEdit* EditGoods;  // 商品类别
    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditQty;  // 库存数量>=

    // What 确定 chose; valid after the dialog was accepted.
    stock::StockCheckCondition Condition() const { return m_condition; }
    // Checks the fields and closes with OK; a quantity that is no number stays open.
    void BtConfirmClick();

private:
    stock::StockCheckCondition m_condition;
};
