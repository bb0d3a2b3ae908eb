#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Every modal dialog and file chooser of the system opens through the one runner; tests install
// a scripted runner so that no test ever blocks on a modal window.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    virtual int exec(QDialog* dialog) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir) = 0;

    static DialogRunner& instance();
    static void setInstance(DialogRunner* runner);  // nullptr restores the standard runner
};

// Runs each dialog through the next scripted handler (which may fill fields and accept it) and
// returns the dialog's result; with no handler left the dialog is rejected. File choosers take
// the next scripted path (empty: cancelled).
class ScriptedDialogs : public DialogRunner {
public:
    using Handler = std::function<void(QDialog*)>;
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void onNext(Handler h) { m_handlers.push_back(std::move(h)); }
    void nextFile(const QString& path) { m_files.push_back(path); }
    int exec(QDialog* dialog) override;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override;
    QString existingDirectory(QWidget*, const QString&, const QString&) override;

    // Window titles of the dialogs shown, in order.
    const QStringList& shown() const { return m_shown; }
    // The folder (or starting file) each file chooser was opened with, in order.
    const QStringList& fileDirs() const { return m_dirs; }
    int pending() const { return static_cast<int>(m_handlers.size()); }

private:
    QString takeFile();
    std::deque<Handler> m_handlers;
    std::deque<QString> m_files;
    QStringList m_shown;
    QStringList m_dirs;
};

}  // namespace ui
