#include "BillHelpers.h"
#include "StockFixture.h"
#include "WindowFixture.h"

#include "base/CostColumns.h"
#include "base/ReportPrint.h"
#include "base/ReportTemplates.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "forms/FrmReportSet.h"
#include "masterdata/windows/FrmFindGoodsA.h"
#include "masterdata/windows/FrmShowStock.h"
#include "masterdata/windows/FrmStorageData.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "stock/windows/FrmAboutPrice.h"
#include "stock/windows/FrmBillIn.h"
#include "stock/windows/FrmBillInT.h"
#include "stock/windows/FrmBillOut.h"
#include "stock/windows/FrmBillOutT.h"
#include "stock/windows/FrmFindBill.h"
#include "stock/windows/FrmFindSourceBill.h"
#include "stock/windows/FrmFirstStock.h"
#include "stock/windows/FrmPayProc.h"
#include "stock/windows/FrmSelectOutOrder.h"
#include "stock/windows/FrmStockBills.h"
#include "stock/windows/FrmStockCheckCond.h"
#include "stock/windows/HeaderPickers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>
#include <type_traits>

namespace {

// The bill windows on an open account set, driven by keys; message boxes and dialogs scripted.
class BillWindowTest : public WindowFixture<StockFixture> {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        conn().execScript(
            QStringLiteral("update Goods set Barcode = '6901234567892' where Id = 'G3';"
                           "insert into Operationer (Id, Name) values ('E1', '张三');"));
    }
    // Types into a header field and leaves it with Enter.
    static void enter(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Types into the current grid cell and presses Enter.
    static void cell(TKZCustomDBGrid* grid, const QString& text) {
        grid->setFocus();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(
                grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid, text);
        } else {
            // Text no key press makes, as an input method would put it.
            grid->showEditor();
            grid->inplaceEditor()->setText(text);
            grid->inplaceEditor()->setModified(true);
        }
        QWidget* target = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
        QTest::keyClick(target, Qt::Key_Return);
    }
    // A window of a kind, showing a new bill being entered.
    static std::unique_ptr<TMDIBaseBill> newBill(
        const std::function<std::unique_ptr<TMDIBaseBill>()>& make) {
        std::unique_ptr<TMDIBaseBill> w = make();
        show(w.get());
        alt(w.get(), Qt::Key_A);
        return w;
    }
    // A new purchase from S1 into K1 by keys, the focus in its lines.
    void newPurchaseInK1(TFrmBillIn& w) {
        show(&w);
        alt(&w, Qt::Key_A);
        enter(w.EditPartner, QStringLiteral("S1"));
        enter(w.EditStorage, QStringLiteral("K1"));
        w.DBGrid1->setFocus();
    }
    // The picker ticks the rows of these codes and adds them with F2.
    void pickWithF2(const QStringList& codes) {
        next<TFrmFindGoodsA>([codes](TFrmFindGoodsA& p) {
            // The search the picker opened with is cleared: every goods item is listed.
            p.Edit1->selectAll();
            QTest::keyClick(p.Edit1, Qt::Key_Backspace);
            for (int r = 0; r < p.ADOQuery1.recordCount(); ++r) {
                p.ADOQuery1.moveTo(r);
                if (codes.contains(p.ADOQuery1.text(QStringLiteral("Id"))))
                    QTest::keyClick(p.DBGrid1, Qt::Key_Space);
            }
            QTest::keyClick(p.DBGrid1, Qt::Key_F2);
        });
    }
    // The goods picker: the search typed over whatever it opened with, one Enter takes the
    // highlighted row.
    void searchAndTake(const QString& search) {
        next<TFrmFindGoodsA>([search](TFrmFindGoodsA& p) {
            p.Edit1->selectAll();
            QTest::keyClicks(p.Edit1, search);
            ASSERT_EQ(p.ADOQuery1.text(QStringLiteral("Id")), search);
            QTest::keyClick(p.Edit1, Qt::Key_Return);
        });
    }
    // A sale being entered gets client C1, storage K1 and these goods picked into its lines.
    void fillSale(TFrmBillOut& w, const QStringList& goods) {
        enter(w.EditPartner, QStringLiteral("C1"));
        enter(w.EditStorage, QStringLiteral("K1"));
        w.DBGrid1->setSelectedIndex(
            w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index());
        w.DBGrid1->setFocus();
        pickWithF2(goods);
        QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    }
    // A new bill by keys: the partner and the storage typed (and the whole-bill discount, when
    // given), Enter through the rest of the header into the lines, the goods typed into the
    // first line.
    template <class Window>
    static void typeGoodsAfterHeader(Window& w, const QString& partner, const QString& goods,
                                     const QString& discount = {}) {
        show(&w);
        alt(&w, Qt::Key_A);
        ASSERT_EQ(w.BillState(), bill::State::Add);
        enter(w.EditPartner, partner);
        enter(w.EditStorage, QStringLiteral("K1"));
        if (!discount.isEmpty())
            enter(w.EditZhe, discount);
        for (int i = 0; i < 12 && !w.DBGrid1->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(w.DBGrid1->hasFocus());
        QTest::keyClicks(w.DBGrid1, goods);
        QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
        ASSERT_EQ(w.Lines().lines().text(QStringLiteral("GoodsId")), goods);
    }
    // 2 G1 at 5.00 sold to C1 out of K1's 10, typed by keys, and 全收: 10.00 received.
    void saleReceivedInFull(TFrmBillOut& w) {
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
        typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
        cell(w.DBGrid1, QStringLiteral("2"));
        cell(w.DBGrid1, QStringLiteral("5"));
        alt(&w, Qt::Key_K);
    }
};

}  // namespace

TEST_F(BillWindowTest, PurchaseEnteredByKeysThroughThePicker) {
    TFrmBillIn w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("进货入仓单"));
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    EXPECT_TRUE(w.EditPartner->hasFocus());

    enter(w.EditPartner, QStringLiteral("S1"));
    EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("S1"));
    EXPECT_TRUE(w.EditStorage->hasFocus());
    enter(w.EditStorage, QStringLiteral("K1"));
    EXPECT_EQ(w.Warehouse(), QStringLiteral("K1"));
    enter(w.EditOperationer, QStringLiteral("E1"));

    // F5 in the goods column: tick two goods and add them with F2.
    w.DBGrid1->setFocus();
    pickWithF2({QStringLiteral("G1"), QStringLiteral("G2")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Price")), QStringLiteral("3,1.2"));

    // Enter on the goods goes to the quantity; a typed quantity recomputes the amount.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    cell(w.DBGrid1, QStringLiteral("10"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Sums")), QStringLiteral("3,12"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("15.00"));
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("11.00"));

    // A barcode typed into a new line's goods cell.
    QTest::keyClick(w.DBGrid1, Qt::Key_F4);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    cell(w.DBGrid1, QStringLiteral("6901234567892"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2,G3"));
    shot(&w, QStringLiteral("bill-in"));

    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105001"));
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 3);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 10);
    EXPECT_EQ(scalar(QStringLiteral("select Supplier from GoodsIn")).toString(),
              QStringLiteral("S1"));
}

namespace {

// Saves a bill of one line from storage K1 through the logic, as an earlier session of the
// window would have; no price: the partner's default.
template <class Bill>
void saveTrade(const QString& partner, const QString& partnerName, const QString& goods,
               double quantity, std::optional<double> price = std::nullopt) {
    Bill b;
    ASSERT_TRUE(b.newBill());
    b.header.partnerCode = partner;
    b.header.partnerName = partnerName;
    b.header.storageCode = QStringLiteral("K1");
    b.header.storageName = QStringLiteral("一号库");
    b.lines().append();
    b.putGoods(goods);
    b.lines().setValue(QStringLiteral("Quantity"), quantity);
    if (price)
        b.lines().setValue(QStringLiteral("Price"), *price);
    b.recomputeLine();
    b.lines().post();
    ASSERT_TRUE(b.save());
}

void savePurchase(const QString& goods, double quantity, double price) {
    saveTrade<stock::PurchaseBill>(QStringLiteral("S1"), QStringLiteral("华东五金"), goods,
                                   quantity, price);
}

void saveSale(const QString& goods, double quantity) {
    saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"), goods, quantity);
}

}  // namespace

TEST_F(BillWindowTest, GoodsTypedAfterThePartnerTakeThePartnersRememberedPrice) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    savePurchase(QStringLiteral("G1"), 2, 2.8);
    {
        stock::SalesBill b;
        startSale(b);
        addLine(b, QStringLiteral("G1"), 1, 4.2);
        setLineValue(b, 0, QStringLiteral("Rebate"), 0.9);
        ASSERT_TRUE(b.save());
    }
    // The goods' own prices are 3 (in) and 5 (out): each window must show the partner's.
    auto line = [](stock::GoodsLines& b) -> QString {
        return b.lines().text(QStringLiteral("Price")) + u'/' +
               b.lines().text(QStringLiteral("Rebate"));
    };
    // A new bill of the window's kind for the partner, G1 typed in its first line.
    const auto priced = [&](auto window, const char* partner) {
        typename decltype(window)::type w;
        typeGoodsAfterHeader(w, QString::fromLatin1(partner), QStringLiteral("G1"));
        if (std::is_same_v<decltype(window), std::type_identity<TFrmBillOut>>)
            shot(&w, QStringLiteral("sale-remembered-price"));
        return line(w.Lines());
    };
    EXPECT_EQ(priced(std::type_identity<TFrmBillIn>{}, "S1"), QStringLiteral("2.8/0"));
    EXPECT_EQ(priced(std::type_identity<TFrmBillOut>{}, "C1"), QStringLiteral("4.2/0.9"));
    EXPECT_EQ(priced(std::type_identity<TFrmBillInT>{}, "S1"), QStringLiteral("2.8/0"));
    EXPECT_EQ(priced(std::type_identity<TFrmBillOutT>{}, "C1"), QStringLiteral("4.2/0.9"));
    // A partner without a memory: the goods' own price.
    EXPECT_EQ(priced(std::type_identity<TFrmBillIn>{}, "S2"), QStringLiteral("3/0"));
}

// A whole-bill discount typed for one sale stays with that sale: the client's next sale of the
// goods starts from the price without the rebate and is saved at its full amount.
TEST_F(BillWindowTest, AOneOffWholeBillDiscountIsNotTheClientsNextRebate) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    TFrmBillOut w;
    ASSERT_NO_FATAL_FAILURE(
        typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"), QStringLiteral("90")));
    for (const char* typed : {"20", "3"})
        cell(w.DBGrid1, QString::fromLatin1(typed));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Rebate")), QStringLiteral("0.9,"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Sums")), QStringLiteral("54,"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);

    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    EXPECT_TRUE(w.EditZhe->text().isEmpty());
    EXPECT_EQ(w.Lines().lines().text(QStringLiteral("Price")) + u'/' +
                  w.Lines().lines().text(QStringLiteral("Rebate")),
              QStringLiteral("3/0"));
    cell(w.DBGrid1, QStringLiteral("3"));
    cell(w.DBGrid1, QStringLiteral("3"));
    shot(&w, QStringLiteral("sale-after-whole-bill-discount"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select Sums from DetailGsO where BillNo = ?"), {w.EditNo->text()}),
        9);
}

// 整单折扣 typed and then emptied: the lines keep its rebate, shown as the bill's, and the client's
// next sale of the goods does not start from it. The empty line after the last stays empty.
TEST_F(BillWindowTest, AnEmptiedWholeBillDiscountLeavesItsRebateTheBillsAlone) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 2, 200);
    TFrmBillOut w;
    ASSERT_NO_FATAL_FAILURE(
        typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"), QStringLiteral("90")));
    for (const char* typed : {"20", "3"})
        cell(w.DBGrid1, QString::fromLatin1(typed));
    // Enter after the price began the next line: 整单折扣 typed again leaves it empty.
    ASSERT_EQ(w.Sales().lines().recordCount(), 2);
    enter(w.EditZhe, QStringLiteral("85"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Rebate")), QStringLiteral("0.85,"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Quantity")), QStringLiteral("20,"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Sums")), QStringLiteral("51,"));
    enter(w.EditZhe, QString());
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Rebate")), QStringLiteral("0.85,"));
    const auto rebateColor = [&w](int row) {
        QString text = w.DBGrid1->cellText(
            row, w.DBGrid1->columnByFieldName(QStringLiteral("Rebate"))->index());
        QColor color = Qt::black;
        w.DBGrid1->onGetCellTextStyle(row, QStringLiteral("Rebate"), text, color);
        return color;
    };
    EXPECT_EQ(rebateColor(0), TFrmTradeBill::WholeBillRebateColor());
    shot(&w, QStringLiteral("sale-whole-bill-discount-emptied"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select Rebate from DetailGsO where BillNo = ?"), {w.EditNo->text()}),
        0.85);

    // The next sale starts from the goods' own price; a rebate typed in the line is the line's
    // own, shown as such, and the client's next sale starts from it.
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    EXPECT_EQ(w.Lines().lines().text(QStringLiteral("Price")) + u'/' +
                  w.Lines().lines().text(QStringLiteral("Rebate")),
              QStringLiteral("3/0"));
    cell(w.DBGrid1, QStringLiteral("2"));
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Rebate"))->index());
    cell(w.DBGrid1, QStringLiteral("0.8"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Rebate")), QStringLiteral("0.8,"));
    EXPECT_EQ(rebateColor(0), QColor(Qt::black));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    EXPECT_EQ(w.Lines().lines().text(QStringLiteral("Rebate")), QStringLiteral("0.8"));
}

TEST_F(BillWindowTest, APinyinCodeOfOneGoodsItemTakesItWithOneEnter) {
    conn().execScript(QStringLiteral(
        "insert into Goods (Id, Name, Unit, InPrice, PY) values ('G4', '香油粉', '袋', 2, 'xyf'),"
        "('G5', '口腔素', '瓶', 1, 'kqs'), ('G6', '口腔刷', '把', 1, 'kqb');"));
    TFrmBillIn w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("S1"));
    enter(w.EditStorage, QStringLiteral("K1"));
    for (int i = 0; i < 12 && !w.DBGrid1->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(w.DBGrid1->hasFocus());
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));

    // One goods item has the code: no picker, the line goes on to its quantity and price, and
    // from the price to the next line.
    for (const char* typed : {"xyf", "2", "3", "kqs", "120", "0.95"})
        cell(w.DBGrid1, QString::fromLatin1(typed));
    EXPECT_EQ(m_dialogs.shown(), QStringList());
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G4,G5,"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Quantity")), QStringLiteral("2,120,"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Sums")), QStringLiteral("6,114,"));

    // Several have it: the picker, where one Enter takes the highlighted row.
    next<TFrmFindGoodsA>([](TFrmFindGoodsA& p) {
        EXPECT_EQ(p.Edit1->text(), QStringLiteral("kq"));
        EXPECT_EQ(p.ADOQuery1.recordCount(), 2);
        QTest::keyClick(p.Edit1, Qt::Key_Return);
    });
    cell(w.DBGrid1, QStringLiteral("kq"));
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G4,G5,G5"));
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    shot(&w, QStringLiteral("bill-in-pinyin"));
}

TEST_F(BillWindowTest, BillWindowsOpenInTheirLinesNeverOnAButton) {
    const std::function<std::unique_ptr<TMDIBaseBill>()> kinds[] = {
        [] { return std::make_unique<TFrmBillIn>(); },
        [] { return std::make_unique<TFrmBillOut>(); },
        [] { return std::make_unique<TFrmBillCheck>(); }};
    for (const auto& make : kinds) {
        std::unique_ptr<TMDIBaseBill> w = make();
        show(w.get());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr)
            << w->objectName().toStdString() << " " << focus->objectName().toStdString();
    }
}

