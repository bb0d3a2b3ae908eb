/*
 * Exercises the data grid by sending key presses and mouse clicks against a five-row in-memory
 * data set, checking default and added columns, Tab and Enter navigation, appending, inserting,
 * deleting and marking records, in-place editing, searching, pick lists, number limits,
 * multi-level titles and the candidate pad. GridWindow builds the six-field data set, places a
 * grid over it and routes message boxes to scripted answers, so confirmations and error texts can
 * be asserted. Its key() sends to whichever widget holds the focus, so one call reaches the grid
 * or its open editor. The grid tests each build their own window, whose destructor unregisters the
 * scripted messages.
 */
#include "components/controls/KzIMEPad.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBGridParts.h"
#include "platform/ui/MessageService.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Types characters that have no key of their own (Chinese text).
void typeText(QWidget* w, const QString& text) {
    // Each character goes out as a press and release pair with key code 0 and the character as the
    // event text, so widgets that read the text receive it even though no Qt::Key exists for it.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// A window with a data grid over an in-memory data set of five goods.
struct GridWindow {
    QWidget window;
    data::DataSet ds;
    TKZDBGrid* grid;
    ui::ScriptedMessages messages;

    GridWindow() {
        ds.setFields({{S(u"Code"), S(u"编号")},
                      {S(u"Name"), S(u"名称")},
                      {S(u"Unit"), S(u"单位")},
                      {S(u"Qty"), S(u"数量"), QMetaType::Double, S(u"0.00")},
                      {S(u"Stop"), S(u"停用"), QMetaType::Bool},
                      {S(u"Phone"), S(u"电话")}});
        // Field 2, Unit, is made read-only before open(); the Tab test depends on this to skip
        // that column.
        ds.field(2).readOnly = true;
        ds.open();
        // The names mix Latin case so the find test can show that "BR" matches "bread".
        const QStringList names = {S(u"苹果"), S(u"Banana"), S(u"樱桃"), S(u"bread"), S(u"枣")};
        for (int i = 0; i < names.size(); ++i) {
            ds.append();
            // Row i gets code G(i+1) and quantity (i+1)*10, so the quantities run 10 to 50 and
            // show as "10.00" through the "0.00" format.
            ds.setValue(S(u"Code"), QStringLiteral("G%1").arg(i + 1));
            ds.setValue(S(u"Name"), names[i]);
            ds.setValue(S(u"Unit"), S(u"个"));
            ds.setValue(S(u"Qty"), (i + 1) * 10.0);
            ds.setValue(S(u"Stop"), false);
            ds.post();
        }
        // Row 0 is made current before the grid is placed, so each test starts on the first
        // record.
        ds.first();
        grid = gridfixture::placeGrid<TKZDBGrid>(window, ds, {640, 320});
        // Registered after the grid is built so message boxes are answered by script; the
        // destructor sets the instance back to nullptr, so nothing reaches this object once the
        // window is gone.
        ui::MessageService::setInstance(&messages);
    }
    ~GridWindow() { ui::MessageService::setInstance(nullptr); }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // When nothing has the focus the key goes to the grid itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, static_cast<Qt::Key>(k), m);
    }
    QString name(int row) const { return ds.valueAt(row, S(u"Name")).toString(); }
};
}  // namespace

TEST(DBGrid, DefaultColumnsFollowTheFieldsUntilColumnsAreAdded) {
    GridWindow w;
    // With no columns added, the grid shows one column per field: six.
    ASSERT_EQ(w.grid->columns()->count(), 6);
    EXPECT_EQ(w.grid->columns()->item(1)->title()->caption(), S(u"名称"));
    // columnByFieldName matches the name without regard to case: "qty" finds the Qty column.
    EXPECT_EQ(w.grid->columnByFieldName(S(u"qty")), w.grid->columns()->item(3));
    EXPECT_EQ(w.grid->cellText(0, 3), S(u"10.00"));
    EXPECT_EQ(w.grid->verticalHeader()->defaultSectionSize(), 30);

    // Adding the first column replaces all six generated ones, so the count drops to 1.
    TKZColumn* c = w.grid->columns()->add();
    c->setFieldName(S(u"Name"));
    c->title()->setCaption(S(u"商品名称"));
    EXPECT_EQ(w.grid->columns()->count(), 1);
    EXPECT_EQ(w.grid->columnByTitleCaption(S(u"商品名称")), c);
    EXPECT_GT(c->width(), 0);
    c->setVisible(false);
    // A hidden column reports a width of -1.
    EXPECT_EQ(c->width(), -1);
}

