#pragma once

#include <QString>

class TKZCustomDBGrid;

// Stores a grid's columns as the layout of a table: order, widths and which are hidden.
// Failures show their message; returns whether the layout was written.
bool SaveGridSettings(const TKZCustomDBGrid* grid, const QString& tableCode);
// Lets the grids' "保存设置" store the layout of the list window that shows them.
void InstallGridSettingsSave();
