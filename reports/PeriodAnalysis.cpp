/*
 * Builds the statements and lines behind the period and monthly statistics windows. MonthTableSql
 * turns a table choice and the typed year and month into a bound query. BusinessLines folds
 * readPeriodMoves into fifteen income, expense and profit lines, and BusinessDetail turns one of
 * those lines back into a drill-down statement. PositionLines values stock, cash and debts at both
 * ends of a period. The WithoutCost filters take the finished lines and drop what a user without
 * the cost right may not see, so they run after the lines are built.
 */
#include "reports/PeriodAnalysis.h"

#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "reports/AccountReports.h"
#include "reports/MonthClosing.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace reports {

namespace {

// Rounds to four decimals, the precision the PeriodMoves amounts are kept in.
double money(const QVariant& v) {
    return R(v.toDouble(), 4);
}

// Also true for an empty string; MonthFieldValid handles empty text before calling it.
bool allDigits(const QString& t) {
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

}  // namespace

// Example: " 07 " trims to "07", which is all digits and 7 <= 12, so it is valid. "13" as a month
// is refused, and so is "7a" in either field. A sign fails the digit test, so "-1" is refused too.
bool MonthFieldValid(const QString& text, bool isMonth) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    if (!allDigits(t))
        return false;
    return !isMonth || t.toInt() <= 12;
}

