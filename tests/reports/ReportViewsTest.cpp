/*
 * Checks the report views against one small set of bills. SetUp adds one bill of each kind on top
 * of the StockFixture data. The first test reads chosen columns of each view through rows() and
 * compares the whole result with expected "a|b|c;…" text. The second test passes each period or
 * partner filter on the views to FullScansOfBigTables and expects no full scan of a big table. The
 * third test reads each report module's layout columns through the system connection and requires
 * every one of them to be a column of the view that report shows.
 */
#include "stock/StockFixture.h"
#include "support/RowsText.h"
#include "tests/reports/PlanCheck.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// One bill of every kind, with its partner, storages and employee, to read the report views.
class ReportViewsTest : public StockFixture {
protected:
    // The base SetUp must run first. The script updates G1, C1 and S1 and refers to K1 and K2, and
    // the names the tests expect for them (goods, partners, storages) are not inserted here.
    void SetUp() override {
        StockFixture::SetUp();
        // Receipt SK260102001 of 25 splits into 15 against the sale and 10 against the opening
        // debt row 期初欠收. The 预收款 receipt has no DetailGet line, so QueryGet shows it with an empty
        // BillNo.
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '王五');"
            "update Goods set SortCode = '01', Package = '盒', Factory = '厂甲' where Id = 'G1';"
            "update Client set FirstOwe = 100, FirstDate = '2026-01-01' where Id = 'C1';"
            "update Supplier set FirstOwe = 80, FirstDate = '2026-01-01' where Id = 'S1';"
            // A sale of 30 less 5 due in 10 days: 15 received, 4 offset by a return.
            "insert into GoodsOut (BillNo, Dates, Client, DecSum, limitDay, OriginalNo) values "
            "('XS260102001', '2026-01-02', 'C1', 5, 10, 'Y1');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('XS260102001', 'G1', 'K1', 3, 30);"
            "insert into GoodsOutT (BillNo, Dates, Client, Operationer, RefundType, TotalSum) "
            "values ('XT260103001', '2026-01-03', 'C1', 'E1', 1, 4);"
            "insert into DetailGsOutT (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('XT260103001', 'G1', 'K1', 1, 4);"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum, AccountNo) values "
            "('SK260102001', '2026-01-02', 'C1', '应收款', 25, '现金'),"
            "('SK260103001', '2026-01-03', 'C1', '退货冲应收', 4, ''),"
            "('SK260104001', '2026-01-04', 'C1', '预收款', 50, '工行');"
            "insert into DetailGet (FundBillNo, BillNo, ThisPay) values "
            "('SK260102001', 'XS260102001', 15), ('SK260102001', '期初欠收', 10),"
            "('SK260103001', 'XS260102001', 4);"
            // A purchase of 40, a return of 6 refunded in cash, a payment of 20.
            "insert into GoodsIn (BillNo, Dates, Supplier, Operationer) values "
            "('JH260102001', '2026-01-02', 'S1', 'E1');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('JH260102001', 'G1', 'K1', 10, 40);"
            "insert into GoodsInT (BillNo, Dates, Supplier, RefundType, TotalSum) values "
            "('JT260103001', '2026-01-03', 'S1', 0, 6);"
            "insert into DetailGsInT (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('JT260103001', 'G1', 'K1', 2, 6);"
            "insert into GoodsPay (FundBillNo, Dates, Supplier, PayType, PaySum) values "
            "('FK260103001', '2026-01-03', 'S1', '退货', -6), "
            "('FK260104001', '2026-01-04', 'S1', '应付款', 20);"
            "insert into DetailPay (FundBillNo, BillNo, ThisPay) values "
            "('FK260103001', 'JT260103001', -6), ('FK260104001', 'JH260102001', 20);"
            // Stock bills.
            "insert into GoodsMove (BillNo, Dates, Clerk) values ('DB260105001', '2026-01-05', "
            "'E1');"
            "insert into DetailGsM (BillNo, GoodsId, StorageNo1, StorageNo2, Quantity, ItemIndex) "
            "values ('DB260105001', 'G1', 'K1', 'K2', 2, 1);"
            "insert into GoodsOtherIn (BillNo, Dates, TypeIn, Clerk) values "
            "('QJ260105001', '2026-01-05', '赠品', 'E1');"
            "insert into DetailOtherIn (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('QJ260105001', 'G2', 'K2', 1, 1.2);"
            "insert into GoodsOtherOut (BillNo, Dates, TypeOut) values "
            "('QC260105001', '2026-01-05', '报损');"
            "insert into DetailOtherOut (BillNo, GoodsId, StorageNo, Quantity, Sums) values "
            "('QC260105001', 'G2', 'K1', 1, 1.2);"
            "insert into GoodsCheck (BillNo, Dates, Operator) values "
            "('PD260105001', '2026-01-05', '张三');"
            "insert into DetailGsC (BillNo, GoodsId, StorageNo, Quantity1, Quantity2, Quantity) "
            "values ('PD260105001', 'G3', 'K1', 5, 4, -1);"
            "insert into GoodsChgPrice (BillNo, Dates) values ('TJ260105001', '2026-01-05');"
            "insert into DetailChgPrice (BillNo, GoodsId, StorageNo, Price) values "
            "('TJ260105001', 'G1', 'K2', 3.5);"
            "insert into GoodsInOrder (BillNo, Dates, Supplier) values "
            "('JD260101001', '2026-01-01', 'S2');"
            "insert into DetailInOrder (BillNo, GoodsId, Quantity, BeQuantity) values "
            "('JD260101001', 'G2', 8, 3);"
            "insert into GoodsOutOrder (BillNo, Dates, Client) values "
            "('XD260101001', '2026-01-01', 'C1');"
            "insert into DetailOutOrder (BillNo, GoodsId, Quantity) values "
            "('XD260101001', 'G3', 6);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values "
            "('G1', 'K1', 7, 4, 28);"
            "insert into FirstStock (GoodsId, StorageNo, Quantity, Price, Sums) values "
            "('G1', 'K1', 2, 4, 8);"
            // Money bills.
            "insert into GoodsFare (FundBillNo, Dates, Clerk, AccountNo) values "
            "('FY260106001', '2026-01-06', 'E1', '现金');"
            "insert into DetailFare (FundBillNo, FareId, ItemSum, Brief) values "
            "('FY260106001', '运费', 12, '送货');"
            "insert into GoodsInCome (FundBillNo, Dates) values ('QS260106001', '2026-01-06');"
            "insert into DetailInCome (FundBillNo, FareId, ItemSum) values "
            "('QS260106001', '利息', 3);"
            "insert into GoodsOutCome (FundBillNo, Dates) values ('QZ260106001', '2026-01-06');"
            "insert into DetailOutCome (FundBillNo, FareId, ItemSum) values "
            "('QZ260106001', '水电', 7);"
            "insert into GoodsBank (FundBillNo, Dates, Sums, AccountNo1, AccountNo2, Clerk) "
            "values ('YH260106001', '2026-01-06', 500, '现金', '工行', 'E1');"));
    }
    // The rows of a statement as "a|b|c" lines joined by ";".
    static QString rows(const QString& sql) { return statementRows(conn(), sql); }
};

