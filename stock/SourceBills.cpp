#include "stock/SourceBills.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace stock {

BillFinderQuery sourceLinesQuery(const db::Connection& conn, const BillKind& sourceKind,
                                 const QString& billNo) {
    return {QStringLiteral("select 0 as IsSelect, a.GoodsId, b.Name as GoodsName, b.Unit, "
                           "a.Quantity, a.Price, a.Rebate, a.TaxRate from %1 a "
                           "join Goods b on a.GoodsId = b.Id where a.BillNo = ? order by a.Id")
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
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

}  // namespace stock
