#include "shell/windows/Startup.h"

#include "base/AccountSetChooser.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "base/WorkProgress.h"
#include "components/data/TaskProgress.h"
#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/text/ImeDictionary.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/SingleInstance.h"
#include "platform/windows/PrinterSettings.h"
#include "shell/BackupRestore.h"
#include "shell/YearEnd.h"
#include "shell/windows/FrmStartup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

struct Startup::Impl {
    std::unique_ptr<ui::SingleInstance> instance;
    std::unique_ptr<TFrmStartup> splash;
    std::unique_ptr<QTimer> progress;  // shows the whole-file check's progress
};

Startup::Startup(StartupOptions options)
    : m_options(std::move(options)), m_impl(std::make_unique<Impl>()) {}

Startup::~Startup() {
    db::filecheck::setFinished({});
    waitForFileCheck();
}

QString Startup::waitForFileCheck() {
    return db::filecheck::waitAll();
}

void Startup::showFileChecks() {
    // The set's files are read whole in the background from their opening on (also after a
    // re-login); what a check finds is said once it ends, its progress meanwhile.
    const auto status = [this](const QString& text, int ms) {
        if (auto* w = qobject_cast<QMainWindow*>(m_main.get()))
            w->statusBar()->showMessage(text, ms);
    };
    db::filecheck::setFinished([status](const QString&, const QString& problem) {
        if (!problem.isEmpty())
            ui::error(QString(), problem);
        else if (db::filecheck::percent() < 0)
            status(QStringLiteral("数据文件检查完毕,没有发现问题。"), 10000);
    });
    m_impl->progress = std::make_unique<QTimer>();
    QObject::connect(m_impl->progress.get(), &QTimer::timeout, [status] {
        if (const int percent = db::filecheck::percent(); percent >= 0)
            status(QStringLiteral("正在检查数据文件 %1%,检查通过前不能保存").arg(percent), 1000);
    });
    m_impl->progress->start(500);
}

QString Startup::repairServerPath(const QString& iniPath, const QString& exeDir) {
    text::IniFile ini(iniPath);
    const QString path = ini.value(QStringLiteral("Server"), QStringLiteral("Path"));
    // A network path is left alone; any other value that differs, even in letter case, is
    // replaced by the program folder.
    if (!path.startsWith(QStringLiteral("\\\\")) && path != exeDir) {
        ini.setValue(QStringLiteral("Server"), QStringLiteral("Path"), exeDir);
        if (!ini.save())
            ui::error(QString(), QStringLiteral("无法写入配置文件: ") + iniPath);
    }
    return path;
}

QStringList Startup::TidyAfterInterruptedWork(const QString& exeDir, const QString& serverPath) {
    // A backup, restore, compaction, upgrade copy or year-end cut off by a crash or a power cut
    // is finished or undone before any set is chosen.
    QStringList done = backup::RemoveLeftovers(exeDir, serverPath);
    db::Connection catalogue;
    if (OpenSystemDatabase(catalogue, QDir(serverPath).filePath(QStringLiteral("AcctSet.mdb"))))
        done += FinishInterruptedYearEnds(catalogue, serverPath);
    return done;
}

StartupResult Startup::run() {
    QApplication::setApplicationName(QStringLiteral("栖木进销存管理系统6.0"));
    if (m_options.showSplash) {
        m_impl->splash = std::make_unique<TFrmStartup>();
        m_impl->splash->show();
        m_impl->splash->repaint();
        QApplication::processEvents();
    }
    if (m_options.splashMs > 0) {
        // The splash stays on screen; nothing else happens meanwhile.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < m_options.splashMs) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            QThread::msleep(20);
        }
    }

    m_impl->instance = std::make_unique<ui::SingleInstance>(
        m_options.lockPath.isEmpty() ? ui::SingleInstance::defaultLockPath() : m_options.lockPath);
    switch (m_impl->instance->acquire()) {
        case ui::SingleInstance::Outcome::Acquired:
            break;
        case ui::SingleInstance::Outcome::AlreadyRunning:
            ui::error(QStringLiteral("错误"), QStringLiteral("该程序已经运行 ！"));
            m_impl->splash.reset();
            return StartupResult::AlreadyRunning;
        case ui::SingleInstance::Outcome::CannotCreate:
            ui::error(QStringLiteral("错误"),
                      QStringLiteral("无法创建锁文件 %1,\n请检查该目录是否存在并可写。")
                          .arg(QDir::toNativeSeparators(m_impl->instance->path())));
            m_impl->splash.reset();
            return StartupResult::LockFailed;
    }

    QString exeDir = QDir::cleanPath(m_options.exeDir);
    if (!exeDir.endsWith(u'/'))
        exeDir += u'/';
    LoginContext& ctx = Login();
    ctx.ExeDir = exeDir;
    SetAppDir(exeDir);

    const QString iniPath = exeDir + QStringLiteral("ConSQL.ini");
    if (!QFileInfo(iniPath).isFile()) {
        ShowInfo(QStringLiteral("系统无法找到配置文件！"));
        m_impl->splash.reset();
        return StartupResult::NoSettings;
    }
    const QString path = repairServerPath(iniPath, exeDir);
    // 打印设置 keeps the chosen printer and page in the settings file.
    print::setPrinterSettingsFile(iniPath);
    // Without the dictionary the search codes of new names stay empty: say so once.
    const QString imePath = exeDir + QStringLiteral("Ime.DCT");
    const QString imeError = text::ImeDictionary::forFile(imePath).error();
    if (!imeError.isEmpty())
        ui::information(QString(), imeError + QStringLiteral(": ") +
                                       QDir::toNativeSeparators(imePath) +
                                       QStringLiteral("\n新资料的检索码将为空。"));
    // This PC's way to the catalogue for the whole run: its own folder, or the network path the
    // settings named at this start. The file is shared, and the next PC to start writes its own
    // way there; nothing reads it again.
    ctx.ServerPath = path.startsWith(QStringLiteral("\\\\")) ? path : exeDir;
    TidyAfterInterruptedWork(exeDir, ctx.ServerPath);
    // The program formats every date as yyyy-MM-dd itself; the desktop's setting is left alone.

    if (m_impl->splash)
        m_impl->splash->hide();
    if (!m_options.chooser || !m_options.chooser->ChooseAccountSet()) {
        m_impl->splash.reset();
        return StartupResult::ChooserCancelled;
    }
    m_impl->splash.reset();

    showFileChecks();
    {
        // A set saved by an older version is upgraded as it opens, which takes a while on a
        // large one: its progress shows from the start.
        TaskProgress shown(nullptr, QStringLiteral("正在升级账套数据,请稍候..."), 0, false);
        const work::ProgressScope scope(
            [&shown](qint64 done, qint64 total) { shown.step(done, total); });
        if (!DMSystem().DataModuleCreate(exeDir, ctx.DataPath))
            return StartupResult::ConnectFailed;
        if (!DMData().DataModuleCreate(ctx.DataPath))
            return StartupResult::ConnectFailed;
    }
    if (m_options.makeMainWindow) {
        m_main = m_options.makeMainWindow();
        if (m_main)
            m_main->showMaximized();
    }
    return StartupResult::Ready;
}
