/*
 * Checks the saved report queries for stock and account figures against about a month of
 * movements. SetUp registers the report queries, then sets current stock and balances and writes
 * the movement rows the queries must count. Tests run a query by name with named parameters
 * through row() or rows(), which turn results into maps of field values. expectFigures then
 * compares the named fields in order. The last test runs every registered query and a set of view
 * reads through explain query plan and rejects any step that scans a big table whole.
 */
#include "stock/StockFixture.h"

#include "platform/db/SavedQueries.h"
#include "platform/text/Round.h"
#include "reports/ReportQueries.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Goods G1 moved in two storages over January with one movement in February; G2 only has
// opening stock. 现金 starts at 1000, takes 500, pays 200 in January and takes 100 in February.
class SavedQueriesTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // The report queries are registered before any test runs them by name through execSaved or
        // SavedQueries::sql.
        reports::registerReportQueries();
        // Current rows hold the state after every movement. G1 in K1 ends at 10 = 10 − 4 + 6 − 2,
        // and the cash balance 1400 = 1000 + 500 − 200 + 100. The expected figures for earlier
        // dates agree with counting these movements back from the current rows.
        conn().execScript(QStringLiteral(
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostSum, FirstQty, FirstSum) "
            "values ('G1', 'K1', 10, 30, 0, 0), ('G1', 'K2', 5, 15, 0, 0), "
            "('G2', 'K1', 3, 3.6, 3, 3.6);"
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, "
            "InCostSum, OutQty, OutCostSum) values "
            "('2026-01-02', 'JH260102001', '进货入仓', 'G1', 'K1', 10, 30, 0, 0),"
            "('2026-01-03', 'XS260103001', '销售出仓', 'G1', 'K1', 0, 0, 4, 12),"
            "('2026-01-03', 'JH260103001', '进货入仓', 'G1', 'K2', 5, 15, 0, 0),"
            "('2026-01-04', 'JH260104001', '进货入仓', 'G1', 'K1', 6, 18, 0, 0),"
            "('2026-02-01', 'XS260201001', '销售出仓', 'G1', 'K1', 0, 0, 2, 6);"
            "update AccountSet set BalanceSum = 1400 where Id = '现金';"
            "insert into FundGetPayDlt (Dates, AccountNo, FundBillNo, GetSum, PaySum) values "
            "('2026-01-02', '现金', 'SK260102001', 500, 0),"
            "('2026-01-03', '现金', 'FK260103001', 0, 200),"
            "('2026-02-01', '现金', 'SK260201001', 100, 0);"));
    }

    // Reads only the first row, with every field passed through R(…, 4). An empty map means the
    // query gave no row, and "_more" records whether a second row followed, which the callers
    // require to be false.
    static QVariantMap row(const QString& name, const QVariantMap& values) {
        QSqlQuery q = conn().execSaved(name, values);
        QVariantMap out;
        if (!q.next())
            return out;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out[r.fieldName(i)] = R(q.value(i).toDouble(), 4);
        out[QStringLiteral("_more")] = q.next();
        return out;
    }
    // Reads every row. String fields are kept as they are so ids and names can be compared, while
    // every other field goes through R(…, 4) as a double.
    static QList<QVariantMap> rows(const QString& name, const QVariantMap& values) {
        QSqlQuery q = conn().execSaved(name, values);
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m[r.fieldName(i)] = q.value(i).typeId() == QMetaType::QString
                                        ? q.value(i)
                                        : QVariant(R(q.value(i).toDouble(), 4));
            out << m;
        }
        return out;
    }
    static QVariantMap period(const QString& from, const QString& to) {
        return {{QStringLiteral("StartDate"), from}, {QStringLiteral("EndDate"), to}};
    }
    // The map is taken by value, so this returns a changed copy. The caller's map, such as day3,
    // stays unchanged for the other cases.
    static QVariantMap with(QVariantMap m, const QString& key, const QVariant& v) {
        m[key] = v;
        return m;
    }
    // A name missing from the row reads as 0 through QVariantMap::value, so a wrong column name
    // shows up as a figure mismatch.
    static void expectFigures(const QVariantMap& r, const QStringList& names,
                              const QList<double>& figures, const std::string& what) {
        ASSERT_EQ(names.size(), figures.size());
        for (int i = 0; i < names.size(); ++i)
            EXPECT_DOUBLE_EQ(r.value(names[i]).toDouble(), figures[i])
                << what << " " << names[i].toStdString();
    }
};

