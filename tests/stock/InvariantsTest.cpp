#include "BillHelpers.h"
#include "platform/db/Transaction.h"
#include "stock/OpeningStock.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using namespace stock;

// Sequences of saves, edits and deletes of purchase and sales bills, with and without money
// changing hands at once, checked against the books' invariants after every step.
class InvariantsTest : public StockFixture {
protected:
    // What a random run went through.
    struct Counts {
        static constexpr int kinds = 8;
        QMap<int, int> made;   // bills saved, by kind
        int compared[2] = {};  // edits compared with a delete and an add: quantities, values
        int savedAgain = 0;
        int deletedAtOnce = 0;         // saves deleted right after, the books given back
        int emptiedTakenBack[2] = {};  // bills that took all of a stock: edited, deleted
        int partlyReturned = 0;  // returns against a source line earlier returns had taken from
        // Bills of several lines of one goods item into an empty or short stock.
        int severalIntoEmpty = 0;
        int intoEmptyChecked = 0;  // of those: purchases into a stock at 0 or not held, checked
        int allDeleted = 0;        // times every bill was deleted (rolled back after)
        int marksMoved = 0;        // source edits that removed or re-goodsed a returned line
        int atDefault = 0;         // transfer lines at the price a new line takes
        int shortSteps = 0;        // steps after which some stock was short
        // Purchase returns with value rows of their own edited in one line's quantity or price,
        // compared with a delete and an add.
        int guardsEdited = 0;
        int openings[2] = {};  // opening stock changes compared with a delete and an entry; made
        // For another seed or length tried by hand.
        void print() const {
            std::printf(
                "compared %d/%d, saved again %d, deleted at once %d, emptied and taken "
                "back %d/%d, partly returned %d, several into empty %d (checked %d), "
                "marks moved %d, transfers at the default price %d, short %d, guards edited %d, "
                "openings compared %d/%d\n",
                compared[0], compared[1], savedAgain, deletedAtOnce, emptiedTakenBack[0],
                emptiedTakenBack[1], partlyReturned, severalIntoEmpty, intoEmptyChecked, marksMoved,
                atDefault, shortSteps, guardsEdited, openings[0], openings[1]);
        }
    };
    // Saves, edits and deletes of every stock bill, chosen by the seed, the books checked after
    // every step; negative stock allowed throughout, or switched now and then. With side
    // changes, the opening stock changes under the bills now and then and a purchase return's
    // edit may change its price.
    // Without takes, every bill of the run can be deleted: now and then all of them are, in a
    // random order, and every stock must be its opening entry again.
    void randomRun(unsigned seed, bool allowedThroughout, Counts& counts, bool sideChanges,
                   bool takes = true);

    void SetUp() override {
        StockFixture::SetUp();
        // Opening stock that the ledger does not hold.
        conn().exec(QStringLiteral(
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum, FirstQty, "
            "FirstPrice, FirstSum) values ('G1', 'K1', 20, 2.5, 50, 20, 2.5, 50), "
            "('G2', 'K2', 7, 1.1, 7.7, 7, 1.1, 7.7)"));
    }
};

// What each partner owes or is owed, read from the payables and receivables views, is its opening
// debt plus its bills less the money paid on them and the returns offset against them (a return
// refunded in cash changes no debt); and every return owns exactly one money bill of its amount.
void expectPartnerBalances(const std::string& step) {
    const db::Connection& conn = StockFixtureAccess::conn();
    struct Side {
        const char *view, *partner, *table, *bills, *lines, *returns, *money;
    };
    const Side sides[] = {
        {"QueryPayAcct", "Supplier", "Supplier", "GoodsIn", "DetailGsIn", "GoodsInT", "GoodsPay"},
        {"QueryGetAcct", "Client", "Client", "GoodsOut", "DetailGsO", "GoodsOutT", "GoodsGet"}};
    for (const Side& s : sides) {
        QSqlQuery q = conn.exec(
            QStringLiteral(
                "select p.Id, (select sum(FirstOwe + TotalSum - PaySum) from %1 v where v.%2 = "
                "p.Id), coalesce(p.FirstOwe, 0) + coalesce((select sum((select sum(d.Sums) "
                "from %5 d where d.BillNo = b.BillNo) - coalesce(b.DecSum, 0) - "
                "coalesce(b.PaySum, 0)) from %4 b where b.%2 = p.Id), 0) - coalesce((select "
                "sum(r.TotalSum) from %6 r where r.%2 = p.Id and r.RefundType = 1), 0) from %3 p")
                .arg(QString::fromLatin1(s.view), QString::fromLatin1(s.partner),
                     QString::fromLatin1(s.table), QString::fromLatin1(s.bills),
                     QString::fromLatin1(s.lines), QString::fromLatin1(s.returns)));
        while (q.next())
            EXPECT_EQ(R(q.value(1).toDouble(), 4), R(q.value(2).toDouble(), 4))
                << step << " " << q.value(0).toString().toStdString();
        EXPECT_EQ(
            conn.scalar(QStringLiteral("select count(*) from %1 r left join %2 m on "
                                       "m.FundBillNo = r.FundBillNo where m.FundBillNo is "
                                       "null or round(m.PaySum, 4) <> round(case when "
                                       "r.RefundType = 0 then -r.TotalSum else r.TotalSum "
                                       "end, 4)")
                            .arg(QString::fromLatin1(s.returns), QString::fromLatin1(s.money)))
                .toInt(),
            0)
            << step << " " << s.returns;
        EXPECT_EQ(
            conn.scalar(QStringLiteral("select count(*) from %1 where PayType like '退货%'")
                            .arg(QString::fromLatin1(s.money)))
                .toInt(),
            conn.scalar(
                    QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(s.returns)))
                .toInt())
            << step << " " << s.money;
    }
}

// No stock is worth a value of the other sign than its quantity, beyond a cent, and no cost
// price is below zero.
void expectValuesKeepTheirSign(const std::string& step) {
    QSqlQuery q = StockFixtureAccess::conn().exec(QStringLiteral(
        "select GoodsId, StorageNo, Quantity, CostSum, CostPrice from GoodsStock where "
        "(Quantity > 0 and CostSum < -0.01) or (Quantity < 0 and CostSum > 0.01) or "
        "CostPrice < 0"));
    while (q.next())
        ADD_FAILURE() << step << " " << q.value(0).toString().toStdString() << "/"
                      << q.value(1).toString().toStdString() << " quantity "
                      << q.value(2).toDouble() << " worth " << q.value(3).toDouble() << " at "
                      << q.value(4).toDouble();
}

// The ledger of one stock, one row a line, for a failure's message.
std::string ledgerOf(const QString& key) {
    const QStringList pair = key.split(u'/');
    std::string out;
    QSqlQuery q(StockFixtureAccess::conn().database());
    q.prepare(QStringLiteral(
        "select Id, BillNo, ItemIndex, OpType, InQty, InCostSum, OutQty, OutCostSum, Brief from "
        "GsInOutDlt where upper(GoodsId) = ? and upper(StorageNo) = ? order by Id"));
    q.addBindValue(pair.value(0));
    q.addBindValue(pair.value(1));
    q.exec();
    while (q.next()) {
        out += "\n   ";
        for (int i = 0; i < 9; ++i)
            out += " " + q.value(i).toString().toStdString();
    }
    return out;
}

