/*
 * Shared save, post and undo logic for returns of goods against a purchase or sales bill; the
 * differences between the two come from Side and ReturnSide. checkSave runs its checks in a fixed
 * order: completeness, refundable amount, offset source, source existence, pay account, returned
 * quantities, owed amount, date, and finally the stock lines. writeMaster reverses any stored
 * refund, keeps the money bill the return owns and moves the account; unpostMaster undoes the same
 * on delete. Lines mark the source bill's BackQty, BackSum and BCostSum through markSource, and
 * each line's OldBillNo records whether that mark was made, so unmarkSource takes back exactly
 * that.
 */
#include "stock/ReturnBill.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace stock {

// The base is initialised before the members, so TradeBill receives the intact side before it is
// moved into m_side.
ReturnBill::ReturnBill(const BillKind& kind, Side side, ReturnSide returnSide)
    : TradeBill(kind, side), m_side(std::move(side)), m_return(std::move(returnSide)) {}

const BillKind& ReturnBill::sourceKind() const {
    // The kind named by sourceMaster; its master and detail tables are the ones the source queries
    // below read.
    return *billKindByMaster(m_return.sourceMaster);
}

void ReturnBill::clearHeader() {
    header = ReturnHeader();
    header.date = Login().SysDate;
}

void ReturnBill::showHeader(const db::Record& m) {
    TradeBill::showHeader(m);
    // Any stored RefundType other than 0 reads as an offset.
    header.refundType = m.value(QStringLiteral("RefundType")).toInt() == 0 ? DirectRefund : Offset;
    header.sourceBill = m.value(m_return.sourceColumn).toString();
}

Outcome ReturnBill::takeSource(const QString& billNo, const SourcePartner& partner,
                               const QList<SourceLine>& taken) {
    header.sourceBill = billNo.trimmed().toUpper();
    header.partnerCode = partner.code;
    header.partnerName = partner.name;
    // Goods go back to the storage they came from, unless another is chosen already.
    if (header.storageCode.isEmpty()) {
        // The join on Storage skips source lines whose storage no longer exists. The first
        // remaining line by ItemIndex wins, and no match leaves the code empty.
        header.storageCode =
            conn()
                .scalar(QStringLiteral("select d.StorageNo from %1 d join Storage s on s.Id = "
                                       "d.StorageNo where d.BillNo = ? order by d.ItemIndex "
                                       "limit 1")
                            .arg(conn().checkedTable(sourceKind().detailTable)),
                        {header.sourceBill})
                .toString();
        header.storageName = storageName(header.storageCode);
    }
    // Lines typed so far are replaced by the stored ones, and the taken lines are added after
    // them.
    reloadLines();
    data::DataSet& l = lines();
    for (const SourceLine& s : taken) {
        // An empty set gets its first record directly; later lines go through appendLine, whose
        // refusal ends the loop with the lines taken so far already added.
        if (l.isEmpty())
            l.append();
        else if (Outcome o = appendLine(); !o)
            return o;
        l.edit();
        setLine("GoodsId", s.goodsId);
        setLine("GoodsName", s.goodsName);
        setLine("Unit", s.unit);
        setLine("Quantity", s.quantity);
        setLine("Price", s.price);
        setLine("Rebate", s.rebate);
        setLine("TaxRate", s.taxRate);
        recomputeLine();
        l.post();
    }
    l.first();
    return Outcome::done();
}

double ReturnBill::refundable(const QString& sourceBillNo) const {
    // Example: 100 paid on the source and another direct-refund return that gave back 30 (a -30
    // line of its own) leave 70. This return's own number is excluded, so an edit does not count
    // its stored refund.
    const AutoMoneyBill money = autoMoney();
    // The refunds of other returns against the same bill are negative lines of their own.
    QStringList refunds;
    QSqlQuery q = conn().exec(QStringLiteral("select BillNo from %1 where %2 = ? and "
                                             "RefundType = 0 and BillNo <> ?")
                                  .arg(kind().masterTable, m_return.sourceColumn),
                              {sourceBillNo, billNo()});
    while (q.next())
        refunds << q.value(0).toString();
    return money.paidOn(QStringList{sourceBillNo} + refunds);
}

