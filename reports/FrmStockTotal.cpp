/*
 * TFrmStockTotal shows the totals of each goods item for a period. run picks a saved query,
 * StkStockTotal for every storage or StkStockTotal1 with a storage code, and binds the period as
 * date text. After a successful query the columns are formatted, m_filter narrows the rows on the
 * client by goods item or goods category, and the footer sums are recomputed. FindClick, ShowMonth
 * and ShowPeriod differ only in what filter and storage they hand to run. A row opens TFrmStockDlt
 * for the same period and storage.
 */
#include "reports/FrmStockTotal.h"

#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/FrmStorageData.h"
#include "platform/text/DateText.h"
#include "platform/ui/DialogRunner.h"
#include "reports/FrmStockDlt.h"
#include "reports/ReportPickers.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportRows.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TFrmStockTotal::TFrmStockTotal(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockTotal"), parent) {
    // BitBtn1 replaces the hidden BtFind button, and the period caption carries the dates instead
    // of LbCaption.
    SetToolButtonVisible(BtFind, false);
    LbCaption->setVisible(false);
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    EditStorage = AddPickEdit(QStringLiteral("仓  库:"), QStringLiteral("EditStorage"),
                              QStringLiteral("SpeedButton3"), &SpeedButton3);
    EditGoods = AddPickEdit(QStringLiteral("商  品："), QStringLiteral("EditGoods"),
                            QStringLiteral("SpeedButton2"), &SpeedButton2);
    // The radio buttons choose whether the goods edit means an item code or a category. Radio1 is
    // the default.
    Radio1 = new QRadioButton(QStringLiteral("按商品编码"), Panel1);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio1->setChecked(true);
    Radio2 = new QRadioButton(QStringLiteral("按商品类别"), Panel1);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    ConditionBar->addWidget(Radio1);
    ConditionBar->addWidget(Radio2);
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"));
    BtClear = AddBarButton(QStringLiteral("BtClear"), QStringLiteral("清理数据"));
    ConditionBar->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(DateFrom), static_cast<QWidget*>(DateTo),
                       static_cast<QWidget*>(EditGoods), static_cast<QWidget*>(EditStorage)})
        w->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtClear, &QPushButton::clicked, this, &TFrmStockTotal::BtClearClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockTotal::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmStockTotal::SpeedButton3Click);
    // The picked code stays in the hint: a typed name then narrows to both.
    for (QRadioButton* r : {Radio1, Radio2})
        connect(r, &QRadioButton::clicked, EditGoods, &QLineEdit::clear);
    resize(1000, 500);
}

// The period runs from the first of the system month to the system date.
void TFrmStockTotal::resetPeriod() {
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmStockTotal::InitReport() {
    resetPeriod();
    Radio1->setChecked(true);
    EditGoods->setFocus();
}

// The period caption updates even when the query then fails.
void TFrmStockTotal::run(const QString& storage) {
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    QVariantMap values = {{QStringLiteral("StartDate"), text::dateText(DateFrom->date())},
                          {QStringLiteral("EndDate"), text::dateText(DateTo->date())}};
    QString query = QStringLiteral("StkStockTotal");
    // A storage code switches to StkStockTotal1 and adds StoragePara. An empty code queries every
    // storage.
    if (!storage.isEmpty()) {
        query = QStringLiteral("StkStockTotal1");
        values[QStringLiteral("StoragePara")] = storage;
    }
    // When the saved query fails, formats, filter and sums are all skipped.
    if (!RunSavedQuery(query, values))
        return;
    for (const char* f : {"FirstQty", "InQty", "OutQty", "StkQty"})
        SetFieldFormat(QString::fromLatin1(f), Login().QuantDeci);
    for (const char* f : {"FirstSum", "InSum", "OutSum", "StkSum"})
        SetFieldFormat(QString::fromLatin1(f), Login().SumDeci);
    // The filter is handed the fresh rows before it applies its pass. The sums are recalculated
    // afterwards so the footer covers only the rows the filter leaves.
    m_filter.take(Data());
    m_filter.apply(Data());
    DBGridEh1->sumList()->recalc();
}

void TFrmStockTotal::FindClick() {
    // The pass is built from the typed name and the picked code, in category mode when Radio2 is
    // checked.
    m_filter.setPass(
        reports::GoodsFilter({EditGoods->text(), EditGoods->toolTip()}, Radio2->isChecked()));
    // The storage code counts only while the storage edit shows a name.
    run(EditStorage->text().isEmpty() ? QString() : EditStorage->toolTip());
}

void TFrmStockTotal::ShowMonth() {
    resetPeriod();
    // run gets no storage whatever EditStorage shows, while m_filter keeps its last pass.
    run({});
}

// Radio, edits, tool tips and filter are all reset before the query, so the period is shown for
// every storage and every goods item.
void TFrmStockTotal::ShowPeriod(const QDate& from, const QDate& to) {
    Radio1->setChecked(true);
    for (QLineEdit* e : {EditGoods, EditStorage}) {
        e->clear();
        e->setToolTip({});
    }
    m_filter.setPass({});
    DateFrom->setDate(from);
    DateTo->setDate(to);
    run({});
}

void TFrmStockTotal::BtClearClick() {
    TMDIBaseQuery::BtClearClick();
    resetPeriod();
    Radio1->setChecked(true);
    for (QLineEdit* e : {EditGoods, EditStorage}) {
        e->clear();
        e->setToolTip({});
    }
}

void TFrmStockTotal::BtLookClick() {
    if (Data().isEmpty())
        return;
    // The ledger gets the storage code only while a storage name is shown. The name is passed
    // either way, and the period is this window's own.
    const bool storage = !EditStorage->text().isEmpty();
    reports::showReport<TFrmStockDlt>(Row().opensReport)
        ->ShowGoods(Data().text(QStringLiteral("GoodsId")),
                    Data().text(QStringLiteral("GoodsName")),
                    storage ? EditStorage->toolTip() : QString(), EditStorage->text(),
                    DateFrom->date(), DateTo->date());
}

void TFrmStockTotal::SpeedButton2Click() {
    // The picker looks up goods items or categories according to Radio2.
    reports::pickGoodsInto(this, EditGoods, Radio2->isChecked());
}

void TFrmStockTotal::SpeedButton3Click() {
    reports::pickInto<TFrmFindStorage>(this, EditStorage);
    EditStorage->setFocus();
}

// Enter moves on through the dates and edits; Esc reaches the window, which closes.
bool TFrmStockTotal::eventFilter(QObject* watched, QEvent* e) {
    // Enter is consumed and moves focus on. Every other event goes to the base filter.
    if (IsEnterKey(e)) {
        focusNextChild();
        return true;
    }
    return TMDIBaseQuery::eventFilter(watched, e);
}
