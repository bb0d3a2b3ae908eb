// The record-view grid: fields as rows, one record at a time, edited in place.
#include "components/data/FrmDBGridDlg.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBVGrid.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

namespace {
using gridfixture::fillLines;
using gridfixture::S;

// Builds a record-view grid 320 by 320 over the lines data set filled by fillLines, and holds
// scripted message and dialog answers for the tests to queue and inspect.
struct VGridWindow {
    QWidget window;
    data::DataSet ds;
    TKZDBVGrid* grid;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;

    VGridWindow() {
        fillLines(ds);
        grid = gridfixture::placeGrid<TKZDBVGrid>(window, ds, {320, 320});
    }
    // Here the grid's columns are the fields laid out as rows, so the titles are read from the
    // vertical header, one per field.
    QStringList titles() const {
        QStringList out;
        for (int i = 0; i < grid->columnCount(); ++i)
            out << grid->model()->headerData(i, Qt::Vertical).toString();
        return out;
    }
};
}  // namespace

TEST(KZDBVGrid, ShowsOneRecordAsRowsAndMovesBetweenRecordsWithLeftAndRight) {
    VGridWindow w;
    EXPECT_EQ(w.titles(), (QStringList{S(u"商品_编号"), S(u"商品_名称"), S(u"数量"), S(u"金额"),
                                       S(u"日期"), S(u"已付"), S(u"备注")}));
    // The title column is 100 pixels wide, and the amount shows with two decimals, "25.50".
    EXPECT_EQ(w.grid->verticalHeader()->width(), 100);
    EXPECT_EQ(w.grid->cellText(1), S(u"铅笔"));
    EXPECT_EQ(w.grid->cellText(3), S(u"25.50"));
    QTest::keyClick(w.grid, Qt::Key_Down);
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(w.grid->selectedIndex(), 2);
    EXPECT_EQ(w.grid->selectedField()->name, S(u"Quantity"));
    // Right moves to the next record and keeps the selected field.
    QTest::keyClick(w.grid, Qt::Key_Right);
    EXPECT_EQ(w.ds.currentRow(), 1);
    EXPECT_EQ(w.grid->cellText(1), S(u"橡皮擦"));
    QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.ds.currentRow(), 2);
    QTest::keyClick(w.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.ds.currentRow(), 0);
    // Ctrl+End and Ctrl+Home jump to the last and first records, and Ctrl+Down to the last field,
    // index 6.
    QTest::keyClick(w.grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.grid->selectedIndex(), 6);

    // Without dmAppend the arrows move records only while the editor is shown with dmNext.
    w.grid->DBGridMode = dmDelete | dmInsert;
    // With only dmDelete and dmInsert set, Right stays on the record.
    QTest::keyClick(w.grid, Qt::Key_Right);
    EXPECT_EQ(w.ds.currentRow(), 0);
    w.grid->DBGridMode = dmDelete | dmInsert | dmNext;
    w.grid->showEditor();
    // With dmNext and the editor open, Ctrl+Right jumps to the last record, row 2.
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w.ds.currentRow(), 2);  // Ctrl+Right: the last record
}

TEST(KZDBVGrid, TypingEditsTheFieldAndEnterGoesToTheNextTabStopAcrossRecords) {
    VGridWindow w;
    w.grid->setSelectedField(S(u"Quantity"));
    // Typing on Quantity opens the editor; Return writes 12 and moves to the next tab stop, index
    // 3.
    QTest::keyClicks(w.grid, QStringLiteral("12"));
    ASSERT_TRUE(w.grid->editorShown());
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w.ds.value(S(u"Quantity")).toDouble(), 12.0);
    EXPECT_EQ(w.grid->selectedIndex(), 3);

    // A value the field cannot take stays in the editor with a message.
    w.grid->showEditor();
    w.grid->inplaceEditor()->setText(S(u"abc"));
    // The text is marked modified so that Return tries to write it, as typing would; "abc" is
    // refused, the field stays and a message is shown.
    w.grid->inplaceEditor()->setModified(true);
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(w.grid->selectedIndex(), 3);
    EXPECT_TRUE(w.messages.lastText().contains(S(u"不是有效的数值")));

    // Tab past the last field goes to the next record's first field.
    w.grid->inplaceEditor()->setText(S(u"1"));
    // From the last field, index 6, Tab wraps to field 0 of the next record.
    w.grid->setSelectedIndex(6);
    QTest::keyClick(w.grid, Qt::Key_Tab);
    EXPECT_EQ(w.ds.currentRow(), 1);
    EXPECT_EQ(w.grid->selectedIndex(), 0);

    // A refused field exit keeps the field.
    w.grid->onColExit = [](bool& can) { can = false; };
    // With the one-argument exit handler refusing, Down keeps field 0.
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(w.grid->selectedIndex(), 0);
}

