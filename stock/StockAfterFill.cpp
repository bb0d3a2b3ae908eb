#include "stock/StockAfterFill.h"

#include "base/BillValues.h"
#include "base/WorkProgress.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Connection.h"
#include "platform/text/Round.h"
#include "stock/BillKinds.h"
#include "stock/GoodsStockTable.h"
#include "stock/QMExportStock.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <vector>

namespace stock {

namespace {

struct Row {
    qint64 id;
    QString billNo, opType;
    int item;
    double inQty, inCost, outQty, outCost;
};

struct Stock {
    double quantity = 0, sum = 0, price = 0;
};

// A revaluation row of a moment (no quantity), not a re-pricing bill's line.
bool isJudgement(const QString& opType, const QString& billNo, double inQty, double outQty) {
    if (opType != TQMExportStock::revaluationText() || R(inQty, 4) != 0 || R(outQty, 4) != 0)
        return false;
    const BillKind* kind = billKindByNumber(billNo);
    return !kind || kind->ledgerText != TQMExportStock::revaluationText();
}

// How a row moves the cost price: the rule the poster values it by.
enum class Moves { Own, Average, Reprice };

class Filler {
public:
    Filler(const db::Connection& c, int priceDeci, int sumDeci)
        : m_c(c), m_priceDeci(priceDeci), m_sumDeci(sumDeci) {}

    void fill(const QString& goods, const QString& storage, const std::vector<Row>& rows) {
        Stock st{0, 0, startPrice(goods)};
        if (const auto o =
                GoodsStockTable(m_c, QStringLiteral("GoodsStock")).opening(goods, storage);
            o && (o->quantity != 0 || o->sum != 0 || o->price != 0))
            st = {o->quantity, o->sum, o->price};
        static thread_local const db::Statement write(
            QStringLiteral("update GsInOutDlt set QtyAfter = ?, CostSumAfter = ?, CostPriceAfter "
                           "= ? where Id = ?"));
        for (size_t i = 0; i < rows.size();) {
            const Row& r = rows[i];
            size_t next = i + 1;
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
            for (size_t k = i; k < next; ++k)
                m_c.execute(write, {bill::currency(st.quantity), bill::currency(st.sum),
                                    bill::stored(st.price), rows[k].id});
            i = next;
        }
    }

private:
    static bool judgementOf(const Row& j, const Row& line) {
        return j.item == line.item && j.billNo.compare(line.billNo, Qt::CaseInsensitive) == 0 &&
               isJudgement(j.opType, j.billNo, j.inQty, j.outQty);
    }

    double startPrice(const QString& goods) const {
        const auto prices = GoodsTable(m_c).prices(goods);
        return R(prices ? prices->inPrice : 0.0, m_priceDeci);
    }

    // The poster's rule for the row's kind of movement.
    Moves rule(const Row& r, bool in, const QString& goods) const {
        const BillKind* kind = billKindByNumber(r.billNo);
        const QString master = kind ? kind->masterTable : QString();
        if (master == u"GoodsOut" || master == u"GoodsOtherOut" || master == u"GoodsOtherIn" ||
            master == u"GoodsCheck" || (master == u"GoodsMove" && !in))
            return Moves::Average;
        if (master == u"GoodsChgPrice")
            return Moves::Reprice;
        if (master == u"GoodsOutT") {
            // At its sale's cost when the sale names one, else at the average.
            static thread_local const db::Statement saleUnit(QStringLiteral(
                "select sum(d.CostSum) / sum(d.Quantity) from GoodsOutT r join DetailGsO d on "
                "d.BillNo = r.BillOutNo where r.BillNo = ? and d.GoodsId = ? having "
                "sum(d.Quantity) > 0"));
            const QVariant unit = m_c.scalar(saleUnit, {r.billNo, goods});
            return unit.isValid() && !unit.isNull() ? Moves::Own : Moves::Average;
        }
        return Moves::Own;
    }

    // The stock after the row as it stands: its quantity and cost added, the cost price moved as
    // the poster moves it for a row of that cost.
    void move(Stock& st, const Row& r, const QString& goods) {
        const bool in = r.opType == QStringLiteral("调拨入仓") ||
                        (r.opType != QStringLiteral("调拨出仓") &&
                         (R(r.outQty, 4) == 0 && R(r.outCost, 4) == 0));
        const double moved = in ? r.inQty : -r.outQty;
        const double cost = in ? r.inCost : -r.outCost;
        const int deci = std::min(m_sumDeci, 4);
        const double q0 = R(st.quantity, 4);
        const Moves how = rule(r, in, goods);
        if (how == Moves::Reprice) {
            static thread_local const db::Statement line(
                QStringLiteral("select Quantity, Price, Sums from DetailChgPrice where BillNo = ? "
                               "and ItemIndex = ? and GoodsId = ?"));
            const QVariantList l = m_c.row(line, {r.billNo, r.item, goods});
            if (!l.isEmpty() && q0 > 0) {
                if (R(l[0].toDouble(), 4) >= q0)
                    st.price = l[1].toDouble();
                else
                    st.price = R((st.sum - l[0].toDouble() * st.price + l[2].toDouble()) / q0, 2);
            }
            st.sum = R(st.sum + cost, 4);
            return;
        }
        const bool own = how == Moves::Own;
        const double q1 = R(st.quantity + moved, 4);
        const double s1 = R(st.sum + cost, 4);
        if (R(moved, 4) > 0) {
            const double unit = cost / moved;
            if (q0 <= 0 && q1 > 0)
                st.price = R(std::max(unit, 0.0), m_priceDeci);
            else if (q1 == 0 && own)
                st.price = (R(unit, m_sumDeci) + st.price) / 2;
            else if (q1 <= 0 || s1 < 0) {
                // a shortage or a value below nothing keeps the price
            } else if (own || std::abs(s1 / q1 - st.price) > 0.01 + 1e-9)
                st.price = R(s1 / q1, m_priceDeci);
        } else if (R(moved, 4) < 0) {
            if (q1 < 0 || !own) {
                // out at the average, or into a shortage: the price stays
            } else if (q1 == 0)
                st.price = (R(-cost / -moved, m_sumDeci) + st.price) / 2;
            else if (s1 >= 0 && s1 <= R(2 * q1 * st.price, deci))
                st.price = R(s1 / q1, m_priceDeci);
        }
        st.quantity = q1;
        st.sum = s1;
    }

    const db::Connection& m_c;
    int m_priceDeci;
    int m_sumDeci;
};

}  // namespace

void fillStockAfter(const db::Connection& conn, int priceDecimals, int sumDecimals) {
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
                      if (rows.size() % 4096 == 0)
                          work::report(done + static_cast<qint64>(rows.size()), total);
                  }
              });
    flush();
}

}  // namespace stock
