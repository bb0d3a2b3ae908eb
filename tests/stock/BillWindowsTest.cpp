/*
 * Drives the purchase window TFrmBillIn through simulated keys and mouse clicks on the fixture's
 * account set. Message boxes are recorded in m_messages, and each modal dialog is handed to a step
 * queued with next(), so a step has to be queued before the key that opens its dialog. The helpers
 * show a window, press an Alt shortcut, type into header fields and grid cells, and read back the
 * bill's line values. One test enters a new purchase through the goods picker and a barcode; the
 * other finds saved purchases, pages through them, edits one and deletes one.
 */
#include "StockFixture.h"

#include "base/ReportPrint.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "masterdata/FrmFindGoodsA.h"
#include "platform/ui/DialogRunner.h"
#include "stock/FrmBillIn.h"
#include "stock/FrmBillOut.h"
#include "stock/FrmFindBill.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The bill windows on an open account set, driven by keys; message boxes and dialogs scripted.
class BillWindowTest : public StockFixture {
protected:
    // Gives G3 a barcode so that typing it into a goods cell finds the item, and adds operator E1
    // for the header's operator field.
    void SetUp() override {
        StockFixture::SetUp();
        conn().execScript(
            QStringLiteral("update Goods set Barcode = '6901234567892' where Id = 'G3';"
                           "insert into Operationer (Id, Name) values ('E1', '张三');"));
    }
    // Queues steps for the next dialog shown. The cast checks the dialog's type, and a failed
    // ASSERT leaves only the lambda, not the test. The dialog is made active so that the keys the
    // steps send reach it.
    template <class D>
    void next(std::function<void(D&)> steps) {
        m_dialogs.onNext([steps](QDialog* d) {
            auto* typed = dynamic_cast<D*>(d);
            ASSERT_NE(typed, nullptr) << d->windowTitle().toStdString();
            QApplication::setActiveWindow(d);
            steps(*typed);
        });
    }
    // Shows the window, makes it active and runs pending events so that it can take keys before
    // the test starts.
    static void show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    // Alt and the letter: the tool button clicks after showing itself pressed.
    static void alt(QWidget* w, Qt::Key key) {
        // A scripted dialog shown before leaves no active window behind.
        QApplication::setActiveWindow(w->window());
        // The wait gives the tool button time to show itself pressed and then click before the
        // test checks the result.
        QTest::keyClick(w, key, Qt::AltModifier);
        QTest::qWait(300);
        QApplication::processEvents();
    }
    // Types into a header field and leaves it with Enter.
    static void enter(QWidget* field, const QString& text) {
        field->setFocus();
        // A line edit is cleared first, so the typed text replaces the old value instead of adding
        // to it.
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Types into the current grid cell and presses Enter.
    static void cell(TKZCustomDBGrid* grid, const QString& text) {
        grid->setFocus();
        // Keys go to the inplace editor when one is open, otherwise to the grid itself.
        QTest::keyClicks(grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid,
                         text);
        // The target is looked up again because typing may have opened the editor, and Enter must
        // reach whichever widget now holds the cell.
        QWidget* target = grid->editorShown() ? static_cast<QWidget*>(grid->inplaceEditor()) : grid;
        QTest::keyClick(target, Qt::Key_Return);
    }
    // Gives the field name of the grid's current column, or an empty string when no column is
    // current.
    static QString column(TKZCustomDBGrid* grid) {
        const TKZColumn* c = grid->currentColumn();
        return c ? c->fieldName() : QString();
    }
    static void shot(QWidget* w, const QString& name) {
        // Screenshots are written only when JXC_SHOTS is set, into the folder it names.
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name +
                           QStringLiteral(".png"));
    }
    // The picker ticks the rows of these codes and adds them with F2.
    void pickWithF2(const QStringList& codes) {
        next<TFrmFindGoodsA>([codes](TFrmFindGoodsA& p) {
            // Moves the picker's query to each row in turn; Space ticks the current row when its
            // Id is one of the wanted codes.
            for (int r = 0; r < p.ADOQuery1.recordCount(); ++r) {
                p.ADOQuery1.moveTo(r);
                if (codes.contains(p.ADOQuery1.text(QStringLiteral("Id"))))
                    QTest::keyClick(p.DBGrid1, Qt::Key_Space);
            }
            // F2 adds every ticked row to the bill and closes the picker.
            QTest::keyClick(p.DBGrid1, Qt::Key_F2);
        });
    }
    // Joins one field of every line, in line order, with commas, for example "G1,G2".
    QString lineValues(stock::StockBill& bill, const QString& field) {
        QStringList out;
        for (int r = 0; r < bill.lines().recordCount(); ++r)
            out << bill.lines().valueAt(r, field).toString();
        return out.join(u',');
    }

