#include "stock/QMExportStock.h"

#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>

using bill::currency;
using bill::nonNull;

const db::Connection& TQMExportStock::conn() const {
    if (!m_conn)
        throw db::DbError(QStringLiteral("数据库未连接"));
    return *m_conn;
}

QString TQMExportStock::stockTable() {
    if (m_checkedTable.isEmpty())
        m_checkedTable = conn().checkedTable(m_table);
    return m_checkedTable;
}

const stock::GoodsStockTable& TQMExportStock::stockRows() {
    if (!m_stockRows)
        m_stockRows.emplace(conn(), stockTable());
    return *m_stockRows;
}

namespace {
// The books keep amounts at four decimals; an amount rounded at more would not add up.
int amountDecimals() {
    return std::min(Login().SumDeci, 4);
}
bool samePair(const QString& g1, const QString& s1, const QString& g2, const QString& s2) {
    return g1.compare(g2, Qt::CaseInsensitive) == 0 && s1.compare(s2, Qt::CaseInsensitive) == 0;
}
// Goods and storage as one key, equal where samePair holds.
QString pairKey(const QString& goodsId, const QString& storageNo) {
    return goodsId.toCaseFolded() + QChar(0x1F) + storageNo.toCaseFolded();
}
}  // namespace

TQMExportStock::Before* TQMExportStock::findBefore(const QString& goodsId,
                                                   const QString& storageNo) {
    // Found by key, not by a pass over the list: a bill of many lines looks up every line's row.
    const auto it = m_beforeAt.constFind(pairKey(goodsId, storageNo));
    return it == m_beforeAt.cend() ? nullptr : &m_before[*it];
}

TQMExportStock::Before& TQMExportStock::before(const QString& goodsId, const QString& storageNo,
                                               const std::optional<stock::StockRow>& row) {
    if (Before* b = findBefore(goodsId, storageNo))
        return *b;
    Before b;
    b.goodsId = goodsId;
    b.storageNo = storageNo;
    if (row) {
        b.held = true;
        b.quantity = row->quantity;
        b.costPrice = row->costPrice;
        b.costSum = row->costSum;
    }
    m_beforeAt.insert(pairKey(goodsId, storageNo), m_before.size());
    m_before << b;
    return m_before.last();
}

void TQMExportStock::forgetRow(const QString& goodsId, const QString& storageNo) {
    if (Before* b = findBefore(goodsId, storageNo))
        b->now.reset();
}

void TQMExportStock::insertMoved(Before* was, const QString& goodsId, const QString& storageNo,
                                 double quantity, double costPrice, double costSum) {
    stockRows().insert(goodsId, storageNo, quantity, costPrice, costSum);
    // Its Id is not known here: the row is read when judged.
    if (was) {
        was->now.reset();
        was->movedQuantity += quantity;
        was->movedSum += costSum;
    }
}

void TQMExportStock::addMoved(Before* was, const stock::StockRow& row, double quantity,
                              std::optional<double> costPrice, double costSum) {
    stockRows().add(row.id, quantity, costPrice, costSum);
    if (was) {
        was->now = stock::GoodsStockTable::added(row, quantity, costPrice, costSum);
        was->movedQuantity += quantity;
        was->movedSum += costSum;
    }
}

std::optional<stock::StockRow> TQMExportStock::current(const Before& b) {
    return b.now ? b.now : stockRows().find(b.goodsId, b.storageNo);
}

void TQMExportStock::beginPosting(Posting kind) {
    m_posting = true;
    m_kind = kind;
    m_newLines = kind == Posting::Add;
    m_before.clear();
    m_beforeAt.clear();
    m_carried.clear();
    m_dropped.clear();
    m_posted.clear();
}

