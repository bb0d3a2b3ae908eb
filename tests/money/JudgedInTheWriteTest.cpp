// Two windows or two programs on one set, the other's write made between a command's check and
// its write: every refusal a write depends on is judged again inside that write, from what is
// stored then, and a write one bill makes to another's stored row stamps that row.
#include "MoneyFixture.h"
#include "stock/OpeningStock.h"
#include "stock/SalesReturnBill.h"

#include <functional>
#include <memory>

namespace {

using namespace money;

// Answers every box as the fixture's scripted service does; while the delete's question is open
// another window writes first.
class WriteWhileAsked : public ui::MessageService {
public:
    explicit WriteWhileAsked(std::function<void()> meanwhile)
        : m_before(&ui::MessageService::instance()), m_meanwhile(std::move(meanwhile)) {
        setInstance(this);
    }
    ~WriteWhileAsked() override { setInstance(m_before); }
    WriteWhileAsked(const WriteWhileAsked&) = delete;
    WriteWhileAsked& operator=(const WriteWhileAsked&) = delete;

    int ask(const ui::MessageRequest& request) override {
        if (request.text == bill::askDeleteText() && m_meanwhile) {
            const std::function<void()> write = std::exchange(m_meanwhile, nullptr);
            setInstance(m_before);
            write();
            setInstance(this);
            return 0;  // 确定
        }
        return m_before->ask(request);
    }
    bool written() const { return !m_meanwhile; }

private:
    ui::MessageService* m_before;
    std::function<void()> m_meanwhile;
};

// Another program's write, made under the write lock it holds, committed while this program
// waits for that lock: after this program's reads, before its write.
class HeldWrite {
public:
    HeldWrite(const QString& path, const QString& sql, const QVariantList& values = {})
        : m_other(path) {
        EXPECT_TRUE(m_other.open());
        m_other.execute(QStringLiteral("begin immediate"));
        m_other.execute(sql, values);
        db::Connection::setBusyNotice([this](int) {
            if (!m_committed)
                m_other.execute(QStringLiteral("commit"));
            m_committed = true;
            return true;
        });
    }
    ~HeldWrite() {
        db::Connection::setBusyNotice({});
        if (!m_committed)
            m_other.execute(QStringLiteral("rollback"));
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;
    bool committed() const { return m_committed; }

private:
    db::Connection m_other;
    bool m_committed = false;
};

class JudgedInTheWriteTest : public MoneyFixture {
protected:
    void SetUp() override {
        MoneyFixture::SetUp();
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    }

    static QString saleOf(double quantity, double pay = 0) {
        stock::SalesBill s;
        startSale(s);
        addLine(s, QStringLiteral("G1"), quantity, 5);
        s.header.pay = pay;
        s.header.account = pay > 0 ? QStringLiteral("现金") : QString();
        EXPECT_TRUE(isDone(s.save()));
        return s.billNo();
    }

    static QString purchaseOf(double quantity) {
        stock::PurchaseBill p;
        startPurchase(p);
        addLine(p, QStringLiteral("G1"), quantity, 3);
        EXPECT_TRUE(isDone(p.save()));
        return p.billNo();
    }

    // A receipt of C1 settling bill with pay and discount.
    static bill::Outcome receive(const QString& bill, double pay, double discount = 0,
                                 int kind = Settle) {
        FundBill r(receiptSide());
        EXPECT_TRUE(r.newBill());
        r.setPartner(QStringLiteral("C1"));
        r.setKind(kind);
        take(r, {bill});
        setThisPay(r, bill, pay, discount);
        r.header.amount = pay;
        r.header.account = QStringLiteral("现金");
        return r.save();
    }

    static QString advanceOf(double amount) {
        FundBill a(receiptSide());
        EXPECT_TRUE(a.newBill());
        a.setPartner(QStringLiteral("C1"));
        a.setKind(Advance);
        a.header.amount = amount;
        a.header.account = QStringLiteral("现金");
        EXPECT_TRUE(isDone(a.save()));
        return a.billNo();
    }

    // A return of one G1 at 5 offset against source.
    static void startOffsetReturn(stock::SalesReturnBill& r, const QString& source) {
        ASSERT_TRUE(isDone(r.newBill()));
        r.header.partnerCode = QStringLiteral("C1");
        r.header.storageCode = QStringLiteral("K1");
        r.header.sourceBill = source;
        r.header.refundType = stock::ReturnBill::Offset;
        addLine(r, QStringLiteral("G1"), 1, 5);
    }

    template <class Bill>
    static std::unique_ptr<bill::BillBase> shown(const QString& number) {
        auto b = std::make_unique<Bill>();
        EXPECT_TRUE(isDone(b->showBill(number)));
        return b;
    }
    static std::unique_ptr<bill::BillBase> shownReceipt(const QString& number) {
        auto b = std::make_unique<FundBill>(receiptSide());
        EXPECT_TRUE(isDone(b->showBill(number)));
        return b;
    }

