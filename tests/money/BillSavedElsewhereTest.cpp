/*
 * Drives twelve kinds of bill through the same conflict script. A save, delete or edit started
 * from an out-of-date screen must be refused, must name who changed the bill and when (the master
 * row's ChangedAt), and must reread the bill as stored. Each Kind bundles type-erased functions
 * that make, fill, change and read one tracked value of a bill, plus SQL that reads the same value
 * from the file, so one loop serves stock, fund and other-income bills alike. A second test writes
 * through another connection with leaveStamp, as a separate PC would, and a third covers bills
 * deleted elsewhere.
 */
#include "MoneyFixture.h"
#include "platform/db/Transaction.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/TransferBill.h"

#include <functional>
#include <memory>

namespace {

using namespace money;

// One bill open in two windows (two bill objects on one set), or changed by another PC (a second
// connection): what one save wrote is never overwritten unseen by the other.
class BillSavedElsewhereTest : public MoneyFixture {
protected:
    void SetUp() override {
        MoneyFixture::SetUp();
        // Opening stock of G1 in K1 gives the sales, returns, transfers and goods-out bills goods
        // to take.
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    }

    // A kind of bill: a new one entered with the value 2, the value an edit changes, as the bill
    // shows it and as the file holds it.
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<bill::BillBase>()> make;
        std::function<void(bill::BillBase&)> enter;
        std::function<void(bill::BillBase&, double)> set;
        std::function<double(bill::BillBase&)> shown;
        QString storedSql;  // the stored value of the bill numbered ?
    };

    template <class Bill>
    static Kind stockKind(const char* name, const char* detailTable,
                          std::function<void(Bill&)> header) {
        return {name,
                [] { return std::make_unique<Bill>(); },
                [header](bill::BillBase& b) {
                    // A wrong bill type throws std::bad_cast here, since the cast is to a
                    // reference.
                    auto& typed = dynamic_cast<Bill&>(b);
                    header(typed);
                    addLine(typed, QStringLiteral("G1"), 2, 3);
                },
                [](bill::BillBase& b, double v) {
                    setLineValue(dynamic_cast<Bill&>(b), 0, QStringLiteral("Quantity"), v);
                },
                [](bill::BillBase& b) {
                    return dynamic_cast<Bill&>(b)
                        .lines()
                        .valueAt(0, QStringLiteral("Quantity"))
                        .toDouble();
                },
                QStringLiteral("select Quantity from %1 where BillNo = ? order by Id limit 1")
                    .arg(QString::fromLatin1(detailTable))};
    }

    // The tracked value is the header amount, entered as 2 on an advance with the partner, paid in
    // cash.
    static Kind fundKind(const char* name, const FundSide& side, const char* partner,
                         const char* storedSql) {
        return {name,
                [&side] { return std::make_unique<FundBill>(side); },
                [partner](bill::BillBase& b) {
                    auto& f = dynamic_cast<FundBill&>(b);
                    f.setPartner(QString::fromLatin1(partner));
                    f.setKind(Advance);
                    f.header.amount = 2;
                    f.header.account = QStringLiteral("现金");
                },
                [](bill::BillBase& b, double v) { dynamic_cast<FundBill&>(b).header.amount = v; },
                [](bill::BillBase& b) { return dynamic_cast<FundBill&>(b).header.amount; },
                QString::fromLatin1(storedSql)};
    }

    static Kind otherKind(const char* name, const OtherKind& kind, const char* storedSql) {
        const auto set = [](bill::BillBase& b, double v) {
            auto& o = dynamic_cast<OtherBill&>(b);
            o.header.total = v;
            data::DataSet& l = o.lines();
            if (l.isEmpty()) {
                l.append();
                l.setValue(QStringLiteral("FareId"), QStringLiteral("F1"));
            } else {
                l.moveTo(0);
            }
            l.setValue(QStringLiteral("ItemSum"), v);
            l.post();
        };
        return {name,
                [&kind] { return std::make_unique<OtherBill>(kind); },
                [set](bill::BillBase& b) {
                    dynamic_cast<OtherBill&>(b).header.account = QStringLiteral("现金");
                    set(b, 2);
                },
                set,
                [](bill::BillBase& b) { return dynamic_cast<OtherBill&>(b).header.total; },
                QString::fromLatin1(storedSql)};
    }

