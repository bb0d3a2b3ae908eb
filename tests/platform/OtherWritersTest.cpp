// The import's readers on files other programs wrote (LibreOffice, openpyxl, xlsxwriter, the dbf
// package of Python; see tests/fixtures/import/README.md): each read as those programs show it.
#include "ImportFixtures.h"
#include "platform/office/BiffFormulas.h"
#include "platform/office/DbfFile.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/XlsxReader.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {
using namespace importfixtures;
office::XlsxSheet FirstSheet(const char* name, QString* error = nullptr) {
    office::XlsxReader r;
    if (!r.open(Fixture(name))) {
        if (error)
            *error = r.error();
        return {};
    }
    return r.sheet(0);
}
QList<office::XlsxSheet> XlsSheets(const QString& path, QString* error = nullptr) {
    QList<office::XlsxSheet> sheets;
    QString why;
    office::readXls(path, &sheets, &why);
    if (error)
        *error = why;
    return sheets;
}
}  // namespace

// openpyxl keeps no value (<v></v>); xlsxwriter keeps 0 and asks for computing on opening.
TEST(OtherWriters, FormulasWithoutATrueValueAreFormulaCells) {
    for (const char* file : {"openpyxl-formula.xlsx", "xlsxwriter-formula.xlsx"}) {
        const office::XlsxSheet s = FirstSheet(file);
        EXPECT_EQ(s.cell(1, 3).kind, office::XlsxCell::Formula) << file;
        EXPECT_EQ(s.cell(1, 3).text, S(u"C2*1.5")) << file;
        EXPECT_DOUBLE_EQ(s.cell(2, 3).number, 4.5) << file;  // a plain value stays
        EXPECT_EQ(s.cell(1, 0).text, S(u"G001")) << file;
    }
}

TEST(OtherWriters, CellsAndRowsWithoutAReferenceFollowTheOneBefore) {
    const office::XlsxSheet s = FirstSheet("no-cell-refs.xlsx");
    EXPECT_EQ(s.rowCount, 53);
    EXPECT_EQ(s.columnCount, 3);
    EXPECT_EQ(s.cell(0, 1).text, S(u"名称"));
    EXPECT_EQ(s.cell(52, 0).text, S(u"G052"));
    EXPECT_DOUBLE_EQ(s.cell(52, 2).number, 78);
}

TEST(OtherWriters, WholeNumbersUnderAFormatOfZerosKeepTheirLeadingZeros) {
    const office::XlsxSheet s = FirstSheet("barcode-zeros.xlsx");
    EXPECT_EQ(s.cell(1, 1).kind, office::XlsxCell::Text);
    EXPECT_EQ(s.cell(1, 1).text, S(u"0690123456789"));
    EXPECT_EQ(s.cell(2, 1).text, S(u"6901234567892"));
    // Not a whole number: a number as before.
    EXPECT_EQ(s.cell(3, 1).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(3, 1).number, 12.5);
    EXPECT_EQ(office::zeroPaddedWidth(QStringLiteral("0000;-0000")), 4);
    EXPECT_EQ(office::zeroPaddedWidth(QStringLiteral("0.00")), 0);
}

TEST(OtherWriters, FormattingFarDownCountsNoRows) {
    office::XlsxReader r;
    r.setLimits(1000, 256);
    ASSERT_TRUE(r.open(Fixture("styled-far-down.xlsx"))) << r.error().toStdString();
    EXPECT_EQ(r.sheet(0).rowCount, 2);
    EXPECT_EQ(r.sheet(0).cell(1, 1).text, S(u"苹果"));
}

TEST(OtherWriters, PartNamesAreFoundWhateverTheirCase) {
    const office::XlsxSheet s = FirstSheet("part-name-case.xlsx");
    EXPECT_EQ(s.cell(0, 0).text, S(u"编码"));
    EXPECT_EQ(s.cell(1, 1).text, S(u"苹果"));
}

TEST(OtherWriters, ElapsedTimesKeepTheirDaysAndAnEmptySharedStringIsNoValue) {
    const office::XlsxSheet mac = FirstSheet("elapsed-1904.xlsx");
    EXPECT_EQ(mac.cell(1, 1).text, S(u"36:00:00"));
    EXPECT_EQ(mac.cell(1, 2).text, S(u"2030-04-05"));  // a date still counts from 1904
    const office::XlsxSheet s = FirstSheet("shared-string-empty-v.xlsx");
    EXPECT_EQ(s.cell(2, 0).text, S(u"G002"));
    EXPECT_EQ(s.cell(2, 1).kind, office::XlsxCell::Empty);
    EXPECT_EQ(s.cell(1, 1).text, S(u"苹果"));
}

