#include "platform/windows/DialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace ui {

namespace {

// The window the last modal window gave the activation back to. The platform tells of an
// activation later, through the event queue: a message box right after a file chooser finds no
// window active yet, and would give it back to none.
QPointer<QWidget>& backTo() {
    static QPointer<QWidget> window;
    return window;
}

// Runs a modal window and makes the window it came from active again, as a window manager does:
// on a display without one no window would be, and the keys' shortcuts (Alt and a button's
// letter) would reach nothing, nor would a field entered by Enter select its text.
template <class Run>
auto givingBackTheWindow(Run run) {
    QPointer<QWidget> from = QApplication::activeWindow();
    if (!from)
        from = backTo();
    auto result = run();
    if (from && from->isVisible() && QApplication::activeWindow() != from)
        from->activateWindow();
    backTo() = from;
    return result;
}

class QtDialogRunner : public DialogRunner {
public:
    int exec(QDialog* dialog) override {
        return givingBackTheWindow([dialog] { return dialog->exec(); });
    }
    // The file choosers too: 数据备份, 数据恢复 and the exports ask through them.
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override {
        return givingBackTheWindow(
            [&] { return QFileDialog::getOpenFileName(parent, caption, dir, filter); });
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override {
        return givingBackTheWindow(
            [&] { return QFileDialog::getSaveFileName(parent, caption, dir, filter); });
    }
    QString existingDirectory(QWidget* parent, const QString& caption,
                              const QString& dir) override {
        return givingBackTheWindow(
            [&] { return QFileDialog::getExistingDirectory(parent, caption, dir); });
    }
};

DialogRunner* g_runner = nullptr;

}  // namespace

DialogRunner& DialogRunner::instance() {
    static QtDialogRunner standard;
    return g_runner ? *g_runner : standard;
}

void DialogRunner::setInstance(DialogRunner* runner) {
    g_runner = runner;
}

ScriptedDialogs::ScriptedDialogs() {
    DialogRunner::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    if (&DialogRunner::instance() == this)
        DialogRunner::setInstance(nullptr);
}

int ScriptedDialogs::exec(QDialog* dialog) {
    m_shown << dialog->windowTitle();
    if (m_handlers.empty()) {
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    Handler h = std::move(m_handlers.front());
    m_handlers.pop_front();
    dialog->setResult(QDialog::Rejected);
    // The dialog is shown (offscreen in tests) so that focus and layout behave as on screen.
    dialog->show();
    h(dialog);
    const int result = dialog->result();
    dialog->hide();
    return result;
}

QString ScriptedDialogs::takeFile() {
    if (m_files.empty())
        return {};
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString& dir,
                                      const QString&) {
    m_dirs << dir;
    return takeFile();
}
QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString& dir,
                                      const QString&) {
    m_dirs << dir;
    return takeFile();
}
QString ScriptedDialogs::existingDirectory(QWidget*, const QString&, const QString& dir) {
    m_dirs << dir;
    return takeFile();
}

}  // namespace ui