// What every step keeps of the stock rules, against the stock rows before it: with negative stock
// not allowed no stock went below zero or further below it; a stock in hand is worth its quantity
// at its cost price within a cent a unit; and no ledger row is left that the delete of its bill
// would not take: every row with a bill number belongs to a line of a stored bill.
void expectStockRules(const std::string& step, const QMap<QString, QPair<double, double>>& before) {
    QSqlQuery q = StockFixtureAccess::conn().exec(
        QStringLiteral("select GoodsId, StorageNo, Quantity, CostSum, CostPrice from GoodsStock"));
    while (q.next()) {
        const QString key =
            q.value(0).toString().toUpper() + u'/' + q.value(1).toString().toUpper();
        const std::string where = step + " " + key.toStdString();
        const double quantity = q.value(2).toDouble(), value = q.value(3).toDouble(),
                     price = q.value(4).toDouble();
        if (!Login().IfExcess && quantity < 0) {
            EXPECT_GE(quantity, std::min(before.value(key).first, 0.0)) << where << " went short";
        }
        // The value is kept at the amount decimals: half a cent of it is its own rounding.
        if (quantity > 0) {
            EXPECT_LE(std::abs(value - quantity * price), 0.01 * quantity + 0.005)
                << where << " " << quantity << " worth " << value << " at " << price
                << ledgerOf(key);
        }
    }
    QStringList lines;
    for (const char* t : {"DetailGsIn", "DetailGsO", "DetailGsInT", "DetailGsOutT", "DetailGsM",
                          "DetailGsC", "DetailOtherIn", "DetailOtherOut", "DetailChgPrice"})
        lines << QStringLiteral("select BillNo, GoodsId, ItemIndex from %1").arg(QLatin1String(t));
    QSqlQuery orphans = StockFixtureAccess::conn().exec(
        QStringLiteral("select BillNo, GoodsId, StorageNo, ItemIndex, OpType, InCostSum from "
                       "GsInOutDlt l where coalesce(BillNo, '') <> '' and not exists (select 1 "
                       "from (%1) d where d.BillNo = l.BillNo and d.GoodsId = l.GoodsId and "
                       "d.ItemIndex = l.ItemIndex)")
            .arg(lines.join(QStringLiteral(" union all "))));
    while (orphans.next())
        ADD_FAILURE() << step << " ledger row of no stored line: "
                      << orphans.value(0).toString().toStdString() << " "
                      << orphans.value(1).toString().toStdString() << "/"
                      << orphans.value(2).toString().toStdString() << " item "
                      << orphans.value(3).toInt() << " "
                      << orphans.value(4).toString().toStdString() << " "
                      << orphans.value(5).toDouble();
}

// The lowest and highest unit cost at which each stock ever took goods in (its opening entry
// too), kept over a whole run, the deleted bills' included: a stock in hand must have its cost
// price between them, within a cent. A purchase return goes out at its own amount: below the
// average it may raise the rest up to twice its value, above it lower the rest to nothing, so a
// stock one left is bound by 0 and twice the highest.
struct CostRange {
    double low = 0, high = 0;
    bool returned = false;
};
void expectPriceWithinWhatCameIn(const std::string& step, QMap<QString, CostRange>& seen) {
    QSqlQuery in = StockFixtureAccess::conn().exec(QStringLiteral(
        "select GoodsId, StorageNo, InPrice, InCostSum / InQty, 0 from GsInOutDlt where InQty > 0 "
        "union all select GoodsId, StorageNo, Price, Sums / Quantity, 0 from FirstStock where "
        "Quantity > 0 union all select GoodsId, StorageNo, FirstPrice, FirstSum / FirstQty, 0 "
        "from GoodsStock where FirstQty > 0 union all select GoodsId, StorageNo, null, null, 1 "
        "from GsInOutDlt where "
        "OpType = '进货退货'"));
    while (in.next()) {
        const QString key =
            in.value(0).toString().toUpper() + u'/' + in.value(1).toString().toUpper();
        auto it = seen.find(key);
        if (in.value(4).toInt() == 1) {
            if (it != seen.end())
                it->returned = true;
            continue;
        }
        for (const double unit : {in.value(2).toDouble(), in.value(3).toDouble()}) {
            if (it == seen.end())
                it = seen.insert(key, {unit, unit});
            it->low = std::min(it->low, unit);
            it->high = std::max(it->high, unit);
        }
    }
    QSqlQuery q = StockFixtureAccess::conn().exec(QStringLiteral(
        "select GoodsId, StorageNo, Quantity, CostPrice from GoodsStock where Quantity > 0"));
    while (q.next()) {
        const QString key =
            q.value(0).toString().toUpper() + u'/' + q.value(1).toString().toUpper();
        const double price = q.value(3).toDouble();
        const CostRange range = seen.value(key, {price, price});
        const double low = range.returned ? 0 : range.low,
                     high = range.returned ? 2 * range.high : range.high;
        EXPECT_TRUE(price >= low - 0.01 && price <= high + 0.01)
            << step << " " << key.toStdString() << " " << q.value(2).toDouble() << " at " << price
            << ", came in at " << range.low << " to " << range.high
            << (range.returned ? " (returned)" : "") << ledgerOf(key);
    }
}

// Whether a transfer's line brought into the in storage what it took out of the other: 1 or 0.
int transferredWhole(const QString& billNo, int itemIndex) {
    return StockFixtureAccess::conn()
        .scalar(QStringLiteral("select count(*) from GsInOutDlt o join GsInOutDlt i on "
                               "i.BillNo = o.BillNo and i.ItemIndex = o.ItemIndex and "
                               "i.OpType = '调拨入仓' where o.BillNo = ? and o.ItemIndex = ? "
                               "and o.OpType = '调拨出仓' and R(i.InCostSum, 4) = "
                               "R(o.OutCostSum, 4)"),
                {billNo, itemIndex})
        .toInt();
}

// Steps of the random sequences: JXC_INVARIANT_STEPS when set (longer runs by hand).
int randomSteps() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("JXC_INVARIANT_STEPS", &ok);
    // Long enough for the sequence of the seed below to go through every case it counts.
    return ok && n > 0 ? n : 360;
}

// The seed of the random sequences: JXC_INVARIANT_SEED when set (other sequences by hand).
unsigned randomSeed() {
    bool ok = false;
    const uint n = qEnvironmentVariable("JXC_INVARIANT_SEED").toUInt(&ok);
    return ok ? n : 28u;
}

// Quantity and value of every stock row, keyed by goods and storage.
QMap<QString, QPair<double, double>> stockRows() {
    QMap<QString, QPair<double, double>> out;
    QSqlQuery q = StockFixtureAccess::conn().exec(
        QStringLiteral("select GoodsId, StorageNo, Quantity, CostSum from GoodsStock"));
    while (q.next())
        out[q.value(0).toString().toUpper() + u'/' + q.value(1).toString().toUpper()] = {
            q.value(2).toDouble(), q.value(3).toDouble()};
    return out;
}

// The stock rows an edit gave against those a delete and an add gave: quantities, and values
// when asked.
void expectSameStock(const QMap<QString, QPair<double, double>>& edited,
                     const QMap<QString, QPair<double, double>>& apart, bool values,
                     const std::string& what) {
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        EXPECT_EQ(it.value().first, apart.value(it.key()).first)
            << what << " " << it.key().toStdString();
        if (values) {
            EXPECT_EQ(it.value().second, apart.value(it.key()).second)
                << what << " " << it.key().toStdString() << ledgerOf(it.key());
        }
    }
}

