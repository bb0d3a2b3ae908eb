#include "stock/GoodsStockTable.h"

#include "base/BillValues.h"

namespace stock {

using bill::currency;
using bill::nonNull;
using bill::stored;

GoodsStockTable::GoodsStockTable(const db::Connection& conn, const QString& table)
    : m_conn(conn), m_table(table) {}

std::optional<StockRow> GoodsStockTable::find(const QString& goodsId,
                                              const QString& storageNo) const {
    const QVariantList r =
        m_conn.row(QStringLiteral("select Id, Quantity, CostPrice, CostSum from ") + m_table +
                       QStringLiteral(" where GoodsId = ? and StorageNo = ?"),
                   {goodsId, storageNo});
    if (r.isEmpty())
        return std::nullopt;
    return StockRow{r[0].toLongLong(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()};
}

void GoodsStockTable::insert(const QString& goodsId, const QString& storageNo, double quantity,
                             double costPrice, double costSum) const {
    m_conn.execute(QStringLiteral("insert into ") + m_table +
                       QStringLiteral(" (GoodsId, StorageNo, Quantity, CostPrice, CostSum) "
                                      "values (?, ?, ?, ?, ?)"),
                   {goodsId, storageNo, currency(quantity), stored(costPrice), currency(costSum)});
}

void GoodsStockTable::add(qint64 id, double quantity, std::optional<double> costPrice,
                          double costSum) const {
    if (costPrice)
        m_conn.execute(QStringLiteral("update ") + m_table +
                           QStringLiteral(" set Quantity = R(Quantity + ?, 4), CostPrice = ?, "
                                          "CostSum = R(CostSum + ?, 4) where Id = ?"),
                       {currency(quantity), stored(*costPrice), currency(costSum), id});
    else
        m_conn.execute(QStringLiteral("update ") + m_table +
                           QStringLiteral(" set Quantity = R(Quantity + ?, 4), "
                                          "CostSum = R(CostSum + ?, 4) where Id = ?"),
                       {currency(quantity), currency(costSum), id});
}

std::optional<GoodsStockTable::Opening> GoodsStockTable::opening(const QString& goodsId,
                                                                 const QString& storageNo) const {
    QSqlQuery q = m_conn.exec(QStringLiteral("select FirstQty, FirstPrice, FirstSum from ") +
                                  m_table + QStringLiteral(" where GoodsId = ? and StorageNo = ?"),
                              {goodsId, storageNo});
    if (!q.next())
        return std::nullopt;
    return Opening{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
}

void GoodsStockTable::setWithOpening(const QString& goodsId, const QString& storageNo,
                                     const StockRow& b, const Opening& o) const {
    const QVariantList values = {currency(b.quantity),
                                 stored(b.costPrice),
                                 currency(b.costSum),
                                 currency(o.quantity),
                                 stored(o.price),
                                 currency(o.sum),
                                 goodsId,
                                 storageNo};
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

}  // namespace stock
