/*
 * Sets up the three text lists of the money bills (fees, other income or expense items, summaries)
 * with their edit dialogs, lists and pickers. Each dialog is a CodeListEdit that passes
 * MasterEditBase the table for its kind and AutoId as the key. It then builds a CodeListRecord of
 * that kind over its row. The lists are CodeListData instances over their dialog, and each picker
 * adds entries through the same dialog with no data set.
 */
#include "masterdata/windows/FrmCodeListData.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

CodeListEdit::CodeListEdit(CodeListRecord::Kind kind, const QString& caption, const QString& label,
                           QWidget* parent)
    // An entry may take a text another entry has: rows are written back by their identity.
    : MasterEditBase(CodeListRecord::tableOf(kind), caption, parent, QStringLiteral("AutoId")),
      m_kind(kind) {
    AddCode(label);
    // A wide field, since the code here is the entry's whole text.
    EditCode->setMinimumWidth(240);
}

std::unique_ptr<MasterRecord> CodeListEdit::MakeRecord(RecordEditor& editor) {
    return std::make_unique<CodeListRecord>(Conn(), *DSEdit, editor, m_kind);
}

TFrmFareDataEdit::TFrmFareDataEdit(QWidget* parent)
    : CodeListEdit(CodeListRecord::Kind::Fare, QStringLiteral("费用设置"),
                   QStringLiteral("费用摘要:"), parent) {
    setObjectName(QStringLiteral("FrmFareDataEdit"));
}

TFrmOtherTypeDataEdit::TFrmOtherTypeDataEdit(QWidget* parent)
    : CodeListEdit(CodeListRecord::Kind::OtherType, QStringLiteral("收支设置"),
                   QStringLiteral("收支摘要:"), parent) {
    setObjectName(QStringLiteral("FrmOtherTypeDataEdit"));
    EditType = new QComboBox(Group);
    EditType->setObjectName(QStringLiteral("EditType"));
    // The empty first item lets an entry be saved without an income or expense type.
    EditType->addItems({QString(), QStringLiteral("收入"), QStringLiteral("支出")});
    Form()->addRow(QStringLiteral("收支类型:"), EditType);
    // The combo is bound to the Type column the way AddCode binds the text field.
    Bind(EditType, QStringLiteral("Type"));
}

TFrmBriefSetDataEdit::TFrmBriefSetDataEdit(QWidget* parent)
    : CodeListEdit(CodeListRecord::Kind::BriefSet, QStringLiteral("摘要名称"),
                   QStringLiteral("摘要名称:"), parent) {
    setObjectName(QStringLiteral("FrmBriefSetDataEdit"));
}

TFrmFareData::TFrmFareData(QWidget* parent)
    : CodeListData(QStringLiteral("FrmFareData"), QStringLiteral("Fare"), parent) {}

TFrmOtherTypeData::TFrmOtherTypeData(QWidget* parent)
    : CodeListData(QStringLiteral("FrmOtherTypeData"), QStringLiteral("OtherType"), parent) {}

TFrmBriefSetData::TFrmBriefSetData(QWidget* parent)
    : CodeListData(QStringLiteral("FrmBriefSetData"), QStringLiteral("BriefSet"), parent) {
    // Only the summary list hides the find button; the fee and income or expense lists keep it.
    HideToolButton(BtFind);
}

TFrmFindFare::TFrmFindFare(QWidget* parent)
    : MasterPicker(QStringLiteral("选择费用设置"), QStringLiteral("Fare"),
                   {{QStringLiteral("Id"), QStringLiteral("名称"), 240}}, parent) {
    setObjectName(QStringLiteral("FrmFindFare"));
    // The Id column holds the entry's text (shown as 名称), so both search modes search by name.
    ModeCaption = CodeModeCaption = QStringLiteral("按名称查找");
}

void TFrmFindFare::AddRecord() {
    EditInDialog<TFrmFareDataEdit>(this, nullptr, 1);
}

TFrmFindOtherType::TFrmFindOtherType(QWidget* parent)
    : MasterPicker(QStringLiteral("选择收支设置"), QStringLiteral("OtherType"),
                   {{QStringLiteral("Id"), QStringLiteral("名称"), 240}}, parent) {
    setObjectName(QStringLiteral("FrmFindOtherType"));
    ModeCaption = CodeModeCaption = QStringLiteral("按名称查找");
}

void TFrmFindOtherType::InitForm() {
    // The where clause is set on every InitForm, before MasterPicker::InitForm runs. An empty
    // TypeFilter clears any earlier clause, while "收入" binds Type = '收入'.
    if (TypeFilter.isEmpty())
        SetWhere({}, {});
    else
        SetWhere(QStringLiteral("Type = ?"), {TypeFilter});
    MasterPicker::InitForm();
}

void TFrmFindOtherType::AddRecord() {
    // A new entry from this picker starts without TypeFilter's type; the dialog shows the type
    // combo for the user to set.
    EditInDialog<TFrmOtherTypeDataEdit>(this, nullptr, 1);
}

TFrmFindBrief::TFrmFindBrief(QWidget* parent)
    : MasterPicker(QStringLiteral("选择摘要设置"), QStringLiteral("BriefSet"),
                   {{QStringLiteral("Id"), QStringLiteral("摘要名称"), 280}}, parent) {
    setObjectName(QStringLiteral("FrmFindBrief"));
    ModeCaption = CodeModeCaption = QStringLiteral("按名称查找");
}

void TFrmFindBrief::AddRecord() {
    // As in the other pickers, no data set is passed, so only the dialog's own row is written.
    EditInDialog<TFrmBriefSetDataEdit>(this, nullptr, 1);
}