    // The two return kinds take their source bills by number, so the caller saves a purchase and a
    // sale first. Both returns offset the refund.
    static QList<Kind> kinds(const QString& purchaseNo, const QString& saleNo) {
        using namespace stock;
        const auto partner = [](TradeHeader& h, const char* code) {
            h.partnerCode = QString::fromLatin1(code);
            h.storageCode = QStringLiteral("K1");
        };
        const auto returnOf = [partner](ReturnHeader& h, const char* code, const QString& source) {
            partner(h, code);
            h.sourceBill = source;
            h.refundType = ReturnBill::Offset;
        };
        return {
            stockKind<PurchaseBill>("purchase", "DetailGsIn",
                                    [partner](PurchaseBill& b) { partner(b.header, "S1"); }),
            stockKind<SalesBill>("sale", "DetailGsO",
                                 [partner](SalesBill& b) { partner(b.header, "C1"); }),
            stockKind<PurchaseReturnBill>("purchase return", "DetailGsInT",
                                          [returnOf, purchaseNo](PurchaseReturnBill& b) {
                                              returnOf(b.header, "S1", purchaseNo);
                                          }),
            stockKind<SalesReturnBill>(
                "sales return", "DetailGsOutT",
                [returnOf, saleNo](SalesReturnBill& b) { returnOf(b.header, "C1", saleNo); }),
            stockKind<TransferBill>("transfer", "DetailGsM",
                                    [](TransferBill& b) {
                                        // A transfer takes goods from K1, which holds the opening
                                        // stock, into K2.
                                        b.header.outStorageCode = QStringLiteral("K1");
                                        b.header.inStorageCode = QStringLiteral("K2");
                                    }),
            stockKind<OtherInBill>(
                "other goods-in", "DetailOtherIn",
                [](OtherInBill& b) { b.header.storageCode = QStringLiteral("K1"); }),
            stockKind<OtherOutBill>(
                "other goods-out", "DetailOtherOut",
                [](OtherOutBill& b) { b.header.storageCode = QStringLiteral("K1"); }),
            fundKind("receipt", receiptSide(), "C1",
                     "select PaySum from GoodsGet where FundBillNo = ?"),
            fundKind("payment", paymentSide(), "S1",
                     "select PaySum from GoodsPay where FundBillNo = ?"),
            otherKind("fee", fareKind(), "select FareSum from GoodsFare where FundBillNo = ?"),
            otherKind("other income", inComeKind(),
                      "select FareSum from GoodsInCome where FundBillNo = ?"),
            otherKind("other expense", outComeKind(),
                      "select FareSum from GoodsOutCome where FundBillNo = ?"),
        };
    }

    // The stored value of the kind's bill number; -1 when the bill is gone.
    static double stored(const Kind& k, const QString& number) {
        // scalar gives an invalid QVariant when no row matches, which becomes -1, meaning the bill
        // is deleted.
        const QVariant v = scalar(k.storedSql, {number});
        return v.isValid() ? v.toDouble() : -1;
    }

    // When the bill on b's screen was saved last, as its master row says.
    static QString changedAt(const bill::BillBase& b, const QString& number) {
        // masterTable and keyColumn come from the bill, so the same query finds the stamp of any
        // kind.
        return scalar(QStringLiteral("select ChangedAt from %1 where %2 = ?")
                          .arg(b.masterTable(), b.keyColumn()),
                      {number})
            .toString();
    }

    static void edit(bill::BillBase& b, const Kind& k, double v) {
        // An ASSERT here only returns from edit: the test is marked failed, but the caller's next
        // line still runs.
        ASSERT_TRUE(isDone(b.beginEdit())) << k.name;
        k.set(b, v);
    }

    bill::Outcome confirmDelete(bill::BillBase& b) {
        // Queues the OK that answers remove's confirmation before calling it.
        m_messages.answer(ui::okText());
        return b.remove();
    }

    static QString saleOf(double quantity) {
        stock::SalesBill s;
        startSale(s);
        addLine(s, QStringLiteral("G1"), quantity, 5);
        // This uses EXPECT rather than ASSERT, because gtest's ASSERT needs a void function.
        EXPECT_TRUE(isDone(s.save()));
        return s.billNo();
    }
};