TEST_F(BillWindowTest, TheFooterSpeaksOnlyOfASaveJustMadeAndTheMoneyFieldsShowTheirForm) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    pickWithF2({QStringLiteral("G1")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 JH260105001 已存盘"));
    // 新增 of a saved bill saves nothing: nothing to say.
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.LbSaved->text(), QString());
    enter(w.EditPartner, QStringLiteral("S1"));
    enter(w.EditStorage, QStringLiteral("K1"));

    // A whole-bill discount of 100 % is the full price: the lines at rebate 1, the field keeps
    // what was typed.
    enter(w.EditZhe, QStringLiteral("100"));
    EXPECT_EQ(w.EditZhe->text(), QStringLiteral("100"));
    w.DBGrid1->setFocus();
    pickWithF2({QStringLiteral("G2")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G2"));
    // An empty discount amount becomes a zero amount in the set's form.
    QTest::mouseClick(w.BtAllPay, Qt::LeftButton);
    EXPECT_EQ(w.EditDecSum->text(), QStringLiteral("0.00"));
    w.EditPay->clear();

    // 新增 with a bill entered saves it on its way and says so; 取消 leaves nothing to say.
    alt(&w, Qt::Key_A);
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 JH260105002 已存盘"));
    alt(&w, Qt::Key_C);
    EXPECT_EQ(w.LbSaved->text(), QString());
    EXPECT_EQ(m_messages.texts(), QStringList());
    shot(&w, QStringLiteral("bill-in-footer-after-cancel"));
}

TEST_F(BillWindowTest, SaleFoundPagedEditedAndDeleted) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    saveSale(QStringLiteral("G1"), 2);
    saveSale(QStringLiteral("G1"), 3);
    TFrmBillOut w;
    show(&w);
    EXPECT_FALSE(w.BtOrder->isVisible());
    next<TFrmFindBill>([](TFrmFindBill& f) {
        EXPECT_EQ(f.Bills.recordCount(), 2);
        EXPECT_EQ(f.DBGrid1->columns()->item(2)->title()->caption(), QStringLiteral("客户"));
        f.Bills.last();
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    alt(&w, Qt::Key_F);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
    EXPECT_EQ(w.EditPartner->text(), QStringLiteral("利民商店"));
    QTest::mouseClick(w.BtLast, Qt::LeftButton);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105002"));
    QTest::mouseClick(w.BtFirst, Qt::LeftButton);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
    QTest::mouseClick(w.BtNext, Qt::LeftButton);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105002"));

    // Edit: 3 become 6; the stock gives the difference.
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    w.DBGrid1->setFocus();
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    m_messages.clear();
    cell(w.DBGrid1, QStringLiteral("6"));
    EXPECT_EQ(m_messages.texts(), QStringList());  // 8 in stock and 3 saved on this line
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105002"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 2);
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 XS260105002 已存盘"));
    // Paged to another bill by Alt+PgUp, and back: the footer speaks of no bill it does not show.
    alt(&w, Qt::Key_PageUp);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
    EXPECT_EQ(w.LbSaved->text(), QString());
    alt(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105002"));

    // The bill deleted: the footer no longer says it is saved.
    m_messages.answer(0);
    alt(&w, Qt::Key_D);
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 8);
    EXPECT_TRUE(w.EditNo->text().isEmpty());
    EXPECT_EQ(w.LbSaved->text(), QString());
}

// One sale edited in two windows: the second save would drop the first's change; it is refused
// saying who saved the bill and when, and its window shows the bill as saved, to be edited again.
TEST_F(BillWindowTest, ASaleSavedInAnotherWindowSinceItWasShownIsNotOverwritten) {
    Login().UseName = QStringLiteral("张三");
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"),
                                QStringLiteral("G1"), 2, 3.0);
    const QString number = QStringLiteral("XS260105001");
    TFrmBillOut a;
    TFrmBillOut b;
    for (TFrmBillOut* w : {&a, &b}) {
        show(w);
        QTest::mouseClick(w->BtFirst, Qt::LeftButton);
        ASSERT_EQ(w->EditNo->text(), number);
        alt(w, Qt::Key_M);
        ASSERT_EQ(w->BillState(), bill::State::Edit);
    }
    const auto type = [this](TFrmBillOut& w, const char* field, const char* text) {
        show(&w);
        w.DBGrid1->setFocus();
        w.DBGrid1->setSelectedIndex(
            w.DBGrid1->columnByFieldName(QString::fromLatin1(field))->index());
        cell(w.DBGrid1, QString::fromLatin1(text));
    };
    const auto stored = [&] {
        return scalar(QStringLiteral("select Quantity || ' @ ' || Price from DetailGsO where "
                                     "BillNo = ?"),
                      {number})
            .toString();
    };
    type(a, "Quantity", "3");
    alt(&a, Qt::Key_S);
    ASSERT_EQ(a.BillState(), bill::State::Browse);
    EXPECT_EQ(stored(), QStringLiteral("3.0 @ 3.0"));

    type(b, "Price", "2.8");
    m_messages.clear();
    alt(&b, Qt::Key_S);
    const QString at =
        scalar(QStringLiteral("select ChangedAt from GoodsOut where BillNo = ?"), {number})
            .toString();
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("单据 %1 已被 张三 于 %2 修改,本次修改没有存盘,窗口显示的"
                                         "是它现在的内容。")
                              .arg(number, at)});
    EXPECT_EQ(stored(), QStringLiteral("3.0 @ 3.0"));
    EXPECT_EQ(b.BillState(), bill::State::Browse);
    EXPECT_EQ(b.LbState->text(), QStringLiteral("    状态:浏览"));
    EXPECT_EQ(b.EditNo->text(), number);
    EXPECT_EQ(lineValues(b.Lines(), QStringLiteral("Quantity")), QStringLiteral("3"));
    EXPECT_EQ(lineValues(b.Lines(), QStringLiteral("Price")), QStringLiteral("3"));

    // Edited again from what it shows now, its change is saved over the first.
    alt(&b, Qt::Key_M);
    ASSERT_EQ(b.BillState(), bill::State::Edit);
    type(b, "Price", "2.8");
    m_messages.clear();
    alt(&b, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(stored(), QStringLiteral("3.0 @ 2.8"));

    // The first window's footer still tells of its own save. Shown again and edited while the
    // other window saves the bill once more, its save is refused: the footer no longer says
    // saved beside the refusal.
    ASSERT_EQ(a.LbSaved->text(), QStringLiteral("单据 %1 已存盘").arg(number));
    alt(&a, Qt::Key_M);  // refused: the window shows the bill as it now stands
    alt(&a, Qt::Key_M);
    ASSERT_EQ(a.BillState(), bill::State::Edit);
    alt(&b, Qt::Key_M);
    ASSERT_EQ(b.BillState(), bill::State::Edit);
    type(b, "Quantity", "5");
    alt(&b, Qt::Key_S);
    ASSERT_EQ(stored(), QStringLiteral("5.0 @ 2.8"));
    type(a, "Quantity", "4");
    m_messages.clear();
    alt(&a, Qt::Key_S);
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_EQ(stored(), QStringLiteral("5.0 @ 2.8"));
    EXPECT_EQ(a.LbSaved->text(), QString());
}

TEST_F(BillWindowTest, PurchaseFoundPagedEditedAndDeleted) {
    savePurchase(QStringLiteral("G1"), 2, 3);
    savePurchase(QStringLiteral("G2"), 5, 1.2);
    savePurchase(QStringLiteral("G3"), 1, 0.5);
    TFrmBillIn w;
    show(&w);

    // The finder lists this month's bills, newest first; a number narrows them.
    QStringList listed;
    next<TFrmFindBill>([&listed](TFrmFindBill& f) {
        for (int r = 0; r < f.Bills.recordCount(); ++r)
            listed << f.Bills.valueAt(r, QStringLiteral("BillNo")).toString();
        QTest::keyClicks(f.EditBillNo, QStringLiteral("002"));
        QTest::mouseClick(f.BtQuery, Qt::LeftButton);
        ASSERT_EQ(f.Bills.recordCount(), 1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    alt(&w, Qt::Key_F);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("JH260105003"), QStringLiteral("JH260105002"),
                                   QStringLiteral("JH260105001")}));
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105002"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G2"));
    EXPECT_EQ(w.EditPartner->text(), QStringLiteral("华东五金"));
    EXPECT_EQ(w.EditStorage->text(), QStringLiteral("一号库"));
    EXPECT_TRUE(w.BtPrint->isEnabled());

    // First, prior, next, last; past the end the window says so and stays.
    struct Step {
        QToolButton* button;
        const char* number;
        const char* message;
    };
    const Step steps[] = {{w.BtFirst, "JH260105001", nullptr},
                          {w.BtPrior, "JH260105001", "已经是第一张单据!"},
                          {w.BtNext, "JH260105002", nullptr},
                          {w.BtLast, "JH260105003", nullptr},
                          {w.BtNext, "JH260105003", "已经是最后一张单据!"},
                          {w.BtPrior, "JH260105002", nullptr}};
    for (const Step& s : steps) {
        m_messages.clear();
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(w.EditNo->text(), QString::fromLatin1(s.number)) << s.number;
        EXPECT_EQ(m_messages.texts(),
                  s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList());
    }

    // Edit the quantity of the shown bill by keys and save under the same number.
    m_messages.clear();
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit) << m_messages.texts().join(u'|').toStdString();
    w.DBGrid1->setFocus();
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cell(w.DBGrid1, QStringLiteral("7"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105002"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Quantity from DetailGsIn where BillNo = "
                                           "'JH260105002'")),
                     7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 7);

    // Delete after the question; the window is left empty.
    m_messages.clear();
    m_messages.answer(0);
    alt(&w, Qt::Key_D);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("是否确定删除此单据？")});
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 2);
    EXPECT_FALSE(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity > 0);
    EXPECT_TRUE(w.EditNo->text().isEmpty());
    EXPECT_EQ(w.Purchase().lines().recordCount(), 0);
}

TEST_F(BillWindowTest, BadLineInputIsRefusedAndChangesNothing) {
    TFrmBillIn w;
    newPurchaseInK1(w);

    // A code that matches nothing opens the picker with it; cancelled, the line has no goods.
    QString preset;
    int candidates = -1;
    next<TFrmFindGoodsA>([&](TFrmFindGoodsA& p) {
        preset = p.Edit1->text();
        candidates = p.ADOQuery1.recordCount();
        p.BtCancel->click();
    });
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    cell(w.DBGrid1, QStringLiteral("NOSUCH"));
    EXPECT_EQ(preset, QStringLiteral("NOSUCH"));
    EXPECT_EQ(candidates, 0);
    EXPECT_TRUE(w.Purchase().lines().text(QStringLiteral("GoodsId")).isEmpty());
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));

    cell(w.DBGrid1, QStringLiteral("G1"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    const QString tooLong(10000, u'备');
    struct Case {
        const char* field;
        QString typed;
        QString message;
    };
    const QList<Case> cases = {
        {"Quantity", QStringLiteral("abc"), QStringLiteral("第1行 数量: 'abc' 不是有效的数值")},
        {"Quantity", QStringLiteral("nan"), QStringLiteral("第1行 数量: 'nan' 不是有效的数值")},
        {"Price", QStringLiteral("inf"), QStringLiteral("第1行 单价: 'inf' 不是有效的数值")},
        {"Price", QStringLiteral("1e300"),
         QStringLiteral("第1行 单价: '1e300' 超出范围(绝对值不能超过1000000000000)")},
        {"ReMarks", tooLong, QStringLiteral("备注不能超过200个字符!")},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        const QVariant before = w.Purchase().lines().value(field);
        w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(field)->index());
        m_messages.clear();
        cell(w.DBGrid1, c.typed);
        EXPECT_EQ(m_messages.texts(), QStringList{c.message}) << c.field;
        EXPECT_EQ(w.Purchase().lines().value(field), before) << c.field;
        EXPECT_EQ(w.EditSums->text(), QStringLiteral("3.00")) << c.field;
        // Leave the refused cell as it was.
        QTest::keyClick(w.DBGrid1->editorShown() ? static_cast<QWidget*>(w.DBGrid1->inplaceEditor())
                                                 : w.DBGrid1,
                        Qt::Key_Escape);
    }

    // A payment that is no number stops the save before anything is written.
    w.EditPay->setText(QStringLiteral("12abc"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("'12abc' 不是有效的数值")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
}

TEST_F(BillWindowTest, QuantityTypedWithMoreDecimalsIsRoundedWhenItsCellIsLeft) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    cell(w.DBGrid1, QStringLiteral("G1"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    cell(w.DBGrid1, QStringLiteral("0.333333"));
    // Two quantity decimals: 0.33 at 3 is 0.99, and so are the footer totals.
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Quantity")), QStringLiteral("0.33"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Sums")), QStringLiteral("0.99"));
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("0.33"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("0.99"));
    shot(&w, QStringLiteral("bill-in-rounded-quantity"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 0.33);
    expectBooksExact("saved");
}

TEST_F(BillWindowTest, BillLengthClosedMonthAndFailedSaveKeepTheBillOnScreen) {
    Login().BillLen = 2;
    TFrmBillIn w;
    newPurchaseInK1(w);

    // Three ticked goods on a bill of two lines: two lines and a message.
    pickWithF2({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据明细最多2行,不能再增加!")});
    m_messages.clear();
    QTest::keyClick(w.DBGrid1, Qt::Key_F4);
    QTest::keyClick(w.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(w.Purchase().lines().recordCount(), 2);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据明细最多2行,不能再增加!")});

    // A closed month, then a save the database refuses: the bill stays as it was.
    struct Case {
        const char* name;
        QString setup;
        QString undo;
        QString message;
    };
    const QList<Case> cases = {
        {"closed month", QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"),
         QStringLiteral("delete from Monstat"),
         QStringLiteral(
             "2026年1月已在另一台电脑上月结(在这张单据开始录入之后),这张单据不能再存入"
             "该月。现在未月结的月份从2026年2月起,请将录单日期改到2026年2月或以后再保存。")},
        {"failed save",
         QStringLiteral("create trigger FailLine before insert on DetailGsIn "
                        "when new.GoodsId = 'G2' begin select raise(abort, 'no'); end"),
         QStringLiteral("drop trigger FailLine"), QStringLiteral("存盘失败！")},
    };
    for (const Case& c : cases) {
        conn().exec(c.setup);
        m_messages.clear();
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.lastText().section(u'\n', 0, 0), c.message) << c.name;
        EXPECT_EQ(w.BillState(), bill::State::Add) << c.name;
        EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单")) << c.name;
        EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
        EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Sums")), QStringLiteral("3,1.2"));
        EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0) << c.name;
        EXPECT_EQ(count(QStringLiteral("GoodsStock")), 0) << c.name;
        conn().exec(c.undo);
    }
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105001"));
}

TEST_F(BillWindowTest, QuotesPercentAndUnderscoreSearchLiterally) {
    savePurchase(QStringLiteral("G1"), 2, 3);
    conn().exec(
        QStringLiteral("insert into Goods (Id, Name, Unit) values ('G_1', '百分%''号', '个')"));
    TFrmBillIn w;
    show(&w);
    for (const QString& text :
         {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\"")}) {
        int bills = -1, goods = -1;
        next<TFrmFindBill>([&](TFrmFindBill& f) {
            for (QLineEdit* e : {f.EditBillNo, f.EditGoods, f.EditPartner}) {
                e->setText(text);
                QTest::mouseClick(f.BtQuery, Qt::LeftButton);
                bills = std::max(bills, f.Bills.recordCount());
                e->clear();
            }
            f.BtCancel->click();
        });
        alt(&w, Qt::Key_F);
        alt(&w, Qt::Key_A);
        w.DBGrid1->setFocus();
        next<TFrmFindGoodsA>([&](TFrmFindGoodsA& p) {
            goods = p.ADOQuery1.recordCount();
            p.BtCancel->click();
        });
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w.DBGrid1, text);
        EXPECT_EQ(bills, 0) << text.toStdString();
        // Only the goods whose name holds the very character match it; no code begins with _.
        EXPECT_EQ(goods, text == QStringLiteral("'") || text == QStringLiteral("%") ? 1 : 0)
            << text.toStdString();
        EXPECT_TRUE(m_messages.texts().filter(QStringLiteral("SQL")).isEmpty());
        alt(&w, Qt::Key_C);
    }
}

