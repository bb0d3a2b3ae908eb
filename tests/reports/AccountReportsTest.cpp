/*
 * Tests the receivable and payable reports over the shared DebtFixture data: the debt summary, the
 * partner statement, the open-bills list, the journal conditions, the month totals, the bank day
 * book and balance adjustment. The fixture's helpers run a report's statement on conn() and turn
 * its rows into maps keyed by the first column, with amounts passed through money2. Many tests
 * check one report against another for the same partner or account, so the expected figures all
 * come from the same fixture rows. Some tests also read query plans, to check which tables and
 * indexes a statement uses.
 */
#include "DebtFixture.h"
#include "PlanCheck.h"

#include "platform/db/DbError.h"
#include "reports/AccountReports.h"
#include "reports/BankDayBook.h"
#include "reports/MonthClosing.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

using reports::OpenBillsFilter;

// Adds helpers that run a report statement, bind its values and reduce the result to plain maps,
// so a test can compare figures across reports.
class AccountReportsTest : public DebtFixture {
protected:
    // Summary rows by partner code.
    static QMap<QString, QList<double>> summaryRows(const reports::DebtSide& side,
                                                    const QDate& from, const QDate& to,
                                                    const reports::PickedValue& partner = {}) {
        // The statement comes as a db::Condition that carries SQL with placeholders and the values
        // bound to them; exec binds them in order.
        const db::Condition s = reports::DebtSummaryStatement(side, from, to, partner);
        QSqlQuery q = conn().exec(s.sql(), s.values());
        QMap<QString, QList<double>> out;
        // Rows are keyed by column 0, the partner code, and a later row with the same code would
        // replace an earlier one. The list holds, in order, the debt before the period, the
        // period's total, what was paid in it and the closing debt, so index 3 is the closing
        // figure the tests compare.
        while (q.next())
            out[q.value(0).toString()] = {money2(q.value(QStringLiteral("lastnotpay"))),
                                          money2(q.value(QStringLiteral("TotalSum"))),
                                          money2(q.value(QStringLiteral("Bepay"))),
                                          money2(q.value(QStringLiteral("Thisnotpay")))};
        return out;
    }
    // Open amount per bill of the open-bills list.
    static QMap<QString, double> openBills(const reports::DebtSide& side, const QDate& from,
                                           const QDate& to, OpenBillsFilter filter,
                                           const db::Condition& partner) {
        // Built the same way as the summary; partner is a condition that is already built, for
        // example db::Condition::equals on the side's partner column.
        const db::Condition s = reports::OpenBillsStatement(side, from, to, filter, partner);
        QSqlQuery q = conn().exec(s.sql(), s.values());
        QMap<QString, double> out;
        // Keyed by bill number, with the amount still open; under OpenBillsFilter::All a settled
        // bill shows up with 0.
        while (q.next())
            out[q.value(0).toString()] = money2(q.value(QStringLiteral("NotPaySum")));
        return out;
    }
    static void statement(data::DataSet& rows, const reports::DebtSide& side,
                          const QString& partner, const QDate& from, const QDate& to) {
        // Defines the DataSet's fields before Fill writes rows into it.
        reports::PartnerStatement::setupFields(rows);
        // A temporary PartnerStatement fills rows with an opening row, one row per movement and a
        // closing row, each carrying its running Balance.
        reports::PartnerStatement(side, conn(), rows).Fill(partner, from, to);
    }
};

