#pragma once

#include <QString>

#include <utility>

// The one contract of every bill, stock or money: the logic keeps the bill and runs the commands,
// a window drives any bill through this interface and shows what each command returns.
namespace bill {

// The states of every bill.
enum class State { Browse = 0, Add = 1, Edit = 2 };

enum class Nav { First, Prior, Next, Last };

// What a command did: done, refused with the system's message, or failed with its cause. The
// logic shows neither; the window does. (Questions a command must ask on its way, such as a
// stock or price warning, go through the message service, which tests script.)
struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message;        // the system's own text, e.g. "单据不存在!" or "存盘失败！"
    QString cause;          // Failed: the cause in plain words (the SQL goes to the log, not here)
    QString caption;        // the message box's caption
    bool errorBox = false;  // shown with the error icon instead of the information box
    // The bill on screen was read again (another save changed or deleted it): the window shows
    // the logic's bill afresh, though the command was refused.
    bool reread = false;
    // The header value a refusal names (the logic's member a window field is bound to); the
    // window puts the focus in that field after the message. Null when it names none.
    const void* field = nullptr;

    static Outcome done() { return {}; }
    static Outcome refused(QString message, QString caption = QStringLiteral("提示")) {
        return {Kind::Refused, std::move(message), {}, std::move(caption)};
    }
    static Outcome failed(QString message, QString cause,
                          QString caption = QStringLiteral("错误")) {
        return {Kind::Failed, std::move(message), std::move(cause), std::move(caption)};
    }
    // A refusal the system shows as an error box (the stock and line checks).
    static Outcome refusedError(QString message) {
        Outcome o = refused(std::move(message), QString());
        o.errorBox = true;
        return o;
    }
    // This refusal names the header value at value.
    Outcome& about(const void* value) {
        field = value;
        return *this;
    }
    // The user answered No to the command's own question: nothing to show.
    static Outcome declined() { return refused(QString()); }
    bool ok() const { return kind == Kind::Done; }
    explicit operator bool() const { return ok(); }
};

// Every bill logic implements this. Rights (the module's add, edit, delete, browse and print) and
// the closed-month guard are checked by the logic behind these commands, in one place, so a
// window and a test see the same refusals.
class BillLogic {
public:
    virtual ~BillLogic() = default;

    // The module registry code: the rights row and the column layouts.
    virtual QString moduleCode() const = 0;
    virtual State state() const = 0;
    // "新单" while a new bill is entered, the saved number while one is shown, empty when none.
    virtual QString billNo() const = 0;

    // A new bill in add state (a bill being entered is saved first; a failed save stops).
    virtual Outcome newBill() = 0;
    // A saved bill in browse state.
    virtual Outcome showBill(const QString& number) = 0;
    virtual Outcome beginEdit() = 0;
    // Validates, numbers, writes and posts in one transaction; on refusal or failure nothing
    // changes on disk and the bill stays on screen as it was.
    virtual Outcome save() = 0;
    // Deletes the bill on screen in one transaction. After its first checks it asks
    // "是否确定删除此单据？" through the message service; No gives declined().
    virtual Outcome remove() = 0;
    // Leaves add or edit state without saving.
    virtual void cancel() = 0;
    // What leaving the bill now would lose: a bill being edited, or a new one holding what its
    // kind counts as entered (a new bill nobody typed holds nothing).
    virtual bool unsaved() const { return state() != State::Browse; }
    // First, prior, next, last saved bill in number order; refused when there is none.
    virtual Outcome navigate(Nav nav) = 0;
    // How many bills this logic has saved, and the number of the last one: a window tells the
    // user what a command saved (新增 saves the bill being entered on its way).
    virtual int saveCount() const { return 0; }
    virtual QString savedBillNo() const { return {}; }
    // What the last save changed of other bills, in a line for the user; empty when nothing.
    virtual QString savedNote() const { return {}; }
};

}  // namespace bill