// Alt and a letter reach the window's buttons from the editor of a grid cell as from a header
// field: Alt+S in the goods cell saves and types nothing into it.
TEST_F(BillWindowTest, AltShortcutsReachTheButtonsFromACellEditor) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    TFrmBillOut w;
    show(&w);
    alt(&w, Qt::Key_A);
    fillSale(w, {QStringLiteral("G1")});
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cell(w.DBGrid1, QStringLiteral("2"));
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    w.Sales().lines().moveTo(0);
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index());
    w.DBGrid1->setFocus();
    w.DBGrid1->showEditor();
    QWidget* editor = w.DBGrid1->inplaceEditor();
    ASSERT_TRUE(w.DBGrid1->editorShown());
    // The press as the cell gets it when the window's shortcuts did not take it first (an input
    // method, or a main window whose shortcuts do not reach the child).
    m_messages.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"));
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"));
    QApplication::sendEvent(editor, &release);
    waitForPressedButtons(&w);
    QApplication::processEvents();
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("GoodsId")), QStringLiteral("G1"));
    EXPECT_EQ(scalar(QStringLiteral("select GoodsId from DetailGsO")).toString(),
              QStringLiteral("G1"));
}

TEST_F(BillWindowTest, SaleWarnsOfStockAndPriceAndSaves) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    setStock(QStringLiteral("G2"), QStringLiteral("K1"), 8, 1, 8);
    TFrmBillOut w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("销售出仓单"));
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    EXPECT_EQ(w.EditDeliAddr->text(), QStringLiteral("北京路1号"));
    enter(w.EditStorage, QStringLiteral("K1"));
    w.DBGrid1->setFocus();
    pickWithF2({QStringLiteral("G1"), QStringLiteral("G2")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    // The retail price of goods never sold to this client.
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Price")), QStringLiteral("5,2"));

    // More than the stock: the save's own message, as an error box, while typing.
    w.Sales().lines().moveTo(0);
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    m_messages.clear();
    cell(w.DBGrid1, QStringLiteral("12"));
    ASSERT_EQ(m_messages.requests().size(), 1) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("G1 库存数量不足!\n库存为:10,少了2"));
    EXPECT_EQ(m_messages.requests().last().icon, ui::MsgIcon::Error);
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("G1 库存数量不足!\n库存为:10,少了2"));
    EXPECT_EQ(w.BillState(), bill::State::Add);

    // A price below the stock cost warns and stays.
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cell(w.DBGrid1, QStringLiteral("4"));
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Price"))->index());
    m_messages.clear();
    cell(w.DBGrid1, QStringLiteral("2.5"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("注意:销售价低于成本价!")});
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("Sums")), QStringLiteral("10,2"));
    shot(&w, QStringLiteral("bill-out"));

    // The Quantity column's menu shows the line's stock in the bill's storage (the Enter after
    // the price went on to the next line); F8 goes to the money received.
    w.Sales().lines().moveTo(0);
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    const QPoint at(5, 5);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, w.DBGrid1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.DBGrid1->viewport(), &menu);
    EXPECT_EQ(w.NStock->text(), QStringLiteral("库存数量:10"));
    w.StockMenu->close();
    QApplication::setActiveWindow(&w);
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_F8);
    EXPECT_TRUE(w.EditPay->hasFocus());

    // Receive everything at once into the cash account.
    QTest::mouseClick(w.BtAllPay, Qt::LeftButton);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("12.00"));
    w.EditAccount->setText(QStringLiteral("现金"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 6);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1012);
    EXPECT_EQ(scalar(QStringLiteral("select DeliAddr from GoodsOut")).toString(),
              QStringLiteral("北京路1号"));
}

namespace {

// Answers like the scripted messages and takes the focus as a message box does: the bill window
// is inactive while the box is up and comes back only after the command has run on.
class BoxLikeMessages : public ui::ScriptedMessages {
public:
    int ask(const ui::MessageRequest& request) override {
        QLineEdit box;
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QApplication::processEvents();
        box.hide();
        return ui::ScriptedMessages::ask(request);
    }
};

}  // namespace

TEST_F(BillWindowTest, AfterAMessageTheFocusIsBackInTheLinesAndNewSaysWhatItSaved) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    TFrmBillOut w;
    show(&w);
    alt(&w, Qt::Key_A);
    fillSale(w, {QStringLiteral("G1")});
    ASSERT_EQ(lineValues(w.Sales(), QStringLiteral("GoodsId")), QStringLiteral("G1"));

    BoxLikeMessages boxes;
    // The key goes wherever the window put its focus when it came back.
    const auto keyToFocus = [&w](Qt::Key key) {
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == w.DBGrid1 || (focus && w.DBGrid1->isAncestorOf(focus)))
            << (focus ? focus->objectName().toStdString() : "none");
        if (focus)
            QTest::keyClick(focus, key);
    };
    const struct {
        const char* column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Quantity", "12", "G1 库存数量不足!\n库存为:10,少了2"},
        {"Price", "2.5", "注意:销售价低于成本价!"},
    };
    for (const auto& c : cases) {
        w.Sales().lines().moveTo(0);
        w.DBGrid1->setSelectedIndex(
            w.DBGrid1->columnByFieldName(QString::fromLatin1(c.column))->index());
        boxes.clear();
        cell(w.DBGrid1, QString::fromLatin1(c.typed));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        // The next Enter goes on in the lines: no bill is saved, none begun.
        keyToFocus(Qt::Key_Return);
        EXPECT_EQ(w.BillState(), bill::State::Add) << c.column;
        EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0) << c.column;
        EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    }
    // The Enter after the price opened the next line.
    EXPECT_EQ(lineValues(w.Sales(), QStringLiteral("GoodsId")), QStringLiteral("G1,"));

    // 新增 saves the bill on its way and says so, as 保存 does.
    w.Sales().lines().moveTo(0);
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cell(w.DBGrid1, QStringLiteral("4"));
    boxes.clear();
    alt(&w, Qt::Key_A);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 1);
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 XS260105001 已存盘"));
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.Warehouse(), QStringLiteral("K1"));  // the storage used last
    fillSale(w, {QStringLiteral("G1")});
    alt(&w, Qt::Key_S);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(w.LbSaved->text(), QStringLiteral("单据 XS260105002 已存盘"));
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 2);
}

// The warning after a typed sale price tells a clerk without 查看成本价 nothing of the cost: on
// either side of it he hears the same, and only of the purchase prices he may see (G1's cost is
// 3, its last purchase price 2.5).
TEST_F(BillWindowTest, ASalePriceWarnsAClerkOfNoCost) {
    setStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 3, 30);
    const auto restore = qScopeGuard([] { SetUserSeesCosts(true); });
    const struct {
        const char* price;
        const char* owner;
        const char* clerk;
    } cases[] = {
        {"2.99", "注意:销售价低于成本价!", ""},
        {"3.01", "", ""},
        {"2.4", "注意:销售价低于成本价!", "注意:销售价低于上次进货价!"},
    };
    for (const bool sees : {true, false}) {
        SCOPED_TRACE(sees ? "owner" : "clerk");
        SetUserSeesCosts(sees);
        TFrmBillOut w;
        show(&w);
        alt(&w, Qt::Key_A);
        fillSale(w, {QStringLiteral("G1")});
        for (const auto& c : cases) {
            w.Sales().lines().moveTo(0);  // Enter after a price goes on to the next line
            w.DBGrid1->setSelectedIndex(
                w.DBGrid1->columnByFieldName(QStringLiteral("Price"))->index());
            m_messages.clear();
            cell(w.DBGrid1, QString::fromLatin1(c.price));
            const QString want = QString::fromUtf8(sees ? c.owner : c.clerk);
            EXPECT_EQ(m_messages.texts(), want.isEmpty() ? QStringList() : QStringList{want})
                << c.price;
        }
        EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0);  // nothing saved
    }
}

TEST_F(BillWindowTest, EscInThePickerOfAnEmptyGoodsCellAddsNothing) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    // Enter on the empty bill makes a line; Enter on its empty goods cell opens the picker.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    bool picked = false;
    next<TFrmFindGoodsA>([&picked](TFrmFindGoodsA& p) {
        picked = true;
        ASSERT_GT(p.ADOQuery1.recordCount(), 0);
        QTest::keyClick(p.DBGrid1, Qt::Key_Escape);
    });
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_TRUE(picked);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QString());
    EXPECT_EQ(w.BillState(), bill::State::Add);
}

// A click into the empty lines starts a line as Enter does; an Enter more on the empty goods cell
// after the last line goes on to the footer's payment, with no picker and no goods nobody chose.
TEST_F(BillWindowTest, AClickStartsALineAndAnEnterMoreEndsTheLines) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    const QPoint below(w.DBGrid1->viewport()->width() / 2, w.DBGrid1->viewport()->height() - 10);
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, below);
    ASSERT_EQ(w.Purchase().lines().recordCount(), 1);
    ASSERT_EQ(w.DBGrid1->currentColumn()->fieldName(), QStringLiteral("GoodsId"));
    QTest::keyClicks(w.DBGrid1, QStringLiteral("G1"));
    QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1"));

    // Enter through the line's cells to the next line.
    for (int i = 0; i < 12 && w.Purchase().lines().recordCount() < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.Purchase().lines().recordCount(), 2);
    ASSERT_EQ(w.DBGrid1->currentColumn()->fieldName(), QStringLiteral("GoodsId"));
    const qsizetype dialogsBefore = m_dialogs.shown().size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(m_dialogs.shown().size(), dialogsBefore);
    EXPECT_TRUE(w.EditPay->hasFocus());
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 1);
}

