/*
 * Builds the SQL conditions and statements for the receivable and payable reports, and for the
 * money, fee, bank and supplier journals. A DebtSide bundles the table names, markers and bill
 * prefixes for one side; receivables and payables each return one shared static instance. summary
 * computes each partner's opening debt, movements and closing debt for a period, combining the
 * DebtMonth month totals with the raw debt rows of any month the period cuts.
 * DebtSummaryStatement, DebtTotalsOfPeriod and PartnerStatement::Fill all build on summary.
 * AdjustBalance writes an account balance change, its journal row and its fund entry in one
 * transaction.
 */
#include "reports/AccountReports.h"

#include "base/BillValues.h"
#include "base/DataModules.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "reports/BankDayBook.h"
#include "stock/QMExportStock.h"

#include <QSqlQuery>

namespace reports {

// Built on the first call and returned by reference afterwards.
const DebtSide& receivables() {
    static const DebtSide side{QStringLiteral("Client"),       QStringLiteral("QueryGetNot"),
                               QStringLiteral("QueryGetAcct"), QStringLiteral("QueryGetAcctDlt"),
                               QStringLiteral("期初欠收"),     QStringLiteral("SK"),
                               QStringLiteral("XS"),           QStringLiteral("XT"),
                               QStringLiteral("请先选择客户!")};
    return side;
}

const DebtSide& payables() {
    static const DebtSide side{QStringLiteral("Supplier"),
                               QStringLiteral("QueryPayNot"),
                               QStringLiteral("QueryPayAcct"),
                               QStringLiteral("QueryPayAcctDlt"),
                               QStringLiteral("期初欠付"),
                               QStringLiteral("FK"),
                               QStringLiteral("JH"),
                               QStringLiteral("JT"),
                               QStringLiteral("请先选择供应商!")};
    return side;
}

namespace {

// Both ends are inclusive, and the dates are compared as date text.
db::Condition period(const QString& column, const QDate& from, const QDate& to) {
    return db::Condition(column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?"),
                         {text::dateText(from), text::dateText(to)});
}

// The summary over the partners the condition keeps. The months wholly inside the period and
// those before it come from the month totals (DebtMonth); only the debt rows of a month the
// period cuts are read, split at its first day.
db::Condition summary(const DebtSide& side, const QDate& from, const QDate& to,
                      const db::Condition& partners, bool hideZero) {
    // The first letter of the partner table, "C" or "S", selects the side's rows in DebtMonth.
    const QString kind = side.partner.left(1);
    const QString d1 = text::dateText(from);
    const auto month = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); };
    // For a period starting on the 15th of a month, the first whole month starts on the 1st of the
    // next month; a period starting on the 1st starts with its own month.
    const QDate firstWhole =
        from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    // For a period ending on the 10th of a month, the last whole month ends on the last day of the
    // month before; a period ending on a month's last day ends with its own month.
    const QDate lastWholeEnd =
        to.addDays(1).day() == 1 ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    // There is no whole month when, for example, the period runs from the 15th of one month to the
    // 10th of the next.
    const bool whole = firstWhole <= lastWholeEnd;
    // The debt rows read, as ranges [first, end): the parts of the months the period cuts.
    QList<QPair<QDate, QDate>> ranges;
    const QDate monthStart(from.year(), from.month(), 1);
    if (!whole) {
        // Without whole months, one range is read from the 1st of the start month through the
        // period's last day.
        ranges.append({monthStart, to.addDays(1)});
    } else {
        // With whole months, only the cut head and tail are read: from the start month's 1st up to
        // the first whole month, and from the day after the last whole month through the period's
        // last day.
        if (monthStart < firstWhole)
            ranges.append({monthStart, firstWhole});
        if (lastWholeEnd < to)
            ranges.append({lastWholeEnd.addDays(1), to.addDays(1)});
    }
    // The placeholders follow the text: these two belong to the m subquery. It sums every month
    // before the start month; rows earlier in the start month are added through the ranges'
    // "before" column.
    QVariantList values = {kind, month(from)};
    // lastnotpay is the opening debt, FirstOwe plus both "before" sums; Thisnotpay adds the
    // period's TotalSum and subtracts its PaySum. The left joins keep partners that have no rows,
    // with zeros.
    QString sql =
        QStringLiteral(
            "select pt.Id as %1, pt.Name, coalesce(pt.FirstOwe, 0) + coalesce(m.before, 0) "
            "+ coalesce(b.before, 0) as lastnotpay, coalesce(b.TotalSum, 0) as TotalSum, "
            "coalesce(b.PaySum, 0) as Bepay, coalesce(pt.FirstOwe, 0) + coalesce(m.before, 0) "
            "+ coalesce(b.before, 0) + coalesce(b.TotalSum, 0) - coalesce(b.PaySum, 0) "
            "as Thisnotpay "
            "from %1 pt left join (select Partner as P, sum(Owed - Paid) as before from DebtMonth "
            "where Kind = ? and Months < ? group by Partner) m on m.P = pt.Id ")
            .arg(side.partner);
    // Each source gives per partner what lies before the period and what moved in it.
    QStringList parts;
    if (whole) {
        // Whole months add only movements, since everything before them is already covered by m.
        parts << QStringLiteral(
            "select Partner as P, 0 as before, Owed as TotalSum, Paid as "
            "PaySum from DebtMonth where Kind = ? and Months >= ? and "
            "Months <= ?");
        values << kind << month(firstWhole) << month(lastWholeEnd);
    }
    for (const auto& [first, end] : std::as_const(ranges)) {
        // A row dated before the period's first day counts toward the opening debt, and a row
        // dated on or after it counts as movement; each range end is exclusive, so the last day
        // read is the day before end.
        parts << QStringLiteral(
                     "select %1 as P, iif(Dates < ?, TotalSum - PaySum, 0) as before, "
                     "iif(Dates < ?, 0, TotalSum) as TotalSum, iif(Dates < ?, 0, "
                     "PaySum) as PaySum from %2 where Dates >= ? and Dates <= ?")
                     .arg(side.partner, side.debts);
        values << d1 << d1 << d1 << text::dateText(first) << text::dateText(end.addDays(-1));
    }
    // parts always has at least one entry, either the DebtMonth months or at least one range.
    sql += QStringLiteral(
               "left join (select P, sum(before) as before, sum(TotalSum) as TotalSum, "
               "sum(PaySum) as PaySum from (") +
           parts.join(QStringLiteral(" union all ")) +
           QStringLiteral(") group by P) b on b.P = pt.Id");
    // The partner filter's values come after all the join values, matching the order of their
    // placeholders.
    if (!partners.isEmpty()) {
        sql += QStringLiteral(" where ") + partners.sql();
        values << partners.values();
    }
    // Drops partners whose four figures all round to zero at four decimals.
    if (hideZero)
        sql = QStringLiteral("select * from (") + sql +
              QStringLiteral(
                  ") where R(TotalSum, 4) <> 0 or R(Bepay, 4) <> 0 or "
                  "R(Thisnotpay, 4) <> 0 or R(lastnotpay, 4) <> 0");
    return db::Condition(sql, values);
}

