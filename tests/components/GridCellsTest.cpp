// The reader of a grid's cells that every file export writes from.
#include "components/data/FrmTranOut.h"
#include "components/data/GridCells.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBTrans.h"
#include "components/data/KZExcelExport.h"
#include "components/data/TitleSort.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"
#include "platform/office/XlsxReader.h"
#include "platform/windows/DialogRunner.h"
#include "support/ReadBack.h"
#include "tests/components/GridFixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {
using gridfixture::S;

// Goods lines whose name is looked up by code in a goods list, as bill grids show them.
struct LookupLines {
    QWidget window;
    data::DataSet goods;
    data::DataSet ds;
    TKZDBGrid* grid;

    LookupLines() {
        goods.setFields({{S(u"Code")}, {S(u"Name")}});
        goods.open();
        for (const auto& [code, name] : {std::pair{u"A01", u"铅笔"}, {u"A02", u"橡皮擦"}}) {
            goods.append();
            goods.setValue(0, QString::fromUtf16(code));
            goods.setValue(1, QString::fromUtf16(name));
            goods.post();
        }
        data::Field name(S(u"GoodsName"), S(u"名称"));
        name.lookupDataSet = &goods;
        name.keyFields = S(u"GoodsId");
        name.lookupKeyFields = S(u"Code");
        name.lookupResultField = S(u"Name");
        ds.setFields({{S(u"GoodsId"), S(u"编号")},
                      name,
                      {S(u"Qty"), S(u"数量"), QMetaType::Double, S(u"0.00")},
                      {S(u"Count"), S(u"件数"), QMetaType::Int},
                      {S(u"Dates"), S(u"日期"), QMetaType::QDate},
                      {S(u"Paid"), S(u"已付"), QMetaType::Bool}});
        ds.open();
        const QList<QVariantList> rows = {{S(u"A01"), QVariant(), 2.5, 3, S(u"2024-03-01"), true},
                                          {S(u"X99"), QVariant(), 0.1, 0, QVariant(), false}};
        for (const QVariantList& r : rows) {
            ds.append();
            for (int c = 0; c < r.size(); ++c)
                if (!r[c].isNull())
                    ds.setValue(c, r[c]);
            ds.post();
        }
        ds.first();
        grid = gridfixture::placeGrid<TKZDBGrid>(window, ds, {600, 200});
    }
};
}  // namespace

