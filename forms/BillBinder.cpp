#include "forms/BillBinder.h"

#include "base/WorkProgress.h"
#include "components/data/TaskProgress.h"
#include "platform/ui/MessageService.h"

#include <QWidget>

TBillBinder::TBillBinder(bill::BillLogic& logic, QObject* filter)
    : Fields(*this, filter), m_logic(logic), m_window(filter) {}

bill::Outcome TBillBinder::withProgress(const std::function<bill::Outcome()>& command) {
    TaskProgress shown(qobject_cast<QWidget*>(m_window),
                       QStringLiteral("正在重算库存成本,请稍候..."), ProgressDelayMs, false);
    const work::ProgressScope scope([&](qint64 done, qint64 total) { shown.step(done, total); });
    return command();
}

bool TBillBinder::ShowOutcome(const bill::Outcome& outcome) {
    if (outcome.ok())
        return true;
    // An empty message: the logic has already said why.
    if (outcome.message.isEmpty())
        return false;
    if (outcome.kind == bill::Outcome::Kind::Failed || outcome.errorBox) {
        QString text = outcome.message;
        if (!outcome.cause.isEmpty())
            text += u'\n' + outcome.cause;
        ui::error(outcome.caption, text);
    } else {
        ui::information(outcome.caption, outcome.message);
    }
    return false;
}

bool TBillBinder::done(const bill::Outcome& outcome, int savesBefore) {
    // The bill as it now stands is on screen before the message that says so.
    if (outcome.reread)
        BillReread();
    const bool ok = ShowOutcome(outcome);
    // The field a refusal names takes the next keys.
    if (!ok)
        Fields.Focus(outcome.field);
    if (savesBefore >= 0 && m_logic.saveCount() != savesBefore)
        BillSaved();
    return ok;
}

bool TBillBinder::RunNew() {
    // The bill being entered is saved first: the logic needs the header as it stands.
    if (m_logic.state() != bill::State::Browse && !SaveBill())
        return false;
    const int saves = m_logic.saveCount();
    return done(withProgress([this] { return m_logic.newBill(); }), saves);
}

bool TBillBinder::RunSave() {
    if (m_logic.state() == bill::State::Browse || !SaveBill())
        return false;
    const int saves = m_logic.saveCount();
    // A refused or failed save leaves the screen as it was.
    return done(withProgress([this] { return m_logic.save(); }), saves);
}

bool TBillBinder::RunEdit() {
    return done(m_logic.beginEdit());
}

bool TBillBinder::RunRemove() {
    // The logic asks the user before it deletes.
    return done(withProgress([this] { return m_logic.remove(); }));
}

bool TBillBinder::RunShow(const QString& number) {
    return done(m_logic.showBill(number));
}

bool TBillBinder::RunNavigate(bill::Nav nav) {
    return done(m_logic.navigate(nav));
}
