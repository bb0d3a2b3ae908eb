/*
 * Tests the list form's search dialog through the list fixture: each test scripts the dialog
 * before opening it, clicking search items, typing values and finishing with OK, 取消, Esc or 重置,
 * and then compares the codes the list shows and its filter. Values are passed to the query as
 * bound values, so quotes, % and _ match as plain characters, and Storage is never changed by a
 * search.
 */
#include "ListFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Search items of the storage layout, in Id order.
enum Item { ItemId, ItemName, ItemRemarks, ItemStop };
// One search step: the row of the item in the item grid and the UTF-8 text typed for it.
struct Entry {
    int item;
    const char* value;
};
enum class Finish { OK, Cancel, Esc, ResetThenOK };

void ClickItem(TFrmFindData* f, int row) {
    // Clicks the middle of the item's first cell, which selects the item and shows its input
    // control.
    QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                      f->DBGrid1->visualItemRect(f->DBGrid1->item(row, 0)).center());
}

// Drives the search dialog as a user does: a click on each item, its value typed into the
// control shown and Enter, then the finishing button or key.
void Script(ui::ScriptedDialogs& dialogs, const QList<Entry>& entries, Finish finish) {
    // The handler runs when the next dialog opens; it fails the test if that dialog is not the
    // search dialog.
    dialogs.onNext([entries, finish](QDialog* d) {
        auto* f = qobject_cast<TFrmFindData*>(d);
        ASSERT_NE(f, nullptr);
        for (const Entry& e : entries) {
            ClickItem(f, e.item);
            // A combo box is shown for items with a list of values and the line edit for the
            // others, so the value goes into whichever one is visible.
            QWidget* input = f->ComboBox1->isVisible() ? static_cast<QWidget*>(f->ComboBox1)
                                                       : static_cast<QWidget*>(f->Edit1);
            Type(input, QString::fromUtf8(e.value));
            // Enter adds the typed value to the defined conditions.
            QTest::keyClick(input, Qt::Key_Return);
        }
        switch (finish) {
            case Finish::OK:
                QTest::mouseClick(f->BtOK, Qt::LeftButton);
                break;
            case Finish::Cancel:
                QTest::mouseClick(f->BtCancel, Qt::LeftButton);
                break;
            case Finish::Esc:
                QTest::keyClick(f->Edit1, Qt::Key_Escape);
                break;
            case Finish::ResetThenOK:
                QTest::mouseClick(f->BtReset, Qt::LeftButton);
                EXPECT_EQ(f->DBGrid2->rowCount(), 0);
                QTest::mouseClick(f->BtOK, Qt::LeftButton);
                break;
        }
        // Every way of finishing must close the dialog.
        EXPECT_FALSE(f->isVisible());
    });
}

}  // namespace

