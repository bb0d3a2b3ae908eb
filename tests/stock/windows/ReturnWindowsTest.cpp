#include "BillHelpers.h"
#include "WindowFixture.h"

#include "base/ReportTemplates.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmReportSet.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "stock/windows/FrmBillInT.h"
#include "stock/windows/FrmBillOutT.h"
#include "stock/windows/FrmFindSourceBill.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using namespace stock;

// The return windows driven by keys, their source pickers, message boxes and dialogs scripted.
class ReturnWindowsTest : public WindowFixture<StockFixture> {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        conn().execScript(
            QStringLiteral("insert into Operationer (Id, Name) values ('E1', '张三');"));
    }
    static void enter(QWidget* field, const QString& text) {
        field->setFocus();
        auto* e = qobject_cast<QLineEdit*>(field);
        if (e)
            e->clear();
        // Text no key press makes goes in as an input method would put it.
        if (e && text.toLatin1() != text.toUtf8())
            e->insert(text);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A new purchase return for S1 from K1, the focus on its source field.
    static void startReturn(TFrmBillInT& w) {
        show(&w);
        alt(&w, Qt::Key_A);
        enter(w.EditPartner, QStringLiteral("S1"));
        enter(w.EditStorage, QStringLiteral("K1"));
        w.EditSource->setFocus();
    }
    static QString saveBill(StockBill& b) {
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }
    static QString purchase(double pay) {
        PurchaseBill b;
        startPurchase(b);
        b.header.pay = pay;
        b.header.account = QStringLiteral("工行");
        addLine(b, QStringLiteral("G1"), 10, 3);
        addLine(b, QStringLiteral("G2"), 5, 1.2);
        return saveBill(b);
    }
    static QString sale(const QString& goods, double quantity, double price) {
        SalesBill b;
        startSale(b);
        addLine(b, goods, quantity, price);
        return saveBill(b);
    }
};

