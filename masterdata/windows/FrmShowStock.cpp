/*
 * Builds a read-only view of one goods item's stock and two grid helpers used by windows with
 * fixed columns. Show builds the dialog on the stack and calls Open, which loads the stock rows
 * into ADOQuery1 with the goods id as the query's single parameter. The dialog runner then runs
 * the dialog modally, and done closes the query before the base class handles the result.
 */
#include "masterdata/windows/FrmShowStock.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "forms/MDIBaseData.h"
#include "masterdata/GoodsSearch.h"
#include "platform/windows/DialogRunner.h"

#include <QPushButton>
#include <QVBoxLayout>

// Turns each UTF-16 literal into a LayoutColumn, keeping the given order, and passes the whole
// list to ApplyGridLayout in one call.
void SetGridColumns(TKZDBGrid* grid, std::initializer_list<GridColumn> columns) {
    QList<LayoutColumn> rows;
    for (const GridColumn& c : columns) {
        LayoutColumn row;
        row.code = QString::fromUtf16(c.code);
        row.caption = QString::fromUtf16(c.caption);
        row.width = c.width;
        rows << row;
    }
    ApplyGridLayout(grid, rows);
}

// The lambda copies the field name and owns the toggle, so the caller's arguments may go out of
// scope. A null column is ignored, and the name comparison ignores case.
void ToggleOnTickClick(TKZDBGrid* grid, const QString& tickField, std::function<void()> toggle) {
    QObject::connect(grid, &TKZCustomDBGrid::cellClick, grid,
                     [tickField, toggle = std::move(toggle)](TKZColumn* c) {
                         if (c && c->fieldName().compare(tickField, Qt::CaseInsensitive) == 0)
                             toggle();
                     });
}

TFrmShowStock::TFrmShowStock(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmShowStock"));
    setWindowTitle(QStringLiteral("查看库存"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new TKZDBGrid(this);
    CloseOnEscape(DBGrid1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Quantity is shown with the login's number of quantity decimals.
    SetDecimalColumns(ADOQuery1, {QStringLiteral("Quantity")}, Login().QuantDeci);
    DBGrid1->setDataSource(&ADOQuery1);
    SetGridColumns(
        DBGrid1,
        {{u"GoodsId", u"商品编码", 78}, {u"StorageName", u"仓库", 62}, {u"Quantity", u"数量", 68}});
    layout->addWidget(DBGrid1, 1);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出(&E)"), this);
    AddButtonRow(layout, {BtExit});
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 220);
}

void TFrmShowStock::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
}

void TFrmShowStock::Open(const QString& goodsId) {
    try {
        // The goods id fills the stock query's one parameter. A db::DbError is caught and shown as
        // a message, so Show still runs the dialog after a failed query.
        ADOQuery1.load(DMData().Conn(), GoodsSearch::stockSql(), {goodsId});
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TFrmShowStock::Show(const QString& goodsId, QWidget* parent) {
    // The view lives on the stack only for the modal run, so its rows exist only while the dialog
    // is open.
    TFrmShowStock view(parent);
    view.Open(goodsId);
    ui::DialogRunner::instance().exec(&view);
}

void TFrmShowStock::done(int r) {
    // Closing the query here, before the base class finishes, releases the rows whether the dialog
    // was accepted or rejected.
    ADOQuery1.close();
    TFrmBaseD::done(r);
}
