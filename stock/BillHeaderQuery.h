#pragma once

#include "base/ReportPrint.h"

#include <QHash>
#include <QList>
#include <QString>

namespace stock {

// One column of a bill's header with totals: its expression over the master a, the lines b and
// the looked-up names, the name a print template reads it by (empty: not printed) and the name
// the bill queries list it under (empty: not listed).
struct HeaderColumn {
    QString expression;
    QString printName;
    QString listName;
};

// A column of the master listed under its own name.
HeaderColumn masterColumn(const char* name, const QString& printName);

// The header of one bill kind with its totals: the one statement behind the printed slip and
// the bill queries' rows.
struct BillHeaderQuery {
    QString master;   // the master table, as a
    QString key;      // its key column
    QString lines;    // the join of the lines as b, for the totals; empty: none
    QString lookUps;  // the left joins of the names shown
    // Printing joins the lines only when the slip prints their totals.
    bool printsTotals = true;
    QList<HeaderColumn> columns;

    // The printed header of one bill (one value bound: its number); none for a kind without one.
    // Without seesCosts a total at cost is selected empty and withheld.
    PrintQuery print(const QString& billNo, bool seesCosts) const;
    // The same for the user logged in.
    PrintQuery print(const QString& billNo) const;
    // The listed bills up to the condition: the caller appends its condition and then
    // listTail().
    QString listHead() const;
    QString listTail() const;
};

// The header query of a stock bill kind by its master table; an empty one for another table.
const BillHeaderQuery& billHeaderQuery(const QString& masterTable);

// Header queries by master table, and the one of a table (an empty one when it has none).
using HeaderQueries = QHash<QString, BillHeaderQuery>;
const BillHeaderQuery& headerQueryOf(const HeaderQueries& queries, const QString& masterTable);

}  // namespace stock
