#pragma once

#include "forms/FrmBaseD.h"
#include "forms/MDIBaseData.h"
#include "forms/MyEdit.h"
#include "stock/OpeningStock.h"
#include "stock/OpeningStockBatch.h"
#include "stock/windows/FrmStockBills.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// 期初库存: the opening-stock entries. 新增 opens the batch entry; 修改 and 删除 change one entry
// and its stock row, and are off once a month has been closed.
class TFrmFirstStock : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmFirstStock(QWidget* parent = nullptr);

    QLabel* LbTotal;  // 成本金额
    // Reads the entries again (with the filter given), keeping the current entry.
    void Reload(const db::Condition& filter = {});
    void DeleteClick();
    void FindClick();

protected:
    void InitForm() override;
    void AddRecord() override;
    void EditRecord() override;

private:
    qint64 currentId() const;
    db::Condition m_filterKept;
};

// 期初库存 of one entry: quantity, cost price, amount and remark.
class TFrmFirstStockEdit : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmFirstStockEdit(const stock::OpeningEntry& entry, QWidget* parent = nullptr);

    QLineEdit* EditGoods;
    QLineEdit* EditStorage;
    QLineEdit* EditQuantity;
    QLineEdit* EditPrice;
    QLineEdit* EditSum;
    QLineEdit* EditRemarks;
    void SaveClick();

private:
    stock::OpeningEntry m_entry;
};

// 选择条件 of the list: storage, goods, category.
class TFrmStockFirstCond1 : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmStockFirstCond1(QWidget* parent = nullptr);
    TMyEdit* EditStorage;
    TMyEdit* EditCode;
    TMyEdit* EditGoods;
    db::Condition WhereClause() const;
};

// 选择条件 of the batch entry's fill: the storage, and the goods by supplier, code, part of the
// name or category (empty: every goods item).
class TFrmStockFirstCond : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmStockFirstCond(QWidget* parent = nullptr);
    TMyEdit* EditStorage;
    QLineEdit* EditCode;
    QLineEdit* EditName;
    TMyEdit* EditGoods;  // 商品类别
    TMyEdit* EditSupplier;
    // The goods condition (on table Goods) and the storage chosen.
    db::Condition WhereClause() const;
    QString StorageCode() const { return EditStorage->Hint(); }
};

// 期初库存 batch entry: the opening figures of many goods items of one storage, on the stock
// bill window with its line keys (goods by code, barcode, name or the picker, F4, F3, Down within
// the bill length). It opens in add state; 保存 enters the batch and leaves the window empty for
// the next one (新增); 批量录入商品 fills the lines through a condition.
class TFrmBillFirstStock : public TFrmStockBill {
    Q_OBJECT
public:
    explicit TFrmBillFirstStock(QWidget* parent = nullptr);

    TMyEdit* EditStorage;
    QLineEdit* EditRemark;
    QToolButton* BtFindGoods;  // 批量录入商品(&F)
    stock::OpeningStockBatch& Opening() { return m_opening; }
    // The batch fill through the condition dialog.
    void FindGoodsClick();

protected:
    void InitForm() override;
    QString SavedText() const override;

private:
    TFrmBillFirstStock(stock::OpeningStockBatch* batch, QWidget* parent);
    stock::OpeningStockBatch& m_opening;
};
