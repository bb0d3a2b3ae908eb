/*
 * Shows a read-only list of prices for one goods item and lets the user pick one. The list holds
 * six reference prices read from the item's Goods row, plus the partner's last deal price taken
 * from the supplier or client price memory. InitForm refills the Prices data set each time. OK, a
 * double-click or Enter on the grid all run OkClick, which stores the current row's price in
 * Chosen and accepts. Choose runs the dialog modally and hands back Chosen, or none when the
 * dialog is not accepted.
 */
#include "stock/windows/FrmAboutPrice.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/windows/DialogRunner.h"
#include "stock/PriceMemory.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TFrmAboutPrice::TFrmAboutPrice(QString goodsId, Mode mode, QString partner, QWidget* parent)
    : TFrmBaseD(parent), m_goods(std::move(goodsId)), m_mode(mode), m_partner(std::move(partner)) {
    setObjectName(QStringLiteral("FrmAboutPrice"));
    setWindowTitle(QStringLiteral("选择单价"));
    resize(320, 300);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new TKZDBGrid(this);
    CloseOnEscape(DBGrid1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Rows are selected whole and editing is turned off, so Enter and a double-click choose a
    // price instead of starting an edit.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    Prices.setFields({{QStringLiteral("Title"), QStringLiteral("价格类型")},
                      {QStringLiteral("Price"), QStringLiteral("单价"), QMetaType::Double}});
    // The price column is shown at the login's price decimals.
    SetDecimalFields(Prices, {QStringLiteral("Price")}, Login().PriceDeci);
    Prices.open();
    DBGrid1->setDataSource(&Prices);
    SetGridColumns(DBGrid1, {{u"Title", u"价格类型", 140}, {u"Price", u"单价", 100}});
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BtOk = MakeButton(QStringLiteral("BtOk"), QStringLiteral("选中(&O)"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&C)"), this);
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);
    connect(BtOk, &QPushButton::clicked, this, &TFrmAboutPrice::OkClick);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &TKZDBGrid::dblClick, this, &TFrmAboutPrice::OkClick);
    DBGrid1->installEventFilter(this);
}

void TFrmAboutPrice::InitForm() {
    TFrmBaseD::InitForm();
    const db::Connection& conn = DMData().Conn();
    // Emptying the rows before refilling keeps a repeated InitForm from listing every price twice.
    Prices.clearRows();
    Prices.open();
    QSqlQuery q =
        conn.exec(QStringLiteral("select SinglePrice, SalePrice1, SalePrice2, BatchPrice, "
                                 "LastInPrice, LastSalePrice from Goods where Id = ?"),
                  {m_goods});
    // With no Goods row for the id, each of the six reference rows shows 0 rather than empty, so
    // OkClick still lets the user choose it.
    const bool found = q.next();
    const QStringList titles{QStringLiteral("零售参考价"),   QStringLiteral("销售参考价1"),
                             QStringLiteral("销售参考价2"),  QStringLiteral("批发参考价"),
                             QStringLiteral("最后一次进价"), QStringLiteral("最后一次销价")};
    for (int i = 0; i < titles.size(); ++i) {
        Prices.append();
        Prices.setValue(QStringLiteral("Title"), titles[i]);
        // Column i of the select pairs with titles[i], so the titles and the select list must keep
        // the same order.
        Prices.setValue(QStringLiteral("Price"), found ? q.value(i).toDouble() : 0.0);
        Prices.post();
    }
    // Only Suppliers reads the supplier memory; any other mode reads the client memory.
    const stock::PriceMemory memory = m_mode == Suppliers ? stock::PriceMemory::suppliers(conn)
                                                          : stock::PriceMemory::clients(conn);
    const auto last = memory.find(m_goods, m_partner);
    Prices.append();
    Prices.setValue(QStringLiteral("Title"), m_mode == Suppliers
                                                 ? QStringLiteral("供应商上次成交价")
                                                 : QStringLiteral("客户上次成交价"));
    // No earlier deal: no price to take.
    Prices.setValue(QStringLiteral("Price"), last ? QVariant(last->price) : QVariant());
    Prices.post();
    // The selection starts on the first row, the retail reference price.
    Prices.first();
}

void TFrmAboutPrice::OkClick() {
    // An empty list leaves the dialog open with nothing chosen.
    if (Prices.isEmpty())
        return;
    const QVariant v = Prices.value(QStringLiteral("Price"));
    // Of the rows built in InitForm, only the partner's last-price row can be null, when there was
    // no earlier deal.
    if (v.isNull()) {
        ShowInfo(QStringLiteral("没有这个参考价!"));
        return;
    }
    // Chosen is set before accept, so Choose can read it once exec returns.
    Chosen = v.toDouble();
    accept();
}

std::optional<double> TFrmAboutPrice::Choose(const QString& goodsId, Mode mode,
                                             const QString& partner, QWidget* parent) {
    TFrmAboutPrice dlg(goodsId, mode, partner, parent);
    // A cancelled or closed dialog gives none; the dialog lives on the stack only for this call.
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.Chosen;
}

bool TFrmAboutPrice::eventFilter(QObject* o, QEvent* e) {
    // Enter on the grid chooses like OK, and returning true keeps the key from going further; any
    // other event goes to the base filter.
    if (o == DBGrid1 && IsEnterKey(e)) {
        OkClick();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}
