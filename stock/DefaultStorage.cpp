/*
 * Finds a new bill's starting storage in two queries. The first gets the lowest storage Id and the
 * number of storages; the second gets the storage of the line saved last.
 */
#include "stock/DefaultStorage.h"

#include "platform/db/Connection.h"

namespace stock {

QString defaultStorage(const db::Connection& conn, const QString& detailTable) {
    // A count of one means min(Id) is that only storage's Id.
    const QVariantList only = conn.row(QStringLiteral("select min(Id), count(*) from Storage"));
    if (only.size() == 2 && only[1].toInt() == 1)
        return only[0].toString();
    // The join skips a last line whose storage was deleted and yields an empty value, as does an
    // empty line table.
    return conn
        .scalar(QStringLiteral("select d.StorageNo from ") + conn.checkedTable(detailTable) +
                QStringLiteral(" d join Storage s on s.Id = d.StorageNo order by d.Id desc "
                               "limit 1"))
        .toString();
}

}  // namespace stock
