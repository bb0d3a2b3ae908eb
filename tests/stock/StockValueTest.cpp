#include "BillHelpers.h"
#include "base/RecordEditor.h"
#include "masterdata/ChangePrice.h"
#include "masterdata/GoodsRecord.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"

#include <functional>
#include <optional>

namespace {

using namespace stock;

// A stock's value after deletes, edits, shortages and transfers: it keeps the sign of its
// quantity, a cost price some goods had, and a transfer at the price a new line takes moves it
// whole.
class StockValueTest : public StockFixture {
protected:
    static QString storageName(const QString& code) {
        return code == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
    }
    QString buy(const QString& storage, double quantity, double price) {
        PurchaseBill b;
        startPurchase(b, storage);
        addLine(b, m_goods, quantity, price);
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    QString sell(const QString& storage, double quantity) {
        SalesBill b;
        startSale(b, storage);
        addLine(b, m_goods, quantity, 5);
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    static void startTransfer(TransferBill& b, const QString& from, const QString& to) {
        ASSERT_TRUE(b.newBill());
        b.header.outStorageCode = from;
        b.header.outStorageName = storageName(from);
        b.header.inStorageCode = to;
        b.header.inStorageName = storageName(to);
    }
    // A transfer of the goods item at the price a new line takes, or at the price given.
    QString transfer(const QString& from, const QString& to, double quantity,
                     std::optional<double> price = std::nullopt) {
        TransferBill b;
        startTransfer(b, from, to);
        data::DataSet& l = b.lines();
        l.append();
        b.putGoods(m_goods);
        l.setValue(QStringLiteral("Quantity"), quantity);
        if (price)
            l.setValue(QStringLiteral("Price"), *price);
        b.recomputeLine();
        l.post();
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    template <class Bill>
    void remove(const QString& number) {
        Bill b;
        ASSERT_TRUE(isDone(b.showBill(number)));
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(b.remove()));
    }
    template <class Bill>
    static void editQuantity(const QString& number, double quantity) {
        Bill b;
        ASSERT_TRUE(isDone(b.showBill(number)));
        ASSERT_TRUE(isDone(b.beginEdit()));
        setLineValue(b, 0, QStringLiteral("Quantity"), quantity);
        ASSERT_TRUE(isDone(b.save()));
    }
    void expectStock(const QString& storage, double quantity, double costSum, double costPrice,
                     const std::string& what) {
        const Stock s = stock(m_goods, storage);
        EXPECT_DOUBLE_EQ(s.quantity, quantity) << what;
        EXPECT_DOUBLE_EQ(s.costSum, costSum) << what;
        EXPECT_DOUBLE_EQ(s.costPrice, costPrice) << what;
        expectBooksExact(what);
    }
    // The goods item the helpers move.
    QString m_goods = QStringLiteral("G1");
    // The value rows of a bill.
    static double revalued(const QString& billNo) {
        return number(QStringLiteral("select R(coalesce(sum(InCostSum), 0), 4) from GsInOutDlt "
                                     "where BillNo = ? and OpType = ?"),
                      {billNo, TQMExportStock::revaluationText()});
    }
    // The value rows of the goods item in a storage, whatever bill they stand under.
    double revaluedIn(const QString& storage) const {
        return number(QStringLiteral("select R(coalesce(sum(InCostSum), 0), 4) from GsInOutDlt "
                                     "where GoodsId = ? and StorageNo = ? and OpType = ?"),
                      {m_goods, storage, TQMExportStock::revaluationText()});
    }
    // The 进货参考价 changed and saved in the goods record, as its dialog saves it.
    bool saveInPrice(double price) {
        data::DataSet rows;
        rows.load(conn(), QStringLiteral("select * from Goods order by Id"));
        EXPECT_TRUE(rows.locate(QStringLiteral("Id"), {m_goods}));
        RecordEditor editor(conn(), rows, QStringLiteral("Goods"));
        GoodsRecord goods(conn(), rows, editor);
        goods.begin(RecordEditor::EditMode);
        goods.loadLookUps();
        rows.setValue(QStringLiteral("InPrice"), price);
        return goods.save();
    }
    static double saleCost(const QString& billNo) {
        return number(QStringLiteral("select OutCostSum from GsInOutDlt where BillNo = ?"),
                      {billNo});
    }
    static double transferIn(const QString& billNo) {
        return number(QStringLiteral("select InCostSum from GsInOutDlt where BillNo = ? and "
                                     "OpType = '调拨入仓'"),
                      {billNo});
    }
    static double transferOut(const QString& billNo) {
        return number(QStringLiteral("select OutCostSum from GsInOutDlt where BillNo = ? and "
                                     "OpType = '调拨出仓'"),
                      {billNo});
    }
};

TEST_F(StockValueTest, AShortStockIsWorthItsQuantityAtItsCostPrice) {
    Login().IfExcess = true;
    // 2 sold with none in stock leave at the reference purchase price, 3.00: −2 worth −6.00.
    // One bought at 10.00 leaves −1 worth −3.00, not +4.00; the purchase's value row takes −7.00.
    sell(QStringLiteral("K1"), 2);
    const QString one = buy(QStringLiteral("K1"), 1, 10);
    expectStock(QStringLiteral("K1"), -1, -3, 3, "one bought into a shortage");
    EXPECT_DOUBLE_EQ(revalued(one), -7);
    // Bought again past zero: 1 left worth what the purchase paid a unit.
    buy(QStringLiteral("K1"), 2, 3);
    expectStock(QStringLiteral("K1"), 1, 3, 3, "past zero");

    // Goods sold out of an old dear purchase and a new cheap one; the dear purchase deleted is
    // one never entered, not −3902.00: the first sale leaves −100 at 3.00 (−300.00), the cheap
    // purchase empties the stock with −200.00 left (a value row +200.00, the cost price halfway
    // between its 1.00 and the 3.00, 2.00), the sale of 2 leaves −2 worth −4.00; no value row
    // under the deleted number. The next purchase past zero brings the stock to its own 1.00.
    const QString dear = buy(QStringLiteral("K2"), 100, 40);
    sell(QStringLiteral("K2"), 100);
    buy(QStringLiteral("K2"), 100, 1);
    sell(QStringLiteral("K2"), 2);
    remove<PurchaseBill>(dear);
    expectStock(QStringLiteral("K2"), -2, -4, 2, "dear purchase deleted");
    EXPECT_DOUBLE_EQ(revalued(dear), 0);
    EXPECT_DOUBLE_EQ(revaluedIn(QStringLiteral("K2")), 200);
    const QString after = buy(QStringLiteral("K2"), 3, 1);
    expectStock(QStringLiteral("K2"), 1, 1, 1, "bought past zero after the delete");
    EXPECT_DOUBLE_EQ(revalued(after), 2);
}

TEST_F(StockValueTest, AnOldPurchaseEditedIntoAShortageLeavesItAtItsCostPrice) {
    Login().IfExcess = true;
    const QString dear = buy(QStringLiteral("K1"), 100, 40);
    sell(QStringLiteral("K1"), 100);
    buy(QStringLiteral("K1"), 100, 1);
    sell(QStringLiteral("K1"), 102);
    expectStock(QStringLiteral("K1"), -2, -2, 1, "sold past zero");
    // The dear purchase edited to 99: −3 worth −3.00, not −42.00. The edit takes the bill away
    // (+3900.00 when its goods' shortage is filled at 1.00) and enters the 99 into the shortage
    // left at 1.00 (−3861.00): +39.00 of value rows in all.
    editQuantity<PurchaseBill>(dear, 99);
    expectStock(QStringLiteral("K1"), -3, -3, 1, "edited to 99");
    EXPECT_DOUBLE_EQ(revaluedIn(QStringLiteral("K1")), 39);
    // Saved again unchanged: nothing moves.
    const auto before = dumpBooks(false);
    editQuantity<PurchaseBill>(dear, 99);
    expectSameBooks(dumpBooks(false), before, "saved again");
}

TEST_F(StockValueTest, GoodsBroughtBackUnderALaterSaleAreValuedWithItAgain) {
    // Negative stock not allowed: 10 @ 2.00 sold, 10 @ 4.00 sold; the first sale taken back
    // leaves both purchases under the later sale, which takes the average of its moment: 20
    // worth 60.00 sell 10 at 3.00, leaving 10 worth 30.00. Edited to 4, the first sale leaves
    // 6 worth 12.00, the purchase makes 16 worth 52.00 (3.25), and 10 sold leave 6 worth 19.50.
    struct Case {
        const char* name;
        std::function<void(const QString&)> takeBack;
        double quantity, costSum, costPrice;
    };
    const Case cases[] = {
        {"sale deleted", [this](const QString& n) { remove<SalesBill>(n); }, 10, 30, 3},
        {"sale edited to 4", [](const QString& n) { editQuantity<SalesBill>(n, 4); }, 6, 19.5,
         3.25},
    };
    const QString goods[] = {QStringLiteral("G1"), QStringLiteral("G2")};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        m_goods = goods[i];
        buy(QStringLiteral("K1"), 10, 2);
        const QString first = sell(QStringLiteral("K1"), 10);
        buy(QStringLiteral("K1"), 10, 4);
        sell(QStringLiteral("K1"), 10);
        c.takeBack(first);
        expectStock(QStringLiteral("K1"), c.quantity, c.costSum, c.costPrice, c.name);
        // Sent on at the price a new line takes, the value arrives whole.
        const Stock k2 = stock(m_goods, QStringLiteral("K2"));
        const QString t = transfer(QStringLiteral("K1"), QStringLiteral("K2"), c.quantity);
        EXPECT_DOUBLE_EQ(transferIn(t), c.costSum) << c.name;
        EXPECT_DOUBLE_EQ(stock(m_goods, QStringLiteral("K2")).costSum, k2.costSum + c.costSum)
            << c.name;
        expectBooksExact(c.name);
    }
}

TEST_F(StockValueTest, ATransferTakenBackValuesTheLaterTransferAgainInBothStorages) {
    // 10 @ 2.00 sent on to K2, 10 @ 4.00 after them; the first transfer taken back leaves both
    // purchases under the later transfer, which takes the average of its moment, 3.00, and
    // brings it into K2: K1 keeps 10 worth 30.00, K2 holds 10 worth 30.00. No value vanishes:
    // the two storages hold the 60.00 the purchases paid.
    struct Case {
        const char* name;
        bool edit;
        double quantity, costSum, outPrice, inPrice;
        const char* goods;
    };
    // Edited to 4, the 4 go at 2.00, the purchase makes K1 16 worth 52.00 (3.25) and the 10 sent
    // after take 32.50 into K2: K1 6 worth 19.50, K2 14 worth 40.50 (2.89).
    for (const Case& c : {Case{"deleted", false, 10, 30, 3, 3, "G1"},
                          Case{"edited to 4", true, 6, 19.5, 3.25, 2.89, "G2"}}) {
        m_goods = QString::fromLatin1(c.goods);
        buy(QStringLiteral("K1"), 10, 2);
        const QString first = transfer(QStringLiteral("K1"), QStringLiteral("K2"), 10);
        buy(QStringLiteral("K1"), 10, 4);
        transfer(QStringLiteral("K1"), QStringLiteral("K2"), 10);
        expectStock(QStringLiteral("K2"), 20, 60, 3, c.name);
        if (c.edit)
            editQuantity<TransferBill>(first, 4);
        else
            remove<TransferBill>(first);
        expectStock(QStringLiteral("K1"), c.quantity, c.costSum, c.outPrice, c.name);
        expectStock(QStringLiteral("K2"), 20 - c.quantity, 60 - c.costSum, c.inPrice, c.name);
    }
}

TEST_F(StockValueTest, ATransferAtTheDefaultPriceMovesTheValueWhole) {
    struct Case {
        const char* goods;
        double quantity, costSum, costPrice, moved, out;
    };
    // 3 worth 10.00 (3.33 a unit), 2 sent: 6.67 leaves and 6.67 arrives, not 6.66; 90 worth
    // 196.67 (2.19), 20 sent: 43.70 leaves and arrives, not 43.80.
    const Case cases[] = {{"G1", 3, 10, 3.33, 2, 6.67}, {"G2", 90, 196.67, 2.19, 20, 43.7}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.quantity);
        m_goods = QString::fromLatin1(c.goods);
        setOpeningStock(m_goods, QStringLiteral("K1"), c.quantity, c.costPrice, c.costSum);
        const QString t = transfer(QStringLiteral("K1"), QStringLiteral("K2"), c.moved);
        EXPECT_DOUBLE_EQ(transferOut(t), c.out) << what;
        EXPECT_DOUBLE_EQ(transferIn(t), c.out) << what;
        EXPECT_DOUBLE_EQ(stock(m_goods, QStringLiteral("K2")).costSum, c.out) << what;
        // The out storage's cost moved by a purchase since: the transfer saved again unchanged
        // changes nothing.
        buy(QStringLiteral("K1"), 1, 9);
        const auto before = dumpBooks(false);
        TransferBill again;
        ASSERT_TRUE(isDone(again.showBill(t)));
        ASSERT_TRUE(isDone(again.beginEdit()));
        ASSERT_TRUE(isDone(again.save()));
        expectSameBooks(dumpBooks(false), before, what + " saved again");
        // Deleted, the value goes back whole.
        remove<TransferBill>(t);
        EXPECT_DOUBLE_EQ(stock(m_goods, QStringLiteral("K2")).costSum, 0) << what;
        expectBooksExact(what);
    }
    // A price the user changed brings its amount: the rest is the transfer's price difference.
    m_goods = QStringLiteral("G3");
    setOpeningStock(m_goods, QStringLiteral("K1"), 3, 3.33, 10);
    const QString t = transfer(QStringLiteral("K1"), QStringLiteral("K2"), 2, 3.5);
    EXPECT_DOUBLE_EQ(transferOut(t), 6.67);
    EXPECT_DOUBLE_EQ(transferIn(t), 7);
}

TEST_F(StockValueTest, ATransferLineLeftAtItsPriceTakesTheCostPriceAsItStandsAtTheSave) {
    // 10 worth 20.00 in K1; 5 entered for K2 at the price given, 2.00; a purchase of 10 @ 4.00
    // makes K1 20 worth 60.00 (3.00) before the transfer is saved: 15.00 leave K1, and arrive
    // unless the user changed the price.
    struct Case {
        const char* goods;
        std::optional<double> typed;  // a price the user typed
        double in, price;             // what arrives; the line's price as saved
    };
    const Case cases[] = {{"G1", std::nullopt, 15, 3},  // left as given
                          {"G2", 2.0, 15, 3},           // typed as it was: no change
                          {"G3", 2.5, 12.5, 2.5}};      // changed: its amount arrives
    for (const Case& c : cases) {
        m_goods = QString::fromLatin1(c.goods);
        const std::string what = c.goods;
        setOpeningStock(m_goods, QStringLiteral("K1"), 10, 2, 20);
        TransferBill b;
        startTransfer(b, QStringLiteral("K1"), QStringLiteral("K2"));
        data::DataSet& l = b.lines();
        l.append();
        b.putGoods(m_goods);
        ASSERT_DOUBLE_EQ(l.number(QStringLiteral("Price")), 2) << what;
        l.setValue(QStringLiteral("Quantity"), 5.0);
        if (c.typed)
            l.setValue(QStringLiteral("Price"), *c.typed);
        b.recomputeLine();
        l.post();
        buy(QStringLiteral("K1"), 10, 4);
        ASSERT_TRUE(isDone(b.save())) << what;
        EXPECT_DOUBLE_EQ(transferOut(b.billNo()), 15) << what;
        EXPECT_DOUBLE_EQ(transferIn(b.billNo()), c.in) << what;
        EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Price")), c.price) << what;
        EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Sums")), 5 * c.price) << what;
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("select TotalSum from GoodsMove where BillNo = ?"), {b.billNo()}),
            5 * c.price)
            << what;
        expectStock(QStringLiteral("K1"), 15, 45, 3, what);
        expectStock(QStringLiteral("K2"), 5, c.in, c.in / 5, what);
    }
}