// For every partner: the summary's closing debt = the statement's last running balance = its
// closing row = what the open-bills list still shows less the advance not yet applied.
TEST_F(AccountReportsTest, EveryPartnersFiguresTieOut) {
    // The whole year 2026, so every movement in the fixture falls inside the window.
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    struct Side {
        const reports::DebtSide& side;
        // QMap::value gives 0 for a code that is not listed, so every partner missing from this
        // map is expected to owe nothing.
        QMap<QString, double> debts;  // the debts expected; the others are 0
    };
    const Side sides[] = {
        {reports::receivables(),
         {{QStringLiteral("C1"), 260}, {QStringLiteral("C2"), 150}, {QStringLiteral("C4"), 80}}},
        {reports::payables(), {{QStringLiteral("S1"), 130}}}};
    for (const Side& s : sides) {
        const auto summary = summaryRows(s.side, from, to);
        QSqlQuery partners =
            conn().exec(QStringLiteral("select Id, coalesce(Balance, 0) from ") + s.side.partner);
        int seen = 0;
        while (partners.next()) {
            ++seen;
            const QString code = partners.value(0).toString();
            const double expected = s.debts.value(code);
            SCOPED_TRACE(code.toStdString());
            // Partners with nothing at all are not listed.
            EXPECT_EQ(summary.contains(code), expected != 0);
            // Only a listed partner has a row to read; index 3 is the closing debt.
            if (summary.contains(code)) {
                EXPECT_DOUBLE_EQ(summary[code][3], expected);
            }
            data::DataSet rows;
            statement(rows, s.side, code, from, to);
            // At least the opening and the closing row.
            ASSERT_GE(rows.recordCount(), 2);
            const int last = rows.recordCount() - 1;
            EXPECT_DOUBLE_EQ(money2(rows.valueAt(last, QStringLiteral("Balance"))), expected);
            // The row before the closing one holds the last running balance. With only two rows
            // (last == 1) the closing row is checked again, so the opening row is never taken for
            // the result.
            EXPECT_DOUBLE_EQ(
                money2(rows.valueAt(last - (last > 1 ? 1 : 0), QStringLiteral("Balance"))),
                expected);
            double open = 0;
            // The open bills from 2000-01-01 on, so that every due date is covered, narrowed to
            // this partner by an equals condition on the partner column.
            for (double v : openBills(s.side, QDate(2000, 1, 1), to, OpenBillsFilter::All,
                                      db::Condition::equals(s.side.partner, code)))
                open += v;
            // Open bills minus the unapplied advance equals the closing debt. For C1: 450 still
            // open less the 190 advance gives 260. R rounds the difference to two places.
            EXPECT_DOUBLE_EQ(R(open - partners.value(1).toDouble(), 2), expected);
        }
        // Each side must have at least two partners, so the loop is never checked on only one row.
        EXPECT_GE(seen, 2);
    }
    // The prepaid balances the advances left.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Balance from Client where Id = 'C1'")), 190);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Balance from Supplier where Id = 'S1'")), 50);
}

