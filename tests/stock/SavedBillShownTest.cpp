#include "BillHelpers.h"
#include "stock/OtherStockBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"

#include <functional>

namespace {

using namespace stock;

QString shownValue(const QVariant& v) {
    const QString type = QString::fromLatin1(v.metaType().name());
    if (v.isNull())
        return type + QStringLiteral(" <null>");
    if (v.typeId() == QMetaType::Double)
        return type + u' ' + QString::number(v.toDouble(), 'g', 17);
    return type + u' ' + v.toString();
}

QString number(double v) {
    return QString::number(v, 'g', 17);
}

// What a bill shows: number, state, every header field of its kind.
QStringList shownHeader(StockBill& b) {
    QStringList out{b.billNo(), QString::number(int(b.state()))};
    const auto trade = [&out](const TradeHeader& h) {
        out << h.date.toString(Qt::ISODate) << h.partnerCode << h.partnerName << h.storageCode
            << h.storageName << h.operationerCode << h.originalNo << h.formType
            << number(h.discount) << number(h.decSum) << number(h.pay) << h.account;
    };
    if (auto* p = dynamic_cast<PurchaseBill*>(&b)) {
        trade(p->header);
    } else if (auto* s = dynamic_cast<SalesBill*>(&b)) {
        trade(s->header);
        out << QString::number(s->header.limitDay) << s->header.deliAddr;
    } else if (auto* r = dynamic_cast<ReturnBill*>(&b)) {
        trade(r->header);
        out << QString::number(r->header.refundType) << r->header.sourceBill;
    } else if (auto* t = dynamic_cast<TransferBill*>(&b)) {
        const TransferHeader& h = t->header;
        out << h.date.toString(Qt::ISODate) << h.outStorageCode << h.outStorageName
            << h.inStorageCode << h.inStorageName << h.clerkCode;
    } else if (auto* o = dynamic_cast<OtherStockBill*>(&b)) {
        const OtherHeader& h = o->header;
        out << h.date.toString(Qt::ISODate) << h.type << h.originalNo << h.storageCode
            << h.storageName << h.remarks << h.clerkCode;
    } else {
        const StockTakeHeader& h = dynamic_cast<StockTakeBill&>(b).header;
        out << h.date.toString(Qt::ISODate) << h.storageCode << h.storageName << h.clerkCode;
    }
    return out;
}

// Every field of every line with its type, and the current line.
QStringList shownLines(const StockBill& b) {
    const data::DataSet& l = b.lines();
    QStringList out{QStringLiteral("current %1").arg(l.currentRow())};
    for (int r = 0; r < l.recordCount(); ++r)
        for (int c = 0; c < l.fieldCount(); ++c)
            out << QStringLiteral("%1 %2: %3")
                       .arg(r)
                       .arg(l.field(c).name, shownValue(l.valueAt(r, c)));
    return out;
}

std::string text(const QStringList& lines) {
    return lines.join(u'\n').toStdString();
}

// Saves the bill and counts the statements it starts after its commit.
int savedWithStatementsAfterCommit(StockBill& bill) {
    QStringList statements;
    EXPECT_TRUE(isDone(saveTracing(bill, statements)));
    const qsizetype commit = statements.lastIndexOf(QStringLiteral("commit"));
    EXPECT_GE(commit, 0);
    return int(statements.size() - commit - 1);
}

struct ShownCase {
    const char* name;
    std::function<std::unique_ptr<StockBill>()> make;
    std::function<void(StockBill&)> enter;   // header and lines of a new bill
    std::function<void(StockBill&)> change;  // what an edit changes; none for a final kind
};

template <class Bill>
std::function<std::unique_ptr<StockBill>()> kind() {
    return [] { return std::make_unique<Bill>(); };
}

// A second line whose empty values take the line table's defaults (tax rate, rebate), an empty
// remark, and a whole quantity (stored as an integer in a real column).
void addDefaultedLine(StockBill& b) {
    addLine(b, QStringLiteral("G2"), 4, 2);
    data::DataSet& l = b.lines();
    l.moveTo(l.recordCount() - 1);
    l.setValue(QStringLiteral("TaxRate"), QVariant());
    if (l.fieldIndex(QStringLiteral("Rebate")) >= 0)
        l.setValue(QStringLiteral("Rebate"), QVariant());
    l.setValue(QStringLiteral("ReMarks"), QString());
    l.post();
}

void newPrice(StockBill& b) {
    setLineValue(b, 0, QStringLiteral("Price"), 4.25);
}

// A save shows the saved bill from what it wrote: every header field and every field of every
// line, values and types, the same as the bill shown afresh from the database; after a new save
// and after an edit, for every kind of stock bill.
class SavedBillShownTest : public StockFixture {};

TEST_F(SavedBillShownTest, AfterASaveTheBillIsShownAsAFreshShowGivesIt) {
    const ShownCase cases[] = {
        {"purchase paid at once", kind<PurchaseBill>(),
         [](StockBill& b) {
             auto& p = dynamic_cast<PurchaseBill&>(b);
             startPurchase(p);
             p.header.pay = 20;
             p.header.account = QStringLiteral("现金");
             p.header.originalNo = QStringLiteral("P-7");
             addLine(b, QStringLiteral("G1"), 10, 3.5);
             addDefaultedLine(b);
         },
         newPrice},
        {"sale", kind<SalesBill>(),
         [](StockBill& b) {
             auto& s = dynamic_cast<SalesBill&>(b);
             startSale(s);
             s.header.limitDay = 30;
             s.header.deliAddr = QStringLiteral("北京路1号");
             s.header.decSum = 1.5;
             addLine(b, QStringLiteral("G1"), 3, 6.8);
             addDefaultedLine(b);
         },
         newPrice},
        {"sales return refunded", kind<SalesReturnBill>(),
         [](StockBill& b) {
             auto& r = dynamic_cast<ReturnBill&>(b);
             // No names on the header: they are read.
             r.header.partnerCode = QStringLiteral("C1");
             r.header.storageCode = QStringLiteral("K1");
             r.header.refundType = ReturnBill::DirectRefund;
             r.header.account = QStringLiteral("现金");
             addLine(b, QStringLiteral("G1"), 2, 6);
         },
         newPrice},
        {"transfer", kind<TransferBill>(),
         [](StockBill& b) {
             auto& t = dynamic_cast<TransferBill&>(b);
             t.header.outStorageCode = QStringLiteral("K1");
             t.header.outStorageName = QStringLiteral("一号库");
             t.header.inStorageCode = QStringLiteral("K2");
             t.header.inStorageName = QStringLiteral("二号库");
             addLine(b, QStringLiteral("G1"), 5, 4);
             addDefaultedLine(b);
         },
         newPrice},
        {"other out", kind<OtherOutBill>(),
         [](StockBill& b) {
             auto& o = dynamic_cast<OtherStockBill&>(b);
             o.header.storageCode = QStringLiteral("K1");
             o.header.storageName = QStringLiteral("一号库");
             o.header.type = QStringLiteral("领用");
             o.header.remarks = QStringLiteral("车间");
             addLine(b, QStringLiteral("G1"), 1.25, 4);
             // A line without the goods item's name: the lines are read back.
             b.lines().edit();
             b.lines().setValue(QStringLiteral("GoodsName"), QVariant());
             b.lines().post();
         },
         newPrice},
        {"stock-take",
         kind<StockTakeBill>(),
         [](StockBill& b) {
             auto& t = dynamic_cast<StockTakeBill&>(b);
             t.header.storageCode = QStringLiteral("K1");
             t.header.storageName = QStringLiteral("一号库");
             t.lines().append();
             ASSERT_TRUE(isDone(t.putCountedGoods(QStringLiteral("G1"))));
             t.lines().setValue(QStringLiteral("Quantity2"), 18.5);
             t.recomputeLine();
             t.lines().post();
         },
         {}},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 4, 80);
        setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 20, 2, 40);
        std::unique_ptr<StockBill> bill = c.make();
        ASSERT_TRUE(isDone(bill->newBill()));
        c.enter(*bill);
        // Nothing is read after the commit: the window shows what the save wrote.
        EXPECT_EQ(savedWithStatementsAfterCommit(*bill), 0);
        const auto expectShownAfresh = [&](const char* step) {
            SCOPED_TRACE(step);
            std::unique_ptr<StockBill> fresh = c.make();
            ASSERT_TRUE(isDone(fresh->showBill(bill->billNo())));
            EXPECT_EQ(text(shownHeader(*bill)), text(shownHeader(*fresh)));
            EXPECT_EQ(text(shownLines(*bill)), text(shownLines(*fresh)));
            EXPECT_GT(bill->lines().recordCount(), 0);
        };
        expectShownAfresh("new bill");
        if (!c.change)
            continue;
        ASSERT_TRUE(isDone(bill->beginEdit()));
        c.change(*bill);
        EXPECT_EQ(savedWithStatementsAfterCommit(*bill), 0);
        expectShownAfresh("edited");
    }
}