// Orders by the first column, the partner id.
db::Condition ordered(const db::Condition& c) {
    return db::Condition(c.sql() + QStringLiteral(" order by 1"), c.values());
}

}  // namespace

db::Condition OpenBillsPartner(const DebtSide& side, const PickedValue& partner,
                               const QString& categoryText, const QString& categoryCode) {
    // A picked partner takes precedence over the category. The category text only decides whether
    // to filter; the match is on the code prefix, and with neither set the condition is empty.
    if (!partner.text.isEmpty())
        return codeOrName(side.partner, QStringLiteral("Name"), partner);
    if (!categoryText.isEmpty())
        return db::Condition::startsWith(QStringLiteral("SortCode"), categoryCode);
    return {};
}

db::Condition OpenBillsStatement(const DebtSide& side, const QDate& from, const QDate& to,
                                 OpenBillsFilter filter, const db::Condition& partner) {
    db::Condition c = period(QStringLiteral("Dates"), from, to);
    // A bill falls due on or after its date: the bills of the period were all written by its
    // last day. The due-day index finds the period's bills (a sales bill's due day is its date
    // and its days of credit).
    c.andWith(db::Condition(QStringLiteral("BillDate <= ?"), {text::dateText(to)}));
    c.andWith(db::Condition(QStringLiteral("TotalSum <> 0")));
    // What is still owed, at the four decimals of the books.
    if (filter == OpenBillsFilter::Owed)
        c.andWith(db::Condition(QStringLiteral("R(TotalSum - BackSum - PaySum, 4) > 0")));
    else if (filter == OpenBillsFilter::Settled)
        c.andWith(db::Condition(QStringLiteral("R(TotalSum - BackSum - PaySum, 4) = 0")));
    c.andWith(partner);
    // NotPaySum is what is left after returns and payments.
    return db::Condition(QStringLiteral("select BillNo, Dates, Name, TotalSum, BackSum, PaySum, "
                                        "TotalSum - BackSum - PaySum as NotPaySum from ") +
                             side.openBills + QStringLiteral(" where ") + c.sql(),
                         c.values());
}

