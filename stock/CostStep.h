#pragma once

#include <QString>

// The moving average's one step: how a ledger row moves a stock at its moment. The poster's
// re-valuation walks a history with it, and an older set's upgrade records the stock after each
// row with it, so both move the cost price by the same rules.
namespace stock::cost {

// A stock's state in a re-valuation.
struct State {
    double quantity = 0, sum = 0, price = 0;
};
// How a ledger row values its movement.
enum class Rule {
    InOwn,       // goods in at their own cost
    OutOwn,      // goods out at their own amount (a purchase return)
    InAverage,   // goods in (or out, a stock-take's loss) at the average of the moment
    OutAverage,  // goods out at the average of the moment
    Reprice,     // a re-pricing line: its price for the quantity then held
};
// What a moment itself has, as a revaluation row.
struct Judged {
    double change = 0;
    QString brief;
    double recorded = 0;  // the price the row records (the cost price before an emptying)
};
struct RepriceLine {
    double quantity = 0, price = 0, sums = 0;
};
// The set's decimals the figures are rounded at.
struct Decimals {
    int price = 2, sum = 2;
};

// Whether a ledger row brings goods in (its movement text and out columns).
bool comesIn(const QString& opType, double outQty, double outCost);
// The rule a row of a bill kind (its master table) is valued by; a sales return goes at its
// sale's cost (InOwn) where it names one, which the caller judges.
Rule ruleOf(const QString& masterTable, bool in);

// One row taken at its moment: moved is the signed quantity, cost the signed amount (set here for
// the average rules and a re-pricing, unless costGiven: the row's stored cost stands); the state
// moves on, what the moment itself has included.
Judged step(State& st, Rule rule, double moved, double& cost, const RepriceLine& line,
            const Decimals& d, bool costGiven = false);

}  // namespace stock::cost
