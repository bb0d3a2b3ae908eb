#include "BillHelpers.h"
#include "stock/OpeningStock.h"
#include "stock/PurchaseReturnBill.h"

namespace {

using namespace stock;

// What a stock is worth after a bill or the opening stock is changed once other bills moved it:
// the same as deleting the bill and entering the changed one, never a value of the other sign
// than its quantity, a cost price below zero, or a sliver at a runaway cost.
class ChangedBillValueTest : public StockFixture {
protected:
    struct Line {
        double quantity, price;
    };
    static QString buy(double quantity, double price) {
        PurchaseBill b;
        startPurchase(b);
        addLine(b, QStringLiteral("G1"), quantity, price);
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    static QString sell(double quantity) {
        if (quantity == 0)
            return {};
        SalesBill b;
        startSale(b);
        addLine(b, QStringLiteral("G1"), quantity, 5);
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    // A new purchase return from K1 against a purchase, offset against what is owed.
    static void startReturn(PurchaseReturnBill& r, const QString& source) {
        EXPECT_TRUE(isDone(r.newBill()));
        r.header.partnerCode = QStringLiteral("S1");
        r.header.partnerName = QStringLiteral("华东五金");
        r.header.storageCode = QStringLiteral("K1");
        r.header.storageName = QStringLiteral("一号库");
        r.header.sourceBill = source;
        r.header.refundType = ReturnBill::Offset;
    }
    // A purchase return of G1 from K1 against a purchase, offset against what is owed.
    static QString giveBack(const QString& source, const QList<Line>& lines) {
        PurchaseReturnBill r;
        startReturn(r, source);
        for (const Line& l : lines)
            addLine(r, QStringLiteral("G1"), l.quantity, l.price);
        EXPECT_TRUE(isDone(r.save()));
        return r.billNo();
    }
    template <class Bill>
    static void editFirstLine(const QString& number, const QString& field, double value) {
        Bill b;
        ASSERT_TRUE(isDone(b.showBill(number)));
        ASSERT_TRUE(isDone(b.beginEdit()));
        setLineValue(b, 0, field, value);
        ASSERT_TRUE(isDone(b.save()));
    }
    static void expectStock(double quantity, double costSum, double costPrice,
                            const std::string& what) {
        const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(s.quantity, quantity) << what;
        EXPECT_DOUBLE_EQ(s.costSum, costSum) << what;
        EXPECT_DOUBLE_EQ(s.costPrice, costPrice) << what;
        expectBooksExact(what);
    }
    // The value rows (成本调价) of a bill number, also those a delete left under it.
    static double revalued(const QString& billNo) {
        return number(QStringLiteral("select R(coalesce(sum(InCostSum), 0), 4) from GsInOutDlt "
                                     "where BillNo = ? and OpType = ?"),
                      {billNo, TQMExportStock::revaluationText()});
    }
};

TEST_F(ChangedBillValueTest, AnEditedPurchaseReturnIsJudgedAfresh) {
    struct Case {
        const char* name;
        QList<Line> purchases;
        double sold;
        int source;
        Line returned;
        const char* field;
        double edited;
        double quantity, costSum, costPrice, row;  // after the first save
        double quantityAfter, costSumAfter, costPriceAfter;
    };
    // Each edit gives what a delete and a new return of the edited line give: no value row is
    // kept that the edited return does not earn.
    const Case cases[] = {
        // 20 worth 110.00, 10 sold; 9 back at 10.00 would leave 1 worth −35.00: 5.50, +40.50.
        // Edited to 3: 10 worth 55.00 less 30.00.
        {"above the average",
         {{10, 1}, {10, 10}},
         10,
         1,
         {9, 10},
         "Quantity",
         3,
         1,
         5.5,
         5.5,
         40.5,
         7,
         25,
         3.57},
        // 10 worth 20.00; 9.99 back at 1.00 leave 0.01 worth 0.02. Edited to 5: 15.00 at 3.00.
        {"sliver",
         {{10, 1}, {10, 3}},
         10,
         0,
         {9.99, 1},
         "Quantity",
         5,
         0.01,
         0.02,
         2,
         -9.99,
         5,
         15,
         3},
        // 10 @ 2.30; 9 back at 1.15 leave 1 worth 2.30 (−10.35). At 2.10: 1 worth 4.10.
        {"price edited",
         {{10, 2.3}},
         0,
         0,
         {9, 1.15},
         "Price",
         2.1,
         1,
         2.3,
         2.3,
         -10.35,
         1,
         4.1,
         4.1},
    };
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GsInOutDlt"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        QStringList bought;
        for (const Line& p : c.purchases)
            bought << buy(p.quantity, p.price);
        sell(c.sold);
        const QString r = giveBack(bought[c.source], {c.returned});
        expectStock(c.quantity, c.costSum, c.costPrice, std::string(c.name) + " returned");
        EXPECT_DOUBLE_EQ(revalued(r), c.row) << c.name;
        editFirstLine<PurchaseReturnBill>(r, QString::fromLatin1(c.field), c.edited);
        expectStock(c.quantityAfter, c.costSumAfter, c.costPriceAfter,
                    std::string(c.name) + " edited");
        EXPECT_DOUBLE_EQ(revalued(r), 0) << c.name;
    }
}

TEST_F(ChangedBillValueTest, AnEditOfAnotherLineLeavesAStockItMovesAsStoredAsItWas) {
    // 10 @ 1.00 and 10 @ 3.00; the first 10 back for 10.00 leave 10 worth 30.00; 12 sold leave
    // -2 worth -6.00 at 3.00. Deleted, the return would be judged afresh after the sale (-2
    // worth -4.00 at 2.00); an edit of the return's other line moves this stock exactly as
    // before, so it keeps its rows where they stand and its figures.
    Login().IfExcess = true;
    PurchaseBill first;
    startPurchase(first);
    addLine(first, QStringLiteral("G1"), 10, 1);
    addLine(first, QStringLiteral("G2"), 5, 1);
    ASSERT_TRUE(isDone(first.save()));
    buy(10, 3);
    PurchaseReturnBill r;
    startReturn(r, first.billNo());
    addLine(r, QStringLiteral("G1"), 10, 1);
    addLine(r, QStringLiteral("G2"), 1, 1);
    ASSERT_TRUE(isDone(r.save()));
    sell(12);
    expectStock(-2, -6, 3, "sold");
    ASSERT_TRUE(isDone(r.beginEdit()));
    setLineValue(r, 1, QStringLiteral("Quantity"), 2);
    ASSERT_TRUE(isDone(r.save()));
    expectStock(-2, -6, 3, "other line edited");
    EXPECT_DOUBLE_EQ(revalued(r.billNo()), 0);
}

TEST_F(ChangedBillValueTest, TheGuardOfAReturnJudgesEachLineAtItsMoment) {
    // 10 worth 20.00 at 2.00. 9.99 back at 1.00 in one line leave 0.01 at 2.00, worth 0.02
    // (−9.99). In two lines of one goods item the first, 5 back at 1.00, leaves 5 worth 15.00 at
    // 3.00; the second leaves 0.01 worth 10.01, judged at the 3.00 of its moment: 0.03 (−9.98).
    struct Case {
        QList<Line> lines;
        double costSum, costPrice, row;
    };
    const Case cases[] = {{{{9.99, 1}}, 0.02, 2, -9.99}, {{{5, 1}, {4.99, 1}}, 0.03, 3, -9.98}};
    for (const auto& [lines, costSum, costPrice, row] : cases) {
        conn().exec(QStringLiteral("delete from GsInOutDlt"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        const QString first = buy(10, 1);
        buy(10, 3);
        sell(10);
        const QString r = giveBack(first, lines);
        const std::string what = std::to_string(lines.size()) + " lines";
        expectStock(0.01, costSum, costPrice, what);
        EXPECT_DOUBLE_EQ(revalued(r), row) << what;
    }
}

TEST_F(ChangedBillValueTest, APurchaseTakenBackAfterASaleLeavesNoSliverAtARunawayCost) {
    // 9.99 @ 1.00 and 10 @ 3.00, 9.98 sold: 10.01 worth 20.03 at 2.00. Without the first
    // purchase the sale's saved 19.96 would leave 0.02 worth 10.04 (502.00 a unit); the sale is
    // costed again at the 3.00 of the only purchase left (29.94), so 0.02 are worth 0.06, no
    // value row. Edited to 1, 11 are worth 31.00 when the sale takes 28.13: 1.02 worth 2.87.
    struct Case {
        const char* name;
        std::optional<double> editedTo;  // none: deleted
        double quantity, costSum, costPrice, saleCost;
    };
    const Case cases[] = {{"deleted", std::nullopt, 0.02, 0.06, 3, 29.94},
                          {"edited to 1", 1, 1.02, 2.87, 2.82, 28.13}};
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GsInOutDlt"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        const QString first = buy(9.99, 1);
        buy(10, 3);
        const QString sold = sell(9.98);
        expectStock(10.01, 20.03, 2, c.name);
        if (c.editedTo)
            editFirstLine<PurchaseBill>(first, QStringLiteral("Quantity"), *c.editedTo);
        else
            removeBill<PurchaseBill>(first, m_messages);
        expectStock(c.quantity, c.costSum, c.costPrice, c.name);
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("select CostSum from DetailGsO where BillNo = ?"), {sold}),
            c.saleCost)
            << c.name;
        EXPECT_DOUBLE_EQ(revalued(sold), 0) << c.name;
        EXPECT_DOUBLE_EQ(revalued(first), 0) << c.name;
    }
    // The next sale of what is left costs what it is worth.
    SalesBill s;
    startSale(s);
    addLine(s, QStringLiteral("G1"), 1.02, 5);
    ASSERT_TRUE(isDone(s.save()));
    EXPECT_DOUBLE_EQ(s.lines().number(QStringLiteral("CostSum")), 2.87);
}

TEST_F(ChangedBillValueTest, TheOpeningStockChangedUnderBillsKeepsTheSignOfItsValue) {
    Login().IfExcess = true;
    const OpeningStock opening(conn());
    struct Case {
        const char* name;
        Line first;
        double bought, sold;
        std::optional<Line> changedTo;  // none: deleted
        double quantity, costSum, costPrice, row;
    };
    // The sales are costed again from the new opening: the stock keeps the sign of its
    // quantity with no value row.
    const Case cases[] = {
        // −3 worth −9.00; at 10.00 the sale costs 2 × 10.00 and the 3 short at 10.00: −3 worth
        // −30.00 (keeping the old sale's 15.00 would make it +5.00).
        {"short, opening dearer", {2, 3}, 0, 5, Line{2, 10}, -3, -30, 10, 0},
        // 2 worth 10.00; at 0.50 the 8 sold cost 4.00: 2 worth 1.00 at 0.50.
        {"in hand, opening cheaper", {10, 5}, 0, 8, Line{10, 0.5}, 2, 1, 0.5, 0},
        // 15 worth 51.00, 12 sold: 3 worth 10.20 at 3.40. Without the opening 5 @ 10.00, 12
        // sold leave −7 at 10.00, worth −70.00 (keeping the old sale's cost, +9.20).
        {"opening deleted", {10, 0.1}, 5, 12, std::nullopt, -7, -70, 10, 0},
    };
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("delete from GsInOutDlt"));
        conn().exec(QStringLiteral("delete from GoodsStock"));
        conn().exec(QStringLiteral("delete from FirstStock"));
        ASSERT_TRUE(
            isDone(opening.saveBatch(QStringLiteral("K1"), QString(),
                                     {{QStringLiteral("G1"), c.first.quantity, c.first.price,
                                       R(c.first.quantity * c.first.price, 2)}},
                                     false)));
        if (c.bought != 0)
            buy(c.bought, 10);
        sell(c.sold);
        const qint64 id = scalar(QStringLiteral("select Id from FirstStock")).toLongLong();
        if (c.changedTo)
            ASSERT_TRUE(
                isDone(opening.edit(id, c.changedTo->quantity, c.changedTo->price,
                                    R(c.changedTo->quantity * c.changedTo->price, 2), QString())))
                << c.name;
        else
            ASSERT_TRUE(isDone(opening.remove(id))) << c.name;
        expectStock(c.quantity, c.costSum, c.costPrice, c.name);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select R(sum(InCostSum), 4) from GsInOutDlt "
                                               "where OpType = ?"),
                                {TQMExportStock::revaluationText()}),
                         c.row)
            << c.name;
        // Changed back, the opening's value rows go with the change: the stock is as before.
        if (c.changedTo) {
            ASSERT_TRUE(isDone(opening.edit(id, c.first.quantity, c.first.price,
                                            R(c.first.quantity * c.first.price, 2), QString())));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                             {TQMExportStock::revaluationText()})
                          .toInt(),
                      0)
                << c.name;
            expectBooksExact(std::string(c.name) + " changed back");
        }
    }
}

}  // namespace
