/*
 * Builds three windows over the Operationer table: an edit dialog, a list window and a picker. The
 * edit dialog lays its boxes out on the MasterEditBase form and binds each one to an Operationer
 * column. It leaves the saving rules to the OperationerRecord that MakeRecord creates. The list
 * window opens every row ordered by Id, narrows the rows by a search over Id and Name, and opens
 * the edit dialog in mode 1 to add and mode 2 to edit. The picker lists only rows whose IsStop is
 * 0 or null, and its add opens the same dialog with no list dataset.
 */
#include "masterdata/windows/FrmOperationerData.h"

#include "base/DataModules.h"
#include "forms/MyEdit.h"
#include "masterdata/OperationerRecord.h"
#include "masterdata/windows/FrmDepartmentData.h"
#include "masterdata/windows/FrmImportData.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/windows/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Creates a combo box filled with the given items, gives it an object name and adds it to the form
// as a labelled row; the caller still has to bind it to a column.
QComboBox* AddChoice(QFormLayout* form, QWidget* parent, const QString& label, const QString& name,
                     const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    form->addRow(label, c);
    return c;
}
}  // namespace

TFrmOperationerDataEdit::TFrmOperationerDataEdit(QWidget* parent)
    : MasterEditBase(QStringLiteral("Operationer"), QStringLiteral("员工资料"), parent) {
    setObjectName(QStringLiteral("FrmOperationerDataEdit"));
    AddCode(QStringLiteral("员工编码:"));
    EditName = AddLine(QStringLiteral("姓名:"), QStringLiteral("EditName"), QStringLiteral("Name"));

    auto* dept = new QWidget(Group);
    auto* row = new QHBoxLayout(dept);
    row->setContentsMargins(0, 0, 0, 0);
    EditDepartment = new TMyEdit(dept);
    EditDepartment->setObjectName(QStringLiteral("EditDepartment"));
    EditDepartment->TableName = QStringLiteral("Department");
    EditDepartment->NameColumn = QStringLiteral("Id");
    // Opens the department finder with the box's text already selected, and also passes the text
    // as typed text when typed is true. If the finder ends with an empty SelectedId, the picker
    // returns nullopt. Otherwise the id serves as both code and name, which agrees with NameColumn
    // being "Id".
    EditDepartment->Picker = [this](const QString& text, bool typed) -> std::optional<LookUp> {
        TFrmFindDepartment picker(this);
        picker.SelectedId = text;
        if (typed)
            picker.TypedText = text;
        ui::DialogRunner::instance().exec(&picker);
        if (picker.SelectedId.isEmpty())
            return std::nullopt;
        return LookUp{picker.SelectedId, picker.SelectedId};
    };
    SpeedButton2 = new QToolButton(dept);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("…"));
    SpeedButton2->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    // With NoFocus, clicking the button leaves keyboard focus where it was.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    // Stretch factor 1 gives all spare width to the edit box, so the button stays narrow.
    row->addWidget(EditDepartment, 1);
    row->addWidget(SpeedButton2);
    Form()->addRow(QStringLiteral("部门:"), dept);
    Bind(EditDepartment, QStringLiteral("Department"));
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmOperationerDataEdit::SpeedButton2Click);

    // The empty first item lets the field be left blank; the same holds for EditType.
    EditSax = AddChoice(Form(), Group, QStringLiteral("性别:"), QStringLiteral("EditSax"),
                        {QString(), QStringLiteral("男"), QStringLiteral("女")});
    Bind(EditSax, QStringLiteral("Sax"));
    EditYearMonth = AddLine(QStringLiteral("出生年月:"), QStringLiteral("EditYearMonth"),
                            QStringLiteral("Yearmonth"));
    AddLine(QStringLiteral("电话:"), QStringLiteral("EditTel"), QStringLiteral("Tel"));
    AddLine(QStringLiteral("手机:"), QStringLiteral("EditHtel"), QStringLiteral("Htel"));
    AddLine(QStringLiteral("职位:"), QStringLiteral("EditPosi"), QStringLiteral("Posi"));
    AddLine(QStringLiteral("住址:"), QStringLiteral("EditAddr"), QStringLiteral("Addr"));
    AddLine(QStringLiteral("身份证号码:"), QStringLiteral("EditCardId"), QStringLiteral("CardId"));
    EditType = AddChoice(Form(), Group, QStringLiteral("业务类型:"), QStringLiteral("EditType"),
                         {QString(), QStringLiteral("业务员"), QStringLiteral("财务人员"),
                          QStringLiteral("管理人员"), QStringLiteral("其他人员")});
    Bind(EditType, QStringLiteral("Type"));
    // Dates are kept as yyyy-MM-dd text; a box may stay empty.
    EditInDate = AddLine(QStringLiteral("入职日期:"), QStringLiteral("EditInDate"),
                         QStringLiteral("InDate"));
    EditContractDate = AddLine(QStringLiteral("合同日期:"), QStringLiteral("EditContractDate"),
                               QStringLiteral("ContractDate"));
    // Both date boxes get the same date handling once they have been created.
    for (QLineEdit* e : {EditInDate, EditContractDate})
        SetDateField(e);
    ChkStop = new QCheckBox(QStringLiteral("停用"), Group);
    ChkStop->setObjectName(QStringLiteral("ChkStop"));
    Form()->addRow(QString(), ChkStop);
    Bind(ChkStop, QStringLiteral("IsStop"));

    // ChkCopy goes into Panel1 rather than the form group and is not bound to any column.
    ChkCopy = new QCheckBox(QStringLiteral("新增时复制上一记录信息"), Panel1);
    ChkCopy->setObjectName(QStringLiteral("ChkCopy"));
    Panel1->layout()->addWidget(ChkCopy);
    resize(400, 520);
}

