#include "BillHelpers.h"
#include "base/DataModules.h"
#include "base/WorkProgress.h"
#include "platform/db/Transaction.h"
#include "reports/PlanCheck.h"
#include "stock/OpeningStock.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/RepricingBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockAfterFill.h"
#include "stock/TransferBill.h"
#include "support/RowsText.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <functional>

namespace {

using namespace stock;

// Sequences of bills, opening changes, edits and deletes of one goods item, worked by hand: where
// two stock rules meet, the stock left is the one the books call for, and no value row outlives
// the state it corrected.
class StockSequencesTest : public StockFixture {
public:
    using Kind = StockKind;
    using StockFixture::number;
    using StockFixture::scalar;
    using StockFixture::stock;

    // The re-pricing bill, after the kinds the other sequences make.
    static constexpr int Repricing = Take + 1;
    static std::unique_ptr<StockBill> make(int kind) {
        if (kind == Repricing)
            return std::make_unique<RepricingBill>();
        return makeStockBill(kind);
    }
    // The bill's date set, whatever its kind.
    static void setDate(StockBill& b, const QDate& date) {
        if (auto* p = dynamic_cast<PurchaseBill*>(&b))
            p->header.date = date;
        else if (auto* s = dynamic_cast<SalesBill*>(&b))
            s->header.date = date;
        else if (auto* r = dynamic_cast<ReturnBill*>(&b))
            r->header.date = date;
        else if (auto* t = dynamic_cast<TransferBill*>(&b))
            t->header.date = date;
        else if (auto* o = dynamic_cast<OtherStockBill*>(&b))
            o->header.date = date;
        else if (auto* c = dynamic_cast<StockTakeBill*>(&b))
            c->header.date = date;
        else if (auto* g = dynamic_cast<RepricingBill*>(&b))
            g->header.date = date;
    }

    // Saves a bill of one G1 line (price < 0: the price a new line takes); returns its number.
    QString save(int kind, double quantity, double price,
                 const QString& storage = QStringLiteral("K1"), const QString& source = {}) {
        std::unique_ptr<StockBill> b = make(kind);
        EXPECT_TRUE(b->newBill());
        const QString name =
            storage == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
        if (auto* p = dynamic_cast<PurchaseBill*>(b.get())) {
            p->header.partnerCode = QStringLiteral("S1");
            p->header.partnerName = QStringLiteral("华东五金");
            p->header.storageCode = storage;
            p->header.storageName = name;
        } else if (auto* s = dynamic_cast<SalesBill*>(b.get())) {
            s->header.partnerCode = QStringLiteral("C1");
            s->header.partnerName = QStringLiteral("利民商店");
            s->header.storageCode = storage;
            s->header.storageName = name;
        } else if (auto* r = dynamic_cast<ReturnBill*>(b.get())) {
            r->header.partnerCode =
                kind == PurchaseReturn ? QStringLiteral("S1") : QStringLiteral("C1");
            r->header.partnerName =
                kind == PurchaseReturn ? QStringLiteral("华东五金") : QStringLiteral("利民商店");
            r->header.storageCode = storage;
            r->header.storageName = name;
            r->header.sourceBill = source;
            r->header.refundType = refund;
            if (refund == ReturnBill::DirectRefund)
                r->header.account = QStringLiteral("现金");
        } else if (auto* t = dynamic_cast<TransferBill*>(b.get())) {
            t->header.outStorageCode = storage;
            t->header.outStorageName = name;
            const bool fromK1 = storage == QStringLiteral("K1");
            t->header.inStorageCode = fromK1 ? QStringLiteral("K2") : QStringLiteral("K1");
            t->header.inStorageName = fromK1 ? QStringLiteral("二号库") : QStringLiteral("一号库");
        } else if (auto* o = dynamic_cast<OtherStockBill*>(b.get())) {
            o->header.storageCode = storage;
            o->header.storageName = name;
        } else if (auto* g = dynamic_cast<RepricingBill*>(b.get())) {
            g->header.storageCode = storage;
            g->header.storageName = name;
        } else if (auto* c = dynamic_cast<StockTakeBill*>(b.get())) {
            c->header.storageCode = storage;
            c->header.storageName = name;
            // A stock-take's quantity is what the shelf holds.
            b->lines().append();
            EXPECT_TRUE(c->putCountedGoods(QStringLiteral("G1")));
            b->lines().setValue(QStringLiteral("Quantity2"), quantity);
            b->recomputeLine();
            b->lines().post();
        }
        if (date.isValid())
            setDate(*b, date);
        if (kind == Take) {
        } else if (price >= 0) {
            addLine(*b, QStringLiteral("G1"), quantity, price);
        } else {
            b->lines().append();
            b->putGoods(QStringLiteral("G1"));
            b->lines().setValue(QStringLiteral("Quantity"), quantity);
            b->recomputeLine();
            b->lines().post();
        }
        m_last = b->save();
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
        m_lastCost = b->lines().number(QStringLiteral("CostSum"));
        return b->billNo();
    }
    // The bill's first line's field set to value and saved again.
    void edit(int kind, const QString& number, const QString& field, double value) {
        std::unique_ptr<StockBill> b = make(kind);
        ASSERT_TRUE(isDone(b->showBill(number)));
        ASSERT_TRUE(isDone(b->beginEdit()));
        setLineValue(*b, 0, field, value);
        m_last = b->save();
    }
    // The bill given another date and saved again.
    void redate(int kind, const QString& number, const QDate& to) {
        std::unique_ptr<StockBill> b = make(kind);
        ASSERT_TRUE(isDone(b->showBill(number)));
        ASSERT_TRUE(isDone(b->beginEdit()));
        setDate(*b, to);
        m_last = b->save();
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    }
    void remove(int kind, const QString& number) {
        std::unique_ptr<StockBill> b = make(kind);
        ASSERT_TRUE(isDone(b->showBill(number)));
        m_messages.answer(ui::okText());
        m_last = b->remove();
    }
    void enterOpening(double quantity, double price) {
        ASSERT_TRUE(isDone(opening.saveBatch(
            QStringLiteral("K1"), QString(),
            {{QStringLiteral("G1"), quantity, price, R(quantity * price, 2)}}, false)));
    }
    static qint64 openingId() {
        return scalar(QStringLiteral("select Id from FirstStock where GoodsId = 'G1' and "
                                     "StorageNo = 'K1'"))
            .toLongLong();
    }
    void changeOpening(double quantity, double price) {
        m_last = opening.edit(openingId(), quantity, price, R(quantity * price, 2), QString());
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    }
    void removeOpening() {
        m_last = opening.remove(openingId());
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    }

