/*
 * Tests the stock reports against a small fixed ledger: the period summary, the stock on hand
 * list, the goods and storage totals, the ledger window, the stock-bill lists and the stock alert.
 * StockReportsTest seeds goods, a ledger, and a balance table equal to the opening stock plus
 * every ledger row. The login date is set to 2026-02-10, so the current month is February 2026.
 * Derived fixtures add a year of earlier movements, stock-bill documents or a stock row of
 * vanished goods. Expected figures are recomputed in plain C++ from the same Move lists, and modal
 * dialogs are answered by handlers queued on dialogs before the action that shows them.
 */
#include "stock/StockFixture.h"
#include "tests/reports/windows/ReportOutput.h"

#include "base/BillViewers.h"
#include "base/CostColumns.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "platform/text/Round.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportQueries.h"
#include "reports/windows/FrmStock.h"
#include "reports/windows/FrmStockAlert.h"
#include "reports/windows/FrmStockCond.h"
#include "reports/windows/FrmStockDlt.h"
#include "reports/windows/FrmStockTotal.h"
#include "reports/windows/GridReport.h"
#include "reports/windows/ReportRegistry.h"
#include "support/GridExport.h"
#include "support/OpenedBills.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// One ledger movement of a goods item in a storage, with quantities and cost sums in and out. Its
// date is yyyy-MM-dd text, so string comparison orders dates, and an empty date sorts before every
// real one: that is how opening stock counts as earlier than any period.
struct Move {
    const char* date;
    const char* goods;
    const char* storage;
    double inQty, inSum, outQty, outSum;
    const char* billNo;
};

// Opening stock entered before the books (part of the balance, not of the ledger) and the
// ledger's movements on both sides of January: the balance table is their sum.
const QList<Move> kOpening = {{"", "G1", "K1", 5, 15, 0, 0, ""},
                              {"", "G2", "K2", 3, 3.6, 0, 0, ""}};
// Worked balances: G1 in K1 is 5 + 10 - 4 + 2 - 3 = 10 worth 15 + 30 - 12 + 6.5 - 9.2 = 30.3, G1
// in K2 is 6 worth 18, G2 in K2 is 2 worth 2.4, and G3 in K1 is 8 worth 4. Many tests below expect
// these four balance rows.
const QList<Move> kMoves = {
    {"2025-12-20", "G1", "K1", 10, 30, 0, 0, "JH251220001"},
    {"2026-01-05", "G1", "K1", 0, 0, 4, 12, "XS260105001"},
    {"2026-01-10", "G1", "K2", 6, 18, 0, 0, "DB260110001"},
    {"2026-01-15", "G2", "K2", 0, 0, 1, 1.2, "QC260115001"},
    {"2026-01-31", "G1", "K1", 2, 6.5, 0, 0, "QJ260131001"},
    {"2026-02-03", "G1", "K1", 0, 0, 3, 9.2, "XS260203001"},
    {"2026-02-05", "G3", "K1", 8, 4, 0, 0, "JH260205001"},
};

// The user logged in holds no 查看成本价 while it lives.
struct ClerkWithoutCosts {
    // Revoking on construction and restoring on destruction means a test that stops at a failed
    // ASSERT still leaves the next test a user who sees costs. Copies are deleted so the right is
    // restored exactly once.
    ClerkWithoutCosts() { SetUserSeesCosts(false); }
    ~ClerkWithoutCosts() { SetUserSeesCosts(true); }
    ClerkWithoutCosts(const ClerkWithoutCosts&) = delete;
    ClerkWithoutCosts& operator=(const ClerkWithoutCosts&) = delete;
};

// Expected summary figures of one goods item; closing quantity and value are derived, so they
// always equal opening + in - out. Example: G1 from 2026-01-10 to 01-31 has opening 11 / 33 and in
// 8 / 24.5, so closing is 19 / 57.5.
struct Figures {
    double firstQty = 0, firstSum = 0, inQty = 0, inSum = 0, outQty = 0, outSum = 0;
    double stkQty() const { return firstQty + inQty - outQty; }
    double stkSum() const { return firstSum + inSum - outSum; }
};

// The stock summary worked out from the movements themselves: opening = everything before the
// start, in and out = the period's movements, closing = opening + in - out.
QMap<QString, Figures> expectedTotals(const QString& from, const QString& to,
                                      const QString& storage = {}, const QList<Move>& more = {}) {
    // Keyed by goods code, so the map's sorted keys give the row order that expectTotals requires
    // of the report.
    QMap<QString, Figures> out;
    // Opening rows have an empty date, which compares below any from, so they always land in the
    // opening figures.
    for (const Move& m : kOpening + kMoves + more) {
        // With a storage given, movements elsewhere are skipped before the row is created, so
        // goods with no movement in that storage get no row at all (G2 under K1).
        if (!storage.isEmpty() && storage != QLatin1String(m.storage))
            continue;
        const QString date = QString::fromLatin1(m.date);
        // A goods item with stock gets its row, all zeros when nothing happened by then.
        Figures& f = out[QString::fromLatin1(m.goods)];
        // The row already exists at this point, so goods whose only movement comes after the
        // period still appear, with zeros: G3, bought on 2026-02-05, in any January period.
        if (date > to)
            continue;
        // Both bounds are inclusive: a movement dated exactly from or to counts as inside the
        // period.
        if (date < from) {
            f.firstQty += m.inQty - m.outQty;
            f.firstSum += m.inSum - m.outSum;
        } else {
            f.inQty += m.inQty;
            f.inSum += m.inSum;
            f.outQty += m.outQty;
            f.outSum += m.outSum;
        }
    }
    return out;
}

