#include "reports/ReportCondition.h"

#include "platform/text/DateText.h"

namespace reports {

db::Condition codeOrName(const QString& code, const QString& name, const PickedValue& v) {
    QString sql =
        QStringLiteral("(") + code + QStringLiteral(" = ? or ") + code + QStringLiteral(" = ?");
    QVariantList values = {v.hint, v.text};
    if (!name.isEmpty()) {
        sql += QStringLiteral(" or ") + name + QStringLiteral(" = ?");
        values << v.text;
    }
    return db::Condition(sql + u')', values);
}

namespace {

db::Condition tradeCondition(const TradeConditionInput& in, const QString& partner, bool byName) {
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