MonthTableQuery MonthTableSql(const QString& table, const QString& year, const QString& month) {
    // Only the closing's four tables, by their own spelling.
    static const QStringList kTables = {QStringLiteral("Monstat"), QStringLiteral("MonGainStat"),
                                        QStringLiteral("MonSale"), QStringLiteral("MonAcctStat")};
    // An unknown or misspelled name falls back to Monstat, the list's first entry. Only the
    // matched spelling goes into the SQL, never the caller's text.
    QString name = kTables.first();
    for (const QString& t : kTables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            name = t;
    MonthTableQuery q;
    QStringList where;
    // Year and month are bound as integers, never spliced in. Example: table "monsale", year empty
    // and month " 3" give "select *, iif(...) as GainRate from MonSale where (Months = ?) order by
    // Years, Months" with the values {3}.
    if (!year.trimmed().isEmpty()) {
        where << QStringLiteral("(Years = ?)");
        q.values << year.trimmed().toInt();
    }
    if (!month.trimmed().isEmpty()) {
        where << QStringLiteral("(Months = ?)");
        q.values << month.trimmed().toInt();
    }
    // coalesce makes a null cost count as zero, so such a row shows a null rate instead of
    // dividing by zero.
    const QString columns =
        name == u"MonSale" ? QStringLiteral(
                                 "*, iif(coalesce(CostSum, 0) <> 0, R(GainSum / CostSum * 100, 2), "
                                 "null) as GainRate")
                           : QStringLiteral("*");
    q.sql = QStringLiteral("select %1 from %2").arg(columns, name);
    if (!where.isEmpty())
        q.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // The monthly business and sales tables list by month; the others as stored.
    q.sql += name == u"Monstat" || name == u"MonSale" ? QStringLiteral(" order by Years, Months")
                                                      : QStringLiteral(" order by ID");
    return q;
}

QList<AnalysisLine> BusinessLines(const db::Connection& conn, const QDate& from, const QDate& to) {
    // readPeriodMoves leaves out its upper bound, so the day after to is passed to include to
    // itself.
    const PeriodMoves p =
        readPeriodMoves(conn, text::dateText(from), text::dateText(to.addDays(1)));
    const double sales = money(p.sales - p.returns);
    // Other goods taken in count as income only by their amount above cost.
    const double otherIn = money(p.otherIn - p.otherInCost);
    // Example: otherIn 50, repricing 10, stockTake -5 and transfers 0 give goodsIncome 55.
    const double goodsIncome = money(otherIn + p.repricing + p.stockTake + p.transfers);
    const double income = money(sales + goodsIncome + p.otherIncome);
    // Returns take their cost back out of the cost of sales, as their amount comes out of sales.
    const double cost = money(p.salesCost - p.returnsCost);
    const double otherOut = money(p.otherOut - p.otherOutCost);
    const double expense = money(cost + otherOut + p.fees + p.otherExpense);
    // LineHoldsCost and BusinessDetail match these names by their text, so renaming a line means
    // changing them too. The goods heading on the expense side and its only line carry the same
    // amount.
    return {{QStringLiteral("【收入类】"), income},
            {QStringLiteral("     [销售收入]"), sales},
            {QStringLiteral("     [商品类其他收入]"), goodsIncome},
            {QStringLiteral("        其他入库收入"), otherIn},
            {QStringLiteral("        库存调价收入"), p.repricing},
            {QStringLiteral("        库存盘点收入"), p.stockTake},
            {QStringLiteral("        调拨差价收入"), p.transfers},
            {QStringLiteral("     [其他收入]"), p.otherIncome},
            {QStringLiteral("【支出类】"), expense},
            {QStringLiteral("     [销售成本]"), cost},
            {QStringLiteral("     [商品类其他支出]"), otherOut},
            {QStringLiteral("        其他出库支出"), otherOut},
            {QStringLiteral("     [费用支出]"), p.fees},
            {QStringLiteral("     [其他支出]"), p.otherExpense},
            {QStringLiteral("【利润】"), money(income - expense)}};
}

bool LineHoldsCost(const QString& lineName) {
    // Only the sales and the money journal's lines hold no cost: the goods moved at cost, the
    // cost of sales and every total over them do.
    const QString name = lineName.trimmed();
    // Names are compared after trimming, so indented lines match. The 【】 headings are not in this
    // list, so they count as holding cost.
    for (const char16_t* plain : {u"[销售收入]", u"[其他收入]", u"[费用支出]", u"[其他支出]"})
        if (name == QString::fromUtf16(plain))
            return false;
    return true;
}

QList<AnalysisLine> BusinessLinesWithoutCost(QList<AnalysisLine> lines) {
    // Four of the fifteen lines remain: sales, other income, fees and other expense.
    lines.removeIf([](const AnalysisLine& l) { return LineHoldsCost(l.name); });
    return lines;
}

DetailQuery BusinessDetail(const QString& lineName, const QDate& from, const QDate& to,
                           bool seesCosts) {
    DetailQuery d;
    // This is checked before the sum test, so a user without the right gets the cost refusal even
    // on 【利润】.
    if (!seesCosts && LineHoldsCost(lineName)) {
        d.refusal = QStringLiteral("对不起,你没有查看成本价权限!");
        return d;
    }
    // Sum lines are matched by substring before the kinds table, so "[商品类其他收入]" never reaches the
    // "其他收入" kind.
    for (const char* sum : {"收入类", "支出类", "利润", "商品类其他收入", "商品类其他支出"})
        if (lineName.contains(QString::fromUtf8(sum))) {
            d.refusal = QStringLiteral("请先选择明细类!");
            return d;
        }
    struct Kind {
        const char* text;
        const char* add;
        const char* dec;
        const char* ops;
        bool journal;
    };
    // add and dec are the expressions of the increase and the decrease. The first entry whose text
    // the line contains wins.
    static const Kind kinds[] = {
        {"销售收入", "OutSum", "InSum", "'销售出仓', '销售退货'", false},
        {"其他入库收入", "InSum - InCostSum", "OutSum - OutCostSum", "'其他入仓'", false},
        {"库存盘点收入", "InCostSum", "OutCostSum", "'调整库存'", false},
        {"库存调价收入", "InCostSum", "OutCostSum", "'成本调价'", false},
        {"调拨差价收入", "InCostSum", "OutCostSum", "'调拨出仓', '调拨入仓'", false},
        {"销售成本", "OutCostSum", "InCostSum", "'销售出仓', '销售退货'", false},
        {"其他出库支出", "OutSum - OutCostSum", "InSum - InCostSum", "'其他出仓'", false},
        {"其他收入", "GetSum", "PaySum", "'其他收入'", true},
        {"其他支出", "PaySum", "GetSum", "'其他支出'", true},
        {"费用支出", "PaySum", "GetSum", "'费用支出'", true},
    };
    for (const Kind& k : kinds) {
        if (!lineName.contains(QString::fromUtf8(k.text)))
            continue;
        // A side a row does not fill counts as 0.
        auto zero = [](QString e) {
            for (const char* c : {"InCostSum", "OutCostSum", "InSum", "OutSum", "GetSum", "PaySum"})
                e.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(c))),
                          QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(c)));
            return e;
        };
        const QString add = zero(QString::fromLatin1(k.add));
        const QString dec = zero(QString::fromLatin1(k.dec));
        // Journal rows are listed one by one. Ledger rows are summed per day, bill and operation,
        // because one bill has many goods rows.
        if (k.journal)
            d.sql = QStringLiteral(
                        "select Dates, FundBillNo as BillNo, Optype as OpType, %1 as "
                        "AddSum, %2 as DecSum from FundGetPayDlt "
                        "where Dates >= ? and Dates <= ? and Optype in (%3) "
                        "order by Dates, Id")
                        .arg(add, dec, QString::fromUtf8(k.ops));
        else
            d.sql = QStringLiteral(
                        "select Dates, BillNo, OpType, sum(%1) as AddSum, sum(%2) as "
                        "DecSum from GsInOutDlt where Dates >= ? and Dates <= ? and "
                        "OpType in (%3) group by Dates, BillNo, OpType order by Dates")
                        .arg(add, dec, QString::fromUtf8(k.ops));
        // Both ends are bound inclusively, with to itself rather than the day after it.
        d.values = {text::dateText(from), text::dateText(to)};
        return d;
    }
    // A line that no kind matches gets an empty sql and an empty refusal.
    return d;
}

