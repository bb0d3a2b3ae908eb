#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace stock {

// The delivered or received quantity of order lines (DetailInOrder, DetailOutOrder) that bill
// lines carrying an order number move.
class OrderLines {
public:
    static OrderLines purchase(const db::Connection& conn) {
        return OrderLines(conn, QStringLiteral("DetailInOrder"));
    }
    static OrderLines sales(const db::Connection& conn) {
        return OrderLines(conn, QStringLiteral("DetailOutOrder"));
    }

    // BeQuantity += quantity on the order's line of the goods item; nothing without an order.
    void receive(const QString& orderNo, const QString& goodsId, double quantity) const;

private:
    OrderLines(const db::Connection& conn, QString table)
        : m_conn(conn), m_table(std::move(table)) {}

    const db::Connection& m_conn;
    QString m_table;
};

}  // namespace stock
