#include "stock/BillFinder.h"

#include "base/BillValues.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/text/DateText.h"

namespace stock {

QString partnerColumn(const QString& masterTable) {
    static const QStringList suppliers = {QStringLiteral("GoodsIn"), QStringLiteral("GoodsInT"),
                                          QStringLiteral("GoodsInOrder")};
    static const QStringList clients = {QStringLiteral("GoodsOut"), QStringLiteral("GoodsOutT"),
                                        QStringLiteral("GoodsOutOrder")};
    if (suppliers.contains(masterTable, Qt::CaseInsensitive))
        return QStringLiteral("Supplier");
    if (clients.contains(masterTable, Qt::CaseInsensitive))
        return QStringLiteral("Client");
    return {};
}

BillFinderQuery billFinderQuery(const db::Connection& conn, const BillKind& kind,
                                const BillSearch& search) {
    const QString master = conn.checkedTable(kind.masterTable);
    const QString detail = conn.checkedTable(kind.detailTable);
    QString partner = partnerColumn(master);
    QString names = partner;
    if (partner.isEmpty() &&
        conn.columns(master).contains(QStringLiteral("Clerk"), Qt::CaseInsensitive)) {
        partner = QStringLiteral("Clerk");
        names = QStringLiteral("Operationer");
    }
    // A kind without a partner or an employee column lists no name and matches no partner.
    const QString join = partner.isEmpty()
                             ? QString()
                             : QStringLiteral(" left join %1 b on a.%2 = b.Id").arg(names, partner);
    const QString name = partner.isEmpty() ? QStringLiteral("''") : QStringLiteral("b.Name");
    const QString partnerMatch =
        partner.isEmpty()
            ? QStringLiteral("0")
            : QStringLiteral(
                  "(? <> '' and a.%1 = ?) or (? <> '' and (a.%1 like ? escape '\\' or "
                  "b.Name like ? escape '\\'))")
                  .arg(partner);
    const QString sql =
        QStringLiteral(
            "select a.Dates, a.BillNo, %1 as Name, sum(c.Sums) as Sums from %2 a join %3 c on "
            "a.BillNo = c.BillNo%4 where a.Dates >= ? and a.Dates <= ? "
            "and (? = '' or a.BillNo like ? escape '\\') "
            "and (? = '' and ? = '' or (? <> '' and c.GoodsId = ?) or "
            "(? <> '' and c.GoodsId = ?)) "
            "and (? = '' and ? = '' or %5) "
            "group by a.Dates, a.BillNo, %1 order by a.BillNo desc")
            .arg(name, master, detail, join, partnerMatch);
    // An empty field is bound as '' (a null text would bind as NULL and match nothing).
    auto field = [](const QString& typed) { return bill::nonNull(typed.trimmed()); };
    const QString number = field(search.billNo);
    const QString goodsText = field(search.goodsText);
    const QString goodsCode = field(search.goodsCode);
    const QString partnerText = field(search.partnerText);
    const QString partnerCode = field(search.partnerCode);
    const QString partnerLike = u'%' + db::escapeLike(partnerText) + u'%';
    const QString numberLike = u'%' + db::escapeLike(number) + u'%';
    QVariantList values = {text::dateText(search.start),
                           text::dateText(search.end),
                           number,
                           numberLike,
                           goodsText,
                           goodsCode,
                           goodsText,
                           goodsText,
                           goodsCode,
                           goodsCode,
                           partnerText,
                           partnerCode};
    if (!partner.isEmpty())
        values << partnerCode << partnerCode << partnerText << partnerLike << partnerLike;
    return {sql, values};
}

}  // namespace stock
