// The storage list, its edit dialog and its picker, driven as a user does.
#include "WindowFixture.h"
#include "masterdata/windows/FrmStorageData.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class StorageWindows : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        biz().execScript(QStringLiteral(
            "insert into Storage (Id, Name, IsStop) values ('01', '总仓', 0), ('09', '门市', 0),"
            "  ('X1', '旧仓', 1);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity) values ('SP1', '09', 0);"
            "insert into DetailGsM (BillNo, GoodsId, StorageNo1, StorageNo2) "
            "  values ('DB1', 'SP1', '01', '09');"));
    }
};

}  // namespace

TEST_F(StorageWindows, ListAddsWithTheNextCodeAndRenamesIntoStockAndBills) {
    TFrmStorageData list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("仓库资料"));
    EXPECT_EQ(captions(list.DBGrid1),
              (QStringList{QStringLiteral("仓库编码"), QStringLiteral("仓库名称"),
                           QStringLiteral("备注")}));
    EXPECT_TRUE(list.ChkAdd->isVisibleTo(&list));
    EXPECT_FALSE(list.Panel1->isVisibleTo(&list));
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("01,09,X1"));

    // 新增 with the next code; the list comes back to the row it was on.
    list.ChkAdd->setChecked(true);
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("01")}));
    next<TFrmStorageDataEdit>([](TFrmStorageDataEdit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("仓库"));
        EXPECT_EQ(d.EditCode->text(), QStringLiteral("10"));
        EXPECT_FALSE(d.ChkStop->isChecked());
        d.EditName->setText(QStringLiteral("新库"));
        d.BtSaveExit->click();
    });
    list.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = '10' and "
                                   "Name = '新库' and IsStop = 0")),
              1);
    EXPECT_EQ(list.Data().text(QStringLiteral("Id")), QStringLiteral("01"));

    // A code another storage has is refused and emptied; the dialog stays open.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("09")}));
    next<TFrmStorageDataEdit>([this](TFrmStorageDataEdit& d) {
        d.EditCode->setText(QStringLiteral("01"));
        d.BtSaveExit->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("该仓库已有重码！请重新录入"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.EditCode->text().isEmpty());
        // Renaming to a free code carries it into stock rows and both sides of transfers.
        d.EditCode->setText(QStringLiteral("11"));
        d.BtSaveExit->click();
        EXPECT_FALSE(d.isVisible());
    });
    list.BtEdit->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsStock where StorageNo = '11'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DetailGsM where StorageNo1 = '01' and "
                                   "StorageNo2 = '11'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = '09'")), 0);
    Shot(&list, QStringLiteral("storage-list"));
}

TEST_F(StorageWindows, DeleteIsRefusedWhileAStockRowNamesTheStorage) {
    TFrmStorageData list;
    list.show();
    // A stock row of quantity 0 still holds the storage.
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("09")}));
    list.BtDelete->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该仓库还有数据,不能删除!")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = '09'")), 1);

    messages.clear();
    ASSERT_TRUE(list.Data().locate(QStringLiteral("Id"), {QStringLiteral("01")}));
    messages.answer(QStringLiteral("确定"));
    list.BtDelete->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("是否删除此记录？")});
    EXPECT_EQ(column(list.Data(), QStringLiteral("Id")), QStringLiteral("09,X1"));
}

TEST_F(StorageWindows, PickerOffersStoragesInUseByCodeOrNameAndAddsThroughTheDialog) {
    TFrmFindStorage p;
    p.SelectedId = QStringLiteral("0");
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("选择仓库编码"));
    // The preset is the search text; the stopped storage is never offered.
    EXPECT_EQ(p.Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("01,09"));
    p.Edit1->clear();
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("01,09"));

    p.N2->trigger();
    EXPECT_EQ(p.TbCaption->text(), QStringLiteral("按名称查找"));
    p.Edit1->setText(QStringLiteral("市"));
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("09"));
    p.N1->trigger();
    EXPECT_EQ(p.TbCaption->text(), QStringLiteral("按编码查找"));
    EXPECT_EQ(p.ADOQuery1.recordCount(), 0);  // no code starts with 市

    // 增加 adds a storage on the dialog's own rows; the picker shows it at once.
    p.Edit1->clear();
    next<TFrmStorageDataEdit>([](TFrmStorageDataEdit& d) {
        d.EditCode->setText(QStringLiteral("05"));
        d.EditName->setText(QStringLiteral("五号库"));
        d.BtSaveExit->click();
    });
    p.BtAdd->click();
    EXPECT_EQ(column(p.ADOQuery1, QStringLiteral("Id")), QStringLiteral("01,05,09"));

    ASSERT_TRUE(p.ADOQuery1.locate(QStringLiteral("Id"), {QStringLiteral("05")}));
    p.BtConfirm->click();
    EXPECT_EQ(p.SelectedId, QStringLiteral("05"));
    EXPECT_EQ(p.SelectedName, QStringLiteral("五号库"));
    Shot(&p, QStringLiteral("storage-picker"));
}