Outcome ReturnBill::checkSave() {
    const ReturnHeader& h = header;
    if (Outcome o = checkHeaderAndLines(h); !o)
        return o;
    const QString source = sourceBillNo();
    const double total = amountTotal();
    // A return's kind of refund never changes once saved.
    const int refundType = state() == bill::State::Edit
                               ? storedMaster(billNo()).value(QStringLiteral("RefundType")).toInt()
                               : h.refundType;
    // Example: 70 refundable and a total of 80 give -10 after rounding to 4 places, and the save
    // is refused. Without a source bill there is nothing to check against.
    if (refundType == DirectRefund && !source.isEmpty() && R(refundable(source) - total, 4) < 0) {
        return Outcome::refused(source + m_return.notPaid + text::fixed(total, Login().SumDeci) +
                                QStringLiteral("元,不能退款给") + source + QStringLiteral("单!"));
    }
    if (refundType != DirectRefund && source.isEmpty())
        return Outcome::refused(m_return.offsetMissing).about(&header.sourceBill);
    // Judged inside the save: the source may have been deleted since it was taken over, and an
    // offset against no bill would settle whichever bill gets its number next.
    if (!source.isEmpty() && !conn()
                                  .scalar(QStringLiteral("select 1 from %1 where BillNo = ?")
                                              .arg(conn().checkedTable(sourceKind().masterTable)),
                                          {source})
                                  .isValid())
        return Outcome::refused(
            QStringLiteral("原单 %1 不存在(可能已被删除),不能保存!").arg(source));
    // Only a direct refund moves money through an account, so only it needs an account able to pay
    // the total.
    if (refundType == DirectRefund)
        if (Outcome o = checkPayAccount(total, QStringLiteral("退款帐户")); !o)
            return o;
    if (!source.isEmpty())
        if (Outcome o = checkReturnedQuantities(source); !o)
            return o;
    if (refundType != DirectRefund)
        if (Outcome o = checkOffset(source, total); !o)
            return o;
    if (Outcome o = checkSourceDate(source, h.date); !o)
        return o;
    // The stock checks come last: every line is checked on the header's storage, with the side's
    // direction and its rules for zero lines, zero prices and missing stock rows.
    return checkLines(m_side.zeroLine, m_side.priceMustBeNonZero,
                      {{h.storageCode, "StorageNo", m_side.direction, m_side.noStockRowRefuses}});
}

Outcome ReturnBill::checkReturnedQuantities(const QString& source) const {
    // Remaining quantity per goods, keyed in upper case so ids that differ only by case add up:
    // the source's quantity less what returns have already marked as taken back.
    QHash<QString, double> left;
    auto add = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery q = conn().exec(sql, values);
        while (q.next())
            left[q.value(0).toString().toUpper()] += q.value(1).toDouble();
    };
    add(QStringLiteral("select GoodsId, sum(Quantity) - sum(coalesce(BackQty, 0)) from %1 where "
                       "BillNo = ? group by GoodsId")
            .arg(conn().checkedTable(sourceKind().detailTable)),
        {source});
    // An edited return's stored lines that named this source are already inside BackQty, so their
    // quantities are added back. Example: source 10, BackQty 4 and this return stored 3 leave 9;
    // lines of 5 and 5 reach 10 on the second line, and that row is refused.
    if (state() == bill::State::Edit)
        add(QStringLiteral("select GoodsId, sum(Quantity) from %1 where BillNo = ? and "
                           "upper(trim(OldBillNo)) = ? group by GoodsId")
                .arg(kind().detailTable),
            {billNo(), source});
    const data::DataSet& l = lines();
    QHash<QString, double> returned;
    for (int r = 0; r < l.recordCount(); ++r) {
        const QString goods = l.valueAt(r, QStringLiteral("GoodsId")).toString();
        const QString key = goods.toUpper();
        // Goods the source bill does not hold mark no line of it.
        if (!left.contains(key) || unmarkedAsSaved(r))
            continue;
        returned[key] += l.valueAt(r, QStringLiteral("Quantity")).toDouble();
        const double rest = left.value(key);
        // Quantities add up per goods across lines and are compared after rounding to 4 places.
        // The message gives the row number counted from 1 and the remainder clamped at 0, with at
        // most 4 decimals.
        if (R(returned[key], 4) > R(rest, 4))
            return Outcome::refused(
                QStringLiteral("第%1行 %2: 退货数量超过%3单上可退的数量%4,不能保存!")
                    .arg(r + 1)
                    .arg(goods, source,
                         text::fixed(std::max(rest, 0.0), std::min(Login().QuantDeci, 4))));
    }
    return Outcome::done();
}

