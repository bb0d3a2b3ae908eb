// Month-end closing on a real account set: bills saved through the bill logic, the other bill
// kinds written as rows; after a closing the monthly rows tie out with the day book, the partner
// statements and the stock summary.
#include "stock/BillHelpers.h"

#include "PlanCheck.h"

#include "platform/db/DbError.h"
#include "platform/db/SavedQueries.h"
#include "platform/text/Round.h"
#include "reports/BankDayBook.h"
#include "reports/MonthClosing.h"
#include "reports/ReportQueries.h"

#include <signal.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>

using reports::MonthClosing;
using reports::YearMonth;

namespace {

// The months a closing walks through in order: January must be closed before February, and the
// business below puts bills in both.
constexpr YearMonth kJan{2026, 1};
constexpr YearMonth kFeb{2026, 2};

// Every test starts from the stock fixture's books plus opening debts of 100 for C1 and 40 for S1.
// It also adds a client C2 and a supplier with the same code C2. January's five partner rows are
// C1 and C2 as clients and S1, S2 and C2 as suppliers.
class MonthClosingTest : public StockFixture {
protected:
    // The report queries are registered before any test runs, so saved queries such as
    // StkStockTotal can be run by name.
    void SetUp() override {
        StockFixture::SetUp();
        reports::registerReportQueries();
        conn().execScript(QStringLiteral(
            "update Client set FirstOwe = 100, FirstDate = '2026-01-01' where Id = 'C1';"
            "insert into Client (Id, Name, FirstOwe) values ('C2', '新华书店', 0);"
            "update Supplier set FirstOwe = 40 where Id = 'S1';"
            // A client and a supplier with the same code keep their own rows.
            "insert into Supplier (Id, Name) values ('C2', '同码供应商');"));
    }

    // A fresh MonthClosing on each call: what has been closed is read back from the database, so a
    // call after close() sees the month just written.
    MonthClosing closing() const { return MonthClosing(conn()); }

    // Saves a purchase or sales bill of one line on the given day. A pay of zero leaves the bill
    // unpaid and names no account. Example: 100 at 3 with pay 50 is a bill of 300 with 50 paid in
    // cash.
    template <class Bill>
    void saveBill(Bill& bill, const QDate& day, double qty, double price, double pay = 0,
                  const QString& goods = QStringLiteral("G1")) {
        // The day reaches the bill only through the business date, so it is set before the bill is
        // started.
        Login().SysDate = day;
        // Chosen at compile time: any Bill other than a PurchaseBill is started as a sale.
        if constexpr (std::is_same_v<Bill, stock::PurchaseBill>)
            startPurchase(bill);
        else
            startSale(bill);
        bill.header.pay = pay;
        if (pay != 0)
            bill.header.account = QStringLiteral("现金");
        addLine(bill, goods, qty, price);
        ASSERT_TRUE(isDone(bill.save()));
    }

    // January and February of business, every kind the closing reads.
    void business() {
        // January: a purchase of 100 at 3 (300, 50 paid in cash), then a sale of 20 at 5 (100, 30
        // received in cash).
        stock::PurchaseBill in1;
        saveBill(in1, QDate(2026, 1, 3), 100, 3, 50);
        stock::SalesBill out1;
        saveBill(out1, QDate(2026, 1, 10), 20, 5, 30);
        // February: a purchase of 10 at 3.3 (33) and a sale of 5 at 6 (30), both unpaid. They must
        // stay out of January's figures.
        stock::PurchaseBill in2;
        saveBill(in2, QDate(2026, 2, 2), 10, 3.3);
        stock::SalesBill out2;
        saveBill(out2, QDate(2026, 2, 14), 5, 6);
        // A sales return, a receipt, a fee, an other-in and an order bill: rows as their
        // windows write them.
        conn().execScript(QStringLiteral(
            "insert into GoodsOutT (BillNo, Dates, Client, TotalSum) values "
            "('XT260115001', '2026-01-15', 'C1', 10);"
            "insert into DetailGsOutT (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, "
            "CostPrice, CostSum) values ('XT260115001', 'G1', 'K1', 2, 5, 10, 3, 6);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
            "InCostSum, InSum) values ('2026-01-15', 'XT260115001', '销售退货', 'G1', 'K1', 2, "
            "3, 6, 10);"
            "update GoodsStock set Quantity = Quantity + 2, CostSum = CostSum + 6 "
            "where GoodsId = 'G1' and StorageNo = 'K1';"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
            "('SK260120001', '2026-01-20', 'C1', '应收款', 25, '工行'), "
            "('SK260121001', '2026-01-21', 'C1', '预收转应收', 7, '工行');"
            "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, GetSum, PaySum, "
            "Optype) values ('2026-01-20', '工行', '收款', 'SK260120001', 25, 0, '收款');"
            "update AccountSet set BalanceSum = BalanceSum + 25 where Id = '工行';"
            "insert into GoodsFare (FundBillNo, Dates, FareSum, AccountNo) values "
            "('FY260125001', '2026-01-25', 12, '现金');"
            "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, GetSum, PaySum, "
            "Optype) values ('2026-01-25', '现金', '运费', 'FY260125001', 0, 12, '费用支出');"
            "update AccountSet set BalanceSum = BalanceSum - 12 where Id = '现金';"
            "insert into GoodsOtherIn (BillNo, Dates, TotalSum) values ('QJ260128001', "
            "'2026-01-28', 8);"
            "insert into DetailOtherIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('QJ260128001', 'G2', 'K1', 4, 2, 8);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
            "InCostSum, InSum) values ('2026-01-28', 'QJ260128001', '其他入仓', 'G2', 'K1', 4, "
            "1.5, 6, 8);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values "
            "('G2', 'K1', 4, 1.5, 6);"
            "insert into GoodsOutOrder (BillNo, Dates, Client) values ('XD260129001', "
            "'2026-01-29', 'C1');"));
    }

