// The .xlsx reader of the import on workbooks as other programs write them: number formats,
// formulas, the 1904 date system, escapes, namespace prefixes and the bounds of a hostile file.
#include "platform/office/XlsxReader.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <QMap>
#include <QTemporaryDir>

namespace {
// Turns a u"" literal into a QString, so the Chinese texts the tests expect are compared as UTF-16
// whatever the source file's narrow encoding.
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

// A workbook of the given parts, written with libzip.
QString MakeXlsx(const QString& path, const QMap<QString, QByteArray>& parts) {
    int err = 0;
    // ZIP_TRUNCATE starts the archive afresh, so a path used again (bound.xlsx, once per case of
    // the bound test) never keeps parts of an earlier workbook.
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    QList<QByteArray> keep;  // libzip reads the buffers at zip_close
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        keep << it.value();
        // With freep 0 libzip does not free the buffer, so the bytes it reads at zip_close must
        // stay alive in keep until then.
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(),
                                              static_cast<zip_uint64_t>(keep.last().size()), 0);
        // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing on it.
        zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    // The path comes back only when zip_close has written the archive; otherwise open() is given
    // an empty path.
    return zip_close(z) == 0 ? path : QString();
}

// The package's root relationship, which leads the reader to xl/workbook.xml.
const QByteArray kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
// Resolves the workbook's rel:id values: rId1 to sheet1.xml (商品) and rId2 to sheet2.xml (其它).
const QByteArray kBookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";

// The relationship namespace is bound to "rel" rather than the usual "r", so the reader must go by
// the namespace, not the prefix.
QByteArray Book(bool date1904, const QByteArray& prefix = {}) {
    // With prefix "x", p is "x:" and ns is "xmlns:x", giving "<x:workbook xmlns:x=...>" with the
    // main namespace on every element's prefix.
    const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix + ':';
    const QByteArray ns = prefix.isEmpty() ? QByteArray("xmlns") : QByteArray("xmlns:" + prefix);
    // workbookPr date1904 is written only for the Mac case; without it the workbook counts dates
    // in the 1900 system.
    const QByteArray pr =
        date1904 ? QByteArray("<" + p + "workbookPr date1904=\"1\"/>") : QByteArray();
    return "<" + p + "workbook " + ns +
           "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           pr + "<" + p + "sheets><" + p + "sheet name=\"商品\" sheetId=\"1\" rel:id=\"rId1\"/><" +
           p + "sheet name=\"其它\" sheetId=\"2\" rel:id=\"rId2\"/></" + p + "sheets></" + p +
           "workbook>";
}

// Styles: 0 general, 1 "2 decimals, red negatives", 2 accounting, 3 a date, 4 elapsed hours.
const QByteArray kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
    "<numFmt numFmtId=\"164\" formatCode=\"0.00;[Red]\\-0.00\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* &quot;-&quot;??_)"
    ";_(@_)\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
    "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"166\"/><xf numFmtId=\"46\"/></cellXfs></styleSheet>";

// Shared strings by index: 0 plain; 1 two runs with an _x000D_ escape and a preserved newline; 2 a
// text with a phonetic run, whose text must be left out; 3 an escaped underscore, so _x005F_
// becomes "_" and the x0041_ after it stays as written.
const QByteArray kShared =
    QString::fromUtf16(
        u"<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        u"<si><t>名称</t></si>"
        u"<si><r><t>第一行_x000D_</t></r><r><t xml:space=\"preserve\">\n第二行</t></r></si>"
        u"<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
        u"<si><t>a_x005F_x0041_b</t></si></sst>")
        .toUtf8();

// Cells are read as (row, column) from zero, so A2 is cell(1, 0); row 2 holds numbers under styles
// 1 to 4 and three formulas, row 3 the shared strings 1 to 3 and an inline string.
QByteArray Sheet1() {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
           "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>3.45</v></c><c r=\"B2\" s=\"2\"><v>-12.5</v></c>"
           "<c r=\"C2\" s=\"3\"><v>45000</v></c><c r=\"D2\" s=\"4\"><v>1.5</v></c>"
           "<c r=\"E2\"><f>A2*2</f><v>6.9</v></c><c r=\"F2\"><f>A2*3</f></c>"
           "<c r=\"G2\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c></row>"
           "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"s\"><v>2</v></c>"
           "<c r=\"C3\" t=\"s\"><v>3</v></c>"
           "<c r=\"D3\" t=\"inlineStr\"><is><t>行内_x0009_文字</t></is></c></row>"
           "</sheetData></worksheet>";
}