Outcome ReturnBill::checkOffset(const QString& source, double total) const {
    // An offset takes off what the source still owes, never more: the source would be settled
    // beyond its amount and could not be saved again as it stands.
    const QVariantList figures =
        conn().row(QStringLiteral("select coalesce(sum(b.Sums), 0), (select coalesce(DecSum, 0) "
                                  "from %1 where BillNo = ?) from %2 b where b.BillNo = ?")
                       .arg(conn().checkedTable(sourceKind().masterTable),
                            conn().checkedTable(sourceKind().detailTable)),
                   {source, source});
    // With no row from the query there is nothing to compare, and the offset passes.
    if (figures.isEmpty())
        return Outcome::done();
    // An edited return's own money bill is passed to settledOn as the one to leave out, so its
    // stored offset does not count against itself.
    const QString own = state() == bill::State::Edit
                            ? storedMaster(billNo()).value(QStringLiteral("FundBillNo")).toString()
                            : QString();
    const int deci = Login().SumDeci;
    // owed = source line sums − DecSum − settled elsewhere. Example: 500 in lines, DecSum 20 and
    // 100 settled give 380 owed; a total of 400 is refused with 380 shown, while exactly 380
    // passes.
    const double owed =
        R(figures[0].toDouble() - figures[1].toDouble() - settledOn(source, own.trimmed()), deci);
    if (R(total, deci) <= owed)
        return Outcome::done();
    return Outcome::refused(QStringLiteral("%1单%2金额为%3元,本单冲减%4元超过了%2金额,不能保存!")
                                .arg(source, m_return.owed, text::fixed(std::max(owed, 0.0), deci),
                                     text::fixed(total, deci)));
}

Outcome ReturnBill::checkSourceDate(const QString& source, const QDate& date) const {
    // Goods come back at what they went at: a return comes after the bill it names.
    if (source.isEmpty())
        return Outcome::done();
    // The source's date is read from the table named by sourceMaster itself.
    const QVariant dates = conn().scalar(QStringLiteral("select Dates from %1 where BillNo = ?")
                                             .arg(conn().checkedTable(m_return.sourceMaster)),
                                         {source});
    const QDate sourceDate = text::storedDate(dates.toString());
    // A missing source, an unreadable date, or a return dated on or after the source passes; only
    // a strictly earlier date is refused.
    if (!dates.isValid() || !sourceDate.isValid() || !(date < sourceDate))
        return Outcome::done();
    return Outcome::refused(QStringLiteral("退货日期%1早于原单%2的日期%3,不能保存!")
                                .arg(text::dateText(date), source, text::dateText(sourceDate)));
}

// The total of the lines as stored, not as edited: the account movement being undone was made with
// these amounts.
double ReturnBill::storedTotal() const {
    return conn()
        .scalar(QStringLiteral("select coalesce(sum(Sums), 0) from %1 where BillNo = ?")
                    .arg(kind().detailTable),
                {CurrentBillNo()})
        .toDouble();
}

