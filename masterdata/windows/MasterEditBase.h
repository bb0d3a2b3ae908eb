#pragma once

#include "forms/FrmBaseDataEdit.h"
#include "masterdata/MasterRecord.h"
#include "platform/data/DataSet.h"

#include <memory>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;

// An edit dialog whose checks, defaults, copies and rename cascade are a MasterRecord's: the
// dialog shows the row, the record decides. Concrete dialogs build their boxes on Group and name
// the record in MakeRecord.
class MasterEditBase : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    MasterEditBase(const QString& table, const QString& caption, QWidget* parent = nullptr,
                   const QString& keyColumn = QStringLiteral("Id"));
    ~MasterEditBase() override;

    QGroupBox* Group;               // "基本信息"
    QLineEdit* EditCode = nullptr;  // checked on leaving it; focused after a refusal
    QCheckBox* ChkCopy = nullptr;   // 新增时复制上一记录信息, where the dialog offers it
    bool CodeFixedOnEdit = false;   // the row's name is its key and is given only when adding

    // The code the row had when its edit began; empty for a new row.
    QString OldCode() const;
    // Leaving the code box: the duplicate check of the record.
    void EditCodeExit();

protected:
    virtual std::unique_ptr<MasterRecord> MakeRecord(RecordEditor& editor) = 0;
    MasterRecord& Record() { return *m_record; }

    // A labelled line edit on the group, bound to the field.
    QLineEdit* AddLine(const QString& label, const QString& name, const QString& field);
    // The code box (field Id): EditCode, checked when the user leaves it.
    QLineEdit* AddCode(const QString& label);
    QFormLayout* Form() const { return m_form; }

    // Fields made from the boxes before the record checks and saves the row (number texts).
    virtual void PrepareRow() {}
    void BeginRow(int mode) override;
    bool Save() override;

private:
    void focusFirst();

    QFormLayout* m_form;
    std::unique_ptr<MasterRecord> m_record;
};

// Runs the dialog modally in the mode, on the list's rows (null: on the dialog's own rows, as a
// picker's 增加 does). keepRow: the list comes back to the row that was current before.
void RunEditDialog(MasterEditBase& dialog, data::DataSet* rows, int mode, bool autoCode = false,
                   bool keepRow = false);
// The same over a new dialog of the class, owned by the list or picker; 修改 (mode 2) of an empty
// list opens none.
template <class Dialog>
void EditInDialog(QWidget* owner, data::DataSet* rows, int mode, bool autoCode = false,
                  bool keepRow = false) {
    if (mode == 2 && rows && rows->isEmpty())
        return;
    Dialog d(owner);
    RunEditDialog(d, rows, mode, autoCode, keepRow);
}

// Hides a button of a list's tool bar (a tool bar shows its widgets through actions).
void HideToolButton(QToolButton* button);
