#pragma once

#include "forms/MDIBaseData.h"
#include "masterdata/windows/MasterEditBase.h"
#include "masterdata/windows/MasterPicker.h"

// 期初现金银行 (dialog): creates an account with its opening balance, or changes the opening
// balance of one; the account's current balance follows.
class TFrmAccountDataEdit : public MasterEditBase {
    Q_OBJECT
public:
    explicit TFrmAccountDataEdit(QWidget* parent = nullptr);

    QLineEdit* EditBalance;

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;
    void PrepareRow() override;
};

// 期初现金银行: the accounts with their opening balances. Opening balances are fixed once a month
// was closed; an account is deleted with its opening balance while nothing names it.
class TFrmAccountData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmAccountData(QWidget* parent = nullptr);

    void DeleteClick();

protected:
    void InitForm() override;
    bool CanDelete() override;
    void AddRecord() override;
    void EditRecord() override;
};

// 选择帐户: returns the account's name in SelectedId.
class TFrmFindAccount : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindAccount(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};
