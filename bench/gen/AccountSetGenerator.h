#pragma once

#include <QString>

namespace bench {

// What a synthetic account set holds.
struct SetSize {
    int ledgerRows = 10000;  // stock-ledger rows to reach with a year of bills
    int goods = 500;
    int storages = 4;
    int suppliers = 40;
    int clients = 200;
    int linesPerBill = 5;
};

// A size scaled from the number of ledger rows.
SetSize sizeFor(int ledgerRows);

// Makes <dir>/Data/<code>/GoodsManage.mdb and SysData.mdb from the templates in templateDir and
// fills the business database with goods, storages, partners, two accounts and a year (2025) of
// purchase and sales bills whose stock, ledger, money journal and balances agree. Returns the
// set's folder; throws db::DbError on failure.
QString generateAccountSet(const QString& templateDir, const QString& dir, const QString& code,
                           const SetSize& size, unsigned seed = 2025);

// Copies the two templates of templateDir into dir (unless a copy is there already) and points the
// data modules at it. Returns whether the copy was there before; throws db::DbError on failure.
bool openTemplateCopy(const QString& templateDir, const QString& dir);

// Points the data modules at the set with that many ledger rows in $JXC_BENCH_SETS (else
// bench-sets beside the program's folder), in place: for benchmarks that change nothing. Makes
// the set first when it is missing. Returns its folder; stops the program when it cannot open.
QString openSharedSet(int ledgerRows);

}  // namespace bench