TEST(OtherWriters, HiddenSheetsAreMarked) {
    office::XlsxReader r;
    ASSERT_TRUE(r.open(Fixture("hidden-first-sheet.xlsx")));
    ASSERT_EQ(r.sheetCount(), 3);
    EXPECT_TRUE(r.sheet(0).hidden);
    EXPECT_FALSE(r.sheet(1).hidden);
    const QList<office::XlsxSheet> xls = XlsSheets(Fixture("hidden-first-sheet.xls"));
    ASSERT_EQ(xls.size(), 3);
    EXPECT_TRUE(xls[0].hidden);
    EXPECT_FALSE(xls[2].hidden);
    EXPECT_EQ(xls[2].cell(2, 1).text, S(u"乙公司"));
}

// An OpenDocument file is named for what it is; so is a file too large to unpack.
TEST(OtherWriters, OdsFilesAndOversizedBooksAreNamedWithTheWayOut) {
    office::XlsxReader ods;
    EXPECT_FALSE(ods.open(Fixture("goods.ods")));
    EXPECT_TRUE(ods.error().contains(S(u"OpenDocument"))) << ods.error().toStdString();
    EXPECT_TRUE(ods.error().contains(S(u"另存为.xlsx")));
    EXPECT_TRUE(ods.error().contains(Fixture("goods.ods")));
    office::XlsxReader big;
    big.setMaxTotalBytes(100);
    EXPECT_FALSE(big.open(Fixture("barcode-zeros.xlsx")));
    EXPECT_TRUE(big.error().contains(Fixture("barcode-zeros.xlsx"))) << big.error().toStdString();
    EXPECT_TRUE(big.error().contains(S(u"太大")));
}

// LibreOffice's .xls of a book with a date formula, an error, an elapsed time and a barcode:
// read as the .xlsx of the same book reads.
TEST(OtherWriters, XlsCellsTakeTheirFormatsAsTheXlsxReaderDoes) {
    QString error;
    const QList<office::XlsxSheet> sheets = XlsSheets(Fixture("formats-dates.xls"), &error);
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    const office::XlsxSheet& s = sheets[0];
    EXPECT_EQ(s.cell(1, 1).kind, office::XlsxCell::Date);
    EXPECT_EQ(s.cell(1, 1).text, S(u"2026-04-04"));
    EXPECT_EQ(s.cell(1, 2).text, S(u"#DIV/0!"));
    EXPECT_EQ(s.cell(1, 3).text, S(u"36:00:00"));
    EXPECT_EQ(s.cell(1, 4).text, S(u"0690123456789"));
}

// A BIFF8 book in a stream named "Book" (as some writers name it) is read; a book whose first
// record says Excel 95 is refused as such; a BIFF8 book FreeXL cannot open is read by our own
// record reader.
TEST(OtherWriters, TheWorkbookRecordDecidesItsVersion) {
    QString error;
    const QList<office::XlsxSheet> book = XlsSheets(Fixture("book-stream.xls"), &error);
    ASSERT_EQ(book.size(), 1) << error.toStdString();
    EXPECT_EQ(book[0].cell(1, 1).text, S(u"苹果"));

    QTemporaryDir dir;
    QByteArray old = ReadAll(Fixture("book-stream.xls"));
    const qsizetype bof = old.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6));
    ASSERT_GT(bof, 0);
    old[bof + 5] = 0x05;  // the version of Excel 5 and 95
    const QString oldPath = dir.filePath(QStringLiteral("old.xls"));
    WriteAll(oldPath, old);
    EXPECT_TRUE(XlsSheets(oldPath, &error).isEmpty());
    EXPECT_TRUE(error.contains(S(u"Excel 95"))) << error.toStdString();
    EXPECT_TRUE(error.contains(oldPath));

    // FreeXL finds no sheet in a BIFF8 book whose CODEPAGE record names Mac Roman (0x8000, as
    // Excel for the Mac writes it), though BIFF8 keeps its texts in UTF-16: our reader reads it.
    QByteArray cut = ReadAll(Fixture("goods.xls"));
    const qsizetype codePage = cut.indexOf(QByteArray("\x42\x00\x02\x00\xB0\x04", 6));
    ASSERT_GT(codePage, 0);
    cut[codePage + 5] = '\x80';
    cut[codePage + 4] = 0;
    const QString cutPath = dir.filePath(QStringLiteral("mac.xls"));
    WriteAll(cutPath, cut);
    const QList<office::XlsxSheet> own = XlsSheets(cutPath, &error);
    ASSERT_EQ(own.size(), 1) << error.toStdString();
    EXPECT_EQ(own[0].cell(1, 0).text, S(u"G001"));
    EXPECT_EQ(own[0].cell(2, 1).text, S(u"香蕉"));
    EXPECT_DOUBLE_EQ(own[0].cell(1, 3).number, 1.5);
    EXPECT_EQ(own[0].cell(1, 4).text, S(u"2005-01-01"));
}

