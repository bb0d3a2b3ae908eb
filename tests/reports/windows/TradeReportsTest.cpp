/*
 * Checks the sales and purchase trade reports against a small fixture of bill lines posted around
 * January 2026. SetUp writes the kSales and kPurchases lines and a few return bills into the
 * database, and expected() adds the same lines up in C++ so totals are compared with sums worked
 * out outside SQL. Reports are opened by module code through a shower hook that keeps every window
 * in windows and hands back an already open one for the same module, so report() finds the window
 * a drill-down filled. Dialogs a report raises are answered by handlers queued on dialogs, and
 * bills a row opens are collected in opened.
 */
#include "stock/StockFixture.h"
#include "tests/reports/windows/ReportOutput.h"

#include "base/BillViewers.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/DialogRunner.h"
#include "reports/TradeReports.h"
#include "reports/windows/FrmQueryReport.h"
#include "reports/windows/FrmTradeCond.h"
#include "reports/windows/FrmTradeReports.h"
#include "reports/windows/GridReport.h"
#include "reports/windows/ReportRegistry.h"
#include "support/OpenedBills.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

// One bill line of the fixture, as posted.
struct Line {
    // A bill number repeats when a bill has several lines; SetUp writes its header once and one
    // detail row per line.
    const char* bill;
    const char* date;
    const char* partner;
    const char* employee;
    const char* goods;
    // The back fields are the returned quantity, amount and cost of the line. Purchase lines carry
    // zero cost, so for them expected() yields a gain equal to sums minus backSum, which no
    // purchase case checks.
    double qty, sums, cost, backQty, backSum, backCost;
};

// Sales and purchases around January 2026: lines on its first and last day, lines just outside,
// a line returned in part, a purchase without an employee.
const Line kSales[] = {
    {"XS251231001", "2025-12-31", "C1", "E1", "G1", 3, 30, 24, 0, 0, 0},
    {"XS260101001", "2026-01-01", "C1", "E1", "G1", 10, 100, 80, 1, 10, 8},
    {"XS260101001", "2026-01-01", "C1", "E1", "G2", 2, 30, 20, 0, 0, 0},
    {"XS260115001", "2026-01-15", "C2", "E2", "G2", 4, 60, 45, 0, 0, 0},
    {"XS260131001", "2026-01-31", "C2", "E2", "G1", 5, 50, 40, 0, 0, 0},
    {"XS260201001", "2026-02-01", "C1", "E1", "G1", 7, 70, 56, 0, 0, 0},
};
const Line kPurchases[] = {
    {"JH251231001", "2025-12-31", "S1", "E1", "G1", 9, 54, 0, 0, 0, 0},
    {"JH260101001", "2026-01-01", "S1", "E1", "G1", 10, 60, 0, 2, 12, 0},
    {"JH260131001", "2026-01-31", "S2", "", "G2", 4, 40, 0, 0, 0, 0},
    {"JH260201001", "2026-02-01", "S2", "E2", "G2", 1, 10, 0, 0, 0, 0},
};

// Compares ISO date strings as text, which orders them like dates because each date here has the
// fixed YYYY-MM-DD form; both ends of the month count as inside.
bool inJanuary(const Line& l) {
    return QString::fromLatin1(l.date) >= u"2026-01-01" &&
           QString::fromLatin1(l.date) <= u"2026-01-31";
}

// Running sums for one key: cost is net of the returned cost, and gain is sales less returns less
// that net cost.
struct Totals {
    double qty = 0, sums = 0, backQty = 0, backSum = 0, cost = 0, gain = 0;
    int lines = 0;
};

// The expected totals per key, worked out from the fixture lines rather than by SQL.
template <size_t N>
std::map<QString, Totals> expected(const Line (&lines)[N], const char* Line::*key) {
    std::map<QString, Totals> out;
    for (const Line& l : lines) {
        if (!inJanuary(l))
            continue;
        // operator[] creates zeroed Totals the first time a key appears; a purchase without an
        // employee lands under the empty string.
        Totals& t = out[QString::fromLatin1(l.*key)];
        t.qty += l.qty;
        t.sums += l.sums;
        t.backQty += l.backQty;
        t.backSum += l.backSum;
        // Cost nets out the cost of the returned goods, so G1's cost is 80-8+40 = 112 and its gain
        // 28, a 25% rate on cost.
        t.cost += l.cost - l.backCost;
        t.gain += l.sums - l.backSum - l.cost + l.backCost;
        ++t.lines;
    }
    return out;
}

