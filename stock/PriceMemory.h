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
    // The statements of one memory table, made once.
    struct Texts {
        db::Statement find, remember;
    };
    static Texts texts(const QString& table, const QString& partnerColumn);
    PriceMemory(const db::Connection& conn, const Texts& texts) : m_conn(conn), m_texts(texts) {}

    const db::Connection& m_conn;
    // One per table, kept for the program's run.
    const Texts& m_texts;
};

}  // namespace stock