    // What the client owes at the end of a day, counted from the bills themselves.
    double clientDebt(const QString& client, const QString& last) {
        // Opening debt plus the sales lines, less bill discounts, returns and receipts up to the
        // day. Each term is wrapped in coalesce, so a partner without rows counts 0. Receipts of
        // the advance-applied and return-offset kinds are left out: the return already leaves
        // through GoodsOutT, and an applied advance is no new money. The code and day are pasted
        // in as quoted literals.
        return number(
            QStringLiteral("select coalesce((select FirstOwe from Client where Id = "
                           ":c), 0)"
                           " + coalesce((select sum(d.Sums) from GoodsOut m join "
                           "DetailGsO d on d.BillNo = m.BillNo where m.Client = :c and "
                           "m.Dates <= :d), 0)"
                           " - coalesce((select sum(DecSum) from GoodsOut where Client "
                           "= :c and Dates <= :d), 0)"
                           " - coalesce((select sum(TotalSum) from GoodsOutT where "
                           "Client = :c and Dates <= :d), 0)"
                           " - coalesce((select sum(PaySum) from GoodsGet where Client "
                           "= :c and Dates <= :d and PayType not in ('预收转应收', "
                           "'退货冲应收')), 0)")
                .replace(QStringLiteral(":c"), QStringLiteral("'") + client + QStringLiteral("'"))
                .replace(QStringLiteral(":d"), QStringLiteral("'") + last + QStringLiteral("'")));
    }

    // Opening debt plus the purchase lines, less every payment up to the day. The values bind in
    // the order the five placeholders appear. A supplier with no rows gives 0 through coalesce.
    double supplierDebt(const QString& supplier, const QString& last) {
        return number(QStringLiteral("select coalesce((select FirstOwe from Supplier where Id = "
                                     "?), 0) + coalesce((select sum(d.Sums) from GoodsIn m join "
                                     "DetailGsIn d on d.BillNo = m.BillNo where m.Supplier = ? "
                                     "and m.Dates <= ?), 0) - coalesce((select sum(PaySum) from "
                                     "GoodsPay where Supplier = ? and Dates <= ?), 0)"),
                      {supplier, supplier, last, supplier, last});
    }

    // Every monthly row of a month, without its row number.
    QStringList monthlyRows(YearMonth m) {
        // One string per monthly row, in the order monthlyTables() gives, each led by its table
        // name with its fields joined by '|'. ID is left out, so a row written again after an undo
        // compares equal whatever number it gets.
        QStringList rows;
        for (const QString& table : MonthClosing::monthlyTables()) {
            QSqlQuery q = conn().exec(
                QStringLiteral("select * from %1 where Years = ? and Months = ? order by ID")
                    .arg(table),
                {m.year, m.month});
            while (q.next()) {
                QStringList cells{table};
                // Compared without regard to case, so both "ID" and "Id" are skipped.
                for (int i = 0; i < q.record().count(); ++i)
                    if (q.record().fieldName(i).compare(u"ID", Qt::CaseInsensitive) != 0)
                        cells << q.value(i).toString();
                rows << cells.join(u'|');
            }
        }
        return rows;
    }

