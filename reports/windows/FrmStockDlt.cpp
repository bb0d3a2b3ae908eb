/*
 * Stock ledger for one goods item. m_ledger writes its rows into the window's data set, whose
 * fields are set up at construction. 查询 needs a goods entry, settles typed goods and storage, then
 * runs Find inside a wait window. ShowGoods, called from the stock detail report, fills the edits
 * with known codes and builds one ledger block directly. Database errors are caught inside the
 * wait window and shown after it closes.
 */
#include "reports/windows/FrmStockDlt.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "components/data/KZFooterGrid.h"
#include "reports/windows/ReportPickers.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TFrmStockDlt::TFrmStockDlt(QWidget* parent)
    : TFrmStockPeriodBase(QStringLiteral("FrmStockDlt"), parent),
      m_ledger(DMData().Conn(), Data()) {
    // The ledger's fields are set up before the grid and edits, so the data set has its columns
    // before any query.
    reports::StockLedger::setupFields(Data());
    // Title clicks do not sort, so the row order the ledger produces stays.
    SortOnTitleClick = false;
    DBGridEh1->setFooterVisible(false);
    AddGoodsEdit(QStringLiteral("商  品:"));
    AddStorageEdit();
    AddQueryButtons();
    connect(BtClear, &QPushButton::clicked, this, &TFrmStockDlt::BtClearClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockDlt::SpeedButton2Click);
    resize(900, 480);
}

void TFrmStockDlt::InitReport() {
    ResetPeriod();
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    EditGoods->setFocus();
}

void TFrmStockDlt::FindClick() {
    // An empty goods edit stops 查询 before any lookup or query.
    if (EditGoods->text().isEmpty()) {
        ShowInfo(QStringLiteral("请选择商品!"));
        return;
    }
    // Goods is settled first. If either edit fails, nothing runs and the period caption is left
    // unchanged.
    if (!SettleTyped(EditGoods) || !SettleTyped(EditStorage))
        return;
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    // The storage code is read before the wait window and passed in as a value.
    const QString storage = StorageCode();
    QString error;
    WithWaitWindow([&] {
        try {
            // Both the goods text and its code tip are passed to Find.
            m_ledger.Find(EditGoods->text(), EditGoods->toolTip(), storage, DateFrom->date(),
                          DateTo->date());
        } catch (const db::DbError& e) {
            error = e.message();
        }
    });
    // The error is shown only after the wait window has closed.
    if (!error.isEmpty())
        ShowInfo(error);
}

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
            // Rows are cleared first, so only this goods item and storage appear.
            Data().clearRows();
            m_ledger.RunLedgerBalances(m_ledger.AddLedgerBlock(code, name, storage, from, to));
            // The cursor goes back to the first ledger row after the block is built.
            Data().first();
        } catch (const db::DbError& e) {
            error = e.message();
        }
    });
    if (!error.isEmpty())
        ShowInfo(error);
}

void TFrmStockDlt::BtClearClick() {
    TMDIBaseQuery::BtClearClick();
    // The base clear runs first; then the period is reset and the edits are emptied.
    ResetPeriod();
    ClearEdits();
    // The data set is reopened after clearing, so the grid is left open with no rows.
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
    reports::pickInto<TFrmFindGoods>(this, EditGoods);
}
