/*
 * Builds the fixed table of reports the menu, the drill-downs and the report windows read, and
 * answers lookups by module name. makeRows fills the table through local builder lambdas, one per
 * family of reports (trade lines and totals, rankings, journals, running accounts, stock lists,
 * debts, month tables), which share figure lists and button texts, then gives each row without a
 * separate 查询 condition its opening one. reportRows builds that table once on first use and hands
 * out the same list afterwards; reportRow and isReport search it by module. reportSql picks a
 * row's SQL and, for lines reports, narrows it to the columns of the shown layout.
 */
#include "reports/ReportRows.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "platform/db/DbError.h"
#include "reports/AccountReports.h"
#include "reports/StockReports.h"
#include "reports/TradeReports.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// The adapters below fit each SQL builder to the RowSql signature and pass on only what that
// builder takes. linesSql is the one that forwards the column list, so only lines rows
// (layoutColumns) can read fewer than every column.
SqlAround linesSql(const ReportRow& row, const QStringList& columns) {
    return TradeDetailSql(row.query, columns);
}
// The column list is ignored, so a totals report reads the same SQL whatever its layout; the row's
// view, key and name columns are all it passes on.
SqlAround totalsSql(const ReportRow& row, const QStringList&) {
    return TradeSummarySql(row.query, row.key, row.name);
}
// Takes nothing from the row, not even its query; only the column list chosen by reportSql reaches
// GainLinesSql.
SqlAround gainLinesSql(const ReportRow&, const QStringList& columns) {
    return GainLinesSql(columns);
}
// Neither the row nor the columns are used, so FrmOutGain's SQL depends on nothing in its row.
SqlAround gainGoodsSql(const ReportRow&, const QStringList&) {
    return GainGoodsSql();
}
// Likewise takes nothing from the row, so FrmOutClientGain's SQL depends on nothing in its row.
SqlAround gainClientSql(const ReportRow&, const QStringList&) {
    return GainClientSql();
}
// Journal rows pass only their view name; their amounts and bill prefixes are read elsewhere from
// the row.
SqlAround journalSql(const ReportRow& row, const QStringList&) {
    return JournalSql(row.query);
}
// The menu's order, false; the same call with true below is set as findSql, so only 查询 changes the
// order.
SqlAround runningSql(const ReportRow& row, const QStringList&) {
    return RunningAccountSql(row.query, false);
}
// 查询 puts a day's operations in descending order.
SqlAround runningByOperationSql(const ReportRow& row, const QStringList&) {
    return RunningAccountSql(row.query, true);
}
// Every stockList row reads its bill lines through this, with its own view name.
SqlAround stockBillSql(const ReportRow& row, const QStringList&) {
    return StockBillLinesSql(row.query);
}

// Splits on commas without trimming, so the lists here are written with no spaces: "ID,Years"
// gives "ID" and "Years".
QStringList split(const char* names) {
    return QString::fromLatin1(names).split(u',');
}

// The helpers set only the decimals and the footer flag; price and rate never ask for a footer, so
// those fields get one only through the layout's footer rule.
Figure sum(const char* field, bool footer = false) {
    return {QString::fromLatin1(field), Decimals::Sum, footer};
}
Figure quantity(const char* field, bool footer = false) {
    return {QString::fromLatin1(field), Decimals::Quantity, footer};
}
Figure price(const char* field) {
    return {QString::fromLatin1(field), Decimals::Price};
}
Figure rate(const char* field) {
    return {QString::fromLatin1(field), Decimals::Two};
}
// One Sum figure per comma-separated name, all with the same footer flag; sums("GetSum,PaySum",
// true) gives two Sum figures that both get a footer.
QList<Figure> sums(const char* fields, bool footer = false) {
    QList<Figure> out;
    for (const QString& f : split(fields))
        out << Figure{f, Decimals::Sum, footer};
    return out;
}

