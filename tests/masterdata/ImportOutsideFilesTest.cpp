// The import wizard's reading of further outside files: what it reads, what it refuses and why.
#include "platform/data/DataSet.h"
#include "platform/office/KZImport.h"
#include "platform/office/SheetReaders.h"

#include <gtest/gtest.h>
#include <QString>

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
