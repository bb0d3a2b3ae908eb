// The import wizard opened from the lists, driven by clicks and keys: a .xlsx and a .dbf of goods
// through a saved field map, the refused rows, and the imported goods in the picker. With
// JXC_SHOTS set the wizard's pictures are saved there.
#include "WindowFixture.h"
#include "masterdata/windows/FrmFindGoods.h"
#include "masterdata/windows/FrmGoodsData.h"
#include "masterdata/windows/FrmImportData.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "masterdata/windows/FrmPartnerData.h"
#include "platform/office/DbfFile.h"
#include "platform/office/XlsxWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// Wraps QString::fromUtf16 so the Chinese captions, messages and SQL in these tests can be written
// as u"" literals.
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Each test starts with category 01 (水果) and an existing goods G001 (旧苹果) in the database, plus a
// goods.xlsx and a goods.dbf written into a temporary directory that lives as long as the fixture.
class ImportWizard : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // G001 is seeded so the sheet's G001 row meets an existing goods and, with overwrite off,
        // is counted as skipped; category 01 also gives the category-name test its known name 水果.
        biz().execScript(
            S(u"insert into GoodsSort (sKey, SortName, ParentKey) values ('01', '水果', '');"
              "insert into Goods (Id, Name, py) values ('G001', '旧苹果', 'jpg');"));
        xlsx = files.filePath(S(u"goods.xlsx"));
        office::XlsxWriter w;
        ASSERT_TRUE(w.open(xlsx, S(u"商品")));
        // The first row holds the captions and four goods follow. G003 has neither a name nor a
        // category, so it is the row the check dialog lists, at row 3. G004 has no unit and names
        // category 77, yet the first test expects it to be imported, because only Id, Name and
        // Unit are mapped there.
        const QList<QStringList> rows = {{S(u"货号"), S(u"品名"), S(u"计量单位"), S(u"类别")},
                                         {S(u"G001"), S(u"苹果"), S(u"个"), S(u"01")},
                                         {S(u"G002"), S(u"香蕉"), S(u"斤"), S(u"01")},
                                         {S(u"G003"), {}, S(u"箱"), {}},
                                         {S(u"G004"), S(u"西瓜"), {}, S(u"77")}};
        // Empty strings are never written, so G003's missing name and G004's missing unit reach
        // the wizard as absent cells rather than as empty text.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    w.writeText(r, c, rows[r][c]);
        // close() must succeed before the file is complete for the wizard to read.
        ASSERT_TRUE(w.close());

        dbf = files.filePath(S(u"goods.dbf"));
        office::DbfTable t;
        // The three dBase fields carry the same captions as the sheet's first three columns, so
        // the map saved from the sheet also fits this table.
        t.fields = {{S(u"货号"), office::DbfField::Text},
                    {S(u"品名"), office::DbfField::Text},
                    {S(u"计量单位"), office::DbfField::Text}};
        // D001's name 中国人民 is what the picker at the end of the first test finds by the initials
        // zgrm. D002 has a null unit, and the test still expects it to be added.
        t.rows = {{S(u"D001"), S(u"中国人民"), S(u"套")}, {S(u"D002"), S(u"葡萄"), QVariant()}};
        ASSERT_TRUE(office::writeDbf(dbf, t));
    }
    void TearDown() override {
        // The goods list is destroyed before the base fixture's own teardown runs.
        list.reset();
        WindowFixture::TearDown();
    }
    // The list is made the active window so that the key clicks and focus changes driven later
    // land in its windows.
    void OpenList() {
        list = std::make_unique<TFrmGoodsData>();
        list->show();
        QApplication::setActiveWindow(list.get());
    }
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Returns the source column that the wizard's map gives a target field. The marker "<no row>"
    // tells a field missing from the map apart from one that is present with an empty source.
    static QString Source(TFrmImportData& w, const QString& field) {
        for (const ImportMapRow& r : w.FieldMap())
            if (r.fieldName == field)
                return r.sourceField;
        return S(u"<no row>");
    }

    QTemporaryDir files;
    QString xlsx;
    QString dbf;
    std::unique_ptr<TFrmGoodsData> list;
};
}  // namespace

