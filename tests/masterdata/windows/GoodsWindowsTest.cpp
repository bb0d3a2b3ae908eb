// The goods list, its edit dialog, the goods picker and the stock view, built offscreen on an
// account set made from the templates and driven with keys, clicks and scripted answers. With
// JXC_SHOTS set the windows' pictures are saved there.
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/GoodsSearch.h"
#include "masterdata/windows/FrmFindGoods.h"
#include "masterdata/windows/FrmFindGoodsA.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmShowStock.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Grabs the widget as it is drawn now and saves it as a PNG named after the picture under the
// JXC_SHOTS directory; when the variable is unset nothing is grabbed or written, so ordinary runs
// leave no files behind.
void Shot(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name + QStringLiteral(".png"));
}

// Six goods: two in category 01 (one of them in its sub-category 0101), one stopped, one with
// stock in two storages; storages K1 and K2.
class GoodsWindows : public ::testing::Test {
protected:
    // Each test starts from a freshly opened account set, so the rows inserted here are the only
    // goods, categories, storages and stock it sees; the stopped X01 and the stock rows are what
    // the picker, delete and rename tests depend on.
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        // Two price decimals is why prices read back as 1.50, 0.00 and 3.00 in the dialogs and the
        // list.
        Login().PriceDeci = 2;
        // With no quantity decimals an emptied or new quantity field reads back as a bare 0.
        Login().QuantDeci = 0;
        // A01 holds 0 in K1 and 5 in K2, so it cannot be deleted; A02 has only a 0 row, which must
        // not block its deletion; SP0099 is the highest SP code, after which the edit dialog
        // proposes SP0100.
        biz().execScript(QStringLiteral(
            "insert into GoodsSort (sKey, SortName, ParentKey) values ('01', '文具', ''),"
            " ('0101', '笔类', '01'), ('02', '五金', '');"
            "insert into Storage (Id, Name) values ('K1', '总仓'), ('K2', '门店');"
            "insert into Goods (Id, Id1, Name, Unit, SortCode, SortName, Factory, Positions,"
            " Supplier, SupplierName, InPrice, py, IsStop) values"
            " ('A01', 'QB', '铅笔', '支', '0101', '笔类', '上海', 'H1', 'S1', '华东文具', 1.5,"
            "  'qb', 0),"
            " ('A02', 'GB', '钢笔', '支', '0101', '笔类', '上海', 'H2', 'S1', '华东文具', 12,"
            "  'gb', 0),"
            " ('B01', 'BJB', '笔记本', '本', '01', '文具', '北京', 'J1', 'S2', '北方纸业', 5,"
            "  'bjb', 0),"
            " ('C01', 'LS', '螺丝', '个', '02', '五金', '温州', 'W1', 'S3', '温州五金', 0.1,"
            "  'ls', 0),"
            " ('SP0099', 'LM', '螺母', '个', '02', '五金', '温州', 'W2', 'S3', '温州五金', 0.2,"
            "  'lm', 0),"
            " ('X01', 'FB', '废笔', '支', '0101', '笔类', '上海', 'H9', 'S1', '华东文具', 1,"
            "  'fb', 1);"
            "insert into GoodsStock (GoodsId, StorageNo, Quantity) values ('A01', 'K1', 0),"
            " ('A01', 'K2', 5), ('A02', 'K1', 0)"));
    }
    // SupplierPicker is reset because a test installs a lambda into it that would otherwise
    // outlive the fixture; the list window is released before the two data modules are closed.
    void TearDown() override {
        SupplierPicker() = nullptr;
        list.reset();
        DMData().Close();
        DMSystem().Close();
    }
    // The business connection, holding goods, categories, storages and stock.
    const db::Connection& biz() { return DMData().Conn(); }
    // The system connection, where the picker's kept search mode and the user module rights are
    // read and written.
    const db::Connection& sys() { return DMSystem().SysConn(); }
    // Returns the first column of the query's first row as an int, which suits the count(*) checks
    // below.
    int count(const QString& sql, const QVariantList& v = {}) {
        return biz().scalar(sql, v).toInt();
    }

    // The window is made active as well as shown so that simulated keys and focus changes reach
    // it.
    void OpenList() {
        list = std::make_unique<TFrmGoodsData>();
        list->show();
        QApplication::setActiveWindow(list.get());
    }
    // Joins the Id of every loaded record in the data set's current order; an empty data set gives
    // an empty string.
    QString ListIds() {
        QStringList ids;
        for (int r = 0; r < list->Data().recordCount(); ++r)
            ids << list->Data().valueAt(r, QStringLiteral("Id")).toString();
        return ids.join(u',');
    }
    // The next category tree answers with the category (an empty key: closed without a choice).
    void PickNextCategory(const QString& key, const QString& name) {
        // The handler is queued for the next dialog the scripted runner shows, so it must be
        // registered before the click that opens the tree.
        dialogs.onNext([key, name](QDialog* d) {
            auto* tree = qobject_cast<TFrmSortData*>(d);
            ASSERT_NE(tree, nullptr);
            // The tree is expected to have been opened for picking a category, in PickMode 1.
            EXPECT_EQ(tree->PickMode, 1);
            // An empty key stands for a user who closes the tree without choosing, which callers
            // must treat as no change.
            if (key.isEmpty()) {
                d->reject();
                return;
            }
            // The key and the name are set before accepting because the opener reads them from the
            // tree once it closes.
            tree->SelectedKey = key;
            tree->SelectedText = name;
            d->accept();
        });
    }
    // The next goods dialog is handed to the test's steps.
    void WithNextDialog(std::function<void(TFrmGoodsDataEdit&)> steps) {
        // If the next dialog is of another kind, the ASSERT fails the test and returns from this
        // handler only, so the steps never run.
        dialogs.onNext([steps](QDialog* d) {
            auto* edit = qobject_cast<TFrmGoodsDataEdit*>(d);
            ASSERT_NE(edit, nullptr);
            // Activating the dialog lets the steps' key clicks and focus changes take effect
            // inside it.
            QApplication::setActiveWindow(edit);
            steps(*edit);
        });
    }

    // Supplies the program directory in which the account set is opened.
    ProgramDir dir;
    // Records each message text shown and supplies scripted button answers, such as 确定 for a
    // confirmation.
    ui::ScriptedMessages messages;
    // Runs dialogs through handlers queued with onNext and records the titles of the dialogs
    // shown.
    ui::ScriptedDialogs dialogs;
    // Owned by the fixture so that TearDown can release it in a fixed order.
    std::unique_ptr<TFrmGoodsData> list;
};