TEST_F(ReturnWindowsTest, PurchaseReturnEnteredFromItsSourceFoundEditedAndDeleted) {
    const QString source = purchase(20);
    TFrmBillInT w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("进货退货单"));
    EXPECT_FALSE(w.EditPay->isVisibleTo(&w));
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), bill::State::Add);
    EXPECT_TRUE(w.Radio1->isChecked());
    EXPECT_TRUE(w.Radio1->isEnabled());
    EXPECT_TRUE(w.EditAccount->isVisibleTo(&w));
    EXPECT_TRUE(w.EditPartner->hasFocus());

    // Header by keys as the fields read: the ticket above the partner, then from the partner on
    // to the source and the account beside it.
    QTest::keyClick(w.EditPartner, Qt::Key_Up);
    ASSERT_TRUE(w.EditOriginal->hasFocus());
    enter(w.EditOriginal, QStringLiteral("T-9"));
    EXPECT_TRUE(w.EditPartner->hasFocus());
    enter(w.EditPartner, QStringLiteral("S1"));
    enter(w.EditStorage, QStringLiteral("K1"));
    enter(w.EditOperationer, QStringLiteral("E1"));
    EXPECT_TRUE(w.EditSource->hasFocus());
    // Enter on the empty source opens its picker; closed without a bill, Enter moves on.
    next<TFrmFindSourceBill>([](TFrmFindSourceBill& p) { QTest::keyClick(&p, Qt::Key_Escape); });
    QTest::keyClick(w.EditSource, Qt::Key_Return);
    backFromDialog(&w);
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_TRUE(w.EditAccount->hasFocus());
    enter(w.EditAccount, QStringLiteral("现金"));
    w.EditSource->setFocus();

    // F5: the purchase bills of the month; the second line ticked, OK by Enter in the list.
    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        EXPECT_EQ(p.Bills.recordCount(), 1);
        EXPECT_EQ(p.TmpSelGoods.recordCount(), 2);
        p.DBGrid2->setFocus();
        p.TmpSelGoods.moveTo(1);
        QTest::keyClick(p.DBGrid2, Qt::Key_Space);
        QTest::keyClick(p.DBGrid1, Qt::Key_Return);
    });
    QTest::keyClick(w.EditSource, Qt::Key_F5);
    EXPECT_EQ(w.EditSource->text(), source);
    EXPECT_EQ(w.EditPartner->text(), QStringLiteral("华东五金"));
    EXPECT_EQ(lineValues(w.PurchaseReturn(), QStringLiteral("GoodsId")), QStringLiteral("G2"));
    EXPECT_EQ(lineValues(w.PurchaseReturn(), QStringLiteral("Quantity")), QStringLiteral("5"));

    // Two of the five go back.
    typeInto(w.DBGrid1, QStringLiteral("Quantity"), QStringLiteral("2"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("2.40"));
    shot(&w, QStringLiteral("bill-in-return"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    const QString saved = w.EditNo->text();
    EXPECT_EQ(saved, QStringLiteral("JT260105001"));
    EXPECT_FALSE(w.Radio1->isEnabled());
    EXPECT_EQ(w.ReportClass, QStringLiteral("GoodsInT1"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1002.4);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BackQty from DetailGsIn where GoodsId = 'G2'")),
                     2);

    // Found again from an empty window, edited (3 go back, refunded the same way) and deleted.
    alt(&w, Qt::Key_A);
    w.BtClose->click();
    next<TFrmFindBill>([](TFrmFindBill& f) {
        ASSERT_EQ(f.Bills.recordCount(), 1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    alt(&w, Qt::Key_F);
    ASSERT_EQ(w.EditNo->text(), saved);
    EXPECT_EQ(w.EditSource->text(), source);
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("现金"));
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    EXPECT_FALSE(w.Radio2->isEnabled());
    typeInto(w.DBGrid1, QStringLiteral("Quantity"), QStringLiteral("3"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1003.6);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BackQty from DetailGsIn where GoodsId = 'G2'")),
                     3);

    m_messages.answer(0);
    alt(&w, Qt::Key_D);
    EXPECT_EQ(count(QStringLiteral("GoodsInT")), 0);
    EXPECT_EQ(count(QStringLiteral("GoodsPay")), 1);  // the purchase's own payment stays
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1000);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BackQty from DetailGsIn where GoodsId = 'G2'")),
                     0);
    expectBooksBalance("window");
}

// After its source is picked, Alt+S in the goods cell of the lines saves the return, as from a
// header field, and types nothing into the cell.
TEST_F(ReturnWindowsTest, AltSInTheGoodsCellSavesTheReturn) {
    purchase(20);
    TFrmBillInT w;
    startReturn(w);
    // The refund is paid out of an account the bill names.
    enter(w.EditAccount, QStringLiteral("现金"));
    w.EditSource->setFocus();
    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        p.DBGrid2->setFocus();
        p.TmpSelGoods.moveTo(1);
        QTest::keyClick(p.DBGrid2, Qt::Key_Space);
        QTest::keyClick(p.DBGrid1, Qt::Key_Return);
    });
    QTest::keyClick(w.EditSource, Qt::Key_F5);
    ASSERT_EQ(lineValues(w.PurchaseReturn(), QStringLiteral("GoodsId")), QStringLiteral("G2"));
    typeInto(w.DBGrid1, QStringLiteral("Quantity"), QStringLiteral("2"));
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index());
    QApplication::setActiveWindow(&w);
    w.DBGrid1->setFocus();
    w.DBGrid1->showEditor();
    QWidget* cell = QApplication::focusWidget();
    ASSERT_EQ(cell, w.DBGrid1->inplaceEditor());
    m_messages.clear();
    pressAltKey(cell, Qt::Key_S);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(lineValues(w.PurchaseReturn(), QStringLiteral("GoodsId")), QStringLiteral("G2"));
}