// Base fixture for every stock report test. It seeds goods limits and categories, plus a balance
// table and a ledger that agree, and answers dialogs through handlers queued on dialogs.
class StockReportsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        reports::registerReportQueries();
        // The login date sets today and the current month: windows default to 2026-02-01 ..
        // 2026-02-10, and G3's purchase of 02-05 falls inside that range.
        Login().SysDate = QDate(2026, 2, 10);
        Login().UseName = QStringLiteral("张三");
        Login().ReportTitle = QStringLiteral("利民商贸");
        // Categories 01 and 0101 put G2 under G1's branch for category filters. The max and min
        // limits drive the alert marks, and only G1 has supplier S1.
        conn().execScript(QStringLiteral(
            "update Goods set SortCode = '01', Supplier = 'S1', MaxQuantity = 10, MinQuantity = 2 "
            "where Id = 'G1';"
            "update Goods set SortCode = '0101', MaxQuantity = 100, MinQuantity = 5 "
            "where Id = 'G2';"
            "update Goods set SortCode = '02', SinglePrice = null where Id = 'G3';"));
        // Balance per goods and storage = opening + every ledger movement, so a summary ending
        // today must reproduce it.
        QMap<QPair<QString, QString>, QPair<double, double>> balance;
        for (const Move& m : kOpening + kMoves) {
            auto& b = balance[{QString::fromLatin1(m.goods), QString::fromLatin1(m.storage)}];
            b.first += m.inQty - m.outQty;
            b.second += m.inSum - m.outSum;
        }
        // Each balance row gets its average cost price, sum / quantity, or 0 when the quantity is
        // 0 so nothing divides by zero; G1 in K1 gets 30.3 / 10 = 3.03.
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            setStock(it.key().first, it.key().second, it.value().first,
                     it.value().first ? it.value().second / it.value().first : 0,
                     it.value().second);
        // Opening stock is also written onto its balance row, apart from the ledger.
        for (const Move& m : kOpening)
            conn().exec(
                QStringLiteral("update GoodsStock set FirstQty = ?, FirstSum = ? where "
                               "GoodsId = ? and StorageNo = ?"),
                {m.inQty, m.inSum, QString::fromLatin1(m.goods), QString::fromLatin1(m.storage)});
        // OpType follows the movement: any non-zero in quantity makes it 入库, otherwise 出库.
        for (const Move& m : kMoves)
            conn().exec(QStringLiteral("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                       "StorageNo, InQty, InCostSum, OutQty, OutCostSum) values "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(m.date), QString::fromLatin1(m.billNo),
                         m.inQty ? QStringLiteral("入库") : QStringLiteral("出库"),
                         QString::fromLatin1(m.goods), QString::fromLatin1(m.storage), m.inQty,
                         m.inSum, m.outQty, m.outSum});
        // Bills opened from any report under these prefixes have their numbers appended to opened,
        // which the bill-list test reads after BtLook.
        recordOpenedBills(opened, {"DB", "QC", "QJ", "PD", "XS", "JH"});
    }
    void TearDown() override {
        bill::clearViewers();
        // Windows a drill-down opened on their own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMDIBaseQuery*>(w))
                w->close();
        StockFixture::TearDown();
    }

    // The saved summary of a period, over all storages or the one given.
    static void summary(data::DataSet& rows, const QString& from, const QString& to,
                        const QString& storage) {
        // Only a non-empty storage switches to the saved query StkStockTotal1 and passes
        // StoragePara.
        QVariantMap values = {{QStringLiteral("StartDate"), from}, {QStringLiteral("EndDate"), to}};
        if (!storage.isEmpty())
            values[QStringLiteral("StoragePara")] = storage;
        QSqlQuery q = conn().execSaved(
            storage.isEmpty() ? QStringLiteral("StkStockTotal") : QStringLiteral("StkStockTotal1"),
            values);
        rows.loadFromQuery(q);
    }
    // The position of the field's column in the grid's column list, used to address footers, cells
    // and export columns.
    static int column(const TKZFooterGrid* grid, const QString& field) {
        return grid->columns()->indexOf(grid->columnByFieldName(field));
    }
    // Returns the first row whose field text equals value, or -1 when there is none.
    static int rowOf(data::DataSet& rows, const QString& field, const QString& value) {
        for (int r = 0; r < rows.recordCount(); ++r)
            if (rows.valueAt(r, field).toString() == value)
                return r;
        return -1;
    }
    // Rounds to four decimals so that sums such as 15 + 30 - 12 + 6.5 - 9.2 compare exactly under
    // EXPECT_DOUBLE_EQ with an equally rounded expectation.
    static double at(data::DataSet& rows, int row, const char* field) {
        return R(rows.valueAt(row, QString::fromLatin1(field)).toDouble(), 4);
    }
    // Opens the stock list on a storage (empty: all) and a quantity typed after "大于".
    TFrmStock* openStockAbove(const QString& storage, const QString& quantity) {
        // The handler is queued before the report opens, because the condition dialog is modal and
        // appears while openReport runs.
        dialogs.onNext([storage, quantity](QDialog* d) {
            auto* c = dynamic_cast<TFrmStockCond*>(d);
            ASSERT_NE(c, nullptr);
            c->EditStorage->setText(storage);
            c->CmbSign->setCurrentText(QStringLiteral("大于"));
            // The quantity is typed key by key rather than set, so the edit's own input handling
            // applies; with "1x" the condition then holds 1.0.
            QTest::keyClicks(c->EditQty, quantity);
            QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
        });
        // Returns nullptr when openReport reports failure.
        if (!reports::openReport(QStringLiteral("FrmStock"), nullptr))
            return nullptr;
        TFrmStock* w = nullptr;
        // The last visible TFrmStock among the top-level widgets is taken, because the report
        // opens as a window of its own.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TFrmStock*>(top); s && s->isVisible())
                w = s;
        return w;
    }
    static void expectTotals(data::DataSet& rows, const QMap<QString, Figures>& expected,
                             const std::string& what) {
        // Comparing the list of codes checks both which goods appear and their order, which must
        // be ascending by code as in the expected map.
        QStringList codes;
        for (int r = 0; r < rows.recordCount(); ++r)
            codes << rows.valueAt(r, QStringLiteral("GoodsId")).toString();
        EXPECT_EQ(codes, QStringList(expected.keys())) << what;
        for (int r = 0; r < rows.recordCount(); ++r) {
            // A code that is not expected yields zero Figures, but the list comparison above has
            // already reported it.
            const Figures f = expected.value(codes[r]);
            const std::string row = what + " " + codes[r].toStdString();
            EXPECT_DOUBLE_EQ(at(rows, r, "FirstQty"), R(f.firstQty, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "FirstSum"), R(f.firstSum, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "InQty"), R(f.inQty, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "InSum"), R(f.inSum, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "OutQty"), R(f.outQty, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "OutSum"), R(f.outSum, 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "StkQty"), R(f.stkQty(), 4)) << row;
            EXPECT_DOUBLE_EQ(at(rows, r, "StkSum"), R(f.stkSum(), 4)) << row;
        }
    }
    // Printed to a PDF and exported to Excel, read back: one sheet row per grid row after the
    // titles, the figures as numbers.
    void expectPrintAndExcel(TMDIBaseQuery& w, const QString& field, double firstValue) {
        // The directory and the PDF inside it are removed when out goes out of scope.
        QTemporaryDir out;
        // The print layout of what the window shows must have a page and render to a file that
        // starts with the %PDF signature.
        const auto report = w.MakePrintReport();
        EXPECT_GE(report->report().pageCount(), 1);
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        ASSERT_TRUE(report->report().writePdf(pdf));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith("%PDF"));

        // Row 0 of the exported sheet holds the column captions and row 1 the first grid row. So
        // the caption must equal the grid title, and the cell must be stored as a number, not as
        // text.
        const office::XlsxSheet sheet = ExportedSheet(w);
        EXPECT_GE(sheet.rowCount, w.Data().recordCount() + 1);
        const int c = column(w.DBGridEh1, field);
        ASSERT_GE(c, 0) << field.toStdString();
        EXPECT_EQ(sheet.cell(0, c).text, w.DBGridEh1->columns()->item(c)->title()->caption());
        EXPECT_DOUBLE_EQ(sheet.cell(1, c).number, firstValue);
    }
    // Queues the answer for the next code picker: it sets the selected code and name as a user's
    // choice would, then accepts, so the button that opened the picker receives them.
    static void pickNext(ui::ScriptedDialogs& dialogs, const QString& id, const QString& name) {
        dialogs.onNext([id, name](QDialog* d) {
            auto* picker = dynamic_cast<TFrmFindCode*>(d);
            ASSERT_NE(picker, nullptr);
            picker->SelectedId = id;
            picker->SelectedName = name;
            d->accept();
        });
    }

    // Handlers for the modal dialogs, queued with onNext; pending() counts those not yet used,
    // which the tests check to prove a dialog appeared.
    ui::ScriptedDialogs dialogs;
    // Bill numbers opened from the reports, filled by recordOpenedBills.
    QStringList opened;
};

TEST_F(StockReportsTest, SummaryFiguresAgreeWithTheMovements) {
    struct Case {
        const char* what;
        QString from, to, storage;
    };
    // Periods cut inside January, the whole month, a single day, one storage and periods ending
    // today; each is checked against expectedTotals over the same bounds and storage.
    const QList<Case> cases = {
        {"inside January", QStringLiteral("2026-01-10"), QStringLiteral("2026-01-31"), {}},
        {"all January", QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), {}},
        {"one day", QStringLiteral("2026-01-05"), QStringLiteral("2026-01-05"), {}},
        {"K1 in January", QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"),
         QStringLiteral("K1")},
        {"K2 up to today", QStringLiteral("2026-01-11"), QStringLiteral("2026-02-10"),
         QStringLiteral("K2")},
        {"up to today", QStringLiteral("2026-02-01"), QStringLiteral("2026-02-10"), {}},
    };
    // Each case loads a fresh DataSet, so rows from an earlier case cannot leak into the next.
    for (const Case& c : cases) {
        data::DataSet rows;
        summary(rows, c.from, c.to, c.storage);
        expectTotals(rows, expectedTotals(c.from, c.to, c.storage), c.what);
    }
    // Ending today, the closing stock is the balance table's.
    data::DataSet today;
    // The period ends today and nothing is dated later, so each closing figure is opening plus all
    // movements. It must equal the balance table summed over storages, e.g. G1: 10 + 6 = 16 and
    // 30.3 + 18 = 48.3.
    QSqlQuery q = conn().execSaved(QStringLiteral("StkStockTotal"),
                                   {{QStringLiteral("StartDate"), QStringLiteral("2026-02-01")},
                                    {QStringLiteral("EndDate"), QStringLiteral("2026-02-10")}});
    today.loadFromQuery(q);
    for (int r = 0; r < today.recordCount(); ++r) {
        const QString code = today.valueAt(r, QStringLiteral("GoodsId")).toString();
        EXPECT_DOUBLE_EQ(at(today, r, "StkQty"),
                         R(number(QStringLiteral("select sum(Quantity) from GoodsStock where "
                                                 "GoodsId = ?"),
                                  {code}),
                           4));
        EXPECT_DOUBLE_EQ(at(today, r, "StkSum"),
                         R(number(QStringLiteral("select sum(CostSum) from GoodsStock where "
                                                 "GoodsId = ?"),
                                  {code}),
                           4));
    }
}