// Runs the query's SQL with its bound values and collects the first column of each row in the
// order the query returns them.
QStringList Ids(const db::Connection& conn, const GoodsSearch::Query& q) {
    QSqlQuery rows = conn.exec(q.sql, q.values);
    QStringList ids;
    while (rows.next())
        ids << rows.value(0).toString();
    return ids;
}

}  // namespace

// Each case checks which active goods the picker's candidate query returns for a search mode, a
// text and a category key, and in what order.
TEST_F(GoodsWindows, PickerCandidatesByModeTextAndCategory) {
    struct Case {
        int mode;
        const char* text;
        const char* category;
        const char* ids;  // in the mode's order
    };
    // For example "笔" matches the names 铅笔, 钢笔 and 笔记本 but not the stopped 废笔; "a0" matches the
    // codes A01 and A02 regardless of case; "gb" matches only 钢笔's search code; and mode 4's "B"
    // gives B01 alone, so the short code must start with the text, since GB and FB also contain a
    // B.
    const Case cases[] = {
        // Code prefix, name, or search codes; the stopped 废笔 never.
        {0, "笔", "", "A01,A02,B01"},
        {0, "a0", "", "A01,A02"},
        {0, "gb", "", "A02"},
        {0, "", "", "A01,A02,B01,C01,SP0099"},
        {1, "五", "", "C01,SP0099"},
        {2, "上", "", "A01,A02"},
        {3, "W", "", "C01,SP0099"},
        {4, "B", "", "B01"},
        {5, "S1", "", "A01,A02"},
        // A category and its sub-categories, alone or with the text.
        {0, "", "01", "A01,A02,B01"},
        {0, "本", "01", "B01"},
        {0, "笔", "0101", "A01,A02"},
        // Wildcards and quotes are plain text.
        {0, "%", "", ""},
        {0, "O'Brien", "", ""},
        // An unknown mode searches as mode 0.
        {9, "钢", "", "A02"},
    };
    // On a failure the mode and the text are streamed with the message to show which case went
    // wrong.
    for (const Case& c : cases) {
        const GoodsSearch::Query q = GoodsSearch::candidates(c.mode, QString::fromUtf8(c.text),
                                                             QString::fromUtf8(c.category));
        EXPECT_EQ(Ids(biz(), q).join(u','), QString::fromUtf8(c.ids)) << c.mode << c.text;
    }
    // Mode 1 orders by category name, in the database's text order.
    EXPECT_EQ(Ids(biz(), GoodsSearch::candidates(1, QString(), QString())).join(u','),
              QStringLiteral("C01,SP0099,B01,A01,A02"));

    // At most 300 candidates.
    for (int i = 0; i < 310; ++i)
        biz().exec(QStringLiteral("insert into Goods (Id, Name) values (?, '批量')"),
                   {QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))});
    // The 310 added rows are Z000 to Z309, all named 批量, so the text matches every one of them and
    // only the limit of 300 keeps the result short.
    EXPECT_EQ(Ids(biz(), GoodsSearch::candidates(0, QStringLiteral("批量"), {})).size(), 300);
}