void TQMExportStock::storedTakenBack() {
    if (!m_posting || m_kind != Posting::Edit)
        return;
    m_newLines = true;
    const stock::GoodsStockTable& table = stockRows();
    for (Before& b : m_before) {
        if (R(b.quantity, 4) > 0)
            continue;
        const std::optional<stock::StockRow> row = current(b);
        if (!row || R(row->quantity, 4) <= 0)
            continue;
        // Without the bill the storage holds goods: its zero or shortage was the bill's own, and
        // so are the revaluations that judged it.
        b.ownLow = true;
        double own = 0;
        b.emptiedFrom.reset();
        for (qsizetype i = 0; i < m_carried.size();) {
            const Carried& c = m_carried[i];
            if (samePair(c.goodsId, c.storageNo, b.goodsId, b.storageNo)) {
                own += c.costSum;
                if (c.brief == emptiedText())
                    b.emptiedFrom = c.price;
                m_dropped << m_carried.takeAt(i);
            } else {
                ++i;
            }
        }
        // Worth less than nothing without the bill, it keeps the price it had (judged below).
        const std::optional<double> kept = priceBeforeEmptied(b);
        const double without = row->costSum - own;
        const double price = kept                ? *kept
                             : R(without, 4) < 0 ? std::max(b.costPrice, 0.0)
                                                 : R(without / row->quantity, Login().PriceDeci);
        b.emptiedFrom = price;
        if (own == 0 && price == row->costPrice)
            continue;
        table.add(row->id, 0, price, -own);
        b.now = stock::GoodsStockTable::added(*row, 0, price, -own);
    }
    // Every other revaluation of the stored lines goes too: the edited lines earn their own, as a
    // new bill would, unless the edit moves every stock exactly as before (they come back). A
    // stock in hand that is short without the bill, whose own revaluations brought it out of the
    // shortage, has the edited lines judged from the shortage.
    for (Before& b : m_before) {
        const double own = carriedSum(b);
        if (R(own, 4) == 0)
            continue;
        for (qsizetype i = 0; i < m_carried.size();) {
            if (samePair(m_carried[i].goodsId, m_carried[i].storageNo, b.goodsId, b.storageNo))
                m_dropped << m_carried.takeAt(i);
            else
                ++i;
        }
        const std::optional<stock::StockRow> row = current(b);
        if (!row)
            continue;
        if (R(b.quantity, 4) > 0 && R(row->quantity, 4) < 0)
            b.shortWithout = true;
        // Re-averaged as the goods taken back came in onto the stock without those rows.
        const double sum = row->costSum - own;
        std::optional<double> price;
        if (R(row->quantity, 4) > 0 && R(sum, 4) >= 0)
            price = R(sum / row->quantity, Login().PriceDeci);
        table.add(row->id, 0, price, -own);
        b.now = stock::GoodsStockTable::added(*row, 0, price, -own);
    }
    // What the stored lines taken back leave in hand worth less than nothing, or a sliver at a
    // runaway cost after their goods went out, is valued as a delete values it; the edited lines
    // start from there.
    for (Before& b : m_before) {
        const std::optional<double> from = std::exchange(b.raisedFrom, std::nullopt);
        const std::optional<stock::StockRow> row = current(b);
        if (!row || R(row->quantity, 4) <= 0)
            continue;
        double price;
        if (R(row->costSum, 4) < 0) {
            price = std::max(b.ownLow && b.emptiedFrom ? *b.emptiedFrom : b.costPrice, 0.0);
            b.writtenDown = {0, belowNothingText()};
        } else if (from && R(row->costSum, 4) > R(2 * row->quantity * *from, amountDecimals())) {
            price = *from;
            b.writtenDown = {0, raisedText()};
        } else {
            continue;
        }
        b.writtenDown->sum = R(R(row->quantity * price, amountDecimals()) - row->costSum, 4);
        table.add(row->id, 0, price, b.writtenDown->sum);
        b.now = stock::GoodsStockTable::added(*row, 0, price, b.writtenDown->sum);
    }
    // The new lines start from the cost price the stock had without the bill, where it is known.
    for (Before& b : m_before) {
        const std::optional<stock::StockRow> row = b.stored ? current(b) : std::nullopt;
        if (!row || !restorable(b, *row))
            continue;
        const double price = b.stored->costPrice;
        if (b.ownLow)
            b.emptiedFrom = price;
        if (price == row->costPrice)
            continue;
        table.add(row->id, 0, price, 0);
        b.now = stock::GoodsStockTable::added(*row, 0, price, 0);
    }
}

void TQMExportStock::noteMove(Before* was, const std::optional<stock::StockRow>& row) {
    if (!was || !m_newLines || was->firstMoved)
        return;
    was->firstMoved = true;
    if (row)
        was->linesFrom = row->costPrice;
    if (!row || !row->complete)
        return;
    // A stock the stored bill remembers nothing of, left empty by its reversal, is as good as
    // none: its row goes when the bill is deleted.
    if (was->storedRows && !was->stored && sameAt(row->quantity, 0, 4) &&
        sameAt(row->costSum, 0, 4))
        return;
    // The revaluations an edit carries go back in as the bill's own rows: without them the
    // value is the one the bill found.
    was->memory = Memory{row->quantity, R(row->costSum - carriedSum(*was), 4), row->costPrice};
}