bool OpenBillOpens(const DebtSide& side, const QString& billNo) {
    // Neither an empty number nor the side's opening-row marker opens a bill.
    return !billNo.isEmpty() && billNo != side.openingRow;
}

db::Condition DebtSummaryStatement(const DebtSide& side, const QDate& from, const QDate& to,
                                   const PickedValue& partner) {
    // Filters on the partner's id or name, and hides partners whose figures all round to zero.
    return ordered(summary(side, from, to,
                           partner.text.isEmpty() ? db::Condition()
                                                  : codeOrName(QStringLiteral("pt.Id"),
                                                               QStringLiteral("pt.Name"), partner),
                           true));
}

DebtTotals DebtTotalsOfPeriod(const db::Connection& conn, const DebtSide& side, const QDate& from,
                              const QDate& to) {
    // Sums over every partner, without hiding any, so the totals include partners whose figures
    // are zero.
    const db::Condition all = summary(side, from, to, {}, false);
    const QVariantList sums =
        conn.row(QStringLiteral("select coalesce(sum(lastnotpay), 0), coalesce(sum(Thisnotpay), "
                                "0) from (") +
                     all.sql() + u')',
                 all.values());
    // When the summary has no rows, coalesce gives 0 for both totals.
    return {R(sums.value(0).toDouble(), 4), R(sums.value(1).toDouble(), 4)};
}

PartnerStatement::PartnerStatement(const DebtSide& side, const db::Connection& conn,
                                   data::DataSet& rows)
    : m_side(side), m_conn(conn), m_rows(rows) {}

void PartnerStatement::setupFields(data::DataSet& rows) {
    SetupRunningFields(rows);
}

void PartnerStatement::Fill(const QString& partner, const QDate& from, const QDate& to) {
    // Everything is read before the rows change, so a failure leaves them as they were.
    const db::Condition head = ordered(
        summary(m_side, from, to, db::Condition(QStringLiteral("pt.Id = ?"), {partner}), false));
    QSqlQuery totals = m_conn.exec(head.sql(), head.values());
    double opening = 0, closing = 0;
    // A partner with no summary row starts and ends at 0.
    if (totals.next()) {
        opening = R(totals.value(QStringLiteral("lastnotpay")).toDouble(), 4);
        closing = R(totals.value(QStringLiteral("Thisnotpay")).toDouble(), 4);
    }
    QSqlQuery q = m_conn.exec(
        QStringLiteral("select Dates, OriginalNo, Brief, GetSum, PaySum, FundBillNo from %1 "
                       "where %2 = ? and Dates >= ? and Dates <= ? order by Dates, Brief")
            .arg(m_side.moves, m_side.partner),
        {partner, text::dateText(from), text::dateText(to)});
    // The movements come ordered by date, then brief, between the opening row at the period's
    // first day and the closing row at its last day.
    FillRunningRows(m_rows, text::dateText(from), opening, ReadMovements(q), text::dateText(to),
                    closing);
}

bool PartnerStatement::OpensBill(const QString& fundBillNo, const QString& brief) const {
    // Only the first two characters matter, in any case.
    const QString prefix = fundBillNo.left(2).toUpper();
    // A money bill opens its bill unless its brief contains 退货; bill and return prefixes always
    // open.
    if (prefix == m_side.moneyPrefix)
        return !brief.contains(QStringLiteral("退货"));
    return prefix == m_side.billPrefix || prefix == m_side.returnPrefix;
}

db::Condition MoneyJournalCondition(const DebtSide& side, const QDate& from, const QDate& to,
                                    const PickedValue& partner, const QString& billNo,
                                    const QString& fundBillNo) {
    db::Condition c = period(QStringLiteral("Dates"), from, to);
    if (!partner.text.isEmpty())
        c.andWith(codeOrName(side.partner, QStringLiteral("Name"), partner));
    if (!billNo.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("BillNo"), billNo));
    if (!fundBillNo.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("FundBillNo"), fundBillNo));
    return c;
}

