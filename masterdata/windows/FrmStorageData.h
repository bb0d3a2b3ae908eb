#pragma once

#include "forms/MDIBaseData.h"
#include "masterdata/windows/MasterEditBase.h"
#include "masterdata/windows/MasterPicker.h"

class QCheckBox;

// 仓库: one storage's code, name, remarks and stop flag; a changed code follows into every bill
// line, opening stock, ledger row and stock balance.
class TFrmStorageDataEdit : public MasterEditBase {
    Q_OBJECT
public:
    explicit TFrmStorageDataEdit(QWidget* parent = nullptr);

    QLineEdit* EditName;
    QLineEdit* EditRemarks;
    QCheckBox* ChkStop;

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;
};

// 仓库资料: the storage list.
class TFrmStorageData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmStorageData(QWidget* parent = nullptr);

protected:
    void InitForm() override;
    bool CanDelete() override;
    void AddRecord() override;
    void EditRecord() override;
};

// 选择仓库编码: the storages in use; returns code and name.
class TFrmFindStorage : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindStorage(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};