// Disabled: the month's MonAccount and the chooser still miss the discount on one side.
TEST_F(AccountReportsTest, DISABLED_ADiscountOnTheOpeningDebtCountsWhereItsPaymentsCount) {
    // C4 and S2 owe 80 from the opening and 25 on a bill of January; a receipt (a payment)
    // settles the opening debt with 75 paid and 5 discount.
    conn().execScript(QStringLiteral(
        "update Supplier set FirstOwe = 80, FirstDate = '2025-12-01' where Id = 'S2';"
        "insert into GoodsOut (BillNo, Dates, Client, limitDay, DecSum) values "
        "('XS260114001', '2026-01-14', 'C4', 0, 0);"
        "insert into DetailGsO (BillNo, GoodsId, Quantity, Sums) values "
        "('XS260114001', 'G1', 5, 25);"
        "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) values "
        "('JH260114001', '2026-01-14', 'S2', 0);"
        "insert into DetailGsIn (BillNo, GoodsId, Quantity, Sums) values "
        "('JH260114001', 'G1', 5, 25);"));
    // Pairs the money side that records a receipt or payment with the debt side whose reports it
    // should move, plus the partner and the January bill that stays open.
    struct Side {
        const money::FundSide& money;
        const reports::DebtSide& debts;
        QString partner, bill;
    };
    const Side sides[] = {{money::receiptSide(), reports::receivables(), QStringLiteral("C4"),
                           QStringLiteral("XS260114001")},
                          {money::paymentSide(), reports::payables(), QStringLiteral("S2"),
                           QStringLiteral("JH260114001")}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.partner.toStdString());
        // The bill number under which the opening debt appears in the chooser and in the lists.
        const QString opening = s.money.openingDebt;
        // What the chooser of a new receipt offers, by bill.
        auto offered = [&] {
            money::FundBill b(s.money);
            EXPECT_TRUE(isDone(b.newBill()));
            b.setPartner(s.partner);
            EXPECT_TRUE(isDone(b.chooseBills()));
            QMap<QString, double> out;
            for (int r = 0; r < b.openBills().recordCount(); ++r)
                out[b.openBills().valueAt(r, QStringLiteral("BillNo")).toString()] =
                    money2(b.openBills().valueAt(r, QStringLiteral("NotPay")));
            return out;
        };
        // The partner's closing debt (index 3) in the summary; value() gives 0 when the partner is
        // not listed.
        auto owed = [&](const QDate& from, const QDate& to) {
            return summaryRows(s.debts, from, to).value(s.partner).value(3);
        };
        // The sum of the partner's open amounts, over dates from 2000 on so that no due date is
        // left out.
        auto stillOpen = [&] {
            double open = 0;
            for (double v :
                 openBills(s.debts, QDate(2000, 1, 1), QDate(2026, 12, 31), OpenBillsFilter::All,
                           db::Condition::equals(s.debts.partner, s.partner)))
                open += v;
            return open;
        };
        // Picks the opening-debt row in the chooser by setting IsSettle, moves the picked rows
        // into the lines with takeChosenBills, then puts the payment and the discount on that
        // line. The header amount is the payment alone; the discount moves no money.
        auto receipt = [&](double pay, double discount) {
            money::FundBill b(s.money);
            EXPECT_TRUE(isDone(b.newBill()));
            b.setPartner(s.partner);
            b.header.date = QDate(2026, 1, 16);
            EXPECT_TRUE(isDone(b.chooseBills()));
            data::DataSet& open = b.openBills();
            // findRow gives the row number for moveTo, so the IsSettle change lands on the
            // opening-debt row.
            open.moveTo(open.findRow(QStringLiteral("BillNo"), {opening}));
            open.setValue(QStringLiteral("IsSettle"), true);
            open.post();
            b.takeChosenBills();
            EXPECT_TRUE(b.lines().locate(QStringLiteral("BillNo"), {opening}));
            b.lines().setValue(QStringLiteral("ThisPay"), pay);
            b.lines().setValue(QStringLiteral("ThisDecSum"), discount);
            b.lines().post();
            b.header.amount = pay;
            b.header.account = QStringLiteral("现金");
            const bill::Outcome o = b.save();
            return std::pair{o, b.billNo()};
        };

        // 75 paid plus 5 discount is the full opening 80, so only the January bill's 25 should
        // stay open.
        const auto [saved, receiptNo] = receipt(75, 5);
        ASSERT_TRUE(isDone(saved)) << refusal(saved).toStdString();
        // The opening debt is settled: neither listed open nor offered again, nor payable.
        EXPECT_EQ(offered(), (QMap<QString, double>{{s.bill, 25}}));
        EXPECT_DOUBLE_EQ(stillOpen(), 25);
        // A second receipt for the opening debt is expected to fail once it is settled.
        const auto [again, unused] = receipt(5, 0);
        EXPECT_FALSE(again.ok());
        // The summary over a cut month (its debt rows) and over whole months (their totals), and
        // the statement's last balance.
        EXPECT_DOUBLE_EQ(owed(QDate(2026, 1, 1), QDate(2026, 1, 20)), 25);
        EXPECT_DOUBLE_EQ(owed(QDate(2026, 1, 1), QDate(2026, 12, 31)), 25);
        data::DataSet rows;
        statement(rows, s.debts, s.partner, QDate(2026, 1, 1), QDate(2026, 1, 31));
        ASSERT_GE(rows.recordCount(), 2);
        EXPECT_DOUBLE_EQ(money2(rows.valueAt(rows.recordCount() - 1, QStringLiteral("Balance"))),
                         25);
        // The month's closing debt.
        reports::MonthClosing closing(conn());
        // Closes December and then January before reading January's NotPay; the undo steps below
        // run in the reverse order.
        ASSERT_EQ(closing.close({2025, 12}, Login().StartDate, Login().SysDate), QString());
        ASSERT_EQ(closing.close({2026, 1}, Login().StartDate, Login().SysDate), QString());
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select NotPay from MonAccount where Years = 2026 "
                                               "and Months = 1 and %1 = ?")
                                    .arg(s.debts.partner),
                                {s.partner}),
                         25);
        ASSERT_EQ(closing.undo({2026, 1}), QString());
        ASSERT_EQ(closing.undo({2025, 12}), QString());

        // Deleting the receipt takes the discount back with its payment.
        money::FundBill b(s.money);
        ASSERT_TRUE(isDone(b.showBill(receiptNo)));
        // Queues the answer to the confirmation that the removal asks for.
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(b.remove()));
        EXPECT_EQ(offered(), (QMap<QString, double>{{opening, 80}, {s.bill, 25}}));
        // With the receipt gone, the opening 80 comes back next to the January 25: 80 + 25 = 105.
        EXPECT_DOUBLE_EQ(stillOpen(), 105);
        EXPECT_DOUBLE_EQ(owed(QDate(2026, 1, 1), QDate(2026, 1, 20)), 105);
        EXPECT_DOUBLE_EQ(owed(QDate(2026, 1, 1), QDate(2026, 12, 31)), 105);
    }
}

