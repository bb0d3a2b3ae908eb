/*
 * Clears a set's business data inside one transaction, in one of three modes. Mode::All and
 * Mode::Business delete every row of the tables TablesEmptied lists: bills and books, plus master
 * data for All. Mode::UpToMonth first turns the figures at the end of a closed month into openings
 * (partner debts, account balances, stock), then deletes the dated bills, ledgers and salary
 * sheets up to that month. CheckMonth validates the month beforehand and LossText describes what a
 * mode deletes. Progress is reported from 0 to 100 through an optional callback.
 */
#include "shell/ClearData.h"

#include "base/ActionLog.h"
#include "platform/db/Transaction.h"
#include "platform/text/Round.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace clearing {

namespace {

// Bill lines and masters of the stock side, emptied by Mode::Business and Mode::All.
const char* const kStockBills[] = {
    "DetailGsIn",    "GoodsIn",      "DetailGsInT",    "GoodsInT",     "DetailGsO", "GoodsOut",
    "DetailGsOutT",  "GoodsOutT",    "DetailGsC",      "GoodsCheck",   "DetailGsM", "GoodsMove",
    "DetailOtherIn", "GoodsOtherIn", "DetailOtherOut", "GoodsOtherOut"};
const char* const kMoneyBills[] = {
    "DetailPay",    "GoodsPay",      "DetailGet",    "GoodsGet",       "DetailFare",
    "GoodsFare",    "DetailIncome",  "GoodsIncome",  "GoodsBank",      "DetailOutcome",
    "GoodsOutcome", "DetailInOrder", "GoodsInOrder", "DetailOutOrder", "GoodsOutOrder"};
// Prices per partner, balances, ledgers, openings, accounts, month tables and salary sheets; the
// ledger's month totals follow the ledger.
const char* const kBooks[] = {"ClientPrice",  "SupplierPrice",  "GoodsStock",    "GsInOutDlt",
                              "GsInOutMonth", "GsInOutQuarter", "FundGetPayDlt", "FundGetPayMonth",
                              "DebtMonth",    "DebtTotal",      "FirstStock",    "DltAccount",
                              "AccountSet",   "FirstAccount",   "MonStat",       "MonSale",
                              "MonAccount",   "MonBalance",     "MonAcctStat",   "MonGainStat",
                              "SalaTable",    "SalaTableDlt"};
// Added only for Mode::All, so Mode::Business keeps master data.
const char* const kMasterData[] = {
    "Goods",    "Client",    "Supplier",   "Operationer",  "Storage",    "Paymode",   "Fare",
    "BriefSet", "GoodsSort", "ClientSort", "SupplierSort", "Department", "OtherType", "SalaBasic"};

// A master table with its lines, deleted through the master's date.
struct Dated {
    const char* lines;   // null: the master has none
    const char* master;  // its own Dates decide
};
// deleteHistory walks these in order, and its progress divides by their count. An entry with no
// lines deletes rows of the master alone.
const Dated kDated[] = {
    {"DetailGsIn", "GoodsIn"},
    {"DetailGsInT", "GoodsInT"},
    {"DetailGsO", "GoodsOut"},
    {"DetailGsOutT", "GoodsOutT"},
    {"DetailOtherIn", "GoodsOtherIn"},
    {"DetailOtherOut", "GoodsOtherOut"},
    {"DetailGsC", "GoodsCheck"},
    {"DetailGsM", "GoodsMove"},
    {"DetailPay", "GoodsPay"},
    {"DetailGet", "GoodsGet"},
    {"DetailFare", "GoodsFare"},
    {"DetailIncome", "GoodsIncome"},
    {nullptr, "GoodsBank"},
    {"DetailInOrder", "GoodsInOrder"},
    {"DetailOutOrder", "GoodsOutOrder"},
    {nullptr, "DltAccount"},
    {"DetailOutcome", "GoodsOutcome"},
    {nullptr, "GsInOutDlt"},
    {nullptr, "FundGetPayDlt"},
};

// The database's own spelling of a table, or empty when it has none.
QString tableOf(const db::Connection& conn, const char* name) {
    const QString n = QString::fromLatin1(name);
    // A name the database lacks yields empty, which every caller uses to skip that table.
    return conn.hasTable(n) ? conn.checkedTable(n) : QString();
}

// Each table the database has is added once, compared case-insensitively, in the order of names.
void addTables(const db::Connection& conn, QStringList& out, const auto& names) {
    for (const char* n : names) {
        const QString t = tableOf(conn, n);
        if (!t.isEmpty() && !out.contains(t, Qt::CaseInsensitive))
            out << t;
    }
}

// The first day after the month, as the dates are stored: rows dated before it belong to the
// month or earlier (date-times included).
QString dayAfter(int year, int month) {
    // For 2023 and 12 this gives "2024-01-01"; for 2023 and 5, "2023-06-01". A stored "2023-05-31
    // 18:00" sorts below "2023-06-01" as text, so a plain "Dates < ?" catches date-times too.
    return QDate(year, month, 1).addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
}

// Clear calls this before deleteHistory, while the dated rows the queries and StkPrdStock read are
// still in place.
void carryForward(const db::Connection& conn, int year, int month, int sumDeci) {
    // Debts: the partner's figure of the closed month; a partner without one keeps its own.
    for (const char* side : {"Client", "Supplier"}) {
        const QString s = QString::fromLatin1(side);
        // The MonAccount column named after the side holds the partner's Id. The row with the
        // highest ID for that month wins, and coalesce leaves FirstOwe as it was when there is
        // none.
        conn.exec(QStringLiteral("update %1 set FirstOwe = coalesce((select NotPay from MonAccount "
                                 "where Years = ? and Months = ? and %1 = %1.Id "
                                 "order by ID desc limit 1), FirstOwe)")
                      .arg(s),
                  {year, month});
    }
    // Accounts: the balance at the month's end from the books, that is the current balance less
    // what moved after the month.
    const QString after = dayAfter(year, month);
    // An account with BalanceSum 1000 and later ledger rows of GetSum 300 and PaySum 100 opens at
    // 1000 - (300 - 100) = 800.
    QSqlQuery a =
        conn.exec(QStringLiteral(
                      "select a.Id, coalesce(a.BalanceSum, 0) - coalesce((select "
                      "sum(coalesce(GetSum, 0) - coalesce(PaySum, 0)) from FundGetPayDlt "
                      "where AccountNo = a.Id and Dates >= ?), 0) from AccountSet a order by a.Id"),
                  {after});
    // All balances are read before any write, so the select is finished before the updates run.
    QList<std::pair<QString, double>> accounts;
    while (a.next())
        accounts << std::pair{a.value(0).toString(), R(a.value(1).toDouble(), 4)};
    for (const auto& [id, sum] : accounts) {
        conn.exec(QStringLiteral("update AccountSet set FirstSum = ? where Id = ?"), {sum, id});
        // A count of 0 means FirstAccount had no row for the account, so one is inserted instead.
        if (conn.execute(QStringLiteral("update FirstAccount set BalanceSum = ? where Id = ?"),
                         {sum, id}) == 0)
            conn.exec(QStringLiteral("insert into FirstAccount (Id, BalanceSum) values (?, ?)"),
                      {id, sum});
    }
    // Stock: the stock of each goods item and storage at the month's end becomes its opening.
    conn.exec(QStringLiteral("delete from FirstStock"));
    // Each row gives goods id, storage, quantity and sum, in that column order. FirstStock was
    // emptied just before, so only these rows remain in it.
    QSqlQuery s = conn.execSaved(
        QStringLiteral("StkPrdStock"),
        QVariantMap{{QStringLiteral("cYear"), year}, {QStringLiteral("cMonth"), month}});
    struct Row {
        QString goods, storage;
        double qty, sum;
    };
    QList<Row> rows;
    while (s.next())
        rows << Row{s.value(0).toString(), s.value(1).toString(), R(s.value(2).toDouble(), 4),
                    R(s.value(3).toDouble(), 4)};
    for (const Row& r : rows) {
        // No quantity, no price: the quotient has no value.
        const double price = r.qty != 0 ? R(r.sum / r.qty, sumDeci) : 0.0;
        // Rows with neither quantity nor sum stay out of FirstStock. GoodsStock is still updated
        // for them, which sets its openings to zero.
        if (r.qty != 0 || r.sum != 0)
            conn.exec(QStringLiteral("insert into FirstStock (GoodsId, StorageNo, Quantity, Sums, "
                                     "Price) values (?, ?, ?, ?, ?)"),
                      {r.goods, r.storage, r.qty, r.sum, price});
        // Only GoodsStock rows that already exist are updated; none are inserted.
        conn.exec(QStringLiteral("update GoodsStock set FirstQty = ?, FirstPrice = ?, FirstSum = ? "
                                 "where GoodsId = ? and StorageNo = ?"),
                  {r.qty, price, r.sum, r.goods, r.storage});
    }
}

void deleteHistory(const db::Connection& conn, int year, int month,
                   const std::function<void(int)>& progress) {
    // Progress runs from 80 up: after the first of the 19 entries it reports 80 + 20*1/19 = 81,
    // and 100 after the last.
    const QString after = dayAfter(year, month);
    int step = 0;
    for (const Dated& d : kDated) {
        const QString master = tableOf(conn, d.master);
        if (master.isEmpty())
            continue;
        if (d.lines) {
            const QString lines = tableOf(conn, d.lines);
            // Money bills are keyed by their FundBillNo, stock bills by BillNo.
            const QString key = conn.column(master, QStringLiteral("BillNo")).isEmpty()
                                    ? QStringLiteral("FundBillNo")
                                    : QStringLiteral("BillNo");
            // Lines are deleted before their master because their selection reads the master's
            // Dates. Deleting the master first would leave those lines behind.
            if (!lines.isEmpty() && !conn.column(lines, key).isEmpty())
                conn.exec(QStringLiteral("delete from %1 where %2 in (select %2 from %3 where "
                                         "Dates < ?)")
                              .arg(lines, key, master),
                          {after});
        }
        // This delete runs whether or not lines were found, including for masters that have no
        // lines.
        conn.exec(QStringLiteral("delete from %1 where Dates < ?").arg(master), {after});
        if (progress)
            progress(80 + 20 * ++step / static_cast<int>(std::size(kDated)));
    }
    // Salary sheets: the lines of the sheets of those months first.
    const QString sheets = tableOf(conn, "SalaTable");
    const QString sheetLines = tableOf(conn, "SalaTableDlt");
    // Sheets are cleared only when SalaTable has a Dates column; otherwise both tables are left as
    // they are.
    if (!sheets.isEmpty() && !conn.column(sheets, QStringLiteral("Dates")).isEmpty()) {
        if (!sheetLines.isEmpty())
            conn.exec(QStringLiteral("delete from %1 where cTableId in (select cTableId from %2 "
                                     "where Dates < ?)")
                          .arg(sheetLines, sheets),
                      {after});
        conn.exec(QStringLiteral("delete from %1 where Dates < ?").arg(sheets), {after});
    }
}

}  // namespace

