// The readers and writers on further files shops receive (charts in .xls books, xlsxwriter
// books, wide sheets, web-shop csv, Big5, old Mac text, Clipper and FoxPro tables; see
// tests/fixtures/import/README.md), each read as the program that shows it does.
#include "ImportFixtures.h"
#include "platform/data/DataSet.h"
#include "platform/office/DbfFile.h"
#include "platform/office/KZImport.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/TextTables.h"
#include "platform/office/XlsxReader.h"
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {
using namespace importfixtures;

QList<office::XlsxSheet> XlsSheets(const char* name, QString* error = nullptr) {
    QList<office::XlsxSheet> sheets;
    QString why;
    office::readXls(Fixture(name), &sheets, &why);
    if (error)
        *error = why;
    return sheets;
}

office::XlsxSheet XlsxSheet(const char* name) {
    office::XlsxReader r;
    EXPECT_TRUE(r.open(Fixture(name))) << r.error().toStdString();
    return r.sheet(0);
}

QList<QStringList> CsvRows(const char* name, QString* error = nullptr) {
    QList<QStringList> rows;
    QString why;
    office::readCsv(Fixture(name), &rows, &why);
    if (error)
        *error = why;
    return rows;
}
}  // namespace

// The chart's series cache (NUMBER records in its own substream) is not the sheet's cells.
TEST(OutsideFiles, AnEmbeddedChartsCachedValuesStayOutOfTheSheet) {
    QString error;
    const QList<office::XlsxSheet> sheets = XlsSheets("chart-cache.xls", &error);
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    const office::XlsxSheet& s = sheets[0];
    EXPECT_EQ(s.cell(0, 0).text, S(u"HEADER TEXT A1"));
    EXPECT_EQ(s.cell(5, 0).text, S(u"LABEL A6"));
    EXPECT_EQ(s.cell(7, 1).text, S(u"LABEL B8"));
    EXPECT_DOUBLE_EQ(s.cell(7, 4).number, 14);  // the sheet's own numbers after the chart
    EXPECT_EQ(s.cell(8, 0).text, S(u"NOTE 9"));
}

// xlsxwriter marks every book fullCalcOnLoad: its kept values are read, a kept 0 is not trusted.
TEST(OutsideFiles, AFullCalcBookKeepsItsSavedValuesAndNamesOnlyItsZeros) {
    const office::XlsxSheet s = XlsxSheet("xlsxwriter-kept-values.xlsx");
    EXPECT_EQ(s.cell(1, 3).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 3).number, 44.4);
    EXPECT_EQ(s.cell(1, 4).text, S(u"苹果-0001"));
    EXPECT_EQ(s.cell(1, 5).kind, office::XlsxCell::Boolean);
    EXPECT_DOUBLE_EQ(s.cell(1, 5).number, 0);
    EXPECT_EQ(s.cell(1, 6).text, S(u"#DIV/0!"));
    EXPECT_EQ(s.cell(2, 3).kind, office::XlsxCell::Formula);  // kept as 0: not computed
    EXPECT_EQ(s.cell(2, 3).text, S(u"C3*3.7"));
    EXPECT_DOUBLE_EQ(s.cell(2, 6).number, 3.7);
}

