// The import wizard's reading of further outside files: what it reads, what it refuses and why.
#include "platform/data/DataSet.h"
#include "platform/office/DbfFile.h"
#include "platform/office/KZImport.h"
#include "platform/office/SheetReaders.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}
QString FixtureFile(const char* name) {
    return QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/import/") + QLatin1String(name);
}
}  // namespace

// xlsxwriter's book of kept values: only the formula kept as 0 is named, the others read.
TEST(ImportOutsideFiles, AFullCalcBookIsRefusedOnlyForItsZeroFormulas) {
    data::DataSet t;
    QString error;
    EXPECT_FALSE(
        ImportExcelToMemTable(FixtureFile("xlsxwriter-kept-values.xlsx"), 1, t, 30, 20, &error));
    EXPECT_TRUE(error.contains(S(u"有1个单元格"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"（D3）"))) << error.toStdString();
    for (const char* kept : {"D2", "E2", "F2", "G2", "G3"})
        EXPECT_FALSE(error.contains(QLatin1String(kept))) << kept;
}

TEST(ImportOutsideFiles, ASheetOf300ColumnsGives300Fields) {
    data::DataSet t;
    QString error;
    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("wide-300-columns.xlsx"), 1, t, 30, 300, &error))
        << error.toStdString();
    EXPECT_EQ(t.fieldCount(), 300);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.valueAt(0, S(u"S299")).toString(), S(u"299"));
}

// Four rows with values, the last in the sheet's last row: read, not refused as too long.
TEST(ImportOutsideFiles, ARowFarDownIsReadAndTheRowLimitCountsRowsWithValues) {
    data::DataSet t;
    QString error;
    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("last-row-far-down.xlsx"), 1, t, 30, 2, &error))
        << error.toStdString();
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.valueAt(2, S(u"名称")).toString(), S(u"橙子"));
}

// A bank statement: four note lines, a blank line, the header in line 6 as spreadsheets show it.
TEST(ImportOutsideFiles, AStatementsHeaderRowCountsItsBlankLine) {
    data::DataSet t;
    QString error;
    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("bank-statement.csv"), 6, t, 30, 20, &error))
        << error.toStdString();
    ASSERT_EQ(t.fieldCount(), 5);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.valueAt(0, S(u"交易日期")).toString(), S(u"2026-03-02"));
    EXPECT_EQ(t.valueAt(0, S(u"收入")).toString(), S(u"1200.00"));
    EXPECT_EQ(t.valueAt(1, S(u"支出")).toString(), S(u"3000.00"));
}

