#pragma once

namespace data {
class DataSet;
}

namespace stock {

struct LineAmount {
    double sums = 0;     // the line's amount, tax included
    double taxSums = 0;  // its tax, taken on quantity × price before the rebate
};

// Amount and tax of a line from quantity, price, rebate (0: none) and tax rate (0: none), with
// prices entered with or without tax; both rounded once to sumDeci.
LineAmount lineAmount(double quantity, double price, double rebate, double taxRate, bool taxInPrice,
                      int sumDeci);

// Recomputes Sums and TaxSums of the current line of a bill's lines, after empty Quantity,
// Price, Rebate and TaxRate became 0. Uses IfTaxPrice and SumDeci of the login context.
void computeLine(data::DataSet& lines);

// The whole-bill discount in percent: above 0 every line with goods gets Rebate := percent / 100
// and is recomputed; 0, negative or empty leaves the rebates alone.
void applyWholeBillDiscount(data::DataSet& lines, double percent);

}  // namespace stock