    static int revaluations() {
        return scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ? and "
                                     "round(InCostSum, 4) <> 0"),
                      {TQMExportStock::revaluationText()})
            .toInt();
    }

    OpeningStock opening{conn()};
    QDate date;                       // the date of the bills saved, when set
    int refund = ReturnBill::Offset;  // how the returns saved refund
    bill::Outcome m_last = bill::Outcome::done();
    double m_lastCost = 0;  // the cost of the last bill saved, its first line
};

struct Sequence {
    const char* name;
    bool negativeAllowed;
    std::function<void(StockSequencesTest&)> steps;
    // G1 in K1 at the end: quantity, value, cost price within [lowest, highest].
    double quantity, value, lowest, highest;
    // The cost of the last bill saved (-1: not asked); the refusal the last step met (empty:
    // none).
    double lastCost = -1;
    const char* refusal = "";
};

using T = StockSequencesTest;

const Sequence kSequences[] = {
    {"an opening made dearer under a sale, the sale deleted", true,
     [](T& t) {
         t.enterOpening(2, 3);
         const QString sale = t.save(Sale, 5, 6);
         t.changeOpening(2, 10);
         t.remove(Sale, sale);
     },
     2, 20, 10, 10, -1, ""},
    {"an opening made cheaper under a sale, the sale deleted", true,
     [](T& t) {
         t.enterOpening(10, 5);
         const QString sale = t.save(Sale, 8, 6);
         t.changeOpening(10, 0.5);
         t.remove(Sale, sale);
     },
     10, 5, 0.5, 0.5, -1, ""},
    {"an opening changed on a stock a sale emptied, then sold from and deleted", true,
     [](T& t) {
         t.enterOpening(5, 2);
         t.save(Sale, 5, 5);
         t.changeOpening(5, 3);
         // The first sale goes out at the new opening's 3.00, which the stock keeps.
         t.save(Sale, 1, 5);
         EXPECT_EQ(t.m_lastCost, 3);
         // Without an opening the stock has no history: the goods item's reference purchase
         // price (3.00) values the sales.
         t.removeOpening();
     },
     -6, -18, 3, 3, -1, ""},
    {"an opening emptied before any bill, sold from and the sale deleted", true,
     [](T& t) {
         t.enterOpening(2, 2.5);
         t.changeOpening(0, 6.93);
         const QString sale = t.save(Sale, 1, 9);
         EXPECT_EQ(t.m_lastCost, 6.93);
         t.remove(Sale, sale);
     },
     0, 0, 6.93, 6.93, -1, ""},
    {"a purchase deleted after its goods were sold", false,
     [](T& t) {
         const QString purchase = t.save(Purchase, 10, 2);
         t.save(Sale, 8, 5);
         t.remove(Purchase, purchase);
     },
     2, 4, 2, 2, -1, "G1 库存数量不足,不能删除!"},
    {"a purchase edited below what was sold", false,
     [](T& t) {
         const QString purchase = t.save(Purchase, 10, 2);
         t.save(Sale, 8, 5);
         t.edit(Purchase, purchase, QStringLiteral("Quantity"), 1);
     },
     2, 4, 2, 2, -1, "G1 库存数量不足"},
    {"other goods-in deleted after its goods were sold", false,
     [](T& t) {
         const QString in = t.save(OtherIn, 10, 2);
         t.save(Sale, 8, 5);
         t.remove(OtherIn, in);
     },
     // Goods-in at the average of a stock without history: the reference purchase price 3.00.
     2, 6, 3, 3, -1, "G1 库存数量不足,不能删除!"},
    {"a transfer edited after a purchase into the out storage, then sold past zero", true,
     [](T& t) {
         t.enterOpening(10, 2);
         const QString transfer = t.save(Transfer, 4, -1);
         t.save(Purchase, 6, 4);
         t.edit(Transfer, transfer, QStringLiteral("Quantity"), 6);
         EXPECT_EQ(t.stock(QStringLiteral("G1"), QStringLiteral("K1")).costPrice, 3.2);
         t.save(Sale, 12, 5);
     },
     -2, -6.4, 3.2, 3.2, 38.4, ""},
    {"a purchase's price edited after a return took its goods back", false,
     [](T& t) {
         const QString first = t.save(Purchase, 10, 1);
         t.save(Purchase, 10, 3);
         t.save(Sale, 10, 5);
         t.save(PurchaseReturn, 9.99, 1, QStringLiteral("K1"), first);
         t.edit(Purchase, first, QStringLiteral("Price"), 2);
     },
     // The sale now costs 2.50 a unit (20 @ 2.00 and 3.00 held): the return leaves 0.01 at
     // that price.
     0.01, 0.02, 2.5, 2.5, -1, ""},
    {"a purchase's price edited after most of its goods were sold", false,
     [](T& t) {
         const QString purchase = t.save(Purchase, 10, 1);
         t.save(Sale, 8, 5);
         t.edit(Purchase, purchase, QStringLiteral("Price"), 2);
     },
     2, 4, 2, 2, -1, ""},
    {"goods-in, a sale and a purchase deleted over an opening", false,
     [](T& t) {
         t.enterOpening(10, 1);
         const QString in = t.save(OtherIn, 10, 1);
         const QString sale = t.save(Sale, 19, 5);
         const QString purchase = t.save(Purchase, 10, 10);
         // The goods-in cannot go first: the sale of 19 would stand on 10.
         t.remove(OtherIn, in);
         EXPECT_EQ(t.m_last.kind, bill::Outcome::Kind::Refused);
         t.remove(Sale, sale);
         t.remove(OtherIn, in);
         t.remove(Purchase, purchase);
     },
     10, 10, 1, 1, -1, ""},
    {"a sales return deleted, then the sales and the purchase it guarded", false,
     [](T& t) {
         t.save(Purchase, 10, 1);
         const QString first = t.save(Sale, 10, 5);
         const QString back = t.save(SalesReturn, 10, 5, QStringLiteral("K1"), first);
         const QString second = t.save(Purchase, 10, 3);
         const QString last = t.save(Sale, 9.99, 5);
         t.remove(SalesReturn, back);
         t.remove(Sale, first);
         t.remove(Sale, last);
         t.remove(Purchase, second);
         t.save(Sale, 5, 5);
     },
     5, 5, 1, 1, 5, ""},
    {"a shortage valued by a later purchase, the sale that made it deleted", true,
     [](T& t) {
         const QString sale = t.save(Sale, 4, 5);
         const QString purchase = t.save(Purchase, 6, 4);
         t.save(Sale, 1, 5);
         t.save(Purchase, 1, 6);
         t.edit(Purchase, purchase, QStringLiteral("Quantity"), 3);
         t.save(Sale, 1, 5);
         t.remove(Sale, sale);
     },
     2, -1, 4, 6, -1, ""},
    // The books are a function of the bills: each of these ends where a fresh set into which the
    // surviving bills are entered in date order ends.
    {"a purchase moved to an earlier date stays before the sale", false,
     [](T& t) {
         t.date = QDate(2026, 1, 2);
         const QString first = t.save(Purchase, 10, 1);
         t.date = QDate(2026, 1, 5);
         t.save(Purchase, 10, 3);
         t.save(Sale, 10, 5);
         t.redate(Purchase, first, QDate(2026, 1, 1));
         EXPECT_EQ(T::revaluations(), 0);
     },
     10, 20, 2, 2, -1, ""},
    {"a purchase's quantity edited and edited back gives the books back", false,
     [](T& t) {
         t.enterOpening(10, 2);
         const QString purchase = t.save(Purchase, 10, 4);
         t.save(Sale, 4, 5);
         t.save(OtherOut, 2, 3);
         t.save(Purchase, 6, 5);
         t.edit(Purchase, purchase, QStringLiteral("Quantity"), 5);
         t.edit(Purchase, purchase, QStringLiteral("Quantity"), 10);
         EXPECT_EQ(T::revaluations(), 0);
     },
     20, 72, 3.6, 3.6, -1, ""},
    {"a purchase return deleted under a sale and a transfer loses no value", false,
     [](T& t) {
         const QString first = t.save(Purchase, 1000, 123456.78);
         t.save(Purchase, 3, 99999999.99);
         const QString sale = t.save(Sale, 7, 200000);
         const QString back =
             t.save(PurchaseReturn, 3, 99999999.99, QStringLiteral("K1"),
                    T::scalar(QStringLiteral("select max(BillNo) from GoodsIn")).toString());
         t.save(Transfer, 993, -1);
         t.remove(PurchaseReturn, back);
         Q_UNUSED(first);
         // What came in is what is held and what the sale took: nothing written off.
         EXPECT_EQ(R(t.stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum +
                         t.stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum +
                         T::number(QStringLiteral("select CostSum from DetailGsO where BillNo = ?"),
                                   {sale}),
                     2),
                   R(123456780.0 + 299999999.97, 2));
         EXPECT_EQ(T::revaluations(), 0);
     },
     3, -1, 422190.2, 422190.22, -1, ""},
    {"a transfer deleted under the transfer back loses no value", false,
     [](T& t) {
         t.save(Purchase, 10, 2);
         t.save(Purchase, 10, 5, QStringLiteral("K2"));
         const QString there = t.save(Transfer, 4, -1);
         t.save(Transfer, 7, -1, QStringLiteral("K2"));
         t.remove(Transfer, there);
         EXPECT_EQ(t.stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 15);
         EXPECT_EQ(T::revaluations(), 0);
     },
     17, 55, 3.23, 3.24, -1, ""},
    {"a re-pricing over a purchase deleted re-prices nothing", true,
     [](T& t) {
         const QString purchase = t.save(Purchase, 10, 3);
         t.save(T::Repricing, 10, 1);
         t.remove(Purchase, purchase);
     },
     0, 0, 0, 3, -1, ""},
    {"a re-pricing over a purchase deleted re-prices what the opening held", false,
     [](T& t) {
         t.enterOpening(2, 2);
         const QString purchase = t.save(Purchase, 8, 3);
         t.save(T::Repricing, 10, 1);
         t.remove(Purchase, purchase);
     },
     2, 2, 1, 1, -1, ""},
    {"a purchase return's price changed, then the return deleted, re-costs the sale", false,
     [](T& t) {
         t.enterOpening(10, 2);
         const QString purchase = t.save(Purchase, 10, 4);
         const QString back = t.save(PurchaseReturn, 4, 4, QStringLiteral("K1"), purchase);
         const QString sale = t.save(Sale, 6, 5);
         t.edit(PurchaseReturn, back, QStringLiteral("Price"), 3);
         EXPECT_EQ(t.stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 30);
         t.remove(PurchaseReturn, back);
         EXPECT_EQ(
             T::number(QStringLiteral("select CostSum from DetailGsO where BillNo = ?"), {sale}),
             18);
         EXPECT_EQ(T::revaluations(), 0);
     },
     14, 42, 3, 3, -1, ""},
    {"the purchase a sale came from deleted: the sale at the price that is left", false,
     [](T& t) {
         const QString first = t.save(Purchase, 10, 4);
         t.save(Purchase, 10, 2);
         t.save(Sale, 5, 5);
         t.remove(Purchase, first);
     },
     5, 10, 2, 2, -1, ""},
    {"a sale's line edited and one added goes out at no cost below nothing", true,
     [](T& t) {
         t.enterOpening(10, 2);
         const QString sale = t.save(Sale, 4, 5);
         t.save(OtherOut, 6, 2);
         t.save(Purchase, 6, 0.1);
         std::unique_ptr<StockBill> b = T::make(Sale);
         ASSERT_TRUE(isDone(b->showBill(sale)));
         ASSERT_TRUE(isDone(b->beginEdit()));
         setLineValue(*b, 0, QStringLiteral("Quantity"), 5);
         addLine(*b, QStringLiteral("G1"), 1, 5);
         t.m_last = b->save();
         ASSERT_TRUE(isDone(t.m_last)) << t.m_last.message.toStdString();
         EXPECT_EQ(lineValues(*b, QStringLiteral("CostSum")), QStringLiteral("10,2"));
     },
     4, 0.4, 0.1, 0.1, -1, ""},
    {"a stock-take's count holds when the purchase before it is deleted", false,
     [](T& t) {
         t.enterOpening(10, 2);
         const QString purchase = t.save(Purchase, 5, 2);
         const QString take = t.save(Take, 12, 0);
         t.save(Sale, 2, 5);
         t.remove(Purchase, purchase);
         EXPECT_EQ(
             T::number(QStringLiteral("select Quantity from DetailGsC where BillNo = ?"), {take}),
             2);
     },
     10, 20, 2, 2, -1, ""},
};