// Blank lines count as rows but give none: each header row as spreadsheets number the lines, the
// rows below it with values in their order.
TEST(ImportOutsideFiles, BlankLinesOfATextFileCountAsRowsAndGiveNone) {
    struct Case {
        const char16_t* text;
        int headerRow;
        QStringList fields;
        QStringList codes;  // the first column of each row read
    };
    const QList<Case> cases = {
        {u"编码,名称\n\nA1,苹果\n\n\nA2,香蕉\nA3,橙子\n",
         1,
         {S(u"编码"), S(u"名称")},
         {S(u"A1"), S(u"A2"), S(u"A3")}},
        {u"\n\n编码,名称\r\nA1,苹果\r\n\r\nA2,香蕉\r\n",
         3,
         {S(u"编码"), S(u"名称")},
         {S(u"A1"), S(u"A2")}},
        {u"编码,名称\n\nA1,苹果\n\nA2,香蕉\n", 3, {S(u"A1"), S(u"苹果")}, {S(u"A2")}},
        {u"编码,名称\n\nA1,苹果\n", 3, {S(u"A1"), S(u"苹果")}, {}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString path = dir.filePath(QStringLiteral("rows.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        data::DataSet t;
        QString error;
        ASSERT_TRUE(ImportExcelToMemTable(path, c.headerRow, t, 30, 20, &error))
            << error.toStdString();
        QStringList fields, codes;
        for (int i = 0; i < t.fieldCount(); ++i)
            fields << t.field(i).name;
        for (int r = 0; r < t.recordCount(); ++r)
            codes << t.valueAt(r, 0).toString();
        EXPECT_EQ(fields, c.fields) << text.toStdString();
        EXPECT_EQ(codes, c.codes) << text.toStdString();
    }
}

// Perl's writer and xlwt leave their formulas to be computed: named, as the .xlsx twin's are.
TEST(ImportOutsideFiles, XlsFormulasWithoutAKeptValueAreNamed) {
    data::DataSet t;
    QString error;
    EXPECT_FALSE(
        ImportExcelToMemTable(FixtureFile("writeexcel-formulas.xls"), 1, t, 30, 20, &error));
    EXPECT_TRUE(error.contains(S(u"有2个单元格"))) << error.toStdString();
    EXPECT_TRUE(error.contains(S(u"（E2、E4）"))) << error.toStdString();
}

// The columns past the column count are named in a note, with the count that reads them.
TEST(ImportOutsideFiles, ColumnsPastTheColumnCountAreNamedInANote) {
    data::DataSet t;
    QString error;
    QStringList notes;
    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("formulas-past-z.xls"), 1, t, 30, 20, &error, {},
                                      nullptr, &notes))
        << error.toStdString();
    EXPECT_EQ(t.fieldCount(), 21);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(S(u"V C22"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains(S(u"AB 件数"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains(S(u"估计列数改为28"))) << notes[0].toStdString();

    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("formulas-past-z.xls"), 1, t, 30, 28, &error, {},
                                      nullptr, &notes));
    EXPECT_TRUE(notes.isEmpty());
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.valueAt(0, S(u"编码")).toString(), S(u"G001"));
    EXPECT_EQ(t.valueAt(0, S(u"件数")).toString(), S(u"1"));
}

// Files that are no workbook of a kind read: each refused saying what it is and the way out.
TEST(ImportOutsideFiles, ForeignFilesAreRefusedSayingWhatTheyAre) {
    struct Case {
        const char* file;
        const char16_t* why;
    };
    const Case cases[] = {
        {"html-table.xls", u"是网页（HTML）表格"},
        {"goods.fods", u"是OpenDocument电子表格（.fods）"},
        {"goods.ods", u"是OpenDocument电子表格（.ods）"},
        {"xml2003-sheet.xls", u"是XML电子表格（Excel 2003 XML）"},
        {"binary-book.xlsb", u"是Excel二进制工作簿（.xlsb）"},
        {"excel2-book.xls", u"是Excel 4.0或更早的工作簿"},
        {"bad-checksum.xlsx", u"已损坏"},
    };
    for (const Case& c : cases) {
        data::DataSet t;
        QString error;
        EXPECT_FALSE(ImportExcelToMemTable(FixtureFile(c.file), 1, t, 30, 20, &error)) << c.file;
        EXPECT_TRUE(error.contains(S(c.why))) << error.toStdString();
        EXPECT_TRUE(error.contains(FixtureFile(c.file))) << error.toStdString();
        EXPECT_TRUE(error.contains(S(u"另存"))) << error.toStdString();
    }
}

// A file with nothing to read says so, whatever its kind: an empty file, a book whose sheet holds
// no cell, a text of blank lines.
TEST(ImportOutsideFiles, AnEmptyFileOrSheetSaysThereIsNoData) {
    QTemporaryDir dir;
    QStringList files = {FixtureFile("empty-sheet.xlsx"), FixtureFile("empty-book.xls")};
    for (const char* name : {"e.csv", "e.txt", "e.xlsx", "e.xls", "blank.csv"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (QLatin1String(name) == QLatin1String("blank.csv"))
            f.write("\r\n\r\n");
        files << f.fileName();
    }
    for (const QString& file : files) {
        data::DataSet t;
        QString error;
        EXPECT_FALSE(ImportExcelToMemTable(file, 1, t, 30, 20, &error)) << file.toStdString();
        EXPECT_TRUE(error.contains(S(u"没有数据"))) << error.toStdString();
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
    }
    data::DataSet t;
    QString error;
    const QString dbf = dir.filePath(QStringLiteral("e.dbf"));
    QFile(dbf).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ImportDbfToMemTable(dbf, t, &error));
    EXPECT_TRUE(error.contains(S(u"没有数据"))) << error.toStdString();
    // A table with fields and no record.
    office::DbfTable fieldsOnly;
    fieldsOnly.fields << office::DbfField{S(u"CODE"), office::DbfField::Text, 10, 0};
    const QString noRecords = dir.filePath(QStringLiteral("fields.dbf"));
    ASSERT_TRUE(office::writeDbf(noRecords, fieldsOnly));
    EXPECT_FALSE(ImportDbfToMemTable(noRecords, t, &error));
    EXPECT_TRUE(error.contains(S(u"没有数据：表中没有记录"))) << error.toStdString();
    EXPECT_TRUE(error.contains(noRecords)) << error.toStdString();
}

namespace {
QString WriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return f.fileName();
}
}  // namespace