// The month and quarter totals the summary reads for the months after its period follow every
// change of the ledger: new rows, a row moved to another month, goods or storage, a row removed.
TEST_F(StockReportsTest, MonthTotalsFollowTheLedger) {
    // Each aggregate table, with the name of its period column and the SQL that derives a ledger
    // row's period from Dates.
    struct Totals {
        const char* table;
        const char* key;        // its period column
        const char* fromDates;  // the period of a ledger row
    };
    // The quarter expression maps month m to its quarter's first month, (m - 1) / 3 * 3 + 1 in
    // integer arithmetic, zero-padded after the year and dash: February gives 2026-01, December
    // 2025-10, April 2026-04.
    const Totals totals[] = {
        {"GsInOutMonth", "Months", "substr(Dates, 1, 7)"},
        {"GsInOutQuarter", "Quarters",
         "substr(Dates, 1, 5) || printf('%02d', (substr(Dates, 6, 2) - 1) / 3 * 3 + 1)"},
    };
    // Counts the (period, goods, storage) groups where the ledger's sums and the negated table
    // sums fail to cancel within 1e-9. Zero means the table matches the ledger exactly; a ledger
    // row with null date, goods or storage is grouped under empty text.
    const auto differences = [](const Totals& t) {
        return number(
            QStringLiteral(
                "select count(*) from (select p, GoodsId, StorageNo, "
                "sum(InQty) as a, sum(InCostSum) as b, sum(OutQty) as c, sum(OutCostSum) as d "
                "from (select coalesce(%3, '') as p, coalesce(GoodsId, '') as GoodsId, "
                "coalesce(StorageNo, '') as StorageNo, InQty, InCostSum, OutQty, OutCostSum from "
                "GsInOutDlt union all select %2, GoodsId, StorageNo, -InQty, -InCostSum, -OutQty, "
                "-OutCostSum from %1) group by p, GoodsId, StorageNo "
                "having abs(a) > 1e-9 or abs(b) > 1e-9 or abs(c) > 1e-9 or abs(d) > 1e-9)")
                .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.key),
                     QString::fromLatin1(t.fromDates)));
    };
    // Six months: 2025-12 G1/K1; 2026-01 G1/K1, G1/K2, G2/K2; 2026-02 G1/K1, G3/K1. Five quarters,
    // because January and February share 2026-01 and G1/K1's two months merge there.
    EXPECT_EQ(number(QStringLiteral("select count(*) from GsInOutMonth")), 6);
    EXPECT_EQ(number(QStringLiteral("select count(*) from GsInOutQuarter")), 5);
    for (const Totals& t : totals)
        EXPECT_EQ(differences(t), 0) << t.table;
    // One change of each kind: a row moved to April with a new quantity, a row moved to another
    // storage, a row deleted, and a row inserted with null date and storage.
    conn().execScript(QStringLiteral(
        "update GsInOutDlt set Dates = '2026-04-02', InQty = 7 where BillNo = 'JH260205001';"
        "update GsInOutDlt set StorageNo = 'K2' where BillNo = 'XS260105001';"
        "delete from GsInOutDlt where BillNo = 'QJ260131001';"
        "insert into GsInOutDlt (Dates, GoodsId, StorageNo, InQty) values (null, 'G1', null, 1);"));
    for (const Totals& t : totals)
        EXPECT_EQ(differences(t), 0) << t.table;
    // The moved purchase now appears under month 2026-04 and quarter 2026-04 with its new quantity
    // of 7.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InQty from GsInOutMonth where Months = "
                                           "'2026-04' and GoodsId = 'g3'")),
                     7);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InQty from GsInOutQuarter where Quarters = "
                                           "'2026-04' and GoodsId = 'g3'")),
                     7);
    // Rows that take a month's totals to zero (the row leaves), then one of them removed or moved
    // away: the month comes back with what it lost.
    conn().execScript(QStringLiteral(
        "insert into GsInOutDlt (Dates, BillNo, GoodsId, StorageNo, InQty, InCostSum) values "
        "('2026-05-03', 'T1', 'G2', 'K1', 2, 5), ('2026-05-04', 'T2', 'G2', 'K1', -2, -5), "
        "('2026-05-05', 'T3', 'G3', 'K1', 1, 2), ('2026-05-06', 'T4', 'G3', 'K1', -1, -2);"));
    // T1 and T2 cancel, and so do T3 and T4, so May's totals are all zero and the month has no
    // row.
    EXPECT_EQ(number(QStringLiteral("select count(*) from GsInOutMonth where Months = '2026-05'")),
              0);
    // Deleting T1 leaves T2's -2 / -5 in May. Moving T3 to July leaves T4's -1 / -2 in May and
    // gives July T3's +1 / +2.
    conn().execScript(
        QStringLiteral("delete from GsInOutDlt where BillNo = 'T1';"
                       "update GsInOutDlt set Dates = '2026-07-01' where BillNo = "
                       "'T3';"));
    for (const Totals& t : totals)
        EXPECT_EQ(differences(t), 0) << t.table;
    // G2's May total is now T2 alone: -5.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InCostSum from GsInOutMonth where Months = "
                                           "'2026-05' and GoodsId = 'G2'")),
                     -5);
}

// A year of movements before the fixture's, with months where an item does not move.
const QList<Move> kYear = {
    {"2025-01-20", "G1", "K1", 20, 60, 0, 0, "JH250120001"},
    {"2025-02-11", "G2", "K2", 10, 12, 0, 0, "JH250211001"},
    {"2025-03-03", "G1", "K1", 0, 0, 5, 15, "XS250303001"},
    {"2025-03-28", "G3", "K1", 4, 2, 0, 0, "JH250328001"},
    {"2025-05-15", "G1", "K2", 7, 21, 0, 0, "DB250515001"},
    {"2025-05-31", "G1", "K1", 0, 0, 1, 3.1, "XS250531001"},
    {"2025-06-30", "G2", "K2", 0, 0, 2, 2.4, "XS250630001"},
    {"2025-08-01", "G1", "K1", 0, 0, 6, 18.3, "XS250801001"},
    {"2025-09-09", "G3", "K1", 0, 0, 1, 0.5, "XS250909001"},
    {"2025-10-31", "G2", "K2", 3, 3.9, 0, 0, "JH251031001"},
    {"2025-11-12", "G1", "K2", 0, 0, 2, 6, "XS251112001"},
};

// Adds a year of earlier ledger rows and folds each one into its balance row, so the balance stays
// equal to opening plus every movement.
class StockSummaryYearTest : public StockReportsTest {
protected:
    void SetUp() override {
        StockReportsTest::SetUp();
        for (const Move& m : kYear) {
            const QString goods = QString::fromLatin1(m.goods);
            const QString storage = QString::fromLatin1(m.storage);
            conn().exec(QStringLiteral("insert into GsInOutDlt (Dates, BillNo, GoodsId, "
                                       "StorageNo, InQty, InCostSum, OutQty, OutCostSum) values "
                                       "(?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(m.date), QString::fromLatin1(m.billNo), goods, storage,
                         m.inQty, m.inSum, m.outQty, m.outSum});
            // The upsert adds in minus out to Quantity and CostSum; the first movement of a new
            // goods/storage pair creates the row with that net amount.
            conn().exec(QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity, "
                                       "CostSum) values (?, ?, ?, ?) on conflict (GoodsId, "
                                       "StorageNo) do update set Quantity = Quantity + "
                                       "excluded.Quantity, CostSum = CostSum + excluded.CostSum"),
                        {goods, storage, m.inQty - m.outQty, m.inSum - m.outSum});
        }
    }
};

// Periods early and late in a year: the movements after the period and those in the months it
// cuts are taken out of the balance in the right amounts.
TEST_F(StockSummaryYearTest, SummaryOfAnyPeriodAgreesWithTheMovements) {
    struct Case {
        const char* what;
        QString from, to, storage;
    };
    // These periods start and end inside months and quarters, span the year end, lie before every
    // movement (opening stock only, G3 all zeros), or filter one storage.
    const QList<Case> cases = {
        {"March, most months after it",
         QStringLiteral("2025-03-01"),
         QStringLiteral("2025-03-31"),
         {}},
        {"cut months in the first half",
         QStringLiteral("2025-02-15"),
         QStringLiteral("2025-05-20"),
         {}},
        {"a month nothing moved in",
         QStringLiteral("2025-04-01"),
         QStringLiteral("2025-04-30"),
         {}},
        {"second half", QStringLiteral("2025-09-01"), QStringLiteral("2025-10-31"), {}},
        {"across the year end", QStringLiteral("2025-06-10"), QStringLiteral("2026-01-20"), {}},
        {"before any movement", QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), {}},
        {"K2 in the first half", QStringLiteral("2025-01-01"), QStringLiteral("2025-06-30"),
         QStringLiteral("K2")},
        {"K1 in the second half", QStringLiteral("2025-07-15"), QStringLiteral("2025-12-31"),
         QStringLiteral("K1")},
    };
    for (const Case& c : cases) {
        data::DataSet rows;
        summary(rows, c.from, c.to, c.storage);
        expectTotals(rows, expectedTotals(c.from, c.to, c.storage, kYear), c.what);
    }
    // Every month of the year: its end falls first, second or last in its quarter.
    for (int month = 1; month <= 12; ++month) {
        // Each month runs from its first day to the first of the next month minus one day, so
        // February ends on 2025-02-28 and December on 2025-12-31.
        const QDate first(2025, month, 1);
        const QString from = first.toString(Qt::ISODate);
        const QString to = first.addMonths(1).addDays(-1).toString(Qt::ISODate);
        data::DataSet rows;
        summary(rows, from, to, {});
        expectTotals(rows, expectedTotals(from, to, {}, kYear), from.toStdString());
    }
}

