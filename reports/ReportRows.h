#pragma once

#include "reports/ReportRow.h"

#include <QList>
#include <QString>

namespace reports {

// The statement a report runs. With layoutColumns a year of lines is large: only the columns of
// the layout (tableCode's, hidden ones too) that the view has are read, with the bill number the
// drill-down opens; every column otherwise, or when the layout or the view cannot be read.
SqlAround reportSql(const ReportRow& row, const QString& tableCode);

// Every report, and the one of a module code (case ignored; an empty row when there is none).
const QList<ReportRow>& reportRows();
const ReportRow& reportRow(const QString& module);
bool isReport(const QString& module);

}  // namespace reports