TEST(DBGrid, TabAndEnterStopAtTabStopsAndWrapToTheNextRecord) {
    GridWindow w;
    // Starting from index 0, four Tabs visit 3, 4 and 5, and the fourth wraps to 0 on row 1,
    // skipping both Name and the read-only Unit.
    w.grid->columns()->item(1)->setTabStop(false);  // Name
    w.grid->setSelectedIndex(0);
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        w.key(Qt::Key_Tab);
        seen << w.grid->selectedIndex();
    }
    // Name is not a stop and Unit is read-only: Code, Qty, Stop, Phone, then the next record.
    EXPECT_EQ(seen, (QList<int>{3, 4, 5, 0}));
    EXPECT_EQ(w.ds.currentRow(), 1);
    // Backtab from the first stop goes back a record to that record's last stop, index 5.
    w.key(Qt::Key_Backtab);
    EXPECT_EQ(w.ds.currentRow(), 0);
    EXPECT_EQ(w.grid->selectedIndex(), 5);
    // Enter moves on as Tab does and opens the editor on the new cell.
    w.grid->setSelectedIndex(3);
    // Enter moves from 3 to 4 as Tab would, and also opens the editor.
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.grid->selectedIndex(), 4);
    EXPECT_TRUE(w.grid->editorShown());
}

TEST(DBGrid, DownOnTheLastRecordAppendsOnlyWithAllowAdd) {
    for (const bool allowAdd : {true, false}) {
        GridWindow w;
        auto o = w.grid->options();
        // Only dgAllowAdd is switched on or off; the other options are kept.
        w.grid->setOptions(allowAdd ? o | dgAllowAdd : o & ~TKZDBGridOptions(dgAllowAdd));
        w.ds.last();
        w.grid->setSelectedIndex(3);
        // Down on the last record appends a sixth record in Insert state only when dgAllowAdd is
        // set; in both cases the selected column ends at 0.
        w.key(Qt::Key_Down);
        EXPECT_EQ(w.ds.recordCount(), allowAdd ? 6 : 5);
        EXPECT_EQ(w.ds.currentRow(), allowAdd ? 5 : 4);
        EXPECT_EQ(w.grid->selectedIndex(), 0);
        if (allowAdd) {
            EXPECT_EQ(w.ds.state(), data::DataSetState::Insert);
            // Up leaves the untouched new record behind.
            w.key(Qt::Key_Up);
            EXPECT_EQ(w.ds.recordCount(), 5);
        }
    }
}

TEST(DBGrid, InsertNeedsAllowAdd) {
    GridWindow w;
    // Without dgAllowAdd, Insert adds nothing; once the option is set, it adds a record in Insert
    // state.
    w.key(Qt::Key_Insert);
    EXPECT_EQ(w.ds.recordCount(), 5);
    w.grid->setOptions(w.grid->options() | dgAllowAdd);
    w.key(Qt::Key_Insert);
    EXPECT_EQ(w.ds.recordCount(), 6);
    EXPECT_EQ(w.ds.state(), data::DataSetState::Insert);
}