double TQMExportStock::carriedSum(const Before& b) const {
    double sum = 0;
    for (const Carried& c : m_carried)
        if (samePair(c.goodsId, c.storageNo, b.goodsId, b.storageNo))
            sum += c.costSum;
    return sum;
}

void TQMExportStock::readStoredMemory(Before& b, const QString& billNo) {
    // The first row that has a memory: a row of no movement may come before it.
    const QVariantList r = conn().row(
        QStringLiteral("select Id, QtyBefore, CostSumBefore, CostPriceBefore from GsInOutDlt "
                       "where BillNo = ? and GoodsId = ? and StorageNo = ? "
                       "order by CostPriceBefore is null, Id limit 1"),
        {billNo, b.goodsId, b.storageNo});
    if (r.isEmpty())
        return;
    b.storedRows = true;
    b.storedRow = r[0].toLongLong();
    b.storedBill = billNo;
    if (!r[1].isNull() && !r[2].isNull() && !r[3].isNull())
        b.stored = Memory{r[1].toDouble(), r[2].toDouble(), r[3].toDouble()};
}

bool TQMExportStock::restorable(const Before& b, const stock::StockRow& row) {
    if (!b.stored || !row.complete || !sameAt(row.quantity, b.stored->quantity, 4) ||
        !sameAt(row.costSum - carriedSum(b), b.stored->costSum, 4))
        return false;
    return !movedSince(b);
}

bool TQMExportStock::movedSince(const Before& b) {
    // A later movement of another bill made the stock what it is: the price it had before the
    // bill is no longer the one without it.
    return b.storedRows &&
           conn()
               .scalar(QStringLiteral("select exists (select 1 from GsInOutDlt where Id > ? and "
                                      "GoodsId = ? and StorageNo = ? and "
                                      "coalesce(BillNo, '') <> ?)"),
                       {b.storedRow, b.goodsId, b.storageNo, b.storedBill})
               .toBool();
}

void TQMExportStock::keepStoredMemory(const Before& b) {
    if (!b.storedRows || !b.memoryRow || !sameAt(b.movedQuantity, 0, 4) ||
        !sameAt(b.movedSum, 0, 4))
        return;
    const auto same = [](const std::optional<Memory>& x, const std::optional<Memory>& y) {
        return x.has_value() == y.has_value() &&
               (!x || (x->quantity == y->quantity && x->costSum == y->costSum &&
                       x->costPrice == y->costPrice));
    };
    if (same(b.stored, b.memory))
        return;
    const QVariant none(QMetaType::fromType<double>());
    conn().execute(QStringLiteral("update GsInOutDlt set QtyBefore = ?, CostSumBefore = ?, "
                                  "CostPriceBefore = ? where Id = ?"),
                   {b.stored ? currency(b.stored->quantity) : none,
                    b.stored ? currency(b.stored->costSum) : none,
                    b.stored ? bill::stored(b.stored->costPrice) : none, b.memoryRow});
}

double TQMExportStock::averageCost(const stock::StockRow& row, double quantity, Op op) {
    // Every out at the stock's cost takes value / quantity exactly, rounded once at the amount
    // decimals, not the cost price rounded at the price decimals. Negative stock is valued at its
    // cost price: an average over a quantity at or below zero would divide by a quantity near
    // zero. An out past zero takes what the stock holds and the shortage at the cost price, so
    // the shortage it leaves is worth its quantity at that price.
    const int deci = amountDecimals();
    if (R(row.quantity, 4) <= 0)
        return R(quantity * row.costPrice, deci);
    if (op == Op::Out && R(quantity - row.quantity, 4) > 0)
        return R(row.costSum + (quantity - row.quantity) * row.costPrice, deci);
    return R(quantity * row.costSum / row.quantity, deci);
}

double TQMExportStock::MoveAtAverageCost(const Movement& m) {
    const QString& goodsId = m.goodsId;
    const QString& storageNo = m.storageNo;
    const double quantity = m.quantity;
    const stock::GoodsStockTable& table = stockRows();
    const int sumDeci = amountDecimals();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    Before* was = m_posting ? &before(goodsId, storageNo, row) : nullptr;
    noteMove(was, row);
    if (!row) {
        // No stock yet: value the movement at the goods item's last purchase price.
        const double price = GoodsTable(conn()).lastInPrice(goodsId);
        const double cost = R(quantity * price, sumDeci);
        insertMoved(was, goodsId, storageNo, sign * quantity, price, sign * cost);
        if (R(sign * quantity, 4) > 0)
            noteCrossing(was, quantity, cost, price);
        return cost;
    }
    const double cost = averageCost(*row, quantity, m.op);
    addMoved(was, *row, sign * quantity, std::nullopt, sign * cost);
    if (R(row->quantity, 4) <= 0 && R(row->quantity + sign * quantity, 4) > 0)
        noteCrossing(was, row->quantity + sign * quantity, row->costSum + sign * cost,
                     row->costPrice);
    return cost;
}

