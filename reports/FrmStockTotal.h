#pragma once

#include "reports/MDIBaseQuery.h"
#include "reports/StockReports.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 进销存汇总帐: per goods item the opening stock, the goods in and out and the closing stock of a
// period, for every storage or one; goods or a goods category narrow the rows on the client. A
// row opens its stock ledger for the same period and storage.
class TFrmStockTotal : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmStockTotal(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditStorage;  // text: name; tool tip: the picked code
    QPushButton* SpeedButton3;
    QLineEdit* EditGoods;
    QPushButton* SpeedButton2;
    QRadioButton* Radio1;  // 按商品编码
    QRadioButton* Radio2;  // 按商品类别
    QPushButton* BitBtn1;  // 查询确定
    QPushButton* BtClear;  // 清理数据

    // The menu's start: the current month over every storage, the last goods filter kept.
    void ShowMonth();
    void MenuStart() override { ShowMonth(); }
    // Another report's line: this period over every storage and every goods item, whatever
    // filter the window held.
    void ShowPeriod(const QDate& from, const QDate& to);
    void BtClearClick();
    void BtLookClick() override;
    void SpeedButton2Click();
    void SpeedButton3Click();

protected:
    void InitReport() override;
    void FindClick() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void resetPeriod();
    void run(const QString& storage);
    reports::RowFilter m_filter;
};
