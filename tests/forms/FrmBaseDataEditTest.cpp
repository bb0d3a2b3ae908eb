// An edit dialog built on the base the way the master-data dialogs are, over the Storage table,
// driven with keys and buttons. With JXC_SCREENSHOT_DIR set the dialog's picture is saved there.
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/FrmBaseDataEdit.h"
#include "platform/ui/MessageService.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A storage edit dialog: three fields laid out on Panel1 and bound to the Id, Name and Remarks
// columns, so the base dialog fills them from the current row of DSEdit and writes them back on
// save.
class StorageEdit : public TFrmBaseDataEdit {
public:
    StorageEdit() : TFrmBaseDataEdit(QStringLiteral("Storage")) {
        auto* form = new QFormLayout(Panel1);
        code = new QLineEdit(Panel1);
        name = new QLineEdit(Panel1);
        remarks = new QPlainTextEdit(Panel1);
        form->addRow(QStringLiteral("仓库编码"), code);
        form->addRow(QStringLiteral("仓库名称"), name);
        form->addRow(QStringLiteral("备注"), remarks);
        Bind(code, QStringLiteral("Id"));
        Bind(name, QStringLiteral("Name"));
        Bind(remarks, QStringLiteral("Remarks"));
    }
    QLineEdit* code;
    QLineEdit* name;
    QPlainTextEdit* remarks;
    QStringList oldKeys;  // OldKey() as each after-post saw it

protected:
    // Returning false stops the save; the tests expect the dialog to stay open with its entries
    // and the row to stay pending in Insert or Edit.
    bool Validate() override {
        if (DSEdit->text(QStringLiteral("Id")).isEmpty()) {
            ShowInfo(QStringLiteral("仓库编码不能为空!"));
            return false;
        }
        return true;
    }
    // A renamed storage is carried into the stock rows that name it.
    void AfterPost() override {
        // In add mode OldKey() is an empty string, which the add test checks for.
        oldKeys << OldKey();
        // Only in edit mode (2) can the key have changed; the update runs after the post, so
        // Storage already holds the new Id, and OldKey() supplies the code the stock rows still
        // carry.
        if (EditMode == 2)
            Conn().exec(QStringLiteral("update GoodsStock set StorageNo = ? where StorageNo = ?"),
                        {DSEdit->value(QStringLiteral("Id")), OldKey()});
    }
};

class EditDialogTest : public ::testing::Test {
protected:
    // Each test starts with three storages, which load in Id order as CK0007, CK0099, K1, plus one
    // stock row that refers to CK0099 for the rename cascade.
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        biz().execScript(QStringLiteral(
            "insert into Storage (Id, Name) values ('CK0007', '七号库');"
            "insert into Storage (Id, Name) values ('CK0099', '主仓');"
            "insert into Storage (Id, Name) values ('K1', '门店');"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity) values ('SP01', 'CK0099', 5)"));
        reload();
    }
    // Both data modules are closed so that the next test's account set starts from its own
    // connection.
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    void reload() { list.load(biz(), QStringLiteral("select * from Storage order by Id")); }
    const db::Connection& biz() { return DMData().Conn(); }
    int count(const QString& sql, const QVariantList& v = {}) {
        return biz().scalar(sql, v).toInt();
    }
    // Opens the dialog on the list as the list's 新增 and 修改 do.
    void open(StorageEdit& d, int mode, bool autoCode = false) {
        // The mode, data set and AutoCode are set before show(), because the dialog reads them
        // when it is shown: the code field is already filled right after this returns.
        d.EditMode = mode;
        d.DSEdit = &list;
        d.AutoCode = autoCode;
        d.show();
        // Making the dialog the active window lets the simulated key presses and focus checks
        // reach it.
        QApplication::setActiveWindow(&d);
    }
    ProgramDir dir;
    data::DataSet list;
    // Collects the messages the dialog shows, so the tests can read their texts back and check
    // that none were shown.
    ui::ScriptedMessages messages;
};

}  // namespace

TEST_F(EditDialogTest, AddProposesTheNextCodeAndSavesTheRow) {
    StorageEdit d;
    open(d, 1, true);
    // With CK0007, CK0099 and K1 stored the proposal is CK0100: the CK prefix and the four-digit
    // width of CK0099 are kept and the tail is one more.
    EXPECT_EQ(d.code->text(), QStringLiteral("CK0100"));
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    d.name->setText(QStringLiteral("新仓"));
    d.BtSaveExit->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'CK0100' and "
                                   "Name = '新仓'")),
              1);
    // The list shows the saved row at once.
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_EQ(list.state(), data::DataSetState::Browse);
    EXPECT_EQ(list.text(QStringLiteral("Id")), QStringLiteral("CK0100"));
    EXPECT_EQ(d.oldKeys, QStringList{QString()});
    EXPECT_TRUE(messages.requests().isEmpty());

    // Without AutoCode the code field stays empty.
    StorageEdit plain;
    open(plain, 1);
    EXPECT_TRUE(plain.code->text().isEmpty());
    plain.BtCancelExit->click();
}

