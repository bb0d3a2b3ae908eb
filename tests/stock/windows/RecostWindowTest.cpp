#include "BillHelpers.h"
#include "WindowFixture.h"

#include "components/data/KZFooterGrid.h"
#include "components/data/TaskProgress.h"
#include "stock/windows/FrmBillIn.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

using namespace stock;

// A bill corrected under later bills, by keys: the save values them again, shows how far it has
// come and says which bills' costs changed.
class RecostWindowTest : public WindowFixture<StockFixture> {
protected:
    void TearDown() override {
        TBillBinder::ProgressDelayMs = 1000;
        TaskProgress::setClock({});
        StockFixture::TearDown();
    }
    // Purchase 10 @ 2.00 yesterday, a sale of 600 lines of 0.01 today (cost 12.00).
    void purchaseUnderASale(PurchaseBill& p, SalesBill& s) {
        startPurchase(p);
        p.header.date = Login().SysDate.addDays(-1);
        addLine(p, QStringLiteral("G1"), 10, 2);
        ASSERT_TRUE(isDone(p.save()));
        startSale(s);
        for (int i = 0; i < 600; ++i)
            addLine(s, QStringLiteral("G1"), 0.01, 6);
        ASSERT_TRUE(isDone(s.save()));
    }
    // A purchase of G1 dated yesterday, saved; its number.
    QString purchaseYesterday(double quantity, double price) {
        PurchaseBill p;
        startPurchase(p);
        p.header.date = Login().SysDate.addDays(-1);
        addLine(p, QStringLiteral("G1"), quantity, price);
        EXPECT_TRUE(isDone(p.save()));
        return p.billNo();
    }
};

// Notes every progress box shown: its text and whether it offers 取消.
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* p = qobject_cast<QProgressDialog*>(o))
                shown << p->labelText() +
                             (p->findChild<QPushButton*>() ? QStringLiteral(" 取消") : QString());
        return false;
    }
};

TEST_F(RecostWindowTest, APriceCorrectedUnderLaterSalesSaysWhichItRecostAndShowsItsWay) {
    // Purchase 10 @ 2.00 yesterday, a sale of 600 lines of 0.01 today (cost 12.00): the purchase's
    // price corrected to 3.00 by keys re-costs the sale by +6.00.
    PurchaseBill p;
    SalesBill s;
    ASSERT_NO_FATAL_FAILURE(purchaseUnderASale(p, s));
    const QString purchase = p.billNo();
    TBillBinder::ProgressDelayMs = 0;
    TFrmBillIn w;
    show(&w);
    w.BtFirst->click();
    ASSERT_EQ(w.Logic().billNo(), purchase);
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit) << m_messages.texts().join(u'|').toStdString();
    typeInto(w.DBGrid1, QStringLiteral("Price"), QStringLiteral("3"));
    ProgressWatch watch;
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(w.LbSaved->text(),
              QStringLiteral("单据 %1 已存盘;成本随之重算: %2 +6.00").arg(purchase, s.billNo()));
    EXPECT_EQ(watch.shown, QStringList{QStringLiteral("正在重算库存成本,请稍候...")});
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select R(sum(CostSum), 4) from DetailGsO")), 18);
    shot(&w, QStringLiteral("purchase-price-corrected-under-sales"));
}

