/*
 * Builds the receivables and payables windows, the cash and bank balance window with its
 * adjustment dialog, and the condition dialogs of the money, fee and bank journals. Each report
 * window adds its edits to the base query's condition bar, turns them into a db::Condition through
 * the reports functions and passes its SQL and values to RunQuery. A partner edit holds the name
 * as text and the code as tooltip. The summary opens a statement from a row and closes it when it
 * closes itself. Each condition dialog replaces the base's confirm-to-accept link with its own
 * handler, which fills WhereClause before accepting.
 */
#include "reports/windows/FrmAccountReports.h"

#include "base/BillValues.h"
#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindData.h"
#include "masterdata/windows/FrmAccountData.h"
#include "masterdata/windows/FrmCodeListData.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "platform/db/DbError.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/FrmBankDlt.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/ReportPickers.h"
#include "reports/windows/ReportRegistry.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The 1st of d's month and year; every default period here runs from it to the day given.
QDate monthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}

bool isClient(const reports::DebtSide& side) {
    // Compares addresses, so only the object receivables() returns counts as the client side; a
    // copy with equal contents is treated as the supplier side.
    return &side == &reports::receivables();
}

// The books a report's row is on: clients for the sales side, suppliers for the purchase side.
const reports::DebtSide& sideOf(const reports::ReportRow& row) {
    // Any side other than Purchase, the sales side included, falls to receivables.
    return row.side == reports::Side::Purchase ? reports::payables() : reports::receivables();
}

// The partner picker of a side into an edit: the name as text, the code as hint.
void pickPartner(QWidget* owner, const reports::DebtSide& side, QLineEdit* edit) {
    if (isClient(side))
        reports::pickInto<TFrmFindClient>(owner, edit);
    else
        reports::pickInto<TFrmFindSupplier>(owner, edit);
    // Focus returns to the edit whether or not a partner was picked.
    edit->setFocus();
}

// A picker whose chosen code replaces the edit's text (accounts, fee types).
template <class Picker>
void pickCode(QWidget* owner, QLineEdit* edit, bool presetText) {
    Picker picker(owner);
    // With presetText the picker starts from the code already typed.
    if (presetText)
        picker.SelectedId = edit->text();
    ui::DialogRunner::instance().exec(&picker);
    // An empty SelectedId after the dialog (cancelled or nothing chosen) keeps the edit's earlier
    // text.
    if (!picker.SelectedId.isEmpty())
        edit->setText(picker.SelectedId);
    edit->setFocus();
}

}  // namespace

// ---- open bills ----

