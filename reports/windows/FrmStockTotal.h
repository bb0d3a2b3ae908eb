#pragma once

#include "reports/StockReports.h"
#include "reports/windows/FrmStockPeriodBase.h"

class QRadioButton;

// 进销存汇总帐: per goods item the opening stock, the goods in and out and the closing stock of a
// period, for every storage or one; goods or a goods category narrow the rows on the client. A
// row opens its stock ledger for the same period and storage.
class TFrmStockTotal : public TFrmStockPeriodBase {
    Q_OBJECT
public:
    explicit TFrmStockTotal(QWidget* parent = nullptr);

    QRadioButton* Radio1;  // 按商品编码
    QRadioButton* Radio2;  // 按商品类别

    // The menu's start: the current month over every storage, the last goods filter kept.
    void ShowMonth();
    void MenuStart() override { ShowMonth(); }
    // Another report's line: this period over every storage and every goods item, whatever
    // filter the window held.
    void ShowPeriod(const QDate& from, const QDate& to);
    void BtClearClick();
    void BtLookClick() override;
    void SpeedButton2Click();

protected:
    void InitReport() override;
    void FindClick() override;

private:
    void run(const QString& storage);
    reports::RowFilter m_filter;
};
