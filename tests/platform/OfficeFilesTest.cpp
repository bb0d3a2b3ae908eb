// The dBase table file and the text, HTML and RTF writers.
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"
#include "support/ReadBack.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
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
    ASSERT_TRUE(office::writeGbkLines(path, {S(u"甲\t乙"), S(u"€😀")}));
    // What GBK cannot hold becomes "?"; the rest reads back through iconv.
    EXPECT_EQ(readback::gbkFileText(path), S(u"甲\t乙\r\n€?\r\n"));
    QString error;
    EXPECT_FALSE(office::writeGbkLines(QStringLiteral("/nonexistent/t.txt"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
