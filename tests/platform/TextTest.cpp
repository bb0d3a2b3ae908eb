/*
 * Tests the text helpers the program relies on: decimal rounding, number formatting and parsing,
 * date text and typed dates, GBK conversion, INI files, the input-method dictionary and password
 * hashes. Rounding is checked twice: once against fixed cases, and once bit for bit against
 * roundByText, a reference built from the 15-significant-digit decimal form, over random input.
 * The date tests take Qt's own formatting and ISO parsing as the measure, over a span of days and
 * a set of edge years. The tests share no state, except that the dictionary tests clear its cache
 * before and after they run.
 */
#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"
#include "platform/text/ImeDictionary.h"
#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/PasswordHash.h"
#include "platform/text/Round.h"
#include "platform/text/TypedDate.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

TEST(Round, TiesToEvenOnTheDecimalForm) {
    struct Case {
        double x;
        int d;
        double want;
    };
    const Case cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {7.5, 0, 8},
        {2.675, 2, 2.68},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {1.005, 2, 1.0},
        {0.125, 2, 0.12},
        {0.135, 2, 0.14},
        {1234.5678, 2, 1234.57},
        {9.995, 2, 10.0},
        {0.0, 2, 0.0},
        {12345.0, -2, 12300},
        {0.0004, 3, 0.0},
        {1.23456789, 4, 1.2346},
        {5.5, 0, 6},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place. The bit-exact check is in
    // GivesTheDecimalFormsFigureToTheLastBit.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(R(c.x, c.d), c.want) << c.x << " at " << c.d;
}

// In binary, 0.1 + 0.2 is 0.30000000000000004, but its 15-digit form is 0.3, so rounding must
// return 0.3 exactly. At 10 decimals, 123456789.123 keeps more than 15 digits, so it comes back as
// its 15-digit form.
TEST(Round, KeepsValuesThatNeedNoRounding) {
    EXPECT_DOUBLE_EQ(R(0.1 + 0.2, 2), 0.3);
    EXPECT_DOUBLE_EQ(R(1e-20, 2), 0.0);
    EXPECT_DOUBLE_EQ(R(123456789.123, 10), 123456789.123);
    EXPECT_TRUE(sameAt(0.1 + 0.2, 0.3, 4));
    EXPECT_FALSE(sameAt(0.3001, 0.3, 4));
}

