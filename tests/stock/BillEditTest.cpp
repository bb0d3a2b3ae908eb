#include "BillHelpers.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/TransferBill.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace {

using namespace stock;

// An older bill of every kind, with movements after it, saved again unchanged and then with
// another price: the unchanged save leaves every table as it was; the edit keeps the bill's
// place and values the rows after it again at the average of their moment, never by a value
// row of a stock its own reversal took below zero for a moment.
class BillEditTest : public StockFixture {
protected:
    static QString buy(double quantity, double price, const QString& storage = "K1") {
        PurchaseBill bill;
        startPurchase(bill, storage);
        addLine(bill, QStringLiteral("G1"), quantity, price);
        EXPECT_TRUE(isDone(bill.save()));
        return bill.billNo();
    }
    static QString sell(double quantity, const QString& storage = "K1") {
        SalesBill bill;
        startSale(bill, storage);
        addLine(bill, QStringLiteral("G1"), quantity, 9);
        EXPECT_TRUE(isDone(bill.save()));
        return bill.billNo();
    }
};

struct EditCase {
    const char* name;
    std::function<void()> before;  // movements before the bill
    std::function<std::unique_ptr<StockBill>()> make;
    std::function<void(StockBill&)> header;
    double quantity, price;
    std::function<void()> after;  // movements after it
    const char* storage;          // where the figures are read
    double value;                 // the stock's value before the bill is saved again
    double newPrice;
    double valueAfterEdit;
    // The value rows (成本调价) after the edit: none, as the bill keeps its place and no moment
    // of the stock goes short.
    int valueRows = 0;
};

template <class Bill>
std::function<std::unique_ptr<StockBill>()> kind() {
    return [] { return std::make_unique<Bill>(); };
}

std::function<void(StockBill&)> trade(double pay, const QString& account) {
    return [pay, account](StockBill& b) {
        auto& t = dynamic_cast<TradeBill&>(b);
        if (auto* p = dynamic_cast<PurchaseBill*>(&t)) {
            startPurchase(*p);
            p->header.pay = pay;
            p->header.account = account;
        } else if (auto* s = dynamic_cast<SalesBill*>(&t)) {
            startSale(*s);
            s->header.pay = pay;
            s->header.account = account;
        } else {
            auto& r = dynamic_cast<ReturnBill&>(t);
            const bool supplier = dynamic_cast<PurchaseReturnBill*>(&r) != nullptr;
            r.header.partnerCode = supplier ? QStringLiteral("S1") : QStringLiteral("C1");
            r.header.partnerName =
                supplier ? QStringLiteral("华东五金") : QStringLiteral("利民商店");
            r.header.storageCode = QStringLiteral("K1");
            r.header.storageName = QStringLiteral("一号库");
            r.header.refundType = ReturnBill::DirectRefund;
            // A refund at once names the account it is paid from.
            r.header.account = account.isEmpty() ? QStringLiteral("现金") : account;
        }
    };
}

std::function<void(StockBill&)> storage(const QString& code) {
    return [code](StockBill& b) {
        if (auto* t = dynamic_cast<TransferBill*>(&b)) {
            t->header.outStorageCode = QStringLiteral("K1");
            t->header.outStorageName = QStringLiteral("一号库");
            t->header.inStorageCode = code;
            t->header.inStorageName = QStringLiteral("二号库");
        } else {
            dynamic_cast<OtherStockBill&>(b).header.storageCode = code;
            dynamic_cast<OtherStockBill&>(b).header.storageName = QStringLiteral("一号库");
        }
    };
}

