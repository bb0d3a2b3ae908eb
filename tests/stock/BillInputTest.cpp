/*
 * Checks what a stock bill refuses when a user types it, and what it accepts. Refused cases cover
 * non-finite or out-of-range numbers, texts past their column, too many lines, goods codes or
 * names that match nothing, and navigation without rights. Most refusals are run through
 * refusedUnchanged, which compares the book tables with their ids before and after the save.
 * Further tests check how numbers are stored, how quantities round when their field is left, how a
 * line field is looked up by name, and that a goods read blocked by another connection comes back
 * as an outcome.
 */
#include "BillHelpers.h"
#include "base/BillValues.h"
#include "stock/StockTakeBill.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace stock;

// What a user can type into a bill that it must refuse, leaving the books as they were.
class BillInputTest : public StockFixture {
protected:
    // G% and G'1 are codes with a wildcard and a quote, and G'1's name holds _. G% shares its name
    // with a goods item of the fixture, as the two-match refusal below shows.
    void SetUp() override {
        StockFixture::SetUp();
        conn().exec(QStringLiteral("update Goods set Barcode = '6901234567890' where Id = 'G2'"));
        conn().exec(QStringLiteral(
            "insert into Goods (Id, Name, Unit, InPrice) values ('G%', '螺丝', '个', 1), "
            "('G''1', '弹簧_大', '个', 1)"));
    }
};

// Each case starts from a valid purchase that has a payment account. Its refusal message must
// start with the row, the goods and the field label, and end with the out-of-range text.
TEST_F(BillInputTest, NumbersThatAreNotFiniteOrTooLargeAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(PurchaseBill&)> arrange;
        QString start;  // the message names the field
    };
    const QList<Case> cases = {
        {"NaN quantity",
         [&](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), nan); },
         QStringLiteral("第1行 G1 数量")},
        {"infinite price",
         [&](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Price"), inf); },
         QStringLiteral("第1行 G1 单价")},
        {"1e308 price",
         [&](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Price"), 1e308); },
         QStringLiteral("第1行 G1 单价")},
        {"negative infinite quantity",
         [&](PurchaseBill& b) { setLineValue(b, 0, QStringLiteral("Quantity"), -inf); },
         QStringLiteral("第1行 G1 数量")},
        {"amount past the range",
         [&](PurchaseBill& b) {
             // Each factor is acceptable alone, but the amount 1e6 × 1e6 = 1e12 is past the range.
             setLineValue(b, 0, QStringLiteral("Quantity"), 1e6);
             setLineValue(b, 0, QStringLiteral("Price"), 1e6);
         },
         QStringLiteral("第1行 G1 金额")},
        {"NaN payment", [&](PurchaseBill& b) { b.header.pay = nan; }, QStringLiteral("付款金额")},
        {"NaN discount", [&](PurchaseBill& b) { b.header.decSum = nan; },
         QStringLiteral("优惠金额")},
    };
    // Opening stock of 20 at 2.5 is worth 50, so each refused save must leave a non-empty stock
    // row as it was.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    for (const Case& c : cases) {
        PurchaseBill bill;
        startPurchase(bill);
        bill.header.account = QStringLiteral("现金");
        addLine(bill, QStringLiteral("G1"), 2, 3);
        c.arrange(bill);
        const bill::Outcome o = refusedUnchanged(
            booksWithIds, [&] { return bill.save(); }, c.name);
        EXPECT_EQ(o.kind, bill::Outcome::Kind::Refused) << c.name;
        EXPECT_TRUE(o.message.startsWith(c.start)) << c.name << ": " << o.message.toStdString();
        EXPECT_TRUE(o.message.endsWith(bill::valueOutOfRangeText())) << c.name;
        // The bill stays in Add state, so the user can correct the value and save again.
        EXPECT_EQ(bill.state(), bill::State::Add) << c.name;
    }
    // The largest value the books hold still passes into a stock that holds nothing; into K1,
    // worth 50.00, it would leave the stock worth more than the books hold: refused whole.
    PurchaseBill past;
    startPurchase(past);
    addLine(past, QStringLiteral("G1"), 1, 1);
    // The amount is 99999999999 × 1. Added to K1's 50 it gives 100000000049.
    setLineValue(past, 0, QStringLiteral("Price"), 99999999999.0);
    const bill::Outcome o = refusedUnchanged(
        booksWithIds, [&] { return past.save(); }, "stock past the range");
    EXPECT_EQ(o.kind, bill::Outcome::Kind::Refused);
    EXPECT_TRUE(o.message.endsWith(bill::valueOutOfRangeText())) << o.message.toStdString();
    PurchaseBill bill;
    startPurchase(bill, QStringLiteral("K2"));
    addLine(bill, QStringLiteral("G1"), 1, 1);
    setLineValue(bill, 0, QStringLiteral("Price"), 99999999999.0);
    // K2 has no stock row, so its cost becomes exactly this amount.
    EXPECT_TRUE(isDone(bill.save()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).costSum, 99999999999.0);
}