TEST_F(BillWindowTest, BothBillsPrintToPdfThroughTheirTemplates) {
    savePurchase(QStringLiteral("G1"), 4, 3);
    saveSale(QStringLiteral("G1"), 2);
    // The starting templates shipped beside the program.
    ASSERT_TRUE(copyTemplates({QStringLiteral("GoodsIn.rmf"), QStringLiteral("GoodsOut.rmf")}));
    QTemporaryDir out;
    struct Case {
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        QStringList expected;
    };
    const QList<Case> cases = {
        {[] { return std::make_unique<TFrmBillIn>(); },
         {QStringLiteral("进货入仓单"), QStringLiteral("JH260105001"), QStringLiteral("华东五金"),
          QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("12.00")}},
        {[] { return std::make_unique<TFrmBillOut>(); },
         {QStringLiteral("销售出仓单"), QStringLiteral("XS260105001"), QStringLiteral("利民商店"),
          QStringLiteral("螺丝"), QStringLiteral("10.00")}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMDIBaseBill> w = c.make();
        expectLastBillPrints(w.get(), out, c.expected);
        w->close();
    }
}

// ---- the stock bills without a partner, and the opening stock

TEST_F(BillWindowTest, TransferEnteredByKeysEditedFoundAndDeleted) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillMove w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("调 拨 单"));
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), bill::State::Add);
    EXPECT_TRUE(w.EditStorageOut->hasFocus());
    enter(w.EditStorageOut, QStringLiteral("K1"));
    EXPECT_TRUE(w.EditStorageIn->hasFocus());
    enter(w.EditStorageIn, QStringLiteral("K2"));
    enter(w.EditClerk, QStringLiteral("E1"));
    EXPECT_EQ(w.Warehouse(), QStringLiteral("K1"));
    // The last header field leads into the lines.
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    cell(w.DBGrid1, QStringLiteral("G1"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    EXPECT_DOUBLE_EQ(w.Transfer().lines().number(QStringLiteral("Price")), 2);
    cell(w.DBGrid1, QStringLiteral("4"));
    cell(w.DBGrid1, QStringLiteral("2.5"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("10.00"));
    cell(w.DBGrid1, QStringLiteral("G3"));
    cell(w.DBGrid1, QStringLiteral("abc"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("第2行 数量: 'abc' 不是有效的数值")});
    QTest::keyClick(
        w.DBGrid1->editorShown() ? static_cast<QWidget*>(w.DBGrid1->inplaceEditor()) : w.DBGrid1,
        Qt::Key_Escape);
    m_messages.clear();
    // G3 has no stock in K1.
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("G3 没有库存数量!")});
    EXPECT_EQ(count(QStringLiteral("GoodsMove")), 0);
    w.DBGrid1->setFocus();
    m_messages.answer(0);
    QTest::keyClick(w.DBGrid1, Qt::Key_F3);
    EXPECT_EQ(lineValues(w.Transfer(), QStringLiteral("GoodsId")), QStringLiteral("G1"));
    shot(&w, QStringLiteral("transfer"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("DB260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 6);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).quantity, 4);

    // Turned round, K2 would give what it only has through this bill.
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    enter(w.EditStorageOut, QStringLiteral("K2"));
    enter(w.EditStorageIn, QStringLiteral("K1"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("G1 库存数量不足!\n库存为:4,少了4")});
    EXPECT_EQ(w.BillState(), bill::State::Edit);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).quantity, 4);
    // Both sides one storage.
    enter(w.EditStorageOut, QStringLiteral("K1"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("调出仓和调入仓不能相同!")});
    alt(&w, Qt::Key_C);
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_TRUE(w.EditStorageOut->text().isEmpty());

    next<TFrmFindBill>([](TFrmFindBill& f) {
        EXPECT_EQ(f.Bills.recordCount(), 1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    alt(&w, Qt::Key_F);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("DB260105001"));
    m_messages.answer(0);
    alt(&w, Qt::Key_D);
    EXPECT_EQ(count(QStringLiteral("GoodsMove")), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 10);
    expectBooksBalance("transfer window");
}

// The storages and employees of the bills without a partner are looked up as the trade bills'
// are: Enter on a text that names no row opens the picker and moves on when it closes; leaving
// the field with such a text empties it; the counting employee's Enter moves on.
TEST_F(BillWindowTest, PlainBillsLookTheirHeaderUpAsTheTradeBills) {
    TFrmBillMove w;
    show(&w);
    alt(&w, Qt::Key_A);
    ASSERT_TRUE(w.EditStorageOut->hasFocus());
    QString preset;
    next<TFrmFindStorage>([&preset](TFrmFindStorage& p) {
        preset = p.SelectedId;
        static_cast<QDialog&>(p).reject();
    });
    enter(w.EditStorageOut, QStringLiteral("nowhere"));
    EXPECT_EQ(preset, QStringLiteral("nowhere"));
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(w.EditStorageIn->hasFocus());
    EXPECT_EQ(w.EditStorageOut->text(), QString());
    EXPECT_EQ(w.EditStorageOut->Hint(), QString());
    // F5 chooses; the out storage is the one the goods picker shows.
    next<TFrmFindStorage>([](TFrmFindStorage& p) {
        p.SelectedId = QStringLiteral("K2");
        p.accept();
    });
    w.EditStorageOut->setFocus();
    QTest::keyClick(w.EditStorageOut, Qt::Key_F5);
    EXPECT_EQ(w.EditStorageOut->Hint(), QStringLiteral("K2"));
    EXPECT_EQ(w.Warehouse(), QStringLiteral("K2"));
    EXPECT_EQ(m_dialogs.shown().size(), 2);
    alt(&w, Qt::Key_C);

    TFrmBillCheck c;
    show(&c);
    alt(&c, Qt::Key_A);
    enter(c.EditStorage, QStringLiteral("K1"));
    enter(c.EditClerk, QStringLiteral("nobody"));
    EXPECT_EQ(m_dialogs.shown().size(), 2);
    EXPECT_EQ(column(c.DBGrid1), QStringLiteral("GoodsId"));
    EXPECT_EQ(c.EditClerk->text(), QString());
    EXPECT_EQ(m_messages.texts(), QStringList());
    m_messages.answer(0);
}

// The storage picker of the opening stock and the stock count hands back no row for a text that
// names none (Esc on its empty list), and the row chosen for one that does.
TEST_F(BillWindowTest, TheStoragePickerTakesOnlyARowThatExists) {
    QWidget parent;
    const TMyEdit::PickerFn pick = stock::storagePicker(&parent);
    next<TFrmFindStorage>([](TFrmFindStorage& p) { p.accept(); });
    EXPECT_FALSE(pick(QStringLiteral("nowhere"), true).has_value());
    next<TFrmFindStorage>([](TFrmFindStorage& p) {
        p.SelectedId = QStringLiteral("K2");
        p.accept();
    });
    const std::optional<LookUp> chosen = pick(QStringLiteral("K"), true);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->code, QStringLiteral("K2"));
    EXPECT_EQ(chosen->name, QStringLiteral("二号库"));
    EXPECT_EQ(m_dialogs.pending(), 0);
}

// Enter in each header field goes where the kind's keys say: after its look-up the in storage of
// a transfer and the storage of a stock-take lead to the goods of the current line, while Down
// goes on to the next field; the other look-ups go to the next field.
TEST_F(BillWindowTest, EnterInTheHeaderGoesWhereEachKindSays) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        const char* field;
        const char* text;
        Qt::Key key;
        const char* next;  // the field focused next; empty: the goods of the current line
    };
    const auto transfer = [] { return std::make_unique<TFrmBillMove>(); };
    const auto stockTake = [] { return std::make_unique<TFrmBillCheck>(); };
    const Case cases[] = {
        {"transfer, out storage", transfer, "EditStorageOut", "K1", Qt::Key_Return,
         "EditStorageIn"},
        {"transfer, in storage", transfer, "EditStorageIn", "K2", Qt::Key_Return, ""},
        {"transfer, in storage, Down", transfer, "EditStorageIn", "K2", Qt::Key_Down, "EditClerk"},
        {"transfer, employee", transfer, "EditClerk", "E1", Qt::Key_Return, ""},
        {"stock-take, storage", stockTake, "EditStorage", "K1", Qt::Key_Return, ""},
        {"stock-take, storage, Down", stockTake, "EditStorage", "K1", Qt::Key_Down, "EditClerk"},
        {"other goods-out, storage", [] { return std::make_unique<TFrmBillOtherOut>(); },
         "EditStorage", "K1", Qt::Key_Return, "EditClerk"},
        {"re-pricing, storage", [] { return std::make_unique<TFrmBillChgPrice>(); }, "EditStorage",
         "K1", Qt::Key_Return, "EditRemark"},
        {"purchase, storage", [] { return std::make_unique<TFrmBillIn>(); }, "EditStorage", "K1",
         Qt::Key_Return, "EditOperationer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TMDIBaseBill> w = newBill(c.make);
        ASSERT_EQ(w->BillState(), bill::State::Add);
        auto* field = w->findChild<TMyEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.text));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(m_dialogs.shown(), QStringList());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (*c.next) {
            EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.next));
        } else {
            EXPECT_TRUE(focus == w->DBGrid1 || w->DBGrid1->isAncestorOf(focus));
            EXPECT_EQ(column(w->DBGrid1), QStringLiteral("GoodsId"));
        }
        alt(w.get(), Qt::Key_C);
    }
    EXPECT_EQ(m_messages.texts(), QStringList());
}

// 取消 asks before it drops lines typed in; a bill without lines goes at once.
TEST_F(BillWindowTest, CancelAsksBeforeItDropsTheLines) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    alt(&w, Qt::Key_C);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);

    typeGoodsAfterHeader(w, QStringLiteral("S1"), QStringLiteral("G1"));
    m_messages.answer(ui::noText());
    alt(&w, Qt::Key_C);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("当前单据尚未存盘,是否放弃?")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.Lines().lines().text(QStringLiteral("GoodsId")), QStringLiteral("G1"));
    m_messages.answer(ui::yesText());
    alt(&w, Qt::Key_C);
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0);
}

// A set with one storage: the first purchase and sale start in it.
TEST_F(BillWindowTest, TheOnlyStorageIsTheFirstBillsStorage) {
    conn().exec(QStringLiteral("delete from Storage where Id = 'K2'"));
    TFrmBillIn in;
    show(&in);
    alt(&in, Qt::Key_A);
    EXPECT_EQ(in.EditStorage->Hint(), QStringLiteral("K1"));
    TFrmBillOut out;
    show(&out);
    alt(&out, Qt::Key_A);
    EXPECT_EQ(out.EditStorage->Hint(), QStringLiteral("K1"));
}

// A new bill's header by Enter from its first field: never back up or to the left, so what is
// typed for the field a reader sees next lands there.
TEST_F(BillWindowTest, EnterInEveryHeaderGoesAsTheFieldsRead) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        const char* fields;  // the fields Enter went through
    };
    const Case cases[] = {
        {"purchase", [] { return std::make_unique<TFrmBillIn>(); },
         "EditPartner,EditStorage,EditOperationer,CmbPiao,EditZhe"},
        {"sale", [] { return std::make_unique<TFrmBillOut>(); },
         "EditPartner,EditStorage,EditOperationer,CmbPiao,EditZhe,EditLimitDay,EditDeliAddr"},
        {"purchase return", [] { return std::make_unique<TFrmBillInT>(); },
         "EditPartner,EditStorage,EditOperationer,EditSource,EditAccount"},
        {"sales return", [] { return std::make_unique<TFrmBillOutT>(); },
         "EditPartner,EditStorage,EditOperationer,EditSource,EditAccount"},
        {"other goods-in", [] { return std::make_unique<TFrmBillOtherIn>(); },
         "EditType,EditOriginal,EditStorage,EditClerk,EditRemark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TMDIBaseBill> w = newBill(c.make);
        ASSERT_EQ(w->BillState(), bill::State::Add);
        EXPECT_EQ(expectEnterGoesAsFieldsRead(w->Panel1).join(u','), QString::fromLatin1(c.fields));
        // A return offset against the balance goes through no account: Enter passes it over.
        if (auto* r = dynamic_cast<TFrmReturnBill*>(w.get())) {
            r->Radio2->click();
            r->EditPartner->setFocus();
            EXPECT_EQ(expectEnterGoesAsFieldsRead(w->Panel1).join(u','),
                      QStringLiteral("EditPartner,EditStorage,EditOperationer,EditSource"));
        }
        alt(w.get(), Qt::Key_C);
    }
}

// Esc closes the finders, choosers and viewers of the bill windows from each of their grids, as
// from their other fields (a grid keeps Esc for itself otherwise).
TEST_F(BillWindowTest, EscapeClosesTheBillDialogsFromTheirGrids) {
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> cases[] = {
        {"finder",
         [] {
             return std::make_unique<TFrmFindBill>(
                 *stock::billKindByMaster(QStringLiteral("GoodsIn")));
         }},
        {"source picker", [] { return std::make_unique<TFrmFindInBill>(); }},
        {"stock", [] { return std::make_unique<TFrmShowStock>(); }},
        {"sales orders", [] { return std::make_unique<TFrmSelectOutOrder>(QStringLiteral("C1")); }},
        {"payments", [] { return std::make_unique<TFrmPayProc>(QStringLiteral("JH260105001")); }},
        {"prices",
         [] {
             return std::make_unique<TFrmAboutPrice>(
                 QStringLiteral("G1"), TFrmAboutPrice::Suppliers, QStringLiteral("S1"));
         }},
    };
    for (const auto& [name, make] : cases) {
        const std::unique_ptr<QDialog> d = make();
        const QList<TKZCustomDBGrid*> grids = d->findChildren<TKZCustomDBGrid*>();
        ASSERT_FALSE(grids.isEmpty()) << name;
        for (TKZCustomDBGrid* grid : grids) {
            SCOPED_TRACE(std::string(name) + " " + grid->objectName().toStdString());
            show(d.get());
            grid->setFocus();
            ASSERT_TRUE(grid->hasFocus());
            QTest::keyClick(grid, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->result(), QDialog::Rejected);
        }
    }
}

