#include "stock/StockFixture.h"

#include "platform/text/Round.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Two purchase and two sales bills with their partners, goods, storages and employees; receipts
// and payments of every kind, and returns refunded directly or offset.
class BillViewsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '王五');"
            "update Client set FirstOwe = 100, FirstDate = '2026-01-01', Tel = '123' "
            "where Id = 'C1';"
            "insert into Client (Id, Name, FirstOwe) values ('C2', '新华书店', 0);"
            "update Supplier set FirstOwe = 80 where Id = 'S1';"
            "insert into GoodsIn (BillNo, Dates, Supplier, Operationer, DecSum, Remarks) values "
            "('JH260102001', '2026-01-02', 'S1', 'E1', 10, '首批'),"
            "('JH260103001', '2026-01-03', 'S2', '', 0, '');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, "
            "BackQty, BackSum, ItemIndex) values "
            "('JH260102001', 'G1', 'K1', 10, 3, 30, 2, 6, 1),"
            "('JH260102001', 'G2', 'K2', 5, 1.2, 6, 0, 0, 2),"
            "('JH260103001', 'G1', 'K1', 1, 4, 4, 0, 0, 1);"
            "insert into GoodsOut (BillNo, Dates, Client, Operationer, DecSum, DeliAddr) values "
            "('XS260102001', '2026-01-02', 'C1', 'E1', 5, '北京路1号'),"
            "('XS260104001', '2026-01-04', 'C2', '', 0, '');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, "
            "CostPrice, CostSum, ItemIndex) values "
            "('XS260102001', 'G1', 'K1', 4, 5, 20, 3, 12, 1),"
            "('XS260102001', 'G3', 'K1', 10, 1, 10, 0.5, 5, 2),"
            "('XS260104001', 'G2', 'K2', 3, 2, 6, 1.2, 3.6, 1);"
            // Sales returns of C1: 8 refunded in cash, 4 offset against the bill.
            "insert into GoodsOutT (BillNo, Dates, Client, RefundType, TotalSum) values "
            "('XT260103001', '2026-01-03', 'C1', 0, 8), ('XT260103002', '2026-01-03', 'C1', 1, 4);"
            "insert into GoodsGet (FundBillNo, Dates, Client, PayType, PaySum) values "
            "('SK260102001', '2026-01-02', 'C1', '应收款', 15),"
            "('SK260103001', '2026-01-03', 'C1', '退货', -8),"
            "('SK260103002', '2026-01-03', 'C1', '退货冲应收', 4),"
            "('SK260104001', '2026-01-04', 'C2', '预收款', 50),"
            "('SK260104002', '2026-01-04', 'C2', '预收转应收', 6);"
            // Purchase side: a payment, an advance applied, a return offset.
            "insert into GoodsInT (BillNo, Dates, Supplier, RefundType, TotalSum) values "
            "('JT260104001', '2026-01-04', 'S1', 1, 3);"
            "insert into GoodsPay (FundBillNo, Dates, Supplier, PayType, PaySum) values "
            "('FK260103001', '2026-01-03', 'S1', '应付款', 20),"
            "('FK260104001', '2026-01-04', 'S1', '退货冲应付', 3),"
            "('FK260104002', '2026-01-04', 'S2', '预付款', 10),"
            "('FK260104003', '2026-01-04', 'S2', '预付转应付', 4);"));
    }

    static QList<QVariantMap> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantMap> out;
        QSqlQuery q = conn().exec(sql, values);
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                row[r.fieldName(i)] = q.value(i);
            out << row;
        }
        return out;
    }

    // What the debt view says a partner owes (FirstOwe + TotalSum - PaySum) up to a date.
    static double owed(const QString& view, const QString& key, const QString& code,
                       const QString& upTo = QStringLiteral("9999-12-31")) {
        return R(number(QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from %1 "
                                       "where %2 = ? and Dates <= ?")
                            .arg(view, key),
                        {code, upTo}),
                 4);
    }
};