class StockSequenceCase : public StockSequencesTest,
                          public ::testing::WithParamInterface<Sequence> {};

TEST_P(StockSequenceCase, LeavesTheStockTheBooksCallFor) {
    const Sequence& s = GetParam();
    Login().IfExcess = s.negativeAllowed;
    s.steps(*this);
    const std::string refusal = s.refusal;
    if (refusal.empty()) {
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    } else {
        EXPECT_EQ(m_last.kind, bill::Outcome::Kind::Refused);
        EXPECT_TRUE(m_last.message.startsWith(QString::fromStdString(refusal)))
            << m_last.message.toStdString();
    }
    const Stock g1 = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_EQ(g1.quantity, s.quantity);
    EXPECT_GE(g1.costPrice, s.lowest);
    EXPECT_LE(g1.costPrice, s.highest);
    if (s.value != -1) {
        EXPECT_EQ(g1.costSum, s.value);
    } else {
        EXPECT_NEAR(g1.costSum, g1.quantity * g1.costPrice, 0.01 * std::abs(g1.quantity));
    }
    if (s.lastCost >= 0) {
        EXPECT_EQ(m_lastCost, s.lastCost);
    }
    // No value row belongs to a bill that is gone.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt l where BillNo <> '' and "
                                    "not exists (select 1 from GoodsIn where BillNo = l.BillNo) "
                                    "and not exists (select 1 from GoodsOut where BillNo = "
                                    "l.BillNo) and not exists (select 1 from GoodsInT where "
                                    "BillNo = l.BillNo) and not exists (select 1 from GoodsOutT "
                                    "where BillNo = l.BillNo) and not exists (select 1 from "
                                    "GoodsMove where BillNo = l.BillNo) and not exists (select 1 "
                                    "from GoodsOtherIn where BillNo = l.BillNo) and not exists "
                                    "(select 1 from GoodsOtherOut where BillNo = l.BillNo) and "
                                    "not exists (select 1 from GoodsCheck where BillNo = "
                                    "l.BillNo) and not exists (select 1 from GoodsChgPrice where "
                                    "BillNo = l.BillNo)"))
                  .toInt(),
              0);
    expectBooksExact(s.name);
}

