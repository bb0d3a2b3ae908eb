#include "stock/PriceMemory.h"

namespace stock {

PriceMemory PriceMemory::suppliers(const db::Connection& conn) {
    return PriceMemory(conn, QStringLiteral("SupplierPrice"), QStringLiteral("Supplier"));
}

PriceMemory PriceMemory::clients(const db::Connection& conn) {
    return PriceMemory(conn, QStringLiteral("ClientPrice"), QStringLiteral("Client"));
}

std::optional<PriceMemory::Entry> PriceMemory::find(const QString& goodsId,
                                                    const QString& partner) const {
    const QVariantList r =
        m_conn.row(QStringLiteral("select Price, Rebate from %1 where GoodsId = ? and %2 = ?")
                       .arg(m_table, m_partner),
                   {goodsId, partner});
    if (r.isEmpty())
        return std::nullopt;
    return Entry{r[0].toDouble(), r[1].toDouble()};
}

void PriceMemory::remember(const QString& goodsId, const QString& partner, double price,
                           double rebate) const {
    // A price the memory already holds is not written again: the page stays clean.
    m_conn.execute(QStringLiteral("insert into %1 (GoodsId, %2, Price, Rebate) values (?, ?, ?, ?) "
                                  "on conflict (GoodsId, %2) do update set Price = excluded.Price, "
                                  "Rebate = excluded.Rebate where Price is not excluded.Price or "
                                  "Rebate is not excluded.Rebate")
                       .arg(m_table, m_partner),
                   {goodsId, partner, price, rebate});
}

}  // namespace stock
