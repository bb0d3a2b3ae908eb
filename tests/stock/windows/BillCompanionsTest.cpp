/*
 * Tests the small dialogs opened from purchase and sales bills: payment and receipt history, the
 * partner card, reference prices and open sales orders. Each test seeds rows into the open account
 * set, then queues a script with next<D>() and calls the dialog's static ShowFor or Choose. The
 * next dialog shown runs that script, so next() must come before the call it is meant for. Message
 * boxes are collected in m_messages rather than shown.
 */
#include "StockFixture.h"

#include "components/data/KZDBGrid.h"
#include "platform/windows/DialogRunner.h"
#include "stock/windows/FrmAboutPrice.h"
#include "stock/windows/FrmPartnerDetail.h"
#include "stock/windows/FrmPayProc.h"
#include "stock/windows/FrmSelectOutOrder.h"
#include "support/RowsText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The small dialogs of the purchase and sales bills, shown through the scripted runner.
class BillCompanionsTest : public StockFixture {
protected:
    // Queues steps for the next dialog shown. If that dialog is not a D, the assert fails with its
    // title and returns from the lambda, so the steps never run on the wrong dialog.
    template <class D>
    void next(std::function<void(D&)> steps) {
        m_dialogs.onNext([steps](QDialog* d) {
            auto* typed = dynamic_cast<D*>(d);
            ASSERT_NE(typed, nullptr) << d->windowTitle().toStdString();
            steps(*typed);
        });
    }
    static QString column(data::DataSet& rows, const QString& field) {
        return columnValues(rows, field);
    }
    // Holds the queued scripts and records every dialog shown; the tests count shown() to prove a
    // refusal opened nothing.
    ui::ScriptedDialogs m_dialogs;
};

}  // namespace

TEST_F(BillCompanionsTest, PaymentAndReceiptHistoryAddUpTheMoneyBills) {
    conn().execScript(QStringLiteral(
        "insert into GoodsIn (BillNo, Dates, Supplier, DecSum) values "
        "('JH260105001', '2026-01-05', 'S1', 20);"
        "insert into DetailGsIn (BillNo, GoodsId, Quantity, Price, Sums) values "
        "('JH260105001', 'G1', 100, 3, 300), ('JH260105001', 'G2', 100, 2, 200);"
        "insert into GoodsPay (FundBillNo, Dates, Supplier, PaySum, AccountNo) values "
        "('FK260105001', '2026-01-05', 'S1', 300, '现金'), "
        "('FK260106001', '2026-01-06', 'S1', 100, '工行');"
        "insert into DetailPay (FundBillNo, BillNo, ThisPay) values "
        "('FK260105001', 'JH260105001', 300), ('FK260106001', 'JH260105001', 100);"
        "insert into GoodsOut (BillNo, Dates, Client, DecSum) values "
        "('XS260105001', '2026-01-05', 'C1', 5);"
        "insert into DetailGsO (BillNo, GoodsId, Quantity, Price, Sums) values "
        "('XS260105001', 'G1', 10, 5, 50);"));
    QStringList pay;
    // The script only reads the fields, and the dialog stays until ShowFor returns. pay is
    // compared after the call.
    next<TFrmPayProc>([&pay](TFrmPayProc& d) {
        pay << d.EditNo->text() << d.EditPartner->text() << d.EditTotal->text()
            << d.EditBePay->text() << d.EditNotPay->text()
            << column(d.Rows, QStringLiteral("FundBillNo"));
    });
    TFrmPayProc::ShowFor(QStringLiteral("JH260105001"), nullptr);
    EXPECT_EQ(pay,
              (QStringList{QStringLiteral("JH260105001"), QStringLiteral("华东五金"),
                           QStringLiteral("480.00"), QStringLiteral("400.00"),
                           QStringLiteral("80.00"), QStringLiteral("FK260105001,FK260106001")}));

    // A sale never received: nothing received, the lines' sum open, no rows.
    QStringList get;
    // The sale has one line, 10 at 5, so 50, and no payment bill refers to it.
    next<TFrmGetProc>([&get](TFrmGetProc& d) {
        get << d.EditPartner->text() << d.EditTotal->text() << d.EditBePay->text()
            << d.EditNotPay->text() << QString::number(d.Rows.recordCount());
    });
    TFrmGetProc::ShowFor(QStringLiteral("XS260105001"), nullptr);
    EXPECT_EQ(get,
              (QStringList{QStringLiteral("利民商店"), QStringLiteral("50.00"),
                           QStringLiteral("0.00"), QStringLiteral("50.00"), QStringLiteral("0")}));

    // No saved bill on screen: refused before any dialog.
    TFrmPayProc::ShowFor(QStringLiteral("新单"), nullptr);
    // An empty number is refused like the unsaved number 新单. Each refusal adds one message and no
    // dialog.
    TFrmGetProc::ShowFor(QString(), nullptr);
    EXPECT_EQ(m_messages.texts(), (QStringList{QStringLiteral("请首先选择进货单!"),
                                               QStringLiteral("请首先选择销售单!")}));
    // Still the two dialogs of the first calls: neither refusal showed one.
    EXPECT_EQ(m_dialogs.shown().size(), 2);

    // The history lists money bills: a user without their browse right sees no dialog.
    Login().UseCode = QStringLiteral("U1");
    // U1 gets a UserModule row for both fund modules. The value stored in RBrow is one the browse
    // check does not accept, so both histories are refused.
    for (const char* module : {"FrmFundGet", "FrmFundPay"})
        DMSystem().SysConn().exec(
            QStringLiteral("insert into UserModule (UseCode, ModuleId, "
                           "RBrow) values (?, ?, ?)"),
            {QStringLiteral("U1"), QString::fromLatin1(module), QStringLiteral("ㄨ")});
    // Only the messages of the two refused calls should remain.
    m_messages.clear();
    TFrmGetProc::ShowFor(QStringLiteral("XS260105001"), nullptr);
    TFrmPayProc::ShowFor(QStringLiteral("JH260105001"), nullptr);
    // No new dialog: each ShowFor stopped at the rights check, leaving one message apiece.
    EXPECT_EQ(m_dialogs.shown().size(), 2);
    EXPECT_EQ(m_messages.texts().size(), 2);
}