namespace {
// Rounding by its definition: the 15-significant-digit decimal form, its digits rounded half to
// even at d decimals, read back.
double roundByText(double x, int d) {
    // Zero, infinities and NaN are returned unchanged. For other values, copysign at the end gives
    // negatives the sign of x, so -2.5 becomes -2.
    if (!std::isfinite(x) || x == 0.0)
        return x;
    char buf[64];
    // "%.14e" writes one digit, a point, 14 digits, 'e' and the exponent, for example
    // "2.67500000000000e+00". buf[0] and buf+2 give the 15 digits, and atoi at buf+17 reads the
    // signed exponent.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    // keep is the number of significant digits to keep: exponent + d + 1. For 2.675 at 2 this is
    // 3. For 12345 at -2 it is 4 - 2 + 1 = 3, giving "123e2" = 12300. A negative keep, as for
    // 1e-20 at 2 (-17), returns +0.0.
    const int keep = std::atoi(buf + 17) + d + 1;
    if (keep >= 15)
        return std::copysign(std::strtod(buf, nullptr), x);
    if (keep < 0)
        return 0.0;
    // With keep 0 no digit survives. "0" stands in so that rounding up yields "1": 0.6 at 0
    // decimals gives 1. The keep > 0 guard skips the parity test here, so 0.5 at 0 decimals ties
    // to 0.
    std::string kept = keep == 0 ? std::string("0") : digits.substr(0, size_t(keep));
    // Any nonzero digit after the first dropped one means the dropped part is above half, not a
    // tie.
    const bool rest = digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
    const char first = digits[size_t(keep)];
    if (first > '5' || (first == '5' && (rest || (keep > 0 && (kept.back() - '0') % 2 == 1)))) {
        // The carry ripples through nines. For 9.995 at 2, "999" becomes "000", then a '1' is put
        // in front, giving 1000e-2 = 10.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    // kept is x times 10^d as a whole number of digits, so appending "e-d" scales it back. For
    // 2.675 at 2 this reads "268e-2".
    return std::copysign(std::strtod((kept + "e" + std::to_string(-d)).c_str(), nullptr), x);
}
}  // namespace

TEST(Round, GivesTheDecimalFormsFigureToTheLastBit) {
    // The fixed seed makes all 200000 runs repeatable. A failure prints x and d.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<long long> cents(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> places(-2, 12);
    for (int i = 0; i < 200000; ++i) {
        const int d = places(random);
        // Amounts at a few decimals, their products and ties, and any bit pattern at all.
        const double a = double(cents(random)) / 100.0;
        // A three-decimal amount plus 0.005 ends in 5 at the third decimal, which makes ties at d
        // = 2.
        const double b = double(cents(random) % 100000) / 1000.0 + 0.005;
        // Raw bits include NaNs, infinities and subnormals.
        quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // ldexp scales a by a power of two from 2^-10 to 2^60 (places gives -2..12, times 5).
        for (double x : {a, b, a * b / 1000.0, any, std::ldexp(a, places(random) * 5)}) {
            const double got = R(x, d), want = roundByText(x, d);
            // memcmp compares bits, so -0.0 against +0.0 and NaN payloads must also agree; NaN
            // never compares equal under ==.
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x << " at " << d;
        }
    }
}

// formatFloat rounds as R does (2.675 gives 2.68, 2.5 under "0" gives 2). fixed drops the minus
// sign from a value that rounds to zero. parseNumber refuses NaN, infinity and anything that
// overflows a double, such as 309 nines. isBookNumber accepts -1e12 but refuses 1.0000001e12 and
// NaN.
TEST(NumberFormat, FormatsLikeTheDisplayFormats) {
    EXPECT_EQ(text::formatFloat(QStringLiteral("0.00"), 2.675), QStringLiteral("2.68"));
    EXPECT_EQ(text::formatFloat(QStringLiteral("0"), 2.5), QStringLiteral("2"));
    EXPECT_EQ(text::formatFloat(QStringLiteral("#,##0.00"), 1234567.891),
              QStringLiteral("1,234,567.89"));
    EXPECT_EQ(text::formatFloat(QStringLiteral("#,##0.00"), -1234.5), QStringLiteral("-1,234.50"));
    EXPECT_EQ(text::formatFloat(QStringLiteral("0.##"), 3.1), QStringLiteral("3.1"));
    EXPECT_EQ(text::formatFloat(QStringLiteral("0.##"), 3.0), QStringLiteral("3"));
    EXPECT_EQ(text::fixed(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(text::shortest(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(text::shortest(3.0), QStringLiteral("3"));
    double v = 0;
    EXPECT_TRUE(text::parseNumber(QStringLiteral(" 1,234.5 "), &v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_FALSE(text::parseNumber(QStringLiteral("12a"), &v));
    for (const char* notANumber : {"nan", "inf", "-inf", "1e999"})
        EXPECT_FALSE(text::parseNumber(QString::fromLatin1(notANumber), &v)) << notANumber;
    EXPECT_FALSE(text::parseNumber(QString(309, u'9'), &v));
    EXPECT_TRUE(text::isBookNumber(-1e12));
    EXPECT_FALSE(text::isBookNumber(1.0000001e12));
    EXPECT_FALSE(text::isBookNumber(std::nan("")));
}

// The loop runs from December 1999 to March 2001, so it crosses the leap day 2000-02-29. The
// second list covers years outside four digits, a negative year and the invalid date, which must
// give empty text.
TEST(DateText, WrittenAsQtWritesThem) {
    for (QDate d(1999, 12, 1); d <= QDate(2001, 3, 1); d = d.addDays(1))
        ASSERT_EQ(text::dateText(d), d.toString(QStringLiteral("yyyy-MM-dd")));
    for (const QDate& d : {QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(999, 5, 6),
                           QDate(10000, 1, 1), QDate(-5, 1, 1), QDate()})
        EXPECT_EQ(text::dateText(d), d.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(text::dateText(QDate()).isEmpty());
}

// storedDate must accept and refuse exactly what Qt::ISODate does, including the malformed forms
// listed: bad days, unpadded fields, slashes, times, full-width digits and trailing spaces.
TEST(DateText, AStoredDateIsReadAsQtReadsItsIsoForm) {
    for (QDate d(1999, 12, 1); d <= QDate(2001, 3, 1); d = d.addDays(1)) {
        const QString t = d.toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_EQ(text::storedDate(t), QDate::fromString(t, Qt::ISODate));
    }
    for (const char* t : {"2026-02-30", "2026-13-01", "2026-00-10", "0000-01-01", "2026-1-5",
                          "2026/01/05", "2026-01-05T10:00:00", "2026-01-05 10:00", "2026-01-0x", "",
                          "20260105", "１２３４-01-05", "-202-01-05", "2026-01-05 "})
        EXPECT_EQ(text::storedDate(QString::fromUtf8(t)),
                  QDate::fromString(QString::fromUtf8(t), Qt::ISODate))
            << t;
}

// parseDate reads the date at the front of a date-time and unpadded month and day, but not a
// day-first form. monthEnd knows the leap February.
TEST(DateText, OneFormEverywhere) {
    EXPECT_EQ(text::dateText(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
    EXPECT_EQ(text::parseDate(QStringLiteral("2026-03-07 10:11:12")), QDate(2026, 3, 7));
    EXPECT_EQ(text::parseDate(QStringLiteral("2026-3-7")), QDate(2026, 3, 7));
    EXPECT_FALSE(text::parseDate(QStringLiteral("07/03/2026")).isValid());
    EXPECT_EQ(text::monthEnd(QDate(2024, 2, 10)), QDate(2024, 2, 29));
}

// typedDate accepts '-', '/' or '.' as separators, or eight bare digits, with surrounding spaces
// trimmed. It refuses mixed separators, seven digits, two-digit years and impossible days.
TEST(DateText, TypedDatesInTheUsualForms) {
    struct Case {
        const char* typed;
        QDate date;
    };
    const Case cases[] = {{"2026-11-01", QDate(2026, 11, 1)},
                          {"2026/11/01", QDate(2026, 11, 1)},
                          {"2026.1.1", QDate(2026, 1, 1)},
                          {"20261101", QDate(2026, 11, 1)},
                          {" 2026-1-31 ", QDate(2026, 1, 31)},
                          {"2026-02-30", QDate()},
                          {"2026-11/01", QDate()},
                          {"2026111", QDate()},
                          {"26-11-01", QDate()},
                          {"", QDate()}};
    for (const Case& c : cases)
        EXPECT_EQ(text::typedDate(QString::fromLatin1(c.typed)), c.date) << c.typed;
}

// Each Chinese character takes two GBK bytes and each ASCII character one, so 2·2 + 6 = 10. A
// character outside GBK becomes '?'. gbkLength counts these bytes: 2 + 2 + 1 = 5.
TEST(Gbk, RoundTripsAndReplacesWhatItCannotHold) {
    const QString s = QStringLiteral("中文ABC123");
    const QByteArray g = text::toGbk(s);
    EXPECT_EQ(g.size(), 10);
    EXPECT_EQ(static_cast<unsigned char>(g[0]), 0xD6);  // 中 = D6D0
    EXPECT_EQ(text::fromGbk(g), s);
    EXPECT_EQ(text::toGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(text::gbkLength(QStringLiteral("商品A")), 5);
}

// Lookups ignore the case of sections and keys, while saving keeps the file's own spelling, the
// leading comment and CRLF line endings. A new key goes after the section's existing keys, and a
// new section is written even when its value is empty.
TEST(IniFile, ReadsAnyCaseAndKeepsSpellingWhenWriting) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; settings\r\n[Server]\r\nPath=C:\\old\\\r\n\r\n[Other]\r\nKey = v1 \r\n");
    }
    text::IniFile ini(path);
    EXPECT_EQ(ini.value(QStringLiteral("server"), QStringLiteral("PATH")),
              QStringLiteral("C:\\old\\"));
    EXPECT_EQ(ini.value(QStringLiteral("Other"), QStringLiteral("key")), QStringLiteral("v1"));
    EXPECT_EQ(ini.value(QStringLiteral("Other"), QStringLiteral("missing"), QStringLiteral("d")),
              QStringLiteral("d"));
    ini.setValue(QStringLiteral("SERVER"), QStringLiteral("path"), QStringLiteral("/new/"));
    ini.setValue(QStringLiteral("Server"), QStringLiteral("Added"), QStringLiteral("中文"));
    ini.setValue(QStringLiteral("LOCATE"), QStringLiteral("CurrImeName"), QString());
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("[Server]\r\nPath=/new/\r\nAdded=中文\r\n")))
        << content.toStdString();
    EXPECT_TRUE(content.startsWith(QStringLiteral("; settings")));
    EXPECT_TRUE(content.contains(QStringLiteral("[LOCATE]\r\nCurrImeName=\r\n")));
    EXPECT_EQ(text::IniFile(path).keys(QStringLiteral("server")),
              (QStringList{QStringLiteral("Path"), QStringLiteral("Added")}));
}

// A GBK file is recognised as GBK and saved back in GBK. The same text given as UTF-8 is read and
// kept as UTF-8.
TEST(IniFile, AGbkFileKeepsItsChineseValuesAndItsEncoding) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ConSQL.ini");
    const QString original =
        QStringLiteral("[Server]\r\nPath=D:\\旧目录\\\r\n[Corp]\r\nName=栖木商贸\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::toGbk(original));
    }
    text::IniFile ini(path);
    EXPECT_TRUE(ini.isGbk());
    EXPECT_EQ(ini.value(QStringLiteral("Corp"), QStringLiteral("Name")),
              QStringLiteral("栖木商贸"));
    EXPECT_EQ(ini.value(QStringLiteral("Server"), QStringLiteral("Path")),
              QStringLiteral("D:\\旧目录\\"));
    ini.setValue(QStringLiteral("Server"), QStringLiteral("Path"), QStringLiteral("/程序/"));
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(text::fromGbk(bytes),
              QStringLiteral("[Server]\r\nPath=/程序/\r\n[Corp]\r\nName=栖木商贸\r\n"));
    EXPECT_TRUE(text::IniFile(path).isGbk());
    // A UTF-8 file stays UTF-8.
    text::IniFile utf(text::IniFile::fromBytes(original.toUtf8()));
    EXPECT_FALSE(utf.isGbk());
    EXPECT_EQ(utf.value(QStringLiteral("Corp"), QStringLiteral("Name")),
              QStringLiteral("栖木商贸"));
}

TEST(ImeDictionary, AMissingOrDamagedFileSaysSo) {
    QTemporaryDir dir;
    // The cache is cleared here and again at the end, so lookups by file in other tests do not
    // meet this test's entries.
    text::ImeDictionary::clearCache();
    EXPECT_TRUE(text::ImeDictionary::forFile(dir.path() + QStringLiteral("/none.DCT"))
                    .error()
                    .contains(QStringLiteral("找不到")));
    const QString junk = dir.path() + QStringLiteral("/Ime.DCT");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, '\x01'));
    }
    EXPECT_TRUE(text::ImeDictionary::forFile(junk).error().contains(QStringLiteral("已损坏")));
    // The good line is a GBK character followed by space-separated letter codes; its last code is
    // what codes().py gives here.
    const auto good = text::ImeDictionary::fromBytes(
        text::toGbk(QStringLiteral("中    k     k                       z\r\n")));
    EXPECT_TRUE(good.error().isEmpty());
    EXPECT_EQ(good.codes(QStringLiteral("中")).py, QStringLiteral("z"));
    text::ImeDictionary::clearCache();
}

// A single bad line refuses the whole file, even between good lines: the dictionary is empty and
// the error says it is damaged. Lines may end in LF alone, and a trailing empty line is allowed.
TEST(ImeDictionary, AFileNotInTheDictionaryFormatIsRefusedWhole) {
    const QByteArray good =
        text::toGbk(QStringLiteral("中    k     k                       z\r\n"));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one line of random bytes", QByteArray("\xd6\xd0\x9c\x01\xff\x7f#!\x02\x83zz\x10q")},
        {"a character without codes", text::toGbk(QStringLiteral("中      \r\n"))},
        {"codes that are not letters", text::toGbk(QStringLiteral("中    1@    ##\r\n"))},
        {"good lines and one junk line", good + QByteArray("\x81\x40\x00\x00junk\r\n") + good},
        {"a Latin first column", QByteArray("ab    k     k\r\n")},
    };
    for (const Case& c : cases) {
        const auto d = text::ImeDictionary::fromBytes(c.bytes);
        EXPECT_TRUE(d.isEmpty()) << c.what;
        EXPECT_TRUE(d.error().contains(QStringLiteral("已损坏"))) << c.what;
    }
    const auto twoLines =
        text::ImeDictionary::fromBytes(good + text::toGbk(QStringLiteral("国    l\n")) + "\r\n");
    EXPECT_TRUE(twoLines.error().isEmpty());
    EXPECT_EQ(twoLines.size(), 2);
}

// Hashes are argon2id strings that hold no plain text, and verification is case-sensitive. An
// empty stored hash matches only an empty password, and the hash of an empty password verifies
// empty.
TEST(PasswordHash, ExactComparisonAndNoPlainText) {
    const QString h = text::hashPassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(h.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(h.contains(QStringLiteral("Secret1")));
    EXPECT_TRUE(text::verifyPassword(h, QStringLiteral("Secret1")));
    EXPECT_FALSE(text::verifyPassword(h, QStringLiteral("secret1")));
    EXPECT_FALSE(text::verifyPassword(h, QString()));
    EXPECT_TRUE(text::verifyPassword(QString(), QString()));
    EXPECT_FALSE(text::verifyPassword(QString(), QStringLiteral("x")));
    EXPECT_TRUE(text::verifyPassword(text::hashPassword(QString()), QString()));
}