TEST_F(StockValueTest, APurchaseReturnLeavingAHundredthKeepsTheCostPriceItHad) {
    // 10 @ 1.00 and 10 @ 3.00, 10 sold: 10 worth 20.00. 9.99 of the first sent back at 1.00
    // would leave 0.01 worth 10.01 (1001.00 a unit); it keeps 2.00, worth 0.02, and the return's
    // value row takes the difference.
    const QString first = buy(QStringLiteral("K1"), 10, 1);
    buy(QStringLiteral("K1"), 10, 3);
    sell(QStringLiteral("K1"), 10);
    PurchaseReturnBill r;
    ASSERT_TRUE(r.newBill());
    r.header.partnerCode = QStringLiteral("S1");
    r.header.partnerName = QStringLiteral("华东五金");
    r.header.storageCode = QStringLiteral("K1");
    r.header.storageName = storageName(QStringLiteral("K1"));
    r.header.sourceBill = first;
    r.header.refundType = ReturnBill::Offset;
    addLine(r, QStringLiteral("G1"), 9.99, 1);
    ASSERT_TRUE(isDone(r.save()));
    expectStock(QStringLiteral("K1"), 0.01, 0.02, 2, "returned");
    EXPECT_DOUBLE_EQ(revalued(r.billNo()), -9.99);
    // Saved again unchanged: nothing moves; deleted: 10 worth 20.00 again.
    const auto before = dumpBooks(false);
    ASSERT_TRUE(isDone(r.beginEdit()));
    ASSERT_TRUE(isDone(r.save()));
    expectSameBooks(dumpBooks(false), before, "saved again");
    m_messages.answer(ui::okText());
    ASSERT_TRUE(isDone(r.remove()));
    expectStock(QStringLiteral("K1"), 10, 20, 2, "deleted");
}