TEST_F(GoodsWindows, PickerModeIsKeptForTheNextPicker) {
    // A new system database has no kept mode, which reads as mode 0.
    EXPECT_EQ(GoodsSearch::storedMode(sys()), 0);
    {
        // The picker lives in its own scope, so it is destroyed before the stored mode is read
        // back.
        TFrmFindGoods picker;
        picker.show();
        EXPECT_EQ(picker.TbCaption->text(), QStringLiteral("按编码或名称"));
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择商品"));
        QStringList items;
        for (QAction* a : picker.PopupMenu1->actions())
            items << a->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("按编码或名称"), QStringLiteral("按类别查找"),
                                      QStringLiteral("按产地查找"), QStringLiteral("按简码查找"),
                                      QStringLiteral("按供应商查找")}));
        // The fourth menu item selects mode 4, searching the short code in Id1: mode 3 has no item
        // in the five-entry menu, so menu positions and mode numbers differ from there on.
        picker.PopupMenu1->actions()[3]->trigger();
        EXPECT_EQ(picker.TbCaption->text(), QStringLiteral("按简码查找"));
        EXPECT_EQ(picker.SearchColumn, QStringLiteral("Id1"));
        // The rows read are sorted by the short code at once: BJB first.
        EXPECT_EQ(picker.ADOQuery1.valueAt(0, QStringLiteral("Id")).toString(),
                  QStringLiteral("B01"));
        // The mode is kept even though the picker is cancelled, as the check after the scope
        // shows.
        picker.BtCancel->click();
    }
    EXPECT_EQ(GoodsSearch::storedMode(sys()), 4);
    TFrmFindGoods next;
    next.show();
    EXPECT_EQ(next.TbCaption->text(), QStringLiteral("按简码查找"));
    // A lowercase "l" finds LS and LM, so the short-code search ignores case.
    QTest::keyClicks(next.Edit1, QStringLiteral("l"));
    EXPECT_EQ(next.ADOQuery1.recordCount(), 2);

    // A kept mode without a menu item still searches; an unknown one is mode 0.
    GoodsSearch::storeMode(sys(), 3);
    EXPECT_EQ(GoodsSearch::storedMode(sys()), 3);
    EXPECT_EQ(GoodsSearch::mode(3).caption, QStringLiteral("按货位查找"));
    // Storing 7, a mode with no definition, reads back as 0.
    GoodsSearch::storeMode(sys(), 7);
    EXPECT_EQ(GoodsSearch::storedMode(sys()), 0);
}

TEST_F(GoodsWindows, PickerTypingCategoryAndChoice) {
    // A preset SelectedId becomes the search text when the picker is shown, and its candidates are
    // loaded at once: "A0" gives A01 and A02.
    TFrmFindGoods picker;
    picker.SelectedId = QStringLiteral("A0");
    picker.show();
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(picker.Edit1->text(), QStringLiteral("A0"));
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 2);

    // A category: the candidates of the category alone until the text changes.
    PickNextCategory(QStringLiteral("01"), QStringLiteral("文具"));
    // Choosing category 01 drops the text's filter and lists A01, A02 and B01, the category
    // together with its sub-category 0101, and the button turns into the cancel button.
    picker.BtSort->click();
    EXPECT_TRUE(picker.SortChosen);
    EXPECT_EQ(picker.BtSort->text(), QStringLiteral("取消类别(&S)"));
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 3);
    picker.Edit1->clear();
    // The character is delivered as the event's text with no key code, so the edit receives it
    // just as typed text.
    QTest::sendKeyEvent(QTest::Click, picker.Edit1, Qt::Key_unknown, QStringLiteral("本"),
                        Qt::NoModifier);
    EXPECT_EQ(picker.Edit1->text(), QStringLiteral("本"));
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 1);  // 笔记本 within 文具
    // 取消类别: every active item again.
    picker.BtSort->click();
    EXPECT_FALSE(picker.SortChosen);
    EXPECT_EQ(picker.BtSort->text(), QStringLiteral("选择类别(&S)"));
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 5);
    // A tree closed without a choice changes nothing.
    PickNextCategory(QString(), QString());
    // The tree is rejected here, so SortChosen stays false and the five rows stay loaded.
    picker.BtSort->click();
    EXPECT_FALSE(picker.SortChosen);
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 5);

    Shot(&picker, QStringLiteral("goods-picker"));
    // 钢 leaves 钢笔 as the only and so the highlighted row, which Return then takes as the choice.
    picker.Edit1->setText(QStringLiteral("钢"));
    QTest::keyClick(picker.Edit1, Qt::Key_Return);  // the highlighted row
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.SelectedId, QStringLiteral("A02"));
    EXPECT_EQ(picker.SelectedName, QStringLiteral("钢笔"));
}

