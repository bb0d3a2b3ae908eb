/*
 * Provides a bill search dialog for one money-bill table. The constructor lays out the number,
 * partner and date fields above a read-only grid. Query turns the fields into a FundSearch and
 * loads the statement that fundFinderQuery builds. Choose copies the current row's number into
 * FoundNo and accepts. PickObject opens the picker that matches the table's object column and
 * keeps the chosen code in m_objectCode. Typing in EditObj clears that code again, so the next
 * search goes by the typed text.
 */
#include "money/FrmFindFundBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/FrmFindPartner.h"
#include "masterdata/FrmOperationerData.h"
#include "masterdata/FrmShowStock.h"
#include "platform/db/DbError.h"
#include "platform/ui/DialogRunner.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared setup for the two date bounds: year-month-day display and a calendar popup.
QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TFrmFindFundBill::TFrmFindFundBill(const QString& masterTable, QWidget* parent)
    : TFrmBaseD(parent), m_table(masterTable), m_kind(money::fundFinderTable(masterTable)) {
    setObjectName(QStringLiteral("FrmFindFundBill"));
    setWindowTitle(QStringLiteral("单据查询"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    ed_billno = new QLineEdit(this);
    ed_billno->setObjectName(QStringLiteral("ed_billno"));
    Date1 = dateEdit("Date1", this);
    Date2 = dateEdit("Date2", this);
    LbObj = new QLabel(m_kind.caption + u':', this);
    EditObj = new QLineEdit(this);
    EditObj->setObjectName(QStringLiteral("EditObj"));
    SBtObj = MakeButton(QStringLiteral("SBtObj"), QStringLiteral("..."), this);
    SBtObj->setMaximumWidth(28);
    bt_find = MakeButton(QStringLiteral("bt_find"), QStringLiteral("查询"), this);
    fields->addWidget(new QLabel(QStringLiteral("单据编号:"), this), 0, 0);
    fields->addWidget(ed_billno, 0, 1);
    fields->addWidget(LbObj, 0, 2);
    auto* obj = new QHBoxLayout;
    obj->addWidget(EditObj);
    obj->addWidget(SBtObj);
    fields->addLayout(obj, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("开始日期:"), this), 1, 0);
    fields->addWidget(Date1, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("结束日期:"), this), 1, 2);
    fields->addWidget(Date2, 1, 3);
    fields->addWidget(bt_find, 1, 4);
    layout->addLayout(fields);

    DBGrid1 = new TKZDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Whole rows are selected and editing in the grid is switched off, on top of the read-only
    // flag.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    Bills.setFields({{QStringLiteral("FundBillNo"), QStringLiteral("单号")},
                     {QStringLiteral("Dates"), QStringLiteral("日期")},
                     {QStringLiteral("Name"), m_kind.caption},
                     {QStringLiteral("Sums"), QStringLiteral("金额"), QMetaType::Double},
                     {QStringLiteral("Remarks"), QStringLiteral("备注")}});
    Bills.open();
    DBGrid1->setDataSource(&Bills);
    SetGridColumns(DBGrid1, {{u"FundBillNo", u"单号", 110},
                             {u"Dates", u"日期", 90},
                             {u"Name", u"", 150},
                             {u"Sums", u"金额", 80},
                             {u"Remarks", u"备注", 160}});
    // The third column is created with an empty title, and its caption is filled here from
    // m_kind.caption.
    DBGrid1->columns()->item(2)->title()->setCaption(m_kind.caption);
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    Bt_ok = MakeButton(QStringLiteral("Bt_ok"), QStringLiteral("确定"), this);
    bt_cancel = MakeButton(QStringLiteral("bt_cancel"), QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(Bt_ok);
    buttons->addWidget(bt_cancel);
    layout->addLayout(buttons);

    connect(bt_find, &QPushButton::clicked, this, &TFrmFindFundBill::Query);
    connect(Bt_ok, &QPushButton::clicked, this, &TFrmFindFundBill::Choose);
    connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SBtObj, &QPushButton::clicked, this, &TFrmFindFundBill::PickObject);
    connect(DBGrid1, &TKZDBGrid::dblClick, this, &TFrmFindFundBill::Choose);
    // Only edits by the user (textEdited, not setText) drop the picked code, so the setText call
    // in PickObject keeps it.
    connect(EditObj, &QLineEdit::textEdited, this, [this] { m_objectCode.clear(); });
    // Key events of the grid pass through eventFilter, so Enter chooses the current row.
    DBGrid1->installEventFilter(this);
}

void TFrmFindFundBill::InitForm() {
    TFrmBaseD::InitForm();
    // Falls back to the machine date when no system date is set. The range then runs from the
    // first of that month to that day; for example, a date on the 15th gives the 1st through the
    // 15th.
    const QDate today = Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate();
    Date1->setDate(QDate(today.year(), today.month(), 1));
    Date2->setDate(today);
    // FoundNo is cleared before the first query, so a cancelled dialog reports that nothing was
    // chosen.
    FoundNo.clear();
    Query();
    DBGrid1->setFocus();
}

void TFrmFindFundBill::Query() {
    money::FundSearch search;
    search.start = Date1->date();
    search.end = Date2->date();
    search.billNo = ed_billno->text();
    search.objectText = EditObj->text();
    search.objectCode = m_objectCode;
    try {
        const money::FundFinderQuery q = money::fundFinderQuery(DMData().Conn(), m_table, search);
        Bills.load(DMData().Conn(), q.sql, q.values);
        Bills.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        // When the query fails, the grid is emptied rather than left showing the earlier results.
        Bills.clearRows();
    }
}

void TFrmFindFundBill::Choose() {
    // With no rows, FoundNo stays empty and callers read that as nothing chosen, even though the
    // dialog is accepted.
    FoundNo = Bills.isEmpty() ? QString() : Bills.text(QStringLiteral("FundBillNo"));
    accept();
}

void TFrmFindFundBill::PickObject() {
    std::unique_ptr<TFrmFindCode> picker;
    // Any table whose object column is neither Supplier nor Client gets the employee picker.
    if (m_kind.objectColumn == u"Supplier")
        picker = std::make_unique<TFrmFindSupplier>(this);
    else if (m_kind.objectColumn == u"Client")
        picker = std::make_unique<TFrmFindClient>(this);
    else
        picker = std::make_unique<TFrmFindOperationer>(this);
    // The current text goes in as the preset. A cancel or an empty choice leaves both the text and
    // m_objectCode unchanged.
    picker->SelectedId = EditObj->text();
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return;
    m_objectCode = picker->SelectedId;
    // Shows the name when the picker gave one, while the search uses the code kept in
    // m_objectCode.
    EditObj->setText(picker->SelectedName.isEmpty() ? picker->SelectedId : picker->SelectedName);
}

bool TFrmFindFundBill::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrid1 && IsEnterKey(e)) {
        Choose();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}
