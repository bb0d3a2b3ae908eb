#pragma once

#include "forms/FrmBaseD.h"

#include <QString>

class QBoxLayout;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// A named panel of a list or report window, in pale blue.
QFrame* MakePanel(const QString& name, QWidget* parent);
// A list or report window's tool bar ("ToolBar1"): text-only buttons on tan.
QToolBar* MakeToolBar(QWidget* parent);
// A named tool button with its hint, on parent.
QToolButton* MakeToolButton(QWidget* parent, const QString& name, const QString& text,
                            const QString& hint);
// The buttons, added in their order at the end of a row of a panel (a tool bar takes them through
// AddToolButtons(QToolBar*, ...)).
void AddToolButtons(QBoxLayout* row, QWidget* parent, std::initializer_list<ToolButtonRow> rows);
// Opens a button's menu under the button: also when it was called by its key (Alt+I), wherever
// the mouse was left.
void PopupUnder(QMenu* menu, const QWidget* button);
