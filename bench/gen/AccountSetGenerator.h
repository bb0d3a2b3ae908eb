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
    // Years of books, ledgerRows each, ending with 2025: written oldest first, so that the ledger's
    // Ids follow the dates, as a shop that kept its history in one set has them.
    int years = 1;
    // Three goods items of storage K00 (which takes six bills in ten) moved far more than the
    // others: the first by nine bills of K00 in ten, the second by one in ten, the third by one
    // in a hundred, so that the stocks' histories span three sizes.
    bool busyStocks = false;
    // Table statistics (ANALYZE): a shop's set has none, as the program never gathers them.
    bool statistics = false;
};

// A size scaled from the number of ledger rows.
SetSize sizeFor(int ledgerRows);

// Makes <dir>/Data/<code>/GoodsManage.mdb and SysData.mdb from the templates in templateDir and
// fills the business database with goods, storages, partners, two accounts and the years of
// purchase and sales bills whose stock, ledger (each row with the stock before it), money journal
// and balances agree. Returns the set's folder; throws db::DbError on failure.
QString generateAccountSet(const QString& templateDir, const QString& dir, const QString& code,
                           const SetSize& size, unsigned seed = 2025);

// The folder of a set kept for the benchmarks under $JXC_BENCH_SETS (default: bench-sets beside
// the program's folder), made from the templates beside the program on first use: code
// L<ledgerRows>, L<ledgerRows>Y<years> with years before 2025, and a B after either with busy
// stocks. Kept sets have no table statistics, as a shop's.
QString keptSet(int ledgerRows, int years = 1, bool busyStocks = false);

// A working copy of a kept set in build/bench/work-sets (made once, kept between runs), for a
// benchmark that opens a set as the program does: opening brings a set's schema to this build's
// template, and the kept sets are shared with other builds.
QString workingCopy(const QString& keptFolder);

// Copies the two templates of templateDir into dir (unless a copy is there already) and points the
// data modules at it. Returns whether the copy was there before; throws db::DbError on failure.
bool openTemplateCopy(const QString& templateDir, const QString& dir);

}  // namespace bench
