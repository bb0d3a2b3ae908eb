/*
 * Checks that installing the service hooks sets the supplier and category pickers and that each
 * opens its dialog: the supplier picker returns the accepted row, while the category picker, with
 * no dialog scripted, returns an empty key.
 */
#include "base/DataModules.h"
#include "forms/FrmFindData.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "platform/windows/DialogRunner.h"
#include "shell/windows/ServiceHooks.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QDialog>

TEST(ServiceHooks, PickersOpenTheirWindows) {
    ProgramDir dir;
    dir.openAccountSet(QStringLiteral("测试"));
    // The only supplier, so the picker opened with S01 has that row to hand back.
    DMData().Conn().exec(QStringLiteral("insert into Supplier (Id, Name) values ('S01', '华联')"));
    InstallServiceHooks();
    ASSERT_TRUE(CategoryPicker());
    ASSERT_TRUE(SupplierPicker());
    ui::ScriptedDialogs dialogs;
    dialogs.onNext([](QDialog* d) { d->accept(); });  // takes the highlighted row
    const LookUp chosen = SupplierPicker()(QStringLiteral("S01"));
    EXPECT_EQ(chosen.code, QStringLiteral("S01"));
    EXPECT_EQ(dialogs.shown().size(), 1);
    const CategoryChoice none = CategoryPicker()(QStringLiteral("Goods"));  // nothing scripted
    EXPECT_TRUE(none.key.isEmpty());
    // The count grows to 2, so the category picker opened its dialog too.
    EXPECT_EQ(dialogs.shown().size(), 2);
    DMSystem().Close();
    DMData().Close();
}