// Sheet 2 holds one value only; tests that need a large second sheet replace that part.
QMap<QString, QByteArray> Parts(bool date1904) {
    return {{"_rels/.rels", kRels},
            {"xl/workbook.xml", Book(date1904)},
            {"xl/_rels/workbook.xml.rels", kBookRels},
            {"xl/styles.xml", kStyles},
            {"xl/sharedStrings.xml", kShared},
            {"xl/worksheets/sheet1.xml", Sheet1()},
            {"xl/worksheets/sheet2.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>"}};
}
}  // namespace

TEST(XlsxNumberFormats, DateLettersCountOnlyOutsideSectionsQuotesAndEscapes) {
    using K = office::NumberFormatKind;
    // Custom formats use id 164 so that only the code decides; built-in ids come with an empty
    // code so that only the id decides.
    const struct {
        int id;
        const char16_t* code;
        K kind;
    } cases[] = {
        {164, u"0.00;[Red]\\-0.00", K::Number},
        {164, u"[RED]#,##0.00", K::Number},
        {164, u"[Blue]0.00;[Red]-0.00", K::Number},
        {164, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", K::Number},
        {164, u"[$¥-804]#,##0.00;[Red][$¥-804]-#,##0.00", K::Number},
        {164, u"0.00\"days\"", K::Number},
        {164, u"\\d0.0", K::Number},
        {164, u"0.00E+00", K::Number},
        {164, u"General", K::Number},
        {164, u"yyyy-mm-dd", K::Date},
        {164, u"yyyy\"年\"m\"月\"d\"日\"", K::Date},
        {164, u"[$-804]yyyy/m/d;@", K::Date},
        {164, u"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", K::Date},
        {164, u"[Red]yyyy-mm-dd", K::Date},
        {164, u"mmm", K::Date},
        {164, u"h:mm:ss", K::Time},
        {164, u"mm:ss", K::Time},
        {164, u"[h]:mm:ss", K::Elapsed},
        {164, u"[mm]:ss", K::Elapsed},
        {2, u"", K::Number},
        {14, u"", K::Date},
        {31, u"", K::Date},
        {20, u"", K::Time},
        {46, u"", K::Elapsed},
    };
    // Escaped letters (\d), quoted text ("days"), colours and locales in brackets and later
    // sections must not make a number format a date; [h] and [mm] make it elapsed.
    for (const auto& c : cases)
        EXPECT_EQ(office::numberFormatKind(c.id, QString::fromUtf16(c.code)), c.kind)
            << QString::fromUtf16(c.code).toStdString();
}

TEST(XlsxReader, ReadsColouredFormatsFormulaValuesAndCleanText) {
    QTemporaryDir dir;
    office::XlsxReader r;
    // error() is printed on failure so a refused workbook shows why.
    ASSERT_TRUE(r.open(MakeXlsx(dir.filePath("a.xlsx"), Parts(false)))) << r.error().toStdString();
    const office::XlsxSheet s = r.sheet(0);
    EXPECT_EQ(s.name, S(u"商品"));
    EXPECT_EQ(s.cell(1, 0).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 0).number, 3.45);
    EXPECT_EQ(s.cell(1, 1).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 1).number, -12.5);
    // C2 has style 3, a custom date code: 45000 in the 1900 system is 2023-03-15.
    EXPECT_EQ(s.cell(1, 2).kind, office::XlsxCell::Date);
    EXPECT_EQ(s.cell(1, 2).text, S(u"2023-03-15"));
    // D2 has style 4, built-in format 46: 1.5 days is shown as 36:00:00, hours not wrapped at 24.
    EXPECT_EQ(s.cell(1, 3).text, S(u"36:00:00"));
    // A formula's computed value; one the file kept no value of stays a formula.
    EXPECT_EQ(s.cell(1, 4).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 4).number, 6.9);
    EXPECT_EQ(s.cell(1, 5).kind, office::XlsxCell::Formula);
    EXPECT_EQ(s.cell(1, 5).text, S(u"A2*3"));
    // G2 is a string formula (t="str"): its cached value is read, not its formula.
    EXPECT_EQ(s.cell(1, 6).text, S(u"xy"));
    // Shared string 1: the two runs are joined, _x000D_ becomes \r and the preserved \n follows
    // it.
    EXPECT_EQ(s.cell(2, 0).text, S(u"第一行\r\n第二行"));
    // The phonetic reading in rPh is not part of the cell's text.
    EXPECT_EQ(s.cell(2, 1).text, S(u"東京"));
    EXPECT_EQ(s.cell(2, 2).text, S(u"a_x0041_b"));
    EXPECT_EQ(s.cell(2, 3).text, S(u"行内\t文字"));
}