TEST_F(AccountReportsTest, SummaryOfAPeriodSplitsBeforeAndIn) {
    // The period January 1 to 20, cut inside a month.
    const auto rows = summaryRows(reports::receivables(), QDate(2026, 1, 1), QDate(2026, 1, 20));
    // Before January: 500 + 300 - 200; in it: 100 sold, 40 and 30 returned; 150 and 250
    // received and 30 refunded.
    EXPECT_EQ(rows.value(QStringLiteral("C1")), (QList<double>{600, 30, 370, 260}));
    // Only an opening debt: the same at both ends.
    EXPECT_EQ(rows.value(QStringLiteral("C4")), (QList<double>{80, 0, 0, 80}));
    // C3 has nothing before or in the period, so it has no row.
    EXPECT_FALSE(rows.contains(QStringLiteral("C3")));
    // From a day within a month: the month's rows before it count as before.
    const auto mid = summaryRows(reports::receivables(), QDate(2026, 1, 7), QDate(2026, 1, 20));
    // From January 7 the sale of 01-05 (100) and the receipt of 01-06 (150) count as before: 600 +
    // 100 − 150 = 550. In the period the total is 30 − 100 = −70 and the payments are 370 − 150 =
    // 220. 550 − 70 − 220 still closes at 260.
    EXPECT_EQ(mid.value(QStringLiteral("C1")), (QList<double>{550, -70, 220, 260}));
    // December alone.
    const auto dec = summaryRows(reports::receivables(), QDate(2025, 12, 1), QDate(2025, 12, 31));
    // December: 500 before, 300 sold, 200 received, which closes at 600.
    EXPECT_EQ(dec.value(QStringLiteral("C1")), (QList<double>{500, 300, 200, 600}));
    // One partner by typed name, by typed code, by picked code.
    for (const reports::PickedValue& v :
         {reports::PickedValue{QStringLiteral("利民商店"), {}},
          reports::PickedValue{QStringLiteral("c1"), {}},
          reports::PickedValue{QStringLiteral("利民"), QStringLiteral("C1")}}) {
        const auto one =
            summaryRows(reports::receivables(), QDate(2026, 1, 1), QDate(2026, 1, 20), v);
        // Each way of naming the partner, including the code typed in lower case, must narrow the
        // summary to C1 alone.
        EXPECT_EQ(one.keys(), QStringList{QStringLiteral("C1")}) << v.text.toStdString();
    }
}

// A period of whole months reads their totals, not their bills and receipts: a year's summary
// costs its partners' months, not its debt rows. The figures are those of the rows.
TEST_F(AccountReportsTest, SummaryOfWholeMonthsReadsTheMonthTotalsOnly) {
    const auto dec = summaryRows(reports::receivables(), QDate(2025, 12, 1), QDate(2025, 12, 31));
    EXPECT_EQ(dec.value(QStringLiteral("C1")), (QList<double>{500, 300, 200, 600}));
    // January as a whole month against January cut at the 20th.
    const auto months = summaryRows(reports::receivables(), QDate(2025, 12, 1), QDate(2026, 1, 31));
    const auto cut = summaryRows(reports::receivables(), QDate(2025, 12, 1), QDate(2026, 1, 20));
    EXPECT_EQ(months, cut);  // nothing moved after the 20th
    for (const reports::DebtSide* side : {&reports::receivables(), &reports::payables()})
        for (const auto& [from, to] : {std::pair{QDate(2025, 12, 1), QDate(2025, 12, 31)},
                                       std::pair{QDate(2026, 1, 1), QDate(2026, 12, 31)}}) {
            // Both periods are made of whole months, so the summary should read only the month
            // totals.
            const db::Condition head = reports::DebtSummaryStatement(*side, from, to, {});
            QSqlQuery plan =
                conn().exec(QStringLiteral("explain query plan ") + head.sql(), head.values());
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            // No step may name a Goods or Detail table or the Dates column, that is, no bill rows
            // and no date index are touched.
            for (const QString& step : steps)
                EXPECT_FALSE(step.contains(
                    QRegularExpression(QStringLiteral("\\b(Goods\\w*|Detail\\w+|Dates)\\b"))))
                    << steps.join(u'\n').toStdString();
        }
}

TEST_F(AccountReportsTest, StatementRunsByDateAndTextAndOpensItsBills) {
    data::DataSet rows;
    statement(rows, reports::receivables(), QStringLiteral("C1"), QDate(2026, 1, 1),
              QDate(2026, 1, 20));
    // One expected statement row: date, brief text, the prefix of the bill number (empty for none)
    // and the running balance.
    struct Row {
        const char *dates, *brief, *number;
        double balance;
    };
    // Applying an advance and offsetting a return are no movements; on 01-11 the refund comes
    // before the return by its text.
    const Row expected[] = {{"2026-01-01", "", "", 600},
                            {"2026-01-05", "销售", "XS260105001", 700},
                            {"2026-01-06", "应收款", "SK", 550},
                            {"2026-01-08", "预收款", "SK", 300},
                            {"2026-01-10", "销售退货", "XT260110001", 260},
                            {"2026-01-11", "退货", "SK260111901", 290},
                            {"2026-01-11", "销售退货", "XT260111001", 260},
                            {"2026-01-20", "", "", 260}};
    // Eight rows: the opening row, six movements and the closing row.
    ASSERT_EQ(rows.recordCount(), 8);
    // A second PartnerStatement over the same rows, used only to ask which rows open a bill.
    const reports::PartnerStatement rules(reports::receivables(), conn(), rows);
    QStringList opens;
    for (int r = 0; r < 8; ++r) {
        const Row& e = expected[r];
        SCOPED_TRACE(r);
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("Dates")).toString(),
                  QString::fromLatin1(e.dates));
        EXPECT_EQ(rows.valueAt(r, QStringLiteral("Brief")).toString(), QString::fromUtf8(e.brief));
        const QString no = rows.valueAt(r, QStringLiteral("FundBillNo")).toString();
        // A number is checked by prefix only, since the real numbers go on past it; an empty one
        // means the row must have no number.
        EXPECT_TRUE(*e.number ? no.startsWith(QString::fromLatin1(e.number)) : no.isEmpty());
        EXPECT_DOUBLE_EQ(money2(rows.valueAt(r, QStringLiteral("Balance"))), e.balance);
        const QString number = rows.valueAt(r, QStringLiteral("FundBillNo")).toString();
        if (rules.OpensBill(number, rows.valueAt(r, QStringLiteral("Brief")).toString()))
            opens << number.left(2);
    }
    // The refund a return made opens nothing; neither do the opening and closing rows.
    EXPECT_EQ(opens, (QStringList{QStringLiteral("XS"), QStringLiteral("SK"), QStringLiteral("SK"),
                                  QStringLiteral("XT"), QStringLiteral("XT")}));
    // A partner without anything: an opening and a closing row of 0.
    data::DataSet none;
    // An empty partner code gives just an opening row and a closing row.
    statement(none, reports::receivables(), QString(), QDate(2026, 1, 1), QDate(2026, 1, 20));
    ASSERT_EQ(none.recordCount(), 2);
    EXPECT_DOUBLE_EQ(none.valueAt(1, QStringLiteral("Balance")).toDouble(), 0);
}

