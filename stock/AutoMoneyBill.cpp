/*
 * Keeps the money bill, a payment or a receipt, that a stock bill's save writes beside it. keep
 * and keepReturn decide whether to write a new bill, rewrite the existing one or delete it. create
 * numbers the new bill and writes its master and its single line through the owner's FundRows,
 * update rewrites the master, and remove deletes both tables' rows. The object holds references to
 * the connection, the rows, their tables and its texts, so all of them must outlive it.
 */
#include "stock/AutoMoneyBill.h"

#include "base/BillNumber.h"
#include "base/BillValues.h"
#include "base/LoginContext.h"

namespace stock {

using bill::nextBillNo;

// The choice is by address: only the very object paymentTables() returns gets the payment texts,
// and any other tables get the receipt texts. The texts are function statics, so the reference
// kept in m_texts stays valid.
const AutoMoneyBill::Texts& AutoMoneyBill::textsOf(const FundTables& tables) {
    static const Texts payment{QStringLiteral("FK"), QStringLiteral("应付款"),
                               QStringLiteral("进货单")};
    static const Texts receipt{QStringLiteral("SK"), QStringLiteral("应收款"),
                               QStringLiteral("销售单")};
    return &tables == &paymentTables() ? payment : receipt;
}

AutoMoneyBill::AutoMoneyBill(const db::Connection& conn, FundRows& rows)
    : m_conn(conn), m_rows(rows), m_tables(rows.tables()), m_texts(textsOf(rows.tables())) {}

QString AutoMoneyBill::keep(const QString& number, const QString& stockBillNo,
                            const Values& v) const {
    if (!number.isEmpty()) {
        if (v.amount != 0)
            update(number, v);
        else
            remove(number);
        return number;
    }
    // A new bill's line settles the stock bill with the settle flag false, and its remarks read,
    // for example, "进货单" followed by the purchase bill's number.
    return v.amount != 0
               ? create({m_texts.payType, stockBillNo, false, m_texts.remarksPrefix + stockBillNo},
                        v)
               : QString();
}

QString AutoMoneyBill::keepReturn(const QString& number, const QString& returnBillNo,
                                  const QString& payType, const QString& settledBillNo, bool settle,
                                  const Values& v) const {
    // The existence of the master row is tested in the database: a stored number whose bill is
    // gone gets a new bill under a new number instead of an update that would touch nothing.
    const bool exists =
        !number.isEmpty() &&
        m_conn
            .scalar(QStringLiteral("select 1 from %1 where FundBillNo = ?").arg(m_tables.master),
                    {number})
            .isValid();
    if (!exists)
        return create({payType, settledBillNo, settle, QStringLiteral("退货单") + returnBillNo}, v);
    update(number, v);
    // The master is rewritten first; then the line's settled bill and its flag follow the
    // arguments, which may have changed since the bill was written.
    m_rows.updateSettled(m_conn, number, settledBillNo, settle);
    return number;
}

// payType and remarks are left at their defaults here; create fills them in. The operator is the
// logged-in user, not a value from the stock bill.
FundMaster AutoMoneyBill::masterOf(const QString& number, const Values& v) {
    return {.number = number,
            .date = v.date,
            .partner = v.partner,
            .amount = v.amount,
            .account = v.account,
            .clerk = v.clerk,
            .operatorName = Login().UseName,
            // A window showing the money bill sees that the stock bill's save changed it.
            .stamp = bill::newStamp()};
}

QString AutoMoneyBill::create(const Line& line, const Values& v) const {
    // The number is drawn for the business day in Login().SysDate, not for v.date, the stock
    // bill's own date.
    const QString number = nextBillNo(m_conn, m_tables.master, QStringLiteral("FundBillNo"),
                                      m_texts.prefix, Login().SysDate);
    // No voucher number: the stock bill keeps it.
    FundMaster master = masterOf(number, v);
    master.payType = line.payType;
    master.remarks = line.remarks;
    m_rows.insertMaster(m_conn, master);
    // The single line, item 1, pays the whole amount on the line's bill.
    m_rows.insertLine(m_conn, {.number = number,
                               .billNo = line.billNo,
                               .thisPay = v.amount,
                               .settle = line.settle,
                               .itemIndex = 1});
    return number;
}

void AutoMoneyBill::update(const QString& number, const Values& v) const {
    m_rows.updateMoved(m_conn, masterOf(number, v));
}

void AutoMoneyBill::remove(const QString& number) const {
    // The master and the lines are deleted by the same FundBillNo, the master first.
    m_conn.execute(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_tables.master),
                   {number});
    m_conn.execute(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_tables.detail),
                   {number});
}

bool AutoMoneyBill::settles(const QString& stockBillNo) const {
    // "limit 1" stops at the first matching line, since only whether one exists matters.
    return m_conn
        .scalar(QStringLiteral("select 1 from %1 where BillNo = ? limit 1").arg(m_tables.detail),
                {stockBillNo})
        .isValid();
}

// One statement runs per number, and coalesce turns a bill with no lines into 0. An empty list
// gives 0, and a number listed twice is counted twice.
double AutoMoneyBill::paidOn(const QStringList& billNos) const {
    double paid = 0;
    for (const QString& no : billNos)
        paid += m_conn
                    .scalar(QStringLiteral("select coalesce(sum(ThisPay), 0) from %1 where "
                                           "BillNo = ?")
                                .arg(m_tables.detail),
                            {no})
                    .toDouble();
    return paid;
}

}  // namespace stock
