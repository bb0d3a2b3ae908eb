/*
 * Shows what the dialog base classes do when they are shown, closed or given keys. The condition
 * dialog moves focus on Enter and never accepts by itself. Escape rejects it, and each showing
 * runs `InitForm` again. F1 reports a missing help file. A library dialog runs its two hooks in
 * order and deletes itself on close. The wait boxes have fixed sizes. `LayoutDialogTest` opens a
 * set in a scratch program folder and scripts its dialogs. Through it, the interface-layout dialog
 * is shown to change the `IsVisible` flags in `TableStructure` only on confirm, and a grid's saved
 * layout is shown to follow the on-screen column order.
 */
#include "base/DataModules.h"
#include "components/controls/FrmBase.h"
#include "components/controls/KZStdCtrls.h"
#include "forms/FrmBaseCond.h"
#include "forms/FrmSetInterface.h"
#include "forms/FrmShowMess.h"
#include "forms/LayoutGrid.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Two edits in `Panel1` give Enter somewhere to move focus. `inits` counts the calls to
// `InitForm`.
class Cond : public TFrmBaseCond {
public:
    Cond() {
        auto* l = new QVBoxLayout(Panel1);
        first = new QLineEdit(Panel1);
        last = new QLineEdit(Panel1);
        l->addWidget(first);
        l->addWidget(last);
    }
    int inits = 0;
    QLineEdit* first;
    QLineEdit* last;

protected:
    void InitForm() override {
        // The base's `InitForm` runs first, so its title, colour and label are in place. The count
        // then grows by one per showing.
        TFrmBaseCond::InitForm();
        ++inits;
    }
};

TEST(FormBases, ConditionDialogMovesOnWithEnterAndNeverConfirmsByItself) {
    Cond d;
    d.show();
    // Key clicks and `focusWidget()` act on the active window only, so the dialog is made active
    // before them.
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.inits, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("查询条件"));
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(255, 242, 222));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("请输入查询条件(空格为所有):"));
    d.first->setFocus();
    QTest::keyClick(d.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.last);
    // Enter on the last edit moves focus to a button. The dialog stays open with result 0, so it
    // never confirms by itself.
    QTest::keyClick(d.last, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    d.BtConfirm->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Nothing was typed, so confirming leaves `WhereClause` empty.
    EXPECT_TRUE(d.WhereClause.isEmpty());
}

TEST(FormBases, EscClosesAndEachShowingInitialises) {
    Cond d;
    d.show();
    QTest::keyClick(d.last, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // A second showing runs `InitForm` again, which is why `inits` becomes 2.
    d.show();
    EXPECT_EQ(d.inits, 2);
}

TEST(FormBases, F1WithoutTheHelpFileReportsItAndTheWindowStays) {
    ProgramDir dir;  // no Havrel.chm in the program folder
    ui::ScriptedMessages messages;
    Cond d;
    d.show();
    QTest::keyClick(d.first, Qt::Key_F1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Havrel.chm")));
    EXPECT_TRUE(d.isVisible());
}

class Library : public TFrmDlgBase {
public:
    QStringList calls;

protected:
    void InitForm() override { calls << QStringLiteral("init"); }
    void AfterInitForm() override { calls << QStringLiteral("after"); }
};

TEST(FormBases, LibraryDialogRunsItsHooksAndFreesItselfOnClose) {
    // The dialog has no parent, so `QPointer` is used to see it deleted. It becomes null once the
    // deferred delete posted by the close has run.
    QPointer<Library> d = new Library;
    d->show();
    EXPECT_EQ(d->calls, (QStringList{QStringLiteral("init"), QStringLiteral("after")}));
    EXPECT_EQ(d->BtnClose->caption(), QStringLiteral("退出"));
    EXPECT_EQ(d->BtnClose->toolTip(), QStringLiteral("退出当前模块"));
    QTest::mouseClick(d->BtnClose, Qt::LeftButton);
    // Delivering the deferred-delete events runs the deletion scheduled by the close; without this
    // the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST(FormBases, WaitBoxes) {
    TFrmShowMess mess;
    ShowNow(&mess);
    EXPECT_EQ(mess.size(), QSize(325, 70));
    EXPECT_EQ(mess.Label1->text(), QStringLiteral("正在处理数据，请梢候... ..."));
    EXPECT_TRUE(mess.windowTitle().isEmpty());
    TFrmShowProcMess proc;
    ShowNow(&proc);
    proc.setPosition(20);
    EXPECT_EQ(proc.PB->value(), 20);
    EXPECT_EQ(proc.size(), QSize(325, 54));
}

class LayoutDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dir.openAccountSet(QStringLiteral("测试")); }
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    // Counts the `SystemLog` columns marked visible in `TableStructure`. The set starts with 3
    // visible out of the 4 that are offered.
    int visible() {
        return DMSystem()
            .SysConn()
            .scalar(QStringLiteral("select count(*) from TableStructure where TableCode = "
                                   "'SystemLog' and IsVisible = 1"))
            .toInt();
    }
    ProgramDir dir;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedMessages messages;
};

