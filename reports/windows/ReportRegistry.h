#pragma once

#include "platform/db/Condition.h"
#include "reports/ReportRows.h"
#include "reports/windows/MDIBaseQuery.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The one way a report window is opened, by its module code: by the menu, the navigation
// picture and every report that opens another for one of its rows.
namespace reports {

// How the main window shows a report: an MDI child, once per module code, brought to the front
// when it is open. Start-up sets it; unset (tests), a report of that module already shown on
// its own is brought up, otherwise a new top-level one is shown.
using ReportShower =
    std::function<QWidget*(const QString& module, const std::function<QWidget*()>& make)>;
void setReportShower(ReportShower shower);

// The report window of a module code, opened or brought to the front (none for an unknown
// module or one of another class).
TMDIBaseQuery* showReport(const QString& module);
template <class T>
T* showReport(const QString& module) {
    return qobject_cast<T*>(showReport(module));
}
// The window of a report row (none for a row without one).
TMDIBaseQuery* makeWindow(const ReportRow& row, QWidget* parent);
// A new window of a module code (a modal report's one use).
std::unique_ptr<TMDIBaseQuery> makeReport(const QString& module, QWidget* parent = nullptr);

// A condition dialog's answer: its condition and period caption ("日期: 从 … 到 …"; empty for
// a dialog without a period).
struct AskedCondition {
    db::Condition where;
    QString periodCaption;
};
// Asks a condition (owned by owner); none when cancelled. Asking nothing answers at once.
std::optional<AskedCondition> askCondition(Asks asks, QWidget* owner);

// A report item of the menu after its browse right: the row's condition dialog, then the
// window with its rows (modal for one use, or the MDI child). False when the dialog was
// cancelled or the module is no report.
bool openReport(const QString& module, QWidget* owner);

}  // namespace reports