TEST(OutsideFiles, ColumnsPast256AreRead) {
    const office::XlsxSheet s = XlsxSheet("wide-300-columns.xlsx");
    EXPECT_EQ(s.columnCount, 300);
    EXPECT_EQ(s.cell(0, 299).text, S(u"S299"));
    EXPECT_DOUBLE_EQ(s.cell(1, 299).number, 299);

    // A text line past the widest sheet is refused naming the last column read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.csv"));
    WriteAll(path,
             QByteArray("a\n") + QByteArray("1,").repeated(office::kMaxImportColumns) + "1\n");
    QList<QStringList> rows;
    QString error;
    EXPECT_FALSE(office::readCsv(path, &rows, &error));
    EXPECT_TRUE(error.contains(S(u"第2行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"XFD"))) << error.toStdString();
    WriteAll(path, QByteArray("1,").repeated(office::kMaxImportColumns - 1) + "1\n");
    ASSERT_TRUE(office::readCsv(path, &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.value(0).size(), office::kMaxImportColumns);
}

// Four rows with values, the last in row 1,048,576: the limit counts rows that hold values.
TEST(OutsideFiles, TheRowLimitCountsRowsWithValues) {
    office::XlsxReader r;
    r.setLimits(4, 16384);
    ASSERT_TRUE(r.open(Fixture("last-row-far-down.xlsx"))) << r.error().toStdString();
    EXPECT_FALSE(r.sheet(0).rowsLeft);
    EXPECT_EQ(r.sheet(0).cell(1048575, 1).text, S(u"橙子"));
    office::XlsxReader three;
    three.setLimits(3, 16384);
    ASSERT_TRUE(three.open(Fixture("last-row-far-down.xlsx")));
    EXPECT_TRUE(three.sheet(0).rowsLeft);
    EXPECT_EQ(three.sheet(0).cells.size(), 6);
}

// Web shops write codes as ="0001" so that spreadsheet programs keep their zeros.
TEST(OutsideFiles, AnEqualsSignBeforeAQuotedTextIsThatText) {
    QString error;
    const QList<QStringList> rows = CsvRows("shop-codes.csv", &error);
    ASSERT_EQ(rows.size(), 3) << error.toStdString();
    EXPECT_EQ(rows[1],
              (QStringList{S(u"20260309001"), S(u"0001"), S(u"0690123456789"), S(u"苹果")}));
    EXPECT_EQ(rows[2].value(1), S(u"0002"));
    EXPECT_EQ(rows[2].value(3), S(u"=香蕉x"));  // more after the quote: as it stands
    EXPECT_EQ(office::parseDelimited("a,b\n=1,=\"\"\n"),
              (QList<QStringList>{{S(u"a"), S(u"b")}, {S(u"=1"), QString()}}));
}

TEST(OutsideFiles, Big5TextIsReadAndAnUnknownEncodingIsRefused) {
    QString error;
    const QList<QStringList> rows = CsvRows("big5.csv", &error);
    ASSERT_EQ(rows.size(), 4) << error.toStdString();
    EXPECT_EQ(rows[0], (QStringList{S(u"編碼"), S(u"名稱"), S(u"單位")}));
    EXPECT_EQ(rows[3].value(1), S(u"一心牌茶葉"));
    // GBK text stays GBK; bytes neither GB18030 nor Big5 reads cleanly are refused.
    EXPECT_EQ(office::decodeText(text::toGbk(S(u"苹果,香蕉"))), S(u"苹果,香蕉"));
    EXPECT_TRUE(office::parseDelimited(QByteArray("a,b\n1,\xAA\xA1\xFF\n"), &error).isEmpty());
    EXPECT_TRUE(error.contains(S(u"编码无法识别"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"第2行"))) << error.toStdString();
}

// Big5 with Hong Kong's characters (line 4) is read whole; a Big5 text with a line Big5 cannot
// read is refused naming that line, not its first one.
TEST(OutsideFiles, Big5HkscsIsReadAndABadBig5LineIsNamed) {
    QString error;
    const QList<QStringList> rows = CsvRows("big5-hkscs.csv", &error);
    ASSERT_EQ(rows.size(), 4) << error.toStdString();
    EXPECT_EQ(rows[1], (QStringList{S(u"G001"), S(u"蘋果"), S(u"個")}));
    EXPECT_EQ(rows[3].value(1), S(u"嘅咗啲㗎"));

    QFile f(Fixture("big5.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.insert(2, QByteArray("G009,\xFF\xFE\x80\xFF\r"));
    EXPECT_TRUE(office::parseDelimited(lines.join('\n'), &error).isEmpty());
    EXPECT_TRUE(error.contains(S(u"第3行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"Big5"))) << error.toStdString();
}

TEST(OutsideFiles, OldMacLineEndsAndExcelsSeparatorLine) {
    QString error;
    const QList<QStringList> mac = CsvRows("mac-lines.csv", &error);
    ASSERT_EQ(mac.size(), 3) << error.toStdString();
    EXPECT_EQ(mac[1], (QStringList{S(u"0001"), S(u"苹果\r红富士")}));
    EXPECT_EQ(mac[2], (QStringList{S(u"0002"), S(u"香蕉")}));
    const QList<QStringList> sep = CsvRows("excel-sep.csv", &error);
    ASSERT_EQ(sep.size(), 3) << error.toStdString();
    EXPECT_EQ(sep[0], (QStringList{S(u"编码"), S(u"名称"), S(u"进价")}));
    EXPECT_EQ(sep[1], (QStringList{S(u"0001"), S(u"苹果"), S(u"1,5")}));
    EXPECT_EQ(sep[2].value(1), S(u"香蕉;进口"));
    // An unclosed quote is named by its line, counted with the separator line.
    office::parseDelimited("sep=,\na\n\"b\n", &error);
    EXPECT_TRUE(error.contains(S(u"第3行"))) << error.toStdString();
}

// Clipper keeps a character field's length past 255 bytes in its decimals byte.
TEST(OutsideFiles, ClipperLongCharacterFieldsAreReadWhole) {
    office::DbfTable t;
    QString error;
    ASSERT_TRUE(office::readDbf(Fixture("clipper-long-char.dbf"), &t, &error))
        << error.toStdString();
    ASSERT_EQ(t.fields.size(), 3);
    EXPECT_EQ(t.fields[1].width, 300);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0][0].toString(), S(u"0001"));
    EXPECT_EQ(t.rows[0][1].toString(), S(u"长").repeated(150));
    EXPECT_DOUBLE_EQ(t.rows[0][2].toDouble(), 7);  // the field after it in its place
}

TEST(OutsideFiles, FoxProDateTimesAreRoundedToTheSecond) {
    office::DbfTable t;
    ASSERT_TRUE(office::readDbf(Fixture("vfp-datetime-ms.dbf"), &t));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][1].toString(), S(u"2026-03-09 13:35:39"));
    EXPECT_EQ(t.rows[1][1].toString(), S(u"2026-03-10 00:00:00"));
}

// The language driver's code page (Mac Roman here); text not valid in the code page is named.
TEST(OutsideFiles, DbfTextInItsDriversCodePageOrNamedWhereItIsNot) {
    office::DbfTable t;
    ASSERT_TRUE(office::readDbf(Fixture("mac-roman.dbf"), &t));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][1].toString(), S(u"penedès"));
    EXPECT_EQ(t.rows[1][1].toString(), S(u"café"));
    EXPECT_TRUE(t.notes.isEmpty()) << t.notes.join(u'\n').toStdString();

    QTemporaryDir dir;
    QByteArray bytes = ReadAll(Fixture("mac-roman.dbf"));
    for (const auto& [driver, charset] : {std::pair{'\x4D', "GBK"}, std::pair{'\0', "GBK"}}) {
        bytes[29] = driver;
        const QString path = dir.filePath(QStringLiteral("t%1.dbf").arg(int(driver)));
        WriteAll(path, bytes);
        ASSERT_TRUE(office::readDbf(path, &t));
        ASSERT_EQ(t.notes.size(), 1) << int(driver);
        EXPECT_TRUE(t.notes[0].contains(S(u"NAME"))) << t.notes[0].toStdString();
        EXPECT_TRUE(t.notes[0].contains(S(u"第2条"))) << t.notes[0].toStdString();
        EXPECT_TRUE(t.notes[0].contains(QLatin1String(charset))) << t.notes[0].toStdString();
    }
}

// Characters GBK has not are kept: the table is GB18030 and a .cpg file says so.
TEST(OutsideFiles, DbfExportKeepsCharactersOutsideGbk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.dbf"));
    office::DbfTable t;
    t.fields = {{QStringLiteral("CODE"), office::DbfField::Text, 0, 0},
                {QStringLiteral("NAME"), office::DbfField::Text, 0, 0}};
    t.rows = {{S(u"0001"), S(u"吉野家𠮷")}, {S(u"0002"), S(u"苹果😀")}};
    QString error;
    ASSERT_TRUE(office::writeDbf(path, t, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("names.cpg"))), QByteArray("GB18030"));
    office::DbfTable back;
    ASSERT_TRUE(office::readDbf(path, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.rows.value(0).value(1).toString(), S(u"吉野家𠮷"));
    EXPECT_EQ(back.rows.value(1).value(1).toString(), S(u"苹果😀"));
    EXPECT_TRUE(back.notes.isEmpty());
    // GBK texts stay GBK, and the earlier table's .cpg goes with it.
    t.rows = {{S(u"0001"), S(u"苹果")}};
    ASSERT_TRUE(office::writeDbf(path, t, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("names.cpg"))));
    EXPECT_EQ(office::dbfCharset(path), QByteArray("GBK"));
    ASSERT_TRUE(office::readDbf(path, &back));
    EXPECT_EQ(back.rows.value(0).value(1).toString(), S(u"苹果"));
}

// Codes, numbers and dates never break over two lines when the columns are narrowed.
TEST(OutsideFiles, WordColumnsKeepCodesAndNumbersWhole) {
    office::RtfDocument doc;
    QStringList header, row;
    for (int i = 0; i < 9; ++i) {
        header << S(u"说明");
        row << S(u"很长很长的说明文字，可以在任何地方换行，占满一整列的宽度");
    }
    header << S(u"编码") << S(u"金额");
    row << S(u"G-2026030900017") << S(u"1234567.89");
    doc.setHeader(header);
    doc.addRow(row);
    bool landscape = false;
    const QList<int> rights = doc.columnRights(&landscape);
    ASSERT_EQ(rights.size(), 11);
    EXPECT_TRUE(landscape);
    EXPECT_LE(rights.last(), office::RtfDocument::kPageLong - 2 * office::RtfDocument::kMargin);
    // Each unbroken text's column is as wide as its characters (110 twips each) and the padding.
    EXPECT_GE(rights[9] - rights[8], (15 + 2) * 110);
    EXPECT_GE(rights[10] - rights[9], (10 + 2) * 110);
}

// A sound book with no cell holds no data; formula columns past Z keep column A.
TEST(OutsideFiles, XlsFormulasPastZAndABookWithoutCells) {
    QString error;
    const QList<office::XlsxSheet> sheets = XlsSheets("formulas-past-z.xls", &error);
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    const office::XlsxSheet& s = sheets[0];
    EXPECT_EQ(s.cell(0, 0).text, S(u"编码"));
    EXPECT_EQ(s.cell(1, 0).text, S(u"G001"));
    EXPECT_EQ(s.cell(2, 0).text, S(u"G002"));
    EXPECT_DOUBLE_EQ(s.cell(1, 26).number, 5);
    EXPECT_DOUBLE_EQ(s.cell(1, 27).number, 1);
    EXPECT_DOUBLE_EQ(s.cell(2, 26).number, 1);
    EXPECT_EQ(s.cell(0, 27).text, S(u"件数"));

    EXPECT_TRUE(XlsSheets("empty-book.xls", &error).isEmpty());
    EXPECT_TRUE(error.contains(S(u"没有数据"))) << error.toStdString();
    EXPECT_TRUE(error.contains(Fixture("empty-book.xls")));
}

// A book whose shared strings go on into a record that is not theirs (the CONTINUE record they
// need is missing) is refused naming the damage, not read as wrong texts; a sound book whose
// strings do go on into CONTINUE records reads whole.
TEST(OutsideFiles, AnXlsWhoseStringTableIsCutIsRefused) {
    QString error;
    EXPECT_TRUE(XlsSheets("sst-missing-continue.xls", &error).isEmpty());
    EXPECT_TRUE(error.contains(S(u"共享字符串表（SST）"))) << error.toStdString();
    EXPECT_TRUE(error.contains(Fixture("sst-missing-continue.xls"))) << error.toStdString();

    const QList<office::XlsxSheet> sheets = XlsSheets("sst-continued.xls", &error);
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    EXPECT_EQ(sheets[0].rowCount, 301);
    EXPECT_EQ(sheets[0].cell(300, 1).text, S(u"商品名称第0299号苹果"));
}

// The count a string table states is not trusted (writers overstate it): a table whose strings
// are whole reads every text; a cell naming a string past those the table holds is refused.
TEST(OutsideFiles, AnXlsStringTableIsJudgedByItsStringsNotItsCount) {
    QString error;
    const QList<office::XlsxSheet> sheets = XlsSheets("sst-count-high.xls", &error);
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    EXPECT_EQ(sheets[0].cell(0, 1).text, S(u"名称"));
    EXPECT_EQ(sheets[0].cell(1, 1).text, S(u"苹果"));
    EXPECT_EQ(sheets[0].cell(3, 2).text, S(u"箱"));
    EXPECT_EQ(sheets[0].cell(3, 3).text, S(u"abc"));

    // goods.xls with its first LABELSST cell naming string 500 of its 14.
    QByteArray bytes = ReadAll(Fixture("goods.xls"));
    const qsizetype label = bytes.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
    ASSERT_GT(label, 0);
    bytes[label + 10] = '\xF4';
    bytes[label + 11] = '\x01';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("past.xls"));
    WriteAll(path, bytes);
    QList<office::XlsxSheet> past;
    EXPECT_FALSE(office::readXls(path, &past, &error));
    EXPECT_TRUE(error.contains(S(u"共享字符串表（SST）"))) << error.toStdString();
}

// Several writers quote a whole ="0001" so that its leading zeros survive.
TEST(DelimitedFields, AQuotedTextFormulaIsTheTextInside) {
    const struct {
        const char* line;
        const char16_t* value;
    } cases[] = {
        {"\"=\"\"0001\"\"\",x", u"0001"},
        {"=\"0001\",x", u"0001"},
        {"\"=\"\"a\"\"\"\"b\"\"\",x", u"a\"b"},
        {"\"=\"\"\"\"\",x", u""},
        {"\"=\"\"0001\"\" & 1\",x", u"=\"0001\" & 1"},
        {"\"=1+2\",x", u"=1+2"},
        {"\"a=\"\"0001\"\"\",x", u"a=\"0001\""},
    };
    for (const auto& c : cases) {
        const QList<QStringList> rows = office::parseDelimited(QByteArray("h,i\n") + c.line);
        ASSERT_EQ(rows.size(), 2) << c.line;
        EXPECT_EQ(rows[1], (QStringList{S(c.value), S(u"x")})) << c.line;
    }
}

// Some programs' UTF-16 text has no byte-order mark: its zero bytes tell it and its byte order.
TEST(DelimitedFields, Utf16WithoutAMarkIsToldByItsZeroBytes) {
    const QString body = S(u"编码,名称\r\nG001,苹果\r\nG002,𠮷野家\r\n");
    const QList<QStringList> expected = {
        {S(u"编码"), S(u"名称")}, {S(u"G001"), S(u"苹果")}, {S(u"G002"), S(u"𠮷野家")}};
    const QByteArray le = QStringEncoder(QStringEncoder::Utf16LE).encode(body);
    const QByteArray be = QStringEncoder(QStringEncoder::Utf16BE).encode(body);
    ASSERT_FALSE(le.startsWith("\xFF\xFE"));
    QString error;
    EXPECT_EQ(office::parseDelimited(le, &error), expected) << error.toStdString();
    EXPECT_EQ(office::parseDelimited(be, &error), expected) << error.toStdString();
    // A stray NUL in UTF-8 text stays a character of it.
    const QList<QStringList> nul = CsvRows("nul-in-cell.csv", &error);
    ASSERT_EQ(nul.size(), 3) << error.toStdString();
    EXPECT_EQ(nul[1][1], S(u"苹果"));
}

// A text whose cells would cost more than may be held is refused before they are, saying so;
// a text past the size of text read names that size and the way out.
TEST(DelimitedFields, ATextPastWhatMayBeHeldIsRefusedSayingSo) {
    const QByteArray digits = QByteArray("1,").repeated(99) + "1\n";
    office::TextReading how;
    how.maxHeldBytes = 256 * 1024;
    QString error;
    QList<int> numbers;
    // 15 rows fit (1,500 cells); 100 do not.
    EXPECT_EQ(office::parseDelimited(digits.repeated(15), &error, {}, &numbers, &how).size(), 15);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(office::parseDelimited(digits.repeated(100), &error, {}, &numbers, &how).isEmpty());
    EXPECT_TRUE(numbers.isEmpty());
    EXPECT_TRUE(error.contains(S(u"单元格太多"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"256 KB"))) << error.toStdString();
    // A text of 1,000,000 rows of 100 one-digit cells (200 MB) is refused by the default bound
    // after a seventh of its rows.
    EXPECT_LT(office::kMaxHeldBytes / (100 * office::heldCellBytes(1)), 1'000'000 / 7);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(office::kMaxTextBytes + 1));  // sparse: no time or room taken
    big.close();
    QList<QStringList> rows;
    EXPECT_FALSE(office::readCsv(path, &rows, &error));
    EXPECT_TRUE(error.contains(S(u"上限256 MB"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"请分成几个文件导入"))) << error.toStdString();
}

