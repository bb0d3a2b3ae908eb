#include "stock/QMExportStock.h"

#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "base/WorkProgress.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/BillKinds.h"
#include "stock/CostStep.h"
#include "stock/GoodsStockTable.h"

#include <sqlite3.h>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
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
// A sales return: its lines come back at a share of their sale's cost.
bool isSalesReturn(const QString& billNo) {
    const stock::BillKind* kind = stock::billKindByNumber(billNo);
    return kind && kind->masterTable == u"GoodsOutT";
}
// One ledger row dropped by its Id.
const db::Statement& dropRow() {
    static thread_local const db::Statement statement(
        QStringLiteral("delete from GsInOutDlt where Id = ?"));
    return statement;
}
}  // namespace

void TQMExportStock::beginPosting(Posting kind) {
    m_posting = true;
    m_kind = kind;
    m_takingBack = kind != Posting::Add;
    m_seq = 0;
    m_stored.clear();
    m_pending.clear();
    m_returnsPosted.clear();
    m_lowest.clear();
    m_rewrote.clear();
    m_costChanged.clear();
    m_openMonths.clear();
    m_lastOpenMonth.clear();
}

void TQMExportStock::storedTakenBack() {
    if (m_posting)
        m_takingBack = false;
}

bool TQMExportStock::rewroteBill(const QString& billNo) const {
    return m_rewrote.contains(billNo.toCaseFolded());
}

