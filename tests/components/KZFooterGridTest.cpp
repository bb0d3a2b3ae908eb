/*
 * Tests the footer grid and the Excel export over a data set filled by the shared grid fixture.
 * FooterWindow places the grid in a shown, active window, with a text footer on column 0 and sums
 * on the Quantity and Sums fields. The footer tests check sum text as lines are edited, posted,
 * cancelled and deleted, footer geometry as columns resize, scroll and freeze, and font shrinking
 * for a wide sum. The export tests write an .xlsx into a temporary directory and read it back with
 * XlsxReader to check the sheet name, captions, cell kinds, widths and refusals.
 */
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZExcelExport.h"
#include "components/data/KZFooterGrid.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/MessageService.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
using gridfixture::fillLines;
using gridfixture::S;
struct FooterWindow {
    QWidget window;
    data::DataSet ds;
    TKZFooterGrid* grid;

    FooterWindow() {
        fillLines(ds);
        auto* lay = new QVBoxLayout(&window);
        grid = new TKZFooterGrid(&window);
        lay->addWidget(grid);
        grid->setDataSource(&ds);
        grid->setFooterText(0, S(u"合计:"));
        grid->setFooterSum(S(u"Quantity"));
        grid->setFooterSum(S(u"Sums"));
        window.resize(420, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
    }
};
}  // namespace

TEST(FooterGrid, SumsFollowEditsInsertsAndDeletes) {
    FooterWindow w;
    EXPECT_EQ(w.grid->footerText(0), S(u"合计:"));
    // Sums are shown with two decimals. Column 1 has neither a text nor a sum, so its footer is
    // empty.
    EXPECT_EQ(w.grid->footerText(2), S(u"15.00"));
    EXPECT_EQ(w.grid->footerText(3), S(u"60.00"));
    EXPECT_EQ(w.grid->footerText(1), QString());
    int changes = 0;
    QObject::connect(w.grid->sumList(), &TKZDBSumList::sumListChanged, [&] { ++changes; });

    // Typed into the quantity cell of the first line.
    w.grid->setSelectedIndex(2);
    // Typing starts the inplace editor on column 2 of the first line, and Down posts the edit.
    // Replacing 10 with 12 lifts the quantity sum from 15 to 17.
    QTest::keyClicks(w.grid, QStringLiteral("12"));
    QTest::keyClick(w.grid->inplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(w.grid->footerText(2), S(u"17.00"));
    EXPECT_GT(changes, 0);

    w.ds.last();
    // Removing the last line takes its Sums value of 30 out of 60. An appended line counts while
    // still unposted, and cancel takes its 0.25 back out.
    w.ds.remove();
    EXPECT_EQ(w.grid->footerText(3), S(u"30.00"));
    w.ds.append();
    w.ds.setValue(S(u"Sums"), 0.25);
    EXPECT_EQ(w.grid->footerText(3), S(u"30.25"));
    w.ds.cancel();
    EXPECT_EQ(w.grid->footerText(3), S(u"30.00"));

    // After the edit to 17, removing the last line took away its quantity of 2, leaving 15.
    EXPECT_EQ(w.grid->footerText(2), S(u"15.00"));

    // Switched off, the sums stand still until switched on again.
    w.grid->sumList()->setActive(false);
    w.ds.setValue(S(u"Quantity"), 100.0);  // the second line, 3 before
    w.ds.post();
    EXPECT_EQ(w.grid->footerText(2), S(u"15.00"));
    w.grid->sumList()->setActive(true);
    // Switching back on recounts at once: 15, less the old 3, plus 100 is 112.
    EXPECT_EQ(w.grid->footerText(2), S(u"112.00"));
}

TEST(FooterGrid, FooterCellsFollowColumnWidthsAndScrolling) {
    FooterWindow w;
    // A footer cell spans its column and sits just below the viewport.
    const QRect q = w.grid->footerRect(2);
    EXPECT_EQ(q.width(), w.grid->columnWidth(2));
    EXPECT_EQ(q.top(), w.grid->viewport()->geometry().bottom() + 1);
    const int x2 = q.left();

    w.grid->horizontalHeader()->resizeSection(1, w.grid->columnWidth(1) + 40);
    // Widening column 1 by 40 shifts column 2's footer right by the same 40; scrolling by 30 then
    // moves it back left by 30.
    EXPECT_EQ(w.grid->footerRect(2).left(), x2 + 40);
    w.grid->horizontalHeader()->resizeSection(2, 150);
    EXPECT_EQ(w.grid->footerRect(2).width(), 150);

    QScrollBar* h = w.grid->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    h->setValue(30);
    EXPECT_EQ(w.grid->footerRect(2).left(), x2 + 40 - 30);

    // A frozen first column keeps its footer in place.
    w.grid->setFrozenCols(1);
    h->setValue(h->maximum());
    // With column 0 frozen, scrolling to the far right leaves its footer at the viewport's left
    // edge.
    EXPECT_EQ(w.grid->footerRect(0).left(), w.grid->viewport()->geometry().left());
    EXPECT_EQ(w.grid->footerText(0), S(u"合计:"));

    // Loading the data anew keeps the footers of the default columns.
    w.ds.setFields(w.ds.fields());
    fillLines(w.ds);
    EXPECT_EQ(w.grid->footerText(3), S(u"60.00"));
}

TEST(FooterGrid, ASumTooWideForItsCellIsSetSmallerNotCut) {
    FooterWindow w;
    w.grid->horizontalHeader()->resizeSection(3, 85);
    w.ds.last();
    w.ds.setValue(S(u"Sums"), 12007109614.20);  // with 25.5 and 4.5: 12007109644.20
    w.ds.post();
    const QString sum = w.grid->footerText(3);
    ASSERT_EQ(sum, S(u"12007109644.20"));
    // The room is the column width less 5 pixels. The sum must overflow it in the grid's font, and
    // the footer font must be smaller and make it fit.
    const int room = w.grid->columnWidth(3) - 5;
    ASSERT_GT(QFontMetrics(w.grid->font()).horizontalAdvance(sum), room);
    const QFont f = w.grid->footerFont(3);
    EXPECT_LT(f.pointSizeF(), w.grid->font().pointSizeF());
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(sum), room);
    // A sum that fits and a text footer keep the grid's font.
    EXPECT_EQ(w.grid->footerFont(2), w.grid->font());
    EXPECT_EQ(w.grid->footerFont(0), w.grid->font());
}

