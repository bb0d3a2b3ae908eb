#include "shell/ServiceHooks.h"

#include "base/DataModules.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZReportFunctions.h"
#include "components/data/KZSelect.h"
#include "forms/FrmFindData.h"
#include "forms/GridSettingsSave.h"
#include "masterdata/FrmFindPartner.h"
#include "masterdata/FrmGoodsDataEdit.h"
#include "masterdata/FrmSortData.h"
#include "platform/ui/DialogRunner.h"
#include "reports/ReportQueries.h"

void InstallServiceHooks() {
    RegisterReportFunctions();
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
}
