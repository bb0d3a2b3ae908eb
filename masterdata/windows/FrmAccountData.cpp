/*
 * Holds the opening cash and bank account dialog, the account list and the account picker. The
 * list loads FirstAccount ordered by Id and opens TFrmAccountDataEdit to add or edit. That dialog
 * builds an AccountRecord over its row and writes the balance text into BalanceSum in PrepareRow.
 * Deleting goes through DeleteClick, which checks the right, the row and its references, asks,
 * removes through AccountRecord and reloads.
 */
#include "masterdata/windows/FrmAccountData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/controls/KZNumberInput.h"
#include "masterdata/AccountRecord.h"
#include "platform/data/DataSet.h"
#include "platform/ui/MessageService.h"

#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

TFrmAccountDataEdit::TFrmAccountDataEdit(QWidget* parent)
    : MasterEditBase(QStringLiteral("FirstAccount"), QStringLiteral("期初现金银行"), parent) {
    setObjectName(QStringLiteral("FrmAccountDataEdit"));
    AddCode(QStringLiteral("帐户名称:"));
    EditBalance = AddLine(QStringLiteral("金额:"), QStringLiteral("EditBalance"),
                          QStringLiteral("BalanceSum"));
    // The balance takes the login's SumDeci decimals, the same count InitForm gives the list's
    // BalanceSum column.
    SetNumberField(EditBalance, Login().SumDeci);
    CodeFixedOnEdit = true;  // bills name the account by its name
    resize(340, 170);
}

std::unique_ptr<MasterRecord> TFrmAccountDataEdit::MakeRecord(RecordEditor& editor) {
    return std::make_unique<AccountRecord>(Conn(), *DSEdit, editor);
}

void TFrmAccountDataEdit::PrepareRow() {
    const QString t = EditBalance->text().trimmed();
    // The text is trimmed before conversion so surrounding blanks do not reach NumberFieldValue.
    DSEdit->setValue(QStringLiteral("BalanceSum"), NumberFieldValue(t));
}

TFrmAccountData::TFrmAccountData(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmAccountData"), parent) {
    Panel1->hide();
    ChkAdd->hide();
    HideToolButton(BtFind);
    HideToolButton(BtPrint);
    // Deleting an account deletes its opening balance with it.
    disconnect(BtDelete, nullptr, this, nullptr);
    connect(BtDelete, &QToolButton::clicked, this, &TFrmAccountData::DeleteClick);
}

void TFrmAccountData::InitForm() {
    TMDIBaseData::InitForm();
    SetDecimalColumns(Data(), {QStringLiteral("BalanceSum")}, Login().SumDeci);
    OpenData(QStringLiteral("select * from FirstAccount order by Id"));
    HelpTopic = QStringLiteral("other.htm");
    // EditRecord also returns early while a month is closed, so a caller that bypasses the
    // disabled button still cannot change an opening balance.
    BtEdit->setEnabled(!Login().AnyMonthClosed);
}

bool TFrmAccountData::CanDelete() {
    return canDelete(DMData().Conn(), AccountRecord::deleteChecks(),
                     Data().text(QStringLiteral("Id")));
}

void TFrmAccountData::DeleteClick() {
    // The emptiness test comes before CanDelete because CanDelete reads the current row's Id.
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RDelete"), true) || Data().isEmpty() ||
        !CanDelete())
        return;
    if (!ui::askOkCancel(QStringLiteral("询问"), QStringLiteral("是否删除此记录？")))
        return;
    // If removal fails, the list is not reloaded and keeps showing the row.
    if (!AccountRecord::remove(DMData().Conn(), Data().text(QStringLiteral("Id"))))
        return;
    OpenData(QStringLiteral("select * from FirstAccount order by Id"));
}

void TFrmAccountData::AddRecord() {
    EditInDialog<TFrmAccountDataEdit>(this, &Data(), 1);
}

void TFrmAccountData::EditRecord() {
    if (Login().AnyMonthClosed)
        return;
    // Mode 2 edits the current row of Data(), where AddRecord passes 1 to add.
    EditInDialog<TFrmAccountDataEdit>(this, &Data(), 2);
}

TFrmFindAccount::TFrmFindAccount(QWidget* parent)
    : MasterPicker(QStringLiteral("选择帐户"), QStringLiteral("AccountSet"),
                   {{QStringLiteral("Id"), QStringLiteral("名称"), 240}}, parent) {
    setObjectName(QStringLiteral("FrmFindAccount"));
    PresetToSearch = false;
}

void TFrmFindAccount::AddRecord() {
    // The picker passes no data set, unlike the list, which hands its own rows to the dialog.
    EditInDialog<TFrmAccountDataEdit>(this, nullptr, 1);
}
