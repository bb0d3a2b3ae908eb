/*
 * Holds the goods price adjustment: the names of the five prices by index, the list's filter and
 * query, the batch dialog's factor parser and the two writers. SetPrices stores the five typed
 * prices of one item; ApplyBatch multiplies chosen prices of every filtered item by parsed
 * factors. Both write inside one transaction and, when InPrice changes, call RevalueAtInPrice
 * within it, turning its bill::Refusal into the returned message. Index i means the same price in
 * kColumns, kSources and the dialogs' rows.
 */
#include "masterdata/ChangePrice.h"

#include "base/Refusal.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Transaction.h"
#include "platform/print/Expression.h"
#include "platform/text/Round.h"

#include <QSqlQuery>
#include <cmath>

namespace price {

namespace {

const char* const kColumns[kPriceCount] = {"InPrice", "SinglePrice", "BatchPrice", "SalePrice1",
                                           "SalePrice2"};
const char* const kSources[kPriceCount] = {"进货价", "零售价", "批发价", "销售价1", "销售价2"};

// A formula names no field: every name is unknown.
class NoFields : public print::EvalContext {
public:
    bool field(const QString&, const QString&, print::Value*) const override { return false; }
};

// Largest price the books take.
constexpr double kMaxPrice = 99'999'999'999.0;

QString positionError(int position, const QString& what) {
    return QStringLiteral("公式第%1个字符处有误: %2").arg(position + 1).arg(what);
}

}  // namespace

// price must lie from 0 to kPriceCount - 1, since the array is indexed directly.
QString column(int price) {
    return QString::fromLatin1(kColumns[price]);
}

QString sourceName(int price) {
    return QString::fromUtf8(kSources[price]);
}

// Only the first filled field applies: code "A1" with a name also typed gives a contains test on
// Goods.Id alone. A category key matches its sub-categories too by prefix, and all empty gives an
// empty condition, meaning every item.
db::Condition Filter(const QString& code, const QString& name, const QString& sortCode) {
    if (!code.isEmpty())
        return db::Condition::contains(QStringLiteral("Goods.Id"), code);
    if (!name.isEmpty())
        return db::Condition::contains(QStringLiteral("Goods.Name"), name);
    if (!sortCode.isEmpty())
        return db::Condition::startsWith(QStringLiteral("Goods.SortCode"), sortCode);
    return {};
}

QString ListSql(const db::Condition& filter, bool first500) {
    return QStringLiteral(
               "select Goods.*, GoodsSort.* from Goods left outer join GoodsSort on "
               "Goods.SortCode = GoodsSort.skey") +
           filter.whereClause() + QStringLiteral(" order by Goods.Id") +
           (first500 ? QStringLiteral(" limit 500") : QString());
}

Factor ParseFactor(const QString& text) {
    Factor f;
    QString body = text;
    int offset = 0;
    // Leading blanks and a sign count for the positions the message names.
    while (offset < body.size() && body[offset].isSpace())
        ++offset;
    double sign = 1;
    bool percent = false;
    QString rest = body.mid(offset);
    while (!rest.isEmpty() && rest.back().isSpace())
        rest.chop(1);
    // A trailing "%" divides by 100, and with a leading sign it becomes a change relative to 1:
    // "+5%" gives 1 + 5/100 = 1.05, "-3%" gives 0.97, "105%" gives 1.05. Without "%" the sign is
    // left to the expression, so "-3" is the factor -3.
    if (rest.endsWith(u'%')) {
        percent = true;
        rest.chop(1);
    }
    bool relative = false;
    if (percent && (rest.startsWith(u'+') || rest.startsWith(u'-'))) {
        relative = true;
        sign = rest.startsWith(u'-') ? -1 : 1;
        rest = rest.mid(1);
        ++offset;
    }
    if (rest.trimmed().isEmpty()) {
        f.error = positionError(offset + static_cast<int>(rest.size()), QStringLiteral("缺少数值"));
        return f;
    }
    const print::Expression e = print::Expression::parse(rest);
    if (!e.isValid()) {
        // errorPosition counts within rest, so offset shifts it back to the typed text;
        // positionError then adds one to make it 1-based.
        f.error = positionError(offset + e.errorPosition(), e.error());
        return f;
    }
    const print::Value v = e.evaluate(NoFields());
    if (!v.isNumber()) {
        // NoFields makes every name unknown, so the message points at the first letter or quote in
        // rest, or at its start when there is none.
        int at = 0;
        while (at < rest.size() && !rest[at].isLetter() && rest[at] != u'\'')
            ++at;
        f.error = positionError(
            offset + (at < rest.size() ? at : 0),
            v.isError() && !v.errorText().isEmpty() ? v.errorText() : QStringLiteral("不是数值"));
        return f;
    }
    double x = v.toDouble();
    if (percent)
        x = relative ? 1 + sign * x / 100 : x / 100;
    if (!std::isfinite(x) || std::fabs(x) > kMaxPrice) {
        f.error = positionError(offset, QStringLiteral("数值超出范围"));
        return f;
    }
    f.value = x;
    return f;
}

QString SetPrices(const db::Connection& conn, const QString& goodsId,
                  const std::array<QString, kPriceCount>& texts) {
    QVariantList values;
    for (int i = 0; i < kPriceCount; ++i) {
        bool ok = false;
        const double v = texts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > kMaxPrice)
            return sourceName(i) + QStringLiteral("必须是数值！");
        values << R(v, 4);
    }
    values << goodsId;
    db::Transaction t(conn);
    // The stored InPrice is read inside the transaction before the update, so the comparison below
    // sees the old value.
    const double before = R(
        conn.scalar(QStringLiteral("select InPrice from Goods where Id = ?"), {goodsId}).toDouble(),
        4);
    conn.exec(QStringLiteral("update Goods set InPrice = ?, SinglePrice = ?, BatchPrice = ?, "
                             "SalePrice1 = ?, SalePrice2 = ? where Id = ?"),
              values);
    try {
        // values[0] is InPrice, because texts follow kColumns' order; only a changed InPrice
        // revalues stock.
        if (before != values[0].toDouble())
            RevalueAtInPrice(conn, goodsId);
    } catch (const bill::Refusal& r) {
        return r.message();
    }
    t.commit();
    return {};
}