TEST_F(ImportWizard, GoodsFromXlsxThenDbfWithTheSavedMap) {
    OpenList();
    ASSERT_TRUE(list->NImport->isEnabled());
    bool checked = false;
    // The handler is registered before NImport is triggered at the end of this block and runs when
    // that trigger opens the wizard. The flag checked is tested after the trigger to prove that
    // the nested check-dialog handler ran.
    next<TFrmImportData>([&](TFrmImportData& w) {
        EXPECT_EQ(w.windowTitle(), S(u"数据导入"));
        EXPECT_EQ(w.Pages->currentIndex(), 0);
        // The template file is named after the list form and its grid, so each list keeps its own
        // saved map.
        EXPECT_TRUE(w.TemplateFile.endsWith(S(u"bmp/FrmGoodsData-DBGrid1")));
        // The default map: the list's columns with their captions.
        EXPECT_EQ(Source(w, S(u"Id")), QString());
        EXPECT_EQ(Source(w, S(u"ItemIndex")), S(u"<no row>"));

        // Without a file, Next is refused and the wizard stays on page 0.
        Click(w.BtnNext);  // no file yet: stays
        EXPECT_EQ(w.Pages->currentIndex(), 0);
        // Queues the path the file dialog will return when BtnFile is clicked.
        dialogs.nextFile(xlsx);
        Click(w.BtnFile);
        EXPECT_EQ(w.EditFile->text(), xlsx);
        // The two backspaces clear the current count. The field takes digits only, so typing "x2"
        // leaves "2". The preview below still holds all four data rows.
        QTest::keyClick(w.EditRowCount, Qt::Key_Backspace);
        QTest::keyClick(w.EditRowCount, Qt::Key_Backspace);
        QTest::keyClicks(w.EditRowCount, S(u"x2"));  // digits only: 2 (more rows are read anyway)
        EXPECT_EQ(w.EditRowCount->text(), S(u"2"));
        Click(w.BtnNext);
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        // The caption row is not a record: four records are the four goods rows.
        EXPECT_EQ(w.ImportTable().recordCount(), 4);
        EXPECT_EQ(w.PreviewGrid->columnWidth(0), 130);
        Click(w.BtnNext);
        ASSERT_EQ(w.Pages->currentIndex(), 2);

        // Map the sheet's columns onto the goods columns and keep the map.
        w.SetSource(S(u"Id"), S(u"货号"));
        w.SetSource(S(u"Name"), S(u"品名"));
        auto* unit = w.FieldGrid->findChild<QComboBox*>(S(u"Source_Unit"));
        ASSERT_NE(unit, nullptr);
        unit->setCurrentText(S(u"计量单位"));
        // The saved file is what the second wizard in this test reads its map from.
        Click(w.BtnSaveTemplate);
        EXPECT_TRUE(QFile::exists(w.TemplateFile));
        Shot(&w, S(u"import-wizard"));

        // Only G003 is refused, listed with its row 3, the field 品名 and the message that code and
        // name are required. BtnGood goes on with the rows that passed.
        next<TFrmImportCheck>([&](TFrmImportCheck& c) {
            checked = true;
            ASSERT_EQ(c.Rows->rowCount(), 1);
            EXPECT_EQ(c.Rows->item(0, 0)->text(), S(u"3"));
            EXPECT_EQ(c.Rows->item(0, 1)->text(), S(u"品名"));
            EXPECT_EQ(c.Rows->item(0, 2)->text(), S(u"商品编码和名称必须填写！"));
            Shot(&c, S(u"import-check"));
            Click(c.BtnGood);
        });
        // The expected outcome is that G002 and G004 are added, G001 is skipped, and G003 is an
        // error. This matches the final message of 2 added, 0 overwritten, 1 skipped and 1 error.
        Click(w.BtnNext);  // G001 exists and 覆盖 is off: skipped

        // The progress bar ends at 4, one step for each data row, refused or skipped rows
        // included.
        EXPECT_EQ(w.Progress->value(), 4);
    });
    list->NImport->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(messages.lastText(), S(u"导入完成：新增2条，覆盖0条，跳过1条，错误1条。"));
    // py holds the pinyin initials of the imported name: 香蕉 gives xj and 西瓜 gives xg. The unit
    // comes from the mapped 计量单位 column.
    EXPECT_EQ(
        count(S(u"select count(*) from Goods where Id = 'G002' and py = 'xj' and Unit = '斤'")), 1);
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G004' and py = 'xg'")), 1);
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G003'")), 0);
    // The skipped G001 keeps its old name 旧苹果 rather than the sheet's 苹果.
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G001' and Name = '旧苹果'")), 1);
    EXPECT_NE(column(list->Data(), S(u"Id")).indexOf(S(u"G002")), -1);  // the list re-read

    // The .dbf through the map saved above, overwriting what exists.
    next<TFrmImportData>([&](TFrmImportData& w) {
        // The second wizard opens with the map saved above instead of the default, in which Id had
        // no source.
        EXPECT_EQ(Source(w, S(u"Id")), S(u"货号"));
        EXPECT_EQ(Source(w, S(u"Unit")), S(u"计量单位"));
        // Space on the radio button selects it, switching the file type to dBase.
        QTest::keyClick(w.RbDbf, Qt::Key_Space);
        EXPECT_TRUE(w.RbDbf->isChecked());
        w.EditFile->setText(dbf);
        Click(w.BtnNext);
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_EQ(w.ImportTable().recordCount(), 2);
        // Going back to page 0 and forward again keeps the map: Name is still 品名.
        Click(w.BtnPrior);
        EXPECT_EQ(w.Pages->currentIndex(), 0);
        Click(w.BtnNext);
        Click(w.BtnNext);
        ASSERT_EQ(w.Pages->currentIndex(), 2);
        EXPECT_EQ(Source(w, S(u"Name")), S(u"品名"));
        // Overwrite is on, but D001 and D002 are both new, so the message still reports 0
        // overwritten.
        w.ChkOverwrite->setChecked(true);
        Click(w.BtnNext);
    });
    list->NImport->trigger();
    EXPECT_EQ(messages.lastText(), S(u"导入完成：新增2条，覆盖0条，跳过0条，错误0条。"));

    // The new goods are found in the picker by their pinyin initials.
    TFrmFindGoods picker;
    picker.show();
    QApplication::setActiveWindow(&picker);
    // The typed initials zgrm match only D001 (中国人民), whose py was filled in by the import.
    QTest::keyClicks(picker.Edit1, S(u"zgrm"));
    ASSERT_EQ(picker.ADOQuery1.recordCount(), 1);
    EXPECT_EQ(picker.ADOQuery1.valueAt(0, S(u"Id")).toString(), S(u"D001"));
    picker.BtCancel->click();
}