// Each case reads a few columns of one view. The statement is streamed on failure, so the failing
// view is named in the output.
TEST_F(ReportViewsTest, EveryViewGivesTheColumnsAndFiguresItsReportsRead) {
    // A case holds a statement and its whole expected result in rows() form. Both are UTF-8
    // literals, so the statement goes through QString::fromUtf8 below.
    struct Case {
        const char* sql;
        const char* expected;
    };
    // In QueryGetAcctDlt the sale adds 25 to GetSum, while the receipt, the return and the advance
    // add to PaySum. The 4 offset appears there only once, as the return, whereas QueryClientAcct
    // lists both the offset receipt and the return. QueryIncome puts the income bill's 3 in
    // Itemsum and the outgoing bill's 7 in Itemsumz, with 0 in the other column.
    const Case cases[] = {
        {"select BillNo, SupplierName, GoodsName, StorageName, Quantity, Sums from Queryinback",
         "JT260103001|华东五金|螺丝|一号库|2|6"},
        {"select ClientName, OperationerName, GoodsName, Quantity, Sums from QueryOutBack",
         "利民商店|王五|螺丝|1|4"},
        {"select BillNo, Quantity, Sums, CostSum, ClientName from QueryOutGain",
         "XS260102001|3|30|0|利民商店"},
        {"select StorageName1, StorageName2, ClerkName, GoodsName, Quantity, ItemIndex "
         "from QueryMove",
         "一号库|二号库|王五|螺丝|2|1"},
        {"select TypeIn, StorageName, ClerkName, GoodsName, Sums from QueryOtherIn",
         "赠品|二号库|王五|螺母|1.2"},
        {"select TypeOut, StorageName, GoodsName, Quantity from QueryOtherOut",
         "报损|一号库|螺母|1"},
        {"select Unit, StorageName, Operator, Quantity1, Quantity2, Quantity from Querycheck",
         "片|一号库|张三|5|4|-1"},
        {"select GoodsName, StorageName, Price from QueryChgPrice", "螺丝|二号库|3.5"},
        {"select SupplierName, GoodsName, Quantity, BeQuantity from QueryInOrder",
         "南方机电|螺母|8|3"},
        {"select ClientName, GoodsName, Quantity from QueryOutOrder", "利民商店|垫片|6"},
        {"select GoodsName, StorageName, Quantity, CostSum, Package, Factory, SinglePrice "
         "from Querystock",
         "螺丝|一号库|7|28|盒|厂甲|5"},
        {"select GoodsName, StorageName, Quantity, Sums, SortCode from QueryFirstStock",
         "螺丝|一号库|2|8|01"},
        // Due in ten days; 25 due, 4 offset by the return, 15 received; the opening row owes
        // 100 with 10 received.
        {"select BillNo, Dates, Name, TotalSum, BackSum, PaySum, TotalSum - BackSum - PaySum "
         "from QueryGetNot order by BillNo",
         "XS260102001|2026-01-12|利民商店|25|4|15|6;期初欠收|2026-01-01|利民商店|100|0|10|90"},
        {"select BillNo, TotalSum, BackSum, PaySum from QueryPayNot order by BillNo",
         "JH260102001|40|0|20;期初欠付|80|0|0"},
        {"select Dates, Brief, GetSum, PaySum, FundBillNo from QueryGetAcctDlt "
         "where Client = 'C1' order by Dates, FundBillNo",
         "2026-01-02|应收款|0|25|SK260102001;2026-01-02|销售|25|0|XS260102001;"
         "2026-01-03|销售退货|0|4|XT260103001;2026-01-04|预收款|0|50|SK260104001"},
        // The return refunded in cash leaves the debt as it was: 40 - 20.
        {"select sum(GetSum - PaySum) from QueryPayAcctDlt where Supplier = 'S1'", "20"},
        {"select BillNo, Optype, TotalSum from QueryClientAcct where Client = 'C1' "
         "order by Dates, BillNo",
         "SK260102001|应收款|25;XS260102001|销售|25;SK260103001|退货冲应收|4;"
         "XT260103001|销售退货|4;SK260104001|预收款|50"},
        {"select BillNo, Optype, TotalSum, SupplierName from QuerySupplierAcct "
         "order by Dates, BillNo",
         "JH260102001|进货|40|华东五金;FK260103001|退货|-6|华东五金;"
         "JT260103001|进货退货|6|华东五金;FK260104001|应付款|20|华东五金"},
        {"select FundBillNo, Name, PayType, PaySum, BillNo from QueryGet order by FundBillNo, "
         "BillNo",
         "SK260102001|利民商店|应收款|15|XS260102001;SK260102001|利民商店|应收款|10|期初欠收;"
         "SK260103001|利民商店|退货冲应收|4|XS260102001;SK260104001|利民商店|预收款|50|"},
        {"select FundBillNo, PaySum, BillNo from QueryPay order by FundBillNo",
         "FK260103001|-6|JT260103001;FK260104001|20|JH260102001"},
        {"select FareId, ItemSum, Brief, ClerkName, AccountNo from QueryFare",
         "运费|12|送货|王五|现金"},
        {"select FundBillNo, Itemsum, Itemsumz from QueryIncome order by FundBillNo",
         "QS260106001|3|0;QZ260106001|0|7"},
        {"select FareId, ItemSum from QueryOutcome", "水电|7"},
        {"select Sums, AccountNo1, AccountNo2, ClerkName from QueryBank", "500|现金|工行|王五"},
        {"select Id, BalanceSum from StkGetPayTotal3 order by Id", "工行|5000;现金|1000"},
    };
    // rows() joins fields with "|" and rows with ";", so each expected string is the entire
    // result. Every case without an order by expects a single row, so row order cannot vary.
    for (const Case& c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
}

// The reports filter the views by period and by partner: those reads go through indexes.
TEST_F(ReportViewsTest, PeriodAndPartnerReadsUseIndexes) {
    // These twenty views are the ones the reports filter by Dates, and each gets the same closed
    // range below.
    const QStringList byDate = {
        "Queryinback",     "QueryOutBack",      "QueryOutGain",    "QueryMove",
        "QueryOtherIn",    "QueryOtherOut",     "Querycheck",      "QueryChgPrice",
        "QueryInOrder",    "QueryOutOrder",     "QueryGetAcctDlt", "QueryPayAcctDlt",
        "QueryClientAcct", "QuerySupplierAcct", "QueryGet",        "QueryPay",
        "QueryFare",       "QueryIncome",       "QueryOutcome",    "QueryBank"};
    QStringList statements;
    // Each statement bounds Dates on both sides, the form a report period takes.
    for (const QString& v : byDate)
        statements << QStringLiteral(
                          "select * from %1 where Dates >= '2026-01-01' and "
                          "Dates <= '2026-01-31'")
                          .arg(v);
    // Partner filters are checked too: QueryGetAcctDlt by client together with a period, and the
    // two outstanding-debt views by partner alone, with no date range.
    statements << QStringLiteral(
                      "select * from QueryGetAcctDlt where Client = 'C1' and "
                      "Dates >= '2026-01-01' and Dates <= '2026-01-31'")
               << QStringLiteral("select * from QueryGetNot where Client = 'C1'")
               << QStringLiteral("select * from QueryPayNot where Supplier = 'S1'");
    // An empty list means no plan step read a big table whole. On failure, EXPECT_EQ prints the
    // steps found next to the statement.
    for (const QString& sql : statements)
        EXPECT_EQ(FullScansOfBigTables(conn(), sql), QStringList()) << sql.toStdString();
}

}  // namespace