// dBase 7 keeps another header (field descriptors of 48 bytes): it is named, with the way out.
TEST(OutsideFiles, ADbase7TableIsNamedWithTheWayOut) {
    QByteArray head(32, '\0');
    head[0] = '\x04';
    head[8] = 117;  // 32 + 36 (language driver name, reserved) + 48 + 1
    head[10] = 11;  // the deletion mark and one field of 10
    QByteArray field(48, '\0');
    field.replace(0, 4, "CODE");
    field[32] = 'C';
    field[33] = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d7.dbf"));
    WriteAll(path, head + QByteArray(36, '\0') + field + "\x0D\x1A");
    office::DbfTable t;
    QString error;
    EXPECT_FALSE(office::readDbf(path, &t, &error));
    EXPECT_TRUE(error.contains(S(u"dBase 7格式"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"另存为dBase III"))) << error.toStdString();
}

// A GBK text saved on Windows ("ANSI" on a Simplified-Chinese desktop) writes the euro sign as
// the single byte 0x80 of code page 936: it is read as GBK, not as Big5 nor as mixed encodings.
TEST(DelimitedFields, AWindowsGbkEuroSignIsReadAsGbk) {
    QString error;
    EXPECT_EQ(CsvRows("gbk-euro.csv", &error),
              (QList<QStringList>{{S(u"商品编码"), S(u"备注")}, {S(u"0001"), S(u"€5")}}))
        << error.toStdString();
    QString text = S(u"商品编码,商品名称\r\n");
    for (int i = 1; i <= 3000; ++i)
        text += QStringLiteral("%1,苹果\r\n").arg(i, 4, 10, QLatin1Char('0'));
    text += S(u"9999,红酒€25\r\n");
    bool exact = false;
    const QByteArray windows = text::toCharset(text, "CP936", &exact);
    ASSERT_TRUE(exact);
    ASSERT_TRUE(windows.contains('\x80'));
    const QList<QStringList> rows = office::parseDelimited(windows, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 3002);
    EXPECT_EQ(rows.last(), (QStringList{S(u"9999"), S(u"红酒€25")}));
    EXPECT_EQ(rows[1], (QStringList{S(u"0001"), S(u"苹果")}));
}

