#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class IAccountSetChooser;

// The program's entry sequence: splash, single-instance guard, ConSQL.ini, account-set choice,
// data modules and main window, in that order.
struct StartupOptions {
    QString exeDir;       // the program folder
    QString lockPath;     // single-instance lock; empty: the user's runtime folder
    int splashMs = 2000;  // how long the splash stays before anything else happens
    bool showSplash = true;
    IAccountSetChooser* chooser = nullptr;
    // Makes the main window once the data modules are open; null: none (tests).
    std::function<std::unique_ptr<QWidget>()> makeMainWindow;
};

enum class StartupResult {
    Ready,             // data modules open, main window shown: enter the event loop
    AlreadyRunning,    // "该程序已经运行 ！"
    LockFailed,        // the single-instance lock file could not be made
    NoSettings,        // "系统无法找到配置文件！"
    ChooserCancelled,  // the user left the account-set chooser
    ConnectFailed,     // a data module could not open its database
};

class Startup {
public:
    explicit Startup(StartupOptions options);
    ~Startup();

    StartupResult run();
    QWidget* mainWindow() const { return m_main.get(); }
    // Waits for the whole-file checks of the set's databases that start once they are open and
    // returns what they found, empty when the files are whole.
    QString waitForFileCheck();

    // Removes the leftovers of file work cut off last time and finishes or undoes an interrupted
    // year-end; returns what was done.
    static QStringList TidyAfterInterruptedWork(const QString& exeDir, const QString& serverPath);

    // Step 5.2: repairs "Path" of the settings file; returns the value read (before repair).
    static QString repairServerPath(const QString& iniPath, const QString& exeDir);

private:
    void showFileChecks();
    struct Impl;
    StartupOptions m_options;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<QWidget> m_main;
};