TFrmOpenBills::TFrmOpenBills(const reports::ReportRow& row, QWidget* parent)
    : TMDIBaseQuery(row.module, parent), m_side(sideOf(row)) {
    const bool client = isClient(m_side);
    SetToolButtonVisible(BtFind, false);
    // Labels and object names follow the side, so the same class serves clients and suppliers.
    EditPartner =
        AddPickEdit(client ? QStringLiteral("客  户:") : QStringLiteral("供应商:"),
                    client ? QStringLiteral("EditClient") : QStringLiteral("EditSupplier"),
                    QStringLiteral("SpeedButton1"), &SpeedButton1);
    EditSort =
        AddPickEdit(client ? QStringLiteral("客户类别:") : QStringLiteral("供应商类别:"),
                    client ? QStringLiteral("EditClientSort") : QStringLiteral("EditSupplierSort"),
                    QStringLiteral("SpeedButton2"), &SpeedButton2);
    DateFrom = AddDateEdit(client ? QStringLiteral("期限日期从:") : QStringLiteral("日期从:"),
                           QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    const QStringList radios = client
                                   ? QStringList{QStringLiteral("全部"), QStringLiteral("仅欠收"),
                                                 QStringLiteral("仅已收")}
                                   : QStringList{QStringLiteral("全部"), QStringLiteral("仅欠付"),
                                                 QStringLiteral("仅已付")};
    // Pointers to the members let one loop create, name (Radio1 to Radio3) and connect the three
    // buttons. A click reruns the query at once, without 查询.
    QRadioButton** slots[] = {&Radio1, &Radio2, &Radio3};
    for (int i = 0; i < 3; ++i) {
        *slots[i] = new QRadioButton(radios[i], Panel1);
        (*slots[i])->setObjectName(QStringLiteral("Radio%1").arg(i + 1));
        ConditionBar->addWidget(*slots[i]);
        connect(*slots[i], &QRadioButton::clicked, this, &TFrmOpenBills::RunChecked);
    }
    // Checked before any query, so the first run from InitReport shows all bills.
    Radio1->setChecked(true);
    ConditionBar->addStretch();
    LbCaption->hide();

    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    // textChanged also fires on programmatic setText and clear, so a code hint survives only if it
    // is set after the text. The debt reports below use textEdited instead.
    connect(EditPartner, &QLineEdit::textChanged, this, [this] { EditPartner->setToolTip({}); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { pickPartner(this, m_side, EditPartner); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        // Without a category picker the button does nothing.
        if (!CategoryPicker())
            return;
        const CategoryChoice c = CategoryPicker()(m_side.partner);
        // A cancelled pick (empty key) keeps the earlier text, hint and m_sortCode.
        if (!c.key.isEmpty()) {
            EditSort->setText(c.name);
            EditSort->setToolTip(c.key);
            m_sortCode = c.key;
        }
        EditSort->setFocus();
    });
    // Both edits are filtered for the focus rule and for Esc.
    EditPartner->installEventFilter(this);
    EditSort->installEventFilter(this);
    resize(900, 480);
}

bool TFrmOpenBills::eventFilter(QObject* o, QEvent* e) {
    // Only one of partner and category is in use.
    if (e->type() == QEvent::FocusIn) {
        // Clearing EditPartner also drops its hint through textChanged. Clearing EditSort leaves
        // m_sortCode as it was.
        if (o == EditPartner)
            EditSort->clear();
        else if (o == EditSort)
            EditPartner->clear();
    }
    // Esc in either watched edit closes the window and consumes the key. Other events go on to the
    // base filter.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TMDIBaseQuery::eventFilter(o, e);
}

void TFrmOpenBills::InitReport() {
    // SysDate is the login's business date, not the computer's.
    const QDate today = Login().SysDate;
    DateFrom->setDate(monthStart(today));
    DateTo->setDate(today);
    // Runs with whatever ConditionText holds, since no 查询 has happened yet.
    RunChecked();
    EditPartner->setFocus();
}

void TFrmOpenBills::FindClick() {
    // A category typed without a pick narrows by the one picked last.
    ConditionText = reports::OpenBillsPartner(m_side, {EditPartner->text(), EditPartner->toolTip()},
                                              EditSort->text(), m_sortCode);
    // ConditionText is kept, so later radio clicks reuse this partner part until the next 查询.
    RunChecked();
}

void TFrmOpenBills::RunChecked() {
    // Radio2 is tested before Radio3; if neither is checked the filter is All.
    const reports::OpenBillsFilter filter = Radio2->isChecked() ? reports::OpenBillsFilter::Owed
                                            : Radio3->isChecked()
                                                ? reports::OpenBillsFilter::Settled
                                                : reports::OpenBillsFilter::All;
    // The dates are read on every run. Changing the period and clicking a radio applies the new
    // dates with the partner part of the last 查询.
    const db::Condition statement = reports::OpenBillsStatement(
        m_side, DateFrom->date(), DateTo->date(), filter, ConditionText);
    RunQuery(statement.sql(), statement.values());
}

void TFrmOpenBills::BtLookClick() {
    // With no rows there is no bill number to open.
    if (Data().isEmpty())
        return;
    const QString number = Data().text(QStringLiteral("BillNo"));
    // The side decides whether this row's number opens a bill.
    if (reports::OpenBillOpens(m_side, number))
        bill::viewBill(number);
}

// ---- summaries and statements ----

TFrmDebtReport::TFrmDebtReport(const reports::ReportRow& row, QWidget* parent)
    : TMDIBaseQuery(row.module, parent), m_side(sideOf(row)) {
    const bool client = isClient(m_side);
    // Queries start from 查询确定 only.
    SetToolButtonVisible(BtFind, false);
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    EditPartner =
        AddPickEdit(client ? QStringLiteral("客  户：") : QStringLiteral("供应商:"),
                    client ? QStringLiteral("EditClient") : QStringLiteral("EditSupplier"),
                    QStringLiteral("SpeedButton1"), &SpeedButton1);
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"));
    BtClear = AddBarButton(QStringLiteral("BtClear"), QStringLiteral("清空条件"));
    ConditionBar->addStretch();
    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtClear, &QPushButton::clicked, this, [this] { BtClearClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmDebtReport::SpeedButton1Click);
    // textEdited fires only on typing, so a picker's setText keeps the hint, while typing drops it
    // and PartnerCode falls back to the typed text.
    connect(EditPartner, &QLineEdit::textEdited, this, [this] { EditPartner->setToolTip({}); });
    EditPartner->installEventFilter(this);
    // The period is set at construction, so InitReport only has to move focus.
    ResetPeriod();
    resize(900, 480);
}

bool TFrmDebtReport::eventFilter(QObject* o, QEvent* e) {
    // Esc in the partner edit closes the window.
    if (o == EditPartner && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TMDIBaseQuery::eventFilter(o, e);
}

void TFrmDebtReport::ResetPeriod() {
    const QDate today = Login().SysDate;
    DateFrom->setDate(monthStart(today));
    DateTo->setDate(today);
}

void TFrmDebtReport::InitReport() {
    EditPartner->setFocus();
}

QString TFrmDebtReport::PartnerCode() const {
    // Name text with hint C001 gives C001; typed C001 with no hint gives C001 too.
    return EditPartner->toolTip().isEmpty() ? EditPartner->text() : EditPartner->toolTip();
}

void TFrmDebtReport::SpeedButton1Click() {
    pickPartner(this, m_side, EditPartner);
}

void TFrmDebtReport::BtClearClick() {
    // The period goes back to this month. The hint is cleared by hand, because clear() does not
    // fire textEdited.
    TMDIBaseQuery::BtClearClick();
    ResetPeriod();
    EditPartner->clear();
    EditPartner->setToolTip({});
}

TFrmStatement::TFrmStatement(const reports::ReportRow& row, QWidget* parent)
    : TFrmDebtReport(row, parent), m_statement(Side(), DMData().Conn(), Data()) {
    reports::PartnerStatement::setupFields(Data());
    // The rows keep their order: the running balance reads down the page.
    SortOnTitleClick = false;
}

void TFrmStatement::FindClick() {
    // Only the text is checked: with no partner the side's message is shown and nothing is
    // queried.
    if (EditPartner->text().isEmpty()) {
        ShowInfo(Side().noPartnerText);
        return;
    }
    fill();
}

void TFrmStatement::ShowPartner(const QString& name, const QString& code, const QDate& from,
                                const QDate& to) {
    DateFrom->setDate(from);
    DateTo->setDate(to);
    EditPartner->setText(name);
    EditPartner->setToolTip(code);
    fill();
}

void TFrmStatement::fill() {
    // The printed statement carries its period, however it was opened.
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    // The lambda captures by reference, so it relies on ComputeWithWaitWindow running it before
    // returning. The footer sums are recalculated after the rows change.
    ComputeWithWaitWindow(
        [&] { m_statement.Fill(PartnerCode(), DateFrom->date(), DateTo->date()); });
    DBGridEh1->sumList()->recalc();
}

void TFrmStatement::BtClearClick() {
    TFrmDebtReport::BtClearClick();
    // The statement's data set is reopened after the base clear.
    Data().open();
}

void TFrmStatement::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString number = Data().text(QStringLiteral("FundBillNo"));
    // Brief goes with the number, since the statement decides from both whether the row is a bill.
    if (m_statement.OpensBill(number, Data().text(QStringLiteral("Brief"))))
        bill::viewBill(number, bill::ViewMode::Statement);
}

TFrmDebtSummary::TFrmDebtSummary(const reports::ReportRow& row, QWidget* parent)
    : TFrmDebtReport(row, parent) {}

void TFrmDebtSummary::OpenAll() {
    // Runs with an empty partner, i.e. every partner, ignoring any text left in the partner edit.
    ResetPeriod();
    run({});
}

void TFrmDebtSummary::OpenPeriod(const QDate& from, const QDate& to) {
    DateFrom->setDate(from);
    DateTo->setDate(to);
    // Here the edit is cleared so the window's condition matches the rows shown.
    EditPartner->clear();
    EditPartner->setToolTip(QString());
    run({});
}

void TFrmDebtSummary::FindClick() {
    run({EditPartner->text(), EditPartner->toolTip()});
}

void TFrmDebtSummary::run(const reports::PickedValue& partner) {
    // A refused run returns before the asked period is recorded.
    if (RefusedWhileLoading())
        return;
    // The asked period becomes the shown one only in RowsReplaced. Until then a row's statement
    // keeps the period of the rows on screen, even after the dates are edited.
    m_askedFrom = DateFrom->date();
    m_askedTo = DateTo->date();
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    const db::Condition statement =
        reports::DebtSummaryStatement(Side(), DateFrom->date(), DateTo->date(), partner);
    RunQuery(statement.sql(), statement.values());
}

void TFrmDebtSummary::BtClearClick() {
    TFrmDebtReport::BtClearClick();
}

void TFrmDebtSummary::BtLookClick() {
    TFrmStatement* statement = reports::showReport<TFrmStatement>(Row().opensReport);
    // If no statement window comes back, nothing is remembered or shown.
    if (!statement)
        return;
    // QPointer turns null if the statement is closed on its own, which done relies on.
    m_statement = statement;
    const bool empty = Data().isEmpty();
    // An empty grid opens the statement with no partner for the edited period. Otherwise it uses
    // the row's Name, the code column named by Side().partner and the period the rows were
    // computed for.
    statement->ShowPartner(empty ? QString() : Data().text(QStringLiteral("Name")),
                           empty ? QString() : Data().text(Side().partner),
                           empty ? DateFrom->date() : m_shownFrom,
                           empty ? DateTo->date() : m_shownTo);
}

void TFrmDebtSummary::RowsReplaced() {
    m_shownFrom = m_askedFrom;
    m_shownTo = m_askedTo;
}

void TFrmDebtSummary::done(int result) {
    // A statement opened from this summary closes with it.
    if (m_statement) {
        // In an MDI area the subwindow frame is closed, not only the inner widget.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m_statement->parentWidget()))
            sub->close();
        else
            m_statement->close();
    }
    TFrmDebtReport::done(result);
}

// ---- cash and bank ----

TFrmOtherAccount::TFrmOtherAccount(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmOtherAccount"), parent) {
    // The button goes before the toolbar's fourth action, so the toolbar must already hold at
    // least four.
    BtAdjust = new QToolButton(ToolBar1);
    BtAdjust->setObjectName(QStringLiteral("BtAdjust"));
    BtAdjust->setText(QStringLiteral("余额调整"));
    ToolBar1->insertWidget(ToolBar1->actions().at(3), BtAdjust);
    connect(BtAdjust, &QToolButton::clicked, this, &TFrmOtherAccount::BtAdjustClick);
    LbCaption->setText(QString());
}

bool TFrmOtherAccount::Open() {
    // Rerun after each adjustment, so balances always come from the database.
    return RunQuery(QStringLiteral("select * from StkGetPayTotal3 order by Id"));
}

void TFrmOtherAccount::FindClick() {
    Open();
}

void TFrmOtherAccount::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString account = Data().text(QStringLiteral("Id"));
    const QDate today = Login().SysDate;
    // The account's day book from this month's start to the business date.
    reports::showReport<TFrmBankDlt>(Row().opensReport)
        ->ShowAccount(account, monthStart(today), today);
}

void TFrmOtherAccount::BtAdjustClick() {
    // Without a row there is no account to adjust.
    if (Data().isEmpty())
        return;
    // The dialog gets the row's account Id and stored balance. Open reruns afterwards, whether the
    // dialog saved or was cancelled.
    TFrmQryAccountEdit dialog(Data().text(QStringLiteral("Id")),
                              Data().number(QStringLiteral("BalanceSum")), this);
    ui::DialogRunner::instance().exec(&dialog);
    Open();
}

TFrmQryAccountEdit::TFrmQryAccountEdit(const QString& account, double balance, QWidget* parent)
    : TFrmBaseD(parent), m_balance(balance) {
    setObjectName(QStringLiteral("FrmQryAccountEdit"));
    setWindowTitle(QStringLiteral("余额调整"));
    auto* grid = new QGridLayout(this);
    // Each call appends a label and edit at the next free grid row. Each edit is filtered so Enter
    // moves on.
    const auto row = [this, grid](const QString& label, const QString& name) {
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(label, this), r, 0);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        grid->addWidget(e, r, 1);
        e->installEventFilter(this);
        return e;
    };
    EditAccount = row(QStringLiteral("帐户名称"), QStringLiteral("EditAccount"));
    EditSum = row(QStringLiteral("帐户余额"), QStringLiteral("EditSum"));
    EditNewSum = row(QStringLiteral("调整后余额"), QStringLiteral("EditNewSum"));
    EditAccount->setReadOnly(true);
    EditSum->setReadOnly(true);
    SetNumberField(EditSum, Login().SumDeci);
    SetNumberField(EditNewSum, Login().SumDeci);
    EditAccount->setText(account);
    // With SumDeci 2 a balance of 1234.5 shows as 1234.50. The new balance starts equal to it.
    EditSum->setText(QString::number(balance, 'f', Login().SumDeci));
    EditNewSum->setText(EditSum->text());
    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存(&S)"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    AddButtonRow(buttons, {BtSave, BtCancel});
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);
    connect(BtSave, &QPushButton::clicked, this, &TFrmQryAccountEdit::BtSaveClick);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditNewSum, &QLineEdit::editingFinished, this, [this] {
        // A blank new balance becomes 0 rather than staying empty.
        if (EditNewSum->text().trimmed().isEmpty())
            EditNewSum->setText(QStringLiteral("0"));
    });
}