TEST_F(GoodsWindows, BillPickerAddsAGoodsItemAndListsIt) {
    // The bill picker is preset with a name that matches no goods, so it opens with no rows.
    TFrmFindGoodsA picker;
    picker.SelectedId = QStringLiteral("铅笔刀");
    picker.show();
    QApplication::setActiveWindow(&picker);
    EXPECT_EQ(picker.ADOQuery1.recordCount(), 0);
    bool added = false;
    // The add dialog is expected to open in EditMode 1, the same mode the dialog is in after a
    // save-and-add.
    WithNextDialog([&added](TFrmGoodsDataEdit& d) {
        added = true;
        EXPECT_EQ(d.EditMode, 1);
        d.EditId->setText(QStringLiteral("SP0200"));
        d.EditName->setText(QStringLiteral("铅笔刀"));
        d.BtSaveExit->click();
    });
    // The Alt shortcut clicks a moment after the key.
    QTest::keyClick(&picker, Qt::Key_A, Qt::AltModifier);
    // The Alt shortcut acts a moment after the key, so the test polls for up to five seconds until
    // the dialog handler has run.
    ASSERT_TRUE(QTest::qWaitFor([&added] { return added; }, 5000));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Once saved, the new item matches the picker's text 铅笔刀, so the reloaded list holds exactly
    // that one row.
    ASSERT_EQ(picker.ADOQuery1.recordCount(), 1);
    EXPECT_EQ(picker.ADOQuery1.text(QStringLiteral("Id")), QStringLiteral("SP0200"));
}