TEST(DBGrid, DeleteAsksAndDeletesTheCurrentOrTheMarkedRecords) {
    GridWindow w;
    // The answer is queued before the key press; this one refuses, so all five records remain and
    // exactly one request is recorded.
    w.messages.answer(S(u"取消"));
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.ds.recordCount(), 5);
    ASSERT_EQ(w.messages.requests().size(), 1);
    EXPECT_EQ(w.messages.requests()[0].caption, S(u"询问"));
    EXPECT_EQ(w.messages.lastText(), S(u"您是否确定删除?"));

    w.messages.answer(S(u"确定"));
    // Accepting deletes the current row 0, so "Banana" moves up to row 0.
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.ds.recordCount(), 4);
    EXPECT_EQ(w.name(0), S(u"Banana"));

    // Marks with the numeric-pad "+": three records, then Ctrl+Delete takes exactly those.
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w.grid->selectedCount(), 3);
    w.key(Qt::Key_Plus, Qt::KeypadModifier);  // unmarks
    EXPECT_EQ(w.grid->selectedCount(), 2);
    // Trace: on rows Banana, 樱桃, bread, 枣, the marks fall on rows 0, 2 and 3; the fourth plus
    // unmarks row 3 and the fifth marks it again. Ctrl+Delete removes those three, leaving 樱桃, and
    // clears the marks.
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    w.messages.answer(S(u"确定"));
    w.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.ds.recordCount(), 1);
    EXPECT_EQ(w.name(0), S(u"樱桃"));
    EXPECT_EQ(w.grid->selectedCount(), 0);
}

TEST(DBGrid, DeleteInTheOpenEditorDeletesTextNotTheRecord) {
    GridWindow w;
    w.grid->setSelectedIndex(1);
    w.key(Qt::Key_F2);
    ASSERT_TRUE(w.grid->editorShown());
    // F2 opened the Name editor on "苹果"; with the cursor at 0, Delete removes the first character,
    // and the grid neither asks nor deletes a record.
    w.grid->inplaceEditor()->setCursorPosition(0);
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.grid->inplaceEditor()->text(), S(u"果"));
    EXPECT_EQ(w.ds.recordCount(), 5);
    EXPECT_TRUE(w.messages.requests().isEmpty());
}

TEST(DBGrid, PlusTypesIntoATextCellButTheKeypadPlusMarks) {
    GridWindow w;
    w.grid->setSelectedIndex(5);  // Phone
    // The first typed character opens the editor on the Phone column and is kept, so the text
    // reads "+86"; the numeric-pad plus is not typed into it, and Down commits the text to row 0.
    QTest::keyClicks(w.grid, QStringLiteral("+86"));
    ASSERT_TRUE(w.grid->editorShown());
    EXPECT_EQ(w.grid->inplaceEditor()->text(), QStringLiteral("+86"));
    w.key(Qt::Key_Plus, Qt::KeypadModifier);  // not typed
    EXPECT_EQ(w.grid->inplaceEditor()->text(), QStringLiteral("+86"));
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.ds.valueAt(0, S(u"Phone")).toString(), QStringLiteral("+86"));
    // On a number column "+" opens nothing.
    w.grid->setSelectedIndex(3);
    // On the Qty column a plain plus opens no editor.
    w.key(Qt::Key_Plus);
    EXPECT_FALSE(w.grid->editorShown());
}

TEST(DBGrid, FindByTypingJumpsAndEscapeReturns) {
    GridWindow w;
    w.grid->setSelectedIndex(1);
    // Ctrl+F opens the find box for the current column, Name; typing "BR" jumps to row 3 and
    // Escape goes back to row 0, where the search began.
    w.key(Qt::Key_F, Qt::ControlModifier);
    TFindEdit* f = w.grid->findEdit();
    ASSERT_TRUE(f && f->isVisible());
    QTest::keyClicks(f, QStringLiteral("BR"));
    EXPECT_EQ(w.ds.currentRow(), 3);  // "bread", ignoring case
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w.ds.currentRow(), 0);

    w.key(Qt::Key_F, Qt::ControlModifier);
    // typeText is needed because this character has no key of its own; Return accepts the match
    // and keeps row 2.
    typeText(f, S(u"樱"));
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(w.ds.currentRow(), 2);

    // A number column takes digits only.
    w.grid->setSelectedIndex(3);
    w.key(Qt::Key_F, Qt::ControlModifier);
    // On the Qty column the letter is dropped and only "4" stays; row 3 holds 40.00.
    QTest::keyClicks(f, QStringLiteral("a4"));
    EXPECT_EQ(f->text(), QStringLiteral("4"));
    EXPECT_EQ(w.ds.currentRow(), 3);  // 40.00
    QTest::keyClick(f, Qt::Key_Return);
}

