// The category tree windows driven through their buttons, with the name dialog and the
// questions answered by script. With JXC_SCREENSHOT_DIR set the window's picture is saved there.
#include "base/DataModules.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/AltKey.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Category keys grow by two characters per level, with ParentKey naming the parent and '00'
// standing for the root. Row '0102' names a parent '0101' that is not there. The scripted messages
// and dialogs record what the windows show, and they answer with what each test queues.
class SortWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The account set is opened before each test seeds its rows, so biz() runs on that set's
        // data connection.
        dir.openAccountSet(QStringLiteral("测试"));
        biz().execScript(
            QStringLiteral("insert into GoodsSort values ('0001', '食品', '00');"
                           "insert into GoodsSort values ('000101', '饼干', '0001');"
                           "insert into GoodsSort values ('00010101', '苏打饼干', '000101');"
                           "insert into GoodsSort values ('0002', '日用品', '00');"
                           "insert into GoodsSort values ('0102', '孤儿', '0101');"
                           "insert into ClientSort values ('0001', '批发客户', '00');"
                           "insert into SupplierSort values ('0001', '厂家', '00')"));
    }
    // Both data modules are closed after each test.
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }
    const db::Connection& biz() { return DMData().Conn(); }
    int count(const QString& sql) { return biz().scalar(sql).toInt(); }
    QString nameOf(const QString& key) {
        return biz()
            .scalar(QStringLiteral("select SortName from GoodsSort where sKey = ?"), {key})
            .toString();
    }
    void open(TFrmSortData& w) {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // An ASSERT in a helper ends only the helper; the calling test goes on.
    void select(TFrmSortData& w, const QString& key) {
        QTreeWidgetItem* item = w.ItemOfKey(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        w.TreeView1->setCurrentItem(item);
    }
    // The next name dialog: checks the preset name, then confirms a new one with 确定 or with
    // Enter in the name.
    void nameDialogAnswers(const QString& preset, const QString& name, bool enter = false) {
        // The check runs only when the next dialog opens, so this helper is called before the
        // click that opens it. If no handler is queued, the dialog is cancelled.
        dialogs.onNext([preset, name, enter](QDialog* d) {
            auto* edit = qobject_cast<TFrmSortSetEdit*>(d);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->windowTitle(), QStringLiteral("分类名称"));
            EXPECT_EQ(edit->palette().color(QPalette::Window), QColor(204, 236, 255));
            EXPECT_EQ(edit->Edit1->text(), preset);
            EXPECT_EQ(edit->focusWidget(), edit->Edit1);
            edit->Edit1->setText(name);
            if (enter)
                QTest::keyClick(edit->Edit1, Qt::Key_Return);
            else
                edit->BtOK->click();
        });
    }
    // The names are read from AdoQuerySort rather than from the view, so they show the dataset
    // behind the grid.
    QStringList gridNames(TFrmSortData& w) {
        QStringList names;
        for (int r = 0; r < w.AdoQuerySort.recordCount(); ++r)
            names << w.AdoQuerySort.valueAt(r, QStringLiteral("SortName")).toString();
        return names;
    }

    ProgramDir dir;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};

// Lists direct children only, in tree order.
QStringList childCaptions(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

}  // namespace

TEST_F(SortWindowTest, OpensWithTheRootExpandedAndTheTopLevelInTheGrid) {
    TFrmGoodsSort w;
    open(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品分类"));
    EXPECT_EQ(w.TableCode, QStringLiteral("GoodsSort"));
    EXPECT_EQ(w.KeyColumn, QStringLiteral("sKey"));
    EXPECT_EQ(w.NameColumn, QStringLiteral("SortName"));
    // The two top-level items are the root and the orphan row, whose parent key matches no node.
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 2);
    QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_EQ(childCaptions(root), (QStringList{QStringLiteral("食品"), QStringLiteral("日用品")}));
    // The grandchild exists while its branch is still collapsed, so the whole tree is built at
    // opening.
    EXPECT_EQ(childCaptions(root->child(0)->child(0)), QStringList{QStringLiteral("苏打饼干")});
    // A row whose parent is missing shows beside the root.
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->text(0), QStringLiteral("孤儿"));

    // The grid lists the children of the current node, which is the root at opening.
    EXPECT_EQ(gridNames(w), (QStringList{QStringLiteral("食品"), QStringLiteral("日用品")}));
    auto* model = qobject_cast<data::DataSetModel*>(w.DBGrid1->model());
    ASSERT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("分类名称"));
    EXPECT_EQ(w.DBGrid1->columnWidth(0), 228);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("说明：双击所选类别或按确定选定退出！"));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(220, 232, 251));
    EXPECT_EQ(w.ToolBar1->palette().color(QPalette::Window), QColor(220, 232, 251));
    QStringList tools;
    for (QToolButton* b : {w.BtAdd, w.BtEdit, w.BtDelete, w.BtOK, w.BtExit, w.BtHelp})
        tools << b->text();
    // 修改 takes E as the window's description has it; 退出 shares the letter and closes by Esc.
    EXPECT_EQ(tools.join(u' '),
              QStringLiteral("新增(&A) 修改(&E) 删除(&D) 确定(&O) 退出(&E) 帮助(&H)"));

    // A click on a node lists its children.
    QTreeWidgetItem* food = w.ItemOfKey(QStringLiteral("0001"));
    const QRect r = w.TreeView1->visualItemRect(food);
    // The node is clicked at its drawn rectangle, so the mouse path is exercised rather than
    // setCurrentItem.
    QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(gridNames(w), QStringList{QStringLiteral("饼干")});
}

