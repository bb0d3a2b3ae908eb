// The .xls and delimited-text readers of the import, and that damaged files neither crash nor
// hang them.
#include "ImportFixtures.h"
#include "platform/office/BiffFormulas.h"
#include "platform/office/SheetReaders.h"
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
using namespace importfixtures;
// Flips, drops, repeats or cuts a few bytes.
QByteArray Mutated(QByteArray bytes, QRandomGenerator& rnd) {
    const int edits = 1 + rnd.bounded(8);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const int at = rnd.bounded(static_cast<int>(bytes.size()));
        switch (rnd.bounded(4)) {
            case 0:
                bytes[at] = static_cast<char>(rnd.bounded(256));
                break;
            case 1:
                bytes.remove(at, 1 + rnd.bounded(16));
                break;
            case 2:
                bytes.insert(at, bytes.mid(rnd.bounded(static_cast<int>(bytes.size())), 8));
                break;
            default:
                bytes.truncate(at);
                break;
        }
    }
    return bytes;
}
}  // namespace

TEST(XlsReader, ReadsTheSheetsCellsWithTheirKinds) {
    QList<office::XlsxSheet> sheets;
    QString error;
    ASSERT_TRUE(office::readXls(Fixture("goods.xls"), &sheets, &error)) << error.toStdString();
    ASSERT_EQ(sheets.size(), 1);
    const office::XlsxSheet& s = sheets.first();
    EXPECT_EQ(s.rowCount, 4);
    EXPECT_EQ(s.columnCount, 5);
    EXPECT_EQ(s.cell(0, 1).text, S(u"名称"));
    EXPECT_EQ(s.cell(1, 0).text, S(u"G001"));
    EXPECT_EQ(s.cell(1, 1).text, S(u"苹果"));
    EXPECT_EQ(s.cell(1, 3).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(s.cell(1, 3).number, 1.5);
    EXPECT_EQ(s.cell(1, 4).text.left(10), S(u"2005-01-01"));
    EXPECT_EQ(s.cell(3, 1).kind, office::XlsxCell::Empty);
    EXPECT_EQ(s.cell(3, 3).text, S(u"abc"));
}

TEST(XlsReader, RefusesMissingAndForeignFilesNamingThem) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("not.xls"));
    WriteAll(text, "plain words, not a workbook");
    for (const QString& path : {dir.filePath(QStringLiteral("none.xls")), text}) {
        QList<office::XlsxSheet> sheets;
        QString error;
        EXPECT_FALSE(office::readXls(path, &sheets, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(sheets.isEmpty());
    }
}

TEST(DelimitedText, DetectsUtf8OrGbkAndTheDelimiter) {
    const QString body = S(u"编码;名称\r\nA1;\"苹果;\"\"红\"\"\"\r\n\r\nA2;香蕉");
    const QList<QStringList> expected = {
        {S(u"编码"), S(u"名称")}, {S(u"A1"), S(u"苹果;\"红\"")}, {S(u"A2"), S(u"香蕉")}};
    EXPECT_EQ(office::parseDelimited(body.toUtf8()), expected);
    EXPECT_EQ(office::parseDelimited("\xEF\xBB\xBF" + body.toUtf8()), expected);
    EXPECT_EQ(office::parseDelimited(text::toGbk(body)), expected);
    QString tabs = body;
    tabs.replace(u';', u'\t');
    EXPECT_EQ(office::parseDelimited(text::toGbk(tabs)).value(2), expected[2]);
    // A quoted value may hold a line break.
    EXPECT_EQ(office::parseDelimited("a,\"x\ny\"\n"), (QList<QStringList>{{"a", "x\ny"}}));
}

// Bounded random mutation of each reader's sound input: no crash, no hang (under the
// sanitizers of the test build). The libFuzzer targets do this at length.
TEST(ReaderMutations, DamagedXlsAndTextFilesAreRefusedOrReadButNeverCrash) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xls"));
    const QByteArray xls = ReadAll(Fixture("goods.xls"));
    ASSERT_FALSE(xls.isEmpty());
    const QByteArray csv = text::toGbk(S(u"编码,名称,\"备注\"\"\"\nA1,苹果,\"x\ny\"\nA2,香蕉,3\n"));
    QRandomGenerator rnd(20261212);
    // A fixed number of runs (each .xls is read in a child process), so a loaded machine takes
    // longer rather than testing less.
    for (int runs = 0; runs < 150; ++runs) {
        WriteAll(path, Mutated(xls, rnd));
        QList<office::XlsxSheet> sheets;
        QString error;
        if (office::readXls(path, &sheets, &error))
            for (const office::XlsxSheet& s : sheets) {
                EXPECT_LE(s.rowCount, office::kMaxImportRows);
                EXPECT_LE(s.columnCount, office::kMaxImportColumns);
            }
        else
            EXPECT_FALSE(error.isEmpty());
        for (const QStringList& row : office::parseDelimited(Mutated(csv, rnd)))
            EXPECT_LE(row.size(), office::kMaxImportColumns);
    }
}

// Excel's "Unicode 文本" is UTF-16 with a byte-order mark; other text is UTF-8 or GB18030.
TEST(DelimitedText, ReadsUtf16OfBothByteOrdersAndGb18030) {
    const QString body = S(u"编码\t名称\r\nA1\t𠮷野家\r\n");
    const QList<QStringList> expected = {{S(u"编码"), S(u"名称")}, {S(u"A1"), S(u"𠮷野家")}};
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : body) {
        const char16_t u = c.unicode();
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    EXPECT_EQ(office::parseDelimited(le), expected);
    EXPECT_EQ(office::parseDelimited(be), expected);
    // 𠮷 is a four-byte GB18030 character; GBK has no such character.
    const QByteArray gb18030 =
        "\xB1\xE0\xC2\xEB\t\xC3\xFB\xB3\xC6\r\nA1\t\x95\x34\xB2\x35"
        "\xD2\xB0\xBC\xD2\r\n";
    EXPECT_EQ(office::parseDelimited(gb18030), expected);
}