TEST(DBGrid, FindOnAnEmptyDataSetOpensNothing) {
    GridWindow w;
    w.ds.clearRows();
    // With no rows left, showFindEdit returns false and opens nothing.
    EXPECT_FALSE(w.grid->showFindEdit());
}

TEST(DBGrid, PickListOpensWithDownAndEnterTakesTheItem) {
    GridWindow w;
    TKZColumn* unit = w.grid->columns()->item(0);
    // The list goes on column 0, bound to Code, whose row 0 value "G1" is also the list's first
    // item.
    unit->setPickList({S(u"G1"), S(u"件"), S(u"箱")});
    QString hint;
    // The hint arrives through the hotKeyHint signal when the pick-list editor opens.
    QObject::connect(w.grid, &TKZCustomDBGrid::hotKeyHint, [&](const QString& h) { hint = h; });
    w.grid->setSelectedIndex(0);
    w.key(Qt::Key_F2);
    TKZDBGridInplaceEdit* e = w.grid->inplaceEditor();
    ASSERT_EQ(e->editStyle(), TKZDBGridInplaceEdit::esPickList);
    EXPECT_TRUE(hint.startsWith(S(u" [↓键]:弹出下拉框 ")));
    w.key(Qt::Key_Down);
    ASSERT_TRUE(e->listVisible());
    EXPECT_EQ(e->pickList()->currentRow(), 1);  // the next item after the value "G1"
    w.key(Qt::Key_Return);
    EXPECT_FALSE(e->listVisible());
    // Return takes the highlighted item and writes it to Code, closing the list.
    EXPECT_EQ(w.ds.value(S(u"Code")).toString(), S(u"件"));
    // The numeric-pad "+" opens the list without moving.
    w.key(Qt::Key_Plus, Qt::KeypadModifier);
    // Reopened with the numeric-pad plus, the list highlights row 1 again, the item matching the
    // value now stored.
    EXPECT_TRUE(e->listVisible());
    EXPECT_EQ(e->pickList()->currentRow(), 1);
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(e->listVisible());
}

TEST(DBGrid, BooleanCellsFlipWithSpace) {
    GridWindow w;
    w.grid->setSelectedIndex(4);
    w.key(Qt::Key_F2);
    // Space flips the Boolean Stop from false to true, and the editor text stays empty.
    w.key(Qt::Key_Space);
    EXPECT_TRUE(w.ds.value(S(u"Stop")).toBool());
    EXPECT_TRUE(w.grid->inplaceEditor()->text().isEmpty());
    w.grid->columns()->item(4)->setReadOnly(true);
    // updateContents makes the editor pick up the column's new read-only flag; after that, Space
    // leaves the value true instead of flipping it back.
    w.grid->inplaceEditor()->updateContents();
    w.key(Qt::Key_Space);
    EXPECT_TRUE(w.ds.value(S(u"Stop")).toBool());
}