TEST_F(BillEditTest, OlderBillSavedAgainOrWithAnotherPrice) {
    auto buy200 = [] { buy(200, 4); };
    auto buySell = [] {
        buy(200, 4);
        sell(150);
    };
    auto laterSale = [] { sell(100); };
    auto laterBuySell = [](double sold) {
        return [sold] {
            buy(200, 4.4);
            sell(sold);
        };
    };
    const EditCase cases[] = {
        // 200 @ 4, 150 sold, this 200 @ 4.40, 100 sold: 150 worth 648. At 4.50 the 50 left and
        // the 200 are worth 1,100.00 (4.40), the later sale costs 440.00: 150 worth 660.
        {"purchase", buySell, kind<PurchaseBill>(), trade(0, {}), 200, 4.4, laterSale, "K1", 648,
         4.5, 660},
        {"purchase paid at once", buySell, kind<PurchaseBill>(), trade(500, "工行"), 200, 4.4,
         laterSale, "K1", 648, 4.5, 660},
        // A sale's price is not its cost: a price changes no stock figure.
        {"sale", buy200, kind<SalesBill>(), trade(0, {}), 150, 6, laterBuySell(100), "K1", 648, 7,
         648},
        {"sale received at once", buy200, kind<SalesBill>(), trade(300, "现金"), 150, 6,
         laterBuySell(100), "K1", 648, 7, 648},
        // Back at 4.20 a unit out of 200 @ 4; 200 @ 4.40 in, 300 sold: 50 worth 210; back at 4,
        // 350 are worth 1,480.00 when the 300 are sold at 1,268.57: 50 worth 211.43.
        {"purchase return", buy200, kind<PurchaseReturnBill>(), trade(0, {}), 50, 4.2,
         laterBuySell(300), "K1", 210, 4, 211.43},
        {"purchase return refunded", buy200, kind<PurchaseReturnBill>(), trade(0, "工行"), 50, 4.2,
         laterBuySell(300), "K1", 210, 4, 211.43},
        // Back at the average of 4; 180 left worth 771.43 after 200 @ 4.40 and 100 sold.
        {"sales return", buySell, kind<SalesReturnBill>(), trade(0, {}), 30, 6, laterBuySell(100),
         "K1", 771.43, 7, 771.43},
        {"sales return refunded", buySell, kind<SalesReturnBill>(), trade(0, "现金"), 30, 6,
         laterBuySell(100), "K1", 771.43, 7, 771.43},
        // 100 @ 4 into K2, 90 sold there, 50 @ 5 bought there: 60 worth 290. At 4.50 the 100
        // arrive worth 450.00, the sale costs 405.00: 60 worth 295.
        {"transfer", buy200, kind<TransferBill>(), storage("K2"), 100, 4,
         [] {
             sell(90, "K2");
             buy(50, 5, "K2");
         },
         "K2", 290, 4.5, 295},
        // In and out at the average: the price is the bill's own figure, not the stock's.
        {"other in", buy200, kind<OtherInBill>(), storage("K1"), 50, 4, laterBuySell(400), "K1",
         208.89, 5, 208.89},
        {"other out", buy200, kind<OtherOutBill>(), storage("K1"), 50, 4, laterBuySell(300), "K1",
         211.43, 5, 211.43},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.before();
        std::unique_ptr<StockBill> bill = c.make();
        ASSERT_TRUE(isDone(bill->newBill()));
        c.header(*bill);
        addLine(*bill, QStringLiteral("G1"), c.quantity, c.price);
        ASSERT_TRUE(isDone(bill->save()));
        const QString number = bill->billNo();
        c.after();
        const QString where = QString::fromLatin1(c.storage);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), where).costSum, c.value);
        const auto before = dumpEveryTable();

        bill = c.make();
        ASSERT_TRUE(isDone(bill->showBill(number)));
        ASSERT_TRUE(isDone(bill->beginEdit()));
        ASSERT_TRUE(isDone(bill->save()));
        expectSameBooks(dumpEveryTable(), before, std::string(c.name) + " saved again");

        ASSERT_TRUE(isDone(bill->beginEdit()));
        setLineValue(*bill, 0, QStringLiteral("Price"), c.newPrice);
        ASSERT_TRUE(isDone(bill->save()));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), where).costSum, c.valueAfterEdit);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from GsInOutDlt where OpType = ?"),
                         {TQMExportStock::revaluationText()})
                      .toInt(),
                  c.valueRows);
        // The money paid or received at once is as it was: the price is not the payment.
        if (QString::fromLatin1(c.name).contains(QStringLiteral("at once"))) {
            const auto now = dumpEveryTable();
            for (const QString& table :
                 {QStringLiteral("AccountSet"), QStringLiteral("FundGetPayDlt")})
                EXPECT_EQ(now.value(table), before.value(table)) << table.toStdString();
        }
        expectBooksBalance(std::string(c.name) + " edited");
    }
}