// A header picker closed by Enter moves on to the next look-up field, which shows its code
// selected once the window is back: typing replaces it, and the bill takes what was typed.
TEST_F(BillWindowTest, TypingIntoTheFieldAPickerMovedOnToReplacesItsCode) {
    // Two suppliers the typed text names: the picker opens (one would be taken at once).
    conn().execScript(QStringLiteral("insert into Supplier (Id, Name) values ('S3', '华东电器');"));
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        const char* picked;  // the field whose picker takes the highlighted row
        const char* typed;   // names no row there
        const char* taken;
        const char* moved;  // the field it moves on to: holds K1, typed over with K2
        std::function<QString(TMDIBaseBill&)> logic;  // the code the bill has for moved
    };
    const Case cases[] = {
        {"purchase", [] { return std::make_unique<TFrmBillIn>(); }, "EditPartner", "华东", "S1",
         "EditStorage",
         [](TMDIBaseBill& w) { return static_cast<TFrmBillIn&>(w).Purchase().header.storageCode; }},
        {"transfer", [] { return std::make_unique<TFrmBillMove>(); }, "EditStorageOut", "K", "K1",
         "EditStorageIn",
         [](TMDIBaseBill& w) {
             return static_cast<TFrmBillMove&>(w).Transfer().header.inStorageCode;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TMDIBaseBill> w = newBill(c.make);
        ASSERT_EQ(w->BillState(), bill::State::Add);
        auto* picked = w->findChild<TMyEdit*>(QString::fromLatin1(c.picked));
        auto* moved = w->findChild<TMyEdit*>(QString::fromLatin1(c.moved));
        ASSERT_TRUE(picked && moved);
        enter(moved, QStringLiteral("K1"));
        next<TFrmFindCode>([](TFrmFindCode& p) {
            ASSERT_GE(p.ADOQuery1.recordCount(), 1);
            QTest::keyClick(p.Edit1, Qt::Key_Return);
        });
        picked->setFocus();
        picked->clear();
        // Typed as an input method puts it.
        picked->insert(QString::fromUtf8(c.typed));
        QTest::keyClick(picked, Qt::Key_Return);
        EXPECT_EQ(m_dialogs.pending(), 0);
        EXPECT_EQ(picked->Hint(), QString::fromLatin1(c.taken));
        backFromDialog(w.get());
        ASSERT_TRUE(moved->hasFocus());
        EXPECT_EQ(moved->text(), QStringLiteral("K1"));
        EXPECT_EQ(moved->selectedText(), QStringLiteral("K1"));
        QTest::keyClicks(moved, QStringLiteral("K2"));
        QTest::keyClick(moved, Qt::Key_Return);
        EXPECT_EQ(moved->Hint(), QStringLiteral("K2"));
        EXPECT_EQ(moved->text(), QStringLiteral("二号库"));
        // Goods typed into a line take the header as the screen has it.
        for (int i = 0; i < 12 && !w->DBGrid1->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(w->DBGrid1->hasFocus());
        QTest::keyClicks(w->DBGrid1, QStringLiteral("G1"));
        QTest::keyClick(w->DBGrid1->inplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(c.logic(*w), QStringLiteral("K2"));
        m_messages.answer(0);
        alt(w.get(), Qt::Key_C);
        m_messages.clear();
    }
}

// While a picker opened by F5 is showing, the trade bill's partner and storage are not looked up
// (and emptied as unknown): the text typed stays for when the picker closes without a choice.
TEST_F(BillWindowTest, ATradeBillsFieldIsNotLookedUpWhileItsPickerIsOpen) {
    TFrmBillIn w;
    show(&w);
    alt(&w, Qt::Key_A);
    for (TMyEdit* field : {w.EditPartner, w.EditStorage}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus();
        // Typed as an input method puts it.
        field->setText(QStringLiteral("华"));
        QString whilePicked = QStringLiteral("?");
        m_dialogs.onNext([&](QDialog* d) {
            QApplication::setActiveWindow(d);
            whilePicked = field->text();
            d->reject();
        });
        QTest::keyClick(field, Qt::Key_F5);
        QApplication::setActiveWindow(&w);
        EXPECT_EQ(whilePicked, QStringLiteral("华"));
        EXPECT_EQ(field->text(), QStringLiteral("华"));
        EXPECT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(m_messages.texts(), QStringList());
    m_messages.answer(0);
}

TEST_F(BillWindowTest, StockTakeFilledFromTheStorageCountedAndSaved) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2.5, 25);
    setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 0.5, 1, 0.5);
    setOpeningStock(QStringLiteral("G3"), QStringLiteral("K2"), 3, 1, 3);
    TFrmBillCheck w;
    show(&w);
    EXPECT_FALSE(w.BtEdit->isVisible());
    EXPECT_FALSE(w.BtDelete->isVisible());
    EXPECT_FALSE(w.BtFindGoods->isEnabled());
    w.FindGoodsClick();
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请先按新增!")});
    alt(&w, Qt::Key_A);
    EXPECT_TRUE(w.EditStorage->hasFocus());
    // Goods before a storage.
    m_messages.clear();
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(w.DBGrid1, QStringLiteral("G1"));
    EXPECT_EQ(m_messages.texts().value(0), QStringLiteral("请先输入仓库编码!"));

    // The batch fill: without a storage, then a quantity that is no number, then K1 with >= 1.
    m_messages.clear();
    next<TFrmStockCheckCond>([](TFrmStockCheckCond& d) { d.BtConfirm->click(); });
    alt(&w, Qt::Key_F);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("仓库不能为空,请重新选择")});
    m_messages.clear();
    next<TFrmStockCheckCond>([](TFrmStockCheckCond& d) {
        d.EditStorage->setFocus();
        QTest::keyClicks(d.EditStorage, QStringLiteral("K1"));
        d.EditQty->setFocus();
        QTest::keyClicks(d.EditQty, QStringLiteral("x1"));
        d.BtConfirm->click();
        EXPECT_EQ(d.result(), 0);
        d.EditQty->setText(QStringLiteral("1"));
        d.BtConfirm->click();
    });
    alt(&w, Qt::Key_F);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("'x1' 不是有效的数值")});
    EXPECT_EQ(w.EditStorage->text(), QStringLiteral("一号库"));
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("GoodsId")), QStringLiteral("G1"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity2"));
    cell(w.DBGrid1, QStringLiteral("8"));
    // Enter on the count opens the next line.
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Quantity")), QStringLiteral("-2,"));
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Sums")), QStringLiteral("-5,"));
    // Typed goods take their book quantity from the storage.
    cell(w.DBGrid1, QStringLiteral("G2"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity2"));
    cell(w.DBGrid1, QStringLiteral("1.5"));
    EXPECT_EQ(w.EditBook->text(), QStringLiteral("10.50"));
    EXPECT_EQ(w.EditCounted->text(), QStringLiteral("9.50"));
    shot(&w, QStringLiteral("stocktake"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("PD260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 8);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 1.5);
    EXPECT_FALSE(w.BtFindGoods->isEnabled());
    expectBooksBalance("stock-take window");
}

TEST_F(BillWindowTest, AStockTakeCountsTheLinesOfAnItemTogetherAndAsksWhenItsBookMoved) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillCheck w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditStorage, QStringLiteral("K1"));
    w.DBGrid1->setFocus();
    // G1 counted 3, then 4 more in a second line: that line shows book 0, the shelf holds 7.
    for (const char* counted : {"3", "4"}) {
        cell(w.DBGrid1, QStringLiteral("G1"));
        ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Quantity2"));
        cell(w.DBGrid1, QString::fromLatin1(counted));
    }
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Quantity1")), QStringLiteral("10,0,"));
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Quantity")), QStringLiteral("-7,4,"));
    EXPECT_EQ(w.EditBook->text(), QStringLiteral("10.00"));
    EXPECT_EQ(w.EditCounted->text(), QStringLiteral("7.00"));
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("-3.00"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("-6.00"));

    // Another window sells 2 before the save: the save asks, naming the line and both books;
    // 否 goes back to the bill showing them.
    const auto sell = [](double quantity) {
        stock::SalesBill sale;
        startSale(sale);
        addLine(sale, QStringLiteral("G1"), quantity, 5);
        ASSERT_TRUE(isDone(sale.save()));
    };
    sell(2);
    m_messages.clear();
    m_messages.answer(ui::noText());
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral(
                  "录入后其他单据已使帐面数量变动:\n第1行 螺丝: 帐面数量 10.00 已变为 8.00,盘点数"
                  "量 3.00 的盈亏由 -7.00 变为 -5.00\n盘点数量是现在货架上的数量吗?是: 按现在的"
                  "帐面数量保存;否: 返回单据,各行显示现在的帐面数量。")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(count(QStringLiteral("GoodsCheck")), 0);
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Quantity1")), QStringLiteral("8,0"));
    EXPECT_EQ(lineValues(w.StockTake(), QStringLiteral("Quantity")), QStringLiteral("-5,4"));
    EXPECT_EQ(w.EditBook->text(), QStringLiteral("8.00"));
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("-1.00"));
    shot(&w, QStringLiteral("stocktake-book-moved"));

    // Sold again: 是 saves against the book as it stands; the shelf holds 7.
    sell(1);
    m_messages.clear();
    m_messages.answer(ui::yesText());
    alt(&w, Qt::Key_S);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].contains(
        QStringLiteral("第1行 螺丝: 帐面数量 8.00 已变为 7.00,盘点数量 3.00 的盈亏由 -5.00 变为 "
                       "-4.00")));
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("PD260105001"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 14);
    expectBooksBalance("stock-take asked");
}

TEST_F(BillWindowTest, OtherBillsAndRepricingSavedByKeys) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    {
        TFrmBillOtherOut w;
        show(&w);
        alt(&w, Qt::Key_A);
        EXPECT_EQ(w.EditType->currentText(), QStringLiteral("报损"));
        EXPECT_TRUE(w.EditType->hasFocus());
        w.EditType->setFocus();
        w.EditType->lineEdit()->setText(QStringLiteral("自用"));
        QTest::keyClick(w.EditType->lineEdit(), Qt::Key_Return);
        enter(w.EditOriginal, QStringLiteral("P-1"));
        enter(w.EditStorage, QStringLiteral("K1"));
        enter(w.EditClerk, QStringLiteral("E1"));
        w.EditRemark->setFocus();
        w.EditRemark->setText(QStringLiteral("试用"));
        QTest::keyClick(w.EditRemark, Qt::Key_Return);
        cell(w.DBGrid1, QStringLiteral("G1"));
        // Leaving the quantity warns; the save refuses.
        cell(w.DBGrid1, QStringLiteral("11"));
        EXPECT_EQ(m_messages.texts(),
                  QStringList{QStringLiteral("G1 库存数量不足!\n库存为:10,少了1")});
        m_messages.clear();
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(),
                  QStringList{QStringLiteral("G1 库存数量不足!\n库存为:10,少了1")});
        w.DBGrid1->setSelectedIndex(
            w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
        cell(w.DBGrid1, QStringLiteral("3"));
        alt(&w, Qt::Key_S);
        ASSERT_EQ(w.EditNo->text(), QStringLiteral("QC260105001"));
        shot(&w, QStringLiteral("other-out"));
        EXPECT_EQ(scalar(QStringLiteral("select TypeOut || OriginalNo || Remarks || Clerk from "
                                        "GoodsOtherOut")),
                  QStringLiteral("自用P-1试用E1"));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 7);
    }
    {
        TFrmBillOtherIn w;
        show(&w);
        alt(&w, Qt::Key_A);
        EXPECT_EQ(w.EditType->currentText(), QStringLiteral("报溢"));
        enter(w.EditType->lineEdit(), QString());
        enter(w.EditOriginal, QString());
        enter(w.EditStorage, QStringLiteral("K2"));
        enter(w.EditClerk, QString());
        enter(w.EditRemark, QString());
        cell(w.DBGrid1, QStringLiteral("G1"));
        cell(w.DBGrid1, QStringLiteral("2"));
        alt(&w, Qt::Key_S);
        ASSERT_EQ(w.EditNo->text(), QStringLiteral("QJ260105001"));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K2")).quantity, 2);
    }
    {
        TFrmBillChgPrice w;
        show(&w);
        EXPECT_FALSE(w.BtEdit->isVisible());
        alt(&w, Qt::Key_A);
        enter(w.EditStorage, QStringLiteral("K1"));
        w.EditRemark->setText(QStringLiteral("调价"));
        QTest::keyClick(w.EditRemark, Qt::Key_Return);
        cell(w.DBGrid1, QStringLiteral("G2"));  // nothing of it in K1
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.lastText(), QStringLiteral("G2 库存数量不足,不能调价!"));
        w.DBGrid1->setFocus();
        m_messages.answer(0);
        QTest::keyClick(w.DBGrid1, Qt::Key_F3);
        m_messages.clear();
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w.DBGrid1, QStringLiteral("G1"));
        EXPECT_EQ(lineValues(w.Lines(), QStringLiteral("Quantity")), QStringLiteral("7"));
        w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Price"))->index());
        cell(w.DBGrid1, QStringLiteral("3"));
        alt(&w, Qt::Key_S);
        ASSERT_EQ(w.EditNo->text(), QStringLiteral("TJ260105001"));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).costSum, 21);
    }
    expectBooksBalance("other bills");
}

TEST_F(BillWindowTest, ClosedMonthRefusesTheNewKinds) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    TFrmBillMove w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditStorageOut, QStringLiteral("K1"));
    enter(w.EditStorageIn, QStringLiteral("K2"));
    enter(w.EditClerk, QString());
    cell(w.DBGrid1, QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("1"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("此月数据已经月结,请将录单日期修改正确!"));
    EXPECT_EQ(count(QStringLiteral("GoodsMove")), 0);
}

TEST_F(BillWindowTest, NewKindsPrintToPdfThroughTheirTemplates) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    ASSERT_TRUE(
        copyTemplates({QStringLiteral("GoodsMove.rmf"), QStringLiteral("GoodsCheck.rmf"),
                       QStringLiteral("GoodsOtherIn.rmf"), QStringLiteral("GoodsOtherOut.rmf"),
                       QStringLiteral("GoodsChgPrice.rmf")}));
    // One saved bill of each kind.
    auto save = [](stock::StockBill& b, auto setHeader, double quantity) {
        ASSERT_TRUE(b.newBill());
        setHeader();
        addLine(b, QStringLiteral("G1"), quantity, 2);
        ASSERT_TRUE(isDone(b.save()));
    };
    stock::TransferBill move;
    save(
        move,
        [&] {
            move.header.outStorageCode = QStringLiteral("K1");
            move.header.inStorageCode = QStringLiteral("K2");
        },
        1);
    stock::OtherInBill in;
    save(
        in, [&] { in.header.storageCode = QStringLiteral("K1"); }, 1);
    stock::OtherOutBill out;
    save(
        out, [&] { out.header.storageCode = QStringLiteral("K1"); }, 1);
    stock::RepricingBill price;
    save(
        price, [&] { price.header.storageCode = QStringLiteral("K1"); }, 9);
    stock::StockTakeBill take;
    ASSERT_TRUE(take.newBill());
    take.header.storageCode = QStringLiteral("K1");
    take.lines().append();
    ASSERT_TRUE(take.putCountedGoods(QStringLiteral("G1")));
    take.lines().post();
    ASSERT_TRUE(isDone(take.save()));

    QTemporaryDir dir;
    const QList<std::pair<std::function<std::unique_ptr<TMDIBaseBill>()>, QString>> cases = {
        {[] { return std::make_unique<TFrmBillMove>(); }, QStringLiteral("DB260105001")},
        {[] { return std::make_unique<TFrmBillOtherIn>(); }, QStringLiteral("QJ260105001")},
        {[] { return std::make_unique<TFrmBillOtherOut>(); }, QStringLiteral("QC260105001")},
        {[] { return std::make_unique<TFrmBillChgPrice>(); }, QStringLiteral("TJ260105001")},
        {[] { return std::make_unique<TFrmBillCheck>(); }, QStringLiteral("PD260105001")},
    };
    for (const auto& [make, number] : cases) {
        std::unique_ptr<TMDIBaseBill> w = make();
        show(w.get());
        QTest::mouseClick(w->BtLast, Qt::LeftButton);
        ASSERT_EQ(w->EditNo->text(), number);
        const QString pdf = dir.filePath(w->ModuleCode() + QStringLiteral(".pdf"));
        printToPdf(w.get(), pdf);
        EXPECT_EQ(m_messages.texts(), QStringList()) << number.toStdString();
        const QString text = pdfText(pdf);
        for (const QString& e : {number, QStringLiteral("螺丝")})
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        w->close();
    }
}

TEST_F(BillWindowTest, OpeningStockBatchFillListsTheGoodsAtQuantityZero) {
    Login().BillLen = 1;
    TFrmBillFirstStock b;
    show(&b);
    ASSERT_EQ(b.BillState(), bill::State::Add);
    // The fill keeps no bill length: every goods item of the condition, at its purchase price.
    next<TFrmStockFirstCond>([](TFrmStockFirstCond& c) {
        c.EditStorage->setValue({QStringLiteral("K1"), QStringLiteral("一号库")});
        c.EditName->setText(QStringLiteral("螺"));
        c.accept();
    });
    alt(&b, Qt::Key_F);
    EXPECT_EQ(b.EditStorage->Hint(), QStringLiteral("K1"));
    EXPECT_EQ(lineValues(b.Lines(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    EXPECT_EQ(lineValues(b.Lines(), QStringLiteral("Quantity")), QStringLiteral("0,0"));
    EXPECT_EQ(lineValues(b.Lines(), QStringLiteral("Price")), QStringLiteral("3,1.2"));
    EXPECT_EQ(column(b.DBGrid1), QStringLiteral("Quantity"));
    cell(b.DBGrid1, QStringLiteral("4"));
    alt(&b, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 4);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 0);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 2);
    // Browsing: the fill asks for 新增 first.
    alt(&b, Qt::Key_F);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请先按新增!")});
    b.close();
}

// Goods picked into the batch: ticked ones (加入单据) come without stock, a goods item chosen
// alone into a line keeps the line's quantity; saved so.
TEST_F(BillWindowTest, OpeningStockPickedGoodsComeWithoutQuantity) {
    TFrmBillFirstStock b;
    show(&b);
    ASSERT_EQ(b.BillState(), bill::State::Add);
    enter(b.EditStorage, QStringLiteral("K1"));
    enter(b.EditRemark, QString());
    cell(b.DBGrid1, QStringLiteral("G1"));
    cell(b.DBGrid1, QStringLiteral("5"));
    stock::GoodsLines& bill = b.Lines();
    ASSERT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("5"));
    // Another goods item chosen alone for the line: the picker opens on the line's goods, the
    // search typed over.
    b.DBGrid1->setSelectedIndex(b.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index());
    searchAndTake(QStringLiteral("G2"));
    QTest::keyClick(b.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G2"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("5"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Price")), QStringLiteral("1.2"));
    // Ticked goods: new lines at quantity 0.
    pickWithF2({QStringLiteral("G1"), QStringLiteral("G3")});
    QTest::keyClick(b.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G2,G1,G3"));
    EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("5,0,0"));
    alt(&b, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 3);
    for (const auto& [goods, quantity] : {std::pair{"G2", 5.0}, {"G1", 0.0}, {"G3", 0.0}}) {
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select Quantity from FirstStock where GoodsId = ?"),
                                {QString::fromLatin1(goods)}),
                         quantity)
            << goods;
        EXPECT_DOUBLE_EQ(stock(QString::fromLatin1(goods), QStringLiteral("K1")).quantity, quantity)
            << goods;
    }
    b.close();
}