TEST_F(ReturnWindowsTest, SalesReturnOffsetByKeysFromItsSource) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 1, 1, 1);
    sale(QStringLiteral("G2"), 0.5, 2);  // an older bill of other goods
    const QString source = sale(QStringLiteral("G1"), 4, 5);
    TFrmBillOutT w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("销售退货单"));
    alt(&w, Qt::Key_A);
    QTest::mouseClick(w.Radio2, Qt::LeftButton);
    EXPECT_FALSE(w.EditAccount->isVisibleTo(&w));
    enter(w.EditStorage, QStringLiteral("K1"));
    // The client comes with the source bill, its lines with 全选.
    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        EXPECT_EQ(p.Bills.recordCount(), 2);
        EXPECT_EQ(p.Bills.text(QStringLiteral("BillNo")), source);  // newest first
        EXPECT_FALSE(p.DBGrid2->columnByFieldName(QStringLiteral("Unit"))->visible());
        QTest::mouseClick(p.BtAll, Qt::LeftButton);
        QTest::mouseClick(p.BtOk, Qt::LeftButton);
    });
    w.EditSource->setFocus();
    QTest::keyClick(w.EditSource, Qt::Key_Plus);
    EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("C1"));
    EXPECT_EQ(lineValues(w.SalesReturn(), QStringLiteral("Quantity")), QStringLiteral("4"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("20.00"));
    shot(&w, QStringLiteral("bill-out-return"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("XT260105001"));
    EXPECT_EQ(w.ReportClass, QStringLiteral("GoodsOutT2"));
    EXPECT_TRUE(w.Radio2->isChecked());
    EXPECT_EQ(scalar(QStringLiteral("select PayType from GoodsGet where PaySum = 20")).toString(),
              QStringLiteral("退货冲应收"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 30);
    expectBooksBalance("sales return window");
}

// The partner chosen first: the source picker lists only its bills; the storage left empty is the
// source bill's.
TEST_F(ReturnWindowsTest, SourcePickerKeepsToThePartnerAndTheStorageComesFromTheSource) {
    purchase(0);  // from S1 into K1
    PurchaseBill other;
    startPurchase(other, QStringLiteral("K2"), QStringLiteral("S2"));
    addLine(other, QStringLiteral("G3"), 7, 0.5);
    const QString fromS2 = saveBill(other);

    TFrmBillInT w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("S2"));
    w.EditStorage->setValue({});  // no storage chosen
    w.EditStorage->clear();
    w.EditSource->setFocus();
    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        EXPECT_EQ(p.EditPartner->text(), QStringLiteral("南方机电"));
        ASSERT_EQ(p.Bills.recordCount(), 1);
        EXPECT_EQ(p.Bills.text(QStringLiteral("BillNo")), fromS2);
        QTest::mouseClick(p.BtAll, Qt::LeftButton);
        QTest::mouseClick(p.BtOk, Qt::LeftButton);
    });
    QTest::keyClick(w.EditSource, Qt::Key_F5);
    EXPECT_EQ(w.EditSource->text(), fromS2);
    EXPECT_EQ(w.EditStorage->Hint(), QStringLiteral("K2"));
    EXPECT_EQ(w.Return().header.storageCode, QStringLiteral("K2"));
}