QString ApplyBatch(const db::Connection& conn, const std::array<BatchRow, kPriceCount>& rows,
                   const db::Condition& filter, int* changed) {
    if (changed)
        *changed = 0;
    std::array<std::optional<double>, kPriceCount> factors;
    bool any = false;
    for (int i = 0; i < kPriceCount; ++i) {
        // A source out of range or a blank factor leaves that target price untouched.
        if (rows[i].source < 0 || rows[i].source >= kPriceCount ||
            rows[i].factor.trimmed().isEmpty())
            continue;
        const Factor f = ParseFactor(rows[i].factor);
        if (!f.error.isEmpty())
            return QString::fromUtf8(kSources[i]) + QStringLiteral(": ") + f.error;
        factors[i] = f.value;
        any = true;
    }
    // With no usable row nothing is read or written, and *changed stays 0.
    if (!any)
        return {};
    // The prices before the change, so a row whose source is another row's target reads the old
    // value.
    struct Goods {
        QString id;
        double prices[kPriceCount];
    };
    QList<Goods> goods;
    QSqlQuery q = conn.exec(QStringLiteral("select Goods.Id, Goods.InPrice, Goods.SinglePrice, "
                                           "Goods.BatchPrice, Goods.SalePrice1, Goods.SalePrice2 "
                                           "from Goods left outer join GoodsSort on "
                                           "Goods.SortCode = GoodsSort.skey") +
                                filter.whereClause(),
                            filter.values());
    while (q.next()) {
        Goods g;
        g.id = q.value(0).toString();
        for (int i = 0; i < kPriceCount; ++i)
            g.prices[i] = q.value(i + 1).toDouble();
        goods << g;
    }
    QStringList sets;
    // Only targets with a factor enter the update, in index order; values are pushed below in the
    // same order, so placeholders and values line up.
    for (int i = 0; i < kPriceCount; ++i)
        if (factors[i])
            sets << column(i) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("update Goods set ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" where Id = ?");
    db::Transaction t(conn);
    for (const Goods& g : std::as_const(goods)) {
        QVariantList values;
        for (int i = 0; i < kPriceCount; ++i) {
            if (!factors[i])
                continue;
            // Example: 零售价 (row 1) with source 0 and factor 1.2 on an InPrice of 10 stores 12,
            // even when row 0 changes InPrice in the same run, since g.prices was read before any
            // update.
            const double v = g.prices[rows[i].source] * *factors[i];
            if (!std::isfinite(v) || std::fabs(v) > kMaxPrice)
                return QStringLiteral("商品 %1 的%2超出范围，未作调整。").arg(g.id, sourceName(i));
            values << R(v, 4);
        }
        values << g.id;
        conn.exec(sql, values);
        try {
            // factors[0] is tested first because values[0] is the new InPrice only when that row
            // is set.
            if (factors[0] && R(g.prices[0], 4) != values[0].toDouble())
                RevalueAtInPrice(conn, g.id);
        } catch (const bill::Refusal& r) {
            return r.message();
        }
    }
    t.commit();
    if (changed)
        *changed = static_cast<int>(goods.size());
    return {};
}

}  // namespace price
