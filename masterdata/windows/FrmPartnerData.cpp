/*
 * One list window serves both suppliers and clients. The Kind given to the constructor chooses the
 * table through partners::table, the object name, the labels, the report and help files, and the
 * edit dialog subclass. The quick search combines EditFind's text with a category code held in
 * m_findSort. SbtSortClick sets that code, and any change to the text clears it. Adding and
 * editing go through openDialog, which puts the list back on its row after the dialog closes.
 */
#include "masterdata/windows/FrmPartnerData.h"

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "masterdata/PartnerSearch.h"
#include "masterdata/windows/FrmImportData.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/windows/DialogRunner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
using Kind = PartnerRecord::Kind;
}

TFrmPartnerData::TFrmPartnerData(Kind kind, QWidget* parent)
    : TMDIBaseData(kind == Kind::Supplier ? QStringLiteral("FrmSupplierData")
                                          : QStringLiteral("FrmClientData"),
                   parent),
      m_kind(kind) {
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(kind == Kind::Supplier ? QStringLiteral("供应商编码/名称/类别:")
                                               : QStringLiteral("客户编码/名称/类别:"),
                        Panel1);
    EditFind = new QLineEdit(Panel1);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    SbtSort = new QToolButton(Panel1);
    SbtSort->setObjectName(QStringLiteral("SbtSort"));
    SbtSort->setText(QStringLiteral("…"));
    SbtSort->setToolTip(QStringLiteral("选择类别"));
    SbtFind = new QToolButton(Panel1);
    SbtFind->setObjectName(QStringLiteral("SbtFind"));
    SbtFind->setText(QStringLiteral("查询"));
    bar->addWidget(Label1);
    bar->addWidget(EditFind);
    bar->addWidget(SbtSort);
    bar->addWidget(SbtFind);
    bar->addStretch();

    Excel2 = PopupMenu2->addAction(QStringLiteral("从Excel导入"));
    Excel2->setObjectName(QStringLiteral("Excel2"));
    connect(Excel2, &QAction::triggered, this, [this] {
        ShowImportData(this, DBGrid1, &Data(), QStringLiteral("Share"), partners::table(m_kind),
                       [this] { SbtFindClick(); });
    });

    // textChanged fires on every change, including the setText in SbtSortClick, so any typing
    // drops the chosen category.
    connect(EditFind, &QLineEdit::textChanged, this, [this] { m_findSort.clear(); });
    connect(SbtSort, &QToolButton::clicked, this, &TFrmPartnerData::SbtSortClick);
    connect(SbtFind, &QToolButton::clicked, this, &TFrmPartnerData::SbtFindClick);
    // Enter is caught by eventFilter, not by a returnPressed connection.
    EditFind->installEventFilter(this);
}

void TFrmPartnerData::InitForm() {
    TMDIBaseData::InitForm();
    // Amount formats are set before the rows are opened.
    SetPartnerAmountFormats(Data(), m_kind);
    OpenData(QStringLiteral("select * from ") + partners::table(m_kind) +
             QStringLiteral(" order by Id"));
    const bool supplier = m_kind == Kind::Supplier;
    ReportFile = supplier ? QStringLiteral("SupplierData.rmf") : QStringLiteral("ClientData.rmf");
    HelpTopic = supplier ? QStringLiteral("gyszl.htm") : QStringLiteral("khzl.htm");
    // Starts with an empty list filter.
    SetListFilter({});
}

bool TFrmPartnerData::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the Enter key press, so it goes no further than the search.
    if (o == EditFind && IsEnterKey(e) && e->type() == QEvent::KeyPress) {
        SbtFindClick();
        return true;
    }
    return TMDIBaseData::eventFilter(o, e);
}

void TFrmPartnerData::SbtFindClick() {
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
        return;
    // partners::listCondition builds the WHERE clause and its values from the text and the current
    // category code.
    const db::Condition filter = partners::listCondition(EditFind->text(), m_findSort);
    if (OpenData(QStringLiteral("select * from ") + partners::table(m_kind) + filter.whereClause(),
                 filter.values()))
        SetListFilter(filter);
}

void TFrmPartnerData::SbtSortClick() {
    const CategoryChoice choice = PickCategory(partners::table(m_kind));
    // setText fires textChanged and clears m_findSort, so the key has to be assigned afterwards or
    // it would be lost.
    EditFind->setText(choice.name);  // clears the previous category
    m_findSort = choice.key;
    SbtFindClick();
}

bool TFrmPartnerData::CanDelete() {
    // An empty list refuses deletion without querying the database.
    if (Data().isEmpty())
        return false;
    return canDelete(DMData().Conn(), PartnerRecord::deleteChecks(m_kind),
                     Data().text(QStringLiteral("Id")));
}

void TFrmPartnerData::AddRecord() {
    openDialog(1);
}

void TFrmPartnerData::EditRecord() {
    if (!Data().isEmpty())
        openDialog(2);
}

void TFrmPartnerData::openDialog(int mode) {
    // Bookmarks the current row so the list can return to it after the dialog; it returns only if
    // the dataset still reports the bookmark as valid.
    const data::DataSet::Bookmark mark = Data().bookmark();
    std::unique_ptr<TFrmPartnerDataEdit> dialog;
    // The concrete subclass is chosen by kind, so the dialog uses the matching table and labels.
    if (m_kind == Kind::Supplier)
        dialog = std::make_unique<TFrmSupplierDataEdit>(this);
    else
        dialog = std::make_unique<TFrmClientDataEdit>(this);
    // Mode 1 adds and mode 2 edits; the dialog writes into the list's own dataset through DSEdit.
    dialog->EditMode = mode;
    dialog->DSEdit = &Data();
    dialog->AutoCode = ChkAdd->isChecked();
    // The opening amount belongs to the months before the first closing.
    if (mode == 2 && Login().AnyMonthClosed)
        dialog->EditFirstOwe->setEnabled(false);
    ui::DialogRunner::instance().exec(dialog.get());
    if (Data().bookmarkValid(mark))
        Data().gotoBookmark(mark);
}
