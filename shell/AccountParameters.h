#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>

struct LoginContext;

// The account set's parameter row (AcctInfo of the system database) as the parameter dialog
// edits it and the login context uses it.
namespace params {

struct AccountParameters {
    QString CorpName, LawMan, Bank, BankNo, TaxNo, Tel, PostCode, Addr;
    int QuantDeci = 2;
    int PriceDeci = 2;
    int SumDeci = 2;
    double TaxRate = 0;  // a whole percentage: 17 is 17 %
    QString ReportTitle;
    int BillLen = 80;
    bool IfExcess = false;
    bool IfBackup = false;
    bool IfTaxPrice = false;
    bool IfAlert = false;
};

// The row of the account set; false when the set has none (p keeps its defaults).
bool Load(const db::Connection& sys, const QString& acctName, AccountParameters* p);
// Writes the row (adds it when the set has none); refuses decimals outside 0..6 (quantities) or
// 0..4 (prices, amounts), a tax rate outside 0..100 and a bill length outside 1..9999 with the
// message returned; empty when saved.
QString Save(const db::Connection& sys, const QString& acctName, const AccountParameters& p);
// Puts the values into the login context: the tax rate as a fraction of its whole percentage.
void Apply(const AccountParameters& p, LoginContext& ctx);

// Gives every row of Goods, Client or Supplier that has a name but no pinyin code its three
// search codes from the name; rows with a code keep it. progress(index, count) per row.
// Returns the number of rows given codes.
int MakeSearchCodes(const db::Connection& business, const QString& table,
                    const std::function<void(int, int)>& progress = {});

}  // namespace params
