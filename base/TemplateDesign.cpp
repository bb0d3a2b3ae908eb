/*
 * Decides from the system database whether a user may edit a module's print templates, checks that
 * for the logged-in user with a refusal message, and logs each template saved in the designer.
 */
#include "base/TemplateDesign.h"

#include "base/ActionLog.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>

bool MayDesignTemplates(const db::Connection& sys, const QString& userCode,
                        const QString& moduleId) {
    // Duty is checked first, so a super user passes whatever that module's REdit value holds.
    if (sys.scalar(QStringLiteral("select Duty from SystemUser where UseCode = ?"), {userCode})
            .toString() == QStringLiteral("超级用户"))
        return true;
    return sys.scalar(QStringLiteral("select REdit from UserModule where UseCode = ? and "
                                     "ModuleId = ?"),
                      {userCode, moduleId})
               .toString() == QStringLiteral("√");
}

bool CheckDesignRight(const QString& moduleId) {
    if (MayDesignTemplates(DMSystem().SysConn(), Login().UseCode, moduleId))
        return true;
    ui::information(QString(), RightRefusal(QStringLiteral("REdit")));
    return false;
}

void LogTemplateDesign(const QString& file) {
    // Only the file name, without its folder, goes to the log.
    LogAction(QStringLiteral("报表设计"), QFileInfo(file).fileName());
}