class TradeReportsTest : public StockFixture {
public:
    void SetUp() override {
        StockFixture::SetUp();
        Login().UseName = QStringLiteral("张三");
        Login().ReportTitle = QStringLiteral("利民商贸");
        // The system date lies inside the tested month.
        Login().SysDate = QDate(2026, 1, 20);
        conn().execScript(QStringLiteral(
            "insert into Client (Id, Name) values ('C2', '东方超市');"
            "insert into Operationer (Id, Name) values ('E1', '王五'), ('E2', '赵六');"));
        // Sales headers are written once per bill number: XS260101001 has two lines but gets one
        // GoodsOut row.
        QSet<QString> bills;
        for (const Line& l : kSales) {
            if (!bills.contains(QString::fromLatin1(l.bill)))
                conn().exec(QStringLiteral("insert into GoodsOut (BillNo, Dates, Client, "
                                           "Operationer) values (?, ?, ?, ?)"),
                            {l.bill, l.date, l.partner, l.employee});
            bills << QString::fromLatin1(l.bill);
            // Price and cost price are derived per unit, e.g. 100/10 = 10 and 80/10 = 8; every
            // fixture line has a non-zero quantity, so the divisions are defined.
            conn().exec(QStringLiteral("insert into DetailGsO (BillNo, GoodsId, StorageNo, "
                                       "Quantity, Price, Sums, CostPrice, CostSum, BackQty, "
                                       "BackSum, BCostSum) values (?, ?, 'K1', ?, ?, ?, ?, ?, ?, "
                                       "?, ?)"),
                        {l.bill, l.goods, l.qty, l.sums / l.qty, l.sums, l.cost / l.qty, l.cost,
                         l.backQty, l.backSum, l.backCost});
        }
        for (const Line& l : kPurchases) {
            conn().exec(QStringLiteral("insert into GoodsIn (BillNo, Dates, Supplier, "
                                       "Operationer) values (?, ?, ?, ?)"),
                        {l.bill, l.date, l.partner,
                         *l.employee ? QVariant(QString::fromLatin1(l.employee)) : QVariant()});
            conn().exec(QStringLiteral("insert into DetailGsIn (BillNo, GoodsId, StorageNo, "
                                       "Quantity, Price, Sums, BackQty, BackSum) values (?, ?, "
                                       "'K1', ?, ?, ?, ?, ?)"),
                        {l.bill, l.goods, l.qty, l.sums / l.qty, l.sums, l.backQty, l.backSum});
        }
        // Return bills: one sales return and one purchase return inside January, and one sales
        // return on 1 February that a January report must leave out.
        conn().execScript(QStringLiteral(
            "insert into GoodsOutT (BillNo, Dates, Client, Operationer) values "
            "('XT260110001', '2026-01-10', 'C1', 'E1'), ('XT260201001', '2026-02-01', 'C1', "
            "'E1');"
            "insert into DetailGsOutT (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('XT260110001', 'G1', 'K1', 1, 10, 10), ('XT260201001', 'G1', 'K1', 2, 10, 20);"
            "insert into GoodsInT (BillNo, Dates, Supplier, Operationer) values "
            "('JT260131001', '2026-01-31', 'S1', 'E1');"
            "insert into DetailGsInT (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('JT260131001', 'G1', 'K1', 2, 6, 12);"));
        // Bills with these prefixes that get opened are recorded in opened, which the drill-down
        // tests read.
        recordOpenedBills(opened, {"JH", "XS", "XT", "JT"});
        // Reports open each other as children kept here.
        reports::setReportShower(
            [this](const QString& module, const std::function<QWidget*()>& make) -> QWidget* {
                // A window already showing this module is handed back instead of making a second
                // one, so report() after a click on a total row finds the line report that click
                // filled.
                for (const auto& w : windows)
                    if (qobject_cast<TMDIBaseQuery*>(w.get())->ModuleCode() == module)
                        return w.get();
                // The new window is owned by windows and shown before it is returned.
                windows.emplace_back(make());
                windows.back()->show();
                return windows.back().get();
            });
    }
    void TearDown() override {
        // The hook captures this and windows, so it is cleared before the windows are destroyed
        // and before the base fixture tears down.
        reports::setReportShower({});
        windows.clear();
        bill::clearViewers();
        StockFixture::TearDown();
    }

    // A 1 to 31 January condition, built by the sales or the purchase builder depending on the
    // flag.
    static db::Condition january(bool sales = true) {
        reports::TradeConditionInput in;
        in.from = QDate(2026, 1, 1);
        in.to = QDate(2026, 1, 31);
        return sales ? reports::SalesCondition(in) : reports::PurchaseCondition(in);
    }
    static const QString& janCaption() {
        // The caption every January open passes in; tests compare LbCaption and PeriodCaption with
        // it, so it must match the text given to Open.
        static const QString c = QStringLiteral("日期: 从2026-01-01 到 2026-01-31");
        return c;
    }
    // The report of a module code, opened as the menu would, with a condition.
    static TFrmQueryReport* report(const char* module) {
        // Goes through the shower set in SetUp, so one module gives the same window for the whole
        // test.
        return reports::showReport<TFrmQueryReport>(QString::fromLatin1(module));
    }
    static TFrmQueryReport* open(const char* module, const db::Condition& c = january()) {
        TFrmQueryReport* w = report(module);
        EXPECT_NE(w, nullptr) << module;
        EXPECT_TRUE(w->Open(c, janCaption()));
        return w;
    }
    static TFrmQueryReport* openPurchase(const char* module) {
        return open(module, january(false));
    }
    // Takes the first column whose field name matches case-insensitively, e.g. "sums" matches a
    // column named Sums, and returns its footer text; "<no column>" makes a missing column fail
    // the comparison with a readable value.
    static QString footer(TKZFooterGrid* grid, const char* field) {
        TKZDBGridColumns* cols = grid->columns();
        for (int i = 0; i < cols->count(); ++i)
            if (cols->item(i)->fieldName().compare(QString::fromLatin1(field),
                                                   Qt::CaseInsensitive) == 0)
                return grid->footerText(i);
        return QStringLiteral("<no column>");
    }
    // Handlers queued with onNext answer the next dialogs in order; pending() counts those not yet
    // used.
    ui::ScriptedDialogs dialogs;
    QStringList opened;
    // Keeps every report window the shower made alive until TearDown clears it.
    std::vector<std::unique_ptr<QWidget>> windows;
};

