#pragma once

#include "stock/BillFinder.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace db {
class Connection;
}

namespace money {

// What the money-bill finder's fields hold. Texts are matched as typed.
struct FundSearch {
    QDate start;
    QDate end;
    QString billNo;      // a part of the number
    QString objectText;  // a part of the partner's or employee's code typed
    QString objectCode;  // the partner or employee chosen in the picker
};

// How the finder treats one money-bill table: its partner or employee column and caption, its
// amount column, and the bill types it leaves out (those made by return bills).
struct FundFinderTable {
    QString objectColumn;  // Client, Supplier or Clerk
    QString objectTable;   // Client, Supplier or Operationer
    QString caption;       // 客户, 供应商 or 经办人
    QString amountColumn;  // PaySum, FareSum or Sums
    QStringList hiddenTypes;
};
// Throws db::DbError for a table that holds no money bills.
FundFinderTable fundFinderTable(const QString& masterTable);

// The finder's list: FundBillNo, Dates, Name, Sums and Remarks, newest number first; values
// bound.
using FundFinderQuery = stock::BillFinderQuery;
FundFinderQuery fundFinderQuery(const db::Connection& conn, const QString& masterTable,
                                const FundSearch& search);

}  // namespace money
