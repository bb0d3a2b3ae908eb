/*
 * Installs the application's services into the hook points of lower layers: report functions,
 * grid-settings saving, report queries, the category and supplier pickers, the IME lookup
 * connections, the journal rule and a notice shown while a statement waits on a lock.
 */
#include "shell/ServiceHooks.h"

#include "base/DataModules.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZReportFunctions.h"
#include "components/data/KZSelect.h"
#include "forms/FrmFindData.h"
#include "forms/FrmShowMess.h"
#include "forms/GridSettingsSave.h"
#include "masterdata/FrmFindPartner.h"
#include "masterdata/FrmGoodsDataEdit.h"
#include "masterdata/FrmSortData.h"
#include "platform/db/Connection.h"
#include "platform/db/Journal.h"
#include "platform/ui/DialogRunner.h"
#include "reports/ReportQueries.h"
#include "shell/AccountSets.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

void InstallServiceHooks() {
    RegisterReportFunctions();
    InstallGridSettingsSave();
    reports::registerReportQueries();
    CategoryPicker() = [](const QString& table) { return PickCategory(table); };
    // Runs the find dialog modally, starting from the given code, and returns the id and name the
    // dialog holds when it closes.
    SupplierPicker() = [](const QString& code) -> LookUp {
        TFrmFindSupplier picker;
        picker.SelectedId = code;
        ui::DialogRunner::instance().exec(&picker);
        return {picker.SelectedId, picker.SelectedName};
    };
    // The connections are reached through lambdas, so each lookup uses the data modules as they
    // are at that moment, not at install time.
    SetImeLookupSources({[] { return &DMSystem().SysConn(); }, [] { return &DMData().Conn(); }});
    RegisterPickList();
    db::setJournalRule(&AccountSetCatalog::journalOf);
    // A statement waiting for another PC's lock says so, instead of looking hung; the box goes
    // once the waits stop.
    db::Connection::setBusyNotice([](int waitedMs) {
        // The statics persist across calls. With WA_DeleteOnClose the box is deleted when it
        // closes, QPointer then reads null, and the next wait builds a new box. The timer is the
        // box's child and goes with it.
        static QPointer<TFrmShowMess> box;
        static QPointer<QTimer> gone;
        if (!box) {
            box = new TFrmShowMess;
            box->setAttribute(Qt::WA_DeleteOnClose);
            gone = new QTimer(box);
            gone->setSingleShot(true);
            QObject::connect(gone, &QTimer::timeout, box, &QWidget::close);
        }
        box->Label1->setText(
            QStringLiteral("数据库正被其他电脑使用,正在等待... %1 秒").arg(waitedMs / 1000));
        if (!box->isVisible())
            ShowNow(box);
        // Each call restarts the 500 ms single shot, so the box closes half a second after the
        // last wait report.
        gone->start(500);
        // Repaints the box while the statement is still waiting, but leaves out user input so no
        // click acts in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
}
