/*
 * Implements the bank transfer bill through MoneyBill's hooks. checkSave validates the header.
 * writeMaster inserts the GoodsBank row and posts two balance changes and two journal rows.
 * showBill reads a saved row back into header, and deleteWrites reverses what writeMaster posted,
 * using the stored row. Editing is always refused, so a bill's effects are written only when it is
 * added and removed only when it is deleted.
 */
#include "money/BankBill.h"

#include "base/BillNumber.h"
#include "base/BillValues.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"

#include <tuple>

namespace money {

using bill::nonNull;

namespace {
// A function-local static, so the op-type text is built once, on first use.
const QString& bankText() {
    static const QString t = QStringLiteral("银行存取款");
    return t;
}
}  // namespace

BankBill::BankBill() : MoneyBill(QStringLiteral("FrmOtherBank"), QStringLiteral("GoodsBank")) {
    clearHeader();
}

void BankBill::clearHeader() {
    header = BankHeader();
    header.date = Login().SysDate;
}

void BankBill::clearBill() {
    clearHeader();
}

Outcome BankBill::beginEdit() {
    return Outcome::refused(QStringLiteral("银行存取款单不能修改,请删除后重新录入!"));
}

Outcome BankBill::checkSave() {
    const BankHeader& h = header;
    const QDate today = Login().SysDate;
    // Only dates in the system date's own month pass: a bill dated in an earlier month is refused
    // even if that month is still open.
    if (h.date.year() != today.year() || h.date.month() != today.month())
        return Outcome::refused(QStringLiteral("超出业务日期范围,不能保存!"));
    if (!DMData().IsMonthOpen(h.date))
        return Outcome::refused(ClosedMonthRefusal(h.date));
    if (Outcome o = checkValue(h.amount, QStringLiteral("金额")); !o)
        return o;
    // The amount is compared at four decimals, so 0.00001 counts as zero. The refusal points at
    // the first missing part in this order: the out account, then the in account, then the amount.
    if (R(h.amount, 4) == 0 || h.accountOut.isEmpty() || h.accountIn.isEmpty())
        return Outcome::refused(QStringLiteral("请输入转入、转出帐号及金额，否则不能保存!"))
            .about(h.accountOut.isEmpty()  ? &h.accountOut
                   : h.accountIn.isEmpty() ? &h.accountIn
                                           : static_cast<const void*>(&h.amount));
    if (h.amount < 0)
        return Outcome::refused(QStringLiteral("金额不能为负数,不能保存!")).about(&h.amount);
    // Money moved from an account into itself would only write two journal rows.
    if (h.accountOut.compare(h.accountIn, Qt::CaseInsensitive) == 0)
        return Outcome::refused(QStringLiteral("转出帐户和转入帐户不能相同!")).about(&h.accountIn);
    // The accounts are looked up only after the checks on form pass; the out account is reported
    // first.
    if (Outcome o = checkAccount(h.accountOut); !o)
        return o;
    return checkAccount(h.accountIn);
}

void BankBill::writeMaster(const QString& number, bool) {
    const BankHeader& h = header;
    // The rounded amount is the one stored and posted, so the row, both balances and both journal
    // rows carry the same figure.
    const double amount = R(h.amount, 4);
    rowWriter(
        m_masterRows, QStringLiteral("GoodsBank"),
        QStringList{QStringLiteral("FundBillNo"), QStringLiteral("Dates"), QStringLiteral("Sums"),
                    QStringLiteral("AccountNo1"), QStringLiteral("AccountNo2"),
                    QStringLiteral("Clerk"), QStringLiteral("OriginalNo"),
                    QStringLiteral("Operator"), QStringLiteral("Remarks")} +
            bill::stampColumns())
        .insert(QVariantList{number, text::dateText(h.date), amount, h.accountOut, h.accountIn,
                             nonNull(h.clerkCode), nonNull(h.originalNo), nonNull(Login().UseCode),
                             nonNull(h.remarks)} +
                bill::stampValues(saveStamp()));
    stampWritten();
    // The paying account is posted as Out and the receiving one as In, each with the same rounded
    // amount; deleteWrites posts them the other way round.
    poster().AccountBalance(Op::Out, h.accountOut, amount);
    poster().AccountBalance(Op::In, h.accountIn, amount);
    // A journal row for each account: paid out of the one, received into the other.
    for (const auto& [account, getSum, paySum] :
         {std::tuple{h.accountOut, 0.0, amount}, std::tuple{h.accountIn, amount, 0.0}})
        poster().FundDetail({.fundBillNo = number,
                             .date = h.date,
                             .brief = h.remarks,
                             .accountNo = account,
                             .originalNo = h.originalNo,
                             .name = h.clerkName,
                             .getSum = getSum,
                             .paySum = paySum,
                             .opType = bankText()});
}

Outcome BankBill::showBill(const QString& number) {
    const db::Record m = storedMaster(number);
    if (m.isEmpty())
        return Outcome::refused(noBillText());
    setState(bill::State::Browse);
    setShown(m);
    BankHeader h;
    // The stored date is text and is parsed back. The clerk's name is not in the row, so it is
    // looked up again from Operationer.
    h.date = text::parseDate(m.value(QStringLiteral("Dates")).toString());
    h.amount = m.value(QStringLiteral("Sums")).toDouble();
    h.accountOut = m.value(QStringLiteral("AccountNo1")).toString();
    h.accountIn = m.value(QStringLiteral("AccountNo2")).toString();
    h.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    h.clerkName = nameOf(conn(), QStringLiteral("Operationer"), h.clerkCode);
    h.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    h.remarks = m.value(QStringLiteral("Remarks")).toString();
    header = h;
    return Outcome::done();
}

void BankBill::deleteWrites(const db::Record& m) {
    // The saved row, not the screen, says what to take back.
    const double amount = m.value(QStringLiteral("Sums")).toDouble();
    // The directions are swapped from writeMaster: AccountNo1 was posted Out on save, so it is
    // posted In here, and AccountNo2 the reverse, both with the stored Sums.
    poster().AccountBalance(Op::In, m.value(QStringLiteral("AccountNo1")).toString(), amount);
    poster().AccountBalance(Op::Out, m.value(QStringLiteral("AccountNo2")).toString(), amount);
    // The rows are removed under billNo(), the shown bill's number, while the amounts come from
    // `m`.
    conn().exec(QStringLiteral("delete from GoodsBank where FundBillNo = ?"), {billNo()});
    poster().DeleteFundDetail(billNo());
}

}  // namespace money
