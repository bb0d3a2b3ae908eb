#include "stock/BillHelpers.h"
#include "stock/StockFixture.h"

#include "base/CostColumns.h"

#include "platform/db/SavedQueries.h"
#include "platform/text/Round.h"
#include "reports/BankDayBook.h"
#include "reports/ReportQueries.h"
#include "reports/ReportRows.h"
#include "reports/StockLedger.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/RepricingBill.h"

namespace {

class ReportLogicTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        reports::registerReportQueries();
    }

    // The rows as "OpType|BillNo|StkQty|StkSum" lines.
    static QStringList ledger(const data::DataSet& rows) {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(rows.valueAt(r, QStringLiteral("OpType")).toString(),
                            rows.valueAt(r, QStringLiteral("BillNo")).toString(),
                            rows.valueAt(r, QStringLiteral("StkQty")).toString(),
                            rows.valueAt(r, QStringLiteral("StkSum")).toString());
        return out;
    }
    static void move(const char* date, const char* bill, const char* goods, const char* storage,
                     double inQty, double inSum, double outQty, double outSum) {
        conn().exec(QStringLiteral("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                   "StorageNo, InQty, InCostSum, OutQty, OutCostSum) values "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QString::fromLatin1(date), QString::fromLatin1(bill),
                     inQty ? QStringLiteral("进货入仓") : QStringLiteral("销售出仓"),
                     QString::fromLatin1(goods), QString::fromLatin1(storage), inQty, inSum, outQty,
                     outSum});
    }
    static QDate day(int d) { return QDate(2026, 1, d); }
};

TEST_F(ReportLogicTest, LedgerBlocksWithRunningBalances) {
    // G1: 2 at the opening in K1, bought 10 for 30 and sold 4 for 12 in January (one of each in
    // K2); G2 has stock but no movement; G3 has nothing.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 8, 3, 24);
    setStock(QStringLiteral("G1"), QStringLiteral("K2"), 1, 3, 3);
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 5, 1, 5);
    move("2026-01-02", "JH260102001", "G1", "K1", 10, 30, 0, 0);
    move("2026-01-03", "XS260103001", "G1", "K1", 0, 0, 4, 12);
    move("2026-01-03", "JH260103001", "G1", "K2", 1, 3, 0, 0);
    data::DataSet rows;
    reports::StockLedger::setupFields(rows);
    reports::StockLedger ledgerOf(conn(), rows);

    EXPECT_EQ(ledgerOf.Find(QStringLiteral("螺丝"), {}, QStringLiteral("K1"), day(1), day(31)), 1);
    EXPECT_EQ(ledger(rows),
              (QStringList{QStringLiteral("螺丝 /G1|||"), QStringLiteral("期初结存||2|6"),
                           QStringLiteral("进货入仓|JH260102001|12|36"),
                           QStringLiteral("销售出仓|XS260103001|8|24"),
                           QStringLiteral("期末结存||8|24")}));
    // All storages: the K2 purchase lands between, by date and entry order.
    EXPECT_EQ(ledgerOf.Find(QStringLiteral("G1"), {}, {}, day(3), day(31)), 1);
    EXPECT_EQ(ledger(rows),
              (QStringList{QStringLiteral("螺丝 /G1|||"), QStringLiteral("期初结存||12|36"),
                           QStringLiteral("销售出仓|XS260103001|8|24"),
                           QStringLiteral("进货入仓|JH260103001|9|27"),
                           QStringLiteral("期末结存||9|27")}));
    // Stock without movement: title, opening and closing alike; nothing at all: no block.
    EXPECT_EQ(ledgerOf.Find(QStringLiteral("G2"), {}, {}, day(1), day(31)), 1);
    EXPECT_EQ(ledger(rows),
              (QStringList{QStringLiteral("螺母 /G2|||"), QStringLiteral("期初结存||5|5"),
                           QStringLiteral("期末结存||5|5")}));
    EXPECT_EQ(ledgerOf.Find(QStringLiteral("G3"), {}, {}, day(1), day(31)), 0);
    EXPECT_TRUE(rows.isEmpty());
    // The typed text one code, the picked hint another: two blocks in code order, each from
    // its own opening.
    EXPECT_EQ(ledgerOf.Find(QStringLiteral("G2"), QStringLiteral("G1"), QStringLiteral("K1"),
                            day(1), day(31)),
              2);
    const QStringList both = ledger(rows);
    ASSERT_EQ(both.size(), 8);
    EXPECT_EQ(both[0], QStringLiteral("螺丝 /G1|||"));
    EXPECT_EQ(both[5], QStringLiteral("螺母 /G2|||"));
    EXPECT_EQ(both[6], QStringLiteral("期初结存||5|5"));
}

