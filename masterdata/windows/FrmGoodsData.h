#pragma once

#include "forms/MDIBaseData.h"

class QLabel;
class QLineEdit;
class QPushButton;

// 商品资料: the goods list, with a search bar over code, short code, name and category; adding
// and changing go through the goods dialog.
class TFrmGoodsData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmGoodsData(QWidget* parent = nullptr);

    QLabel* LabTitle;
    QLabel* Label1;
    QLineEdit* EditFind;  // the search text; a chosen category's key in its hint
    QPushButton* BtSort;
    QPushButton* BtQuery;
    QAction* NImport;  // 从Excel导入

    void QueryClick();
    void SortClick();

protected:
    void InitForm() override;
    bool CanDelete() override;
    void AddRecord() override;
    void EditRecord() override;

private:
    void openDialog(int mode);
};