// Builds every row once for reportRows; the lambdas capture the shared lists and texts by
// reference and are only called inside this function, while those lists are alive.
QList<ReportRow> makeRows() {
    // The "(&L)" texts give the look button an Alt+L accelerator; which text a report gets is
    // chosen per row below.
    const QString lookBill = u"查看单据"_s, lookBillL = u"查看单据(&L)"_s,
                  lookLines = u"查看明细"_s;
    const QString hintBill = u"双击查看单据"_s, hintLines = u"双击查看明细"_s;
    // Return reports use returnLines, which drop BackQty and BackSum, the two fields that only
    // sales and purchase lines carry here.
    const QList<Figure> tradeLines = {quantity("Quantity"), sum("TaxSums"),      price("Price"),
                                      sum("Sums"),          quantity("BackQty"), sum("BackSum")};
    const QList<Figure> returnLines = {quantity("Quantity"), sum("TaxSums"), price("Price"),
                                       sum("Sums")};
    // "sums" is lower case; figures are matched to fields without regard to case, so it formats
    // the Sums column like the others.
    const QList<Figure> tradeTotals = {quantity("Quantity"), sum("TaxSums"), sum("sums"),
                                       quantity("BackQty"), sum("BackSum")};
    const QList<Figure> gain = {quantity("Quantity"), sum("TaxSums"),       sum("Sums"),
                                sum("CostSum", true), sum("GainSum", true), sum("BackSum"),
                                quantity("BackQty"),  rate("GainRate")};
    // The last figure has Decimals::None, so CostSum keeps its own format and only gets a sum
    // footer.
    const QList<Figure> ranking = {quantity("Quantity"), sum("Sums"),
                                   sum("GainSum", true), rate("SumRate"),
                                   rate("GainRate"),     {u"CostSum"_s, {}, true}};
    const QList<Figure> stockBills = {quantity("Quantity"), price("Price"), sum("Sums"),
                                      quantity("Quantity1"), quantity("Quantity2")};
    // Differs from stockBills only in asking sum footers for Quantity1 and Quantity2, used by the
    // stock-take report.
    const QList<Figure> stockTake = {quantity("Quantity"), price("Price"), sum("Sums"),
                                     quantity("Quantity1", true), quantity("Quantity2", true)};
    const auto trade = Window::QueryReport;
    // Lines rows derive asks from side: Sales asks the sales condition and any other side the
    // purchase one. layoutColumns lets reportSql narrow them, and numberField stays BillNo for the
    // bill a row opens.
    const auto lines = [&](const char* module, const char* cls, Side side, const char* view,
                           const QList<Figure>& figures, const QString& look) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = trade,
                         .side = side,
                         .asks = side == Side::Sales ? Asks::Sales : Asks::Purchase,
                         .query = QString::fromLatin1(view),
                         .sql = linesSql,
                         .layoutColumns = true,
                         .figures = figures,
                         .look = look,
                         .hint = hintBill};
    };
    // Totals rows drill down: opensReport names the lines report, which the row's key narrows, and
    // the look and hint name lines, not bills.
    const auto totals = [&](const char* module, const char* cls, Side side, const char* view,
                            const char* key, const char* name, const char* opens) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = trade,
                         .side = side,
                         .asks = side == Side::Sales ? Asks::Sales : Asks::Purchase,
                         .query = QString::fromLatin1(view),
                         .sql = totalsSql,
                         .key = QString::fromLatin1(key),
                         .name = QString::fromLatin1(name),
                         .figures = tradeTotals,
                         .look = lookLines,
                         .hint = hintLines,
                         .opensReport = QString::fromLatin1(opens)};
    };
    // Rankings always read QueryOutDlt on the sales side and open modally; they set no sql, and
    // reportSql calls row.sql without a check, so it needs a row that has one.
    const auto rankingRow = [&](const char* module, const char* cls, const char* key,
                                const char* name) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = Window::SalesRanking,
                         .side = Side::Sales,
                         .asks = Asks::Sales,
                         .modal = true,
                         .query = u"QueryOutDlt"_s,
                         .key = QString::fromLatin1(key),
                         .name = QString::fromLatin1(name),
                         .figures = ranking};
    };
    // Journals number their bills in FundBillNo. With no prefixes the row gets no look text and no
    // hint, and the header reads an empty prefix list as every bill.
    const auto journal = [&](const char* module, const char* cls, Asks asks, const char* view,
                             const QList<Figure>& amounts, const QStringList& prefixes) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = trade,
                         .asks = asks,
                         .query = QString::fromLatin1(view),
                         .sql = journalSql,
                         .figures = amounts,
                         .look = prefixes.isEmpty() ? QString() : lookBill,
                         .hint = prefixes.isEmpty() ? QString() : hintBill,
                         .numberField = u"FundBillNo"_s,
                         .billPrefixes = prefixes};
    };
    // The prefixes come from the DebtSide passed in (money, bill and return), so a row opens those
    // three kinds of bill by BillNo; findSql differs from sql only in the operation order.
    const auto running = [&](const char* module, const char* cls, Asks asks, const char* view,
                             const DebtSide& side) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = trade,
                         .asks = asks,
                         .query = QString::fromLatin1(view),
                         .sql = runningSql,
                         .findSql = runningByOperationSql,
                         .figures = {sum("TotalSum", true)},
                         .look = lookBillL,
                         .hint = hintBill,
                         .billPrefixes = {side.moneyPrefix, side.billPrefix, side.returnPrefix}};
    };
    // Built on journal with no prefixes, so these two rows have no look text or hint; they open
    // modally.
    const auto moneyJournal = [&](const char* module, const char* cls, Asks asks,
                                  const char* view) {
        ReportRow row = journal(module, cls, asks, view, {sum("PaySum", true)}, {});
        row.modal = true;
        // Queried again, it prints no period line.
        row.periodOnFind = false;
        return row;
    };
    // Stock lists are wider than the 900-pixel default, and each passes its own hint; the
    // stock-take row passes none.
    const auto stockList = [&](const char* module, const char* cls, Asks asks, const char* view,
                               const QList<Figure>& figures, const QString& hint) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = trade,
                         .asks = asks,
                         .query = QString::fromLatin1(view),
                         .sql = stockBillSql,
                         .figures = figures,
                         .look = lookBillL,
                         .hint = hint,
                         .size = {960, 480}};
    };
    // The figures are moved in, and noSum lists the key and date columns, plus any figure that
    // must not be summed, such as GainRate in the sales table.
    const auto monthTable = [&](const char* module, const char* cls, const char* table,
                                QList<Figure> figures, const char* noSum, bool modal) {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = Window::MonthTable,
                         .modal = modal,
                         .query = QString::fromLatin1(table),
                         .figures = std::move(figures),
                         .noSum = split(noSum)};
    };
    // NotPaySum, TotalSum and PaySum get footers; BackSum keeps only the footer rule.
    const QList<Figure> openBills = {sum("TotalSum", true), sum("BackSum"), sum("PaySum", true),
                                     sum("NotPaySum", true)};
    const QList<Figure> debtTotals = sums("lastnotpay,TotalSum,Bepay,Thisnotpay", true);
    const QList<Figure> statement = {sum("GetSum", true), sum("PaySum", true), sum("Balance")};
    // Debt rows set no query, sql or condition: their window classes take these from elsewhere.
    // opens defaults to an empty text, so an empty opensReport means the row opens no report.
    const auto debt = [&](const char* module, const char* cls, Window window, Side side,
                          const QList<Figure>& figures, const QString& look, const QString& hint,
                          const char* opens = "") {
        return ReportRow{.module = QString::fromLatin1(module),
                         .windowClass = QString::fromLatin1(cls),
                         .window = window,
                         .side = side,
                         .figures = figures,
                         .look = look,
                         .hint = hint,
                         .opensReport = QString::fromLatin1(opens)};
    };

    // Order matters only for lookup: reportRow returns the first row whose module matches without
    // regard to case.
    QList<ReportRow> rows = {
        // ---- sales and purchases ----
        lines("FrmOutClientDlt", "TFrmOutClientDlt", Side::Sales, "QueryOutDlt", tradeLines,
              lookBill),
        lines("FrmOutGoodsDlt", "TFrmOutGoodsDlt", Side::Sales, "QueryOutDlt", tradeLines,
              lookBill),
        lines("FrmOutBack", "TFrmOutBack", Side::Sales, "QueryOutBack", returnLines, lookBill),
        lines("FrmInSupplierDlt", "TFrmINSupplierDlt", Side::Purchase, "QueryInDlt", tradeLines,
              lookBillL),
        lines("FrmInGoodsDlt", "TFrmINGoodsDlt", Side::Purchase, "QueryInDlt", tradeLines,
              lookBill),
        lines("FrmInOperationerDlt", "TFrmINOperationerDlt", Side::Purchase, "QueryInDlt",
              tradeLines, lookBill),
        lines("FrmInBack", "TFrmINBack", Side::Purchase, "QueryInBack", returnLines, lookBillL),
        totals("FrmOutClient", "TFrmOutClient", Side::Sales, "QueryOutDlt", "Client", "ClientName",
               "FrmOutClientDlt"),
        totals("FrmOutGoods", "TFrmOutGoods", Side::Sales, "QueryOutDlt", "GoodsId", "GoodsName",
               "FrmOutGoodsDlt"),
        totals("FrmInSupplier", "TFrmINSupplier", Side::Purchase, "QueryInDlt", "Supplier",
               "SupplierName", "FrmInSupplierDlt"),
        [&] {
            // After 打印报表 the rows are in goods-code order again.
            ReportRow row = totals("FrmInGoods", "TFrmINGoods", Side::Purchase, "QueryInDlt",
                                   "GoodsId", "GoodsName", "FrmInGoodsDlt");
            // Set after totals() builds the row, since the builder has no parameter for it; only
            // this totals report is sorted again after printing.
            row.sortAfterPrint = u"GoodsId"_s;
            return row;
        }(),
        totals("FrmInOperationer", "TFrmINOperationer", Side::Purchase, "QueryInDlt", "Operationer",
               "OperationerName", "FrmInOperationerDlt"),
        {.module = u"FrmOutGainDlt"_s,
         .windowClass = u"TFrmOutGainDlt"_s,
         .window = trade,
         .side = Side::Sales,
         .asks = Asks::Sales,
         .query = u"QueryOutGain"_s,
         .sql = gainLinesSql,
         .layoutColumns = true,
         .figures = gain,
         .gainRate = true},
        {.module = u"FrmOutGain"_s,
         .windowClass = u"TFrmOutGain"_s,
         .window = trade,
         .side = Side::Sales,
         .asks = Asks::Sales,
         .query = u"QueryOutGain"_s,
         .sql = gainGoodsSql,
         .key = u"GoodsId"_s,
         .name = u"GoodsName"_s,
         .figures = gain,
         .look = lookLines,
         .hint = hintLines,
         .opensReport = u"FrmOutGainDlt"_s,
         .gainRate = true},
        {.module = u"FrmOutClientGain"_s,
         .windowClass = u"TFrmOutClientGain"_s,
         .window = trade,
         .side = Side::Sales,
         .asks = Asks::Sales,
         .findAsks = Asks::ClientBill,  // 查询 here asks client, bill number and period
         .query = u"QueryOutGain"_s,
         .sql = gainClientSql,
         .key = u"Client"_s,
         .name = u"ClientName"_s,
         .figures = gain,
         .look = lookLines,
         .hint = hintLines,
         .opensReport = u"FrmOutGainDlt"_s,
         .gainRate = true},
        rankingRow("FrmOutGoodsList", "TFrmOutGoodsList", "GoodsId", "GoodsName"),
        rankingRow("FrmOutClientList", "TFrmOutClientList", "Client", "ClientName"),
        rankingRow("FrmOutOperationerList", "TFrmOutOperationerList", "Operationer",
                   "OperationerName"),
        {.module = u"frmQryBill"_s,
         .windowClass = u"TFrmQryBill"_s,
         .window = Window::StockBillQuery,
         .modal = true},
        {.module = u"FrmQryFundBill"_s,
         .windowClass = u"TFrmQryFundBill"_s,
         .window = Window::MoneyBillQuery,
         .modal = true},

        // ---- stock ----
        {.module = u"FrmStock"_s,
         .windowClass = u"TFrmStock"_s,
         .window = Window::Stock,
         .asks = Asks::Stock,
         .look = u"查看明细(&L)"_s,
         .hint = u"双击查看明细(Alt+L)"_s,
         .opensReport = u"FrmStockDlt"_s},
        {.module = u"FrmStockZong"_s,
         .windowClass = u"TFrmStockZong"_s,
         .window = Window::StockZong,
         .asks = Asks::Stock,
         .look = u"查看明细(&L)"_s,
         .hint = u"双击查看明细(Alt+L)"_s,
         .opensReport = u"FrmStock"_s},
        {.module = u"FrmStockCang"_s,
         .windowClass = u"TFrmStockCang"_s,
         .window = Window::StockCang,
         .modal = true},
        {.module = u"FrmStockDlt"_s,
         .windowClass = u"TFrmStockDlt"_s,
         .window = Window::StockDlt,
         .figures = {quantity("InQty"), quantity("OutQty"), quantity("StkQty"), price("InPrice"),
                     price("OutPrice"), sum("InSum"), sum("OutSum"), sum("StkSum")},
         .look = lookBill,
         .hint = hintBill},
        {.module = u"FrmStockTotal"_s,
         .windowClass = u"TFrmStockTotal"_s,
         .window = Window::StockTotal,
         .noSum = split("GoodsId,GoodsName,Unit,StorageNo,SortCode"),  // texts add up to nothing
         .look = lookLines,
         .hint = hintLines,
         .opensReport = u"FrmStockDlt"_s},
        stockList("FrmMoveGoods", "TFrmMoveGoods", Asks::Transfer, "QueryMove", stockBills,
                  hintBill),
        stockList("FrmOtherOutGoods", "TFrmOtherOutGoods", Asks::StockBill, "QueryOtherOut",
                  stockBills, hintBill),
        stockList("FrmOtherInGoods", "TFrmOtherInGoods", Asks::StockBill, "QueryOtherIn",
                  stockBills, hintBill),
        stockList("FrmcheckGoods", "TFrmCheckGoods", Asks::StockBill, "Querycheck", stockTake, {}),
        {.module = u"FrmStockAlert"_s,
         .windowClass = u"TFrmStockAlert"_s,
         .window = Window::StockAlert,
         .asks = Asks::StockAlert,
         .modal = true},

        // ---- receivables, payables, cash and bank ----
        debt("FrmGetNot", "TFrmGetNot", Window::OpenBills, Side::Sales, openBills, lookBill,
             hintBill),
        debt("FrmPayNot", "TFrmPayNot", Window::OpenBills, Side::Purchase, openBills, lookBill, {}),
        debt("FrmGet", "TFrmGet", Window::DebtSummary, Side::Sales, debtTotals, lookLines,
             hintLines, "FrmGetClientDlt"),
        debt("FrmPay", "TFrmPay", Window::DebtSummary, Side::Purchase, debtTotals, lookLines, {},
             "FrmPaySupplierDlt"),
        debt("FrmGetClientDlt", "TFrmGetClientDlt", Window::Statement, Side::Sales, statement,
             lookBillL, hintBill),
        debt("FrmPaySupplierDlt", "TFrmPaySupplierDlt", Window::Statement, Side::Purchase,
             statement, lookBillL, hintBill),
        running("FrmClientAcct", "TFrmClientAcct", Asks::ClientBill, "QueryClientAcct",
                receivables()),
        running("FrmSupplierAcct", "TFrmSupplierAcct", Asks::SupplierBill, "QuerySupplierAcct",
                payables()),
        moneyJournal("FrmGetDlt", "TFrmGetDlt", Asks::ClientMoney, "QueryGet"),
        moneyJournal("FrmPayDlt", "TFrmPayDlt", Asks::SupplierMoney, "QueryPay"),
        journal("FrmFareDlt", "TFrmFareDlt", Asks::Fare, "QueryFare", {sum("ItemSum", true)},
                {u"FY"_s}),
        journal("FrmInComeDlt", "TFrmInComeDlt", Asks::InCome, "QueryIncome",
                sums("Itemsum,Itemsumz", true), {u"QS"_s, u"QZ"_s}),
        journal("FrmOutComeDlt", "TFrmOutComeDlt", Asks::InCome, "QueryOutcome",
                {sum("Itemsum", true)}, {u"QZ"_s}),
        journal("FrmOtherBankDlt", "TFrmOtherBankDlt", Asks::Bank, "QueryBank", {sum("Sums", true)},
                {}),
        {.module = u"frmBankDlt"_s,
         .windowClass = u"TFrmBankDlt"_s,
         .window = Window::BankDlt,
         .figures = sums("GetSum,PaySum,Balance"),
         .look = lookBill,
         .hint = hintBill},
        {.module = u"FrmOtherAccount"_s,
         .windowClass = u"TFrmOtherAccount"_s,
         .window = Window::OtherAccount,
         .figures = {sum("BalanceSum", true)},
         .look = u"查日记帐"_s,
         .hint = u"双击查看日记帐"_s,
         .opensReport = u"frmBankDlt"_s},

        // ---- monthly statistics and period analyses ----
        monthTable("FrmMonstat", "TFrmMonStat", "Monstat",
                   sums("InSum,OutSum,InTSum,OutTSum,OtherInSum,OtherOutSum,GraspSum,GetSum,"
                        "PaySum,OtherSum,FareSum"),
                   "Dates,Years,Months,ID", true),
        monthTable("FrmMonGainstat", "TFrmMonGainStat", "MonGainStat",
                   sums("GetSum,InSum,OtherInSum,OtherGetSum,PaySum,OutSum,OtherOutSum,"
                        "OtherPaySum,OtherFareSum,GainSum"),
                   "Years,Months,Dates,ID", false),
        monthTable("FrmMonsaleStat", "TFrmMonSaleStat", "MonSale",
                   {quantity("Quantity"), quantity("BackQty"), quantity("NetQty"), sum("OutSum"),
                    sum("BackSum"), sum("NetSum"), rate("GainRate")},
                   "Dates,Years,Months,GainRate,ID", true),
        monthTable("FrmMonAcctStat", "TFrmMonAcctStat", "MonAcctStat",
                   sums("StockSum,Balance,NotGet,NotPay"),
                   "ID,Years,Months,Dates,StockSum,Balance,NotGet,NotPay", false),
        {.module = u"FrmMonGainstat1"_s,
         .windowClass = u"TFrmMonGainStat1"_s,
         .window = Window::MonGainStat1,
         .figures = {sum("ItemSum")},
         .look = u"明细帐本(&L)"_s,
         .hint = u"双击查看明细帐"_s,
         .opensReport = u"FrmMonGainDlt"_s},
        {.module = u"FrmMonGainDlt"_s,
         .windowClass = u"TFrmMonGainDlt"_s,
         .window = Window::MonGainDlt,
         .figures = {sum("AddSum", true), sum("DecSum", true)},
         .look = lookBillL,
         .billPrefixes = split("PD,XS,XT,QJ,QC,DB,QS,QZ,FY,TJ")},
        {.module = u"FrmMonAcctStat1"_s,
         .windowClass = u"TFrmMonAcctStat1"_s,
         .window = Window::MonAcctStat1,
         .figures = sums("ItemSum,TotalSum"),
         .look = u"明细帐本"_s,
         .hint = u"双击查看明细帐"_s},
    };
    // A row with no 查询 condition of its own asks what the menu asks. FrmOutClientGain keeps
    // ClientBill while asking Sales, and rows whose asks is Nothing keep Nothing for both.
    for (ReportRow& row : rows)
        if (row.findAsks == Asks::Nothing)
            row.findAsks = row.asks;
    return rows;
}

}  // namespace

