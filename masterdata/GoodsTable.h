#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>
#include <optional>

// The prices and names of a goods item that bills read, and the last prices they write.
struct GoodsPrices {
    QString name;
    QString unit;
    double inPrice = 0;      // purchase reference price
    double singlePrice = 0;  // retail reference price
    double lastInPrice = 0;
    double lastSalePrice = 0;
};

class GoodsTable {
public:
    explicit GoodsTable(const db::Connection& conn) : m_conn(conn) {}

    std::optional<GoodsPrices> prices(const QString& goodsId) const;
    // LastInPrice, 0 when the goods item is missing or has none.
    double lastInPrice(const QString& goodsId) const;
    void setLastInPrice(const QString& goodsId, double price) const;
    void setLastSalePrice(const QString& goodsId, double price) const;
    // The goods item whose code, else whose barcode, is the text (codes ignore case); empty when
    // none. The text is a value, never a pattern.
    QString findByCodeOrBarcode(const QString& text) const;
    // The codes of the goods items named exactly so.
    QStringList findByName(const QString& name) const;

private:
    const db::Connection& m_conn;
};

// What values again the stocks a goods item's 进货参考价 values (those without an opening, which
// start there) once that price changed: the stock books fill it at start-up. Runs inside the
// save's transaction; throws bill::Refusal where that would change a closed month.
void SetInPriceRevaluer(std::function<void(const db::Connection&, const QString& goodsId)> revalue);
void RevalueAtInPrice(const db::Connection& conn, const QString& goodsId);
