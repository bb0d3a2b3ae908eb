/*
 * Works out a bill line's amount and tax from quantity, price, rebate and tax rate, and writes
 * them into the current row of a DataSet. computeLine turns empty inputs into 0 and takes the
 * tax-in-price setting and the decimals from the login context. applyWholeBillDiscount sets the
 * rebate on each line that has goods, recomputes it through computeLine, posts it, and returns to
 * the row that was current.
 */
#include "stock/LineAmounts.h"

#include "base/LoginContext.h"
#include "platform/data/DataSet.h"
#include "platform/text/Round.h"

namespace stock {

LineAmount lineAmount(double quantity, double price, double rebate, double taxRate, bool taxInPrice,
                      int sumDeci) {
    // Products run left to right from quantity × price; R is applied once to the result.
    const double amount = quantity * price;
    LineAmount out;
    if (taxInPrice) {
        // The entered price already holds the tax. The tax is the share of the undiscounted
        // amount: quantity 2 at 11.3 with rate 0.13 gives amount 22.6 and tax 22.6 × 0.13 / 1.13 =
        // 2.6.
        out.sums = R(rebate != 0 ? amount * rebate : amount, sumDeci);
        out.taxSums = R(amount * taxRate / (taxRate + 1), sumDeci);
        return out;
    }
    // The tax is added on top. Amount 100 with rebate 0.9 and rate 0.13 gives sums R(100 × 0.9 ×
    // 1.13) = 101.7 and tax R(100 × 0.13) = 13.
    if (rebate != 0 && taxRate != 0)
        out.sums = R(amount * rebate * (taxRate + 1), sumDeci);
    else if (rebate != 0)
        out.sums = R(amount * rebate, sumDeci);
    else if (taxRate != 0)
        out.sums = R(amount * (taxRate + 1), sumDeci);
    else
        out.sums = R(amount, sumDeci);
    out.taxSums = taxRate != 0 ? R(amount * taxRate, sumDeci) : 0.0;
    return out;
}

void computeLine(data::DataSet& lines) {
    // No current row, as in an empty set, leaves everything unchanged.
    if (lines.currentRow() < 0)
        return;
    lines.edit();
    static const char* const inputs[] = {"Quantity", "Price", "Rebate", "TaxRate"};
    for (const char* name : inputs) {
        const QString field = QString::fromLatin1(name);
        const QVariant v = lines.value(field);
        // A null or blank input is stored as 0, so number() below and the saved row both see 0.
        if (v.isNull() || v.toString().trimmed().isEmpty())
            lines.setValue(field, 0.0);
    }
    const LoginContext& ctx = Login();
    const LineAmount a =
        lineAmount(lines.number(QStringLiteral("Quantity")), lines.number(QStringLiteral("Price")),
                   lines.number(QStringLiteral("Rebate")), lines.number(QStringLiteral("TaxRate")),
                   ctx.IfTaxPrice, ctx.SumDeci);
    lines.setValue(QStringLiteral("Sums"), a.sums);
    lines.setValue(QStringLiteral("TaxSums"), a.taxSums);
}

void applyWholeBillDiscount(data::DataSet& lines, double percent) {
    // The negated comparison also turns away NaN, which fails every comparison.
    if (!(percent > 0) || lines.isEmpty())
        return;
    const int keep = lines.currentRow();
    // Without a GoodsId field the index is −1, and every row counts as begun.
    const int goods = lines.fieldIndex(QStringLiteral("GoodsId"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        // A line not begun (no goods yet) stays empty.
        if (goods >= 0 && lines.valueAt(row, goods).toString().trimmed().isEmpty())
            continue;
        lines.moveTo(row);
        lines.edit();
        lines.setValue(QStringLiteral("Rebate"), percent / 100);
        // computeLine does not post, so each row is posted here before moving on.
        computeLine(lines);
        lines.post();
    }
    lines.moveTo(keep);
}

}  // namespace stock