TEST_F(BillSavedElsewhereTest, AnEditOrDeleteOfABillSavedSinceItWasShownIsRefusedInEveryKind) {
    QString purchaseNo;
    {
        // A purchase of 20 and a sale of 20 give the two return kinds sources with enough
        // quantity.
        stock::PurchaseBill p;
        startPurchase(p);
        addLine(p, QStringLiteral("G1"), 20, 3);
        ASSERT_TRUE(isDone(p.save()));
        purchaseNo = p.billNo();
    }
    const QString saleNo = saleOf(20);
    // All windows here save as the logged-in user, so every refusal names that user.
    const QString by = Login().UseName;
    for (const Kind& k : kinds(purchaseNo, saleNo)) {
        SCOPED_TRACE(k.name);
        QString number;
        {
            // The first object goes out of scope after the save, so a and b both start from the
            // stored bill and its stamp.
            const std::unique_ptr<bill::BillBase> first = k.make();
            ASSERT_TRUE(isDone(first->newBill()));
            k.enter(*first);
            ASSERT_TRUE(isDone(first->save()));
            number = first->billNo();
        }
        const std::unique_ptr<bill::BillBase> a = k.make();
        const std::unique_ptr<bill::BillBase> b = k.make();
        ASSERT_TRUE(isDone(a->showBill(number)));
        ASSERT_TRUE(isDone(b->showBill(number)));

        // Both edit; the first save is stored, the second refused and shown the stored bill.
        edit(*a, k, 3);
        // Both begin editing from the same stored stamp. a's save of 3 changes it, so b's save of
        // 4 is refused.
        edit(*b, k, 4);
        ASSERT_TRUE(isDone(a->save()));
        const bill::Outcome second = b->save();
        EXPECT_EQ(refusal(second),
                  QStringLiteral("单据 %1 已被 %2 于 %3 修改,本次修改没有存盘,窗口显示的是它现在"
                                 "的内容。")
                      .arg(number, by, changedAt(*a, number)));
        // reread means b now shows the stored bill: browse state, the same number, and the value 3
        // rather than its own 4.
        EXPECT_TRUE(second.reread);
        EXPECT_EQ(b->state(), bill::State::Browse);
        EXPECT_EQ(b->billNo(), number);
        EXPECT_EQ(k.shown(*b), 3);
        EXPECT_EQ(stored(k, number), 3);

        // Edited again from what it now shows, it saves.
        edit(*b, k, 5);
        // b's reread took the new stamp, so its edit to 5 saves.
        ASSERT_TRUE(isDone(b->save()));
        EXPECT_EQ(stored(k, number), 5);

        // The other window still shows 3: its delete and its edit are refused, each showing 5.
        const bill::Outcome removed = confirmDelete(*a);
        // a still holds the stamp from its own save of 3, which b's save of 5 replaced. So the
        // delete is refused and a rereads 5.
        EXPECT_EQ(refusal(removed),
                  QStringLiteral("单据 %1 已被 %2 于 %3 修改,没有删除,窗口显示的是它现在的内容。")
                      .arg(number, by, changedAt(*a, number)));
        EXPECT_TRUE(removed.reread);
        EXPECT_EQ(k.shown(*a), 5);
        EXPECT_EQ(stored(k, number), 5);
        edit(*b, k, 6);
        ASSERT_TRUE(isDone(b->save()));
        // b's save of 6 makes a stale again, so beginEdit is refused before any edit starts; a
        // stays in browse and rereads 6.
        EXPECT_EQ(refusal(a->beginEdit()),
                  QStringLiteral("单据 %1 已被 %2 于 %3 修改,窗口显示的是它现在的内容,请再按修改。")
                      .arg(number, by, changedAt(*a, number)));
        EXPECT_EQ(a->state(), bill::State::Browse);
        EXPECT_EQ(k.shown(*a), 6);

        // Deleted in one window while edited in the other: the edit's save writes nothing.
        edit(*a, k, 7);
        // a now starts from 6 and b deletes the bill. a's save finds no bill, writes nothing and
        // clears the screen, and the stored value is -1.
        ASSERT_TRUE(isDone(confirmDelete(*b)));
        EXPECT_EQ(refusal(a->save()),
                  QStringLiteral("单据 %1 已被删除,本次修改没有存盘。").arg(number));
        EXPECT_EQ(a->state(), bill::State::Browse);
        EXPECT_TRUE(a->billNo().isEmpty());
        EXPECT_EQ(stored(k, number), -1);
        // The account and prepaid cross-checks run after each kind, labelled with its name.
        expectAccountsAgree(k.name);
        expectPrepaidAgrees(k.name);
    }
}