TEST(KZDBVGrid, BooleanPickListAndButtonCells) {
    VGridWindow w;
    // Space flips a Boolean; letters do nothing.
    w.grid->setSelectedField(S(u"Paid"));
    w.grid->showEditor();
    // Space flips Paid to false; a typed letter changes neither the value nor the empty editor
    // text.
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_Space);
    EXPECT_FALSE(w.ds.value(S(u"Paid")).toBool());
    QTest::keyClicks(w.grid->inplaceEditor(), S(u"x"));
    EXPECT_FALSE(w.ds.value(S(u"Paid")).toBool());
    EXPECT_TRUE(w.grid->inplaceEditor()->text().isEmpty());

    // A pick list of three opens three rows high; Enter takes the item.
    w.grid->columns()[6].PickList = {S(u"甲"), S(u"乙"), S(u"丙")};
    w.grid->setSelectedField(S(u"Remark"));
    w.grid->showEditor();
    TDBVGridInplaceEdit* ed = w.grid->inplaceEditor();
    EXPECT_EQ(ed->editStyle(), TDBVGridInplaceEdit::esPickList);
    EXPECT_EQ(ed->hint(), S(u" [↓键]:弹出下拉框 "));
    // Down opens the three-item list; choosing row 1 and pressing Return writes "乙" to Remark and
    // closes the list.
    QTest::keyClick(ed, Qt::Key_Down);
    ASSERT_TRUE(ed->listVisible());
    EXPECT_EQ(ed->pickList()->count(), 3);
    ed->pickList()->setCurrentRow(1);
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_FALSE(ed->listVisible());
    EXPECT_EQ(w.ds.value(S(u"Remark")).toString(), S(u"乙"));

    // The button of a date field opens the date picker.
    w.grid->columns()[4].ButtonStyle = cbsEllipsis;
    // With the ellipsis button set on column 4, Dates, the hint names the plus key.
    w.grid->setSelectedField(S(u"Dates"));
    w.grid->showEditor();
    EXPECT_EQ(ed->hint(), S(u" [+键]: 功能相当于点击右边按钮(如弹出对话框选择等)"));
    // The queued callback runs on the next dialog shown: it checks that the dialog is the date
    // picker, selects a date and accepts it.
    w.dialogs.onNext([](QDialog* d) {
        auto* p = dynamic_cast<TFrmSetQueryDate*>(d);
        ASSERT_NE(p, nullptr);
        p->MonthCalendar->setSelectedDate(QDate(2026, 1, 2));
        p->acceptDate();
    });
    // The numeric-pad plus acts as the button click; the date is stored as year-month-day text.
    QTest::keyClick(ed, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w.ds.value(S(u"Dates")).toString(), S(u"2026-01-02"));
    // With a handler the handler runs instead.
    int clicks = 0;
    w.grid->onEditButtonClick = [&] { ++clicks; };
    // With onEditButtonClick set, editButtonClick counts one click.
    w.grid->editButtonClick();
    EXPECT_EQ(clicks, 1);
}

TEST(KZDBVGrid, InsertAppendAndDeleteFollowTheGridMode) {
    VGridWindow w;
    // Ctrl+Delete asks before deleting; the default scripted answer accepts, so three records
    // become two.
    QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.messages.lastText(), S(u"Delete record?"));
    EXPECT_EQ(w.ds.recordCount(), 2);  // the scripted answer is the default: OK
    // Answer 1 refuses the next deletion, so the count stays 2.
    w.messages.answer(1);
    QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.ds.recordCount(), 2);
    // With only dmAppend set, Ctrl+Delete and Insert change nothing.
    w.grid->DBGridMode = dmAppend;
    QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(w.grid, Qt::Key_Insert);
    EXPECT_EQ(w.ds.recordCount(), 2);
    // Past the last record a new one is appended; going back drops it untouched.
    w.ds.last();
    // Right past the last record appends a record in Insert state; Left drops it unedited and
    // returns to Browse with two records.
    QTest::keyClick(w.grid, Qt::Key_Right);
    EXPECT_EQ(w.ds.state(), data::DataSetState::Insert);
    QTest::keyClick(w.grid, Qt::Key_Left);
    EXPECT_EQ(w.ds.state(), data::DataSetState::Browse);
    EXPECT_EQ(w.ds.recordCount(), 2);
    w.grid->DBGridMode = dmInsert;
    // With dmInsert, Insert starts a new record.
    QTest::keyClick(w.grid, Qt::Key_Insert);
    EXPECT_EQ(w.ds.state(), data::DataSetState::Insert);
}

TEST(KZDBVGrid, DraggingATitleMovesTheFieldRow) {
    VGridWindow w;
    w.grid->setSelectedField(S(u"Sums"));
    QList<QPair<int, int>> moves;
    QObject::connect(w.grid, &TKZCustomDBVGrid::columnMoved, [&](int a, int b) {
        moves.append({a, b});
    });
    // Moving section 3 to 0 puts the amount row first; the selection follows the Sums field to
    // index 0, and columnMoved fires once with (3, 0).
    w.grid->verticalHeader()->moveSection(3, 0);
    EXPECT_EQ(w.titles().mid(0, 2), (QStringList{S(u"金额"), S(u"商品_编号")}));
    EXPECT_EQ(w.grid->selectedIndex(), 0);
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{3, 0}}));
    // Hand-made rows replace the generated ones.
    w.grid->addColumn(S(u"GoodsName"))->Caption = S(u"名称");
    // After layoutChanged, the hand-made row replaces every generated one, leaving only its
    // caption.
    w.grid->layoutChanged();
    EXPECT_EQ(w.titles(), QStringList{S(u"名称")});
}
