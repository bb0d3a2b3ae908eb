/*
 * Builds the purchase bill window on TFrmTradeBill with supplier texts relabelled for payment. It
 * wires the payment-record, supplier-detail and price-choice buttons. HeaderPrintSql supplies the
 * printed header, grouped over the bill's lines and bound to its number.
 */
#include "stock/FrmBillIn.h"

#include "stock/FrmAboutPrice.h"
#include "stock/FrmPartnerDetail.h"
#include "stock/FrmPayProc.h"

#include <QPushButton>

namespace {

TFrmTradeBill::Texts purchaseTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::SupplierTexts();
    t.originalLabel = QStringLiteral("票    号:");
    t.payLabel = QStringLiteral("付款金额:");
    t.payHint = QStringLiteral("请输入付款金额,切换键F8");
    t.allPay = QStringLiteral("全付(&K)");
    t.allPayHint = QStringLiteral("付全部款,快捷键[Alt+K]");
    t.accountLabel = QStringLiteral("付款帐户:");
    t.procButton = QStringLiteral("查看付款(&L)");
    return t;
}

}  // namespace

// A new, empty purchase bill is handed to the other constructor, which passes it to the trade-bill
// base as a unique_ptr.
TFrmBillIn::TFrmBillIn(QWidget* parent) : TFrmBillIn(new stock::PurchaseBill, parent) {}

TFrmBillIn::TFrmBillIn(stock::PurchaseBill* bill, QWidget* parent)
    : TFrmTradeBill(std::unique_ptr<stock::TradeBill>(bill), bill->header, purchaseTexts(), parent),
      m_purchase(*bill) {
    setObjectName(QStringLiteral("FrmBillIn"));
    // The buttons are connected after the base has built the widgets, since BtProc, BtData and
    // Btprice come from it.
    connect(BtProc, &QPushButton::clicked, this, &TFrmBillIn::PayProcClick);
    connect(BtData, &QPushButton::clicked, this, &TFrmBillIn::SupplierClick);
    connect(Btprice, &QPushButton::clicked, this, &TFrmBillIn::PriceClick);
}

// The inner join on the lines means a bill without lines prints no header row. Every column that
// is not a sum is listed in the group by. The bill number is the only bound value.
PrintQuery TFrmBillIn::HeaderPrintSql() const {
    return {QStringLiteral(
                "select a.BillNo as 单号, a.Dates as 录单日期, d.Name as 供应商, c.Name as 业务员, "
                "a.OriginalNo as 票号, a.PaySum as 付款额, a.AccountNo as 付款帐号, "
                "sum(b.Quantity) as 总数量, sum(b.Sums) as 总金额, a.Operator as 操作员 "
                "from GoodsIn a inner join DetailGsIn b on a.BillNo = b.BillNo "
                "left join Operationer c on a.Operationer = c.Id "
                "left join Supplier d on a.Supplier = d.Id where a.BillNo = ? "
                "group by a.BillNo, a.Dates, d.Name, c.Name, a.OriginalNo, a.Operator, a.PaySum, "
                "a.AccountNo"),
            {m_purchase.billNo()}};
}

void TFrmBillIn::PayProcClick() {
    TFrmPayProc::ShowFor(m_purchase.billNo(), this);
}

void TFrmBillIn::SupplierClick() {
    TFrmSupplierDetail::ShowFor(EditPartner->Hint(), this);
}

void TFrmBillIn::PriceClick() {
    // Nothing happens when BillState() is 0 or the bill has no lines, since there is no current
    // line to set a price on.
    if (BillState() == 0 || m_purchase.lines().isEmpty())
        return;
    const auto price = TFrmAboutPrice::Choose(m_purchase.lines().text(QStringLiteral("GoodsId")),
                                              TFrmAboutPrice::Suppliers, EditPartner->Hint(), this);
    // A cancelled choice leaves the line untouched. Otherwise the chosen price is written into the
    // current line between edit and post, so the line table records the change.
    if (price) {
        m_purchase.lines().edit();
        m_purchase.lines().setValue(QStringLiteral("Price"), *price);
        m_purchase.lines().post();
    }
}