TEST_F(GoodsWindows, BillPickerTicksByClickTakesTheCurrentRowAndEscCancels) {
    // The ASSERT returns only from this lambda, so a failure here is reported but the calling
    // block goes on; "笔" loads three active goods.
    const auto open = [](TFrmFindGoodsA& picker) {
        picker.SelectedId = QStringLiteral("笔");
        picker.show();
        QApplication::setActiveWindow(&picker);
        // Pending events are processed so that the rows of the preset search are loaded before any
        // cell is clicked.
        QApplication::processEvents();
        ASSERT_GE(picker.ADOQuery1.recordCount(), 2);
    };
    const auto clickCell = [](TFrmFindGoodsA& picker, int row, const QString& field) {
        // The cell's column is looked up by field name, so the clicks do not depend on the grid's
        // column order.
        const int col = picker.DBGrid1->columnByFieldName(field)->index();
        const QRect r = picker.DBGrid1->visualRect(picker.DBGrid1->model()->index(row, col));
        QTest::mouseClick(picker.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
    };
    {
        // A click on the 选定 box ticks it and a second one unticks it; a click elsewhere
        // only moves.
        TFrmFindGoodsA picker;
        open(picker);
        clickCell(picker, 1, QStringLiteral("Tick"));
        EXPECT_EQ(picker.TickedIds().size(), 1);
        // The id that was ticked first is kept to show that clicks on other cells or other ticks
        // leave it in place.
        const QString second = picker.TickedIds().value(0);
        clickCell(picker, 0, QStringLiteral("Name"));
        EXPECT_EQ(picker.TickedIds(), QStringList{second});
        clickCell(picker, 0, QStringLiteral("Tick"));
        EXPECT_EQ(picker.TickedIds().size(), 2);
        clickCell(picker, 0, QStringLiteral("Tick"));
        EXPECT_EQ(picker.TickedIds(), QStringList{second});
        // F2 adds to the bill; with ticked rows the choice is of kind 1, the ticked set.
        QTest::keyClick(picker.DBGrid1, Qt::Key_F2);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.ChoiceKind, 1);
    }
    {
        // 加入单据 with nothing ticked takes the current row, as a double click does.
        TFrmFindGoodsA picker;
        open(picker);
        // The second row is made current with nothing ticked, so F2 makes a choice of kind 2 and
        // takes that row's Id.
        picker.ADOQuery1.moveTo(1);
        const QString current = picker.ADOQuery1.text(QStringLiteral("Id"));
        QTest::keyClick(picker.DBGrid1, Qt::Key_F2);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.ChoiceKind, 2);
        EXPECT_EQ(picker.SelectedId, current);
    }
    // Esc in the list or the search text cancels: no goods, whatever is highlighted or ticked.
    for (bool inList : {true, false}) {
        TFrmFindGoodsA picker;
        open(picker);
        // Space in the grid comes before Esc, so Esc is checked with the current row possibly
        // ticked as well.
        QTest::keyClick(picker.DBGrid1, Qt::Key_Space);
        // The cast gives both arms of the conditional the same type, QWidget*.
        QTest::keyClick(inList ? static_cast<QWidget*>(picker.DBGrid1) : picker.Edit1,
                        Qt::Key_Escape);
        EXPECT_EQ(picker.result(), QDialog::Rejected) << inList;
        EXPECT_EQ(picker.ChoiceKind, 0) << inList;
        EXPECT_TRUE(picker.SelectedId.isEmpty()) << inList;
    }
    // The plain goods picker of the master data keeps Esc as 确定.
    TFrmFindGoods plain;
    plain.SelectedId = QStringLiteral("铅笔");
    plain.show();
    QApplication::setActiveWindow(&plain);
    QTest::keyClick(plain.DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    EXPECT_EQ(plain.SelectedId, QStringLiteral("A01"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(GoodsWindows, RightClickShowsTheStockPerStorage) {
    TFrmFindGoods picker;
    picker.SelectedId = QStringLiteral("铅笔");
    picker.show();
    // The right click below needs exactly one row, A01, under the cursor.
    ASSERT_EQ(picker.ADOQuery1.recordCount(), 1);
    QStringList rows;
    // The stock view's rows are copied out as storage name = quantity before the view is closed
    // through its exit button.
    dialogs.onNext([&rows](QDialog* d) {
        auto* view = qobject_cast<TFrmShowStock*>(d);
        ASSERT_NE(view, nullptr);
        for (int r = 0; r < view->ADOQuery1.recordCount(); ++r)
            rows << view->ADOQuery1.valueAt(r, QStringLiteral("StorageName")).toString() + u'=' +
                        view->ADOQuery1.valueAt(r, QStringLiteral("Quantity")).toString();
        Shot(view, QStringLiteral("goods-stock"));
        view->BtExit->click();
    });
    // The point (20, 10) lies within the grid's first row, on which the stock view opens.
    QTest::mouseClick(picker.DBGrid1->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("查看库存")});
    // The rows are sorted because the view's storage order is not part of what is checked.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("总仓=0"), QStringLiteral("门店=5")}));
    // Without rows nothing opens.
    picker.Edit1->setText(QStringLiteral("无此商品"));
    QTest::mouseClick(picker.DBGrid1->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(GoodsWindows, ListShowsTheFirstThousandAndSearches) {
    // The 1500 extra goods are M0000 to M1499, which makes 1506 goods in all.
    for (int i = 0; i < 1500; ++i)
        biz().exec(QStringLiteral("insert into Goods (Id, Name) values (?, '批量')"),
                   {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'))});
    OpenList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("商品资料"));
    EXPECT_EQ(list->LabTitle->text(), QStringLiteral("商品资料"));
    // The list opens with only the first 1000 rows; A01, the smallest code, is current.
    EXPECT_EQ(list->Data().recordCount(), 1000);
    EXPECT_EQ(list->Data().text(QStringLiteral("Id")), QStringLiteral("A01"));
    // Prices with the price decimals.
    EXPECT_EQ(list->DBGrid1->model()->data(list->DBGrid1->model()->index(0, 5)).toString(),
              QStringLiteral("1.50"));

    // An empty text shows every row.
    list->BtQuery->click();
    EXPECT_EQ(list->Data().recordCount(), 1506);

    struct Case {
        const char* text;
        const char* category;  // the kept key
        const char* ids;
    };
    // C01 is given a py and a barcode that no other row has, so each of those cases can match only
    // C01.
    biz().exec(
        QStringLiteral("update Goods set py = 'yjc', Barcode = '6901234567892' "
                       "where Id = 'C01'"));
    const Case cases[] = {
        {"a0", "", "A01,A02"},         // code
        {"bjb", "", "B01"},            // short code
        {"螺", "", "C01,SP0099"},      // name
        {"yjc", "", "C01"},            // the name's pinyin
        {"笔类", "", "A01,A02,X01"},   // category name
        {"6901234567892", "", "C01"},  // barcode
        {"O'", "", ""},                // a quote is plain text
    };
    // The tooltip carries the category key, which is empty in every case here, and Return runs the
    // search.
    for (const Case& c : cases) {
        list->EditFind->setText(QString::fromUtf8(c.text));
        list->EditFind->setToolTip(QString::fromUtf8(c.category));
        QTest::keyClick(list->EditFind, Qt::Key_Return);
        EXPECT_EQ(ListIds(), QString::fromUtf8(c.ids)) << c.text;
    }
    // The category button: its name as the text, its key kept; typing drops the key.
    PickNextCategory(QStringLiteral("0101"), QStringLiteral("笔类"));
    // The tree's choice fills the text with the category name, keeps its key in the tooltip and
    // loads 笔类's rows at once, including the stopped X01.
    list->BtSort->click();
    EXPECT_EQ(list->EditFind->text(), QStringLiteral("笔类"));
    EXPECT_EQ(list->EditFind->toolTip(), QStringLiteral("0101"));
    EXPECT_EQ(ListIds(), QStringLiteral("A01,A02,X01"));
    // Any edit of the text drops the kept key, so a later search uses the text alone.
    QTest::keyClick(list->EditFind, Qt::Key_Backspace);
    EXPECT_TRUE(list->EditFind->toolTip().isEmpty());
    Shot(list.get(), QStringLiteral("goods-list"));

    // The search needs the browse right.
    sys().exec(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RBrow) values "
                       "('Admin', 'FrmGoodsData', 'ㄨ')"));
    messages.clear();
    list->BtQuery->click();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(ListIds(), QStringLiteral("A01,A02,X01"));
}

TEST_F(GoodsWindows, DeleteIsRefusedWhileAStorageHoldsStock) {
    OpenList();
    ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("A01")}));
    // A01 still holds 5 in K2, so the delete is refused with a message before any question is
    // asked and the row stays.
    list->BtDelete->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该商品还有库存数量,不能删除!")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A01'")), 1);

    // Stock rows of 0 do not hold an item back.
    messages.clear();
    // The confirmation question asked before deleting is answered with 确定.
    messages.answer(QStringLiteral("确定"));
    ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("A02")}));
    list->BtDelete->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A02'")), 0);
    // The list is reloaded without A02 and still shows the stopped X01.
    EXPECT_EQ(ListIds(), QStringLiteral("A01,B01,C01,SP0099,X01"));
}

