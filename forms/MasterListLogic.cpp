/*
 * Builds the SQL a master-data list prints and opens, reads a table's names, and deletes the
 * list's current row; the three caption helpers pass straight through to TitleSort. Every table
 * and column name goes through the connection's checkedTable or checkedColumn before it enters the
 * SQL text, while row values travel as bound parameters. deleteCurrent takes the list's own SQL
 * and values, since it reloads the list with them after the commit.
 */
#include "forms/MasterListLogic.h"

#include "components/data/TitleSort.h"

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace MasterList {

namespace {

// Doubles each inner quote and wraps the whole in double quotes, so Ab"c becomes "Ab""c" and can
// serve as a column alias even with blanks or quotes in it.
QString quoted(QString caption) {
    return u'"' + caption.replace(u'"', QStringLiteral("\"\"")) + u'"';
}
}  // namespace

QString printQuery(const db::Connection& conn, const QString& table, const QList<Column>& columns,
                   const db::Condition& filter, bool firstThousand) {
    // With no visible column the result is an empty string, which callers take as nothing to
    // print.
    if (columns.isEmpty())
        return {};
    const QString t = conn.checkedTable(table);
    QStringList items;
    for (const Column& c : columns)
        items << conn.checkedColumn(t, c.first) + QStringLiteral(" as ") + quoted(c.second);
    // The filter's where clause comes between table and ordering, and rows follow Id like
    // listQuery.
    QString sql = QStringLiteral("select ") + items.join(u',') + QStringLiteral(" from ") + t +
                  filter.whereClause() + QStringLiteral(" order by Id");
    if (firstThousand)
        sql += QStringLiteral(" limit 1000");
    return sql;
}

QString listQuery(const db::Connection& conn, const QString& table, const db::Condition& filter) {
    return QStringLiteral("select * from ") + conn.checkedTable(table) + filter.whereClause() +
           QStringLiteral(" order by Id");
}

QStringList names(const db::Connection& conn, const QString& table) {
    const QString t = conn.checkedTable(table);
    QSqlQuery q =
        conn.exec(QStringLiteral("select ") + conn.checkedColumn(t, QStringLiteral("Name")) +
                  QStringLiteral(" from ") + t + QStringLiteral(" order by Id"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool deleteCurrent(const db::Connection& conn, data::DataSet& list, const QString& table,
                   const QString& keyColumn, const QString& sql, const QVariantList& values) {
    // An empty list has nothing to delete and counts as success.
    if (list.isEmpty())
        return true;
    const int row = list.currentRow();
    const QVariant key = list.value(keyColumn);
    // The row to land on is chosen before the delete: the next row if any, else the previous one,
    // else none. Deleting row 1 of 3 remembers row 2's key; deleting row 2 of 2 remembers row 1's;
    // a single row leaves the choice to the reload.
    const QVariant neighbour = row + 1 < list.recordCount() ? list.valueAt(row + 1, keyColumn)
                               : row > 0                    ? list.valueAt(row - 1, keyColumn)
                                                            : QVariant();
    try {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("delete from ") + conn.checkedTable(table) +
                      QStringLiteral(" where ") + conn.checkedColumn(table, keyColumn) +
                      QStringLiteral(" = ?"),
                  {key});
        t.commit();
    } catch (const db::DbError&) {
        return false;
    }
    // The reload uses the list's own SQL and values, so its filter still holds.
    list.load(conn, sql, values);
    if (neighbour.isValid())
        list.locate(keyColumn, {neighbour});
    return true;
}

QString plainCaption(const QString& caption) {
    return TitleSort::plainCaption(caption);
}

bool nextSortAscending(const QString& caption) {
    return TitleSort::nextSortAscending(caption);
}

QString markedCaption(const QString& caption, bool ascending) {
    return TitleSort::markedCaption(caption, ascending);
}

}  // namespace MasterList