// A .tsv is tab-separated text; a text of no separator read says so and offers the one its lines
// share; a web shop's quoted ="0001" codes come in as their text.
TEST(ImportOutsideFiles, TextFilesAreReadByTheirKindAndSeparator) {
    QTemporaryDir dir;
    data::DataSet t;
    QString error;
    QStringList notes;
    const QString tsv = WriteText(dir, QStringLiteral("goods.tsv"),
                                  S(u"编码\t名称,规格\n0001\t苹果,大\n").toUtf8());
    ASSERT_TRUE(ImportExcelToMemTable(tsv, 1, t, 30, 20, &error, {}, nullptr, &notes))
        << error.toStdString();
    ASSERT_EQ(t.fieldCount(), 2);
    EXPECT_EQ(t.valueAt(0, S(u"名称,规格")).toString(), S(u"苹果,大"));
    EXPECT_TRUE(notes.isEmpty());

    const QString colons =
        WriteText(dir, QStringLiteral("goods.txt"), S(u"编码:名称\n0001:苹果\n0002:梨\n").toUtf8());
    ASSERT_TRUE(ImportExcelToMemTable(colons, 1, t, 30, 20, &error, {}, nullptr, &notes));
    EXPECT_EQ(t.fieldCount(), 1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(S(u"没有找到分隔符"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains(S(u"“:”"))) << notes[0].toStdString();

    const QString codes =
        WriteText(dir, QStringLiteral("codes.csv"), "\"code\",\"name\"\n\"=\"\"0001\"\"\",\"x\"\n");
    ASSERT_TRUE(ImportExcelToMemTable(codes, 1, t, 30, 20, &error, {}, nullptr, &notes));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.valueAt(0, S(u"code")).toString(), S(u"0001"));
}

// The limit counts the rows below the header alike in every kind: a text of as many rows as the
// limit and its header is read; one more row is refused with the limit and the way out. (The
// header names no column, so that only the counting is timed, not the filling of a table.)
TEST(ImportOutsideFiles, TheRowLimitCountsTheRowsBelowTheHeader) {
    QTemporaryDir dir;
    for (const int extra : {0, 1}) {
        const QString path =
            WriteText(dir, QStringLiteral("rows.csv"),
                      ",\n" + QByteArray("1\n").repeated(office::kMaxImportRows + extra));
        data::DataSet t;
        QString error;
        EXPECT_EQ(ImportExcelToMemTable(path, 1, t, 30, 20, &error), extra == 0)
            << error.toStdString();
        if (extra > 0) {
            EXPECT_TRUE(error.contains(QString::number(office::kMaxImportRows)))
                << error.toStdString();
            EXPECT_TRUE(error.contains(S(u"请分成几个文件导入"))) << error.toStdString();
        }
    }
}

// A DOS program's end-of-file byte (Ctrl+Z) after the last line, or at the end of it, is no
// value: the rows read as they stand.
TEST(ImportOutsideFiles, ADosEndOfFileByteIsDropped) {
    for (const char* name : {"dos-eof.csv", "dos-eof-last-line.csv"}) {
        data::DataSet t;
        QString error;
        ASSERT_TRUE(ImportExcelToMemTable(FixtureFile(name), 1, t, 30, 20, &error))
            << name << error.toStdString();
        ASSERT_EQ(t.recordCount(), 2) << name;
        EXPECT_EQ(t.valueAt(1, S(u"名称")).toString(), S(u"香蕉")) << name;
    }
}

// Dates and date-times an .xlsx keeps as ISO text show as those kept as serials do.
TEST(ImportOutsideFiles, IsoDatesInAnXlsxShowAsSerialOnesDo) {
    data::DataSet t;
    QString error;
    ASSERT_TRUE(ImportExcelToMemTable(FixtureFile("iso-dates.xlsx"), 1, t, 30, 20, &error))
        << error.toStdString();
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.valueAt(0, S(u"制单时间")).toString(), S(u"2026-03-05 08:30:05"));
    EXPECT_EQ(t.valueAt(0, S(u"日期")).toString(), S(u"2026-03-06"));
}