// Mode::UpToMonth deletes rows by date and never empties a table, so its list is empty.
QStringList TablesEmptied(const db::Connection& conn, Mode mode) {
    QStringList out;
    if (mode == Mode::UpToMonth)
        return out;
    addTables(conn, out, kStockBills);
    addTables(conn, out, kMoneyBills);
    addTables(conn, out, kBooks);
    if (mode == Mode::All)
        addTables(conn, out, kMasterData);
    return out;
}

// A year of exactly four digits, at least 1, and a month of one or two digits from 1 to 12 pass
// ("07" becomes 7). The outputs are written after the format check, even when the month then turns
// out not to be closed. The month counts as closed only when Monstat has a row for it.
QString CheckMonth(const db::Connection& conn, const QString& yearText, const QString& monthText,
                   int* year, int* month) {
    const QString y = yearText.trimmed();
    const QString m = monthText.trimmed();
    if (y.isEmpty() || m.isEmpty())
        return QStringLiteral("输入数据不完整!");
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    if (!fourDigits.match(y).hasMatch() || !digits.match(m).hasMatch() || m.toInt() < 1 ||
        m.toInt() > 12 || y.toInt() < 1)
        return QStringLiteral("输入数据不合法!");
    *year = y.toInt();
    *month = m.toInt();
    if (!conn.scalar(QStringLiteral("select 1 from Monstat where Years = ? and Months = ?"),
                     {*year, *month})
             .isValid())
        return QStringLiteral("此年月还没有月结,不能清理!");
    return {};
}

