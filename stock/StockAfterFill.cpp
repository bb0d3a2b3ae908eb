/*
 * Recomputes QtyAfter, CostSumAfter and CostPriceAfter for the GsInOutDlt ledger. fillStockAfter
 * streams all rows ordered by goods, storage and history, cuts them into runs of one goods and
 * storage, and hands each run to Filler::fill. fill starts from the stock's opening, or from zero
 * with the goods' inPrice, and walks the run. An ordinary movement goes through move, which
 * chooses the cost rule and applies cost::step. Judgement rows right after it add their cost to
 * the same result, and every row of the run is written with the stock after it.
 */
#include "stock/StockAfterFill.h"

#include "base/BillValues.h"
#include "base/WorkProgress.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Connection.h"
#include "platform/text/Round.h"
#include "stock/BillKinds.h"
#include "stock/CostStep.h"
#include "stock/GoodsStockTable.h"
#include "stock/QMExportStock.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <vector>

namespace stock {

namespace {

// One ledger row; quantities and cost sums are 0 where the column is null.
struct Row {
    qint64 id;
    QString billNo, opType;
    int item;
    double inQty, inCost, outQty, outCost;
};

struct Stock {
    double quantity = 0, sum = 0, price = 0;
};

using cost::Rule;

bool isJudgement(const QString& opType, const QString& billNo, double inQty, double outQty) {
    return TQMExportStock::isJudgement(opType, billNo, inQty, outQty);
}

class Filler {
public:
    Filler(const db::Connection& c, int priceDeci, int sumDeci)
        : m_c(c), m_priceDeci(priceDeci), m_sumDeci(sumDeci) {}

    void fill(const QString& goods, const QString& storage, const std::vector<Row>& rows) {
        // An opening row with quantity, sum and price all zero keeps the start price taken from
        // the goods' inPrice.
        Stock st{0, 0, startPrice(goods)};
        if (const auto o =
                GoodsStockTable(m_c, QStringLiteral("GoodsStock")).opening(goods, storage);
            o && (o->quantity != 0 || o->sum != 0 || o->price != 0))
            st = {o->quantity, o->sum, o->price};
        // Prepared once per thread and reused for every row written.
        static thread_local const db::Statement write(
            QStringLiteral("update GsInOutDlt set QtyAfter = ?, CostSumAfter = ?, CostPriceAfter "
                           "= ? where Id = ?"));
        for (size_t i = 0; i < rows.size();) {
            const Row& r = rows[i];
            size_t next = i + 1;
            // A judgement row with no line of its own before it only adds its inCost to the sum;
            // quantity and price stay as they were.
            if (!isJudgement(r.opType, r.billNo, r.inQty, r.outQty)) {
                move(st, r, goods);
                // What the moment itself had (its revaluation rows, right after it) is the
                // line's too.
                while (next < rows.size() && judgementOf(rows[next], r)) {
                    st.sum = R(st.sum + rows[next].inCost, 4);
                    ++next;
                }
            } else {
                st.sum = R(st.sum + r.inCost, 4);
            }
            // The movement and the judgement rows folded into it all get the same stock after.
            for (size_t k = i; k < next; ++k)
                m_c.execute(write, {bill::currency(st.quantity), bill::currency(st.sum),
                                    bill::stored(st.price), rows[k].id});
            i = next;
        }
    }

private:
    // Same item and same bill number, ignoring case, and itself a judgement row.
    static bool judgementOf(const Row& j, const Row& line) {
        return j.item == line.item && j.billNo.compare(line.billNo, Qt::CaseInsensitive) == 0 &&
               isJudgement(j.opType, j.billNo, j.inQty, j.outQty);
    }

    double startPrice(const QString& goods) const {
        const auto prices = GoodsTable(m_c).prices(goods);
        return R(prices ? prices->inPrice : 0.0, m_priceDeci);
    }

