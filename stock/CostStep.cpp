/*
 * Implements the moving-average step. ruleOf picks how a row of a bill kind is valued, and comesIn
 * tells whether the row brings goods in. step applies one row to a State: for the average rules
 * and re-pricing it also sets the row's cost. It returns a Judged that holds the correction made
 * when the stock comes out of a shortage, is emptied, runs short or drops below nothing.
 * Quantities and sums are rounded at 4 decimals, prices at the set's price decimals, and
 * valuations at the sum decimals, capped at 4.
 */
#include "stock/CostStep.h"

#include "platform/text/Round.h"
#include "stock/QMExportStock.h"

#include <algorithm>
#include <cmath>

namespace stock::cost {

namespace {

// Values a quantity at the average of the moment. When nothing is held it uses the cost price. An
// outflow larger than the stock takes the whole sum plus the excess at the cost price. Otherwise
// it takes a proportional share of the sum. For example, with 10 held worth 50, taking 4 gives 20,
// and taking 12 at price 5 gives 50 + 2×5 = 60.
double averageOf(const State& st, double quantity, bool out, const Decimals& d) {
    const int deci = std::min(d.sum, 4);
    if (R(st.quantity, 4) <= 0)
        return R(quantity * st.price, deci);
    if (out && R(quantity - st.quantity, 4) > 0)
        return R(st.sum + (quantity - st.quantity) * st.price, deci);
    return R(quantity * st.sum / st.quantity, deci);
}

}  // namespace

// A transfer-in text always counts as incoming and a transfer-out text never does. Any other row
// counts as incoming only when both its out quantity and its out cost round to zero.
bool comesIn(const QString& opType, double outQty, double outCost) {
    return opType == QStringLiteral("调拨入仓") ||
           (opType != QStringLiteral("调拨出仓") && R(outQty, 4) == 0 && R(outCost, 4) == 0);
}

// Names are compared with case, unlike billKindByMaster. For example, GoodsMove going out and
// GoodsOut are valued at the average, while GoodsIn in and GoodsInT out fall through to their own
// amount.
Rule ruleOf(const QString& masterTable, bool in) {
    if (masterTable == u"GoodsOut" || masterTable == u"GoodsOtherOut" ||
        (masterTable == u"GoodsMove" && !in))
        return Rule::OutAverage;
    if (masterTable == u"GoodsOtherIn" || masterTable == u"GoodsCheck")
        return Rule::InAverage;
    if (masterTable == u"GoodsChgPrice")
        return Rule::Reprice;
    return in ? Rule::InOwn : Rule::OutOwn;
}

Judged step(State& st, Rule rule, double moved, double& cost, const RepriceLine& line,
            const Decimals& d, bool costGiven) {
    const int deci = std::min(d.sum, 4);
    Judged j;
    const double q0 = R(st.quantity, 4);
    if (rule == Rule::Reprice) {
        // Nothing held, nothing re-priced; the whole stock at the line's price, a part of it
        // taken out at the cost price and back at the line's amount.
        if (!costGiven)
            cost = 0;
        // When the line covers the whole stock, the cost brings the sum to the stock at the line's
        // price. For example, 10 held worth 50, re-priced at 6, gives a cost of 10.
        if (q0 > 0 && R(line.quantity, 4) >= q0) {
            if (!costGiven)
                cost = R(R(q0 * line.price, deci) - st.sum, 4);
            st.price = line.price;
        } else if (q0 > 0) {
            if (!costGiven)
                cost = R(line.sums - R(st.price * line.quantity, d.sum), 4);
            // When only part of the stock is re-priced, that part is taken out at the old price
            // and put back at the line's amount. With nothing held, the cost stays 0 (unless
            // given) and the price is unchanged.
            st.price = R((st.sum - line.quantity * st.price + line.sums) / q0, d.price);
        }
        st.sum = R(st.sum + cost, 4);
        return j;
    }
    if (costGiven) {
        // the row's stored cost stands
    } else if (rule == Rule::InAverage) {
        // A negative movement, such as a stock-take loss, is valued as an outflow at the average
        // and given a negative cost.
        cost = (moved < 0 ? -1 : 1) * averageOf(st, std::abs(moved), moved < 0, d);
    } else if (rule == Rule::OutAverage) {
        cost = -averageOf(st, -moved, true, d);
    }
    const bool own = rule == Rule::InOwn || rule == Rule::OutOwn;
    const double q1 = R(st.quantity + moved, 4);
    const double s1 = R(st.sum + cost, 4);
    double value = s1;
    if (R(moved, 4) > 0) {
        const double unit = cost / moved;
        // Coming out of a shortage revalues the whole new stock at the row's unit price, floored
        // at 0. For example, with −2 held and 5 coming in at a cost of 30, the unit price is 6 and
        // the value is 3×6 = 18.
        if (q0 <= 0 && q1 > 0) {
            value = R(q1 * std::max(unit, 0.0), deci);
            st.price = R(std::max(unit, 0.0), d.price);
            j.brief = TQMExportStock::outOfShortageText();
        } else if (q1 == 0) {
            value = 0;
            j.recorded = st.price;
            if (own)
                st.price = (R(unit, d.sum) + st.price) / 2;
            j.brief = TQMExportStock::emptiedText();
        } else if (q1 < 0) {
            value = R(q1 * st.price, deci);
            j.brief = TQMExportStock::shortageText();
        } else if (s1 < 0) {
            value = R(q1 * std::max(st.price, 0.0), deci);
            j.brief = TQMExportStock::belowNothingText();
        } else if (own) {
            st.price = R(s1 / q1, d.price);
        } else if (std::abs(s1 / q1 - st.price) > 0.01 + 1e-9) {
            st.price = R(s1 / q1, d.price);
        }
    } else if (R(moved, 4) < 0) {
        if (q1 < 0) {
            value = R(q1 * st.price, deci);
            j.brief = TQMExportStock::shortageText();
        } else if (q1 == 0) {
            value = 0;
            j.recorded = st.price;
            if (own)
                st.price = (R(-cost / -moved, d.sum) + st.price) / 2;
            j.brief = TQMExportStock::emptiedText();
        } else if (s1 < 0) {
            value = R(q1 * std::max(st.price, 0.0), deci);
            j.brief = TQMExportStock::belowNothingText();
        } else if (own && s1 > R(2 * q1 * st.price, deci)) {
            value = R(q1 * st.price, deci);
            j.brief = TQMExportStock::raisedText();
        } else if (own) {
            st.price = R(s1 / q1, d.price);
        }
    }
    // change is the correction that takes the sum to value. When it rounds to zero the brief is
    // dropped, so a row with no correction carries no text.
    j.change = R(value - s1, 4);
    if (j.change == 0)
        j.brief.clear();
    st.quantity = q1;
    st.sum = R(s1 + j.change, 4);
    return j;
}

}  // namespace stock::cost
