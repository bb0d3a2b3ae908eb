/*
 * Opens reports from the menu by module code: openReport looks up the report's row, asks its
 * condition through the dialog the row names, and then runs the row's window. A modal window gets
 * the condition before it shows and is deleted once its dialog returns. Other windows go through
 * showReport, which uses the installed shower when there is one, or else raises an open window of
 * the same row or creates one. The window then gets its condition through OpenWith, or MenuStart
 * when it asks nothing.
 */
#include "reports/windows/ReportRegistry.h"

#include "platform/windows/DialogRunner.h"
#include "reports/BillQueries.h"
#include "reports/windows/FrmAccountReports.h"
#include "reports/windows/FrmBankDlt.h"
#include "reports/windows/FrmMonthReports.h"
#include "reports/windows/FrmQryBill.h"
#include "reports/windows/FrmQueryReport.h"
#include "reports/windows/FrmStock.h"
#include "reports/windows/FrmStockAlert.h"
#include "reports/windows/FrmStockCond.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/FrmStockTotal.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/FrmTradeReports.h"

#include <QApplication>
#include <QDateEdit>

namespace reports {

namespace {

// One shower for the whole program, empty until setReportShower fills it; while it is empty,
// showReport places windows itself.
ReportShower& shower() {
    static ReportShower s;
    return s;
}

// Runs a condition dialog; a cancelled dialog gives nullopt, so openReport stops without opening a
// window.
template <class Dialog>
std::optional<AskedCondition> ask(QWidget* owner) {
    Dialog dialog(owner);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    AskedCondition asked{dialog.WhereClause, {}};
    // Only dialogs that have a DateFrom member get a period caption, taken from DateFrom and
    // DateTo; for the others it stays empty.
    if constexpr (requires { dialog.DateFrom; })
        asked.periodCaption =
            TMDIBaseQuery::PeriodText(dialog.DateFrom->date(), dialog.DateTo->date());
    return asked;
}

}  // namespace

// Creates the concrete window for a row, or nullptr for None or any value not listed. The stock,
// bank and month windows are built without the row.
TMDIBaseQuery* makeWindow(const ReportRow& row, QWidget* parent) {
    switch (row.window) {
        case Window::None:
            return nullptr;
        case Window::QueryReport:
            return new TFrmQueryReport(row, parent);
        case Window::SalesRanking:
            return new TFrmSalesRanking(row, parent);
        case Window::MonthTable:
            return new TFrmMonthTable(row, parent);
        case Window::StockBillQuery:
            return new TFrmBillQuery(row, StockBillKinds(), parent);
        case Window::MoneyBillQuery:
            return new TFrmBillQuery(row, MoneyBillKinds(), parent);
        case Window::Stock:
            return new TFrmStock(parent);
        case Window::StockZong:
            return new TFrmStockZong(parent);
        case Window::StockCang:
            return new TFrmStockCang(parent);
        case Window::StockDlt:
            return new TFrmStockDlt(parent);
        case Window::StockTotal:
            return new TFrmStockTotal(parent);
        case Window::StockAlert:
            return new TFrmStockAlert(parent);
        case Window::OpenBills:
            return new TFrmOpenBills(row, parent);
        case Window::DebtSummary:
            return new TFrmDebtSummary(row, parent);
        case Window::Statement:
            return new TFrmStatement(row, parent);
        case Window::BankDlt:
            return new TFrmBankDlt(parent);
        case Window::OtherAccount:
            return new TFrmOtherAccount(parent);
        case Window::MonGainStat1:
            return new TFrmMonGainStat1(parent);
        case Window::MonGainDlt:
            return new TFrmMonGainDlt(parent);
        case Window::MonAcctStat1:
            return new TFrmMonAcctStat1(parent);
    }
    return nullptr;
}

void setReportShower(ReportShower s) {
    shower() = std::move(s);
}

std::unique_ptr<TMDIBaseQuery> makeReport(const QString& module, QWidget* parent) {
    const ReportRow& row = reportRow(module);
    if (row.window == Window::None)
        return nullptr;
    return std::unique_ptr<TMDIBaseQuery>(makeWindow(row, parent));
}

TMDIBaseQuery* showReport(const QString& module) {
    const ReportRow& row = reportRow(module);
    if (row.window == Window::None)
        return nullptr;
    // The window is created only when it is needed, so a shower that reuses a window it already
    // has never builds a second one.
    const auto make = [&row]() -> QWidget* { return makeWindow(row, nullptr); };
    if (shower())
        return qobject_cast<TMDIBaseQuery*>(shower()(row.module, make));
    // Rows are compared by address, because reportRow returns a reference. A visible window of the
    // same row is brought to the front rather than opened a second time.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TMDIBaseQuery*>(w); r && r->isVisible() && &r->Row() == &row) {
            r->raise();
            return r;
        }
    QWidget* w = make();
    // The window has no parent, so it deletes itself when it is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return qobject_cast<TMDIBaseQuery*>(w);
}

std::optional<AskedCondition> askCondition(Asks asks, QWidget* owner) {
    switch (asks) {
        case Asks::Nothing:
            // An engaged but empty condition, so that opening goes on and ends in MenuStart.
            return AskedCondition{};
        case Asks::Sales:
            return ask<TFrmOutCondDlt>(owner);
        case Asks::Purchase:
            return ask<TFrmInCondDlt>(owner);
        case Asks::ClientBill:
            return ask<TFrmOutBillCondDlt>(owner);
        case Asks::SupplierBill:
            return ask<TFrmInBillCondDlt>(owner);
        case Asks::ClientMoney:
            return ask<TFrmGetCondDlt>(owner);
        case Asks::SupplierMoney:
            return ask<TFrmPayCondDlt>(owner);
        case Asks::Fare:
            return ask<TFrmFareCondDlt>(owner);
        case Asks::InCome:
            return ask<TFrmInComeCondDlt>(owner);
        case Asks::Bank:
            return ask<TFrmBankCond>(owner);
        case Asks::Stock:
            return ask<TFrmStockCond>(owner);
        case Asks::StockBill:
            return ask<TFrmStockCondDlt>(owner);
        case Asks::Transfer:
            return ask<TFrmMoveCondDlt>(owner);
        case Asks::StockAlert:
            return ask<TFrmStockAlertCond>(owner);
    }
    return std::nullopt;
}

bool openReport(const QString& module, QWidget* owner) {
    const ReportRow& row = reportRow(module);
    if (row.window == Window::None)
        return false;
    const std::optional<AskedCondition> asked = askCondition(row.asks, owner);
    if (!asked)
        return false;
    // Modal windows take the menu's owner as parent; the unique_ptr deletes the window once exec
    // returns.
    if (row.modal) {
        // Handed over before it shows: the window runs it at its first show.
        const std::unique_ptr<TMDIBaseQuery> report(makeWindow(row, owner));
        report->ConditionText = asked->where;
        report->PeriodCaption = asked->periodCaption;
        ui::DialogRunner::instance().exec(report.get());
        return true;
    }
    TMDIBaseQuery* report = showReport(row.module);
    if (!report)
        return false;
    // A report without a condition dialog starts by itself; the others receive the asked where
    // clause and period caption.
    if (row.asks == Asks::Nothing)
        report->MenuStart();
    else
        report->OpenWith(asked->where, asked->periodCaption);
    return true;
}

}  // namespace reports