void TQMExportStock::MoveAtCost(const Movement& m) {
    const QString& goodsId = m.goodsId;
    const QString& storageNo = m.storageNo;
    const double quantity = m.quantity;
    double amount = m.amount;
    const stock::GoodsStockTable& table = stockRows();
    const LoginContext& ctx = Login();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    Before* was = m_posting ? &before(goodsId, storageNo, row) : nullptr;
    noteMove(was, row);
    if (!row) {
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        const double price = R(amount / quantity, ctx.PriceDeci);
        const double sum = R(amount, ctx.SumDeci);
        insertMoved(was, goodsId, storageNo, sign * quantity, price, sign * sum);
        if (R(sign * quantity, 4) > 0)
            noteCrossing(was, quantity, sum, amount / quantity);
        return;
    }
    // The ledger row of the movement holds the amount at four decimals; so does the stock.
    amount = R(amount, 4);
    const double n = row->quantity + sign * quantity;
    const bool crossing = R(row->quantity, 4) <= 0 && R(n, 4) > 0;
    // Within a save the stock is revalued once at the end, from what it was before the save
    // began: a bill's own reversal may take it below zero for a moment.
    if (crossing && !was) {
        // Out of negative stock: the stock left is worth what this movement paid a unit; what
        // the old value differs by becomes a value row of its own.
        const double unit = amount / quantity;
        const double value = R(n * unit, amountDecimals());
        const double change = R(value - R(row->costSum + sign * amount, 4), 4);
        table.add(row->id, sign * quantity, R(unit, ctx.PriceDeci), sign * amount + change);
        if (change != 0)
            revaluationRow(goodsId, storageNo, change,
                           QStringLiteral("负库存转正,按本次入库单位成本计价"), m_ledgerItem);
        return;
    }
    double price;
    if (R(n, 4) < 0) {
        // Negative stock keeps the cost price it had; its value waits for the movement that
        // brings it above zero.
        price = row->costPrice;
    } else if (!sameAt(n, 0, 4)) {
        // A stock in hand worth less than nothing keeps its cost price: the posting's end values
        // it at that price, and a shortage the next movement leaves must not carry a price
        // below nothing into what comes back at it.
        const double value = row->costSum + sign * amount;
        // So does a rest that goods going out below their cost (a new line's, or a stored
        // line's taken back) would leave worth more than twice its value at the price the stock
        // had before the bill's new lines (before the posting, for the stored lines): what a
        // return takes back may take the rest down to nothing, or up to twice its worth, and no
        // further; a bill's own first line does not move that price.
        const double from = !was          ? row->costPrice
                            : !m_newLines ? (was->held ? was->costPrice : row->costPrice)
                                          : was->linesFrom.value_or(row->costPrice);
        const bool raised = m.op == Op::Out && was && R(row->quantity, 4) > 0 &&
                            R(value, 4) > R(2 * n * from, amountDecimals());
        if (raised && !was->raisedFrom)
            was->raisedFrom = from;
        price = R(value, 4) < 0 || raised ? row->costPrice : R(value / n, ctx.PriceDeci);
    } else if (m.keepPriceWhenEmptied) {
        price = row->costPrice;
    } else {
        // The movement empties the stock exactly: halfway between the movement's unit price
        // (at the amount decimals, unless the caller names it) and the old cost price, unrounded.
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        price = (m.price ? *m.price : R(amount / quantity, ctx.SumDeci)) + row->costPrice;
        price /= 2;
    }
    addMoved(was, *row, sign * quantity, price, sign * amount);
    if (crossing)
        noteCrossing(was, n, row->costSum + sign * amount, amount / quantity);
}

void TQMExportStock::noteCrossing(Before* was, double quantity, double sum, double unit) {
    if (!was)
        return;
    was->crossing = Before::Crossing{.unit = unit,
                                     .quantity = R(quantity, 4),
                                     .sum = R(sum, 4),
                                     .value = R(quantity * unit, amountDecimals())};
}

