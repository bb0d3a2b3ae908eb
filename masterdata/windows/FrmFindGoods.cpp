/*
 * Builds the goods picker on top of the code picker and keeps its list in step with three inputs:
 * the search text, the search mode and an optional category. Every text change, category toggle
 * and form opening goes through requery, which takes its SQL from GoodsSearch and reloads
 * ADOQuery1. A mode change only re-sorts the rows already read, and it stores the mode through the
 * system connection so that the next picker opens in it. InitForm restores the stored mode, clears
 * the category and loads the rows for the preset SelectedId; a right press on the grid shows the
 * current row's stock.
 */
#include "masterdata/windows/FrmFindGoods.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "forms/MDIBaseData.h"
#include "masterdata/GoodsSearch.h"
#include "masterdata/windows/FrmShowStock.h"
#include "masterdata/windows/FrmSortData.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

TFrmFindGoods::TFrmFindGoods(QWidget* parent) : TFrmFindCode(parent) {
    setObjectName(QStringLiteral("FrmFindGoods"));
    setWindowTitle(QStringLiteral("选择商品"));
    resize(720, 420);
    TbCaption->setToolTip(QStringLiteral("查找方式切换,快捷键F6"));
    const QList<GoodsSearch::Mode>& modes = GoodsSearch::modes();
    int widest = 0;
    // Every mode is measured for the caption width. Only modes with a menu text get an action,
    // bound to their index, so a mode with an empty menuItem cannot be chosen from the menu.
    for (int i = 0; i < modes.size(); ++i) {
        widest = std::max(widest, TbCaption->fontMetrics().horizontalAdvance(modes[i].caption));
        if (!modes[i].menuItem.isEmpty())
            PopupMenu1->addAction(modes[i].menuItem, this, [this, i] { SetMode(i); });
    }
    // Room for every mode's caption and the menu arrow.
    TbCaption->setMinimumWidth(widest + 24);

    // BtSort sits in the toolbar. BtStock is created but hidden; it is reached through the right
    // button or the grid menu's action, which clicks it.
    BtSort = MakeButton(QStringLiteral("BtSort"), QStringLiteral("选择类别(&S)"), ToolBar1);
    static_cast<QHBoxLayout*>(ToolBar1->layout())->addWidget(BtSort);
    BtStock = MakeButton(QStringLiteral("BtStock"), QStringLiteral("查库存(&K)"), Panel2);
    BtStock->hide();
    BtAdd->hide();

    SetGridColumns(DBGrid1, {{u"Id", u"编码", 96},
                             {u"Id1", u"简码", 74},
                             {u"Name", u"名称及规格", 170},
                             {u"SortName", u"类别", 76},
                             {u"Unit", u"单位", 38},
                             {u"Supplier", u"供应商编码", 81},
                             {u"Factory", u"产地", 90},
                             {u"Positions", u"货位", 68}});
    DBGrid1->setToolTip(QStringLiteral("点鼠标右键查看库存"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("查看仓库"), BtStock, &QPushButton::click);
    // Mouse events arrive at the grid's viewport rather than at the grid itself, so the filter is
    // installed there to catch the right press.
    DBGrid1->viewport()->installEventFilter(this);

    connect(BtSort, &QPushButton::clicked, this, &TFrmFindGoods::SortClick);
    connect(BtStock, &QPushButton::clicked, this, &TFrmFindGoods::StockClick);
    // Every edit of the search text reads the rows again from the database.
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmFindGoods::requery);
}

void TFrmFindGoods::InitForm() {
    TFrmFindCode::InitForm();
    setWindowTitle(QStringLiteral("选择商品"));
    try {
        SearchMode = GoodsSearch::storedMode(DMSystem().SysConn());
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        // If the stored mode cannot be read, the picker falls back to mode 0.
        SearchMode = 0;
    }
    TbCaption->setText(GoodsSearch::mode(SearchMode).caption);
    SearchColumn = GoodsSearch::mode(SearchMode).column;
    SortFilter.clear();
    SortChosen = false;
    BtSort->setText(QStringLiteral("选择类别(&S)"));
    // This blocks textChanged while the preset text is set, so the explicit requery below is the
    // only read.
    const QSignalBlocker quiet(Edit1);
    Edit1->setText(SelectedId);
    requery(SelectedId);
}

void TFrmFindGoods::requery(const QString& text) {
    const GoodsSearch::Query q = GoodsSearch::candidates(SearchMode, text, SortFilter);
    try {
        ADOQuery1.load(DMData().Conn(), q.sql, q.values);
        ADOQuery1.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        // On failure the grid is emptied rather than left showing rows from an earlier search.
        ADOQuery1.clearRows();
    }
}

void TFrmFindGoods::SetMode(int mode) {
    SearchMode = mode;
    const GoodsSearch::Mode& m = GoodsSearch::mode(mode);
    TbCaption->setText(m.caption);
    SearchColumn = m.column;
    // No query runs here, so the rows stay those of the previous mode's search. The new mode's
    // condition applies from the next requery.
    ADOQuery1.sort(SearchColumn);
    try {
        // A failure to store the mode is reported, but the mode stays in effect for this picker.
        GoodsSearch::storeMode(DMSystem().SysConn(), mode);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TFrmFindGoods::SortClick() {
    if (!SortChosen) {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"));
        // Cancelling the category dialog gives an empty key; the filter, the button text and the
        // rows are then left as they were.
        if (c.key.isEmpty())
            return;
        SortFilter = c.key;
        SortChosen = true;
        BtSort->setText(QStringLiteral("取消类别(&S)"));
    } else {
        SortFilter.clear();
        SortChosen = false;
        BtSort->setText(QStringLiteral("选择类别(&S)"));
    }
    // The text applies again from its next change.
    requery(QString());
    // requery does not sort, so the current mode's column order is applied after it.
    ADOQuery1.sort(SearchColumn);
}

void TFrmFindGoods::StockClick() {
    // Nothing happens when the list is closed or empty.
    if (ADOQuery1.isActive() && !ADOQuery1.isEmpty())
        TFrmShowStock::Show(ADOQuery1.text(QStringLiteral("Id")), this);
}

bool TFrmFindGoods::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrid1->viewport()) {
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            StockClick();
            // Returning true keeps the press from reaching the grid.
            return true;
        }
        if (e->type() == QEvent::ContextMenu) {
            // The right button shows the stock itself; the menu key opens the menu.
            auto* ce = static_cast<QContextMenuEvent*>(e);
            if (ce->reason() == QContextMenuEvent::Keyboard)
                PopupMenu2->popup(ce->globalPos());
            // Context menu events caused by the mouse are swallowed as well, so the right button
            // only shows the stock.
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && (o == Edit1 || o == DBGrid1) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6) {
        // Runs the current mode's menu item again; a mode without one has nothing to run.
        if (!GoodsSearch::mode(SearchMode).menuItem.isEmpty())
            SetMode(SearchMode);
        // F6 is consumed even when the mode has nothing to run.
        return true;
    }
    return TFrmFindCode::eventFilter(o, e);
}