TEST_F(BillViewsTest, PurchaseLinesCarryTheirBillGoodsAndPartner) {
    const auto r = rows(QStringLiteral("select * from QueryInDlt order by BillNo, ItemIndex"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][QStringLiteral("SupplierName")].toString(), QStringLiteral("华东五金"));
    EXPECT_EQ(r[0][QStringLiteral("GoodsName")].toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(r[0][QStringLiteral("Unit")].toString(), QStringLiteral("个"));
    EXPECT_EQ(r[0][QStringLiteral("StorageName")].toString(), QStringLiteral("一号库"));
    EXPECT_EQ(r[0][QStringLiteral("OperationerName")].toString(), QStringLiteral("王五"));
    EXPECT_EQ(r[0][QStringLiteral("Remarks")].toString(), QStringLiteral("首批"));
    EXPECT_DOUBLE_EQ(r[0][QStringLiteral("BackSum")].toDouble(), 6);
    EXPECT_EQ(r[1][QStringLiteral("StorageName")].toString(), QStringLiteral("二号库"));
    // A bill without employee still lists its line.
    EXPECT_EQ(r[2][QStringLiteral("SupplierName")].toString(), QStringLiteral("南方机电"));
    EXPECT_TRUE(r[2][QStringLiteral("OperationerName")].isNull());
    // The summary the reports run over it.
    const auto s =
        rows(QStringLiteral(
                 "select Supplier, SupplierName, sum(Quantity) as Quantity, sum(Sums) as Sums, "
                 "sum(BackQty) as BackQty from QueryInDlt where Dates >= ? and Dates <= ? "
                 "group by Supplier, SupplierName order by Supplier"),
             {QStringLiteral("2026-01-01"), QStringLiteral("2026-01-02")});
    ASSERT_EQ(s.size(), 1);
    EXPECT_DOUBLE_EQ(s[0][QStringLiteral("Quantity")].toDouble(), 15);
    EXPECT_DOUBLE_EQ(s[0][QStringLiteral("Sums")].toDouble(), 36);
    EXPECT_DOUBLE_EQ(s[0][QStringLiteral("BackQty")].toDouble(), 2);
}

TEST_F(BillViewsTest, SalesLinesCarryCostAndDeliveryAddress) {
    const auto r = rows(QStringLiteral("select * from QueryOutDlt order by BillNo, ItemIndex"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][QStringLiteral("ClientName")].toString(), QStringLiteral("利民商店"));
    EXPECT_EQ(r[0][QStringLiteral("Tel")].toString(), QStringLiteral("123"));
    EXPECT_EQ(r[0][QStringLiteral("DeliAddr")].toString(), QStringLiteral("北京路1号"));
    EXPECT_DOUBLE_EQ(r[0][QStringLiteral("AvePrice")].toDouble(), 3);
    EXPECT_DOUBLE_EQ(r[1][QStringLiteral("CostSum")].toDouble(), 5);
    EXPECT_EQ(r[1][QStringLiteral("GoodsName")].toString(), QStringLiteral("垫片"));
    EXPECT_EQ(r[2][QStringLiteral("ClientName")].toString(), QStringLiteral("新华书店"));
    // Gross profit of the period as the rankings read it.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(Sums - CostSum) from QueryOutDlt")),
                     36 - 20.6);
}

TEST_F(BillViewsTest, DebtViewsGiveWhatEachPartnerOwes) {
    // C1: 100 opening + (30 - 5) sale - 15 received - 4 returned against the bill; the return
    // of 8 refunded in cash leaves the debt as it was, and the offset does not count twice.
    EXPECT_EQ(owed(QStringLiteral("QueryGetAcct"), QStringLiteral("Client"), QStringLiteral("C1")),
              106);
    EXPECT_EQ(owed(QStringLiteral("QueryGetAcct"), QStringLiteral("Client"), QStringLiteral("C1"),
                   QStringLiteral("2026-01-02")),
              110);
    // C2: a sale of 6 and an advance of 50, part of which was applied to the sale: 44 prepaid.
    EXPECT_EQ(owed(QStringLiteral("QueryGetAcct"), QStringLiteral("Client"), QStringLiteral("C2")),
              -44);
    // S1: 80 opening + (36 - 10) - 3 returned - 20 paid.
    EXPECT_EQ(
        owed(QStringLiteral("QueryPayAcct"), QStringLiteral("Supplier"), QStringLiteral("S1")), 83);
    EXPECT_EQ(
        owed(QStringLiteral("QueryPayAcct"), QStringLiteral("Supplier"), QStringLiteral("S2")), -6);
    // The opening debt appears once per partner, whatever the number of bills.
    EXPECT_EQ(number(QStringLiteral("select sum(FirstOwe) from QueryGetAcct")), 100);
    EXPECT_EQ(number(QStringLiteral("select sum(FirstOwe) from QueryPayAcct")), 80);
    // The period summary: billed and received in January 3-4 for C1.
    const auto p =
        rows(QStringLiteral("select sum(TotalSum) as T, sum(PaySum) as P from "
                            "QueryGetAcct where Client = ? and Dates >= ? and Dates "
                            "<= ?"),
             {QStringLiteral("C1"), QStringLiteral("2026-01-03"), QStringLiteral("2026-01-04")});
    EXPECT_DOUBLE_EQ(p[0][QStringLiteral("T")].toDouble(), -12);
    EXPECT_DOUBLE_EQ(p[0][QStringLiteral("P")].toDouble(), -8);
}

}  // namespace
