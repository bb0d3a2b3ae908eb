#pragma once

#include "money/FundFinder.h"
#include "stock/windows/FrmFindBill.h"

// 单据查询 of the money bills: the bills of one money-bill table in a date range, narrowed by
// number and by partner or employee; bills made by return bills are never listed.
class TFrmFindFundBill : public TFrmFindBillBase {
    Q_OBJECT
public:
    TFrmFindFundBill(const QString& masterTable, QWidget* parent = nullptr);

protected:
    void InitForm() override;
    void LoadBills() override;
    std::unique_ptr<TFrmFindCode> PartnerPicker() override;

private:
    QString m_table;
    money::FundFinderTable m_kind;
};
