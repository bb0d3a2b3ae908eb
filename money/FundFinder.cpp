/*
 * Builds the search behind the money-bill finder. fundFinderTable maps a master table name to the
 * partner or employee column, the lookup table, the caption, the amount column and the pay types
 * to leave out. fundFinderQuery turns that mapping and a FundSearch into one SQL text with its
 * bound values. The values are appended in the same order as their placeholders appear in the
 * text, so the two calls that add conditions must run in this order.
 */
#include "money/FundFinder.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/DateText.h"
#include "stock/BillFinder.h"

namespace money {

FundFinderTable fundFinderTable(const QString& masterTable) {
    // The name is compared in lower case, so "GoodsGet" and "goodsget" give the same mapping.
    const QString t = masterTable.toLower();
    // Receipts and payments hide the pay types that return bills write, so only their own
    // settlements are listed.
    if (t == u"goodsget")
        return {QStringLiteral("Client"),
                QStringLiteral("Client"),
                QStringLiteral("客户"),
                QStringLiteral("PaySum"),
                {QStringLiteral("退货"), QStringLiteral("退货冲应收")}};
    if (t == u"goodspay")
        return {QStringLiteral("Supplier"),
                QStringLiteral("Supplier"),
                QStringLiteral("供应商"),
                QStringLiteral("PaySum"),
                {QStringLiteral("退货"), QStringLiteral("退货冲应付")}};
    // Fee, other income and other expense bills share one mapping and differ only in table, so
    // their rows need no type filter.
    if (t == u"goodsfare" || t == u"goodsincome" || t == u"goodsoutcome")
        return {QStringLiteral("Clerk"),
                QStringLiteral("Operationer"),
                QStringLiteral("经办人"),
                QStringLiteral("FareSum"),
                {}};
    if (t == u"goodsbank")
        return {QStringLiteral("Clerk"),
                QStringLiteral("Operationer"),
                QStringLiteral("经办人"),
                QStringLiteral("Sums"),
                {}};
    // Any other table name ends the search here with an error instead of producing SQL against a
    // table with unknown columns.
    throw db::DbError(QStringLiteral("不是财务单据表: ") + masterTable);
}

FundFinderQuery fundFinderQuery(const db::Connection& conn, const QString& masterTable,
                                const FundSearch& search) {
    const FundFinderTable t = fundFinderTable(masterTable);
    const QString master = conn.checkedTable(masterTable);
    // The two date placeholders come first in the where clause, so these values must be first in
    // the list.
    QVariantList values = {text::dateText(search.start), text::dateText(search.end)};
    // numberMatch and objectMatch each return a condition and append its values, so they must be
    // called in the order %5 and %6 take in the text.
    const QString number = stock::numberMatch(QStringLiteral("FundBillNo"), search.billNo, values);
    const QString object =
        stock::objectMatch(t.objectColumn, search.objectText, search.objectCode, values);
    QString hidden;
    // coalesce makes a null PayType compare as empty, so a row without a type is still listed.
    // Each hidden type adds one placeholder and one value.
    for (const QString& type : t.hiddenTypes) {
        hidden += QStringLiteral(" and coalesce(a.PayType, '') <> ?");
        values << type;
    }
    const QString sql =
        QStringLiteral(
            "select a.FundBillNo, a.Dates, b.Name, a.%1 as Sums, a.Remarks from %2 a "
            "left join %3 b on a.%4 = b.Id where a.Dates >= ? and a.Dates <= ? "
            "and %5 and %6%7 order by a.FundBillNo desc")
            .arg(t.amountColumn, master, t.objectTable, t.objectColumn, number, object, hidden);
    return {sql, values};
}

}  // namespace money