INSTANTIATE_TEST_SUITE_P(Sequences, StockSequenceCase, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& param) {
                             return "Sequence" + std::to_string(param.index);
                         });

// The stock after each ledger row, in the ledger's order.
QStringList stockAfter(const db::Connection& c) {
    QStringList rows;
    for (const QVariantList& r :
         c.rows(QStringLiteral("select Id, QtyAfter, CostSumAfter, CostPriceAfter from "
                               "GsInOutDlt order by Id"))
             .rows)
        rows << QStringLiteral("%1: %2 %3 %4")
                    .arg(r[0].toString(), r[1].isNull() ? QStringLiteral("null") : r[1].toString(),
                         r[2].isNull() ? QStringLiteral("null") : r[2].toString(),
                         r[3].isNull() ? QStringLiteral("null") : r[3].toString());
    return rows;
}

// The same books saved by a version that kept neither the ledger's place within a date nor the
// stock after each row, opened now: the upgrade fills the stock after each row as the poster
// wrote it, and the set's first save values nothing again before its own place (it changes as
// many rows as the next one).
TEST_P(StockSequenceCase, AnOlderSetOpensWithTheStockAfterEachRowAsThePosterWroteIt) {
    const Sequence& s = GetParam();
    Login().IfExcess = s.negativeAllowed;
    s.steps(*this);
    const QStringList written = stockAfter(conn());
    // An older version kept a date's rows in the order they were saved in, so an edited bill's
    // rows came after the bills saved since; where that order is another, so is the stock after.
    const QString inOrder = QStringLiteral(
        "select group_concat(Id) from (select Id from GsInOutDlt order by GoodsId, StorageNo, "
        "Dates, %1ItemIndex, Id)");
    const bool savedOrder =
        scalar(inOrder.arg(QStringLiteral("Seq, "))) == scalar(inOrder.arg(QStringLiteral("Id, ")));
    const QString movements = QStringLiteral(
        "select Id, Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, InCostSum, OutQty, "
        "OutPrice, OutCostSum, Brief, ItemIndex from GsInOutDlt order by Id");
    const QString rowsBefore = statementRows(conn(), movements);
    conn().execScript(QStringLiteral(
        "drop index GsInOutDlt_Goods; drop view QueryInOutDlt; drop view QueryChgPrice; create "
        "view QueryChgPrice as select d.* from DetailChgPrice d; alter table GsInOutDlt drop "
        "column Seq; alter table GsInOutDlt drop column QtyAfter; alter table GsInOutDlt drop "
        "column CostSumAfter; alter table GsInOutDlt drop column CostPriceAfter;"));
    SetStockAfterFill([](const db::Connection& c) {
        stock::fillStockAfter(c, Login().PriceDeci, Login().SumDeci);
    });
    int reports = 0;
    bool reopened = false;
    {
        const work::ProgressScope scope([&reports](qint64, qint64) { ++reports; });
        reopened = DMData().Reopen(Login().DataPath);
    }
    SetStockAfterFill({});
    ASSERT_TRUE(reopened);
    EXPECT_GT(reports, 1);
    if (savedOrder) {
        EXPECT_EQ(stockAfter(conn()), written);
    }
    EXPECT_FALSE(stockAfter(conn()).join(u' ').contains(QStringLiteral("null")));
    // Nothing else moved.
    EXPECT_EQ(statementRows(conn(), movements), rowsBefore);

    const QVariant h = conn().database().driver()->handle();
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    date = QDate();
    Login().IfExcess = true;
    // What the first save after opening writes whatever the set (not counted).
    save(Purchase, 1, 2, QStringLiteral("K2"));
    const qint64 before = sqlite3_total_changes64(handle);
    save(Purchase, 1, 2);
    const qint64 first = sqlite3_total_changes64(handle) - before;
    save(Purchase, 1, 2);
    const qint64 second = sqlite3_total_changes64(handle) - before - first;
    EXPECT_EQ(first, second);
}

