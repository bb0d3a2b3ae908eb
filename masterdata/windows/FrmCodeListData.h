#pragma once

#include "forms/MDIBaseData.h"
#include "masterdata/CodeListRecord.h"
#include "masterdata/windows/MasterEditBase.h"
#include "masterdata/windows/MasterPicker.h"

class QComboBox;

// The dialog of one of the three text lists of the money bills: an entry is its text.
class CodeListEdit : public MasterEditBase {
    Q_OBJECT
public:
    CodeListEdit(CodeListRecord::Kind kind, const QString& caption, const QString& label,
                 QWidget* parent);

protected:
    std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) override;

private:
    CodeListRecord::Kind m_kind;
};

// 费用设置: a fee item.
class TFrmFareDataEdit : public CodeListEdit {
    Q_OBJECT
public:
    explicit TFrmFareDataEdit(QWidget* parent = nullptr);
};

// 收支设置: an other income or expense item and whether it is income or expense.
class TFrmOtherTypeDataEdit : public CodeListEdit {
    Q_OBJECT
public:
    explicit TFrmOtherTypeDataEdit(QWidget* parent = nullptr);
    QComboBox* EditType;
};

// 摘要名称: a summary text.
class TFrmBriefSetDataEdit : public CodeListEdit {
    Q_OBJECT
public:
    explicit TFrmBriefSetDataEdit(QWidget* parent = nullptr);
};

// The list of one text list: bills copy the texts, so every entry may be deleted.
template <class Dialog>
class CodeListData : public TMDIBaseData {
public:
    CodeListData(const QString& moduleCode, const QString& table, QWidget* parent)
        : TMDIBaseData(moduleCode, parent), m_table(table) {
        Panel1->hide();
        ChkAdd->hide();
        HideToolButton(BtPrint);
        HideToolButton(BtInterface);
    }

protected:
    void InitForm() override {
        TMDIBaseData::InitForm();
        OpenData(QStringLiteral("select * from ") + m_table + QStringLiteral(" order by Id"));
        HelpTopic = QStringLiteral("other.htm");
    }
    void AddRecord() override { EditInDialog<Dialog>(this, &Data(), 1); }
    void EditRecord() override { EditInDialog<Dialog>(this, &Data(), 2); }

private:
    QString m_table;
};

// 费用设置 (list).
class TFrmFareData : public CodeListData<TFrmFareDataEdit> {
    Q_OBJECT
public:
    explicit TFrmFareData(QWidget* parent = nullptr);
};

// 其他收支设置 (list).
class TFrmOtherTypeData : public CodeListData<TFrmOtherTypeDataEdit> {
    Q_OBJECT
public:
    explicit TFrmOtherTypeData(QWidget* parent = nullptr);
};

// 摘要设置 (list).
class TFrmBriefSetData : public CodeListData<TFrmBriefSetDataEdit> {
    Q_OBJECT
public:
    explicit TFrmBriefSetData(QWidget* parent = nullptr);
};

// 选择费用设置.
class TFrmFindFare : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindFare(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};

// 选择收支设置: with TypeFilter ("收入" or "支出") only the items of that kind.
class TFrmFindOtherType : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindOtherType(QWidget* parent = nullptr);
    QString TypeFilter;

protected:
    void InitForm() override;
    void AddRecord() override;
};

// 选择摘要设置.
class TFrmFindBrief : public MasterPicker {
    Q_OBJECT
public:
    explicit TFrmFindBrief(QWidget* parent = nullptr);

protected:
    void AddRecord() override;
};