// UTF-16 without a byte-order mark whose text is mostly Chinese has few zero bytes (its
// separators and line ends), all on one side: it is read in either byte order. A stray NUL in a
// GBK text does not make it UTF-16.
TEST(DelimitedFields, MostlyChineseUtf16WithoutAMarkIsRead) {
    const QByteArray le = ReadAll(Fixture("utf16-no-bom-chinese.csv"));
    ASSERT_EQ(le.size(), 72);
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    const QList<QStringList> expected = {
        {S(u"商品名称"), S(u"备注")},
        {S(u"红富士苹果产地直发脆甜多"), S(u"当季新果整箱装顺丰包邮到")}};
    for (const QByteArray& bytes : {le, be}) {
        QString error;
        EXPECT_EQ(office::parseDelimited(bytes, &error), expected) << error.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // A NUL before a line end, where UTF-16 would give a line end: the GBK text is read, as is
    // an ASCII one with such a NUL on each line.
    QString error;
    const QByteArray gbk = text::toGb18030(S(u"编码,名称\r\n0001,苹果")) + QByteArray("\0\r\nx", 4);
    ASSERT_EQ(gbk.size() % 2, 0);
    const QList<QStringList> gbkRows = office::parseDelimited(gbk, &error);
    ASSERT_EQ(gbkRows.size(), 3) << error.toStdString();
    EXPECT_EQ(gbkRows[1][1].left(2), S(u"苹果"));
    const QList<QStringList> asciiRows =
        office::parseDelimited(QByteArray("abcdefgh,c\n\0abcdefgh,c\n\0", 24), &error);
    ASSERT_FALSE(asciiRows.isEmpty()) << error.toStdString();
    EXPECT_EQ(asciiRows[0], (QStringList{S(u"abcdefgh"), S(u"c")}));
}

// A text separated by ":" whose values hold a comma keeps each value whole: its header's
// separator is taken. A statement's title above a table separated by commas still is a title.
TEST(DelimitedFields, AValueIsNeverCutAtAStraySeparator) {
    QString error;
    EXPECT_EQ(CsvRows("colon-comma.txt", &error),
              (QList<QStringList>{{S(u"商品编码"), S(u"商品名称"), S(u"备注")},
                                  {S(u"0001"), S(u"苹果"), S(u"含,逗号")},
                                  {S(u"0002"), S(u"梨"), S(u"无")}}))
        << error.toStdString();
    const QList<QStringList> statement =
        office::parseDelimited(S(u"对账单 2026:03\n\n日期,摘要\n2026-03-05,货款 08:30\n").toUtf8());
    EXPECT_EQ(statement, (QList<QStringList>{{S(u"对账单 2026:03")},
                                             {S(u"日期"), S(u"摘要")},
                                             {S(u"2026-03-05"), S(u"货款 08:30")}}));
}

// Chart and dialog sheets hold no table: passed over as hidden sheets are, in an .xlsx (as
// XlsxWriter writes a chart sheet) and in an .xls (LibreOffice's book whose first sheet is made
// a chart sheet, or a dialog sheet, as Excel marks them).
TEST(OutsideFiles, ChartAndDialogSheetsArePassedOverAsHiddenOnesAre) {
    for (const char* name : {"chart-sheet-first.xlsx", "dialog-sheet-first.xlsx"}) {
        office::XlsxReader r;
        ASSERT_TRUE(r.open(Fixture(name))) << r.error().toStdString();
        ASSERT_EQ(r.sheetCount(), 2) << name;
        EXPECT_TRUE(r.sheet(0).hidden) << name;
        EXPECT_FALSE(r.sheet(1).hidden) << name;
        EXPECT_EQ(r.sheet(1).cell(1, 1).text, S(u"苹果")) << name;
    }
    const QByteArray book = ReadAll(Fixture("chart-sheet-first.xls"));
    const QByteArray worksheetBof("\x09\x08\x10\x00\x00\x06\x10\x00", 8);
    const qsizetype bof = book.indexOf(worksheetBof);
    const qsizetype entry = book.indexOf(QByteArray("\x85\x00\x0C\x00", 4));
    const qsizetype wsbool = book.indexOf(QByteArray("\x81\x00\x02\x00", 4), bof);
    ASSERT_GT(bof, 0);
    ASSERT_GT(entry, 0);
    ASSERT_GT(wsbool, bof);
    QByteArray chart = book;
    chart[entry + 4 + 5] = '\x02';  // the sheet's type: a chart
    chart[bof + 6] = '\x20';        // its substream's: a chart's
    QByteArray dialog = book;
    dialog[wsbool + 4] = static_cast<char>(dialog[wsbool + 4] | 0x10);  // a dialog sheet
    QTemporaryDir dir;
    for (const auto& [name, bytes] :
         {std::pair{"chart.xls", chart}, std::pair{"dialog.xls", dialog}}) {
        const QString path = dir.filePath(QLatin1String(name));
        WriteAll(path, bytes);
        QList<office::XlsxSheet> sheets;
        QString error;
        ASSERT_TRUE(office::readXls(path, &sheets, &error)) << name << error.toStdString();
        QStringList visible;
        for (const office::XlsxSheet& s : std::as_const(sheets))
            if (!s.hidden)
                visible << s.name;
        EXPECT_EQ(visible, QStringList{S(u"商品")}) << name;
    }
}

// A book with a password is refused with the way out, an .xls as an .xlsx.
TEST(XlsReaderPassword, AnXlsWithAPasswordNamesTheWayOut) {
    QByteArray book = ReadAll(Fixture("goods.xls"));
    // The record after the workbook's BOF becomes FILEPASS, as an encrypted book has it there.
    const qsizetype bof = book.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    ASSERT_GE(bof, 0);
    const qsizetype next = bof + 4 + 16;
    book[next] = '\x2F';
    book[next + 1] = '\x00';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.xls"));
    WriteAll(path, book);
    QList<office::XlsxSheet> sheets;
    QString error;
    EXPECT_FALSE(office::readXls(path, &sheets, &error));
    EXPECT_TRUE(error.contains(S(u"密码"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"请在Excel中取消密码后再导入"))) << error.toStdString();
}

// Dates, numbers and codes on an exported page never wrap (a browser breaks a date at its
// hyphen in a narrow column); a text still wraps within its column.
TEST(TextTables, AnHtmlCellOfADateOrANumberIsNeverBroken) {
    for (const char16_t* whole : {u"2026-03-05", u"2026-03-05 08:30:05", u"-1,234.50", u"A-001-02"})
        EXPECT_TRUE(office::htmlCellStyle(S(whole)).contains(S(u"white-space:pre;")))
            << QString::fromUtf16(whole).toStdString();
    for (const char16_t* text : {u"红富士苹果", u"first second", u""})
        EXPECT_TRUE(office::htmlCellStyle(S(text)).contains(S(u"white-space:pre-wrap;")))
            << QString::fromUtf16(text).toStdString();
}

// A book whose first sheet is a chart sheet reads its first worksheet, and offers only that.
TEST(OutsideImport, AChartSheetFirstIsPassedOver) {
    data::DataSet t;
    QString error;
    SheetChoice sheet;
    ASSERT_TRUE(
        ImportExcelToMemTable(Fixture("chart-sheet-first.xlsx"), 1, t, 30, 20, &error, {}, &sheet))
        << error.toStdString();
    EXPECT_EQ(sheet.read, S(u"商品"));
    EXPECT_EQ(sheet.visible, QStringList{S(u"商品")});
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.valueAt(1, S(u"名称")).toString(), S(u"香蕉"));
}

