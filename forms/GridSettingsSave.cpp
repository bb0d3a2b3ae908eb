/*
 * Writes a grid's column state (field name, stored width, visibility, in the grid's current column
 * order) as the layout of a table through Layouts().saveGridState. InstallGridSettingsSave
 * replaces the grids' global save-settings handler with one that looks up the nearest enclosing
 * TMDIBaseData window. It saves only when the grid is that window's DBGrid1, under the window's
 * TableCode.
 */
#include "forms/GridSettingsSave.h"

#include "base/ColumnLayout.h"
#include "base/Function.h"
#include "components/data/KZDBGrid.h"
#include "forms/MDIBaseData.h"
#include "platform/db/DbError.h"

bool SaveGridSettings(const TKZCustomDBGrid* grid, const QString& tableCode) {
    // Nothing is written for a null grid, an empty table code, or columns still in their default
    // state; each of these returns false.
    if (!grid || tableCode.isEmpty() || grid->columns()->isDefaultState())
        return false;
    QList<ColumnLayouts::GridColumnState> columns;
    const TKZDBGridColumns* cols = grid->columns();
    for (int i = 0; i < cols->count(); ++i) {
        const TKZColumn* c = cols->item(i);
        // List order is the grid's current column order, so a reordering is stored along with
        // widths and visibility.
        columns.append({c->fieldName(), c->storedWidth(), c->visible()});
    }
    try {
        Layouts().saveGridState(tableCode, columns);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

void InstallGridSettingsSave() {
    TKZCustomDBGrid::saveSettingsHandler() = [](TKZCustomDBGrid* grid) {
        // Walks up the parent chain to the first TMDIBaseData. A grid with no such ancestor saves
        // nothing.
        for (QWidget* w = grid ? grid->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* list = qobject_cast<TMDIBaseData*>(w)) {
                if (list->DBGrid1 == grid)
                    SaveGridSettings(grid, list->TableCode());
                // The search stops at the first list window even when the grid is not its DBGrid1,
                // so a second grid in that window saves nothing.
                return;
            }
    };
}
