#pragma once

#include <QHash>
#include <QString>
#include <functional>

// The three states of a bill window (browse, add, edit), which toolbar commands each state
// allows, the right each command checks and the order in which the commands call the hooks.
// The window binds its buttons to this model; derived bill kinds fill the hooks.
class BillStateModel {
public:
    enum State { Browse = 0, Add = 1, Edit = 2 };
    enum Button {
        BtAdd,
        BtEdit,
        BtSave,
        BtClose,
        BtDelete,
        BtPrint,
        BtFind,
        BtPrior,
        BtNext,
        BtFirst,
        BtLast
    };
    enum class Nav { Find, Prior, Next, First, Last };

    // Right checks go through this (module code, right name); true grants. The standard one
    // is the rights check of the system module with its message shown.
    using RightCheck = std::function<bool(const QString& module, const QString& right)>;

    explicit BillStateModel(QString moduleCode, RightCheck check = {});

    const QString& moduleCode() const { return m_module; }
    // A window driving a bill logic leaves the command rights to the logic and checks here only
    // the rights no logic command covers (printing, opening the finder).
    void setRightCheck(RightCheck check) { m_check = std::move(check); }
    State state() const { return m_state; }
    // "    状态:增加", "    状态:修改", "    状态:浏览".
    QString stateCaption() const;
    bool enabled(Button b) const { return m_enabled.value(b, false); }

    // Hooks; the defaults do what the base does.
    std::function<bool()> beforeEdit;      // false: the edit is refused silently
    std::function<void()> saveBill;        // the derived base saves
    std::function<void()> onAddButtons;    // header and footer editable, lines grid editable
    std::function<void()> onStateChanged;  // the window refreshes its buttons and caption

    // The steps the commands take, in their order. A window whose steps can be overridden points
    // these at its own; those call the model's step of the same name. Unset: the model's step.
    std::function<void()> addButtonsStep;     // setAddButtons
    std::function<bool()> editButtonsStep;    // setEditButtons
    std::function<void()> cancelEditStep;     // cancelEdit
    std::function<void()> browseButtonsStep;  // setBrowseButtons

    // Commands; each returns false when its right was refused or a hook stopped it.
    bool add();
    bool edit();
    void save();
    void cancel();  // back to browse
    bool checkDelete();
    bool checkPrint();
    bool navigate(Nav nav);

    void setState(State s);
    void cancelEdit() { setState(Browse); }
    void setBrowseButtons();
    void setAddButtons();
    bool setEditButtons();
    // True when closing needs the unsaved-data question.
    bool hasUnsavedWork() const { return m_state != Browse; }

private:
    bool right(const char* name) const;
    void setButtons(std::initializer_list<std::pair<Button, bool>> states);

    QString m_module;
    RightCheck m_check;
    State m_state = Browse;
    QHash<int, bool> m_enabled;
};