TEST_F(StockSequencesTest, ASaleDeletedLeavesItsReturnsAtTheAverageWhereverTheyCameBack) {
    // 10 @ 2.00 into K1 and 10 @ 4.00 into K2; a sale of 4 from K1 (8.00), then 10 @ 5.00 into
    // K1; 2 of the sale come back at its 2.00 a unit, refunded in cash. The sale deleted (its
    // receipt first), the return names no stored sale and comes back at the average of its
    // moment: into K1 20 worth 70.00 (3.50 a unit), into K2 10 worth 40.00.
    struct Case {
        const char* storage;
        double cost, quantity, value;
    };
    for (const Case& c : {Case{"K1", 7, 22, 77}, Case{"K2", 8, 12, 48}}) {
        SCOPED_TRACE(c.storage);
        db::Transaction tx(conn());
        const QString storage = QString::fromLatin1(c.storage);
        refund = ReturnBill::DirectRefund;
        save(Purchase, 10, 2);
        const QString intoK2 = save(Purchase, 10, 4, QStringLiteral("K2"));
        SalesBill paid;
        startSale(paid);
        paid.header.pay = 24;
        paid.header.account = QStringLiteral("现金");
        addLine(paid, QStringLiteral("G1"), 4, 6);
        ASSERT_TRUE(isDone(paid.save()));
        const QString sale = paid.billNo();
        const QString intoK1 = save(Purchase, 10, 5);
        const QString back = save(SalesReturn, 2, 6, storage, sale);
        ASSERT_EQ(m_lastCost, 4);
        // The receipt goes first, in its own window.
        deleteMoneyBill(false, sale);
        remove(Sale, sale);
        ASSERT_TRUE(isDone(m_last)) << m_last.message.toStdString();
        EXPECT_EQ(
            number(QStringLiteral("select CostSum from DetailGsOutT where BillNo = ?"), {back}),
            c.cost);
        EXPECT_EQ(
            number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ?"), {back}),
            c.cost);
        const Stock s = stock(QStringLiteral("G1"), storage);
        EXPECT_EQ(s.quantity, c.quantity);
        EXPECT_EQ(s.costSum, c.value);
        // The books stand as they are: the purchase before the return saved again unchanged
        // changes nothing.
        const auto before = dumpEveryTable();
        std::unique_ptr<StockBill> again = make(Purchase);
        ASSERT_TRUE(isDone(again->showBill(storage == QStringLiteral("K1") ? intoK1 : intoK2)));
        ASSERT_TRUE(isDone(again->beginEdit()));
        ASSERT_TRUE(isDone(again->save()));
        expectSameBooks(dumpEveryTable(), before, "saved again");
        tx.rollback();
    }
}

TEST_F(StockSequencesTest, AnOpeningChangeIsDatedInTheFirstMonthItReaches) {
    // Opening 2 @ 3.00, a January sale of 5, the opening made 2 @ 10.00 at a February date: the
    // sale is re-costed where it stands, in January, at the 10.00 a unit of its moment, so
    // January's closing stock is −3 worth −30.00, not +5.00, with no value row.
    Login().IfExcess = true;
    enterOpening(2, 3);
    save(Sale, 5, 6);
    Login().SysDate = QDate(2026, 2, 10);
    changeOpening(2, 10);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                     {TQMExportStock::revaluationText()})
                  .toInt(),
              0);
    EXPECT_EQ(number(QStringLiteral("select OutCostSum from GsInOutDlt where Dates = "
                                    "'2026-01-05'")),
              50);
    EXPECT_EQ(number(QStringLiteral("select R(FirstSum + (select coalesce(sum(InCostSum - "
                                    "OutCostSum), 0) from GsInOutDlt where GoodsId = 'G1' and "
                                    "StorageNo = 'K1' and Dates < '2026-02-01'), 4) from "
                                    "GoodsStock where GoodsId = 'G1' and StorageNo = 'K1'")),
              -30);
}

TEST_F(StockSequencesTest, ASaveThatRecostsLaterBillsSaysWhichAndByHowMuch) {
    // Purchase 10 @ 2.00, two sales of 4 and 1 at 8.00 and 2.00: the purchase's price corrected
    // to 3.00 re-costs both sales, and the save says so; a save that re-costs nothing says
    // nothing.
    const QString purchase = save(Purchase, 10, 2);
    const QString first = save(Sale, 4, 6);
    const QString second = save(Sale, 1, 6);
    std::unique_ptr<StockBill> b = make(Purchase);
    ASSERT_TRUE(isDone(b->showBill(purchase)));
    ASSERT_TRUE(isDone(b->beginEdit()));
    setLineValue(*b, 0, QStringLiteral("Price"), 3);
    ASSERT_TRUE(isDone(b->save()));
    EXPECT_EQ(b->savedNote(),
              QStringLiteral("成本随之重算: %1 +4.00、%2 +1.00").arg(first, second));
    ASSERT_TRUE(isDone(b->beginEdit()));
    setLineValue(*b, 0, QStringLiteral("Quantity"), 10);
    ASSERT_TRUE(isDone(b->save()));
    EXPECT_EQ(b->savedNote(), QString());
}

