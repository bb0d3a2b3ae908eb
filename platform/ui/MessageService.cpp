/*
 * Routes every message box through one MessageService. instance() prefers the service set by
 * setInstance, then the one from setStandard, then a console fallback. The free functions build a
 * MessageRequest and read back the index of the button that was chosen. ScriptedMessages installs
 * itself on construction, so tests can answer boxes from a queue and read back what was shown.
 */
#include "platform/ui/MessageService.h"

#include <cstdio>

namespace ui {

namespace {

// Without windows (a program or test on a QCoreApplication) a box is written to the error output
// and answered with its default button, as Enter would.
class ConsoleMessageService : public MessageService {
public:
    int ask(const MessageRequest& r) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        return r.defaultButton;
    }
};

MessageService* g_service = nullptr;
MessageService* g_standard = nullptr;

MessageRequest make(const QString& caption, const QString& text, MsgIcon icon, QStringList buttons,
                    int def, int esc) {
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = std::move(buttons);
    r.defaultButton = def;
    r.escapeButton = esc;
    return r;
}

}  // namespace

MessageService& MessageService::instance() {
    static ConsoleMessageService console;
    if (g_service)
        return *g_service;
    return g_standard ? *g_standard : console;
}

void MessageService::setStandard(MessageService* service) {
    g_standard = service;
}

void MessageService::setInstance(MessageService* service) {
    g_service = service;
}

void information(const QString& caption, const QString& text) {
    MessageService::instance().ask(make(caption, text, MsgIcon::Information, {okText()}, 0, 0));
}

void warning(const QString& caption, const QString& text) {
    MessageService::instance().ask(make(caption, text, MsgIcon::Warning, {okText()}, 0, 0));
}

void error(const QString& caption, const QString& text) {
    MessageService::instance().ask(make(caption, text, MsgIcon::Error, {okText()}, 0, 0));
}

bool askYesNo(const QString& caption, const QString& text, bool defaultYes) {
    // Yes is 0 and No is 1. Escape answers No, and only index 0 counts as yes.
    return MessageService::instance().ask(make(caption, text, MsgIcon::Question,
                                               {yesText(), noText()}, defaultYes ? 0 : 1, 1)) == 0;
}

bool askOkCancel(const QString& caption, const QString& text, bool defaultOk) {
    return MessageService::instance().ask(make(caption, text, MsgIcon::Question,
                                               {okText(), cancelText()}, defaultOk ? 0 : 1, 1)) ==
           0;
}

ScriptedMessages::ScriptedMessages() {
    MessageService::setInstance(this);
}

ScriptedMessages::~ScriptedMessages() {
    // The override is cleared only while it is still this object, so a ScriptedMessages installed
    // later stays in place.
    if (&MessageService::instance() == this)
        MessageService::setInstance(nullptr);
}

int ScriptedMessages::ask(const MessageRequest& request) {
    m_requests << request;
    // A box without buttons is answered as if it had one OK button.
    const QStringList buttons = request.buttons.isEmpty() ? QStringList{okText()} : request.buttons;
    // Once the queued answers run out, every box takes its default button.
    if (m_answers.isEmpty())
        return request.defaultButton;
    const QString a = m_answers.takeFirst();
    bool isIndex = false;
    // A numeric answer is returned as the index itself. Any other answer is matched to a button
    // caption, so the second button's caption gives 1, and an unknown caption takes the escape
    // button.
    const int index = a.toInt(&isIndex);
    if (isIndex)
        return index;
    const int byCaption = static_cast<int>(buttons.indexOf(a));
    return byCaption >= 0 ? byCaption : request.escapeButton;
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const MessageRequest& r : m_requests)
        out << r.text;
    return out;
}

}  // namespace ui