TEST_F(ImportWizard, ChoosingNoneImportsNothingAndDeletingTheMapRestoresTheDefault) {
    OpenList();
    // The goods count before the import must be unchanged at the end, since BtnNone commits
    // nothing.
    const int before = count(S(u"select count(*) from Goods"));
    next<TFrmImportData>([&](TFrmImportData& w) {
        w.EditFile->setText(xlsx);
        Click(w.BtnNext);
        Click(w.BtnNext);
        w.SetSource(S(u"Id"), S(u"货号"));
        w.SetSource(S(u"Name"), S(u"品名"));
        Click(w.BtnSaveTemplate);
        ASSERT_TRUE(QFile::exists(w.TemplateFile));
        // Deleting the template removes its file and puts the default map back, in which Id has an
        // empty source again.
        Click(w.BtnDeleteTemplate);
        EXPECT_FALSE(QFile::exists(w.TemplateFile));
        EXPECT_EQ(Source(w, S(u"Id")), QString());
        w.SetSource(S(u"Id"), S(u"货号"));
        w.SetSource(S(u"Name"), S(u"品名"));
        // BtnNone in the check dialog refuses the import of the rows that passed as well.
        next<TFrmImportCheck>([](TFrmImportCheck& c) { Click(c.BtnNone); });
        Click(w.BtnNext);
        // After a refused import the wizard stays on the map page with nothing committed, so the
        // user can try again.
        EXPECT_EQ(w.Pages->currentIndex(), 2);  // stays open for another try
        EXPECT_FALSE(w.LastOutcome().committed);
        w.close();
    });
    list->NImport->trigger();
    // The message reports that nothing was imported and that one row, G003, had an error.
    EXPECT_EQ(messages.lastText(), S(u"没有导入任何记录（1行有错误）。"));
    EXPECT_EQ(count(S(u"select count(*) from Goods")), before);
}

