#include "platform/data/HeapMemory.h"
#include "platform/db/FileCheck.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Translations.h"
#include "platform/windows/FocusMarks.h"
#include "platform/windows/StandardMessages.h"
#include "shell/LoginRecord.h"
#include "shell/ProgramFolder.h"
#include "shell/windows/Application.h"
#include "shell/windows/FrmMain.h"
#include "shell/windows/FrmSetAccount.h"
#include "shell/windows/ServiceHooks.h"
#include "shell/windows/Startup.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();
    TApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    ui::InstallQtTranslations(app);
    ui::InstallFocusMarks();
    ui::installStandardMessages();
    InstallServiceHooks();
    // Wrong passwords and the offer of a password are remembered by this PC.
    SetPcLoginRecord(LoginRecord(PcLoginRecordFile()));
    AccountSetChooser chooser;
    StartupOptions options;
    // An installed program that cannot write its folder works in the user's own.
    const QString installDir = QApplication::applicationDirPath();
    QString folderError;
    options.exeDir = programfolder::Choose(installDir, programfolder::Writable(installDir),
                                           programfolder::UserFolder(), &folderError);
    if (options.exeDir.isEmpty()) {
        ui::error(QStringLiteral("错误"), folderError);
        return 1;
    }
    options.chooser = &chooser;
    options.makeMainWindow = [&chooser]() -> std::unique_ptr<QWidget> {
        return std::make_unique<TFrmMain>(&chooser);
    };
    Startup startup(options);
    StartupResult result = StartupResult::ConnectFailed;
    if (!RunGuarded([&] { result = startup.run(); }))
        return 1;
    // A check still reading at the end is stopped, not waited for.
    if (result != StartupResult::Ready || !startup.mainWindow()) {
        db::filecheck::stopAll();
        return 0;
    }
    const int code = QApplication::exec();
    db::filecheck::stopAll();
    return code;
}