db::Condition FareJournalCondition(const QDate& from, const QDate& to, const PickedValue& employee,
                                   const QString& item) {
    db::Condition c = period(QStringLiteral("Dates"), from, to);
    if (!employee.text.isEmpty())
        c.andWith(codeOrName(QStringLiteral("Clerk"), QStringLiteral("ClerkName"), employee));
    if (!item.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("FareId"), item));
    return c;
}

db::Condition BankJournalCondition(const QDate& from, const QDate& to, const PickedValue& employee,
                                   const QString& accountOut, const QString& accountIn) {
    // Reuses the fee conditions with no item, so FareId is not filtered; then it adds the outgoing
    // and incoming accounts.
    db::Condition c = FareJournalCondition(from, to, employee, {});
    if (!accountOut.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("AccountNo1"), accountOut));
    if (!accountIn.isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("AccountNo2"), accountIn));
    return c;
}

db::Condition SupplierBillCondition(const QDate& from, const QDate& to, const PickedValue& supplier,
                                    const QString& billNo) {
    db::Condition c = period(QStringLiteral("Dates"), from, to);
    if (!supplier.text.isEmpty())
        c.andWith(codeOrName(QStringLiteral("Supplier"), QStringLiteral("SupplierName"), supplier));
    // A bill number of only spaces does not filter.
    if (!billNo.trimmed().isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("BillNo"), billNo.trimmed()));
    return c;
}

// Returns the text before and after a condition, so a caller places its condition's SQL between
// them.
SqlAround JournalSql(const QString& view) {
    return {QStringLiteral("select * from ") + view + QStringLiteral(" where "),
            QStringLiteral(" order by Dates")};
}

SqlAround RunningAccountSql(const QString& view, bool byOperation) {
    return {QStringLiteral("select * from ") + view + QStringLiteral(" where "),
            byOperation ? QStringLiteral(" order by Dates asc, Optype desc")
                        : QStringLiteral(" order by Dates")};
}

bool OpensByPrefix(const QStringList& prefixes, const QString& number) {
    return prefixes.contains(number.left(2).toUpper());
}

// Returns an empty string on success and a message otherwise. The checks run before anything is
// written: the value's range, an unchanged balance, then the business date.
QString AdjustBalance(const db::Connection& conn, const QString& account, double oldBalance,
                      double newBalance, const QDate& businessDate) {
    if (!bill::isBookValue(newBalance))
        return bill::valueOutOfRangeText();
    if (R(oldBalance, 4) == R(newBalance, 4))
        return QStringLiteral("帐户余额和调整后的余额不能相等!");
    const QString refusal = BillDateRefusal(businessDate);
    if (!refusal.isEmpty())
        return refusal;
    db::Transaction t(conn);
    // The difference from the balance the books hold now, so that the journal and the balance
    // move together even when the list was read earlier.
    QSqlQuery q =
        conn.exec(QStringLiteral("select BalanceSum from AccountSet where Id = ?"), {account});
    // An account id with no row is reported as a failed save.
    if (!q.next())
        return QStringLiteral("存盘失败！");
    // The balance is read again inside the transaction. For example, if the list showed 100, the
    // books now hold 120 and the new balance is 150, the journal gets 30, not 50.
    const double now = R(q.value(0).toDouble(), 4);
    if (now == R(newBalance, 4))
        return QStringLiteral("帐户余额和调整后的余额不能相等!");
    const double diff = R(newBalance - now, 4);
    conn.exec(QStringLiteral("insert into DltAccount (AccountId, Sums, Dates) values (?, ?, ?)"),
              {account, diff, text::dateText(businessDate)});
    conn.exec(QStringLiteral("update AccountSet set BalanceSum = ? where Id = ?"),
              {bill::currency(newBalance), account});
    // The fund entry records the same difference as getSum, under the account's name in brackets.
    TQMExportStock poster;
    poster.setConnection(&conn);
    poster.FundDetail({.date = businessDate,
                       .brief = QStringLiteral("【") + account + QStringLiteral("】余额调整"),
                       .accountNo = account,
                       .getSum = diff,
                       .opType = QStringLiteral("余额调整")});
    t.commit();
    return {};
}

}  // namespace reports