// Mode::UpToMonth falls out of the switch to the only text that uses year and month.
QString LossText(Mode mode, int year, int month) {
    switch (mode) {
        case Mode::All:
            return QStringLiteral(
                "将删除全部数据：商品、客户、供应商、仓库、部门、员工等基础资料，"
                "以及全部单据、库存、往来、现金银行帐户和月结记录。");
        case Mode::Business:
            return QStringLiteral(
                "将删除全部业务数据：全部单据、库存、期初库存、往来价格、"
                "现金银行帐户及期初余额和月结记录；基础资料保留。");
        case Mode::UpToMonth:
            break;
    }
    return QStringLiteral(
               "将删除%1年%2月及以前的全部单据、库存明细帐和现金银行日记帐；"
               "该月末的库存、应收应付和帐户余额转为期初数。")
        .arg(year)
        .arg(month);
}

// Every delete and carry-forward runs in the one transaction t. The action log entry is written
// only after the commit succeeds. Year, month and sumDeci matter to Mode::UpToMonth and to its log
// text alone.
void Clear(const db::Connection& conn, Mode mode, int year, int month, int sumDeci,
           const std::function<void(int)>& progress) {
    auto report = [&](int p) {
        if (progress)
            progress(p);
    };
    db::Transaction t(conn);
    if (mode == Mode::UpToMonth) {
        report(20);
        carryForward(conn, year, month, sumDeci);
        report(80);
        // The callback goes through unwrapped, because deleteHistory checks it itself and takes
        // progress from 80 on.
        deleteHistory(conn, year, month, progress);
    } else {
        const QStringList tables = TablesEmptied(conn, mode);
        // With four tables, progress reads 25, 50, 75 and 100.
        for (int i = 0; i < tables.size(); ++i) {
            conn.exec(QStringLiteral("delete from ") + tables[i]);
            report(100 * (i + 1) / static_cast<int>(tables.size()));
        }
    }
    t.commit();
    LogAction(QStringLiteral("数据清理"),
              mode == Mode::All        ? QStringLiteral("全部数据")
              : mode == Mode::Business ? QStringLiteral("业务数据")
                                       : QStringLiteral("%1年%2月及以前").arg(year).arg(month));
    // 100 is reported again here, so the callback ends at 100 even when no table was emptied.
    report(100);
}

}  // namespace clearing
