#pragma once

#include <QStringList>

namespace reports {

// Registers the saved queries with parameters (run through Connection::execSaved). Dates are
// "yyyy-MM-dd" texts; codes are texts; years and months numbers. Stock and money figures at a
// date are the current balance less the movements from that date on, so a period near today
// reads only its own and later ledger rows; StkStockTotal reads whole months and quarters from
// the month and quarter totals (GsInOutMonth, GsInOutQuarter) and only the ledger rows of the
// months its period cuts.
//   QueryStock1  (StartDate, EndDate, StoragePara, GoodsPara) one row: FirstQty, FirstSum,
//                StkQty, StkSum of one goods item in one storage
//   QueryStock2  (StartDate, EndDate, GoodsPara) the same over all storages
//   StkStockTotal (StartDate, EndDate), StkStockTotal1 (+ StoragePara) one row per goods item:
//                GoodsId, GoodsName, SortCode, Unit, FirstQty, FirstSum, InQty, InSum, OutQty,
//                OutSum, StkQty, StkSum
//   StkGetPayTotal (StartDate, EndDate) one row per account: AccountNo, FirstSum, GetSum,
//                PaySum, LastSum
//   StkGetPayTotal1 (StartDate, EndDate, AccountPara), StkGetPayTotal2 (YearPara, MonthPara,
//                AccountPara) one row: FirstSum, GetSum, PaySum, LastSum (never empty)
//   StkPrdStock  (cYear, cMonth) one row per goods item and storage: GoodsId, StorageNo, StkQty,
//                StkSum at the end of that month
void registerReportQueries();
// The names registered above.
QStringList reportQueryNames();

}  // namespace reports
