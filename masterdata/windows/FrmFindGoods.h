#pragma once

#include "forms/FrmFindCode.h"

class QAction;

// 选择商品: the goods picker. The user narrows the active goods by the search mode (code or
// name, category, place, position, short code, supplier) and a category; the mode is kept for
// the next picker. A right click on the grid shows the row's stock per storage.
class TFrmFindGoods : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindGoods(QWidget* parent = nullptr);

    QString SearchColumn;
    QString SortFilter;  // the chosen category's key; empty without a category
    bool SortChosen = false;

    QPushButton* BtSort;   // 选择类别 / 取消类别
    QPushButton* BtStock;  // hidden: 查库存
    QMenu* PopupMenu2;     // the grid's menu: 查看仓库

    // A mode menu item: sets the mode, sorts the rows read by its column and keeps the mode.
    void SetMode(int mode);
    void SortClick();
    void StockClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Reads the candidates again for the search text.
    virtual void requery(const QString& text);
};