void TFrmQryAccountEdit::InitForm() {
    TFrmBaseD::InitForm();
    EditNewSum->setFocus();
    EditNewSum->selectAll();
}

bool TFrmQryAccountEdit::eventFilter(QObject* o, QEvent* e) {
    return EnterMovesOn(e) || TFrmBaseD::eventFilter(o, e);
}

void TFrmQryAccountEdit::BtSaveClick() {
    // Thousands commas are dropped, so 1,234.50 reads as 1234.5. An empty text counts as 0 with ok
    // still true.
    const QString text = EditNewSum->text().trimmed().remove(u',');
    bool ok = true;
    const double newSum = text.isEmpty() ? 0 : text.toDouble(&ok);
    // Unparsable text and values outside bill::isBookValue's range both get the same message, and
    // the dialog stays open.
    if (!ok || !bill::isBookValue(newSum)) {
        ShowInfo(bill::valueOutOfRangeText());
        return;
    }
    QString refusal;
    try {
        // The old balance goes with the new one. An empty result means saved; any other text is
        // shown and the dialog stays open. Database errors become the save-failed message.
        refusal = reports::AdjustBalance(DMData().Conn(), EditAccount->text(), m_balance, newSum,
                                         Login().SysDate);
    } catch (const db::DbError&) {
        refusal = QStringLiteral("存盘失败！");
    }
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    accept();
}

