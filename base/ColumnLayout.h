#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QPair>
#include <QString>

// One row of a column layout (TableStructure).
struct LayoutColumn {
    int id = 0;
    QString code;     // ColumnsCode: the field the grid column shows
    QString caption;  // ColumnsName
    int width = 0;    // ColumnsLength, pixels
    int order = 0;    // TableOrder
    bool visible = true;
    bool key = false;
    bool show = true;  // isshow: offered in the layout dialog
    QString type;      // ColumnsType: input kind of the condition builder
};

// The module registry and column layouts of the account set's system database: how every
// window finds its caption, its tables, its key column and its grid columns, and how a window
// or the layout dialog stores a changed layout.
class ColumnLayouts {
public:
    explicit ColumnLayouts(const db::Connection& sys);

    // The window's display name (caption and log name); empty when the module is not registered.
    QString moduleName(const QString& moduleCode) const;
    // The window's table: TableCode of its first ModuleTable row; empty when it has none.
    QString moduleTable(const QString& moduleCode) const;
    // A bill window's master table (IsMaster) and its other table.
    QString masterTable(const QString& moduleCode) const;
    QString detailTable(const QString& moduleCode) const;
    // The key column of a layout (first row with IsKey); empty when none.
    QString keyColumn(const QString& tableCode) const;
    // The visible rows in display order.
    QList<LayoutColumn> visibleColumns(const QString& tableCode) const;
    // Every row in display order.
    QList<LayoutColumn> allColumns(const QString& tableCode) const;
    // The rows the layout dialog offers (isshow) in display order.
    QList<LayoutColumn> dialogColumns(const QString& tableCode) const;
    // The rows the search dialog offers (those with an input kind), in Id order.
    QList<LayoutColumn> conditionColumns(const QString& tableCode) const;

    // Saves the grid as it is on screen: for each column in display order (field, width) the
    // row of that field gets the width and the position 1, 2, ...; other rows keep their order.
    // One transaction.
    void saveGrid(const QString& tableCode, const QList<QPair<QString, int>>& displayed) const;
    // Saves a grid's columns in their order, shown and hidden ones: each column's row gets its
    // position 1, 2, ..., its width and its visibility; rows of no grid column keep theirs.
    // One transaction.
    struct GridColumnState {
        QString code;
        int width = 0;
        bool visible = true;
    };
    void saveGridState(const QString& tableCode, const QList<GridColumnState>& columns) const;
    // Writes caption, visibility, width and order of the dialog's rows (by Id) in one
    // transaction.
    void saveDialogColumns(const QList<LayoutColumn>& rows) const;

    // The row a grid column of this field takes its caption and width from: the row of exactly
    // that code, else the first row (in order) whose code begins with it; -1 when none.
    static int findColumn(const QList<LayoutColumn>& rows, const QString& field);

private:
    QList<LayoutColumn> load(const QString& where, const QString& tableCode,
                             const QString& order = QStringLiteral("TableOrder, Id")) const;
    const db::Connection& m_sys;
};

// Layouts of the running program's system database.
ColumnLayouts Layouts();
// Sets the login context's current module name from the registry (empty when not registered)
// and returns it: what a window shows as caption and writes into the system log.
QString EnterModule(const QString& moduleCode);
