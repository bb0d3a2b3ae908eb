#include "BillHelpers.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"

#include <random>

namespace {

using namespace stock;

// Sequences of saves, edits and deletes of purchase and sales bills, with and without money
// changing hands at once, checked against the books' invariants after every step.
class InvariantsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // Opening stock that the ledger does not hold.
        conn().exec(QStringLiteral(
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum, FirstQty, "
            "FirstPrice, FirstSum) values ('G1', 'K1', 20, 2.5, 50, 20, 2.5, 50), "
            "('G2', 'K2', 7, 1.1, 7.7, 7, 1.1, 7.7)"));
    }

    // What the payment or receipt window does when it deletes the money bill of a stock bill.
    static void deleteMoneyBill(bool purchase, const QString& stockBillNo) {
        const QString master = purchase ? QStringLiteral("GoodsIn") : QStringLiteral("GoodsOut");
        const QString money = purchase ? QStringLiteral("GoodsPay") : QStringLiteral("GoodsGet");
        const QString lines = purchase ? QStringLiteral("DetailPay") : QStringLiteral("DetailGet");
        QSqlQuery q = conn().exec(
            QStringLiteral("select FundBillNo, AccountNo, PaySum from %1 where BillNo = ?")
                .arg(master),
            {stockBillNo});
        if (!q.next() || q.value(0).toString().isEmpty())
            return;
        const QString number = q.value(0).toString();
        TQMExportStock poster;
        poster.setConnection(&conn());
        poster.FundDetail(2, number, {}, {}, {}, {}, {}, 0, 0, {});
        if (!q.value(1).toString().isEmpty())
            poster.AccountBalance(purchase ? 1 : 2, q.value(1).toString(), q.value(2).toDouble());
        conn().exec(QStringLiteral("update %1 set PaySum = 0, FundBillNo = '' where "
                                   "FundBillNo = ?")
                        .arg(master),
                    {number});
        conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(money), {number});
        conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(lines), {number});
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