// ---- condition dialogs ----

TFrmMoneyCondDlt::TFrmMoneyCondDlt(const reports::DebtSide& side, QWidget* parent)
    : TFrmBaseCond(parent), m_side(side) {
    const bool client = isClient(side);
    setObjectName(client ? QStringLiteral("FrmGetCondDlt") : QStringLiteral("FrmPayCondDlt"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // The base's confirm-to-accept link is replaced, so WhereClause is built before accept.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmMoneyCondDlt::BtConfirmClick);
    auto* grid = new QGridLayout(Panel1);
    EditPartner = AddConditionEdit(
        grid, client ? QStringLiteral("客  户") : QStringLiteral("供应商"),
        client ? QStringLiteral("EditClient") : QStringLiteral("EditSupplier"), &SpeedButton1, 1);
    EditBillNo =
        AddConditionEdit(grid, client ? QStringLiteral("销售单号") : QStringLiteral("进货单号"),
                         QStringLiteral("EditBillNo"));
    EditFundBillNo =
        AddConditionEdit(grid, client ? QStringLiteral("收款单号") : QStringLiteral("付款单号"),
                         QStringLiteral("EditFundBillNo"));
    AddPeriodRow(grid, &DateFrom, &DateTo);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { pickPartner(this, m_side, EditPartner); });
    resize(380, 220);
}

void TFrmMoneyCondDlt::InitForm() {
    TFrmBaseCond::InitForm();
    DateFrom->setDate(monthStart(Login().SysDate));
    DateTo->setDate(Login().SysDate);
}

void TFrmMoneyCondDlt::BtConfirmClick() {
    // The partner is passed as text and hint; an empty hint leaves the typed text to stand for the
    // partner.
    WhereClause = reports::MoneyJournalCondition(m_side, DateFrom->date(), DateTo->date(),
                                                 {EditPartner->text(), EditPartner->toolTip()},
                                                 EditBillNo->text(), EditFundBillNo->text());
    accept();
}

TFrmFareCondDlt::TFrmFareCondDlt(QWidget* parent, bool otherTypes)
    : TFrmBaseCond(parent), m_otherTypes(otherTypes) {
    setObjectName(otherTypes ? QStringLiteral("FrmInComeCondDlt")
                             : QStringLiteral("FrmFareCondDlt"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmFareCondDlt::BtConfirmClick);
    auto* grid = new QGridLayout(Panel1);
    EditOperationer = AddConditionEdit(grid, QStringLiteral("经办人"),
                                       QStringLiteral("EditOperationer"), &SpeedButton1, 1);
    EditFare =
        AddConditionEdit(grid, otherTypes ? QStringLiteral("收入类型") : QStringLiteral("费用类型"),
                         QStringLiteral("EditFare"), &SpeedButton2, 2);
    AddPeriodRow(grid, &DateFrom, &DateTo);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        reports::pickInto<TFrmFindOperationer>(this, EditOperationer);
        EditOperationer->setFocus();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        // The income and expense dialog picks income types, the fee journal fee types. Neither
        // presets the picker with the edit's text.
        if (m_otherTypes)
            pickCode<TFrmFindOtherType>(this, EditFare, false);
        else
            pickCode<TFrmFindFare>(this, EditFare, false);
    });
    resize(380, 200);
}

