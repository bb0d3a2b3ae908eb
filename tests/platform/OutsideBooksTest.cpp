// Books, texts and tables other programs write with a twist of their own (see
// tests/fixtures/import/README.md): each read as the program that shows it does, or refused with
// what the file is.
#include "ImportFixtures.h"
#include "platform/office/BiffFormulas.h"
#include "platform/office/DbfFile.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/XlsxReader.h"

#include <gtest/gtest.h>

namespace {
using namespace importfixtures;

// Where the FORMULA record of this cell starts in a workbook's bytes; -1 when there is none.
qsizetype FormulaRecord(const QByteArray& book, int row, int col) {
    const auto u16 = [&book](qsizetype at) {
        return static_cast<unsigned char>(book[at]) | static_cast<unsigned char>(book[at + 1]) << 8;
    };
    for (qsizetype at = 0; at + 26 <= book.size(); ++at)
        if (u16(at) == 0x0006 && u16(at + 2) >= 22 && u16(at + 4) == row && u16(at + 6) == col)
            return at;
    return -1;
}
}  // namespace

// Excel 2010's x14:workbookPr (in extLst) carries no date1904: the book stays in the 1904 system.
TEST(OutsideBooks, A1904BookWithExcel2010sExtensionKeepsItsDates) {
    office::XlsxReader r;
    ASSERT_TRUE(r.open(Fixture("x14-workbookpr-1904.xlsx"))) << r.error().toStdString();
    EXPECT_EQ(r.sheet(0).cell(1, 2).text, S(u"2016-01-01"));
    EXPECT_EQ(r.sheet(0).cell(1, 1).text, S(u"36:00:00"));
}

// The older Book stream beside Workbook has its Chinese as "?": the Workbook one is read.
TEST(OutsideBooks, ATwoStreamBookIsReadFromItsExcel97Stream) {
    QList<office::XlsxSheet> sheets;
    QString error;
    ASSERT_TRUE(office::readXls(Fixture("two-streams.xls"), &sheets, &error))
        << error.toStdString();
    ASSERT_EQ(sheets.size(), 1);
    const office::XlsxSheet& s = sheets[0];
    EXPECT_EQ(s.cell(0, 0).text, S(u"编码"));
    EXPECT_EQ(s.cell(1, 1).text, S(u"苹果"));
    EXPECT_EQ(s.cell(2, 2).text, S(u"斤"));
    EXPECT_DOUBLE_EQ(s.cell(1, 3).number, 1.5);
    EXPECT_EQ(s.cell(1, 4).text, S(u"2005-01-01"));
}

// Perl's writer keeps 0 and marks the cell to be computed on loading (E2), xlwt keeps no result
// (E4, patched by hand); a value the writer was given is kept (E3).
TEST(OutsideBooks, XlsFormulasLeftToBeComputedHaveNoValue) {
    QList<office::XlsxSheet> sheets;
    QString error;
    ASSERT_TRUE(office::readXls(Fixture("writeexcel-formulas.xls"), &sheets, &error))
        << error.toStdString();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].cell(1, 4).kind, office::XlsxCell::Formula);
    EXPECT_EQ(sheets[0].cell(2, 4).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(sheets[0].cell(2, 4).number, 6);
    EXPECT_EQ(sheets[0].cell(3, 4).kind, office::XlsxCell::Formula);
}

// The kept result, the flags at offset 14 and the formula's last token decide whether a kept
// result is the value: an empty result is Excel's "" only where the formula can give a text.
TEST(OutsideBooks, AKeptFormulaResultIsTrustedWhereItCanBeTheValue) {
    const QByteArray book = ReadAll(Fixture("writeexcel-formulas.xls"));
    const qsizetype at = FormulaRecord(book, 1, 4);  // E2 = C2*D2
    ASSERT_GE(at, 0);
    const QByteArray zero("\0\0\0\0\0\0\0\0", 8), blank("\3\0\0\0\0\0\xFF\xFF", 8);
    const QByteArray six("\0\0\0\0\0\0\x18\x40", 8);
    struct Case {
        QByteArray result;
        char flags;
        char lastToken;  // 0x05 multiply, 0x08 join texts
        office::XlsxCell::Kind kind;
    };
    const Case cases[] = {
        {zero, 3, 0x05, office::XlsxCell::Formula},   // computed on loading: 0 not known
        {zero, 0, 0x05, office::XlsxCell::Number},    // a product that is 0
        {six, 3, 0x05, office::XlsxCell::Number},     // a kept value
        {blank, 0, 0x05, office::XlsxCell::Formula},  // a product is never an empty text
        {blank, 0, 0x08, office::XlsxCell::Empty},    // a joined "" as Excel saves it
        {blank, 2, 0x08, office::XlsxCell::Formula},  // computed on loading
    };
    for (const Case& c : cases) {
        QByteArray patched = book;
        patched.replace(at + 4 + 6, 8, c.result);
        patched[at + 4 + 14] = c.flags;
        const int tokens = static_cast<unsigned char>(patched[at + 4 + 20]);
        patched[at + 4 + 21 + tokens] = c.lastToken;
        const office::BiffBook read = office::readBiff(patched);
        ASSERT_EQ(read.sheets.size(), 1);
        EXPECT_EQ(read.sheets[0].cell(1, 4).kind, c.kind)
            << int(c.flags) << " " << int(c.lastToken) << " " << c.result.toHex().constData();
    }
}

