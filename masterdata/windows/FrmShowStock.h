#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <initializer_list>

class QPushButton;
class TKZDBGrid;

// A grid column of a window whose columns are fixed: field, caption, width in pixels.
struct GridColumn {
    const char16_t* code;
    const char16_t* caption;
    int width;
};
void SetGridColumns(TKZDBGrid* grid, std::initializer_list<GridColumn> columns);
// A click on the tick column of a picker's list runs toggle, as Space does.
void ToggleOnTickClick(TKZDBGrid* grid, const QString& tickField, std::function<void()> toggle);

// 查看库存: the quantity of one goods item per storage.
class TFrmShowStock : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmShowStock(QWidget* parent = nullptr);

    TKZDBGrid* DBGrid1;
    QPushButton* BtExit;
    data::DataSet ADOQuery1;

    // Reads the stock rows of the goods item; a failing query shows its message.
    void Open(const QString& goodsId);
    // Opens the view of the goods item modally.
    static void Show(const QString& goodsId, QWidget* parent);

    void done(int r) override;

protected:
    void InitForm() override;
};
