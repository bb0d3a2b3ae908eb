#pragma once

#include "base/BillBase.h"
#include "stock/QMExportStock.h"

#include <QString>

namespace db {
class Connection;
}

namespace money {

using bill::Outcome;
using Op = TQMExportStock::Op;

// What every money bill's logic adds to the bill contract: the number column FundBillNo, the
// poster for accounts and the money journal, and the account check.
class MoneyBill : public bill::BillBase {
public:
    MoneyBill(QString moduleCode, QString masterTable);
    ~MoneyBill() override;

    static QString newBillText() { return bill::newBillText(); }

    TQMExportStock& poster() { return m_poster; }

protected:
    // Refuses an account code that the account table does not hold.
    Outcome checkAccount(const QString& account) const;

private:
    TQMExportStock m_poster;
};

// Texts every money bill shows.
using bill::askDeleteText;
using bill::deleteFailedText;
using bill::noBillText;
using bill::saveFailedText;
// The Name of a master-data row by its code; empty when there is none.
QString nameOf(const db::Connection& conn, const QString& table, const QString& code);

}  // namespace money
