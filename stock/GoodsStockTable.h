#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace stock {

// One stock balance row: quantity and moving-average cost of a goods item in a storage.
struct StockRow {
    qint64 id = 0;
    double quantity = 0;
    double costPrice = 0;
    double costSum = 0;
    // False when a stored value was empty (read as 0; a sum with it stays empty).
    bool complete = true;
};

// The SQL of the stock balance table (GoodsStock, or the table the poster is given). Quantity is a
// currency column, so what is written into it is rounded to 4 decimals.
class GoodsStockTable {
public:
    // The table name must be a checked one (Connection::checkedTable) or a literal.
    GoodsStockTable(const db::Connection& conn, const QString& table);

    std::optional<StockRow> find(const QString& goodsId, const QString& storageNo) const;
    void insert(const QString& goodsId, const QString& storageNo, double quantity, double costPrice,
                double costSum) const;
    // Quantity += quantity, CostSum += costSum; the cost price is set when given.
    void add(qint64 id, double quantity, std::optional<double> costPrice, double costSum) const;
    // The row as add() leaves it, worked out as its statement works it out; none for a row
    // that was not complete.
    static std::optional<StockRow> added(const StockRow& row, double quantity,
                                         std::optional<double> costPrice, double costSum);

    // The opening columns of a row: what the row's Quantity and CostSum hold of the opening.
    struct Opening {
        double quantity = 0, price = 0, sum = 0;
    };
    std::optional<Opening> opening(const QString& goodsId, const QString& storageNo) const;
    // Writes a row's balance and its opening columns; a new row when there is none.
    void setWithOpening(const QString& goodsId, const QString& storageNo, const StockRow& balance,
                        const Opening& opening) const;
    // Deletes the row when it holds nothing and nothing names it: no quantity, value or opening,
    // no ledger row and no opening entry.
    void dropUnused(const QString& goodsId, const QString& storageNo) const;

private:
    const db::Connection& m_conn;
    QString m_table;
    // The statements of a posting, made once per object (the poster keeps one).
    db::Statement m_find, m_insert, m_addAtPrice, m_add, m_dropUnused, m_opening;
};

}  // namespace stock