TEST_F(StockValueTest, AStockTakeNamesTheLinesWhoseBookMovedSinceTheyShowedIt) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 50, 2, 100);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 4, 1, 4);
    StockTakeBill take;
    ASSERT_TRUE(take.newBill());
    take.header.storageCode = QStringLiteral("K1");
    take.header.storageName = storageName(QStringLiteral("K1"));
    for (const auto& [goods, counted] : {std::pair{"G2", 4.0}, {"G1", 44.0}}) {
        take.lines().append();
        ASSERT_TRUE(take.putCountedGoods(QString::fromLatin1(goods)));
        take.lines().setValue(QStringLiteral("Quantity2"), counted);
        take.recomputeLine();
        take.lines().post();
    }
    EXPECT_EQ(take.movedBooks(), QString());
    sell(QStringLiteral("K1"), 5);
    EXPECT_EQ(take.movedBooks(),
              QStringLiteral("录入后其他单据已使帐面数量变动:\n"
                             "第2行 螺丝: 帐面数量 50.00 已变为 45.00,盘点数量 44.00 的盈亏由 "
                             "-6.00 变为 -1.00\n"
                             "盘点数量是现在货架上的数量吗?是: 按现在的帐面数量保存;否: "
                             "返回单据,各行显示现在的帐面数量。"));
    // Gone back to the bill: the lines show the books as they stand, and nothing is asked.
    take.showCurrentBooks();
    EXPECT_EQ(lineValues(take, QStringLiteral("Quantity1")), QStringLiteral("4,45"));
    EXPECT_EQ(lineValues(take, QStringLiteral("Quantity")), QStringLiteral("0,-1"));
    EXPECT_EQ(lineValues(take, QStringLiteral("Sums")), QStringLiteral("0,-2"));
    EXPECT_EQ(take.movedBooks(), QString());
    ASSERT_TRUE(isDone(take.save()));
    expectStock(QStringLiteral("K1"), 44, 88, 2, "counted");
}

