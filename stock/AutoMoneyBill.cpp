#include "stock/AutoMoneyBill.h"

#include "base/BillNumber.h"
#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "platform/text/DateText.h"

namespace stock {

using bill::currency;
using bill::nextBillNo;
using bill::nonNull;
using bill::stored;

AutoMoneyBill::Names AutoMoneyBill::withInserts(Names names) {
    names.insertMaster =
        db::Statement(QStringLiteral("insert into %1 (FundBillNo, Dates, %2, PayType, PaySum, "
                                     "AccountNo, Clerk, Operator, Remarks) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(names.master, names.partnerColumn));
    names.insertLine = db::Statement(
        names.lineIndex ? QStringLiteral("insert into %1 (FundBillNo, BillNo, ThisPay, Settle, "
                                         "ItemIndex) values (?, ?, ?, ?, 1)")
                              .arg(names.detail)
                        : QStringLiteral("insert into %1 (FundBillNo, BillNo, ThisPay, Settle) "
                                         "values (?, ?, ?, ?)")
                              .arg(names.detail));
    return names;
}

AutoMoneyBill AutoMoneyBill::payment(const db::Connection& conn) {
    static thread_local const Names names = withInserts(
        {QStringLiteral("GoodsPay"), QStringLiteral("DetailPay"), QStringLiteral("Supplier"),
         QStringLiteral("FK"), QStringLiteral("应付款"), QStringLiteral("进货单"), true});
    return AutoMoneyBill(conn, names);
}

AutoMoneyBill AutoMoneyBill::receipt(const db::Connection& conn) {
    static thread_local const Names names = withInserts(
        {QStringLiteral("GoodsGet"), QStringLiteral("DetailGet"), QStringLiteral("Client"),
         QStringLiteral("SK"), QStringLiteral("应收款"), QStringLiteral("销售单"), false});
    return AutoMoneyBill(conn, names);
}

QString AutoMoneyBill::keep(const QString& number, const QString& stockBillNo,
                            const Values& v) const {
    if (!number.isEmpty()) {
        if (v.amount != 0)
            update(number, v);
        else
            remove(number);
        return number;
    }
    return v.amount != 0
               ? create({m_names.payType, stockBillNo, false, m_names.remarksPrefix + stockBillNo},
                        v)
               : QString();
}

QString AutoMoneyBill::keepReturn(const QString& number, const QString& returnBillNo,
                                  const QString& payType, const QString& settledBillNo, bool settle,
                                  const Values& v) const {
    const bool exists =
        !number.isEmpty() &&
        m_conn
            .scalar(QStringLiteral("select 1 from %1 where FundBillNo = ?").arg(m_names.master),
                    {number})
            .isValid();
    if (!exists)
        return create({payType, settledBillNo, settle, QStringLiteral("退货单") + returnBillNo}, v);
    update(number, v);
    m_conn.execute(QStringLiteral("update %1 set BillNo = ?, Settle = ? where FundBillNo = ?")
                       .arg(m_names.detail),
                   {nonNull(settledBillNo), settle ? 1 : 0, number});
    return number;
}

QString AutoMoneyBill::create(const Line& line, const Values& v) const {
    const QString number = nextBillNo(m_conn, m_names.master, QStringLiteral("FundBillNo"),
                                      m_names.prefix, Login().SysDate);
    m_conn.execute(
        m_names.insertMaster,
        {number, text::dateText(v.date), nonNull(v.partner), line.payType, currency(v.amount),
         nonNull(v.account), nonNull(v.clerk), nonNull(Login().UseName), line.remarks});
    m_conn.execute(m_names.insertLine,
                   {number, nonNull(line.billNo), currency(v.amount), line.settle ? 1 : 0});
    return number;
}

void AutoMoneyBill::update(const QString& number, const Values& v) const {
    m_conn.execute(QStringLiteral("update %1 set Dates = ?, %2 = ?, PaySum = ?, Operator = ?, "
                                  "AccountNo = ?, Clerk = ? where FundBillNo = ?")
                       .arg(m_names.master, m_names.partnerColumn),
                   {text::dateText(v.date), nonNull(v.partner), currency(v.amount),
                    nonNull(Login().UseName), nonNull(v.account), nonNull(v.clerk), number});
    m_conn.execute(
        QStringLiteral("update %1 set ThisPay = ? where FundBillNo = ?").arg(m_names.detail),
        {currency(v.amount), number});
}

void AutoMoneyBill::remove(const QString& number) const {
    m_conn.execute(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_names.master),
                   {number});
    m_conn.execute(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_names.detail),
                   {number});
}

bool AutoMoneyBill::settles(const QString& stockBillNo) const {
    return m_conn
        .scalar(QStringLiteral("select 1 from %1 where BillNo = ? limit 1").arg(m_names.detail),
                {stockBillNo})
        .isValid();
}

double AutoMoneyBill::paidOn(const QStringList& billNos) const {
    double paid = 0;
    for (const QString& no : billNos)
        paid += m_conn
                    .scalar(QStringLiteral("select coalesce(sum(ThisPay), 0) from %1 where "
                                           "BillNo = ?")
                                .arg(m_names.detail),
                            {no})
                    .toDouble();
    return paid;
}

}  // namespace stock
