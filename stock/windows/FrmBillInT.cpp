/*
 * Builds the purchase return window on the shared return bill window. It uses the supplier texts
 * with the account field in the header, labelled as a receipt account. It passes the return's own
 * labels for the refund and the purchase bill number, opens supplier details and picks its source
 * among purchase bills.
 */
#include "stock/windows/FrmBillInT.h"

#include "stock/windows/FrmFindSourceBill.h"
#include "stock/windows/FrmPartnerDetail.h"

#include <QPushButton>

namespace {

TFrmTradeBill::Texts purchaseReturnTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::SupplierTexts();
    t.originalLabel = QStringLiteral("票    号:");
    t.accountLabel = QStringLiteral("收款帐户:");
    // A return's refund account is placed in the header.
    t.accountInHeader = true;
    return t;
}

}  // namespace

TFrmBillInT::TFrmBillInT(QWidget* parent) : TFrmBillInT(new stock::PurchaseReturnBill, parent) {}

TFrmBillInT::TFrmBillInT(stock::PurchaseReturnBill* bill, QWidget* parent)
    : TFrmReturnBill(bill, purchaseReturnTexts(),
                     {QStringLiteral("退款冲减应付款"), QStringLiteral("进货单号:")}, parent),
      m_bill(*bill) {
    setObjectName(QStringLiteral("FrmBillInT"));
    BtData->setToolTip(QStringLiteral("查看供应商资料"));
    connect(BtData, &QPushButton::clicked, this, &TFrmBillInT::SupplierClick);
}

// The returned goods are looked up among purchase bills.
std::unique_ptr<TFrmFindSourceBill> TFrmBillInT::MakeSourcePicker() {
    return std::make_unique<TFrmFindInBill>(this);
}

void TFrmBillInT::SupplierClick() {
    TFrmSupplierDetail::ShowFor(EditPartner->Hint(), this);
}
