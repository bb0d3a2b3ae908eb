/*
 * Builds the panels, tool bar and tool buttons of list and report windows and opens a button's
 * drop-down menu. Panels get a pale-blue background, the tool bar a tan one through its style
 * sheet.
 */
#include "forms/WindowBars.h"

#include "components/controls/KZStdCtrls.h"
#include "forms/FrmBaseD.h"

#include <QBoxLayout>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

QFrame* MakePanel(const QString& name, QWidget* parent) {
    auto* p = MakeNamed<QFrame>(parent, name);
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

QToolButton* MakeToolButton(QWidget* parent, const QString& name, const QString& text,
                            const QString& hint) {
    auto* b = MakeNamed<QToolButton>(parent, name);
    b->setText(text);
    b->setToolTip(hint);
    // With no focus of their own, a click on a tool button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void AddToolButtons(QBoxLayout* row, QWidget* parent, std::initializer_list<ToolButtonRow> rows) {
    for (const ToolButtonRow& r : rows) {
        *r.button = MakeToolButton(parent, QString::fromUtf8(r.name), QString::fromUtf8(r.text),
                                   QString::fromUtf8(r.hint));
        row->addWidget(*r.button);
    }
}

void PopupUnder(QMenu* menu, const QWidget* button) {
    // The position is the button's bottom-left corner mapped to the screen, never the mouse
    // position.
    menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}
