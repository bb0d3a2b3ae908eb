#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace stock {

// The last price and rebate per partner and goods item: SupplierPrice for purchases,
// ClientPrice for sales. One row per pair.
class PriceMemory {
public:
    struct Entry {
        double price = 0;
        double rebate = 0;
    };

    static PriceMemory suppliers(const db::Connection& conn);
    static PriceMemory clients(const db::Connection& conn);

    std::optional<Entry> find(const QString& goodsId, const QString& partner) const;
    void remember(const QString& goodsId, const QString& partner, double price,
                  double rebate) const;

private:
    PriceMemory(const db::Connection& conn, QString table, QString partnerColumn)
        : m_conn(conn), m_table(std::move(table)), m_partner(std::move(partnerColumn)) {}

    const db::Connection& m_conn;
    QString m_table;
    QString m_partner;
};

}  // namespace stock