// Values a spreadsheet program takes for formulas come in as they stand, with a note naming their
// cells; ="0007" is the text 0007. A ":" text whose value holds a comma keeps it whole.
TEST(OutsideImport, FormulaTextsAreNamedAndAValueIsNeverCut) {
    data::DataSet t;
    QString error;
    QStringList notes;
    ASSERT_TRUE(ImportExcelToMemTable(Fixture("formula-codes.csv"), 1, t, 30, 20, &error, {},
                                      nullptr, &notes))
        << error.toStdString();
    ASSERT_EQ(t.recordCount(), 4);
    EXPECT_EQ(t.valueAt(0, S(u"商品编码")).toString(), S(u"=\"A\"&\"B\""));
    EXPECT_EQ(t.valueAt(1, S(u"商品编码")).toString(), S(u"=\"0005\" "));
    EXPECT_EQ(t.valueAt(2, S(u"商品编码")).toString(), S(u"=0006"));
    EXPECT_EQ(t.valueAt(3, S(u"商品编码")).toString(), S(u"0007"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(S(u"有3个值是公式（A2、A3、A4）"))) << notes[0].toStdString();

    ASSERT_TRUE(ImportExcelToMemTable(Fixture("colon-comma.txt"), 1, t, 30, 20, &error, {}, nullptr,
                                      &notes))
        << error.toStdString();
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.valueAt(0, S(u"备注")).toString(), S(u"含,逗号"));
    EXPECT_TRUE(notes.isEmpty());
}

// A dBase table has no header row: past the limit its records are counted, not rows below one.
TEST(OutsideImport, TheRowLimitOfADbaseTableCountsItsRecords) {
    const int records = office::kMaxImportRows + 1;
    QByteArray dbf(32, '\0');
    dbf[0] = 0x03;
    dbf[1] = 126;
    dbf[2] = 1;
    dbf[3] = 1;
    for (int i = 0; i < 4; ++i)
        dbf[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    dbf[8] = 65;  // header: 32 + one field of 32 + the terminator
    dbf[10] = 2;  // record: the deletion flag and one character
    QByteArray field(32, '\0');
    field.replace(0, 4, "CODE");
    field[11] = 'C';
    field[16] = 1;
    dbf += field + '\x0D' + QByteArray(" 1").repeated(records) + '\x1A';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.dbf"));
    WriteAll(path, dbf);
    data::DataSet t;
    QString error;
    EXPECT_FALSE(ImportDbfToMemTable(path, t, &error));
    EXPECT_TRUE(error.contains(S(u"记录超过%1条").arg(office::kMaxImportRows)))
        << error.toStdString();
    EXPECT_FALSE(error.contains(S(u"标题行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"请分成几个文件导入"))) << error.toStdString();
}