TQMExportStock::Cost TQMExportStock::MoveAtCostPrice(const Movement& m, std::optional<Cost> kept) {
    const stock::GoodsStockTable& table = stockRows();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(m.goodsId, m.storageNo);
    Before* was = m_posting ? &before(m.goodsId, m.storageNo, row) : nullptr;
    noteMove(was, row);
    if (!row) {
        const double price = m.price.value_or(0);
        insertMoved(was, m.goodsId, m.storageNo, sign * m.quantity, price, sign * m.amount);
        return {price, m.amount};
    }
    Cost cost;
    if (kept) {
        cost = *kept;
    } else {
        cost.sum = averageCost(*row, m.quantity, m.op);
        cost.price = m.quantity != 0 ? R(cost.sum / m.quantity, Login().PriceDeci) : row->costPrice;
    }
    addMoved(was, *row, sign * m.quantity, row->costPrice, sign * cost.sum);
    return cost;
}

TQMExportStock::Repriced TQMExportStock::Reprice(const Movement& m) {
    const stock::GoodsStockTable& table = stockRows();
    const std::optional<stock::StockRow> row = table.find(m.goodsId, m.storageNo);
    if (!row)
        throw db::DbError(QStringLiteral("没有库存: %1").arg(m.goodsId));
    forgetRow(m.goodsId, m.storageNo);
    double change;
    if (sameAt(m.quantity, row->quantity, 4)) {
        change = m.amount - row->costSum;
        table.add(row->id, 0, m.price.value_or(0), change);
    } else {
        const double part = R(row->costPrice * m.quantity, Login().SumDeci);
        change = m.amount - part;
        table.add(row->id, 0,
                  R((row->costSum - m.quantity * row->costPrice + m.amount) / row->quantity, 2),
                  change);
    }
    return {row->costPrice, change};
}

TQMExportStock::Cost TQMExportStock::valueOutsideBills(const QString& goodsId,
                                                       const QString& storageNo, double quantity,
                                                       double costSum, double had,
                                                       const QString& briefPrefix) {
    const int deci = amountDecimals();
    const double q = R(quantity, 4);
    const double price = had > 0 ? had : 0.0;
    Cost kept{q != 0 ? R(costSum / q, Login().PriceDeci) : had, R(costSum, 4)};
    QString brief;
    if (q == 0) {
        kept.sum = 0;
        brief = emptiedText();
    } else if (q < 0) {
        kept = {price, R(q * price, deci)};
        brief = QStringLiteral("负库存按成本价计价");
    } else if (kept.sum < 0) {
        kept = {price, R(q * price, deci)};
        brief = belowNothingText();
    }
    const double change = R(kept.sum - costSum, 4);
    if (change != 0)
        revaluationRow(goodsId, storageNo, change, briefPrefix + brief, m_ledgerItem,
                       q == 0 ? had : 0.0);
    return kept;
}

std::optional<double> TQMExportStock::priceBeforeEmptied(const Before& b) {
    // Emptied again by a later bill, the stock has that bill's price: the goods brought back
    // take the average of what they are worth.
    if (R(b.quantity, 4) != 0 || R(b.costSum, 4) != 0 || movedSince(b))
        return std::nullopt;
    // An emptying at the cost price left it on the empty stock; one at a price of its own
    // revalued the rest and recorded it.
    return b.emptiedFrom.value_or(b.costPrice);
}