    // Year and month are bound first, so the SQL must put its Years and Months placeholders before
    // any others in `more`.
    double monthly(const QString& sql, YearMonth m, const QVariantList& more = {}) {
        return number(sql, QVariantList{m.year, m.month} + more);
    }
};

TEST_F(MonthClosingTest, ClosingTiesOutWithDayBookStatementsAndStockSummary) {
    business();
    // This date becomes the Dates of the Monstat row checked below.
    Login().SysDate = QDate(2026, 2, 20);
    EXPECT_EQ(closing().nextToClose(Login().StartDate), kJan);
    // An empty string means the month closed; otherwise it holds the refusal.
    ASSERT_EQ(closing().close(kJan, Login().StartDate, Login().SysDate), QString());
    EXPECT_EQ(closing().nextToClose(Login().StartDate), kFeb);

    // Bills of January flagged, those of February and the order bill not.
    EXPECT_EQ(number("select count(*) from GoodsIn where Confirms = 1"), 1);
    // Of January's bills, only the sale is flagged. The next count, over every date, shows
    // February's sale stays unflagged.
    EXPECT_EQ(number("select count(*) from GoodsOut where Confirms = 1 and Dates < '2026-02-01'"),
              1);
    EXPECT_EQ(number("select count(*) from GoodsOut where Confirms = 1"), 1);
    EXPECT_EQ(number("select Confirms from GoodsOutOrder"), 0);
    EXPECT_EQ(number("select Confirms from GoodsFare"), 1);

    // Monstat.
    QSqlQuery m =
        conn().exec(QStringLiteral("select InSum, OutSum, OutTSum, CostSum, GraspSum, "
                                   "GetSum, FareSum, OtherInSum, Dates from Monstat"));
    ASSERT_TRUE(m.next());
    // InSum is January's purchase alone; February's 33 is not in it.
    EXPECT_DOUBLE_EQ(m.value(0).toDouble(), 300);
    EXPECT_DOUBLE_EQ(m.value(1).toDouble(), 100);
    EXPECT_DOUBLE_EQ(m.value(2).toDouble(), 10);
    // Sales cost of 20 at 3 = 60, less the 2 at 3 = 6 taken back by the return.
    EXPECT_DOUBLE_EQ(m.value(3).toDouble(), 60 - 6);
    // Gross profit: 100 sold, less 10 returned, less the 54 net cost, = 36.
    EXPECT_DOUBLE_EQ(m.value(4).toDouble(), 100 - 10 - 54);
    // The sale's payment at once and the receipt; the advance moved onto bills is no receipt.
    EXPECT_DOUBLE_EQ(m.value(5).toDouble(), 30 + 25);
    // The fee of 12, then the other goods-in at its value of 8, not its cost of 6.
    EXPECT_DOUBLE_EQ(m.value(6).toDouble(), 12);
    EXPECT_DOUBLE_EQ(m.value(7).toDouble(), 8);
    EXPECT_EQ(m.value(8).toString(), QStringLiteral("2026-02-20"));

    // Each account's closing balance is the day book's.
    for (const QString& account : {QStringLiteral("现金"), QStringLiteral("工行")}) {
        data::DataSet rows;
        reports::BankDayBook book(conn(), rows);
        // The row set gets its fields before Fill writes into it.
        reports::BankDayBook::setupFields(rows);
        book.Fill(account, QDate(2026, 1, 1), QDate(2026, 1, 31));
        rows.last();
        EXPECT_NEAR(monthly("select LastSum from MonBalance where Years = ? and Months = ? and "
                            "AccountNo = ?",
                            kJan, {account}),
                    rows.number(QStringLiteral("Balance")), 0.005)
            << account.toStdString();
    }
    // Cash starts at 1000, less 50 paid on the purchase, plus 30 received on the sale, less the 12
    // fee: 968.
    EXPECT_NEAR(monthly("select LastSum from MonBalance where Years = ? and Months = ? and "
                        "AccountNo = '现金'",
                        kJan),
                1000 - 50 + 30 - 12, 0.005);
    // The account statistics carry one total: the sum of every account's closing balance.
    EXPECT_NEAR(monthly("select Balance from MonAcctStat where Years = ? and Months = ?", kJan),
                monthly("select sum(LastSum) from MonBalance where Years = ? and Months = ?", kJan),
                0.005);

    // Each partner's debt is what its bills leave owing.
    for (const QString& c : {QStringLiteral("C1"), QStringLiteral("C2")})
        EXPECT_NEAR(monthly("select NotPay from MonAccount where Years = ? and Months = ? and "
                            "Client = ?",
                            kJan, {c}),
                    clientDebt(c, QStringLiteral("2026-01-31")), 0.005)
            << c.toStdString();
    // C1: 100 opening + 100 sold − 30 paid with the sale − 10 returned − 25 received = 135. The 7
    // of advance moved onto bills does not lower it.
    EXPECT_NEAR(clientDebt(QStringLiteral("C1"), QStringLiteral("2026-01-31")),
                100 + 100 - 30 - 10 - 25, 0.005);
    // C2 is checked again as a supplier. Its row is separate from the client C2's.
    for (const QString& s : {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("C2")})
        EXPECT_NEAR(monthly("select NotPay from MonAccount where Years = ? and Months = ? and "
                            "Supplier = ?",
                            kJan, {s}),
                    supplierDebt(s, QStringLiteral("2026-01-31")), 0.005)
            << s.toStdString();
    // Two clients and three suppliers. The shared code C2 gives two rows, not one.
    EXPECT_EQ(monthly("select count(*) from MonAccount where Years = ? and Months = ?", kJan), 5);
    // NotGet is the sum of the clients' debts: C1's 135 plus C2's.
    EXPECT_NEAR(monthly("select NotGet from MonAcctStat where Years = ? and Months = ?", kJan),
                clientDebt("C1", "2026-01-31") + clientDebt("C2", "2026-01-31"), 0.005);

    // The stock value at the month's end is the stock summary's, although February moved it.
    double summary = 0;
    // The stock summary over January is summed over its rows. February's bills have since changed
    // the live stock, so matching it shows the closing values the month's end, not today.
    QSqlQuery s = conn().execSaved(QStringLiteral("StkStockTotal"),
                                   {{QStringLiteral("StartDate"), QStringLiteral("2026-01-01")},
                                    {QStringLiteral("EndDate"), QStringLiteral("2026-01-31")}});
    while (s.next())
        summary += s.value(QStringLiteral("StkSum")).toDouble();
    EXPECT_NEAR(monthly("select StockSum from Monstat where Years = ? and Months = ?", kJan),
                summary, 0.005);
    EXPECT_NEAR(monthly("select StockSum from MonAcctStat where Years = ? and Months = ?", kJan),
                summary, 0.005);
    // The purchase cost of 300, less the sale cost of 60, plus the returned goods at cost 6, plus
    // the other goods-in at cost 6: 252.
    EXPECT_NEAR(summary, 300 - 60 + 6 + 6, 0.005);

    // The profit statement and the sales row.
    EXPECT_NEAR(monthly("select InSum from MonGainStat where Years = ? and Months = ?", kJan), 90,
                0.005);
    EXPECT_NEAR(monthly("select GainSum from MonGainStat where Years = ? and Months = ?", kJan),
                (90 + 2) - (54 + 12), 0.005);
    // The profit statement keeps GetSum − PaySum equal to GainSum.
    EXPECT_NEAR(monthly("select GetSum - PaySum - GainSum from MonGainStat where Years = ? and "
                        "Months = ?",
                        kJan),
                0, 0.005);
    EXPECT_NEAR(monthly("select NetSum from MonSale where Years = ? and Months = ?", kJan), 100,
                0.005);

    // February carries January's debts forward and ties out again.
    ASSERT_EQ(closing().close(kFeb, Login().StartDate, Login().SysDate), QString());
    // February opens with January's closing debt and ends with it plus February's unpaid sale of
    // 30.
    EXPECT_NEAR(monthly("select firNotpay from MonAccount where Years = ? and Months = ? and "
                        "Client = 'C1'",
                        kFeb),
                clientDebt("C1", "2026-01-31"), 0.005);
    EXPECT_NEAR(monthly("select NotPay from MonAccount where Years = ? and Months = ? and "
                        "Client = 'C1'",
                        kFeb),
                clientDebt("C1", "2026-02-28"), 0.005);
}

// Closing, undoing and closing again must reproduce the monthly rows exactly, and undoing all
// months must clear every flag.
TEST_F(MonthClosingTest, CloseUndoCloseGivesTheSameRowsAndTheUndoLeavesNoTrace) {
    business();
    const QDate day(2026, 3, 2);
    ASSERT_EQ(closing().close(kJan, Login().StartDate, day), QString());
    const QStringList jan = monthlyRows(kJan);
    ASSERT_EQ(closing().close(kFeb, Login().StartDate, day), QString());
    const QStringList feb = monthlyRows(kFeb);
    // Eleven January rows: the five partner rows, the two account balances, and one row each in
    // the four other tables.
    EXPECT_EQ(jan.size(), 1 + 1 + 5 + 2 + 1 + 1);

    std::vector<int> progress;
    // The undo reports its progress through the callback, at 40 and then at 100.
    ASSERT_EQ(closing().undo(kFeb, [&](int p) { progress.push_back(p); }), QString());
    EXPECT_EQ(progress, (std::vector<int>{40, 100}));
    EXPECT_TRUE(monthlyRows(kFeb).isEmpty());
    // With February reopened, only January's sale keeps its flag, and January's rows stay as
    // written.
    EXPECT_EQ(number("select count(*) from GoodsOut where Confirms = 1"), 1);
    EXPECT_EQ(monthlyRows(kJan), jan);
    ASSERT_EQ(closing().close(kFeb, Login().StartDate, day), QString());
    EXPECT_EQ(monthlyRows(kFeb), feb);

    // Undoing twice reopens the two months, latest first; the order bill ends unflagged too.
    conn().execute(QStringLiteral("update GoodsOutOrder set Confirms = 1"));
    // Undo runs on the last closed month first; undoing January while February is closed would be
    // refused.
    ASSERT_EQ(closing().undo(kFeb), QString());
    ASSERT_EQ(closing().undo(kJan), QString());
    for (const QString& t : MonthClosing::monthlyTables())
        EXPECT_EQ(count(t), 0) << t.toStdString();
    // Every table the undo clears must end with no flagged rows.
    for (const QString& t : MonthClosing::unflaggedTables())
        EXPECT_EQ(number(QStringLiteral("select count(*) from %1 where Confirms <> 0").arg(t)), 0)
            << t.toStdString();
    EXPECT_EQ(closing().nextToClose(Login().StartDate), kJan);
}

// A month's closing reads its own month's rows and the totals of the later ones through their
// keys: no statement of the closing scans a ledger, a bill table or the month totals, so it
// costs the same whatever the years the set keeps.
TEST_F(MonthClosingTest, ClosingReadsItsMonthThroughIndexes) {
    // January is closed first, so February's closing has a prior month whose totals it reads.
    business();
    ASSERT_EQ(closing().close(kJan, Login().StartDate, QDate(2026, 3, 2)), QString());
    QString refusal;
    // Runs the closing while recording each statement it runs, with its bound values.
    const auto statements = StatementsRun(
        conn(), [&] { refusal = closing().close(kFeb, Login().StartDate, QDate(2026, 3, 2)); });
    ASSERT_EQ(refusal, QString());
    int read = 0;
    for (const auto& [sql, values] : statements) {
        // Only statements that read a table (their text has "from ") or that update are checked;
        // the rest are skipped.
        if (!sql.contains(QStringLiteral("from "), Qt::CaseInsensitive) &&
            !sql.startsWith(QStringLiteral("update"), Qt::CaseInsensitive))
            continue;
        ++read;
        // Each checked statement's plan must name no large table it scans in full.
        EXPECT_EQ(FullScansOfBigTables(conn(), sql, values), QStringList()) << sql.toStdString();
    }
    // At least 20 reads keeps the check from passing on a recording that caught nothing.
    EXPECT_GE(read, 20);
}

// The month's sales and purchase lines are read once each: the sales row, the month's figures
// and the partners' debts take what they need from the same pass or from the debt totals the
// bills keep, so a closing costs about one read of the month's rows.
TEST_F(MonthClosingTest, ClosingReadsEachLineTableOnce) {
    business();
    const auto statements = StatementsRun(conn(), [&] {
        ASSERT_EQ(closing().close(kJan, Login().StartDate, QDate(2026, 3, 2)), QString());
    });
    // "\b" around the name matches whole words only. DetailGsOutT does not count as DetailGsO,
    // because a word character follows the O.
    for (const char* lines : {"DetailGsO", "DetailGsIn"}) {
        QStringList reading;
        for (const auto& statement : statements)
            if (statement.first.contains(
                    QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(lines)),
                                       QRegularExpression::CaseInsensitiveOption)))
                reading << statement.first;
        // Exactly one statement of the closing may name each line table.
        EXPECT_EQ(reading.size(), 1) << lines << "\n" << reading.join(u'\n').toStdString();
    }
}