// While the save runs (held at its first report past the second), the user presses Esc on the
// box, closes the window by Esc, Ctrl+F4, its 关闭 button and as Alt+F4 does: the box stays, the
// window stays and the save ends as it would have.
TEST_F(RecostWindowTest, NothingPressedWhileASaveRunsHidesItsBoxOrClosesItsWindow) {
    PurchaseBill p;
    SalesBill s;
    ASSERT_NO_FATAL_FAILURE(purchaseUnderASale(p, s));
    TFrmBillIn w;
    show(&w);
    w.BtFirst->click();
    ASSERT_EQ(w.Logic().billNo(), p.billNo());
    alt(&w, Qt::Key_M);
    typeInto(w.DBGrid1, QStringLiteral("Price"), QStringLiteral("3"));
    // Each reading of the clock a second later: the first report is past the threshold.
    qint64 now = 0;
    TaskProgress::setClock([&now] { return now += 1000; });
    QStringList seen;
    QTimer pressing;
    QObject::connect(&pressing, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!box || !seen.isEmpty())
            return;
        QTest::keyClick(box, Qt::Key_Escape);
        seen << (box->isVisible() ? QStringLiteral("box after Esc")
                                  : QStringLiteral("box hidden by Esc"));
        EXPECT_FALSE(box->close());
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
        QTest::mouseClick(w.BtExit, Qt::LeftButton);
        EXPECT_FALSE(w.close());
        seen << (w.isVisible() ? QStringLiteral("window after closing")
                               : QStringLiteral("window closed"));
        seen << (box->isVisible() ? QStringLiteral("box after closing")
                                  : QStringLiteral("box hidden"));
        shot(box, QStringLiteral("save-progress-box"));
    });
    pressing.start(0);
    alt(&w, Qt::Key_S);
    pressing.stop();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("box after Esc"), QStringLiteral("window after closing"),
                           QStringLiteral("box after closing")}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select R(sum(CostSum), 4) from DetailGsO")), 18);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RecostWindowTest, ALongNoteLeavesEveryButtonInSightAndItsKeyWorking) {
    // Purchase 50 @ 2.00 yesterday, five sales today: the price corrected to 2.50 in a window 864
    // wide names five bills, more than the bar has room for.
    purchaseYesterday(50, 2);
    QStringList sales;
    for (int i = 0; i < 5; ++i) {
        SalesBill s;
        startSale(s);
        addLine(s, QStringLiteral("G1"), 2, 6);
        ASSERT_TRUE(isDone(s.save()));
        sales << s.billNo();
    }

    TFrmBillIn w;
    w.resize(864, 600);
    show(&w);
    w.BtFirst->click();
    alt(&w, Qt::Key_M);
    typeInto(w.DBGrid1, QStringLiteral("Price"), QStringLiteral("2.5"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    QApplication::processEvents();
    shot(&w, QStringLiteral("long-saved-note"));
    for (QToolButton* b :
         {w.BtAdd, w.BtEdit, w.BtSave, w.BtClose, w.BtDelete, w.BtPrint, w.BtExit}) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_TRUE(w.PanelBt->rect().contains(
            b->geometry().translated(b->parentWidget()->mapTo(w.PanelBt, QPoint()))))
            << b->text().toStdString();
    }
    // The bar shows what fits; its tooltip names every bill re-costed.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), w.LbSaved->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w.LbSaved, &tip);
    for (const QString& s : sales) {
        EXPECT_TRUE(w.LbSaved->text().contains(s + QStringLiteral(" +1.00")));
        EXPECT_TRUE(QToolTip::text().contains(s)) << QToolTip::text().toStdString();
    }
    // Alt+W shows the whole in a box.
    m_messages.clear();
    alt(&w, Qt::Key_W);
    EXPECT_EQ(m_messages.texts(), QStringList{w.LbSaved->text()});

    // 打印, 删除 (refused: the sales took the stock), 取消 and 关闭 by their keys.
    bool printed = false;
    next<TFrmReport>([&printed](TFrmReport& r) {
        printed = true;
        r.reject();
    });
    alt(&w, Qt::Key_P);
    EXPECT_TRUE(printed);
    const qsizetype said = m_messages.requests().size();
    alt(&w, Qt::Key_D);
    EXPECT_EQ(m_messages.requests().size(), said + 1);
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("不能删除")));
    alt(&w, Qt::Key_C);
    EXPECT_EQ(w.LbSaved->text(), QString());
    alt(&w, Qt::Key_E);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
