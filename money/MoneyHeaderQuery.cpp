/*
 * Builds one header query for each money bill kind, keyed by master table, and serves them from a
 * table that is built once on first use. query fills the fields every kind shares: FundBillNo as
 * key and printsTotals off. fund describes receipts and payments, which join their settlement
 * lines and look up the partner and clerk. other describes fee, income and expense bills, which
 * look up only the clerk. moneyHeaderQuery passes the master table to headerQueryOf, which finds
 * the query for that table.
 */
#include "money/MoneyHeaderQuery.h"

#include <QHash>

namespace money {

namespace {

using stock::BillHeaderQuery;
using stock::HeaderColumn;
using stock::masterColumn;

BillHeaderQuery query(const char* master, QString lines, QString lookUps,
                      QList<HeaderColumn> columns) {
    // printsTotals is false for every kind built here.
    BillHeaderQuery q;
    q.master = QString::fromLatin1(master);
    q.key = QStringLiteral("FundBillNo");
    q.lines = std::move(lines);
    q.lookUps = std::move(lookUps);
    q.printsTotals = false;
    q.columns = std::move(columns);
    return q;
}

// A receipt or a payment: the partner and the employee looked up, the settled total listed.
BillHeaderQuery fund(const char* master, const char* lines, bool receipt) {
    // The partner column and its lookup table share a name, so one argument fills both places in
    // the join.
    const QString partner = receipt ? QStringLiteral("Client") : QStringLiteral("Supplier");
    return query(
        master,
        QStringLiteral("join %1 b on a.FundBillNo = b.FundBillNo").arg(QString::fromLatin1(lines)),
        QStringLiteral("left join %1 c on a.%1 = c.Id left join Operationer d on a.Clerk = d.Id")
            .arg(partner),
        {masterColumn("FundBillNo", QStringLiteral("单号")),
         masterColumn("Dates", QStringLiteral("录单日期")),
         masterColumn("PayType", receipt ? QStringLiteral("收款类型") : QStringLiteral("付款类型")),
         masterColumn("PaySum", QStringLiteral("总金额")),
         masterColumn("AccountNo",
                      receipt ? QStringLiteral("收款帐号") : QStringLiteral("付款帐号")),
         {QStringLiteral("c.Name"), receipt ? QStringLiteral("客户") : QStringLiteral("供应商"),
          partner + QStringLiteral("Name")},
         masterColumn("Operator", QStringLiteral("操作员")),
         masterColumn("OriginalNo", QStringLiteral("票号")),
         {QStringLiteral("d.Name"), QStringLiteral("经办人"), QStringLiteral("ClerkName")},
         {QStringLiteral("a.Remarks"), QStringLiteral("备注"), {}},
         {QStringLiteral("sum(b.ThisPay)"), {}, QStringLiteral("ThisPay")}});
}

// A fee, other income or other expense bill: the employee looked up.
BillHeaderQuery other(const char* master, const QString& accountName) {
    // These kinds have no lines join; the caption of the account column differs by kind.
    return query(master, {}, QStringLiteral("left join Operationer c on a.Clerk = c.Id"),
                 {masterColumn("FundBillNo", QStringLiteral("单号")),
                  masterColumn("Dates", QStringLiteral("录单日期")),
                  masterColumn("FareSum", QStringLiteral("总金额")),
                  masterColumn("AccountNo", accountName),
                  {QStringLiteral("c.Name"), QStringLiteral("经办人"), QStringLiteral("ClerkName")},
                  masterColumn("Operator", QStringLiteral("操作员")),
                  masterColumn("OriginalNo", QStringLiteral("票号")),
                  masterColumn("Remarks", QStringLiteral("备注"))});
}

stock::HeaderQueries makeQueries() {
    stock::HeaderQueries q;
    q.insert(QStringLiteral("GoodsGet"), fund("GoodsGet", "DetailGet", true));
    q.insert(QStringLiteral("GoodsPay"), fund("GoodsPay", "DetailPay", false));
    q.insert(QStringLiteral("GoodsFare"), other("GoodsFare", QStringLiteral("付款帐号")));
    q.insert(QStringLiteral("GoodsInCome"), other("GoodsInCome", QStringLiteral("收入帐号")));
    q.insert(QStringLiteral("GoodsOutCome"), other("GoodsOutCome", QStringLiteral("支出帐号")));
    return q;
}

}  // namespace

const BillHeaderQuery& moneyHeaderQuery(const QString& masterTable) {
    // Built once on first call and shared by all later calls.
    static const stock::HeaderQueries queries = makeQueries();
    return stock::headerQueryOf(queries, masterTable);
}

}  // namespace money