// The month's ledger rows are each added once, to the sums of their kind, not tested against
// the kind of every figure (a filtered sum per figure steps every row eleven times).
TEST_F(MonthClosingTest, ClosingAddsEachLedgerRowToOneSum) {
    // Every select on the ledger is explained, and the AggStep opcodes in its program are counted.
    business();
    const auto statements = StatementsRun(conn(), [&] {
        ASSERT_EQ(closing().close(kJan, Login().StartDate, QDate(2026, 3, 2)), QString());
    });
    int ledgerReads = 0;
    for (const auto& [sql, values] : statements) {
        if (!sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) ||
            !sql.contains(QRegularExpression(QStringLiteral("\\bGsInOutDlt\\b"),
                                             QRegularExpression::CaseInsensitiveOption)))
            continue;
        ++ledgerReads;
        QSqlQuery program = conn().exec(QStringLiteral("explain ") + sql, values);
        int steps = 0;
        while (program.next())
            steps += program.value(1).toString() == u"AggStep";
        // One AggStep at most: the rows feed a single aggregate, not one filtered sum per figure.
        EXPECT_LE(steps, 1) << sql.toStdString();
    }
    // Keeps the loop from passing without having seen a ledger read.
    EXPECT_GE(ledgerReads, 1);
}

// Each kind of ledger and journal row lands in its own figures of the period, and only there:
// the sales and other goods-out at their out side, returns and other goods-in at their in side,
// re-pricing and transfers at in less out cost over both sides, stock-takes at their in cost;
// purchases and rows outside the period add nothing.
TEST_F(MonthClosingTest, PeriodMovesTakeEachKindOfRowIntoItsOwnFigures) {
    // Worked figures for March. Sales: 10 + 5.5 = 15.5 at cost 6 + 3 = 9; the nulls on 03-30 count
    // as nothing. Re-pricing: in 1.25 − out 0.5 = 0.75. Transfers: 9.5 in − 9 out = 0.5.
    // Stock-take: 7, from the in side only. The purchase, February 28 and April rows add nothing.
    conn().execScript(QStringLiteral(
        "insert into GsInOutDlt (Dates, OpType, InCostSum, InSum, OutCostSum, OutSum) values "
        "('2026-03-02', '销售出仓', 0, 0, 6, 10), ('2026-03-30', '销售出仓', null, null, 3, 5.5), "
        "('2026-03-03', '销售退货', 2.5, 4, 0, 0), ('2026-03-04', '其他出仓', 0, 0, 2, 3), "
        "('2026-03-05', '其他入仓', 6, 8, 0, 0), ('2026-03-06', '成本调价', 1.25, 0, null, 0), "
        "('2026-03-07', '成本调价', null, 0, 0.5, 0), ('2026-03-08', '调整库存', 7, 0, 0, 0), "
        "('2026-03-09', '调整库存', 0, 0, 3, 0), ('2026-03-10', '调拨出仓', 0, 0, 9, 0), "
        "('2026-03-10', '调拨入仓', 9.5, 0, 0, 0), ('2026-03-11', '进货入仓', 100, 100, 0, 0), "
        "('2026-02-28', '销售出仓', 0, 0, 50, 70), ('2026-04-01', '其他入仓', 40, 60, 0, 0);"
        "insert into FundGetPayDlt (Dates, AccountNo, Optype, GetSum, PaySum) values "
        "('2026-03-12', '现金', '费用支出', 0, 12), ('2026-03-13', '现金', '其他收入', 20, 0), "
        "('2026-03-14', '现金', '其他支出', 0, 4), ('2026-04-02', '现金', '费用支出', 0, 99);"));
    // The period starts on its first day and ends before its second date. The April 1 row and the
    // April 2 fee of 99 fall outside it.
    const reports::PeriodMoves p = reports::readPeriodMoves(conn(), QStringLiteral("2026-03-01"),
                                                            QStringLiteral("2026-04-01"));
    const std::pair<const char*, std::pair<double, double>> figures[] = {
        {"sales", {p.sales, 15.5}},           {"salesCost", {p.salesCost, 9}},
        {"returns", {p.returns, 4}},          {"returnsCost", {p.returnsCost, 2.5}},
        {"otherOut", {p.otherOut, 3}},        {"otherOutCost", {p.otherOutCost, 2}},
        {"otherIn", {p.otherIn, 8}},          {"otherInCost", {p.otherInCost, 6}},
        {"repricing", {p.repricing, 0.75}},   {"stockTake", {p.stockTake, 7}},
        {"transfers", {p.transfers, 0.5}},    {"fees", {p.fees, 12}},
        {"otherIncome", {p.otherIncome, 20}}, {"otherExpense", {p.otherExpense, 4}},
    };
    for (const auto& [name, got] : figures)
        EXPECT_DOUBLE_EQ(got.first, got.second) << name;
    // A period without rows: every figure 0.
    const reports::PeriodMoves none = reports::readPeriodMoves(conn(), QStringLiteral("2027-01-01"),
                                                               QStringLiteral("2027-02-01"));
    // A period with no rows gives exactly 0, not a missing sum.
    EXPECT_EQ(none.sales + none.salesCost + none.returns + none.transfers + none.fees, 0.0);
}