// Another PC's save, through its own connection to the file, as its save leaves the bill: the
// edit on this PC is refused naming that PC's user, and shows the bill as the file holds it.
TEST_F(BillSavedElsewhereTest, ASaveOfAnotherPcIsSeenInTheFile) {
    // The sale holds one G1 line of quantity 2, which this PC edits to 3 without saving.
    const QString no = saleOf(2);
    stock::SalesBill here;
    ASSERT_TRUE(isDone(here.showBill(no)));
    ASSERT_TRUE(isDone(here.beginEdit()));
    setLineValue(here, 0, QStringLiteral("Quantity"), 3);
    {
        // A second connection to the same file path plays the other PC; its writes go past the
        // bill objects on this connection.
        db::Connection other(conn().path());
        ASSERT_TRUE(other.open());
        const QString user = Login().UseName;
        // leaveStamp runs while UseName is 李四, so the refusal below names 李四. The user is put back
        // afterwards.
        Login().UseName = QStringLiteral("李四");
        db::Transaction tx(other);
        other.execute(QStringLiteral("update DetailGsO set Price = 2.8 where BillNo = ?"), {no});
        // The price change and the new stamp on the GoodsOut row commit together in one
        // transaction.
        ASSERT_TRUE(bill::leaveStamp(other, QStringLiteral("GoodsOut"), QStringLiteral("BillNo"),
                                     no, bill::newStamp()));
        tx.commit();
        Login().UseName = user;
    }
    EXPECT_EQ(refusal(here.save()),
              QStringLiteral("单据 %1 已被 李四 于 %2 修改,本次修改没有存盘,窗口显示的是它现在的"
                             "内容。")
                  .arg(no, changedAt(here, no)));
    // The refused edit of 3 is dropped: the screen shows quantity 2 and the other PC's price 2.8,
    // and the file still holds 2.
    EXPECT_EQ(lineValues(here, QStringLiteral("Quantity")), QStringLiteral("2"));
    EXPECT_EQ(lineValues(here, QStringLiteral("Price")), QStringLiteral("2.8"));
    EXPECT_EQ(number(QStringLiteral("select Quantity from DetailGsO where BillNo = ?"), {no}), 2);
}

// A bill another window deleted: 修改 and 删除 say so and leave the screen empty.
TEST_F(BillSavedElsewhereTest, ABillDeletedElsewhereIsSaidToBeDeleted) {
    const QString sale = saleOf(2);
    BankBill bank;
    ASSERT_TRUE(isDone(bank.newBill()));
    bank.header.amount = 10;
    bank.header.accountOut = QStringLiteral("现金");
    bank.header.accountIn = QStringLiteral("工行");
    ASSERT_TRUE(isDone(bank.save()));
    const QString deposit = bank.billNo();

    stock::SalesBill saleHere;
    BankBill bankHere;
    ASSERT_TRUE(isDone(saleHere.showBill(sale)));
    ASSERT_TRUE(isDone(bankHere.showBill(deposit)));
    {
        // A separate, scoped sales bill object deletes the sale, as another window would. The bank
        // deposit is deleted through the object that saved it.
        stock::SalesBill there;
        ASSERT_TRUE(isDone(there.showBill(sale)));
        ASSERT_TRUE(isDone(confirmDelete(there)));
    }
    ASSERT_TRUE(isDone(confirmDelete(bank)));

    // beginEdit on a deleted sale is refused with reread set, and the screen is emptied: no number
    // and no lines.
    const bill::Outcome edit = saleHere.beginEdit();
    EXPECT_EQ(refusal(edit), QStringLiteral("单据 %1 已被删除,不能修改!").arg(sale));
    EXPECT_TRUE(edit.reread);
    EXPECT_TRUE(saleHere.billNo().isEmpty());
    EXPECT_TRUE(saleHere.lines().isEmpty());

    // Deleting the already deleted deposit is refused with its own message, and this also clears
    // the bill number.
    const bill::Outcome removed = confirmDelete(bankHere);
    EXPECT_EQ(refusal(removed), QStringLiteral("单据 %1 已被删除。").arg(deposit));
    EXPECT_TRUE(bankHere.billNo().isEmpty());
    expectAccountsAgree("bank");
}

}  // namespace
