#include "masterdata/GoodsTable.h"

#include <QSqlQuery>

std::optional<GoodsPrices> GoodsTable::prices(const QString& goodsId) const {
    QSqlQuery q = m_conn.exec(QStringLiteral("select Name, Unit, InPrice, SinglePrice, "
                                             "LastInPrice, LastSalePrice from Goods where Id = ?"),
                              {goodsId});
    if (!q.next())
        return std::nullopt;
    return GoodsPrices{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                       q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
}

double GoodsTable::lastInPrice(const QString& goodsId) const {
    return m_conn.scalar(QStringLiteral("select LastInPrice from Goods where Id = ?"), {goodsId})
        .toDouble();
}

void GoodsTable::setLastInPrice(const QString& goodsId, double price) const {
    m_conn.exec(QStringLiteral("update Goods set LastInPrice = ? where Id = ?"), {price, goodsId});
}

void GoodsTable::setLastSalePrice(const QString& goodsId, double price) const {
    m_conn.exec(QStringLiteral("update Goods set LastSalePrice = ? where Id = ?"),
                {price, goodsId});
}

QString GoodsTable::findByCodeOrBarcode(const QString& text) const {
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
