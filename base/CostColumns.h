#pragma once

#include "base/ColumnLayout.h"

#include <QList>
#include <QString>

// Whether the user logged in holds the 查看成本价 right; the login sets it. It is decided here,
// in the running program, for its own user: the shared layouts are never written for it.
bool UserSeesCosts();
void SetUserSeesCosts(bool sees);
// False, saying why when show is set, when the user logged in may not see costs.
bool CheckCostRight(bool show);

// A column that shows a cost, or a figure made from one (gross profit, profit, stock valued at
// cost, the lines of the stock bills without a partner, which move goods at cost). Decided by
// the layout and the field alone: a caption is the users' to rename, so it decides nothing.
bool ShowsCost(const QString& tableCode, const QString& columnCode);
// A cost column the user logged in may not see.
bool WithheldFromUser(const QString& tableCode, const QString& columnCode);
// The columns a grid shows to a user: without the 查看成本价 right none that shows a cost,
// whatever the layout says; print and every export read the grid, so they leave them out too.
// Also the rows of a layout he may change.
QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns,
                                         bool seesCosts);
// The same for the user logged in.
QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns);
