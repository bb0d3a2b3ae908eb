/*
 * Extends the goods picker for filling bill lines. Each row carries the stock in the caller's
 * Warehouse and a Tick column, which is flipped by a click on that column or by Space in the grid.
 * After the dialog closes, the caller reads ChoiceKind. AddBillClick sets it to 1 when rows are
 * ticked, which the caller reads through TickedIds, or to 2 with SelectedId for the current row.
 * done sets 2 for an accepted single pick that has a SelectedId but no kind. InitForm resets it to
 * 0 before the base restores the mode and loads.
 */
#include "masterdata/windows/FrmFindGoodsA.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/GoodsSearch.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFrmFindGoodsA::TFrmFindGoodsA(QWidget* parent) : TFrmFindGoods(parent) {
    setObjectName(QStringLiteral("FrmFindGoodsA"));
    resize(800, 440);
    BtAddBill = MakeButton(QStringLiteral("BtAddBill"), QStringLiteral("加入单据(F2)"), Panel2);
    // The two new buttons are inserted at positions 0 and 1, so they lead Panel2's row ahead of
    // the base buttons.
    static_cast<QBoxLayout*>(Panel2->layout())->insertWidget(0, BtAddBill);
    BtAddGoods = MakeButton(QStringLiteral("BtAddGoods"), QStringLiteral("增加商品(&A)"), Panel2);
    static_cast<QBoxLayout*>(Panel2->layout())->insertWidget(1, BtAddGoods);
    // The stock button that the base picker hides is shown here.
    BtStock->show();
    SetGridColumns(DBGrid1, {{u"Tick", u"选定", 36},
                             {u"Id", u"编码", 96},
                             {u"Id1", u"简码", 74},
                             {u"Name", u"名称及规格", 170},
                             {u"Unit", u"单位", 38},
                             {u"Quantity", u"库存数", 64},
                             {u"SortName", u"类别", 76},
                             {u"Supplier", u"供应商", 81},
                             {u"Factory", u"产地", 90},
                             {u"Positions", u"货位", 68}});
    // Stock quantities use the login's quantity decimals.
    SetDecimalColumns(ADOQuery1, {QStringLiteral("Quantity")}, Login().QuantDeci);
    connect(BtAddBill, &QPushButton::clicked, this, &TFrmFindGoodsA::AddBillClick);
    connect(BtAddGoods, &QPushButton::clicked, this, &TFrmFindGoodsA::AddGoodsClick);
    // A click in the Tick column flips the current row's tick.
    ToggleOnTickClick(DBGrid1, QStringLiteral("Tick"), [this] { ToggleTick(); });
}

void TFrmFindGoodsA::InitForm() {
    // The reset comes before the base InitForm, whose requery call reaches this class's requery.
    ChoiceKind = 0;
    TFrmFindGoods::InitForm();
}

void TFrmFindGoodsA::requery(const QString& text) {
    // The filters are the same as in the base list, plus Warehouse for the stock column.
    const GoodsSearch::Query q =
        GoodsSearch::candidatesWithStock(SearchMode, text, SortFilter, Warehouse);
    try {
        ADOQuery1.load(DMData().Conn(), q.sql, q.values);
        // Ticks live in the list only.
        if (data::Field* tick = ADOQuery1.findField(QStringLiteral("Tick")))
            tick->type = QMetaType::Bool;
        ADOQuery1.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        ADOQuery1.clearRows();
    }
}

QStringList TFrmFindGoodsA::TickedIds() const {
    // Every loaded row is scanned, not only the current one, so the result follows the list's
    // present sort order.
    QStringList ids;
    for (int r = 0; r < ADOQuery1.recordCount(); ++r)
        if (ADOQuery1.valueAt(r, QStringLiteral("Tick")).toBool())
            ids << ADOQuery1.valueAt(r, QStringLiteral("Id")).toString();
    return ids;
}

void TFrmFindGoodsA::ToggleTick() {
    // An empty list has no current row to flip.
    if (ADOQuery1.isEmpty())
        return;
    ADOQuery1.edit();
    ADOQuery1.setValue(QStringLiteral("Tick"), !ADOQuery1.value(QStringLiteral("Tick")).toBool());
    ADOQuery1.post();
}

void TFrmFindGoodsA::AddBillClick() {
    // Both fields are cleared first, so a close with ticked rows returns no single code.
    SelectedId.clear();
    SelectedName.clear();
    // Nothing ticked: the current row, as a double click takes it.
    if (TickedIds().isEmpty()) {
        // With nothing ticked and no current row, the picker stays open.
        if (ADOQuery1.isActive() && !ADOQuery1.isEmpty()) {
            SelectedId = ADOQuery1.text(QStringLiteral("Id"));
            SelectedName = ADOQuery1.text(QStringLiteral("Name"));
            ChoiceKind = 2;
            accept();
        }
        return;
    }
    // SelectedId stays empty in this case; the codes come from TickedIds.
    ChoiceKind = 1;
    accept();
}

void TFrmFindGoodsA::AddGoodsClick() {
    TFrmGoodsDataEdit dialog(this);
    dialog.EditMode = 1;
    ui::DialogRunner::instance().exec(&dialog);
    // The list is read again with the current text so that a goods item just added can be chosen.
    // This also runs when the dialog was cancelled.
    requery(Edit1->text());
}

void TFrmFindGoodsA::keyPressEvent(QKeyEvent* e) {
    // Esc rejects here instead of passing to the base key handling.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmFindGoods::keyPressEvent(e);
}

void TFrmFindGoodsA::done(int r) {
    // A single pick closes with its code; 加入单据 has set its kind already.
    if (r == Accepted && ChoiceKind == 0 && !SelectedId.isEmpty())
        ChoiceKind = 2;
    TFrmFindGoods::done(r);
}

bool TFrmFindGoodsA::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (o == Edit1 || o == DBGrid1)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // F2 from the text or the grid does the same as the 加入单据 button.
        if (key == Qt::Key_F2) {
            AddBillClick();
            return true;
        }
        // Esc here cancels: a line gets no goods the clerk did not choose.
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Space toggles a tick only in the grid; in the text field it stays a typed space.
        if (key == Qt::Key_Space && o == DBGrid1) {
            ToggleTick();
            return true;
        }
    }
    return TFrmFindGoods::eventFilter(o, e);
}