// A stored number is its 15-digit decimal form read back, whichever way it is found: values of
// a few decimals (most of the books) and values that need 16 or 17 digits, ties included.
TEST(BillValues, StoredNumbersAreTheir15DigitFormReadBack) {
    // The fixed seed makes the run repeatable. The range matches the largest price accepted above.
    std::mt19937_64 random(11);
    std::uniform_int_distribution<long long> units(-99999999999LL, 99999999999LL);
    auto viaText = [](double v) { return QString::number(v, 'g', 15).toDouble(); };
    for (int i = 0; i < 100000; ++i) {
        const double whole = double(units(random));
        // The mix covers four decimals, repeating thirds, binary fractions, tiny values, one-ulp
        // neighbours and -0.0. 1234567890.015625 is exact in binary and sits on a tie at 15
        // digits.
        for (double v : {whole / 10000.0, whole / 3.0, whole / 64.0 / 1000.0, whole * 1e-9,
                         std::nextafter(whole / 100.0, 1e12), -0.0, 1234567890.015625}) {
            const double got = bill::stored(v).toDouble(), want = viaText(v);
            // memcmp compares bits, so -0.0 must stay -0.0 and is not taken as equal to +0.0.
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << v;
        }
    }
}

TEST_F(BillInputTest, ThePosterRefusesAValueThatWouldPoisonTheBooks) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 2.5, 50);
    TQMExportStock poster;
    poster.setConnection(&conn());
    poster.setTableName(QStringLiteral("GoodsStock"));
    // The poster itself throws Refusal for a NaN amount, whichever bill calls it.
    EXPECT_THROW(poster.MoveAtCost({.op = TQMExportStock::Op::In,
                                    .goodsId = QStringLiteral("G1"),
                                    .storageNo = QStringLiteral("K1"),
                                    .quantity = 1,
                                    .amount = std::numeric_limits<double>::quiet_NaN()}),
                 bill::Refusal);
    EXPECT_THROW(poster.AccountBalance(TQMExportStock::Op::In, QStringLiteral("现金"), 1e308),
                 bill::Refusal);
    // Both refusals leave the stock at 50 and the account at its fixture balance of 1000.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 50);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1000);
}

