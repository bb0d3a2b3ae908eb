/*
 * Builds the purchase-return window on TFrmReturnBill with supplier texts and a receiving-account
 * label. It gives three texts to the return base, which relabel the offset option, the
 * source-number field and the account. It picks source bills with a purchase-bill finder and opens
 * supplier details from BtData.
 */
#include "stock/FrmBillInT.h"

#include "stock/FrmFindSourceBill.h"
#include "stock/FrmPartnerDetail.h"

#include <QPushButton>

namespace {

TFrmTradeBill::Texts purchaseReturnTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::SupplierTexts();
    t.originalLabel = QStringLiteral("票    号:");
    t.accountLabel = QStringLiteral("收款帐户:");
    return t;
}

}  // namespace

// A new, empty return bill is passed to the constructor that takes the bill.
TFrmBillInT::TFrmBillInT(QWidget* parent) : TFrmBillInT(new stock::PurchaseReturnBill, parent) {}

TFrmBillInT::TFrmBillInT(stock::PurchaseReturnBill* bill, QWidget* parent)
    : TFrmReturnBill(bill, purchaseReturnTexts(),
                     {QStringLiteral("退款冲减应付款"), QStringLiteral("进货单号:"),
                      QStringLiteral("收款帐户:")},
                     parent),
      m_bill(*bill) {
    setObjectName(QStringLiteral("FrmBillInT"));
    BtData->setToolTip(QStringLiteral("查看供应商资料"));
    connect(BtData, &QPushButton::clicked, this, &TFrmBillInT::SupplierClick);
}

// The inner join on the return's lines means a return without lines prints nothing. The source
// purchase number is selected and grouped with the other header columns.
PrintQuery TFrmBillInT::HeaderPrintSql() const {
    return {QStringLiteral(
                "select a.BillNo as 单号, a.Dates as 录单日期, d.Name as 供应商, c.Name as 业务员, "
                "a.OriginalNo as 票号, sum(b.Quantity) as 总数量, sum(b.Sums) as 总金额, "
                "a.Operator as 操作员, a.AccountNo as 退货帐号, a.BillInno as 进货单号 "
                "from GoodsInT a inner join DetailGsInT b on a.BillNo = b.BillNo "
                "left join Operationer c on a.Operationer = c.Id "
                "left join Supplier d on a.Supplier = d.Id where a.BillNo = ? "
                "group by a.BillNo, a.Dates, d.Name, c.Name, a.OriginalNo, a.Operator, "
                "a.AccountNo, a.BillInno"),
            {m_bill.billNo()}};
}

// Each call builds a new purchase-bill finder parented to this window, and the caller owns the
// unique_ptr.
std::unique_ptr<TFrmFindSourceBill> TFrmBillInT::MakeSourcePicker() {
    return std::make_unique<TFrmFindInBill>(this);
}

void TFrmBillInT::SupplierClick() {
    TFrmSupplierDetail::ShowFor(EditPartner->Hint(), this);
}
