#pragma once

#include "reports/StockLedger.h"
#include "reports/windows/FrmStockPeriodBase.h"

// 进销存明细帐: the stock ledger of goods items over a period, all storages or one, with the
// bill of a movement opened read-only.
class TFrmStockDlt : public TFrmStockPeriodBase {
    Q_OBJECT
public:
    explicit TFrmStockDlt(QWidget* parent = nullptr);

    // The ledger on this window's rows.
    reports::StockLedger& Ledger() { return m_ledger; }
    // The ledger of one goods item (and storage, when given) for a period, as the stock reports
    // open it for one of their rows (after showing the window): its rows replaced by that block.
    void ShowGoods(const QString& code, const QString& name, const QString& storage,
                   const QString& storageName, const QDate& from, const QDate& to);

    void BtClearClick();
    void BtLookClick() override;
    void SpeedButton2Click();

protected:
    void InitReport() override;
    void FindClick() override;

private:
    reports::StockLedger m_ledger;
};
