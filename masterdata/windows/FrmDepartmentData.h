#pragma once

#include "forms/MDIBaseData.h"
#include "masterdata/windows/MasterEditBase.h"
#include "masterdata/windows/MasterPicker.h"

// 部门: a department is its name, typed once when it is added; remarks may change later.
class TFrmDepartmentDataEdit : public MasterEditBase {
    Q_OBJECT
public:
    explicit TFrmDepartmentDataEdit(QWidget* parent = nullptr);

    QLineEdit* EditRemarks;

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;
};

// 部门资料: the department list. Employees name departments by text, so any may be deleted.
class TFrmDepartmentData : public TMDIBaseData {
    Q_OBJECT
public:
    explicit TFrmDepartmentData(QWidget* parent = nullptr);

protected:
    void InitForm() override;
    void AddRecord() override;
    void EditRecord() override;
};

// 选择部门: returns the department's name in SelectedId.
class TFrmFindDepartment : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindDepartment(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};
