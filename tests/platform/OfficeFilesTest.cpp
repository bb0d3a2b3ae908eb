// The dBase table file, the text, HTML and RTF writers and the spreadsheet column letters.
#include "platform/office/ColumnLetters.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"
#include "platform/text/Gbk.h"
#include "support/ReadBack.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cmath>
#include <limits>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

struct RawField {
    QByteArray name;
    char type;
    int width;
};

// A .dbf as other programs write it: version byte, language driver, fields and raw records.
QByteArray RawDbf(char version, char driver, const QList<RawField>& fields,
                  const QList<QList<QByteArray>>& records) {
    int recordLength = 1;
    for (const RawField& f : fields)
        recordLength += f.width;
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = version;
    out[1] = 126;
    out[2] = 1;
    out[3] = 1;
    const auto put16 = [&out](int at, int v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>(v >> 8);
    };
    put16(4, static_cast<int>(records.size()));
    put16(8, headerLength);
    put16(10, recordLength);
    out[29] = driver;
    for (const RawField& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        out += d;
    }
    out += '\x0D';
    for (const QList<QByteArray>& r : records) {
        out += ' ';
        for (int i = 0; i < fields.size(); ++i)
            out += r.value(i).leftJustified(fields[i].width, ' ', true);
    }
    return out + '\x1A';
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}  // namespace

