/*
 * Builds the sales-return window on TFrmReturnBill with client texts and a refund-account label.
 * It gives three texts to the return base, which relabel the offset option, the source-number
 * field and the account. It picks source bills with a sales-bill finder and opens client details
 * from BtData.
 */
#include "stock/FrmBillOutT.h"

#include "stock/FrmFindSourceBill.h"
#include "stock/FrmPartnerDetail.h"

#include <QPushButton>

namespace {

TFrmTradeBill::Texts salesReturnTexts() {
    TFrmTradeBill::Texts t = TFrmTradeBill::ClientTexts();
    t.originalLabel = QStringLiteral("票    号:");
    t.accountLabel = QStringLiteral("退款帐户:");
    return t;
}

}  // namespace

// A new, empty sales return is passed to the constructor that takes the bill.
TFrmBillOutT::TFrmBillOutT(QWidget* parent) : TFrmBillOutT(new stock::SalesReturnBill, parent) {}

TFrmBillOutT::TFrmBillOutT(stock::SalesReturnBill* bill, QWidget* parent)
    : TFrmReturnBill(bill, salesReturnTexts(),
                     {QStringLiteral("退款冲减应收款"), QStringLiteral("销售单号:"),
                      QStringLiteral("退款帐户:")},
                     parent),
      m_bill(*bill) {
    setObjectName(QStringLiteral("FrmBillOutT"));
    BtData->setToolTip(QStringLiteral("查看客户资料"));
    connect(BtData, &QPushButton::clicked, this, &TFrmBillOutT::ClientClick);
}

// This mirrors the purchase return, with Client as the partner and BillOutNo as the source number.
// The inner join on the lines drops a return without lines.
PrintQuery TFrmBillOutT::HeaderPrintSql() const {
    return {QStringLiteral(
                "select a.BillNo as 单号, a.Dates as 录单日期, d.Name as 客户, c.Name as 业务员, "
                "a.OriginalNo as 票号, sum(b.Quantity) as 总数量, sum(b.Sums) as 总金额, "
                "a.Operator as 操作员, a.AccountNo as 退货帐号, a.BillOutNo as 销售单号 "
                "from GoodsOutT a inner join DetailGsOutT b on a.BillNo = b.BillNo "
                "left join Operationer c on a.Operationer = c.Id "
                "left join Client d on a.Client = d.Id where a.BillNo = ? "
                "group by a.BillNo, a.Dates, d.Name, c.Name, a.OriginalNo, a.Operator, "
                "a.AccountNo, a.BillOutNo"),
            {m_bill.billNo()}};
}

// Each call builds a new sales-bill finder parented to this window, owned by the caller.
std::unique_ptr<TFrmFindSourceBill> TFrmBillOutT::MakeSourcePicker() {
    return std::make_unique<TFrmFindOutBill>(this);
}

void TFrmBillOutT::ClientClick() {
    TFrmClientDetail::ShowFor(EditPartner->Hint(), this);
}
