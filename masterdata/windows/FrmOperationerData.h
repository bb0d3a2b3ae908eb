#pragma once

#include "forms/MDIBaseData.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/MasterEditBase.h"
#include "masterdata/windows/MasterPicker.h"

class QComboBox;
class QToolButton;

// 员工资料 (dialog): one employee; a changed code follows into every stock and money bill.
class TFrmOperationerDataEdit : public MasterEditBase {
    Q_OBJECT
public:
    explicit TFrmOperationerDataEdit(QWidget* parent = nullptr);

    QLineEdit* EditName;
    TMyEdit* EditDepartment;    // the department's name, which is its code
    QToolButton* SpeedButton2;  // the department picker
    QComboBox* EditSax;
    QLineEdit* EditYearMonth;
    QComboBox* EditType;
    QLineEdit* EditInDate;
    QLineEdit* EditContractDate;
    QCheckBox* ChkStop;

    // The department picker; its choice goes into the department box.
    void SpeedButton2Click();

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;
};

// 员工资料: the employee list with its quick search by code or name.
class TFrmOperationerData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmOperationerData(QWidget* parent = nullptr);

    QLineEdit* EditFind;
    QToolButton* SbtFind;  // 查询
    QAction* Excel2;       // 从Excel导入

    void SbtFindClick();

protected:
    void InitForm() override;
    bool CanDelete() override;
    void AddRecord() override;
    void EditRecord() override;
};

// 选择员工: the employees in service; returns code and name.
class TFrmFindOperationer : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindOperationer(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};
