#pragma once

#include "reports/StockReports.h"
#include "reports/windows/MDIBaseQuery.h"

class QRadioButton;

// 库存报警: the stock of every goods item in every storage against the goods' limits, marked
// 超 above the upper and 缺 below the lower limit; 全部, 超出 or 短缺 choose the rows shown.
// Shown modally for one use.
class TFrmStockAlert : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmStockAlert(QWidget* parent = nullptr);

    QRadioButton* Radio1;  // 全部
    QRadioButton* Radio2;  // 超出
    QRadioButton* Radio3;  // 短缺

    void Radio1Click();
    void Radio2Click();
    void Radio3Click();

protected:
    void InitReport() override;
    void FindClick() override;
    void RowsComplete() override;

private:
    void run();
    void filter(const QString& field, const QString& mark);
    reports::RowFilter m_filter;
};
