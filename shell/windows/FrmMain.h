#pragma once

#include "base/BillViewers.h"

#include <QDate>
#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <functional>

class IAccountSetChooser;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class TFrmMainIDE1;

// A menu item: what it checks before it opens, and what it opens. An item without an action is
// shown disabled (its window is not part of the program yet).
struct MenuItem {
    QString caption;
    QString handler;          // the item's name
    QString module;           // what it opens, and whose right is checked
    QString right;            // empty: no check
    bool monthGuard = false;  // refused while the business date's month is closed
    std::function<void()> action;
    bool visible = true;
    QKeySequence shortcut;
};

// The main window: MDI frame, login sequence on first showing, the menus, the exit sequence.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(IAccountSetChooser* chooser, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QMdiArea* MdiArea;
    QLabel* StatusPanel[3];
    QMenu* NSelectIme;
    int NavState = 0;
    // The calendar day (tests give their own): a re-login on another day than the business
    // date was confirmed asks for the date again.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The login sequence; false when nobody logged in (the program then ends).
    bool InitForm();
    // Runs a menu item: right check, month guard, then its action. False when refused.
    bool RunItem(const MenuItem& item);
    // Triggers the menu item of that name as a click would; false when it is missing or disabled.
    bool Click(const QString& handler);
    QAction* Action(const QString& handler) const;
    const QList<MenuItem>& Items() const { return m_items; }

    // True when bills may be entered; otherwise shows why.
    bool CheckMonthOpen();
    // Every window but the navigation picture closes (a bill being entered asks before it
    // goes); false when one was kept open.
    bool CloseChildWindows();
    // Opens the MDI child of the class or brings the open one to the front.
    QWidget* ShowChildForm(const QMetaObject& cls, const std::function<QWidget*()>& make);
    // The same for the child that isIt tells (a report by its module code).
    QWidget* ShowChildForm(const std::function<bool(QWidget*)>& isIt,
                           const std::function<QWidget*()>& make);
    template <class T>
    T* ShowChildForm() {
        return static_cast<T*>(ShowChildForm(T::staticMetaObject, [] { return new T; }));
    }

    void NChangeAccountClick();
    // The navigation picture: opened at login at the top-left corner; 快捷导航 toggles it.
    void ShowNavigation();
    void N24Click();
    TFrmMainIDE1* Navigation() const;
    // One radio item per input method under 打开输入法.
    void SetInputMethods(const QStringList& names);
    void ImeMenuClick(QAction* item);
    // Replaces how the program ends (tests).
    void SetProgramEnd(std::function<void()> end) { m_end = std::move(end); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildMenus();
    void registerMoneyViewers();
    // The viewer of one bill window class: the window comes up with the bill; one opened only
    // for it closes again when the bill could not be shown (no right, no such bill).
    template <class T>
    bill::Viewer viewerOf();
    void enableStockBillItems();
    void registerStockBillViewers();
    QMenu* addMenu(QMenu* parent, const QString& title, const QList<MenuItem>& items);
    void showStatus(bool relogin);
    void endProgram();

    IAccountSetChooser* m_chooser;
    QList<MenuItem> m_items;
    bool m_started = false;
    bool m_ending = false;
    QDate m_dateAskedOn;  // the day the business date was confirmed
    QList<QStringList> m_userModules;
    std::function<void()> m_end;
};

// The about box.
class Taboutform : public QDialog {
    Q_OBJECT
public:
    explicit Taboutform(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The program's own icon, on the main window, its MDI children and its dialogs.
QIcon ProgramIcon();
// How many pixels a window is short of showing every column of its grids (0 when none).
int ColumnsWidthShort(QWidget* window);

// Input methods the desktop names in its settings (stand-in for the installed list).
QStringList InstalledInputMethods();
