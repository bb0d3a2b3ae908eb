/*
 * Holds the client bill condition dialog and the sales ranking window. The dialog lays the period,
 * client and bill number rows on a grid, like the trade dialog does, and builds WhereClause on
 * confirm. The ranking window keeps its condition in ConditionText, taken from SetCondition or
 * from the condition FindClick asks for. Compute first reads the totals of that condition, then
 * runs a ranking statement built from those totals for the window's kind.
 */
#include "reports/windows/FrmTradeReports.h"

#include "base/BillViewers.h"
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "platform/db/DbError.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/ReportRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TFrmOutBillCondDlt::TFrmOutBillCondDlt(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmOutBillCondDlt"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // Replaced by BtConfirmClick, which sets WhereClause and then accepts.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmOutBillCondDlt::BtConfirmClick);
    auto* grid = new QGridLayout(Panel1);
    AddPeriodRow(grid, &DateFrom, &DateTo);
    EditClient = AddConditionEdit(grid, QStringLiteral("客  户："), QStringLiteral("EditClient"),
                                  &SpeedButton1, 1);
    EditBillNo = AddConditionEdit(grid, QStringLiteral("单  号："), QStringLiteral("EditBillNo"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmOutBillCondDlt::SpeedButton1Click);
    resize(380, 200);
}

void TFrmOutBillCondDlt::InitForm() {
    TFrmBaseCond::InitForm();
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmOutBillCondDlt::SpeedButton1Click() {
    TFrmFindClient picker(this);
    ui::DialogRunner::instance().exec(&picker);
    // A picker closed without a selected id leaves the client as it was.
    if (!picker.SelectedId.isEmpty()) {
        EditClient->setText(picker.SelectedName);
        EditClient->setToolTip(picker.SelectedId);
    }
    EditClient->setFocus();
}

void TFrmOutBillCondDlt::BtConfirmClick() {
    // The client goes as text and tooltip; a typed name carries an empty code.
    WhereClause = reports::ClientBillCondition(DateFrom->date(), DateTo->date(),
                                               {EditClient->text(), EditClient->toolTip()},
                                               EditBillNo->text());
    accept();
}

// ---- rankings ----

namespace {
// Any key other than Client and Operationer, the empty one included, ranks goods.
reports::RankingKind rankingKind(const QString& key) {
    if (key == u"Client")
        return reports::RankingKind::Client;
    if (key == u"Operationer")
        return reports::RankingKind::Employee;
    return reports::RankingKind::Goods;
}
}  // namespace

TFrmSalesRanking::TFrmSalesRanking(const reports::ReportRow& row, QWidget* parent)
    : TMDIBaseQuery(row.module, parent), m_kind(rankingKind(row.key)) {
    resize(820, 480);
}

void TFrmSalesRanking::SetCondition(const db::Condition& condition, const QDate& from,
                                    const QDate& to) {
    ConditionText = condition;
    SetPeriodCaption(PeriodText(from, to));
}

void TFrmSalesRanking::InitReport() {
    // With no condition handed over, nothing is computed at the first show; the window waits for
    // 查询.
    if (!ConditionText.isEmpty())
        Compute();
}

void TFrmSalesRanking::Compute() {
    reports::RankingTotals totals;
    try {
        // When the totals query fails, the previous rows stay and only the message is shown.
        totals = reports::RankingTotalsOf(DMData().Conn(), ConditionText);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return;
    }
    if (totals.sums == 0) {
        // Nothing sold: no rows, not the previous ones.
        BtClearClick();
        // BtClearClick sets the caption to 日期:, so the period caption is put back here.
        LbCaption->setText(PeriodCaption);
        return;
    }
    // The totals go into the statement, from which the shares of the period's totals come.
    const db::Condition statement = reports::RankingStatement(m_kind, ConditionText, totals);
    RunQuery(statement.sql(), statement.values());
}

void TFrmSalesRanking::FindClick() {
    const std::optional<reports::AskedCondition> asked =
        reports::askCondition(Row().findAsks, this);
    // BtFindClick has already emptied ConditionText, so when no condition is asked it stays empty
    // while the shown rows remain.
    if (!asked)
        return;
    ConditionText = asked->where;
    SetPeriodCaption(asked->periodCaption);
    Compute();
}