TEST_F(BillEditTest, WorkedPurchaseEditThenLastSaleCostsWhatWasBought) {
    buy(200, 4);
    sell(150);
    const QString second = buy(200, 4.4);
    sell(100);
    PurchaseBill bill;
    ASSERT_TRUE(isDone(bill.showBill(second)));
    ASSERT_TRUE(isDone(bill.beginEdit()));
    ASSERT_TRUE(isDone(bill.save()));
    sell(150);
    // Everything bought has been sold at what it cost: 800 + 880.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(OutCostSum) from GsInOutDlt")), 1680);
    const Stock s = stock(QStringLiteral("G1"), QStringLiteral("K1"));
    EXPECT_EQ(s.quantity, 0);
    EXPECT_EQ(s.costSum, 0);
}

// A saved line moved to another storage by an edit is costed there: the cost it first got was
// that of the storage it came from.
TEST_F(BillEditTest, AnEditToAnotherStorageCostsTheLineThere) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<StockBill>()> make;
        std::function<void(StockBill&, const QString&)> storage;
        double k3Quantity, k3CostSum;  // K3 after the edit
    };
    auto trade = [](StockBill& b, const QString& code) {
        auto& t = dynamic_cast<TradeBill&>(b);
        if (auto* s = dynamic_cast<SalesBill*>(&t)) {
            s->header.partnerCode = QStringLiteral("C1");
            s->header.storageCode = code;
        } else {
            auto& r = dynamic_cast<ReturnBill&>(t);
            r.header.partnerCode = QStringLiteral("C1");
            r.header.storageCode = code;
            r.header.account = QStringLiteral("现金");
        }
    };
    auto other = [](StockBill& b, const QString& code) {
        dynamic_cast<OtherStockBill&>(b).header.storageCode = code;
    };
    auto transfer = [](StockBill& b, const QString& code) {
        auto& t = dynamic_cast<TransferBill&>(b);
        t.header.outStorageCode = code;
        t.header.inStorageCode = QStringLiteral("K2");
    };
    // K1 holds 10 at 2, K3 10 at 5; the bill moves 10 from or to K1, then K3.
    const Case cases[] = {
        {"sale", kind<SalesBill>(), trade, 0, 0},
        {"other out", kind<OtherOutBill>(), other, 0, 0},
        {"transfer", kind<TransferBill>(), transfer, 0, 0},
        {"sales return", kind<SalesReturnBill>(), trade, 20, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        conn().exec(QStringLiteral("insert into Storage (Id, Name) values ('K3', '三号库')"));
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K3"), 10, 5, 50);
        std::unique_ptr<StockBill> bill = c.make();
        ASSERT_TRUE(isDone(bill->newBill()));
        c.storage(*bill, QStringLiteral("K1"));
        addLine(*bill, QStringLiteral("G1"), 10, 9);
        ASSERT_TRUE(isDone(bill->save()));
        ASSERT_TRUE(isDone(bill->beginEdit()));
        c.storage(*bill, QStringLiteral("K3"));
        ASSERT_TRUE(isDone(bill->save()));
        const Stock k3 = stock(QStringLiteral("G1"), QStringLiteral("K3"));
        EXPECT_DOUBLE_EQ(k3.quantity, c.k3Quantity);
        EXPECT_DOUBLE_EQ(k3.costSum, c.k3CostSum);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 20);
        EXPECT_DOUBLE_EQ(bill->lines().number(QStringLiteral("CostSum")), 50);
        expectBooksBalance(c.name);
    }
}

