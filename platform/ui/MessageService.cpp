#include "platform/ui/MessageService.h"

#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

class QtMessageService : public MessageService {
public:
    int ask(const MessageRequest& r) override {
        if (r.presenter)
            return r.presenter(r);
        QMessageBox box;
        const QString title = r.caption.isEmpty() ? QApplication::applicationName() : r.caption;
        box.setWindowTitle(title);
        box.setText(r.text);
        switch (r.icon) {
            case MsgIcon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case MsgIcon::Warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case MsgIcon::Error:
                box.setIcon(QMessageBox::Critical);
                break;
            case MsgIcon::Question:
                box.setIcon(QMessageBox::Question);
                break;
            case MsgIcon::None:
                break;
        }
        const QStringList captions = r.buttons.isEmpty() ? QStringList{okText()} : r.buttons;
        QList<QPushButton*> buttons;
        for (const QString& c : captions)
            buttons << box.addButton(c, QMessageBox::ActionRole);
        if (r.defaultButton >= 0 && r.defaultButton < buttons.size())
            box.setDefaultButton(buttons[r.defaultButton]);
        if (r.escapeButton >= 0 && r.escapeButton < buttons.size())
            box.setEscapeButton(buttons[r.escapeButton]);
        // Last, for setting the icon lays the box out anew. A short text leaves the box narrow: the
        // title bar must still show the whole caption beside its icon and buttons.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(
                new QSpacerItem(QFontMetrics(QApplication::font()).horizontalAdvance(title) + 140,
                                0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
        DialogRunner::instance().exec(&box);
        const int i =
            static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
        return i >= 0 ? i : r.escapeButton;
    }
};

MessageService* g_service = nullptr;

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
    static QtMessageService standard;
    return g_service ? *g_service : standard;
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
    if (&MessageService::instance() == this)
        MessageService::setInstance(nullptr);
}

int ScriptedMessages::ask(const MessageRequest& request) {
    m_requests << request;
    const QStringList buttons = request.buttons.isEmpty() ? QStringList{okText()} : request.buttons;
    if (m_answers.isEmpty())
        return request.defaultButton;
    const QString a = m_answers.takeFirst();
    bool isIndex = false;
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