TEST_F(StockReportsTest, SummaryWindowQueriesFiltersPrintsAndOpensTheLedger) {
    // Built directly rather than from the menu; its defaults follow the login date, starting on
    // 2026-02-01.
    TFrmStockTotal w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("进销存汇总帐"));
    EXPECT_EQ(w.DateFrom->date(), QDate(2026, 2, 1));
    EXPECT_TRUE(w.Radio1->isChecked());
    EXPECT_FALSE(w.BtFind->isVisibleTo(&w));

    // Expected for 2026-01-10 .. 01-31: G1 opening 11 / 33, in 8 / 24.5, closing 19 / 57.5; G2
    // opening 3 / 3.6, out 1 / 1.2, closing 2 / 2.4; G3 all zeros.
    w.DateFrom->setDate(QDate(2026, 1, 10));
    w.DateTo->setDate(QDate(2026, 1, 31));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    expectTotals(w.Data(),
                 expectedTotals(QStringLiteral("2026-01-10"), QStringLiteral("2026-01-31")),
                 "window");
    EXPECT_EQ(w.PeriodCaption, QStringLiteral("日期: 从2026-01-10 到 2026-01-31"));
    // Footers under every figure, none under the texts.
    const Figures g1 = expectedTotals(QStringLiteral("2026-01-10"), QStringLiteral("2026-01-31"))
                           .value(QStringLiteral("G1"));
    const Figures g2 = expectedTotals(QStringLiteral("2026-01-10"), QStringLiteral("2026-01-31"))
                           .value(QStringLiteral("G2"));
    // The StkSum footer is 57.5 + 2.4 = 59.9 with two decimals, so 59.90; G1's InSum cell shows
    // 24.50.
    EXPECT_EQ(w.DBGridEh1->footerText(column(w.DBGridEh1, QStringLiteral("StkSum"))),
              QString::number(g1.stkSum() + g2.stkSum(), 'f', 2));
    EXPECT_EQ(w.DBGridEh1->footerKind(column(w.DBGridEh1, QStringLiteral("GoodsName"))),
              TKZFooterGrid::fvNone);
    EXPECT_EQ(w.DBGridEh1->cellText(0, column(w.DBGridEh1, QStringLiteral("InSum"))),
              QStringLiteral("24.50"));
    // A picture of the window is saved only when JXC_SHOTS names a directory; no assertion depends
    // on it.
    if (qEnvironmentVariableIsSet("JXC_SHOTS")) {
        w.resize(1100, 360);
        w.grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/stock-summary.png"));
    }
    // The exported StkQty of the first row is G1's closing quantity, 19.
    expectPrintAndExcel(w, QStringLiteral("StkQty"), R(g1.stkQty(), 2));

    // A typed goods name narrows the rows on the client; the footers sum what shows.
    w.EditGoods->setText(QStringLiteral("螺母"));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(w.Data().recordCount(), 1);
    EXPECT_EQ(w.DBGridEh1->footerText(column(w.DBGridEh1, QStringLiteral("StkSum"))),
              QString::number(g2.stkSum(), 'f', 2));
    // Picked G1, then another name typed: both.
    pickNext(dialogs, QStringLiteral("G1"), QStringLiteral("螺丝"));
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    w.EditGoods->setText(QStringLiteral("螺母"));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(w.Data().recordCount(), 2);
    // A category keeps its goods and those below it (G2's 0101 under 01).
    QTest::mouseClick(w.Radio2, Qt::LeftButton);
    // Switching to the category radio empties the goods edit; the category name goes in the text
    // and its code in the tooltip, which drives the filter.
    EXPECT_TRUE(w.EditGoods->text().isEmpty());
    w.EditGoods->setText(QStringLiteral("五金"));
    w.EditGoods->setToolTip(QStringLiteral("01"));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(w.Data().recordCount(), 2);
    // Category 02 holds only G3.
    w.EditGoods->setToolTip(QStringLiteral("02"));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(w.Data().recordCount(), 1);  // G3 came only after the period: all zeros
    EXPECT_DOUBLE_EQ(at(w.Data(), 0, "StkQty"), 0);

    // One storage; emptied, every storage again.
    w.EditGoods->clear();
    // The storage picker is answered with K1. G2 has no K1 movement, so only G1 and G3 remain.
    pickNext(dialogs, QStringLiteral("K1"), QStringLiteral("一号库"));
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    expectTotals(w.Data(),
                 expectedTotals(QStringLiteral("2026-01-10"), QStringLiteral("2026-01-31"),
                                QStringLiteral("K1")),
                 "K1");

    // The ledger of a row: the summary's period and storage.
    w.Data().moveTo(0);
    // BtLook opens the ledger of the current row, G1, with the summary's dates and storage K1.
    QTest::mouseClick(w.BtLook, Qt::LeftButton);
    TFrmStockDlt* ledger = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TFrmStockDlt*>(top); l && l->isVisible())
            ledger = l;
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->PeriodCaption, QStringLiteral("日期: 从2026-01-10 到 2026-01-31"));
    EXPECT_EQ(ledger->EditStorage->toolTip(), QStringLiteral("K1"));
    // Title, opening, the purchase of the 31st, closing.
    ASSERT_EQ(ledger->Data().recordCount(), 4);
    // The opening in K1 is 5 + 10 - 4 = 11, then the 2 of the 31st come in: closing 13.
    EXPECT_DOUBLE_EQ(at(ledger->Data(), 1, "StkQty"), 11);
    EXPECT_DOUBLE_EQ(at(ledger->Data(), 3, "StkQty"), 13);

    // Clearing the storage brings back all three goods. BtClear empties the rows and restores the
    // default date and radio.
    w.EditStorage->clear();
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(w.Data().recordCount(), 3);
    QTest::mouseClick(w.BtClear, Qt::LeftButton);
    EXPECT_TRUE(w.Data().isEmpty());
    EXPECT_EQ(w.DateFrom->date(), QDate(2026, 2, 1));
    EXPECT_TRUE(w.Radio1->isChecked());
}

TEST_F(StockReportsTest, MenuStartRunsTheMonthAndKeepsTheGoodsFilter) {
    TFrmStockTotal w;
    w.show();
    w.EditGoods->setText(QStringLiteral("G3"));
    w.BitBtn1->click();
    w.DateFrom->setDate(QDate(2025, 1, 1));
    // The filter applied with G3 survives ShowMonth, which resets the period to the current month
    // and queries again. G3's only movement, 8 in on 2026-02-05, shows.
    w.ShowMonth();
    EXPECT_EQ(w.DateFrom->date(), QDate(2026, 2, 1));
    ASSERT_EQ(w.Data().recordCount(), 1);
    EXPECT_DOUBLE_EQ(at(w.Data(), 0, "InQty"), 8);
}

TEST_F(StockReportsTest, StockOnHandPerRowGoodsAndStorageAtEachPrice) {
    // The condition dialog: a storage alone, a quantity test, a supplier picked.
    // Only the number of "1x" is taken.
    TFrmStock* w = openStockAbove(QStringLiteral("一号库"), QStringLiteral("1x"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("实时库存明细"));
    // The typed storage name is looked up: its code goes with it.
    EXPECT_EQ(w->ConditionText.values(),
              (QVariantList{QStringLiteral("K1"), QStringLiteral("一号库"),
                            QStringLiteral("一号库"), 1.0}));
    // G1 and G3 in K1, as the balance table holds them.
    ASSERT_EQ(w->Data().recordCount(), 2);
    // Row 0 is G1 in K1, 10 worth 30.3; G3 in K1 adds 4, so the CostSum footer is 34.3.
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "Quantity"), 10);
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "CostSum"), 30.3);
    EXPECT_EQ(w->Data().text(QStringLiteral("SupplierName")), QStringLiteral("华东五金"));
    EXPECT_DOUBLE_EQ(w->DBGridEh1->sumList()->sumOf(QStringLiteral("CostSum")), 34.3);

    // 零售价: G1 at 5; G3 has no retail price and no value, which the footer skips.
    dialogs.onNext([](QDialog* d) {
        auto* p = dynamic_cast<TFrmPriceType*>(d);
        ASSERT_NE(p, nullptr);
        // Rb[0] is checked on first open; choosing Rb[4] sets PriceBasis to that index.
        EXPECT_TRUE(p->Rb[0]->isChecked());
        p->Rb[4]->setChecked(true);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w->BtPrice, Qt::LeftButton);
    EXPECT_EQ(w->PriceBasis, 4);
    // G1's value becomes 10 x 5 = 50.
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "CostSum"), 50);
    EXPECT_TRUE(w->Data().valueAt(1, QStringLiteral("CostSum")).isNull());
    EXPECT_DOUBLE_EQ(w->DBGridEh1->sumList()->sumOf(QStringLiteral("CostSum")), 50);
    expectPrintAndExcel(*w, QStringLiteral("CostSum"), 50);

    // A new 查询 shows cost again; the price dialog opens on the basis chosen last.
    dialogs.onNext([](QDialog* d) { dynamic_cast<TFrmStockCond*>(d)->BtConfirmClick(); });
    // The condition dialog is confirmed as it opens, and all four balance rows return with cost
    // values summing to the balance table's total.
    QTest::mouseClick(w->BtFind, Qt::LeftButton);
    ASSERT_EQ(w->Data().recordCount(), 4);  // every stock row
    EXPECT_DOUBLE_EQ(w->DBGridEh1->sumList()->sumOf(QStringLiteral("CostSum")),
                     R(number(QStringLiteral("select sum(CostSum) from GoodsStock")), 4));
    // The reopened price dialog still has Rb[4] checked, the basis chosen before.
    dialogs.onNext([](QDialog* d) {
        EXPECT_TRUE(dynamic_cast<TFrmPriceType*>(d)->Rb[4]->isChecked());
        d->reject();
    });
    w->BtPriceClick();

    // A stock row opens its ledger for the current month.
    w->Data().moveTo(rowOf(w->Data(), QStringLiteral("GoodsId"), QStringLiteral("G1")));
    // The first G1 row is K1's, as the ledger's storage shows. February runs from opening 13
    // through the sale of 3 on the 3rd to closing 10.
    w->BtLookClick();
    TFrmStockDlt* ledger = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TFrmStockDlt*>(top); l && l->isVisible())
            ledger = l;
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->PeriodCaption, QStringLiteral("日期: 从2026-02-01 到 2026-02-10"));
    EXPECT_EQ(ledger->EditStorage->text(), QStringLiteral("一号库"));
    ASSERT_EQ(ledger->Data().recordCount(), 4);
    EXPECT_DOUBLE_EQ(at(ledger->Data(), 3, "StkQty"), 10);
}

