/*
 * Tests the Jet database reader against a fixture .mdb with one table, DateTest, of six rows. open
 * gives a file object, or null with an error. read fills a Table's columns and rows from a table
 * name matched in any case. dateValue turns a stored day number into date text, or an invalid
 * QVariant when out of range. readAll reads every table of a path in a reading child, and its
 * result must equal what read gives here.
 */
#include "platform/office/JetFile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString fixture() {
    return QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/jet/DateTestDatabase.mdb");
}

TEST(JetFile, ReadsTheTablesWithTheirDatesTextsAndNumbers) {
    QString error;
    // A failed open is null with the error filled, as the refusal test compares against nullptr.
    const auto f = office::JetFile::open(fixture(), &error);
    ASSERT_TRUE(f) << error.toStdString();
    EXPECT_EQ(f->tables(), QStringList{QStringLiteral("DateTest")});
    office::JetFile::Table t;
    // Names are matched without regard to case.
    ASSERT_TRUE(f->read(QStringLiteral("datetest"), &t, &error)) << error.toStdString();
    EXPECT_EQ(t.columns,
              (QStringList{QStringLiteral("IDCol"), QStringLiteral("DateTimeCol"),
                           QStringLiteral("DateCol"), QStringLiteral("TimeCol"),
                           QStringLiteral("LongTextCol"), QStringLiteral("ShortTextCol")}));
    // Exactly six rows, so the loop below may index rows 0 to 5 directly.
    ASSERT_EQ(t.rows.size(), 6);
    struct Row {
        int id;
        const char* dateTime;
        const char* date;
        const char* longText;
    };
    // The odd ones: the last year Jet takes, years before 1900 (stored below zero) and before
    // 1000, and texts with line breaks.
    const Row expected[] = {
        {1, "2021-12-02", "2021-12-02", "Hello"},
        {2, "9999-01-01", "9999-01-01", "Year 9999"},
        {3, "1898-01-01", "1899-01-01", "Pre-1900 years"},
        {4, "0632-01-01", "0633-01-01", "Pre-1000 years"},
        {5, "2021-12-02", "2021-12-02", "Escaped new line \\r\\n in field"},
        {6, "2021-12-02", "2021-12-02", "New line\r\nin field"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.rows[i][0].toDouble(), expected[i].id);
        EXPECT_EQ(t.rows[i][1].toString(), QString::fromLatin1(expected[i].dateTime));
        EXPECT_EQ(t.rows[i][2].toString(), QString::fromLatin1(expected[i].date));
        EXPECT_EQ(t.rows[i][4].toString(), QString::fromLatin1(expected[i].longText));
    }
    // A table the file lacks makes read fail with an error that names it.
    EXPECT_FALSE(f->read(QStringLiteral("Goods"), &t, &error));
    EXPECT_EQ(error, QStringLiteral("没有数据表 Goods"));
    // A row limit is kept.
    EXPECT_FALSE(f->read(QStringLiteral("DateTest"), &t, &error, 3));
}

TEST(JetFile, DatesAsJetStoresThem) {
    struct Case {
        double stored;
        const char* text;  // null: no date
    };
    // Worked case: -1.25 has whole part -1, one day back from 1899-12-30, and a fraction of size
    // 0.25, a quarter day, so 06:00:00. A time of exactly midnight is left out of the text, and
    // 2958465 is the last day taken.
    const Case cases[] = {
        {0, "1899-12-30"},
        {1.5, "1899-12-31 12:00:00"},
        // Before 1899-12-30 the whole part counts back and the fraction's size is the time.
        {-1.25, "1899-12-29 06:00:00"},
        {45000.999999999, "2023-03-16"},  // rounds up to the next midnight
        {2958465, "9999-12-31"},
        {2958466, nullptr},
        {-700000, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QVariant v = office::JetFile::dateValue(c.stored);
        if (c.text)
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.text));
        else
            EXPECT_FALSE(v.isValid());
    }
}

// The whole file through the reading child gives what reading it here gives.
TEST(JetFile, ReadingInTheChildGivesTheSameTables) {
    QString error;
    const auto f = office::JetFile::open(fixture(), &error);
    ASSERT_TRUE(f) << error.toStdString();
    office::JetFile::Table here;
    ASSERT_TRUE(f->read(QStringLiteral("DateTest"), &here, &error));
    QList<office::JetFile::NamedTable> tables;
    // readAll takes the path, not the open file, and fills name and table pairs.
    ASSERT_TRUE(office::JetFile::readAll(fixture(), &tables, &error)) << error.toStdString();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].name, QStringLiteral("DateTest"));
    EXPECT_EQ(tables[0].table.columns, here.columns);
    EXPECT_EQ(tables[0].table.rows, here.rows);
}

TEST(JetFile, OtherFilesAreRefusedWithTheirName) {
    QTemporaryDir dir;
    QFile src(fixture());
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray jet = src.readAll();
    // The first 4096 bytes of a real Jet file: its start looks right but the rest is gone.
    QByteArray damaged = jet.left(4096);
    const std::pair<const char*, QByteArray> files[] = {
        {"text.mdb", QByteArray("这不是数据库")},
        {"sqlite.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0')},
        {"empty.mdb", QByteArray()},
        {"cut.mdb", damaged},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString error;
        EXPECT_EQ(office::JetFile::open(path, &error), nullptr);
        // Both open and readAll must end their error with the file's path.
        EXPECT_TRUE(error.endsWith(path)) << error.toStdString();
        QList<office::JetFile::NamedTable> tables;
        error.clear();
        EXPECT_FALSE(office::JetFile::readAll(path, &tables, &error));
        EXPECT_TRUE(error.endsWith(path)) << error.toStdString();
        // A failed readAll leaves the list empty.
        EXPECT_TRUE(tables.isEmpty());
    }
    QString error;
    // For a missing file only a non-empty error is required.
    EXPECT_EQ(office::JetFile::open(dir.filePath(QStringLiteral("missing.mdb")), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