TEST_F(ImportWizard, PartnerAndEmployeeListsOfferTheImport) {
    TFrmPartnerData clients(PartnerRecord::Kind::Client);
    TFrmOperationerData staff;
    // Both the client list and the employee list expose the import as their Excel2 action,
    // enabled.
    for (QAction* a : {clients.Excel2, staff.Excel2}) {
        EXPECT_EQ(a->text(), S(u"从Excel导入"));
        EXPECT_TRUE(a->isEnabled());
    }
    staff.show();
    next<TFrmImportData>([](TFrmImportData& w) {
        // The employee list's wizard targets table Operationer, and its template name ends with
        // the grid name, as in the goods list.
        EXPECT_EQ(w.TargetTable, S(u"Operationer"));
        EXPECT_TRUE(w.TemplateFile.endsWith(S(u"-DBGrid1")));
        w.close();
    });
    staff.Excel2->trigger();
    // No queued file-dialog answers are left over.
    EXPECT_EQ(dialogs.pending(), 0);
}

// A goods sheet that names categories: the column 类别名称 maps by its caption, a known name
// gives the goods its category and an unknown one is listed, never dropped without a word.
TEST_F(ImportWizard, CategoryNamesOfTheSheetFindTheirCategoryOrAreListed) {
    const QString named = files.filePath(S(u"named.xlsx"));
    office::XlsxWriter w;
    ASSERT_TRUE(w.open(named, S(u"商品")));
    // Every cell is filled here, so each one is written. G010 names the seeded category 水果, while
    // G011 names 干货, which is not in GoodsSort.
    const QList<QStringList> rows = {{S(u"货号"), S(u"品名"), S(u"类别名称")},
                                     {S(u"G010"), S(u"桃"), S(u"水果")},
                                     {S(u"G011"), S(u"李"), S(u"干货")}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            w.writeText(r, c, rows[r][c]);
    ASSERT_TRUE(w.close());
    OpenList();
    bool listed = false;
    next<TFrmImportData>([&](TFrmImportData& wizard) {
        wizard.EditFile->setText(named);
        Click(wizard.BtnNext);
        Click(wizard.BtnNext);
        ASSERT_EQ(wizard.Pages->currentIndex(), 2);
        // The 类别名称 column is mapped to SortName by its caption alone, without a SetSource call.
        EXPECT_EQ(Source(wizard, S(u"SortName")), S(u"类别名称"));
        wizard.SetSource(S(u"Id"), S(u"货号"));
        wizard.SetSource(S(u"Name"), S(u"品名"));
        next<TFrmImportCheck>([&](TFrmImportCheck& c) {
            listed = true;
            ASSERT_EQ(c.Rows->rowCount(), 1);
            // G011 is listed at row 2 under the field 类别名称, with a message naming the missing
            // category 干货.
            EXPECT_EQ(c.Rows->item(0, 0)->text(), S(u"2"));
            EXPECT_EQ(c.Rows->item(0, 1)->text(), S(u"类别名称"));
            EXPECT_EQ(c.Rows->item(0, 2)->text(), S(u"类别干货不存在"));
            Shot(&c, S(u"import-check-category"));
            Click(c.BtnGood);
        });
        Click(wizard.BtnNext);
    });
    list->NImport->trigger();
    EXPECT_TRUE(listed);
    EXPECT_EQ(messages.lastText(), S(u"导入完成：新增1条，覆盖0条，跳过0条，错误1条。"));
    // G010 takes SortCode 01, looked up from the seeded category named 水果, and keeps that name.
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G010' and SortCode = '01' and "
                      "SortName = '水果'")),
              1);
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G011'")), 0);
}

