#pragma once

#include "masterdata/MoneySortRecord.h"
#include "masterdata/windows/FrmCodeListData.h"

class QLineEdit;

// 币种汇率 (dialog): a currency and its exchange rate.
class TFrmMoneySortDataEdit : public MasterEditBase {
    Q_OBJECT
public:
    explicit TFrmMoneySortDataEdit(QWidget* parent = nullptr);
    QLineEdit* EditExRate;

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;
    void PrepareRow() override;
};

// 币种汇率 (list): the currencies with their rates. It has no module code, so no right limits it.
class TFrmPayModeData : public CodeListData<TFrmMoneySortDataEdit> {
    Q_OBJECT
public:
    explicit TFrmPayModeData(QWidget* parent = nullptr);

protected:
    void InitForm() override;
};