// Every partner's row of the month goes in with one statement per kind of partner, not one
// statement a partner (500 clients: 500 statements bound and stepped).
TEST_F(MonthClosingTest, ClosingWritesThePartnersRowsInOneStatementAKind) {
    business();
    // Two more clients without bills make four. Their rows must go in with the others, not one
    // statement each.
    conn().execScript(
        QStringLiteral("insert into Client (Id, Name) values ('C3', '客户三'), ('C4', '客户四');"));
    QHash<QString, int> runs;
    // The SQLite handle is taken from the Qt driver so every statement run can be traced.
    sqlite3* handle =
        *static_cast<sqlite3* const*>(conn().database().driver()->handle().constData());
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* counts, void* stmt, void*) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            // Statement texts starting with "--" are not counted.
            if (!sql.startsWith(QStringLiteral("--")))
                ++(*static_cast<QHash<QString, int>*>(counts))[sql];
            return 0;
        },
        &runs);
    const QString refusal = closing().close(kJan, Login().StartDate, QDate(2026, 3, 2));
    // Tracing stops before any assert can leave the function, since the callback holds a pointer
    // to the local `runs`.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    ASSERT_EQ(refusal, QString());
    int inserts = 0;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        if (it.key().contains(QStringLiteral("insert into MonAccount"), Qt::CaseInsensitive))
            inserts += it.value();
    // One row per client and per supplier, although only two insert statements ran.
    EXPECT_EQ(monthly(QStringLiteral("select count(*) from MonAccount where Years = ? and "
                                     "Months = ?"),
                      kJan),
              count(QStringLiteral("Client")) + count(QStringLiteral("Supplier")));
    EXPECT_GE(count(QStringLiteral("Client")), 4);
    // One insert for the clients and one for the suppliers.
    EXPECT_EQ(inserts, 2);
}

