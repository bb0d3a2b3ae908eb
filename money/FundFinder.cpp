#include "money/FundFinder.h"

#include "base/BillValues.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/DateText.h"

namespace money {

FundFinderTable fundFinderTable(const QString& masterTable) {
    const QString t = masterTable.toLower();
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
    throw db::DbError(QStringLiteral("不是财务单据表: ") + masterTable);
}

FundFinderQuery fundFinderQuery(const db::Connection& conn, const QString& masterTable,
                                const FundSearch& search) {
    const FundFinderTable t = fundFinderTable(masterTable);
    const QString master = conn.checkedTable(masterTable);
    QString hidden;
    for (int i = 0; i < t.hiddenTypes.size(); ++i)
        hidden += QStringLiteral(" and coalesce(a.PayType, '') <> ?");
    const QString sql =
        QStringLiteral(
            "select a.FundBillNo, a.Dates, b.Name, a.%1 as Sums, a.Remarks from %2 a "
            "left join %3 b on a.%4 = b.Id where a.Dates >= ? and a.Dates <= ? "
            "and (? = '' or a.FundBillNo like ? escape '\\') "
            "and (? = '' and ? = '' or (? <> '' and a.%4 = ?) or "
            "(? <> '' and (a.%4 like ? escape '\\' or b.Name like ? escape '\\')))%5 "
            "order by a.FundBillNo desc")
            .arg(t.amountColumn, master, t.objectTable, t.objectColumn, hidden);
    auto field = [](const QString& typed) { return bill::nonNull(typed.trimmed()); };
    const QString number = field(search.billNo);
    const QString typed = field(search.objectText);
    const QString code = field(search.objectCode);
    const QString like = u'%' + db::escapeLike(typed) + u'%';
    const QString numberLike = u'%' + db::escapeLike(number) + u'%';
    QVariantList values = {text::dateText(search.start),
                           text::dateText(search.end),
                           number,
                           numberLike,
                           typed,
                           code,
                           code,
                           code,
                           typed,
                           like,
                           like};
    for (const QString& type : t.hiddenTypes)
        values << type;
    return {sql, values};
}

}  // namespace money