void ReturnBill::writeMaster(const QString&, bool) {
    MasterValues& master = masterValues();
    ReturnHeader& h = header;
    const AutoMoneyBill money = autoMoney();
    // into applies the new refund to the account and back undoes an old one. A purchase return's
    // refund enters the account; a sales return's leaves it.
    const Op into = m_return.refundEntersAccount ? Op::In : Op::Out;
    const Op back = m_return.refundEntersAccount ? Op::Out : Op::In;
    const bool editing = state() == bill::State::Edit;
    const double total = amountTotal();
    const QString source = sourceBillNo();
    QString fundNo;
    if (editing) {
        QSqlQuery q = conn().exec(
            QStringLiteral("select FundBillNo, AccountNo, RefundType from %1 where BillNo = ?")
                .arg(kind().masterTable),
            {CurrentBillNo()});
        // The stored refund type overwrites the header, so it cannot change on edit. A stored
        // direct refund through an account is reversed with the stored total before the new one is
        // applied below.
        if (q.next()) {
            fundNo = q.value(0).toString();
            h.refundType = q.value(2).toInt() == 0 ? DirectRefund : Offset;
            // The old refund leaves (or goes back into) the account it went through.
            const QString oldAccount = q.value(1).toString();
            if (h.refundType == DirectRefund && !oldAccount.isEmpty())
                poster().AccountBalance(back, oldAccount, storedTotal());
        }
    }
    const bool refund = h.refundType == DirectRefund;
    const QString account = refund ? h.account.trimmed() : QString();
    // Keeps the return's own money bill, reusing the stored number when editing. A direct refund
    // is a negative bill settling this return itself; an offset is a positive one settling the
    // source.
    fundNo = money.keepReturn(
        fundNo, CurrentBillNo(), refund ? QStringLiteral("退货") : m_return.offsetType,
        refund ? CurrentBillNo() : source, refund,
        {h.date, h.partnerCode, refund ? -total : total, account, h.operationerCode});

    master[m_side.partnerTable] = h.partnerCode;
    master[QStringLiteral("Dates")] = text::dateText(h.date);
    master[QStringLiteral("OriginalNo")] = h.originalNo;
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Operationer")] = h.operationerCode;
    master[QStringLiteral("FundBillNo")] = fundNo;
    master[m_return.sourceColumn] = source;
    master[QStringLiteral("TotalSum")] = total;
    master[QStringLiteral("RefundType")] = h.refundType;
    master[QStringLiteral("AccountNo")] = account;

    // An offset has no account, so it moves no balance and only loses its fund detail rows. A
    // direct refund's detail rows are deleted and written anew for the new total.
    if (!account.isEmpty())
        poster().AccountBalance(into, account, total);
    poster().DeleteFundDetail(fundNo);
    if (!account.isEmpty())
        poster().FundDetail(
            {.fundBillNo = fundNo,
             .date = h.date,
             .brief = m_side.briefBefore + h.partnerName + m_side.briefAfter + fundNo,
             .accountNo = account,
             .originalNo = h.originalNo,
             .name = h.partnerName,
             .getSum = m_return.refundEntersAccount ? total : 0,
             .paySum = m_return.refundEntersAccount ? 0 : total,
             .opType = m_side.journalText});
}

void ReturnBill::unpostMaster() {
    QSqlQuery q = conn().exec(
        QStringLiteral("select FundBillNo, AccountNo, RefundType from %1 where BillNo = ?")
            .arg(kind().masterTable),
        {CurrentBillNo()});
    // A bill that is not stored has nothing to undo.
    if (!q.next())
        return;
    const QString fundNo = q.value(0).toString();
    const QString account = q.value(1).toString();
    const AutoMoneyBill money = autoMoney();
    if (!fundNo.isEmpty())
        money.remove(fundNo);
    // Reverses the stored refund with the stored total, the opposite of what writeMaster applied.
    if (q.value(2).toInt() == DirectRefund && !account.isEmpty())
        poster().AccountBalance(m_return.refundEntersAccount ? Op::Out : Op::In, account,
                                storedTotal());
    poster().DeleteFundDetail(fundNo);
}