// With January and February closed, each out-of-order close or undo must return its refusal and
// change nothing.
TEST_F(MonthClosingTest, OutOfOrderClosingsAndUndosAreRefused) {
    const QDate start = Login().StartDate;
    const QDate day(2026, 3, 1);
    struct Case {
        const char* what;
        std::function<QString()> run;
        const char* refusal;
    };
    ASSERT_EQ(closing().close(kJan, start, day), QString());
    ASSERT_EQ(closing().close(kFeb, start, day), QString());
    const QList<Case> cases = {
        {"twice", [&] { return closing().close(kFeb, start, day); },
         "2026年2月已经月结,不能重复月结!"},
        {"earlier",
         [&] {
             // A month before the last closed one.
             return closing().close({2025, 12}, start, day);
         },
         "2026年2月已经月结,不能再月结以前的月份!"},
        {"gap",
         [&] {
             // April would skip March.
             return closing().close({2026, 4}, start, day);
         },
         "月结必须逐月进行,请先月结2026年3月!"},
        {"undo not last", [&] { return closing().undo(kJan); },
         "只能反月结最后月结的月份2026年2月!"},
        {"undo open",
         [&] {
             // March is still open, so only February, the last closed month, can be undone.
             return closing().undo({2026, 3});
         },
         "只能反月结最后月结的月份2026年2月!"},
    };
    // The monthly rows before any refusal. Each case must leave them, and the two Monstat rows,
    // unchanged.
    const QStringList before = monthlyRows(kJan) + monthlyRows(kFeb);
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(monthlyRows(kJan) + monthlyRows(kFeb), before) << c.what;
        EXPECT_EQ(count(QStringLiteral("Monstat")), 2) << c.what;
    }
    // Before anything is closed the first month is the start date's.
    ASSERT_EQ(closing().undo(kFeb), QString());
    ASSERT_EQ(closing().undo(kJan), QString());
    // With nothing closed, the first month to close is the start date's, January.
    EXPECT_EQ(closing().close(kFeb, start, day),
              QStringLiteral("月结必须逐月进行,请先月结2026年1月!"));
    // Undo with no closed month is refused.
    EXPECT_EQ(closing().undo(kJan), QStringLiteral("没有已月结的月份!"));
}

