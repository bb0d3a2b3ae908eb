/*
 * Tests that the sales and purchase report conditions pick the right bill lines. SetUp gives the
 * goods category codes and adds two January sales bills, one February sales bill and two January
 * purchase bills. Each case starts from a January input and changes one field. It then compares
 * the quantities the condition selects from the detail view, joined in date and goods order. An
 * empty string means no line matched.
 */
#include "stock/StockFixture.h"

#include "reports/ReportCondition.h"

namespace {

// Bills of two clients and two suppliers over January, in two goods categories.
class ReportConditionTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // With these sort codes, category 01 covers G1 and G2 and 0102 covers only G2, as the
        // category cases expect. The February bill lies outside january(), so its quantity 4 must
        // never appear.
        conn().execScript(QStringLiteral(
            "update Goods set SortCode = '0101' where Id = 'G1';"
            "update Goods set SortCode = '010201' where Id = 'G2';"
            "update Goods set SortCode = '02' where Id = 'G3';"
            "insert into Client (Id, Name) values ('C2', '新华书店');"
            "insert into Operationer (Id, Name) values ('E1', '王五');"
            "insert into GoodsOut (BillNo, Dates, Client, Operationer) values "
            "('XS260102001', '2026-01-02', 'C1', 'E1'), ('XS260131001', '2026-01-31', 'C2', ''),"
            "('XS260201001', '2026-02-01', 'C1', '');"
            "insert into DetailGsO (BillNo, GoodsId, StorageNo, Quantity) values "
            "('XS260102001', 'G1', 'K1', 1), ('XS260102001', 'G2', 'K2', 2),"
            "('XS260131001', 'G3', 'K1', 3), ('XS260201001', 'G1', 'K1', 4);"
            "insert into GoodsIn (BillNo, Dates, Supplier) values "
            "('JH260105001', '2026-01-05', 'S1'), ('JH260106001', '2026-01-06', 'S2');"
            "insert into DetailGsIn (BillNo, GoodsId, StorageNo, Quantity) values "
            "('JH260105001', 'G1', 'K1', 5), ('JH260106001', 'G2', 'K2', 6);"));
    }
    // Both ends are inclusive: "period only" expects 1,2,3, and quantity 3 is on a bill dated the
    // 31st.
    static reports::TradeConditionInput january() {
        reports::TradeConditionInput in;
        in.from = QDate(2026, 1, 1);
        in.to = QDate(2026, 1, 31);
        return in;
    }
    // The quantities of the lines the condition selects, in date and goods order.
    static QString lines(const QString& view, const db::Condition& c) {
        // The condition's values are bound apart from its text. So the quoted partner case must
        // find no rows, not every row.
        QSqlQuery q =
            conn().exec(QStringLiteral("select Quantity from ") + view + QStringLiteral(" where ") +
                            c.sql() + QStringLiteral(" order by Dates, GoodsId"),
                        c.values());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        // With no selected lines the join gives an empty string, which the cases compare with "".
        return out.join(u',');
    }
};

TEST_F(ReportConditionTest, SalesConditionParts) {
    struct Case {
        const char* what;
        std::function<void(reports::TradeConditionInput&)> set;
        const char* quantities;
    };
    const QList<Case> cases = {
        {"period only, both ends", [](auto&) {}, "1,2,3"},
        {"bill number fragment", [](auto& in) { in.billNo = QStringLiteral("0131"); }, "3"},
        {"picked client",
         [](auto& in) {
             in.partner = {QStringLiteral("利民商店"), QStringLiteral("C1")};
         },
         "1,2"},
        {"typed client code",
         [](auto& in) {
             // The lower-case code c2 finds client C2, so the typed code is matched without regard
             // to case.
             in.partner = {QStringLiteral("c2"), {}};
         },
         "3"},
        {"typed client name matches nothing",
         [](auto& in) {
             // A typed client name, even an existing one, selects nothing on the sales form.
             in.partner = {QStringLiteral("新华书店"), {}};
         },
         ""},
        {"goods by code",
         [](auto& in) {
             in.goods = {QStringLiteral("螺母"), QStringLiteral("G2")};
         },
         "2"},
        {"category with its subcategories",
         [](auto& in) {
             in.goodsByCategory = true;
             in.goods = {QStringLiteral("五金"), QStringLiteral("01")};
         },
         "1,2"},
        {"second-level category",
         [](auto& in) {
             in.goodsByCategory = true;
             in.goods = {QStringLiteral("螺母类"), QStringLiteral("0102")};
         },
         "2"},
        {"employee",
         [](auto& in) {
             // Only the first bill has operationer E1, so its two lines, 1 and 2, are expected.
             in.employee = {QStringLiteral("E1"), {}};
         },
         "1,2"},
        {"storage",
         [](auto& in) {
             // Lines in K2 drop out, leaving quantities 1 and 3.
             in.storage = {QStringLiteral("一号库"), QStringLiteral("K1")};
         },
         "1,3"},
        {"a quote is only a value",
         [](auto& in) {
             in.partner = {QStringLiteral("C1' or '1'='1"), {}};
         },
         ""},
    };
    // Each case starts from a fresh january(), so no setting carries over. c.what names the
    // failing case.
    for (const Case& c : cases) {
        reports::TradeConditionInput in = january();
        c.set(in);
        EXPECT_EQ(lines(QStringLiteral("QueryOutDlt"), reports::SalesCondition(in)),
                  QString::fromLatin1(c.quantities))
            << c.what;
    }
}

TEST_F(ReportConditionTest, PurchaseConditionAlsoMatchesNames) {
    reports::TradeConditionInput in = january();
    // The purchase condition also compares names: this typed name is expected to pick the S2
    // bill's line, quantity 6.
    in.partner = {QStringLiteral("南方机电"), {}};
    EXPECT_EQ(lines(QStringLiteral("QueryInDlt"), reports::PurchaseCondition(in)), "6");
    in = january();
    in.goods = {QStringLiteral("螺丝"), {}};
    // Goods and storage given by name together narrow the lines to G1 in K1, quantity 5.
    in.storage = {QStringLiteral("一号库"), {}};
    EXPECT_EQ(lines(QStringLiteral("QueryInDlt"), reports::PurchaseCondition(in)), "5");
    // The sales form compares no names: a typed goods name finds nothing.
    in = january();
    in.goods = {QStringLiteral("螺丝"), {}};
    EXPECT_EQ(lines(QStringLiteral("QueryOutDlt"), reports::SalesCondition(in)), "");
}

}  // namespace
