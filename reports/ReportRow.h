#pragma once

#include "reports/TradeReports.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace reports {

// The decimals a figure is shown with: the set's quantity, price or amount decimals, or two (a
// rate). None: the field only gets a sum footer.
enum class Decimals { None, Quantity, Price, Sum, Two };

// A number column of a report: its display format and whether it gets a sum footer beyond the
// layout's footer rule (the field compared without regard to case; none when it is not shown).
struct Figure {
    QString field{};
    Decimals decimals = Decimals::None;
    bool footer = false;
};

// The condition dialog a report asks before it shows rows.
enum class Asks {
    Nothing,
    Sales,          // TFrmOutCondDlt
    Purchase,       // TFrmInCondDlt
    ClientBill,     // TFrmOutBillCondDlt: client, whole bill number, period
    SupplierBill,   // TFrmInBillCondDlt
    ClientMoney,    // TFrmGetCondDlt
    SupplierMoney,  // TFrmPayCondDlt
    Fare,           // TFrmFareCondDlt
    InCome,         // TFrmInComeCondDlt
    Bank,           // TFrmBankCond
    Stock,          // TFrmStockCond
    StockBill,      // TFrmStockCondDlt
    Transfer,       // TFrmMoveCondDlt
    StockAlert,     // TFrmStockAlertCond
};

// The side of the books a report is on (its partners, prefixes and condition dialog).
enum class Side { None, Sales, Purchase };

// The window class that shows a report: one that reads everything it does from its row, or a
// report's own. The report windows make it (reports::makeWindow).
enum class Window {
    None,
    QueryReport,
    SalesRanking,
    MonthTable,
    StockBillQuery,
    MoneyBillQuery,
    Stock,
    StockZong,
    StockCang,
    StockDlt,
    StockTotal,
    StockAlert,
    OpenBills,
    DebtSummary,
    Statement,
    BankDlt,
    OtherAccount,
    MonGainStat1,
    MonGainDlt,
    MonAcctStat1,
};

struct ReportRow;
// The SQL around a report's condition; columns: the only ones to read (empty: every column).
using RowSql = SqlAround (*)(const ReportRow& row, const QStringList& columns);

// One report as the menu, the drill-downs and its window see it. Most reports are rows of a
// window class that reads everything it does from its row; a report with behaviour of its own
// is its own window class and its row says how the menu opens it.
struct ReportRow {
    QString module{};       // ModuleCode: rights, caption, layout, log; the window's object name
    QString windowClass{};  // the window's name (TFrmOutClientDlt)
    Window window = Window::None;
    Side side = Side::None;
    // Opening: the condition asked by the menu and by 查询 (when it differs), and whether the
    // window is modal for one use or an MDI child opened once.
    Asks asks = Asks::Nothing;
    Asks findAsks = Asks::Nothing;
    bool modal = false;
    // The rows: the saved query, view or table, the SQL around the condition and 查询's SQL
    // when it differs; lines reports read only the layout's columns and BillNo.
    QString query{};
    RowSql sql = nullptr;
    RowSql findSql = nullptr;
    bool layoutColumns = false;
    // A total report's key and name columns; a ranking's key.
    QString key{};
    QString name{};
    QList<Figure> figures{};
    // Every column of the layout gets a sum footer but these (empty: the footer rule only).
    QStringList noSum{};
    // What a row opens: the look button's text and the grid's hint; the report of this module
    // narrowed to the row's key, or else the bill numbered in numberField when its prefix is
    // one of billPrefixes (none listed: every bill).
    QString look{};
    QString hint{};
    QString opensReport{};
    QString numberField = QStringLiteral("BillNo");
    QStringList billPrefixes{};
    // GainRate worked out on the rows (GainSum on CostSum); after 打印报表 the rows in this
    // column's order; 查询 prints the period; the window's size.
    bool gainRate = false;
    QString sortAfterPrint{};
    bool periodOnFind = true;
    QSize size{900, 480};
};

}  // namespace reports