TEST_F(MonthClosingTest, AFailingStatementLeavesNoTraceOfTheMonth) {
    business();
    // Dropping the last table written lets the closing write all the others before it fails.
    conn().execute(QStringLiteral("drop table MonAcctStat"));  // the last table written
    // The failure surfaces as a DbError, and the closing runs in one transaction.
    EXPECT_THROW(closing().close(kJan, Login().StartDate, Login().SysDate), db::DbError);
    // The transaction is gone and rolled back: the other monthly tables are empty and no purchase
    // is flagged.
    EXPECT_FALSE(conn().inTransaction());
    for (const QString& t :
         {QStringLiteral("Monstat"), QStringLiteral("MonSale"), QStringLiteral("MonAccount"),
          QStringLiteral("MonBalance"), QStringLiteral("MonGainStat")})
        EXPECT_EQ(count(t), 0) << t.toStdString();
    EXPECT_EQ(number("select count(*) from GoodsIn where Confirms <> 0"), 0);
}

// Closing a month locks its bills against adding, editing and deleting; undoing the month unlocks
// them.
TEST_F(MonthClosingTest, BillsOfAClosedMonthCannotBeAddedEditedOrDeleted) {
    business();
    stock::PurchaseBill unpaid;
    // An unpaid purchase on January 29, making three GoodsIn rows. It is the bill edited and
    // deleted below.
    saveBill(unpaid, QDate(2026, 1, 29), 1, 3);
    ASSERT_EQ(closing().close(kJan, Login().StartDate, QDate(2026, 2, 1)), QString());
    const QString janBill =
        scalar(QStringLiteral("select BillNo from GoodsIn where Dates = '2026-01-29'")).toString();
    const QString refusal = QStringLiteral("2026年1月已经月结,不能再录入数据!");

    // A new bill dated in the closed January may be refused when opened or when saved. Either way
    // GoodsIn keeps its three rows.
    Login().SysDate = QDate(2026, 1, 30);
    stock::PurchaseBill add;
    const bill::Outcome opened = add.newBill();
    if (opened.ok()) {
        add.header.partnerCode = QStringLiteral("S1");
        add.header.storageCode = QStringLiteral("K1");
        addLine(add, QStringLiteral("G1"), 1, 3);
        const bill::Outcome saved = add.save();
        EXPECT_FALSE(saved.ok());
    } else {
        EXPECT_EQ(opened.message, refusal);
    }
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 3);

    Login().SysDate = QDate(2026, 2, 20);
    stock::PurchaseBill old;
    ASSERT_TRUE(isDone(old.showBill(janBill)));
    EXPECT_EQ(old.beginEdit().message, QStringLiteral("单据已经月结,不能修改!"));
    // The delete asks for confirmation, answered OK here, so the refusal comes from the closed
    // month and not from the question.
    m_messages.answer(ui::okText());
    const bill::Outcome removed = old.remove();
    EXPECT_FALSE(removed.ok());
    EXPECT_EQ(removed.message, QStringLiteral("单据已经月结,不能删除!"));
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 3);

    // Reopened, the same bill can be changed and deleted again.
    ASSERT_EQ(closing().undo(kJan), QString());
    stock::PurchaseBill again;
    ASSERT_TRUE(isDone(again.showBill(janBill)));
    EXPECT_TRUE(again.beginEdit().ok());
    again.cancel();
    ASSERT_TRUE(isDone(again.showBill(janBill)));
    m_messages.answer(ui::okText());
    EXPECT_TRUE(isDone(again.remove()));
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 2);
}

}  // namespace