TEST_F(ReportLogicTest, LedgerClosingRowKeepsTheSavedFigures) {
    // The ledger says 10 in, but the stock row holds 9: the closing row shows the query's 9.
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 9, 3, 27);
    move("2026-01-02", "JH260102001", "G1", "K1", 10, 30, 0, 0);
    data::DataSet rows;
    reports::StockLedger::setupFields(rows);
    reports::StockLedger ledgerOf(conn(), rows);
    ledgerOf.Find(QStringLiteral("G1"), {}, {}, day(2), day(31));
    EXPECT_EQ(ledger(rows).mid(1), (QStringList{QStringLiteral("期初结存||-1|-3"),
                                                QStringLiteral("进货入仓|JH260102001|9|27"),
                                                QStringLiteral("期末结存||9|27")}));
}

TEST_F(ReportLogicTest, DayBookWithRunningBalance) {
    conn().execScript(QStringLiteral(
        "update AccountSet set BalanceSum = 1400 where Id = '现金';"
        "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, GetSum, PaySum) values "
        "('2026-01-02', '现金', '收款', 'SK260102001', 500, 0),"
        "('2026-01-02', '现金', '付款', 'FK260102001', 0, 200),"
        "('2026-01-03', '工行', '存款', 'YH260103001', 0, 50),"
        "('2026-02-01', '现金', '收款', 'SK260201001', 100, 0);"));
    data::DataSet rows;
    reports::BankDayBook::setupFields(rows);
    reports::BankDayBook book(conn(), rows);
    book.Fill(QStringLiteral("现金"), day(1), day(31));
    ASSERT_EQ(rows.recordCount(), 4);
    const QList<double> balances = {1000, 1500, 1300, 1300};
    for (int r = 0; r < 4; ++r)
        EXPECT_DOUBLE_EQ(rows.valueAt(r, QStringLiteral("Balance")).toDouble(), balances[r]) << r;
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(rows.valueAt(3, QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-31"));
    EXPECT_EQ(rows.valueAt(2, QStringLiteral("FundBillNo")).toString(),
              QStringLiteral("FK260102001"));
    // No movement: opening and closing only; a period turned round is not refused.
    book.Fill(QStringLiteral("现金"), day(20), day(10));
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_DOUBLE_EQ(rows.valueAt(0, QStringLiteral("Balance")).toDouble(), 1300);
    // A failure leaves the rows as they were.
    db::SavedQueries::add(QStringLiteral("StkGetPayTotal1"), QStringLiteral("select nosuch"));
    EXPECT_THROW(book.Fill(QStringLiteral("现金"), day(1), day(31)), db::DbError);
    EXPECT_EQ(rows.recordCount(), 2);
    reports::registerReportQueries();
}

// The owner buys 10 at 2.30 and re-prices them to 1.87; a purchase return of 9 at the price of
// the case follows. At 1.66 the one left would be worth more than twice its cost price, which the
// books may answer with a change of value (成本调价) under the return; at 1.67 not. A clerk
// without 查看成本价 who could tell the two apart would find the cost price by trying prices.
class ClerksLedgerTest : public ReportLogicTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        ReportLogicTest::SetUp();
        // Each bill of K1 with one line of G1, saved.
        const auto saveG1 = [](auto& bill, double quantity, double price) {
            bill.header.storageCode = QStringLiteral("K1");
            addLine(bill, QStringLiteral("G1"), quantity, price);
            ASSERT_TRUE(isDone(bill.save()));
        };
        stock::PurchaseBill purchase;
        startPurchase(purchase);
        ASSERT_NO_FATAL_FAILURE(saveG1(purchase, 10, 2.3));
        stock::RepricingBill repricing;
        ASSERT_TRUE(repricing.newBill());
        repricing.header.storageName = QStringLiteral("一号库");
        ASSERT_NO_FATAL_FAILURE(saveG1(repricing, 10, 1.87));
        stock::PurchaseReturnBill back;
        ASSERT_TRUE(back.newBill());
        back.header.partnerCode = QStringLiteral("S1");
        back.header.refundType = stock::ReturnBill::DirectRefund;
        back.header.account = QStringLiteral("现金");
        ASSERT_NO_FATAL_FAILURE(saveG1(back, 9, GetParam()));
    }
    void TearDown() override {
        SetUserSeesCosts(true);
        ReportLogicTest::TearDown();
    }
    // The ledger of G1 in January as "OpType|BillNo|field|..." lines of the fields that show
    // no cost.
    static QStringList shownLedger(bool seesCosts) {
        SetUserSeesCosts(seesCosts);
        data::DataSet rows;
        reports::StockLedger::setupFields(rows);
        reports::StockLedger(conn(), rows).Find(QStringLiteral("G1"), {}, {}, day(1), day(31));
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList cells;
            for (const data::Field& f : rows.fields())
                if (!ShowsCost(QStringLiteral("TempStockDlt"), f.name))
                    cells << rows.valueAt(r, f.name).toString();
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_P(ClerksLedgerTest, WithoutTheCostRightNoChangeOfValueShows) {
    const QStringList clerk = shownLedger(false);
    // The same for both prices: title, opening, the purchase, the return, closing.
    const QStringList ops = {QStringLiteral("螺丝 /G1"), QStringLiteral("期初结存"),
                             QStringLiteral("进货入仓"), QStringLiteral("进货退货"),
                             QStringLiteral("期末结存")};
    ASSERT_EQ(clerk.size(), ops.size()) << clerk.join(u'\n').toStdString();
    for (int r = 0; r < ops.size(); ++r)
        EXPECT_TRUE(clerk[r].startsWith(ops[r] + u'|')) << clerk[r].toStdString();
    EXPECT_EQ(clerk[4].section(u'|', 0, 0), ops[4]);
    EXPECT_TRUE(clerk[4].contains(QStringLiteral("|1|"))) << clerk[4].toStdString();

    // The owner sees every ledger row of the goods, the re-pricing's among them.
    const QStringList owner = shownLedger(true);
    const int ledgerRows =
        scalar(QStringLiteral("select count(*) from GsInOutDlt where GoodsId = 'G1'")).toInt();
    const int changes = scalar(QStringLiteral("select count(*) from GsInOutDlt where GoodsId = "
                                              "'G1' and OpType = ?"),
                               {TQMExportStock::revaluationText()})
                            .toInt();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(owner.size(), ledgerRows + 3);
    EXPECT_EQ(owner.filter(QStringLiteral("成本调价|")).size(), changes);
}

INSTANTIATE_TEST_SUITE_P(ReturnPrices, ClerksLedgerTest, ::testing::Values(1.66, 1.67));

TEST_F(ReportLogicTest, WhichRowsOpenABill) {
    struct Case {
        const char* number;
        const char* brief;
        bool money, stock;
    };
    for (const Case& c :
         {Case{"SK260102001", "收款", true, false}, Case{"SK260102002", "退货退款", false, false},
          Case{"fk260102001", "付款", true, false}, Case{"FY260102001", "", true, false},
          Case{"QS260102001", "", true, false}, Case{"QZ260102001", "", true, false},
          Case{"YH260102001", "", false, false}, Case{"", "", false, false},
          Case{"xs260102001", "", false, true}, Case{"TJ260102001", "", false, true},
          Case{"PD260102001", "", false, true}}) {
        EXPECT_EQ(reports::BankDayBook::OpensBill(QString::fromLatin1(c.number),
                                                  QString::fromUtf8(c.brief)),
                  c.money)
            << c.number;
        EXPECT_EQ(reports::IsStockBillNo(QString::fromLatin1(c.number)), c.stock) << c.number;
    }
}

}  // namespace

namespace {

// The report table: one row per module code; what a row opens is a report of the table; the SQL
// of every query row and of its 查询 runs on the business schema.
TEST_F(ReportLogicTest, EveryReportRowIsWhole) {
    QStringList modules;
    for (const reports::ReportRow& row : reports::reportRows()) {
        SCOPED_TRACE(row.module.toStdString());
        EXPECT_FALSE(modules.contains(row.module, Qt::CaseInsensitive));
        modules << row.module;
        EXPECT_TRUE(row.windowClass.startsWith(u"TFrm"));
        EXPECT_NE(row.window, reports::Window::None);
        if (!row.opensReport.isEmpty()) {
            EXPECT_TRUE(reports::isReport(row.opensReport));
        }
        for (const reports::RowSql sql : {row.sql, row.findSql}) {
            if (!sql)
                continue;
            const reports::SqlAround around = sql(row, {});
            EXPECT_NO_THROW(conn().exec(around.prefix + QStringLiteral("1 = 1") + around.suffix));
        }
    }
    EXPECT_FALSE(reports::isReport(QStringLiteral("FrmBillIn")));
    EXPECT_EQ(&reports::reportRow(QStringLiteral("frmoutclient")),
              &reports::reportRow(QStringLiteral("FrmOutClient")));
}

}  // namespace