// A line's goods replaced through the picker, in a new purchase and in the edit of a saved one:
// the line holds the new goods alone, and neither the saved lines nor the stock keep the old.
TEST_F(BillWindowTest, GoodsReplacedThroughThePickerLeaveNothingOfTheOld) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    cell(w.DBGrid1, QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("4"));
    const int goods = w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index();
    const QStringList kept = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    std::map<QString, double> before;
    for (const QString& g : kept)
        before[g] = stock(g, QStringLiteral("K1")).quantity;
    struct Step {
        const char* to;
        const char* stored;                // the goods of the saved lines
        std::map<QString, double> change;  // of the stock against before
    };
    const Step steps[] = {
        {"G2", "G2", {{QStringLiteral("G1"), 0}, {QStringLiteral("G2"), 1}}},
        {"G3",
         "G3",
         {{QStringLiteral("G1"), 0}, {QStringLiteral("G2"), 0}, {QStringLiteral("G3"), 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        if (w.BillState() == bill::State::Browse)
            alt(&w, Qt::Key_M);
        ASSERT_NE(w.BillState(), bill::State::Browse);
        w.DBGrid1->setFocus();
        w.DBGrid1->setSelectedIndex(goods);
        searchAndTake(QString::fromLatin1(step.to));
        QTest::keyClick(w.DBGrid1, Qt::Key_F5);
        EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")),
                  QString::fromLatin1(step.to));
        m_messages.clear();
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList());
        EXPECT_EQ(w.BillState(), bill::State::Browse);
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(GoodsId) from DetailGsIn")).toString(),
                  QString::fromLatin1(step.stored));
        for (const auto& [g, change] : step.change)
            EXPECT_DOUBLE_EQ(stock(g, QStringLiteral("K1")).quantity, before[g] + change)
                << g.toStdString();
    }
}

// A double click on a goods cell opens the picker with the cell's text, on the cell and in its
// editor, in the stock bills, the stock-take and the opening-stock batch.
TEST_F(BillWindowTest, DoubleClickOnAGoodsCellOpensThePicker) {
    TFrmBillIn in;
    TFrmBillCheck take;
    TFrmBillFirstStock opening;
    struct Case {
        const char* name;
        TMDIBaseBill* w;
        std::function<void()> lineOfG1;
    };
    const Case cases[] = {
        {"purchase", &in,
         [&] {
             newPurchaseInK1(in);
             QTest::keyClick(in.DBGrid1, Qt::Key_Return);
             cell(in.DBGrid1, QStringLiteral("G1"));
         }},
        {"stock-take", &take,
         [&] {
             show(&take);
             alt(&take, Qt::Key_A);
             enter(take.EditStorage, QStringLiteral("K1"));
             cell(take.DBGrid1, QStringLiteral("G1"));
         }},
        {"opening stock", &opening,
         [&] {
             show(&opening);
             enter(opening.EditStorage, QStringLiteral("K1"));
             enter(opening.EditRemark, QString());
             cell(opening.DBGrid1, QStringLiteral("G1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.lineOfG1();
        TKZFooterGrid* grid = c.w->DBGrid1;
        ASSERT_EQ(grid->dataSource()->text(QStringLiteral("GoodsId")), QStringLiteral("G1"));
        const int goods = grid->columnByFieldName(QStringLiteral("GoodsId"))->index();
        grid->setSelectedIndex(goods);
        QStringList presets;
        const auto cancel = [&presets](TFrmFindGoodsA& p) {
            presets << p.SelectedId;
            p.BtCancel->click();
        };
        next<TFrmFindGoodsA>(cancel);
        const QRect cellRect = grid->visualRect(grid->model()->index(0, goods));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        next<TFrmFindGoodsA>(cancel);
        grid->showEditor();
        ASSERT_TRUE(grid->editorShown());
        QTest::mouseDClick(grid->inplaceEditor(), Qt::LeftButton);
        EXPECT_EQ(presets, (QStringList{QStringLiteral("G1"), QStringLiteral("G1")}));
        EXPECT_EQ(grid->dataSource()->text(QStringLiteral("GoodsId")), QStringLiteral("G1"));
    }
}

// The stock-take names its date field by what it is.
TEST_F(BillWindowTest, StockTakeDateIsCaptionedAsTheCountDate) {
    TFrmBillCheck w;
    QString caption;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->buddy() == w.DateTime)
            caption = l->text();
    EXPECT_EQ(caption, QStringLiteral("盘点日期:"));
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("盘  点  单"));
}

TEST_F(BillWindowTest, OpeningStockEnteredInBatchesEditedDeletedAndLocked) {
    auto list = std::make_unique<TFrmFirstStock>();
    show(list.get());
    EXPECT_EQ(list->Data().recordCount(), 0);
    Login().BillLen = 3;
    // A batch for K1 by the line keys of the bills: a code, a barcode, a code that names nothing.
    next<TFrmBillFirstStock>([this](TFrmBillFirstStock& b) {
        show(&b);  // its buttons answer Alt and their letter
        EXPECT_EQ(b.BillState(), bill::State::Add);
        EXPECT_TRUE(b.EditStorage->hasFocus());
        enter(b.EditStorage, QStringLiteral("K1"));
        EXPECT_TRUE(b.EditRemark->hasFocus());
        b.EditRemark->setText(QStringLiteral("开帐"));
        QTest::keyClick(b.EditRemark, Qt::Key_Return);
        EXPECT_EQ(column(b.DBGrid1), QStringLiteral("GoodsId"));
        // A typed code: quantity 1 at the purchase price, with the unit.
        cell(b.DBGrid1, QStringLiteral("G1"));
        stock::GoodsLines& bill = b.Lines();
        EXPECT_EQ(lineValues(bill, QStringLiteral("Unit")), QStringLiteral("个"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("Quantity")), QStringLiteral("1"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("Price")), QStringLiteral("3"));
        EXPECT_EQ(column(b.DBGrid1), QStringLiteral("Quantity"));
        cell(b.DBGrid1, QStringLiteral("10"));
        cell(b.DBGrid1, QStringLiteral("2.5"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("Sums")), QStringLiteral("25,"));
        // Enter on the price finishes the line: a new one's goods cell. A barcode.
        EXPECT_EQ(column(b.DBGrid1), QStringLiteral("GoodsId"));
        cell(b.DBGrid1, QStringLiteral("6901234567892"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G1,G3"));
        QTest::keyClick(b.DBGrid1, Qt::Key_Return);
        QTest::keyClick(b.DBGrid1, Qt::Key_Return);
        // A code that names no goods item opens the picker with it.
        next<TFrmFindGoodsA>([](TFrmFindGoodsA& p) {
            EXPECT_EQ(p.SelectedId, QStringLiteral("螺"));
            p.ADOQuery1.locate(QStringLiteral("Id"), {QStringLiteral("G2")});
            QTest::keyClick(p.DBGrid1, Qt::Key_Return);
        });
        cell(b.DBGrid1, QStringLiteral("螺"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G1,G3,G2"));
        EXPECT_EQ(lineValues(bill, QStringLiteral("Price")), QStringLiteral("2.5,0.5,1.2"));
        // F4 keeps to the bill length.
        m_messages.clear();
        QTest::keyClick(b.DBGrid1, Qt::Key_F4);
        EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据明细最多3行,不能再增加!")});
        EXPECT_EQ(bill.lines().recordCount(), 3);
        EXPECT_EQ(b.EditSums->text(), QStringLiteral("26.70"));
        shot(&b, QStringLiteral("opening-batch"));
        m_messages.clear();
        alt(&b, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList());
        // Saved: the window says so and stays, empty, for the next batch.
        EXPECT_EQ(b.LbSaved->text(), QStringLiteral("期初库存已存盘: 仓库 K1, 3 种商品"));
        shot(&b, QStringLiteral("opening-saved"));
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(b.BillState(), bill::State::Browse);
        EXPECT_EQ(bill.lines().recordCount(), 0);
        EXPECT_EQ(b.EditStorage->text(), QString());

        // G1 in K1 again, not to be overwritten: left out, the new G4 saved.
        conn().exec(QStringLiteral(
            "insert into Goods (Id, Name, Unit, InPrice) values ('G4', '弹簧', '个', 2)"));
        alt(&b, Qt::Key_A);
        enter(b.EditStorage, QStringLiteral("K1"));
        enter(b.EditRemark, QString());
        cell(b.DBGrid1, QStringLiteral("G1"));
        cell(b.DBGrid1, QStringLiteral("7"));
        QTest::keyClick(b.DBGrid1, Qt::Key_Return);
        cell(b.DBGrid1, QStringLiteral("G4"));
        ASSERT_EQ(lineValues(bill, QStringLiteral("GoodsId")), QStringLiteral("G1,G4"));
        m_messages.answer(ui::noText());
        alt(&b, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(),
                  QStringList{QStringLiteral("如果同仓库同商品数据,是否覆盖以前的数据？")});
        EXPECT_EQ(b.BillState(), bill::State::Browse);
        EXPECT_EQ(b.LbSaved->text(),
                  QStringLiteral("期初库存已存盘: 仓库 K1, 1 种商品, 已有数据未覆盖: G1"));
        alt(&b, Qt::Key_E);
    });
    alt(list.get(), Qt::Key_A);
    ASSERT_EQ(list->Data().recordCount(), 4);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G4"), QStringLiteral("K1")).quantity, 1);
    EXPECT_EQ(scalar(QStringLiteral("select Remark from FirstStock where GoodsId = 'G1'")),
              QStringLiteral("开帐"));
    // Every figure of the list at the account's decimals.
    list->Data().first();
    QStringList shown;
    for (const char* f : {"Quantity", "Price", "Sums"})
        shown << list->DBGrid1->cellText(
            0, list->DBGrid1->columnByFieldName(QString::fromLatin1(f))->index());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("10.00"), QStringLiteral("2.50"),
                                  QStringLiteral("25.00")}));
    shot(list.get(), QStringLiteral("opening-list"));

    // 修改 the first entry: 12 at 2.5.
    list->Data().first();
    next<TFrmFirstStockEdit>([](TFrmFirstStockEdit& d) {
        EXPECT_EQ(d.EditGoods->text(), QStringLiteral("G1"));
        EXPECT_TRUE(d.EditGoods->isReadOnly());
        d.EditQuantity->setFocus();
        d.EditQuantity->selectAll();
        QTest::keyClicks(d.EditQuantity, QStringLiteral("12"));
        EXPECT_EQ(d.EditSum->text(), QStringLiteral("30.00"));
        d.SaveClick();
    });
    alt(list.get(), Qt::Key_M);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1"), QStringLiteral("K1")).quantity, 12);
    EXPECT_EQ(list->LbTotal->text(), QStringLiteral("成本金额 ：33.70"));

    // 删除 the last: its stock goes with it.
    list->Data().last();
    m_messages.answer(ui::okText());
    alt(list.get(), Qt::Key_D);
    EXPECT_EQ(count(QStringLiteral("FirstStock")), 3);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G4"), QStringLiteral("K1")).quantity, 0);
    expectBooksBalance("opening stock");
    list->close();

    // Once a month is closed the figures entered stay as they are.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    TFrmFirstStock locked;
    show(&locked);
    EXPECT_FALSE(locked.BtEdit->isEnabled());
    EXPECT_FALSE(locked.BtDelete->isEnabled());
    EXPECT_TRUE(locked.BtAdd->isEnabled());
}

// A click below the last line starts a line for the code typed next; a code typed over a filled
// line asks first, and No keeps the line as it was.
TEST_F(BillWindowTest, AClickBelowTheLinesStartsALineAndACodeOverAFilledLineAsksFirst) {
    TFrmBillIn w;
    newPurchaseInK1(w);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    cell(w.DBGrid1, QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("10"));
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("Price"));
    QTest::keyClicks(w.DBGrid1, QStringLiteral("5.1"));  // typed, not yet entered
    const data::DataSet& lines = w.Purchase().lines();
    const auto clickBelow = [&w] {
        QTest::mouseClick(
            w.DBGrid1->viewport(), Qt::LeftButton, {},
            QPoint(w.DBGrid1->viewport()->width() / 2, w.DBGrid1->viewport()->height() - 10));
    };
    clickBelow();
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.currentRow(), 1);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    QTest::keyClicks(w.DBGrid1, QStringLiteral("G2"));
    QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Quantity")), QStringLiteral("10,1"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Price")), QStringLiteral("5.1,1.2"));
    // The empty line a click made is where the next click goes.
    clickBelow();
    clickBelow();
    EXPECT_EQ(lines.recordCount(), 3);
    EXPECT_EQ(lines.currentRow(), 2);
    EXPECT_EQ(m_messages.texts(), QStringList());

    // A code typed into the first line's goods cell: the question, No by default.
    const int goods = w.DBGrid1->columnByFieldName(QStringLiteral("GoodsId"))->index();
    const auto typeOverFirstLine = [&](const QString& typed = QStringLiteral("G3")) {
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                          w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, goods)).center());
        ASSERT_EQ(lines.currentRow(), 0);
        QTest::keyClicks(w.DBGrid1, typed);
        QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
    };
    // The question names the goods that would come in, typed by search code, chosen in the
    // picker a search code of several opens, or typed by code.
    conn().exec(
        QStringLiteral("insert into Goods (Id, Name, Unit, PY) values "
                       "('G4', '香油粉', '袋', 'xyf'), ('G5', '口腔素', '瓶', 'kqs'), "
                       "('G6', '口腔刷', '把', 'kqb')"));
    typeOverFirstLine(QStringLiteral("xyf"));
    next<TFrmFindGoodsA>([](TFrmFindGoodsA& p) {
        ASSERT_EQ(p.ADOQuery1.recordCount(), 2);
        QTest::keyClick(p.Edit1, Qt::Key_Return);
    });
    typeOverFirstLine(QStringLiteral("kq"));
    EXPECT_EQ(m_dialogs.pending(), 0);
    typeOverFirstLine();
    EXPECT_EQ(m_messages.texts(),
              (QStringList{QStringLiteral("第1行已有商品 G1 螺丝,是否替换为 G4 香油粉?"),
                           QStringLiteral("第1行已有商品 G1 螺丝,是否替换为 G5 口腔素?"),
                           QStringLiteral("第1行已有商品 G1 螺丝,是否替换为 G3 垫片?")}));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2,"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Quantity")), QStringLiteral("10,1,"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Price")), QStringLiteral("5.1,1.2,"));
    EXPECT_EQ(w.DBGrid1->inplaceEditor()->text(), QStringLiteral("G1"));
    // Yes replaces it.
    m_messages.answer(0);
    typeOverFirstLine();
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G3,G2,"));
    shot(&w, QStringLiteral("bill-in-click-below"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 2);
}

// One Enter order in every bill's lines: the code, the quantity, the price (where the kind takes
// one), then the next line's code; 折扣 and 税率 are reached by Tab or a click.
TEST_F(BillWindowTest, EnterGoesFromTheCodeToTheQuantityAndPriceThenToTheNextLine) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillIn purchase;
    TFrmBillOut sale;
    TFrmBillMove transfer;
    TFrmBillCheck take;
    TFrmBillFirstStock opening;
    struct Case {
        const char* name;
        TMDIBaseBill* w;
        std::function<void()> typeG1;  // into the first line, by keys from the header
        const char* order;
    };
    const Case cases[] = {
        {"purchase", &purchase,
         [&] { typeGoodsAfterHeader(purchase, QStringLiteral("S1"), QStringLiteral("G1")); },
         "Quantity,Price,GoodsId"},
        {"sale", &sale,
         [&] { typeGoodsAfterHeader(sale, QStringLiteral("C1"), QStringLiteral("G1")); },
         "Quantity,Price,GoodsId"},
        {"transfer", &transfer,
         [&] {
             show(&transfer);
             alt(&transfer, Qt::Key_A);
             enter(transfer.EditStorageOut, QStringLiteral("K1"));
             enter(transfer.EditStorageIn, QStringLiteral("K2"));
             enter(transfer.EditClerk, QString());
             cell(transfer.DBGrid1, QStringLiteral("G1"));
         },
         "Quantity,Price,GoodsId"},
        {"stock-take", &take,
         [&] {
             show(&take);
             alt(&take, Qt::Key_A);
             enter(take.EditStorage, QStringLiteral("K1"));
             cell(take.DBGrid1, QStringLiteral("G1"));
         },
         "Quantity2,GoodsId"},
        {"opening stock", &opening,
         [&] {
             show(&opening);
             enter(opening.EditStorage, QStringLiteral("K1"));
             enter(opening.EditRemark, QString());
             cell(opening.DBGrid1, QStringLiteral("G1"));
         },
         "Quantity,Price,GoodsId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.typeG1();
        TKZFooterGrid* grid = c.w->DBGrid1;
        const data::DataSet& lines = c.w->Lines().lines();
        ASSERT_EQ(lines.text(QStringLiteral("GoodsId")), QStringLiteral("G1"));
        QStringList visited{column(grid)};
        for (int i = 0; i < 5 && lines.currentRow() == 0; ++i) {
            cell(grid, QStringLiteral("3"));
            visited << column(grid);
        }
        EXPECT_EQ(visited.join(u','), QString::fromLatin1(c.order));
        EXPECT_EQ(lines.currentRow(), 1);
        EXPECT_EQ(m_messages.texts(), QStringList());
    }
    // The next code lands in the next line; a refused figure names its line and column.
    cell(sale.DBGrid1, QStringLiteral("G1"));
    cell(sale.DBGrid1, QStringLiteral("1"));
    ASSERT_EQ(column(sale.DBGrid1), QStringLiteral("Price"));
    cell(sale.DBGrid1, QStringLiteral("sy2.00"));
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("第2行 单价: 'sy2.00' 不是有效的数值")});
    EXPECT_EQ(lineValues(sale.Sales(), QStringLiteral("GoodsId")), QStringLiteral("G1,G1"));
    shot(&sale, QStringLiteral("sale-enter-order"));
}

