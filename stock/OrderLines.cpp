/*
 * Adds a bill line's quantity to BeQuantity on the matching order line, in the table chosen by the
 * factory.
 */
#include "stock/OrderLines.h"

#include "base/BillValues.h"

namespace stock {

using bill::currency;
using bill::nonNull;
using bill::stored;

void OrderLines::receive(const QString& orderNo, const QString& goodsId, double quantity) const {
    // A blank or whitespace-only order number means the line has no order, so nothing is written.
    if (orderNo.trimmed().isEmpty())
        return;
    m_conn.execute(QStringLiteral("update %1 set BeQuantity = R(BeQuantity + ?, 4) "
                                  "where BillNo = ? and GoodsId = ?")
                       .arg(m_table),
                   {stored(quantity), orderNo, goodsId});
}

}  // namespace stock
