/*
 * Builds the shared conditions bar of the period stock reports. The constructor adds the two date
 * edits; a report then adds the goods and storage edits in its own order, and calls
 * AddQueryButtons last, because that step installs the Enter filter on all four fields and needs
 * both edits to exist. A picked row is kept as its name in the edit's text and its code in the
 * edit's tooltip. ClearEdits, StorageCode and SettleTyped all read or reset that pair.
 */
#include "reports/windows/FrmStockPeriodBase.h"

#include "base/Function.h"
#include "base/LoginContext.h"
#include "masterdata/windows/FrmStorageData.h"
#include "reports/windows/ReportPickers.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmStockPeriodBase::TFrmStockPeriodBase(const QString& moduleCode, QWidget* parent)
    : TMDIBaseQuery(moduleCode, parent) {
    // The report's own 查询确定 on the bar takes the place of the toolbar's 查询.
    SetToolButtonVisible(BtFind, false);
    LbCaption->setVisible(false);
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
}

void TFrmStockPeriodBase::AddGoodsEdit(const QString& label) {
    EditGoods = AddPickEdit(label, QStringLiteral("EditGoods"), QStringLiteral("SpeedButton2"),
                            &SpeedButton2);
}

void TFrmStockPeriodBase::AddStorageEdit() {
    EditStorage = AddPickEdit(QStringLiteral("仓  库:"), QStringLiteral("EditStorage"),
                              QStringLiteral("SpeedButton3"), &SpeedButton3);
    // Only the storage picker is wired here; the goods button is left for the report to connect to
    // its own picker.
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmStockPeriodBase::SpeedButton3Click);
}

void TFrmStockPeriodBase::AddQueryButtons() {
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"));
    BtClear = AddBarButton(QStringLiteral("BtClear"), QStringLiteral("清空条件"));
    ConditionBar->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(DateFrom), static_cast<QWidget*>(DateTo),
                       static_cast<QWidget*>(EditGoods), static_cast<QWidget*>(EditStorage)})
        w->installEventFilter(this);
    // Typing over a picked row drops its code: the text is looked up afresh.
    for (QLineEdit* e : {EditGoods, EditStorage})
        connect(e, &QLineEdit::textEdited, e, [e] { e->setToolTip({}); });
    // The click goes through Find, so the browse right is checked and the condition emptied before
    // the report's FindClick runs.
    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
}

void TFrmStockPeriodBase::ResetPeriod() {
    const QDate today = Login().SysDate;
    // For example, a system date on the 15th of a month gives the 1st to the 15th of that month.
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
}

void TFrmStockPeriodBase::ClearEdits() {
    for (QLineEdit* e : {EditGoods, EditStorage}) {
        e->clear();
        e->setToolTip({});
    }
}

QString TFrmStockPeriodBase::StorageCode() const {
    // An emptied edit means every storage, even when an old code is still in its tooltip;
    // otherwise the tooltip is taken as it is, so typed text must be settled first.
    return EditStorage->text().isEmpty() ? QString() : EditStorage->toolTip();
}

bool TFrmStockPeriodBase::SettleTyped(QLineEdit* edit) {
    const bool storage = edit == EditStorage;
    return reports::settleTyped(edit, storage ? QStringLiteral("Storage") : QStringLiteral("Goods"),
                                !storage);
}

void TFrmStockPeriodBase::SpeedButton3Click() {
    reports::pickInto<TFrmFindStorage>(this, EditStorage);
    EditStorage->setFocus();
}

bool TFrmStockPeriodBase::eventFilter(QObject* watched, QEvent* e) {
    // EnterMovesOn sees the event first; the base filter gets it only when EnterMovesOn does not
    // take it.
    return EnterMovesOn(e) || TMDIBaseQuery::eventFilter(watched, e);
}