// 整单折扣 keeps what was typed, 100 too; every line's rebate shows at the account's price
// decimals, as does the tax rate.
TEST_F(BillWindowTest, AWholeBillDiscountStaysAsTypedAndTheLinesShowTheirRebate) {
    Login().PriceDeci = 3;
    TFrmBillIn w;
    newPurchaseInK1(w);
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);  // a first line
    cell(w.DBGrid1, QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("10"));  // at 3.000: 30.00
    const auto shown = [&w](const char* field) {
        const int c = w.DBGrid1->columnByFieldName(QString::fromLatin1(field))->index();
        return w.DBGrid1->model()->index(0, c).data().toString();
    };
    EXPECT_EQ(shown("Rebate"), QStringLiteral("0.000"));
    EXPECT_EQ(shown("TaxRate"), QStringLiteral("0.000"));
    const struct {
        const char *typed, *rebate, *sums;
    } cases[] = {
        {"100", "1.000", "30.00"},
        {"95", "0.950", "28.50"},
        {"87.5", "0.875", "26.25"},
    };
    for (const auto& c : cases) {
        enter(w.EditZhe, QString::fromLatin1(c.typed));
        EXPECT_FALSE(w.EditZhe->hasFocus()) << c.typed;
        EXPECT_EQ(w.EditZhe->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(shown("Rebate"), QString::fromLatin1(c.rebate)) << c.typed;
        EXPECT_EQ(w.EditSums->text(), QString::fromLatin1(c.sums)) << c.typed;
    }
    shot(&w, QStringLiteral("bill-in-whole-discount"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(w.EditZhe->text(), QStringLiteral("87.5"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select AZhe from GoodsIn")), 87.5);
}

// Text typed into the partner field that names no partner by code or name, but that the
// picker's search would narrow to one, takes it at once; several open the picker.
TEST_F(BillWindowTest, APartnerTypedThatTheSearchNarrowsToOneIsTakenWithOneEnter) {
    conn().execScript(
        QStringLiteral("update Client set PY = 'lmsd' where Id = 'C1';"
                       "insert into Client (Id, Name, PY) values ('C2', '利华超市', 'lhcs');"
                       "update Supplier set PY = 'hdwj' where Id = 'S1';"));
    TFrmBillOut sale;
    TFrmBillIn purchase;
    struct Case {
        const char* name;
        TFrmTradeBill* w;
        const char *typed, *code;
    };
    const Case cases[] = {{"sale", &sale, "lm", "C1"}, {"purchase", &purchase, "hd", "S1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.w);
        alt(c.w, Qt::Key_A);
        enter(c.w->EditPartner, QString::fromLatin1(c.typed));
        EXPECT_EQ(m_dialogs.shown(), QStringList());
        EXPECT_EQ(c.w->EditPartner->Hint(), QString::fromLatin1(c.code));
        EXPECT_TRUE(c.w->EditStorage->hasFocus());
    }
    // Two clients: the picker, where Enter takes the highlighted one.
    next<TFrmFindCode>([](TFrmFindCode& p) {
        EXPECT_EQ(p.ADOQuery1.recordCount(), 2);
        QTest::keyClick(p.Edit1, Qt::Key_Return);
    });
    enter(sale.EditPartner, QStringLiteral("l"));
    EXPECT_EQ(m_dialogs.shown().size(), 1);
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_FALSE(sale.EditPartner->Hint().isEmpty());
}

// A sale received in full, corrected to another total, asks whether the money received follows
// it; saved unchanged it asks nothing.
TEST_F(BillWindowTest, ACorrectedCashSaleAsksWhetherTheMoneyFollowsItsNewTotal) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillOut w;
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("2"));
    cell(w.DBGrid1, QStringLiteral("5"));
    QTest::mouseClick(w.BtAllPay, Qt::LeftButton);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("10.00"));
    w.EditAccount->setText(QStringLiteral("现金"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PaySum from GoodsOut")), 10);

    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());

    alt(&w, Qt::Key_M);
    const int quantity = w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index();
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                      w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, quantity)).center());
    QTest::keyClicks(w.DBGrid1, QStringLiteral("3"));
    QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("15.00"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral(
                  "收款金额仍为10.00,单据金额已改为15.00,是否将收款金额改为15.00?")});
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("15.00"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PaySum from GoodsOut")), 15);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select BalanceSum from AccountSet where Id = '现金'")),
                     1015);
}

// Money taken at the counter lands in an account: with two accounts the save names the field,
// Enter on it opens the accounts; with one account that one is taken.
TEST_F(BillWindowTest, ASaleReceivedInFullLandsInAnAccount) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    const auto balance = [](const char* account) {
        return number(QStringLiteral("select BalanceSum from AccountSet where Id = ?"),
                      {QString::fromUtf8(account)});
    };
    const auto journal = [](const char* account) {
        return number(QStringLiteral("select coalesce(sum(GetSum), 0) from FundGetPayDlt where "
                                     "AccountNo = ?"),
                      {QString::fromUtf8(account)});
    };
    TFrmBillOut w;
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("2"));
    cell(w.DBGrid1, QStringLiteral("5"));
    alt(&w, Qt::Key_K);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(w.EditAccount->text().isEmpty());
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请选择收款帐户,否则不能保存!")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0);

    // Enter on the empty account opens the accounts; the first, 工行, is taken.
    next<TFrmFindCode>([](TFrmFindCode& p) {
        ASSERT_EQ(p.ADOQuery1.recordCount(), 2);
        QTest::keyClick(p.Edit1, Qt::Key_Return);
    });
    w.EditAccount->setFocus();
    QTest::keyClick(w.EditAccount, Qt::Key_Return);
    backFromDialog(&w);
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("工行"));
    shot(&w, QStringLiteral("sale-received-into-account"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsOut")).toString(),
              QStringLiteral("工行"));
    EXPECT_DOUBLE_EQ(balance("工行"), 5010);
    EXPECT_DOUBLE_EQ(journal("工行"), 10);

    // A set of one account: a sale received in full without one goes into it.
    conn().exec(QStringLiteral("delete from AccountSet where Id = '工行'"));
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("1"));
    cell(w.DBGrid1, QStringLiteral("8.8"));
    alt(&w, Qt::Key_K);
    m_messages.clear();
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("现金"));
    EXPECT_DOUBLE_EQ(balance("现金"), 1008.8);
    EXPECT_DOUBLE_EQ(journal("现金"), 8.8);
}

// A save refused for a header field puts the focus in that field, so that the next keys land
// there: the account of money received in full, the client of a bill without one.
TEST_F(BillWindowTest, ASaveRefusedForAHeaderFieldPutsTheFocusInIt) {
    TFrmBillOut w;
    saleReceivedInFull(w);
    w.EditPay->setFocus();
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请选择收款帐户,否则不能保存!")});
    EXPECT_EQ(QApplication::focusWidget(), w.EditAccount);
    for (const QChar c : QStringLiteral("工行"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, c, {});
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("10.00"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsOut")).toString(),
              QStringLiteral("工行"));

    alt(&w, Qt::Key_A);
    w.EditPartner->clear();
    w.DBGrid1->setFocus();
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("请输入客户编码和仓库编码,否则不能保存!")});
    EXPECT_EQ(QApplication::focusWidget(), w.EditPartner);
}

// The account field finds an account by its initials as the client field finds a client; a text
// that names none is refused there and keeps the focus.
TEST_F(BillWindowTest, TheAccountFieldTakesInitialsAndRefusesATextNamingNone) {
    TFrmBillOut w;
    saleReceivedInFull(w);
    m_messages.clear();
    w.EditAccount->setFocus();
    QTest::keyClicks(w.EditAccount, QStringLiteral("zz"));
    QTest::keyClick(w.EditAccount, Qt::Key_Return);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("帐户 zz 不存在,请重新选择!")});
    EXPECT_EQ(QApplication::focusWidget(), w.EditAccount);
    // The text is selected: the next keys replace it.
    QTest::keyClicks(w.EditAccount, QStringLiteral("xj"));
    QTest::keyClick(w.EditAccount, Qt::Key_Return);
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("现金"));
    EXPECT_NE(QApplication::focusWidget(), w.EditAccount);
    m_messages.clear();
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo from GoodsOut")).toString(),
              QStringLiteral("现金"));
}

// A bill begun while its month was open, whose month another PC closed meanwhile, hears so at
// its save, with the month the books are open from.
TEST_F(BillWindowTest, AMonthClosedOnAnotherPcSinceTheBillWasBegunIsSaidAtTheSave) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillOut w;
    typeGoodsAfterHeader(w, QStringLiteral("C1"), QStringLiteral("G1"));
    cell(w.DBGrid1, QStringLiteral("1"));
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral(
                  "2026年1月已在另一台电脑上月结(在这张单据开始录入之后),这张单据不能再存入该月。"
                  "现在未月结的月份从2026年2月起,请将录单日期改到2026年2月或以后再保存。")});
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(lineValues(w.Lines(), QStringLiteral("GoodsId")), QStringLiteral("G1"));
    EXPECT_EQ(count(QStringLiteral("GoodsOut")), 0);
}

// The footer speaks of a save only while the bill it names stands as saved: not after an edit
// refused because another PC changed the bill, nor after the bill was deleted there.
TEST_F(BillWindowTest, TheFooterSaysNoSaveOfABillChangedOrDeletedElsewhere) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    TFrmBillOut a;
    TFrmBillOut b;
    const auto saveNew = [this, &a] {
        typeGoodsAfterHeader(a, QStringLiteral("C1"), QStringLiteral("G1"));
        cell(a.DBGrid1, QStringLiteral("1"));
        alt(&a, Qt::Key_S);
        EXPECT_EQ(a.LbSaved->text(), QStringLiteral("单据 %1 已存盘").arg(a.EditNo->text()));
    };
    saveNew();
    show(&b);
    QTest::mouseClick(b.BtLast, Qt::LeftButton);
    alt(&b, Qt::Key_M);
    alt(&b, Qt::Key_S);
    ASSERT_EQ(b.BillState(), bill::State::Browse);
    show(&a);
    m_messages.clear();
    alt(&a, Qt::Key_M);
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_EQ(a.BillState(), bill::State::Browse);
    EXPECT_EQ(a.LbSaved->text(), QString());

    saveNew();
    show(&b);
    QTest::mouseClick(b.BtLast, Qt::LeftButton);
    ASSERT_EQ(b.EditNo->text(), a.EditNo->text());
    m_messages.answer(0);
    alt(&b, Qt::Key_D);
    ASSERT_EQ(count(QStringLiteral("GoodsOut")), 1);
    show(&a);
    m_messages.clear();
    alt(&a, Qt::Key_M);
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_NE(a.EditNo->text().left(2), QStringLiteral("XS"));
    EXPECT_EQ(a.LbSaved->text(), QString());
}

