#pragma once

#include "platform/db/Condition.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}
namespace data {
class DataSet;
}

// What a master-data list does besides showing its grid: the print query, the delete of the
// current row, the search filter and the sort marks of column titles.
namespace MasterList {

// A visible column of the list's layout: data column and caption, in print order.
using Column = QPair<QString, QString>;

// "select <code> as "<caption>", ... from <table> <filter> order by Id". Codes are checked
// against the table; captions are quoted, so a caption with a blank prints. With firstThousand
// only the first 1000 rows are printed (the goods list before any search). Empty when no column
// is visible.
QString printQuery(const db::Connection& conn, const QString& table, const QList<Column>& columns,
                   const db::Condition& filter, bool firstThousand);

// "select * from <table> <filter> order by Id".
QString listQuery(const db::Connection& conn, const QString& table, const db::Condition& filter);

// The names of a master table in Id order (the choices of a search item on a name).
QStringList names(const db::Connection& conn, const QString& table);

// Deletes the current row of the list (by its key column) in one transaction, reloads the list
// with its query and moves to the row that followed the deleted one (the new last row when the
// last was deleted). Returns false and changes nothing when the delete fails.
bool deleteCurrent(const db::Connection& conn, data::DataSet& list, const QString& table,
                   const QString& keyColumn, const QString& sql, const QVariantList& values);

// Title marks of the sort by a click: the caption with its trailing ▲/▼ removed, and the next
// order for a click on a caption (ascending unless it already shows ▲).
QString plainCaption(const QString& caption);
bool nextSortAscending(const QString& caption);
QString markedCaption(const QString& caption, bool ascending);

}  // namespace MasterList