TEST_F(LayoutDialogTest, ConfirmWritesAndEscapeDropsTheEdits) {
    dialogs.onNext([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("界面设置"));
        auto* grid = d->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        // `SystemLog` has five columns, but `LogId` is never offered, which leaves 4 rows.
        ASSERT_EQ(grid->rowCount(), 4);  // LogId is not offered
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("操作员"));
        EXPECT_EQ(grid->columnWidth(0), 92);
        grid->item(0, 1)->setCheckState(Qt::Unchecked);
        // Escape discards the unchecked box, so the count stays at 3 and `ShowSetInterface`
        // returns false.
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowSetInterface(QStringLiteral("FrmLog")));
    EXPECT_EQ(visible(), 3);

    dialogs.onNext([](QDialog* d) {
        auto* grid = d->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
        grid->item(0, 1)->setCheckState(Qt::Unchecked);
        // One column is hidden and another shown, so the count stays at 3. Only the renamed `Type`
        // caption shows that the confirm was written.
        grid->item(3, 1)->setCheckState(Qt::Checked);
        grid->item(3, 0)->setText(QStringLiteral("进出"));
        d->findChild<QPushButton*>(QStringLiteral("BtOK"))->click();
    });
    EXPECT_TRUE(ShowSetInterfaceT(QStringLiteral("SystemLog")));
    EXPECT_EQ(visible(), 3);
    EXPECT_EQ(DMSystem()
                  .SysConn()
                  .scalar(QStringLiteral("select ColumnsName from TableStructure where "
                                         "ColumnsCode = 'Type' and IsVisible = 1"))
                  .toString(),
              QStringLiteral("进出"));

    // An unknown module offers no rows, and rejecting the dialog returns false.
    dialogs.onNext([](QDialog* d) {
        EXPECT_EQ(d->findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount(), 0);
        d->reject();
    });
    EXPECT_FALSE(ShowSetInterface(QStringLiteral("FrmNoSuchModule")));
}

TEST_F(LayoutDialogTest, GridFollowsTheLayoutAndItsSaveKeepsTheScreenOrder) {
    data::DataSet ds;
    ds.load(DMSystem().SysConn(),
            QStringLiteral("select LogId, UseCode, IntoTime, ModuleCode, Type from SystemLog"));
    data::DataSetModel model(&ds);
    QTableView view;
    view.setModel(&model);
    const ColumnLayouts layouts = Layouts();
    ApplyLayout(&view, &model, layouts.visibleColumns(QStringLiteral("SystemLog")));
    // Only the 3 visible columns of the five selected remain in the model.
    ASSERT_EQ(model.columnCount(), 3);
    QHeaderView* h = view.horizontalHeader();
    EXPECT_EQ(model.headerData(h->logicalIndex(0), Qt::Horizontal).toString(),
              QStringLiteral("操作员"));
    EXPECT_EQ(model.headerData(h->logicalIndex(1), Qt::Horizontal).toString(),
              QStringLiteral("时 间"));
    EXPECT_EQ(h->sectionSize(h->logicalIndex(2)), 200);

    // The user drags 模块名称 to the front and narrows it; the save stores what is on screen.
    h->moveSection(2, 0);
    h->resizeSection(h->logicalIndex(0), 111);
    layouts.saveGrid(QStringLiteral("SystemLog"), DisplayedColumns(&view, &model));
    const QList<LayoutColumn> rows = layouts.visibleColumns(QStringLiteral("SystemLog"));
    EXPECT_EQ(rows[0].code, QStringLiteral("ModuleCode"));
    EXPECT_EQ(rows[0].width, 111);
    // Order is stored counting from 1 in on-screen order, not in the model's column order.
    EXPECT_EQ(rows[0].order, 1);
}

}  // namespace
