#pragma once

#include "platform/db/Condition.h"
#include "reports/ReportCondition.h"

#include <QList>
#include <QString>

namespace reports {

// The condition dialog a bill kind asks with.
enum class BillCondKind { Out, In, Move, Stock, Get, Pay, Fare, Income };

// A kind of bill of the bill queries: its item, caption, the layouts of its two grids (the
// table names), its condition dialog, the bills statement around the condition and the lines
// statement (one value bound: the bill number).
struct BillQueryKind {
    QString item;
    QString caption;
    QString masterTable;
    QString detailTable;
    BillCondKind dialog;
    QString masterSql;  // + condition
    QString groupBy;    // after the condition
    QString linesSql;
};

// 销售出仓单 ... 盘点单; a bill without lines is not listed.
const QList<BillQueryKind>& StockBillKinds();
// 销售收款单 ... 其他支出; a receipt or payment without settlement lines is not listed.
const QList<BillQueryKind>& MoneyBillKinds();

// What a bill-query condition dialog holds.
struct BillQueryInput {
    QDate from, to;
    QString billNo;
    PickedValue partner;
    PickedValue employee;
};
// The condition of a dialog kind, every value bound: the period, then the bill number (a
// fragment of a stock bill's number, a whole money-bill number), the partner and the employee
// (each by the picked code or the typed code).
db::Condition BillQueryCondition(BillCondKind kind, const BillQueryInput& in);

}  // namespace reports