void TFrmFareCondDlt::InitForm() {
    TFrmBaseCond::InitForm();
    // The income and expense dialog starts from the computer's calendar month.
    const QDate today = m_otherTypes ? QDate::currentDate() : Login().SysDate;
    DateFrom->setDate(monthStart(today));
    DateTo->setDate(today);
}

void TFrmFareCondDlt::BtConfirmClick() {
    WhereClause = reports::FareJournalCondition(
        DateFrom->date(), DateTo->date(), {EditOperationer->text(), EditOperationer->toolTip()},
        EditFare->text());
    accept();
}

TFrmBankCond::TFrmBankCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmBankCond"));
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmBankCond::BtConfirmClick);
    auto* grid = new QGridLayout(Panel1);
    // The period row comes first in this dialog.
    AddPeriodRow(grid, &DateFrom, &DateTo);
    EditOperationer = AddConditionEdit(grid, QStringLiteral("经办人"),
                                       QStringLiteral("EditOperationer"), &SpeedButton1, 1);
    EditAccountNo1 = AddConditionEdit(grid, QStringLiteral("转出帐号"),
                                      QStringLiteral("EditAccountNo1"), &SpeedButton2, 2);
    EditAccountNo2 = AddConditionEdit(grid, QStringLiteral("转入帐号"),
                                      QStringLiteral("EditAccountNo2"), &SpeedButton3, 3);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        reports::pickInto<TFrmFindOperationer>(this, EditOperationer);
        EditOperationer->setFocus();
    });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { pickCode<TFrmFindAccount>(this, EditAccountNo1, true); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { pickCode<TFrmFindAccount>(this, EditAccountNo2, true); });
    resize(380, 220);
}