// Totals against those worked out from the fixture lines, for each total report; gross profit =
// sales - returns - (cost - cost of the returns).
TEST_F(TradeReportsTest, TotalsMatchTheLinesOfThePeriod) {
    // Each case opens one total report, names its key column and the expected totals per key; gain
    // selects the cost, profit and rate checks.
    struct Case {
        std::function<TFrmQueryReport*(TradeReportsTest&)> open;
        const char* key;
        std::map<QString, Totals> want;
        bool gain;
    };
    const Case cases[] = {
        {[](TradeReportsTest& t) { return t.open("FrmOutClient"); }, "Client",
         expected(kSales, &Line::partner), false},
        {[](TradeReportsTest& t) { return t.open("FrmOutGoods"); }, "GoodsId",
         expected(kSales, &Line::goods), false},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInSupplier"); }, "Supplier",
         expected(kPurchases, &Line::partner), false},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInGoods"); }, "GoodsId",
         expected(kPurchases, &Line::goods), false},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInOperationer"); }, "Operationer",
         expected(kPurchases, &Line::employee), false},
        {[](TradeReportsTest& t) { return t.open("FrmOutGain"); }, "GoodsId",
         expected(kSales, &Line::goods), true},
        {[](TradeReportsTest& t) { return t.open("FrmOutClientGain"); }, "Client",
         expected(kSales, &Line::partner), true},
    };
    for (const Case& c : cases) {
        TFrmQueryReport* w = c.open(*this);
        SCOPED_TRACE(w->ModuleCode().toStdString());
        data::DataSet& rows = w->Data();
        // One row per key: January has C1 and C2, G1 and G2, S1 and S2, and for employees E1 plus
        // the purchase without one.
        ASSERT_EQ(rows.recordCount(), static_cast<int>(c.want.size()));
        double sums = 0, gain = 0;
        int r = 0;
        // Captures r by reference, so each call reads the row the loop is at.
        const auto at = [&rows, &r](const char* f) {
            return rows.valueAt(r, QString::fromLatin1(f)).toDouble();
        };
        // A report sorted in any other order fails on the key check of its first mismatched row.
        for (const auto& [key, t] : c.want) {  // key order
            EXPECT_EQ(rows.valueAt(r, QString::fromLatin1(c.key)).toString(), key);
            EXPECT_DOUBLE_EQ(at("Quantity"), t.qty);
            EXPECT_DOUBLE_EQ(at("sums"), t.sums);
            EXPECT_DOUBLE_EQ(at("BackQty"), t.backQty);
            EXPECT_DOUBLE_EQ(at("BackSum"), t.backSum);
            if (c.gain) {
                EXPECT_DOUBLE_EQ(at("CostSum"), t.cost);
                EXPECT_DOUBLE_EQ(at("GainSum"), t.gain);
                // The rate is recomputed with the same GainRate the report uses; G1 gives 28 on
                // 112, so 25.
                EXPECT_DOUBLE_EQ(at("GainRate"), reports::GainRate(t.gain, t.cost).toDouble());
            }
            sums += t.sums;
            gain += t.gain;
            ++r;
        }
        // The footer total is the sum over keys with two decimals, e.g. 130 + 110 gives "240.00"
        // for clients.
        EXPECT_EQ(footer(w->DBGridEh1, "sums"), QString::number(sums, 'f', 2));
        if (c.gain) {
            EXPECT_EQ(footer(w->DBGridEh1, "GainSum"), QString::number(gain, 'f', 2));
        }
        // Column 0 carries the label rather than a total.
        EXPECT_EQ(w->DBGridEh1->footerText(0), QStringLiteral("合计:"));
        EXPECT_EQ(w->LbCaption->text(), janCaption());
    }
}