    ui::ScriptedDialogs m_dialogs;
};

}  // namespace

TEST_F(BillWindowTest, PurchaseEnteredByKeysThroughThePicker) {
    TFrmBillIn w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("进货入仓单"));
    // Alt+A starts a new bill: state 1, a placeholder in the number field, and focus on the
    // partner field.
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), 1);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    EXPECT_TRUE(w.EditPartner->hasFocus());

    // Enter on the partner code keeps the code in the field's Hint and moves focus to the storage
    // field.
    enter(w.EditPartner, QStringLiteral("S1"));
    EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("S1"));
    EXPECT_TRUE(w.EditStorage->hasFocus());
    enter(w.EditStorage, QStringLiteral("K1"));
    EXPECT_EQ(w.Warehouse, QStringLiteral("K1"));
    enter(w.EditOperationer, QStringLiteral("E1"));

    // F5 in the goods column: tick two goods and add them with F2.
    w.DBGrid1->setFocus();
    // Queued before F5, because F5 opens the picker at once and its steps must already be waiting.
    pickWithF2({QStringLiteral("G1"), QStringLiteral("G2")});
    QTest::keyClick(w.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2"));
    // The picker fills in each line's price: 3 for G1 and 1.2 for G2.
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Price")), QStringLiteral("3,1.2"));

    // Enter on the goods goes to the quantity; a typed quantity recomputes the amount.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("Quantity"));
    // A quantity of 10 on the G2 line gives 10 × 1.2 = 12, while G1 keeps 3. The footer shows 3 +
    // 12 = 15.00 and the quantities 1 + 10 = 11.00.
    cell(w.DBGrid1, QStringLiteral("10"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("Sums")), QStringLiteral("3,12"));
    EXPECT_EQ(w.EditSums->text(), QStringLiteral("15.00"));
    EXPECT_EQ(w.EditQuantity->text(), QStringLiteral("11.00"));

    // A barcode typed into a new line's goods cell.
    QTest::keyClick(w.DBGrid1, Qt::Key_F4);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("GoodsId"));
    // The barcode given to G3 in SetUp resolves to G3.
    cell(w.DBGrid1, QStringLiteral("6901234567892"));
    EXPECT_EQ(lineValues(w.Purchase(), QStringLiteral("GoodsId")), QStringLiteral("G1,G2,G3"));
    shot(&w, QStringLiteral("bill-in"));

    // Alt+S saves: no message, state back to 0, and the number takes the day's first sequence.
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), 0);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105001"));
    EXPECT_EQ(count(QStringLiteral("DetailGsIn")), 3);
    // The saved purchase of 10 × G2 shows up in the stock of K1.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 10);
    EXPECT_EQ(scalar(QStringLiteral("select Supplier from GoodsIn")).toString(),
              QStringLiteral("S1"));
}

