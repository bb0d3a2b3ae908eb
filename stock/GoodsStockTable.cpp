/*
 * Builds, once per object, the parameterized statements for one stock balance table and runs them
 * through the shared connection. find and opening read a row's balance or opening columns by goods
 * and storage. insert and add write balances with quantity and sum bound through currency and cost
 * price through stored, and added repeats add's arithmetic in memory, so a caller knows the new
 * row without reading it again. setWithOpening overwrites balance and opening columns together.
 * dropUnused deletes a row only when it is empty and neither the ledger nor FirstStock names the
 * pair.
 */
#include "stock/GoodsStockTable.h"

#include "base/BillValues.h"
#include "platform/text/Round.h"

namespace stock {

using bill::currency;
using bill::nonNull;
using bill::stored;

// The table name is joined into the SQL text, not bound. The add statements increment the stored
// columns in place and round the sum in the database, so the result rests on what the row holds
// when the statement runs.
GoodsStockTable::GoodsStockTable(const db::Connection& conn, const QString& table)
    : m_conn(conn),
      m_table(table),
      m_find(QStringLiteral("select Id, Quantity, CostPrice, CostSum from ") + table +
             QStringLiteral(" where GoodsId = ? and StorageNo = ?")),
      m_insert(QStringLiteral("insert into ") + table +
               QStringLiteral(" (GoodsId, StorageNo, Quantity, CostPrice, CostSum) "
                              "values (?, ?, ?, ?, ?)")),
      m_addAtPrice(QStringLiteral("update ") + table +
                   QStringLiteral(" set Quantity = R(Quantity + ?, 4), CostPrice = ?, "
                                  "CostSum = R(CostSum + ?, 4) where Id = ?")),
      m_add(QStringLiteral("update ") + table +
            QStringLiteral(" set Quantity = R(Quantity + ?, 4), "
                           "CostSum = R(CostSum + ?, 4) where Id = ?")),
      m_dropUnused(
          QStringLiteral("delete from ") + table +
          QStringLiteral(" where GoodsId = ? and StorageNo = ? and Quantity = 0 and CostSum = 0 "
                         "and FirstQty = 0 and FirstPrice = 0 and FirstSum = 0 and not exists "
                         "(select 1 from GsInOutDlt l where l.GoodsId = ? and l.StorageNo = ?) "
                         "and not exists (select 1 from FirstStock f where f.GoodsId = ? and "
                         "f.StorageNo = ?)")),
      m_opening(QStringLiteral("select FirstQty, FirstPrice, FirstSum from ") + table +
                QStringLiteral(" where GoodsId = ? and StorageNo = ?")) {}

std::optional<StockRow> GoodsStockTable::find(const QString& goodsId,
                                              const QString& storageNo) const {
    // An empty list means the pair has no row.
    const QVariantList r = m_conn.row(m_find, {goodsId, storageNo});
    if (r.isEmpty())
        return std::nullopt;
    return StockRow{r[0].toLongLong(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble(),
                    !r[1].isNull() && !r[2].isNull() && !r[3].isNull()};
}

void GoodsStockTable::insert(const QString& goodsId, const QString& storageNo, double quantity,
                             double costPrice, double costSum) const {
    // Bound with the same conversions add uses, so inserted and incremented values are rounded
    // alike.
    m_conn.execute(m_insert,
                   {goodsId, storageNo, currency(quantity), stored(costPrice), currency(costSum)});
}

void GoodsStockTable::add(qint64 id, double quantity, std::optional<double> costPrice,
                          double costSum) const {
    // With a price, CostPrice is overwritten. Without one it keeps its stored value and only
    // Quantity and CostSum grow.
    if (costPrice)
        m_conn.execute(m_addAtPrice,
                       {currency(quantity), stored(*costPrice), currency(costSum), id});
    else
        m_conn.execute(m_add, {currency(quantity), currency(costSum), id});
}

std::optional<StockRow> GoodsStockTable::added(const StockRow& row, double quantity,
                                               std::optional<double> costPrice, double costSum) {
    // In SQL a NULL column plus a value stays NULL, so the outcome for an incomplete row cannot be
    // worked out here. For a complete row with quantity 10, adding 2.5 gives R(12.5, 4) = 12.5,
    // and an absent price keeps row.costPrice.
    if (!row.complete)
        return std::nullopt;
    // The values bound, then R(column + value, 4) as the statement has it.
    return StockRow{row.id, R(row.quantity + currency(quantity).toDouble(), 4),
                    costPrice ? stored(*costPrice).toDouble() : row.costPrice,
                    R(row.costSum + currency(costSum).toDouble(), 4)};
}

std::optional<GoodsStockTable::Opening> GoodsStockTable::opening(const QString& goodsId,
                                                                 const QString& storageNo) const {
    // No row gives none. NULL opening columns read as 0.
    const QVariantList r = m_conn.row(m_opening, {goodsId, storageNo});
    if (r.isEmpty())
        return std::nullopt;
    return Opening{r[0].toDouble(), r[1].toDouble(), r[2].toDouble()};
}

void GoodsStockTable::setWithOpening(const QString& goodsId, const QString& storageNo,
                                     const StockRow& b, const Opening& o) const {
    // The insert lists its columns in the same order as the update's set and where clauses, so
    // this one list binds either statement.
    const QVariantList values = {currency(b.quantity),
                                 stored(b.costPrice),
                                 currency(b.costSum),
                                 currency(o.quantity),
                                 stored(o.price),
                                 currency(o.sum),
                                 goodsId,
                                 storageNo};
    // The row is found by goods and storage; b.id is not used. These two statements are built as
    // text on each call, not kept as members.
    if (find(goodsId, storageNo))
        m_conn.exec(QStringLiteral("update ") + m_table +
                        QStringLiteral(" set Quantity = ?, CostPrice = ?, CostSum = ?, "
                                       "FirstQty = ?, FirstPrice = ?, FirstSum = ? "
                                       "where GoodsId = ? and StorageNo = ?"),
                    values);
    else
        m_conn.exec(QStringLiteral("insert into ") + m_table +
                        QStringLiteral(" (Quantity, CostPrice, CostSum, FirstQty, FirstPrice, "
                                       "FirstSum, GoodsId, StorageNo) values "
                                       "(?, ?, ?, ?, ?, ?, ?, ?)"),
                    values);
}

void GoodsStockTable::dropUnused(const QString& goodsId, const QString& storageNo) const {
    // Six bindings: the pair for the row itself, again for the GsInOutDlt subquery and again for
    // the FirstStock subquery.
    m_conn.execute(m_dropUnused, {goodsId, storageNo, goodsId, storageNo, goodsId, storageNo});
}

}  // namespace stock