// What a ledger window shows: every cell of its grid, then of its Excel export.
QStringList shownLedger(TFrmStockDlt& w) {
    // Grid rows come first, then export rows prefixed with xlsx, so one list comparison covers
    // both, and an extra row in either changes it.
    QStringList out;
    const TKZFooterGrid* grid = w.DBGridEh1;
    for (int r = 0; r < w.Data().recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columns()->count(); ++c)
            cells << grid->cellText(r, c);
        out << cells.join(u'|');
    }
    const office::XlsxSheet sheet = ExportedSheet(w);
    for (int r = 0; r < sheet.rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columnCount; ++c) {
            const office::XlsxCell x = sheet.cell(r, c);
            cells << (x.kind == office::XlsxCell::Number ? QString::number(x.number) : x.text);
        }
        out << QStringLiteral("xlsx ") + cells.join(u'|');
    }
    return out;
}

// Changes of value without quantity (成本调价) of G1 in K1 in February: a re-pricing bill's and
// one under a sale; the stock's value moves with them.
void addChangesOfValue() {
    // The two rows net +1.5 - 0.2 = +1.3 of value and no quantity. G1's balance row in K1 is
    // raised by the same 1.3, keeping balance = opening + ledger.
    StockFixtureAccess::conn().execScript(QStringLiteral(
        "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InCostSum, "
        "OutQty, OutCostSum) values "
        "('2026-02-03', 'XS260203001', '成本调价', 'G1', 'K1', 0, 0, 0, 0.2),"
        "('2026-02-04', 'TJ260204001', '成本调价', 'G1', 'K1', 0, 1.5, 0, 0);"
        "update GoodsStock set CostSum = CostSum + 1.3 where GoodsId = 'G1' and "
        "StorageNo = 'K1';"));
}

// Every way to G1's ledger: the menu's window, and the drill-downs of 实时库存明细 and
// 进销存汇总帐 (each with its export). A clerk without 查看成本价 sees the same whether changes
// of value exist or not; the owner sees them.
TEST_F(StockReportsTest, AClerkSeesNoChangeOfValueOnAnyWayToTheLedger) {
    // The last visible ledger window among the top-level widgets, or nullptr when there is none.
    const auto ledgerWindow = [] {
        TFrmStockDlt* ledger = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<TFrmStockDlt*>(top); l && l->isVisible())
                ledger = l;
        return ledger;
    };
    // Three routes to G1's ledger: the ledger report itself, and the drill-downs from the stock
    // list and from the summary.
    const struct {
        const char* what;
        std::function<void()> open;
    } ways[] = {
        {"进销存明细帐",
         [] {
             auto* w = reports::showReport<TFrmStockDlt>(QStringLiteral("FrmStockDlt"));
             ASSERT_NE(w, nullptr);
             w->EditGoods->setText(QStringLiteral("G1"));
             QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
         }},
        {"实时库存明细",
         [this] {
             // A quantity above 0 over all storages lists every balance row; the first G1 row is
             // drilled into.
             TFrmStock* w = openStockAbove({}, QStringLiteral("0"));
             ASSERT_NE(w, nullptr);
             w->Data().moveTo(rowOf(w->Data(), QStringLiteral("GoodsId"), QStringLiteral("G1")));
             w->BtLookClick();
         }},
        {"进销存汇总帐",
         [] {
             auto* w = reports::showReport<TFrmStockTotal>(QStringLiteral("FrmStockTotal"));
             ASSERT_NE(w, nullptr);
             QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
             w->Data().moveTo(rowOf(w->Data(), QStringLiteral("GoodsId"), QStringLiteral("G1")));
             QTest::mouseClick(w->BtLook, Qt::LeftButton);
         }},
    };
    // Every query window is closed after each route, so ledgerWindow finds only the next route's
    // ledger.
    const auto closeReports = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMDIBaseQuery*>(w))
                w->close();
    };
    // What each way shows a clerk, then the owner.
    const auto seen = [&](bool seesCosts) {
        // The right is set before any window opens and reset to true afterwards, so each snapshot
        // is taken entirely under one setting.
        SetUserSeesCosts(seesCosts);
        QList<QStringList> out;
        for (const auto& way : ways) {
            way.open();
            TFrmStockDlt* ledger = ledgerWindow();
            EXPECT_NE(ledger, nullptr) << way.what;
            out << (ledger ? shownLedger(*ledger) : QStringList());
            closeReports();
        }
        SetUserSeesCosts(true);
        return out;
    };
    // Snapshots in this order: clerk before the changes of value, clerk after them, owner after
    // them. The first two must be equal.
    const QList<QStringList> before = seen(false);
    addChangesOfValue();
    const QList<QStringList> clerk = seen(false);
    const QList<QStringList> owner = seen(true);
    for (int i = 0; i < int(std::size(ways)); ++i) {
        SCOPED_TRACE(ways[i].what);
        ASSERT_FALSE(before[i].isEmpty());
        EXPECT_EQ(clerk[i], before[i]);
        // Each of the two 成本调价 rows appears once in the grid and once in the export, so the owner
        // sees four more lines, each containing the type followed by a cell separator.
        EXPECT_EQ(owner[i].filter(QStringLiteral("成本调价|")).size(), 2 * 2);  // grid, export
        EXPECT_EQ(owner[i].size(), before[i].size() + 2 * 2);
    }
}

