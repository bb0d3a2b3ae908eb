#pragma once

#include "base/BillContract.h"
#include "base/BillViewers.h"
#include "base/ModuleLog.h"
#include "base/ReportPrint.h"
#include "forms/BillBinder.h"
#include "forms/FrmBaseD.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLineEdit;
class TFrmFindCode;
class TMyEdit;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TKZDBSumList;
class TKZFooterGrid;

// Base of every bill window, a thin binder of one bill::BillLogic (TBillBinder): header, lines and
// footer panels, the toolbar whose commands call the logic and show its Outcome, one table of
// enabled buttons per bill::State, the unsaved-data question on closing and the entry and exit rows
// of the system log. Rights and the closed month are the logic's; the window checks only printing
// and opening the finder, which have no logic command. Used as an MDI child; it also works as a
// stand-alone window.
class TMDIBase : public TFrmBaseD, public TBillBinder {
    Q_OBJECT
public:
    // The window drives logic, which outlives it (derived bases own it); the logic's module is
    // the window's name.
    explicit TMDIBase(bill::BillLogic& logic, QWidget* parent = nullptr);

    // The state shown.
    bill::State BillState() const { return m_state; }
    const QString& ModuleCode() const { return m_moduleCode; }
    // The name written into the system log (the registered module name, empty when none).
    const QString& ModuleName() const { return m_log.Name(); }
    const QString& EntryTime() const { return m_entryTime; }
    // Closes the window, or the MDI sub-window holding it; the closing rules apply.
    bool CloseWindow();

    // Shows a saved bill by its number for viewing (reports, money bills): no new bill is
    // started over it and it is neither edited, deleted nor cancelled here until another is
    // found or paged to; from a statement it is neither printed nor paged either. Needs the
    // module's browse right; a bill being entered is abandoned only when the user agrees. False
    // when nothing was shown.
    bool ViewBill(const QString& billNo, bill::ViewMode mode = bill::ViewMode::Report);

    // The print templates' class and the print queries of the saved bill on screen.
    QString ReportClass;
    PrintQuery MasterPrint;
    PrintQuery DetailPrint;

    // The master and line tables and the master's key column.
    QString MasterTable;
    QString DetailTable;
    QString KeyColumn;

    QLineEdit* EditNo;        // 单据编号, "新单" while a new bill is entered
    QGridLayout* HeaderGrid;  // the header fields, after the number
    QMenu* LineMenu;          // the lines grid's menu, which adds and deletes no line by itself
    QAction* NDeleteLine;     // 删除明细(F3)

    QFrame* Panel5;  // navigation
    QFrame* Panel1;  // header
    QLabel* LbCaption;
    QFrame* Panel3;  // lines
    TKZFooterGrid* DBGrid1;
    TKZDBSumList* DBSumList1;
    QFrame* Panel4;  // footer
    QFrame* PanelBt;
    QToolBar* ToolBar1;
    QToolBar* ToolBar2;
    QLabel* LbState;
    QLabel* LbSaved;  // "单据 <number> 已存盘" after a save, by 保存 or by 新增

    QToolButton* BtAdd;
    QToolButton* BtEdit;
    QToolButton* BtSave;
    QToolButton* BtClose;
    QToolButton* BtDelete;
    QToolButton* BtPrint;
    QToolButton* BtExit;
    QToolButton* BtHelp;
    QToolButton* BtInterface;
    QToolButton* BtFirst;
    QToolButton* BtPrior;
    QToolButton* BtNext;
    QToolButton* BtLast;
    QToolButton* BtFind;

protected:
    void InitForm() override;

    // The commands. Those a right or the logic refused return false; derived bases call them
    // and then do their own part.
    virtual bool BtAddClick();
    virtual bool BtEditClick();
    virtual void BtSaveClick();
    virtual void BtCloseClick();
    virtual bool BtDeleteClick();
    virtual bool BtPrintClick();
    virtual bool BtFindClick();
    virtual bool BtFirstClick();
    virtual bool BtPriorClick();
    virtual bool BtNextClick();
    virtual bool BtLastClick();
    // Derived bases attach the layout dialog here.
    virtual void BtInterfaceClick() {}

    // After every command: the number, header and totals from the logic's bill, and the print
    // queries of a saved bill.
    virtual void ShowLogicBill();
    // The bound header fields by default.
    virtual void ShowHeader() { Fields.Show(); }
    virtual void RefreshTotals() {}
    virtual void BuildPrintSql() {}
    // After the buttons and panels follow a state: what the window enables beyond them.
    virtual void StateShown(bill::State state) { Q_UNUSED(state); }
    // The bill the finder chose; empty when none.
    virtual QString FindBillNo() { return {}; }
    // What the window says after a save ("单据 <number> 已存盘").
    virtual QString SavedText() const;
    void BillSaved() override;
    void BillReread() override;
    // Whether the bill on screen has lines entered (取消 asks before it drops them).
    virtual bool HasLines() const;

    // Header, footer and lines are editable in the add and edit states only.
    void SetEditable(bool on);

    // The first header field, focused on new and edit.
    virtual QWidget* FirstHeaderField() const { return nullptr; }
    bool HeaderEntering() const override { return m_state != bill::State::Browse; }
    bool eventFilter(QObject* o, QEvent* e) override;
    // Removes the current line of the lines grid; with ask, after the question.
    void DeleteLine(bool ask);
    // The lines grid's column of this field, focused (the grid alone where it shows none).
    void FocusColumn(const QString& field);
    // The next visible column of the lines grid after the current one; -1 when none.
    int NextVisibleColumn() const;
    // Takes the tables and key column the window's layout names (kept where it names none).
    void ReadLayoutTables();
    // The keys of a lines grid that takes entries, shared by the bill windows: Enter (not with
    // Alt or Ctrl) goes to enter; Down is kept on a line not filled in and on the last line of a
    // bill at its length (0: no limit), and on the last line of a shorter bill appends a line;
    // F3 deletes the line after asking. False for any other key, left to the window.
    struct LineKeys {
        int billLength = 0;
        std::function<bool()> filled;
        std::function<void()> append;
        std::function<void()> enter;
    };
    bool LinesEntryKey(int& key, Qt::KeyboardModifiers mods, const LineKeys& keys);
    // 打印 of a saved bill: its templates with the two print queries, through the template
    // window. Refused with "请首先选择单据!" unless a saved bill is shown in browse state.
    bool PrintBill(const QString& reportClass, const PrintQuery& master, const PrintQuery& detail);

    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Tab and Shift+Tab go through the bill as Enter does.
    void orderTabs();
    void refreshButtons();
    // The buttons and panels of state s.
    void showState(bill::State s);
    bool navigate(std::optional<bill::Nav> nav);
    // Another bill than the one last saved is shown: what the save said goes.
    void dropSavedWordOfAnother();
    void syncFromLogic();
    bool hasUnsavedWork() const { return m_state != bill::State::Browse && Logic().unsaved(); }
    // A bill changed on screen is given up only when the user says so; false when kept.
    bool dropUnsavedWork();

    QString m_moduleCode;
    bill::State m_state = bill::State::Browse;
    bool m_viewOnly = false;       // shown through the viewing entry
    bool m_statementView = false;  // ... from a statement: no navigation, no printing
    ModuleLog m_log;
    QString m_entryTime;
};
