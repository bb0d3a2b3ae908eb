/*
 * Runs the stock total report. FindClick settles the typed goods and storage, hands the goods to
 * the client-side filter and calls run. run picks the saved query with or without a storage
 * parameter, loads it and sets the quantity and sum decimals. The filter then takes and applies
 * the rows before the footer sums are recalculated. ShowMonth and ShowPeriod are the entries from
 * the menu and from other reports, and BtLookClick opens the stock ledger window for the current
 * row.
 */
#include "reports/windows/FrmStockTotal.h"

#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "platform/text/DateText.h"
#include "reports/ReportRows.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/ReportPickers.h"
#include "reports/windows/ReportRegistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFrmStockTotal::TFrmStockTotal(QWidget* parent)
    : TFrmStockPeriodBase(QStringLiteral("FrmStockTotal"), parent) {
    AddStorageEdit();
    AddGoodsEdit(QStringLiteral("商  品："));
    // The radios are made on Panel1 but placed on the conditions bar, between the goods edit and
    // the query buttons.
    reports::makeGoodsRadios(Panel1, &Radio1, &Radio2);
    ConditionBar->addWidget(Radio1);
    ConditionBar->addWidget(Radio2);
    AddQueryButtons();
    connect(BtClear, &QPushButton::clicked, this, &TFrmStockTotal::BtClearClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockTotal::SpeedButton2Click);
    // The picked code stays in the hint: a typed name then narrows to both.
    for (QRadioButton* r : {Radio1, Radio2})
        connect(r, &QRadioButton::clicked, EditGoods, &QLineEdit::clear);
    resize(1000, 500);
}

void TFrmStockTotal::InitReport() {
    ResetPeriod();
    Radio1->setChecked(true);
    EditGoods->setFocus();
}

void TFrmStockTotal::run(const QString& storage) {
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    QVariantMap values = {{QStringLiteral("StartDate"), text::dateText(DateFrom->date())},
                          {QStringLiteral("EndDate"), text::dateText(DateTo->date())}};
    QString query = QStringLiteral("StkStockTotal");
    // An empty code runs StkStockTotal over every storage; a code switches to StkStockTotal1 with
    // the code as StoragePara.
    if (!storage.isEmpty()) {
        query = QStringLiteral("StkStockTotal1");
        values[QStringLiteral("StoragePara")] = storage;
    }
    if (!RunSavedQuery(query, values))
        return;
    for (const char* f : {"FirstQty", "InQty", "OutQty", "StkQty"})
        SetFieldFormat(QString::fromLatin1(f), Login().QuantDeci);
    for (const char* f : {"FirstSum", "InSum", "OutSum", "StkSum"})
        SetFieldFormat(QString::fromLatin1(f), Login().SumDeci);
    // The footer is recalculated only after the filter is applied, so its totals are taken on the
    // filtered data.
    m_filter.take(Data());
    m_filter.apply(Data());
    DBGridEh1->sumList()->recalc();
}

void TFrmStockTotal::FindClick() {
    // Goods are settled only in code mode; in category mode the text stays as picked. If the goods
    // fail, the storage is not checked at all.
    if ((!Radio2->isChecked() && !SettleTyped(EditGoods)) || !SettleTyped(EditStorage))
        return;
    m_filter.setPass(
        reports::GoodsFilter({EditGoods->text(), EditGoods->toolTip()}, Radio2->isChecked()));
    run(StorageCode());
}

void TFrmStockTotal::ShowMonth() {
    ResetPeriod();
    run({});
}

void TFrmStockTotal::ShowPeriod(const QDate& from, const QDate& to) {
    Radio1->setChecked(true);
    ClearEdits();
    m_filter.setPass({});
    DateFrom->setDate(from);
    DateTo->setDate(to);
    run({});
}

void TFrmStockTotal::BtClearClick() {
    // The base stops a load, clears the rows and resets the caption; this then puts the period,
    // the radio and the edits back to their start.
    TMDIBaseQuery::BtClearClick();
    ResetPeriod();
    Radio1->setChecked(true);
    ClearEdits();
}

void TFrmStockTotal::BtLookClick() {
    // An empty result has no row to open.
    if (Data().isEmpty())
        return;
    // The ledger window comes from the row's opensReport entry. It gets the current row's goods
    // together with the storage and period of the conditions bar.
    reports::showReport<TFrmStockDlt>(Row().opensReport)
        ->ShowGoods(Data().text(QStringLiteral("GoodsId")),
                    Data().text(QStringLiteral("GoodsName")), StorageCode(), EditStorage->text(),
                    DateFrom->date(), DateTo->date());
}

void TFrmStockTotal::SpeedButton2Click() {
    reports::pickGoodsInto(this, EditGoods, Radio2->isChecked());
}