// Not a test of its own: the process the kill test starts and kills half-way through a closing.
TEST(MonthClosingKillChild, ClosesUntilKilled) {
    // The path of the books to close, given by the parent test. Without it this test does nothing.
    const QString file = qEnvironmentVariable("JXC_CLOSING_KILL_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the kill test's child";
    reports::registerReportQueries();
    // The child opens the books itself, separate from the parent's fixture.
    db::Connection conn(file);
    ASSERT_TRUE(conn.open());
    MonthClosing(conn).close(kJan, QDate(2026, 1, 1), QDate(2026, 2, 1), [](int p) {
        // At 60% progress it reports "halfway" and flushes, so the parent reads it at once. It
        // then waits forever, still inside the closing, until it is killed.
        if (p == 60) {
            std::puts("halfway");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
    });
}

TEST_F(MonthClosingTest, AClosingKilledHalfWayLeavesTheBooksAsTheyWere) {
    // Skipped in the child process, which runs with the path set.
    if (qEnvironmentVariableIsSet("JXC_CLOSING_KILL_FILE"))
        GTEST_SKIP();
    business();
    const QString file = conn().path();
    // The flag counts per flagged table before the kill. They must be the same afterwards.
    const QStringList flagsBefore = [&] {
        QStringList f;
        for (const QString& t : MonthClosing::flaggedTables())
            f << QString::number(number(QStringLiteral("select count(*) from %1 where Confirms "
                                                       "<> 0")
                                            .arg(t)));
        return f;
    }();
    // The parent's connection is closed so the child has the file to itself.
    DMData().Close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JXC_CLOSING_KILL_FILE"), file);
    child.setProcessEnvironment(env);
    // The child is this same test program, run only for the child test above.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=MonthClosingKillChild.*")});
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // Output is read until "halfway" appears or 30 seconds pass without any.
    while (!out.contains("halfway") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("halfway"))
        << out.toStdString() << child.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The books are reopened, must pass SQLite's integrity check, and hold no monthly rows.
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    for (const QString& t : MonthClosing::monthlyTables())
        EXPECT_EQ(count(t), 0) << t.toStdString();
    QStringList flagsAfter;
    for (const QString& t : MonthClosing::flaggedTables())
        flagsAfter << QString::number(
            number(QStringLiteral("select count(*) from %1 where Confirms <> 0").arg(t)));
    // No flag survives from the killed closing. The month then closes normally.
    EXPECT_EQ(flagsAfter, flagsBefore);
    // And the month still closes.
    EXPECT_EQ(closing().close(kJan, Login().StartDate, Login().SysDate), QString());
}