TEST(DBGrid, RefusedColumnExitKeepsTheCellAndShowsTheReason) {
    GridWindow w;
    // This handler refuses every column exit and supplies the text that is shown.
    w.grid->onColExit = [](bool& canExit, QString& err) {
        canExit = false;
        err = S(u"编号不能为空");
    };
    w.grid->setSelectedIndex(0);  // no exit asked while nothing is current yet
    w.key(Qt::Key_F2);
    // Tab with the editor open asks to exit the column, is refused, keeps index 0 and shows the
    // error.
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.grid->selectedIndex(), 0);
    ASSERT_FALSE(w.messages.requests().isEmpty());
    EXPECT_EQ(w.messages.requests().last().caption, S(u"提示"));
    EXPECT_EQ(w.messages.lastText(), S(u"编号不能为空"));
    w.key(Qt::Key_Down);  // the editor is shown: the record stays
    EXPECT_EQ(w.ds.currentRow(), 0);
}

// A refused value names its line and column.
TEST(DBGrid, ANumberCellTakesOnlyFiniteNumbersWithinTheLimit) {
    // Each case replaces the cell's text, tries to leave with Tab and gets a message naming row 1
    // and the column caption; the stored 10 stays, and Escape closes the editor before the next
    // case.
    GridWindow w;
    w.grid->setSelectedIndex(3);
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"nan", "第1行 数量: 'nan' 不是有效的数值"},
        {"inf", "第1行 数量: 'inf' 不是有效的数值"},
        {"99999999999999999",
         "第1行 数量: '99999999999999999' 超出范围(绝对值不能超过1000000000000)"},
    };
    for (const auto& c : cases) {
        w.key(Qt::Key_F2);
        w.grid->inplaceEditor()->selectAll();
        QTest::keyClicks(w.grid->inplaceEditor(), QString::fromLatin1(c.typed));
        w.key(Qt::Key_Tab);
        EXPECT_EQ(w.messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(w.ds.valueAt(0, S(u"Qty")).toDouble(), 10.0);
        w.key(Qt::Key_Escape);
    }
    w.key(Qt::Key_F2);
    w.grid->inplaceEditor()->selectAll();
    // Exactly 1000000000000 is accepted, so the limit is inclusive, while the 17-digit value above
    // it was refused.
    QTest::keyClicks(w.grid->inplaceEditor(), QStringLiteral("1000000000000"));
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.ds.valueAt(0, S(u"Qty")).toDouble(), 1e12);
}

TEST(DBGrid, IndicatorClickMarksWithoutMoving) {
    GridWindow w;
    QWidget* ind = w.grid->verticalHeader()->viewport();
    // The +5 lands the click inside row 2 rather than on its border.
    const int y = w.grid->rowViewportPosition(2) + 5;
    QTest::mouseClick(ind, Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_TRUE(w.grid->isRowSelected(2));
    EXPECT_EQ(w.ds.currentRow(), 0);
    // A click on a data cell moves there.
    const QRect cell = w.grid->visualRect(w.grid->model()->index(3, 1));
    // A click on the cell at row 3, column 1 moves both the record and the selected column there.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.ds.currentRow(), 3);
    EXPECT_EQ(w.grid->selectedIndex(), 1);
}

TEST(DBGrid, MultiLevelTitlesAndFrozenColumns) {
    GridWindow w;
    const int single = w.grid->titleHeight();
    auto* cols = w.grid->columns();
    // beginUpdate and endUpdate wrap the four additions, so the columns are applied together.
    cols->beginUpdate();
    for (const auto& [field, caption] :
         QList<QPair<QString, QString>>{{S(u"Code"), S(u"商品_编号")},
                                        {S(u"Name"), S(u"商品_名称")},
                                        {S(u"Qty"), S(u"数量")},
                                        {S(u"Phone"), S(u"电话")}}) {
        TKZColumn* c = cols->add();
        c->setFieldName(field);
        c->title()->setCaption(caption);
    }
    cols->endUpdate();
    // A caption with '_' splits into a group and a leaf: "商品_编号" gives the host "商品" above "编号",
    // and Name shares that host.
    const THeadTreeNode* code = w.grid->titleNode(0);
    ASSERT_TRUE(code && code->host);
    EXPECT_EQ(code->host->text, S(u"商品"));
    EXPECT_EQ(code->text, S(u"编号"));
    EXPECT_EQ(w.grid->titleNode(1)->host, code->host);
    // The host spans both columns plus one: widths of 100 and 80 would make it 181.
    EXPECT_EQ(code->host->width, w.grid->columnWidth(0) + w.grid->columnWidth(1) + 1);
    EXPECT_GT(w.grid->titleHeight(), single);
    // Resizing a column widens its group cell.
    w.grid->horizontalHeader()->resizeSection(0, 120);
    // Resizing the header section writes the new width back to the column and widens its group
    // cell to match.
    EXPECT_EQ(cols->item(0)->width(), 120);
    EXPECT_EQ(w.grid->titleNode(0)->host->width, 120 + w.grid->columnWidth(1) + 1);

    cols->item(1)->setVisible(false);
    w.grid->setFrozenCols(2);
    EXPECT_EQ(w.grid->fixedColumnCount(), 3);  // two visible, the hidden one among them
    // Scrolling fully right shows the frozen view, which keeps the frozen columns in place.
    w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum());
    EXPECT_TRUE(w.grid->frozenView()->isVisible());
}