namespace {

// The layout of a report that shows a view names only columns of that view.
TEST_F(ReportViewsTest, ReportLayoutsNameColumnsOfTheirViews) {
    // Each pair is a report module code and the view it shows. Several modules share a view, as
    // the three QueryInDlt reports do.
    const QList<QPair<const char*, const char*>> reports = {
        {"FrmOutClientDlt", "QueryOutDlt"},
        {"FrmOutGoodsDlt", "QueryOutDlt"},
        {"FrmInSupplierDlt", "QueryInDlt"},
        {"FrmInGoodsDlt", "QueryInDlt"},
        {"FrmInOperationerDlt", "QueryInDlt"},
        {"FrmOutBack", "QueryOutBack"},
        {"FrmInBack", "Queryinback"},
        {"FrmStock", "Querystock"},
        {"FrmMoveGoods", "QueryMove"},
        {"FrmOtherOutGoods", "QueryOtherOut"},
        {"FrmOtherInGoods", "QueryOtherIn"},
        {"FrmcheckGoods", "Querycheck"},
        {"FrmClientAcct", "QueryClientAcct"},
        {"FrmSupplierAcct", "QuerySupplierAcct"},
        {"FrmGetDlt", "QueryGet"},
        {"FrmPayDlt", "QueryPay"},
        {"FrmFareDlt", "QueryFare"},
        {"FrmInComeDlt", "QueryIncome"},
        {"FrmOtherBankDlt", "QueryBank"},
        {"FrmOtherAccount", "StkGetPayTotal3"}};
    // Layouts live in ModuleTable and TableStructure, which are read through the system
    // connection. The view columns come from the stock connection conn().
    const db::Connection& sys = DMSystem().SysConn();
    for (const auto& [module, view] : reports) {
        // The view's own column names, fetched first so each layout column can be looked up in
        // them.
        const QStringList columns = conn().columns(QString::fromLatin1(view));
        // Joins the module to the column codes of its tables, with the module code bound as the
        // single positional parameter.
        QSqlQuery q = sys.exec(QStringLiteral("select s.ColumnsCode from ModuleTable m join "
                                              "TableStructure s on s.TableCode = m.TableCode "
                                              "where m.ModuleCode = ?"),
                               {QString::fromLatin1(module)});
        int n = 0;
        while (q.next()) {
            // The count lets the check below fail a module with no layout rows, which the loop
            // alone would pass silently.
            ++n;
            // The comparison ignores case, so a layout column whose case differs from the view's
            // still counts as present.
            EXPECT_TRUE(columns.contains(q.value(0).toString(), Qt::CaseInsensitive))
                << module << ": " << q.value(0).toString().toStdString();
        }
        EXPECT_GT(n, 0) << module;
    }
}

}  // namespace