TEST_F(SavedQueriesTest, StockOfOneGoodsAtBothEndsOfAPeriod) {
    const QStringList cols = {QStringLiteral("FirstQty"), QStringLiteral("FirstSum"),
                              QStringLiteral("StkQty"), QStringLiteral("StkSum")};
    struct Case {
        const char* what;
        QString query;
        QVariantMap values;
        QList<double> figures;
    };
    // Base parameters: one single day and goods G1. Each case adds a storage or swaps the goods.
    const QVariantMap day3 =
        with(period(QStringLiteral("2026-01-03"), QStringLiteral("2026-01-03")),
             QStringLiteral("GoodsPara"), QStringLiteral("G1"));
    // For K1 on that day, count back from 10. The later sale of 2 gives 12, the purchase of 6
    // after the day gives 6 at the day's end, and the day's sale of 4 gives 10 at its start; each
    // unit costs 3. K2's only purchase falls on that day, so it opens at 0 and ends at 5. The
    // month case passes "g1" and still expects G1 across both storages: 10 at the start and 12 + 5
    // = 17 at the end.
    const QList<Case> cases = {
        {"one storage, one day",
         QStringLiteral("QueryStock1"),
         with(day3, QStringLiteral("StoragePara"), QStringLiteral("K1")),
         {10, 30, 6, 18}},
        {"the other storage",
         QStringLiteral("QueryStock1"),
         with(day3, QStringLiteral("StoragePara"), QStringLiteral("K2")),
         {0, 0, 5, 15}},
        {"all storages, the month",
         QStringLiteral("QueryStock2"),
         with(period(QStringLiteral("2026-01-03"), QStringLiteral("2026-01-31")),
              QStringLiteral("GoodsPara"), QStringLiteral("g1")),
         {10, 30, 17, 51}},
        {"opening stock only",
         QStringLiteral("QueryStock2"),
         with(day3, QStringLiteral("GoodsPara"), QStringLiteral("G2")),
         {3, 3.6, 3, 3.6}},
        {"unknown goods",
         QStringLiteral("QueryStock2"),
         with(day3, QStringLiteral("GoodsPara"), QStringLiteral("X9")),
         {0, 0, 0, 0}},
        {"after the last movement",
         QStringLiteral("QueryStock1"),
         with(with(period(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")),
                   QStringLiteral("GoodsPara"), QStringLiteral("G1")),
              QStringLiteral("StoragePara"), QStringLiteral("K1")),
         {10, 30, 10, 30}},
    };
    // Every case, unknown goods included, must give exactly one row. For unknown goods every
    // figure is 0.
    for (const Case& c : cases) {
        const QVariantMap r = row(c.query, c.values);
        ASSERT_FALSE(r.isEmpty()) << c.what;
        EXPECT_FALSE(r.value(QStringLiteral("_more")).toBool()) << c.what;
        expectFigures(r, cols, c.figures, c.what);
    }
}

TEST_F(SavedQueriesTest, StockTotalsPerGoods) {
    const QStringList cols = {QStringLiteral("FirstQty"), QStringLiteral("FirstSum"),
                              QStringLiteral("InQty"),    QStringLiteral("InSum"),
                              QStringLiteral("OutQty"),   QStringLiteral("OutSum"),
                              QStringLiteral("StkQty"),   QStringLiteral("StkSum")};
    // In January, G1 takes in 10 + 5 + 6 = 21 at a cost of 63 and sends out 4 at 12, going from 0
    // to 17/51. G2 keeps its opening 3/3.6. G1's row comes first.
    const auto all = rows(QStringLiteral("StkStockTotal"),
                          period(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0][QStringLiteral("GoodsId")].toString(), QStringLiteral("G1"));
    EXPECT_EQ(all[0][QStringLiteral("GoodsName")].toString(), QStringLiteral("螺丝"));
    expectFigures(all[0], cols, {0, 0, 21, 63, 4, 12, 17, 51}, "G1");
    expectFigures(all[1], cols, {3, 3.6, 0, 0, 0, 0, 3, 3.6}, "G2");

    // Limited to K2, only G1 appears, because G2 has neither stock nor movement there.
    const auto k2 = rows(QStringLiteral("StkStockTotal1"),
                         with(period(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")),
                              QStringLiteral("StoragePara"), QStringLiteral("K2")));
    ASSERT_EQ(k2.size(), 1);
    expectFigures(k2[0], cols, {0, 0, 5, 15, 0, 0, 5, 15}, "G1 in K2");

    // February opens at January's close, 17/51. The sale of 2 leaves 15/45, the current 10 + 5.
    const auto feb = rows(QStringLiteral("StkStockTotal"),
                          period(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28")));
    ASSERT_EQ(feb.size(), 2);
    expectFigures(feb[0], cols, {17, 51, 0, 0, 2, 6, 15, 45}, "G1 February");
}

TEST_F(SavedQueriesTest, StockAtTheEndOfAMonth) {
    // Stock per goods and storage at the end of the month given by cYear and cMonth. K1 holds 10 +
    // 2 = 12, since the later sale is counted back, while K2 and G2 already equal their current
    // rows.
    const auto r = rows(QStringLiteral("StkPrdStock"),
                        {{QStringLiteral("cYear"), 2026}, {QStringLiteral("cMonth"), 1}});
    ASSERT_EQ(r.size(), 3);
    const QStringList cols = {QStringLiteral("StkQty"), QStringLiteral("StkSum")};
    expectFigures(r[0], cols, {12, 36}, "G1 K1");
    expectFigures(r[1], cols, {5, 15}, "G1 K2");
    expectFigures(r[2], cols, {3, 3.6}, "G2 K1");
    EXPECT_EQ(r[1][QStringLiteral("StorageNo")].toString(), QStringLiteral("K2"));
}

TEST_F(SavedQueriesTest, AccountBalancesOfAPeriod) {
    const QStringList cols = {QStringLiteral("FirstSum"), QStringLiteral("GetSum"),
                              QStringLiteral("PaySum"), QStringLiteral("LastSum")};
    const QVariantMap cash = {{QStringLiteral("AccountPara"), QStringLiteral("现金")}};
    // The January range starts on the day of the first cash movement. The opening 1000 is 1300 +
    // 200 − 500, where January's close 1300 = 1400 − 100.
    QVariantMap jan = period(QStringLiteral("2026-01-02"), QStringLiteral("2026-01-31"));
    jan.insert(cash);
    expectFigures(row(QStringLiteral("StkGetPayTotal1"), jan), cols, {1000, 500, 200, 1300},
                  "January");
    // This query selects the period by year and month instead of dates. February opens at
    // January's close of 1300.
    QVariantMap feb = {{QStringLiteral("YearPara"), 2026}, {QStringLiteral("MonthPara"), 2}};
    feb.insert(cash);
    expectFigures(row(QStringLiteral("StkGetPayTotal2"), feb), cols, {1300, 100, 0, 1400},
                  "February");
    // A month before any movement gives the same figure, 1000, at both ends.
    QVariantMap dec = {{QStringLiteral("YearPara"), 2025}, {QStringLiteral("MonthPara"), 12}};
    dec.insert(cash);
    expectFigures(row(QStringLiteral("StkGetPayTotal2"), dec), cols, {1000, 0, 0, 1000},
                  "before the books");
    // An unknown account still gives one row of zeros.
    QVariantMap none = jan;
    none[QStringLiteral("AccountPara")] = QStringLiteral("无此帐户");
    expectFigures(row(QStringLiteral("StkGetPayTotal1"), none), cols, {0, 0, 0, 0}, "unknown");

    // For all accounts on one day, cash opens at 1000 + 500 = 1500 and pays 200. The other account
    // has no movement and stays at 5000.
    const auto all = rows(QStringLiteral("StkGetPayTotal"),
                          period(QStringLiteral("2026-01-03"), QStringLiteral("2026-01-03")));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0][QStringLiteral("AccountNo")].toString(), QStringLiteral("工行"));
    expectFigures(all[0], cols, {5000, 0, 0, 5000}, "工行");
    expectFigures(all[1], cols, {1500, 0, 200, 1300}, "现金");
}

// Every saved query and view read with a key or date range reads the big tables through an
// index, never by a scan of the whole table.
TEST_F(SavedQueriesTest, PlansUseIndexesWhereARangeIsGiven) {
    // One map holds every named parameter any statement below may use, so each plan can be
    // prepared.
    const QVariantMap all = {
        {QStringLiteral("StartDate"), QStringLiteral("2026-01-01")},
        {QStringLiteral("EndDate"), QStringLiteral("2026-01-31")},
        {QStringLiteral("StoragePara"), QStringLiteral("K1")},
        {QStringLiteral("GoodsPara"), QStringLiteral("G1")},
        {QStringLiteral("AccountPara"), QStringLiteral("现金")},
        {QStringLiteral("YearPara"), 2026},
        {QStringLiteral("MonthPara"), 1},
        {QStringLiteral("cYear"), 2026},
        {QStringLiteral("cMonth"), 1},
    };
    QList<QPair<QString, QString>> statements;
    // Every registered report query, taken as its SQL text.
    for (const QString& name : reports::reportQueryNames())
        statements.append({name, db::SavedQueries::sql(name)});
    // Views read by period get this Dates range appended.
    const QString range = QStringLiteral(" where Dates >= :StartDate and Dates <= :EndDate");
    for (const char* view :
         {"QueryInDlt", "QueryOutDlt", "QueryGetAcct", "QueryPayAcct", "QueryInOutDlt"})
        statements.append({QString::fromLatin1(view),
                           QStringLiteral("select * from ") + QString::fromLatin1(view) + range});
    statements.append({QStringLiteral("QueryGetAcct by client"),
                       QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from "
                                      "QueryGetAcct where Client = :GoodsPara")});
    statements.append({QStringLiteral("QueryPayAcct by supplier"),
                       QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from "
                                      "QueryPayAcct where Supplier = :GoodsPara")});
    statements.append({QStringLiteral("QueryInOutDlt by goods"),
                       QStringLiteral("select * from QueryInOutDlt where GoodsId = :GoodsPara "
                                      "and Dates >= :StartDate and Dates <= :EndDate and "
                                      "StorageNo = :StoragePara order by Dates, Id")});
    statements.append({QStringLiteral("day book"),
                       QStringLiteral("select * from FundGetPayDlt where AccountNo = "
                                      ":AccountPara and Dates >= :StartDate and Dates <= "
                                      ":EndDate order by Dates, Id")});
    // In SQLite plans, a step starting with SCAN reads the whole table, while SEARCH steps use an
    // index and pass. The \b keeps a longer name such as GoodsInOrder from counting as GoodsIn.
    const QRegularExpression fullScan(QStringLiteral(
        "^SCAN (GsInOutDlt|FundGetPayDlt|GoodsIn|DetailGsIn|GoodsOut|DetailGsO|GoodsInT|"
        "DetailGsInT|GoodsOutT|DetailGsOutT|GoodsGet|DetailGet|GoodsPay|DetailPay)\\b"));
    for (const auto& [what, sql] : statements) {
        // Column 3 of each explain query plan row holds the step's detail text.
        QSqlQuery q = conn().exec(QStringLiteral("explain query plan ") + sql, all);
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        // An empty plan would let the loop below pass with nothing checked, so it fails here
        // instead.
        ASSERT_FALSE(plan.isEmpty()) << what.toStdString();
        for (const QString& step : plan)
            EXPECT_FALSE(fullScan.match(step).hasMatch())
                << what.toStdString() << ": " << step.toStdString() << "\n"
                << plan.join(u'\n').toStdString();
    }
}

}  // namespace
