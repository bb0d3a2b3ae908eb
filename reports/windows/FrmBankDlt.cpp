/*
 * Shows the day book of one cash or bank account over a date range. The constructor builds the
 * condition bar: two dates, an account field with a picker button, and the query and clear
 * buttons. It also gives m_book the connection and the window's data set, which m_book fills. Both
 * 查询确定 (through Find and FindClick) and ShowAccount, which other windows call, end in fill. fill
 * sets the caption, fills the book under the wait window, recomputes the GetSum and PaySum footers
 * and widens the brief column. resetPeriod proposes the period at opening and again on clearing.
 */
#include "reports/windows/FrmBankDlt.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/windows/FrmAccountData.h"
#include "platform/windows/DialogRunner.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

TFrmBankDlt::TFrmBankDlt(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("frmBankDlt"), parent), m_book(DMData().Conn(), Data()) {
    // The day book sets up the data set's fields; the footers, the brief column and the look
    // button read them by name.
    reports::BankDayBook::setupFields(Data());
    SetToolButtonVisible(BtFind, false);
    BtCalculator = AddCalculatorButton();
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    EditAccount = AddPickEdit(QStringLiteral("帐户:"), QStringLiteral("EditAccount"),
                              QStringLiteral("SpeedButton1"), &SpeedButton1);
    EditAccount->setMaxLength(20);
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"));
    BtClear = AddBarButton(QStringLiteral("BtClear"), QStringLiteral("清空条件"));
    ConditionBar->addStretch();

    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtClear, &QPushButton::clicked, this, &TFrmBankDlt::BtClearClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmBankDlt::SpeedButton1Click);
    resize(900, 480);
}

void TFrmBankDlt::resetPeriod() {
    // The business date from the login, not the computer clock: a business date in the middle of a
    // month gives the first of that month up to that day.
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmBankDlt::InitReport() {
    resetPeriod();
}

void TFrmBankDlt::AddFooters() {
    DBGridEh1->setFooterSum(QStringLiteral("GetSum"));
    DBGridEh1->setFooterSum(QStringLiteral("PaySum"));
}

void TFrmBankDlt::FindClick() {
    // Only the button path checks the account; ShowAccount fills with whatever account it is
    // given.
    if (EditAccount->text().isEmpty()) {
        ShowInfo(QStringLiteral("请先选择现金银行帐户!"));
        return;
    }
    fill();
}

void TFrmBankDlt::ShowAccount(const QString& account, const QDate& from, const QDate& to) {
    // The conditions go into the widgets first, because fill reads its account and dates back from
    // them.
    DateFrom->setDate(from);
    DateTo->setDate(to);
    EditAccount->setText(account);
    fill();
}

void TFrmBankDlt::fill() {
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    ComputeWithWaitWindow(
        [&] { m_book.Fill(EditAccount->text(), DateFrom->date(), DateTo->date()); });
    // The footer sums, GetSum and PaySum from AddFooters, are recomputed over the new rows; this
    // and the widening run whatever ComputeWithWaitWindow returned.
    DBGridEh1->sumList()->recalc();
    widenBrief();
}

void TFrmBankDlt::widenBrief() {
    // A brief ends in the bill's number: the column shows every brief whole, whatever width the
    // layout kept.
    TKZColumn* c = DBGridEh1->columnByFieldName(QStringLiteral("Brief"));
    // No Brief column, or a negative width, leaves the grid as laid out.
    if (!c || c->width() < 0)
        return;
    const QFontMetrics fm(c->font());
    int widest = c->width();
    for (int r = 0; r < Data().recordCount(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(DBGridEh1->cellText(r, c->index())) + 8);
    if (widest != c->width())
        c->setWidth(widest);
}

void TFrmBankDlt::BtClearClick() {
    // The base clear runs first, then the period goes back to the month so far, the account
    // empties and the data set is reopened.
    TMDIBaseQuery::BtClearClick();
    resetPeriod();
    EditAccount->clear();
    Data().open();
}

void TFrmBankDlt::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString number = Data().text(QStringLiteral("FundBillNo"));
    // The day book decides from the number and the brief whether the row stands for a bill; other
    // rows open nothing.
    if (reports::BankDayBook::OpensBill(number, Data().text(QStringLiteral("Brief"))))
        bill::viewBill(number);
}

void TFrmBankDlt::SpeedButton1Click() {
    TFrmFindAccount picker(this);
    // The picker starts on the current account; if it comes back with an empty SelectedId the
    // field keeps its text, and the focus returns to the field either way.
    picker.SelectedId = EditAccount->text();
    ui::DialogRunner::instance().exec(&picker);
    if (!picker.SelectedId.isEmpty())
        EditAccount->setText(picker.SelectedId);
    EditAccount->setFocus();
}
