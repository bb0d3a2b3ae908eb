#pragma once

#include "forms/FrmBaseD.h"
#include "forms/MDIBaseData.h"
#include "forms/MyEdit.h"
#include "stock/OpeningStock.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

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

// 期初库存 batch entry: the opening figures of many goods items of one storage. Enter moves from
// the storage to the remark to the lines; in the lines F5 or "+" opens the goods picker (ticked
// goods with 加入单据(F2)), F4 adds a line and F3 removes one.
class TFrmBillFirstStock : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmBillFirstStock(QWidget* parent = nullptr);

    TMyEdit* EditStorage;
    QLineEdit* EditRemark;
    QTableWidget* Grid;        // 商品编码, 商品名称及规格, 数量, 单价, 金额
    QPushButton* BtFindGoods;  // 批量录入商品(&F)
    QPushButton* BtSave;
    // Saves the batch; true when written. A number that is no number, an unknown goods item
    // or an entry that exists already is refused with its message and nothing is written.
    bool SaveClick();
    // Appends a line for a goods item at its purchase price.
    void AddLine(const QString& goodsId, double quantity, double price);
    // The goods picker for the current line.
    void PickGoods();
    // The batch fill through the condition dialog.
    void FindGoodsClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void putGoods(int row, const QString& goodsId, double quantity);
};
