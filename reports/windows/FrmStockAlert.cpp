/*
 * Stock-alert report. It queries stock over ConditionText, then filters the rows in memory by
 * their flag columns. When loading completes, the data is handed to m_filter and the current pass
 * test is applied. This means the 全部/超出/短缺 choice still holds after a new 查询. A radio click
 * replaces the pass test and reapplies it, but only once the whole result is loaded. Footer sums
 * are recomputed after each filter.
 */
#include "reports/windows/FrmStockAlert.h"

#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "reports/ReportRows.h"
#include "reports/windows/ReportRegistry.h"

#include <QRadioButton>

TFrmStockAlert::TFrmStockAlert(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockAlert"), parent) {
    LbCaption->setText({});
    Radio1 = new QRadioButton(QStringLiteral("全部"), Panel1);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio1->setChecked(true);
    Radio2 = new QRadioButton(QStringLiteral("超出"), Panel1);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    Radio3 = new QRadioButton(QStringLiteral("短缺"), Panel1);
    Radio3->setObjectName(QStringLiteral("Radio3"));
    for (QRadioButton* r : {Radio1, Radio2, Radio3})
        ConditionBar->addWidget(r);
    ConditionBar->addStretch();
    connect(Radio1, &QRadioButton::clicked, this, &TFrmStockAlert::Radio1Click);
    connect(Radio2, &QRadioButton::clicked, this, &TFrmStockAlert::Radio2Click);
    connect(Radio3, &QRadioButton::clicked, this, &TFrmStockAlert::Radio3Click);
    resize(860, 480);
}

void TFrmStockAlert::InitReport() {
    run();
}

void TFrmStockAlert::run() {
    // The condition's bound values go with its statement. An empty ConditionText at start is
    // passed as it stands.
    RunQuery(reports::StockAlertSql(ConditionText), ConditionText.values());
}

void TFrmStockAlert::RowsComplete() {
    // The choice of 全部, 超出 or 短缺 holds for the whole result.
    for (const char* f : {"Quantity", "MaxQuantity", "MinQuantity"})
        SetFieldFormat(QString::fromLatin1(f), Login().QuantDeci);
    // The fresh rows are given to m_filter before it is applied, so the filter works on this
    // result and not the previous one.
    m_filter.take(Data());
    m_filter.apply(Data());
    // Footer sums are recomputed so they cover only the rows the filter lets through.
    DBGridEh1->sumList()->recalc();
}

void TFrmStockAlert::FindClick() {
    const auto asked = reports::askCondition(Row().findAsks, this);
    if (!asked)
        return;
    // A cancelled condition dialog returns early above, keeping the previous ConditionText.
    ConditionText = asked->where;
    run();
}

void TFrmStockAlert::filter(const QString& field, const QString& mark) {
    // While rows are still loading, a click changes no filter.
    if (!WholeResult())
        return;
    if (field.isEmpty())
        m_filter.setPass({});
    else
        m_filter.setPass([field, mark](const reports::RowFilter::Row& row) {
            // A row passes when its flag column equals the mark exactly. For example, 超出 passes
            // rows whose Flag1 is 超.
            return row(field).toString() == mark;
        });
    m_filter.apply(Data());
    DBGridEh1->sumList()->recalc();
}

void TFrmStockAlert::Radio1Click() {
    filter({}, {});
}

void TFrmStockAlert::Radio2Click() {
    filter(QStringLiteral("Flag1"), QStringLiteral("超"));
}

void TFrmStockAlert::Radio3Click() {
    filter(QStringLiteral("Flag2"), QStringLiteral("缺"));
}