void TFrmBankCond::InitForm() {
    TFrmBaseCond::InitForm();
    DateFrom->setDate(monthStart(Login().SysDate));
    DateTo->setDate(Login().SysDate);
}

void TFrmBankCond::BtConfirmClick() {
    WhereClause = reports::BankJournalCondition(
        DateFrom->date(), DateTo->date(), {EditOperationer->text(), EditOperationer->toolTip()},
        EditAccountNo1->text(), EditAccountNo2->text());
    accept();
}

TFrmInBillCondDlt::TFrmInBillCondDlt(QWidget* parent) : TFrmOutBillCondDlt(parent) {
    setObjectName(QStringLiteral("FrmInBillCondDlt"));
    // Only a label whose text is exactly 客  户： is renamed.
    for (QLabel* l : Panel1->findChildren<QLabel*>())
        if (l->text() == u"客  户：")
            l->setText(QStringLiteral("供应商"));
    // Every link from these two buttons to this dialog is dropped, the base's handlers included,
    // so only the supplier handlers run.
    disconnect(BtConfirm, nullptr, this, nullptr);
    disconnect(SpeedButton1, nullptr, this, nullptr);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmInBillCondDlt::ConfirmSupplier);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmInBillCondDlt::PickSupplier);
}

void TFrmInBillCondDlt::PickSupplier() {
    reports::pickInto<TFrmFindSupplier>(this, EditClient);
    EditClient->setFocus();
}

void TFrmInBillCondDlt::ConfirmSupplier() {
    // The base's EditClient holds the supplier here; its hint carries the picked supplier's code.
    WhereClause = reports::SupplierBillCondition(DateFrom->date(), DateTo->date(),
                                                 {EditClient->text(), EditClient->toolTip()},
                                                 EditBillNo->text());
    accept();
}