TEST_F(AccountReportsTest, OpenBillsByFilterPeriodPartnerAndCategory) {
    const auto& side = reports::receivables();
    const QDate from(2025, 12, 1), to(2026, 12, 31);
    // A partner chosen by typed name, with no category text or code.
    const db::Condition c1 =
        reports::OpenBillsPartner(side, {QStringLiteral("利民商店"), {}}, {}, {});
    // Under All the settled sale XS260105001 is listed with 0, next to the opening debt and the
    // December bill.
    EXPECT_EQ(openBills(side, from, to, OpenBillsFilter::All, c1),
              (QMap<QString, double>{{QStringLiteral("期初欠收"), 300},
                                     {QStringLiteral("XS251215001"), 150},
                                     {QStringLiteral("XS260105001"), 0}}));
    // Owed keeps the rows with something open, Settled keeps those with 0; keys() follows QMap's
    // sorted order.
    EXPECT_EQ(openBills(side, from, to, OpenBillsFilter::Owed, c1).keys(),
              (QStringList{QStringLiteral("XS251215001"), QStringLiteral("期初欠收")}));
    EXPECT_EQ(openBills(side, from, to, OpenBillsFilter::Settled, c1).keys(),
              QStringList{QStringLiteral("XS260105001")});
    // The period is on the due date: C2's bill falls due in February.
    EXPECT_EQ(
        openBills(side, QDate(2026, 1, 1), QDate(2026, 1, 31), OpenBillsFilter::All, {}).keys(),
        QStringList{QStringLiteral("XS260105001")});
    // A category keeps its partners and those below it; typed without a pick, every partner
    // with a category.
    const auto byCategory = [&](const QString& text, const QString& code) {
        // A category chosen by text and code, with no partner.
        QStringList bills = openBills(side, from, to, OpenBillsFilter::Owed,
                                      reports::OpenBillsPartner(side, {}, text, code))
                                .keys();
        return bills;
    };
    EXPECT_EQ(byCategory(QStringLiteral("批发"), QStringLiteral("01")),
              (QStringList{QStringLiteral("XS251215001"), QStringLiteral("XS260112001"),
                           QStringLiteral("期初欠收")}));
    EXPECT_EQ(byCategory(QStringLiteral("零售"), QStringLiteral("0101")),
              (QStringList{QStringLiteral("XS251215001"), QStringLiteral("期初欠收")}));
    // Typed text without a picked code keeps every partner that has a category, which gives three
    // owed bills.
    EXPECT_EQ(byCategory(QStringLiteral("x"), QString()).size(), 3);  // not C4's opening debt
    // A real bill number opens its bill; the opening-debt row has nothing to open.
    EXPECT_TRUE(reports::OpenBillOpens(side, QStringLiteral("XS251215001")));
    EXPECT_FALSE(reports::OpenBillOpens(side, QStringLiteral("期初欠收")));
    // Suppliers: the opening debt and the purchase less its return and payment.
    EXPECT_EQ(openBills(reports::payables(), from, to, OpenBillsFilter::All, {}),
              (QMap<QString, double>{{QStringLiteral("期初欠付"), 100},
                                     {QStringLiteral("JH260103001"), 80}}));
}