TEST_F(BillInputTest, GoodsByCodeBarcodeOrNameAndWhatMatchesNothing) {
    SalesBill bill;
    startSale(bill);
    bill.lines().append();
    // A barcode finds its goods item with the kind's default price.
    ASSERT_TRUE(isDone(bill.enterGoodsCode(QStringLiteral("6901234567890"))));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G2"));
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Quantity")), 1);
    EXPECT_DOUBLE_EQ(bill.lines().number(QStringLiteral("Price")), 2);
    bill.lines().post();
    // A code ignores case.
    bill.lines().append();
    ASSERT_TRUE(isDone(bill.enterGoodsCode(QStringLiteral("g1"))));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G1"));
    bill.lines().post();

    // Nothing matches: refused, the line as it was. Quotes, % and _ are plain characters.
    bill.lines().append();
    // Each refusal leaves the same appended line with no goods.
    for (const QString& typed : {QStringLiteral("G9"), QStringLiteral("G_"), QStringLiteral("%"),
                                 QStringLiteral("' or '1'='1")}) {
        EXPECT_EQ(refusal(bill.enterGoodsCode(typed)),
                  QStringLiteral("没有编码或条码为 %1 的商品!").arg(typed));
        EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QString());
    }
    // The two posted lines plus the appended one; refused entries add none.
    EXPECT_EQ(bill.lines().recordCount(), 3);
    // A code holding % or a quote is found by exact match.
    ASSERT_TRUE(isDone(bill.enterGoodsCode(QStringLiteral("G%"))));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G%"));
    ASSERT_TRUE(isDone(bill.enterGoodsCode(QStringLiteral("G'1"))));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G'1"));

    // By name: exactly one, or refused so that the picker opens.
    ASSERT_TRUE(isDone(bill.enterGoodsName(QStringLiteral("弹簧_大"))));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G'1"));
    EXPECT_EQ(refusal(bill.enterGoodsName(QStringLiteral("弹簧%"))),
              QStringLiteral("没有名称为 弹簧% 的商品!"));
    // Two matches are refused with the count, and the line keeps G'1.
    EXPECT_EQ(refusal(bill.enterGoodsName(QStringLiteral("螺丝"))),
              QStringLiteral("名称为 螺丝 的商品有2个,请选择!"));
    EXPECT_EQ(bill.lines().text(QStringLiteral("GoodsId")), QStringLiteral("G'1"));
}

TEST_F(BillInputTest, TheBillLengthLimitsLinesPicksAndTheSave) {
    Login().BillLen = 3;
    const QString full = QStringLiteral("单据明细最多3行,不能再增加!");
    PurchaseBill bill;
    startPurchase(bill);
    // An empty line takes no new one after it.
    ASSERT_TRUE(isDone(bill.appendLine()));
    EXPECT_EQ(refusal(bill.appendLine()), QStringLiteral("请先输入商品!"));
    // Four picked goods on a bill with room for three: the first fills the empty line.
    EXPECT_EQ(refusal(bill.putPickedGoods({QStringLiteral("G1"), QStringLiteral("G2"),
                                           QStringLiteral("G3"), QStringLiteral("G1")})),
              full);
    // The first pick fills the empty line and G2 and G3 add two more. The fourth pick is refused,
    // leaving three lines with G3 last.
    ASSERT_EQ(bill.lines().recordCount(), 3);
    EXPECT_EQ(bill.lines().valueAt(2, QStringLiteral("GoodsId")).toString(), QStringLiteral("G3"));
    EXPECT_EQ(refusal(bill.appendLine()), full);
    EXPECT_EQ(bill.lines().recordCount(), 3);
    // Lines put in past the limit another way are refused by the save.
    addLine(bill, QStringLiteral("G2"), 1, 1);
    EXPECT_EQ(refusal(refusedUnchanged(
                  booksWithIds, [&] { return bill.save(); }, "too long")),
              full);
    // Removing the fourth line brings the bill back to the limit, and the save goes through with 3
    // detail rows.
    bill.lines().last();
    bill.lines().remove();
    EXPECT_TRUE(isDone(bill.save()));
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 3);
}

