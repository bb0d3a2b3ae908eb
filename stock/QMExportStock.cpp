#include "stock/QMExportStock.h"

#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/BillKinds.h"
#include "stock/GoodsStockTable.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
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
    if (was)
        was->now.reset();
}

void TQMExportStock::addMoved(Before* was, const stock::StockRow& row, double quantity,
                              std::optional<double> costPrice, double costSum) {
    stockRows().add(row.id, quantity, costPrice, costSum);
    if (was)
        was->now = stock::GoodsStockTable::added(row, quantity, costPrice, costSum);
}

std::optional<stock::StockRow> TQMExportStock::current(const Before& b) {
    return b.now ? b.now : stockRows().find(b.goodsId, b.storageNo);
}

void TQMExportStock::beginPosting(Posting kind) {
    m_posting = true;
    m_kind = kind;
    m_takingBack = kind != Posting::Add;
    m_before.clear();
    m_beforeAt.clear();
    m_touched.clear();
}

void TQMExportStock::storedTakenBack() {
    if (!m_posting || !m_takingBack)
        return;
    // The stored rows stay while the edited lines move their stocks as they did.
    for (Touched& t : m_touched)
        t.kept = t.firstRow != 0;
    m_takingBack = false;
}

void TQMExportStock::noteMove(Before* was, const std::optional<stock::StockRow>& row) {
    if (!was || was->firstMoved)
        return;
    was->firstMoved = true;
    if (!row)
        was->memory = Memory{};
    else if (row->complete)
        was->memory = Memory{row->quantity, row->costSum, row->costPrice};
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
    if (m_takingBack)
        return 0;
    if (Touched* t = keptStock(m.goodsId, m.storageNo))
        realize(*t);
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
    // Goods coming in at the average leave the cost price while it is within a cent of the value
    // a unit; past that (the value of a few hundredths of a unit rounded to the cent, carried
    // into a larger stock), the price follows the value. The value a unit is compared unrounded:
    // rounded to the price decimals it could sit a cent and a half away.
    std::optional<double> price;
    const double n = row->quantity + sign * quantity, value = row->costSum + sign * cost;
    if (m.op == Op::In && R(row->quantity, 4) > 0 && R(value, 4) >= 0 &&
        std::abs(value / n - row->costPrice) > 0.01 + 1e-9)
        price = R(value / n, Login().PriceDeci);
    addMoved(was, *row, sign * quantity, price, sign * cost);
    if (R(row->quantity, 4) <= 0 && R(row->quantity + sign * quantity, 4) > 0)
        noteCrossing(was, row->quantity + sign * quantity, row->costSum + sign * cost,
                     row->costPrice);
    return cost;
}

void TQMExportStock::MoveAtCost(const Movement& m) {
    // The stored lines of a delete or an edit leave by their rows: see replay.
    if (m_takingBack)
        return;
    if (Touched* t = keptStock(m.goodsId, m.storageNo);
        t && movesAsStored(*t, m, m.amount, std::nullopt))
        return;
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
        // So does a rest that goods going out below their cost would leave worth more than
        // twice its value at the price the stock had before the bill: what a return takes back
        // may take the rest down to nothing, or up to twice its worth, and no further; a bill's
        // own first line does not move that price.
        const double from = was && was->held ? was->costPrice : row->costPrice;
        const bool raised = m.op == Op::Out && was && R(row->quantity, 4) > 0 &&
                            R(value, 4) > R(2 * n * from, amountDecimals());
        if (m.keptCost && m.op == Op::Out && was && R(row->quantity, 4) > 0 &&
            !sameAt(amount, averageCost(*row, quantity, m.op), 4))
            was->outAtOtherCost = true;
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
    if (m_takingBack)
        return {};
    if (Touched* t = keptStock(m.goodsId, m.storageNo)) {
        if (kept && movesAsStored(*t, m, kept->sum, kept))
            return *kept;
        realize(*t);
    }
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
    // Goods leaving at a kept cost other than the average leave the rest re-averaged, as any
    // movement at a cost of its own does.
    std::optional<double> price = row->costPrice;
    const double n = row->quantity + sign * m.quantity;
    const double value = row->costSum + sign * cost.sum;
    if (kept && R(row->quantity, 4) > 0 && R(n, 4) > 0 && R(value, 4) >= 0)
        price = R(value / n, Login().PriceDeci);
    if (kept && was && m.op == Op::Out && R(row->quantity, 4) > 0 &&
        !sameAt(cost.sum, averageCost(*row, m.quantity, m.op), 4))
        was->outAtOtherCost = true;
    addMoved(was, *row, sign * m.quantity, price, sign * cost.sum);
    return cost;
}

