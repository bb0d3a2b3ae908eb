/*
 * Turns what the report condition dialogs hold into master-row lookups and bound SQL conditions.
 * TypedRows resolves text typed into an edit to rows of a master table. codeOrName builds the
 * match for one edit, and tradeCondition chains the period and each non-empty edit with andWith.
 * The sales form matches by codes only, and the purchase form also by name columns.
 */
#include "reports/ReportCondition.h"

#include "platform/text/DateText.h"
#include "platform/text/KZUtils.h"

#include <QSqlQuery>

namespace reports {

QList<LookUp> TypedRows(const db::Connection& conn, const QString& table, const QString& text,
                        int limit) {
    QList<LookUp> rows;
    const QString typed = text.trimmed();
    // Empty text returns no rows without running a query.
    if (typed.isEmpty())
        return rows;
    const QString t = conn.checkedTable(table);
    // A table with a py column is matched on it in SQL. Any other table has pinyin made from its
    // names, but only when neither a code nor a name matched.
    const bool storedPinyin = !conn.column(t, QStringLiteral("py")).isEmpty();
    QSqlQuery q = conn.exec(
        QStringLiteral("select Id, Name from %1 where Id = ? or Name = ?%2 order by Id limit ?")
            .arg(t, storedPinyin ? QStringLiteral(" or py = ?") : QString()),
        storedPinyin ? QVariantList{typed, typed, typed, limit}
                     : QVariantList{typed, typed, limit});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    if (!rows.isEmpty() || storedPinyin)
        return rows;
    // A short table (storages, employees): the pinyin of each name.
    QSqlQuery all = conn.exec(QStringLiteral("select Id, Name from %1 order by Id").arg(t));
    // Rows are scanned in Id order and the scan stops at limit, the same cap as the SQL path.
    while (all.next() && rows.size() < limit) {
        const QString name = all.value(1).toString();
        if (GetNameCodes(name).py.compare(typed, Qt::CaseInsensitive) == 0)
            rows.append({all.value(0).toString(), name});
    }
    return rows;
}

db::Condition codeOrName(const QString& code, const QString& name, const PickedValue& v) {
    QString sql =
        QStringLiteral("(") + code + QStringLiteral(" = ? or ") + code + QStringLiteral(" = ?");
    // Values are bound in placeholder order: the hint to the first code test, and the text to the
    // second code test and to the name test.
    QVariantList values = {v.hint, v.text};
    if (!name.isEmpty()) {
        sql += QStringLiteral(" or ") + name + QStringLiteral(" = ?");
        values << v.text;
    }
    return db::Condition(sql + u')', values);
}

namespace {

db::Condition tradeCondition(const TradeConditionInput& in, const QString& partner, bool byName) {
    // Sales passes byName false, so the name columns come out empty and codeOrName adds no name
    // test.
    const auto name = [byName](const char* column) {
        return byName ? QString::fromLatin1(column) : QString();
    };
    db::Condition c(QStringLiteral("Dates >= ? and Dates <= ?"),
                    {text::dateText(in.from), text::dateText(in.to)});
    if (!in.billNo.isEmpty())
        c.andWith(db::Condition::contains(QStringLiteral("BillNo"), in.billNo));
    if (!in.partner.text.isEmpty())
        c.andWith(
            codeOrName(partner, byName ? partner + QStringLiteral("Name") : QString(), in.partner));
    if (!in.goods.text.isEmpty()) {
        if (in.goodsByCategory)
            c.andWith(db::Condition::startsWith(QStringLiteral("SortCode"), in.goods.hint));
        else
            c.andWith(codeOrName(QStringLiteral("GoodsId"), name("GoodsName"), in.goods));
    }
    if (!in.employee.text.isEmpty())
        c.andWith(codeOrName(QStringLiteral("Operationer"), name("OperationerName"), in.employee));
    if (!in.storage.text.isEmpty())
        c.andWith(codeOrName(QStringLiteral("StorageNo"), name("StorageName"), in.storage));
    return c;
}

}  // namespace

db::Condition SalesCondition(const TradeConditionInput& in) {
    return tradeCondition(in, QStringLiteral("Client"), false);
}

db::Condition PurchaseCondition(const TradeConditionInput& in) {
    return tradeCondition(in, QStringLiteral("Supplier"), true);
}

}  // namespace reports