std::unique_ptr<MasterRecord> TFrmOperationerDataEdit::MakeRecord(RecordEditor& editor) {
    // Dereferences DSEdit, so DSEdit must already point at a dataset when the base asks for the
    // record.
    return std::make_unique<OperationerRecord>(Conn(), *DSEdit, editor);
}

void TFrmOperationerDataEdit::SpeedButton2Click() {
    // pick() runs the Picker set up in the constructor. Its result is then written into the
    // Department column as the box's Hint(), and focus returns to the box.
    EditDepartment->pick();
    DSEdit->setValue(QStringLiteral("Department"), EditDepartment->Hint());
    EditDepartment->setFocus();
}

TFrmOperationerData::TFrmOperationerData(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmOperationerData"), parent) {
    // Search bar: both the 查询 button and Enter in EditFind run the same search.
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(new QLabel(QStringLiteral("员工编码/姓名:"), Panel1));
    EditFind = new QLineEdit(Panel1);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    bar->addWidget(EditFind);
    SbtFind = new QToolButton(Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    SbtFind->setText(QStringLiteral("查询"));
    bar->addWidget(SbtFind);
    bar->addStretch();
    connect(SbtFind, &QToolButton::clicked, this, &TFrmOperationerData::SbtFindClick);
    connect(EditFind, &QLineEdit::returnPressed, this, &TFrmOperationerData::SbtFindClick);

    // The import targets the Operationer table and then calls SbtFindClick, so the list reloads
    // with whatever search text is current.
    Excel2 = PopupMenu2->addAction(QStringLiteral("从Excel导入"));
    Excel2->setObjectName(QStringLiteral("Excel2"));
    connect(Excel2, &QAction::triggered, this, [this] {
        ShowImportData(this, DBGrid1, &Data(), QStringLiteral("Share"),
                       QStringLiteral("Operationer"), [this] { SbtFindClick(); });
    });
}

void TFrmOperationerData::InitForm() {
    TMDIBaseData::InitForm();
    // The first load is unfiltered; SbtFindClick replaces it with a filtered query.
    OpenData(QStringLiteral("select * from Operationer order by Id"));
    ReportFile = QStringLiteral("OperationerData.rmf");
    HelpTopic = QStringLiteral("ygzl.htm");
}

void TFrmOperationerData::SbtFindClick() {
    // Stops without reloading when the RBrow right is not granted for this module.
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
        return;
    const QString t = EditFind->text();
    // Id contains the text OR Name contains the text; for example "12" matches a row with Id
    // "0012" as well as one whose Name contains "12".
    db::Condition filter = db::Condition::contains(QStringLiteral("Id"), t);
    filter.orWith(db::Condition::contains(QStringLiteral("Name"), t));
    // The list filter changes only when OpenData reports success, so a failed query keeps the
    // previous filter.
    if (OpenData(QStringLiteral("select * from Operationer") + filter.whereClause() +
                     QStringLiteral(" order by Id"),
                 filter.values()))
        SetListFilter(filter);
}

bool TFrmOperationerData::CanDelete() {
    // Runs the record's delete checks against the current row's Id.
    return canDelete(DMData().Conn(), OperationerRecord::deleteChecks(),
                     Data().text(QStringLiteral("Id")));
}

void TFrmOperationerData::AddRecord() {
    // Mode 1 adds and mode 2 edits; ChkAdd's state is passed along with the list dataset.
    EditInDialog<TFrmOperationerDataEdit>(this, &Data(), 1, ChkAdd->isChecked(), true);
}

void TFrmOperationerData::EditRecord() {
    EditInDialog<TFrmOperationerDataEdit>(this, &Data(), 2, ChkAdd->isChecked(), true);
}

TFrmFindOperationer::TFrmFindOperationer(QWidget* parent)
    : MasterPicker(QStringLiteral("选择员工"), QStringLiteral("Operationer"),
                   {{QStringLiteral("Id"), QStringLiteral("编码"), 80},
                    {QStringLiteral("Name"), QStringLiteral("姓名"), 120},
                    {QStringLiteral("Type"), QStringLiteral("类型"), 100}},
                   parent) {
    setObjectName(QStringLiteral("FrmFindOperationer"));
    // coalesce treats a null IsStop as 0, so rows that never had the flag set still appear.
    SetWhere(QStringLiteral("coalesce(IsStop, 0) = 0"), {});
    OfferNameSearch();
}

void TFrmFindOperationer::AddRecord() {
    // The picker has no list dataset to write into, so it passes nullptr.
    EditInDialog<TFrmOperationerDataEdit>(this, nullptr, 1);
}
