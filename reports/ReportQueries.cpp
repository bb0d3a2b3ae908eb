#include "reports/ReportQueries.h"

#include "platform/db/SavedQueries.h"

namespace reports {

namespace {

// Stock of one goods item (and storage) now, less the ledger rows from StartDate and after
// EndDate. %1 narrows GoodsStock, %2 the ledger.
QString stockOfOneGoods(const QString& stockWhere, const QString& ledgerWhere) {
    return QStringLiteral(
               "select c.q - coalesce(m.fromStart, 0) as FirstQty, "
               "c.s - coalesce(m.fromStartSum, 0) as FirstSum, "
               "c.q - coalesce(m.afterEnd, 0) as StkQty, "
               "c.s - coalesce(m.afterEndSum, 0) as StkSum "
               "from (select coalesce(sum(Quantity), 0) as q, coalesce(sum(CostSum), 0) as s "
               "from GoodsStock where %1) c, "
               "(select sum(coalesce(InQty, 0) - coalesce(OutQty, 0)) as fromStart, "
               "sum(coalesce(InCostSum, 0) - coalesce(OutCostSum, 0)) as fromStartSum, "
               "sum(iif(Dates > :EndDate, coalesce(InQty, 0) - coalesce(OutQty, 0), 0)) "
               "as afterEnd, "
               "sum(iif(Dates > :EndDate, coalesce(InCostSum, 0) - coalesce(OutCostSum, 0), 0)) "
               "as afterEndSum "
               "from GsInOutDlt where %2 and Dates >= :StartDate) m")
        .arg(stockWhere, ledgerWhere);
}

// Per goods item over all storages or one (%1 narrows GoodsStock, %2 the ledger and its totals).
// Stock at the end is the stock now less what moved after the period; the opening is the end
// less the period's in plus its out. Whole months come from the month totals: the months of the
// period give its in and out, the later months of the end's quarter and the later quarters what
// moved after it (each row goes into one side only, so the sums are filtered rather than fed
// zeros). Only the ledger rows of the first month before StartDate and of the last month after
// EndDate are read, to take them out again. Each source is added up per goods item, then all
// of them once more.
QString stockTotal(const QString& stockWhere, const QString& ledgerWhere) {
    // The first month of the quarter after EndDate's.
    const QString nextQuarter = QStringLiteral(
        "substr(date(:EndDate, 'start of month', '+' || (3 - (substr(:EndDate, 6, 2) - 1) % 3) "
        "|| ' months'), 1, 7)");
    return QStringLiteral(
               "with cut as (select GoodsId, Dates > :EndDate as tail, coalesce(InQty, 0) as i, "
               "coalesce(InCostSum, 0) as iv, coalesce(OutQty, 0) as o, "
               "coalesce(OutCostSum, 0) as ov from GsInOutDlt indexed by GsInOutDlt_Dates "
               "where Dates >= date(:StartDate, 'start of month') and Dates < :StartDate and %2 "
               "union all select GoodsId, 1, coalesce(InQty, 0), coalesce(InCostSum, 0), "
               "coalesce(OutQty, 0), coalesce(OutCostSum, 0) "
               "from GsInOutDlt indexed by GsInOutDlt_Dates where Dates > :EndDate "
               "and Dates < date(:EndDate, 'start of month', '+1 month') and %2), "
               "parts (GoodsId, q, s, i, iv, o, ov, lq, ls) as ("
               "select GoodsId, sum(Quantity), sum(CostSum), 0, 0, 0, 0, 0, 0 "
               "from GoodsStock where %1 group by GoodsId "
               "union all select GoodsId, 0, 0, "
               "sum(InQty) filter (where Months <= substr(:EndDate, 1, 7)), "
               "sum(InCostSum) filter (where Months <= substr(:EndDate, 1, 7)), "
               "sum(OutQty) filter (where Months <= substr(:EndDate, 1, 7)), "
               "sum(OutCostSum) filter (where Months <= substr(:EndDate, 1, 7)), "
               "sum(InQty - OutQty) filter (where Months > substr(:EndDate, 1, 7)), "
               "sum(InCostSum - OutCostSum) filter (where Months > substr(:EndDate, 1, 7)) "
               "from GsInOutMonth where Months >= substr(:StartDate, 1, 7) and Months < %3 "
               "and %2 group by GoodsId "
               "union all select GoodsId, 0, 0, 0, 0, 0, 0, sum(InQty - OutQty), "
               "sum(InCostSum - OutCostSum) from GsInOutQuarter where Quarters >= %3 and %2 "
               "group by GoodsId "
               "union all select GoodsId, 0, 0, -sum(i), -sum(iv), -sum(o), -sum(ov), "
               "sum(iif(tail, i - o, 0)), sum(iif(tail, iv - ov, 0)) from cut group by GoodsId), "
               "f as (select GoodsId, total(q) - total(lq) - total(i) + total(o) as FirstQty, "
               "total(s) - total(ls) - total(iv) + total(ov) as FirstSum, total(i) as InQty, "
               "total(iv) as InSum, total(o) as OutQty, total(ov) as OutSum "
               "from parts group by GoodsId) "
               "select f.GoodsId, g.Name as GoodsName, g.SortCode, g.Unit, f.FirstQty, f.FirstSum, "
               "f.InQty, f.InSum, f.OutQty, f.OutSum, f.FirstQty + f.InQty - f.OutQty as StkQty, "
               "f.FirstSum + f.InSum - f.OutSum as StkSum "
               "from f left join Goods g on g.Id = f.GoodsId order by f.GoodsId")
        .arg(stockWhere, ledgerWhere, nextQuarter);
}

// One account's balance before StartDate, its movements up to EndDate and its balance then.
// %1 is the first day as SQL, %2 the last.
QString accountPeriod(const QString& first, const QString& last) {
    return QStringLiteral(
               "select c.b - coalesce(m.later, 0) as FirstSum, coalesce(m.GetSum, 0) as GetSum, "
               "coalesce(m.PaySum, 0) as PaySum, "
               "c.b - coalesce(m.later, 0) + coalesce(m.GetSum, 0) - coalesce(m.PaySum, 0) "
               "as LastSum "
               "from (select coalesce(sum(BalanceSum), 0) as b from AccountSet "
               "where Id = :AccountPara) c, "
               "(select sum(coalesce(GetSum, 0) - coalesce(PaySum, 0)) as later, "
               "sum(iif(Dates <= %2, coalesce(GetSum, 0), 0)) as GetSum, "
               "sum(iif(Dates <= %2, coalesce(PaySum, 0), 0)) as PaySum "
               "from FundGetPayDlt where AccountNo = :AccountPara and Dates >= %1) m")
        .arg(first, last);
}

QString monthStart(const QString& year, const QString& month) {
    // Not through arg(): its place markers would take the format's %04 and %02.
    return QStringLiteral("printf('%04d-%02d-01', ") + year + QStringLiteral(", ") + month +
           QStringLiteral(")");
}

}  // namespace

void registerReportQueries() {
    using db::SavedQueries;
    SavedQueries::add(QStringLiteral("QueryStock1"),
                      stockOfOneGoods(QStringLiteral("GoodsId = :GoodsPara and StorageNo = "
                                                     ":StoragePara"),
                                      QStringLiteral("GoodsId = :GoodsPara and StorageNo = "
                                                     ":StoragePara")));
    SavedQueries::add(QStringLiteral("QueryStock2"),
                      stockOfOneGoods(QStringLiteral("GoodsId = :GoodsPara"),
                                      QStringLiteral("GoodsId = :GoodsPara")));
    SavedQueries::add(QStringLiteral("StkStockTotal"),
                      stockTotal(QStringLiteral("1"), QStringLiteral("1")));
    SavedQueries::add(QStringLiteral("StkStockTotal1"),
                      stockTotal(QStringLiteral("StorageNo = :StoragePara"),
                                 QStringLiteral("StorageNo = :StoragePara")));
    SavedQueries::add(
        QStringLiteral("StkGetPayTotal"),
        QStringLiteral(
            "select a.Id as AccountNo, a.Id, coalesce(a.BalanceSum, 0) - coalesce(m.later, 0) "
            "as FirstSum, coalesce(m.GetSum, 0) as GetSum, coalesce(m.PaySum, 0) as PaySum, "
            "coalesce(a.BalanceSum, 0) - coalesce(m.later, 0) + coalesce(m.GetSum, 0) "
            "- coalesce(m.PaySum, 0) as LastSum "
            "from AccountSet a left join (select AccountNo, "
            "sum(coalesce(GetSum, 0) - coalesce(PaySum, 0)) as later, "
            "sum(iif(Dates <= :EndDate, coalesce(GetSum, 0), 0)) as GetSum, "
            "sum(iif(Dates <= :EndDate, coalesce(PaySum, 0), 0)) as PaySum "
            "from FundGetPayDlt indexed by FundGetPayDlt_Dates where Dates >= :StartDate "
            "group by AccountNo) m "
            "on m.AccountNo = a.Id order by a.Id"));
    SavedQueries::add(QStringLiteral("StkGetPayTotal1"),
                      accountPeriod(QStringLiteral(":StartDate"), QStringLiteral(":EndDate")));
    // A month's last day is the day before the next month's first.
    SavedQueries::add(
        QStringLiteral("StkGetPayTotal2"),
        accountPeriod(
            monthStart(QStringLiteral(":YearPara"), QStringLiteral(":MonthPara")),
            QStringLiteral("date(%1, '+1 month', '-1 day')")
                .arg(monthStart(QStringLiteral(":YearPara"), QStringLiteral(":MonthPara")))));
    SavedQueries::add(
        QStringLiteral("StkPrdStock"),
        QStringLiteral(
            "select s.GoodsId, s.StorageNo, s.Quantity - coalesce(m.q, 0) as StkQty, "
            "s.CostSum - coalesce(m.s, 0) as StkSum "
            "from GoodsStock s left join (select GoodsId, StorageNo, "
            "sum(coalesce(InQty, 0) - coalesce(OutQty, 0)) as q, "
            "sum(coalesce(InCostSum, 0) - coalesce(OutCostSum, 0)) as s "
            "from GsInOutDlt indexed by GsInOutDlt_Dates where Dates >= date(%1, '+1 month') "
            "group by GoodsId, StorageNo) m "
            "on m.GoodsId = s.GoodsId and m.StorageNo = s.StorageNo "
            "order by s.GoodsId, s.StorageNo")
            .arg(monthStart(QStringLiteral(":cYear"), QStringLiteral(":cMonth"))));
}

QStringList reportQueryNames() {
    return {QStringLiteral("QueryStock1"),     QStringLiteral("QueryStock2"),
            QStringLiteral("StkStockTotal"),   QStringLiteral("StkStockTotal1"),
            QStringLiteral("StkGetPayTotal"),  QStringLiteral("StkGetPayTotal1"),
            QStringLiteral("StkGetPayTotal2"), QStringLiteral("StkPrdStock")};
}

}  // namespace reports