TEST(DBGrid, CandidatePadFillsFromTheOwnerAndWritesTheChosenCode) {
    GridWindow w;
    TKZColumn* name = w.grid->columns()->item(1);
    // Only columns with imeControl set feed typed text to the candidate pad.
    name->setImeControl(true);
    QString typed;
    // The handler receives the editor text, "pg" for P and G, and fills the pad's items.
    w.grid->onCellTextChange = [&](const QString& text, TKzIMEPad*& pad) {
        typed = text;
        pad->Items = {S(u"苹果"), S(u"平果"), S(u"萍果")};
    };
    // Maps the chosen line's index to the code that is written, so index 2 gives "P2".
    w.grid->onCellImeCode = [](int index, QString& code) {
        code = QStringLiteral("P%1").arg(index);
    };
    w.grid->setSelectedIndex(1);
    // The first key opens the editor, which then has the focus.
    QTest::keyClick(w.grid, Qt::Key_P);
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_G);
    EXPECT_EQ(typed, QStringLiteral("pg"));
    TKzIMEPad* pad = w.grid->imePad();
    ASSERT_TRUE(pad->isVisible());
    // Three items give a LastIndex of 2.
    EXPECT_EQ(pad->LastIndex(), 2);
    EXPECT_EQ(pad->EditControl, w.grid->inplaceEditor());
    pad->Selected = 2;
    // After the click, the value written is "P2", the code for the index held in Selected; the pad
    // then hides, resets Selected to 0 and empties its items.
    QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(20, 50));
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(w.ds.value(S(u"Name")).toString(), QStringLiteral("P2"));
    EXPECT_EQ(w.grid->inplaceEditor()->text(), QStringLiteral("P2"));
    EXPECT_EQ(pad->Selected, 0);
    EXPECT_TRUE(pad->Items.isEmpty());
}

TEST(KzIMEPad, DrawsAtMostEightLinesAndHidesWhenEmpty) {
    QWidget host;
    host.show();
    TKzIMEPad pad(&host);
    pad.Items = QStringList(12, S(u"候选"));
    // Twelve items still give a LastIndex of 7, so at most eight lines count.
    EXPECT_EQ(pad.LastIndex(), 7);
    pad.Popup(0, 0);
    EXPECT_TRUE(pad.isVisible());
    const int w = pad.width();
    pad.Items = {S(u"一个相当长的候选名称")};
    // A second Popup while the pad is shown only widens it for the longer item.
    pad.Popup(0, 0);  // already shown: only the width follows
    EXPECT_GT(pad.width(), w);
    pad.hide();
    pad.Items.clear();
    EXPECT_EQ(pad.LastIndex(), -1);
    // With no items, LastIndex is -1 and Popup leaves the pad hidden.
    pad.Popup(0, 0);
    EXPECT_FALSE(pad.isVisible());
}
