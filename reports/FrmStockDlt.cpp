/*
 * TFrmStockDlt shows the stock ledger of one goods item over a period. The condition bar holds
 * dates, a goods picker and an optional storage picker. m_ledger is bound to the shared connection
 * and to this window's rows, so its Find, AddLedgerBlock and RunLedgerBalances write straight into
 * the grid's dataset. Other reports call ShowGoods to fill the edits and load one block at once.
 * Database errors are caught inside the wait window and shown only after it closes.
 */
#include "reports/FrmStockDlt.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/FrmFindGoods.h"
#include "masterdata/FrmStorageData.h"
#include "platform/ui/DialogRunner.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TFrmStockDlt::TFrmStockDlt(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockDlt"), parent), m_ledger(DMData().Conn(), Data()) {
    reports::StockLedger::setupFields(Data());
    // Sorting on a title click is off, so rows stay in the order the ledger produced them. The
    // footer is hidden as well.
    SortOnTitleClick = false;
    SetToolButtonVisible(BtFind, false);
    LbCaption->setVisible(false);
    DBGridEh1->setFooterVisible(false);
    DateFrom = AddDateEdit(QStringLiteral("日期从："), QStringLiteral("DateFrom"));
    DateTo = AddDateEdit(QStringLiteral("到"), QStringLiteral("DateTo"));
    EditGoods = AddPickEdit(QStringLiteral("商  品:"), QStringLiteral("EditGoods"),
                            QStringLiteral("SpeedButton2"), &SpeedButton2);
    EditStorage = AddPickEdit(QStringLiteral("仓  库:"), QStringLiteral("EditStorage"),
                              QStringLiteral("SpeedButton3"), &SpeedButton3);
    BitBtn1 = AddBarButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"));
    BtClear = AddBarButton(QStringLiteral("BtClear"), QStringLiteral("清理数据"));
    ConditionBar->addStretch();
    // The four inputs route their key events through eventFilter for Enter navigation.
    for (QWidget* w : {static_cast<QWidget*>(DateFrom), static_cast<QWidget*>(DateTo),
                       static_cast<QWidget*>(EditGoods), static_cast<QWidget*>(EditStorage)})
        w->installEventFilter(this);

    // BitBtn1 takes the place of the hidden BtFind button.
    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtClear, &QPushButton::clicked, this, &TFrmStockDlt::BtClearClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockDlt::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmStockDlt::SpeedButton3Click);
    resize(900, 480);
}

// The period is set from the first of the system month to the system date.
void TFrmStockDlt::resetPeriod() {
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(Login().SysDate);
}

void TFrmStockDlt::InitReport() {
    resetPeriod();
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    EditGoods->setFocus();
}

// A goods item is required. The storage code in the tool tip counts only while the storage edit
// shows a name, so clearing the text by hand drops the storage even if the tool tip is stale.
void TFrmStockDlt::FindClick() {
    if (EditGoods->text().isEmpty()) {
        ShowInfo(QStringLiteral("请选择商品!"));
        return;
    }
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    const QString storage = EditStorage->text().isEmpty() ? QString() : EditStorage->toolTip();
    QString error;
    // The error is copied out of the lambda and shown after WithWaitWindow returns, so the message
    // does not appear under the wait window.
    WithWaitWindow([&] {
        try {
            m_ledger.Find(EditGoods->text(), EditGoods->toolTip(), storage, DateFrom->date(),
                          DateTo->date());
        } catch (const db::DbError& e) {
            error = e.message();
        }
    });
    if (!error.isEmpty())
        ShowInfo(error);
}

// The edits are filled first, so a later 查询确定 repeats the same goods item, storage and period.
void TFrmStockDlt::ShowGoods(const QString& code, const QString& name, const QString& storage,
                             const QString& storageName, const QDate& from, const QDate& to) {
    DateFrom->setDate(from);
    DateTo->setDate(to);
    EditGoods->setText(name);
    EditGoods->setToolTip(code);
    EditStorage->setText(storageName);
    EditStorage->setToolTip(storage);
    SetPeriodCaption(PeriodText(from, to));
    QString error;
    WithWaitWindow([&] {
        try {
            // The old rows are cleared, one ledger block is added for the goods item and storage,
            // balances are computed over it, and the first row is selected.
            Data().clearRows();
            m_ledger.RunLedgerBalances(m_ledger.AddLedgerBlock(code, name, storage, from, to));
            Data().first();
        } catch (const db::DbError& e) {
            error = e.message();
        }
    });
    if (!error.isEmpty())
        ShowInfo(error);
}

// After the base clear, the period is reset, the edits and their code tool tips are emptied, and
// the dataset is reopened empty.
void TFrmStockDlt::BtClearClick() {
    TMDIBaseQuery::BtClearClick();
    resetPeriod();
    EditGoods->clear();
    EditGoods->setToolTip({});
    EditStorage->clear();
    EditStorage->setToolTip({});
    Data().open();
}

void TFrmStockDlt::BtLookClick() {
    if (Data().isEmpty())
        return;
    const QString billNo = Data().text(QStringLiteral("BillNo"));
    // Only numbers that IsStockBillNo accepts open a bill. Other rows do nothing.
    if (reports::IsStockBillNo(billNo))
        bill::viewBill(billNo);
}

void TFrmStockDlt::SpeedButton2Click() {
    TFrmFindGoods picker(this);
    ui::DialogRunner::instance().exec(&picker);
    // Closing the picker without a selection leaves both the shown name and the code as they were.
    if (!picker.SelectedId.isEmpty()) {
        EditGoods->setToolTip(picker.SelectedId);
        EditGoods->setText(picker.SelectedName);
    }
}

void TFrmStockDlt::SpeedButton3Click() {
    TFrmFindStorage picker(this);
    ui::DialogRunner::instance().exec(&picker);
    if (!picker.SelectedId.isEmpty()) {
        EditStorage->setToolTip(picker.SelectedId);
        EditStorage->setText(picker.SelectedName);
    }
    // Focus returns to the storage edit whether or not something was picked.
    EditStorage->setFocus();
}

// Enter moves on through the dates and edits; Esc reaches the window, which closes.
bool TFrmStockDlt::eventFilter(QObject* watched, QEvent* e) {
    // Enter is consumed and moves focus on. Every other event goes to the base filter.
    if (IsEnterKey(e)) {
        focusNextChild();
        return true;
    }
    return TMDIBaseQuery::eventFilter(watched, e);
}