TEST(XlsxReader, MacWorkbooksCountDaysFrom1904) {
    QTemporaryDir dir;
    office::XlsxReader r;
    ASSERT_TRUE(r.open(MakeXlsx(dir.filePath("mac.xlsx"), Parts(true))));
    // The same serial 45000 counted from 1904 lies 1462 days later: 2027-03-16.
    EXPECT_EQ(r.sheet(0).cell(1, 2).text, S(u"2027-03-16"));
    EXPECT_EQ(r.sheet(0).cell(1, 2).kind, office::XlsxCell::Date);
    EXPECT_DOUBLE_EQ(r.sheet(0).cell(1, 0).number, 3.45);  // numbers are not shifted
}

TEST(XlsxReader, ElementsWithANamespacePrefixAndAnyRelationshipPrefix) {
    QTemporaryDir dir;
    QMap<QString, QByteArray> parts = Parts(false);
    // The workbook's elements all carry the "x:" prefix.
    parts["xl/workbook.xml"] = Book(false, "x");
    QByteArray sheet = Sheet1();
    sheet.replace("<worksheet xmlns=", "<x:worksheet xmlns:x=")
        .replace("</worksheet>", "</x:worksheet>");
    // Ending each tag with ">" or " " replaces "<c " and "<c>" but not a longer name that starts
    // the same; for example "<row r=" becomes "<x:row r=".
    for (const QByteArray tag : {"sheetData", "row", "c", "v", "f", "is", "t"})
        for (const char* end : {">", " "}) {
            sheet.replace(QByteArray("<" + tag + end), QByteArray("<x:" + tag + end));
            sheet.replace(QByteArray("</" + tag + end), QByteArray("</x:" + tag + end));
        }
    parts["xl/worksheets/sheet1.xml"] = sheet;
    office::XlsxReader r;
    ASSERT_TRUE(r.open(MakeXlsx(dir.filePath("ns.xlsx"), parts))) << r.error().toStdString();
    // Shared strings stay unprefixed, so A1's index must still resolve through them.
    EXPECT_EQ(r.sheet(0).cell(0, 0).text, S(u"名称"));
    EXPECT_DOUBLE_EQ(r.sheet(0).cell(1, 4).number, 6.9);
}