namespace {

// Saves a purchase through the logic, as an earlier session of the window would have.
void savePurchase(const QString& goods, double quantity, double price) {
    stock::PurchaseBill b;
    ASSERT_TRUE(b.newBill());
    b.header.partnerCode = QStringLiteral("S1");
    b.header.partnerName = QStringLiteral("华东五金");
    b.header.storageCode = QStringLiteral("K1");
    b.header.storageName = QStringLiteral("一号库");
    b.lines().append();
    b.putGoods(goods);
    b.lines().setValue(QStringLiteral("Quantity"), quantity);
    b.lines().setValue(QStringLiteral("Price"), price);
    b.recomputeLine();
    b.lines().post();
    ASSERT_TRUE(b.save());
}

}  // namespace

TEST_F(BillWindowTest, PurchaseFoundPagedEditedAndDeleted) {
    // Three saves on the same day give JH260105001 to JH260105003.
    savePurchase(QStringLiteral("G1"), 2, 3);
    savePurchase(QStringLiteral("G2"), 5, 1.2);
    savePurchase(QStringLiteral("G3"), 1, 0.5);
    TFrmBillIn w;
    show(&w);

    // The finder lists this month's bills, newest first; a number narrows them.
    QStringList listed;
    // Records every bill the finder lists, then types 002 and queries, which must leave one bill;
    // Return opens it in the window.
    next<TFrmFindBill>([&listed](TFrmFindBill& f) {
        for (int r = 0; r < f.Bills.recordCount(); ++r)
            listed << f.Bills.valueAt(r, QStringLiteral("BillNo")).toString();
        QTest::keyClicks(f.EditBillNo, QStringLiteral("002"));
        QTest::mouseClick(f.BtQuery, Qt::LeftButton);
        ASSERT_EQ(f.Bills.recordCount(), 1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    // Alt+F opens the finder with the steps queued above.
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
    // Each step is a button, the number expected afterwards and the single message expected, or
    // none. Prior on the first bill and Next on the last stay where they are and give a message.
    const Step steps[] = {{w.BtFirst, "JH260105001", nullptr},
                          {w.BtPrior, "JH260105001", "已经是第一张单据!"},
                          {w.BtNext, "JH260105002", nullptr},
                          {w.BtLast, "JH260105003", nullptr},
                          {w.BtNext, "JH260105003", "已经是最后一张单据!"},
                          {w.BtPrior, "JH260105002", nullptr}};
    for (const Step& s : steps) {
        // Cleared before each click, so each step compares only the messages of its own click.
        m_messages.clear();
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(w.EditNo->text(), QString::fromLatin1(s.number)) << s.number;
        EXPECT_EQ(m_messages.texts(),
                  s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList());
    }

    // Edit the quantity of the shown bill by keys and save under the same number.
    m_messages.clear();
    // Alt+M puts the shown bill into edit state 2; a failure prints the messages that came up.
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), 2) << m_messages.texts().join(u'|').toStdString();
    w.DBGrid1->setFocus();
    // Selects the Quantity cell of the current line, so that the typed 7 replaces the bill's 5.
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnByFieldName(QStringLiteral("Quantity"))->index());
    cell(w.DBGrid1, QStringLiteral("7"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.BillState(), 0);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("JH260105002"));
    // The saved bill keeps its number, and both its detail line and the stock of K1 now show 7.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Quantity from DetailGsIn where BillNo = "
                                           "'JH260105002'")),
                     7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity, 7);

    // Delete after the question; the window is left empty.
    m_messages.clear();
    // Sets the answer 0 for the delete question that comes next.
    m_messages.answer(0);
    alt(&w, Qt::Key_D);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("是否确定删除此单据？")});
    // The deleted bill is gone from GoodsIn, leaving the other 2, and its stock of G2 is taken
    // away.
    EXPECT_EQ(count(QStringLiteral("GoodsIn")), 2);
    EXPECT_FALSE(stock(QStringLiteral("G2"), QStringLiteral("K1")).quantity > 0);
    // After the delete the window shows no number and no lines.
    EXPECT_TRUE(w.EditNo->text().isEmpty());
    EXPECT_EQ(w.Purchase().lines().recordCount(), 0);
}
