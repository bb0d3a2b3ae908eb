#pragma once

#include "base/BillContract.h"
#include "forms/HeaderFields.h"

#include <functional>

class QObject;

// What binds a window to one bill::BillLogic, for the bill windows and the bank dialog alike:
// the header fields, and the commands, each writing the screen into the logic where it needs it,
// running the logic's command and showing a refusal or failure through the message service; the
// window shows the logic's bill after a command that was done. Rights and the closed month are
// the logic's.
class TBillBinder : public THeaderHost {
public:
    // filter is the window whose event filter passes the fields' events to Fields.
    TBillBinder(bill::BillLogic& logic, QObject* filter);

    bill::BillLogic& Logic() const { return m_logic; }
    // Shows a refusal or failure through the message service; true when the command was done.
    static bool ShowOutcome(const bill::Outcome& outcome);

    // The header fields, each declared once (THeaderFields).
    THeaderFields Fields;

protected:
    // Before new and save: the window puts what is on screen into the logic's bill (the bound
    // header fields by default); false when a field refused its text.
    virtual bool SaveBill() { return Fields.Write(); }
    // A command saved a bill (新增 saves the one being entered on its way).
    virtual void BillSaved() {}
    // A refused command read the bill again (another save changed or deleted it): the window
    // shows the logic's bill.
    virtual void BillReread() {}
    bool HeaderEntering() const override { return m_logic.state() != bill::State::Browse; }

    // The commands; false when nothing was done (refused, failed, declined or stopped by a field).
    // A new bill, the one being entered saved first.
    bool RunNew();
    // Saves the bill being entered; nothing in browse.
    bool RunSave();
    bool RunEdit();
    bool RunRemove();
    bool RunShow(const QString& number);
    bool RunNavigate(bill::Nav nav);

public:
    // How long a save or delete runs before its progress shows (tests show it at once).
    static inline int ProgressDelayMs = 1000;

private:
    // A command that writes: past ProgressDelayMs a box shows how far it has come (a stock
    // history valued again); it has no 取消, as the write runs to its end or not at all.
    bill::Outcome withProgress(const std::function<bill::Outcome()>& command);
    // What a command returned, with what it saved since savesBefore.
    bool done(const bill::Outcome& outcome, int savesBefore = -1);

    bill::BillLogic& m_logic;
    QObject* m_window;
};
