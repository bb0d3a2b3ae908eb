#include "reports/FrmStockDlt.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/FrmFindGoods.h"
#include "masterdata/FrmStorageData.h"
#include "platform/ui/DialogRunner.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

TFrmStockDlt::TFrmStockDlt(QWidget* parent)
    : TMDIBaseQuery(QStringLiteral("FrmStockDlt"), parent), m_ledger(DMData().Conn(), Data()) {
    reports::StockLedger::setupFields(Data());
    SortOnTitleClick = false;
    SetToolButtonVisible(BtFind, false);
    LbCaption->setVisible(false);
    BtLook = new QToolButton(ToolBar1);
    BtLook->setObjectName(QStringLiteral("BtLook"));
    BtLook->setText(QStringLiteral("查看单据"));
    ToolBar1->insertWidget(ToolBar1->actions().at(2), BtLook);
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->setToolTip(QStringLiteral("双击查看单据"));

    const auto put = [this](QWidget* w) { ConditionBar->addWidget(w); };
    put(new QLabel(QStringLiteral("日期从："), Panel1));
    DateFrom = MakeDateEdit(QStringLiteral("DateFrom"), Panel1);
    put(DateFrom);
    put(new QLabel(QStringLiteral("到"), Panel1));
    DateTo = MakeDateEdit(QStringLiteral("DateTo"), Panel1);
    put(DateTo);
    put(new QLabel(QStringLiteral("商  品:"), Panel1));
    EditGoods = new QLineEdit(Panel1);
    EditGoods->setObjectName(QStringLiteral("EditGoods"));
    put(EditGoods);
    SpeedButton2 = MakeButton(QStringLiteral("SpeedButton2"), QStringLiteral("…"), Panel1);
    SpeedButton2->setFixedWidth(24);
    put(SpeedButton2);
    put(new QLabel(QStringLiteral("仓  库:"), Panel1));
    EditStorage = new QLineEdit(Panel1);
    EditStorage->setObjectName(QStringLiteral("EditStorage"));
    put(EditStorage);
    SpeedButton3 = MakeButton(QStringLiteral("SpeedButton3"), QStringLiteral("…"), Panel1);
    SpeedButton3->setFixedWidth(24);
    put(SpeedButton3);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("查询确定"), Panel1);
    put(BitBtn1);
    BtClear = MakeButton(QStringLiteral("BtClear"), QStringLiteral("清理数据"), Panel1);
    put(BtClear);
    ConditionBar->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(DateFrom), static_cast<QWidget*>(DateTo),
                       static_cast<QWidget*>(EditGoods), static_cast<QWidget*>(EditStorage)})
        w->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TMDIBaseQuery::Find);
    connect(BtClear, &QPushButton::clicked, this, &TFrmStockDlt::BtClearClick);
    connect(BtLook, &QToolButton::clicked, this, &TFrmStockDlt::BtLookClick);
    connect(DBGridEh1, &TKZFooterGrid::dblClick, this, &TFrmStockDlt::BtLookClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockDlt::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmStockDlt::SpeedButton3Click);
    resize(900, 480);
}

void TFrmStockDlt::resetPeriod() {
    const QDate today = Login().SysDate;
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(Login().SysDate);
}

void TFrmStockDlt::InitForm() {
    TMDIBaseQuery::InitForm();
    resetPeriod();
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    SetFieldFormat(QStringLiteral("InQty"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("OutQty"), Login().QuantDeci);
    SetFieldFormat(QStringLiteral("InPrice"), Login().PriceDeci);
    SetFieldFormat(QStringLiteral("OutPrice"), Login().PriceDeci);
    SetFieldFormat(QStringLiteral("InSum"), Login().SumDeci);
    SetFieldFormat(QStringLiteral("OutSum"), Login().SumDeci);
    EditGoods->setFocus();
}

void TFrmStockDlt::FindClick() {
    if (EditGoods->text().isEmpty()) {
        ShowInfo(QStringLiteral("请选择商品!"));
        return;
    }
    SetPeriodCaption(PeriodText(DateFrom->date(), DateTo->date()));
    const QString storage = EditStorage->text().isEmpty() ? QString() : EditStorage->toolTip();
    try {
        m_ledger.Find(EditGoods->text(), EditGoods->toolTip(), storage, DateFrom->date(),
                      DateTo->date());
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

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
    if (reports::IsStockBillNo(billNo))
        bill::viewBill(billNo);
}

void TFrmStockDlt::SpeedButton2Click() {
    TFrmFindGoods picker(this);
    ui::DialogRunner::instance().exec(&picker);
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
    EditStorage->setFocus();
}

// Enter moves on through the dates and edits; Esc reaches the window, which closes.
bool TFrmStockDlt::eventFilter(QObject* watched, QEvent* e) {
    if (IsEnterKey(e)) {
        focusNextChild();
        return true;
    }
    return TMDIBaseQuery::eventFilter(watched, e);
}
