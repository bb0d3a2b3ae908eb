#pragma once

#include "components/data/KZDBGrid.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

// Chooses an item of a data grid's title menu as the user does after a right click on a title.
inline bool ChooseTitleMenuItem(TKZCustomDBGrid* grid, const QString& caption) {
    grid->showTitleMenu(grid->mapToGlobal(QPoint(4, 4)));
    QMenu* menu = grid->titleMenu();
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            menu->hide();
            a->trigger();
            return true;
        }
    menu->hide();
    return false;
}