TEST_F(ReturnWindowsTest, SourcePickerTicksLinesOfTheBillUnderTheCursorOnly) {
    const QString older = purchase(0);
    PurchaseBill other;
    startPurchase(other);
    addLine(other, QStringLiteral("G3"), 7, 0.5);
    const QString newer = saveBill(other);
    // A bill of last month is not listed until the period says so.
    conn().exec(QStringLiteral("update GoodsIn set Dates = '2025-12-30' where BillNo = ?"),
                {older});

    TFrmFindInBill p;
    next<TFrmFindInBill>([&](TFrmFindInBill& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("单据查询"));
        EXPECT_EQ(d.Date1->date(), QDate(2026, 1, 1));
        ASSERT_EQ(d.Bills.recordCount(), 1);
        d.Date1->setDate(QDate(2025, 12, 1));
        QTest::mouseClick(d.BtQuery, Qt::LeftButton);
        ASSERT_EQ(d.Bills.recordCount(), 2);
        EXPECT_EQ(d.Bills.text(QStringLiteral("BillNo")), newer);
        EXPECT_EQ(d.TmpSelGoods.text(QStringLiteral("GoodsId")), QStringLiteral("G3"));
        // Ticks on one bill are lost when the cursor moves to another and back.
        d.DBGrid2->setFocus();
        QTest::keyClick(d.DBGrid2, Qt::Key_Space);
        EXPECT_EQ(d.TickedLines().size(), 1);
        // A click on the 选定 box unticks and ticks it as Space does.
        const QRect box = d.DBGrid2->visualRect(d.DBGrid2->model()->index(
            0, d.DBGrid2->columnByFieldName(QStringLiteral("IsSelect"))->index()));
        QTest::mouseClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(d.TickedLines().size(), 0);
        QTest::mouseClick(d.DBGrid2->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(d.TickedLines().size(), 1);
        d.Bills.next();
        EXPECT_EQ(d.TmpSelGoods.recordCount(), 2);
        EXPECT_EQ(d.TickedLines().size(), 0);
        d.Bills.first();
        EXPECT_EQ(d.TickedLines().size(), 0);
        d.Bills.next();
        QTest::mouseClick(d.BtAll, Qt::LeftButton);
        ASSERT_EQ(d.TickedLines().size(), 2);
        EXPECT_DOUBLE_EQ(d.TickedLines()[0].quantity, 10);
        EXPECT_DOUBLE_EQ(d.TickedLines()[1].price, 1.2);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    ui::DialogRunner::instance().exec(&p);
    // Esc chooses nothing, also after ticks.
    EXPECT_TRUE(p.SelectedBillNo.isEmpty());
    EXPECT_TRUE(p.SelectedPartner.isEmpty());

    // A goods item that no longer exists drops out of the lines.
    conn().exec(QStringLiteral("delete from Goods where Id = 'G3'"));
    TFrmFindInBill q;
    next<TFrmFindInBill>([&](TFrmFindInBill& d) {
        EXPECT_EQ(d.TmpSelGoods.recordCount(), 0);
        QTest::mouseClick(d.BtOk, Qt::LeftButton);
    });
    ui::DialogRunner::instance().exec(&q);
    EXPECT_EQ(q.SelectedBillNo, newer);
    EXPECT_EQ(q.SelectedPartner, QStringLiteral("S1"));
    EXPECT_EQ(q.SelectedPartnerName, QStringLiteral("华东五金"));
    EXPECT_TRUE(q.TickedLines().isEmpty());
}

// The cells of a grid's row, in the order of the fields named, joined by "|".
QString rowCells(TKZCustomDBGrid* grid, int row, std::initializer_list<const char*> fields) {
    QStringList out;
    for (const char* f : fields)
        out << grid->cellText(row, grid->columnByFieldName(QString::fromLatin1(f))->index());
    return out.join(u'|');
}

// The source picker's bills and lines and the lines taken over show every figure at the set's
// decimals, the rebate and the tax rate at the price decimals: none raw as read.
TEST_F(ReturnWindowsTest, SourcePickerAndLinesShowFiguresAtTheSetsDecimals) {
    Login().QuantDeci = 3;
    Login().SumDeci = 3;
    Login().TaxRate = 0.17;
    purchase(0);
    TFrmBillInT w;
    startReturn(w);
    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        ASSERT_EQ(p.Bills.recordCount(), 1);
        EXPECT_EQ(rowCells(p.DBGrid1, 0, {"Sums"}), QStringLiteral("42.120"));
        ASSERT_EQ(p.TmpSelGoods.recordCount(), 2);
        EXPECT_EQ(rowCells(p.DBGrid2, 1, {"Quantity", "Price"}), QStringLiteral("5.000|1.20"));
        show(&p);
        shot(&p, QStringLiteral("return-source-picker"));
        p.DBGrid2->setFocus();
        p.TmpSelGoods.moveTo(1);
        QTest::keyClick(p.DBGrid2, Qt::Key_Space);
        QTest::keyClick(p.DBGrid1, Qt::Key_Return);
    });
    QTest::keyClick(w.EditSource, Qt::Key_F5);
    ASSERT_EQ(w.PurchaseReturn().lines().recordCount(), 1);
    EXPECT_EQ(rowCells(w.DBGrid1, 0, {"Quantity", "Price", "Rebate", "TaxRate", "Sums"}),
              QStringLiteral("5.000|1.20|0.00|0.17|7.020"));
    shot(&w, QStringLiteral("return-lines-decimals"));
}