QString TQMExportStock::costChangeNote(const QString& ownBillNo, bool amounts) const {
    // Every bill is named: the window shortens the line and keeps the whole within reach.
    QStringList changed;
    for (auto it = m_costChanged.cbegin(); it != m_costChanged.cend(); ++it) {
        const double change = R(it.value(), 2);
        if (change == 0 || it.key().compare(ownBillNo, Qt::CaseInsensitive) == 0)
            continue;
        changed << (amounts ? it.key() + u' ' + (change > 0 ? QStringLiteral("+") : QString()) +
                                  text::fixed(change, 2)
                            : it.key());
    }
    if (changed.isEmpty())
        return {};
    return QStringLiteral("成本随之重算: ") + changed.join(QStringLiteral("、"));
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

// Within a posting the movements below only give the lines a first figure: the re-valuation at
// the posting's end sets every figure from the stock's history.
double TQMExportStock::MoveAtAverageCost(const Movement& m) {
    if (m_takingBack)
        return 0;
    const QString& goodsId = m.goodsId;
    const QString& storageNo = m.storageNo;
    const double quantity = m.quantity;
    const stock::GoodsStockTable& table = stockRows();
    const int sumDeci = amountDecimals();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    if (!row) {
        // No stock yet: outside a posting the movement is valued at the goods item's last
        // purchase price; in a posting at its reference purchase price, as its re-valuation
        // values a stock without history.
        const double price =
            m_posting ? startPrice(goodsId) : GoodsTable(conn()).lastInPrice(goodsId);
        const double cost = R(quantity * price, sumDeci);
        table.insert(goodsId, storageNo, sign * quantity, price, sign * cost);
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
    table.add(row->id, sign * quantity, price, sign * cost);
    return cost;
}

void TQMExportStock::MoveAtCost(const Movement& m) {
    if (m_takingBack)
        return;
    const QString& goodsId = m.goodsId;
    const QString& storageNo = m.storageNo;
    const double quantity = m.quantity;
    double amount = m.amount;
    const stock::GoodsStockTable& table = stockRows();
    const LoginContext& ctx = Login();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(goodsId, storageNo);
    if (!row) {
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        const double price = R(amount / quantity, ctx.PriceDeci);
        const double sum = R(amount, ctx.SumDeci);
        table.insert(goodsId, storageNo, sign * quantity, price, sign * sum);
        return;
    }
    // The ledger row of the movement holds the amount at four decimals; so does the stock.
    amount = R(amount, 4);
    const double n = row->quantity + sign * quantity;
    const bool crossing = R(row->quantity, 4) <= 0 && R(n, 4) > 0;
    if (crossing && !m_posting) {
        // Out of negative stock: the stock left is worth what this movement paid a unit; what
        // the old value differs by becomes a value row of its own.
        const double unit = amount / quantity;
        const double value = R(n * unit, amountDecimals());
        const double change = R(value - R(row->costSum + sign * amount, 4), 4);
        table.add(row->id, sign * quantity, R(unit, ctx.PriceDeci), sign * amount + change);
        if (change != 0)
            revaluationRow(goodsId, storageNo, change, outOfShortageText(), m_ledgerItem);
        return;
    }
    double price;
    if (R(n, 4) < 0) {
        // Negative stock keeps the cost price it had.
        price = row->costPrice;
    } else if (!sameAt(n, 0, 4)) {
        const double value = row->costSum + sign * amount;
        price = R(value, 4) < 0 ? row->costPrice : R(value / n, ctx.PriceDeci);
    } else {
        // The movement empties the stock exactly: halfway between the movement's unit price
        // (at the amount decimals, unless the caller names it) and the old cost price, unrounded.
        if (quantity == 0)
            throw db::DbError(QStringLiteral("数量为零,无法计算成本价"));
        price = (m.price ? *m.price : R(amount / quantity, ctx.SumDeci)) + row->costPrice;
        price /= 2;
    }
    table.add(row->id, sign * quantity, price, sign * amount);
}

TQMExportStock::Cost TQMExportStock::MoveAtCostPrice(const Movement& m) {
    if (m_takingBack)
        return {};
    const stock::GoodsStockTable& table = stockRows();
    const double sign = m.op == Op::In ? 1 : -1;
    const std::optional<stock::StockRow> row = table.find(m.goodsId, m.storageNo);
    if (!row) {
        const double price = m_posting ? startPrice(m.goodsId) : m.price.value_or(0);
        const double sum = m_posting ? R(m.quantity * price, amountDecimals()) : m.amount;
        table.insert(m.goodsId, m.storageNo, sign * m.quantity, price, sign * sum);
        // In a posting the unit cost is the amount a unit, as the re-valuation writes it, not
        // the stock's price: else an unchanged save moves it.
        return {m_posting && m.quantity != 0 ? R(sum / m.quantity, Login().PriceDeci) : price, sum};
    }
    Cost cost;
    cost.sum = averageCost(*row, m.quantity, m.op);
    cost.price = m.quantity != 0 ? R(cost.sum / m.quantity, Login().PriceDeci) : row->costPrice;
    table.add(row->id, sign * m.quantity, row->costPrice, sign * cost.sum);
    return cost;
}

TQMExportStock::Repriced TQMExportStock::Reprice(const Movement& m) {
    const stock::GoodsStockTable& table = stockRows();
    const std::optional<stock::StockRow> row = table.find(m.goodsId, m.storageNo);
    if (!row)
        throw db::DbError(QStringLiteral("没有库存: %1").arg(m.goodsId));
    double change;
    if (sameAt(m.quantity, row->quantity, 4)) {
        change = m.amount - row->costSum;
        table.add(row->id, 0, m.price.value_or(0), change);
    } else {
        const double part = R(row->costPrice * m.quantity, Login().SumDeci);
        change = m.amount - part;
        table.add(row->id, 0,
                  R((row->costSum - m.quantity * row->costPrice + m.amount) / row->quantity,
                    Login().PriceDeci),
                  change);
    }
    return {row->costPrice, change};
}

double TQMExportStock::startPrice(const QString& goodsId) const {
    // The goods item's reference purchase price: master data a fresh entry of the bills knows
    // too, unlike the last price a bill left (which a delete does not take back).
    const auto prices = GoodsTable(conn()).prices(goodsId);
    return R(prices ? prices->inPrice : 0.0, Login().PriceDeci);
}

void TQMExportStock::endPosting() {
    if (!m_posting)
        return;
    for (const StoredRow& r : std::as_const(m_stored))
        conn().execute(dropRow(), {r.id});
    m_stored.clear();
    const QList<Pending> touched = m_pending;
    for (const ReturnLine& r : std::as_const(m_returnsPosted))
        revalueReturnsAfter(r.billNo, r.goodsId, r.storageNo, r.at);
    m_returnsPosted.clear();
    revaluePending();
    // A stock row that only the bill taken back had made goes with it; a new bill takes
    // nothing back.
    if (m_kind != Posting::Add)
        for (const Pending& p : touched)
            stockRows().dropUnused(p.goodsId, p.storageNo);
    m_posting = false;
    m_takingBack = false;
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
                        QStringLiteral("Seq"), QStringLiteral("QtyAfter"),
                        QStringLiteral("CostSumAfter"), QStringLiteral("CostPriceAfter")});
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

qint64 TQMExportStock::billSeq() {
    if (m_seq == 0) {
        // After every Id the ledger ever gave: a new bill comes after every bill saved before.
        static thread_local const db::Statement last(QStringLiteral(
            "select coalesce((select seq from sqlite_sequence where name = 'GsInOutDlt'), 0)"));
        m_seq = conn().scalar(last).toLongLong() + 1;
    }
    return m_seq;
}

QString TQMExportStock::storedKey(const QString& goodsId, const QString& storageNo, int itemIndex,
                                  const QString& opType) {
    return goodsId.toCaseFolded() + QChar(0x1F) + storageNo.toCaseFolded() + QChar(0x1F) +
           QString::number(itemIndex) + QChar(0x1F) + opType;
}

void TQMExportStock::InOutDetail(const LedgerRow& r) {
    const QVariant none(QMetaType::fromType<double>());
    QVariant seq(QMetaType::fromType<qlonglong>());
    std::optional<stock::StockRow> after;
    if (m_posting && !m_stored.isEmpty()) {
        const auto it =
            m_stored.constFind(storedKey(r.goodsId, r.storageNo, r.itemIndex, r.opType));
        if (it != m_stored.cend()) {
            // The stored row takes what the edited line writes, keeping its place; the stock
            // after it is set by the re-valuation.
            const StoredRow was = *it;
            m_stored.erase(it);
            const QString dates = text::dateText(r.date);
            revalueFrom(r.goodsId, r.storageNo, {dates, billSeq()});
            if (isSalesReturn(r.billNo))
                m_returnsPosted << ReturnLine{r.billNo, r.goodsId, r.storageNo, {dates, m_seq}};
            if (was.dates != dates || was.brief != r.brief ||
                !sameAt(was.quantity, r.quantity, 4) || !sameAt(was.price, r.price, 6) ||
                !sameAt(was.costSum, r.costSum, 4) || !sameAt(was.sum, r.sum, 4)) {
                static thread_local const db::Statement rewriteIn(QStringLiteral(
                    "update GsInOutDlt set Dates = ?, Brief = ?, InQty = ?, InPrice = ?, "
                    "InCostSum = ?, InSum = ? where Id = ?"));
                static thread_local const db::Statement rewriteOut(QStringLiteral(
                    "update GsInOutDlt set Dates = ?, Brief = ?, OutQty = ?, OutPrice = ?, "
                    "OutCostSum = ?, OutSum = ? where Id = ?"));
                conn().execute(r.op == Op::In ? rewriteIn : rewriteOut,
                               {dates, nonNull(r.brief), currency(r.quantity), currency(r.price),
                                currency(r.costSum), currency(r.sum), was.id});
            }
            return;
        }
    }
    if (m_posting) {
        seq = billSeq();
        // The stock as the movements left it: what the re-valuation finds when the bill comes
        // last, so that it rewrites nothing then.
        after = stockRows().find(r.goodsId, r.storageNo);
        revalueFrom(r.goodsId, r.storageNo, {text::dateText(r.date), m_seq});
        if (isSalesReturn(r.billNo))
            m_returnsPosted << ReturnLine{
                r.billNo, r.goodsId, r.storageNo, {text::dateText(r.date), m_seq}};
    }
    ledgerRows(r.op).insert({text::dateText(r.date), nonNull(r.billNo), nonNull(r.opType),
                             nonNull(r.goodsId), nonNull(r.storageNo), currency(r.quantity),
                             currency(r.price), currency(r.costSum), nonNull(r.brief), r.itemIndex,
                             currency(r.sum), seq, after ? currency(after->quantity) : none,
                             after ? currency(after->costSum) : none,
                             after ? bill::stored(after->costPrice) : none});
}

void TQMExportStock::DeleteInOutDetail(const QString& billNo, const QString& goodsId,
                                       const QString& storageNo, int itemIndex) {
    if (m_posting) {
        // The stock is valued again from where the line stood; an edit keeps the bill's place
        // among its date's bills.
        static thread_local const db::Statement place(
            QStringLiteral("select Dates, Seq from GsInOutDlt where BillNo = ? and GoodsId = ? "
                           "and StorageNo = ? and ItemIndex = ? limit 1"));
        const QVariantList at = conn().row(place, {billNo, goodsId, storageNo, itemIndex});
        if (!at.isEmpty()) {
            if (m_seq == 0 && !at[1].isNull())
                m_seq = at[1].toLongLong();
            const Place from{at[0].toString(), at[1].toLongLong()};
            revalueFrom(goodsId, storageNo, from);
            // Taken back while its bill still names its sale.
            if (isSalesReturn(billNo))
                revalueReturnsAfter(billNo, goodsId, storageNo, from);
        }
        // A sale's returns come back at its cost: a sale taken back values them again, in
        // whatever storage they came back to.
        if (const stock::BillKind* kind = stock::billKindByNumber(billNo);
            kind && kind->masterTable == u"GoodsOut")
            revalueReturnsOf(billNo, goodsId, storageNo, {});
        if (m_kind == Posting::Edit && m_takingBack) {
            // Kept for the edited lines to write into.
            static thread_local const QString rows(QStringLiteral(
                "select Id, Dates, OpType, Brief, coalesce(InQty, 0) + coalesce(OutQty, 0), "
                "coalesce(InPrice, 0) + coalesce(OutPrice, 0), coalesce(InCostSum, 0) + "
                "coalesce(OutCostSum, 0), coalesce(InSum, 0) + coalesce(OutSum, 0), "
                "coalesce(InQty, 0), coalesce(OutQty, 0) from GsInOutDlt where BillNo = ? and "
                "GoodsId = ? and StorageNo = ? and ItemIndex = ?"));
            conn().read(rows, {billNo, goodsId, storageNo, itemIndex}, [&](QSqlQuery& q) {
                while (q.next()) {
                    const QString opType = q.value(2).toString();
                    if (isJudgement(opType, billNo, q.value(8).toDouble(), q.value(9).toDouble()))
                        continue;
                    m_stored.insert(
                        storedKey(goodsId, storageNo, itemIndex, opType),
                        {q.value(0).toLongLong(), q.value(1).toString(), opType,
                         q.value(3).toString(), q.value(4).toDouble(), q.value(5).toDouble(),
                         q.value(6).toDouble(), q.value(7).toDouble()});
                }
            });
            return;
        }
    }
    static thread_local const db::Statement drop(
        QStringLiteral("delete from GsInOutDlt where BillNo = ? and GoodsId = ? and "
                       "StorageNo = ? and ItemIndex = ?"));
    conn().execute(drop, {billNo, goodsId, storageNo, itemIndex});
}

void TQMExportStock::revalueReturnsOf(const QString& saleNo, const QString& goodsId,
                                      const QString& storageNo, const Place& from, bool laterOnly) {
    // A return of the sale's stock at or after the sale's place is valued by the walk already.
    conn().read(
        QStringLiteral("select distinct d.StorageNo, r.Dates, (select Seq from GsInOutDlt "
                       "l where l.BillNo = r.BillNo limit 1) from GoodsOutT r join "
                       "DetailGsOutT d on d.BillNo = r.BillNo where r.BillOutNo = ? and "
                       "d.GoodsId = ?"),
        {saleNo, goodsId}, [&](QSqlQuery& q) {
            while (q.next()) {
                if (q.value(2).isNull())
                    continue;
                const QString s = q.value(0).toString();
                const Place at{q.value(1).toString(), q.value(2).toLongLong()};
                if (!from.date.isEmpty() && samePair(goodsId, s, goodsId, storageNo) && from < at)
                    continue;
                if (laterOnly && at < from)
                    continue;
                revalueFrom(goodsId, s, at);
            }
        });
}

void TQMExportStock::revalueReturnsAfter(const QString& returnNo, const QString& goodsId,
                                         const QString& storageNo, const Place& from) {
    static thread_local const db::Statement saleOf(
        QStringLiteral("select BillOutNo from GoodsOutT where BillNo = ?"));
    const QString sale = conn().scalar(saleOf, {returnNo}).toString().trimmed();
    if (!sale.isEmpty())
        revalueReturnsOf(sale, goodsId, storageNo, from, true);
}

std::optional<double> TQMExportStock::returnCost(const QString& returnNo, const QString& goodsId,
                                                 qint64 rowId) {
    static thread_local const db::Statement saleCost(QStringLiteral(
        "select sum(d.CostSum), sum(d.Quantity) from GoodsOutT r join DetailGsO d on d.BillNo = "
        "r.BillOutNo where r.BillNo = ? and d.GoodsId = ? having sum(d.Quantity) > 0"));
    // Every return of the sale, in ledger order (its revaluation rows are not returns); the
    // ledger reached by each return's number, not through every row of the goods item.
    static thread_local const QString returns(QStringLiteral(
        "select l.Id, coalesce(l.InQty, 0) - coalesce(l.OutQty, 0) from GoodsOutT r cross join "
        "GoodsOutT o cross join GsInOutDlt l where r.BillNo = ? and o.BillOutNo = r.BillOutNo and "
        "l.BillNo = o.BillNo and l.GoodsId = ? and l.OpType <> ? order by l.Dates, "
        "coalesce(l.Seq, l.Id), l.ItemIndex, l.Id"));
    const db::Connection& c = conn();
    const QVariantList sale = c.row(saleCost, {returnNo, goodsId});
    if (sale.isEmpty() || sale[0].isNull())
        return std::nullopt;
    const double cost = sale[0].toDouble(), quantity = sale[1].toDouble();
    const int deci = amountDecimals();
    // As the outs of a stock: each takes its share of what the returns before it left, the one
    // that brings the whole sale back what is left. Each share is worked out again from the
    // quantities, never from the costs stored, so it is the same whichever stock is valued
    // first. Nothing left to take (a damaged set) goes at the sale's cost a unit.
    double takenQty = 0, takenCost = 0;
    std::optional<double> own;
    c.read(returns, {returnNo, goodsId, revaluationText()}, [&](QSqlQuery& q) {
        while (!own && q.next()) {
            const double moved = q.value(1).toDouble();
            const double leftQty = R(quantity - takenQty, 4);
            double share;
            if (leftQty <= 0)
                share = R(moved * cost / quantity, deci);
            else if (R(moved - leftQty, 4) >= 0)
                share = R(cost - takenCost + (moved - leftQty) * cost / quantity, deci);
            else
                share = R(moved * (cost - takenCost) / leftQty, deci);
            if (q.value(0).toLongLong() == rowId)
                own = share;
            takenQty += moved;
            takenCost += share;
        }
    });
    return own;
}

bool TQMExportStock::isJudgement(const QString& opType, const QString& billNo, double inQty,
                                 double outQty) {
    if (opType != revaluationText() || R(inQty, 4) != 0 || R(outQty, 4) != 0)
        return false;
    const stock::BillKind* kind = stock::billKindByNumber(billNo);
    return !kind || kind->ledgerText != revaluationText();
}

void TQMExportStock::replayFromOpening(const QString& goodsId, const QString& storageNo) {
    const bool posting = m_posting;
    if (!posting) {
        m_pending.clear();
        m_lowest.clear();
    }
    revalueFrom(goodsId, storageNo, {});
    if (!posting)
        revaluePending();
}

double TQMExportStock::heldAt(const db::Connection& conn, const QString& stockTable,
                              const QString& goodsId, const QString& storageNo, const QDate& date,
                              const QString& billNo) {
    static thread_local const db::Statement before(QStringLiteral(
        "select QtyAfter from GsInOutDlt where GoodsId = ? and StorageNo = ? and (Dates, Seq) < "
        "(?, coalesce((select min(Seq) from GsInOutDlt where BillNo = ?), 9223372036854775807)) "
        "order by Dates desc, Seq desc, ItemIndex desc, Id desc limit 1"));
    const stock::GoodsStockTable table(conn, stockTable);
    const QString day = text::dateText(date);
    const QVariantList r = conn.row(before, {goodsId, storageNo, day, billNo});
    if (r.isEmpty()) {
        const auto o = table.opening(goodsId, storageNo);
        return o ? o->quantity : 0.0;
    }
    const QMetaType::Type type = QMetaType::Type(r[0].typeId());
    if ((type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int) ||
        !bill::isBookValue(r[0].toDouble())) {
        // A set saved before the stock after each row was kept (or a value no number of the
        // books): the stock as it stands.
        const auto row = table.find(goodsId, storageNo);
        return row ? row->quantity : 0.0;
    }
    return r[0].toDouble();
}

void TQMExportStock::revalueFrom(const QString& goodsId, const QString& storageNo,
                                 const Place& from) {
    for (Pending& p : m_pending)
        if (samePair(p.goodsId, p.storageNo, goodsId, storageNo)) {
            if (from < p.from)
                p.from = from;
            return;
        }
    m_pending << Pending{goodsId, storageNo, from};
}

void TQMExportStock::revaluePending() {
    // A change reaches other stocks only at or after its own place, so this ends; the bound
    // turns a fault into an error rather than a hang.
    int passes = 0;
    while (!m_pending.isEmpty()) {
        if (++passes > 100000)
            throw db::DbError(QStringLiteral("成本重算未能结束"));
        qsizetype first = 0;
        for (qsizetype i = 1; i < m_pending.size(); ++i)
            if (m_pending[i].from < m_pending[first].from)
                first = i;
        const Pending p = m_pending.takeAt(first);
        revalue(p);
    }
}

void TQMExportStock::refuseClosed(const QString& date) {
    // A history's rows come month by month: the month of the row before answers most.
    if (!m_lastOpenMonth.isEmpty() && QStringView(date).left(7) == m_lastOpenMonth)
        return;
    const QString month = date.left(7);
    auto it = m_openMonths.constFind(month);
    if (it == m_openMonths.cend()) {
        static thread_local const db::Statement closed(
            QStringLiteral("select 1 from Monstat where Years = ? and Months = ?"));
        const QDate d = text::storedDate(date);
        const bool open = !d.isValid() || !conn().scalar(closed, {d.year(), d.month()}).isValid();
        it = m_openMonths.insert(month, open);
    }
    if (*it)
        m_lastOpenMonth = month;
    if (!*it)
        throw ClosedMonthChange(
            QStringLiteral("%1年%2月已经月结,本单使该月的库存成本改变,不能保存!")
                .arg(month.left(4), month.mid(5)),
            month);
}

namespace {
using namespace stock::cost;

QString lineKey(const QString& billNo, int item) {
    return billNo.toCaseFolded() + QChar(0x1F) + QString::number(item);
}

// A stored stock-after column as the walk takes it: unknown unless a number the books can hold
// (a null, a text, an infinity or an absurd magnitude left by a damaged or foreign set).
std::optional<double> storedAfter(sqlite3_stmt* s, int column) {
    const int type = sqlite3_column_type(s, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        return std::nullopt;
    const double v = sqlite3_column_double(s, column);
    if (!bill::isBookValue(v))
        return std::nullopt;
    return v;
}

QString columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

// A statement of the walk's own, stepped straight through SQLite.
std::unique_ptr<db::Connection::Cursor> cursorOf(const db::Connection& c, const QString& sql,
                                                 const QVariantList& values) {
    std::unique_ptr<db::Connection::Cursor> cursor = c.cursor(sql, values);
    if (!cursor)
        throw db::DbError(QStringLiteral("无法执行: ") + sql);
    return cursor;
}

// How often a long history tells how far it has come: often enough for the window to repaint
// while the receiver, not this loop, decides when.
constexpr qint64 kReportEvery = 64;
}  // namespace

void TQMExportStock::revalue(const Pending& p) {
    const LoginContext& ctx = Login();
    const db::Connection& c = conn();
    const stock::GoodsStockTable& table = stockRows();
    const QString& goods = p.goodsId;
    const QString& storage = p.storageNo;
    // Told before the history is read: a long one is on screen at once.
    work::report(0, 0);
    bool fromOpening = p.from.date.isEmpty();
    State st;
    if (!fromOpening) {
        static thread_local const QString before(QStringLiteral(
            "select QtyAfter, CostSumAfter, CostPriceAfter from GsInOutDlt where GoodsId = ? "
            "and StorageNo = ? and (Dates, Seq) < (?, ?) order by Dates desc, Seq desc, "
            "ItemIndex desc, Id desc limit 1"));
        const auto r = cursorOf(c, before, {goods, storage, p.from.date, p.from.seq});
        std::optional<double> q, s, price;
        if (r->next()) {
            q = storedAfter(r->statement(), 0);
            s = storedAfter(r->statement(), 1);
            price = storedAfter(r->statement(), 2);
        }
        if (q && s && price)
            st = {*q, *s, *price};
        else
            // No row before, or one without a usable stock after it (a set saved before they
            // were kept, or a value no number of the books): from the opening on.
            fromOpening = true;
    }
    if (fromOpening) {
        st = {0, 0, startPrice(goods)};
        if (const auto o = table.opening(goods, storage);
            o && (o->quantity != 0 || o->sum != 0 || o->price != 0))
            st = {o->quantity, o->sum, o->price};
    }

    // What the valuation needs of each row, typed; a date or movement text shared by the rows
    // that have it.
    struct Row {
        qint64 id = 0, seq = 0;
        QString billNo, opType, dates;
        int item = 0;
        double inQty = 0, inPrice = 0, inCost = 0, outQty = 0, outPrice = 0, outCost = 0;
        // The stock after the row as stored; false when unknown.
        bool after = false;
        double qtyAfter = 0, sumAfter = 0, priceAfter = 0;
        QString brief;  // a revaluation row's only
    };
    QList<Row> rows;
    static thread_local const QString columns = QStringLiteral(
        "select Id, BillNo, OpType, Dates, Seq, ItemIndex, coalesce(InQty, 0), "
        "coalesce(InPrice, 0), coalesce(InCostSum, 0), coalesce(OutQty, 0), coalesce(OutPrice, "
        "0), coalesce(OutCostSum, 0), QtyAfter, CostSumAfter, CostPriceAfter, Brief from "
        "GsInOutDlt where GoodsId = ? and StorageNo = ? ");
    static thread_local const QString fromPlace =
        columns + QStringLiteral("and (Dates, Seq) >= (?, ?) order by Dates, Seq, ItemIndex, Id");
    static thread_local const QString all =
        columns + QStringLiteral("order by Dates, coalesce(Seq, Id), ItemIndex, Id");
    {
        const auto cursor = fromOpening
                                ? cursorOf(c, all, {goods, storage})
                                : cursorOf(c, fromPlace, {goods, storage, p.from.date, p.from.seq});
        sqlite3_stmt* s = cursor->statement();
        QHash<QByteArray, QString> texts;
        const auto shared = [&](int column) -> QString {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            if (!text)
                return QString();
            const QByteArray key = QByteArray::fromRawData(text, sqlite3_column_bytes(s, column));
            auto it = texts.constFind(key);
            if (it == texts.cend())
                it = texts.insert(QByteArray(key.constData(), key.size()), QString::fromUtf8(key));
            return *it;
        };
        while (cursor->next()) {
            Row r;
            r.id = sqlite3_column_int64(s, 0);
            r.billNo = columnText(s, 1);
            r.opType = shared(2);
            r.dates = shared(3);
            r.seq = sqlite3_column_type(s, 4) == SQLITE_NULL ? r.id : sqlite3_column_int64(s, 4);
            r.item = sqlite3_column_int(s, 5);
            r.inQty = sqlite3_column_double(s, 6);
            r.inPrice = sqlite3_column_double(s, 7);
            r.inCost = sqlite3_column_double(s, 8);
            r.outQty = sqlite3_column_double(s, 9);
            r.outPrice = sqlite3_column_double(s, 10);
            r.outCost = sqlite3_column_double(s, 11);
            const auto q = storedAfter(s, 12), sum = storedAfter(s, 13), price = storedAfter(s, 14);
            if (q && sum && price) {
                r.after = true;
                r.qtyAfter = *q;
                r.sumAfter = *sum;
                r.priceAfter = *price;
            }
            if (r.opType == revaluationText())
                r.brief = columnText(s, 15);
            rows << r;
            if (rows.size() % kReportEvery == 0)
                work::report(rows.size(), 0);
        }
    }

    // The revaluation rows there are, by bill line: kept where judged the same again.
    QHash<QString, qsizetype> judged;
    QList<qint64> unclaimed;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (isJudgement(rows[i].opType, rows[i].billNo, rows[i].inQty, rows[i].outQty)) {
            const QString key = lineKey(rows[i].billNo, rows[i].item);
            if (judged.contains(key))
                unclaimed << rows[i].id;
            else
                judged.insert(key, i);
        }

    // A row whose movement changes; one whose movement stands writes its price and the stock
    // after it only, so that the month and quarter totals' triggers do not run for it.
    static thread_local const db::Statement rewriteIn(
        QStringLiteral("update GsInOutDlt set InQty = ?, InPrice = ?, InCostSum = ?, QtyAfter = ?, "
                       "CostSumAfter = ?, CostPriceAfter = ? where Id = ?"));
    static thread_local const db::Statement rewriteOut(QStringLiteral(
        "update GsInOutDlt set OutQty = ?, OutPrice = ?, OutCostSum = ?, QtyAfter = ?, "
        "CostSumAfter = ?, CostPriceAfter = ? where Id = ?"));
    static thread_local const db::Statement afterIn(
        QStringLiteral("update GsInOutDlt set InPrice = ?, QtyAfter = ?, CostSumAfter = ?, "
                       "CostPriceAfter = ? where Id = ?"));
    static thread_local const db::Statement afterOut(
        QStringLiteral("update GsInOutDlt set OutPrice = ?, QtyAfter = ?, CostSumAfter = ?, "
                       "CostPriceAfter = ? where Id = ?"));
    static thread_local const db::Statement rewriteJudged(QStringLiteral(
        "update GsInOutDlt set Dates = ?, Seq = ?, InQty = 0, InPrice = ?, InCostSum = ?, QtyAfter "
        "= ?, CostSumAfter = ?, CostPriceAfter = ?, Brief = ? where Id = ?"));
    static thread_local const db::Statement countLine(QStringLiteral(
        "select Quantity2, Quantity1, Price from DetailGsC where BillNo = ? and ItemIndex = ? and "
        "GoodsId = ?"));
    static thread_local const db::Statement repriceLine(
        QStringLiteral("select Quantity, Price, Sums, CostPrice from DetailChgPrice where BillNo "
                       "= ? and ItemIndex = ? and GoodsId = ?"));
    static thread_local const db::Statement transferLine(
        QStringLiteral("select CostSum, AtCost, Sums from DetailGsM where BillNo = ? and "
                       "ItemIndex = ? and GoodsId = ?"));

    // The stock after a row as stored, against the walk's.
    const auto sameAfter = [](const State& now, double qty, double sum, double price) {
        return sameAt(now.quantity, qty, 4) && sameAt(now.sum, sum, 4) &&
               bill::stored(now.price).toDouble() == price;
    };
    QSet<QString> counted;  // stock-takes whose first line of the goods took the book
    // The lowest stock after a row the change left short, or shorter than it was: negative stock
    // is judged over the whole history from the change on.
    Lowest low{goods, storage, {}, 0};
    qint64 done = 0;
    for (const Row& r : std::as_const(rows)) {
        // A long history shows how far its valuation has come.
        if (++done % kReportEvery == 0)
            work::report(done, rows.size());
        if (isJudgement(r.opType, r.billNo, r.inQty, r.outQty))
            continue;
        const stock::BillKind* kind = stock::billKindByNumber(r.billNo);
        const QString master = kind ? kind->masterTable : QString();
        const bool in = comesIn(r.opType, r.outQty, r.outCost);
        double moved = in ? r.inQty : -r.outQty;
        double cost = in ? r.inCost : -r.outCost;
        const double storedCost = cost;
        const State was = st;
        Rule rule = ruleOf(master, in);
        RepriceLine reprice;
        bool atCost = false;
        double book = 0;
        bool count = false;
        QVariant repricedFrom;        // the cost price a re-pricing line shows it changed
        bool countedAgainst = false;  // a stock-take line's book or price is no longer its moment's
        const auto lineKeyValues = [&] { return QVariantList{r.billNo, r.item, goods}; };
        if (master == u"GoodsOutT") {
            // At its share of the cost its sale has now; at the average when it names none.
            if (const std::optional<double> share = returnCost(r.billNo, goods, r.id))
                cost = *share;
            else
                rule = Rule::InAverage;
        } else if (master == u"GoodsMove") {
            const QVariantList line = c.row(transferLine, lineKeyValues());
            atCost = !line.isEmpty() && line[1].toInt() != 0;
            if (atCost)
                cost = line[0].toDouble();
        } else if (master == u"GoodsCheck") {
            const QVariantList shelfLine = c.row(countLine, lineKeyValues());
            const QVariant shelf = shelfLine.isEmpty() ? QVariant() : shelfLine[0];
            if (shelf.isValid() && !shelf.isNull()) {
                // The count holds: the first line of the goods takes the whole book.
                count = true;
                const QString key = r.billNo.toCaseFolded();
                book = counted.contains(key) ? 0.0 : R(st.quantity, 4);
                counted.insert(key);
                moved = R(shelf.toDouble() - book, 4);
                // The book and the price it was counted against are those of its moment.
                countedAgainst = !sameAt(shelfLine[1].toDouble(), book, 4) ||
                                 shelfLine[2].toDouble() != R(st.price, 4);
            }
        } else if (master == u"GoodsChgPrice") {
            const QVariantList line = c.row(repriceLine, lineKeyValues());
            if (!line.isEmpty()) {
                reprice = {line[0].toDouble(), line[1].toDouble(), line[2].toDouble()};
                repricedFrom = line[3];
            }
            moved = 0;
        }
        const Judged j = step(st, rule, moved, cost, reprice, {ctx.PriceDeci, ctx.SumDeci});
        if (const double q = R(st.quantity, 4);
            q < low.quantity && (!r.after || q < R(r.qtyAfter, 4) ||
                                 r.billNo.compare(m_ledgerBillNo, Qt::CaseInsensitive) == 0))
            low = {goods, storage, r.dates, q};
        // The row as it now stands.
        const double qty = in ? moved : -moved;
        const double rowCost = in ? cost : -cost;
        double rowPrice = in ? r.inPrice : r.outPrice;
        if (rule == Rule::OutAverage || rule == Rule::InAverage || master == u"GoodsOutT")
            rowPrice = R(qty, 4) != 0 ? R(rowCost / qty, ctx.PriceDeci) : 0.0;
        if (master == u"GoodsMove" && in)
            rowPrice = st.price;
        const bool moves = !sameAt(qty, in ? r.inQty : r.outQty, 4) ||
                           !sameAt(rowCost, in ? r.inCost : r.outCost, 4);
        const bool changed = moves || !sameAt(rowPrice, in ? r.inPrice : r.outPrice, 4) ||
                             !r.after || !sameAfter(st, r.qtyAfter, r.sumAfter, r.priceAfter);
        if (moves) {
            refuseClosed(r.dates);
            c.execute(in ? rewriteIn : rewriteOut,
                      {currency(qty), currency(rowPrice), currency(rowCost), currency(st.quantity),
                       currency(st.sum), bill::stored(st.price), r.id});
        } else if (changed) {
            refuseClosed(r.dates);
            c.execute(in ? afterIn : afterOut, {currency(rowPrice), currency(st.quantity),
                                                currency(st.sum), bill::stored(st.price), r.id});
        }
        // What the moment itself has, against the revaluation row the line has.
        const Row* had = nullptr;
        if (!judged.isEmpty()) {
            const auto found = judged.constFind(lineKey(r.billNo, r.item));
            if (found != judged.cend()) {
                had = &rows[*found];
                judged.erase(found);
            }
        }
        if (j.change != 0) {
            if (!had) {
                refuseClosed(r.dates);
                m_ledgerDate = text::storedDate(r.dates);
                ledgerRows(Op::In).insert({r.dates, nonNull(r.billNo), revaluationText(),
                                           nonNull(goods), nonNull(storage), currency(0),
                                           currency(j.recorded), currency(j.change), j.brief,
                                           r.item, currency(0), r.seq, currency(st.quantity),
                                           currency(st.sum), bill::stored(st.price)});
            } else if (had->dates != r.dates || had->seq != r.seq ||
                       !sameAt(had->inCost, j.change, 4) || had->brief != j.brief ||
                       !sameAt(had->inPrice, j.recorded, 4) || !had->after ||
                       !sameAfter(st, had->qtyAfter, had->sumAfter, had->priceAfter)) {
                refuseClosed(r.dates);
                if (had->dates == r.dates && had->seq == r.seq && had->inQty == 0 &&
                    sameAt(had->inCost, j.change, 4) && had->brief == j.brief)
                    c.execute(afterIn, {currency(j.recorded), currency(st.quantity),
                                        currency(st.sum), bill::stored(st.price), had->id});
                else
                    // It goes where its line now stands: a bill given a new date takes it along.
                    c.execute(rewriteJudged,
                              {r.dates, r.seq, currency(j.recorded), currency(j.change),
                               currency(st.quantity), currency(st.sum), bill::stored(st.price),
                               j.brief, had->id});
            }
        } else if (had) {
            refuseClosed(r.dates);
            c.execute(dropRow(), {had->id});
        }
        if (master == u"GoodsChgPrice" &&
            (repricedFrom.isNull() ||
             repricedFrom.toDouble() != bill::stored(was.price).toDouble())) {
            // The price it re-priced from is that of its moment, whether or not its value moved.
            m_rewrote.insert(r.billNo.toCaseFolded());
            c.execute(QStringLiteral("update DetailChgPrice set CostPrice = ? where BillNo = ? "
                                     "and ItemIndex = ? and GoodsId = ?"),
                      {bill::stored(was.price), r.billNo, r.item, goods});
        }
        if (!moves && !countedAgainst)
            continue;
        // The bill's line takes the figures its row now has.
        m_rewrote.insert(r.billNo.toCaseFolded());
        if (!(master == u"GoodsMove" && in))
            m_costChanged[r.billNo.toUpper()] += rowCost - (in ? r.inCost : r.outCost);
        const Place place{r.dates, r.seq};
        const double unitCost = R(qty, 4) != 0 ? R(rowCost / qty, ctx.PriceDeci) : 0.0;
        if (master == u"GoodsOut" || master == u"GoodsOtherOut" || master == u"GoodsOtherIn" ||
            master == u"GoodsOutT") {
            const QString detail = kind->detailTable;
            c.execute(QStringLiteral("update %1 set CostPrice = ?, CostSum = ? where BillNo = ? "
                                     "and ItemIndex = ? and GoodsId = ?")
                          .arg(detail),
                      {bill::stored(unitCost), currency(rowCost), r.billNo, r.item, goods});
            if (master == u"GoodsOutT") {
                // What the returns took back of their sale, at cost.
                c.execute(QStringLiteral(
                              "update DetailGsO set BCostSum = R(coalesce(BCostSum, 0) + ?, 4) "
                              "where Id = (select d.Id from DetailGsO d join DetailGsOutT t on "
                              "t.BillNo = ? and t.ItemIndex = ? and t.GoodsId = d.GoodsId and "
                              "d.BillNo = upper(trim(t.OldBillNo)) order by d.Id limit 1)"),
                          {currency(rowCost - storedCost), r.billNo, r.item});
            }
            if (master == u"GoodsOut")
                // Its returns come back at its cost: their stocks are valued again from there.
                revalueReturnsOf(r.billNo, goods, storage, place);
        } else if (master == u"GoodsMove" && !in) {
            c.execute(QStringLiteral("update DetailGsM set CostPrice = ?, CostSum = ? where "
                                     "BillNo = ? and ItemIndex = ? and GoodsId = ?"),
                      {bill::stored(unitCost), currency(rowCost), r.billNo, r.item, goods});
            // A line at the out cost brings its new cost into the other storage.
            const QVariantList line = c.row(transferLine, lineKeyValues());
            if (!line.isEmpty() && line[1].toInt() != 0) {
                const QVariant to =
                    c.scalar(QStringLiteral("select StorageNo2 from DetailGsM where BillNo = ? and "
                                            "ItemIndex = ? and GoodsId = ?"),
                             lineKeyValues());
                if (to.isValid())
                    revalueFrom(goods, to.toString(), place);
            }
        } else if (master == u"GoodsCheck" && count) {
            c.execute(QStringLiteral("update DetailGsC set Quantity1 = ?, Quantity = ?, Price = "
                                     "?, Sums = ? where BillNo = ? and ItemIndex = ? and "
                                     "GoodsId = ?"),
                      {currency(book), currency(qty), currency(was.price), currency(rowCost),
                       r.billNo, r.item, goods});
            c.execute(QStringLiteral("update GoodsCheck set TotalSum = (select R(coalesce(sum("
                                     "Sums), 0), 4) from DetailGsC where BillNo = ?) where "
                                     "BillNo = ?"),
                      {r.billNo, r.billNo});
        }
    }
    for (auto it = judged.cbegin(); it != judged.cend(); ++it)
        unclaimed << rows[*it].id;
    for (const qint64 id : std::as_const(unclaimed)) {
        const auto at =
            std::find_if(rows.cbegin(), rows.cend(), [id](const Row& r) { return r.id == id; });
        if (at != rows.cend())
            refuseClosed(at->dates);
        c.execute(dropRow(), {id});
    }
    low.end = R(st.quantity, 4);
    {
        const auto at = std::find_if(m_lowest.begin(), m_lowest.end(), [&](const Lowest& l) {
            return samePair(l.goodsId, l.storageNo, goods, storage);
        });
        if (at == m_lowest.end())
            m_lowest << low;
        else if (low.quantity < at->quantity)
            *at = low;
        else
            at->end = low.end;
    }
    // The stock as its history leaves it.
    if (const auto row = table.find(goods, storage)) {
        if (!sameAt(row->quantity, st.quantity, 4) || !sameAt(row->costSum, st.sum, 4) ||
            row->costPrice != bill::stored(st.price).toDouble())
            table.add(row->id, R(st.quantity - row->quantity, 4), st.price,
                      R(st.sum - row->costSum, 4));
    } else if (!rows.isEmpty() || st.quantity != 0 || st.sum != 0) {
        table.insert(goods, storage, st.quantity, st.price, st.sum);
    }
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