// A sheet is bounded by what it makes the reader keep, not by its unpacked size: rows written
// with a spreadsheet program's markup (row attributes, formatted empty cells) read though they
// unpack past the bound, while markup that holds nothing, or one element longer than the bound,
// is refused.
TEST(XlsxReader, ASheetIsBoundedByWhatItKeepsNotByItsUnpackedSize) {
    constexpr qsizetype kBound = 256 * 1024;
    // Rows as a spreadsheet program writes them: row attributes, an optional value in A and
    // fifteen formatted empty cells B to P that hold nothing.
    const auto book = [](int rows, bool values, const QByteArray& extra) {
        QMap<QString, QByteArray> parts = Parts(false);
        QByteArray xml =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
            "main\"><sheetData>";
        for (int row = 1; row <= rows; ++row) {
            const QByteArray r = QByteArray::number(row);
            xml += "<row r=\"" + r +
                   "\" spans=\"1:16\" s=\"0\" ht=\"12.8\" "
                   "customHeight=\"false\">";
            if (values)
                xml += "<c r=\"A" + r + "\" s=\"0\" t=\"n\"><v>" + r + "</v></c>";
            for (char col = 'B'; col <= 'P'; ++col)
                xml += QByteArray("<c r=\"") + col + r + "\" s=\"0\"" + extra + "/>";
            xml += "</row>";
        }
        xml += "</sheetData></worksheet>";
        // Each case that must be refused unpacks past the bound, so its refusal shows what the
        // bound measures.
        EXPECT_TRUE(values || xml.size() > kBound);
        parts["xl/worksheets/sheet2.xml"] = xml;
        return parts;
    };
    QTemporaryDir dir;
    const struct {
        const char* what;
        QMap<QString, QByteArray> parts;
        bool read;
    } cases[] = {
        {"2,000 rows of a value each, unpacking past the bound", book(2000, true, {}), true},
        {"formatted empty cells alone", book(20000, false, {}), false},
        {"one cell longer than the bound", book(1, false, " x=\"" + QByteArray(kBound, 'x') + "\""),
         false},
    };
    for (const auto& c : cases) {
        office::XlsxReader r;
        // Only sheet 2 is read, so sheet 1 does not count towards the bound.
        r.setOnlySheet(1);
        r.setMaxTotalBytes(kBound);
        const bool read = r.open(MakeXlsx(dir.filePath("bound.xlsx"), c.parts));
        EXPECT_EQ(read, c.read) << c.what << r.error().toStdString();
        if (c.read) {
            // Only the 2,000 A cells are held; the 30,000 formatted empty cells are not kept.
            EXPECT_EQ(r.sheet(1).cells.size(), 2000) << c.what;
            // Row 1999 from zero is the sheet's row 2000, whose value is its number.
            EXPECT_DOUBLE_EQ(r.sheet(1).cell(1999, 0).number, 2000) << c.what;
        } else {
            // The refusal's text names the size as the cause.
            EXPECT_TRUE(r.error().contains(S(u"太大"))) << c.what << r.error().toStdString();
        }
    }
}

TEST(XlsxReader, ReadsOnlyTheSheetAskedForWithinTheSizeCapAndCanBeCancelled) {
    QTemporaryDir dir;
    QMap<QString, QByteArray> parts = Parts(false);
    QByteArray big =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main\"><sheetData>";
    // About 1.4 MB unpacked, far past the 64 KiB cap used below.
    for (int row = 1; row <= 40000; ++row)
        big += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) +
               "\"><v>1</v></c></row>";
    big += "</sheetData></worksheet>";
    parts["xl/worksheets/sheet2.xml"] = big;
    const QString path = MakeXlsx(dir.filePath("big.xlsx"), parts);

    office::XlsxReader first;
    first.setOnlySheet(0);
    first.setMaxTotalBytes(64 * 1024);  // the big sheet is never unpacked
    ASSERT_TRUE(first.open(path)) << first.error().toStdString();
    // Both names are listed although only sheet 0 is read.
    EXPECT_EQ(first.sheetNames(), (QStringList{S(u"商品"), S(u"其它")}));
    EXPECT_EQ(first.sheet(0).cell(0, 0).text, S(u"名称"));
    EXPECT_TRUE(first.sheet(1).cells.isEmpty());

    office::XlsxReader all;
    all.setMaxTotalBytes(64 * 1024);
    // Without setOnlySheet both sheets are read, and the big one passes the cap.
    EXPECT_FALSE(all.open(path));
    EXPECT_TRUE(all.error().contains(S(u"太大"))) << all.error().toStdString();

    // Limits end the reading at the first row past them and leave out further columns.
    office::XlsxReader limited;
    limited.setOnlySheet(1);
    // At most 100 rows and 1 column are kept.
    limited.setLimits(100, 1);
    ASSERT_TRUE(limited.open(path));
    // Row 101 is reached and counted before the reading ends, so rowCount is one more than the 100
    // rows kept.
    EXPECT_EQ(limited.sheet(1).rowCount, 101);
    EXPECT_EQ(limited.sheet(1).cells.size(), 100);

    office::XlsxReader narrow;
    narrow.setOnlySheet(0);
    narrow.setLimits(100, 2);
    ASSERT_TRUE(narrow.open(path));
    // Two columns keep A and B: B2 is kept, E2 (column 4) is left out.
    EXPECT_DOUBLE_EQ(narrow.sheet(0).cell(1, 1).number, -12.5);
    EXPECT_EQ(narrow.sheet(0).cell(1, 4).kind, office::XlsxCell::Empty);
    EXPECT_EQ(narrow.sheet(0).columnCount, 2);

    office::XlsxReader cancelled;
    cancelled.setOnlySheet(1);
    int calls = 0;
    cancelled.progress = [&calls](int permille) {
        EXPECT_GE(permille, 0);
        EXPECT_LE(permille, 1000);
        // The callback cancels on its second call, so exactly two calls show that the reading
        // stops at the first false.
        return ++calls < 2;
    };
    EXPECT_FALSE(cancelled.open(path));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(cancelled.error().contains(S(u"取消")));
}