TEST(DbfFile, WritesGbkTextWithLanguageDriver4DAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.dbf"));
    office::DbfTable t;
    t.fields = {{S(u"Id"), office::DbfField::Text},
                {S(u"商品名称"), office::DbfField::Text},
                {S(u"Price"), office::DbfField::Number, 0, 2},
                {S(u"Day"), office::DbfField::Date},
                {S(u"Stop"), office::DbfField::Logical},
                {S(u"IdentityCode"), office::DbfField::Text},
                {S(u"IdentityCodeB"), office::DbfField::Text}};
    t.rows = {{S(u"01"), S(u"铅笔<&>"), 2.5, S(u"2024-03-01"), true, S(u"=1+1"), S(u"x")},
              {S(u"02"), QVariant(), std::numeric_limits<double>::infinity(), QVariant(), false,
               S(u"长长长长长长长长长长长长"), QVariant()}};
    QString error;
    ASSERT_TRUE(office::writeDbf(path, t, &error)) << error.toStdString();
    EXPECT_EQ(office::dbfLanguageDriver(path), office::kDbfLanguageDriverGbk);

    office::DbfTable back;
    ASSERT_TRUE(office::readDbf(path, &back, &error)) << error.toStdString();
    QStringList names;
    for (const office::DbfField& f : back.fields)
        names << f.name;
    // Names are cut to 10 bytes at a character boundary and kept unique.
    EXPECT_EQ(names, (QStringList{S(u"ID"), S(u"商品名称"), S(u"PRICE"), S(u"DAY"), S(u"STOP"),
                                  S(u"IDENTITYCO"), S(u"IDENTITYC1")}));
    EXPECT_EQ(back.fields[2].type, office::DbfField::Number);
    EXPECT_EQ(back.fields[2].decimals, 2);
    EXPECT_EQ(back.fields[3].type, office::DbfField::Date);
    EXPECT_EQ(back.fields[4].type, office::DbfField::Logical);
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0], (QVariantList{S(u"01"), S(u"铅笔<&>"), 2.5, S(u"2024-03-01"), true,
                                          S(u"=1+1"), S(u"x")}));
    EXPECT_FALSE(back.rows[1][2].isValid());  // a number that is no finite value stays empty
    EXPECT_FALSE(back.rows[1][3].isValid());
    EXPECT_EQ(back.rows[1][4], QVariant(false));
    EXPECT_EQ(back.rows[1][5], S(u"长长长长长长长长长长长长"));

    // dbfdump, a reader of its own, sees the same text once iconv made it UTF-8.
    const QString dump = readback::dbfdumpText(path);
    EXPECT_TRUE(dump.contains(S(u"铅笔<&>"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(S(u"长长长长长长长长长长长长"))) << dump.toStdString();
}

// Empty numbers, dates and yes/no values are written as blanks, as dBase writes them, so that
// other programs show empty cells (not 0, a date of year -1 or FALSE), and blanks read back empty.
TEST(DbfFile, EmptyValuesAreBlanksThatOtherProgramsShowEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.dbf"));
    office::DbfTable t;
    t.fields = {{S(u"Id"), office::DbfField::Text},
                {S(u"Price"), office::DbfField::Number, 0, 2},
                {S(u"Rate"), office::DbfField::Number, 6, 2},
                {S(u"Day"), office::DbfField::Date},
                {S(u"Stop"), office::DbfField::Logical}};
    t.rows = {{S(u"01"), 2.5, 1.0, S(u"2024-03-01"), true},
              {S(u"02"), QVariant(), QString(), QVariant(), QVariant()}};
    QString error;
    ASSERT_TRUE(office::writeDbf(path, t, &error)) << error.toStdString();
    const QByteArray bytes = ReadAll(path);
    const int header = static_cast<uchar>(bytes[8]) | static_cast<uchar>(bytes[9]) << 8;
    const int length = static_cast<uchar>(bytes[10]) | static_cast<uchar>(bytes[11]) << 8;
    const QByteArray second = bytes.mid(header + length, length);
    EXPECT_EQ(second.mid(1, 2), QByteArray("02"));
    EXPECT_EQ(second.mid(3), QByteArray(length - 3, ' ')) << second.constData();

    office::DbfTable back;
    ASSERT_TRUE(office::readDbf(path, &back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0], (QVariantList{S(u"01"), 2.5, 1.0, S(u"2024-03-01"), true}));
    for (int f = 1; f < 5; ++f)
        EXPECT_FALSE(back.rows[1][f].isValid()) << f;

    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QList<QStringList> rows = readback::libreOfficeRows(path);
    ASSERT_EQ(rows.size(), 3) << "LibreOffice could not read the table";
    EXPECT_EQ(rows[2], (QStringList{S(u"02"), QString(), QString(), QString(), QString()}));
}

TEST(DbfFile, RefusesMissingBrokenAndLyingFilesWithTheFileName) {
    QTemporaryDir dir;
    office::DbfTable t;
    QString error;
    EXPECT_FALSE(office::readDbf(dir.filePath(QStringLiteral("none.dbf")), &t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.dbf")));

    const QString small = dir.filePath(QStringLiteral("small.dbf"));
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x03\x01\x02\x03");
    f.close();
    EXPECT_FALSE(office::readDbf(small, &t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("small.dbf")));

    // A header that claims a million records of a short file.
    const QString lying = dir.filePath(QStringLiteral("lying.dbf"));
    office::DbfTable one;
    one.fields = {{S(u"A"), office::DbfField::Text, 4}};
    one.rows = {{S(u"abcd")}};
    ASSERT_TRUE(office::writeDbf(lying, one));
    QFile g(lying);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite));
    g.seek(4);
    g.write(QByteArray("\x40\x42\x0F\x00", 4));
    g.close();
    EXPECT_FALSE(office::readDbf(lying, &t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("lying.dbf")));

    // Nothing to write, or nowhere to write it.
    EXPECT_FALSE(
        office::writeDbf(dir.filePath(QStringLiteral("e.dbf")), office::DbfTable{}, &error));
    EXPECT_FALSE(office::writeDbf(QStringLiteral("/nonexistent/x.dbf"), one, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/x.dbf")));
}

TEST(TextTables, QuotingEscapingAndRtfRows) {
    const QList<QPair<QString, QString>> quotes = {{QString(), S(u"\"\"")},
                                                   {S(u"\""), S(u"\"\"\"\"")},
                                                   {S(u"a\"b"), S(u"\"a\"\"b\"")},
                                                   {S(u"中文"), S(u"\"中文\"")}};
    for (const auto& [in, out] : quotes)
        EXPECT_EQ(office::quoted(in), out) << in.toStdString();
    EXPECT_EQ(office::delimitedLine({QString(), QString()}, u'\t'), S(u"\"\"\t\"\""));
    EXPECT_EQ(office::htmlEscaped(S(u"<a href='x'>&\"</a>")),
              S(u"&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"));
    EXPECT_EQ(office::htmlEscaped(QString()), QString());

    EXPECT_EQ(office::RtfDocument::escaped(S(u"{a\\b}")), QByteArray("\\{a\\\\b\\}"));
    EXPECT_EQ(office::RtfDocument::escaped(S(u"是")), QByteArray("\\u26159?"));
    office::RtfDocument doc;
    doc.setTitle(S(u"标题"));
    doc.setHeader({S(u"甲"), S(u"乙")});
    doc.addRow({S(u"1"), S(u"2")});
    const QByteArray rtf = doc.toRtf();
    EXPECT_EQ(rtf.count("\\row"), 2);
    EXPECT_EQ(rtf.count("\\cellx"), 4);
    EXPECT_TRUE(rtf.endsWith("}\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(office::writeGb18030Lines(path, {S(u"甲\t乙"), S(u"€😀𠮷")}));
    // Every character survives; what GBK holds is written as GBK writes it.
    EXPECT_EQ(readback::gb18030FileText(path), S(u"甲\t乙\r\n€😀𠮷\r\n"));
    EXPECT_TRUE(ReadAll(path).startsWith(text::toGbk(S(u"甲\t乙\r\n"))));
    QString error;
    EXPECT_FALSE(office::writeGb18030Lines(QStringLiteral("/nonexistent/t.txt"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ColumnLetters, GoPastZZ) {
    const QList<QPair<int, QString>> cases = {
        {0, S(u"A")},   {1, S(u"A")},   {26, S(u"Z")},   {27, S(u"AA")},   {52, S(u"AZ")},
        {53, S(u"BA")}, {78, S(u"BZ")}, {702, S(u"ZZ")}, {703, S(u"AAA")}, {16384, S(u"XFD")}};
    for (const auto& [n, letters] : cases)
        EXPECT_EQ(office::columnLetters(n), letters) << n;
}

// Text in the code page the table names: a .cpg file beside it, else its language driver byte.
TEST(DbfFile, TextInTheCodePageOfTheCpgFileOrTheLanguageDriver) {
    QTemporaryDir dir;
    const QList<RawField> fields = {{"NAME", 'C', 12}};
    const struct {
        const char* file;
        char driver;
        QByteArray cpg;  // empty: none
        QByteArray bytes;
        const char16_t* text;
    } cases[] = {
        {"utf8.dbf", 0, "UTF-8", QStringLiteral("苹果").toUtf8(), u"苹果"},
        {"utf8b.dbf", 0x4D, "65001\r\n", QStringLiteral("香蕉").toUtf8(), u"香蕉"},
        {"ansi.dbf", 0x57, {}, "Caf\xE9", u"Café"},
        {"cp1252.dbf", 0, "ANSI 1252", "na\xEFve", u"naïve"},
        {"gbk.dbf", 0x4D, {}, "\xC6\xBB\xB9\xFB", u"苹果"},
        {"plain.dbf", 0, {}, "\xC6\xBB\xB9\xFB", u"苹果"},  // no word: GBK, as before
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        WriteFile(path, RawDbf(0x03, c.driver, fields, {{c.bytes}}));
        if (!c.cpg.isEmpty())
            WriteFile(path.chopped(3) + QStringLiteral("cpg"), c.cpg);
        office::DbfTable t;
        QString error;
        ASSERT_TRUE(office::readDbf(path, &t, &error)) << error.toStdString();
        ASSERT_EQ(t.rows.size(), 1);
        EXPECT_EQ(t.rows[0][0].toString(), QString::fromUtf16(c.text)) << c.file;
    }
}

// Memo fields read their text from the .dbt (dBase III, dBase IV) or .fpt (FoxPro) file; without
// that file the table says which field was left out.
TEST(DbfFile, MemoTextComesFromItsFileOrIsNamedAsLeftOut) {
    QTemporaryDir dir;
    const QList<RawField> fields = {{"ID", 'C', 4}, {"NOTE", 'M', 10}, {"PRICE", 'N', 8}};
    const QList<QList<QByteArray>> records = {{"A1", "         1", "     3.5"},
                                              {"A2", "          ", "     12x"}};
    const QByteArray note = "\xB3\xA4\xCE\xC4\xB1\xBE";  // 长文本 in GBK

    const QString dbase3 = dir.filePath(QStringLiteral("three.dbf"));
    WriteFile(dbase3, RawDbf('\x83', 0x4D, fields, records));
    QByteArray dbt(512, '\0');
    dbt[16] = 0x03;
    WriteFile(dir.filePath(QStringLiteral("three.DBT")), dbt + note + "\x1A\x1A");

    const QString dbase4 = dir.filePath(QStringLiteral("four.dbf"));
    WriteFile(dbase4, RawDbf('\x8B', 0x4D, fields, records));
    QByteArray dbt4(64, '\0');
    dbt4[20] = 64;  // 64-byte blocks
    const QByteArray length(1, static_cast<char>(8 + note.size()));
    WriteFile(dir.filePath(QStringLiteral("four.dbt")),
              dbt4 + QByteArray("\xFF\xFF\x08\x00", 4) + length + QByteArray(3, '\0') + note);

    const QString fox = dir.filePath(QStringLiteral("fox.dbf"));
    WriteFile(fox, RawDbf('\xF5', 0x4D, fields, records));
    QByteArray fpt(512, '\0');
    fpt[7] = 64;  // big-endian block size 64
    QByteArray block(64, '\0');
    block.replace(0, 8,
                  QByteArray(QByteArray("\0\0\0\1\0\0\0", 7) + static_cast<char>(note.size())));
    block.replace(8, note.size(), note);
    fpt.replace(64, 64, block);
    WriteFile(dir.filePath(QStringLiteral("fox.fpt")), fpt);

    for (const QString& path : {dbase3, dbase4, fox}) {
        office::DbfTable t;
        QString error;
        ASSERT_TRUE(office::readDbf(path, &t, &error)) << error.toStdString();
        ASSERT_EQ(t.rows.size(), 2);
        EXPECT_EQ(t.rows[0][1].toString(), S(u"长文本")) << path.toStdString();
        EXPECT_TRUE(t.rows[1][1].isNull());
        EXPECT_TRUE(t.notes.isEmpty());
        // A number field's junk is kept as it stands, never read as 0.
        EXPECT_DOUBLE_EQ(t.rows[0][2].toDouble(), 3.5);
        EXPECT_EQ(t.rows[1][2].typeId(), QMetaType::QString);
        EXPECT_EQ(t.rows[1][2].toString(), S(u"12x"));
    }

    // The reading can be cancelled.
    office::DbfTable none;
    QString why;
    EXPECT_FALSE(office::readDbf(fox, &none, &why, [](int) { return false; }));
    EXPECT_TRUE(why.contains(S(u"取消"))) << why.toStdString();

    const QString lone = dir.filePath(QStringLiteral("lone.dbf"));
    WriteFile(lone, RawDbf('\x83', 0x4D, fields, records));
    office::DbfTable t;
    ASSERT_TRUE(office::readDbf(lone, &t));
    EXPECT_TRUE(t.rows[0][1].isNull());
    ASSERT_EQ(t.notes.size(), 1);
    EXPECT_TRUE(t.notes[0].contains(S(u"NOTE"))) << t.notes[0].toStdString();
}

// A text longer than a field holds goes to a memo, and a date-time keeps its time as text: what
// LibreOffice reads back is what was written.
TEST(DbfFile, LongTextsGoToAMemoAndDateTimesKeepTheirTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.dbf"));
    const QString longText = QString(S(u"很长的备注")).repeated(60) + S(u"完");
    office::DbfTable t;
    t.fields = {{S(u"编码"), office::DbfField::Text},
                {S(u"备注"), office::DbfField::Text},
                {S(u"日期"), office::DbfField::Date},
                {S(u"时间"), office::DbfField::Date}};
    t.rows = {{S(u"A1"), longText, S(u"2026-04-04"), S(u"2026-04-04 13:45:30")},
              {S(u"A2"), S(u"短"), S(u"2026-04-05"), QVariant()}};
    QString error;
    ASSERT_TRUE(office::writeDbf(path, t, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("long.dbt"))));

    office::DbfTable back;
    ASSERT_TRUE(office::readDbf(path, &back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0][1].toString(), longText);
    EXPECT_EQ(back.rows[1][1].toString(), S(u"短"));
    EXPECT_EQ(back.fields[2].type, office::DbfField::Date);
    EXPECT_EQ(back.rows[0][2].toString(), S(u"2026-04-04"));
    EXPECT_EQ(back.rows[0][3].toString(), S(u"2026-04-04 13:45:30"));

    // shapelib's dbfdump reads the table with its memo field and the date-time as text.
    const QString dump = readback::dbfdumpText(path);
    ASSERT_FALSE(dump.isEmpty()) << "dbfdump could not read the table";
    EXPECT_TRUE(dump.contains(S(u"2026-04-04 13:45:30"))) << dump.toStdString();
    EXPECT_EQ(ReadAll(path).at(0), '\x83');  // dBase III with memo
}

// Word tables fit the page: a narrow one upright, a wide one on a turned page, no column beyond
// the margin.
TEST(TextTables, RtfColumnsFitTheirPage) {
    const int upright = office::RtfDocument::kPageShort - 2 * office::RtfDocument::kMargin;
    const int turned = office::RtfDocument::kPageLong - 2 * office::RtfDocument::kMargin;
    const struct {
        int columns;
        bool landscape;
    } cases[] = {{3, false}, {12, true}, {30, true}};
    for (const auto& c : cases) {
        office::RtfDocument doc;
        QStringList header;
        QStringList row;
        for (int i = 0; i < c.columns; ++i) {
            header << S(u"商品名称") + QString::number(i);
            row << S(u"一个相当长的商品名称");
        }
        doc.setHeader(header);
        doc.addRow(row);
        bool landscape = false;
        const QList<int> rights = doc.columnRights(&landscape);
        ASSERT_EQ(rights.size(), c.columns);
        EXPECT_EQ(landscape, c.landscape) << c.columns;
        EXPECT_LE(rights.last(), landscape ? turned : upright) << c.columns;
        EXPECT_GT(rights.first(), 0);
        const QByteArray rtf = doc.toRtf();
        EXPECT_EQ(rtf.contains("\\landscape"), c.landscape);
        EXPECT_TRUE(rtf.contains(QByteArray("\\cellx").append(QByteArray::number(rights.last()))));
    }
}

// Each number field is as wide and has as many decimals as its values need, so the largest and
// the smallest figures come back whole, to dbfdump too; a value no number field holds refuses
// the table, naming the field, and leaves no file.
TEST(DbfFile, NumberFieldsAreSizedToKeepEveryFigure) {
    const struct {
        const char* what;
        QList<double> values;
        int decimals;  // asked for
        int width, decimalsWritten;
        const char* dumped;  // one value as the file holds it
    } fits[] = {
        {"a quadrillion either way", {1e15, -1e15, 2.5}, 4, 20, 2, "-1000000000000000.00"},
        {"a tenth of a millionth", {1.5e-7, 0.1 + 0.2, 12}, 4, 11, 8, "0.00000015"},
        {"whole numbers", {3, -42, 1234567890123}, 0, 13, 0, "1234567890123"},
        {"cents", {25.5, 0.01}, 4, 7, 4, "25.5000"},
    };
    for (const auto& c : fits) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.dbf"));
        office::DbfTable t;
        t.fields = {{QStringLiteral("AMOUNT"), office::DbfField::Number, 0, c.decimals}};
        for (const double v : c.values)
            t.rows << QVariantList{v};
        QString error;
        ASSERT_TRUE(office::writeDbf(path, t, &error)) << c.what << error.toStdString();
        office::DbfTable back;
        ASSERT_TRUE(office::readDbf(path, &back, &error)) << c.what << error.toStdString();
        EXPECT_EQ(back.fields.value(0).width, c.width) << c.what;
        EXPECT_EQ(back.fields.value(0).decimals, c.decimalsWritten) << c.what;
        ASSERT_EQ(back.rows.size(), c.values.size()) << c.what;
        for (int r = 0; r < c.values.size(); ++r)
            EXPECT_EQ(back.rows[r].value(0),
                      QVariant(QString::number(c.values[r], 'g', 15).toDouble()))
                << c.what << " " << r;
        EXPECT_TRUE(ReadAll(path).contains(c.dumped)) << c.what;
        EXPECT_TRUE(readback::dbfdumpText(path).contains(QLatin1String(c.dumped))) << c.what;
    }

    const struct {
        const char* what;
        QList<double> values;
        const char* named;
    } refused[] = {
        {"more than twenty digits", {1, 1e20}, "100000000000000000000"},
        {"past fifteen decimals", {1e-20}, "1e-20"},
        {"a quadrillion beside a tenth of a millionth", {1.5e-7, 1e15}, "1000000000000000"},
    };
    for (const auto& c : refused) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("n.dbf"));
        office::DbfTable t;
        t.fields = {{QStringLiteral("AMOUNT"), office::DbfField::Number, 0, 4}};
        for (const double v : c.values)
            t.rows << QVariantList{v};
        QString error;
        EXPECT_FALSE(office::writeDbf(path, t, &error)) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("AMOUNT"))) << c.what << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << c.what << error.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << c.what;
    }
}

// Codes, figures and dates keep their column as wide as they are in DejaVu Sans, the font a
// reader without SimSun puts in its place (its digits are wide), however many columns share the
// page: where they do not fit across, the table's font is smaller; only text columns wrap.
TEST(TextTables, RtfNeverBreaksAFigureOrADate) {
    const QStringList figures = {S(u"1234567.89"), S(u"2024-03-15"), S(u"2024-03-15 10:30:00"),
                                 S(u"XS-20240315-0001"), S(u"-12,345,678.00")};
    const QString text = S(u"很长很长的说明文字，可以在任何地方换行，占满一整列的宽度");
    const struct {
        const char* what;
        QStringList row;
        bool landscape, smaller;
    } cases[] = {
        {"an amount, a date and a name", {figures[0], figures[1], S(u"铅笔")}, false, false},
        {"every kind beside long texts", figures + QStringList{text, text}, true, false},
        {"every kind twice over", figures + figures, true, true},
    };
    for (const auto& c : cases) {
        office::RtfDocument doc;
        QStringList header;
        for (qsizetype i = 0; i < c.row.size(); ++i)
            header << S(u"列");
        doc.setHeader(header);
        doc.addRow(c.row);
        bool landscape = false;
        int hp = 0;
        const QList<int> rights = doc.columnRights(&landscape, &hp);
        ASSERT_EQ(rights.size(), c.row.size()) << c.what;
        EXPECT_EQ(landscape, c.landscape) << c.what;
        EXPECT_EQ(hp < office::RtfDocument::kBodyHalfPoints, c.smaller) << c.what << " " << hp;
        EXPECT_LE(rights.last(),
                  (landscape ? office::RtfDocument::kPageLong : office::RtfDocument::kPageShort) -
                      2 * office::RtfDocument::kMargin)
            << c.what;
        // A pixel of a font of hp * 10 pixels is a twip of the page.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(hp * 10);
        const QFontMetricsF metrics(font);
        for (qsizetype i = 0; i < c.row.size(); ++i) {
            if (!figures.contains(c.row[i]))
                continue;
            const int room =
                rights[i] - (i > 0 ? rights[i - 1] : 0) - 2 * office::RtfDocument::kGap;
            EXPECT_GE(room, metrics.horizontalAdvance(c.row[i]))
                << c.what << ": " << c.row[i].toStdString();
        }
        const QByteArray rtf = doc.toRtf();
        EXPECT_TRUE(rtf.contains(QByteArray("\\fs" + QByteArray::number(hp) + "\r\n"))) << c.what;
    }
}

// A tab, a line break and the spaces a reader would drop stay in a value, in Word and on a page.
TEST(TextTables, TabsLineBreaksAndSpacesStayInAValue) {
    const struct {
        const char16_t* value;
        const char* rtf;
        const char16_t* html;
    } cases[] = {
        {u"M8\t20mm", "M8\\tab 20mm", u"M8\t20mm"},
        {u"first\r\nsecond", "first\\line second", u"first&#10;second"},
        {u"first\nsecond\rthird", "first\\line second\\line third", u"first&#10;second&#10;third"},
        {u"  A01", "  A01", u"  A01"},
        {u"a  b ", "a  b ", u"a  b "},
        {u"<a&b>", "<a&b>", u"&lt;a&amp;b&gt;"},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf16(c.value);
        EXPECT_EQ(office::RtfDocument::escaped(value), QByteArray(c.rtf)) << c.rtf;
        EXPECT_EQ(office::htmlCellText(value), QString::fromUtf16(c.html)) << c.rtf;
    }
}

// A page's cell keeps its line breaks and spaces and wraps its long lines within the page, as a
// table's cells wrap: a long note no longer stretches the page to its length.
TEST(TextTables, AnHtmlCellWrapsWithinThePageAndKeepsItsBreaks) {
    const QString note =
        QStringLiteral("first line\n  second ") + QStringLiteral("word ").repeated(400);
    const QString page = QStringLiteral("<html><body><table border=\"1\"><tr><td ") +
                         office::htmlCellStyle() + u'>' + office::htmlCellText(note) +
                         QStringLiteral("</td><td ") + office::htmlCellStyle() +
                         QStringLiteral(">A01</td></tr></table></body></html>");
    QTextDocument doc;
    doc.setHtml(page);
    doc.setTextWidth(600);
    EXPECT_LE(doc.idealWidth(), 600);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("first line\u2028  second")) ||
                doc.toPlainText().contains(QStringLiteral("first line\n  second")))
        << doc.toPlainText().left(40).toStdString();
}