void TQMExportStock::revalue(const Before& b, bool asBefore) {
    const stock::GoodsStockTable& table = stockRows();
    // What the movements wrote is known: read only a row something else wrote.
    std::optional<stock::StockRow> row = b.now ? b.now : table.find(b.goodsId, b.storageNo);
    if (!row)
        return;
    // Taken back, the bill leaves the stock as it found it: at the cost price it found too. A
    // shortage it found in the middle of an edit is still judged below.
    std::optional<double> shortPrice;
    if (m_kind == Posting::Delete && restorable(b, *row)) {
        if (row->costPrice != b.stored->costPrice)
            table.add(row->id, 0, b.stored->costPrice, 0);
        // What an edit's stored lines left for a moment is no stock to give back as it was: one
        // in hand worth less than nothing is judged below.
        if (R(row->quantity, 4) >= 0 && (R(row->quantity, 4) == 0 || R(row->costSum, 4) >= 0))
            return;
        if (R(row->quantity, 4) < 0)
            shortPrice = b.stored->costPrice;
    }
    // A stock the save left as it found it is not judged again, and keeps its cost price (the
    // reversal re-averages it). Not so a shortage that was the bill's own in an edit that moved
    // another stock: a delete prices the goods without the bill, and the edited lines' shortage
    // takes that price.
    const bool ownShortage =
        m_kind == Posting::Edit && !asBefore && b.ownLow && R(row->quantity, 4) < 0;
    if (!shortPrice && !ownShortage && sameAt(row->quantity, b.quantity, 4) &&
        sameAt(row->costSum, b.costSum, 4)) {
        if (row->costPrice != b.costPrice)
            table.add(row->id, 0, b.costPrice, 0);
        return;
    }
    const bool ownLow =
        b.ownLow || (m_kind == Posting::Delete && R(b.quantity, 4) <= 0 && R(row->quantity, 4) > 0);
    if (ownLow && m_kind == Posting::Delete && R(row->costSum, 4) >= 0) {
        // The stock the bill had emptied is back as it was without it, at its old cost price
        // (re-averaged when another bill has moved it since).
        const double price =
            priceBeforeEmptied(b).value_or(R(row->costSum / row->quantity, Login().PriceDeci));
        if (price != row->costPrice)
            table.add(row->id, 0, price, 0);
        return;
    }
    // The cost price the stock had before the judged movements: an edit's new lines start from
    // the stock without the bill, as a new bill would after the delete.
    const bool fromLines = m_kind == Posting::Edit && b.linesFrom;
    const double found = fromLines ? *b.linesFrom : b.costPrice;
    double value;
    std::optional<double> price;
    double recorded = 0;
    QString brief;
    const bool wasShort = R(b.quantity, 4) < 0 || b.shortWithout;
    if (wasShort && R(row->quantity, 4) > 0 && !ownLow) {
        // Out of a shortage: what the movement that brought the stock above zero left is worth
        // what it paid a unit; what the bill's later lines brought comes on top at its own cost.
        // A stock that was empty, not short, needs no such row: it is the moving average of
        // what the bill brought.
        const Before::Crossing c =
            b.crossing
                ? *b.crossing
                : Before::Crossing{.unit = row->costPrice,
                                   .quantity = R(row->quantity, 4),
                                   .sum = R(row->costSum, 4),
                                   .value = R(row->quantity * row->costPrice, amountDecimals())};
        const double unit = c.unit > 0 ? c.unit : 0.0;
        if (sameAt(row->quantity, c.quantity, 4) && sameAt(row->costSum, c.sum, 4)) {
            price = R(unit, Login().PriceDeci);
            value = c.unit > 0 ? c.value : 0.0;
        } else {
            value = R(row->costSum + (c.unit > 0 ? c.value : 0.0) - c.sum, 4);
            if (value < 0)
                value = R(row->quantity * unit, amountDecimals());
            price = R(value / row->quantity, Login().PriceDeci);
        }
        brief = QStringLiteral("负库存转正,按本次入库单位成本计价");
    } else if (R(row->quantity, 4) == 0) {
        value = 0;
        recorded = b.emptiedFrom.value_or(b.costPrice);
        brief = emptiedText();
    } else if (R(row->quantity, 4) > 0 && R(row->costSum, 4) < 0) {
        // An edit's stock that only the bill had emptied had the price it had without the bill.
        const double old = b.ownLow && b.emptiedFrom ? *b.emptiedFrom : found;
        price = old > 0 ? old : 0.0;
        value = R(row->quantity * *price, amountDecimals());
        brief = belowNothingText();
    } else if (R(row->quantity, 4) > 0 && b.raisedFrom &&
               R(row->costSum, 4) > R(2 * row->quantity * *b.raisedFrom, amountDecimals())) {
        price = *b.raisedFrom;
        value = R(row->quantity * *price, amountDecimals());
        brief = raisedText();
    } else if (R(row->quantity, 4) < 0) {
        // A shortage is worth its quantity at its cost price, whatever the movements left: a
        // purchase into it, or an earlier purchase taken back, must not give it a value of the
        // other sign or one that runs away. The price is the one the stock had before the save:
        // the save's own movements may have averaged a few hundredths in passing.
        const double old = shortPrice                           ? *shortPrice
                           : (b.held || fromLines) && found > 0 ? found
                                                                : row->costPrice;
        price = old > 0 ? old : 0.0;
        value = R(row->quantity * *price, amountDecimals());
        if (*price == row->costPrice)
            price.reset();
        brief = QStringLiteral("负库存按成本价计价");
    } else {
        return;
    }
    const double change = R(value - row->costSum, 4);
    if (change == 0 && !price)
        return;
    table.add(row->id, 0, price, change);
    if (change != 0)
        revaluationRow(b.goodsId, b.storageNo, change, brief,
                       m_kind == Posting::Delete ? 0 : b.lastItem, recorded);
}