TEST_F(SortWindowTest, AddPutsANewCategoryUnderTheSelectedNode) {
    TFrmGoodsSort w;
    open(w);
    select(w, QStringLiteral("00"));
    nameDialogAnswers(QString(), QStringLiteral("饮料"));
    w.BtAdd->click();
    // A new key is the parent key plus two digits. Under '00' the children are 0001 and 0002, so
    // the new one is '00' + '03' = '0003'.
    EXPECT_EQ(nameOf(QStringLiteral("0003")), QStringLiteral("饮料"));
    EXPECT_EQ(childCaptions(w.TreeView1->topLevelItem(0)).last(), QStringLiteral("饮料"));
    EXPECT_EQ(gridNames(w).last(), QStringLiteral("饮料"));

    select(w, QStringLiteral("00010101"));
    nameDialogAnswers(QString(), QStringLiteral("咸味"), true);
    w.BtAdd->click();
    // Under 00010101 there is no child yet, so the first child gets the key + '01'.
    EXPECT_EQ(nameOf(QStringLiteral("0001010101")), QStringLiteral("咸味"));
    EXPECT_NE(w.ItemOfKey(QStringLiteral("0001010101")), nullptr);

    // Cancelled or empty names add nothing.
    const int before = count(QStringLiteral("select count(*) from GoodsSort"));
    w.BtAdd->click();  // no scripted answer: the name dialog is cancelled
    nameDialogAnswers(QString(), QString());
    w.BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsSort")), before);
    EXPECT_TRUE(messages.requests().isEmpty());

    // No node selected: the refusal, and no name dialog.
    w.TreeView1->setCurrentItem(nullptr);
    w.BtAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("请选择左边父类别名称!"));
    // The count of 4 is the two adds, the cancelled dialog and the empty name; the refusal opens
    // no fifth dialog.
    EXPECT_EQ(dialogs.shown().size(), 4);
}

TEST_F(SortWindowTest, AddBeyondTheLimitsShowsWhyAndWritesNothing) {
    QString key = QStringLiteral("00010101");
    // Three levels are appended below 00010101, so the selected key ends up 14 characters long.
    for (int level = 4; level <= 6; ++level) {
        const QString child = key + QStringLiteral("01");
        biz().exec(QStringLiteral("insert into GoodsSort values (?, ?, ?)"),
                   {child, QStringLiteral("层"), key});
        key = child;
    }
    TFrmGoodsSort w;
    open(w);
    select(w, key);
    nameDialogAnswers(QString(), QStringLiteral("第七层"));
    w.BtAdd->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("分类不支持8层以上,请重新建类!"));
    // After the refusal the deepest node has no child in the tree and none in the table.
    EXPECT_EQ(w.ItemOfKey(key)->childCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsSort where ParentKey = '") + key +
                    QStringLiteral("'")),
              0);
}

TEST_F(SortWindowTest, RenameCarriesTheNameAndTheRootStaysAsItIs) {
    biz().exec(
        QStringLiteral("insert into Goods (Id, Name, SortCode, SortName) values "
                       "('SP01', '苏打', '000101', '饼干')"));
    TFrmGoodsSort w;
    open(w);
    select(w, QStringLiteral("000101"));
    nameDialogAnswers(QStringLiteral("饼干"), QStringLiteral("饼干糕点"));
    w.BtEdit->click();
    EXPECT_EQ(nameOf(QStringLiteral("000101")), QStringLiteral("饼干糕点"));
    EXPECT_EQ(w.ItemOfKey(QStringLiteral("000101"))->text(0), QStringLiteral("饼干糕点"));
    // Renaming also rewrites SortName on goods filed under that key.
    EXPECT_EQ(biz().scalar(QStringLiteral("select SortName from Goods where Id = 'SP01'")),
              QStringLiteral("饼干糕点"));

    // The root is neither renamed nor deleted: no dialog, no question.
    select(w, QStringLiteral("00"));
    w.BtEdit->click();
    w.BtDelete->click();
    // The single dialog is the rename above; the root opened neither a dialog nor a question.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(messages.requests().isEmpty());
}

