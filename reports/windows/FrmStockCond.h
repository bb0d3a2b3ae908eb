#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/StockReports.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Base of the stock reports' condition dialogs: labelled edits with picker buttons in a grid,
// the goods edit with 按商品编码 / 按商品类别. A picker puts a name in its edit and the code in
// the edit's hint; typing in an edit empties its hint. 确定 builds the condition and closes.
class TFrmStockCondBase : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmStockCondBase(const QString& name, QWidget* parent = nullptr);

    QLineEdit* EditGoods = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QRadioButton* Radio1 = nullptr;  // 按商品编码
    QRadioButton* Radio2 = nullptr;  // 按商品类别

    void BtConfirmClick();

protected:
    void InitForm() override;
    // The condition of the dialog's fields.
    virtual db::Condition Build() const = 0;
    QLineEdit* AddEdit(const QString& label, const QString& name, const QString& buttonName,
                       QPushButton** button);
    // The goods edit, its picker button and the two radios.
    void AddGoods();
    // Fills an edit from the storage picker.
    void PickStorage(QLineEdit* edit);
    reports::PickedValue Picked(const QLineEdit* edit) const;
    // Text typed into the edit is looked up in table's rows at 确定 (reports::settleTyped).
    void LookUpTyped(QLineEdit* edit, const QString& table);
    QGridLayout* Grid;

private:
    void pickGoods();
    QList<QPair<QLineEdit*, QString>> m_typed;
};

// 实时库存: goods, storage, a quantity test and the supplier.
class TFrmStockCond : public TFrmStockCondBase {
    Q_OBJECT
public:
    explicit TFrmStockCond(QWidget* parent = nullptr);

    QLineEdit* EditStorage;
    QPushButton* SpeedButton4;
    QComboBox* CmbSign;  // 大于, 小于
    QLineEdit* EditQty;
    QLineEdit* EditSupplier;
    QPushButton* SpeedButton1;

    reports::StockConditionInput Input() const;

protected:
    db::Condition Build() const override;
};

// The stock-bill lists: period, bill number, goods, and the storage (TFrmStockCondDlt) or the
// two storages of a transfer (TFrmMoveCondDlt).
class TFrmStockBillCond : public TFrmStockCondBase {
    Q_OBJECT
public:
    TFrmStockBillCond(bool transfer, QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditBillNo;
    QLineEdit* EditStorage = nullptr;  // 仓  库
    QPushButton* SpeedButton4 = nullptr;
    QLineEdit* EditStorage1 = nullptr;  // 调出仓
    QLineEdit* EditStorage2 = nullptr;  // 调入仓
    QPushButton* SpeedButton1 = nullptr;

    reports::StockBillConditionInput Input() const;

protected:
    void InitForm() override;
    db::Condition Build() const override;

private:
    bool m_transfer;
};

class TFrmStockCondDlt : public TFrmStockBillCond {
    Q_OBJECT
public:
    explicit TFrmStockCondDlt(QWidget* parent = nullptr) : TFrmStockBillCond(false, parent) {}
};

class TFrmMoveCondDlt : public TFrmStockBillCond {
    Q_OBJECT
public:
    explicit TFrmMoveCondDlt(QWidget* parent = nullptr) : TFrmStockBillCond(true, parent) {}
};

// 库存报警: goods and storage.
class TFrmStockAlertCond : public TFrmStockCondBase {
    Q_OBJECT
public:
    explicit TFrmStockAlertCond(QWidget* parent = nullptr);

    QLineEdit* EditStorage;
    QPushButton* SpeedButton4;

protected:
    db::Condition Build() const override;
};

// 价格方式: the price the stock is valued at.
class TFrmPriceType : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmPriceType(QWidget* parent = nullptr);

    int PriceBasis = 0;
    QRadioButton* Rb[7];  // Rb1 成本价 .. Rb7 销价2
    QPushButton* BitBtn1;

protected:
    void InitForm() override;
};
