/*
 * Builds the bill finder's statement and its bound values for one bill kind. billFinderQuery
 * checks the kind's table names, picks the partner or employee column with its look-up table, and
 * joins the date range, number, goods and partner tests into one grouped select. Each helper
 * appends its values in the order of its "?", and they are called in the order their texts appear
 * in the statement, so the values list lines up with the placeholders from left to right.
 */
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
    // Table names match regardless of letter case, so "goodsin" also gives Supplier.
    if (suppliers.contains(masterTable, Qt::CaseInsensitive))
        return QStringLiteral("Supplier");
    if (clients.contains(masterTable, Qt::CaseInsensitive))
        return QStringLiteral("Client");
    return {};
}

QString finderText(const QString& typed) {
    return bill::nonNull(typed.trimmed());
}

QString numberMatch(const QString& column, const QString& typed, QVariantList& values) {
    const QString number = finderText(typed);
    // Example: typed " 12 " binds "12" and "%12%", with any % or _ in it escaped. Typed empty
    // binds '', so "? = ''" is true and every bill passes.
    values << number << QString(u'%' + db::escapeLike(number) + u'%');
    return QStringLiteral("(? = '' or a.%1 like ? escape '\\')").arg(column);
}

QString objectMatch(const QString& column, const QString& typed, const QString& code,
                    QVariantList& values) {
    const QString text = finderText(typed);
    const QString chosen = finderText(code);
    values << text << chosen;
    // Both values are still appended so that the count matches the two "?". Once either field
    // holds text, "or 0" rejects every bill.
    if (column.isEmpty())
        return QStringLiteral("(? = '' and ? = '' or 0)");
    const QString like = u'%' + db::escapeLike(text) + u'%';
    // The order is: text and code for the both-empty test, code twice for the chosen-code test,
    // then text, like and like for the typed test. When both fields are filled, a bill matching
    // either one passes.
    values << chosen << chosen << text << like << like;
    return QStringLiteral(
               "(? = '' and ? = '' or (? <> '' and a.%1 = ?) or (? <> '' and (a.%1 like ? "
               "escape '\\' or b.Name like ? escape '\\')))")
        .arg(column);
}

BillFinderQuery billFinderQuery(const db::Connection& conn, const BillKind& kind,
                                const BillSearch& search) {
    const QString master = conn.checkedTable(kind.masterTable);
    const QString detail = conn.checkedTable(kind.detailTable);
    QString partner = partnerColumn(master);
    QString names = partner;
    // For a kind with a Clerk column, the employee is matched instead and named from the
    // Operationer table.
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
    // The dates bind as text and both ends are inclusive, so a search from start to end on the
    // same day finds that day's bills.
    QVariantList values = {text::dateText(search.start), text::dateText(search.end)};
    const QString number = numberMatch(QStringLiteral("BillNo"), search.billNo, values);
    const QString goodsText = finderText(search.goodsText);
    const QString goodsCode = finderText(search.goodsCode);
    // The goods test applies to lines before grouping: with a goods given, a bill is listed if any
    // line matches, and its Sums adds up only the matching lines.
    values << goodsText << goodsCode << goodsText << goodsText << goodsCode << goodsCode;
    const QString partnerMatch =
        objectMatch(partner, search.partnerText, search.partnerCode, values);
    const QString sql =
        QStringLiteral(
            "select a.Dates, a.BillNo, %1 as Name, sum(c.Sums) as Sums from %2 a join %3 c on "
            "a.BillNo = c.BillNo%4 where a.Dates >= ? and a.Dates <= ? and %5 "
            "and (? = '' and ? = '' or (? <> '' and c.GoodsId = ?) or "
            "(? <> '' and c.GoodsId = ?)) and %6 "
            "group by a.Dates, a.BillNo, %1 order by a.BillNo desc")
            .arg(name, master, detail, join, number, partnerMatch);
    return {sql, values};
}

}  // namespace stock