void InvariantsTest::randomRun(unsigned seed, bool allowedThroughout, Counts& counts,
                               bool sideChanges, bool takes) {
    Login().IfExcess = true;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The choices of the opening stock's changes and of a purchase return's edited price, drawn
    // apart so that the bills a seed makes stay the same.
    std::mt19937 sideRng(seed + 1);
    auto side = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(sideRng); };
    const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    const QStringList storages = {QStringLiteral("K1"), QStringLiteral("K2")};
    const QStringList names = {QStringLiteral("一号库"), QStringLiteral("二号库")};
    // Money moved at once names its account (a save without one is refused).
    const QStringList accounts = {QStringLiteral("现金"), QStringLiteral("现金"),
                                  QStringLiteral("工行")};
    const int kinds = takes ? Take + 1 : Take;
    QMap<int, QStringList> saved;
    QMap<int, int>& made = counts.made;

    auto make = makeStockBill;
    auto quantity = [&]() -> double {
        switch (pick(4)) {
            case 0:
                return 1 + pick(9);
            case 1:
                return 0.25 * (1 + pick(20));
            case 2:
                return 0.333333 * (1 + pick(6));
            default:
                return 1 + pick(9) + pick(1000) / 1000.0;
        }
    };
    auto price = [&] { return 0.5 + pick(400) / 37.0; };
    auto setHeader = [&](StockBill& b, int kind) {
        const int s = pick(2);
        if (auto* r = dynamic_cast<ReturnBill*>(&b)) {
            const bool ofPurchase = kind == PurchaseReturn;
            r->header.partnerCode = ofPurchase ? QStringLiteral("S1") : QStringLiteral("C1");
            r->header.partnerName =
                ofPurchase ? QStringLiteral("华东五金") : QStringLiteral("利民商店");
            r->header.storageCode = storages[s];
            r->header.storageName = names[s];
            r->header.account = accounts[pick(3)];
            if (r->state() == bill::State::Add)
                r->header.refundType = pick(2);
        } else if (auto* p = dynamic_cast<PurchaseBill*>(&b)) {
            p->header.partnerCode = QStringLiteral("S1");
            p->header.partnerName = QStringLiteral("华东五金");
            p->header.storageCode = storages[s];
            p->header.storageName = names[s];
        } else if (auto* o = dynamic_cast<SalesBill*>(&b)) {
            o->header.partnerCode = QStringLiteral("C1");
            o->header.partnerName = QStringLiteral("利民商店");
            o->header.storageCode = storages[s];
            o->header.storageName = names[s];
        } else if (auto* t = dynamic_cast<TransferBill*>(&b)) {
            t->header.outStorageCode = storages[s];
            t->header.outStorageName = names[s];
            t->header.inStorageCode = storages[1 - s];
            t->header.inStorageName = names[1 - s];
        } else if (auto* x = dynamic_cast<OtherStockBill*>(&b)) {
            x->header.storageCode = storages[s];
            x->header.storageName = names[s];
        } else if (auto* c = dynamic_cast<StockTakeBill*>(&b)) {
            c->header.storageCode = storages[s];
            c->header.storageName = names[s];
        }
        if (auto* p = dynamic_cast<PurchaseBill*>(&b)) {
            p->header.pay = pick(2) ? 0 : 1 + pick(300);
            p->header.account = accounts[pick(3)];
        } else if (auto* o = dynamic_cast<SalesBill*>(&b)) {
            o->header.pay = pick(2) ? 0 : 1 + pick(300);
            o->header.account = accounts[pick(3)];
        }
    };
    struct LineSpec {
        QString goods;
        double quantity, price;
    };
    // The lines a bill gets: returns mostly against a saved bill of their side.
    auto lineSpecs = [&](StockBill& b, int kind) {
        QList<LineSpec> specs;
        if (auto* r = dynamic_cast<ReturnBill*>(&b)) {
            const QStringList& sources = saved[kind == PurchaseReturn ? Purchase : Sale];
            if (r->state() == bill::State::Add && !sources.isEmpty() && pick(4) != 0) {
                const QString source = sources[pick(sources.size())];
                r->header.sourceBill = source;
                QSqlQuery q = conn().exec(
                    QStringLiteral("select GoodsId, Price from %1 where BillNo = ? order by Id")
                        .arg(kind == PurchaseReturn ? QStringLiteral("DetailGsIn")
                                                    : QStringLiteral("DetailGsO")),
                    {source});
                while (q.next())
                    if (pick(2) || specs.isEmpty())
                        specs << LineSpec{q.value(0).toString(), 0.5 + pick(3),
                                          q.value(1).toDouble()};
                // Now and then all that is left of the first line's goods.
                if (pick(3) == 0)
                    specs[0].quantity =
                        R(number(QStringLiteral("select sum(Quantity) - sum(coalesce(BackQty, 0)) "
                                                "from %1 where BillNo = ? and GoodsId = ?")
                                     .arg(kind == PurchaseReturn ? QStringLiteral("DetailGsIn")
                                                                 : QStringLiteral("DetailGsO")),
                                 {source, specs[0].goods}),
                          4);
                return specs;
            }
            if (r->state() == bill::State::Add && r->header.sourceBill.isEmpty())
                r->header.refundType = ReturnBill::DirectRefund;
        }
        for (int i = 1 + pick(3); i > 0; --i)
            specs << LineSpec{goods[pick(3)], quantity(), price()};
        // Transfer lines now and then at the price a new line takes (shown as no price).
        if (allowedThroughout && kind == Transfer)
            for (LineSpec& l : specs)
                if (pick(2) == 0)
                    l.price = -1;
        return specs;
    };
    // A bill that takes goods out, made now and then to take all the stock of its first line.
    auto emptying = [&](StockBill& b, int kind, QList<LineSpec>& specs) {
        if (specs.isEmpty() || pick(4) != 0)
            return false;
        QString storage;
        if (kind == Sale)
            storage = dynamic_cast<SalesBill&>(b).header.storageCode;
        else if (kind == PurchaseReturn)
            storage = dynamic_cast<ReturnBill&>(b).header.storageCode;
        else if (kind == Transfer)
            storage = dynamic_cast<TransferBill&>(b).header.outStorageCode;
        else if (kind == OtherOut)
            storage = dynamic_cast<OtherStockBill&>(b).header.storageCode;
        else
            return false;
        const double held = stock(specs[0].goods, storage).quantity;
        if (held <= 0)
            return false;
        for (qsizetype i = specs.size() - 1; i > 0; --i)
            if (specs[i].goods.compare(specs[0].goods, Qt::CaseInsensitive) == 0)
                specs.removeAt(i);
        specs[0].quantity = held;
        return true;
    };
    // Now and then a bill bringing goods in gets two or three lines of one goods item at
    // different prices, into a storage where that item is sold out, short or not held at all.
    // The storage a new bill brings goods of its own choosing into; none for a sales return
    // against its sale, whose goods are the sale's.
    auto storageIn = [](StockBill& b, int kind) {
        if (kind == Purchase)
            return dynamic_cast<PurchaseBill&>(b).header.storageCode;
        if (kind == Transfer)
            return dynamic_cast<TransferBill&>(b).header.inStorageCode;
        if (kind == OtherIn)
            return dynamic_cast<OtherStockBill&>(b).header.storageCode;
        if (kind == SalesReturn && dynamic_cast<ReturnBill&>(b).header.sourceBill.isEmpty())
            return dynamic_cast<ReturnBill&>(b).header.storageCode;
        return QString();
    };
    auto oneGoodsIntoEmpty = [&](StockBill& b, int kind, QList<LineSpec>& specs) -> QString {
        const QString storage = storageIn(b, kind);
        if (storage.isEmpty())
            return {};
        // A stock emptied to nought is rare in a random walk: taken whenever there is one (by a
        // purchase first). Others now and then, into a short stock.
        QString item;
        for (const QString& g : goods) {
            const double held = stock(g, storage).quantity;
            if (held == 0 && kind == Purchase) {
                item = g;
                break;
            }
            if (held <= 0)
                item = g;
        }
        if (item.isEmpty() || (stock(item, storage).quantity != 0 && pick(3) != 0))
            return {};
        specs.clear();
        for (int i = 2 + pick(2); i > 0; --i)
            specs << LineSpec{item, quantity(), price()};
        return item;
    };
    // Negative stock not allowed, a row of a bill that leaves a stock below zero is refused,
    // goods brought into a short stock too: a return comes back to the storage not short of its
    // goods where there is one, other goods come in enough to fill the shortage.
    auto intoShortStock = [&](StockBill& b, int kind, QList<LineSpec>& specs) {
        if (Login().IfExcess)
            return;
        const auto shortOf = [&](const QString& storage) {
            return std::any_of(specs.cbegin(), specs.cend(), [&](const LineSpec& l) {
                return stock(l.goods, storage).quantity < 0;
            });
        };
        if (auto* r = dynamic_cast<ReturnBill*>(&b); r && kind == SalesReturn) {
            const int other = 1 - storages.indexOf(r->header.storageCode);
            if (shortOf(r->header.storageCode) && !shortOf(storages[other])) {
                r->header.storageCode = storages[other];
                r->header.storageName = names[other];
            }
        }
        // A transfer's goods leave the other storage: more of them could leave that one short.
        const QString storage = kind == Transfer ? QString() : storageIn(b, kind);
        if (storage.isEmpty())
            return;
        QSet<QString> filled;
        for (LineSpec& l : specs) {
            const QString item = l.goods.toUpper();
            if (filled.contains(item))
                continue;
            filled.insert(item);
            if (const double held = stock(item, storage).quantity; held < 0)
                l.quantity = std::max(l.quantity, R(1 - held, 4));
        }
    };
    auto putLines = [&](StockBill& b, const QList<LineSpec>& specs) {
        b.lines().clearRows();
        b.lines().open();
        if (auto* c = dynamic_cast<StockTakeBill*>(&b)) {
            for (const LineSpec& l : specs) {
                b.lines().append();
                ASSERT_TRUE(c->putCountedGoods(l.goods));
                double counted = b.lines().number(QStringLiteral("Quantity1")) + pick(7) - 3 +
                                 pick(4) * 0.333333;
                // A shelf holds nothing less than nothing; not allowed, a count below zero is
                // refused.
                if (!Login().IfExcess)
                    counted = std::max(counted, 0.0);
                b.lines().setValue(QStringLiteral("Quantity2"), counted);
                b.recomputeLine();
                b.lines().post();
            }
            return;
        }
        for (const LineSpec& l : specs) {
            if (l.price >= 0) {
                addLine(b, l.goods, l.quantity, l.price);
                continue;
            }
            b.lines().append();
            b.putGoods(l.goods);
            b.lines().setValue(QStringLiteral("Quantity"), l.quantity);
            b.recomputeLine();
            b.lines().post();
        }
    };
    // What a return's offset may still take off its source (the other money bills' settlements
    // left out), infinite for a refund or a return without a source.
    auto offsetRoom = [](StockBill& b) {
        auto* r = dynamic_cast<ReturnBill*>(&b);
        const QString source = r ? r->header.sourceBill.trimmed().toUpper() : QString();
        if (source.isEmpty())
            return std::numeric_limits<double>::infinity();
        const bool ofPurchase = dynamic_cast<PurchaseReturnBill*>(r) != nullptr;
        const QString master =
            ofPurchase ? QStringLiteral("GoodsInT") : QStringLiteral("GoodsOutT");
        const bool editing = r->state() == bill::State::Edit;
        const QVariant own =
            editing
                ? scalar(QStringLiteral("select FundBillNo from %1 where BillNo = ?").arg(master),
                         {r->billNo()})
                : QVariant();
        const int type =
            editing
                ? scalar(QStringLiteral("select RefundType from %1 where BillNo = ?").arg(master),
                         {r->billNo()})
                      .toInt()
                : r->header.refundType;
        if (type == ReturnBill::DirectRefund)
            return std::numeric_limits<double>::infinity();
        const QString sourceMaster =
            ofPurchase ? QStringLiteral("GoodsIn") : QStringLiteral("GoodsOut");
        const QString detail =
            ofPurchase ? QStringLiteral("DetailGsIn") : QStringLiteral("DetailGsO");
        const QString paid = ofPurchase ? QStringLiteral("DetailPay") : QStringLiteral("DetailGet");
        return number(QStringLiteral("select coalesce(sum(Sums), 0) from %1 where BillNo = ?")
                          .arg(detail),
                      {source}) -
               number(QStringLiteral("select coalesce(DecSum, 0) from %1 where BillNo = ?")
                          .arg(sourceMaster),
                      {source}) -
               number(QStringLiteral("select coalesce(sum(ThisPay), 0) from %1 where BillNo = ? "
                                     "and FundBillNo is not ?")
                          .arg(paid),
                      {source, own});
    };
    // An offset takes off no more than its source still owes: the quantities of a return's lines
    // (or, with fromLine, that line's price alone) are lowered to fit, so that the step is one a
    // shop could save.
    auto fitOffset = [&](StockBill& b, QList<LineSpec>& specs, int priceOfLine = -1) {
        const double room = offsetRoom(b);
        double total = 0;
        for (const LineSpec& l : specs)
            total += R(l.quantity * std::max(l.price, 0.0), 2);
        if (!(total > room) || room <= 0)
            return;
        if (priceOfLine >= 0) {
            LineSpec& l = specs[priceOfLine];
            const double others = total - R(l.quantity * l.price, 2);
            if (l.quantity > 0 && room - others > 0.01)
                l.price = std::floor((room - others - 0.01) / l.quantity * 100) / 100;
            return;
        }
        const double share = (room - 0.01 * specs.size()) / total;
        for (LineSpec& l : specs)
            l.quantity = std::max(std::floor(l.quantity * share * 100) / 100, 0.01);
    };
    // The header of an edited bill on a new one of its kind.
    auto copyHeader = [](StockBill& from, StockBill& to) {
        if (auto* p = dynamic_cast<PurchaseBill*>(&from))
            dynamic_cast<PurchaseBill&>(to).header = p->header;
        else if (auto* o = dynamic_cast<SalesBill*>(&from))
            dynamic_cast<SalesBill&>(to).header = o->header;
        else if (auto* r = dynamic_cast<ReturnBill*>(&from))
            dynamic_cast<ReturnBill&>(to).header = r->header;
        else if (auto* t = dynamic_cast<TransferBill*>(&from))
            dynamic_cast<TransferBill&>(to).header = t->header;
        else if (auto* x = dynamic_cast<OtherStockBill*>(&from))
            dynamic_cast<OtherStockBill&>(to).header = x->header;
    };
    // The index in a saved list of a bill with a returned line, -1 when none has one.
    auto returnedLine = [](bool purchase, const QStringList& bills) {
        for (int i = 0; i < bills.size(); ++i)
            if (scalar(
                    QStringLiteral("select 1 from %1 where BillNo = ? and BackQty > 0")
                        .arg(purchase ? QStringLiteral("DetailGsIn") : QStringLiteral("DetailGsO")),
                    {bills[i]})
                    .isValid())
                return i;
        return -1;
    };
    auto revaluations = [] {
        return scalar(QStringLiteral("select count(*) from GsInOutDlt "
                                     "where OpType = ?"),
                      {TQMExportStock::revaluationText()})
            .toInt();
    };
    // A save or delete either is done or refused with the system's message (short stock,
    // refund above what was paid, a bill settled by money bills); never a failure.
    auto accepted = [](const bill::Outcome& o, const std::string& what) {
        EXPECT_TRUE(o.ok() || o.kind == bill::Outcome::Kind::Refused)
            << what << ": " << o.message.toStdString() << " " << o.cause.toStdString();
        return o.ok();
    };
    // Deleting the stored bill and adding the edited one, in a transaction rolled back after:
    // the stock rows that gives. Empty when either is refused.
    auto deleteThenAdd = [&](int kind, const QString& number, StockBill& edited,
                             const QList<LineSpec>& specs, bool& revalued) {
        QMap<QString, QPair<double, double>> rows;
        const int before = revaluations();
        db::Transaction tx(conn());
        std::unique_ptr<StockBill> gone = make(kind);
        EXPECT_TRUE(gone->showBill(number));
        m_messages.answer(ui::okText());
        if (!gone->remove())
            return rows;
        std::unique_ptr<StockBill> added = make(kind);
        EXPECT_TRUE(added->newBill());
        copyHeader(edited, *added);
        putLines(*added, specs);
        if (added->save()) {
            rows = stockRows();
            revalued = revaluations() != before;
        }
        tx.rollback();
        return rows;
    };

    // The opening stock of a goods item and storage entered, changed or deleted, bills having
    // moved it or not; a change compared with deleting the entry and entering the new figures
    // (values where no opening change made a value row either way).
    const OpeningStock opening(conn());
    auto openingRows = [] {
        return scalar(QStringLiteral("select count(*) from GsInOutDlt where BillNo = '' and "
                                     "OpType = ?"),
                      {TQMExportStock::revaluationText()})
            .toInt();
    };
    auto changeOpening = [&](std::string& what) {
        const auto& choose = side;
        const QString g = goods[choose(3)];
        const QString s = storages[choose(2)];
        const double q = choose(4) == 0 ? 0 : 0.25 * (1 + choose(40));
        const double p = 0.5 + choose(400) / 37.0;
        const QList<OpeningLine> line = {{g, q, p, R(q * p, 2)}};
        const qint64 id = scalar(QStringLiteral("select Id from FirstStock where GoodsId = ? and "
                                                "StorageNo = ?"),
                                 {g, s})
                              .toLongLong();
        what += " opening " + g.toStdString() + "/" + s.toStdString();
        if (id == 0) {
            accepted(opening.saveBatch(s, QString(), line, false), what + " entered");
            return;
        }
        if (choose(3) == 0) {
            accepted(opening.remove(id), what + " deleted");
            return;
        }
        QMap<QString, QPair<double, double>> apart;
        bool revaluedApart = openingRows() != 0;
        {
            db::Transaction tx(conn());
            if (opening.remove(id).ok() && opening.saveBatch(s, QString(), line, false).ok()) {
                apart = stockRows();
                revaluedApart = revaluedApart || openingRows() != 0;
            }
            tx.rollback();
        }
        if (!accepted(opening.edit(id, q, p, line[0].sums, QString()), what + " changed") ||
            apart.isEmpty())
            return;
        const bool values = !revaluedApart && openingRows() == 0;
        ++counts.openings[values ? 1 : 0];
        expectSameStock(stockRows(), apart, values, what);
    };

    // Every bill that can be deleted deleted, in a random order of its own, in a transaction
    // rolled back after: a stock no bill moves any more is its opening entry again (quantity,
    // value and cost price), and no value row is left of it.
    auto expectAllDeletedGivesOpening = [&](const std::string& what, unsigned order) {
        std::mt19937 orderRng(order);
        const bool allowed = Login().IfExcess;
        Login().IfExcess = true;
        db::Transaction tx(conn());
        QList<QPair<int, QString>> left;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            for (const QString& number : it.value())
                left << qMakePair(it.key(), number);
        std::shuffle(left.begin(), left.end(), orderRng);
        // A source bill is refused while a return names it: tried again after the others.
        for (bool progress = true; progress && !left.isEmpty();) {
            progress = false;
            for (qsizetype i = 0; i < left.size();) {
                const auto [kind, number] = left[i];
                std::unique_ptr<StockBill> b = make(kind);
                EXPECT_TRUE(b->showBill(number)) << what << " " << number.toStdString();
                m_messages.answer(ui::okText());
                if (!b->remove() && (kind == Purchase || kind == Sale)) {
                    deleteMoneyBill(kind == Purchase, number);
                    EXPECT_TRUE(b->showBill(number));
                    m_messages.answer(ui::okText());
                }
                if (b->showBill(number)) {
                    ++i;
                    continue;
                }
                left.removeAt(i);
                progress = true;
                expectBooksExact(what + " all deleted, " + number.toStdString());
            }
        }
        EXPECT_TRUE(left.isEmpty()) << what << " " << left.size() << " bills not deleted";
        QSqlQuery q = conn().exec(QStringLiteral(
            "select GoodsId, StorageNo, Quantity, CostSum, CostPrice, FirstQty, FirstSum, "
            "FirstPrice from GoodsStock s where not exists (select 1 from GsInOutDlt l where "
            "l.GoodsId = s.GoodsId and l.StorageNo = s.StorageNo and coalesce(l.BillNo, '') <> "
            "'')"));
        while (q.next()) {
            const std::string where = what +
                                      " all deleted: " + q.value(0).toString().toStdString() + "/" +
                                      q.value(1).toString().toStdString();
            EXPECT_EQ(q.value(2).toDouble(), q.value(5).toDouble()) << where << " quantity";
            EXPECT_EQ(q.value(3).toDouble(), q.value(6).toDouble()) << where << " value";
            if (q.value(5).toDouble() != 0) {
                EXPECT_EQ(q.value(4).toDouble(), q.value(7).toDouble()) << where << " cost price";
            }
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt where GoodsId = ? "
                                            "and StorageNo = ?"),
                             {q.value(0), q.value(1)})
                          .toInt(),
                      0)
                << where << " rows left";
        }
        tx.rollback();
        Login().IfExcess = allowed;
    };

    int(&compared)[2] = counts.compared;
    int& savedAgain = counts.savedAgain;
    int& deletedAtOnce = counts.deletedAtOnce;
    QSet<QString> emptied;  // bills that took all the stock of a goods item
    int(&emptiedTakenBack)[2] = counts.emptiedTakenBack;
    int& partlyReturned = counts.partlyReturned;
    int& severalIntoEmpty = counts.severalIntoEmpty;
    int& intoEmptyChecked = counts.intoEmptyChecked;
    int& marksMoved = counts.marksMoved;
    QMap<QString, CostRange> cameIn;
    const int steps = randomSteps();
    for (int step = 0; step < steps; ++step) {
        Login().SysDate = QDate(2026, 1, 5).addDays(step / 12);
        std::string what = std::to_string(step);
        if (!allowedThroughout && pick(25) == 0) {
            Login().IfExcess = !Login().IfExcess;
            continue;
        }
        const auto stockBefore = stockRows();
        const int kind = pick(kinds);
        QStringList& list = saved[kind];
        const int action = list.isEmpty() || kind == Take ? 0 : pick(4);
        std::unique_ptr<StockBill> b = make(kind);
        if (action <= 1) {
            what += " new " + std::to_string(kind);
            ASSERT_TRUE(b->newBill());
            setHeader(*b, kind);
            QList<LineSpec> specs = lineSpecs(*b, kind);
            fitOffset(*b, specs);
            const bool empties = emptying(*b, kind, specs);
            const QString intoEmpty = empties ? QString() : oneGoodsIntoEmpty(*b, kind, specs);
            intoShortStock(*b, kind, specs);
            QString emptyStorage;
            if (auto* p = dynamic_cast<PurchaseBill*>(b.get()))
                emptyStorage = p->header.storageCode;
            const Stock emptyBefore = stock(intoEmpty, emptyStorage);
            auto* r = dynamic_cast<ReturnBill*>(b.get());
            const bool againstReturned =
                r && !r->header.sourceBill.isEmpty() &&
                number(QStringLiteral("select coalesce(sum(BackQty), 0) from %1 where BillNo = ?")
                           .arg(kind == PurchaseReturn ? QStringLiteral("DetailGsIn")
                                                       : QStringLiteral("DetailGsO")),
                       {r->header.sourceBill}) > 0;
            putLines(*b, specs);
            const auto unsaved = dumpBooksToRestore();
            if (accepted(b->save(), what)) {
                ++made[kind];
                // A transfer line at the price a new line takes brings its out cost in whole.
                if (kind == Transfer)
                    for (int line = 0; line < specs.size(); ++line)
                        if (specs[line].price < 0) {
                            EXPECT_EQ(transferredWhole(b->billNo(), line + 1), 1)
                                << what << " line " << line + 1;
                            ++counts.atDefault;
                        }
                partlyReturned += againstReturned ? 1 : 0;
                severalIntoEmpty += intoEmpty.isEmpty() ? 0 : 1;
                // A purchase into a stock that was not short is worth what it paid: the moving
                // average, no revaluation of its own.
                if (!intoEmpty.isEmpty() && kind == Purchase && emptyBefore.quantity == 0) {
                    double paid = 0;
                    for (int line = 0; line < b->lines().recordCount(); ++line)
                        paid += b->lines().valueAt(line, QStringLiteral("Sums")).toDouble();
                    EXPECT_EQ(stock(intoEmpty, emptyStorage).costSum, R(paid, 4)) << what;
                    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt where "
                                                    "BillNo = ? and OpType = ?"),
                                     {b->billNo(), TQMExportStock::revaluationText()})
                                  .toInt(),
                              0)
                        << what;
                    ++intoEmptyChecked;
                }
                // Deleted right away, a save gives back every table as it was.
                if (pick(5) == 0 || (empties && pick(2) == 0)) {
                    m_messages.answer(ui::okText());
                    if (accepted(b->remove(), what + " deleted at once")) {
                        expectSameBooks(dumpBooksToRestore(), unsaved, what + " deleted at once");
                        ++deletedAtOnce;
                        emptiedTakenBack[1] += empties ? 1 : 0;
                    } else {
                        list << b->billNo();
                    }
                } else {
                    list << b->billNo();
                    if (empties)
                        emptied << b->billNo();
                }
            }
        } else if (action == 2 && (kind == Purchase || kind == Sale) && pick(2) == 0 &&
                   returnedLine(kind == Purchase, list) >= 0) {
            // A source bill with a returned line: that line removed, or given other goods.
            const QString table =
                kind == Purchase ? QStringLiteral("DetailGsIn") : QStringLiteral("DetailGsO");
            const QString number = list[returnedLine(kind == Purchase, list)];
            what += " marked line of " + number.toStdString();
            ASSERT_TRUE(b->showBill(number));
            ASSERT_TRUE(b->beginEdit());
            const int row = b->lines().findRow(
                QStringLiteral("Id"),
                {scalar(QStringLiteral("select Id from %1 where BillNo = ? and BackQty > 0 "
                                       "order by Id limit 1")
                            .arg(table),
                        {number})});
            ASSERT_GE(row, 0);
            // Mostly with another line of those goods to take the marks.
            if (pick(4) != 0)
                addLine(*b, b->lines().valueAt(row, QStringLiteral("GoodsId")).toString(),
                        b->lines().valueAt(row, QStringLiteral("Quantity")).toDouble(), price());
            b->lines().moveTo(row);
            if (pick(2) == 0 || b->lines().recordCount() == 1) {
                const QString now = b->lines().value(QStringLiteral("GoodsId")).toString();
                const QString other = goods[(goods.indexOf(now.toUpper()) + 1) % 3];
                b->putGoods(other);
                b->lines().setValue(QStringLiteral("Quantity"), quantity());
                b->recomputeLine();
                b->lines().post();
            } else {
                b->lines().remove();
            }
            const auto unsaved = dumpEveryTable();
            if (accepted(b->save(), what))
                ++marksMoved;
            else
                expectSameBooks(dumpEveryTable(), unsaved, what + " refused");
        } else if (action == 2) {
            const QString number = list[pick(list.size())];
            what += " edit " + number.toStdString();
            emptiedTakenBack[0] += emptied.contains(number) ? 1 : 0;
            ASSERT_TRUE(b->showBill(number));
            ASSERT_TRUE(b->beginEdit());
            const bool retype = pick(2);
            // A delete and an add bring the bill after every bill of its date saved since: the
            // same books as the edit, which keeps its place, where none was.
            const auto keepsItsPlace = [&] {
                return scalar(QStringLiteral(
                                  "select count(*) from GsInOutDlt l join GsInOutDlt o on o.Dates "
                                  "= l.Dates and o.Seq > l.Seq and o.BillNo <> l.BillNo where "
                                  "l.BillNo = ?"),
                              {number})
                           .toInt() == 0;
            };
            const bool ownRevaluation =
                scalar(QStringLiteral("select count(*) from GsInOutDlt where BillNo = ? and "
                                      "OpType = ?"),
                       {number, TQMExportStock::revaluationText()})
                    .toInt() > 0;
            if (retype) {
                setHeader(*b, kind);
                QList<LineSpec> specs = lineSpecs(*b, kind);
                fitOffset(*b, specs);
                bool revaluedApart = false;
                const auto apart = deleteThenAdd(kind, number, *b, specs, revaluedApart);
                putLines(*b, specs);
                if (accepted(b->save(), what) && !apart.isEmpty() && keepsItsPlace()) {
                    const auto edited = stockRows();
                    // A line at the price a new line takes is priced against the books as they
                    // stand: with the stored bill in them, or without it; not the same line.
                    const bool samePrices =
                        std::none_of(specs.cbegin(), specs.cend(),
                                     [](const LineSpec& l) { return l.price < 0; });
                    // Neither quantities nor values depend on the way: the books are those of
                    // the bills as they stand.
                    const bool compareValues = samePrices;
                    ++compared[compareValues ? 1 : 0];
                    expectSameStock(edited, apart, compareValues, what);
                }
            } else if (kind == PurchaseReturn) {
                // One line's quantity or price edited: as a delete and an add give it, also when
                // the first save made value rows the edited return no longer earns.
                const double typed = quantity();
                const bool byPrice = sideChanges && side(2) == 0;
                what += byPrice ? " price" : " quantity";
                const QString field =
                    byPrice ? QStringLiteral("Price") : QStringLiteral("Quantity");
                const double was = b->lines().valueAt(0, field).toDouble();
                setLineValue(*b, 0, field, byPrice ? 0.5 + side(400) / 37.0 : typed);
                // Typed as it was, the save moves every stock as before and changes nothing; a
                // delete and an add would bring the return after the later bills. So for every
                // stock but the edited line's goods: the edit leaves it as it stands.
                const bool unchanged = sameAt(b->lines().valueAt(0, field).toDouble(), was, 4);
                const QString editedGoods =
                    unchanged
                        ? QString()
                        : b->lines().valueAt(0, QStringLiteral("GoodsId")).toString().toUpper();
                QList<LineSpec> specs;
                for (int line = 0; line < b->lines().recordCount(); ++line)
                    specs << LineSpec{
                        b->lines().valueAt(line, QStringLiteral("GoodsId")).toString(),
                        b->lines().valueAt(line, QStringLiteral("Quantity")).toDouble(),
                        b->lines().valueAt(line, QStringLiteral("Price")).toDouble()};
                const double typedPrice = specs.isEmpty() ? 0 : specs[0].price;
                fitOffset(*b, specs, 0);
                if (!specs.isEmpty() && specs[0].price != typedPrice)
                    setLineValue(*b, 0, QStringLiteral("Price"), specs[0].price);
                bool revaluedApart = false;
                const auto apart = deleteThenAdd(kind, number, *b, specs, revaluedApart);
                if (accepted(b->save(), what) && !apart.isEmpty() && keepsItsPlace()) {
                    counts.guardsEdited += ownRevaluation ? 1 : 0;
                    auto expected = apart;
                    for (auto it = stockBefore.cbegin(); it != stockBefore.cend(); ++it)
                        if (editedGoods.isEmpty() || !it.key().startsWith(editedGoods + u'/'))
                            expected[it.key()] = it.value();
                    expectSameStock(stockRows(), expected, true, what);
                }
            } else {
                setLineValue(*b, 0, QStringLiteral("Quantity"), quantity());
                accepted(b->save(), what);
            }
        } else {
            const QString number = list.takeAt(pick(list.size()));
            what += " delete " + number.toStdString();
            emptiedTakenBack[1] += emptied.contains(number) ? 1 : 0;
            ASSERT_TRUE(b->showBill(number));
            m_messages.answer(ui::okText());
            if (!accepted(b->remove(), what)) {
                // Paid at once: the money bill goes first, in its own window.
                if (kind == Purchase || kind == Sale) {
                    deleteMoneyBill(kind == Purchase, number);
                    expectBooksExact("money bill of " + number.toStdString());
                    ASSERT_TRUE(b->showBill(number));
                    m_messages.answer(ui::okText());
                }
                // Still refused (a return settles it, or the stock would go short): kept.
                if (!accepted(b->remove(), what))
                    list << number;
            }
        }
        // Now and then the opening stock changes under the bills (chosen apart, so that the
        // bills of a seed stay the same).
        if (sideChanges && side(12) == 0)
            changeOpening(what);
        // An older bill saved again as it stands changes nothing at all.
        if (pick(3) == 0) {
            const int k = pick(Take);
            if (!saved[k].isEmpty()) {
                const QString number = saved[k][pick(saved[k].size())];
                const auto before = dumpEveryTable();
                std::unique_ptr<StockBill> again = make(k);
                ASSERT_TRUE(again->showBill(number));
                ASSERT_TRUE(again->beginEdit());
                savedAgain +=
                    accepted(again->save(), what + " saved again " + number.toStdString());
                expectSameBooks(dumpEveryTable(), before,
                                what + " saved again " + number.toStdString());
            }
        }
        expectBooksExact(what);
        expectBooksBalance(what);
        expectPartnerBalances(what);
        // What the returns took back of each source bill's goods item is what its lines hold;
        // and every goods item a return took back from a source still held is marked on it (a
        // return line of goods its source does not hold names no source).
        const QString marksOfSources = QStringLiteral(
            "select count(*) from (select BillNo, GoodsId, R(sum(coalesce(BackQty, 0)), 4) as b "
            "from %1 group by BillNo, GoodsId) s where b <> (select "
            "R(coalesce(sum(r.Quantity), 0), 4) from %2 r where upper(trim(r.OldBillNo)) = "
            "upper(s.BillNo) and r.GoodsId = s.GoodsId)");
        const QString returnsMarked = QStringLiteral(
            "select count(*) from (select upper(trim(OldBillNo)) as s, GoodsId, "
            "R(sum(Quantity), 4) as q from %2 where trim(coalesce(OldBillNo, '')) <> '' group by "
            "1, 2) r where exists (select 1 from %1 where upper(BillNo) = r.s) and q <> (select "
            "R(coalesce(sum(BackQty), 0), 4) from %1 l where upper(l.BillNo) = r.s and "
            "l.GoodsId = r.GoodsId)");
        for (const auto& [lines, returns] :
             {std::pair{"DetailGsIn", "DetailGsInT"}, std::pair{"DetailGsO", "DetailGsOutT"}})
            for (const QString& sql : {marksOfSources, returnsMarked})
                EXPECT_EQ(scalar(sql.arg(QString::fromLatin1(lines), QString::fromLatin1(returns)))
                              .toInt(),
                          0)
                    << what << " marks of " << lines << ": " << sql.left(60).toStdString();
        // No source line is returned beyond what it moved.
        for (const char* lines : {"DetailGsIn", "DetailGsO"})
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from (select sum(Quantity) as q, "
                                            "sum(coalesce(BackQty, 0)) as b from %1 group by "
                                            "BillNo, GoodsId) where R(b, 4) > R(q, 4)")
                                 .arg(QString::fromLatin1(lines)))
                          .toInt(),
                      0)
                << what << " " << lines;
        expectCostsBounded(what, 1000);
        expectValuesKeepTheirSign(what);
        // A stock-take sets the stock to what was counted: it has no stock test.
        expectStockRules(what, kind == Take ? stockRows() : stockBefore);
        expectPriceWithinWhatCameIn(what, cameIn);
        if (!takes && (step % 30 == 29 || step + 1 == steps)) {
            expectAllDeletedGivesOpening(what, seed + step);
            ++counts.allDeleted;
        }
        counts.shortSteps += scalar(QStringLiteral("select count(*) from GoodsStock where "
                                                   "Quantity < 0"))
                                 .toInt() > 0;
        if (HasFailure())
            return;
    }
}

