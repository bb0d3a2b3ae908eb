/*
 * The receipt and payment windows are the same TMDIBaseFund. Each is given its side (receipt or
 * payment) and fourteen texts that name its captions and commands.
 */
#include "money/windows/FrmFundGet.h"

namespace {

// These strings fill TMDIBaseFund::Texts by position, so their order must follow that struct's
// member order.
TMDIBaseFund::Texts receiptTexts() {
    return {QStringLiteral("销售收款"),     QStringLiteral("收款日期:"),
            QStringLiteral("客    户:"),    QStringLiteral("收款类型:"),
            QStringLiteral("收款金额:"),    QStringLiteral("收款帐户:"),
            QStringLiteral("预收款"),       QStringLiteral("选择应收销售单(&X)"),
            QStringLiteral("自动收款(&Z)"), QStringLiteral("查看销售单(&L)"),
            QStringLiteral("总金额:"),      QStringLiteral("已收金额:"),
            QStringLiteral("未收金额:"),    QStringLiteral("本次收款:")};
}

TMDIBaseFund::Texts paymentTexts() {
    return {QStringLiteral("进货付款"),     QStringLiteral("日    期:"),
            QStringLiteral("供应商:"),      QStringLiteral("付款类型:"),
            QStringLiteral("付款金额:"),    QStringLiteral("付款帐户:"),
            QStringLiteral("预付款"),       QStringLiteral("选择应付进货单(&X)"),
            QStringLiteral("自动付款(&Z)"), QStringLiteral("查看进货单(&L)"),
            QStringLiteral("应付金额:"),    QStringLiteral("已付金额:"),
            QStringLiteral("未付金额:"),    QStringLiteral("本次付款:")};
}

}  // namespace

// Only the side and the texts set the two windows apart.
TFrmFundGet::TFrmFundGet(QWidget* parent)
    : TMDIBaseFund(money::receiptSide(), receiptTexts(), parent) {}

TFrmFundPay::TFrmFundPay(QWidget* parent)
    : TMDIBaseFund(money::paymentSide(), paymentTexts(), parent) {}