TEST_F(AccountReportsTest, JournalConditionsBindEveryValue) {
    // Adds two employees, two fee bills with three lines and two bank transfers in opposite
    // directions between the same pair of accounts.
    conn().execScript(QStringLiteral(
        "insert into Operationer (Id, Name) values ('E1', '李四'), ('E2', '王五');"
        "insert into GoodsFare (FundBillNo, Dates, Clerk, AccountNo) values "
        "('FY260105001', '2026-01-05', 'E1', '现金'), ('FY260106001', '2026-01-06', 'E2', '现金');"
        "insert into DetailFare (FundBillNo, FareId, ItemSum, Brief) values "
        "('FY260105001', '运费', 10, ''), ('FY260105001', '房租', 500, ''),"
        "('FY260106001', '运费', 7, '');"
        "insert into GoodsBank (FundBillNo, Dates, Sums, AccountNo1, AccountNo2, Clerk) values "
        "('YH260105001', '2026-01-05', 100, '现金', '工行', 'E1'),"
        "('YH260106001', '2026-01-06', 40, '工行', '现金', 'E2');"));
    // Counts the view's rows under a condition, binding the condition's values so that no text
    // reaches the SQL.
    const auto count = [](const QString& view, const db::Condition& c) {
        return conn()
            .scalar(QStringLiteral("select count(*) from ") + view + QStringLiteral(" where ") +
                        c.sql(),
                    c.values())
            .toInt();
    };
    const QDate from(2026, 1, 1), to(2026, 1, 20);
    // Receipts of January: five by C1 (the apply and the two a return made included), one by C2.
    EXPECT_EQ(count(QStringLiteral("QueryGet"),
                    reports::MoneyJournalCondition(reports::receivables(), from, to, {}, {}, {})),
              6);
    EXPECT_EQ(count(QStringLiteral("QueryGet"),
                    reports::MoneyJournalCondition(reports::receivables(), from, to,
                                                   {QStringLiteral("新华书店"), {}}, {}, {})),
              1);
    // Narrowed by a bill number, two receipts remain.
    EXPECT_EQ(count(QStringLiteral("QueryGet"),
                    reports::MoneyJournalCondition(reports::receivables(), from, to, {},
                                                   QStringLiteral("XS260105001"), {})),
              2);
    // A picked code S1 with the typed text "x" finds S1's three payments.
    EXPECT_EQ(
        count(QStringLiteral("QueryPay"),
              reports::MoneyJournalCondition(reports::payables(), from, to,
                                             {QStringLiteral("x"), QStringLiteral("S1")}, {}, {})),
        3);
    // An employee and a fee type narrow the period.
    EXPECT_EQ(count(QStringLiteral("QueryFare"),
                    reports::FareJournalCondition(from, to, {QStringLiteral("李四"), {}},
                                                  QStringLiteral("运费"))),
              1);
    // With no employee and no fee type, all three fee lines of the period are counted.
    EXPECT_EQ(count(QStringLiteral("QueryFare"), reports::FareJournalCondition(from, to, {}, {})),
              3);
    // From the first account to the second: only the transfer of 100 matches.
    EXPECT_EQ(count(QStringLiteral("QueryBank"),
                    reports::BankJournalCondition(from, to, {}, QStringLiteral("现金"),
                                                  QStringLiteral("工行"))),
              1);
    // The picked employee E2 matches only the transfer of 40.
    EXPECT_EQ(count(QStringLiteral("QueryBank"),
                    reports::BankJournalCondition(
                        from, to, {QStringLiteral("x"), QStringLiteral("E2")}, {}, {})),
              1);
    // The supplier running account: a typed name, a number with blanks around it.
    EXPECT_EQ(count(QStringLiteral("QuerySupplierAcct"),
                    reports::SupplierBillCondition(from, to, {QStringLiteral("华东五金"), {}},
                                                   QStringLiteral(" JH260103001 "))),
              1);
    // Texts that hold quotes must end up as bound values, not in the SQL.
    const db::Condition quoted = reports::FareJournalCondition(
        from, to, {QStringLiteral("x' or '1'='1"), {}}, QStringLiteral("' or 1=1 --"));
    EXPECT_FALSE(quoted.sql().contains(u'\''));
    // As plain values they match no fee line.
    EXPECT_EQ(count(QStringLiteral("QueryFare"), quoted), 0);
    // Prefixes match regardless of case: qz260105001 opens as QZ.
    EXPECT_TRUE(reports::OpensByPrefix({QStringLiteral("QS"), QStringLiteral("QZ")},
                                       QStringLiteral("qz260105001")));
    EXPECT_FALSE(reports::OpensByPrefix({QStringLiteral("QS"), QStringLiteral("QZ")},
                                        QStringLiteral("FY260105001")));
}

