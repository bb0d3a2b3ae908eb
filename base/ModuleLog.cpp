/*
 * Writes a window's entry and exit rows to the system log through DMSystem; m_entered pairs each
 * Enter with at most one exit row.
 */
#include "base/ModuleLog.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "platform/db/Connection.h"

const QString& ModuleLog::Enter(const QString& moduleCode) {
    m_name = EnterModule(moduleCode);
    if (m_name.isEmpty())
        m_name = m_fallback;
    if (!m_entered) {
        DMSystem().WriteLog(m_name, QStringLiteral("进入"));
        m_entered = true;
    }
    return m_name;
}

void ModuleLog::Leave() {
    if (!m_entered)
        return;
    // Cleared before the write, so a failed write still counts as left and a second Leave writes
    // nothing.
    m_entered = false;
    try {
        DMSystem().WriteLog(m_name, QStringLiteral("退出"));
    } catch (const db::DbError&) {
        // The row is lost; closing goes on.
    }
}
