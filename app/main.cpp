/*
 * Starts the program: the global font, the report functions, the category picker and the
 * input-method lookup sources come first. Startup then runs with the account-set chooser and a
 * factory for the main window, and the event loop runs only when start-up is ready.
 */
#include "app/FrmMain.h"
#include "app/FrmSetAccount.h"
#include "app/Startup.h"
#include "app/base/DataModules.h"
#include "app/forms/FrmFindData.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZReportFunctions.h"
#include "masterdata/FrmSortData.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    RegisterReportFunctions();
    CategoryPicker() = PickCategory;
    // The connections are fetched through lambdas at each lookup, so none is needed before Startup
    // has run.
    SetImeLookupSources({[] { return &DMSystem().SysConn(); }, [] { return &DMData().Conn(); }});
    AccountSetChooser chooser;
    StartupOptions options;
    options.exeDir = QApplication::applicationDirPath();
    options.chooser = &chooser;
    // Captures chooser by reference; it lives in main's frame for the whole run.
    options.makeMainWindow = [&chooser]() -> std::unique_ptr<QWidget> {
        return std::make_unique<TFrmMain>(&chooser);
    };
    Startup startup(options);
    if (startup.run() != StartupResult::Ready || !startup.mainWindow())
        return 0;
    return QApplication::exec();
}