TEST_F(StockSequencesTest, ALongHistoryValuedAgainReportsHowFarItHasCome) {
    // A sale of 600 lines, then a purchase dated before it: the purchase's save values the 600
    // rows again and reports its way through them to whoever gave the command.
    Login().IfExcess = true;
    std::unique_ptr<StockBill> sale = make(Sale);
    ASSERT_TRUE(isDone(sale->newBill()));
    auto* s = dynamic_cast<SalesBill*>(sale.get());
    s->header.partnerCode = QStringLiteral("C1");
    s->header.partnerName = QStringLiteral("利民商店");
    s->header.storageCode = QStringLiteral("K1");
    s->header.storageName = QStringLiteral("一号库");
    for (int i = 0; i < 600; ++i)
        addLine(*sale, QStringLiteral("G1"), 0.01, 6);
    ASSERT_TRUE(isDone(sale->save()));
    QList<QPair<qint64, qint64>> reports;
    {
        const work::ProgressScope scope([&](qint64 done, qint64 total) {
            reports.append({done, total});
        });
        date = Login().SysDate.addDays(-1);
        save(Purchase, 10, 2);
    }
    ASSERT_FALSE(reports.isEmpty());
    // Told before the history is read, as it is read (its size not yet known), then every few
    // dozen rows of its own row and the 600 after it.
    using Report = QPair<qint64, qint64>;
    EXPECT_EQ(reports.first(), Report(0, 0));
    EXPECT_TRUE(reports.contains(Report(64, 0)));
    EXPECT_TRUE(reports.contains(Report(64, 601)));
    EXPECT_EQ(reports.last(), Report(576, 601));
    // Outside a scope nobody is told.
    const qsizetype told = reports.size();
    save(Purchase, 1, 2);
    EXPECT_EQ(reports.size(), told);
}

TEST_F(StockSequencesTest, EveryStatementFindsItsRowsByTheirIndexOnASetWithoutStatistics) {
    // A set as the program makes it keeps no table statistics: the planner goes by the
    // statements and the indexes alone. Every kind saved, one purchase dated back under them
    // (its re-valuation re-costs the sale, its return and the transfer), edited and deleted.
    ASSERT_EQ(count(QStringLiteral("sqlite_master where name = 'sqlite_stat1'")), 0);
    Login().IfExcess = true;
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    const auto statements = StatementsRun(conn(), [&] {
        date = QDate(2026, 1, 3);
        const QString purchase = save(Purchase, 10, 3);
        const QString sale = save(Sale, 6, 5);
        save(SalesReturn, 1, 5, QStringLiteral("K1"), sale);
        save(PurchaseReturn, 1, 3, QStringLiteral("K1"), purchase);
        save(Transfer, 2, -1);
        save(OtherIn, 1, 2);
        save(OtherOut, 1, -1);
        save(Take, 20, 0);
        save(Repricing, 5, 4);
        date = QDate(2026, 1, 2);
        const QString back = save(Purchase, 5, 4);
        edit(Purchase, back, QStringLiteral("Quantity"), 7);
        ASSERT_TRUE(isDone(m_last)) << m_last.message.toStdString();
        redate(Purchase, back, QDate(2026, 1, 1));
        remove(Purchase, back);
        ASSERT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    });
    // A statement naming a bill that the planner would answer through the goods index alone
    // reads every line the goods item ever had.
    static const QRegularExpression goodsOnly(
        QStringLiteral("^SEARCH (\\w+) USING (?:COVERING )?INDEX \\w+ \\(GoodsId=\\?\\)$"));
    int lineStatements = 0;
    for (const auto& [sql, values] : statements) {
        EXPECT_EQ(FullScansOfBigTables(conn(), sql, values), QStringList()) << sql.toStdString();
        if (!sql.contains(QStringLiteral("BillNo"), Qt::CaseInsensitive))
            continue;
        QSqlQuery q = conn().exec(QStringLiteral("explain query plan ") + sql, values);
        while (q.next())
            EXPECT_FALSE(goodsOnly.match(q.value(3).toString()).hasMatch())
                << q.value(3).toString().toStdString() << "\n"
                << sql.toStdString();
        lineStatements += sql.contains(QStringLiteral("ItemIndex = :v"));
    }
    // The walk's line statements were among them.
    EXPECT_GT(lineStatements, 5);
}

TEST_F(StockSequencesTest, ALaterRowWhoseMovementStandsIsWrittenOnceWithoutTheTotalsTriggers) {
    // Sales after a purchase at the stock's own cost price: its delete leaves their costs as
    // they were and changes only the stock after each, one row each, the month and quarter
    // totals not touched for them.
    constexpr int later = 60;
    Login().IfExcess = true;
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2.5, 250);
    date = QDate(2026, 1, 2);
    const QString purchase = save(Purchase, 10, 2.5);
    date = QDate(2026, 1, 3);
    for (int i = 0; i < later; ++i)
        save(Sale, 1, 4);
    const auto costs = [] {
        return number(QStringLiteral("select sum(OutCostSum) from GsInOutDlt"));
    };
    const double costsBefore = costs();
    sqlite3* handle =
        *static_cast<sqlite3* const*>(conn().database().driver()->handle().constData());
    const qint64 changesBefore = sqlite3_total_changes64(handle);
    remove(Purchase, purchase);
    ASSERT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    const qint64 changed = sqlite3_total_changes64(handle) - changesBefore;
    // Each later row once, and the bill's own rows (master, line, ledger row and its totals,
    // stock row, price memory).
    EXPECT_GE(changed, later);
    EXPECT_LE(changed, later + 20);
    EXPECT_EQ(costs(), costsBefore);
    EXPECT_EQ(number(QStringLiteral("select QtyAfter from GsInOutDlt order by Dates desc, Seq "
                                    "desc limit 1")),
              100 - later);
}