TEST_F(InvariantsTest, RandomSavesEditsAndDeletesKeepTheBooks) {
    Login().IfExcess = true;  // sales may run the stock negative; the books must still agree
    std::mt19937 rng(20260105);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList goods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    const QStringList storages = {QStringLiteral("K1"), QStringLiteral("K2")};
    const QStringList accounts = {QString(), QStringLiteral("现金"), QStringLiteral("工行")};
    QStringList purchases, sales;

    auto fill = [&](StockBill& bill) {
        bill.lines().clearRows();
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i)
            addLine(bill, goods[pick(3)], 1 + pick(9) + pick(4) * 0.25, 0.5 + pick(400) / 37.0);
    };
    QStringList purchaseReturns, salesReturns;
    // A return against a saved bill (or none): some of its lines, partly, refunded into or out
    // of an account or offset against the bill; a refund above what was paid becomes an offset.
    auto returnStep = [&](bool ofPurchase) {
        QStringList& saved = ofPurchase ? purchaseReturns : salesReturns;
        const QStringList& sources = ofPurchase ? purchases : sales;
        std::unique_ptr<ReturnBill> r;
        if (ofPurchase)
            r = std::make_unique<PurchaseReturnBill>();
        else
            r = std::make_unique<SalesReturnBill>();
        const int action = saved.isEmpty() ? 0 : pick(3);
        if (action == 2) {
            const QString number = saved.takeAt(pick(saved.size()));
            EXPECT_TRUE(r->showBill(number));
            m_messages.answer(ui::okText());
            EXPECT_TRUE(isDone(r->remove())) << number.toStdString();
            return std::string("return delete");
        }
        if (action == 1) {
            EXPECT_TRUE(r->showBill(saved[pick(saved.size())]));
            EXPECT_TRUE(r->beginEdit());
            r->header.account = accounts[pick(3)];
            setLineValue(*r, 0, QStringLiteral("Quantity"), 0.5 + pick(4));
            const bill::Outcome o = r->save();
            if (!o.ok()) {
                EXPECT_TRUE(o.message.contains(QStringLiteral("不能退款给")))
                    << o.message.toStdString();
                r->cancel();
            }
            return std::string("return edit");
        }
        EXPECT_TRUE(r->newBill());
        r->header.partnerCode = ofPurchase ? QStringLiteral("S1") : QStringLiteral("C1");
        r->header.storageCode = storages[pick(2)];
        r->header.refundType = pick(2);
        r->header.account = accounts[pick(3)];
        if (!sources.isEmpty() && pick(4) != 0) {
            const QString source = sources[pick(sources.size())];
            r->header.sourceBill = source;
            QSqlQuery q = conn().exec(
                QStringLiteral("select GoodsId, Price from %1 where BillNo = ? order by Id")
                    .arg(ofPurchase ? QStringLiteral("DetailGsIn") : QStringLiteral("DetailGsO")),
                {source});
            while (q.next())
                if (pick(2) || r->lines().isEmpty())
                    addLine(*r, q.value(0).toString(), 0.5 + pick(3), q.value(1).toDouble());
        } else {
            r->header.refundType = ReturnBill::DirectRefund;
            addLine(*r, goods[pick(3)], 1 + pick(3), 0.5 + pick(400) / 37.0);
        }
        bill::Outcome o = r->save();
        if (!o.ok() && o.message.contains(QStringLiteral("不能退款给"))) {
            r->header.refundType = ReturnBill::Offset;
            o = r->save();
        }
        EXPECT_TRUE(isDone(o));
        saved << r->billNo();
        return std::string("return new");
    };
    for (int step = 0; step < 160; ++step) {
        Login().SysDate = QDate(2026, 1, 5).addDays(step / 10);
        if (pick(3) == 0) {
            const bool in = pick(2) == 0;
            const std::string what =
                std::to_string(step) + " " + returnStep(in) + (in ? " in" : " out");
            expectBooksBalance(what);
            expectPartnerBalances(what);
            if (HasFailure())
                return;
            continue;
        }
        const bool purchase = pick(2) == 0;
        QStringList& saved = purchase ? purchases : sales;
        std::unique_ptr<StockBill> bill;
        std::unique_ptr<PurchaseBill> pb;
        std::unique_ptr<SalesBill> sb;
        auto header = [&](double pay, const QString& account, const QString& storage) {
            if (purchase) {
                pb->header.pay = pay;
                pb->header.account = account;
                pb->header.storageCode = storage;
            } else {
                sb->header.pay = pay;
                sb->header.account = account;
                sb->header.storageCode = storage;
            }
        };
        if (purchase)
            pb = std::make_unique<PurchaseBill>();
        else
            sb = std::make_unique<SalesBill>();
        StockBill& b = purchase ? static_cast<StockBill&>(*pb) : *sb;
        const int action = saved.isEmpty() ? 0 : pick(3);
        const double pay = pick(2) ? 0 : 1 + pick(300);
        const QString account = accounts[pick(3)];
        std::string what;
        if (action == 0) {
            what = "new";
            if (purchase)
                startPurchase(*pb, storages[pick(2)]);
            else
                startSale(*sb, storages[pick(2)]);
            header(pay, account, purchase ? pb->header.storageCode : sb->header.storageCode);
            fill(b);
            ASSERT_TRUE(isDone(b.save()));
            saved << b.billNo();
        } else if (action == 1) {
            what = "edit";
            ASSERT_TRUE(b.showBill(saved[pick(saved.size())]));
            ASSERT_TRUE(b.beginEdit());
            header(pay, account, storages[pick(2)]);
            if (pick(2))
                fill(b);
            else
                setLineValue(b, 0, QStringLiteral("Quantity"), 1 + pick(5));
            ASSERT_TRUE(isDone(b.save()));
        } else {
            what = "delete";
            const QString number = saved.takeAt(pick(saved.size()));
            ASSERT_TRUE(b.showBill(number));
            m_messages.answer(ui::okText());
            if (!b.remove()) {
                // Paid at once: the money bill goes first, in its own window.
                deleteMoneyBill(purchase, number);
                expectBooksBalance("money bill of " + number.toStdString());
                ASSERT_TRUE(b.showBill(number));
                m_messages.answer(ui::okText());
                // A return offset against the bill keeps it.
                if (!b.remove())
                    saved << number;
            }
        }
        (void)bill;
        expectBooksBalance(std::to_string(step) + " " + what);
        expectPartnerBalances(std::to_string(step) + " " + what);
        expectCostsBounded(std::to_string(step) + " " + what, 1000);
        if (HasFailure())
            return;
    }
    EXPECT_GT(count(QStringLiteral("GsInOutDlt")), 20);
    EXPECT_GT(count(QStringLiteral("FundGetPayDlt")), 0);
    EXPECT_GT(count(QStringLiteral("DetailGsInT")) + count(QStringLiteral("DetailGsOutT")), 5);
}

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
        // The last prices follow the line saved last, which the edit changes.
        m.remove(QStringLiteral("SupplierPrice"));
        m.remove(QStringLiteral("Goods"));
        return m;
    };
    const auto before = books();
    ASSERT_TRUE(first.showBill(first.billNo()));
    ASSERT_TRUE(first.beginEdit());
    ASSERT_TRUE(first.save());
    expectSameBooks(books(), before, "unchanged edit");
    expectBooksBalance("after edit");
}

}  // namespace
