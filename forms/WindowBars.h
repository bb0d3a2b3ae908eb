#pragma once

#include <QString>

class QFrame;
class QToolBar;
class QWidget;

// A named panel of a list or report window, in pale blue.
QFrame* MakePanel(const QString& name, QWidget* parent);
// A list or report window's tool bar ("ToolBar1"): text-only buttons on tan.
QToolBar* MakeToolBar(QWidget* parent);