TEST_F(GoodsWindows, AddThroughTheDialogWithProposedCodeAndLookUps) {
    OpenList();
    // The add box is ticked before the list's add button is pressed.
    list->ChkAdd->setChecked(true);
    // The supplier lookup is replaced; it is expected to be called with the empty supplier field's
    // text and returns supplier S9.
    SupplierPicker() = [](const QString& preset) {
        EXPECT_TRUE(preset.isEmpty());
        return LookUp{QStringLiteral("S9"), QStringLiteral("新供方")};
    };
    WithNextDialog([this](TFrmGoodsDataEdit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品信息"));
        // The proposed code follows the highest seeded SP code, SP0099, giving SP0100; numbers
        // start at zero in their decimal formats.
        EXPECT_EQ(d.EditId->text(), QStringLiteral("SP0100"));
        EXPECT_EQ(d.EditInPrice->text(), QStringLiteral("0.00"));
        EXPECT_EQ(d.EditMaxQuantity->text(), QStringLiteral("0"));
        EXPECT_TRUE(d.OldCode().isEmpty());
        d.EditName->setText(QStringLiteral("铅笔刀"));
        // Three decimals are typed into a two-decimal price field; the saved InPrice is 2.345, so
        // the value is stored as typed rather than rounded to the shown decimals.
        d.EditInPrice->setText(QStringLiteral("2.345"));
        // F5 in the category field opens the tree; the keypad "+" in the supplier field the
        // supplier picker, and is not typed.
        PickNextCategory(QStringLiteral("01"), QStringLiteral("文具"));
        QTest::keyClick(d.EditSort, Qt::Key_F5);
        // The keypad plus opens the supplier picker, whose name goes into the field and whose code
        // into its tooltip.
        QTest::keyClick(d.EditSupplier, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("文具"));
        EXPECT_EQ(d.EditSupplier->text(), QStringLiteral("新供方"));
        EXPECT_EQ(d.EditSupplier->toolTip(), QStringLiteral("S9"));
        // Leaving a number field empty puts 0 into it.
        d.EditMaxQuantity->setFocus();
        d.EditMaxQuantity->clear();
        d.EditRemarks->setFocus();
        EXPECT_EQ(d.EditMaxQuantity->text(), QStringLiteral("0"));
        Shot(&d, QStringLiteral("goods-edit"));
        d.BtSaveExit->click();
    });
    // The click returns only once the dialog handler has finished, so the checks below see the
    // saved row.
    list->BtAdd->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    QSqlQuery q = biz().exec(
        QStringLiteral("select Name, SortCode, SortName, Supplier, SupplierName, InPrice, "
                       "MaxQuantity, py, IsStop from Goods where Id = 'SP0100'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("铅笔刀"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("01"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("文具"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("S9"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("新供方"));
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 2.345);
    EXPECT_EQ(q.value(6).toDouble(), 0.0);
    // py was never typed in the dialog: the save fills it in from the name.
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("qbd"));
    EXPECT_EQ(q.value(8).toInt(), 0);
    // After the save the list's current row is the new item.
    EXPECT_EQ(list->Data().text(QStringLiteral("Id")), QStringLiteral("SP0100"));
}