// Visible columns in the grid's order, captions without the sort mark, the field's kind and the
// grid's width; the cells stored, as plain text and as the grid shows them.
TEST(GridCells, VisibleColumnsInOrderWithTheirKindsAndCells) {
    LookupLines l;
    TKZDBGridColumns* cols = l.grid->columns();
    for (const data::Field& f : l.ds.fields())
        cols->add()->setFieldName(f.name);
    cols->add()->title()->setCaption(S(u"空列"));
    cols->item(2)->title()->setCaption(TitleSort::markedCaption(S(u"数量"), true));
    cols->move(2, 0);                  // 数量 first, as a dragged title leaves it
    cols->item(4)->setVisible(false);  // 日期
    cols->item(0)->setWidth(90);

    const GridCells cells(l.grid);
    ASSERT_TRUE(cells.active());
    EXPECT_EQ(cells.rowCount(), 2);
    QStringList captions;
    QList<CellKind> kinds;
    QList<int> gridColumns;
    for (const OutColumn& c : cells.columns()) {
        captions << c.caption;
        kinds << c.kind;
        gridColumns << c.gridColumn;
    }
    EXPECT_EQ(captions, (QStringList{S(u"数量"), S(u"编号"), S(u"名称"), S(u"件数"), S(u"已付"),
                                     S(u"空列")}));
    EXPECT_EQ(kinds, (QList<CellKind>{CellKind::Number, CellKind::Text, CellKind::Lookup,
                                      CellKind::Number, CellKind::Bool, CellKind::None}));
    EXPECT_EQ(gridColumns, (QList<int>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(cells.columns()[0].width, 90);
    EXPECT_EQ(cells.columns()[0].displayFormat, S(u"0.00"));

    const struct {
        int row, col;
        QVariant value;
        const char16_t* plain;
        const char16_t* shown;
    } cases[] = {
        {0, 0, 2.5, u"2.5", u"2.50"}, {0, 2, S(u"铅笔"), u"铅笔", u"铅笔"},
        {1, 2, QString(), u"", u""},  // a code the list does not hold
        {0, 3, 3LL, u"3", u"3"},      {0, 4, true, u"True", u"√"},
        {1, 4, false, u"False", u""}, {0, 5, QVariant(), u"", u""},  // no field
    };
    for (const auto& c : cases) {
        const std::string at = std::to_string(c.row) + "," + std::to_string(c.col);
        EXPECT_EQ(cells.value(c.row, c.col), c.value) << at;
        EXPECT_EQ(cells.plainText(c.row, c.col), QString::fromUtf16(c.plain)) << at;
        EXPECT_EQ(cells.shownText(c.row, c.col), QString::fromUtf16(c.shown)) << at;
        EXPECT_EQ(cells.shownText(c.row, c.col), l.grid->cellText(c.row, gridColumns[c.col])) << at;
    }

    // A bare data set: every field, whatever the grid shows, under its title.
    const GridCells all(&l.ds);
    EXPECT_TRUE(all.active());
    ASSERT_EQ(all.columns().size(), 6);
    EXPECT_EQ(all.columns()[4].caption, S(u"日期"));
    EXPECT_EQ(all.columns()[3].caption, S(u"件数"));
    EXPECT_EQ(all.columns()[3].type, QMetaType::Int);
    EXPECT_EQ(all.columns()[3].gridColumn, -1);
}

// A look-up column comes out as the grid shows it in every file kind, the dBase table too.
TEST(GridExports, EveryFileKindGivesTheLookedUpText) {
    LookupLines l;
    ui::ScriptedDialogs dialogs;
    QTemporaryDir dir;

    TKZDatasetToText text;
    const QString txt = text.ExportGridToText(l.grid, dir.filePath(S(u"l.txt")));
    EXPECT_TRUE(readback::gbkFileText(txt)
                    .section(S(u"\r\n"), 1)
                    .startsWith(S(u"\"A01\"\t\"铅笔\"\t\"2.5\"")));

    TKZDataSetToHTML html;
    EXPECT_TRUE(html.htmlLines(l.grid).contains(
        S(u"<td style=\"white-space:pre-wrap;mso-data-placement:same-cell\" sdnum=\"2052;0;@\"  "
          u">铅笔</td>")));

    TKZExcelExport excel;
    excel.ExcelVisible = false;
    excel.FileName = dir.filePath(S(u"l.xlsx"));
    excel.Export(l.grid);
    office::XlsxReader reader;
    ASSERT_TRUE(reader.open(excel.FileName)) << reader.error().toStdString();
    EXPECT_EQ(reader.sheet(0).cell(1, 1).text, S(u"铅笔"));

    const auto opener = TKZExcelExport::opener();
    TKZExcelExport::opener() = [](const QString&) {};
    dialogs.nextFile(dir.filePath(S(u"l.rtf")));
    QString rtf;
    ASSERT_TRUE(ExportGridToWord(QString(), QString(), l.grid, &rtf));
    TKZExcelExport::opener() = opener;
    QFile word(rtf);
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    EXPECT_TRUE(word.readAll().contains(office::RtfDocument::escaped(S(u"铅笔"))));

    TKZDataSetToDBF dbf;
    dbf.ExportGridToDBF(l.grid, dir.filePath(S(u"l.dbf")));
    office::DbfTable t;
    ASSERT_TRUE(office::readDbf(dir.filePath(S(u"l.dbf")), &t));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0].value(1).toString(), S(u"铅笔"));
    EXPECT_EQ(t.fields.value(3).decimals, 0);  // whole numbers stay whole
    EXPECT_EQ(t.fields.value(2).decimals, 4);
}

// The page print-out's fields: the named ones in the order named, a name the rows lack left out;
// a field outside the columns (a row's mark) is read by index.
TEST(GridCells, NamedFieldsOfADataSetAndAFieldOutsideTheColumns) {
    LookupLines l;
    const GridCells cells(&l.ds, {S(u"Qty"), S(u"Missing"), S(u"GoodsName")});
    QStringList captions;
    for (const OutColumn& c : cells.columns())
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{S(u"数量"), S(u"名称")}));
    EXPECT_EQ(cells.shownText(0, 1), S(u"铅笔"));
    const int count = cells.fieldIndex(S(u"count"));  // any letter case
    ASSERT_GE(count, 0);
    EXPECT_EQ(cells.fieldValue(0, count), QVariant(3LL));
    EXPECT_EQ(cells.fieldIndex(S(u"Missing")), -1);
    EXPECT_FALSE(cells.fieldValue(0, -1).isValid());
}
