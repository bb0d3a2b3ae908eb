#include "shell/windows/ServiceHooks.h"

#include "base/DataModules.h"
#include "base/KZReportFunctions.h"
#include "base/LoginContext.h"
#include "components/controls/KZImeLookup.h"
#include "components/data/ExportPath.h"
#include "components/data/KZSelect.h"
#include "components/data/TaskProgress.h"
#include "forms/FrmFindData.h"
#include "forms/FrmShowMess.h"
#include "forms/GridSettingsSave.h"
#include "masterdata/GoodsTable.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportQueries.h"
#include "shell/AccountParameters.h"
#include "shell/AccountSets.h"
#include "stock/OpeningStock.h"
#include "stock/StockAfterFill.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {
// The wait box of a statement that waits: shown at once, its text updated, gone half a second
// after the last call.
void ShowWait(const QString& text) {
    static QPointer<TFrmShowMess> box;
    static QPointer<QTimer> gone;
    if (!box) {
        box = new TFrmShowMess;
        box->setAttribute(Qt::WA_DeleteOnClose);
        gone = new QTimer(box);
        gone->setSingleShot(true);
        // Hidden, not closed: a save's work refuses requests to close a window.
        QObject::connect(gone, &QTimer::timeout, box, [] {
            box->hide();
            box->deleteLater();
        });
    }
    box->Label1->setText(text);
    // The save waiting beneath: a request to close its window is refused with it.
    const InputRefused refused;
    if (!box->isVisible())
        ShowNow(box);
    gone->start(500);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

void InstallServiceHooks() {
    RegisterReportFunctions();
    // Exports are named after the business day, as bills and backups are.
    data::setExportDay(
        [] { return Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate(); });
    InstallGridSettingsSave();
    reports::registerReportQueries();
    CategoryPicker() = [](const QString& table) { return PickCategory(table); };
    SupplierPicker() = [](const QString& code) -> LookUp {
        TFrmFindSupplier picker;
        picker.SelectedId = code;
        ui::DialogRunner::instance().exec(&picker);
        return {picker.SelectedId, picker.SelectedName};
    };
    SetImeLookupSources({[] { return &DMSystem().SysConn(); }, [] { return &DMData().Conn(); }});
    RegisterPickList();
    db::setJournalRule(&AccountSetCatalog::journalOf);
    // A set saved before the stock after each ledger row was kept gets it as it is upgraded, by
    // the decimals its bills were saved with.
    SetStockAfterFill([](const db::Connection& c) {
        params::AccountParameters p;
        if (DMSystem().SysConn().isOpen())
            params::Load(DMSystem().SysConn(), Login().AcctName, &p);
        stock::fillStockAfter(c, p.PriceDeci, p.SumDeci);
    });
    // A stock without an opening starts at its goods item's 进货参考价: a change of it values
    // those stocks again.
    SetInPriceRevaluer(stock::revalueAtInPrice);
    // A statement waiting for another PC's lock says so, instead of looking hung; so does a save
    // waiting for the whole-file check. The box goes once the waits stop.
    db::Connection::setBusyNotice([](int waitedMs) {
        ShowWait(QStringLiteral("数据库正被其他电脑使用,正在等待... %1 秒").arg(waitedMs / 1000));
        return true;
    });
    db::filecheck::setWaiter([](int percent) {
        ShowWait(QStringLiteral("正在检查数据文件(%1%),检查通过后保存...").arg(percent));
    });
}
