/*
 * Builds the sales bill window on the shared trade bill window, using the client texts with
 * receipt wording. It adds a payment limit in days and a delivery address to the header, both
 * bound to the SalesBill header. Leaving the client fills the address, and leaving a line's price
 * or quantity can show a price or stock warning. The hidden order button copies the open remainder
 * of a client's sales order into the bill's lines.
 */
#include "stock/windows/FrmBillOut.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/MyEdit.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/SalesWarnings.h"
#include "stock/StockChecks.h"
#include "stock/windows/FrmAboutPrice.h"
#include "stock/windows/FrmPartnerDetail.h"
#include "stock/windows/FrmPayProc.h"
#include "stock/windows/FrmSelectOutOrder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <cmath>

namespace {

TFrmTradeBill::Texts salesTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::ClientTexts();
    t.originalLabel = QStringLiteral("发票号:");
    t.payLabel = QStringLiteral("收款金额:");
    t.payHint = QStringLiteral("请输入收款金额,切换键F8");
    t.allPay = QStringLiteral("全收(&K)");
    t.allPayHint = QStringLiteral("收全部款,快捷键[Alt+K]");
    t.accountLabel = QStringLiteral("收款帐户:");
    t.procButton = QStringLiteral("查看收款(&L)");
    return t;
}

}  // namespace

TFrmBillOut::TFrmBillOut(QWidget* parent) : TFrmBillOut(new stock::SalesBill, parent) {}

TFrmBillOut::TFrmBillOut(stock::SalesBill* bill, QWidget* parent)
    : TFrmTradeBill(std::unique_ptr<stock::TradeBill>(bill), bill->header, salesTexts(), parent),
      m_sales(*bill) {
    setObjectName(QStringLiteral("FrmBillOut"));
    // The row below the discount: Enter reaches it after the discount.
    const int row = NextHeaderRow() - 1;
    // The limit field is bound to header.limitDay and follows the discount field in the Enter
    // order; the address field then follows it.
    EditLimitDay = Fields.Days(FieldAt("EditLimitDay", QStringLiteral("收款期限:"), row, 0)
                                   .Suffix(QStringLiteral("天"))
                                   .After(EditZhe),
                               m_sales.header.limitDay);
    EditLimitDay->setMaximumWidth(60);
    // The address spans three grid columns and takes at most 200 characters.
    EditDeliAddr = Fields.Text(FieldAt("EditDeliAddr", QStringLiteral("送货地址:"), row, 1)
                                   .Span(3)
                                   .Length(200)
                                   .After(EditLimitDay),
                               m_sales.header.deliAddr);

    BtOrder = MakeButton(QStringLiteral("BtOrder"), QStringLiteral("调用订单(&O)"), Panel5);
    // The order button is placed at position 2 in Panel5's button row.
    static_cast<QHBoxLayout*>(Panel5->layout())->insertWidget(2, BtOrder);
    // Laid out for the order module, which this window does not show.
    BtOrder->hide();
    connect(BtProc, &QPushButton::clicked, this, &TFrmBillOut::GetProcClick);
    connect(BtData, &QPushButton::clicked, this, &TFrmBillOut::ClientClick);
    connect(Btprice, &QPushButton::clicked, this, &TFrmBillOut::PriceClick);
    connect(BtOrder, &QPushButton::clicked, this, &TFrmBillOut::OrderClick);
}

void TFrmBillOut::PartnerLeft() {
    // Leaving the client always takes the client's stored address.
    const QString code = EditPartner->Hint();
    // An empty client code clears the address instead of querying for it.
    EditDeliAddr->setText(
        code.isEmpty() ? QString()
                       : DMData()
                             .Conn()
                             .scalar(QStringLiteral("select Addr from Client where Id = ?"), {code})
                             .toString());
    TFrmTradeBill::PartnerLeft();
}