// Reads every column unless the row is a lines report with a layout code. Otherwise each name,
// numberField first and then each layout column, goes through Conn().column against the row's
// query; empty answers and repeats, compared without regard to case, are dropped. With layout
// codes GoodsName and billno, BillNo is added first, billno is dropped as a repeat, and the SQL
// reads BillNo and GoodsName, if column() returns those names.
SqlAround reportSql(const ReportRow& row, const QString& tableCode) {
    if (!row.layoutColumns || tableCode.isEmpty())
        return row.sql(row, {});
    try {
        QStringList columns;
        const auto add = [&](const QString& name) {
            const QString c = DMData().Conn().column(row.query, name);
            if (!c.isEmpty() && !columns.contains(c, Qt::CaseInsensitive))
                columns << c;
        };
        add(row.numberField);
        for (const LayoutColumn& c : Layouts().allColumns(tableCode))
            add(c.code);
        // One column means the layout added nothing beyond the number field, and that one is read
        // as no layout at all: every column.
        if (columns.size() > 1)
            return row.sql(row, columns);
    } catch (const db::DbError&) {
        // Every column, as without a layout.
    }
    return row.sql(row, {});
}

// Built on the first call only, as a function-local static, so every later call and every
// reference handed out share one list for the rest of the run.
const QList<ReportRow>& reportRows() {
    static const QList<ReportRow> rows = makeRows();
    return rows;
}

// A linear search, compared without regard to case. A module not in the table gets one shared
// default row: window None, no SQL, no figures and the 900 by 480 default size, so a caller must
// check it before calling its sql.
const ReportRow& reportRow(const QString& module) {
    for (const ReportRow& row : reportRows())
        if (row.module.compare(module, Qt::CaseInsensitive) == 0)
            return row;
    static const ReportRow none;
    return none;
}

// True only for modules found in the table, since every row in makeRows sets a window other than
// None and the default row keeps None.
bool isReport(const QString& module) {
    return reportRow(module).window != Window::None;
}

}  // namespace reports
