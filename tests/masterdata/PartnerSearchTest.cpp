/*
 * Tests the partners search helpers against five suppliers, one of them stopped (S9). pickerQuery
 * combines a kind, a mode, a category condition and a mode condition into SQL and values; ids runs
 * that SQL and joins the Ids in the query's own order. listCondition builds the list's filter, and
 * listIds applies it to Supplier in Id order. loadMode and storeMode keep each picker's mode in
 * the system database.
 */
#include "MasterFixture.h"
#include "base/DataModules.h"
#include "masterdata/PartnerSearch.h"

#include <QSqlQuery>

namespace {
using Kind = PartnerRecord::Kind;

// Suppliers to search: codes, names with their search codes, categories, contacts, phones.
class PartnerSearchTest : public MasterFixture {
protected:
    // B100's name holds a % sign for the wildcard case. S9 is stopped, so pickers should skip it
    // while the list still finds it.
    PartnerSearchTest() {
        conn->execScript(QStringLiteral(
            "insert into Supplier (Id, Name, py, SortCode, SortName, Contact, Tel, IsStop) values"
            " ('ZS01', '甲', 'j', '01', '厂家', '王五', '0571-1', 0),"
            " ('A001', '张三商行', 'zssh', '0101', '一级厂家', '李四', '1380', 0),"
            " ('AZS2', '乙', 'y', '02', '批发', '张三', '0571-2', 0),"
            " ('B100', '百分100%', 'bf', null, null, null, '9', 0),"
            " ('S9', '停用张三', 'tyzs', '01', '厂家', null, null, 1)"));
    }
    QString ids(const partners::PickerQuery& q) {
        QSqlQuery r = conn->exec(q.sql, q.values);
        QStringList out;
        while (r.next())
            out << r.value(QStringLiteral("Id")).toString();
        return out.join(u',');
    }
    QString listIds(const db::Condition& c) {
        QSqlQuery r = conn->exec(QStringLiteral("select Id from Supplier") + c.whereClause() +
                                     QStringLiteral(" order by Id"),
                                 c.values());
        QStringList out;
        while (r.next())
            out << r.value(0).toString();
        return out.join(u',');
    }
};
}  // namespace

TEST_F(PartnerSearchTest, PickerModesMatchTheirColumnAndSortByIt) {
    struct Case {
        int mode;
        const char* text;
        const char* ids;
    };
    // With "zs", ZS01 matches by the start of its code and A001 by its search code zssh. AZS2 has
    // zs only inside its code, and S9 is stopped. The phone cases sort by Tel (0571-1 before
    // 0571-2), not by Id, and "571" finds nothing, so a phone must match from its start.
    const Case cases[] = {
        // Codes from their start, names and search codes anywhere; never a stopped partner.
        {partners::ByCodeOrName, "zs", "A001,ZS01"},
        {partners::ByCodeOrName, "", "A001,AZS2,B100,ZS01"},
        // A typed % is a character, not a wildcard.
        {partners::ByCodeOrName, "100%", "B100"},
        {partners::BySort, "厂家", "A001,ZS01"},  // 一级厂家 sorts before 厂家
        {partners::ByContact, "张", "AZS2"},
        {partners::ByTel, "0571", "ZS01,AZS2"},
        {partners::ByTel, "571", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Empty text means no search condition, which leaves every supplier that is not stopped.
        const db::Condition search =
            text.isEmpty() ? db::Condition() : partners::modeCondition(c.mode, text);
        EXPECT_EQ(ids(partners::pickerQuery(Kind::Supplier, c.mode, {}, search)),
                  QString::fromUtf8(c.ids))
            << c.mode << ' ' << c.text;
    }
    // The category narrows the whole search, each of its terms.
    EXPECT_EQ(ids(partners::pickerQuery(Kind::Supplier, partners::ByCodeOrName,
                                        partners::sortCondition(QStringLiteral("01")),
                                        partners::modeCondition(0, QStringLiteral("zs")))),
              QStringLiteral("A001,ZS01"));
    // Category 01 admits both SortCode 01 and 0101, while 0101 admits only A001, so a category
    // takes in its children.
    EXPECT_EQ(ids(partners::pickerQuery(Kind::Supplier, partners::ByCodeOrName,
                                        partners::sortCondition(QStringLiteral("0101")),
                                        partners::modeCondition(0, QStringLiteral("zs")))),
              QStringLiteral("A001"));
    // There is one caption for each mode index, from 0 to kSearchModes - 1.
    const QStringList captions = {QStringLiteral("按编码或名称"), QStringLiteral("按类别查找"),
                                  QStringLiteral("按联系人查找"), QStringLiteral("按电话查找")};
    for (int m = 0; m < partners::kSearchModes; ++m)
        EXPECT_EQ(partners::modeCaption(m), captions[m]);
    EXPECT_EQ(partners::modeEntry(partners::ByContact), QStringLiteral("按l联系人查找"));
}

TEST_F(PartnerSearchTest, ListSearchTakesCodeNameOrTheCategoryAndItsChildren) {
    // 张三 finds 张三商行 and the stopped 停用张三 but not AZS2, whose contact is 张三. The list therefore
    // keeps stopped partners and does not search contacts.
    EXPECT_EQ(listIds(partners::listCondition(QStringLiteral("张三"), QString())),
              QStringLiteral("A001,S9"));
    // With neither text nor category, the list shows all five suppliers, including the stopped
    // one.
    EXPECT_EQ(listIds(partners::listCondition(QString(), QString())),
              QStringLiteral("A001,AZS2,B100,S9,ZS01"));
    // The category name as text finds the category's partners by their code.
    EXPECT_EQ(listIds(partners::listCondition(QStringLiteral("厂家"), QStringLiteral("01"))),
              QStringLiteral("A001,S9,ZS01"));
    // What the search bar names beyond code and name: the name's pinyin and the category name.
    EXPECT_EQ(listIds(partners::listCondition(QStringLiteral("zssh"), QString())),
              QStringLiteral("A001"));
    EXPECT_EQ(listIds(partners::listCondition(QStringLiteral("批发"), QString())),
              QStringLiteral("AZS2"));
}

// The mode is stored per kind, so storing ByTel for suppliers leaves clients at 0.
TEST_F(PartnerSearchTest, TheModeIsKeptPerPickerInTheSystemDatabase) {
    dir.useAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
    const db::Connection& sys = DMSystem().SysConn();
    EXPECT_EQ(partners::loadMode(sys, Kind::Supplier), 0);
    partners::storeMode(sys, Kind::Supplier, partners::ByTel);
    EXPECT_EQ(partners::loadMode(sys, Kind::Supplier), partners::ByTel);
    EXPECT_EQ(partners::loadMode(sys, Kind::Client), 0);
    // A value no mode has, or no row at all, opens by code or name.
    sys.exec(
        QStringLiteral("update ModuleTable set OrderNo = 9 where ModuleCode = 'FrmFindClient'"));
    // OrderNo 9 is not a mode, so the picker falls back to code or name.
    EXPECT_EQ(partners::loadMode(sys, Kind::Client), 0);
    sys.exec(QStringLiteral("delete from ModuleTable where ModuleCode = 'FrmFindSupplier'"));
    EXPECT_EQ(partners::loadMode(sys, Kind::Supplier), 0);
    // Closes the data modules that useAccountSet opened.
    DMData().Close();
    DMSystem().Close();
}