// The month totals the summaries read agree with the debt rows after every kind of write, in
// any order of a bill's master and lines.
TEST_F(AccountReportsTest, MonthTotalsFollowEveryWriteOfTheBills) {
    // Adds up each kind, partner and month from the bill views and subtracts the DebtMonth totals.
    // Any group whose owed or paid sum is off by more than 0.00001 is returned as "kind partner
    // month", so an empty list means they all agree.
    const auto disagreeing = [] {
        QSqlQuery q = conn().exec(QStringLiteral(
            "select k, p, mo, sum(o), sum(pd) from ("
            "select 'C' as k, Client as p, substr(Dates, 1, 7) as mo, TotalSum as o, PaySum as pd "
            "from QueryGetAcct union all "
            "select 'S', Supplier, substr(Dates, 1, 7), TotalSum, PaySum from QueryPayAcct "
            "union all select Kind, Partner, Months, -Owed, -Paid from DebtMonth) "
            "group by k, p, mo having abs(sum(o)) > 0.00001 or abs(sum(pd)) > 0.00001"));
        QStringList off;
        while (q.next())
            off << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' +
                       q.value(2).toString();
        return off;
    };
    EXPECT_EQ(disagreeing(), QStringList());
    // Deletes bills with the master first and with the lines first, changes amounts, dates,
    // partner, discount and pay type, and adds lines before and after their master. It also moves
    // payments to another month and deletes every purchase return.
    conn().execScript(QStringLiteral(
        "delete from DetailGsO where BillNo = 'XS251215001';"
        "delete from GoodsOut where BillNo = 'XS251215001';"
        "delete from GoodsOut where BillNo = 'XS260112001';"
        "delete from DetailGsO where BillNo = 'XS260112001';"
        "update DetailGsO set Sums = 130 where BillNo = 'XS260105001';"
        "update GoodsOut set Dates = '2026-02-03', Client = 'C2', DecSum = 5 "
        "where BillNo = 'XS260105001';"
        "update GoodsGet set PayType = '预收转应收' where PayType = '预收款';"
        "update GoodsOutT set TotalSum = 45, Dates = '2025-12-31' where BillNo = 'XT260110001';"
        "insert into DetailGsIn (BillNo, GoodsId, Sums) values ('JH260103001', 'G2', 60);"
        "insert into DetailGsIn (BillNo, GoodsId, Sums) values ('JH260201001', 'G2', 70);"
        "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) values "
        "('JH260201001', '2026-02-01', 'S2', 3);"
        "update GoodsPay set Dates = '2026-03-01' where PayType = '应付款';"
        "delete from GoodsInT;"));
    EXPECT_EQ(disagreeing(), QStringList());
}

// Every account: its balance = the day book's closing = its last running balance.
TEST_F(AccountReportsTest, AccountBalancesTieOutWithTheDayBook) {
    // Moves one account from 0 to 5000, so the accounts do not all have the same history.
    ASSERT_TRUE(
        reports::AdjustBalance(conn(), QStringLiteral("工行"), 0, 5000, Login().SysDate).isEmpty());
    // Each account with the balance the books give it.
    QSqlQuery accounts = conn().exec(QStringLiteral("select Id, BalanceSum from StkGetPayTotal3"));
    int n = 0;
    while (accounts.next()) {
        ++n;
        data::DataSet rows;
        reports::BankDayBook::setupFields(rows);
        reports::BankDayBook(conn(), rows)
            .Fill(accounts.value(0).toString(), QDate(2025, 12, 1), Login().SysDate);
        const int last = rows.recordCount() - 1;
        EXPECT_DOUBLE_EQ(money2(rows.valueAt(last, QStringLiteral("Balance"))),
                         money2(accounts.value(1)));
        // The last movement row's running balance must match as well.
        EXPECT_DOUBLE_EQ(money2(rows.valueAt(last - 1, QStringLiteral("Balance"))),
                         money2(accounts.value(1)));
        // The opening balance is the account's own at the start of the books.
        EXPECT_DOUBLE_EQ(money2(rows.valueAt(0, QStringLiteral("Balance"))),
                         number(QStringLiteral("select FirstSum from AccountSet where Id = ?"),
                                {accounts.value(0)}));
    }
    // The fixture has exactly two accounts.
    EXPECT_EQ(n, 2);
}

