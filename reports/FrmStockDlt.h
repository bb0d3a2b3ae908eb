#pragma once

#include "reports/MDIBaseQuery.h"
#include "reports/StockLedger.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// 进销存明细帐: the stock ledger of goods items over a period, all storages or one, with the
// bill of a movement opened read-only.
class TFrmStockDlt : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmStockDlt(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditGoods;  // text: name; tool tip: the picked code
    QPushButton* SpeedButton2;
    QLineEdit* EditStorage;
    QPushButton* SpeedButton3;
    QPushButton* BitBtn1;  // 查询确定
    QPushButton* BtClear;  // 清理数据

    // The ledger on this window's rows.
    reports::StockLedger& Ledger() { return m_ledger; }
    // The ledger of one goods item (and storage, when given) for a period, as the stock reports
    // open it for one of their rows (after showing the window): its rows replaced by that block.
    void ShowGoods(const QString& code, const QString& name, const QString& storage,
                   const QString& storageName, const QDate& from, const QDate& to);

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
    reports::StockLedger m_ledger;
};
