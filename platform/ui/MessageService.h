#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Standard button captions.
inline QString okText() {
    return QStringLiteral("确定");
}
inline QString cancelText() {
    return QStringLiteral("取消");
}
inline QString yesText() {
    return QStringLiteral("是");
}
inline QString noText() {
    return QStringLiteral("否");
}

// One message box: caption, text, icon and its buttons left to right. The answer is the index
// of the button pressed, or escapeButton when the box is closed without one.
struct MessageRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = -1;
    // Set by the system's own message dialog: shows the box its own way instead of the standard
    // box. Scripted services ignore it.
    std::function<int(const MessageRequest&)> presenter;
};

// Every message box of the system goes through the one service; tests install a scripted one.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int ask(const MessageRequest& request) = 0;

    static MessageService& instance();
    // nullptr restores the standard service; the caller keeps ownership.
    static void setInstance(MessageService* service);
    // The service used when none is set: the windows' boxes once a program with windows installs
    // them, else the error output answered with the default button.
    static void setStandard(MessageService* service);
};

// Shorthands over the service.
void information(const QString& caption, const QString& text);
void warning(const QString& caption, const QString& text);
void error(const QString& caption, const QString& text);
// True when the first button (是/确定) is chosen. defaultYes picks the focused button.
bool askYesNo(const QString& caption, const QString& text, bool defaultYes = true);
bool askOkCancel(const QString& caption, const QString& text, bool defaultOk = true);

// Answers from a script instead of a window; records every request. With no scripted answer
// left, the default button is taken, as Enter would.
class ScriptedMessages : public MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    // Next answer: a button index, or a button caption.
    void answer(int index) { m_answers.push_back(QString::number(index)); }
    void answer(const QString& caption) { m_answers.push_back(caption); }
    int ask(const MessageRequest& request) override;

    const QList<MessageRequest>& requests() const { return m_requests; }
    QStringList texts() const;
    QString lastText() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    void clear() { m_requests.clear(); }

private:
    QList<MessageRequest> m_requests;
    QStringList m_answers;
};

}  // namespace ui