TEST_F(BillEditTest, ADeleteGivesBackTheCostPriceTheBillFound) {
    // 3 worth 10.00 at 3.33; a sale of 1 leaves 2 worth 6.67 at the cost price it carries, 3.33,
    // where 6.67 / 2 re-averages to 3.34. A bill taken back while it is the last to have moved
    // the stock gives back every table, the cent of the cost price included; after a later
    // movement, or for a bill saved before the stock was kept on its rows, the delete
    // re-averages.
    const auto removeBill = [&](auto&& bill, const QString& number) {
        ASSERT_TRUE(isDone(bill.showBill(number)));
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(bill.remove()));
    };
    const auto removeSale = [&](const QString& n) { removeBill(SalesBill(), n); };
    const auto removePurchase = [&](const QString& n) { removeBill(PurchaseBill(), n); };
    struct Case {
        const char* name;
        std::function<void()> steps;
        bool restored;  // every table as before the steps
        double price;   // the cost price they leave
    };
    const Case cases[] = {
        {"a sale deleted", [&] { removeSale(sell(0.5)); }, true, 3.33},
        {"a purchase deleted", [&] { removePurchase(buy(1, 4)); }, true, 3.33},
        {"a sale and a purchase, deleted last first",
         [&] {
             const QString sale = sell(0.5);
             removePurchase(buy(1, 4));
             removeSale(sale);
         },
         true, 3.33},
        // 3 worth 10.67, 0.5 sold at 1.78: without the purchase the sale would leave 1.5 worth
        // 4.89 at 3.26, below what the goods came in at; the rest keeps 3.33.
        {"a purchase deleted after a sale",
         [&] {
             const QString purchase = buy(1, 4);
             sell(0.5);
             removePurchase(purchase);
         },
         false, 3.33},
        // Rows without the stock before them: valued again from the opening on, which the
        // rows then remember.
        {"a sale saved before the stock was kept",
         [&] {
             const QString sale = sell(0.5);
             conn().exec(
                 QStringLiteral("update GsInOutDlt set QtyBefore = null, CostSumBefore "
                                "= null, CostPriceBefore = null"));
             removeSale(sale);
         },
         false, 3.33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 3, 3.33, 10);
        sell(1);
        const Stock carried = stock(QStringLiteral("G1"), QStringLiteral("K1"));
        ASSERT_EQ(carried.costPrice, 3.33);
        ASSERT_EQ(R(carried.costSum / carried.quantity, 2), 3.34);
        const auto before = dumpBooksToRestore();
        c.steps();
        EXPECT_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costPrice, c.price);
        if (c.restored)
            expectSameBooks(dumpBooksToRestore(), before, c.name);
        expectBooksExact(c.name);
    }
}

// An edit asks of every stock its stored lines touched whether it is left unused, through one
// statement the connection keeps and runs again, not one it prepares anew per stock.
TEST_F(BillEditTest, AnEditAsksOfEachStockWhetherItIsUnusedThroughOneKeptStatement) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 5, 2);
    addLine(bill, QStringLiteral("G2"), 6, 1);
    addLine(bill, QStringLiteral("G3"), 7, 0.5);
    ASSERT_TRUE(isDone(bill.save()));
    ASSERT_TRUE(isDone(bill.beginEdit()));
    setLineValue(bill, 1, QStringLiteral("Quantity"), 8);

    sqlite3* handle =
        *static_cast<sqlite3* const*>(conn().database().driver()->handle().constData());
    const auto isDrop = [](sqlite3_stmt* s) {
        const QString sql = QString::fromUtf8(sqlite3_sql(s));
        return sql.startsWith(QStringLiteral("delete from GoodsStock where")) &&
               sql.contains(QStringLiteral("not exists"));
    };
    // How often each kept statement of the drop has run so far.
    const auto runsOfKept = [&] {
        QHash<sqlite3_stmt*, int> runs;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s;
             s = sqlite3_next_stmt(handle, s))
            if (isDrop(s))
                runs.insert(s, sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0));
        return runs;
    };
    const QHash<sqlite3_stmt*, int> before = runsOfKept();
    QStringList statements;
    ASSERT_TRUE(isDone(saveTracing(bill, statements)));
    const qsizetype asked =
        std::count_if(statements.cbegin(), statements.cend(), [](const QString& sql) {
            return sql.startsWith(QStringLiteral("delete from GoodsStock where")) &&
                   sql.contains(QStringLiteral("not exists"));
        });
    // Once for each stock the bill moves (the edit values each of them again from its place),
    // not once for each row.
    EXPECT_EQ(asked, 3);
    const QHash<sqlite3_stmt*, int> after = runsOfKept();
    ASSERT_EQ(after.size(), 1) << "no kept statement, or more than one, asks it";
    EXPECT_EQ(after.cbegin().value() - before.value(after.cbegin().key()), asked);
}

}  // namespace