TEST_F(SortWindowTest, AltERenamesAndEscCloses) {
    TFrmGoodsSort w;
    open(w);
    select(w, QStringLiteral("0001"));
    nameDialogAnswers(QStringLiteral("食品"), QStringLiteral("食品饮料"));
    // The tool buttons click a moment after their key.
    pressAltKey(w.TreeView1, Qt::Key_E);
    EXPECT_EQ(nameOf(QStringLiteral("0001")), QStringLiteral("食品饮料"));
    EXPECT_TRUE(w.isVisible());
    QApplication::setActiveWindow(&w);
    QTest::keyClick(w.TreeView1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SortWindowTest, NamesEditedInTheGridReachTheTableAndTheTree) {
    TFrmGoodsSort w;
    open(w);
    auto* model = qobject_cast<data::DataSetModel*>(w.DBGrid1->model());
    ASSERT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    // Editing the grid cell goes through the model's setData, which writes to the table.
    ASSERT_TRUE(model->setData(model->index(1, 0), QStringLiteral("日化")));
    EXPECT_EQ(nameOf(QStringLiteral("0002")), QStringLiteral("日化"));
    // After the edit the dataset is back in Browse, so the grid holds no pending change.
    EXPECT_EQ(w.AdoQuerySort.state(), data::DataSetState::Browse);
    EXPECT_EQ(w.ItemOfKey(QStringLiteral("0002"))->text(0), QStringLiteral("日化"));
    select(w, QStringLiteral("0002"));
    w.BtOK->click();
    // 确定 takes the name as renamed in the grid.
    EXPECT_EQ(w.SelectedText, QStringLiteral("日化"));
}

TEST_F(SortWindowTest, DeleteAsksFirstAndRefusesACategoryInUse) {
    TFrmGoodsSort w;
    open(w);
    select(w, QStringLiteral("0001"));
    messages.answer(QStringLiteral("取消"));
    w.BtDelete->click();
    ASSERT_EQ(messages.requests().size(), 1);
    const ui::MessageRequest& q = messages.requests().first();
    EXPECT_EQ(q.caption, QStringLiteral("提示！"));
    EXPECT_EQ(q.text,
              QStringLiteral("请不要随意删除,否则会影响正常运行,是否确定删除此类及其所有子类？"));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    // Button 1 is 取消, so Enter on the question does not delete.
    EXPECT_EQ(q.defaultButton, 1);
    EXPECT_EQ(q.icon, ui::MsgIcon::Question);
    // The like '0001%' pattern counts the node and everything below it; all three rows are still
    // there after 取消.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsSort where sKey like '0001%'")), 3);

    // A goods item filed two levels down keeps the whole branch.
    biz().exec(
        QStringLiteral("insert into Goods (Id, Name, SortCode) values ('SP01', '苏打', "
                       "'00010101')"));
    messages.clear();
    w.BtDelete->click();
    // Goods filed two levels below the node block deleting the whole branch.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该类别还有商品数据,不能删除!")});
    EXPECT_NE(w.ItemOfKey(QStringLiteral("0001")), nullptr);

    biz().exec(QStringLiteral("delete from Goods"));
    messages.clear();
    messages.answer(QStringLiteral("确定"));
    w.BtDelete->click();
    // Once confirmed, the node and all its descendants leave the table and the tree, while the
    // sibling 0002 stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsSort where sKey like '0001%'")), 0);
    EXPECT_EQ(w.ItemOfKey(QStringLiteral("0001")), nullptr);
    EXPECT_EQ(w.ItemOfKey(QStringLiteral("00010101")), nullptr);
    EXPECT_EQ(gridNames(w), QStringList{QStringLiteral("日用品")});
    EXPECT_EQ(nameOf(QStringLiteral("0002")), QStringLiteral("日用品"));
}

// Each tree checks its own master table before a delete, so a client or a supplier filed under
// 0001 blocks it.
TEST_F(SortWindowTest, ClientAndSupplierTreesCheckTheirOwnRows) {
    biz().exec(
        QStringLiteral("insert into Client (Id, Name, SortCode) values ('C1', '甲', "
                       "'0001')"));
    biz().exec(
        QStringLiteral("insert into Supplier (Id, Name, SortCode) values ('S1', '乙', "
                       "'0001')"));
    TFrmClientSort client;
    TFrmSupplierSort supplier;
    struct Case {
        TFrmSortData* window;
        const char* caption;
        const char* name;
        const char* refusal;
    } cases[] = {
        {&client, "客户分类", "批发客户", "该类别还有客户数据,不能删除!"},
        {&supplier, "供应商分类", "厂家", "该类别还有供应商数据,不能删除!"},
    };
    for (const Case& c : cases) {
        open(*c.window);
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.caption));
        ASSERT_NE(c.window->ItemOfKey(QStringLiteral("0001")), nullptr);
        EXPECT_EQ(c.window->ItemOfKey(QStringLiteral("0001"))->text(0), QString::fromUtf8(c.name));
        select(*c.window, QStringLiteral("0001"));
        messages.clear();
        c.window->BtDelete->click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.refusal)});
    }
}