TEST_F(ReturnWindowsTest, QuantityRulesOfThePurchaseReturn) {
    // The offset names a purchase that exists; 8 of its 10 are sold, leaving the 2 the rules
    // need (the stock is what its rows leave: a save values it from them).
    const QString source = purchase(0);
    sale(QStringLiteral("G1"), 8, 5);
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 2);
    TFrmBillInT w;
    show(&w);
    alt(&w, Qt::Key_A);
    QTest::mouseClick(w.Radio2, Qt::LeftButton);
    enter(w.EditPartner, QStringLiteral("S1"));
    enter(w.EditStorage, QStringLiteral("K1"));
    w.EditSource->setText(source);
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index());
    QTest::keyClicks(w.DBGrid1, QStringLiteral("G1"));
    QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
    ASSERT_EQ(lineValues(w.PurchaseReturn(), QStringLiteral("GoodsId")), QStringLiteral("G1"));

    struct Case {
        const char* quantity;
        bool negativeAllowed;
        QString warning;  // after leaving the cell
        QString refusal;  // of the save; empty: saved
        bool errorBox;
    };
    const QString shortMessage = QStringLiteral("G1 库存数量不足!\n库存为:2,少了1");
    const QList<Case> cases = {
        {"3", false, shortMessage, shortMessage, true},
        {"3", true, shortMessage, QString(), false},
        {"0", true, QString(), QStringLiteral("G1数量为零,不能存盘!"), true},
    };
    for (const Case& c : cases) {
        Login().IfExcess = c.negativeAllowed;
        m_messages.clear();
        typeInto(w.DBGrid1, QStringLiteral("Quantity"), QString::fromLatin1(c.quantity));
        EXPECT_EQ(m_messages.texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning})
            << c.quantity;
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(m_messages.requests().last().icon == ui::MsgIcon::Error, c.errorBox)
                << c.quantity;
        }
        m_messages.clear();
        if (c.refusal.isEmpty())
            continue;
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList{c.refusal}) << c.quantity;
        EXPECT_EQ(w.BillState(), bill::State::Add);
    }
    typeInto(w.DBGrid1, QStringLiteral("Quantity"), QStringLiteral("3"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, -1);
}

TEST_F(ReturnWindowsTest, BothReturnsPrintToPdfThroughTheTemplateOfTheirRefund) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    const QString bought = purchase(30);
    const QString sold = sale(QStringLiteral("G1"), 2, 5);
    PurchaseReturnBill in;
    ASSERT_TRUE(in.newBill());
    in.header.partnerCode = QStringLiteral("S1");
    in.header.storageCode = QStringLiteral("K1");
    in.header.sourceBill = bought;
    in.header.account = QStringLiteral("现金");
    addLine(in, QStringLiteral("G1"), 1, 3);
    saveBill(in);
    SalesReturnBill out;
    ASSERT_TRUE(out.newBill());
    out.header.partnerCode = QStringLiteral("C1");
    out.header.storageCode = QStringLiteral("K1");
    out.header.sourceBill = sold;
    out.header.refundType = ReturnBill::Offset;
    addLine(out, QStringLiteral("G1"), 2, 5);
    saveBill(out);

    ASSERT_TRUE(copyTemplates({QStringLiteral("GoodsInT1.rmf"), QStringLiteral("GoodsOutT2.rmf")}));
    QTemporaryDir dir;
    struct Case {
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        QStringList expected;
    };
    const QList<Case> cases = {
        {[] { return std::make_unique<TFrmBillInT>(); },
         {QStringLiteral("进货退货单"), QStringLiteral("JT260105001"), QStringLiteral("华东五金"),
          bought, QStringLiteral("直接退款"), QStringLiteral("现金"), QStringLiteral("螺丝")}},
        {[] { return std::make_unique<TFrmBillOutT>(); },
         {QStringLiteral("销售退货单"), QStringLiteral("XT260105001"), QStringLiteral("利民商店"),
          sold, QStringLiteral("10.00")}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMDIBaseBill> w = c.make();
        expectLastBillPrints(w.get(), dir, c.expected);
        w->close();
    }
}

