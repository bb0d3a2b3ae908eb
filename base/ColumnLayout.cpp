/*
 * Reads and writes the module registry and the TableStructure rows of the system database through
 * the connection each ColumnLayouts holds by reference. The four column lists share one select and
 * differ only in the filter and order appended to it. findColumn maps a grid's field names to
 * those rows before the save methods update them, each save inside one transaction.
 */
#include "base/ColumnLayout.h"

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace {
// Ends with the table filter so load can append a further "and" clause and then the order.
const QString kColumns = QStringLiteral(
    "select Id, ColumnsCode, ColumnsName, ColumnsLength, TableOrder, IsVisible, IsKey, isshow, "
    "ColumnsType from TableStructure where TableCode = ?");
}

ColumnLayouts::ColumnLayouts(const db::Connection& sys) : m_sys(sys) {}

ColumnLayouts Layouts() {
    return ColumnLayouts(DMSystem().SysConn());
}

// The login context's name is set even when the lookup is empty, so an unregistered module leaves
// an empty name there.
QString EnterModule(const QString& moduleCode) {
    const QString name = Layouts().moduleName(moduleCode);
    Login().CurrentModuleName = name;
    return name;
}

QString ColumnLayouts::moduleName(const QString& moduleCode) const {
    return m_sys
        .scalar(QStringLiteral("select ModuleName from SystemModule where ModuleCode = ?"),
                {moduleCode})
        .toString();
}

// Where several ModuleTable rows match, the order by rowid makes the earliest inserted row the
// answer.
QString ColumnLayouts::moduleTable(const QString& moduleCode) const {
    return m_sys
        .scalar(QStringLiteral("select TableCode from ModuleTable where ModuleCode = ? "
                               "order by rowid"),
                {moduleCode})
        .toString();
}

QString ColumnLayouts::masterTable(const QString& moduleCode) const {
    return m_sys
        .scalar(QStringLiteral("select TableCode from ModuleTable where ModuleCode = ? "
                               "and IsMaster = 1 order by rowid"),
                {moduleCode})
        .toString();
}

QString ColumnLayouts::detailTable(const QString& moduleCode) const {
    return m_sys
        .scalar(QStringLiteral("select TableCode from ModuleTable where ModuleCode = ? "
                               "and IsMaster <> 1 order by rowid"),
                {moduleCode})
        .toString();
}

// Several key rows give the one with the lowest Id.
QString ColumnLayouts::keyColumn(const QString& tableCode) const {
    return m_sys
        .scalar(QStringLiteral("select ColumnsCode from TableStructure where TableCode = ? "
                               "and IsKey = 1 order by Id"),
                {tableCode})
        .toString();
}

// The where text is appended verbatim after the table filter and must begin with " and "; values
// are read by position, matching the select list of kColumns.
QList<LayoutColumn> ColumnLayouts::load(const QString& where, const QString& tableCode,
                                        const QString& order) const {
    QSqlQuery q = m_sys.exec(kColumns + where + QStringLiteral(" order by ") + order, {tableCode});
    QList<LayoutColumn> rows;
    while (q.next()) {
        LayoutColumn c;
        c.id = q.value(0).toInt();
        c.code = q.value(1).toString();
        c.caption = q.value(2).toString();
        c.width = q.value(3).toInt();
        c.order = q.value(4).toInt();
        c.visible = q.value(5).toBool();
        c.key = q.value(6).toBool();
        c.show = q.value(7).toBool();
        c.type = q.value(8).toString();
        rows << c;
    }
    return rows;
}

QList<LayoutColumn> ColumnLayouts::visibleColumns(const QString& tableCode) const {
    return load(QStringLiteral(" and IsVisible = 1"), tableCode);
}

QList<LayoutColumn> ColumnLayouts::allColumns(const QString& tableCode) const {
    return load(QString(), tableCode);
}

QList<LayoutColumn> ColumnLayouts::dialogColumns(const QString& tableCode) const {
    return load(QStringLiteral(" and isshow = 1"), tableCode);
}

QList<LayoutColumn> ColumnLayouts::conditionColumns(const QString& tableCode) const {
    // Ordered by Id instead of TableOrder, so a grid's saved rearrangement never changes the
    // search dialog's order.
    return load(QStringLiteral(" and ColumnsType <> ''"), tableCode, QStringLiteral("Id"));
}

// Exact match over all rows first, prefix match only after: for field "Price" with rows "PriceX"
// then "Price", the second row is returned.
int ColumnLayouts::findColumn(const QList<LayoutColumn>& rows, const QString& field) {
    if (field.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].code.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].code.startsWith(field, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Positions come from the index in displayed, so a field with no row leaves a gap: if the second
// of three has none, the others get 1 and 3.
void ColumnLayouts::saveGrid(const QString& tableCode,
                             const QList<QPair<QString, int>>& displayed) const {
    const QList<LayoutColumn> rows = allColumns(tableCode);
    db::Transaction t(m_sys);
    for (int i = 0; i < displayed.size(); ++i) {
        const int r = findColumn(rows, displayed[i].first);
        if (r < 0)
            continue;
        m_sys.exec(QStringLiteral("update TableStructure set ColumnsLength = ?, TableOrder = ? "
                                  "where Id = ?"),
                   {displayed[i].second, i + 1, rows[r].id});
    }
    t.commit();
}

// Numbered as in saveGrid, with visibility written as 1 or 0.
void ColumnLayouts::saveGridState(const QString& tableCode,
                                  const QList<GridColumnState>& columns) const {
    const QList<LayoutColumn> rows = allColumns(tableCode);
    db::Transaction t(m_sys);
    for (int i = 0; i < columns.size(); ++i) {
        const int r = findColumn(rows, columns[i].code);
        if (r < 0)
            continue;
        m_sys.exec(QStringLiteral("update TableStructure set ColumnsLength = ?, TableOrder = ?, "
                                  "IsVisible = ? where Id = ?"),
                   {columns[i].width, i + 1, columns[i].visible ? 1 : 0, rows[r].id});
    }
    t.commit();
}

// Each row's own order is written as given, unlike the grid saves that renumber; rows are matched
// by Id alone.
void ColumnLayouts::saveDialogColumns(const QList<LayoutColumn>& rows) const {
    db::Transaction t(m_sys);
    for (const LayoutColumn& c : rows)
        m_sys.exec(QStringLiteral("update TableStructure set ColumnsName = ?, IsVisible = ?, "
                                  "ColumnsLength = ?, TableOrder = ? where Id = ?"),
                   {c.caption, c.visible ? 1 : 0, c.width, c.order, c.id});
    t.commit();
}
