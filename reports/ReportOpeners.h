#pragma once

#include "platform/ui/DialogRunner.h"
#include "reports/MDIBaseQuery.h"

#include <QDateEdit>
#include <functional>

namespace reports {

// A report item of the menu after its browse right: the condition dialog (owned by owner);
// confirmed, the report window that show opens or brings up gets the condition, the period
// caption and its query (prefix + condition + suffix). False when the dialog was cancelled.
template <class Dialog, class Report>
bool OpenConditionReport(QWidget* owner, const std::function<Report*()>& show,
                         const QString& prefix, const QString& suffix) {
    Dialog dialog(owner);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    Report* report = show();
    report->QueryWithCondition(dialog.WhereClause, dialog.DateFrom->date(), dialog.DateTo->date(),
                               prefix, suffix);
    return true;
}

// The same for reports that take the condition and its period caption through their Open.
template <class Dialog, class Report>
bool OpenDialogReport(QWidget* owner, const std::function<Report*()>& show) {
    Dialog dialog(owner);
    if (ui::DialogRunner::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    show()->Open(dialog.WhereClause,
                 TMDIBaseQuery::PeriodText(dialog.DateFrom->date(), dialog.DateTo->date()));
    return true;
}

}  // namespace reports
