/*
 * Builds the storage edit dialog, the storage list and the storage picker. The edit dialog binds
 * code, name, remarks and the IsStop tick to the Storage row, and it leaves checking and saving to
 * a StorageRecord. The list loads all storages ordered by Id and opens that dialog to add or edit,
 * then returns to the row that was current. The picker lists only storages that are not stopped,
 * and it adds through the same dialog on its own rows.
 */
#include "masterdata/windows/FrmStorageData.h"

#include "base/DataModules.h"
#include "masterdata/StorageRecord.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

TFrmStorageDataEdit::TFrmStorageDataEdit(QWidget* parent)
    : MasterEditBase(QStringLiteral("Storage"), QStringLiteral("仓库"), parent) {
    setObjectName(QStringLiteral("FrmStorageDataEdit"));
    AddCode(QStringLiteral("仓库编码:"));
    EditName =
        AddLine(QStringLiteral("仓库名称:"), QStringLiteral("EditName"), QStringLiteral("Name"));
    EditRemarks =
        AddLine(QStringLiteral("备注:"), QStringLiteral("EditRemarks"), QStringLiteral("Remarks"));
    ChkStop = new QCheckBox(QStringLiteral("停用"), Group);
    ChkStop->setObjectName(QStringLiteral("ChkStop"));
    Form()->addRow(QString(), ChkStop);
    Bind(ChkStop, QStringLiteral("IsStop"));
    resize(360, 220);
}

std::unique_ptr<MasterRecord> TFrmStorageDataEdit::MakeRecord(RecordEditor& editor) {
    // The record works on the dialog's current row set and on the editor. It is created lazily by
    // BeginRow.
    return std::make_unique<StorageRecord>(Conn(), *DSEdit, editor);
}

TFrmStorageData::TFrmStorageData(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmStorageData"), parent) {
    Panel1->hide();
}

void TFrmStorageData::InitForm() {
    TMDIBaseData::InitForm();
    OpenData(QStringLiteral("select * from Storage order by Id"));
    ReportFile = QStringLiteral("StorageData.rmf");
    HelpTopic = QStringLiteral("ckzl.htm");
}

bool TFrmStorageData::CanDelete() {
    // Deletion is checked against StorageRecord::deleteChecks using the current row's Id.
    return canDelete(DMData().Conn(), StorageRecord::deleteChecks(),
                     Data().text(QStringLiteral("Id")));
}

void TFrmStorageData::AddRecord() {
    // Mode 1 adds and mode 2 edits. ChkAdd's state becomes the dialog's AutoCode, and keepRow
    // brings the list back to its previous row.
    EditInDialog<TFrmStorageDataEdit>(this, &Data(), 1, ChkAdd->isChecked(), true);
}

void TFrmStorageData::EditRecord() {
    EditInDialog<TFrmStorageDataEdit>(this, &Data(), 2, ChkAdd->isChecked(), true);
}

TFrmFindStorage::TFrmFindStorage(QWidget* parent)
    : MasterPicker(QStringLiteral("选择仓库编码"), QStringLiteral("Storage"),
                   {{QStringLiteral("Id"), QStringLiteral("编码"), 80},
                    {QStringLiteral("Name"), QStringLiteral("名称"), 160},
                    {QStringLiteral("Remarks"), QStringLiteral("备注"), 160}},
                   parent) {
    setObjectName(QStringLiteral("FrmFindStorage"));
    // coalesce treats a null IsStop as not stopped, so storages that were never ticked are still
    // listed.
    SetWhere(QStringLiteral("coalesce(IsStop, 0) = 0"), {});
    OfferNameSearch();
}

void TFrmFindStorage::AddRecord() {
    // Without list rows, the dialog adds on its own data set.
    EditInDialog<TFrmStorageDataEdit>(this, nullptr, 1);
}