    // The poster's rule for the row's kind of movement; a sales return at its sale's cost
    // where it names one.
    Rule rule(const Row& r, bool in, const QString& goods) const {
        const BillKind* kind = billKindByNumber(r.billNo);
        const QString master = kind ? kind->masterTable : QString();
        // The having clause yields no row when the sale holds none of the goods, and it avoids a
        // division by zero. Either way the return falls back to InAverage.
        if (master == u"GoodsOutT") {
            static thread_local const db::Statement saleUnit(QStringLiteral(
                "select sum(d.CostSum) / sum(d.Quantity) from GoodsOutT r join DetailGsO d on "
                "d.BillNo = r.BillOutNo where r.BillNo = ? and d.GoodsId = ? having "
                "sum(d.Quantity) > 0"));
            const QVariant unit = m_c.scalar(saleUnit, {r.billNo, goods});
            if (!unit.isValid() || unit.isNull())
                return Rule::InAverage;
        }
        // An unknown bill number gives ruleOf an empty master name.
        return cost::ruleOf(master, in);
    }

    // The stock after the row as it stands: its quantity and stored cost added, the cost price
    // moved by the poster's step for a row of that cost; what the moment itself had is in its own
    // rows, added as they stand.
    void move(Stock& st, const Row& r, const QString& goods) {
        const bool in = cost::comesIn(r.opType, r.outQty, r.outCost);
        // Signed by direction: an out row of 2 units costing 20 gives moved -2 and amount -20.
        const double moved = in ? r.inQty : -r.outQty;
        double amount = in ? r.inCost : -r.outCost;
        const Rule how = rule(r, in, goods);
        cost::RepriceLine line;
        if (how == Rule::Reprice) {
            static thread_local const db::Statement repriced(
                QStringLiteral("select Quantity, Price, Sums from DetailChgPrice where BillNo = ? "
                               "and ItemIndex = ? and GoodsId = ?"));
            const QVariantList l = m_c.row(repriced, {r.billNo, r.item, goods});
            if (!l.isEmpty())
                line = {l[0].toDouble(), l[1].toDouble(), l[2].toDouble()};
        }
        cost::State s{st.quantity, st.sum, st.price};
        const cost::Judged j = cost::step(s, how, how == Rule::Reprice ? 0.0 : moved, amount, line,
                                          {m_priceDeci, m_sumDeci}, true);
        // The step's own change is taken back out of the sum. That part is carried by the
        // judgement rows that fill adds right after, so it is not counted twice.
        st = {s.quantity, R(s.sum - j.change, 4), s.price};
    }

    const db::Connection& m_c;
    int m_priceDeci;
    int m_sumDeci;
};

}  // namespace

void fillStockAfter(const db::Connection& conn, int priceDecimals, int sumDecimals) {
    // The row count is read first so that progress can be reported against a total.
    const qint64 total =
        conn.scalar(QStringLiteral("select count(*) from GsInOutDlt")).toLongLong();
    work::report(0, total);
    Filler filler(conn, priceDecimals, sumDecimals);
    std::vector<Row> rows;
    QString goods, storage;
    qint64 done = 0;
    const auto flush = [&] {
        if (!rows.empty()) {
            filler.fill(goods, storage, rows);
            done += static_cast<qint64>(rows.size());
            work::report(done, total);
        }
        rows.clear();
    };
    // Every stock's rows in its history's order, one stock after another.
    conn.read(QStringLiteral("select GoodsId, StorageNo, Id, BillNo, OpType, ItemIndex, "
                             "coalesce(InQty, 0), coalesce(InCostSum, 0), coalesce(OutQty, 0), "
                             "coalesce(OutCostSum, 0) from GsInOutDlt order by GoodsId, "
                             "StorageNo, Dates, Seq, ItemIndex, Id"),
              {}, [&](QSqlQuery& q) {
                  while (q.next()) {
                      const QString g = q.value(0).toString();
                      const QString s = q.value(1).toString();
                      // A run ends where the goods or storage changes, compared ignoring case; the
                      // first row always starts one.
                      if (g.compare(goods, Qt::CaseInsensitive) != 0 ||
                          s.compare(storage, Qt::CaseInsensitive) != 0 || rows.empty()) {
                          if (!rows.empty())
                              flush();
                          goods = g;
                          storage = s;
                      }
                      rows.push_back({q.value(2).toLongLong(), q.value(3).toString(),
                                      q.value(4).toString(), q.value(5).toInt(),
                                      q.value(6).toDouble(), q.value(7).toDouble(),
                                      q.value(8).toDouble(), q.value(9).toDouble()});
                      // A long run reports progress every 4096 rows before it is filled.
                      if (rows.size() % 4096 == 0)
                          work::report(done + static_cast<qint64>(rows.size()), total);
                  }
              });
    // The last run has no following row to end it, so it is filled here.
    flush();
}

}  // namespace stock
