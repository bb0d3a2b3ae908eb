#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "reports/ReportCondition.h"
#include "reports/TradeReports.h"

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace reports {

// What tells receivables (clients, sales bills, receipts) from payables.
struct DebtSide {
    QString partner;       // Client / Supplier: the partner table and its code column
    QString openBills;     // QueryGetNot: one row per bill with what is still owed
    QString debts;         // QueryGetAcct: one row per bill that makes or settles a debt
    QString moves;         // QueryGetAcctDlt: one row per movement of a partner's account
    QString openingRow;    // 期初欠收: the opening-debt row of the open bills
    QString moneyPrefix;   // SK: receipts
    QString billPrefix;    // XS: sales bills
    QString returnPrefix;  // XT: sales returns
    QString noPartnerText;
};
const DebtSide& receivables();
const DebtSide& payables();

// ---- open bills per partner ----

enum class OpenBillsFilter { All, Owed, Settled };

// The partner part of the open-bills list: a partner (picked code, or typed code or name), else
// a category (the picked category's code and those below it; none picked: every partner with a
// category).
db::Condition OpenBillsPartner(const DebtSide& side, const PickedValue& partner,
                               const QString& categoryText, const QString& categoryCode);
// The bills of the period (Dates both ends included) with a total, as the filter asks: still
// owed (total - returned - paid above 0) or settled (exactly 0, at four decimals).
db::Condition OpenBillsStatement(const DebtSide& side, const QDate& from, const QDate& to,
                                 OpenBillsFilter filter, const db::Condition& partner);
// A row of the open-bills list opens its bill unless it is the opening debt.
bool OpenBillOpens(const DebtSide& side, const QString& billNo);

// ---- summaries and statements ----

// One row per partner: Client (Supplier), Name, lastnotpay (opening debt and everything before
// the period), TotalSum and Bepay (owed and paid in the period) and Thisnotpay; partners whose
// four figures are all 0 are left out. With a partner, only it (picked code, typed code or name).
db::Condition DebtSummaryStatement(const DebtSide& side, const QDate& from, const QDate& to,
                                   const PickedValue& partner = {});

// What all partners owe together at the start of the period (before its first day) and at its
// end, counted as the summary counts it (months from the month totals, rows only of a month the
// period cuts), so that it costs the same whatever the years kept before the period.
struct DebtTotals {
    double start = 0;
    double end = 0;
};
DebtTotals DebtTotalsOfPeriod(const db::Connection& conn, const DebtSide& side, const QDate& from,
                              const QDate& to);

// A partner's statement in the window's own rows: an opening row (the period's first day, the
// debt before it), every movement of the period by date and text with the running balance, and
// a closing row (the last day, the summary's closing debt).
class PartnerStatement {
public:
    PartnerStatement(const DebtSide& side, const db::Connection& conn, data::DataSet& rows);
    static void setupFields(data::DataSet& rows);
    // Replaces the rows. A failing query throws db::DbError and leaves them as they were.
    void Fill(const QString& partner, const QDate& from, const QDate& to);
    // Which bill a row opens: receipts (payments) unless a return made them, sales (purchases)
    // and their returns.
    bool OpensBill(const QString& fundBillNo, const QString& brief) const;

private:
    const DebtSide& m_side;
    const db::Connection& m_conn;
    data::DataSet& m_rows;
};

// ---- journals ----

// Receipts or payments: the period, the partner (picked code, typed code or name), the settled
// bill and the money bill, each when given.
db::Condition MoneyJournalCondition(const DebtSide& side, const QDate& from, const QDate& to,
                                    const PickedValue& partner, const QString& billNo,
                                    const QString& fundBillNo);
// Fees, other income and expenses: the period, the employee, the item.
db::Condition FareJournalCondition(const QDate& from, const QDate& to, const PickedValue& employee,
                                   const QString& item);
// Bank deposits and withdrawals: the period, the employee, the account money leaves and the one
// it enters.
db::Condition BankJournalCondition(const QDate& from, const QDate& to, const PickedValue& employee,
                                   const QString& accountOut, const QString& accountIn);
// The supplier and bill-number condition of the supplier running account (ClientBillCondition
// is the client's): a typed text also matches the supplier's name.
db::Condition SupplierBillCondition(const QDate& from, const QDate& to, const PickedValue& supplier,
                                    const QString& billNo);
// The journals' and running accounts' SQL around their condition.
SqlAround JournalSql(const QString& view);
SqlAround RunningAccountSql(const QString& view, bool byOperation);

// Which prefixes a journal or running account opens (upper case): the fee journal FY, the
// income and expense journal QS and QZ, the running accounts SK/XS/XT and FK/JH/JT.
bool OpensByPrefix(const QStringList& prefixes, const QString& number);

// ---- cash and bank accounts ----

// Sets an account's balance to a new one: the difference is a DltAccount row and a journal row
// "余额调整" dated the business date, written with the balance in one transaction. Refused
// (message, nothing written) when the two balances are equal or the business date lies in a
// closed month or before the books; returns the refusal or empty when done. A failing write
// throws db::DbError with nothing changed.
QString AdjustBalance(const db::Connection& conn, const QString& account, double oldBalance,
                      double newBalance, const QDate& businessDate);

}  // namespace reports