// The dbf package's Visual FoxPro table: integer, currency, date-time and double fields, and a
// nullable field (whose flags make the hidden _NullFlags column).
TEST(OtherWriters, VisualFoxProBinaryFieldsAreDecoded) {
    office::DbfTable t;
    QString error;
    ASSERT_TRUE(office::readDbf(Fixture("vfp-binary.dbf"), &t, &error)) << error.toStdString();
    QStringList names;
    for (const office::DbfField& f : t.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("CODE"), QStringLiteral("QTY"),
                                  QStringLiteral("PRICE"), QStringLiteral("STAMP"),
                                  QStringLiteral("RATE"), QStringLiteral("NOTE")}));
    ASSERT_EQ(t.rows.size(), 2);
    const QVariantList& a = t.rows[0];
    EXPECT_EQ(a[0].toString(), S(u"G001"));
    EXPECT_DOUBLE_EQ(a[1].toDouble(), 12);
    EXPECT_DOUBLE_EQ(a[2].toDouble(), 3.5);
    EXPECT_EQ(a[3].toString(), S(u"2026-04-04 13:45:30"));
    EXPECT_DOUBLE_EQ(a[4].toDouble(), 0.125);
    EXPECT_TRUE(a[5].isNull());
    const QVariantList& b = t.rows[1];
    EXPECT_DOUBLE_EQ(b[1].toDouble(), -7);
    EXPECT_DOUBLE_EQ(b[2].toDouble(), -1234.5678);
    EXPECT_EQ(b[3].toString(), S(u"1999-12-31 00:00:00"));
    EXPECT_EQ(b[5].toString(), S(u"x"));
}

// No .cpg and a language driver byte no code page is known for (the dbf package's 0xF0 for
// UTF-8, or 0): text that is all UTF-8 is read as UTF-8.
TEST(OtherWriters, DbfWithoutACodePageIsUtf8WhenItsTextIs) {
    QTemporaryDir dir;
    QByteArray bytes = ReadAll(Fixture("utf8-no-codepage.dbf"));
    const QString zero = dir.filePath(QStringLiteral("zero.dbf"));
    bytes[29] = 0;
    WriteAll(zero, bytes);
    for (const QString& path : {Fixture("utf8-no-codepage.dbf"), zero}) {
        office::DbfTable t;
        ASSERT_TRUE(office::readDbf(path, &t));
        ASSERT_EQ(t.rows.size(), 2);
        EXPECT_EQ(t.rows[0][1].toString(), S(u"苹果"));
        EXPECT_EQ(t.rows[1][1].toString(), S(u"香蕉𠮷"));
    }
}

// A UTF-8 csv with one GBK line is refused naming that line; a file all in GBK still reads.
TEST(OtherWriters, ACsvWithALineInAnotherEncodingIsRefusedNamingIt) {
    QList<QStringList> rows;
    QString error;
    EXPECT_FALSE(office::readCsv(Fixture("mixed-encoding.csv"), &rows, &error));
    EXPECT_TRUE(error.contains(S(u"第3行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(Fixture("mixed-encoding.csv")));
    EXPECT_TRUE(rows.isEmpty());
    int bad = -1;
    EXPECT_EQ(office::decodeText(QByteArray("a,b\r\n") + QByteArray("\xCF\xE3\xBD\xB6", 4), &bad),
              S(u"a,b\r\n香蕉"));
    EXPECT_EQ(bad, 0);
    // A file in GBK with bytes not valid in it is refused naming their line, not read with "?".
    QTemporaryDir dir;
    const QString gbk = dir.filePath(QStringLiteral("gbk.csv"));
    {
        QFile f(gbk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("a,b?\r\n") + QByteArray("\xCF\xE3,1\r\n", 7) +
                QByteArray("\xBD\xB6\xFF\x80,2\r\n", 9) + QByteArray("\x81,3\r\n", 5));
    }
    EXPECT_FALSE(office::readCsv(gbk, &rows, &error));
    EXPECT_TRUE(error.contains(S(u"第3行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("GB18030"))) << error.toStdString();
    EXPECT_TRUE(rows.isEmpty());
    // A NUL is read as it stands, for the import to name its row.
    ASSERT_TRUE(office::readCsv(Fixture("nul-in-cell.csv"), &rows, &error));
    EXPECT_EQ(rows.value(2).value(1), QString(S(u"香") + QChar(0) + S(u"蕉")));
}
