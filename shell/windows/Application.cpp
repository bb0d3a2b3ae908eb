#include "shell/windows/Application.h"

#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"

#include <QDebug>
#include <exception>

bool RunGuarded(const std::function<void()>& step) {
    QString cause;
    try {
        step();
        return true;
    } catch (const db::DbError& e) {
        cause = e.message();
    } catch (const std::exception& e) {
        cause = QString::fromLocal8Bit(e.what());
    } catch (...) {
        cause = QStringLiteral("未知错误");
    }
    qWarning().noquote() << "Unhandled exception:" << cause;
    // One message at a time: a failure repeated by the events of the message box itself (a
    // paint, say) is only logged.
    static bool showing = false;
    if (!showing) {
        showing = true;
        try {
            ui::error(QString(), QStringLiteral("操作未能完成。\n") + cause);
        } catch (...) {
            // Showing the message failed too; the log has it.
        }
        showing = false;
    }
    return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