// A commit that fails after every row was written (a deferred constraint) leaves the screen as it
// was before the save: the lines without the Ids and saved values the writes gave them.
TEST_F(SavedBillShownTest, AFailedCommitLeavesTheLinesAsTheyWere) {
    conn().execScript(QStringLiteral(
        "pragma foreign_keys = on;"
        "create table Owner (Id integer primary key);"
        "create table Owned (OwnerId integer references Owner (Id) deferrable initially "
        "deferred);"
        "create trigger FailAtCommit after insert on GoodsIn begin "
        "insert into Owned values (-1); end;"));
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    addDefaultedLine(bill);
    bill.lines().first();
    const std::string before = text(shownLines(bill));
    EXPECT_EQ(refusal(bill.save()), QStringLiteral("存盘失败！"));
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
    EXPECT_EQ(bill.state(), bill::State::Add);
    EXPECT_EQ(bill.billNo(), PurchaseBill::newBillText());
    bill.lines().first();
    EXPECT_EQ(text(shownLines(bill)), before);
    EXPECT_TRUE(bill.lines().valueAt(0, QStringLiteral("Id")).isNull());
}

// A goods item, partner or storage renamed between its entry and the save shows as entered
// until the bill is shown again: the save shows what it wrote (the ledger's and journal's texts
// carry the names as entered too) without reading the names again.
TEST_F(SavedBillShownTest, ANameChangedAfterEntryShowsAsEnteredUntilShownAgain) {
    PurchaseBill bill;
    startPurchase(bill);
    addLine(bill, QStringLiteral("G1"), 10, 3.5);
    conn().exec(QStringLiteral("update Goods set Name = '螺丝M6' where Id = 'G1'"));
    conn().exec(QStringLiteral("update Supplier set Name = '华东五金公司' where Id = 'S1'"));
    ASSERT_TRUE(isDone(bill.save()));
    EXPECT_EQ(bill.header.partnerName, QStringLiteral("华东五金"));
    EXPECT_EQ(bill.lines().valueAt(0, QStringLiteral("GoodsName")).toString(),
              QStringLiteral("螺丝"));
    ASSERT_TRUE(isDone(bill.showBill(bill.billNo())));
    EXPECT_EQ(bill.header.partnerName, QStringLiteral("华东五金公司"));
    EXPECT_EQ(bill.lines().valueAt(0, QStringLiteral("GoodsName")).toString(),
              QStringLiteral("螺丝M6"));
}

}  // namespace
