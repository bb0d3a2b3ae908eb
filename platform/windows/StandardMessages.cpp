#include "platform/windows/StandardMessages.h"

#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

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
        // Plain text: the names it holds (a PC's, a user's, a set's) come from the set or the
        // machine, and a name that looks like markup would otherwise be drawn as markup.
        box.setTextFormat(Qt::PlainText);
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

}  // namespace

void installStandardMessages() {
    static QtMessageService standard;
    MessageService::setStandard(&standard);
}

}  // namespace ui