// In a sales return Tab runs through the header first, the kind of refund among it, then the
// lines, the money and the bar's buttons; every stop shows its focus mark.
TEST_F(ReturnWindowsTest, TabRunsThroughTheHeaderFirstAndEveryStopShowsItsMark) {
    TFrmBillOutT w;
    show(&w);
    alt(&w, Qt::Key_A);
    w.DateTime->setFocus();
    QStringList stops;
    for (int i = 0; i < 24; ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QWidget* field = qobject_cast<QAbstractSpinBox*>(f->parentWidget()) ? f->parentWidget() : f;
        if (stops.contains(field->objectName()))
            break;
        stops << field->objectName();
        QStyleOption mark;
        mark.initFrom(f);
        EXPECT_TRUE(mark.state & QStyle::State_HasFocus) << stops.last().toStdString();
        EXPECT_TRUE(mark.state & QStyle::State_KeyboardFocusChange) << stops.last().toStdString();
        if (field == w.BtData || field == w.Radio1)
            shot(&w, QStringLiteral("sales-return-focus-on-") + field->objectName());
        // A button looks otherwise once the focus has left it.
        const QImage focused = f->grab().toImage();
        QTest::keyClick(f, Qt::Key_Tab);
        if (qobject_cast<QAbstractButton*>(f)) {
            EXPECT_NE(f->grab().toImage(), focused) << stops.last().toStdString();
        }
    }
    const qsizetype lines = stops.indexOf(QStringLiteral("DBGrid1"));
    ASSERT_GT(lines, 0) << stops.join(u' ').toStdString();
    for (const char* header : {"DateTime", "EditPartner", "EditStorage", "EditSource", "Radio1"})
        EXPECT_LT(stops.indexOf(QString::fromLatin1(header)), lines)
            << header << ": " << stops.join(u' ').toStdString();
    // The kind of refund reads before the source bill, beside which it stands below the client.
    EXPECT_LT(stops.indexOf(QStringLiteral("Radio1")), stops.indexOf(QStringLiteral("EditSource")))
        << stops.join(u' ').toStdString();
    EXPECT_GT(stops.indexOf(QStringLiteral("BtData")), lines) << stops.join(u' ').toStdString();
}

// In 单据查询 Tab goes from the bills to their lines, where Space ticks one; a bill taken with no
// line ticked is asked about first, and No keeps the picker on the lines.
TEST_F(ReturnWindowsTest, SourcePickerTabGoesToTheLinesAndABillWithNoLineTickedIsAsked) {
    purchase(0);
    TFrmFindInBill p;
    next<TFrmFindInBill>([&](TFrmFindInBill& d) {
        ASSERT_EQ(d.TmpSelGoods.recordCount(), 2);
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Tab);
        ASSERT_TRUE(d.DBGrid2->hasFocus());
        m_messages.answer(QStringLiteral("否"));
        QTest::keyClick(d.DBGrid2, Qt::Key_Return);
        EXPECT_TRUE(
            m_messages.lastText().startsWith(QStringLiteral("单据 %1 没有选定要退的商品")
                                                 .arg(d.Bills.text(QStringLiteral("BillNo")))));
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.DBGrid2->hasFocus());
        QTest::keyClick(d.DBGrid2, Qt::Key_Space);
        shot(&d, QStringLiteral("source-picker-line-ticked-by-space"));
        QTest::keyClick(d.DBGrid2, Qt::Key_Tab);
        ASSERT_TRUE(d.BtAll->hasFocus());
        QTest::keyClick(d.BtAll, Qt::Key_Tab);
        ASSERT_TRUE(d.BtOk->hasFocus());
        QTest::keyClick(d.BtOk, Qt::Key_Space);
    });
    m_messages.clear();
    EXPECT_EQ(ui::DialogRunner::instance().exec(&p), QDialog::Accepted);
    EXPECT_EQ(p.TickedLines().size(), 1);
    EXPECT_EQ(m_messages.texts().size(), 1);
}

}  // namespace

// In a sales return Enter on the empty 销售单号 opens the source picker, whose button Tab reaches
// right after the field; a bill taken there brings its lines and the focus into them.
TEST_F(ReturnWindowsTest, EnterOnTheEmptySourceOpensItsPickerThatTabReachesToo) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    const QString source = sale(QStringLiteral("G1"), 4, 5);
    TFrmBillOutT w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    enter(w.EditStorage, QStringLiteral("K1"));
    enter(w.EditOperationer, QString());
    ASSERT_TRUE(w.EditSource->hasFocus());
    QTest::keyClick(w.EditSource, Qt::Key_Tab);
    EXPECT_TRUE(w.BtSource->hasFocus());
    QTest::keyClick(w.BtSource, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w.EditSource->hasFocus());

    next<TFrmFindSourceBill>([&](TFrmFindSourceBill& p) {
        EXPECT_EQ(p.Bills.text(QStringLiteral("BillNo")), source);
        QTest::mouseClick(p.BtAll, Qt::LeftButton);
        QTest::mouseClick(p.BtOk, Qt::LeftButton);
    });
    QTest::keyClick(w.EditSource, Qt::Key_Return);
    backFromDialog(&w);
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_EQ(w.EditSource->text(), source);
    EXPECT_EQ(lineValues(w.SalesReturn(), QStringLiteral("Quantity")), QStringLiteral("4"));
    EXPECT_TRUE(w.DBGrid1->hasFocus());
}