// A first query that finds nothing leaves the figures' formats on empty columns; the rows of the
// next query still show at the account's decimals.
TEST_F(StockReportsTest, StockFiguresKeepTheirDecimalsAfterAnEmptyQuery) {
    // Three decimals for quantities; a threshold of 100000 matches no stock row.
    Login().QuantDeci = 3;
    TFrmStock* w = openStockAbove({}, QStringLiteral("100000"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Data().isEmpty());

    dialogs.onNext([](QDialog* d) { dynamic_cast<TFrmStockCond*>(d)->BtConfirmClick(); });
    QTest::mouseClick(w->BtFind, Qt::LeftButton);
    ASSERT_EQ(w->Data().recordCount(), 4);
    // The G1/K1 row is located by its CostSum of 30.3 rather than by position.
    int r = 0;
    while (r < 4 && at(w->Data(), r, "CostSum") != 30.3)
        ++r;
    ASSERT_LT(r, 4);
    // Quantity follows QuantDeci (10.000), while the value column keeps two decimals (30.30).
    EXPECT_EQ(w->DBGridEh1->cellText(r, column(w->DBGridEh1, QStringLiteral("Quantity"))),
              QStringLiteral("10.000"));
    EXPECT_EQ(w->DBGridEh1->cellText(r, column(w->DBGridEh1, QStringLiteral("CostSum"))),
              QStringLiteral("30.30"));
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/stock-decimals.png"));
}

// A clerk without 查看成本价: 实时库存明细 → 数据输出 writes in no format the cost price and value
// that stand behind the grid.
TEST_F(StockReportsTest, AClerksExportsOfTheStockListHoldNoCost) {
    // The clerk object lives for the whole test, so every export runs without the right.
    const ClerkWithoutCosts clerk;
    TFrmStock* w = openStockAbove({}, QStringLiteral("0"));
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->Data().recordCount(), 0);
    // Both cost fields are present in the data behind the grid, so the checks below concern what
    // the export writes, not what the query reads.
    for (const char* behind : {"CostPrice", "CostSum"})
        ASSERT_GE(w->Data().fieldIndex(QString::fromLatin1(behind)), 0) << behind;
    QTemporaryDir dir;
    // DBF names its columns by the upper-case field name and the other formats by caption, hence
    // two spellings of the goods code column.
    const struct {
        TFrmTranOut::Format format;
        const char* file;
        const char* goods;  // the goods code's column as the file names it
    } formats[] = {{TFrmTranOut::fmtDbf, "stock.dbf", "GOODSID"},
                   {TFrmTranOut::fmtTxt, "stock.txt", "商品编码"},
                   {TFrmTranOut::fmtHtml, "stock.html", "商品编码"},
                   {TFrmTranOut::fmtExcel, "stock.xlsx", "商品编码"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        const QStringList columns = ExportedColumns(ExportThroughTitleMenu(
            dialogs, w->DBGridEh1, f.format, dir.filePath(QString::fromLatin1(f.file))));
        const std::string all = columns.join(u',').toStdString();
        EXPECT_TRUE(columns.contains(QString::fromUtf8(f.goods))) << all;
        // A column fails if it is named from a cost field (COST prefix) or carries 成本 in its
        // caption.
        for (const QString& c : columns)
            EXPECT_FALSE(c.startsWith(QStringLiteral("COST")) || c.contains(QStringLiteral("成本")))
                << all;
    }
}

TEST_F(StockReportsTest, GoodsSummaryAndStorageTotals) {
    // The condition selects category 01 by its tooltip code: G1 and G2 (0101) are listed, G3 (02)
    // is not.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmStockCond*>(d);
        QTest::mouseClick(c->Radio2, Qt::LeftButton);
        c->EditGoods->setText(QStringLiteral("五金"));
        c->EditGoods->setToolTip(QStringLiteral("01"));
        QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
    });
    ASSERT_TRUE(reports::openReport(QStringLiteral("FrmStockZong"), nullptr));
    TFrmStockZong* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFrmStockZong*>(top); s && s->isVisible())
            w = s;
    ASSERT_NE(w, nullptr);
    // G1 summed over storages is 10 + 6 = 16 worth 30.3 + 18 = 48.3; with G2's 2, the Quantity
    // footer is 18.
    ASSERT_EQ(w->Data().recordCount(), 2);  // G1 over K1 and K2, G2
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "Quantity"), 16);
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "Sums"), 48.3);
    EXPECT_DOUBLE_EQ(w->DBGridEh1->sumList()->sumOf(QStringLiteral("Quantity")), 18);
    // 进货价: G1 16 x 3, G2 2 x 1.2.
    dialogs.onNext([](QDialog* d) {
        dynamic_cast<TFrmPriceType*>(d)->Rb[1]->setChecked(true);
        dynamic_cast<TFrmPriceType*>(d)->BitBtn1->click();
    });
    w->BtPriceClick();
    EXPECT_DOUBLE_EQ(at(w->Data(), 0, "Sums"), 48);
    EXPECT_DOUBLE_EQ(at(w->Data(), 1, "Sums"), 2.4);
    expectPrintAndExcel(*w, QStringLiteral("Quantity"), 16);

    // A goods row lists its storages.
    w->Data().moveTo(0);
    // The drill-down of the goods row lists G1 once per storage, K1 then K2.
    QTest::mouseClick(w->BtLook, Qt::LeftButton);
    TFrmStock* detail = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFrmStock*>(top); s && s->isVisible())
            detail = s;
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->Data().recordCount(), 2);
    EXPECT_EQ(detail->Data().valueAt(1, QStringLiteral("StorageNo")).toString(),
              QStringLiteral("K2"));

    // Per storage, shown modally.
    dialogs.onNext([](QDialog* d) {
        auto* c = dynamic_cast<TFrmStockCang*>(d);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->windowTitle(), QStringLiteral("实时库存金额(仓库)"));
        ASSERT_EQ(c->Data().recordCount(), 2);
        EXPECT_DOUBLE_EQ(c->Data().valueAt(0, QStringLiteral("Quantity")).toDouble(), 18);
        EXPECT_DOUBLE_EQ(R(c->Data().valueAt(1, QStringLiteral("Sums")).toDouble(), 2), 20.4);
        EXPECT_EQ(c->DBGridEh1->cellText(0, 3), QStringLiteral("34.30"));
        d->reject();
    });
    // The storage totals: K1 holds G1's 10 and G3's 8, so 18 worth 30.3 + 4 = 34.3; K2 holds G1's
    // 6 and G2's 2, worth 18 + 2.4 = 20.4. The handler checks these while the dialog is modal,
    // then rejects it.
    reports::openReport(QStringLiteral("FrmStockCang"), nullptr);
    // No handler left over shows that the modal dialog really appeared and used the one queued.
    EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace

namespace {

// Lines of each stock-bill kind on both sides of January.
class StockBillListsTest : public StockReportsTest {
protected:
    // Each bill kind has lines inside January and at least one outside it (2025-12-31,
    // 2026-02-01), so the period bounds show in the results. The stock-take's two lines have
    // Quantity2 of 10 and 3 and Sums of -3 and 1.2.
    void SetUp() override {
        StockReportsTest::SetUp();
        conn().execScript(QStringLiteral(
            "insert into GoodsMove (BillNo, Dates, Clerk) values "
            "('DB251231001', '2025-12-31', ''), ('DB260110001', '2026-01-10', ''),"
            "('DB260120001', '2026-01-20', '');"
            "insert into DetailGsM (BillNo, GoodsId, StorageNo1, StorageNo2, Quantity, Price, "
            "Sums) values ('DB251231001', 'G1', 'K1', 'K2', 1, 3, 3),"
            "('DB260110001', 'G1', 'K1', 'K2', 6, 3, 18), ('DB260120001', 'G2', 'K2', 'K1', 2, "
            "1.2, 2.4);"
            "insert into GoodsOtherOut (BillNo, Dates, TypeOut) values "
            "('QC260115001', '2026-01-15', '报损'), ('QC260201001', '2026-02-01', '报损');"
            "insert into DetailOtherOut (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) "
            "values ('QC260115001', 'G2', 'K2', 1, 1.2, 1.2), "
            "('QC260201001', 'G2', 'K2', 1, 1.2, 1.2);"
            "insert into GoodsOtherIn (BillNo, Dates, TypeIn) values "
            "('QJ260131001', '2026-01-31', '赠品');"
            "insert into DetailOtherIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums) "
            "values ('QJ260131001', 'G1', 'K1', 2, 3.25, 6.5);"
            "insert into GoodsCheck (BillNo, Dates, Operator) values "
            "('PD260112001', '2026-01-12', '张三');"
            "insert into DetailGsC (BillNo, GoodsId, StorageNo, Quantity1, Quantity2, Quantity, "
            "Price, Sums) values ('PD260112001', 'G1', 'K1', 11, 10, -1, 3, -3),"
            "('PD260112001', 'G2', 'K2', 2, 3, 1, 1.2, 1.2);"));
    }
    // The report of a module code on screen.
    static TMDIBaseQuery* topLevelReport(const char* module) {
        // Matches visible query windows by ModuleCode and returns the first match, or nullptr.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TMDIBaseQuery*>(top);
                t && t->isVisible() && t->ModuleCode() == QString::fromLatin1(module))
                return t;
        return nullptr;
    }
    // Confirms the next condition dialog with January and what fill adds.
    void january(std::function<void(TFrmStockBillCond*)> fill = {}) {
        // The handler requires the dialog to open on the current month, moves it to January, lets
        // fill add conditions, then confirms.
        dialogs.onNext([fill](QDialog* d) {
            auto* c = dynamic_cast<TFrmStockBillCond*>(d);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->DateFrom->date(), QDate(2026, 2, 1));
            c->DateFrom->setDate(QDate(2026, 1, 1));
            c->DateTo->setDate(QDate(2026, 1, 31));
            if (fill)
                fill(c);
            QTest::mouseClick(c->BtConfirm, Qt::LeftButton);
        });
    }
};

