#include "shell/Startup.h"

#include "base/AccountSetChooser.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/print/PrinterSettings.h"
#include "platform/text/ImeDictionary.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/SingleInstance.h"
#include "shell/BackupRestore.h"
#include "shell/FrmStartup.h"
#include "shell/YearEnd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QWidget>

struct Startup::Impl {
    std::unique_ptr<ui::SingleInstance> instance;
    std::unique_ptr<TFrmStartup> splash;
    std::unique_ptr<QThread> check;  // the whole-file check once the main window is up
    QString found;                   // what it found, empty when the file is whole
};

Startup::Startup(StartupOptions options)
    : m_options(std::move(options)), m_impl(std::make_unique<Impl>()) {}

Startup::~Startup() {
    waitForFileCheck();
}

QString Startup::waitForFileCheck() {
    if (m_impl->check)
        m_impl->check->wait();
    return m_impl->found;
}

void Startup::startFileCheck(const QStringList& files) {
    // On a network folder a long read would hold the other PCs' saves back: the check runs
    // there only after an unclean end (at opening) and before a backup.
    if (files.isEmpty() || db::isNetworkFolder(QFileInfo(files.first()).absolutePath()))
        return;
    m_impl->check.reset(QThread::create([this, files] {
        for (const QString& file : files) {
            const QString problem = db::databaseProblem(file, {}, db::CheckDepth::Quick);
            if (!problem.isEmpty()) {
                m_impl->found = QDir::toNativeSeparators(file) + QStringLiteral("\n") + problem;
                return;
            }
        }
    }));
    QThread* check = m_impl->check.get();
    QObject::connect(check, &QThread::finished, check, [this] {
        if (!m_impl->found.isEmpty()) {
            ui::error(QString(), QStringLiteral("数据文件检查发现问题: ") + m_impl->found +
                                     QStringLiteral("\n请尽快从备份恢复数据。"));
        } else if (auto* w = qobject_cast<QMainWindow*>(m_main.get())) {
            w->statusBar()->showMessage(QStringLiteral("数据文件检查完毕,没有发现问题。"), 10000);
        }
    });
    check->start(QThread::LowPriority);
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

    if (!DMSystem().DataModuleCreate(exeDir, ctx.DataPath))
        return StartupResult::ConnectFailed;
    if (!DMData().DataModuleCreate(ctx.DataPath))
        return StartupResult::ConnectFailed;
    if (m_options.makeMainWindow) {
        m_main = m_options.makeMainWindow();
        if (m_main)
            m_main->showMaximized();
    }
    // Every page of the set's two files is read once the program is up, not before.
    startFileCheck({QDir(ctx.DataPath).filePath(QStringLiteral("GoodsManage.mdb")),
                    QDir(ctx.DataPath).filePath(QStringLiteral("SysData.mdb"))});
    return StartupResult::Ready;
}
