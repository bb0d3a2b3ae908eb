#pragma once

#include <QString>

// A window's module in the system log: one entry row when the window first shows and one exit
// row when it closes, under the name it entered with, whichever window entered last.
class ModuleLog {
public:
    // Takes the module's registered name as the current one (each time the window shows) and
    // writes the entry row once; the name, empty when the module has no registry row.
    const QString& Enter(const QString& moduleCode);
    // The exit row of an entered module, once; a failing write loses the row and closing goes on.
    void Leave();
    const QString& Name() const { return m_name; }
    // The name the rows carry where the registry has none.
    void SetFallbackName(const QString& name) { m_fallback = name; }

private:
    QString m_name;
    QString m_fallback;
    bool m_entered = false;
};