TEST_F(BillCompanionsTest, PartnerCardSavesRemarksOnlyOnSave) {
    conn().exec(
        QStringLiteral("update Supplier set Contact = '王五', Tel = '123', "
                       "Remarks = '旧' where Id = 'S1'"));
    struct Case {
        bool save;
        QString remarks;
        QString stored;
    };
    // Three cases: Remarks edited without 保存 keep the old text. Quotes, percent and underscore are
    // stored literally. A 300-character text over the 200 limit is refused and leaves the earlier
    // value.
    const QList<Case> cases = {
        {false, QStringLiteral("改了"), QStringLiteral("旧")},
        {true, QStringLiteral("它's 100% _新"), QStringLiteral("它's 100% _新")},
        {true, QString(300, u'x'), QStringLiteral("它's 100% _新")}};
    for (const Case& c : cases) {
        next<TFrmSupplierDetail>([&c](TFrmSupplierDetail& d) {
            EXPECT_EQ(d.EditName->text(), QStringLiteral("华东五金"));
            EXPECT_EQ(d.EditContact->text(), QStringLiteral("王五"));
            d.EditRemarks->setPlainText(c.remarks);
            if (c.save)
                d.BtSave->click();
            // BtExit closes the card in every case, so ShowFor returns and the table can be read.
            d.BtExit->click();
        });
        TFrmSupplierDetail::ShowFor(QStringLiteral("S1"), nullptr);
        EXPECT_EQ(scalar(QStringLiteral("select Remarks from Supplier where Id = 'S1'")).toString(),
                  c.stored);
    }
    // Only the over-long case spoke; the two other saves say nothing.
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("备注不能超过200个字符!")});
    // An empty client code is refused with a message before any card is shown.
    TFrmClientDetail::ShowFor(QString(), nullptr);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请首先选择客户!"));
}