TEST_F(StockValueTest, AStockTakeCountsAgainstTheBookWhenSaved) {
    // The line shows the book, 31; 5 are sold before the count of 25 is saved: the stock-take
    // takes −1 off the 26 left, and the stock is what the shelf holds.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 31, 2, 62);
    StockTakeBill take;
    ASSERT_TRUE(take.newBill());
    take.header.storageCode = QStringLiteral("K1");
    take.header.storageName = storageName(QStringLiteral("K1"));
    take.lines().append();
    ASSERT_TRUE(take.putCountedGoods(QStringLiteral("G1")));
    take.lines().setValue(QStringLiteral("Quantity2"), 25.0);
    take.recomputeLine();
    take.lines().post();
    ASSERT_DOUBLE_EQ(take.lines().number(QStringLiteral("Quantity")), -6);
    sell(QStringLiteral("K1"), 5);
    ASSERT_TRUE(isDone(take.save()));
    expectStock(QStringLiteral("K1"), 25, 50, 2, "counted");
    EXPECT_DOUBLE_EQ(take.lines().number(QStringLiteral("Quantity1")), 26);
    EXPECT_DOUBLE_EQ(take.lines().number(QStringLiteral("Quantity")), -1);
    EXPECT_DOUBLE_EQ(take.lines().number(QStringLiteral("Sums")), -2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Quantity1 from DetailGsC")), 26);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select TotalSum from GoodsCheck")), -2);
}

}  // namespace

