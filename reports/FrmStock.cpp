/*
 * Three stock report windows share one query base, TFrmStockQuery. TFrmStock lists stock lines,
 * TFrmStockZong lists goods totals, and TFrmStockCang lists storage totals. A condition from
 * TFrmStockCond goes through ShowCondition into ConditionText, and each subclass's Statement turns
 * it into SQL for a given price basis; the price dialog re-runs the same condition at another
 * basis. Rows drill down from a TFrmStockZong row to TFrmStock for that goods item, and from
 * TFrmStock to the TFrmStockDlt ledger. TFrmStockCang takes no condition and runs as a modal
 * window.
 */
#include "reports/FrmStock.h"

#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "platform/ui/DialogRunner.h"
#include "reports/FrmStockCond.h"
#include "reports/FrmStockDlt.h"
#include "reports/ReportWindows.h"
#include "reports/StockReports.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TFrmStockQuery::TFrmStockQuery(const QString& moduleCode, QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent) {
    // The look button and the price button go into the condition bar; the stretch added after them
    // keeps them together at the start of the bar.
    BtLook = AddLookButton(QStringLiteral("查看明细(&L)"), [this] { BtLookClick(); });
    DBGridEh1->setToolTip(QStringLiteral("双击查看明细(Alt+L)"));
    BtPrice = AddBarButton(QStringLiteral("BtPrice"), QStringLiteral("价格方式(&J)"));
    ConditionBar->addStretch();
    connect(BtPrice, &QPushButton::clicked, this, &TFrmStockQuery::BtPriceClick);
}

// PriceBasis starts at 0 so the price dialog first opens on basis 0.
void TFrmStockQuery::InitReport() {
    Formats();
    PriceBasis = 0;
    DBGridEh1->setFocus();
}

// The condition's values are passed apart from the SQL text. Formats runs only when RunQuery
// reports success, so a failed query leaves the grid as it was.
void TFrmStockQuery::runAt(int basis) {
    if (RunQuery(Statement(basis), ConditionText.values()))
        Formats();
}

// A new condition always queries at basis 0 and clears the period caption. PriceBasis is only read
// and written by the price dialog.
void TFrmStockQuery::ShowCondition(const db::Condition& condition) {
    ConditionText = condition;
    SetPeriodCaption({});
    runAt(0);
}

// A cancelled dialog keeps the current condition and rows.
void TFrmStockQuery::FindClick() {
    TFrmStockCond dialog(this);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return;
    ShowCondition(dialog.WhereClause);
}

// The dialog opens on the current basis. On accept the same ConditionText is re-queried at the
// chosen basis.
void TFrmStockQuery::BtPriceClick() {
    TFrmPriceType dialog(this);
    dialog.PriceBasis = PriceBasis;
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return;
    PriceBasis = dialog.PriceBasis;
    runAt(PriceBasis);
}

TFrmStock::TFrmStock(QWidget* parent) : TFrmStockQuery(QStringLiteral("FrmStock"), parent) {
    resize(900, 480);
}

// Decimal places come from the login context, one setting per kind of column.
void TFrmStock::Formats() {
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("CostPrice"), Login().PriceDeci);
    SetFieldFormat(QStringLiteral("CostSum"), Login().SumDeci);
}

void TFrmStock::AddFooters() {
    DBGridEh1->setFooterSum(QStringLiteral("CostSum"));
}

QString TFrmStock::Statement(int basis) const {
    return reports::StockDetailSql(basis, ConditionText);
}

// The condition is replaced, not narrowed: only the GoodsId equality remains.
void TFrmStock::ShowGoods(const QString& code) {
    ShowCondition(db::Condition::equals(QStringLiteral("GoodsId"), code));
}

// The ledger opens from the first of the system month to the system date. For example, a system
// date on the 17th gives the 1st to the 17th of that month.
void TFrmStock::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QDate today = Login().SysDate;
    const QString code = Data().text(QStringLiteral("GoodsId"));
    const QString name = Data().text(QStringLiteral("GoodsName"));
    const QString storage = Data().text(QStringLiteral("StorageNo"));
    const QString storageName = Data().text(QStringLiteral("StorageName"));
    // ShowReport returns the ledger window, and ShowGoods replaces its rows with this goods item
    // and storage.
    reports::ShowReport<TFrmStockDlt>()->ShowGoods(code, name, storage, storageName,
                                                   QDate(today.year(), today.month(), 1), today);
}

TFrmStockZong::TFrmStockZong(QWidget* parent)
    : TFrmStockQuery(QStringLiteral("FrmStockZong"), parent) {
    resize(800, 480);
}

void TFrmStockZong::Formats() {
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("Sums"), Login().SumDeci);
}

QString TFrmStockZong::Statement(int basis) const {
    return reports::StockGoodsSql(basis, ConditionText);
}

// The detail report opens for the selected row's GoodsId, replacing any condition it held.
void TFrmStockZong::BtLookClick() {
    if (Data().isEmpty())
        return;
    reports::ShowReport<TFrmStock>()->ShowGoods(Data().text(QStringLiteral("GoodsId")));
}

TFrmStockCang::TFrmStockCang(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockCang"), parent) {
    LbCaption->setText({});
    resize(520, 400);
}

// No condition is used, so the whole storage summary is read. The formats are set whether or not
// the query succeeded.
void TFrmStockCang::InitReport() {
    RunQuery(reports::StockStorageSql());
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("Sums"), Login().SumDeci);
}

namespace reports {

namespace {
// The report window is fetched or created only after the dialog is accepted. Cancelling returns
// false and shows nothing.
template <class Report>
bool openStockReport(QWidget* owner) {
    TFrmStockCond dialog(owner);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    ShowReport<Report>()->ShowCondition(dialog.WhereClause);
    return true;
}
}  // namespace

bool OpenStock(QWidget* owner) {
    return openStockReport<TFrmStock>(owner);
}

bool OpenStockZong(QWidget* owner) {
    return openStockReport<TFrmStockZong>(owner);
}

// The window lives on the stack, so it is destroyed when the modal exec returns. Unlike the other
// openers, this one reports nothing.
void OpenStockCang(QWidget* owner) {
    TFrmStockCang report(owner);
    ui::DialogRunner::instance().exec(&report);
}

}  // namespace reports
