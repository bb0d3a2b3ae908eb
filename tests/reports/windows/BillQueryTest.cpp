/*
 * Checks the bill query window, which lists the bills of one kind for a period in an upper grid
 * and the current bill's lines in a lower grid. A combo box chooses among eight stock kinds, or
 * among money kinds for the fund report. The query helper queues a script for the condition dialog
 * and then presses 查询, so the dialog is answered while it is modal. Further tests cover stopping a
 * part-by-part read when the kind changes, saving each grid's layout separately, printing and
 * export, and a query-plan check with the built-in statistics replaced by those of a large
 * database.
 */
#include "stock/StockFixture.h"
#include "tests/reports/PlanCheck.h"
#include "tests/reports/windows/ReportOutput.h"

#include "base/ColumnLayout.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/FrmQryBill.h"
#include "reports/windows/GridReport.h"
#include "reports/windows/ReportRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bills of each stock kind in January 2026 (one with no lines), receipts with and without
// settlement lines, fees of two employees.
class BillQueryTest : public StockFixture {
protected:
    // One sales bill without lines and one dated in February sit beside the two January sales with
    // lines, to test the filtering. The receipt SK260106001 has no settlement lines. The two fee
    // bills belong to different employees.
    void SetUp() override {
        StockFixture::SetUp();
        // Business date 20 January 2026. The income test below shows that one dialog ignores it.
        Login().SysDate = QDate(2026, 1, 20);
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '王五'), ('E2', '赵六');"
            "insert into GoodsOut (BillNo, Dates, Client, Operationer) values "
            "('XS260101001', '2026-01-01', 'C1', 'E1'), ('XS260131001', '2026-01-31', 'C1', "
            "'E2'), ('XS260110001', '2026-01-10', 'C1', 'E1'), ('XS260201001', '2026-02-01', "
            "'C1', 'E1');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, ItemIndex) "
            "values ('XS260101001', 'G1', 'K1', 2, 5, 10, 1), ('XS260101001', 'G2', 'K1', 3, 2, "
            "6, 2), ('XS260131001', 'G1', 'K1', 1, 5, 5, 1), ('XS260201001', 'G1', 'K1', 1, 5, "
            "5, 1);"
            "insert into GoodsIn (BillNo, Dates, Supplier) values ('JH260105001', '2026-01-05', "
            "'S1');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('JH260105001', 'G1', 'K1', 4, 24);"
            "insert into GoodsOutT (BillNo, Dates, Client) values ('XT260105001', '2026-01-05', "
            "'C1');"
            "insert into DetailGsOutT (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('XT260105001', 'G1', 'K1', 1, 5);"
            "insert into GoodsInT (BillNo, Dates, Supplier) values ('JT260105001', '2026-01-05', "
            "'S1');"
            "insert into DetailGsInT (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('JT260105001', 'G1', 'K1', 1, 6);"
            "insert into GoodsMove (BillNo, Dates, Clerk) values ('DB260105001', '2026-01-05', "
            "'E1');"
            "insert into DetailGsM (BillNo, GoodsId, StorageNo1, StorageNo2, Quantity, Sums) "
            "values ('DB260105001', 'G1', 'K1', 'K2', 2, 6);"
            "insert into GoodsOtherIn (BillNo, Dates, TypeIn) values ('QR260105001', "
            "'2026-01-05', '赠品');"
            "insert into DetailOtherIn (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('QR260105001', 'G1', 'K1', 1, 3);"
            "insert into GoodsOtherOut (BillNo, Dates, TypeOut) values ('QC260105001', "
            "'2026-01-05', '报损');"
            "insert into DetailOtherOut (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('QC260105001', 'G1', 'K1', 1, 3);"
            "insert into GoodsCheck (BillNo, Dates) values ('PD260105001', '2026-01-05');"
            "insert into DetailGsC (BillNo, GoodsId, StorageNo, Quantity1, Quantity2, Quantity, "
            "Sums) values ('PD260105001', 'G1', 'K1', 5, 4, -1, -3);"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, Clerk) values "
            "('SK260105001', '2026-01-05', 'C1', '收款', 15, 'E1'), ('SK260106001', "
            "'2026-01-06', 'C1', '预收款', 50, 'E1');"
            "insert into DetailGet (FundBillNo, BillNo, ThisPay) values ('SK260105001', "
            "'XS260101001', 10), ('SK260105001', 'XS260131001', 5);"
            "insert into GoodsFare (FundBillNo, Dates, FareSum, Clerk) values ('FY260105001', "
            "'2026-01-05', 10, 'E1'), ('FY260106001', '2026-01-06', 20, 'E2');"
            "insert into DetailFare (FundBillNo, FareId, ItemSum) values ('FY260105001', '运费', "
            "10), ('FY260106001', '运费', 20);"));
    }

    // Runs 查询条件 with a script for the kind's dialog.
    static void query(TFrmBillQuery& w, ui::ScriptedDialogs& dialogs,
                      const std::function<void(TFrmBillQueryCond*)>& fill) {
        // Queued before the click because the dialog is modal and opens inside it. The end date is
        // always 31 January, which keeps the bill of that day and drops the February one. fill may
        // narrow further, and an empty function leaves the proposed conditions as they are.
        dialogs.onNext([fill](QDialog* d) {
            auto* cond = dynamic_cast<TFrmBillQueryCond*>(d);
            ASSERT_NE(cond, nullptr);
            cond->DateTo->setDate(QDate(2026, 1, 31));
            if (fill)
                fill(cond);
            // click() is called directly on the confirm button, so the script needs no mouse
            // position.
            cond->BtConfirm->click();
        });
        QTest::mouseClick(w.BtQuery, Qt::LeftButton);
    }
    static QStringList column(data::DataSet& rows, const char* field) {
        // One field of every loaded row as text, in row order, for comparing whole lists at once.
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.valueAt(r, QString::fromLatin1(field)).toString();
        return out;
    }

    ui::ScriptedDialogs dialogs;
};