TEST_F(InvariantsTest, RandomSavesEditsAndDeletesKeepTheBooks) {
    // Long mixed sequences of every stock bill with and without money at once, negative stock
    // allowed or not, quantities typed with more decimals than the books keep. After every step
    // the books hold to the last digit; now and then an older bill saved again unchanged must
    // change no table, and an edit that retypes a bill's lines must move the books as deleting
    // the stored bill and adding the edited one does.
    Counts counts;
    randomRun(randomSeed(), false, counts, false);
    if (HasFailure())
        return;
    counts.print();
    for (int kind = 0; kind < Counts::kinds; ++kind)
        EXPECT_GT(counts.made[kind], 0) << kind;
    // Values are compared wherever no line is priced by the books as they stand.
    EXPECT_GT(counts.compared[1], 3);
    EXPECT_GT(counts.savedAgain, 20);
    EXPECT_GT(counts.deletedAtOnce, 20);
    EXPECT_GT(counts.emptiedTakenBack[0], 2);
    EXPECT_GT(counts.emptiedTakenBack[1], 2);
    EXPECT_GT(counts.partlyReturned, 3);
    EXPECT_GT(counts.severalIntoEmpty, 5);
    EXPECT_GT(counts.intoEmptyChecked, 1);
    EXPECT_GT(counts.marksMoved, 1);
    EXPECT_GT(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_GT(scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                     {TQMExportStock::revaluationText()})
                  .toInt(),
              0);
    EXPECT_GT(count(QStringLiteral("DetailGsInT")) + count(QStringLiteral("DetailGsOutT")), 5);
}

