/*
 * Reads and upserts the last price and rebate per goods item and partner, in SupplierPrice or
 * ClientPrice depending on the factory. Each factory builds its two statements once per thread and
 * passes the PriceMemory a reference to them. Instances stay cheap and never outlive the
 * statements they point to.
 */
#include "stock/PriceMemory.h"

namespace stock {

// The upsert needs a unique key on (GoodsId, partner column). Because the update condition uses
// "is not", a stored null price or rebate also counts as changed.
PriceMemory::Texts PriceMemory::texts(const QString& table, const QString& partnerColumn) {
    // A price the memory already holds is not written again: the page stays clean.
    return {
        db::Statement(QStringLiteral("select Price, Rebate from %1 where GoodsId = ? and %2 = ?")
                          .arg(table, partnerColumn)),
        db::Statement(
            QStringLiteral("insert into %1 (GoodsId, %2, Price, Rebate) values (?, ?, ?, ?) "
                           "on conflict (GoodsId, %2) do update set Price = excluded.Price, "
                           "Rebate = excluded.Rebate where Price is not excluded.Price or "
                           "Rebate is not excluded.Rebate")
                .arg(table, partnerColumn))};
}

PriceMemory PriceMemory::suppliers(const db::Connection& conn) {
    // The static is thread_local, so the reference the instance keeps points at this thread's
    // statements.
    static thread_local const Texts t =
        texts(QStringLiteral("SupplierPrice"), QStringLiteral("Supplier"));
    return PriceMemory(conn, t);
}

PriceMemory PriceMemory::clients(const db::Connection& conn) {
    static thread_local const Texts t =
        texts(QStringLiteral("ClientPrice"), QStringLiteral("Client"));
    return PriceMemory(conn, t);
}

std::optional<PriceMemory::Entry> PriceMemory::find(const QString& goodsId,
                                                    const QString& partner) const {
    // No row gives nullopt. Otherwise columns 0 and 1 are the price and rebate, in select order.
    const QVariantList r = m_conn.row(m_texts.find, {goodsId, partner});
    if (r.isEmpty())
        return std::nullopt;
    return Entry{r[0].toDouble(), r[1].toDouble()};
}

void PriceMemory::remember(const QString& goodsId, const QString& partner, double price,
                           double rebate) const {
    m_conn.execute(m_texts.remember, {goodsId, partner, price, rebate});
}

}  // namespace stock