TEST(DelimitedText, AnUnclosedQuoteOrTooManyRowsAreRefusedWithTheReason) {
    QString error;
    office::parseDelimited("a,b\n1,\"open\n2,x\n3,y\n", &error);
    EXPECT_TRUE(error.contains(S(u"第2行"))) << error.toStdString();
    office::parseDelimited("a,b\n1,\"closed\"\n", &error);
    EXPECT_TRUE(error.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    WriteAll(path, QByteArray("x\n").repeated(office::kMaxImportRows + 1));
    QList<QStringList> rows;
    EXPECT_FALSE(office::readCsv(path, &rows, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::number(office::kMaxImportRows)));
    WriteAll(path, QByteArray("x\n").repeated(office::kMaxImportRows));
    EXPECT_TRUE(office::readCsv(path, &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.size(), office::kMaxImportRows);
}

// A password-protected .xlsx is a compound file too, and gets its reason. (Whether a book is
// Excel 95 its first record says: see OtherWriters.TheWorkbookRecordDecidesItsVersion.)
TEST(XlsReader, ProtectedBooksAreRefusedWithTheRealReason) {
    QTemporaryDir dir;
    const auto compound = [&dir](const char* name, const QString& stream) {
        QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        bytes += QByteArray(504, '\0');
        for (const QChar c : stream)
            bytes += QByteArray(1, static_cast<char>(c.unicode())) + QByteArray(1, '\0');
        bytes += QByteArray(512, '\0');
        const QString path = dir.filePath(QLatin1String(name));
        WriteAll(path, bytes);
        return path;
    };
    const struct {
        const char* name;
        const char16_t* stream;
        const char16_t* reason;
    } cases[] = {{"locked.xlsx", u"EncryptedPackage", u"密码保护"}};
    for (const auto& c : cases) {
        const QString path = compound(c.name, QString::fromUtf16(c.stream));
        QList<office::XlsxSheet> sheets;
        QString error;
        EXPECT_FALSE(office::readXls(path, &sheets, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(path));
    }
}

// Cancelling ends the reading (of an .xls: its child) at once.
TEST(XlsReader, ReadingCanBeCancelled) {
    QList<office::XlsxSheet> sheets;
    QString error;
    EXPECT_FALSE(office::readXls(Fixture("goods.xls"), &sheets, &error, [] { return false; }));
    EXPECT_TRUE(sheets.isEmpty());
    QList<int> asked;
    office::parseDelimited("a,b\n1,2\n", &error, [&asked](int permille) {
        asked << permille;
        return false;
    });
    EXPECT_EQ(asked, QList<int>{0});
    EXPECT_TRUE(error.contains(S(u"取消"))) << error.toStdString();
}

// FreeXL gives formula cells as empty; they take the values the workbook kept.
TEST(XlsReader, FormulaCellsGiveTheirKeptValues) {
    QList<office::XlsxSheet> sheets;
    QString error;
    ASSERT_TRUE(office::readXls(Fixture("formulas.xls"), &sheets, &error)) << error.toStdString();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_DOUBLE_EQ(sheets[0].cell(1, 0).number, 1.5);
    EXPECT_EQ(sheets[0].cell(1, 1).kind, office::XlsxCell::Number);
    EXPECT_DOUBLE_EQ(sheets[0].cell(1, 1).number, 3.0);
    // LibreOffice keeps 0 for a text result: not a value to import.
    EXPECT_EQ(sheets[0].cell(1, 2).kind, office::XlsxCell::Formula);

    // A text result is kept in a STRING record after its formula (as Excel writes it; LibreOffice
    // keeps none): the third formula's record becomes the second's text.
    QByteArray bytes = ReadAll(Fixture("formulas.xls"));
    const qsizetype text = bytes.indexOf(QByteArray("\x06\x00\x20\x00\x01\x00\x02\x00", 8));
    const qsizetype next = bytes.indexOf(QByteArray("\x06\x00\x1F\x00\x01\x00\x03\x00", 8));
    ASSERT_GT(text, 0);
    ASSERT_EQ(next, text + 4 + 0x20);
    bytes.replace(text + 10, 8, QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8));
    QByteArray record("\x07\x02\x1F\x00\x1C\x00\x00", 7);
    record += QByteArray("1.5x").leftJustified(28, ' ');
    bytes.replace(next, record.size(), record);
    QTemporaryDir dir;
    const QString patched = dir.filePath(QStringLiteral("text.xls"));
    WriteAll(patched, bytes);
    ASSERT_TRUE(office::readXls(patched, &sheets, &error)) << error.toStdString();
    EXPECT_EQ(sheets[0].cell(1, 2).kind, office::XlsxCell::Text);
    EXPECT_EQ(sheets[0].cell(1, 2).text.trimmed(), S(u"1.5x"));
    EXPECT_DOUBLE_EQ(sheets[0].cell(1, 1).number, 3.0);
}

// The formula values are read by our own code, in the calling process: damaged workbooks
// neither crash nor hang it (under the sanitizers of the test build).
TEST(ReaderMutations, DamagedWorkbooksGiveFormulaValuesOrNothing) {
    const QByteArray xls = ReadAll(Fixture("formulas.xls"));
    ASSERT_FALSE(xls.isEmpty());
    QRandomGenerator rnd(20261213);
    for (int runs = 0; runs < 2000; ++runs)
        for (const auto& sheet : office::xlsFormulaValues(Mutated(xls, rnd)))
            EXPECT_LE(sheet.size(), 65536 * 256);
}