void TFrmBillOut::LineFieldLeft(const QString& field) {
    const data::DataSet& lines = m_sales.lines();
    const QString goods = lines.text(QStringLiteral("GoodsId"));
    const QString storage = EditStorage->Hint();
    // Without goods on the line or a storage chosen, neither warning is shown.
    if (goods.isEmpty() || storage.isEmpty())
        return;
    const db::Connection& conn = DMData().Conn();
    // Field names are compared ignoring case; any field other than Price or Quantity shows
    // nothing.
    if (field.compare(u"Price", Qt::CaseInsensitive) == 0) {
        const QString w =
            stock::salesPriceWarning(conn, goods, storage, lines.number(QStringLiteral("Price")));
        if (!w.isEmpty())
            ui::information(QApplication::applicationName(), w);
    } else if (field.compare(u"Quantity", Qt::CaseInsensitive) == 0) {
        WarnOfStock(storage);
    }
}

void TFrmBillOut::GetProcClick() {
    TFrmGetProc::ShowFor(m_sales.billNo(), this);
}

void TFrmBillOut::ClientClick() {
    TFrmClientDetail::ShowFor(EditPartner->Hint(), this);
}

void TFrmBillOut::PriceClick() {
    // A bill only being browsed, or one without lines, gets no price.
    if (BillState() == bill::State::Browse || m_sales.lines().isEmpty())
        return;
    const auto price = TFrmAboutPrice::Choose(m_sales.lines().text(QStringLiteral("GoodsId")),
                                              TFrmAboutPrice::Clients, EditPartner->Hint(), this);
    if (price) {
        m_sales.lines().edit();
        m_sales.lines().setValue(QStringLiteral("Price"), *price);
        m_sales.lines().post();
    }
}

void TFrmBillOut::OrderClick() {
    if (BillState() == bill::State::Browse)
        return;
    // Orders are listed per client, so a client must be chosen first.
    if (EditPartner->Hint().isEmpty()) {
        ShowInfo(QStringLiteral("请首先选择客户!"));
        return;
    }
    const QString order = TFrmSelectOutOrder::Choose(EditPartner->Hint(), this);
    if (order.isEmpty())
        return;
    data::DataSet& lines = m_sales.lines();
    // Only order lines not yet fully delivered are read, each with its open quantity, in the order
    // they were entered.
    QSqlQuery q = DMData().Conn().exec(
        QStringLiteral(
            "select GoodsId, Quantity - BeQuantity, Price, TaxRate, Rebate, Remarks "
            "from DetailOutOrder where BillNo = ? and BeQuantity < Quantity order by Id"),
        {order});
    while (q.next()) {
        // If the current line already holds goods, a new line is added through the bill. If the
        // bill refuses it, the refusal is shown and the copying stops. For example, a bill with
        // one empty line takes the first order line into it, and each later order line gets a new
        // line.
        if (!lines.isEmpty() && !lines.text(QStringLiteral("GoodsId")).isEmpty() &&
            !ShowOutcome(m_sales.appendLine()))
            break;
        // A bill with no lines at all gets its first line here.
        if (lines.isEmpty())
            lines.append();
        lines.edit();
        const QString goods = q.value(0).toString();
        // Name and unit come from the goods table and stay empty for goods it does not know.
        const auto known = GoodsTable(DMData().Conn()).prices(goods);
        lines.setValue(QStringLiteral("GoodsId"), goods);
        lines.setValue(QStringLiteral("GoodsName"), known ? known->name : QString());
        lines.setValue(QStringLiteral("Unit"), known ? known->unit : QString());
        lines.setValue(QStringLiteral("Quantity"), q.value(1).toDouble());
        // The price is rounded to the login's price decimals; the quantity is taken as the order
        // gives it.
        lines.setValue(QStringLiteral("Price"), R(q.value(2).toDouble(), Login().PriceDeci));
        lines.setValue(QStringLiteral("TaxRate"), q.value(3).toDouble());
        lines.setValue(QStringLiteral("Rebate"), q.value(4).toDouble());
        lines.setValue(QStringLiteral("OrderNo"), order);
        lines.setValue(QStringLiteral("ReMarks"), q.value(5));
        lines.post();
    }
    // Totals are refreshed once, after every order line has been copied.
    RefreshTotals();
}
