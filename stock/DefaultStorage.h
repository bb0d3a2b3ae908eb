#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace stock {

// The storage a new bill starts with: the only storage when there is just one, else the storage
// of the line saved last into the kind's line table (when that storage still exists); empty
// otherwise.
QString defaultStorage(const db::Connection& conn, const QString& detailTable);

}  // namespace stock