namespace {
// Opens the written workbook, expects exactly one sheet and returns it. Failures are reported
// through EXPECT, so the caller's own checks still run.
office::XlsxSheet readBack(const QString& path) {
    office::XlsxReader r;
    EXPECT_TRUE(r.open(path)) << r.error().toStdString();
    EXPECT_EQ(r.sheetCount(), 1);
    return r.sheet(0);
}
}  // namespace

TEST(ExcelExport, DataGridExportWritesTypedCellsOfTheVisibleColumns) {
    QTemporaryDir dir;
    data::DataSet ds;
    fillLines(ds);
    TKZDBGrid grid;
    grid.setDataSource(&ds);
    grid.columns()->item(1)->setVisible(false);
    TKZColumn* unbound = grid.columns()->add();  // replaces the default columns
    // The clear discards the columns changed above, so only the columns added next reach the
    // sheet.
    grid.columns()->clear();
    for (const QString& f :
         {S(u"GoodsId"), S(u"GoodsName"), S(u"Quantity"), S(u"Dates"), S(u"Paid"), S(u"Remark")})
        grid.columns()->add()->setFieldName(f);
    // GoodsName is hidden and left out of the sheet. The unbound column, with only a caption,
    // comes last.
    grid.columns()->item(1)->setVisible(false);
    unbound = grid.columns()->add();
    unbound->title()->setCaption(S(u"空列"));
    grid.columns()->item(0)->title()->setCaption(S(u"商品编号长长长长长长长长"));

    TKZExcelExport ex;
    ex.ExcelVisible = false;
    ex.FileName = dir.filePath(QStringLiteral("grid.xlsx"));
    ex.Export(&grid);
    ASSERT_EQ(ex.writtenFile(), ex.FileName);
    const office::XlsxSheet s = readBack(ex.FileName);
    // With no WorksheetName and no window title, the sheet takes the default name.
    EXPECT_EQ(s.name, S(u"导出数据"));
    QStringList captions;
    for (int c = 0; c < s.columnCount; ++c)
        captions << s.cell(0, c).text;
    EXPECT_EQ(captions, (QStringList{S(u"商品编号长长长长长长长长"), S(u"数量"), S(u"日期"),
                                     S(u"已付"), S(u"备注"), S(u"空列")}));
    // A caption row plus the three data lines makes four rows.
    EXPECT_EQ(s.rowCount, 4);
    EXPECT_EQ(s.cell(1, 0).kind, office::XlsxCell::Text);
    EXPECT_EQ(s.cell(1, 0).text, S(u"A01"));
    EXPECT_EQ(s.cell(1, 1).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 1).number, 10.0);
    EXPECT_EQ(s.cell(1, 2).kind, office::XlsxCell::Date);
    EXPECT_EQ(s.cell(1, 2).text, S(u"2024-03-01"));
    EXPECT_EQ(s.cell(1, 3).kind, office::XlsxCell::Boolean);
    EXPECT_EQ(s.cell(1, 3).number, 1);
    // A text that looks like a formula stays text.
    EXPECT_EQ(s.cell(1, 4).kind, office::XlsxCell::Text);
    EXPECT_EQ(s.cell(1, 4).text, S(u"=SUM(A1:A2)"));
    // A line with no date gives an empty cell.
    EXPECT_EQ(s.cell(3, 2).kind, office::XlsxCell::Empty);
    EXPECT_EQ(s.cell(2, 5).kind, office::XlsxCell::Empty);  // unbound column
    for (const auto& cell : s.cells)
        EXPECT_NE(cell.kind, office::XlsxCell::Formula);
    // As wide as the grid's columns, at six pixels to a character.
    EXPECT_NEAR(s.columnWidths.value(0), grid.columns()->item(0)->width() / 6.0, 1);
    // Sheet column 1 is grid column 2, since the hidden grid column 1 is skipped.
    EXPECT_NEAR(s.columnWidths.value(1), grid.columns()->item(2)->width() / 6.0, 1);
}