// The same sequences over other seeds with negative stock allowed throughout, the ordinary case
// of a new set: shortages come and go, and the demands of every step hold through them.
class RandomShortStockTest : public InvariantsTest,
                             public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomShortStockTest, ValuesKeepTheirSignAndTransfersMoveThemWhole) {
    Counts counts;
    randomRun(GetParam(), true, counts, true);
    if (HasFailure())
        return;
    counts.print();
    for (int kind = 0; kind < Counts::kinds; ++kind)
        EXPECT_GT(counts.made[kind], 0) << kind;
    EXPECT_GT(counts.shortSteps, 20);
    EXPECT_GT(counts.atDefault, 3);
    EXPECT_GT(counts.savedAgain, 20);
    EXPECT_GT(counts.compared[0] + counts.compared[1], 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomShortStockTest, ::testing::Values(16u, 3u, 7u, 29u));

// The same sequences with negative stock switched now and then and the opening stock changed
// under the bills: a change or delete of an opening refused where the stock would go short, the
// rest kept to the demands of every step.
class RandomOpeningChangesTest : public InvariantsTest,
                                 public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomOpeningChangesTest, ChangesOfTheOpeningStockKeepTheBooks) {
    Counts counts;
    randomRun(GetParam(), false, counts, true);
    if (HasFailure())
        return;
    counts.print();
    EXPECT_GT(counts.openings[0] + counts.openings[1], 3);
    EXPECT_GT(counts.guardsEdited, 0);
    EXPECT_GT(counts.compared[0] + counts.compared[1], 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOpeningChangesTest, ::testing::Values(10u, 12u, 14u));

// The same sequences without stock-takes (which stay), so that every bill can be deleted: now and
// then all of them are, in a random order, and every stock is its opening entry again, with no
// value row left.
class RandomAllDeletedTest : public InvariantsTest,
                             public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomAllDeletedTest, EveryBillDeletedLeavesEachStockItsOpeningEntry) {
    Counts counts;
    randomRun(GetParam(), GetParam() % 2 == 0, counts, true, false);
    if (HasFailure())
        return;
    counts.print();
    EXPECT_GT(counts.allDeleted, 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomAllDeletedTest, ::testing::Values(5u, 8u, 13u));

TEST_F(InvariantsTest, UnchangedPurchaseEditKeepsQuantitiesAmountsAndBalances) {
    // Two purchases and a sale of the same goods, one purchase paid at once; the older purchase
    // is edited without a change.
    PurchaseBill first;
    startPurchase(first);
    first.header.pay = 77.7;
    first.header.account = QStringLiteral("工行");
    addLine(first, QStringLiteral("G1"), 7, 3.33);
    addLine(first, QStringLiteral("G3"), 11, 0.47);
    addLine(first, QStringLiteral("G1"), 2.5, 3.1);
    ASSERT_TRUE(first.save());
    PurchaseBill second;
    startPurchase(second);
    addLine(second, QStringLiteral("G1"), 3, 4.01);
    ASSERT_TRUE(second.save());
    SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 9, 6);
    ASSERT_TRUE(sale.save());

    auto books = [] {
        auto m = dumpBooks(false);
        // Cost prices are re-derived from the figures; quantities and amounts must not move.
        QSqlQuery q = conn().exec(QStringLiteral(
            "select GoodsId, StorageNo, Quantity, CostSum from GoodsStock order by GoodsId"));
        QStringList stockRows;
        while (q.next())
            stockRows << q.value(0).toString() + q.value(1).toString() +
                             text::fixed(q.value(2).toDouble(), 4) +
                             text::fixed(q.value(3).toDouble(), 4);
        m[QStringLiteral("GoodsStock")] = stockRows;
        return m;
    };
    const auto before = books();
    ASSERT_TRUE(first.showBill(first.billNo()));
    ASSERT_TRUE(first.beginEdit());
    ASSERT_TRUE(first.save());
    expectSameBooks(books(), before, "unchanged edit");
    expectBooksBalance("after edit");
}