// A summary adds the lines up per key before it looks up the key's name: its plan looks up one
// name per row of the result, never the goods, partner, storage and employee of every line; the
// names are those of the master data.
TEST_F(TradeReportsTest, SummariesLookUpTheNameOncePerKey) {
    // view is the detail view summarised, key the code column grouped on, name the column the
    // result shows for it, table the master table the name is checked against.
    struct Case {
        const char *view, *key, *name, *table;
    } const cases[] = {
        {"QueryOutDlt", "Client", "ClientName", "Client"},
        {"QueryOutDlt", "GoodsId", "GoodsName", "Goods"},
        {"QueryInDlt", "Supplier", "SupplierName", "Supplier"},
        {"QueryInDlt", "Operationer", "OperationerName", "Operationer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const reports::SqlAround sql = reports::TradeSummarySql(
            QString::fromLatin1(c.view), QString::fromLatin1(c.key), QString::fromLatin1(c.name));
        const db::Condition period = january(QString::fromLatin1(c.view) == u"QueryOutDlt");
        // The statement is the summary SQL with the period's condition between prefix and suffix,
        // bound to the condition's values.
        const QString statement = sql.prefix + period.sql() + sql.suffix;
        QSqlQuery plan =
            conn().exec(QStringLiteral("explain query plan ") + statement, period.values());
        QStringList lookUps, steps;
        while (plan.next()) {
            // Column 3 of SQLite's explain query plan output is the detail text of each step.
            const QString step = plan.value(3).toString();
            steps << step;
            // A step naming one of these Id lookups counts as a name lookup; exactly one is
            // allowed, the one for the key's own name after grouping.
            if (step.contains(QRegularExpression(
                    QStringLiteral("\\b(Goods|Client|Supplier|Storage|Operationer)_Id\\b"))))
                lookUps << step;
        }
        EXPECT_EQ(lookUps.size(), 1) << steps.join(u'\n').toStdString();
        // Runs the statement itself: column 0 is the key, column 1 the name shown for it.
        QSqlQuery rows = conn().exec(statement, period.values());
        int n = 0;
        while (rows.next()) {
            ++n;
            // The name is read straight from the master table and must equal the one in the
            // summary row.
            const QVariant name = conn().scalar(QStringLiteral("select Name from %1 where Id = ?")
                                                    .arg(QString::fromLatin1(c.table)),
                                                {rows.value(0)});
            EXPECT_EQ(rows.value(1).toString(), name.toString())
                << rows.value(0).toString().toStdString();
        }
        // Each case has two January keys, so fewer rows means keys were lost.
        EXPECT_GE(n, 2);
    }
}

// Line reports: the period's lines (both ends in) in date order; a row opens its bill.
TEST_F(TradeReportsTest, LineReportsListThePeriodAndOpenTheBill) {
    struct Case {
        std::function<TFrmQueryReport*(TradeReportsTest&)> open;
        QStringList bills;
    };
    // XS260101001 appears twice because its two lines are listed separately; the lines of 31
    // December and 1 February are outside the period.
    const QStringList sold = {"XS260101001", "XS260101001", "XS260115001", "XS260131001"};
    const Case cases[] = {
        {[](TradeReportsTest& t) { return t.open("FrmOutClientDlt"); }, sold},
        {[](TradeReportsTest& t) { return t.open("FrmOutGoodsDlt"); }, sold},
        {[](TradeReportsTest& t) { return t.open("FrmOutBack"); }, {"XT260110001"}},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInSupplierDlt"); },
         {"JH260101001", "JH260131001"}},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInGoodsDlt"); },
         {"JH260101001", "JH260131001"}},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInOperationerDlt"); },
         {"JH260101001", "JH260131001"}},
        {[](TradeReportsTest& t) { return t.openPurchase("FrmInBack"); }, {"JT260131001"}},
    };
    for (const Case& c : cases) {
        TFrmQueryReport* w = c.open(*this);
        SCOPED_TRACE(w->ModuleCode().toStdString());
        QStringList bills;
        for (int r = 0; r < w->Data().recordCount(); ++r)
            bills << w->Data().valueAt(r, QStringLiteral("BillNo")).toString();
        EXPECT_EQ(bills, c.bills);
        ASSERT_NE(w->BtLook, nullptr);
        // Only the bill opened by this click should be in opened.
        opened.clear();
        // The last row is current, so the click must open the last bill of the expected list.
        w->Data().last();
        QTest::mouseClick(w->BtLook, Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{c.bills.last()});
    }
    // The purchase return report's columns include who entered the bill.
    EXPECT_NE(report("FrmInBack")->DBGridEh1->columnByFieldName(QStringLiteral("Operator")),
              nullptr);
}

TEST_F(TradeReportsTest, EmptyReportsOpenNothing) {
    // 1 March has no lines in the fixture, so both reports open empty.
    reports::TradeConditionInput in;
    in.from = in.to = QDate(2026, 3, 1);
    // The line report is opened first: if the empty summary's drill-down opened lines, the shower
    // would reuse this very window and the last check would see rows.
    auto* detail = open("FrmOutClientDlt", reports::SalesCondition(in));
    auto* summary = open("FrmOutClient", reports::SalesCondition(in));
    EXPECT_TRUE(summary->Data().isEmpty());
    summary->BtLookClick();
    detail->BtLookClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(detail->Data().isEmpty());
}