TEST_F(BillQueryTest, SalesBillsWithTheirLines) {
    const auto report = reports::makeReport(QStringLiteral("frmQryBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单据查询--销售出仓单"));
    // Eight kinds in the combo box. Both grids have their columns before any query.
    EXPECT_EQ(w.CmbType->count(), 8);
    EXPECT_GT(w.DBGridEh1->columns()->count(), 0);
    EXPECT_GT(w.DBGridEh2->columns()->count(), 0);
    query(w, dialogs, {});
    // The query opened just one dialog.
    EXPECT_EQ(dialogs.shown().size(), 1);
    // The bill without lines is not listed; both ends of the period are in.
    EXPECT_EQ(column(w.Data(), "BillNo"),
              (QStringList{QStringLiteral("XS260101001"), QStringLiteral("XS260131001")}));
    // First bill: quantities 2 + 3 = 5, sums 10 + 6 = 16.
    EXPECT_DOUBLE_EQ(w.Data().valueAt(0, QStringLiteral("TotalQuantity")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(w.Data().valueAt(0, QStringLiteral("TotalSum")).toDouble(), 16);
    EXPECT_EQ(w.Data().valueAt(0, QStringLiteral("ClientName")).toString(),
              QStringLiteral("利民商店"));
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("日期: 从2026-01-01 到 2026-01-31"));
    SaveShot(&w, QStringLiteral("bill-query"));
    // The lower grid follows the current bill.
    EXPECT_EQ(column(w.Lines(), "GoodsId"),
              (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    // With the second bill current, the lower grid holds only its one G1 line.
    w.Data().moveTo(1);
    EXPECT_EQ(column(w.Lines(), "GoodsId"), QStringList{QStringLiteral("G1")});

    // An employee narrows the bills.
    query(w, dialogs,
          [](TFrmBillQueryCond* c) { c->EditOperationer->setText(QStringLiteral("E2")); });
    EXPECT_EQ(column(w.Data(), "BillNo"), QStringList{QStringLiteral("XS260131001")});

    // Another kind: both grids empty until the next query, its own columns and caption.
    w.CmbType->setCurrentIndex(4);
    w.CmbTypeClick();
    EXPECT_FALSE(w.Data().isActive());
    EXPECT_TRUE(w.Lines().isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单据查询--调拨单"));
    EXPECT_NE(w.DBGridEh2->columnByFieldName(QStringLiteral("StorageInName")), nullptr);
}

// Another kind chosen while the bills are read: the old kind's rows stop coming and none of
// them stays under the new kind's columns.
TEST_F(BillQueryTest, AnotherKindWhileTheBillsAreReadStopsTheRead) {
    const auto report = reports::makeReport(QStringLiteral("frmQryBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    w.FirstRows = 1;
    w.PartMs = 0;
    int held = 0;
    w.BetweenParts = [&] {
        if (held++)
            return;
        ASSERT_TRUE(w.Loading());
        w.CmbType->setCurrentIndex(4);
        w.CmbTypeClick();
    };
    query(w, dialogs, {});
    // Emptied before the next query, so the new kind's read is not interrupted.
    w.BetweenParts = {};
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(w.Loading());
    EXPECT_TRUE(w.Data().isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单据查询--调拨单"));
    EXPECT_NE(w.DBGridEh2->columnByFieldName(QStringLiteral("StorageInName")), nullptr);
    // The new kind's bills come whole.
    query(w, dialogs, {});
    // The next query returns the new kind's bill only.
    EXPECT_EQ(column(w.Data(), "BillNo"), QStringList{QStringLiteral("DB260105001")});
}

// A fragment of the number finds the bill of every stock kind.
TEST_F(BillQueryTest, BillNumberFragmentForEveryKind) {
    const auto report = reports::makeReport(QStringLiteral("frmQryBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    // The two lists are ordered like the combo box, so index k pairs each kind with its bill and a
    // fragment found only in that bill.
    const QStringList bills = {"XS260131001", "JH260105001", "XT260105001", "JT260105001",
                               "DB260105001", "QR260105001", "QC260105001", "PD260105001"};
    // 0131 occurs in XS260131001 but not in XS260101001. The other fragments are the number's
    // prefix.
    const QStringList fragments = {"0131", "JH26", "XT26", "JT26", "DB26", "QR26", "QC26", "PD26"};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        w.CmbType->setCurrentIndex(k);
        w.CmbTypeClick();
        const QString fragment = fragments[k];
        query(w, dialogs, [fragment](TFrmBillQueryCond* c) {
            ASSERT_NE(c->EditBillNo, nullptr);
            c->EditBillNo->setText(fragment);
        });
        EXPECT_EQ(column(w.Data(), "BillNo"), QStringList{bills[k]});
        // The bill's lines follow it into the lower grid for every kind.
        EXPECT_EQ(w.Lines().recordCount() > 0, true);
    }
    // The other goods-out kind shows its out-type; the stock take its book and counted totals.
    w.CmbType->setCurrentIndex(6);
    w.CmbTypeClick();
    query(w, dialogs, {});
    // Index 6 shows the out-type stored on the bill. Index 7 shows the stock take's book quantity
    // (5) and counted quantity (4) as totals.
    EXPECT_EQ(w.Data().text(QStringLiteral("TypeOut")), QStringLiteral("报损"));
    w.CmbType->setCurrentIndex(7);
    w.CmbTypeClick();
    query(w, dialogs, {});
    EXPECT_DOUBLE_EQ(w.Data().number(QStringLiteral("TotalQuantity1")), 5);
    EXPECT_DOUBLE_EQ(w.Data().number(QStringLiteral("TotalQuantity2")), 4);
}

TEST_F(BillQueryTest, LayoutSaveKeepsEachGridInItsOwnLayout) {
    const auto report = reports::makeReport(QStringLiteral("frmQryBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    // Different widths for the first column of each grid. After saving, each table's layout must
    // hold its own grid's width.
    w.DBGridEh1->columns()->item(0)->setWidth(123);
    w.DBGridEh2->columns()->item(0)->setWidth(77);
    w.SaveLayouts();
    EXPECT_EQ(Layouts().visibleColumns(w.MasterTable()).first().width, 123);
    EXPECT_EQ(Layouts().visibleColumns(w.DetailTable()).first().width, 77);
}

TEST_F(BillQueryTest, MoneyBills) {
    const auto report = reports::makeReport(QStringLiteral("FrmQryFundBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单据查询--销售收款单"));
    query(w, dialogs, {});
    // The advance without settlement lines is not listed.
    EXPECT_EQ(column(w.Data(), "FundBillNo"), QStringList{QStringLiteral("SK260105001")});
    EXPECT_DOUBLE_EQ(w.Data().number(QStringLiteral("ThisPay")), 15);
    EXPECT_EQ(w.Lines().recordCount(), 2);
    // The number must be whole.
    query(w, dialogs,
          [](TFrmBillQueryCond* c) { c->EditBillNo->setText(QStringLiteral("SK2601")); });
    EXPECT_TRUE(w.Data().isEmpty());
    query(w, dialogs,
          [](TFrmBillQueryCond* c) { c->EditBillNo->setText(QStringLiteral("SK260105001")); });
    EXPECT_EQ(w.Data().recordCount(), 1);

    // Fees of one employee within the period.
    w.CmbType->setCurrentIndex(2);
    w.CmbTypeClick();
    query(w, dialogs, [](TFrmBillQueryCond* c) {
        ASSERT_NE(c->EditOperationer, nullptr);
        c->EditOperationer->setText(QStringLiteral("E2"));
    });
    EXPECT_EQ(column(w.Data(), "FundBillNo"), QStringList{QStringLiteral("FY260106001")});
    EXPECT_EQ(w.Lines().text(QStringLiteral("FareId")), QStringLiteral("运费"));

    // The income dialog proposes the computer clock's month, not the business date's.
    w.CmbType->setCurrentIndex(3);
    w.CmbTypeClick();
    // The script only checks the proposed end date against today's clock and rejects. No query
    // runs.
    dialogs.onNext([](QDialog* d) {
        auto* cond = dynamic_cast<TFrmBillQueryCond*>(d);
        ASSERT_NE(cond, nullptr);
        EXPECT_EQ(cond->DateTo->date(), QDate::currentDate());
        d->reject();
    });
    QTest::mouseClick(w.BtQuery, Qt::LeftButton);
}

// Every list shows its period's bills by date, then number (numbers here against the dates), and
// reads only the period through the date index, however many years of bills lie before it.
TEST_F(BillQueryTest, EveryListReadsItsPeriodByDateInDateThenNumberOrder) {
    // One row per kind: the bill table, its key field, and its line table, or nullptr for kinds
    // listed without lines.
    struct Case {
        const char* master;
        const char* key;
        const char* lines;  // none: listed without lines
    };
    // StockBillKinds() then MoneyBillKinds(), in their order.
    const Case cases[] = {
        {"GoodsOut", "BillNo", "DetailGsO"},           {"GoodsIn", "BillNo", "DetailGsIn"},
        {"GoodsOutT", "BillNo", "DetailGsOutT"},       {"GoodsInT", "BillNo", "DetailGsInT"},
        {"GoodsMove", "BillNo", "DetailGsM"},          {"GoodsOtherIn", "BillNo", "DetailOtherIn"},
        {"GoodsOtherOut", "BillNo", "DetailOtherOut"}, {"GoodsCheck", "BillNo", "DetailGsC"},
        {"GoodsGet", "FundBillNo", "DetailGet"},       {"GoodsPay", "FundBillNo", "DetailPay"},
        {"GoodsFare", "FundBillNo", nullptr},          {"GoodsInCome", "FundBillNo", nullptr},
        {"GoodsOutCome", "FundBillNo", nullptr},
    };
    const QList<reports::BillQueryKind> kinds =
        reports::StockBillKinds() + reports::MoneyBillKinds();
    // The cases are matched to the kinds by index, so their counts must agree.
    ASSERT_EQ(size_t(kinds.size()), std::size(cases));
    for (const Case& c : cases) {
        const QString master = QString::fromLatin1(c.master), key = QString::fromLatin1(c.key);
        // Five bills per kind, 31 May to 10 June 2025. With the period 1 to 9 June, Z4 and Z0 fall
        // outside. The rest sort by date and then by number: Z2 and Z3 on 2 June, then Z1 on 9
        // June. Z2 has two lines and must still come once.
        conn().exec(QStringLiteral("insert into %1 (%2, Dates) values ('Z3', '2025-06-02'), "
                                   "('Z1', '2025-06-09'), ('Z2', '2025-06-02'), "
                                   "('Z0', '2025-06-10'), ('Z4', '2025-05-31')")
                        .arg(master, key));
        if (c.lines)
            conn().exec(QStringLiteral("insert into %1 (%2) values ('Z0'), ('Z1'), ('Z2'), "
                                       "('Z2'), ('Z3'), ('Z4')")
                            .arg(QString::fromLatin1(c.lines), key));
    }
    // The statistics of a set that keeps five years of a busy shop's bills (600 thousand a
    // table, a day's some 330, a hundred clients): SQLite would rather walk every bill in number
    // order than sort the period's few for the grouping.
    conn().execScript(QStringLiteral("analyze;"));
    // In sqlite_stat1 the first number is the table's row count and each following one is the
    // average rows per index key. Unique autoindexes get 1, the Dates index 330 per day, other
    // indexes 1000. Line tables get 3 million rows, 5 per key.
    for (const Case& c : cases) {
        const QString master = QString::fromLatin1(c.master);
        conn().exec(QStringLiteral("update sqlite_stat1 set stat = case when idx like "
                                   "'sqlite_autoindex%' then '600000 1' when idx = tbl || '_Dates' "
                                   "then '600000 330' else '600000 1000' end where tbl = ?"),
                    {master});
        if (c.lines)
            conn().exec(QStringLiteral("update sqlite_stat1 set stat = '3000000 5' where tbl = ?"),
                        {QString::fromLatin1(c.lines)});
    }
    // The lookup tables get small counts. ANALYZE on sqlite_schema makes SQLite load the edited
    // statistics for the plans below.
    conn().execScript(QStringLiteral(
        "delete from sqlite_stat1 where tbl in ('Client', 'Supplier', 'Operationer');"
        "insert into sqlite_stat1 (tbl, idx, stat) values ('Client', 'Client_Id', '100 1'), "
        "('Supplier', 'Supplier_Id', '40 1'), ('Operationer', 'Operationer_Id', '20 1');"
        "analyze sqlite_schema;"));
    reports::BillQueryInput in;
    in.from = QDate(2025, 6, 1);
    in.to = QDate(2025, 6, 9);
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        const reports::BillQueryKind& kind = kinds[k];
        const db::Condition where = reports::BillQueryCondition(kind.dialog, in);
        // The SQL is built the way the window builds it: the kind's select, the condition's WHERE
        // and the grouping.
        const QString sql = kind.masterSql + where.sql() + kind.groupBy;
        data::DataSet rows;
        rows.load(conn(), sql, where.values());
        EXPECT_EQ(column(rows, cases[k].key),
                  (QStringList{QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z1")}))
            << cases[k].master;
        // The plan is asked with the values named.
        QString named = sql;
        QVariantMap values;
        // Each positional ? is replaced in turn with :v0, :v1 and so on, and the same index of the
        // condition's values goes under that name. The plan check is given named values this way.
        for (qsizetype at = named.indexOf(u'?'), n = 0; at >= 0; at = named.indexOf(u'?'), ++n) {
            const QString place = QStringLiteral(":v%1").arg(n);
            named.replace(at, 1, place);
            values.insert(place, where.values().value(n));
        }
        // No table counted as big may be scanned whole. Expected is an empty list.
        EXPECT_EQ(FullScansOfBigTables(conn(), named, values), QStringList()) << cases[k].master;
    }
}

TEST_F(BillQueryTest, PrintAndExportOfTheBills) {
    const auto report = reports::makeReport(QStringLiteral("frmQryBill"));
    auto& w = *qobject_cast<TFrmBillQuery*>(report.get());
    w.show();
    query(w, dialogs, {});
    EXPECT_TRUE(PrintsToPdf(w));
    const office::XlsxSheet sheet = ExportedSheet(w);
    // Three sheet rows are the header plus the two January sales bills, the first of them in row
    // 1.
    EXPECT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("XS260101001"));
}

}  // namespace