    // Deletes number in another window (the question answered).
    template <class Bill>
    void deleteElsewhere(const QString& number) {
        removeBill<Bill>(number, m_messages);
    }

    static bool stored(const QString& table, const QString& key, const QString& number) {
        return scalar(QStringLiteral("select 1 from %1 where %2 = ?").arg(table, key), {number})
            .isValid();
    }
    // Settlement lines of a missing bill.
    static int orphanLines() {
        return scalar(
                   QStringLiteral("select count(*) from DetailGet d where d.BillNo <> '期初欠收' "
                                  "and not exists (select 1 from GoodsOut o where o.BillNo = "
                                  "d.BillNo)"))
            .toInt();
    }
};

// The kind's refusal is judged again after the question: a receipt, a sale, a return or an
// application of an advance saved in another window while it was open refuses the delete.
TEST_F(JudgedInTheWriteTest, ADeleteIsJudgedAgainAfterItsQuestion) {
    Login().IfExcess = false;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<bill::BillBase>()> shownBill;
        std::function<void(const QString& number)> meanwhile;
        QString refused;
        std::function<void()> after;
    };
    QString number;
    const QList<Case> cases = {
        {"a sale a receipt settles meanwhile",
         [&] { return shown<stock::SalesBill>(number = saleOf(2)); },
         [](const QString& n) { ASSERT_TRUE(isDone(receive(n, 10))); },
         QStringLiteral("单据已经开始收款,请先到收款单删除!"), [] { EXPECT_EQ(orphanLines(), 0); }},
        {"a sale a return offsets meanwhile",
         [&] { return shown<stock::SalesBill>(number = saleOf(2)); },
         [](const QString& n) {
             stock::SalesReturnBill r;
             startOffsetReturn(r, n);
             ASSERT_TRUE(isDone(r.save()));
         },
         QStringLiteral("单据已经开始收款,请先到收款单删除!"), [] { EXPECT_EQ(orphanLines(), 0); }},
        {"a purchase whose goods are sold meanwhile",
         [&] { return shown<stock::PurchaseBill>(number = purchaseOf(20)); },
         [](const QString&) { saleOf(110); }, QStringLiteral("G1 库存数量不足"),
         // 97 left by the cases before, 20 bought, 110 sold: the 7 stay.
         [] { EXPECT_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 7); }},
        {"an advance applied meanwhile", [&] { return shownReceipt(number = advanceOf(100)); },
         [](const QString&) {
             ASSERT_TRUE(isDone(receive(QStringLiteral("XS260102001"), 100, 0, ApplyAdvance)));
         },
         QStringLiteral("此预收款已被预收转应收"),
         [] { EXPECT_EQ(prepaid(QStringLiteral("Client"), QStringLiteral("C1")), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<bill::BillBase> b = c.shownBill();
        const QString table = b->masterTable();
        WriteWhileAsked asked([&] { c.meanwhile(number); });
        const bill::Outcome removed = b->remove();
        ASSERT_TRUE(asked.written());
        EXPECT_TRUE(refusal(removed).startsWith(c.refused)) << refusal(removed).toStdString();
        EXPECT_TRUE(stored(table, b->keyColumn(), number));
        c.after();
        expectAccountsAgree(c.name);
        expectPrepaidAgrees(c.name);
    }
}

// A receipt's discount and the unlinking of a sale's own receipt stamp the sale: an edit begun
// before either is refused, and writes neither the old discount nor the old payment back.
TEST_F(JudgedInTheWriteTest, AWriteToAnotherBillsRowStampsIt) {
    // The discount: a sale of 50, 40 received and 10 given off in the receipt window.
    const QString sale = saleOf(10);
    stock::SalesBill here;
    ASSERT_TRUE(isDone(here.showBill(sale)));
    ASSERT_TRUE(isDone(here.beginEdit()));
    here.header.originalNo = QStringLiteral("票1");
    ASSERT_TRUE(isDone(receive(sale, 40, 10)));
    const bill::Outcome edited = here.save();
    EXPECT_TRUE(refusal(edited).startsWith(QStringLiteral("单据 %1 已被").arg(sale)))
        << refusal(edited).toStdString();
    EXPECT_TRUE(edited.reread);
    EXPECT_EQ(number(QStringLiteral("select DecSum from GoodsOut where BillNo = ?"), {sale}), 10);
    EXPECT_EQ(here.header.decSum, 10);  // shown as stored

    // The payment: a sale received at once; its receipt deleted in the receipt window.
    const QString paid = saleOf(10, 50);
    EXPECT_EQ(balance(QStringLiteral("现金")), 1090);
    stock::SalesBill there;
    ASSERT_TRUE(isDone(there.showBill(paid)));
    ASSERT_TRUE(isDone(there.beginEdit()));
    there.header.originalNo = QStringLiteral("票2");
    const QString receipt =
        scalar(QStringLiteral("select FundBillNo from GoodsOut where BillNo = ?"), {paid})
            .toString();
    {
        const std::unique_ptr<bill::BillBase> receiptWindow = shownReceipt(receipt);
        m_messages.answer(ui::okText());
        ASSERT_TRUE(isDone(receiptWindow->remove()));
    }
    EXPECT_EQ(balance(QStringLiteral("现金")), 1040);
    EXPECT_TRUE(refusal(there.save()).startsWith(QStringLiteral("单据 %1 已被").arg(paid)));
    EXPECT_EQ(balance(QStringLiteral("现金")), 1040);
    EXPECT_EQ(number(QStringLiteral("select PaySum from GoodsOut where BillNo = ?"), {paid}), 0);
    expectAccountsAgree("unlinked");
}

// A month closed by another program while a bill of it is edited or asked about: the edit may not
// take the bill out of it, nor the delete take it away.
TEST_F(JudgedInTheWriteTest, TheStoredBillsMonthIsJudgedInsideTheWrite) {
    const QString closeJanuary =
        QStringLiteral("insert into Monstat (Years, Months, Dates) values (2026, 1, '2026-02-01')");
    const QString sale = saleOf(2);
    stock::SalesBill here;
    ASSERT_TRUE(isDone(here.showBill(sale)));
    ASSERT_TRUE(isDone(here.beginEdit()));
    here.header.date = QDate(2026, 2, 3);
    {
        db::Connection other(conn().path());
        ASSERT_TRUE(other.open());
        other.execute(closeJanuary);
    }
    EXPECT_EQ(refusal(here.save()), QStringLiteral("单据已经月结,不能修改!"));
    EXPECT_EQ(scalar(QStringLiteral("select Dates from GoodsOut where BillNo = ?"), {sale}),
              QStringLiteral("2026-01-05"));
    conn().execute(QStringLiteral("delete from Monstat"));

    stock::SalesBill shownHere;
    ASSERT_TRUE(isDone(shownHere.showBill(sale)));
    WriteWhileAsked asked([&] {
        db::Connection other(conn().path());
        ASSERT_TRUE(other.open());
        other.execute(closeJanuary);
    });
    EXPECT_EQ(refusal(shownHere.remove()), QStringLiteral("单据已经月结,不能删除!"));
    EXPECT_TRUE(stored(QStringLiteral("GoodsOut"), QStringLiteral("BillNo"), sale));
}

// A return against a sale that is not there, a receipt of a sale deleted since it was taken and
// an edit of a sale below what receipts settled since it was shown: each refused inside its save,
// saying why.
TEST_F(JudgedInTheWriteTest, ASaveIsJudgedByTheBillsItSettles) {
    // The return's source deleted after it was taken over, or never saved.
    for (const bool deleted : {true, false}) {
        const QString source = deleted ? saleOf(2) : QStringLiteral("XS260105099");
        stock::SalesReturnBill r;
        startOffsetReturn(r, source);
        if (deleted)
            deleteElsewhere<stock::SalesBill>(source);
        EXPECT_EQ(refusal(r.save()),
                  QStringLiteral("原单 %1 不存在(可能已被删除),不能保存!").arg(source));
        EXPECT_EQ(count(QStringLiteral("GoodsOutT")), 0);
        EXPECT_EQ(orphanLines(), 0);
    }

    // The receipt's sale deleted after it was taken.
    const QString gone = saleOf(2);
    FundBill receipt(receiptSide());
    ASSERT_TRUE(receipt.newBill());
    receipt.setPartner(QStringLiteral("C1"));
    take(receipt, {gone});
    setThisPay(receipt, gone, 10);
    receipt.header.amount = 10;
    receipt.header.account = QStringLiteral("现金");
    deleteElsewhere<stock::SalesBill>(gone);
    EXPECT_EQ(refusal(receipt.save()),
              QStringLiteral("第1行 %1: 销售单已被删除,不能保存!").arg(gone));
    EXPECT_EQ(orphanLines(), 0);

    // 50 received while the sale of 50 is edited down to 20.
    const QString sale = saleOf(10);
    stock::SalesBill here;
    ASSERT_TRUE(isDone(here.showBill(sale)));
    ASSERT_TRUE(isDone(here.beginEdit()));
    setLineValue(here, 0, QStringLiteral("Quantity"), 4);
    ASSERT_TRUE(isDone(receive(sale, 50)));
    EXPECT_EQ(
        refusal(here.save()),
        QStringLiteral("此单已结算50.00元,修改后的金额(减优惠)不能少于已结算的金额,不能保存!"));
    EXPECT_EQ(number(QStringLiteral("select sum(Sums) from DetailGsO where BillNo = ?"), {sale}),
              50);
    // Down to what was settled, it saves.
    setLineValue(here, 0, QStringLiteral("Quantity"), 10);
    here.header.originalNo = QStringLiteral("票");
    EXPECT_TRUE(isDone(here.save()));

    // An offset entered while the sale of 10.00 was owed, received in full meanwhile.
    const QString owed = saleOf(2);
    stock::SalesReturnBill late;
    startOffsetReturn(late, owed);
    ASSERT_TRUE(isDone(receive(owed, 10)));
    EXPECT_EQ(refusal(late.save()),
              owed + QStringLiteral("单未收金额为0.00元,本单冲减5.00元超过了未收金额,不能保存!"));
    EXPECT_EQ(count(QStringLiteral("GoodsOutT")), 0);
}

// The opening stock: the month and the entry judged inside the write, the entry's mark against
// the one it was shown with.
TEST_F(JudgedInTheWriteTest, AnOpeningEntryIsJudgedInsideItsWrite) {
    const stock::OpeningStock opening(conn());
    ASSERT_TRUE(isDone(opening.saveBatch(QStringLiteral("K2"), QString(),
                                         {{QStringLiteral("G2"), 10, 2, 20}}, false)));
    const qint64 id =
        scalar(QStringLiteral("select Id from FirstStock where GoodsId = 'G2' and StorageNo = "
                              "'K2'"))
            .toLongLong();
    const auto figures = [id] {
        return scalar(QStringLiteral("select f.Quantity || '|' || s.Quantity || '|' || "
                                     "s.FirstQty from FirstStock f join GoodsStock s on "
                                     "s.GoodsId = f.GoodsId and s.StorageNo = f.StorageNo "
                                     "where f.Id = ?"),
                      {id})
            .toString();
    };

    // Two PCs change the entry both showed: the second is told, not written over the first.
    const stock::OpeningEntry shownHere = opening.entry(id);
    const stock::OpeningEntry shownThere = opening.entry(id);
    ASSERT_TRUE(isDone(opening.edit(shownThere, 12, 2, 24, QString())));
    EXPECT_EQ(
        refusal(opening.edit(shownHere, 15, 2, 30, QString())),
        QStringLiteral("G2 在仓库 K2 的期初库存已被修改,本次修改没有存盘,请重新打开后再改。"));
    EXPECT_EQ(figures(), QStringLiteral("12.0|12.0|12.0"));

    // Another program closes the month, or deletes the entry, after the checks' reads.
    struct Case {
        const char* name;
        QString sql;
        std::function<bill::Outcome()> write;
        QString refused;
    };
    const QString closed = QStringLiteral("2026年1月已经月结,期初库存不能修改!");
    const QString closeJanuary =
        QStringLiteral("insert into Monstat (Years, Months, Dates) values (2026, 1, '2026-02-01')");
    const QList<Case> cases = {
        {"edit, month closed", closeJanuary,
         [&] { return opening.edit(opening.entry(id), 20, 2, 40, QString()); }, closed},
        {"delete, month closed", closeJanuary, [&] { return opening.remove(id); }, closed},
        {"edit, entry deleted", QStringLiteral("delete from FirstStock where Id = ?"),
         [&] { return opening.edit(opening.entry(id), 20, 2, 40, QString()); },
         QStringLiteral("记录不存在!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = figures();
        const QVariantList values = c.sql.contains(u'?') ? QVariantList{id} : QVariantList{};
        {
            HeldWrite held(conn().path(), c.sql, values);
            EXPECT_EQ(refusal(c.write()), c.refused);
            EXPECT_TRUE(held.committed());
        }
        if (c.sql == closeJanuary)
            EXPECT_EQ(figures(), before);
        else
            EXPECT_EQ(number(QStringLiteral("select FirstQty from GoodsStock where GoodsId = "
                                            "'G2' and StorageNo = 'K2'")),
                      12);
        conn().execute(QStringLiteral("delete from Monstat"));
    }

    // A batch that would overwrite, the month closed after it asked: refused, the figure stays.
    ASSERT_TRUE(isDone(opening.saveBatch(QStringLiteral("K1"), QString(),
                                         {{QStringLiteral("G3"), 5, 1, 5}}, false)));
    {
        HeldWrite held(conn().path(), closeJanuary);
        EXPECT_EQ(refusal(opening.saveBatch(QStringLiteral("K1"), QString(),
                                            {{QStringLiteral("G3"), 9, 1, 9}}, true)),
                  closed);
        EXPECT_TRUE(held.committed());
    }
    EXPECT_EQ(number(QStringLiteral("select Quantity from FirstStock where GoodsId = 'G3'")), 5);
}

}  // namespace