TEST_F(SortWindowTest, PickModeReturnsTheChosenNodeAndNothingAfterExit) {
    // 确定, Enter in the tree and a double-click each choose and close.
    dialogs.onNext([this](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        // Windows opened by PickCategory have PickMode 1.
        EXPECT_EQ(w->PickMode, 1);
        select(*w, QStringLiteral("000101"));
        w->BtOK->click();
    });
    dialogs.onNext([this](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        select(*w, QStringLiteral("0002"));
        w->TreeView1->setFocus();
        QTest::keyClick(w->TreeView1, Qt::Key_Return);
    });
    dialogs.onNext([](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        QTreeWidgetItem* item = w->ItemOfKey(QStringLiteral("0001"));
        const QPoint at = w->TreeView1->visualItemRect(item).center();
        // A double-click reaches a widget as press, release, double-click, release.
        QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
    });
    struct Want {
        const char* key;
        const char* name;
    } wants[] = {{"000101", "饼干"}, {"0002", "日用品"}, {"0001", "食品"}};
    for (const Want& want : wants) {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"));
        EXPECT_EQ(c.key, QString::fromLatin1(want.key));
        EXPECT_EQ(c.name, QString::fromUtf8(want.name));
    }
    EXPECT_EQ(dialogs.shown().last(), QStringLiteral("商品分类"));

    // 退出 and Esc return nothing, even after a choice was highlighted.
    dialogs.onNext([this](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        select(*w, QStringLiteral("0001"));
        w->BtExit->click();
    });
    dialogs.onNext([](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        QTest::keyClick(w->TreeView1, Qt::Key_Escape);
    });
    for (int i = 0; i < 2; ++i) {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"));
        EXPECT_TRUE(c.key.isEmpty());
        EXPECT_TRUE(c.name.isEmpty());
    }

    // Each master table picks from its own tree; other tables have none.
    dialogs.onNext([this](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        select(*w, QStringLiteral("0001"));
        w->BtOK->click();
    });
    dialogs.onNext([this](QDialog* d) {
        auto* w = static_cast<TFrmSortData*>(d);
        select(*w, QStringLiteral("0001"));
        w->BtOK->click();
    });
    EXPECT_EQ(PickCategory(QStringLiteral("Client")).name, QStringLiteral("批发客户"));
    EXPECT_EQ(PickCategory(QStringLiteral("Supplier")).name, QStringLiteral("厂家"));
    const int shown = static_cast<int>(dialogs.shown().size());
    // Storage has no category tree, so nothing opens and the key comes back empty.
    EXPECT_TRUE(PickCategory(QStringLiteral("Storage")).key.isEmpty());
    EXPECT_EQ(dialogs.shown().size(), shown);
}

// Outside pick mode, 确定 records the choice but leaves the window open; only Esc closes it.
TEST_F(SortWindowTest, MaintenanceChoiceKeepsTheWindowOpen) {
    TFrmGoodsSort w;
    open(w);
    select(w, QStringLiteral("0002"));
    w.BtOK->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.SelectedKey, QStringLiteral("0002"));
    EXPECT_EQ(w.SelectedText, QStringLiteral("日用品"));
    QTest::keyClick(w.TreeView1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SortWindowTest, Screenshot) {
    TFrmGoodsSort w;
    open(w);
    w.TreeView1->expandAll();
    QTreeWidgetItem* food = w.ItemOfKey(QStringLiteral("0001"));
    QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {},
                      w.TreeView1->visualItemRect(food).center());
    const QImage img = w.grab().toImage();
    EXPECT_FALSE(img.isNull());
    const QString out = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    // The picture is saved only when the variable names a folder, and the test passes either way.
    if (!out.isEmpty())
        img.save(QDir(out).filePath(QStringLiteral("category-tree.png")));
}