void TQMExportStock::endPosting() {
    if (!m_posting)
        return;
    const stock::GoodsStockTable& table = stockRows();
    // The stored lines' revaluations go with the line of the same goods and storage (the same
    // line when it is still there), or out of the stock when the bill no longer moves them.
    QList<Carried> carried = std::exchange(m_carried, {});
    // An edit that moved every stock exactly as before is the bill saved again unchanged: what
    // was taken out comes back, and the save changes nothing. Any other edit is judged as a
    // delete and a new bill are, its unchanged lines too.
    const bool asBefore = m_kind == Posting::Edit &&
                          std::all_of(m_before.cbegin(), m_before.cend(), [](const Before& b) {
                              return sameAt(b.movedQuantity, 0, 4) && sameAt(b.movedSum, 0, 4);
                          });
    for (const Carried& d : std::exchange(m_dropped, {}))
        for (Before& b : m_before) {
            if (!samePair(b.goodsId, b.storageNo, d.goodsId, d.storageNo))
                continue;
            if (asBefore) {
                if (const auto row = current(b)) {
                    table.add(row->id, 0, std::nullopt, d.costSum);
                    b.now = stock::GoodsStockTable::added(*row, 0, std::nullopt, d.costSum);
                    carried << d;
                }
            }
            break;
        }
    // What was written down when the stored lines were taken back: a row of no line, as a
    // delete's; saved again unchanged, it goes back.
    for (Before& b : m_before) {
        if (!b.writtenDown)
            continue;
        if (asBefore) {
            if (const auto row = current(b)) {
                table.add(row->id, 0, std::nullopt, -b.writtenDown->sum);
                b.now = stock::GoodsStockTable::added(*row, 0, std::nullopt, -b.writtenDown->sum);
            }
            continue;
        }
        revaluationRow(b.goodsId, b.storageNo, b.writtenDown->sum, b.writtenDown->brief, 0);
    }
    for (const Carried& c : carried) {
        int item = -1;
        for (const Posted& p : m_posted) {
            if (!samePair(p.goodsId, p.storageNo, c.goodsId, c.storageNo))
                continue;
            if (p.item == c.item) {
                item = p.item;
                break;
            }
            if (item < 0)
                item = p.item;
        }
        if (item >= 0)
            revaluationRow(c.goodsId, c.storageNo, c.costSum, c.brief, item, c.price);
        else if (const auto row = table.find(c.goodsId, c.storageNo)) {
            table.add(row->id, 0, std::nullopt, -c.costSum);
            forgetRow(c.goodsId, c.storageNo);
        }
    }
    for (const Before& b : std::as_const(m_before)) {
        revalue(b, asBefore);
        if (m_kind == Posting::Edit)
            keepStoredMemory(b);
    }
    // A stock row that only the bill taken back had made goes with it.
    if (m_kind != Posting::Add)
        for (const Before& b : std::as_const(m_before))
            table.dropUnused(b.goodsId, b.storageNo);
    m_posting = false;
    m_newLines = false;
    m_before.clear();
    m_beforeAt.clear();
    m_posted.clear();
}

db::RowWriter& TQMExportStock::ledgerRows(Op op) {
    std::optional<db::RowWriter>& rows = op == Op::In ? m_ledgerIn : m_ledgerOut;
    if (!rows) {
        const QString side = op == Op::In ? QStringLiteral("In") : QStringLiteral("Out");
        rows.emplace(
            conn(), QStringLiteral("GsInOutDlt"),
            QStringList{QStringLiteral("Dates"), QStringLiteral("BillNo"), QStringLiteral("OpType"),
                        QStringLiteral("GoodsId"), QStringLiteral("StorageNo"),
                        side + QStringLiteral("Qty"), side + QStringLiteral("Price"),
                        side + QStringLiteral("CostSum"), QStringLiteral("Brief"),
                        QStringLiteral("ItemIndex"), side + QStringLiteral("Sum"),
                        QStringLiteral("QtyBefore"), QStringLiteral("CostSumBefore"),
                        QStringLiteral("CostPriceBefore")});
    }
    return *rows;
}

void TQMExportStock::revaluationRow(const QString& goodsId, const QString& storageNo,
                                    double costSum, const QString& brief, int itemIndex,
                                    double price) {
    InOutDetail({.opType = revaluationText(),
                 .date = m_ledgerDate,
                 .billNo = m_ledgerBillNo,
                 .goodsId = goodsId,
                 .storageNo = storageNo,
                 .price = price,
                 .costSum = costSum,
                 .brief = brief,
                 .itemIndex = itemIndex});
}