TEST_F(StockSequencesTest, AStoredStockAfterThatIsNoNumberIsValuedFromTheOpening) {
    // The row before a back-dated purchase keeps a stock after it that no number of the books
    // is (a damaged or foreign set): the walk values the stock from its opening instead, and
    // the books are those of the bills entered without the damage.
    Login().IfExcess = true;
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    date = QDate(2026, 1, 2);
    save(Purchase, 10, 3);
    date = QDate(2026, 1, 3);
    save(Sale, 6, 5);
    date = QDate(2026, 1, 5);
    save(Purchase, 4, 3.5);
    const auto figures = [] {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral(
            "select Dates, OpType, InQty, InCostSum, OutQty, OutCostSum, QtyAfter, CostSumAfter, "
            "CostPriceAfter from GsInOutDlt order by Dates, Seq, ItemIndex, Id"));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i).toString();
            out << row.join(u' ');
        }
        const Stock st = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        out << QStringLiteral("stock %1 %2 %3").arg(st.quantity).arg(st.costPrice).arg(st.costSum);
        out << QStringLiteral("sale cost %1")
                   .arg(number(QStringLiteral("select CostSum from "
                                              "DetailGsO")));
        return out;
    };
    // The purchase dated between the sale and the last purchase: the sale's row is the one
    // before its place.
    const auto backDated = [&](const QString& damage) {
        db::Transaction tx(conn());
        if (!damage.isEmpty())
            conn().exec(
                QStringLiteral("update GsInOutDlt set %1 where OpType = '销售出仓'").arg(damage));
        date = QDate(2026, 1, 4);
        save(Purchase, 5, 4);
        const std::string out = figures().join(u'\n').toStdString();
        tx.rollback();
        return out;
    };
    const std::string fresh = backDated({});
    ASSERT_FALSE(HasFailure());
    for (const char* damage : {"QtyAfter = 'abc'", "CostSumAfter = 'abc'", "CostPriceAfter = 'x'",
                               "CostSumAfter = 1e999", "QtyAfter = -1e999",
                               "CostPriceAfter = 1e999", "CostSumAfter = 1e308", "QtyAfter = 2e15",
                               "CostSumAfter = -3e15", "CostPriceAfter = null"}) {
        SCOPED_TRACE(damage);
        EXPECT_EQ(backDated(QString::fromLatin1(damage)), fresh);
    }
}

