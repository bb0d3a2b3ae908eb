/*
 * Holds the money-bill logic shared by the bill kinds: the FundBillNo key, a poster bound to
 * GoodsStock on the main connection, a Name lookup for master-data rows, and an account check.
 */
#include "money/MoneyBill.h"

#include "base/DataModules.h"

namespace money {

QString nameOf(const db::Connection& conn, const QString& table, const QString& code) {
    // An empty code or a table the connection does not know gives an empty name without a query.
    if (code.isEmpty() || !conn.hasTable(table))
        return {};
    return conn
        .scalar(QStringLiteral("select Name from %1 where Id = ?").arg(conn.checkedTable(table)),
                {code})
        .toString();
}

MoneyBill::MoneyBill(QString moduleCode, QString masterTable)
    : bill::BillBase(std::move(moduleCode), std::move(masterTable), QStringLiteral("FundBillNo")) {
    m_poster.setConnection(&DMData().Conn());
    m_poster.setTableName(QStringLiteral("GoodsStock"));
}

MoneyBill::~MoneyBill() = default;

Outcome MoneyBill::checkAccount(const QString& account) const {
    // An empty account is accepted; a code that is set must have a row in AccountSet.
    if (account.isEmpty() ||
        conn().scalar(QStringLiteral("select 1 from AccountSet where Id = ?"), {account}).isValid())
        return Outcome::done();
    return Outcome::refused(QStringLiteral("帐户 %1 不存在,请重新选择!").arg(account))
        .about(&account);
}

}  // namespace money
