/*
 * Builds the bill query window and its condition dialog. The window lists the kinds it was given
 * in a combo box. Choosing one closes both data sets and loads that kind's caption, master-table
 * columns and detail-table columns. 查询条件 opens TFrmBillQueryCond for the kind, whose confirm turns
 * the dates and the filled fields into a condition. The window places that condition between the
 * kind's master SQL and its grouping, runs the query and loads the current bill's lines into the
 * lower grid, which follows every change of the current row. Number fields in both data sets take
 * the account set's decimals.
 */
#include "reports/windows/FrmQryBill.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/GridOutput.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmSetInterface.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "platform/db/DbError.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/FrmTradeCond.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using reports::BillCondKind;

namespace {

// The condition dialog's name per kind, in the order of BillCondKind.
constexpr const char* kDialogNames[] = {
    "FrmOutCondDlt1", "FrmInCondDlt1",  "FrmMoveCondDlt1", "FrmStockCondDlt1",
    "FrmGetCondDlt1", "FrmPayCondDlt1", "FrmFareCondDlt1", "FrmInComeCondDlt1",
};

const char* dialogName(BillCondKind k) {
    // Indexes the table by the enum's value, so the table must keep the enum's order and length.
    return kDialogNames[static_cast<int>(k)];
}

template <class Picker>
void pickInto(QWidget* owner, QLineEdit* edit) {
    Picker picker(owner);
    ui::DialogRunner::instance().exec(&picker);
    if (!picker.SelectedId.isEmpty()) {
        // When the picker gives no name the id shows as the text; the id goes into the tool tip,
        // where BtConfirmClick reads it back. An empty SelectedId leaves the field and its tool
        // tip unchanged.
        edit->setText(picker.SelectedName.isEmpty() ? picker.SelectedId : picker.SelectedName);
        edit->setToolTip(picker.SelectedId);
    }
    edit->setFocus();
}

}  // namespace

TFrmBillQueryCond::TFrmBillQueryCond(BillCondKind kind, QWidget* parent)
    : TFrmBaseCond(parent), m_kind(kind) {
    setObjectName(QString::fromLatin1(dialogName(kind)));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // Confirm must build WhereClause before closing, so the plain accept connection is swapped for
    // BtConfirmClick, which accepts at its end.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmBillQueryCond::BtConfirmClick);
    // addEdit and AddPeriodRow cast Panel1's layout to QGridLayout, which holds because of this
    // line.
    new QGridLayout(Panel1);
    // Sales and receipts take a client; purchases and payments take a supplier.
    const bool client = kind == BillCondKind::Out || kind == BillCondKind::Get;
    const bool supplier = kind == BillCondKind::In || kind == BillCondKind::Pay;
    if (client || supplier) {
        QPushButton* picker = nullptr;
        EditPartner = addEdit(
            client ? QStringLiteral("客  户：") : QStringLiteral("供应商："),
            client ? QStringLiteral("EditClient") : QStringLiteral("EditSupplier"), &picker);
        connect(picker, &QPushButton::clicked, this, [this, client] {
            if (client)
                pickInto<TFrmFindClient>(this, EditPartner);
            else
                pickInto<TFrmFindSupplier>(this, EditPartner);
        });
    }
    // Sales, purchases, fares and income take an employee, labelled 经办人 for the last two.
    if (kind == BillCondKind::Out || kind == BillCondKind::In || kind == BillCondKind::Fare ||
        kind == BillCondKind::Income) {
        const QString label = kind == BillCondKind::Fare || kind == BillCondKind::Income
                                  ? QStringLiteral("经办人：")
                                  : QStringLiteral("业务员：");
        QPushButton* picker = nullptr;
        EditOperationer = addEdit(label, QStringLiteral("EditOperationer"), &picker);
        connect(picker, &QPushButton::clicked, this,
                [this] { pickInto<TFrmFindOperationer>(this, EditOperationer); });
    }
    // Receipts and payments filter on their fund bill number, fares and income have no number
    // field, and the remaining kinds take a plain bill number; a move dialog, for example, shows
    // only 单号 and the period.
    if (kind == BillCondKind::Get || kind == BillCondKind::Pay)
        EditBillNo = addEdit(
            kind == BillCondKind::Get ? QStringLiteral("收款单号：") : QStringLiteral("付款单号："),
            QStringLiteral("EditFundBillNo"));
    else if (kind != BillCondKind::Fare && kind != BillCondKind::Income)
        EditBillNo = addEdit(QStringLiteral("单  号："), QStringLiteral("EditBillNo"));
    AddPeriodRow(static_cast<QGridLayout*>(Panel1->layout()), &DateFrom, &DateTo);
    resize(380, 220);
}

