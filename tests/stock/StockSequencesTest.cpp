#include "BillHelpers.h"
#include "stock/OpeningStock.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/TransferBill.h"

#include <functional>

namespace {

using namespace stock;

// Sequences of bills, opening changes, edits and deletes of one goods item, worked by hand: where
// two stock rules meet, the stock left is the one the books call for, and no value row outlives
// the state it corrected.
class StockSequencesTest : public StockFixture {
public:
    using Kind = StockKind;
    using StockFixture::stock;

    static std::unique_ptr<StockBill> make(Kind kind) { return makeStockBill(kind); }

    // Saves a bill of one G1 line (price < 0: the price a new line takes); returns its number.
    QString save(Kind kind, double quantity, double price,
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
            r->header.refundType = ReturnBill::Offset;
        } else if (auto* t = dynamic_cast<TransferBill*>(b.get())) {
            t->header.outStorageCode = storage;
            t->header.outStorageName = name;
            t->header.inStorageCode = QStringLiteral("K2");
            t->header.inStorageName = QStringLiteral("二号库");
        } else if (auto* o = dynamic_cast<OtherStockBill*>(b.get())) {
            o->header.storageCode = storage;
            o->header.storageName = name;
        }
        if (price >= 0) {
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
    void edit(Kind kind, const QString& number, const QString& field, double value) {
        std::unique_ptr<StockBill> b = make(kind);
        ASSERT_TRUE(isDone(b->showBill(number)));
        ASSERT_TRUE(isDone(b->beginEdit()));
        setLineValue(*b, 0, field, value);
        m_last = b->save();
    }
    void remove(Kind kind, const QString& number) {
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

    OpeningStock opening{conn()};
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
         t.save(Sale, 1, 5);
         EXPECT_EQ(t.m_lastCost, 2);
         t.removeOpening();
     },
     -6, -12, 2, 2, -1, ""},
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
     2, 5, 2.5, 2.5, -1, "G1 库存数量不足,不能删除!"},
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
     0.01, 0.02, 2, 2, -1, ""},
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
         t.remove(OtherIn, in);
         t.remove(Sale, sale);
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
                                    "from GoodsOtherIn where BillNo = l.BillNo)"))
                  .toInt(),
              0);
    expectBooksExact(s.name);
}

INSTANTIATE_TEST_SUITE_P(Sequences, StockSequenceCase, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& param) {
                             return "Sequence" + std::to_string(param.index);
                         });

TEST_F(StockSequencesTest, AnOpeningChangeIsDatedInTheFirstMonthItReaches) {
    // Opening 2 @ 3.00, a January sale of 5, the opening made 2 @ 10.00 at a February date: the
    // value row that values the shortage at its cost price belongs to January, whose closing
    // stock is then −3 worth −9.00, not +5.00.
    Login().IfExcess = true;
    enterOpening(2, 3);
    save(Sale, 5, 6);
    Login().SysDate = QDate(2026, 2, 10);
    changeOpening(2, 10);
    EXPECT_EQ(scalar(QStringLiteral("select Dates from GsInOutDlt where OpType = ?"),
                     {TQMExportStock::revaluationText()})
                  .toString(),
              QStringLiteral("2026-01-05"));
    EXPECT_EQ(number(QStringLiteral("select R(FirstSum + (select coalesce(sum(InCostSum - "
                                    "OutCostSum), 0) from GsInOutDlt where GoodsId = 'G1' and "
                                    "StorageNo = 'K1' and Dates < '2026-02-01'), 4) from "
                                    "GoodsStock where GoodsId = 'G1' and StorageNo = 'K1'")),
              -9);
}

}  // namespace
