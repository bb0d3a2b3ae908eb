#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {

struct CostCase {
    const char16_t* table;
    const char16_t* code;
    const char16_t* caption;
    bool cost;
};

// The layouts a login once hid for everybody, the transfer's lines (moved at cost) and the bill
// queries over them; beside them figures that are no cost.
const CostCase kCases[] = {
    {u"DetailGsC", u"Price", u"成本价", true},
    {u"DetailGsC", u"Sums", u"盈亏金额", true},
    {u"DetailGsC", u"Quantity", u"盈亏数量", false},
    {u"DetailGsM", u"Price", u"单价", true},
    {u"DetailGsM", u"Sums", u"金额", true},
    {u"DetailOtherIn", u"Price", u"单价", true},
    {u"DetailOtherOut", u"Sums", u"金额", true},
    {u"DetailChgPrice", u"Price", u"新成本价", true},
    {u"QryCheckGoods", u"Sums", u"金额", true},
    {u"QryOtherIn", u"Price", u"单价", true},
    {u"QryOtherOut", u"Sums", u"金额", true},
    {u"FrmMoveGoods", u"Price", u"单价", true},
    {u"QryStock", u"CostPrice", u"成本价", true},
    {u"QryStockCang", u"Sums", u"成本金额", true},
    {u"QryStockZong", u"Sums", u"金额", true},
    {u"QryStockTotal", u"StkSum", u"结存_金额", true},
    {u"QryGoodsCheck", u"TotalSum", u"总金额", true},
    {u"GoodsOtherOut", u"TotalSum", u"总金额", true},
    {u"QryDetailGsM", u"Sums", u"金额", true},
    {u"MonGainStat", u"PaySum", u"支出合计", true},
    {u"MonGainStat", u"OutSum", u"销售成本", true},
    {u"QueryFirstStock", u"Price", u"成本价", true},
    {u"QueryFirstStock", u"Sums", u"成本额", true},
    // The closed months' goods moved at cost and the totals holding them; beside them what
    // was bought, sold, paid and spent.
    {u"Monstat", u"OtherInSum", u"其他入库", true},
    {u"Monstat", u"OtherOutSum", u"其他出库", true},
    {u"Monstat", u"CheckSum", u"盘点金额", true},
    {u"Monstat", u"MoveCostSum", u"", true},
    {u"Monstat", u"OutSum", u"销售金额", false},
    {u"Monstat", u"FareSum", u"费用支出", false},
    {u"MonGainStat", u"GetSum", u"收入合计", true},
    {u"MonGainStat", u"OtherInSum", u"商品类其他收入", true},
    {u"MonGainStat", u"OtherOutSum", u"商品类其他支出", true},
    {u"MonGainStat", u"InSum", u"销售收入", false},
    {u"MonGainStat", u"OtherFareSum", u"费用支出", false},
    // A sale's price and amount are what the client pays.
    {u"DetailGsO", u"Price", u"单价", false},
    {u"DetailGsO", u"Sums", u"金额", false},
    {u"QryGoodsOut", u"TotalSum", u"总金额", false},
    {u"QryDetailGsO", u"Sums", u"金额", false},
    {u"QryStock", u"Quantity", u"数量", false},
};

TEST(CostColumnsTest, TheColumnsAtCost) {
    for (const CostCase& c : kCases) {
        const QString table = QString::fromUtf16(c.table);
        const QString code = QString::fromUtf16(c.code);
        SCOPED_TRACE(
            QString(table + u'.' + code + u' ' + QString::fromUtf16(c.caption)).toStdString());
        EXPECT_EQ(ShowsCost(table, code), c.cost);
    }
}

// A caption is the users' to rename: the field decides. 销售成本 renamed 项目8 stays withheld; a
// column renamed 成本 is not withheld for it.
TEST(CostColumnsTest, TheFieldDecidesNeverTheCaption) {
    const auto column = [](const char16_t* code, const char16_t* caption) {
        LayoutColumn c;
        c.code = QString::fromUtf16(code);
        c.caption = QString::fromUtf16(caption);
        return c;
    };
    const QList<LayoutColumn> renamed = {column(u"Months", u"月份"), column(u"OutSum", u"项目8"),
                                         column(u"InSum", u"销售成本")};
    QStringList shown;
    for (const LayoutColumn& c :
         ColumnsTheUserMaySee(QStringLiteral("MonGainStat"), renamed, false))
        shown << c.code;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Months"), QStringLiteral("InSum")}));
}

// Every column the shipped layouts caption as a cost, a gross profit or a profit is one by its
// field, so that no caption is needed to withhold it.
TEST(CostColumnsTest, EveryShippedCostCaptionIsACostByItsField) {
    ProgramDir dir;
    dir.openAccountSet(QStringLiteral("测试"));
    QSqlQuery q = DMSystem().SysConn().exec(QStringLiteral(
        "select TableCode, ColumnsCode, ColumnsName from TableStructure where ColumnsName like "
        "'%成本%' or ColumnsName like '%毛利%' or ColumnsName like '%利润%'"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_TRUE(ShowsCost(q.value(0).toString(), q.value(1).toString()))
            << q.value(0).toString().toStdString() << '.' << q.value(1).toString().toStdString()
            << ' ' << q.value(2).toString().toStdString();
    }
    EXPECT_GT(rows, 40);
    DMSystem().Close();
}

TEST(CostColumnsTest, EachUserSeesWhatHisRightAllows) {
    QList<LayoutColumn> columns;
    for (const char16_t* code : {u"GoodsId", u"Quantity", u"Price", u"Sums"}) {
        LayoutColumn c;
        c.code = QString::fromUtf16(code);
        columns << c;
    }
    const auto codes = [](const QList<LayoutColumn>& cs) {
        QStringList out;
        for (const LayoutColumn& c : cs)
            out << c.code;
        return out;
    };
    const QString table = QStringLiteral("DetailOtherOut");
    EXPECT_EQ(codes(ColumnsTheUserMaySee(table, columns, true)).size(), 4);
    EXPECT_EQ(codes(ColumnsTheUserMaySee(table, columns, false)),
              (QStringList{QStringLiteral("GoodsId"), QStringLiteral("Quantity")}));

    SetUserSeesCosts(false);
    EXPECT_TRUE(WithheldFromUser(table, QStringLiteral("Sums")));
    EXPECT_FALSE(WithheldFromUser(QStringLiteral("DetailGsO"), QStringLiteral("Sums")));
    EXPECT_EQ(ColumnsTheUserMaySee(table, columns).size(), 2);
    SetUserSeesCosts(true);
    EXPECT_FALSE(WithheldFromUser(table, QStringLiteral("Sums")));
    EXPECT_EQ(ColumnsTheUserMaySee(table, columns).size(), 4);
}

}  // namespace