QLineEdit* TFrmBillQueryCond::addEdit(const QString& label, const QString& name,
                                      QPushButton** picker) {
    // Pick buttons are numbered in order, 0 for an edit without one: a sales dialog gets 1 for the
    // client and 2 for the employee.
    return AddConditionEdit(static_cast<QGridLayout*>(Panel1->layout()), label, name, picker,
                            picker ? ++m_pickers : 0);
}

void TFrmBillQueryCond::InitForm() {
    TFrmBaseCond::InitForm();
    // The income and expense dialog proposes the computer clock's month.
    const QDate today = m_kind == BillCondKind::Income ? QDate::currentDate() : Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmBillQueryCond::BtConfirmClick() {
    reports::BillQueryInput in;
    in.from = DateFrom->date();
    in.to = DateTo->date();
    // Absent fields leave their part of the input at its default; only the bill number is trimmed.
    if (EditBillNo)
        in.billNo = EditBillNo->text().trimmed();
    if (EditPartner)
        in.partner = {EditPartner->text(), EditPartner->toolTip()};
    if (EditOperationer)
        in.employee = {EditOperationer->text(), EditOperationer->toolTip()};
    WhereClause = reports::BillQueryCondition(m_kind, in);
    accept();
}

// ---- the window ----

TFrmBillQuery::TFrmBillQuery(const reports::ReportRow& row,
                             const QList<reports::BillQueryKind>& kinds, QWidget* parent)
    : TMDIBaseQuery(row.module, parent), m_kinds(kinds) {
    SetToolButtonVisible(BtFind, false);
    // Both grids hide their footers.
    DBGridEh1->setFooterVisible(false);
    ConditionBar->addWidget(new QLabel(QStringLiteral("选择单据类型:"), Panel1));
    CmbType = new QComboBox(Panel1);
    CmbType->setObjectName(QStringLiteral("CmbType"));
    // The items keep m_kinds' order, so kind() can index m_kinds by the combo's current index.
    for (const auto& k : m_kinds)
        CmbType->addItem(k.item);
    ConditionBar->addWidget(CmbType);
    BtQuery = AddBarButton(QStringLiteral("BtQuery"), QStringLiteral("查询条件"));
    ConditionBar->addStretch();

    DBGridEh2 = new TKZFooterGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setFixedColor(colors::tan());
    DBGridEh2->setFooterVisible(false);
    DBGridEh2->setDataSource(&m_lines);
    // The lower grid may be output only when the upper grid may.
    SetGridOutputCheck(DBGridEh2, [this] { return GridOutputAllowed(DBGridEh1); });
    // Index 3 of the window's box layout puts the lines grid under the upper grid, with stretch 1
    // so it shares the height.
    static_cast<QBoxLayout*>(layout())->insertWidget(3, DBGridEh2, 1);

    // The base menu's entries are replaced by these three.
    PopupMenu1->clear();
    PopupMenu1->addAction(QStringLiteral("界面保存"), this, &TFrmBillQuery::SaveLayouts);
    PopupMenu1->addAction(QStringLiteral("上表格控制"), this, &TFrmBillQuery::UpperGridSetup);
    PopupMenu1->addAction(QStringLiteral("下表格控制"), this, &TFrmBillQuery::LowerGridSetup);

    connect(CmbType, &QComboBox::activated, this, &TFrmBillQuery::CmbTypeClick);
    connect(BtQuery, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    // Each change of the current bill reloads its lines; loadLines does nothing while the data set
    // is closed.
    connect(&Data(), &data::DataSet::currentChanged, this, [this] { loadLines(); });
    resize(900, 560);
}

const reports::BillQueryKind& TFrmBillQuery::kind() const {
    // An index of -1, with no item chosen, reads as the first kind.
    return m_kinds.at(std::max(0, CmbType->currentIndex()));
}

void TFrmBillQuery::InitReport() {
    CmbType->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the first kind is applied here by hand.
    CmbTypeClick();
}

void TFrmBillQuery::CmbTypeClick() {
    // The old kind's rows stop coming before its columns go.
    CancelLoad();
    // Both data sets close before the columns switch, so the grids stay empty until the next
    // query.
    Data().close();
    m_lines.close();
    setWindowTitle(kind().caption);
    SetTableCode(kind().masterTable);
    FillColumns(DBGridEh2, kind().detailTable);
}

void TFrmBillQuery::FindClick() {
    TFrmBillQueryCond dialog(kind().dialog, this);
    // A cancelled dialog leaves the previous condition and rows in place.
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return;
    ConditionText = dialog.WhereClause;
    SetPeriodCaption(PeriodText(dialog.DateFrom->date(), dialog.DateTo->date()));
    // The condition's SQL sits between the kind's master SQL and its grouping, and its values are
    // bound; only a successful run formats the numbers and loads the lines.
    if (RunQuery(kind().masterSql + ConditionText.sql() + kind().groupBy, ConditionText.values())) {
        formatNumbers(Data());
        loadLines();
    }
}

// Quantities, prices and amounts with the account set's decimals.
void TFrmBillQuery::formatNumbers(data::DataSet& rows) {
    const struct {
        const char* field;
        int decimals;
    } formats[] = {{"TotalQuantity", Login().QuantDeci},  {"TotalQuantity1", Login().QuantDeci},
                   {"TotalQuantity2", Login().QuantDeci}, {"Quantity", Login().QuantDeci},
                   {"Quantity1", Login().QuantDeci},      {"Quantity2", Login().QuantDeci},
                   {"Price", Login().PriceDeci},          {"TotalSum", Login().SumDeci},
                   {"PaySum", Login().SumDeci},           {"ThisPay", Login().SumDeci},
                   {"ThisDecSum", Login().SumDeci},       {"FareSum", Login().SumDeci},
                   {"ItemSum", Login().SumDeci},          {"Sums", Login().SumDeci}};
    // Quantities take QuantDeci, Price takes PriceDeci and the sums take SumDeci, read from the
    // login on each call.
    for (const auto& f : formats)
        SetDecimalFields(rows, {QString::fromLatin1(f.field)}, f.decimals);
}

void TFrmBillQuery::loadLines() {
    if (!Data().isActive())
        return;
    // Money bills carry FundBillNo, recognized by its name in the master SQL; an empty upper grid
    // loads lines for an empty number.
    const QString number = Data().isEmpty()
                               ? QString()
                               : Data().text(kind().masterSql.contains(QStringLiteral("FundBillNo"))
                                                 ? QStringLiteral("FundBillNo")
                                                 : QStringLiteral("BillNo"));
    // A database error shows its message and leaves the window open.
    try {
        m_lines.load(DMData().Conn(), kind().linesSql, {number});
        formatNumbers(m_lines);
        m_lines.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TFrmBillQuery::SaveLayouts() {
    // The base N2Click runs first, then the lower grid's layout is saved under the current kind's
    // detail table.
    N2Click();
    SaveGridLayout(DBGridEh2, DetailTable());
}

void TFrmBillQuery::UpperGridSetup() {
    // The columns are reloaded only when the setup dialog reports a change.
    if (ShowSetInterfaceT(MasterTable()))
        SetTableCode(MasterTable());
}

void TFrmBillQuery::LowerGridSetup() {
    if (ShowSetInterfaceT(DetailTable()))
        FillColumns(DBGridEh2, DetailTable());
}
