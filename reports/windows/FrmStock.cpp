/*
 * Reports stock on hand. TFrmStockQuery runs the statement its subclass builds from ConditionText
 * at a price basis, then reapplies the subclass's field formats after each successful run. A new
 * condition from 查询, OpenWith or ShowGoods runs at basis 0. 价格方式 reruns the current condition at
 * the basis chosen in the dialog. The per-goods summary opens the per-goods-and-storage detail for
 * one item, and that detail opens the stock ledger for the current month. The per-storage report
 * runs once at start with no condition.
 */
#include "reports/windows/FrmStock.h"

#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportRows.h"
#include "reports/StockReports.h"
#include "reports/windows/FrmStockCond.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/ReportRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TFrmStockQuery::TFrmStockQuery(const QString& moduleCode, QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent) {
    // BtPrice is added before the stretch so the stretch follows it in the bar.
    BtPrice = AddBarButton(QStringLiteral("BtPrice"), QStringLiteral("价格方式(&J)"));
    ConditionBar->addStretch();
    connect(BtPrice, &QPushButton::clicked, this, &TFrmStockQuery::BtPriceClick);
}

void TFrmStockQuery::InitReport() {
    // Formats run here before any query. runAt applies them again after each run, because a query
    // creates the fields anew.
    Formats();
    // A freshly opened window starts at basis 0, valuing at cost.
    PriceBasis = 0;
    DBGridEh1->setFocus();
}

void TFrmStockQuery::runAt(int basis) {
    // Formats are reapplied only when RunQuery returns true. A failed run leaves the old rows'
    // formats in place.
    if (RunQuery(Statement(basis), ConditionText.values()))
        Formats();
}

void TFrmStockQuery::ShowCondition(const db::Condition& condition) {
    ConditionText = condition;
    // Stock on hand has no period, so the caption is emptied.
    SetPeriodCaption({});
    // A new condition always runs at basis 0. PriceBasis itself is left as it was.
    runAt(0);
}

// The period caption passed in is ignored for the same reason.
void TFrmStockQuery::OpenWith(const db::Condition& condition, const QString&) {
    ShowCondition(condition);
}

void TFrmStockQuery::FindClick() {
    if (const auto asked = reports::askCondition(Row().findAsks, this))
        ShowCondition(asked->where);
}

void TFrmStockQuery::BtPriceClick() {
    TFrmPriceType dialog(this);
    dialog.PriceBasis = PriceBasis;
    // Cancelling the dialog changes neither the basis nor the rows.
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return;
    // The chosen basis is kept, so the next 价格方式 dialog opens with it checked.
    PriceBasis = dialog.PriceBasis;
    runAt(PriceBasis);
}

TFrmStock::TFrmStock(QWidget* parent) : TFrmStockQuery(QStringLiteral("FrmStock"), parent) {
    resize(900, 480);
}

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

void TFrmStock::ShowGoods(const QString& code) {
    // A plain equality on GoodsId, which gives the rows of that item in every storage.
    ShowCondition(db::Condition::equals(QStringLiteral("GoodsId"), code));
}

void TFrmStock::BtLookClick() {
    if (Data().isEmpty())
        return;
    // The ledger period runs from the first day of the login's system month to the system date.
    // For example, day 17 of a month gives day 1 to day 17 of that month.
    const QDate today = Login().SysDate;
    const QString code = Data().text(QStringLiteral("GoodsId"));
    const QString name = Data().text(QStringLiteral("GoodsName"));
    const QString storage = Data().text(QStringLiteral("StorageNo"));
    const QString storageName = Data().text(QStringLiteral("StorageName"));
    // The current row's goods and storage, with both codes and names, go to the ledger, so it
    // needs no lookup.
    reports::showReport<TFrmStockDlt>(Row().opensReport)
        ->ShowGoods(code, name, storage, storageName, QDate(today.year(), today.month(), 1), today);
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

void TFrmStockZong::BtLookClick() {
    if (Data().isEmpty())
        return;
    // The detail report runs for the goods item of the current summary row.
    reports::showReport<TFrmStock>(Row().opensReport)
        ->ShowGoods(Data().text(QStringLiteral("GoodsId")));
}

TFrmStockCang::TFrmStockCang(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockCang"), parent) {
    // The caption label is emptied for this report.
    LbCaption->setText({});
    resize(520, 400);
}

void TFrmStockCang::InitReport() {
    // This statement takes no condition and no bound values. Formats are set after it runs.
    RunQuery(reports::StockStorageSql());
    SetFieldFormat(QStringLiteral("Quantity"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("Sums"), Login().SumDeci);
}
