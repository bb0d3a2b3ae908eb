#include "forms/WindowBars.h"

#include "forms/FrmBaseD.h"

#include <QFrame>
#include <QToolBar>

QFrame* MakePanel(const QString& name, QWidget* parent) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    SetBackground(p, colors::paleBlue());
    return p;
}

QToolBar* MakeToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tool bar's style paints over its palette; the sheet gives it the colour.
    bar->setStyleSheet(
        QStringLiteral("QToolBar { background: %1; border: none; }").arg(colors::tan().name()));
    return bar;
}