TEST_F(BillInputTest, NavigationPagesThroughTheSavedBillsOfTheKind) {
    PurchaseBill bill;
    // With no purchase saved, even First is refused.
    EXPECT_EQ(refusal(bill.navigate(bill::Nav::First)), QStringLiteral("没有单据!"));
    QStringList numbers;
    // One object is reused: startPurchase starts a new bill after each save, and quantities 1, 2
    // and 3 tell the bills apart.
    for (double q : {1.0, 2.0, 3.0}) {
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), q, 2);
        ASSERT_TRUE(isDone(bill.save()));
        numbers << bill.billNo();
    }
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::First)));
    EXPECT_EQ(bill.billNo(), numbers[0]);
    EXPECT_EQ(refusal(bill.navigate(bill::Nav::Prior)), QStringLiteral("已经是第一张单据!"));
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::Next)));
    EXPECT_EQ(bill.billNo(), numbers[1]);
    // Quantity 2 shows that the lines were loaded together with the header.
    EXPECT_DOUBLE_EQ(bill.lines().valueAt(0, QStringLiteral("Quantity")).toDouble(), 2);
    ASSERT_TRUE(isDone(bill.navigate(bill::Nav::Last)));
    EXPECT_EQ(bill.billNo(), numbers[2]);
    // Past the last bill, navigation is refused and the bill stays on the last one, in Browse
    // state.
    EXPECT_EQ(refusal(bill.navigate(bill::Nav::Next)), QStringLiteral("已经是最后一张单据!"));
    EXPECT_EQ(bill.billNo(), numbers[2]);
    EXPECT_EQ(bill.state(), bill::State::Browse);
    // A sale is not a purchase.
    SalesBill sale;
    // Navigation is limited to its own kind, and no sale has been saved.
    EXPECT_FALSE(sale.navigate(bill::Nav::First));
    // Without the browse right nothing is shown.
    Login().UseCode = QStringLiteral("U1");
    // With this UserModule row for U1 on FrmBillIn, navigation is refused with the no-query-right
    // message.
    DMSystem().SysConn().exec(
        QStringLiteral("insert into UserModule (UseCode, ModuleId, RBrow) values (?, ?, ?)"),
        {QStringLiteral("U1"), QStringLiteral("FrmBillIn"), QStringLiteral("ㄨ")});
    EXPECT_EQ(refusal(bill.navigate(bill::Nav::First)), QStringLiteral("对不起,你没有查询权限!"));
}

}  // namespace

namespace {

TEST_F(BillInputTest, TextsLongerThanTheirColumnAreRefused) {
    struct Case {
        const char* name;
        std::function<void(stock::PurchaseBill&)> arrange;
        QString message;
    };
    const QList<Case> cases = {
        {"10,000-character line remark",
         [](stock::PurchaseBill& b) {
             b.lines().first();
             // 10,000 characters against the remark's limit of 200.
             b.lines().setValue(QStringLiteral("ReMarks"), QString(10000, u'备'));
             b.lines().post();
         },
         QStringLiteral("备注过长,最多200个字符,不能保存!")},
        {"voucher number", [](stock::PurchaseBill& b) { b.header.originalNo = QString(16, u'9'); },
         QStringLiteral("票号过长,最多15个字符,不能保存!")},
    };
    for (const Case& c : cases) {
        stock::PurchaseBill bill;
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), 2, 3);
        c.arrange(bill);
        expectSaveRefused(booksWithIds, bill, c.message, c.name);
    }
    // At the limit it is saved.
    stock::PurchaseBill bill;
    startPurchase(bill);
    // Exactly 15 characters is at the voucher limit and is accepted.
    bill.header.originalNo = QString(15, u'9');
    addLine(bill, QStringLiteral("G1"), 2, 3);
    EXPECT_TRUE(isDone(bill.save()));
}