TEST_F(StockValueTest, AChangedReferencePriceValuesAgainTheStocksThatStartAtIt) {
    Login().IfExcess = true;
    m_goods = QStringLiteral("G2");  // 进货参考价 1.20
    const QString fromNothing = sell(QStringLiteral("K1"), 5);
    setStock(m_goods, QStringLiteral("K2"), 10, 1, 10);
    const QString fromOpening = sell(QStringLiteral("K2"), 2);
    EXPECT_DOUBLE_EQ(saleCost(fromNothing), 6);

    ASSERT_TRUE(saveInPrice(2));
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(saleCost(fromNothing), 10);
    expectStock(QStringLiteral("K1"), -5, -10, 2, "started at the new price");
    // A stock with an opening starts there, not at the reference price.
    EXPECT_DOUBLE_EQ(saleCost(fromOpening), 2);
    expectStock(QStringLiteral("K2"), 8, 8, 1, "opening kept");

    // The same through 个别调价 and 批量调价 (进货参考价 × 2).
    EXPECT_EQ(price::SetPrices(conn(), m_goods,
                               {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0")}),
              QString());
    expectStock(QStringLiteral("K1"), -5, -15, 3, "个别调价");
    std::array<price::BatchRow, price::kPriceCount> batch;
    batch[0] = {0, QStringLiteral("2")};
    EXPECT_EQ(price::ApplyBatch(conn(), batch, price::Filter(m_goods, {}, {})), QString());
    EXPECT_DOUBLE_EQ(saleCost(fromNothing), 30);
    expectStock(QStringLiteral("K1"), -5, -30, 6, "批量调价");
    EXPECT_DOUBLE_EQ(saleCost(fromOpening), 2);
}

TEST_F(StockValueTest, AReferencePriceThatWouldChangeAClosedMonthIsRefused) {
    Login().IfExcess = true;
    m_goods = QStringLiteral("G2");
    const QString sale = sell(QStringLiteral("K1"), 5);
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));

    EXPECT_FALSE(saveInPrice(2));
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral(
                  "2026年01月已经月结,进货参考价的改变使该月的库存成本改变,不能保存!")});
    // 个别调价 refuses it the same way.
    EXPECT_EQ(price::SetPrices(conn(), m_goods,
                               {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0"),
                                QStringLiteral("0"), QStringLiteral("0")}),
              m_messages.texts().value(0));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select InPrice from Goods where Id = 'G2'")), 1.2);
    EXPECT_DOUBLE_EQ(saleCost(sale), 6);
    expectStock(QStringLiteral("K1"), -5, -6, 1.2, "closed month unchanged");
}
