/*
 * Reads and writes the goods table's names, prices and codes through one connection held by
 * reference, and keeps one process-wide revaluation callback. The readers each run a single query
 * with their argument bound as a value. The two price setters reuse a per-thread prepared
 * statement and write only when the price differs. The revaluer lives in a function-local static:
 * SetInPriceRevaluer replaces it, and RevalueAtInPrice calls it only once one has been set, doing
 * nothing before that.
 */
#include "masterdata/GoodsTable.h"

#include <QSqlQuery>

// The select's column order is the order of GoodsPrices' members. A code with no row gives an
// empty list and so no value.
std::optional<GoodsPrices> GoodsTable::prices(const QString& goodsId) const {
    const QVariantList r = m_conn.row(QStringLiteral("select Name, Unit, InPrice, SinglePrice, "
                                                     "LastInPrice, LastSalePrice from Goods "
                                                     "where Id = ?"),
                                      {goodsId});
    if (r.isEmpty())
        return std::nullopt;
    return GoodsPrices{r[0].toString(), r[1].toString(), r[2].toDouble(),
                       r[3].toDouble(), r[4].toDouble(), r[5].toDouble()};
}

double GoodsTable::lastInPrice(const QString& goodsId) const {
    return m_conn.scalar(QStringLiteral("select LastInPrice from Goods where Id = ?"), {goodsId})
        .toDouble();
}

void GoodsTable::setLastInPrice(const QString& goodsId, double price) const {
    // An unchanged price is not written again: the page stays clean.
    static thread_local const db::Statement update(
        QStringLiteral("update Goods set LastInPrice = ? where Id = ? and LastInPrice is not ?"));
    // The price is bound twice: once as the new value, once for the "is not" test. "is not" also
    // counts a null LastInPrice as different, so an empty price gets filled.
    m_conn.execute(update, {price, goodsId, price});
}

void GoodsTable::setLastSalePrice(const QString& goodsId, double price) const {
    // An unchanged price is not written again: the page stays clean.
    static thread_local const db::Statement update(QStringLiteral(
        "update Goods set LastSalePrice = ? where Id = ? and LastSalePrice is not ?"));
    m_conn.execute(update, {price, goodsId, price});
}

QString GoodsTable::findByCodeOrBarcode(const QString& text) const {
    // When the text is one item's code and another item's barcode, "Id = ? desc" sorts the code
    // match first. Among several barcode matches, the lowest Id wins.
    return m_conn
        .scalar(QStringLiteral("select Id from Goods where Id = ? or Barcode = ? "
                               "order by Id = ? desc, Id limit 1"),
                {text, text, text})
        .toString();
}

QStringList GoodsTable::findByName(const QString& name) const {
    QStringList out;
    QSqlQuery q =
        m_conn.exec(QStringLiteral("select Id from Goods where Name = ? order by Id"), {name});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {
// A function-local static exists before its first use, whatever order the statics are set up in.
std::function<void(const db::Connection&, const QString&)>& inPriceRevaluer() {
    static std::function<void(const db::Connection&, const QString&)> revalue;
    return revalue;
}
}  // namespace

void SetInPriceRevaluer(std::function<void(const db::Connection&, const QString&)> revalue) {
    inPriceRevaluer() = std::move(revalue);
}

void RevalueAtInPrice(const db::Connection& conn, const QString& goodsId) {
    // An empty std::function is skipped rather than called, which would throw.
    if (inPriceRevaluer())
        inPriceRevaluer()(conn, goodsId);
}
