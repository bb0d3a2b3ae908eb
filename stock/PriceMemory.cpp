#include "stock/PriceMemory.h"

#include <QSqlQuery>

namespace stock {

PriceMemory PriceMemory::suppliers(const db::Connection& conn) {
    return PriceMemory(conn, QStringLiteral("SupplierPrice"), QStringLiteral("Supplier"));
}

PriceMemory PriceMemory::clients(const db::Connection& conn) {
    return PriceMemory(conn, QStringLiteral("ClientPrice"), QStringLiteral("Client"));
}

std::optional<PriceMemory::Entry> PriceMemory::find(const QString& goodsId,
                                                    const QString& partner) const {
    QSqlQuery q = m_conn.exec(QStringLiteral("select Price, Rebate from %1 where GoodsId = ? and "
                                             "%2 = ?")
                                  .arg(m_table, m_partner),
                              {goodsId, partner});
    if (!q.next())
        return std::nullopt;
    return Entry{q.value(0).toDouble(), q.value(1).toDouble()};
}

void PriceMemory::remember(const QString& goodsId, const QString& partner, double price,
                           double rebate) const {
    m_conn.exec(QStringLiteral("insert into %1 (GoodsId, %2, Price, Rebate) values (?, ?, ?, ?) "
                               "on conflict (GoodsId, %2) do update set Price = excluded.Price, "
                               "Rebate = excluded.Rebate")
                    .arg(m_table, m_partner),
                {goodsId, partner, price, rebate});
}

}  // namespace stock
