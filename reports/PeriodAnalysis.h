#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace reports {

// The statement of a monthly statistics window over one of the closing's tables: every closed
// month, or those of the year and month typed (either may be empty). Monstat and MonSale list by
// year and month; MonSale adds the gross-margin rate GainRate (GainSum / CostSum in percent, two
// decimals, empty when the cost is 0).
struct MonthTableQuery {
    QString sql;
    QVariantList values;
};
MonthTableQuery MonthTableSql(const QString& table, const QString& year, const QString& month);
// A year or month field's text is acceptable: empty or all digits, a month not above 12.
bool MonthFieldValid(const QString& text, bool isMonth);

// One line of the period business analysis: its name (leading blanks as shown) and amount.
struct AnalysisLine {
    QString name;
    double sum = 0;
};
// The fifteen lines of income, expense and profit over the days from..to, read from the stock
// ledger and the money journal.
QList<AnalysisLine> BusinessLines(const db::Connection& conn, const QDate& from, const QDate& to);

// Whether a line's amount is at cost or made from one: the goods moved at cost (other goods in
// and out, re-pricing, stock-take, transfers), the cost of sales and the totals over them.
bool LineHoldsCost(const QString& lineName);
// The lines a user without the 查看成本价 right sees: the sales and the money journal's lines,
// none that holds a cost.
QList<AnalysisLine> BusinessLinesWithoutCost(QList<AnalysisLine> lines);

// What a line of the analysis lists when drilled into: the statement, or nothing for a line
// that sums others (then refusal holds "请先选择明细类!") or, for a user who may not see costs,
// a line that holds one (the cost right's refusal).
struct DetailQuery {
    QString sql;
    QVariantList values;
    QString refusal;
};
DetailQuery BusinessDetail(const QString& lineName, const QDate& from, const QDate& to,
                           bool seesCosts = true);

// One line of the period assets and liabilities: the value at the start and at the end of the
// period (both empty on a blank line).
struct PositionLine {
    QString name;
    QVariant start;
    QVariant end;
};
// Stock at cost, cash and bank (in total and per account), receivables and payables at the
// start and end of the days from..to. withBlanks adds the blank lines 查询 shows.
QList<PositionLine> PositionLines(const db::Connection& conn, const QDate& from, const QDate& to,
                                  bool withBlanks);
// The lines without the stock at cost, for a user without the 查看成本价 right.
QList<PositionLine> PositionLinesWithoutCost(QList<PositionLine> lines);

}  // namespace reports