TEST_F(EditDialogTest, ProposedCodeFollowsTheTableContent) {
    // ProposedCode returns an optional string: a code when the stored codes end in digits, an
    // empty string when they do not (B12C ends in a letter), and no value at all for an empty
    // table.
    EXPECT_EQ(ProposedCode(biz(), QStringLiteral("Storage"), QStringLiteral("Id")),
              QStringLiteral("CK0100"));
    // Codes without a digit tail propose an empty code; an empty table proposes nothing.
    biz().execScript(
        QStringLiteral("delete from Storage; insert into Storage (Id) values ('B12C')"));
    EXPECT_EQ(ProposedCode(biz(), QStringLiteral("Storage"), QStringLiteral("Id")), QString());
    biz().execScript(QStringLiteral("delete from Storage"));
    EXPECT_EQ(ProposedCode(biz(), QStringLiteral("Storage"), QStringLiteral("Id")), std::nullopt);
    // A table name that carries extra SQL makes the call throw DbError instead of running the
    // statement.
    EXPECT_THROW(
        ProposedCode(biz(), QStringLiteral("Storage; drop table Goods"), QStringLiteral("Id")),
        db::DbError);
}

TEST_F(EditDialogTest, EditSavesTheRowAndTheRenameCascadeSeesTheOldCode) {
    ASSERT_TRUE(list.locate(QStringLiteral("Id"), {QStringLiteral("CK0099")}));
    StorageEdit d;
    open(d, 2);
    EXPECT_EQ(d.code->text(), QStringLiteral("CK0099"));
    EXPECT_EQ(d.name->text(), QStringLiteral("主仓"));
    d.code->setText(QStringLiteral("ZC01"));
    d.BtSaveExit->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // AfterPost saw the code from before the edit, and the GoodsStock row that named CK0099 now
    // names ZC01.
    EXPECT_EQ(d.oldKeys, QStringList{QStringLiteral("CK0099")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'ZC01' and "
                                   "Name = '主仓'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'CK0099'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsStock where StorageNo = 'ZC01'")), 1);
    // A rename replaces the row instead of adding one, so the list still has three rows.
    EXPECT_EQ(list.recordCount(), 3);
}

TEST_F(EditDialogTest, RefusedOrFailedSaveKeepsTheDialogAndTheRow) {
    StorageEdit d;
    open(d, 1);
    d.name->setText(QStringLiteral("无编码"));

    // Validation: its message, the dialog stays with the entries, nothing is appended.
    d.BtSaveExit->click();
    // Both save buttons run Validate first, so an empty code stops Save-and-exit and Save-and-add
    // alike.
    EXPECT_EQ(messages.lastText(), QStringLiteral("仓库编码不能为空!"));
    EXPECT_TRUE(d.isVisible());
    d.BtSaveAdd->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.name->text(), QStringLiteral("无编码"));
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    // The list still holds the unsaved row, so it counts four while the table keeps three.
    EXPECT_EQ(list.recordCount(), 4);  // three rows and the pending one

    // The database refuses a duplicate code: "存盘失败！", the row stays pending.
    messages.clear();
    d.code->setText(QStringLiteral("K1"));
    // K1 already exists, so the database refuses the insert; exactly one failure message is shown
    // and the typed code stays in the field.
    d.BtSaveAdd->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("存盘失败！")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.code->text(), QStringLiteral("K1"));
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage")), 3);

    // Corrected, 保存增加 saves and only then starts the next row.
    d.code->setText(QStringLiteral("K2"));
    d.BtSaveAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'K2' and "
                                   "Name = '无编码'")),
              1);
    EXPECT_EQ(d.EditMode, 1);
    EXPECT_EQ(list.state(), data::DataSetState::Insert);
    // Four saved rows plus the fresh pending one; the mode stays 1 and the bound fields are
    // cleared for the next entry.
    EXPECT_EQ(list.recordCount(), 5);
    EXPECT_TRUE(d.code->text().isEmpty());
    EXPECT_TRUE(d.name->text().isEmpty());

    // Leaving drops the new empty row.
    d.BtCancelExit->click();
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_EQ(list.state(), data::DataSetState::Browse);
}

