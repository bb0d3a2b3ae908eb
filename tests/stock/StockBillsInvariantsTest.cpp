/*
 * Drives a seeded random walk of 160 steps over other-in, other-out, transfer, stock-take,
 * re-pricing and purchase bills and over opening-stock batches, edits and deletes. After each step
 * it checks that the books balance, and after bill steps also that costs stay bounded. Lambdas
 * build each bill: make picks the class for a kind, setHeader fills storages (and the partner of a
 * purchase), and fill, fillRepricing or fillCount add the lines. saved keeps bill numbers per kind
 * so later steps can reopen them, and made counts the steps that succeeded, so the end can check
 * that every kind was exercised.
 */
#include "BillHelpers.h"
#include "stock/OpeningStock.h"
#include "stock/OtherStockBill.h"
#include "stock/RepricingBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"

#include <functional>
#include <random>

namespace {

using namespace stock;

// Random sequences of saves, edits and deletes of the bills without a partner, mixed with
// purchases that move the averages and opening-stock entries entered, changed and deleted,
// checked against the books' invariants after every step.
class StockBillsInvariantsTest : public StockFixture {};

TEST_F(StockBillsInvariantsTest, RandomSavesEditsAndDeletesKeepTheBooks) {
    Login().IfExcess = true;  // goods may run negative; the books must still agree
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K2"), 7, 1.1, 7.7);
    // A fixed seed makes the sequence repeat, so the step number carried in each failure message
    // names the same operation on every run.
    std::mt19937 rng(20260112);
    // Returns a uniform value in [0, n-1]; n must be at least 1.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    const QStringList storages = {QStringLiteral("K1"), QStringLiteral("K2")};
    // Kinds that can be edited and deleted, and the bills saved of each.
    enum Kind { In, Out, Move, Take, Reprice, Purchase, Opening, Kinds };
    // Bill numbers per kind; only In, Out and Move lists are ever drawn from for edits and
    // deletes, the rest just grow.
    QMap<int, QStringList> saved;
    QMap<int, int> made;  // bills saved (or opening steps taken) per kind

    auto fill = [&](StockBill& bill) {
        bill.lines().clearRows();
        // Clears any lines first (an edit replaces them all), then adds one to four lines.
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            // About one line in five goes negative; the size is 1 to 9 plus a quarter step, e.g.
            // pick(9)=3 and pick(4)=2 give 1+3+0.5 = 4.5.
            const double quantity = (pick(5) == 0 ? -1 : 1) * (1 + pick(9) + pick(4) * 0.25);
            addLine(bill, goods[pick(3)], quantity, 0.5 + pick(400) / 37.0);
        }
    };
    // Purchase falls to the default; Opening never gets here because the loop handles it earlier.
    auto make = [](int kind) -> std::unique_ptr<StockBill> {
        switch (kind) {
            case In:
                return std::make_unique<OtherInBill>();
            case Out:
                return std::make_unique<OtherOutBill>();
            case Move:
                return std::make_unique<TransferBill>();
            case Take:
                return std::make_unique<StockTakeBill>();
            case Reprice:
                return std::make_unique<RepricingBill>();
            default:
                return std::make_unique<PurchaseBill>();
        }
    };
    auto setHeader = [&](StockBill& b) {
        const QString s = storages[pick(2)];
        if (auto* o = dynamic_cast<OtherStockBill*>(&b))
            o->header.storageCode = s;
        else if (auto* t = dynamic_cast<TransferBill*>(&b)) {
            // Either way round between the two storages.
            t->header.outStorageCode = s;
            // The in-storage is always the other one, so a transfer never moves goods within a
            // single storage.
            t->header.inStorageCode = storages[s == storages[0] ? 1 : 0];
        } else if (auto* c = dynamic_cast<StockTakeBill*>(&b))
            c->header.storageCode = s;
        else if (auto* r = dynamic_cast<RepricingBill*>(&b))
            r->header.storageCode = s;
        else if (auto* p = dynamic_cast<PurchaseBill*>(&b)) {
            p->header.storageCode = s;
            p->header.partnerCode = QStringLiteral("S1");
        }
    };
    // A re-pricing needs goods in stock: a line per stock row with some, whole or part of it.
    auto fillRepricing = [&](RepricingBill& b) {
        // Reads the header's storage, so setHeader must run before this; only rows with positive
        // stock get a line.
        QSqlQuery q = conn().exec(
            QStringLiteral("select GoodsId, Quantity from GoodsStock where StorageNo = ? and "
                           "Quantity > 0"),
            {b.header.storageCode});
        while (q.next())
            addLine(b, q.value(0).toString(),
                    pick(2) ? q.value(1).toDouble() : R(q.value(1).toDouble() / 2, 2),
                    0.5 + pick(400) / 37.0);
        // False when the storage holds nothing, and the loop then skips the step without saving or
        // counting it.
        return !b.lines().isEmpty();
    };
    auto fillCount = [&](StockTakeBill& b) {
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            b.lines().append();
            ASSERT_TRUE(b.putCountedGoods(goods[pick(3)]));
            // The count is the book quantity (read after putCountedGoods has set the goods on the
            // row) shifted by −3 to +3, so a line may show a gain, a loss or no difference.
            b.lines().setValue(QStringLiteral("Quantity2"),
                               b.lines().number(QStringLiteral("Quantity1")) + pick(7) - 3);
            b.recomputeLine();
            b.lines().post();
        }
    };

    // Opening figures: a batch for one storage, or one entry changed or deleted.
    const OpeningStock opening(conn());
    // Appends a label to what and returns the outcome. With an empty FirstStock the id is null and
    // only a batch is possible.
    auto openingStep = [&](std::string& what) {
        const int entries = count(QStringLiteral("FirstStock"));
        const QVariant id =
            entries == 0 ? QVariant()
                         : scalar(QStringLiteral("select Id from FirstStock order by Id limit 1 "
                                                 "offset ?"),
                                  {pick(entries)});
        const int action = id.isNull() ? 0 : pick(3);
        if (action == 0) {
            what += " opening batch";
            QList<OpeningLine> lines;
            const int first = pick(3);
            // The bound is drawn again on each pass, which still yields one or two lines. Goods
            // run on from first modulo 3, so a batch never repeats a goods item; e.g. first=2
            // gives G3 then G1.
            for (int i = 0; i < 1 + pick(2); ++i) {
                const double q = 1 + pick(20);
                const double p = 0.5 + pick(40) / 7.0;
                lines << OpeningLine{goods[(first + i) % 3], q, p, R(q * p, 2)};
            }
            return opening.saveBatch(storages[pick(2)], QStringLiteral("期初"), lines, true);
        }
        if (action == 1) {
            what += " opening edit";
            const double q = pick(15);
            // A quantity of 0 to 14 at 1.5, with the amount rounded; e.g. 7 gives 10.5.
            return opening.edit(id.toLongLong(), q, 1.5, R(q * 1.5, 2), QString());
        }
        what += " opening delete";
        return opening.remove(id.toLongLong());
    };

    for (int step = 0; step < 160; ++step) {
        // The business date moves one day every 12 steps, so the walk spans 14 days.
        Login().SysDate = QDate(2026, 1, 5).addDays(step / 12);
        const int kind = pick(Kinds);
        if (kind == Opening) {
            std::string what = std::to_string(step);
            ASSERT_TRUE(isDone(openingStep(what))) << what;
            ++made[kind];
            expectBooksBalance(what);
            if (HasFailure())
                return;
            continue;
        }
        std::unique_ptr<StockBill> bill = make(kind);
        QStringList& list = saved[kind];
        const bool editable = kind == In || kind == Out || kind == Move;
        // Kinds that cannot be edited, and editable kinds with nothing saved yet, always make a
        // new bill.
        const int action = editable && !list.isEmpty() ? pick(3) : 0;
        std::string what = std::to_string(step) + " kind " + std::to_string(kind);
        if (action == 0) {
            what += " new";
            ASSERT_TRUE(bill->newBill());
            setHeader(*bill);
            if (auto* r = dynamic_cast<RepricingBill*>(bill.get())) {
                if (!fillRepricing(*r))
                    continue;
            } else if (auto* c = dynamic_cast<StockTakeBill*>(bill.get())) {
                fillCount(*c);
            } else {
                fill(*bill);
            }
            ASSERT_TRUE(isDone(bill->save())) << what;
            list << bill->billNo();
            ++made[kind];
        } else if (action == 1) {
            what += " edit";
            ASSERT_TRUE(bill->showBill(list[pick(list.size())]));
            ASSERT_TRUE(bill->beginEdit());
            setHeader(*bill);
            if (pick(2))
                fill(*bill);
            else
                setLineValue(*bill, 0, QStringLiteral("Quantity"), 1 + pick(5));
            ASSERT_TRUE(isDone(bill->save())) << what;
        } else {
            what += " delete";
            // takeAt drops the number first, so a deleted bill is never drawn again for an edit or
            // a delete.
            ASSERT_TRUE(bill->showBill(list.takeAt(pick(list.size()))));
            // Scripts OK as the answer to the confirmation that remove is expected to ask for.
            m_messages.answer(ui::okText());
            ASSERT_TRUE(isDone(bill->remove())) << what;
        }
        expectBooksBalance(what);
        expectCostsBounded(what, 1000);
        // Stops at the first broken step, so later steps do not bury the cause under knock-on
        // failures.
        if (HasFailure())
            return;
    }
    // Opening counts too, so the walk must have hit all seven kinds at least once.
    for (int kind = 0; kind < Kinds; ++kind)
        EXPECT_GT(made[kind], 0) << kind;
    EXPECT_GT(count(QStringLiteral("FirstStock")), 0);
}

}  // namespace