TEST_F(GoodsWindows, ANameTypedOnAfterTheCodeDoesNotLandInTheBarcode) {
    OpenList();
    WithNextDialog([this](TFrmGoodsDataEdit& d) {
        // The proposed code is selected first so that the typed code replaces it.
        d.EditId->setFocus();
        d.EditId->selectAll();
        QTest::keyClicks(d.EditId, QStringLiteral("SP0200"));
        QTest::keyClick(d.EditId, Qt::Key_Return);
        // From the code Enter goes to the name, then the short code and the barcode.
        ASSERT_TRUE(d.EditName->hasFocus());
        QTest::keyClick(d.EditName, Qt::Key_Return);
        ASSERT_TRUE(d.EditId1->hasFocus());
        QTest::keyClick(d.EditId1, Qt::Key_Return);
        ASSERT_TRUE(d.EditBarcode->hasFocus());
        // A name pasted into the barcode is not dropped unseen: the barcode says what it takes.
        messages.clear();
        QApplication::clipboard()->setText(QStringLiteral("铅笔刀"));
        // The pasted text is all non-digits, so none of it is taken: the barcode stays empty, one
        // message says so and the field's tooltip names the rule.
        QTest::keyClick(d.EditBarcode, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.EditBarcode->text(), QString());
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("条形码只能输入数字,输入的文字没有放入条形码!")});
        EXPECT_EQ(d.EditBarcode->toolTip(), QStringLiteral("条形码只能输入数字"));
        // Digits typed afterwards are accepted as they are.
        QTest::keyClicks(d.EditBarcode, QStringLiteral("6901234567892"));
        EXPECT_EQ(d.EditBarcode->text(), QStringLiteral("6901234567892"));
        d.reject();
    });
    list->BtAdd->click();
}

TEST_F(GoodsWindows, SaveAndAddCopiesTheLastItemButNotItsCode) {
    OpenList();
    WithNextDialog([this](TFrmGoodsDataEdit& d) {
        d.EditId->setText(QStringLiteral("N1"));
        d.EditName->setText(QStringLiteral("橡皮"));
        d.EditSalePrice1->setText(QStringLiteral("3"));
        PickNextCategory(QStringLiteral("01"), QStringLiteral("文具"));
        // The dialog's own category button also sets the category name as the text and its key as
        // the tooltip.
        d.BtSort->click();
        d.ChkCopy->setChecked(true);
        // With the copy box ticked, save-and-add keeps every field of the saved row except the
        // code, and the price is shown again with two decimals.
        d.BtSaveAdd->click();
        EXPECT_TRUE(d.LastAutoId().isValid());
        EXPECT_EQ(d.EditMode, 1);
        EXPECT_TRUE(d.EditId->text().isEmpty());
        EXPECT_EQ(d.EditName->text(), QStringLiteral("橡皮"));
        EXPECT_EQ(d.EditSalePrice1->text(), QStringLiteral("3.00"));
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("文具"));
        EXPECT_EQ(d.EditSort->toolTip(), QStringLiteral("01"));
        // Without the copy the next row starts empty, with zero prices.
        d.EditId->setText(QStringLiteral("N2"));
        // N2 is saved with the fields copied from N1, and because the copy box is now unticked the
        // form is emptied afterwards.
        d.ChkCopy->setChecked(false);
        d.BtSaveAdd->click();
        EXPECT_TRUE(d.EditName->text().isEmpty());
        EXPECT_TRUE(d.EditSort->text().isEmpty());
        EXPECT_EQ(d.EditSalePrice1->text(), QStringLiteral("0.00"));
        // Leaving with the emptied form writes nothing more, so exactly N1 and N2 match the count
        // below.
        d.BtCancelExit->click();
    });
    list->BtAdd->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Name = '橡皮' and "
                                   "SortCode = '01' and SalePrice1 = 3")),
              2);
    // Cancelling leaves the list's data set browsing, with no insert left open.
    EXPECT_EQ(list->Data().state(), data::DataSetState::Browse);
}