Outcome ReturnBill::deleteRefusal() {
    return checkRemoval("StorageNo", m_side.direction);
}

bool ReturnBill::markSource(const QString& sourceBillNo, const QString& goodsId, double quantity,
                            double sums, double costSum, int sign) const {
    // An empty source number marks nothing and returns false, which markSourceLine turns into an
    // empty OldBillNo.
    if (sourceBillNo.isEmpty())
        return false;
    const QString detail = conn().checkedTable(sourceKind().detailTable);
    const QVariant id =
        conn().scalar(QStringLiteral("select Id from %1 where BillNo = ? and GoodsId = ? "
                                     "order by Id limit 1")
                          .arg(detail),
                      {sourceBillNo, goodsId});
    if (!id.isValid())
        return false;
    // Only the source's first line of these goods by Id carries the mark, rounded to 4 places in
    // the update. Example: BackQty 5 with a stored line of 3 taken back (sign -1) leaves 2.
    conn().exec(QStringLiteral("update %1 set BackQty = R(coalesce(BackQty, 0) + ?, 4), "
                               "BackSum = R(coalesce(BackSum, 0) + ?, 4), "
                               "BCostSum = R(coalesce(BCostSum, 0) + ?, 4) where Id = ?")
                    .arg(detail),
                {sign * quantity, sign * sums, sign * costSum, id});
    return true;
}

bool ReturnBill::unmarkedAsSaved(int row) const {
    const data::DataSet& l = lines();
    const auto text = [&](const char* field) {
        return l.valueAt(row, QString::fromLatin1(field)).toString().trimmed();
    };
    // True only in Edit for a stored line (SavedQuantity not null) whose goods match the saved
    // ones ignoring case and whose quantity matches to 4 places. The line must also have named no
    // source, and the bill must still name the same source as stored.
    return state() == bill::State::Edit &&
           !l.valueAt(row, QStringLiteral("SavedQuantity")).isNull() &&
           text("SavedGoodsId").compare(text("GoodsId"), Qt::CaseInsensitive) == 0 &&
           sameAt(l.valueAt(row, QStringLiteral("SavedQuantity")).toDouble(),
                  l.valueAt(row, QStringLiteral("Quantity")).toDouble(), 4) &&
           text("OldBillNo").isEmpty() &&
           storedMaster(billNo()).value(m_return.sourceColumn).toString().trimmed().toUpper() ==
               sourceBillNo();
}

void ReturnBill::markSourceLine(const QString& sourceBillNo, double costSum) {
    // Saved again as it was, a line that took nothing back still takes nothing: the source
    // given its goods since starts with none of them taken back.
    const bool marked = !unmarkedAsSaved(lines().currentRow()) &&
                        markSource(sourceBillNo, lineText("GoodsId"), lineNumber("Quantity"),
                                   lineNumber("Sums"), costSum, +1);
    // OldBillNo records whether this line marked the source; unmarkSource reads it, so a line that
    // marked nothing is never taken back.
    setLine("OldBillNo", marked ? sourceBillNo : QString());
}

QString ReturnBill::returnBrief() const {
    return QStringLiteral("退货【") + lineText("GoodsName") + QStringLiteral("】给【") +
           header.partnerName + QStringLiteral("】仓库:") + header.storageName;
}

void ReturnBill::unmarkSource(const db::Record& line) const {
    // Uses the line's stored OldBillNo, normalised the way sourceBillNo is; a line that marked
    // nothing has it empty, and markSource then does nothing.
    markSource(line.value(QStringLiteral("OldBillNo")).toString().trimmed().toUpper(),
               line.value(QStringLiteral("GoodsId")).toString(),
               line.value(QStringLiteral("Quantity")).toDouble(),
               line.value(QStringLiteral("Sums")).toDouble(),
               line.value(QStringLiteral("CostSum")).toDouble(), -1);
}

}  // namespace stock
