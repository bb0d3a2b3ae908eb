/*
 * Keeps a bill window's state (browse, add or edit) and an enabled flag for each toolbar button.
 * Each command first checks its right, then takes its button step, then changes the state. Every
 * change to the flags or the state calls onStateChanged, so the window repaints from enabled() and
 * stateCaption() after each step. A *Step hook replaces the model's own step of the same name. A
 * refused right returns false before anything changes.
 */
#include "forms/BillStateModel.h"

#include "base/DataModules.h"

BillStateModel::BillStateModel(QString moduleCode, RightCheck check)
    : m_module(std::move(moduleCode)), m_check(std::move(check)) {
    // With no check given, rights go to the system module's CheckRight, so right() never calls an
    // empty function.
    if (!m_check)
        m_check = [](const QString& module, const QString& r) {
            return DMSystem().CheckRight(module, r, true);
        };
    // Saving and cancelling start disabled.
    setButtons({{BtAdd, true},
                {BtEdit, true},
                {BtSave, false},
                {BtClose, false},
                {BtDelete, true},
                {BtPrint, true},
                {BtFind, true},
                {BtPrior, true},
                {BtNext, true},
                {BtFirst, true},
                {BtLast, true}});
}

QString BillStateModel::stateCaption() const {
    switch (m_state) {
        case Add:
            return QStringLiteral("    状态:增加");
        case Edit:
            return QStringLiteral("    状态:修改");
        // Browse and any value outside the enum both show browse.
        default:
            return QStringLiteral("    状态:浏览");
    }
}

bool BillStateModel::right(const char* name) const {
    return m_check(m_module, QString::fromLatin1(name));
}

// Buttons not listed keep their flag. The window is told once per call, after every listed flag is
// set.
void BillStateModel::setButtons(std::initializer_list<std::pair<Button, bool>> states) {
    for (const auto& [b, on] : states)
        m_enabled[b] = on;
    if (onStateChanged)
        onStateChanged();
}

// The window is told even when the state does not change.
void BillStateModel::setState(State s) {
    m_state = s;
    if (onStateChanged)
        onStateChanged();
}

void BillStateModel::setBrowseButtons() {
    setButtons({{BtAdd, true},
                {BtEdit, true},
                {BtSave, false},
                {BtClose, true},
                {BtDelete, true},
                {BtPrint, true},
                {BtFind, true},
                {BtPrior, true},
                {BtNext, true},
                {BtFirst, true},
                {BtLast, true}});
}

void BillStateModel::setAddButtons() {
    // Runs before the flags change, so the window makes its fields editable before it repaints the
    // buttons.
    if (onAddButtons)
        onAddButtons();
    setButtons({{BtAdd, true},
                {BtEdit, false},
                {BtSave, true},
                {BtClose, true},
                {BtDelete, false},
                {BtPrint, false},
                {BtFind, false},
                {BtPrior, false},
                {BtNext, false},
                {BtFirst, false},
                {BtLast, false}});
}

bool BillStateModel::setEditButtons() {
    // A refusing beforeEdit leaves every flag as it was, and edit() then stops before the state
    // changes.
    if (beforeEdit && !beforeEdit())
        return false;
    setButtons({{BtAdd, true},
                {BtEdit, true},
                {BtSave, true},
                {BtClose, true},
                {BtDelete, false},
                {BtPrint, false},
                {BtFind, false},
                {BtPrior, false},
                {BtNext, false},
                {BtFirst, true},
                {BtLast, true}});
    return true;
}

bool BillStateModel::add() {
    if (!right("RAdd"))
        return false;
    // With the default step the window hears onStateChanged twice: once for the buttons, then once
    // for the state.
    if (addButtonsStep)
        addButtonsStep();
    else
        setAddButtons();
    setState(Add);
    return true;
}

bool BillStateModel::edit() {
    if (!right("REdit"))
        return false;
    // A false from either step stops the command, so a refused edit stays in browse.
    if (!(editButtonsStep ? editButtonsStep() : setEditButtons()))
        return false;
    setState(Edit);
    return true;
}

// No right check and no state change here; leaving add or edit is up to the saveBill hook.
void BillStateModel::save() {
    if (saveBill)
        saveBill();
}

// No right check: cancelling is always allowed, and the state goes back to browse before the
// buttons do.
void BillStateModel::cancel() {
    if (cancelEditStep)
        cancelEditStep();
    else
        cancelEdit();
    if (browseButtonsStep)
        browseButtonsStep();
    else
        setBrowseButtons();
}

bool BillStateModel::checkDelete() {
    return right("RDelete");
}

bool BillStateModel::checkPrint() {
    return right("RPrint");
}

bool BillStateModel::navigate(Nav nav) {
    if (!right("RBrow"))
        return false;
    // Every move needs RBrow. A move other than Find turns printing on again, because add and edit
    // turned it off. The move itself is left to the window.
    if (nav != Nav::Find) {
        m_enabled[BtPrint] = true;
        if (onStateChanged)
            onStateChanged();
    }
    return true;
}
