/*
 * Reads what a return needs from its source bill: the lines still open to return, as a finder
 * query, and the bill's partner code and name. Table names pass through checkedTable before they
 * enter the SQL.
 */
#include "stock/SourceBills.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace stock {

// Each line keeps min(its quantity, the goods' running total through it minus all BackQty of the
// goods), floored at 0. Lines of 5 then 3 with 6 taken back give 0 and 2, and the 0 line is
// dropped.
BillFinderQuery sourceLinesQuery(const db::Connection& conn, const BillKind& sourceKind,
                                 const QString& billNo) {
    // Returns are marked on the first line of their goods item: what they took back comes off
    // the item's lines in line order.
    return {QStringLiteral("select IsSelect, GoodsId, GoodsName, Unit, Quantity, Price, Rebate, "
                           "TaxRate from (select 0 as IsSelect, a.GoodsId, b.Name as GoodsName, "
                           "b.Unit, R(max(0, min(a.Quantity, (select sum(c.Quantity) from %1 c "
                           "where c.BillNo = a.BillNo and c.GoodsId = a.GoodsId and c.Id <= a.Id) "
                           "- (select coalesce(sum(c.BackQty), 0) from %1 c where c.BillNo = "
                           "a.BillNo and c.GoodsId = a.GoodsId))), 4) as Quantity, a.Price, "
                           "a.Rebate, a.TaxRate, a.Id from %1 a join Goods b on a.GoodsId = b.Id "
                           "where a.BillNo = ?) where Quantity > 0 order by Id")
                .arg(conn.checkedTable(sourceKind.detailTable)),
            {billNo}};
}

SourcePartner sourcePartner(const db::Connection& conn, const BillKind& sourceKind,
                            const QString& billNo) {
    const QString master = conn.checkedTable(sourceKind.masterTable);
    const QString partner = partnerColumn(master);
    if (partner.isEmpty())
        return {};
    QSqlQuery q = conn.exec(QStringLiteral("select a.%2, b.Name from %1 a left join %2 b on "
                                           "a.%2 = b.Id where a.BillNo = ?")
                                .arg(master, partner),
                            {billNo});
    // With no bill of that number both fields are empty; a partner missing from its table leaves
    // only the name empty.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

}  // namespace stock