TEST(ExcelExport, FooterGridExportUsesTheSheetNameGiven) {
    QTemporaryDir dir;
    FooterWindow w;
    TKZExcelExport ex;
    ex.ExcelVisible = false;
    ex.WorksheetName = S(u"销售明细");
    ex.FileName = dir.filePath(QStringLiteral("report.xlsx"));
    ex.Export(w.grid);
    const office::XlsxSheet s = readBack(ex.FileName);
    EXPECT_EQ(s.name, S(u"销售明细"));
    EXPECT_EQ(s.cell(0, 0).text, S(u"商品_编号"));  // levelled captions whole
    EXPECT_EQ(s.cell(2, 1).text, S(u"橡皮擦"));
    // Row 3 is the third data line, whose Sums value is 30.
    EXPECT_DOUBLE_EQ(s.cell(3, 3).number, 30.0);
    EXPECT_EQ(s.rowCount, 4);
}

// The sheet carries the name of the window the grid is in, as a sheet name may hold it.
TEST(ExcelExport, TheSheetIsNamedAfterItsWindow) {
    // The window title is trimmed, and '/' and ':' become '_'. An empty title gives the default
    // name, and a given WorksheetName wins over the title.
    const struct {
        const char16_t* window;
        const char16_t* given;  // WorksheetName
        const char16_t* sheet;
    } cases[] = {
        {u"进货单列表", u"", u"进货单列表"},         {u"  应收款明细表 ", u"", u"应收款明细表"},
        {u"库存/成本:三月", u"", u"库存_成本_三月"}, {u"", u"", u"导出数据"},
        {u"进货单列表", u"销售明细", u"销售明细"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        FooterWindow w;
        w.window.setWindowTitle(QString::fromUtf16(c.window));
        TKZExcelExport ex;
        ex.ExcelVisible = false;
        ex.WorksheetName = QString::fromUtf16(c.given);
        ex.FileName = dir.filePath(QStringLiteral("report.xlsx"));
        ex.Export(w.grid);
        EXPECT_EQ(readBack(ex.FileName).name, QString::fromUtf16(c.sheet))
            << QString::fromUtf16(c.window).toStdString();
    }
}

// A data set that was never opened writes nothing and leaves no file. Once open, 16385 columns are
// one more than the 16384 a sheet can hold, and the export is refused with a single message naming
// that limit.
TEST(ExcelExport, NothingForAnInactiveDataSetAndTooManyColumnsAreRefused) {
    QTemporaryDir dir;
    ui::ScriptedMessages messages;
    ui::MessageService::setInstance(&messages);
    data::DataSet ds;
    ds.setFields({{S(u"A")}});
    TKZDBGrid grid;
    grid.setDataSource(&ds);
    TKZExcelExport ex;
    ex.ExcelVisible = false;
    ex.FileName = dir.filePath(QStringLiteral("none.xlsx"));
    ex.Export(&grid);
    EXPECT_TRUE(ex.writtenFile().isEmpty());
    EXPECT_FALSE(QFile::exists(ex.FileName));

    ds.open();
    grid.columns()->beginUpdate();
    for (int i = 0; i < 16385; ++i)
        grid.columns()->add()->setFieldName(S(u"A"));
    grid.columns()->endUpdate();
    ex.Export(&grid);
    EXPECT_TRUE(ex.writtenFile().isEmpty());
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("16384")));
    // Resets the message service so the scripted instance does not outlive this test.
    ui::MessageService::setInstance(nullptr);
}
