// The .xls and delimited-text readers of the import, and that damaged files neither crash nor
// hang them.
#include "platform/office/SheetReaders.h"
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}
QString Fixture(const char* name) {
    return QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/import/") + QLatin1String(name);
}
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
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