TEST_F(BillInputTest, QuantityTypedWithMoreDecimalsIsRoundedWhenLeft) {
    struct Case {
        int quantDeci;
        double typed, kept, sums;
    };
    // Price 3, two amount decimals; ties go to the even digit.
    const Case cases[] = {{2, 0.333333, 0.33, 0.99},
                          {2, 1.125, 1.12, 3.36},
                          {0, 2.5, 2, 6},
                          {4, 0.123456, 0.1235, 0.37},
                          {2, 1.5, 1.5, 4.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Login().QuantDeci = c.quantDeci;
        PurchaseBill bill;
        startPurchase(bill);
        addLine(bill, QStringLiteral("G1"), 1, 3);
        data::DataSet& l = bill.lines();
        l.setValue(QStringLiteral("Quantity"), c.typed);
        bill.recomputeLine();
        // Leaving Price must not touch the quantity; only leaving Quantity rounds it.
        bill.lineFieldLeft(QStringLiteral("Price"));  // another field: nothing rounded
        EXPECT_EQ(l.number(QStringLiteral("Quantity")), c.typed);
        bill.lineFieldLeft(QStringLiteral("Quantity"));
        EXPECT_EQ(l.number(QStringLiteral("Quantity")), c.kept);
        EXPECT_DOUBLE_EQ(l.number(QStringLiteral("Sums")), c.sums);
    }

    // The counted quantity of a stock-take, and the difference it makes.
    Login().QuantDeci = 2;
    // 10 on hand, so a count of 8.67 is a difference of 8.67 − 10 = −1.33.
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
    StockTakeBill take;
    ASSERT_TRUE(isDone(take.newBill()));
    take.header.storageCode = QStringLiteral("K1");
    take.lines().append();
    ASSERT_TRUE(isDone(take.putCountedGoods(QStringLiteral("G1"))));
    take.lines().setValue(QStringLiteral("Quantity2"), 8.666666);
    take.recomputeLine();
    take.lineFieldLeft(QStringLiteral("Quantity2"));
    EXPECT_EQ(take.lines().number(QStringLiteral("Quantity2")), 8.67);
    // EXPECT_NEAR is used because the binary difference is not exactly −1.33.
    EXPECT_NEAR(take.lines().number(QStringLiteral("Quantity")), -1.33, 1e-9);
}

TEST_F(BillInputTest, ALineFieldIsFoundByItsNameWhereverTheNameLies) {
    // Probe exposes the protected lineText so it can be called directly.
    struct Probe : PurchaseBill {
        using StockBill::lineText;
    };
    Probe bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 4, 3);
    // One buffer holding one name after another: each is found by its text.
    char name[16];
    for (const auto& [field, value] :
         {std::pair{"GoodsId", "G1"}, {"Quantity", "4"}, {"Price", "3"}, {"GoodsId", "G1"}}) {
        // strcpy overwrites the same buffer. A lookup keyed by the pointer would give the previous
        // field's value; the final GoodsId checks the buffer after it has held other names.
        std::strcpy(name, field);
        EXPECT_EQ(bill.lineText(name), QString::fromLatin1(value)) << field;
        EXPECT_EQ(bill.lineText(field), QString::fromLatin1(value)) << field;
    }
}

}  // namespace

namespace {
// A named subclass gives the lock test its own suite name.
class GoodsReadFailureTest : public BillInputTest {};
}  // namespace

// Another PC holding the set past the wait: a line entry reads the goods outside any command, so
// the failure is its outcome (shown by the window), never an exception, and the line stays.
TEST_F(GoodsReadFailureTest, ALineEntryWhoseReadFailsIsItsOutcome) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 2, 3);
    bill.lines().post();
    // In WAL mode another connection's exclusive transaction does not block readers; DELETE mode
    // makes the lock stop reads.
    conn().exec(QStringLiteral("pragma journal_mode=DELETE"));
    db::Connection holder(conn().path());
    ASSERT_TRUE(holder.open());
    // The second connection on the same file holds the lock for every entry below.
    holder.exec(QStringLiteral("begin exclusive"));
    // A 50 ms wait makes each blocked read give up quickly.
    conn().setBusyTimeout(50);
    const std::function<bill::Outcome()> entries[] = {
        [&] { return bill.enterGoodsCode(QStringLiteral("G2")); },
        [&] { return bill.enterGoodsName(QStringLiteral("螺母")); },
        [&] { return bill.putGoods(QStringLiteral("G2")); },
        [&] { return bill.putPickedGoods({QStringLiteral("G2")}); },
    };
    for (const auto& entry : entries) {
        bill::Outcome o;
        // The outcome is assigned inside the macro, so a throw is caught and reported rather than
        // ending the test.
        EXPECT_NO_THROW(o = entry());
        EXPECT_EQ(o.kind, bill::Outcome::Kind::Failed);
        EXPECT_FALSE(o.cause.isEmpty());
        // An entry may leave the line in edit; posting it lets valueAt read the stored row.
        if (bill.lines().isEditing())
            bill.lines().post();
        EXPECT_EQ(
            bill.lines().valueAt(0, bill.lines().fieldIndex(QStringLiteral("GoodsId"))).toString(),
            QStringLiteral("G1"));
    }
    // Releasing the lock and restoring the default wait makes the same entry succeed.
    holder.exec(QStringLiteral("rollback"));
    conn().setBusyTimeout(db::Connection::kBusyTimeoutMs);
    EXPECT_TRUE(bill.enterGoodsCode(QStringLiteral("G2")).ok());
}
