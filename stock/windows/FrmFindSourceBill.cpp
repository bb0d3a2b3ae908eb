/*
 * Implements the source-bill picker of a return. It is the bill finder plus a second grid holding
 * the lines of the bill under the cursor. Those lines are reloaded whenever the current bill
 * changes or the list is reset, and each can be ticked with Space, a click on its tick or 全选. On
 * OK, done collects the bill number and looks up its partner. If the bill has lines but none is
 * ticked, it first asks whether to take only the number. TFrmFindInBill and TFrmFindOutBill fix
 * the source kind to purchase and sales bills.
 */
#include "stock/windows/FrmFindSourceBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/ui/MessageService.h"
#include "stock/windows/MDIBaseBill.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TFrmFindSourceBill::TFrmFindSourceBill(const stock::BillKind& sourceKind, QWidget* parent)
    : TFrmFindBill(sourceKind, parent), m_sourceKind(sourceKind) {
    setObjectName(QStringLiteral("FrmFindSourceBill"));
    resize(640, 520);
    DBGrid2 = new TKZDBGrid(this);
    CloseOnEscape(DBGrid2, this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setOptions((DBGrid2->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    // The lines' working set: IsSelect is the tick, and Rebate and TaxRate are carried along
    // without a column, so TickedLines can pass them on.
    TmpSelGoods.setFields({{QStringLiteral("IsSelect"), QStringLiteral("选定"), QMetaType::Bool},
                           {QStringLiteral("GoodsId"), QStringLiteral("商品编码")},
                           {QStringLiteral("GoodsName"), QStringLiteral("商品名称")},
                           {QStringLiteral("Unit"), QStringLiteral("单位")},
                           {QStringLiteral("Quantity"), QStringLiteral("数量"), QMetaType::Double},
                           {QStringLiteral("Price"), QStringLiteral("单价"), QMetaType::Double},
                           {QStringLiteral("Rebate"), QString(), QMetaType::Double},
                           {QStringLiteral("TaxRate"), QString(), QMetaType::Double}});
    SetDecimalFields(TmpSelGoods, {QStringLiteral("Quantity")}, Login().QuantDeci);
    SetDecimalFields(TmpSelGoods, {QStringLiteral("Price")}, Login().PriceDeci);
    SetRateFields(TmpSelGoods, {QStringLiteral("Rebate"), QStringLiteral("TaxRate")},
                  Login().PriceDeci);
    TmpSelGoods.open();
    DBGrid2->setDataSource(&TmpSelGoods);
    SetGridColumns(DBGrid2, {{u"IsSelect", u"选定", 40},
                             {u"GoodsId", u"商品编码", 90},
                             {u"GoodsName", u"商品名称", 180},
                             {u"Unit", u"单位", 40},
                             {u"Quantity", u"数量", 70},
                             {u"Price", u"单价", 70}});
    // The sales picker shows no unit.
    if (stock::partnerColumn(sourceKind.masterTable) == QStringLiteral("Client"))
        DBGrid2->columns()->item(3)->setVisible(false);
    BtAll = MakeButton(QStringLiteral("BtAll"), QStringLiteral("全选"), this);
    auto* box = static_cast<QVBoxLayout*>(layout());
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(DBGrid2, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(BtAll);
    side->addStretch();
    linesRow->addLayout(side);
    // The base layout ends with the 确定/取消 row, so inserting at count() - 1 places the lines just
    // above it with the same stretch as the bills.
    box->insertLayout(box->count() - 1, linesRow, 1);
    connect(BtAll, &QPushButton::clicked, this, &TFrmFindSourceBill::SelectAll);
    // The lines follow the bill under the cursor.
    connect(&Bills, &data::DataSet::currentChanged, this, [this] { LoadLines(); });
    // A reset of the list, such as a new query, reloads the lines as well as a cursor move does.
    connect(&Bills, &data::DataSet::rowsReset, this, [this] { LoadLines(); });
    // Space and Enter on the lines go through eventFilter below.
    DBGrid2->installEventFilter(this);
    // Tab goes from the bills to their lines, where Space ticks, before the buttons.
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, BtAll);
    setTabOrder(BtAll, BtOk);
    ToggleOnTickClick(DBGrid2, QStringLiteral("IsSelect"), [this] { ToggleTick(); });
}

void TFrmFindSourceBill::LoadLines() {
    const QString no = Bills.isEmpty() ? QString() : Bills.text(QStringLiteral("BillNo"));
    // The same non-empty bill is not reloaded, so a currentChanged within one bill keeps its
    // ticks; an empty list always goes on to clear the lines.
    if (no == m_shownBill && !no.isEmpty())
        return;
    m_shownBill = no;
    if (no.isEmpty()) {
        TmpSelGoods.clearRows();
        // Reopened after clearing, so the grid stays bound to an active but empty set.
        TmpSelGoods.open();
        return;
    }
    try {
        const stock::BillFinderQuery q = stock::sourceLinesQuery(DMData().Conn(), m_sourceKind, no);
        TmpSelGoods.load(DMData().Conn(), q.sql, q.values);
        if (data::Field* tick = TmpSelGoods.findField(QStringLiteral("IsSelect")))
            tick->type = QMetaType::Bool;
        TmpSelGoods.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        TmpSelGoods.clearRows();
    }
}

void TFrmFindSourceBill::ToggleTick() {
    // Does nothing when the bill has no lines.
    if (TmpSelGoods.isEmpty())
        return;
    TmpSelGoods.edit();
    TmpSelGoods.setValue(QStringLiteral("IsSelect"),
                         !TmpSelGoods.value(QStringLiteral("IsSelect")).toBool());
    TmpSelGoods.post();
}

void TFrmFindSourceBill::SelectAll() {
    // Each row is visited in turn to be set, so the cursor is put back afterwards; -1, meaning no
    // current row, is not restored.
    const int keep = TmpSelGoods.currentRow();
    for (int r = 0; r < TmpSelGoods.recordCount(); ++r) {
        TmpSelGoods.moveTo(r);
        TmpSelGoods.edit();
        TmpSelGoods.setValue(QStringLiteral("IsSelect"), true);
        TmpSelGoods.post();
    }
    if (keep >= 0)
        TmpSelGoods.moveTo(keep);
}

QList<stock::SourceLine> TFrmFindSourceBill::TickedLines() const {
    QList<stock::SourceLine> out;
    for (int r = 0; r < TmpSelGoods.recordCount(); ++r) {
        // Reads rows by index without moving the cursor, which keeps this method const and leaves
        // the grid where it was.
        if (!TmpSelGoods.valueAt(r, QStringLiteral("IsSelect")).toBool())
            continue;
        auto text = [&](const char* f) {
            return TmpSelGoods.valueAt(r, QString::fromLatin1(f)).toString();
        };
        auto num = [&](const char* f) {
            return TmpSelGoods.valueAt(r, QString::fromLatin1(f)).toDouble();
        };
        // Field order follows stock::SourceLine: code, name, unit, quantity, price, rebate, tax
        // rate.
        out << stock::SourceLine{text("GoodsId"), text("GoodsName"), text("Unit"),  num("Quantity"),
                                 num("Price"),    num("Rebate"),     num("TaxRate")};
    }
    return out;
}

void TFrmFindSourceBill::done(int r) {
    // The results are cleared first, so cancel, or OK with no bill, leaves all three empty.
    SelectedBillNo.clear();
    SelectedPartner.clear();
    SelectedPartnerName.clear();
    if (r == Accepted && !FoundNo.isEmpty()) {
        if (TmpSelGoods.isEditing())
            TmpSelGoods.post();
        // A bill taken with none of its lines is asked about: its lines stay where they are.
        if (!TmpSelGoods.isEmpty() && TickedLines().isEmpty() &&
            !ui::askYesNo(QStringLiteral("提示"),
                          QStringLiteral("单据 %1 没有选定要退的商品,是否只取其单据号?\n"
                                         "(在商品明细中按空格键选定商品)")
                              .arg(FoundNo),
                          false)) {
            DBGrid2->setFocus();
            return;
        }
        SelectedBillNo = FoundNo;
        const stock::SourcePartner p =
            stock::sourcePartner(DMData().Conn(), m_sourceKind, SelectedBillNo);
        SelectedPartner = p.code;
        SelectedPartnerName = p.name;
    }
    // Reaching the base done is what closes the dialog; the early return above keeps it open.
    TFrmFindBill::done(r);
}

bool TFrmFindSourceBill::eventFilter(QObject* o, QEvent* e) {
    // Only key presses on the lines grid are handled here; Enter on the bills grid is left to the
    // base filter.
    if (o == DBGrid2 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Space) {
            ToggleTick();
            return true;
        }
        if (IsEnterKey(e)) {
            Choose();
            return true;
        }
    }
    return TFrmFindBill::eventFilter(o, e);
}

TFrmFindInBill::TFrmFindInBill(QWidget* parent)
    : TFrmFindSourceBill(*stock::billKindByMaster(QStringLiteral("GoodsIn")), parent) {
    setObjectName(QStringLiteral("FrmFindInBill"));
}

TFrmFindOutBill::TFrmFindOutBill(QWidget* parent)
    : TFrmFindSourceBill(*stock::billKindByMaster(QStringLiteral("GoodsOut")), parent) {
    setObjectName(QStringLiteral("FrmFindOutBill"));
}
