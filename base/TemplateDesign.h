#pragma once

#include "platform/db/Connection.h"

#include <QString>

// Who may change a module's print templates in the designer. Printing does not let one change
// what a slip or list shows (a cost field added to a sales slip): the super user may, anyone
// else only with the module's own 修改 right granted ("√"; a module without that command is the
// super user's alone).
bool MayDesignTemplates(const db::Connection& sys, const QString& userCode,
                        const QString& moduleId);
// The logged-in user's; a refusal shows "对不起,你没有修改权限!".
bool CheckDesignRight(const QString& moduleId);
// The 报表设计 row of the system log for a template file saved in the designer.
void LogTemplateDesign(const QString& file);