// Tab and Shift+Tab go through the sales header as Enter does and stay in the bill; Esc out of a
// header picker after 修改 leaves every field as it was.
TEST_F(BillWindowTest, TabsAndAPickerLeftByEscStayInTheBill) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"),
                                QStringLiteral("G1"), 1, 3.0);
    saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"),
                                QStringLiteral("G1"), 2, 3.0);
    TFrmBillOut w;
    show(&w);
    alt(&w, Qt::Key_A);
    ASSERT_TRUE(w.EditPartner->hasFocus());
    const auto tab = [](bool back) {
        QWidget* f = QApplication::focusWidget();
        if (back)
            QTest::keyClick(f, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(f, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The line of an editable drop-down stands for it.
        if (now && qobject_cast<QComboBox*>(now->parentWidget()))
            now = now->parentWidget();
        return now ? now->objectName() : QString();
    };
    QStringList forward;
    for (int i = 0; i < 7; ++i)
        forward << tab(false);
    EXPECT_EQ(forward.join(u','), QStringLiteral("EditStorage,EditOperationer,CmbPiao,EditZhe,"
                                                 "EditLimitDay,EditDeliAddr,DBGrid1"));
    w.EditDeliAddr->setFocus();
    QStringList back;
    for (int i = 0; i < 4; ++i)
        back << tab(true);
    EXPECT_EQ(back.join(u','), QStringLiteral("EditLimitDay,EditZhe,CmbPiao,EditOperationer"));
    alt(&w, Qt::Key_C);

    QTest::mouseClick(w.BtFirst, Qt::LeftButton);
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("XS260105001"));

    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    for (TMyEdit* field : {w.EditStorage, w.EditPartner, w.EditOperationer}) {
        SCOPED_TRACE(field->objectName().toStdString());
        m_dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F5);
        backFromDialog(&w);
        EXPECT_EQ(m_dialogs.pending(), 0);
        EXPECT_EQ(w.EditStorage->Hint(), QStringLiteral("K1"));
        EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("C1"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(w.EditStorage->Hint(), QStringLiteral("K1"));
    }
    m_messages.clear();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select StorageNo from DetailGsO where BillNo = "
                                    "'XS260105001'"))
                  .toString(),
              QStringLiteral("K1"));
}

// 首单, 前单, 后单 and 末单 answer Alt with Home, PgUp, PgDn and End from the lines; while a bill
// is changed, 首单 and 末单 answer from a header field, a cell being typed and the money below the
// lines (the change given up only when the user says so), and the keys of 前单 and 后单, off then,
// change no field.
TEST_F(BillWindowTest, ThePagingKeysTurnTheBillsFromWhereverTheFocusIs) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    for (double quantity : {1.0, 2.0, 3.0})
        saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"),
                                    QStringLiteral("G1"), quantity, 3.0);
    TFrmBillOut w;
    show(&w);
    const auto page = [&w](QWidget* from, Qt::Key key) {
        from->setFocus();
        pressAltKey(from, key);
        return w.EditNo->text();
    };
    EXPECT_TRUE(w.BtLast->toolTip().contains(QStringLiteral("Alt+End")));
    EXPECT_EQ(page(w.DBGrid1, Qt::Key_End), QStringLiteral("XS260105003"));
    EXPECT_EQ(page(w.DBGrid1, Qt::Key_PageUp), QStringLiteral("XS260105002"));
    EXPECT_EQ(page(w.DBGrid1, Qt::Key_PageUp), QStringLiteral("XS260105001"));
    EXPECT_EQ(page(w.DBGrid1, Qt::Key_PageDown), QStringLiteral("XS260105002"));
    EXPECT_EQ(page(w.DBGrid1, Qt::Key_Home), QStringLiteral("XS260105001"));
    EXPECT_EQ(m_messages.texts(), QStringList());
    shot(&w, QStringLiteral("paging-keys"));

    // Changed: 前单 and 后单 are off, and their keys are not the field's (a date would step).
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    const QDate date = w.DateTime->date();
    EXPECT_EQ(page(w.DateTime, Qt::Key_PageDown), QStringLiteral("XS260105001"));
    EXPECT_EQ(page(w.DateTime, Qt::Key_PageUp), QStringLiteral("XS260105001"));
    EXPECT_EQ(w.DateTime->date(), date);
    EXPECT_EQ(w.BillState(), bill::State::Edit);

    // 末单 from the storage field: kept when the user says no, given up when yes.
    m_messages.answer(1);
    EXPECT_EQ(page(w.EditStorage, Qt::Key_End), QStringLiteral("XS260105001"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("当前单据尚未存盘,是否放弃?")});
    EXPECT_EQ(w.BillState(), bill::State::Edit);
    EXPECT_EQ(w.EditStorage->Hint(), QStringLiteral("K1"));
    m_messages.answer(0);
    EXPECT_EQ(page(w.EditStorage, Qt::Key_End), QStringLiteral("XS260105003"));
    EXPECT_EQ(w.BillState(), bill::State::Browse);

    // 首单 from a quantity being typed, then from the money paid.
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    w.DBGrid1->setFocus();
    QTest::keyClicks(w.DBGrid1, QStringLiteral("4"));
    ASSERT_TRUE(w.DBGrid1->editorShown());
    m_messages.answer(0);
    EXPECT_EQ(page(w.DBGrid1->inplaceEditor(), Qt::Key_Home), QStringLiteral("XS260105001"));
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select Quantity from DetailGsO where BillNo = 'XS260105003'"))
                  .toDouble(),
              3);
    alt(&w, Qt::Key_M);
    m_messages.answer(0);
    EXPECT_EQ(page(w.EditPay, Qt::Key_End), QStringLiteral("XS260105003"));
    EXPECT_EQ(w.BillState(), bill::State::Browse);
}

// A bill opened and changed: a header picker closed by Esc, however it was opened (F5, the
// keypad's +, Enter on text that names no row), leaves every look-up field of the header as it
// was, and the bill saves what they show.
TEST_F(BillWindowTest, AHeaderPickerLeftByEscKeepsEveryFieldOfAChangedBill) {
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 10, 2, 20);
    saveTrade<stock::PurchaseBill>(QStringLiteral("S1"), QStringLiteral("华东五金"),
                                   QStringLiteral("G1"), 1, 2.0);
    saveTrade<stock::SalesBill>(QStringLiteral("C1"), QStringLiteral("利民商店"),
                                QStringLiteral("G1"), 2, 3.0);
    stock::SalesReturnBill back;
    ASSERT_TRUE(back.newBill());
    back.header.partnerCode = QStringLiteral("C1");
    back.header.storageCode = QStringLiteral("K1");
    back.header.sourceBill = QStringLiteral("XS260105001");
    back.header.refundType = stock::ReturnBill::Offset;
    addLine(back, QStringLiteral("G1"), 1, 3);
    ASSERT_TRUE(isDone(back.save()));
    stock::TransferBill move;
    ASSERT_TRUE(move.newBill());
    move.header.outStorageCode = QStringLiteral("K1");
    move.header.inStorageCode = QStringLiteral("K2");
    addLine(move, QStringLiteral("G1"), 1, 2);
    ASSERT_TRUE(isDone(move.save()));

    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBaseBill>()> make;
        std::vector<std::pair<const char*, const char*>> fields;  // look-up field, its code
    };
    const Case cases[] = {
        {"sale",
         [] { return std::make_unique<TFrmBillOut>(); },
         {{"EditPartner", "C1"}, {"EditStorage", "K1"}, {"EditOperationer", "E1"}}},
        {"purchase",
         [] { return std::make_unique<TFrmBillIn>(); },
         {{"EditPartner", "S1"}, {"EditStorage", "K2"}, {"EditOperationer", "E1"}}},
        {"sales return",
         [] { return std::make_unique<TFrmBillOutT>(); },
         {{"EditPartner", "C1"}, {"EditStorage", "K2"}, {"EditOperationer", "E1"}}},
        {"transfer",
         [] { return std::make_unique<TFrmBillMove>(); },
         {{"EditStorageOut", "K1"}, {"EditStorageIn", "K2"}, {"EditClerk", "E1"}}},
    };
    struct Way {
        const char* name;
        std::function<void(TMyEdit*)> open;
    };
    const Way ways[] = {
        {"F5", [](TMyEdit* f) { QTest::keyClick(f, Qt::Key_F5); }},
        {"keypad +", [](TMyEdit* f) { QTest::keyClick(f, Qt::Key_Plus, Qt::KeypadModifier); }},
        {"Enter on text naming no row",
         [](TMyEdit* f) {
             f->selectAll();
             QTest::keyClicks(f, QStringLiteral("ZZ"));
             QTest::keyClick(f, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMDIBaseBill> w = c.make();
        show(w.get());
        QTest::mouseClick(w->BtLast, Qt::LeftButton);
        alt(w.get(), Qt::Key_M);
        ASSERT_EQ(w->BillState(), bill::State::Edit);
        QList<TMyEdit*> fields;
        for (const auto& [name, code] : c.fields) {
            fields << w->findChild<TMyEdit*>(QString::fromLatin1(name));
            ASSERT_NE(fields.last(), nullptr) << name;
            enter(fields.last(), QString::fromLatin1(code));
            ASSERT_EQ(fields.last()->Hint(), QString::fromLatin1(code));
        }
        const auto expectAsBefore = [&] {
            for (int i = 0; i < fields.size(); ++i) {
                EXPECT_EQ(fields[i]->Hint(), QString::fromLatin1(c.fields[i].second))
                    << c.fields[i].first;
                EXPECT_FALSE(fields[i]->text().isEmpty()) << c.fields[i].first;
            }
        };
        for (TMyEdit* field : fields)
            for (const Way& way : ways) {
                SCOPED_TRACE(field->objectName().toStdString() + " " + way.name);
                field->setFocus();
                m_dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
                way.open(field);
                backFromDialog(w.get());
                EXPECT_EQ(m_dialogs.pending(), 0);
                expectAsBefore();
                // Enter moves on from the field as it was.
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(m_dialogs.pending(), 0);
                expectAsBefore();
            }
        // The "..." buttons of the header (a return's source and account).
        for (QPushButton* b : w->Panel1->findChildren<QPushButton*>()) {
            if (b->text() != QStringLiteral("...") || !b->isEnabled() || !b->isVisible())
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            m_dialogs.onNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
            QTest::mouseClick(b, Qt::LeftButton);
            backFromDialog(w.get());
            EXPECT_EQ(m_dialogs.pending(), 0);
            expectAsBefore();
        }
        m_messages.clear();
        alt(w.get(), Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList());
        ASSERT_EQ(w->BillState(), bill::State::Browse);
        // Read back from the file.
        std::unique_ptr<TMDIBaseBill> again = c.make();
        show(again.get());
        QTest::mouseClick(again->BtLast, Qt::LeftButton);
        for (const auto& [name, code] : c.fields)
            EXPECT_EQ(again->findChild<TMyEdit*>(QString::fromLatin1(name))->Hint(),
                      QString::fromLatin1(code))
                << name;
    }
}

// A clerk without 查看成本价 whose save re-costs later bills is told which, never by how much:
// the amounts would give him the owner's cost price. Every way the note reaches him: a purchase
// and a transfer corrected under a later sale, a delete, the opening stock.
TEST_F(BillWindowTest, AClerkIsToldWhichBillsASaveRecostsButNotByHowMuch) {
    const auto restore = qScopeGuard([] { SetUserSeesCosts(true); });
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 100, 1, 100);
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K2"), 5, 5, 25);
    stock::PurchaseBill p;
    startPurchase(p);
    p.header.date = Login().SysDate.addDays(-1);
    addLine(p, QStringLiteral("G1"), 10, 2);
    ASSERT_TRUE(isDone(p.save()));
    stock::TransferBill t;
    ASSERT_TRUE(t.newBill());
    t.header.date = Login().SysDate.addDays(-1);
    t.header.outStorageCode = QStringLiteral("K1");
    t.header.inStorageCode = QStringLiteral("K2");
    addLine(t, QStringLiteral("G1"), 4, 2);
    ASSERT_TRUE(isDone(t.save()));
    stock::SalesBill k1;
    startSale(k1);
    addLine(k1, QStringLiteral("G1"), 4, 6);
    ASSERT_TRUE(isDone(k1.save()));
    stock::SalesBill k2;
    startSale(k2, QStringLiteral("K2"));
    addLine(k2, QStringLiteral("G1"), 2, 6);
    ASSERT_TRUE(isDone(k2.save()));
    SetUserSeesCosts(false);
    // Edits one line's field of the first bill in the window and saves; what 已存盘 then says.
    const auto corrected = [this](TMDIBase& w, const char* field, const QString& value) {
        show(&w);
        w.BtFirst->click();
        alt(&w, Qt::Key_M);
        EXPECT_EQ(w.BillState(), bill::State::Edit) << m_messages.texts().join(u'|').toStdString();
        typeInto(w.DBGrid1, QString::fromLatin1(field), value);
        alt(&w, Qt::Key_S);
        EXPECT_EQ(w.BillState(), bill::State::Browse)
            << m_messages.texts().join(u'|').toStdString();
        return w.LbSaved->text();
    };
    // Names the bills re-costed, among them the one given, and no amount.
    const auto namesOnly = [](const QString& saved, const QString& bill, const QString& recosted) {
        static const QRegularExpression form(
            QStringLiteral("^单据 (\\w+) 已存盘;成本随之重算: \\w+(、\\w+)*$"));
        const QRegularExpressionMatch m = form.match(saved);
        EXPECT_TRUE(m.hasMatch()) << saved.toStdString();
        EXPECT_EQ(m.captured(1), bill);
        EXPECT_TRUE(saved.contains(recosted)) << saved.toStdString();
    };
    {
        TFrmBillIn w;
        namesOnly(corrected(w, "Price", QStringLiteral("3")), p.billNo(), k1.billNo());
    }
    {
        TFrmBillMove w;
        namesOnly(corrected(w, "Quantity", QStringLiteral("9")), t.billNo(), k2.billNo());
    }
    // The sale's cost did move, by amounts the owner is told.
    SetUserSeesCosts(true);
    {
        TFrmBillIn w;
        const QString owner = corrected(w, "Price", QStringLiteral("2"));
        EXPECT_TRUE(owner.contains(k1.billNo() + QStringLiteral(" -"))) << owner.toStdString();
    }
    SetUserSeesCosts(false);
    {
        // A delete re-costs the sale too, and says nothing of it.
        TFrmBillIn w;
        show(&w);
        w.BtFirst->click();
        ASSERT_EQ(w.Logic().billNo(), p.billNo());
        m_messages.clear();
        m_messages.answer(0);
        alt(&w, Qt::Key_D);
        EXPECT_EQ(count(QStringLiteral("GoodsIn")), 0)
            << m_messages.texts().join(u'|').toStdString();
        EXPECT_EQ(w.LbSaved->text(), QString());
        for (const QString& m : m_messages.texts())
            EXPECT_FALSE(m.contains(QStringLiteral("成本"))) << m.toStdString();
    }
    // The opening stock of K1 entered again, under both sales: it says what it entered only.
    auto list = std::make_unique<TFrmFirstStock>();
    show(list.get());
    QString saved;
    next<TFrmBillFirstStock>([&](TFrmBillFirstStock& b) {
        show(&b);
        enter(b.EditStorage, QStringLiteral("K1"));
        QTest::keyClick(b.EditRemark, Qt::Key_Return);
        cell(b.DBGrid1, QStringLiteral("G1"));
        cell(b.DBGrid1, QStringLiteral("20"));
        cell(b.DBGrid1, QStringLiteral("1.5"));
        m_messages.clear();
        alt(&b, Qt::Key_S);
        saved = b.LbSaved->text();
        alt(&b, Qt::Key_E);
    });
    alt(list.get(), Qt::Key_A);
    EXPECT_EQ(saved, QStringLiteral("期初库存已存盘: 仓库 K1, 1 种商品"));
    for (const QString& m : m_messages.texts())
        EXPECT_FALSE(m.contains(QStringLiteral("成本"))) << m.toStdString();
}