TEST_F(StockBillListsTest, EachListShowsThePeriodsLinesAndOpensTheBill) {
    struct Case {
        const char* what;
        std::function<bool()> open;
        std::function<TMDIBaseQuery*()> window;
        QStringList bills;
        double sums, firstSums;
    };
    // January's expected bills and totals: transfers 18 + 2.4 = 20.4; one other-out of 1.2, with
    // February's left out; one other-in of 6.5; the stock-take's lines -3 + 1.2 = -1.8. firstSums
    // is the first row's Sums in the export.
    const QList<Case> cases = {
        {"transfers",
         [] { return reports::openReport(QStringLiteral("FrmMoveGoods"), nullptr); },
         [] { return topLevelReport("FrmMoveGoods"); },
         {QStringLiteral("DB260110001"), QStringLiteral("DB260120001")},
         20.4,
         18},
        {"other out",
         [] { return reports::openReport(QStringLiteral("FrmOtherOutGoods"), nullptr); },
         [] { return topLevelReport("FrmOtherOutGoods"); },
         {QStringLiteral("QC260115001")},
         1.2,
         1.2},
        {"other in",
         [] { return reports::openReport(QStringLiteral("FrmOtherInGoods"), nullptr); },
         [] { return topLevelReport("FrmOtherInGoods"); },
         {QStringLiteral("QJ260131001")},
         6.5,
         6.5},
        {"stock-takes",
         [] { return reports::openReport(QStringLiteral("FrmcheckGoods"), nullptr); },
         [] { return topLevelReport("FrmcheckGoods"); },
         {QStringLiteral("PD260112001"), QStringLiteral("PD260112001")},
         -1.8,
         -3},
    };
    for (const Case& c : cases) {
        // A condition handler is queued before each list opens, since each list starts from its
        // condition dialog.
        january();
        ASSERT_TRUE(c.open()) << c.what;
        TMDIBaseQuery* w = c.window();
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->LbCaption->text(), QStringLiteral("日期: 从2026-01-01 到 2026-01-31"));
        QStringList bills;
        for (int r = 0; r < w->Data().recordCount(); ++r)
            bills << w->Data().valueAt(r, QStringLiteral("BillNo")).toString();
        EXPECT_EQ(bills, c.bills) << c.what;
        EXPECT_DOUBLE_EQ(R(w->DBGridEh1->sumList()->sumOf(QStringLiteral("Sums")), 4), c.sums)
            << c.what;
        expectPrintAndExcel(*w, QStringLiteral("Sums"), c.firstSums);
        // The last row's BtLook opens its bill, and recordOpenedBills appends that bill's number
        // to opened.
        w->Data().last();
        w->findChild<QToolButton*>(QStringLiteral("BtLook"))->click();
        EXPECT_EQ(opened.last(), c.bills.last()) << c.what;
    }
    // The stock-take sums the book and the counted quantities.
    TMDIBaseQuery* check = topLevelReport("FrmcheckGoods");
    EXPECT_EQ(check->DBGridEh1->footerText(column(check->DBGridEh1, QStringLiteral("Quantity2"))),
              QStringLiteral("13.00"));
}

// A clerk's lists of the bills moved at cost: 数据输出 → DBF holds neither the price nor the
// amount that the grid leaves out.
TEST_F(StockBillListsTest, AClerksDbaseExportOfAListHoldsNoCost) {
    const ClerkWithoutCosts clerk;
    QTemporaryDir dir;
    for (const char* module :
         {"FrmMoveGoods", "FrmOtherOutGoods", "FrmOtherInGoods", "FrmcheckGoods"}) {
        SCOPED_TRACE(module);
        january();
        ASSERT_TRUE(reports::openReport(QString::fromLatin1(module), nullptr));
        TMDIBaseQuery* w = topLevelReport(module);
        ASSERT_NE(w, nullptr);
        ASSERT_GT(w->Data().recordCount(), 0);
        // Sums exists in the data even for the clerk. The check is that the DBF drops it and the
        // price columns while still keeping BILLNO.
        ASSERT_GE(w->Data().fieldIndex(QStringLiteral("Sums")), 0);  // behind the grid
        const QStringList fields = ExportedColumns(
            ExportThroughTitleMenu(dialogs, w->DBGridEh1, TFrmTranOut::fmtDbf,
                                   dir.filePath(QString::fromLatin1(module) + u".dbf")));
        EXPECT_TRUE(fields.contains(QStringLiteral("BILLNO"))) << fields.join(u',').toStdString();
        for (const char* cost : {"PRICE", "SUMS", "COSTPRICE", "COSTSUM"})
            EXPECT_FALSE(fields.contains(QString::fromLatin1(cost))) << cost;
        w->close();
    }
}

TEST_F(StockBillListsTest, ConditionsOfTheLists) {
    // A bill number fragment, and a typed storage code, which the transfer dialog looks up as
    // its picker would put it (never ignored): K2's transfers.
    january([](TFrmStockBillCond* c) { QTest::keyClicks(c->EditStorage1, QStringLiteral("K2")); });
    // A storage code typed key by key into the first storage edit is resolved and yields rows; it
    // does not stop the list.
    ASSERT_TRUE(reports::openReport(QStringLiteral("FrmMoveGoods"), nullptr));
    TMDIBaseQuery* move = topLevelReport("FrmMoveGoods");
    EXPECT_GT(move->Data().recordCount(), 0);
    // Next, the picker behind SpeedButton4 answers K2 and the bill number fragment 0120 is typed,
    // leaving only DB260120001.
    january([this](TFrmStockBillCond* c) {
        pickNext(dialogs, QStringLiteral("K2"), QStringLiteral("二号库"));
        QTest::mouseClick(c->SpeedButton4, Qt::LeftButton);
        QTest::keyClicks(c->EditBillNo, QStringLiteral("0120"));
    });
    QTest::mouseClick(move->BtFind, Qt::LeftButton);
    ASSERT_EQ(move->Data().recordCount(), 1);
    EXPECT_EQ(move->Data().text(QStringLiteral("BillNo")), QStringLiteral("DB260120001"));
    // A category over transfers.
    january([](TFrmStockBillCond* c) {
        QTest::mouseClick(c->Radio2, Qt::LeftButton);
        c->EditGoods->setText(QStringLiteral("五金"));
        c->EditGoods->setToolTip(QStringLiteral("0101"));
    });
    // Category 0101 is G2's, and G2's only January transfer line is on DB260120001.
    move->Find();
    ASSERT_EQ(move->Data().recordCount(), 1);
    EXPECT_EQ(move->Data().text(QStringLiteral("GoodsId")), QStringLiteral("G2"));
    // Cancelled: the rows stay.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    // A rejected condition dialog leaves the previous result in place.
    move->Find();
    EXPECT_EQ(move->Data().recordCount(), 1);

    // The other dialog takes a typed storage code; a typed goods matches by name.
    january([](TFrmStockBillCond* c) {
        QTest::keyClicks(c->EditStorage, QStringLiteral("k2"));
        c->EditGoods->setText(QStringLiteral("螺母"));
    });
    // The lower-case k2 and G2's name 螺母 select the stock-take line of G2 in K2, whose Quantity2
    // is 3.
    ASSERT_TRUE(reports::openReport(QStringLiteral("FrmcheckGoods"), nullptr));
    TMDIBaseQuery* check = topLevelReport("FrmcheckGoods");
    ASSERT_EQ(check->Data().recordCount(), 1);
    EXPECT_DOUBLE_EQ(at(check->Data(), 0, "Quantity2"), 3);
}

}  // namespace

namespace {

class StockAlertTest : public StockReportsTest {
protected:
    void SetUp() override {
        StockReportsTest::SetUp();
        // G1: 10 in K1 (limits 2..10), 6 in K2; G2: 2 in K2 (limits 5..100); G3: 8 in K1 with
        // no limits set.
        conn().exec(
            QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity) "
                           "values ('GX', 'K1', 1)"));  // goods gone: not shown
    }
};

// 超出 chosen while the rows are read: the rest is read first and the choice holds for them all.
TEST_F(StockAlertTest, AChoiceMadeWhileTheRowsAreReadHoldsForThemAll) {
    // G1 in K2 is raised to 11, above its upper limit of 10.
    conn().exec(
        QStringLiteral("update GoodsStock set Quantity = 11 where GoodsId = 'G1' and "
                       "StorageNo = 'K2'"));
    TFrmStockAlert w;
    // One row in the first part and no pause between parts. BetweenParts runs between parts, and
    // its first call clicks Radio2 while rows are still being read.
    w.FirstRows = 1;
    w.PartMs = 0;
    int held = 0;
    w.BetweenParts = [&] {
        if (!held++)
            QTest::mouseClick(w.Radio2, Qt::LeftButton);
    };
    w.show();  // reads its rows
    // Cleared right after show so later reads do not call the callback again; held proves it ran
    // at least once.
    w.BetweenParts = {};
    ASSERT_GE(held, 1);
    data::DataSet& rows = w.Data();
    QStringList over;
    for (int r = 0; r < rows.recordCount(); ++r)
        over << rows.valueAt(r, QStringLiteral("GoodsId")).toString() + u':' +
                    rows.valueAt(r, QStringLiteral("Flag1")).toString();
    // Only the over-limit rows remain: G1 in K2 at 11, and G3 at 8 against an upper limit left at
    // 0. The GX row of vanished goods never appears.
    EXPECT_EQ(over, (QStringList{QStringLiteral("G1:超"), QStringLiteral("G3:超")}));
    QTest::mouseClick(w.Radio1, Qt::LeftButton);
    // Radio1 brings back all four rows.
    EXPECT_EQ(rows.recordCount(), 4);
    w.close();
}