TEST_F(EditDialogTest, NavigatorSavesBeforeMovingAndAFailedSaveStaysPut) {
    // Row 0 is CK0007, so First is disabled when the dialog opens in edit mode.
    list.first();
    StorageEdit d;
    open(d, 2);
    EXPECT_FALSE(d.BtFirst->isEnabled());
    EXPECT_EQ(d.BtFirst->toolTip(), QStringLiteral("首记录"));
    EXPECT_EQ(d.BtLast->toolTip(), QStringLiteral("末记录"));
    d.name->setText(QStringLiteral("七号库改"));
    // Next saves the changed name before it moves, and the dialog stays in Edit on the row it
    // reaches.
    d.BtNext->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'CK0007' and "
                                   "Name = '七号库改'")),
              1);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.state(), data::DataSetState::Edit);
    EXPECT_EQ(d.code->text(), QStringLiteral("CK0099"));

    // An invalid row keeps the dialog on it.
    d.code->clear();
    d.BtLast->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("仓库编码不能为空!"));
    // The failed save keeps the current row, and CK0099 is not written with an empty code.
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'CK0099'")), 1);

    d.code->setText(QStringLiteral("CK0099"));
    d.BtLast->click();
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(d.code->text(), QStringLiteral("K1"));
    // Row 2 is the last of the three, so Next is disabled.
    EXPECT_FALSE(d.BtNext->isEnabled());

    // From an added row: saved first, then the move edits the row reached.
    d.BtSaveAdd->click();
    d.code->setText(QStringLiteral("K5"));
    d.BtFirst->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Id = 'K5'")), 1);
    EXPECT_EQ(d.EditMode, 2);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(d.code->text(), QStringLiteral("CK0007"));
}

TEST_F(EditDialogTest, EscOrTheCloseBoxDropsThePendingRow) {
    // Esc and the window's close box must each end the dialog as Rejected and drop the pending row
    // from both the list and the table.
    for (bool esc : {true, false}) {
        StorageEdit d;
        open(d, 1);
        QTest::keyClicks(d.code, QStringLiteral("K8"));
        d.name->setText(QStringLiteral("不存"));
        if (esc)
            QTest::keyClick(d.name, Qt::Key_Escape);
        else
            d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(list.recordCount(), 3);
        EXPECT_EQ(list.state(), data::DataSetState::Browse);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Storage")), 3);
    }
    // A changed row in edit is restored.
    list.first();
    StorageEdit d;
    open(d, 2);
    d.name->setText(QStringLiteral("改了"));
    QTest::keyClick(d.name, Qt::Key_Escape);
    EXPECT_EQ(list.text(QStringLiteral("Name")), QStringLiteral("七号库"));
}

TEST_F(EditDialogTest, KeysMoveThroughTheFieldsAndTheLookIsTheDialogs) {
    // CurrImeName lives in the shared login context, so it is cleared again at the end of this
    // test.
    Login().CurrImeName = QStringLiteral("fcitx");
    StorageEdit d;
    open(d, 1);
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(255, 242, 222));
    EXPECT_EQ(d.Panel1->palette().color(QPalette::Window), QColor(255, 242, 222));
    EXPECT_EQ(d.BtSaveAdd->text(), QStringLiteral("保存增加(&A)"));
    EXPECT_EQ(d.BtSaveAdd->toolTip(), QStringLiteral("保存操作并新增一条记录"));
    EXPECT_EQ(d.BtSaveExit->toolTip(), QStringLiteral("保存操作并退出"));
    EXPECT_EQ(d.BtCancelExit->toolTip(), QStringLiteral("取消操作并退出"));
    // The login's input method name is copied onto the name and remarks editors as an imeName
    // property; the code field is not checked here.
    EXPECT_EQ(d.name->property("imeName").toString(), QStringLiteral("fcitx"));
    EXPECT_EQ(d.remarks->property("imeName").toString(), QStringLiteral("fcitx"));
    const QString shots = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        d.grab().save(QDir(shots).filePath(QStringLiteral("edit-dialog.png")));

    d.code->setFocus();
    // Return, Down and Up move focus between the fields, even inside the multi-line remarks
    // editor.
    QTest::keyClick(d.code, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.name);
    QTest::keyClick(d.name, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), d.remarks);
    QTest::keyClick(d.remarks, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), d.name);
    // Enter never saves by itself.
    EXPECT_TRUE(d.isVisible());
    // Neither Return nor the arrow keys save: the table still holds its three seeded rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage")), 3);
    Login().CurrImeName.clear();
}

TEST_F(EditDialogTest, WithoutAListTheDialogAddsThroughItsOwnRows) {
    StorageEdit d;
    d.EditMode = 1;
    d.AutoCode = true;
    d.show();
    // When no data set is assigned before show(), the dialog uses its own AdoqEdit, and it still
    // proposes a code and saves into Storage.
    EXPECT_EQ(d.DSEdit, &d.AdoqEdit);
    EXPECT_EQ(d.code->text(), QStringLiteral("CK0100"));
    d.name->setText(QStringLiteral("独立"));
    d.BtSaveExit->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Storage where Name = '独立'")), 1);
}