// A total row opens the line report with the total's period and only its key's lines; a
// cancelled 查询 does not widen what the next drill-down shows.
TEST_F(TradeReportsTest, SummaryRowOpensItsLines) {
    auto* w = open("FrmOutClient");
    // Rows come in key order, so row 0 is C1.
    w->Data().moveTo(0);  // C1
    // The 查询 dialog is rejected; the rows stay January's two clients and the drill-down must still
    // use January's condition.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    w->Find();
    EXPECT_EQ(w->Data().recordCount(), 2);
    QTest::mouseClick(w->BtLook, Qt::LeftButton);
    auto* lines = report("FrmOutClientDlt");
    // C1's January lines are the two lines of XS260101001.
    ASSERT_EQ(lines->Data().recordCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(lines->Data().valueAt(r, QStringLiteral("Client")).toString(), u"C1");
    EXPECT_EQ(lines->PeriodCaption, janCaption());
    EXPECT_EQ(lines->LbCaption->text(), janCaption());

    // A purchase without an employee: its total row opens the lines without one.
    auto* byEmployee = openPurchase("FrmInOperationer");
    byEmployee->Data().moveTo(0);  // empty keys come first
    EXPECT_TRUE(byEmployee->Data().text(QStringLiteral("Operationer")).isEmpty());
    // The empty key must carry into the drill-down as no employee, matching only the bill whose
    // Operationer is null, JH260131001, and not E1's JH260101001.
    byEmployee->BtLookClick();
    auto* employeeLines = report("FrmInOperationerDlt");
    ASSERT_EQ(employeeLines->Data().recordCount(), 1);
    EXPECT_EQ(employeeLines->Data().text(QStringLiteral("BillNo")), u"JH260131001");
}

// 查看明细 pressed while a total report's rows are still read opens the lines of the condition
// and period the shown rows came from: on the first query, and after another period's.
TEST_F(TradeReportsTest, TotalRowWhileTheRestIsReadOpensTheLinesOfItsOwnPeriod) {
    struct Case {
        const char *module, *lines, *key;
        bool sales;
    } const cases[] = {
        {"FrmOutClient", "FrmOutClientDlt", "Client", true},
        {"FrmOutGoods", "FrmOutGoodsDlt", "GoodsId", true},
        {"FrmOutGain", "FrmOutGainDlt", "GoodsId", true},
        {"FrmInSupplier", "FrmInSupplierDlt", "Supplier", false},
        {"FrmInGoods", "FrmInGoodsDlt", "GoodsId", false},
    };
    // A period whose rows differ from January's, used to give the window another condition before
    // the January read.
    reports::TradeConditionInput february;
    february.from = QDate(2026, 2, 1);
    february.to = QDate(2026, 2, 28);
    for (const Case& c : cases) {
        for (const bool afterFebruary : {false, true}) {
            SCOPED_TRACE(std::string(c.module) + (afterFebruary ? " after February" : " first"));
            // The shower hands back the same window on the second pass, so that window has already
            // shown January and then gets February before the January read.
            auto* w = report(c.module);
            ASSERT_NE(w, nullptr);
            if (afterFebruary) {
                ASSERT_TRUE(w->Open(c.sales ? reports::SalesCondition(february)
                                            : reports::PurchaseCondition(february),
                                    QStringLiteral("日期: 从2026-02-01 到 2026-02-28")));
            }
            // The first row shows at once; the read is held before the rest.
            w->FirstRows = 1;
            w->PartMs = 0;
            QString key;
            // Runs between parts of the read: the first call checks the read is still going with
            // one row shown, takes that row's key and presses 查看明细. Later calls return at once
            // because key is set, which relies on each case here having a non-empty first key.
            w->BetweenParts = [&] {
                if (!key.isEmpty())
                    return;
                // An ASSERT here only returns from the lambda; key then stays empty, which the
                // check after Open reports.
                ASSERT_TRUE(w->Loading());
                ASSERT_EQ(w->Data().recordCount(), 1);
                key = w->Data().text(QString::fromLatin1(c.key));
                QTest::mouseClick(w->BtLook, Qt::LeftButton);
            };
            ASSERT_TRUE(w->Open(january(c.sales), janCaption()));
            // The hook captures this pass's key by reference, so it is cleared before the next
            // pass's February Open could call it.
            w->BetweenParts = {};
            ASSERT_FALSE(key.isEmpty());
            // More than one row means the read went on after the click.
            EXPECT_GT(w->Data().recordCount(), 1);

            // For every case not keyed by goods, the partner is the key.
            const bool byGoods = QByteArray(c.key) == "GoodsId";
            QStringList want;
            // Both arrays are copied into QLists so one expression can pick either despite their
            // different sizes.
            for (const Line& l : c.sales
                                     ? QList<Line>(std::begin(kSales), std::end(kSales))
                                     : QList<Line>(std::begin(kPurchases), std::end(kPurchases)))
                if (inJanuary(l) && QString::fromLatin1(byGoods ? l.goods : l.partner) == key)
                    want << QString::fromLatin1(l.bill);
            auto* lines = report(c.lines);
            QStringList bills;
            for (int r = 0; r < lines->Data().recordCount(); ++r)
                bills << lines->Data().valueAt(r, QStringLiteral("BillNo")).toString();
            // Both sides are sorted, so only the set of bills counts; a drill-down with the
            // February condition would list February bills instead.
            want.sort();
            bills.sort();
            EXPECT_EQ(bills, want);
            EXPECT_EQ(lines->LbCaption->text(), janCaption());
        }
    }
}

// 查询 asks the condition again; OK replaces the rows and the caption.
TEST_F(TradeReportsTest, FindAsksTheConditionAgain) {
    auto* w = open("FrmOutGoods");
    // The handler fills the condition dialog BtFind raises: 15 January to 28 February, goods G1.
    dialogs.onNext([](QDialog* d) {
        auto* cond = dynamic_cast<TFrmOutCondDlt*>(d);
        ASSERT_NE(cond, nullptr);
        cond->DateFrom->setDate(QDate(2026, 1, 15));
        cond->DateTo->setDate(QDate(2026, 2, 28));
        cond->EditGoods->setText(QStringLiteral("G1"));
        cond->BtConfirm->click();
    });
    QTest::mouseClick(w->BtFind, Qt::LeftButton);
    ASSERT_EQ(w->Data().recordCount(), 1);
    // G1's lines in that range are XS260131001 (50) and XS260201001 (70), one total row of 120.
    EXPECT_DOUBLE_EQ(w->Data().number(QStringLiteral("sums")), 50 + 70);
    EXPECT_EQ(w->LbCaption->text(), QStringLiteral("日期: 从2026-01-15 到 2026-02-28"));
}

TEST_F(TradeReportsTest, PurchaseSummaryByGoodsIsInCodeOrderAfterPrinting) {
    auto* w = openPurchase("FrmInGoods");
    // Sorting by amount puts G2's 40 before G1's 60.
    w->TitleClick(w->DBGridEh1->columnByFieldName(QStringLiteral("sums")));  // 40 before 60
    EXPECT_EQ(w->Data().valueAt(0, QStringLiteral("GoodsId")).toString(), u"G2");
    for (QAction* a : w->PopupMenu2->actions())
        if (a->text() == u"打印报表")
            a->trigger();  // the printer dialog is cancelled by the script
    // After printing, the rows are back in goods code order.
    EXPECT_EQ(w->Data().valueAt(0, QStringLiteral("GoodsId")).toString(), u"G1");
    EXPECT_EQ(w->Data().valueAt(1, QStringLiteral("GoodsId")).toString(), u"G2");
}

TEST_F(TradeReportsTest, GainRateOnTheCost) {
    // Rates are gain over cost in percent, rounded to two places, e.g. 18/72 = 25 and 1/3 = 33.33;
    // a zero cost gives a null rate instead of a division.
    struct Case {
        double gain, cost;
        QVariant rate;
    } const cases[] = {
        {18, 72, 25.0},  {18, 80, 22.5}, {1, 3, 33.33},  {5, 0, QVariant()},
        {-1, 3, -33.33}, {1, 800, 0.12}, {3, 800, 0.38},  // 0.125 and 0.375: halves to even
    };
    for (const Case& c : cases) {
        const QVariant r = reports::GainRate(c.gain, c.cost);
        // Null and non-null must agree before values are compared.
        EXPECT_EQ(r.isNull(), c.rate.isNull()) << c.gain << '/' << c.cost;
        if (!c.rate.isNull()) {
            EXPECT_DOUBLE_EQ(r.toDouble(), c.rate.toDouble()) << c.gain << '/' << c.cost;
        }
    }
}

TEST_F(TradeReportsTest, GrossProfitTotalOpensItsLines) {
    // G1 sold for 100 at cost 80 with 10 back at cost 8, and 50 at cost 40: the total row
    // shows cost 112 and profit 28 (25%); it opens the lines, each with its own cost and rate.
    auto* goods = open("FrmOutGain");
    // Row 0 is G1, the lower goods code.
    goods->Data().moveTo(0);
    EXPECT_DOUBLE_EQ(goods->Data().number(QStringLiteral("GainRate")), 25);
    QTest::mouseClick(goods->BtLook, Qt::LeftButton);
    auto* lines = report("FrmOutGainDlt");
    ASSERT_EQ(lines->Data().recordCount(), 2);
    // Row 0 is G1's XS260101001 line: its CostSum is the 80 before returns, and its profit
    // 100-10-80+8 = 18 gives 18/80 = 22.5.
    EXPECT_DOUBLE_EQ(lines->Data().valueAt(0, QStringLiteral("CostSum")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(lines->Data().valueAt(0, QStringLiteral("GainSum")).toDouble(), 18);
    EXPECT_DOUBLE_EQ(lines->Data().valueAt(0, QStringLiteral("GainRate")).toDouble(), 22.5);
    EXPECT_EQ(lines->PeriodCaption, janCaption());
    // Only the layout's columns are read: the view's codes behind the names are not.
    for (const char* shown : {"BillNo", "ClientName", "GoodsName", "Sums", "BackSum", "CostSum"})
        EXPECT_GE(lines->Data().fieldIndex(QString::fromLatin1(shown)), 0) << shown;
    for (const char* left : {"Client", "StorageNo", "Operationer", "BCostSum"})
        EXPECT_LT(lines->Data().fieldIndex(QString::fromLatin1(left)), 0) << left;
}

// The client gross profit's own 查询 takes a client and a whole bill number.
TEST_F(TradeReportsTest, ClientGrossProfitFindsByClientAndWholeBillNumber) {
    auto* w = open("FrmOutClientGain");
    const auto find = [&](const char* client, const char* billNo) {
        // The two pointers are captured by value; they point to string literals, which outlive
        // every dialog.
        dialogs.onNext([client, billNo](QDialog* d) {
            auto* cond = dynamic_cast<TFrmOutBillCondDlt*>(d);
            ASSERT_NE(cond, nullptr);
            // The start date still shows the current condition's start, so only the end date is
            // set.
            EXPECT_EQ(cond->DateFrom->date(), QDate(2026, 1, 1));
            cond->DateTo->setDate(QDate(2026, 1, 31));
            cond->EditClient->setText(QString::fromUtf8(client));  // typed: no code
            // keyClicks types the text as given, spaces included.
            QTest::keyClicks(cond->EditBillNo, QString::fromLatin1(billNo));
            cond->BtConfirm->click();
        });
        w->Find();
    };
    find("东方超市", "");
    ASSERT_EQ(w->Data().recordCount(), 1);
    EXPECT_EQ(w->Data().text(QStringLiteral("Client")), u"C2");
    // The surrounding spaces do not stop the whole number from matching; its two lines, 100 and
    // 30, make one C1 row of 130.
    find("", " XS260101001 ");
    ASSERT_EQ(w->Data().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->Data().number(QStringLiteral("sums")), 130);
    find("", "XS2601");  // a fragment finds nothing
    EXPECT_TRUE(w->Data().isEmpty());
}

TEST_F(TradeReportsTest, RankingSharesOfThePeriod) {
    // January: amounts G1 150, G2 90 (240); profit (Sums - CostSum) G1 30, G2 25 (55).
    TFrmSalesRanking w(reports::reportRow(QStringLiteral("FrmOutGoodsList")));
    w.SetCondition(january(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    w.show();
    data::DataSet& rows = w.Data();
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("GoodsId")).toString(), u"G1");
    // SumRate is each amount's share of the total: 150/240 = 62.5 and 90/240 = 37.5.
    EXPECT_DOUBLE_EQ(rows.valueAt(0, QStringLiteral("SumRate")).toDouble(), 62.5);
    EXPECT_DOUBLE_EQ(rows.valueAt(1, QStringLiteral("SumRate")).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(rows.valueAt(0, QStringLiteral("GainSum")).toDouble(), 30);
    // GainRate here is the share of the total profit, not a rate on cost: 30/55 = 54.545… shown as
    // 54.55, and 25/55 = 45.45.
    EXPECT_NEAR(rows.valueAt(0, QStringLiteral("GainRate")).toDouble(), 54.55, 1e-9);
    EXPECT_NEAR(rows.valueAt(1, QStringLiteral("GainRate")).toDouble(), 45.45, 1e-9);
    EXPECT_EQ(footer(w.DBGridEh1, "GainSum"), QStringLiteral("55.00"));
    EXPECT_EQ(w.LbCaption->text(), janCaption());

    // Client ranking: C1 130, C2 110; employee ranking: the same split.
    TFrmSalesRanking clients(reports::reportRow(QStringLiteral("FrmOutClientList")));
    clients.SetCondition(january(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    clients.show();
    ASSERT_EQ(clients.Data().recordCount(), 2);
    // C1 has the larger amount, 130 against 110, and comes first.
    EXPECT_DOUBLE_EQ(clients.Data().valueAt(0, QStringLiteral("Sums")).toDouble(), 130);
    TFrmSalesRanking employees(reports::reportRow(QStringLiteral("FrmOutOperationerList")));
    employees.SetCondition(january(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    employees.show();
    ASSERT_EQ(employees.Data().recordCount(), 2);
    // E2's 110 ranks second, so row 1 carries E2's name from the master data.
    EXPECT_EQ(employees.Data().valueAt(1, QStringLiteral("OperationerName")).toString(),
              QStringLiteral("赵六"));

    // An empty period after a filled one leaves no rows.
    dialogs.onNext([](QDialog* d) {
        auto* cond = dynamic_cast<TFrmOutCondDlt*>(d);
        ASSERT_NE(cond, nullptr);
        cond->DateFrom->setDate(QDate(2026, 3, 1));
        cond->DateTo->setDate(QDate(2026, 3, 31));
        cond->BtConfirm->click();
    });
    // Find raises the queued March dialog; rows refers to w's data set, so it shows that query's
    // result.
    w.Find();
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(TradeReportsTest, RankingRatesWhenTheProfitIsZeroOrNegativeAndTiesStayInCodeOrder) {
    // One day with equal amounts for two goods items and no profit overall.
    conn().execScript(QStringLiteral(
        "insert into GoodsOut (BillNo, Dates, Client) values ('XS260301001', '2026-03-01', "
        "'C1');"
        "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Sums, CostSum) values "
        "('XS260301001', 'G3', 'K1', 1, 20, 25), ('XS260301001', 'G2', 'K1', 1, 20, 15);"));
    reports::TradeConditionInput in;
    in.from = in.to = QDate(2026, 3, 1);
    TFrmSalesRanking w(reports::reportRow(QStringLiteral("FrmOutGoodsList")));
    w.SetCondition(reports::SalesCondition(in), in.from, in.to);
    w.show();
    ASSERT_EQ(w.Data().recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // With a zero total profit both rates are expected as 0 rather than a division by that
        // total.
        EXPECT_DOUBLE_EQ(w.Data().valueAt(r, QStringLiteral("SumRate")).toDouble(), 0);
        EXPECT_DOUBLE_EQ(w.Data().valueAt(r, QStringLiteral("GainRate")).toDouble(), 0);
    }
    // Sorting by the equal amounts keeps code order.
    w.TitleClick(w.DBGridEh1->columnByFieldName(QStringLiteral("Sums")));
    EXPECT_EQ(w.Data().valueAt(0, QStringLiteral("GoodsId")).toString(), u"G2");
    EXPECT_EQ(w.Data().valueAt(1, QStringLiteral("GoodsId")).toString(), u"G3");

    // A negative total profit: rates of the opposite sign.
    conn().exec(
        QStringLiteral("update DetailGsO set CostSum = 30 where GoodsId = 'G3' and "
                       "BillNo = 'XS260301001'"));
    // Compute must read the changed cost: G3 now loses 10, G2 still gains 5, so the total profit
    // is -5 and each share is taken of that negative total.
    w.Compute();
    EXPECT_DOUBLE_EQ(w.Data().valueAt(0, QStringLiteral("GainRate")).toDouble(), -100);  // +5/-5
    EXPECT_DOUBLE_EQ(w.Data().valueAt(1, QStringLiteral("GainRate")).toDouble(), 200);   // -10/-5
}

// The sales summary and the gross profit print to PDF and export to Excel as shown.
TEST_F(TradeReportsTest, PrintAndExportOfSummaryAndGrossProfit) {
    auto* summary = open("FrmOutGoods");
    summary->resize(760, 300);
    SaveShot(summary, QStringLiteral("sales-summary"));
    EXPECT_TRUE(PrintsToPdf(*summary));
    office::XlsxSheet sheet = ExportedSheet(*summary);
    // The header row plus the G1 and G2 rows.
    ASSERT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("商品编码"));
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("G1"));
    // Column 3 holds the amount: G1's 150.
    EXPECT_DOUBLE_EQ(sheet.cell(1, 3).number, 150);

    auto* gain = open("FrmOutGain");
    gain->resize(900, 300);
    SaveShot(gain, QStringLiteral("gross-profit"));
    EXPECT_TRUE(PrintsToPdf(*gain));
    sheet = ExportedSheet(*gain);
    ASSERT_EQ(sheet.rowCount, 3);
    int rateCol = -1;
    // The last column whose header starts with the rate's header text is taken.
    for (int c = 0; c < sheet.columnCount; ++c)
        if (sheet.cell(0, c).text == u"毛利率%" || sheet.cell(0, c).text.startsWith(u"毛利率"))
            rateCol = c;
    ASSERT_GE(rateCol, 0);
    // G1's rate, 28 on 112.
    EXPECT_DOUBLE_EQ(sheet.cell(1, rateCol).number, 25);
}

// The menu's sales and purchase reports, opened by their module codes: each asks its condition
// and opens its report with the rows.
TEST_F(TradeReportsTest, MenuItemsOpenTheirReports) {
    QWidget owner;
    QStringList modules;
    // Only registry rows that ask a sales or a purchase condition are tried; 18 is their expected
    // count.
    for (const reports::ReportRow& row : reports::reportRows())
        if (row.asks == reports::Asks::Sales || row.asks == reports::Asks::Purchase)
            modules << row.module;
    EXPECT_EQ(modules.size(), 18);
    for (const QString& module : modules) {
        SCOPED_TRACE(module.toStdString());
        // Cancelled: nothing opens.
        const size_t before = windows.size();
        dialogs.onNext([](QDialog* d) { d->reject(); });
        EXPECT_FALSE(reports::openReport(module, &owner));
        // A cancelled condition must add no window.
        EXPECT_EQ(windows.size(), before);
        // Confirmed: the report with January's rows (a ranking runs modally).
        int rankingRows = -1;
        dialogs.onNext([](QDialog* d) {
            auto* cond = dynamic_cast<TFrmTradeCond*>(d);
            ASSERT_NE(cond, nullptr);
            // Only the end date is set; the caption check below needs the dialog's start date to
            // be 1 January already.
            cond->DateTo->setDate(QDate(2026, 1, 31));
            cond->BtConfirm->click();
        });
        // Ranking modules end in "List" and run as a modal dialog, so a second handler is queued
        // to read its row count and close it.
        const bool ranking = module.endsWith(u"List");
        if (ranking)
            dialogs.onNext([&rankingRows, module](QDialog* d) {
                auto* r = dynamic_cast<TFrmSalesRanking*>(d);
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->ModuleCode(), module);
                rankingRows = r->Data().recordCount();
                d->reject();
            });
        EXPECT_TRUE(reports::openReport(module, &owner));
        // Both queued handlers must have been used: the condition dialog and, for a ranking, the
        // ranking itself.
        EXPECT_EQ(dialogs.pending(), 0);
        if (ranking) {
            // January has two goods, two clients and two employees, so each ranking has two rows.
            EXPECT_EQ(rankingRows, 2);
            continue;
        }
        // A non-ranking report is the window the shower appended last.
        auto* report = dynamic_cast<TFrmQueryReport*>(windows.back().get());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->ModuleCode(), module);
        // The window class must be the one the registry lists for this module.
        EXPECT_EQ(report->WindowClass(), reports::reportRow(module).windowClass);
        EXPECT_FALSE(report->Data().isEmpty());
        EXPECT_EQ(report->LbCaption->text(), janCaption());
    }
}

}  // namespace