TEST_F(StockSequencesTest, ABackDatedChangeThatLeavesAnEarlierMomentShortIsRefused) {
    // 01-02 purchase 10 @ 2.00, 01-03 sale 8, 01-05 purchase 10 @ 3.00: 12 held now, but each
    // change below leaves a moment before short, which a fresh entry with the setting refuses.
    date = QDate(2026, 1, 2);
    const QString first = save(Purchase, 10, 2);
    date = QDate(2026, 1, 3);
    const QString sale = save(Sale, 8, 5);
    date = QDate(2026, 1, 5);
    save(Purchase, 10, 3);
    const auto books = dumpBooks(true);
    struct Case {
        const char* name;
        std::function<bill::Outcome()> change;
        QString refusal;
    };
    const Case cases[] = {
        {"the first purchase deleted",
         [&] {
             remove(Purchase, first);
             return m_last;
         },
         QStringLiteral("G1 库存数量不足,不能删除!\n2026-01-03 库存将为:-8,少了8")},
        {"its quantity edited down",
         [&] {
             edit(Purchase, first, QStringLiteral("Quantity"), 5);
             return m_last;
         },
         QStringLiteral("G1 库存数量不足!\n2026-01-03 库存将为:-3,少了3")},
        {"a sale dated before it",
         [&] {
             std::unique_ptr<StockBill> b = make(Sale);
             EXPECT_TRUE(isDone(b->newBill()));
             auto* s = dynamic_cast<SalesBill*>(b.get());
             s->header.partnerCode = QStringLiteral("C1");
             s->header.partnerName = QStringLiteral("利民商店");
             s->header.storageCode = QStringLiteral("K1");
             s->header.storageName = QStringLiteral("一号库");
             s->header.date = QDate(2026, 1, 1);
             addLine(*b, QStringLiteral("G1"), 3, 5);
             return b->save();
         },
         QStringLiteral("G1 库存数量不足!\n2026-01-01 库存将为:-3,少了3")},
        {"the sale edited up",
         [&] {
             edit(Sale, sale, QStringLiteral("Quantity"), 11);
             return m_last;
         },
         QStringLiteral("G1 库存数量不足!\n2026-01-03 库存将为:-1,少了1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.change()), c.refusal);
        expectSameBooks(dumpBooks(true), books, c.name);
    }
    // Allowed, the same delete is taken.
    Login().IfExcess = true;
    remove(Purchase, first);
    EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
}

TEST_F(StockSequencesTest, TheReturnsOfASaleTakeBackItsCostToTheCent) {
    // Opening 3 worth 10.00 in K1, all 3 sold (10.00) at 5.00, returns of one each: the first
    // takes 10.00 / 3 = 3.33, the next 1 × 6.67 / 2 = 3.34 of what is left, the one that brings
    // the whole sale back what is left, 3.33, wherever each came back to; so the sale's cost
    // comes back whole and a sale returned whole makes no 毛利.
    using Returns = QStringList;
    const auto back = [this](Returns& made, const QString& sale, double quantity,
                             const char* storage) {
        made << save(SalesReturn, quantity, 5, QString::fromLatin1(storage), sale);
    };
    const auto moveTo = [this](const QString& number, const char* storage) {
        std::unique_ptr<StockBill> b = make(SalesReturn);
        ASSERT_TRUE(isDone(b->showBill(number)));
        ASSERT_TRUE(isDone(b->beginEdit()));
        auto* r = dynamic_cast<ReturnBill*>(b.get());
        r->header.storageCode = QString::fromLatin1(storage);
        r->header.storageName = QString::fromLatin1(storage) == QStringLiteral("K1")
                                    ? QStringLiteral("一号库")
                                    : QStringLiteral("二号库");
        m_last = b->save();
        EXPECT_TRUE(isDone(m_last)) << m_last.message.toStdString();
    };
    // Every bill saved again as it stands changes no table.
    const auto savedAgain = [this](const QList<QPair<int, QString>>& bills) {
        for (const auto& [kind, number] : bills) {
            SCOPED_TRACE(number.toStdString());
            const auto before = dumpEveryTable();
            std::unique_ptr<StockBill> b = make(kind);
            ASSERT_TRUE(isDone(b->showBill(number)));
            ASSERT_TRUE(isDone(b->beginEdit()));
            ASSERT_TRUE(isDone(b->save()));
            expectSameBooks(dumpEveryTable(), before, "saved again");
        }
    };
    struct Case {
        const char* name;
        QList<double> saleLines;  // the sale's lines of G1
        std::function<void(T&, const QString& sale, Returns&)> steps;
        QList<double> costs;  // each return's cost, in the order made (-1: deleted)
        double k1, k1Value, k2, k2Value;
    };
    const Case cases[] = {
        {"three into K1",
         {3},
         [&](T&, const QString& sale, Returns& r) {
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K1");
         },
         {3.33, 3.34, 3.33},
         3,
         10,
         0,
         0},
        {"into K1, K2 and K1, each and the sale saved again unchanged",
         {3},
         [&](T&, const QString& sale, Returns& r) {
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K1");
             savedAgain(
                 {{SalesReturn, r[1]}, {SalesReturn, r[0]}, {SalesReturn, r[2]}, {Sale, sale}});
         },
         {3.33, 3.34, 3.33},
         2,
         6.66,
         1,
         3.34},
        {"a sale of two lines",
         {2, 1},
         [&](T&, const QString& sale, Returns& r) {
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K2");
         },
         {3.33, 3.34, 3.33},
         1,
         3.34,
         2,
         6.66},
        {"the middle one deleted: the next takes its share of what is left, a fourth the rest",
         {3},
         [&](T& t, const QString& sale, Returns& r) {
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K2");
             t.remove(SalesReturn, r[1]);
             ASSERT_TRUE(isDone(t.m_last)) << t.m_last.message.toStdString();
             back(r, sale, 1, "K2");
         },
         {3.33, -1, 3.34, 3.33},
         1,
         3.33,
         2,
         6.67},
        {"the first one's quantity edited down",
         {3},
         [&](T& t, const QString& sale, Returns& r) {
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K2");
             t.edit(SalesReturn, r[0], QStringLiteral("Quantity"), 0.5);
             ASSERT_TRUE(isDone(t.m_last)) << t.m_last.message.toStdString();
         },
         // 0.5 × 10.00 / 3; 1 × 8.33 / 2.5; 1 × 5.00 / 1.5.
         {1.67, 3.33, 3.33},
         0.5,
         1.67,
         2,
         6.66},
        {"the first one's quantity edited up to the whole",
         {3},
         [&](T& t, const QString& sale, Returns& r) {
             back(r, sale, 0.5, "K1");
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K2");
             t.edit(SalesReturn, r[0], QStringLiteral("Quantity"), 1);
             ASSERT_TRUE(isDone(t.m_last)) << t.m_last.message.toStdString();
         },
         {3.33, 3.34, 3.33},
         1,
         3.33,
         2,
         6.67},
        {"the last one moved to the other storage",
         {3},
         [&](T&, const QString& sale, Returns& r) {
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K1");
             moveTo(r[2], "K2");
         },
         {3.33, 3.34, 3.33},
         1,
         3.34,
         2,
         6.66},
        {"the sale re-costed by a purchase dated before it",
         {3},
         [&](T& t, const QString& sale, Returns& r) {
             back(r, sale, 1, "K1");
             back(r, sale, 1, "K2");
             back(r, sale, 1, "K1");
             // 3 @ 4.00 before the sale: it takes 22.00 / 6 × 3 = 11.00.
             t.date = QDate(2026, 1, 3);
             t.save(Purchase, 3, 4);
             t.date = QDate();
         },
         // 11.00 / 3; 1 × 7.33 / 2; what is left.
         {3.67, 3.66, 3.67},
         5,
         18.34,
         1,
         3.66},
    };
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 3.33, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction tx(conn());
        SalesBill s;
        startSale(s);
        for (const double q : c.saleLines)
            addLine(s, QStringLiteral("G1"), q, 5);
        ASSERT_TRUE(isDone(s.save()));
        const QString sale = s.billNo();
        Returns made;
        c.steps(*this, sale, made);
        ASSERT_EQ(made.size(), c.costs.size());
        double taken = 0, takenQty = 0;
        for (qsizetype i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(made[i].toStdString());
            const QVariantList line =
                conn().row(QStringLiteral("select CostSum, Quantity from DetailGsOutT where "
                                          "BillNo = ?"),
                           {made[i]});
            if (c.costs[i] < 0) {
                EXPECT_TRUE(line.isEmpty());
                continue;
            }
            ASSERT_FALSE(line.isEmpty());
            EXPECT_EQ(line[0].toDouble(), c.costs[i]);
            EXPECT_EQ(number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ?"),
                             {made[i]}),
                      c.costs[i]);
            taken += c.costs[i];
            takenQty += line[1].toDouble();
        }
        // The sale's marks are what its returns took back.
        const QVariantList marks = conn().row(
            QStringLiteral("select sum(BackQty), sum(BCostSum), sum(CostSum), sum(Sums - BackSum "
                           "- CostSum + BCostSum) from DetailGsO where BillNo = ?"),
            {sale});
        EXPECT_EQ(marks[0].toDouble(), R(takenQty, 4));
        EXPECT_EQ(marks[1].toDouble(), R(taken, 4));
        if (takenQty == 3) {
            EXPECT_EQ(marks[1].toDouble(), marks[2].toDouble());
            EXPECT_EQ(R(marks[3].toDouble(), 4), 0);
        }
        const Stock k1 = stock(QStringLiteral("G1"), QStringLiteral("K1")),
                    k2 = stock(QStringLiteral("G1"), QStringLiteral("K2"));
        EXPECT_EQ(k1.quantity, c.k1);
        EXPECT_EQ(k1.costSum, c.k1Value);
        EXPECT_EQ(k2.quantity, c.k2);
        EXPECT_EQ(k2.costSum, c.k2Value);
        expectBooksExact(c.name);
        tx.rollback();
    }
}

}  // namespace
