#pragma once

#include "forms/FrmBaseD.h"

#include <QHash>

class QStackedWidget;
class TFrmMain;
class tKZGifButton;

// The navigation picture "导航图": five work areas, each a flow picture whose picture buttons
// open the bills, a row of report buttons, and a fixed row for the master-data lists. Every
// button clicks one menu item of the main window, so rights, month checks and window handling
// are the menu's; a button whose menu item is disabled (its window is not built) is disabled.
class TFrmMainIDE1 : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmMainIDE1(TFrmMain* main, QWidget* parent = nullptr);

    QStackedWidget* Notebook1;
    QStackedWidget* NoteBook2;
    // Page names in notebook order.
    static const QStringList& PageNames();
    QString ActivePage() const;
    void SetPage(const QString& name);
    tKZGifButton* Button(const QString& name) const;
    // The main-window menu item a button clicks; empty for the tab and help buttons.
    QString MenuItemOf(const QString& button) const { return m_menuOf.value(button); }

protected:
    void InitForm() override;

private:
    tKZGifButton* addMenuButton(QWidget* parent, const QString& name, const QString& menuItem,
                                const QImage& up, const QImage& active, const QImage& down);
    void followMenu(tKZGifButton* button, const QString& menuItem);

    TFrmMain* m_main;
    QHash<QString, QString> m_menuOf;
};
