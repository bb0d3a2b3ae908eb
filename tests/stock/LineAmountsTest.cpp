/*
 * Checks the line arithmetic: a table of quantity, price, rebate, tax and rounding cases goes
 * through lineAmount, then computeLine and applyWholeBillDiscount are run on a dataset of bill
 * lines. The dataset tests set the login's tax-in-price flag and decimal places before computing.
 */
#include "StockFixture.h"
#include "platform/data/DataSet.h"
#include "stock/LineAmounts.h"

namespace {

using stock::lineAmount;

TEST(LineAmounts, TableOfCases) {
    struct Case {
        double q, p, rebate, tax;
        bool taxInPrice;
        int sumDeci;
        double sums, taxSums;
    };
    // Rebate 0 and rebate 1 both leave the amount whole: 3 × 10 with 17% tax gives 35.10, tax
    // 5.10. With the tax in the price, 3 × 11.7 = 35.10 already holds it, and the tax is 35.10 /
    // 1.17 × 0.17 = 5.10.
    const Case cases[] = {
        {3, 10, 0.9, 0.17, false, 2, 31.59, 5.10},
        {3, 10, 0, 0.17, false, 2, 35.10, 5.10},
        {3, 10, 0.9, 0, false, 2, 27, 0},
        {3, 11.7, 0, 0.17, true, 2, 35.10, 5.10},
        {3, 11.7, 0.9, 0.17, true, 2, 31.59, 5.10},
        {3, 11.7, 0.9, 0, true, 2, 31.59, 0},
        {1, 2.5, 0, 0, false, 0, 2, 0},  // ties to even
        {1, 3.5, 0, 0, false, 0, 4, 0},
        {3, 0, 0.9, 0.17, false, 2, 0, 0},
        {3, 10, 1, 0.17, false, 2, 35.10, 5.10},  // rebate 1 is no rebate
    };
    for (const Case& c : cases) {
        const auto a = lineAmount(c.q, c.p, c.rebate, c.tax, c.taxInPrice, c.sumDeci);
        EXPECT_DOUBLE_EQ(a.sums, c.sums) << c.q << " " << c.p << " " << c.rebate << " " << c.tax;
        EXPECT_DOUBLE_EQ(a.taxSums, c.taxSums) << c.q << " " << c.p << " " << c.rebate;
    }
}

// Builds an open dataset with the six double fields that computeLine reads and writes. The parent
// owns it, so the tests delete nothing.
data::DataSet* makeLines(QObject* parent) {
    auto* ds = new data::DataSet(parent);
    QList<data::Field> f;
    for (const char* n : {"Quantity", "Price", "Rebate", "TaxRate", "TaxSums", "Sums"})
        f << data::Field(QString::fromLatin1(n), {}, QMetaType::Double);
    ds->setFields(f);
    ds->open();
    return ds;
}

TEST(LineAmounts, EmptyInputsBecomeZeroAndAClearedPriceZeroesTheLine) {
    Login().IfTaxPrice = false;
    Login().SumDeci = 2;
    QObject owner;
    data::DataSet& ds = *makeLines(&owner);
    // Rebate and tax rate are left empty here, and computeLine fills them with 0.0.
    ds.append();
    ds.setValue(QStringLiteral("Quantity"), 3.0);
    ds.setValue(QStringLiteral("Price"), 10.0);
    stock::computeLine(ds);
    EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("Sums")), 30);
    EXPECT_EQ(ds.value(QStringLiteral("Rebate")), QVariant(0.0));
    EXPECT_EQ(ds.value(QStringLiteral("TaxRate")), QVariant(0.0));
    // A cleared price is written back as 0.0, and the line's amount drops to 0.
    ds.setValue(QStringLiteral("Price"), QVariant());
    stock::computeLine(ds);
    EXPECT_EQ(ds.value(QStringLiteral("Price")), QVariant(0.0));
    EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("Sums")), 0);
}

TEST(LineAmounts, WholeBillDiscountSetsEveryRebateAndZeroLeavesThem) {
    Login().IfTaxPrice = false;
    Login().SumDeci = 2;
    QObject owner;
    data::DataSet& ds = *makeLines(&owner);
    for (double p : {10.0, 20.0}) {
        ds.append();
        ds.setValue(QStringLiteral("Quantity"), 2.0);
        ds.setValue(QStringLiteral("Price"), p);
        stock::computeLine(ds);
        ds.post();
    }
    // 95 becomes a rebate of 0.95 on every line: 2 × 10 × 0.95 = 19 and 2 × 20 × 0.95 = 38.
    stock::applyWholeBillDiscount(ds, 95);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Rebate")).toDouble(), 0.95);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Sums")).toDouble(), 19);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, QStringLiteral("Sums")).toDouble(), 38);
    // Zero and a negative discount leave each line's rebate and amount as they were.
    stock::applyWholeBillDiscount(ds, 0);
    stock::applyWholeBillDiscount(ds, -5);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, QStringLiteral("Rebate")).toDouble(), 0.95);
    EXPECT_DOUBLE_EQ(ds.valueAt(1, QStringLiteral("Sums")).toDouble(), 38);
}

}  // namespace