QList<PositionLine> PositionLines(const db::Connection& conn, const QDate& from, const QDate& to,
                                  bool withBlanks) {
    const QString d1 = text::dateText(from);
    const QString d2 = text::dateText(to);
    const QVariant blank;
    QList<PositionLine> lines;
    // Stock: the value now, less what moved after the period and in it.
    const double now =
        money(conn.scalar(QStringLiteral("select coalesce(sum(CostSum), 0) from GoodsStock")));
    // A single pass over the ledger from d1 on. Column 0 is the net cost moved after d2, and
    // column 1 is the net cost moved within d1..d2.
    QSqlQuery moves =
        conn.exec(QStringLiteral("select coalesce(sum(iif(Dates > ?, coalesce(InCostSum, 0) - "
                                 "coalesce(OutCostSum, 0), 0)), 0), "
                                 "coalesce(sum(iif(Dates <= ?, coalesce(InCostSum, 0) - "
                                 "coalesce(OutCostSum, 0), 0)), 0) "
                                 "from GsInOutDlt indexed by GsInOutDlt_Dates where Dates >= ?"),
                  {d2, d2, d1});
    moves.next();
    // Example: a stock of 1000 now, 200 moved after the period and 300 moved within it give an end
    // of 800 and a start of 500.
    const double end = money(now - money(moves.value(0)));
    lines.append({QStringLiteral("【库存商品总值】"), money(end - money(moves.value(1))), end});
    if (withBlanks)
        lines.append({QString(), blank, blank});

    QSqlQuery cash =
        conn.execSaved(QStringLiteral("StkGetPayTotal"),
                       {{QStringLiteral("StartDate"), d1}, {QStringLiteral("EndDate"), d2}});
    QList<PositionLine> accounts;
    double first = 0, last = 0;
    // The totals are added unrounded and rounded once. Each account's values are kept as read.
    while (cash.next()) {
        const double f = cash.value(QStringLiteral("FirstSum")).toDouble();
        const double l = cash.value(QStringLiteral("LastSum")).toDouble();
        first += f;
        last += l;
        accounts.append({cash.value(QStringLiteral("AccountNo")).toString(), f, l});
    }
    lines.append({QStringLiteral("【现金银行余额】"), R(first, 4), R(last, 4)});
    lines += accounts;

    // What partners owe, as their summaries count it.
    const DebtTotals get = DebtTotalsOfPeriod(conn, receivables(), from, to);
    lines.append({QStringLiteral("【期末欠收款】"), get.start, get.end});
    if (withBlanks)
        lines.append({QString(), blank, blank});
    const DebtTotals pay = DebtTotalsOfPeriod(conn, payables(), from, to);
    lines.append({QStringLiteral("【期末欠付款】"), pay.start, pay.end});
    return lines;
}

QList<PositionLine> PositionLinesWithoutCost(QList<PositionLine> lines) {
    // The stock line and the blank line after it.
    if (!lines.isEmpty() && lines.first().name == u"【库存商品总值】") {
        lines.removeFirst();
        if (!lines.isEmpty() && lines.first().name.isEmpty())
            lines.removeFirst();
    }
    return lines;
}

}  // namespace reports
