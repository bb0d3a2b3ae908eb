#pragma once

#include "masterdata/windows/FrmFindGoods.h"

// 选择商品 for the bill lines: the goods picker with each item's stock in the bill's storage and
// a tick per row; "加入单据(F2)" takes every ticked item into the bill at once.
class TFrmFindGoodsA : public TFrmFindGoods {
    Q_OBJECT
public:
    explicit TFrmFindGoodsA(QWidget* parent = nullptr);

    // In: the storage whose stock the list shows; empty: all storages.
    QString Warehouse;
    // Out: 1 when 加入单据 closed the picker with ticked items, 2 when one goods item was chosen
    // (加入单据 with nothing ticked takes the current row); 0 otherwise (Esc, 取消).
    int ChoiceKind = 0;
    QPushButton* BtAddBill;   // 加入单据(F2)
    QPushButton* BtAddGoods;  // 增加商品(&A)

    // The ticked goods codes in list order.
    QStringList TickedIds() const;
    // Ticks or unticks the current row.
    void ToggleTick();
    void AddBillClick();
    // A new goods item through the goods dialog; the list is read again afterwards.
    void AddGoodsClick();

protected:
    void InitForm() override;
    void requery(const QString& text) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
};