TEST_F(StockAlertTest, MarksFiltersAndConditions) {
    conn().exec(
        QStringLiteral("update GoodsStock set Quantity = 11 where GoodsId = 'G1' and "
                       "StorageNo = 'K2'"));
    // The condition dialog is confirmed as it is. The alert window itself is shown as a modal
    // dialog, so its checks run inside this handler before openReport returns.
    dialogs.onNext([](QDialog* d) { dynamic_cast<TFrmStockAlertCond*>(d)->BtConfirmClick(); });
    TFrmStockAlert* alert = nullptr;
    dialogs.onNext([&alert, this](QDialog* d) {
        alert = dynamic_cast<TFrmStockAlert*>(d);
        ASSERT_NE(alert, nullptr);
        data::DataSet& rows = alert->Data();
        ASSERT_EQ(rows.recordCount(), 4);
        QStringList marks;
        for (int r = 0; r < rows.recordCount(); ++r)
            marks << rows.valueAt(r, QStringLiteral("GoodsId")).toString() + u':' +
                         rows.valueAt(r, QStringLiteral("Name1")).toString() + u':' +
                         rows.valueAt(r, QStringLiteral("Flag1")).toString() +
                         rows.valueAt(r, QStringLiteral("Flag2")).toString();
        // 10 against 2..10 is in bounds; 11 is over; G3's unset upper limit 0 is exceeded.
        EXPECT_EQ(marks,
                  (QStringList{QStringLiteral("G1:一号库:"), QStringLiteral("G1:二号库:超"),
                               QStringLiteral("G2:二号库:缺"), QStringLiteral("G3:一号库:超")}));
        // Radio2 keeps the two over-limit rows, the first being G1 in K2 at 11. Radio3 keeps only
        // G2, whose 2 is below its lower limit of 5.
        QTest::mouseClick(alert->Radio2, Qt::LeftButton);
        EXPECT_EQ(rows.recordCount(), 2);
        expectPrintAndExcel(*alert, QStringLiteral("Quantity"), 11);
        QTest::mouseClick(alert->Radio3, Qt::LeftButton);
        EXPECT_EQ(rows.recordCount(), 1);
        // A lower limit of 12: 11 is both over and short.
        conn().exec(QStringLiteral("update Goods set MinQuantity = 12 where Id = 'G1'"));
        dialogs.onNext([](QDialog* c) {
            auto* cond = dynamic_cast<TFrmStockAlertCond*>(c);
            cond->EditGoods->setText(QStringLiteral("螺丝"));
            cond->BtConfirmClick();
        });
        // Querying again with 螺丝 lists G1's two rows. Both are short against 12 (10 and 11), so
        // Radio3, still selected, keeps both.
        QTest::mouseClick(alert->BtFind, Qt::LeftButton);
        // The 短缺 filter holds for the new rows.
        EXPECT_EQ(rows.recordCount(), 2);
        // Radio2 leaves only K2's 11, which is over the limit and short at once.
        QTest::mouseClick(alert->Radio2, Qt::LeftButton);
        ASSERT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.text(QStringLiteral("Flag2")), QStringLiteral("缺"));
        QTest::mouseClick(alert->Radio1, Qt::LeftButton);
        EXPECT_EQ(rows.recordCount(), 2);
        d->reject();
    });
    EXPECT_TRUE(reports::openReport(QStringLiteral("FrmStockAlert"), nullptr));
    EXPECT_NE(alert, nullptr);
    EXPECT_EQ(dialogs.pending(), 0);

    // A storage and a category in the condition.
    const db::Condition c = reports::StockAlertCondition(
        {QStringLiteral("五金"), QStringLiteral("01")}, true, {QStringLiteral("二号库"), {}});
    // Category 01 combined with 二号库 yields K2's rows, G1 and G2, in code order.
    QSqlQuery q = conn().exec(reports::StockAlertSql(c), c.values());
    QStringList goods;
    while (q.next())
        goods << q.value(0).toString();
    EXPECT_EQ(goods, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
}

}  // namespace

// A storage typed into 进销存明细帐 (its code or name) narrows the ledger to that storage, as a
// goods pinyin code names its goods; text that names nothing is refused, never dropped.
TEST_F(StockReportsTest, ATypedStorageOrPinyinNarrowsTheLedgerOrIsRefused) {
    // Pinyin code LS for G1, so typing ls must find it.
    conn().exec(QStringLiteral("update Goods set py = 'LS' where Id = 'G1'"));
    auto* w = reports::showReport<TFrmStockDlt>(QStringLiteral("FrmStockDlt"));
    ASSERT_NE(w, nullptr);
    w->DateFrom->setDate(QDate(2026, 1, 1));
    w->DateTo->setDate(QDate(2026, 1, 31));
    // Replaces the edit's text: ASCII is typed key by key, other text is inserted at once.
    const auto typeInto = [](QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        if (text.at(0).unicode() < 128)
            QTest::keyClicks(e, text);
        else
            e->insert(text);  // as an input method puts it
    };
    // Only rows with a bill number are counted as movements; the ledger's other rows have an empty
    // BillNo and are skipped.
    const auto bills = [w] {
        QStringList out;
        for (int r = 0; r < w->Data().recordCount(); ++r)
            if (const QString b = w->Data().valueAt(r, QStringLiteral("BillNo")).toString();
                !b.isEmpty())
                out << b;
        return out.join(u',');
    };
    struct Case {
        const char* goods;
        const char* storage;
        const char* bills;    // the ledger's movements
        const char* refused;  // the message instead
    };
    // G1's January movements: in K1 the sale of the 5th and the purchase of the 31st, in K2 the
    // transfer of the 10th. K9 and xx name nothing, so each shows a message and no movement.
    const Case cases[] = {
        {"ls", "K1", "XS260105001,QJ260131001", ""},
        {"G1", "二号库", "DB260110001", ""},
        {"螺丝", "", "XS260105001,DB260110001,QJ260131001", ""},
        {"G1", "K9", "", "仓库\"K9\"不存在,请重新输入或按…选择!"},
        {"xx", "K1", "", "商品\"xx\"不存在,请重新输入或按…选择!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods + std::string(" / ") + c.storage);
        // Rows are cleared first, so a refused query shows an empty ledger rather than the
        // previous case's rows.
        w->Data().clearRows();
        typeInto(w->EditGoods, QString::fromUtf8(c.goods));
        // Text and tooltip are both cleared so no storage code from the previous case stays
        // behind.
        w->EditStorage->clear();
        w->EditStorage->setToolTip({});
        if (*c.storage)
            typeInto(w->EditStorage, QString::fromUtf8(c.storage));
        // Messages are cleared for each case, so each compares only its own.
        m_messages.clear();
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(bills(), QString::fromLatin1(c.bills));
        EXPECT_EQ(m_messages.texts().join(u'|'), QString::fromUtf8(c.refused));
    }
    // The storage typed stands named in its edit with its code, as a picked one.
    typeInto(w->EditGoods, QStringLiteral("ls"));
    typeInto(w->EditStorage, QStringLiteral("K1"));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(w->EditStorage->text(), QStringLiteral("一号库"));
    EXPECT_EQ(w->EditStorage->toolTip(), QStringLiteral("K1"));
    EXPECT_EQ(w->EditGoods->toolTip(), QStringLiteral("G1"));
}

// The stock condition dialog looks typed storages and suppliers up the same way at 确定: a code
// or name stands for its row, text naming none keeps the dialog open with a message.
TEST_F(StockReportsTest, TheStockConditionLooksTypedValuesUpOrRefusesThem) {
    // 二号库 resolves to its code K2 and S1 to itself, after which the supplier edit shows the
    // supplier's name.
    TFrmStockCond ok;
    ok.show();
    ok.EditStorage->setText(QStringLiteral("二号库"));
    ok.EditSupplier->setText(QStringLiteral("S1"));
    QTest::mouseClick(ok.BtConfirm, Qt::LeftButton);
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_EQ(ok.Input().storage.hint, QStringLiteral("K2"));
    EXPECT_EQ(ok.Input().supplier.hint, QStringLiteral("S1"));
    EXPECT_EQ(ok.EditSupplier->text(), QStringLiteral("华东五金"));

    // K9 names no storage: 确定 shows the message, and the dialog stays open without being accepted.
    TFrmStockCond refused;
    refused.show();
    QApplication::setActiveWindow(&refused);
    refused.EditStorage->setText(QStringLiteral("K9"));
    m_messages.clear();
    QTest::mouseClick(refused.BtConfirm, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("仓库\"K9\"不存在,请重新输入或按…选择!")});
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_TRUE(refused.isVisible());
}