TEST_F(GoodsWindows, RenameCarriesTheCodeAndDuplicatesAreRefused) {
    OpenList();
    ASSERT_TRUE(list->Data().locate(QStringLiteral("Id"), {QStringLiteral("A01")}));
    // Editing A01 loads its category name, its supplier code in the tooltip and its price with two
    // decimals.
    WithNextDialog([this](TFrmGoodsDataEdit& d) {
        EXPECT_EQ(d.OldCode(), QStringLiteral("A01"));
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("笔类"));
        EXPECT_EQ(d.EditSupplier->toolTip(), QStringLiteral("S1"));
        EXPECT_EQ(d.EditInPrice->text(), QStringLiteral("1.50"));
        // Leaving the code field on a taken code puts the old code back.
        d.EditId->setFocus();
        // "b01" counts as a taken code because of B01, so the comparison with existing codes
        // ignores case.
        d.EditId->setText(QStringLiteral("b01"));
        d.EditName->setFocus();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该商品已有重码！请重新录入")});
        EXPECT_EQ(d.EditId->text(), QStringLiteral("A01"));
        // Saving a taken code: refused before anything is written, the code emptied.
        messages.clear();
        // On save a taken code empties the code field and keeps the dialog open, so a new code can
        // be entered.
        d.EditId->setText(QStringLiteral("C01"));
        d.BtSaveExit->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该商品已有重码！请重新录入")});
        EXPECT_TRUE(d.EditId->text().isEmpty());
        EXPECT_TRUE(d.isVisible());
        // A free code lets the save go ahead and accept the dialog.
        d.EditId->setText(QStringLiteral("A09"));
        d.BtSaveExit->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    list->BtEdit->click();
    // Both of A01's stock rows now belong to A09, and its category and supplier stay as they were.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsStock where GoodsId = 'A09'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsStock where GoodsId = 'A01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A09' and "
                                   "SortCode = '0101' and Supplier = 'S1'")),
              1);
    EXPECT_EQ(list->Data().text(QStringLiteral("Id")), QStringLiteral("A09"));
}

TEST_F(GoodsWindows, NavigatorShowsEachRowsLookUps) {
    OpenList();
    // Starting on the first row, A01, shows category 笔类.
    list->Data().first();
    WithNextDialog([](TFrmGoodsDataEdit& d) {
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("笔类"));
        // The navigator moves through the list's rows: the last one is the stopped X01, whose code
        // becomes the old code and whose stop box is ticked.
        d.BtLast->click();
        EXPECT_EQ(d.EditId->text(), QStringLiteral("X01"));
        EXPECT_EQ(d.OldCode(), QStringLiteral("X01"));
        EXPECT_TRUE(d.ChkStop->isChecked());
        // One row back, the category and supplier names are read again for that row: 五金 and 温州五金.
        d.BtPrior->click();
        EXPECT_EQ(d.EditSort->text(), QStringLiteral("五金"));
        EXPECT_EQ(d.EditSupplier->text(), QStringLiteral("温州五金"));
        d.BtCancelExit->click();
    });
    list->BtEdit->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(GoodsWindows, APriceFieldTakesNoNumberTheBooksCannotHold) {
    OpenList();
    WithNextDialog([this](TFrmGoodsDataEdit& d) {
        d.EditName->setText(QStringLiteral("铅笔刀"));
        // Pasted: refused as a whole; typed: the digits beyond the limit are not taken.
        QApplication::clipboard()->setText(QString(309, u'9'));
        d.EditInPrice->selectAll();
        d.EditInPrice->paste();
        EXPECT_EQ(d.EditInPrice->text(), QStringLiteral("0.00"));
        d.EditInPrice->clear();
        // Of 20 typed nines only the first 12 are taken; the rest are dropped.
        QTest::keyClicks(d.EditInPrice, QString(20, u'9'));
        EXPECT_EQ(d.EditInPrice->text(), QString(12, u'9'));
        d.EditSalePrice1->clear();
        // Letters are not taken, so "nan" leaves the field empty.
        QTest::keyClicks(d.EditSalePrice1, QStringLiteral("nan"));
        EXPECT_TRUE(d.EditSalePrice1->text().isEmpty());
        d.EditSalePrice1->clear();
        // A text that got past the field (set by code) is refused by the record's rule.
        d.EditBatchPrice->setText(QString(309, u'9'));
        d.BtSaveExit->click();
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("输入的数值不正确或超出范围")))
            << messages.texts().join(u'|').toStdString();
        // The dialog is rejected after the refused save, so no 铅笔刀 row may exist afterwards.
        d.reject();
    });
    list->BtAdd->click();
    EXPECT_EQ(
        biz().scalar(QStringLiteral("select count(*) from Goods where Name = '铅笔刀'")).toInt(),
        0);
}