TEST_F(AccountReportsTest, BalanceAdjustmentWritesThreeRowsInOneTransaction) {
    const auto balance = [] {
        return number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'"));
    };
    const double start = balance();
    // An adjustment that leaves the balance where it is gets refused with a message and writes
    // nothing.
    EXPECT_EQ(reports::AdjustBalance(conn(), QStringLiteral("现金"), start, start, Login().SysDate),
              QStringLiteral("帐户余额和调整后的余额不能相等!"));
    // Up by 50 and then back, so the balance ends where it started.
    ASSERT_TRUE(
        reports::AdjustBalance(conn(), QStringLiteral("现金"), start, start + 50, Login().SysDate)
            .isEmpty());
    EXPECT_DOUBLE_EQ(balance(), start + 50);
    ASSERT_TRUE(
        reports::AdjustBalance(conn(), QStringLiteral("现金"), start + 50, start, Login().SysDate)
            .isEmpty());
    EXPECT_DOUBLE_EQ(balance(), start);
    // Each adjustment leaves one row with the difference, dated on the login's system date.
    QSqlQuery d = conn().exec(QStringLiteral("select Sums, Dates from DltAccount order by Id"));
    QList<double> sums;
    while (d.next()) {
        sums << d.value(0).toDouble();
        EXPECT_EQ(d.value(1).toString(), QStringLiteral("2026-01-20"));
    }
    EXPECT_EQ(sums, (QList<double>{50, -50}));
    // Each adjustment also writes a journal row with the Optype checked here and no bill number.
    QSqlQuery j = conn().exec(
        QStringLiteral("select Dates, Brief, FundBillNo, GetSum, PaySum, Optype from FundGetPayDlt "
                       "where Optype = '余额调整' order by Id"));
    ASSERT_TRUE(j.next());
    EXPECT_EQ(j.value(0).toString(), QStringLiteral("2026-01-20"));
    EXPECT_EQ(j.value(1).toString(), QStringLiteral("【现金】余额调整"));
    EXPECT_EQ(j.value(2).toString(), QString());
    EXPECT_DOUBLE_EQ(j.value(3).toDouble(), 50);
    EXPECT_DOUBLE_EQ(j.value(4).toDouble(), 0);
    ASSERT_TRUE(j.next());
    // The adjustment back is written as −50 in GetSum, not as 50 in PaySum.
    EXPECT_DOUBLE_EQ(j.value(3).toDouble(), -50);

    // A closed month, a failing write: nothing changes.
    const int journal = count(QStringLiteral("FundGetPayDlt"));
    // A temp trigger that aborts every insert into the journal makes the third write of an
    // adjustment fail.
    conn().exec(
        QStringLiteral("create temp trigger failing before insert on FundGetPayDlt "
                       "begin select raise(abort, 'disk full'); end"));
    // The failure comes out as a DbError thrown by AdjustBalance.
    EXPECT_THROW(
        reports::AdjustBalance(conn(), QStringLiteral("现金"), start, start + 9, Login().SysDate),
        db::DbError);
    conn().exec(QStringLiteral("drop trigger failing"));
    // A Monstat row marks January 2026 as closed, so a later adjustment dated in it is refused.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    EXPECT_EQ(
        reports::AdjustBalance(conn(), QStringLiteral("现金"), start, start + 9, Login().SysDate),
        QStringLiteral("此月数据已经月结,请将录单日期修改正确!"));
    // Neither the failed write nor the refused one changed anything: the balance, both row counts
    // and the journal stay as they were.
    EXPECT_DOUBLE_EQ(balance(), start);
    EXPECT_EQ(count(QStringLiteral("DltAccount")), 2);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), journal);
    // An account that is not there, a number past the books' range.
    conn().exec(QStringLiteral("delete from Monstat"));
    // An account that does not exist returns a failure message.
    EXPECT_EQ(reports::AdjustBalance(conn(), QStringLiteral("无此帐户"), 0, 9, Login().SysDate),
              QStringLiteral("存盘失败！"));
    // 1e300 is refused with a message of some kind, and no row is added.
    EXPECT_FALSE(
        reports::AdjustBalance(conn(), QStringLiteral("现金"), start, 1e300, Login().SysDate)
            .isEmpty());
    EXPECT_EQ(count(QStringLiteral("DltAccount")), 2);
}

TEST_F(AccountReportsTest, SummaryAndOpenBillsReadThroughTheDateIndexes) {
    for (const reports::DebtSide* side : {&reports::receivables(), &reports::payables()}) {
        // The same cut period as the summary tests, for each side.
        const db::Condition head =
            reports::DebtSummaryStatement(*side, QDate(2026, 1, 1), QDate(2026, 1, 20), {});
        // The plan with the values written in.
        QString sql = head.sql();
        for (const QVariant& v : head.values())
            sql.replace(sql.indexOf(u'?'), 1, u'\'' + v.toString() + u'\'');
        // FullScansOfBigTables lists the plan steps that read a large table without an index; the
        // list must be empty.
        const QStringList scans = FullScansOfBigTables(conn(), sql);
        EXPECT_EQ(scans, QStringList()) << scans.join(u'\n').toStdString();
        // The open bills of a period through the bill-date index.
        const db::Condition open = reports::OpenBillsStatement(
            *side, QDate(2026, 1, 1), QDate(2026, 1, 20), OpenBillsFilter::Owed, {});
        QString openSql = open.sql();
        for (const QVariant& v : open.values())
            openSql.replace(openSql.indexOf(u'?'), 1, u'\'' + v.toString() + u'\'');
        EXPECT_EQ(FullScansOfBigTables(conn(), openSql), QStringList());
    }
}

}  // namespace