// The cells a book makes the reader hold are counted as they cost in memory: past the bound the
// reading ends at the cell that passes it, long before the end of the sheet, and says why.
TEST(XlsxReader, CellsPastWhatMemoryMayHoldEndTheReadingEarlyAndSaySo) {
    constexpr int kRows = 1000, kColumns = 100;
    QMap<QString, QByteArray> parts = Parts(false);
    QByteArray xml =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main\"><sheetData>";
    // No r attributes: each cell is placed by its position in its row.
    const QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(kColumns) + "</row>";
    xml += row.repeated(kRows) + "</sheetData></worksheet>";
    parts["xl/worksheets/sheet2.xml"] = xml;
    QTemporaryDir dir;
    const QString path = MakeXlsx(dir.filePath("digits.xlsx"), parts);

    office::XlsxReader whole;
    whole.setOnlySheet(1);
    ASSERT_TRUE(whole.open(path)) << whole.error().toStdString();
    // Without a bound set, all 100,000 cells are held.
    EXPECT_EQ(whole.sheet(1).cells.size(), kRows * kColumns);

    // 256 KB hold about 2,100 such cells: the reading ends within the first 21 rows, before the
    // first report of progress (every 65,536 of the sheet's 500,000 elements and texts).
    office::XlsxReader bounded;
    bounded.setOnlySheet(1);
    bounded.setMaxTotalBytes(256 * 1024);
    int reports = 0;
    // The callback never cancels; it only counts reports.
    bounded.progress = [&reports](int) { return ++reports > 0; };
    EXPECT_FALSE(bounded.open(path));
    EXPECT_EQ(reports, 0);
    // The error gives the cause, the bound in KB, the advice to split the import and the file's
    // path.
    EXPECT_TRUE(bounded.error().contains(S(u"单元格太多"))) << bounded.error().toStdString();
    EXPECT_TRUE(bounded.error().contains(S(u"256 KB"))) << bounded.error().toStdString();
    EXPECT_TRUE(bounded.error().contains(S(u"请分成几个文件导入")));
    EXPECT_TRUE(bounded.error().contains(path));
}

// A book of 1,000,000 rows of 100 one-digit cells is refused by the default bound after a
// seventh of its rows, holding then less than 2 GiB at what such a cell takes on a 64-bit
// desktop (a map node of 96 bytes with the cell, 32 for its text).
TEST(XlsxReader, TheDefaultBoundRefusesAMillionRowsOfAHundredCellsEarly) {
    constexpr qsizetype kCells = 1'000'000LL * 100;
    constexpr qsizetype kBound = office::XlsxReader::kMaxTotalBytes;
    // Held at heldCellBytes(1) each, one-digit cells of a million rows pass the default bound.
    EXPECT_GT(kCells * office::heldCellBytes(1), kBound);
    // Rows that fit under the bound at 100 such cells a row.
    const qsizetype rowsHeld = kBound / (100 * office::heldCellBytes(1));
    EXPECT_LT(rowsHeld, 1'000'000 / 7);
    // 96 bytes of map node and 32 of text make 128 bytes a cell; the rows held stay under 2 GiB.
    EXPECT_LT(rowsHeld * 100 * (96 + 32), 2LL * 1024 * 1024 * 1024);
}