void TQMExportStock::InOutDetail(const LedgerRow& r) {
    // The bill's first row of a stock its new lines moved keeps what the stock was before.
    Before* b =
        m_posting && r.opType != revaluationText() ? findBefore(r.goodsId, r.storageNo) : nullptr;
    const Memory* memory = b && b->firstMoved && !b->memoryRow && b->memory ? &*b->memory : nullptr;
    const QVariant none(QMetaType::fromType<double>());
    ledgerRows(r.op).insert({text::dateText(r.date), nonNull(r.billNo), nonNull(r.opType),
                             nonNull(r.goodsId), nonNull(r.storageNo), currency(r.quantity),
                             currency(r.price), currency(r.costSum), nonNull(r.brief), r.itemIndex,
                             currency(r.sum), memory ? currency(memory->quantity) : none,
                             memory ? currency(memory->costSum) : none,
                             memory ? bill::stored(memory->costPrice) : none});
    if (!m_posting)
        return;
    m_posted << Posted{r.goodsId, r.storageNo, r.itemIndex};
    if (b) {
        b->lastItem = r.itemIndex;
        if (b->firstMoved && !b->memoryRow)
            b->memoryRow = conn().lastInsertId();
    }
}

void TQMExportStock::DeleteInOutDetail(const QString& billNo, const QString& goodsId,
                                       const QString& storageNo, int itemIndex) {
    const stock::GoodsStockTable& table = stockRows();
    if (m_posting) {
        Before& b = before(goodsId, storageNo, table.find(goodsId, storageNo));
        // Read while all the bill's rows of the stock are there.
        if (!b.storedRows)
            readStoredMemory(b, billNo);
    }
    double revalued = 0;
    conn().read(
        QStringLiteral("select InCostSum, Brief, InPrice from GsInOutDlt where BillNo = ? and "
                       "GoodsId = ? and StorageNo = ? and ItemIndex = ? and OpType = ? and "
                       "coalesce(InQty, 0) = 0 order by Id"),
        {billNo, goodsId, storageNo, itemIndex, revaluationText()}, [&](QSqlQuery& q) {
            while (q.next()) {
                const double price = q.value(2).toDouble();
                if (m_posting && m_kind == Posting::Edit) {
                    m_carried << Carried{
                        goodsId, storageNo, itemIndex, q.value(0).toDouble(), q.value(1).toString(),
                        price};
                } else {
                    revalued += q.value(0).toDouble();
                    if (m_posting && q.value(1).toString() == emptiedText())
                        before(goodsId, storageNo, std::nullopt).emptiedFrom = price;
                }
            }
        });
    if (revalued != 0) {
        if (const auto row = table.find(goodsId, storageNo))
            table.add(row->id, 0, std::nullopt, -revalued);
        forgetRow(goodsId, storageNo);
    }
    conn().execute(QStringLiteral("delete from GsInOutDlt where BillNo = ? and GoodsId = ? and "
                                  "StorageNo = ? and ItemIndex = ?"),
                   {billNo, goodsId, storageNo, itemIndex});
}

void TQMExportStock::FundDetail(const JournalRow& r) {
    if (!m_journal)
        m_journal.emplace(conn(), QStringLiteral("FundGetPayDlt"),
                          QStringList{QStringLiteral("Dates"), QStringLiteral("AccountNo"),
                                      QStringLiteral("Brief"), QStringLiteral("OriginalNo"),
                                      QStringLiteral("FundBillNo"), QStringLiteral("Name"),
                                      QStringLiteral("GetSum"), QStringLiteral("PaySum"),
                                      QStringLiteral("Optype")});
    m_journal->insert({text::dateText(r.date), nonNull(r.accountNo), nonNull(r.brief),
                       nonNull(r.originalNo), nonNull(r.fundBillNo), nonNull(r.name),
                       currency(r.getSum), currency(r.paySum), nonNull(r.opType)});
}

void TQMExportStock::DeleteFundDetail(const QString& fundBillNo) {
    if (fundBillNo.trimmed().isEmpty())
        return;
    conn().execute(QStringLiteral("delete from FundGetPayDlt where FundBillNo = ?"), {fundBillNo});
}

void TQMExportStock::AccountBalance(Op op, const QString& accountId, double sum) {
    const double signedSum = op == Op::In ? sum : -sum;
    static thread_local const db::Statement update(
        QStringLiteral("update AccountSet set BalanceSum = R(BalanceSum + ?, 4) where Id = ?"));
    conn().execute(update, {currency(signedSum), accountId});
}