TEST_F(ListBaseTest, SearchesWithBoundValues) {
    struct Case {
        const char* name;
        QList<Entry> entries;
        Finish finish;
        const char* ids;
    };
    const QList<Case> cases = {
        {"a quote is a plain character", {{ItemName, "'"}}, Finish::OK, "K02"},
        {"% is a plain character", {{ItemName, "%"}}, Finish::OK, "K03"},
        {"_ is a plain character", {{ItemName, "_"}}, Finish::OK, "K04"},
        {"Id is a contains-test", {{ItemId, "2"}}, Finish::OK, "K02"},
        {"other edits are equality tests", {{ItemStop, "1"}}, Finish::OK, "K05"},
        {"items are joined with and",
         {{ItemId, "K0"}, {ItemStop, "0"}},
         Finish::OK,
         "K01,K02,K03,K04"},
        {"the first value of a column stays", {{ItemId, "1"}, {ItemId, "2"}}, Finish::OK, "K01"},
        {"no item shows every row", {}, Finish::OK, "K01,K02,K03,K04,K05"},
        {"reset drops the items", {{ItemId, "1"}}, Finish::ResetThenOK, "K01,K02,K03,K04,K05"},
        {"Esc closes without a condition", {{ItemId, "1"}}, Finish::Esc, "K01,K02,K03,K04,K05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Start from a filtered list so that an empty condition shows as all rows again.
        Script(dialogs, {{ItemId, "3"}}, Finish::OK);
        QTest::mouseClick(frm->BtFind, Qt::LeftButton);
        ASSERT_EQ(Ids(), QStringLiteral("K03"));
        Script(dialogs, c.entries, c.finish);
        // Alt+F opens the search dialog like the search button; pending() 0 shows the scripted
        // handler ran.
        AltKey(Qt::Key_F);
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(Ids(), QString::fromUtf8(c.ids));
        // The filter is empty exactly when no item was added or the dialog was not finished with
        // OK; Reset and Esc both leave it empty.
        EXPECT_EQ(frm->ListFilter().isEmpty(), c.entries.isEmpty() || c.finish != Finish::OK);
        EXPECT_TRUE(messages.requests().isEmpty()) << messages.lastText().toStdString();
    }
    EXPECT_EQ(biz().scalar(QStringLiteral("select count(*) from Storage")).toInt(), 5);
}

TEST_F(ListBaseTest, CancelledSearchKeepsRowsAndFilter) {
    Open();
    Script(dialogs, {{ItemName, "'"}}, Finish::OK);
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    ASSERT_EQ(Ids(), QStringLiteral("K02"));
    const db::Condition filter = frm->ListFilter();
    // The name value is bound as %'%, a contains-test with the quote kept as text.
    EXPECT_EQ(filter.values(), QVariantList{QStringLiteral("%'%")});

    Script(dialogs, {{ItemId, "1"}}, Finish::Cancel);
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    EXPECT_EQ(Ids(), QStringLiteral("K02"));
    // Cancelling keeps both the filter's SQL and its bound values, not just the rows shown.
    EXPECT_EQ(frm->ListFilter().sql(), filter.sql());
    EXPECT_EQ(frm->ListFilter().values(), filter.values());
}

TEST_F(ListBaseTest, SearchDialogOffersTheLayoutItemsWithTheirControls) {
    Open();
    dialogs.onNext([](QDialog* d) {
        auto* f = qobject_cast<TFrmFindData*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("查询条件设定"));
        EXPECT_EQ(f->Label3->text(), QStringLiteral("已定义条件"));
        QStringList items;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            items << f->DBGrid1->item(r, 0)->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("仓库编号"), QStringLiteral("仓库 名称"),
                                      QStringLiteral("备注"), QStringLiteral("停用")}));
        // The first item is ready for typing.
        EXPECT_TRUE(f->Edit1->isVisible());
        EXPECT_EQ(f->Label1->text(), QStringLiteral("仓库编号"));
        EXPECT_FALSE(f->ComboBox1->isVisible());
        // SpeedButton1 is the category button; it is hidden for the code item and shown for
        // Remarks.
        EXPECT_FALSE(f->SpeedButton1->isVisible());

        ClickItem(f, ItemName);
        EXPECT_FALSE(f->Edit1->isVisible());
        EXPECT_TRUE(f->ComboBox1->isVisible());
        EXPECT_EQ(f->Label2->text(), QStringLiteral("仓库 名称"));
        QStringList names;
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            names << f->ComboBox1->itemText(i);
        // The name item's combo box lists the stored names in code order.
        EXPECT_EQ(names, (QStringList{QStringLiteral("总仓"), QStringLiteral("O'Brien仓"),
                                      QStringLiteral("100%仓"), QStringLiteral("A_B仓"),
                                      QStringLiteral("AxB仓")}));
        f->ComboBox1->setCurrentIndex(0);
        QTest::mouseClick(f->BtAdd, Qt::LeftButton);

        ClickItem(f, ItemRemarks);
        EXPECT_TRUE(f->Edit1->isVisible());
        EXPECT_TRUE(f->Edit1->text().isEmpty());
        EXPECT_TRUE(f->SpeedButton1->isVisible());
        // Empty values are not added.
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        ASSERT_EQ(f->DBGrid2->rowCount(), 1);
        EXPECT_EQ(f->DBGrid2->item(0, 0)->text(), QStringLiteral("仓库 名称"));
        EXPECT_EQ(f->DBGrid2->item(0, 1)->text(), QStringLiteral("总仓"));
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                           f->DBGrid1->visualItemRect(f->DBGrid1->item(ItemId, 0)).center());
        // A double-click on the code item with an empty value adds nothing either.
        EXPECT_EQ(f->DBGrid2->rowCount(), 1);
        Shot(f, QStringLiteral("find-data"));
        QTest::keyClick(f->DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
        // Esc closes without Cancelled() and with an empty Condition(), even though one row was
        // defined.
        EXPECT_FALSE(f->Cancelled());
        EXPECT_TRUE(f->Condition().isEmpty());
    });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ListBaseTest, CategoryItemsTakeTheKeyAndItsSubKeys) {
    Open();
    auto pickCategory = [](QDialog* d) {
        auto* f = static_cast<TFrmFindData*>(d);
        ClickItem(f, ItemRemarks);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        // With no category chosen the value stays empty, so Enter adds no condition and OK shows
        // every row.
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        f->OKClick();
    };
    // Without a registered category tree the button does nothing.
    dialogs.onNext(pickCategory);
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));

    QString asked;
    // The registered picker is asked with the layout's table name and answers with a key and its
    // label.
    CategoryPicker() = [&](const QString& table) {
        asked = table;
        return CategoryChoice{QStringLiteral("0102"), QStringLiteral("五金")};
    };
    QString shown;
    dialogs.onNext([&](QDialog* d) {
        pickCategory(d);
        shown = static_cast<TFrmFindData*>(d)->DBGrid2->item(0, 1)->text();
    });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("Storage"));
    // The condition row shows the label while the key is used for the search, which keeps K01 and
    // K02.
    EXPECT_EQ(shown, QStringLiteral("五金"));
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02"));
}

TEST_F(ListBaseTest, SearchItemNamingNoColumnIsRefused) {
    // A layout row whose column code is an SQL expression instead of a column name becomes the
    // fifth search item.
    sys().exec(QStringLiteral(
        "insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsType) values "
        "('Storage', 'Name = Name or 1', '坏项目', 'Edit')"));
    Open();
    dialogs.onNext([](QDialog* d) {
        auto* f = static_cast<TFrmFindData*>(d);
        ClickItem(f, 4);
        Type(f->Edit1, QStringLiteral("x"));
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        // The item is refused when its value is added: no condition row appears, exactly one
        // message is shown and the list stays unfiltered.
        EXPECT_EQ(f->DBGrid2->rowCount(), 0);
        f->OKClick();
    });
    QTest::mouseClick(frm->BtFind, Qt::LeftButton);
    EXPECT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(Ids(), QStringLiteral("K01,K02,K03,K04,K05"));
}