// A dBase table whose memo file is missing: the wizard says which memo field was left out.
TEST_F(ImportWizard, AMissingMemoFileIsNamed) {
    const QString table = files.filePath(S(u"memo.dbf"));
    // Only the .dbf is copied, so no memo file sits beside it in the temporary directory. The
    // wizard still reads its two records and names the memo field NOTE in its message.
    ASSERT_TRUE(
        QFile::copy(S(u"" JXC_SOURCE_DIR "/tests/fuzz/corpus/dbf/memo-junk-number.dbf"), table));
    OpenList();
    next<TFrmImportData>([&](TFrmImportData& w) {
        QTest::keyClick(w.RbDbf, Qt::Key_Space);
        w.EditFile->setText(table);
        Click(w.BtnNext);
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_EQ(w.ImportTable().recordCount(), 2);
        EXPECT_TRUE(messages.lastText().contains(S(u"备注字段NOTE")))
            << messages.lastText().toStdString();
        w.close();
    });
    list->NImport->trigger();
}

// A template book (openpyxl's) opens on a hidden instruction sheet: the first visible sheet is
// read, the other visible one can be chosen, and the choice is kept with the saved map.
TEST_F(ImportWizard, TheFirstVisibleSheetIsReadAndTheChosenOneKeptWithTheMap) {
    const QString book =
        QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/import/hidden-first-sheet.xlsx");
    OpenList();
    next<TFrmImportData>([&](TFrmImportData& w) {
        w.EditFile->setText(book);
        Click(w.BtnNext);
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        // The hidden first sheet is passed over, and 商品, the first visible sheet, is read. Its
        // single record starts with G001.
        EXPECT_EQ(w.Sheet(), S(u"商品"));
        ASSERT_EQ(w.ImportTable().recordCount(), 1);
        EXPECT_EQ(w.ImportTable().valueAt(0, 0).toString(), S(u"G001"));
        ASSERT_TRUE(w.CbSheet->isVisibleTo(&w));
        // Only visible sheets are listed, so the combo box holds two entries.
        ASSERT_EQ(w.CbSheet->count(), 2);  // the hidden sheet is not offered
        w.CbSheet->setFocus();
        // Key_Down moves the combo box to the next visible sheet, 供应商, and the preview is read
        // again from that sheet, now with two records.
        QTest::keyClick(w.CbSheet, Qt::Key_Down);
        EXPECT_EQ(w.Sheet(), S(u"供应商"));
        ASSERT_EQ(w.ImportTable().recordCount(), 2);
        EXPECT_EQ(w.ImportTable().valueAt(1, 1).toString(), S(u"乙公司"));
        Click(w.BtnNext);
        // Saving on the map page stores the chosen sheet with the map, so the next wizard opens
        // the book on 供应商.
        Click(w.BtnSaveTemplate);
        w.close();
    });
    list->NImport->trigger();
    next<TFrmImportData>([&](TFrmImportData& w) {
        w.EditFile->setText(book);
        Click(w.BtnNext);
        EXPECT_EQ(w.Sheet(), S(u"供应商"));
        EXPECT_EQ(w.CbSheet->currentText(), S(u"供应商"));
        EXPECT_EQ(w.ImportTable().recordCount(), 2);
        w.close();
    });
    list->NImport->trigger();
    // A book of one visible sheet offers no choice.
    next<TFrmImportData>([&](TFrmImportData& w) {
        w.EditFile->setText(xlsx);
        Click(w.BtnNext);
        // With a single visible sheet there is nothing to choose, and the combo box stays hidden.
        EXPECT_FALSE(w.CbSheet->isVisibleTo(&w));
        w.close();
    });
    list->NImport->trigger();
}

// A book wider than the wizard's column count: the columns left are named, with the count that
// reads them.
TEST_F(ImportWizard, ColumnsPastTheColumnCountAreNamed) {
    OpenList();
    next<TFrmImportData>([&](TFrmImportData& w) {
        // With the column count left at 20, the wizard reads 21 fields from this book. Its message
        // proposes 28 as the count that reads the remaining columns.
        EXPECT_EQ(w.EditColCount->text(), S(u"20"));
        w.EditFile->setText(S(u"" JXC_SOURCE_DIR "/tests/fixtures/import/formulas-past-z.xls"));
        Click(w.BtnNext);
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_EQ(w.ImportTable().fieldCount(), 21);
        Shot(&w, S(u"import-wide-book"));
        EXPECT_TRUE(messages.lastText().contains(S(u"估计列数改为28")))
            << messages.lastText().toStdString();
        w.close();
    });
    list->NImport->trigger();
}