// A blank line is a row as spreadsheet programs count them; blank rows are still left out.
TEST(OutsideBooks, BlankLinesCountAsRows) {
    struct Case {
        QByteArray text;
        QList<int> numbers;
    };
    const Case cases[] = {
        {"a\n\nb\n", {0, 2}},          {"a\r\n\r\n\r\nb\r\n", {0, 3}}, {"a\r\rb", {0, 2}},
        {"sep=;\na;1\n\nb;2", {0, 2}}, {"\"x\ny\"\n\nz", {0, 2}},      {"\n\na,b", {2}},
    };
    for (const Case& c : cases) {
        QList<int> numbers;
        QString error;
        const QList<QStringList> rows = office::parseDelimited(c.text, &error, {}, &numbers);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(numbers, c.numbers) << c.text.constData();
        EXPECT_EQ(rows.size(), c.numbers.size()) << c.text.constData();
    }
}

// A quote opens a quoted value only at the value's start; | separates where a line holds most of
// it; the first line with a separator decides, note lines above the table hold none.
TEST(OutsideBooks, QuotesInsideValuesAndBarSeparatedText) {
    struct Case {
        QByteArray text;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"a,b\n1,x&\"y\"\n", {{"a", "b"}, {"1", "x&\"y\""}}},
        {"a,b\n1,x\"y,z\n", {{"a", "b"}, {"1", "x\"y", "z"}}},
        {"a,b\n\"q\"\"r\",=\"0001\"\n", {{"a", "b"}, {"q\"r", "0001"}}},
        {"a|b|c\n1|2,5|3\n", {{"a", "b", "c"}, {"1", "2,5", "3"}}},
        {"note\n\na\tb\n1\t2\n", {{"note"}, {"a", "b"}, {"1", "2"}}},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(office::parseDelimited(c.text, &error), c.rows) << c.text.constData();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    QList<QStringList> rows;
    QString error;
    ASSERT_TRUE(office::readCsv(Fixture("pipe-quotes.txt"), &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (QStringList{S(u"G001"), S(u"酱油&\"特级\""), S(u"瓶"), S(u"12.5")}));
    EXPECT_EQ(rows[2].value(1), S(u"醋|陈酿"));
}

// An .xlsb, a part that fails its checksum: refused saying what the file is.
TEST(OutsideBooks, BinaryAndDamagedWorkbooksAreRefusedSayingWhy) {
    struct Case {
        const char* file;
        const char16_t* why;
    };
    for (const Case& c : {Case{"binary-book.xlsb", u"二进制工作簿（.xlsb）"},
                          Case{"bad-checksum.xlsx", u"xl/worksheets/sheet1.xml校验不符"}}) {
        office::XlsxReader r;
        EXPECT_FALSE(r.open(Fixture(c.file))) << c.file;
        EXPECT_TRUE(r.error().contains(S(c.why))) << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(Fixture(c.file))) << r.error().toStdString();
    }
}

// dBase II is named; a count of records past the file's end reads the whole records, with a note.
TEST(OutsideBooks, DbaseTwoAndARecordCountPastTheEnd) {
    office::DbfTable t;
    QString error;
    EXPECT_FALSE(office::readDbf(Fixture("dbase2.dbf"), &t, &error));
    EXPECT_TRUE(error.contains(S(u"dBase II格式"))) << error.toStdString();

    ASSERT_TRUE(office::readDbf(Fixture("records-past-end.dbf"), &t, &error))
        << error.toStdString();
    office::DbfTable whole;
    ASSERT_TRUE(office::readDbf(Fixture("utf8-no-codepage.dbf"), &whole, &error));
    EXPECT_EQ(t.rows, whole.rows);
    ASSERT_EQ(t.notes.size(), 1);
    EXPECT_TRUE(t.notes[0].contains(S(u"文件头记有5条记录，文件只有前2条是完整的")))
        << t.notes[0].toStdString();
}
