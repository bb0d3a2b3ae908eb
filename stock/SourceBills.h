#pragma once

#include "stock/BillFinder.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace stock {

// A line of the bill a return is entered against, as the return takes it over.
struct SourceLine {
    QString goodsId;
    QString goodsName;
    QString unit;
    double quantity = 0;
    double price = 0;
    double rebate = 0;
    double taxRate = 0;
};

// The lines of a purchase or sales bill whose goods item still exists and that returns have not
// wholly taken back, in line order, each with an unticked IsSelect: GoodsId, GoodsName, Unit,
// Quantity (what is left to return), Price, Rebate, TaxRate.
BillFinderQuery sourceLinesQuery(const db::Connection& conn, const BillKind& sourceKind,
                                 const QString& billNo);

// The partner of a purchase or sales bill: its code and name; empty when there is no such bill.
struct SourcePartner {
    QString code;
    QString name;
};
SourcePartner sourcePartner(const db::Connection& conn, const BillKind& sourceKind,
                            const QString& billNo);

}  // namespace stock
