#pragma once

#include "base/BillViewers.h"
#include "forms/BillStateModel.h"
#include "forms/FrmBaseD.h"

#include <functional>

struct PrintQuery;
class QAction;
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
namespace bill {
class BillLogic;
struct Outcome;
}  // namespace bill

// Base of every bill window: header, lines and footer panels, the toolbar and navigation buttons
// bound to the browse/add/edit states of BillStateModel, the right checked by each command, the
// unsaved-data question on closing and the entry and exit rows of the system log. It saves,
// numbers, posts and deletes nothing itself: derived bases override the hooks. Used as an MDI
// child; it also works as a stand-alone window.
class TMDIBase : public TFrmBaseD {
    Q_OBJECT
public:
    // moduleCode is the window's name, the module of every right check.
    explicit TMDIBase(const QString& moduleCode, QWidget* parent = nullptr);

    int BillState() const { return m_model.state(); }
    const QString& ModuleCode() const { return m_model.moduleCode(); }
    // The name written into the system log (the registered module name, empty when none).
    const QString& ModuleName() const { return m_moduleName; }
    const QString& EntryTime() const { return m_entryTime; }
    void SetState(int s);
    // Closes the window, or the MDI sub-window holding it; the closing rules apply.
    bool CloseWindow();

    // The bill logic the commands drive. With one attached, new, edit, save, cancel, delete and
    // the navigation run the logic's commands, which check the rights and the closed month; the
    // window shows what each returns and follows the logic's state.
    void SetLogic(bill::BillLogic* logic);
    bill::BillLogic* Logic() const { return m_logic; }
    // Shows a refusal or failure through the message service; true when the command was done.
    static bool ShowOutcome(const bill::Outcome& outcome);
    // With a logic: shows a saved bill by its number for viewing (reports, money bills): it is
    // neither edited, deleted nor cancelled here until a new bill is started or another found;
    // from a statement it is neither printed nor paged either. Needs the module's browse right;
    // a bill being entered is abandoned only when the user agrees. False when nothing was shown.
    bool ViewBill(const QString& billNo, bill::ViewMode mode = bill::ViewMode::Report);

    // The master and line tables and the master's key column.
    QString MasterTable;
    QString DetailTable;
    QString KeyColumn;

    // Made by BuildBillParts.
    QLineEdit* EditNo = nullptr;        // 单据编号, "新单" while a new bill is entered
    QGridLayout* HeaderGrid = nullptr;  // the header fields
    QMenu* LineMenu = nullptr;          // the lines grid's menu
    QAction* NDeleteLine = nullptr;     // 删除明细(F3)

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
    // Drop-down of 打印; derived bases that print their own way detach it from the button.
    QMenu* PopupMenu2;
    QAction* NPreview;  // 报表预览
    QAction* NDesign;   // 报表修改

protected:
    void InitForm() override;
    // The hooks, in their order. The base versions go through the one state table.
    virtual void SetBrowseButtons();
    // False refuses the edit silently.
    virtual bool BeforeEdit() { return true; }
    virtual void SaveBill() {}
    virtual void CancelEdit();
    virtual void UnpostMaster() {}
    // Runs BeforeEdit first; false when it refused.
    virtual bool SetEditButtons();
    virtual void SetAddButtons();

    // The commands. Those with a right return false when it was refused; derived bases call
    // them first and then do their own part.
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
    virtual void PreviewClick() {}
    virtual void DesignClick() {}

    // With a logic: fills the header, lines and totals from the logic's bill (after every
    // command).
    virtual void ShowLogicBill() {}
    // With a logic: the bill the finder chose; empty when none.
    virtual QString FindBillNo() { return {}; }

    BillStateModel& Model() { return m_model; }

    // With a logic: header, footer and lines are editable in the add and edit states only
    // (the button hooks call this).
    void SetEditable(bool on);
    // Removes the current line of the lines grid; with ask, after the question.
    void DeleteLine(bool ask);
    // The lines grid's column of this field, focused (the grid alone where it shows none).
    void FocusColumn(const QString& field);
    // The next visible column of the lines grid after the current one; -1 when none.
    int NextVisibleColumn() const;
    // What a bill window over a logic starts with: the number at the head of the header grid,
    // the lines menu (删除明细(F3)) on the grid, which adds and deletes no line by itself, and
    // 打印 as a plain button (a bill prints through the template window).
    void BuildBillParts();
    // Takes the tables and key column the window's layout names (kept where it names none).
    void ReadLayoutTables();
    // Down in the lines grid: kept on a line not filled in and on the last line of a bill at its
    // length (0: no limit); on the last line of a shorter bill it appends a line.
    void LinesDownKey(int& key, int billLength, const std::function<bool()>& filled,
                      const std::function<void()>& append);
    // A header field's picker, from the field's text (an empty look-up field: its last code).
    // The choice's code goes into the field and is looked up; false when none was chosen.
    bool RunFieldPicker(TFrmFindCode& picker, QLineEdit* field);
    // Enter, Down or Up in the header field at position at of order: the focus goes to the next
    // field (Up: the previous one), past disabled ones where skipDisabled; past the last field
    // leave runs.
    static void MoveInHeader(const QList<QWidget*>& order, int at, bool up, bool skipDisabled,
                             const std::function<void()>& leave);
    // Enter on a look-up field holding typed text: the row it names, else the field's picker
    // (pick). False when neither gave a row.
    static bool LookUpOrPick(TMyEdit* field, const std::function<bool()>& pick);
    // 打印 of a saved bill: its templates with the two print queries, through the template
    // window. Refused with "请首先选择单据!" unless a saved bill is shown in browse state.
    bool PrintBill(const QString& reportClass, const PrintQuery& master, const PrintQuery& detail);

    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void refreshButtons();
    bool navigate(BillStateModel::Nav nav);

    void syncFromLogic();
    // Tells what a command saved, when the logic saved since savesBefore.
    void showSaved(int savesBefore);

    BillStateModel m_model;
    bill::BillLogic* m_logic = nullptr;
    bool m_viewOnly = false;       // shown through the viewing entry
    bool m_statementView = false;  // ... from a statement: no navigation, no printing
    QString m_moduleName;
    QString m_entryTime;
    bool m_logged = false;  // an entry row waits for its exit row
};