TEST_F(BillCompanionsTest, ReferencePricesOfferThePartnersLastPrice) {
    conn().exec(
        QStringLiteral("insert into SupplierPrice (GoodsId, Supplier, Price, Rebate) "
                       "values ('G1', 'S1', 2.8, 0)"));
    struct Case {
        TFrmAboutPrice::Mode mode;
        QString partner;
        int row;
        std::optional<double> chosen;
        QString lastTitle;
    };
    // Row 6 holds the last-price row. For S1 it carries the 2.8 seeded above; row 0 yields the
    // goods' own price, 5. C1 was never sold to, so Enter on row 6 gives a message and no price.
    const QList<Case> cases = {
        {TFrmAboutPrice::Suppliers, QStringLiteral("S1"), 6, 2.8,
         QStringLiteral("供应商上次成交价")},
        {TFrmAboutPrice::Suppliers, QStringLiteral("S1"), 0, 5, QStringLiteral("供应商上次成交价")},
        // Never sold to this client: no last price to take.
        {TFrmAboutPrice::Clients, QStringLiteral("C1"), 6, std::nullopt,
         QStringLiteral("客户上次成交价")},
    };
    for (const Case& c : cases) {
        QString last;
        next<TFrmAboutPrice>([&](TFrmAboutPrice& d) {
            // Seven price rows for each partner kind; the last is the partner's last-price row
            // whose title is checked.
            ASSERT_EQ(d.Prices.recordCount(), 7);
            last = d.Prices.valueAt(6, QStringLiteral("Title")).toString();
            d.Prices.moveTo(c.row);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
            // When Enter did not accept the dialog, as for the client without a last price, Cancel
            // closes it so that Choose returns nullopt.
            if (d.result() != QDialog::Accepted)
                d.BtCancel->click();
        });
        EXPECT_EQ(TFrmAboutPrice::Choose(QStringLiteral("G1"), c.mode, c.partner, nullptr),
                  c.chosen);
        EXPECT_EQ(last, c.lastTitle);
    }
    // Only the client case spoke.
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("没有这个参考价!")});
}

TEST_F(BillCompanionsTest, OrdersWithOpenLinesAreOffered) {
    // Only lines with BeQuantity below Quantity are open. DD260102001's G2 line (4 ordered, 1
    // given, sums 8) is open, while its G1 line and all of DD260103001 are fully given. Only the
    // first order is listed, with the open line's 8.
    conn().execScript(QStringLiteral(
        "insert into GoodsOutOrder (BillNo, Dates, Client, GiveDate) values "
        "('DD260102001', '2026-01-02', 'C1', '2026-01-10'), "
        "('DD260103001', '2026-01-03', 'C1', '2026-01-11');"
        "insert into DetailOutOrder (BillNo, GoodsId, Quantity, BeQuantity, Sums) values "
        "('DD260102001', 'G1', 5, 5, 25), ('DD260102001', 'G2', 4, 1, 8), "
        "('DD260103001', 'G1', 2, 2, 10);"));
    QString listed;
    next<TFrmSelectOutOrder>([&listed](TFrmSelectOutOrder& d) {
        listed = column(d.Orders, QStringLiteral("BillNo")) + u'|' +
                 column(d.Orders, QStringLiteral("Sums"));
        // Enter on the grid takes the highlighted order, the only one here.
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(TFrmSelectOutOrder::Choose(QStringLiteral("C1"), nullptr),
              QStringLiteral("DD260102001"));
    EXPECT_EQ(listed, QStringLiteral("DD260102001|8"));

    // A client without open orders: an empty list and no order.
    conn().exec(QStringLiteral("insert into Client (Id, Name) values ('C9', '无单客户')"));
    next<TFrmSelectOutOrder>([](TFrmSelectOutOrder& d) {
        EXPECT_EQ(d.Orders.recordCount(), 0);
        // OK on an empty list hands back no order, so Choose returns an empty string.
        d.bt_ok->click();
    });
    EXPECT_TRUE(TFrmSelectOutOrder::Choose(QStringLiteral("C9"), nullptr).isEmpty());
}