TEST_F(InvariantsTest, FiguresAreStoredAtFourDecimals) {
    // 100 units bought for 33.33 leave one sale at a time: the last one takes the exact rest,
    // and the empty stock is worth exactly nothing, not float dust.
    PurchaseBill buy;
    startPurchase(buy, QStringLiteral("K2"));
    addLine(buy, QStringLiteral("G3"), 100, 0.3333);
    ASSERT_TRUE(isDone(buy.save()));
    for (int i = 0; i < 100; ++i) {
        SalesBill sale;
        startSale(sale, QStringLiteral("K2"));
        addLine(sale, QStringLiteral("G3"), 1, 1);
        ASSERT_TRUE(isDone(sale.save())) << i;
    }
    Stock s = stock(QStringLiteral("G3"), QStringLiteral("K2"));
    EXPECT_EQ(s.quantity, 0);
    EXPECT_EQ(s.costSum, 0);
    EXPECT_EQ(number(QStringLiteral("select R(sum(OutCostSum), 4) from GsInOutDlt where GoodsId = "
                                    "'G3'")),
              33.33);

    // Quantities typed with six decimals are kept at four, alike in the bill, the ledger and
    // the stock: 20 − 3 × 0.3333, not a stock of 19.0001 against a ledger of 19.000001.
    for (int i = 0; i < 3; ++i) {
        SalesBill sale;
        startSale(sale);
        addLine(sale, QStringLiteral("G1"), 0.333333, 5);
        ASSERT_TRUE(isDone(sale.save())) << i;
        EXPECT_EQ(sale.lines().number(QStringLiteral("Quantity")), 0.3333);
    }
    s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_EQ(s.quantity, 19.0001);
    EXPECT_EQ(
        number(QStringLiteral("select R(sum(OutQty), 4) from GsInOutDlt where GoodsId = 'G1'")),
        0.9999);
    expectBooksExact("after the sales");
}

}  // namespace