TQMExportStock::Repriced TQMExportStock::Reprice(const Movement& m) {
    if (Touched* t = keptStock(m.goodsId, m.storageNo))
        realize(*t);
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

void TQMExportStock::revalue(const Before& b) {
    const stock::GoodsStockTable& table = stockRows();
    // What the movements wrote is known: read only a row something else wrote.
    std::optional<stock::StockRow> row = b.now ? b.now : table.find(b.goodsId, b.storageNo);
    if (!row)
        return;
    // A stock the save left as it found it is not judged again, and keeps its cost price.
    if (sameAt(row->quantity, b.quantity, 4) && sameAt(row->costSum, b.costSum, 4)) {
        if (b.held && row->costPrice != b.costPrice)
            table.add(row->id, 0, b.costPrice, 0);
        return;
    }
    const double found = b.costPrice;
    double value;
    std::optional<double> price;
    double recorded = 0;
    QString brief;
    if (R(b.quantity, 4) < 0 && R(row->quantity, 4) > 0) {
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
        brief = outOfShortageText();
    } else if (R(row->quantity, 4) == 0) {
        value = 0;
        recorded = found;
        brief = emptiedText();
    } else if (R(row->quantity, 4) > 0 && R(row->costSum, 4) < 0) {
        price = found > 0 ? found : 0.0;
        value = R(row->quantity * *price, amountDecimals());
        brief = belowNothingText();
    } else if (R(row->quantity, 4) > 0 && b.raisedFrom &&
               R(row->costSum, 4) > R(2 * row->quantity * *b.raisedFrom, amountDecimals())) {
        price = *b.raisedFrom;
        value = R(row->quantity * *price, amountDecimals());
        brief = raisedText();
    } else if (R(row->quantity, 4) > 0 && b.outAtOtherCost && [&] {
                   const auto [low, high] = paidRange(b.goodsId, b.storageNo, found);
                   const double unit = row->costSum / row->quantity;
                   return unit < low - 0.01 || unit > high + 0.01;
               }()) {
        // Goods went out at a cost of another time, and re-averaged the rest would be worth a
        // price no goods came in at: the rest keeps the cost price it had.
        price = found;
        value = R(row->quantity * found, amountDecimals());
        brief = keptPriceText();
    } else if (R(row->quantity, 4) < 0) {
        // A shortage is worth its quantity at its cost price, whatever the movements left: a
        // purchase into it must not give it a value of the other sign or one that runs away.
        // The price is the one the stock had before the save: the save's own movements may have
        // averaged a few hundredths in passing.
        const double old = b.held && found > 0 ? found : row->costPrice;
        price = old > 0 ? old : 0.0;
        value = R(row->quantity * *price, amountDecimals());
        if (*price == row->costPrice)
            price.reset();
        brief = shortageText();
    } else {
        return;
    }
    const double change = R(value - row->costSum, 4);
    if (change == 0 && !price)
        return;
    table.add(row->id, 0, price, change);
    if (change != 0)
        revaluationRow(b.goodsId, b.storageNo, change, brief, b.lastItem, recorded);
}

void TQMExportStock::endPosting() {
    if (!m_posting)
        return;
    if (m_takingBack) {
        replayTouched();
    } else {
        // A stock the edited lines moved as the stored ones did, every one, keeps its rows.
        for (Touched& t : m_touched)
            if (t.kept && (t.matched != t.stored.size() || t.pendingRow))
                realize(t);
        for (const Before& b : std::as_const(m_before))
            revalue(b);
    }
    // A stock row that only the bill taken back had made goes with it (an edit's went when
    // its stored lines were taken back).
    if (m_kind == Posting::Delete)
        for (const Touched& t : std::as_const(m_touched))
            stockRows().dropUnused(t.goodsId, t.storageNo);
    m_posting = false;
    m_takingBack = false;
    m_before.clear();
    m_beforeAt.clear();
    m_touched.clear();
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
    if (m_posting && !m_takingBack && r.opType != revaluationText()) {
        if (Touched* t = keptStock(r.goodsId, r.storageNo)) {
            // Another line number or date would leave the bill's value rows of the stock under
            // the old one: such a stock is valued again.
            const Touched::Moved* s = t->pendingRow ? &t->stored[t->matched - 1] : nullptr;
            if (!s || s->item != r.itemIndex || s->dates != text::dateText(r.date)) {
                realize(*t);
            } else {
                // The stored row of the movement matched takes what the edited line writes; it
                // keeps its place and the stock before it.
                static thread_local const db::Statement rewriteIn(
                    QStringLiteral("update GsInOutDlt set OpType = ?, Brief = ?, InPrice = ?, "
                                   "InSum = ? where Id = ?"));
                static thread_local const db::Statement rewriteOut(
                    QStringLiteral("update GsInOutDlt set OpType = ?, Brief = ?, OutPrice = ?, "
                                   "OutSum = ? where Id = ?"));
                conn().execute(r.op == Op::In ? rewriteIn : rewriteOut,
                               {nonNull(r.opType), nonNull(r.brief), currency(r.price),
                                currency(r.sum), t->pendingRow});
                t->redo.last().row = r;
                t->pendingRow = 0;
                return;
            }
        }
    }
    // The bill's first row of a stock its lines moved keeps what the stock was before.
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
    if (b) {
        b->lastItem = r.itemIndex;
        if (b->firstMoved && !b->memoryRow)
            b->memoryRow = conn().lastInsertId();
    }
}

void TQMExportStock::DeleteInOutDetail(const QString& billNo, const QString& goodsId,
                                       const QString& storageNo, int itemIndex) {
    if (m_posting && m_takingBack) {
        takeAway(billNo, goodsId, storageNo, itemIndex);
        return;
    }
    conn().execute(QStringLiteral("delete from GsInOutDlt where BillNo = ? and GoodsId = ? and "
                                  "StorageNo = ? and ItemIndex = ?"),
                   {billNo, goodsId, storageNo, itemIndex});
    forgetRow(goodsId, storageNo);
}

bool TQMExportStock::isJudgement(const QString& opType, const QString& billNo, double inQty,
                                 double outQty) {
    if (opType != revaluationText() || R(inQty, 4) != 0 || R(outQty, 4) != 0)
        return false;
    const stock::BillKind* kind = stock::billKindByNumber(billNo);
    return !kind || kind->ledgerText != revaluationText();
}

std::pair<double, double> TQMExportStock::paidRange(const QString& goodsId,
                                                    const QString& storageNo, double also) {
    static thread_local const db::Statement range(
        QStringLiteral("select min(InCostSum / InQty), max(InCostSum / InQty) from GsInOutDlt "
                       "where GoodsId = ? and StorageNo = ? and InQty > 0"));
    double low = also, high = also;
    const QVariantList r = conn().row(range, {goodsId, storageNo});
    if (r.size() == 2 && !r[0].isNull()) {
        low = std::min(low, r[0].toDouble());
        high = std::max(high, r[1].toDouble());
    }
    if (const auto o = stockRows().opening(goodsId, storageNo); o && o->quantity > 0) {
        low = std::min(low, o->price);
        high = std::max(high, o->price);
    }
    return {low, high};
}

QList<TQMExportStock::Touched::Moved> TQMExportStock::movementsOf(const QString& billNo,
                                                                  const QString& goodsId,
                                                                  const QString& storageNo) {
    static thread_local const QString sql = QStringLiteral(
        "select Id, OpType, coalesce(InQty, 0), coalesce(InCostSum, 0), coalesce(OutQty, 0), "
        "coalesce(OutCostSum, 0), ItemIndex, Dates from GsInOutDlt where BillNo = ? and "
        "GoodsId = ? and StorageNo = ? order by Id");
    QList<Touched::Moved> out;
    conn().read(sql, {billNo, goodsId, storageNo}, [&](QSqlQuery& q) {
        while (q.next())
            if (!isJudgement(q.value(1).toString(), billNo, q.value(2).toDouble(),
                             q.value(4).toDouble()))
                out << Touched::Moved{q.value(0).toLongLong(), q.value(2).toDouble(),
                                      q.value(3).toDouble(),   q.value(4).toDouble(),
                                      q.value(5).toDouble(),   q.value(6).toInt(),
                                      q.value(7).toString()};
    });
    return out;
}

void TQMExportStock::takeAway(const QString& billNo, const QString& goodsId,
                              const QString& storageNo, int itemIndex) {
    const bool seen = std::any_of(m_touched.cbegin(), m_touched.cend(), [&](const Touched& t) {
        return samePair(t.goodsId, t.storageNo, goodsId, storageNo);
    });
    if (!seen) {
        // Read while all the bill's rows of the stock are there.
        Touched t{goodsId, storageNo, 0, std::nullopt, billNo};
        static thread_local const db::Statement first(QStringLiteral(
            "select Id, QtyBefore, CostSumBefore, CostPriceBefore from GsInOutDlt "
            "where BillNo = ? and GoodsId = ? and StorageNo = ? order by Id limit 1"));
        const QVariantList r = conn().row(first, {billNo, goodsId, storageNo});
        if (!r.isEmpty()) {
            t.firstRow = r[0].toLongLong();
            if (!r[1].isNull() && !r[2].isNull() && !r[3].isNull())
                t.start = Memory{r[1].toDouble(), r[2].toDouble(), r[3].toDouble()};
            if (m_kind == Posting::Edit)
                t.stored = movementsOf(billNo, goodsId, storageNo);
        }
        m_touched << t;
    }
    // An edit's rows stay until the edited lines differ (realize).
    if (m_kind == Posting::Edit)
        return;
    // The line's rows go now (a later line may read its own first); the rest of the bill's rows
    // of the stock when all are taken back.
    static thread_local const db::Statement drop(
        QStringLiteral("delete from GsInOutDlt where BillNo = ? and GoodsId = ? and "
                       "StorageNo = ? and ItemIndex = ?"));
    conn().execute(drop, {billNo, goodsId, storageNo, itemIndex});
}

TQMExportStock::Touched* TQMExportStock::keptStock(const QString& goodsId,
                                                   const QString& storageNo) {
    if (!m_posting || m_kind != Posting::Edit)
        return nullptr;
    for (Touched& t : m_touched)
        if (t.kept && samePair(t.goodsId, t.storageNo, goodsId, storageNo))
            return &t;
    return nullptr;
}

bool TQMExportStock::movesAsStored(Touched& t, const Movement& m, double cost,
                                   std::optional<Cost> kept) {
    const bool in = m.op == Op::In;
    if (!t.pendingRow && t.matched < t.stored.size()) {
        const Touched::Moved& s = t.stored[t.matched];
        if (sameAt(in ? s.inQty : s.outQty, m.quantity, 4) &&
            sameAt(in ? s.inCost : s.outCost, cost, 4) && sameAt(in ? s.outQty : s.inQty, 0, 4)) {
            t.pendingRow = s.id;
            ++t.matched;
            t.redo << Touched::Redo{m, kept, std::nullopt};
            return true;
        }
    }
    realize(t);
    return false;
}

void TQMExportStock::realize(Touched& t) {
    t.kept = false;
    static thread_local const db::Statement drop(QStringLiteral(
        "delete from GsInOutDlt where BillNo = ? and GoodsId = ? and StorageNo = ?"));
    conn().execute(drop, {t.billNo, t.goodsId, t.storageNo});
    replay(t);
    // As after a delete: a stock row only the stored bill had made is gone before the edited
    // lines come.
    stockRows().dropUnused(t.goodsId, t.storageNo);
    t.pendingRow = 0;
    const QList<Touched::Redo> redo = std::exchange(t.redo, {});
    for (const Touched::Redo& r : redo) {
        if (r.kept)
            MoveAtCostPrice(r.movement, r.kept);
        else
            MoveAtCost(r.movement);
        if (r.row)
            InOutDetail(*r.row);
    }
}

void TQMExportStock::replayTouched() {
    static thread_local const db::Statement drop(QStringLiteral(
        "delete from GsInOutDlt where BillNo = ? and GoodsId = ? and StorageNo = ?"));
    for (const Touched& t : std::as_const(m_touched))
        if (t.firstRow) {
            conn().execute(drop, {t.billNo, t.goodsId, t.storageNo});
            replay(t);
        }
    m_before.clear();
    m_beforeAt.clear();
}

void TQMExportStock::replayFromOpening(const QString& goodsId, const QString& storageNo) {
    replay(Touched{goodsId, storageNo, 0, std::nullopt});
}

namespace {
// A stock's state in a replay, and what one ledger row does to it.
struct Replayed {
    double quantity = 0, sum = 0, price = 0;
};
struct Judged {
    double change = 0;  // the revaluation the row earns
    QString brief;
    double recorded = 0;  // the price the revaluation row records
};
}  // namespace

void TQMExportStock::replay(const Touched& t) {
    const LoginContext& ctx = Login();
    const int deci = amountDecimals();
    const stock::GoodsStockTable& table = stockRows();
    const bool fromOpening = !t.start;
    Replayed st;
    if (!fromOpening) {
        st = {t.start->quantity, t.start->costSum, t.start->costPrice};
        // A stock no earlier row moved is its opening, at the opening's own price.
        static thread_local const db::Statement earlier(QStringLiteral(
            "select 1 from GsInOutDlt where GoodsId = ? and StorageNo = ? and Id < ? limit 1"));
        const auto o = table.opening(t.goodsId, t.storageNo);
        if (o && sameAt(o->quantity, st.quantity, 4) && sameAt(o->sum, st.sum, 4) &&
            !conn().scalar(earlier, {t.goodsId, t.storageNo, t.firstRow}).isValid())
            st.price = o->price;
    } else if (const auto o = table.opening(t.goodsId, t.storageNo)) {
        st = {o->quantity, o->sum, o->price};
    }
    struct Row {
        qint64 id;
        QString billNo, opType, brief, dates;
        double inQty, inCost, outQty, outCost;
        int item;
        bool hasMemory;
        double qtyBefore, sumBefore, priceBefore;
    };
    QList<Row> rows;
    static thread_local const QString read = QStringLiteral(
        "select Id, BillNo, OpType, Brief, Dates, coalesce(InQty, 0), coalesce(InCostSum, 0), "
        "coalesce(OutQty, 0), coalesce(OutCostSum, 0), ItemIndex, CostPriceBefore is not null, "
        "QtyBefore, CostSumBefore, CostPriceBefore from GsInOutDlt "
        "where GoodsId = ? and StorageNo = ? and Id >= ? order by Id");
    // A row without the stock before it (a set saved before they were kept): every row from the
    // opening on.
    conn().read(read, {t.goodsId, t.storageNo, fromOpening ? 0 : t.firstRow}, [&](QSqlQuery& q) {
        while (q.next())
            rows << Row{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(),   q.value(4).toString(), q.value(5).toDouble(),
                        q.value(6).toDouble(),   q.value(7).toDouble(), q.value(8).toDouble(),
                        q.value(9).toInt(),      q.value(10).toBool(),  q.value(11).toDouble(),
                        q.value(12).toDouble(),  q.value(13).toDouble()};
    });
    const auto judgement = [](const Row& r) {
        return isJudgement(r.opType, r.billNo, r.inQty, r.outQty);
    };
    // The bills valued again: every bill with a movement from the first row on.
    QSet<QString> bills;
    for (const Row& r : std::as_const(rows))
        if (!judgement(r))
            bills.insert(r.billNo.toCaseFolded());
    QList<qint64> dropped;
    QSet<QString> remembered;
    struct NewRow {
        Row at;
        Judged judged;
    };
    QList<NewRow> written;
    QList<std::pair<qint64, Replayed>> memories;
    // The unit costs the goods came in at (or were re-priced to) from the start on.
    struct {
        double low = std::numeric_limits<double>::infinity(), high = -low;
        void take(double price) {
            low = std::min(low, price);
            high = std::max(high, price);
        }
    } paid;
    paid.take(st.price);
    for (const Row& r : std::as_const(rows)) {
        if (judgement(r)) {
            // Judged again below as its bill's; one of an earlier bill is in the start already.
            if (fromOpening || bills.contains(r.billNo.toCaseFolded()))
                dropped << r.id;
            continue;
        }
        if (!remembered.contains(r.billNo.toCaseFolded())) {
            remembered.insert(r.billNo.toCaseFolded());
            if (!r.hasMemory || !sameAt(r.qtyBefore, st.quantity, 4) ||
                !sameAt(r.sumBefore, st.sum, 4) ||
                r.priceBefore != bill::stored(st.price).toDouble())
                memories.push_back({r.id, st});
        }
        Judged j;
        const double q0 = R(st.quantity, 4);
        const double moved = r.inQty - r.outQty;
        const double cost = r.inCost - r.outCost;
        const double q1 = R(st.quantity + moved, 4);
        const double s1 = R(st.sum + cost, 4);
        double value = s1;
        if (R(moved, 4) == 0) {
            // A re-pricing: the stock takes the new value.
            if (q1 > 0 && s1 >= 0)
                st.price = R(s1 / q1, ctx.PriceDeci);
        } else if (moved > 0) {
            const double unit = cost / moved;
            if (q0 < 0 && q1 > 0) {
                value = R(q1 * unit, deci);
                st.price = R(unit, ctx.PriceDeci);
                j.brief = outOfShortageText();
            } else if (q1 == 0) {
                value = 0;
                j.recorded = st.price;
                st.price = (R(unit, ctx.SumDeci) + st.price) / 2;
                j.brief = emptiedText();
            } else if (q1 < 0) {
                value = R(q1 * st.price, deci);
                j.brief = shortageText();
            } else if (s1 < 0) {
                value = R(q1 * std::max(st.price, 0.0), deci);
                j.brief = belowNothingText();
            } else {
                st.price = R(s1 / q1, ctx.PriceDeci);
            }
        } else {
            const double out = -moved;
            const double outCost = -cost;
            const double unit = outCost / out;
            // Goods go out at the cost they left at: the rest is re-averaged, within bounds (a
            // cost of another time may not take it below nothing or above twice its price).
            const bool atOwnPrice = r.opType == QStringLiteral("进货退货");
            if (q1 < 0) {
                if (!atOwnPrice)
                    st.price = R(unit, ctx.PriceDeci);
                value = R(q1 * st.price, deci);
                j.brief = shortageText();
            } else if (q1 == 0) {
                value = 0;
                j.recorded = st.price;
                st.price =
                    atOwnPrice ? (R(unit, ctx.SumDeci) + st.price) / 2 : R(unit, ctx.PriceDeci);
                j.brief = emptiedText();
            } else if (!atOwnPrice && q0 > 0 && st.sum >= 0 &&
                       sameAt(outCost, R(out * st.sum / st.quantity, deci), 4)) {
                // At the stock's average, as a new out goes: the cost price stays.
            } else if (!atOwnPrice) {
                // At a cost of another time: the rest re-averaged while that stays within the
                // unit costs the goods came in at, else at the cost price it had.
                const double averaged = s1 >= 0 ? R(s1 / q1, ctx.PriceDeci) : -1.0;
                if (averaged >= paid.low - 0.01 && averaged <= paid.high + 0.01) {
                    st.price = averaged;
                } else {
                    value = R(q1 * std::max(st.price, 0.0), deci);
                    j.brief = keptPriceText();
                }
            } else if (s1 < 0) {
                value = R(q1 * std::max(st.price, 0.0), deci);
                j.brief = belowNothingText();
            } else if (s1 > R(2 * q1 * st.price, deci)) {
                value = R(q1 * st.price, deci);
                j.brief = raisedText();
            } else {
                st.price = R(s1 / q1, ctx.PriceDeci);
            }
        }
        j.change = R(value - s1, 4);
        if (R(moved, 4) > 0)
            paid.take(R(cost / moved, ctx.PriceDeci));
        else if (R(moved, 4) == 0)
            paid.take(st.price);
        st.quantity = q1;
        st.sum = R(s1 + j.change, 4);
        if (j.change != 0)
            written << NewRow{r, j};
    }
    // The stock as the replay leaves it.
    if (const auto row = table.find(t.goodsId, t.storageNo)) {
        table.add(row->id, R(st.quantity - row->quantity, 4), st.price,
                  R(st.sum - row->costSum, 4));
    } else if (!rows.isEmpty() || st.quantity != 0 || st.sum != 0) {
        table.insert(t.goodsId, t.storageNo, st.quantity, st.price, st.sum);
    }
    forgetRow(t.goodsId, t.storageNo);
    static thread_local const db::Statement dropRow(
        QStringLiteral("delete from GsInOutDlt where Id = ?"));
    for (const qint64 id : std::as_const(dropped))
        conn().execute(dropRow, {id});
    static thread_local const db::Statement remember(
        QStringLiteral("update GsInOutDlt set QtyBefore = ?, CostSumBefore = ?, "
                       "CostPriceBefore = ? where Id = ?"));
    for (const auto& [id, m] : std::as_const(memories))
        conn().execute(remember,
                       {currency(m.quantity), currency(m.sum), bill::stored(m.price), id});
    for (const NewRow& n : std::as_const(written))
        InOutDetail({.opType = revaluationText(),
                     .date = text::storedDate(n.at.dates),
                     .billNo = n.at.billNo,
                     .goodsId = t.goodsId,
                     .storageNo = t.storageNo,
                     .price = n.judged.recorded,
                     .costSum = n.judged.change,
                     .brief = n.judged.brief,
                     .itemIndex = n.at.item});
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
