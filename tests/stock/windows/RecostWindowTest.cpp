#include "BillHelpers.h"
#include "WindowFixture.h"

#include "components/data/KZFooterGrid.h"
#include "components/data/TaskProgress.h"
#include "stock/windows/FrmBillIn.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
    // The purchase's price corrected to 3.00 by keys re-costs the sale by +6.00.
    PurchaseBill p;
    SalesBill s;
    ASSERT_NO_FATAL_FAILURE(purchaseUnderASale(p, s));
    TBillBinder::ProgressDelayMs = 0;
    TFrmBillIn w;
    show(&w);
    w.BtFirst->click();
    ASSERT_EQ(w.Logic().billNo(), p.billNo());
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit) << m_messages.texts().join(u'|').toStdString();
    typeInto(w.DBGrid1, QStringLiteral("Price"), QStringLiteral("3"));
    ProgressWatch watch;
    alt(&w, Qt::Key_S);
    ASSERT_EQ(w.BillState(), bill::State::Browse) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(w.LbSaved->text(),
              QStringLiteral("单据 %1 已存盘;成本随之重算: %2 +6.00").arg(p.billNo(), s.billNo()));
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

}  // namespace
