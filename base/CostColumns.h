#pragma once

#include "base/ColumnLayout.h"

#include <QList>
#include <QString>

// Whether the user logged in holds the 查看成本价 right; the login sets it.
bool UserSeesCosts();
void SetUserSeesCosts(bool sees);
// A report column that shows a cost, or a figure made from one (gross profit, profit, stock
// valued at cost).
bool ShowsCost(const QString& tableCode, const LayoutColumn& column);
// The columns a report shows to the user logged in: without the 查看成本价 right, none that
// shows a cost, whatever the layout says; its print and export read the grid, so they leave them
// out too.
QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns);
