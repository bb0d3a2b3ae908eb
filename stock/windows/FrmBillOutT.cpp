/*
 * Builds the sales return window on the shared return-bill window. It starts from the client
 * texts, with the ticket-number label and a refund account shown in the header. Its 销售单号 lookup
 * uses the sales-bill finder, and its data button opens the client's details.
 */
#include "stock/windows/FrmBillOutT.h"

#include "stock/windows/FrmFindSourceBill.h"
#include "stock/windows/FrmPartnerDetail.h"

#include <QPushButton>

namespace {

TFrmTradeBill::Texts salesReturnTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::ClientTexts();
    // The client texts with three changes: the original-number label, the account label, and the
    // account moved into the header.
    t.originalLabel = QStringLiteral("票    号:");
    t.accountLabel = QStringLiteral("退款帐户:");
    t.accountInHeader = true;
    return t;
}

}  // namespace

// Delegates so that the bill object exists before the base is built; m_bill then refers to that
// same object.
TFrmBillOutT::TFrmBillOutT(QWidget* parent) : TFrmBillOutT(new stock::SalesReturnBill, parent) {}

TFrmBillOutT::TFrmBillOutT(stock::SalesReturnBill* bill, QWidget* parent)
    : TFrmReturnBill(bill, salesReturnTexts(),
                     {QStringLiteral("退款冲减应收款"), QStringLiteral("销售单号:")}, parent),
      m_bill(*bill) {
    setObjectName(QStringLiteral("FrmBillOutT"));
    BtData->setToolTip(QStringLiteral("查看客户资料"));
    // BtData shows the details of the client whose code sits in EditPartner's hint.
    connect(BtData, &QPushButton::clicked, this, &TFrmBillOutT::ClientClick);
}

std::unique_ptr<TFrmFindSourceBill> TFrmBillOutT::MakeSourcePicker() {
    // The source picker lists sales bills (GoodsOut), so a return is taken from the sales it
    // undoes.
    return std::make_unique<TFrmFindOutBill>(this);
}

void TFrmBillOutT::ClientClick() {
    TFrmClientDetail::ShowFor(EditPartner->Hint(), this);
}
