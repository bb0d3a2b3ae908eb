/*
 * Builds the purchase bill window on the shared trade bill window. It starts from the supplier
 * texts with the payment wording put in. The public constructor creates a PurchaseBill and gives
 * it to the base through a unique_ptr, while m_purchase keeps a typed reference to the same
 * object. Three buttons open the bill's payments, the supplier's details and the price chooser.
 */
#include "stock/windows/FrmBillIn.h"

#include "stock/windows/FrmAboutPrice.h"
#include "stock/windows/FrmPartnerDetail.h"
#include "stock/windows/FrmPayProc.h"

#include <QPushButton>

namespace {

// Only the labels that mention the invoice, payment and account are changed; the rest stay as the
// supplier texts set them.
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

TFrmBillIn::TFrmBillIn(QWidget* parent) : TFrmBillIn(new stock::PurchaseBill, parent) {}

TFrmBillIn::TFrmBillIn(stock::PurchaseBill* bill, QWidget* parent)
    : TFrmTradeBill(std::unique_ptr<stock::TradeBill>(bill), bill->header, purchaseTexts(), parent),
      m_purchase(*bill) {
    setObjectName(QStringLiteral("FrmBillIn"));
    connect(BtProc, &QPushButton::clicked, this, &TFrmBillIn::PayProcClick);
    connect(BtData, &QPushButton::clicked, this, &TFrmBillIn::SupplierClick);
    connect(Btprice, &QPushButton::clicked, this, &TFrmBillIn::PriceClick);
}

void TFrmBillIn::PayProcClick() {
    TFrmPayProc::ShowFor(m_purchase.billNo(), this);
}

void TFrmBillIn::SupplierClick() {
    TFrmSupplierDetail::ShowFor(EditPartner->Hint(), this);
}

void TFrmBillIn::PriceClick() {
    // A bill only being browsed, or one without lines, gets no price.
    if (BillState() == bill::State::Browse || m_purchase.lines().isEmpty())
        return;
    // The chooser gets the current line's goods and the supplier code held in the partner field's
    // hint.
    const auto price = TFrmAboutPrice::Choose(m_purchase.lines().text(QStringLiteral("GoodsId")),
                                              TFrmAboutPrice::Suppliers, EditPartner->Hint(), this);
    if (price) {
        // The chosen price replaces the current line's Price through an edit and post on the lines
        // data set.
        m_purchase.lines().edit();
        m_purchase.lines().setValue(QStringLiteral("Price"), *price);
        m_purchase.lines().post();
    }
}
