/*
 * Closes and reopens accounting months. close marks the month's bills as confirmed, then writes
 * the month's rows into the monthly tables (Monstat, MonSale, MonBalance, MonAccount, MonGainStat,
 * MonAcctStat) from the bills, the stock ledger and the fund journal; undo clears those flags and
 * deletes those rows. Both work inside one db::Transaction and run their refusal check inside it
 * before changing anything. Months close one at a time and in order: with none closed, the first
 * is the start date's month, and only the last closed month can be reopened. Within close the
 * order of writes matters, because MonAcctStat sums the Monstat, MonBalance and MonAccount rows
 * written earlier in the same call.
 */
#include "reports/MonthClosing.h"

#include "base/ActionLog.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"

#include <QHash>
#include <QSqlQuery>

namespace reports {

namespace {

// Amounts are kept at four decimals, as currency columns are.
double money(const QVariant& v) {
    return R(v.toDouble(), 4);
}

// The caption used in messages and in the action log: month 3 of year Y becomes "Y年3月".
QString monthName(YearMonth m) {
    return QStringLiteral("%1年%2月").arg(m.year).arg(m.month);
}

}  // namespace

// Zero-padded to year-month so that the text keys sort in month order; unpadded, month 10 would
// sort before month 9. The Months columns of GsInOutMonth, FundGetPayMonth and DebtMonth are
// compared against this key.
QString monthKey(YearMonth m) {
    return QStringLiteral("%1-%2").arg(m.year, 4, 10, QChar(u'0')).arg(m.month, 2, 10, QChar(u'0'));
}

// The bill tables whose Confirms flag close sets to 1 for the rows dated in the month.
QStringList MonthClosing::flaggedTables() {
    return {QStringLiteral("GoodsIn"),      QStringLiteral("GoodsInT"),
            QStringLiteral("GoodsOut"),     QStringLiteral("GoodsOutT"),
            QStringLiteral("GoodsOtherIn"), QStringLiteral("GoodsOtherOut"),
            QStringLiteral("GoodsCheck"),   QStringLiteral("GoodsMove"),
            QStringLiteral("GoodsPay"),     QStringLiteral("GoodsGet"),
            QStringLiteral("GoodsFare"),    QStringLiteral("GoodsIncome"),
            QStringLiteral("GoodsBank"),    QStringLiteral("SalaTable"),
            QStringLiteral("GoodsOutcome")};
}

// Undo clears Confirms on the flagged tables plus the two order tables, both inserted just before
// SalaTable. Close never sets the flag on the order tables.
QStringList MonthClosing::unflaggedTables() {
    QStringList t = flaggedTables();
    const qsizetype at = t.indexOf(QStringLiteral("SalaTable"));
    t.insert(at, QStringLiteral("GoodsOutOrder"));
    t.insert(at, QStringLiteral("GoodsInOrder"));
    return t;
}

// The tables that hold one closed month's rows by Years and Months; undo deletes the month's rows
// from each of them.
QStringList MonthClosing::monthlyTables() {
    return {QStringLiteral("Monstat"),     QStringLiteral("MonSale"),
            QStringLiteral("MonAccount"),  QStringLiteral("MonBalance"),
            QStringLiteral("MonAcctStat"), QStringLiteral("MonGainStat")};
}

// A Monstat row marks a closed month, so the latest one by Years, then Months, is the last closed
// month. There is none when Monstat is empty.
std::optional<YearMonth> MonthClosing::lastClosed() const {
    QSqlQuery q = m_conn.exec(QStringLiteral(
        "select Years, Months from Monstat order by Years desc, Months desc limit 1"));
    if (!q.next())
        return std::nullopt;
    return YearMonth{q.value(0).toInt(), q.value(1).toInt()};
}

// With nothing closed yet, the first month to close is the start date's month.
YearMonth MonthClosing::nextToClose(const QDate& startDate) const {
    if (auto last = lastClosed())
        return last->next();
    return {startDate.year(), startDate.month()};
}

// Returns an empty string when the month may be closed. The checks run in this order: range,
// already closed, earlier than the last closed month, then not the expected next month. For
// example, if the last closed month is 3, closing month 6 asks the user to close month 4 first.
QString MonthClosing::closeRefusal(YearMonth m, const QDate& startDate) const {
    if (m.month < 1 || m.month > 12 || m.year < 1900 || m.year > 3000)
        return QStringLiteral("月结月份不合法!");
    if (m_conn
            .scalar(QStringLiteral("select 1 from Monstat where Years = ? and Months = ?"),
                    {m.year, m.month})
            .isValid())
        return monthName(m) + QStringLiteral("已经月结,不能重复月结!");
    const auto last = lastClosed();
    // Reached only when m itself is not closed, so an earlier month gets this message rather than
    // the in-order one.
    if (last && *last > m)
        return monthName(*last) + QStringLiteral("已经月结,不能再月结以前的月份!");
    const YearMonth expected = nextToClose(startDate);
    if (m != expected)
        return QStringLiteral("月结必须逐月进行,请先月结") + monthName(expected) +
               QStringLiteral("!");
    return {};
}

// Empty when the month has ended by the business date, or when the month's first day is invalid.
// For a 30-day month, first.addDays(29) is its last day, and a business date on that day or later
// asks nothing.
QString MonthClosing::notEndedQuestion(YearMonth m, const QDate& businessDate) {
    const QDate first = m.first();
    if (!first.isValid() || businessDate >= first.addDays(first.daysInMonth() - 1))
        return {};
    return QStringLiteral(
               "%1还没有结束(业务日期为%2),月结后%1不能再录入单据。\n\n"
               "是否现在月结%1？")
        .arg(monthName(m), text::dateText(businessDate));
}

// Empty when undo is allowed: some month is closed, m is the last one, and m is not a December
// whose year was carried into a new set.
QString MonthClosing::undoRefusal(YearMonth m) const {
    const auto last = lastClosed();
    if (!last)
        return QStringLiteral("没有已月结的月份!");
    if (*last != m)
        return QStringLiteral("只能反月结最后月结的月份") + monthName(*last) + QStringLiteral("!");
    // The new set's opening figures are this December's closing ones: reopened here, the two
    // sets would part without a word.
    if (const auto carried = carriedInto(m.year); m.month == 12 && carried)
        return QStringLiteral(
                   "%1年已经年结,新帐套 %2 的期初数据取自%1年12月的月结,"
                   "不能反月结%1年12月!")
            .arg(m.year)
            .arg(*carried);
    return {};
}

// Empty when the YearCarried table does not exist. Rows come ordered by year, then set code, and a
// null name is read as empty.
QList<MonthClosing::CarriedYear> MonthClosing::carriedYears() const {
    QList<CarriedYear> out;
    if (!m_conn.hasTable(QStringLiteral("YearCarried")))
        return out;
    QSqlQuery q =
        m_conn.exec(QStringLiteral("select Years, AcctCode, coalesce(AcctName, ''), "
                                   "Dates from YearCarried order by Years, AcctCode"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                       text::parseDate(q.value(3).toString())});
    return out;
}

// Lists each set carried out of the year as "code name", or as the code alone when the name is
// empty, joined by 、. Returns nullopt when the year has no such set.
std::optional<QString> MonthClosing::carriedInto(int year) const {
    QStringList sets;
    for (const CarriedYear& c : carriedYears())
        if (c.year == year)
            sets << (c.name.isEmpty() ? c.code : c.code + u' ' + c.name);
    if (sets.isEmpty())
        return std::nullopt;
    return sets.join(QStringLiteral("、"));
}

// With "insert or replace", a row that clashes with an existing one on YearCarried's unique key
// replaces it rather than failing.
void MonthClosing::noteCarried(const CarriedYear& c) const {
    m_conn.exec(QStringLiteral("insert or replace into YearCarried (Years, AcctCode, AcctName, "
                               "Dates) values (?, ?, ?, ?)"),
                {c.year, c.code, c.name, text::dateText(c.day)});
}

// Returns an empty string once the month is committed, or the refusal text otherwise. Progress is
// optional and, when given, is told 20, 40, 60, 80 and 100.
QString MonthClosing::close(YearMonth m, const QDate& startDate, const QDate& businessDate,
                            const Progress& progress) const {
    const auto step = [&](int p) {
        if (progress)
            progress(p);
    };
    // On a refusal, the function returns before commit, so nothing written here is committed.
    db::Transaction t(m_conn);
    // Checked inside the transaction, so nothing closes the month in between.
    if (QString refusal = closeRefusal(m, startDate); !refusal.isEmpty())
        return refusal;
    // The month runs from its first day inclusive to the next month's first day exclusive.
    const QString from = text::dateText(m.first());
    const QString to = text::dateText(m.next().first());
    const QString date = text::dateText(businessDate);

    // The bills are confirmed before any figure is read.
    for (const QString& table : flaggedTables())
        m_conn.execute(
            QStringLiteral("update %1 set Confirms = 1 where Dates >= ? and Dates < ?").arg(table),
            {from, to});
    step(20);
    // The ledger moves and the sales row are each read once and shared: moves by Monstat and
    // MonGainStat, sales by Monstat and MonSale.
    const PeriodMoves moves = readPeriodMoves(m_conn, from, to);
    const QVariantList sales = readSalesLines(from, to);
    writeMonstat(m, moves, sales, from, to, date);
    writeMonSale(m, sales, date);
    step(40);
    // MonBalance and both MonAccount passes must come before writeMonAcctStat, which sums their
    // rows for this month.
    writeMonBalance(m);
    // Clients first, then suppliers, through the same statement with the partner table switched.
    writeMonAccount(m, date, true);
    step(60);
    writeMonAccount(m, date, false);
    step(80);
    writeMonGainStat(m, moves, date);
    writeMonAcctStat(m, date);
    step(100);
    // The action is logged only after the commit.
    t.commit();
    LogAction(QStringLiteral("月结"), monthName(m));
    return {};
}

// Returns an empty string once the month is reopened, or the refusal text. Flags are cleared
// first, then each monthly table's rows for the month are deleted, Monstat among them, so the
// month no longer counts as closed.
QString MonthClosing::undo(YearMonth m, const Progress& progress) const {
    db::Transaction t(m_conn);
    if (QString refusal = undoRefusal(m); !refusal.isEmpty())
        return refusal;
    const QString from = text::dateText(m.first());
    const QString to = text::dateText(m.next().first());
    for (const QString& table : unflaggedTables())
        m_conn.execute(
            QStringLiteral("update %1 set Confirms = 0 where Dates >= ? and Dates < ?").arg(table),
            {from, to});
    if (progress)
        progress(40);
    for (const QString& table : monthlyTables())
        m_conn.execute(QStringLiteral("delete from %1 where Years = ? and Months = ?").arg(table),
                       {m.year, m.month});
    if (progress)
        progress(100);
    t.commit();
    LogAction(QStringLiteral("反月结"), monthName(m));
    return {};
}

// For example, stock now worth 1000, with later months moving 300 in and 100 out at cost, gives
// 1000 - 200 = 800 at the end of m.
double MonthClosing::stockAtEnd(YearMonth m) const {
    // The stock now less what the later months moved (their totals, not their ledger rows).
    const double now =
        m_conn.scalar(QStringLiteral("select coalesce(sum(CostSum), 0) from GoodsStock"))
            .toDouble();
    const double later =
        m_conn
            .scalar(QStringLiteral("select coalesce(sum(InCostSum - OutCostSum), 0) "
                                   "from GsInOutMonth where Months > ?"),
                    {monthKey(m)})
            .toDouble();
    return money(now - later);
}

// Columns 0 and 1 are coalesced for Monstat. Columns 2 to 9 are MonSale's eight values in its
// column order and stay null when the month has no sales line.
QVariantList MonthClosing::readSalesLines(const QString& from, const QString& to) const {
    // One pass over the month's sales lines: their sums and cost (empty: 0), then the sales row
    // as QueryOutGain shows it (empty sums without any line).
    return m_conn.row(
        QStringLiteral(
            "select coalesce(sum(d.Sums), 0), coalesce(sum(d.CostSum), 0), sum(d.Quantity), "
            "sum(d.Sums), sum(d.BackQty), sum(d.BackSum), sum(d.Quantity) - sum(d.BackQty), "
            "sum(d.Sums) - sum(d.BackSum), sum(d.CostSum - d.BCostSum), "
            "sum(d.Sums) - sum(d.BackSum) - sum(d.CostSum) + sum(d.BCostSum) "
            "from GoodsOut m join DetailGsO d on d.BillNo = m.BillNo "
            "where m.Dates >= ? and m.Dates < ?"),
        {from, to});
}

void MonthClosing::writeMonstat(YearMonth m, const PeriodMoves& l, const QVariantList& sales,
                                const QString& from, const QString& to, const QString& date) const {
    // Each read to its end at once, so that no statement stays open under the next ones.
    auto lines = [&](const QString& master, const QString& detail, const QString& columns) {
        // Sums the given columns over a bill table joined with its lines, for bills dated in the
        // month.
        return m_conn.row(QStringLiteral("select %3 from %1 m join %2 d on d.BillNo = m.BillNo "
                                         "where m.Dates >= ? and m.Dates < ?")
                              .arg(master, detail, columns),
                          {from, to});
    };
    // The month's total of line Sums for one bill table, 0 when there are no lines.
    auto one = [&](const QString& master, const QString& detail) {
        return money(lines(master, detail, QStringLiteral("coalesce(sum(d.Sums), 0)")).value(0));
    };
    // Sums a column of the bill table itself. The where argument is an extra filter that starts
    // with "and", or is empty.
    auto bills = [&](const QString& table, const QString& column, const QString& where) {
        return money(m_conn.scalar(QStringLiteral("select coalesce(sum(%2), 0) from %1 "
                                                  "where Dates >= ? and Dates < ? %3")
                                       .arg(table, column, where),
                                   {from, to}));
    };
    const double inSum = one(QStringLiteral("GoodsIn"), QStringLiteral("DetailGsIn"));
    const double inTSum = one(QStringLiteral("GoodsInT"), QStringLiteral("DetailGsInT"));
    const QVariantList back =
        lines(QStringLiteral("GoodsOutT"), QStringLiteral("DetailGsOutT"),
              QStringLiteral("coalesce(sum(d.Sums), 0), coalesce(sum(d.CostSum), 0)"));
    const double outSum = money(sales.value(0));
    const double outTSum = money(back.value(0));
    // Sales cost less the cost of returned goods; for example, 500 - 80 = 420.
    const double costSum = money(money(sales.value(1)) - money(back.value(1)));
    const double otherOut = one(QStringLiteral("GoodsOtherOut"), QStringLiteral("DetailOtherOut"));
    const double otherIn = one(QStringLiteral("GoodsOtherIn"), QStringLiteral("DetailOtherIn"));
    // Only receipts of the listed pay types count; likewise only the listed pay types count for
    // payments below.
    const double getSum = bills(QStringLiteral("GoodsGet"), QStringLiteral("PaySum"),
                                QStringLiteral("and PayType in ('应收款', '预收款', '退货')"));
    const double paySum = bills(QStringLiteral("GoodsPay"), QStringLiteral("PaySum"),
                                QStringLiteral("and PayType in ('应付款', '预付款', '退货')"));
    const double fareSum = bills(QStringLiteral("GoodsFare"), QStringLiteral("FareSum"), {});
    const double otherSum = bills(QStringLiteral("GoodsInCome"), QStringLiteral("FareSum"), {});
    const double otherOutCome =
        bills(QStringLiteral("GoodsOutCome"), QStringLiteral("FareSum"), {});
    const double checkSum = one(QStringLiteral("GoodsCheck"), QStringLiteral("DetailGsC"));
    // GraspSum is the gross profit: sales less returns less net cost, for example 1000 - 100 - 420
    // = 480. ChgCostSum takes the repricing moves and MoveCostSum the transfers.
    m_conn.exec(
        QStringLiteral("insert into Monstat (Years, Months, Dates, InSum, InTSum, OutSum, "
                       "OutTSum, OtherOutSum, OtherInSum, GraspSum, GetSum, PaySum, OtherSum, "
                       "FareSum, CostSum, ChgCostSum, OtherOutCome, CheckSum, StockSum, "
                       "MoveCostSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)"),
        {m.year,      m.month,      date,     inSum,         inTSum,
         outSum,      outTSum,      otherOut, otherIn,       money(outSum - outTSum - costSum),
         getSum,      paySum,       otherSum, fareSum,       costSum,
         l.repricing, otherOutCome, checkSum, stockAtEnd(m), l.transfers});
}

// sales.mid(2) supplies the eight values after Years, Months and Dates, which fills the eleven
// placeholders.
void MonthClosing::writeMonSale(YearMonth m, const QVariantList& sales, const QString& date) const {
    m_conn.execute(QStringLiteral("insert into MonSale (Years, Months, Dates, Quantity, OutSum, "
                                  "BackQty, BackSum, NetQty, NetSum, CostSum, GainSum) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   QVariantList{m.year, m.month, date} + sales.mid(2));
}

// For example, an account with balance 500 now, whose journal nets +120 from this month on, with
// this month's receipts 200 and payments 50, gets FirstSum 380 and LastSum 380 + 200 - 50 = 530.
// An account without journal rows gets its current balance as both.
void MonthClosing::writeMonBalance(YearMonth m) const {
    // Each account's balance now less the journal's totals from the month on, by month.
    m_conn.exec(QStringLiteral(
                    "insert into MonBalance (Years, Months, AccountNo, FirstSum, GetSum, PaySum, "
                    "LastSum) "
                    "select ?, ?, a.Id, round(coalesce(a.BalanceSum, 0) - coalesce(f.later, 0), "
                    "4), round(coalesce(f.g, 0), 4), round(coalesce(f.p, 0), 4), "
                    "round(coalesce(a.BalanceSum, 0) - coalesce(f.later, 0) + coalesce(f.g, 0) - "
                    "coalesce(f.p, 0), 4) "
                    "from AccountSet a left join (select AccountNo, sum(GetSum - PaySum) as "
                    "later, sum(iif(Months = ?, GetSum, 0)) as g, "
                    "sum(iif(Months = ?, PaySum, 0)) as p "
                    "from FundGetPayMonth where Months >= ? group by AccountNo) f "
                    "on f.AccountNo = a.Id order by a.Id"),
                {m.year, m.month, monthKey(m), monthKey(m), monthKey(m)});
}

void MonthClosing::writeMonAccount(YearMonth m, const QString& date, bool clients) const {
    // The debt as the partner statements count it, from the month totals the bills keep
    // (DebtMonth): bills at their lines less the discount, returns at their total, receipts or
    // payments that settle a debt, and a settlement discount on the opening debt. Every
    // partner's row in one statement, rounded as amounts are kept (R, four decimals).
    const QString partner = clients ? QStringLiteral("Client") : QStringLiteral("Supplier");
    const QString kind = clients ? QStringLiteral("C") : QStringLiteral("S");
    const QString month = monthKey(m);

    // The opening debt: last month's closing one; before the first closed month the partner's
    // opening debt and whatever lies before the month, each found through the totals' key.
    const YearMonth prior = m.prior();
    // When the prior month is closed, its MonAccount row carries the opening debt, and the extra
    // DebtMonth sum is replaced by 0.
    const bool priorClosed =
        m_conn
            .scalar(QStringLiteral("select 1 from Monstat where Years = ? and Months = ?"),
                    {prior.year, prior.month})
            .isValid();
    // Used only when a partner has no row in the prior month: the partner's FirstOwe plus this
    // sum, taken over all DebtMonth rows before the month.
    const QString before = priorClosed
                               ? QStringLiteral("0")
                               : QStringLiteral(
                                     "(select total(b.Owed) - total(b.Paid) from DebtMonth b "
                                     "where b.Kind = ? and b.Partner = p.Id and b.Months < ?)");
    // Values follow the placeholders in order: the month and date, the prior month, the kind and
    // month of the subquery only when it is in the SQL, then the kind and month of the join. For
    // example, an opening debt of 100, bills of 300 and settlements of 250 leave NotPay 150.
    QVariantList values{m.year, m.month, date, prior.year, prior.month};
    if (!priorClosed)
        values << kind << month;
    values << kind << month;
    m_conn.execute(
        QStringLiteral(
            "insert into MonAccount (Years, Months, Dates, %1, TotalPay, BePay, NotPay, "
            "firNotpay) "
            "select ?, ?, ?, Id, Total, BePay, R(First + Total - BePay, 4), First from ("
            "select p.Id as Id, R(coalesce((select coalesce(c.NotPay, 0) from MonAccount c "
            "where c.%1 = p.Id and c.%1 <> '' and c.Years = ? and c.Months = ? "
            "order by c.ID desc limit 1), coalesce(p.FirstOwe, 0) + %2), 4) as First, "
            "R(coalesce(d.Owed, 0), 4) as Total, R(coalesce(d.Paid, 0), 4) as BePay "
            "from %1 p left join DebtMonth d on d.Kind = ? and d.Partner = p.Id and "
            "d.Months = ? order by p.Id)")
            .arg(partner, before),
        values);
}

PeriodMoves readPeriodMoves(const db::Connection& conn, const QString& from, const QString& to) {
    // One pass over the period's ledger rows and one over its journal rows. Only the kinds of
    // row a figure takes are read (purchases and their returns take part in none); each row is
    // added once, to its kind's sums (sums_by), not tested against every figure's kind. The two
    // sides of a transfer share one key, so that their sum adds their rows in order as one
    // figure.
    const QHash<QString, QList<double>> kinds = db::sumsByKey(conn.scalar(
        QStringLiteral(
            "select sums_by(case OpType when '调拨入仓' then '调拨出仓' else OpType end, "
            "OutSum, OutCostSum, InSum, InCostSum, "
            "coalesce(InCostSum, 0) - coalesce(OutCostSum, 0)) "
            "from GsInOutDlt indexed by GsInOutDlt_Dates where Dates >= ? and Dates < ? and "
            "OpType in ('销售出仓', '销售退货', '其他出仓', '其他入仓', '成本调价', '调整库存', "
            "'调拨出仓', '调拨入仓')"),
        {from, to}));
    // Indexes of each kind's sums, in the order the sums_by arguments follow the key. A kind with
    // no rows gives an empty list, and value() then gives 0.
    enum Sum { Out, OutCost, In, InCost, CostMoved };
    auto v = [&](const char* kind, Sum sum) {
        return money(kinds.value(QString::fromUtf8(kind)).value(sum));
    };
    // The journal's fees, other income and other expense for the period; each sum is null without
    // rows and is read as 0.
    const QVariantList j =
        conn.row(QStringLiteral("select sum(iif(Optype = '费用支出', coalesce(PaySum, 0), 0)), "
                                "sum(iif(Optype = '其他收入', coalesce(GetSum, 0), 0)), "
                                "sum(iif(Optype = '其他支出', coalesce(PaySum, 0), 0)) "
                                "from FundGetPayDlt indexed by FundGetPayDlt_Dates "
                                "where Dates >= ? and Dates < ?"),
                 {from, to});
    PeriodMoves p;
    p.sales = v("销售出仓", Out);
    p.salesCost = v("销售出仓", OutCost);
    p.returns = v("销售退货", In);
    p.returnsCost = v("销售退货", InCost);
    p.otherOut = v("其他出仓", Out);
    p.otherOutCost = v("其他出仓", OutCost);
    p.otherIn = v("其他入仓", In);
    p.otherInCost = v("其他入仓", InCost);
    // Repricing and transfers take the net cost moved, in less out; transfers net both sides under
    // their shared key.
    p.repricing = v("成本调价", CostMoved);
    p.stockTake = v("调整库存", InCost);
    p.transfers = v("调拨出仓", CostMoved);
    p.fees = money(j.value(0));
    p.otherIncome = money(j.value(1));
    p.otherExpense = money(j.value(2));
    return p;
}

// For example, sales 1000 with returns 100 give InSum 900. A cost of 500 less 80 returned gives
// OutSum 420, and with fees of 30 and nothing else, GetSum 900 and PaySum 450 give GainSum 450.
void MonthClosing::writeMonGainStat(YearMonth m, const PeriodMoves& l, const QString& date) const {
    const double s = money(l.salesCost - l.returnsCost);
    const double inSum = money(l.sales - l.returns);
    // The other receipts' amount less their cost, plus the cost moved by repricing, stock taking
    // and transfers.
    const double otherIn =
        money(l.otherIn - l.otherInCost + l.repricing + l.stockTake + l.transfers);
    const double getSum = money(inSum + otherIn + l.otherIncome);
    const double otherOut = money(l.otherOut - l.otherOutCost);
    const double paySum = money(s + l.fees + otherOut + l.otherExpense);
    m_conn.exec(QStringLiteral("insert into MonGainStat (Years, Months, Dates, GetSum, InSum, "
                               "OtherInSum, OtherGetSum, PaySum, OutSum, OtherOutSum, "
                               "OtherPaySum, OtherFareSum, GainSum, MoveSum) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m.year, m.month, date, getSum, inSum, otherIn, l.otherIncome, paySum, s, otherOut,
                 l.otherExpense, l.fees, money(getSum - paySum), l.transfers});
}

// Reads only rows that this close has already written. Clients and suppliers are told apart by
// which partner column of MonAccount is filled, and a missing Monstat row reads as stock 0.
void MonthClosing::writeMonAcctStat(YearMonth m, const QString& date) const {
    // The month's own rows: the accounts' closing balances and the partners' closing debts.
    const QVariantList month{m.year, m.month};
    const double balance = money(m_conn.scalar(
        QStringLiteral("select coalesce(sum(LastSum), 0) from MonBalance where Years = ? and "
                       "Months = ?"),
        month));
    const double notGet = money(m_conn.scalar(
        QStringLiteral("select coalesce(sum(NotPay), 0) from MonAccount where Years = ? and "
                       "Months = ? and coalesce(Client, '') <> ''"),
        month));
    const double notPay = money(m_conn.scalar(
        QStringLiteral("select coalesce(sum(NotPay), 0) from MonAccount where Years = ? and "
                       "Months = ? and coalesce(Supplier, '') <> ''"),
        month));
    const double stock = money(m_conn.scalar(
        QStringLiteral("select StockSum from Monstat where Years = ? and Months = ?"), month));
    m_conn.exec(QStringLiteral("insert into MonAcctStat (Years, Months, Dates, StockSum, Balance, "
                               "NotGet, NotPay) values (?, ?, ?, ?, ?, ?, ?)"),
                {m.year, m.month, date, stock, balance, notGet, notPay});
}

}  // namespace reports
