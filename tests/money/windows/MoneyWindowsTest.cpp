#include "MoneyFixture.h"
#include "stock/windows/WindowFixture.h"

#include "base/BillViewers.h"
#include "base/ReportTemplates.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "forms/FrmReportSet.h"
#include "forms/FrmSetInterface.h"
#include "forms/MyEdit.h"
#include "money/windows/FrmBaseOther.h"
#include "money/windows/FrmFindFundBill.h"
#include "money/windows/FrmFundGet.h"
#include "money/windows/FrmOtherBank.h"
#include "money/windows/FrmSelectBill.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"
#include "stock/SalesReturnBill.h"
#include "stock/windows/FrmPayProc.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using namespace money;

// The money windows on an open account set, driven by keys; message boxes and dialogs scripted.
class MoneyWindowTest : public WindowFixture<MoneyFixture> {
protected:
    void SetUp() override {
        MoneyFixture::SetUp();
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '王五');"
            "insert into Fare (Id, Type) values ('运费', '支出'), ('装卸费', '支出');"
            "insert into OtherType (Id, Type) values ('利息', '收入'), ('租金', '收入'), "
            "('罚款', '支出'), ('捐款', '支出');"));
    }
    // Types into a header field and leaves it with Enter.
    static void enter(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->clear();
        if (auto* e = qobject_cast<QLineEdit*>(field); e && !text.isEmpty()) {
            // Text no key press makes, as an input method would put it.
            e->insert(text);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Types into the current grid cell and presses Enter.
    static void cell(TKZCustomDBGrid* grid, const QString& text) {
        grid->setFocus();
        grid->showEditor();
        grid->inplaceEditor()->setText(text);
        grid->inplaceEditor()->setModified(true);
        QTest::keyClick(grid->inplaceEditor(), Qt::Key_Return);
    }
    // The finder lists the bills; Enter takes the first (newest).
    void findFirst() {
        next<TFrmFindFundBill>([](TFrmFindFundBill& f) {
            ASSERT_GT(f.Bills.recordCount(), 0);
            QTest::keyClick(f.DBGrid1, Qt::Key_Return);
        });
    }
    // The chooser ticks these rows (0-based) with Space and takes them.
    template <class D>
    void choose(const QList<int>& rows) {
        next<D>([rows](D& d) {
            for (int r = 0; r < d.DBGrid1->dataSource()->recordCount(); ++r) {
                d.DBGrid1->dataSource()->moveTo(r);
                if (rows.contains(r))
                    QTest::keyClick(d.DBGrid1, Qt::Key_Space);
            }
            d.resize(720, 260);
            shot(&d, QString::fromLatin1(d.metaObject()->className()));
            QTest::mouseClick(d.BtOk, Qt::LeftButton);
        });
    }
    // Prints the bill on screen to a PDF through its template and returns the PDF's text.
    QString printedText(TMDIBase* w, const QStringList& templates) {
        copyTemplates(templates);
        const QString pdf = m_out.filePath(w->ModuleCode() + QStringLiteral(".pdf"));
        printToPdf(w, pdf);
        return pdfText(pdf);
    }

    QTemporaryDir m_out;
};

}  // namespace

TEST_F(MoneyWindowTest, ReceiptSettlesTwoSalesBillsAndTheOpeningDebtByKeys) {
    TFrmFundGet w;
    show(&w);
    EXPECT_EQ(w.LbCaption->text(), QStringLiteral("销售收款"));
    // 自动收款 is greyed while a bill is only browsed, and says so before its bills are chosen.
    EXPECT_FALSE(w.BtPay->isEnabled());
    alt(&w, Qt::Key_A);
    ASSERT_EQ(w.BillState(), bill::State::Add);
    m_messages.clear();
    alt(&w, Qt::Key_Z);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请先选择应收销售单,再自动收款!")});
    m_messages.clear();
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    ASSERT_TRUE(w.EditPartner->hasFocus());
    enter(w.EditPartner, QStringLiteral("C1"));
    EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("C1"));
    EXPECT_EQ(w.Label16->text(), QStringLiteral("预收款:0.00"));
    EXPECT_TRUE(w.ComboBoxType->hasFocus());

    // The chooser lists the opening debt and both sales bills; all three are ticked.
    choose<TFrmSelectClientBill>({0, 1, 2});
    alt(&w, Qt::Key_X);
    const data::DataSet& open = w.Fund().openBills();
    ASSERT_EQ(open.recordCount(), 3);
    EXPECT_EQ(open.valueAt(0, QStringLiteral("BillNo")).toString(), QStringLiteral("期初欠收"));
    // Owed since the set's start date.
    EXPECT_EQ(open.valueAt(0, QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(open.valueAt(1, QStringLiteral("Dates")).toString(), QStringLiteral("2026-01-12"));
    ASSERT_EQ(w.Fund().lines().recordCount(), 3);
    EXPECT_EQ(column(w.DBGrid1), QStringLiteral("ThisPay"));
    // 自动收款 takes all that is open.
    alt(&w, Qt::Key_Z);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("600.00"));
    EXPECT_EQ(w.EditThisPay->text(), QStringLiteral("600.00"));
    EXPECT_EQ(w.EditNotPay->text(), QStringLiteral("600.00"));
    enter(w.EditAccount, QStringLiteral("现金"));
    enter(w.EditClerk, QStringLiteral("E1"));
    EXPECT_EQ(w.EditClerk->Hint(), QStringLiteral("E1"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("SK260105001"));
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 3);
    EXPECT_EQ(balance(QStringLiteral("现金")), 1600);
    EXPECT_EQ(scalar(QStringLiteral("select Name from FundGetPayDlt")).toString(),
              QStringLiteral("利民商店"));
    // The saved bill shows what was open apart from it, as the chooser did, and the client's
    // advance with its figure.
    EXPECT_EQ(w.EditNotPay->text(), QStringLiteral("600.00"));
    EXPECT_EQ(w.Label16->text(), QStringLiteral("预收款:0.00"));
    shot(&w, QStringLiteral("receipt"));
    EXPECT_TRUE(openAmounts(receiptSide(), QStringLiteral("C1")).isEmpty());

    // Printed, found, paged, edited, deleted.
    const QString text =
        printedText(&w, {QStringLiteral("GoodsGet1.rmf"), QStringLiteral("GoodsGet2.rmf")});
    for (const char* e : {"收款单", "SK260105001", "利民商店", "XS260102001", "期初欠收"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
    alt(&w, Qt::Key_C);
    EXPECT_TRUE(w.EditNo->text().isEmpty());
    findFirst();
    alt(&w, Qt::Key_F);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("SK260105001"));
    QTest::mouseClick(w.BtFirst, Qt::LeftButton);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("SK260105001"));
    EXPECT_EQ(w.Label16->text(), QStringLiteral("预收款:0.00"));
    alt(&w, Qt::Key_M);
    ASSERT_EQ(w.BillState(), bill::State::Edit);
    EXPECT_FALSE(w.EditPartner->isEnabled());
    EXPECT_FALSE(w.ComboBoxType->isEnabled());
    enter(w.EditAccount, QStringLiteral("工行"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5600);
    m_messages.answer(ui::okText());
    alt(&w, Qt::Key_D);
    EXPECT_EQ(count(QStringLiteral("GoodsGet")), 0);
    EXPECT_EQ(count(QStringLiteral("DetailGet")), 0);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    expectAccountsAgree("receipt");
}

// The receipt's header filled by keys alone, each text typed where Enter left the focus: the
// amount is followed by the account, the employee, the ticket and the remarks.
TEST_F(MoneyWindowTest, ReceiptHeaderTakesItsFieldsInTheEnterOrder) {
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    ASSERT_TRUE(w.EditPartner->hasFocus());
    const auto typed = [](const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(e, nullptr) << QApplication::focusWidget()->objectName().toStdString();
        e->insert(text);
        QTest::keyClick(e, Qt::Key_Return);
    };
    typed(QStringLiteral("C1"));
    ASSERT_TRUE(w.ComboBoxType->hasFocus());
    w.ComboBoxType->setCurrentIndex(1);
    QTest::keyClick(w.ComboBoxType, Qt::Key_Return);
    typed(QStringLiteral("80"));
    typed(QStringLiteral("现金"));
    typed(QStringLiteral("E1"));
    ASSERT_TRUE(w.EditRemarks->hasFocus());
    typed(QStringLiteral("定金"));
    // The ticket beside the date is above the partner.
    w.EditPartner->setFocus();
    QTest::keyClick(w.EditPartner, Qt::Key_Up);
    typed(QStringLiteral("P-7"));
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("80.00"));  // the set's decimals at once
    EXPECT_EQ(w.EditAccount->text(), QStringLiteral("现金"));
    EXPECT_EQ(w.EditClerk->Hint(), QStringLiteral("E1"));
    EXPECT_EQ(w.EditOriginal->text(), QStringLiteral("P-7"));
    EXPECT_EQ(w.EditRemarks->text(), QStringLiteral("定金"));
    // Up goes back the same way.
    w.EditRemarks->setFocus();
    QTest::keyClick(w.EditRemarks, Qt::Key_Up);
    EXPECT_TRUE(w.EditClerk->hasFocus());
    QTest::keyClick(w.EditClerk, Qt::Key_Up);
    EXPECT_TRUE(w.EditAccount->hasFocus());
    QTest::keyClick(w.EditAccount, Qt::Key_Up);
    EXPECT_TRUE(w.EditPay->hasFocus());
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select AccountNo || '/' || OriginalNo from GoodsGet")),
              QStringLiteral("现金/P-7"));
}

// A new money bill's header by Enter from its first field: never back up or to the left, so what
// is typed for the field a reader sees next lands there ("现金" in the fee bill's account).
TEST_F(MoneyWindowTest, EnterInEveryHeaderGoesAsTheFieldsRead) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TMDIBase>()> make;
        const char* fields;  // the fields Enter went through
    };
    const Case cases[] = {
        {"receipt", [] { return std::make_unique<TFrmFundGet>(); },
         "EditPartner,ComboBoxType,EditPay,EditAccount,EditClerk,EditRemarks"},
        {"payment", [] { return std::make_unique<TFrmFundPay>(); },
         "EditPartner,ComboBoxType,EditPay,EditAccount,EditClerk,EditRemarks"},
        {"fee", [] { return std::make_unique<TFrmOtherFare>(); },
         "EditFareSum,EditClerk,EditAccount,EditRemarks"},
        {"other income", [] { return std::make_unique<TFrmOtherInCome>(); },
         "EditFareSum,EditClerk,EditAccount,EditRemarks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMDIBase> w = c.make();
        show(w.get());
        alt(w.get(), Qt::Key_A);
        ASSERT_EQ(w->BillState(), bill::State::Add);
        EXPECT_EQ(expectEnterGoesAsFieldsRead(w->Panel1).join(u','), QString::fromLatin1(c.fields));
        alt(w.get(), Qt::Key_C);
        m_messages.clear();
    }
}

// A partner typed in part opens the picker on it; one Enter takes the highlighted row.
TEST_F(MoneyWindowTest, OneEnterInThePickerTakesTheHighlightedPartner) {
    // Two clients the typed text names: the picker opens (one would be taken at once).
    conn().execScript(QStringLiteral("insert into Client (Id, Name) values ('C9', '利民超市');"));
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    next<TFrmFindCode>([](TFrmFindCode& p) {
        ASSERT_GE(p.ADOQuery1.recordCount(), 1);
        EXPECT_TRUE(p.Edit1->hasFocus());
        QTest::keyClick(p.Edit1, Qt::Key_Return);
        EXPECT_FALSE(p.isVisible());
    });
    w.EditPartner->setFocus();
    w.EditPartner->insert(QStringLiteral("利民"));
    QTest::keyClick(w.EditPartner, Qt::Key_Return);
    EXPECT_EQ(w.EditPartner->Hint(), QStringLiteral("C1"));
    // The focus went on to the next field, which has it once the window is back.
    backFromDialog(&w);
    EXPECT_TRUE(w.ComboBoxType->hasFocus());
}

// Alt and a button's letter presses the button from whatever header field has the focus, also
// when no window is active: it is never typed into the field.
TEST_F(MoneyWindowTest, AltAndAButtonsLetterPressesItFromEveryHeaderField) {
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    ASSERT_TRUE(w.BtSelectBill->isEnabled());
    // The chooser once: closed, it leaves no window active, as on a display without a window
    // manager.
    next<TFrmSelectClientBill>([](TFrmSelectClientBill& d) { d.reject(); });
    alt(&w, Qt::Key_X);
    const QList<QWidget*> fields{w.EditPay, w.EditOriginal, w.EditAccount, w.EditRemarks,
                                 w.DateTime};
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        auto* edit = qobject_cast<QLineEdit*>(field);
        const auto shown = [&] { return edit ? edit->text() : w.DateTime->text(); };
        field->setFocus();
        if (edit) {
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("200"));
        }
        const QString before = shown();
        int chosen = 0;
        next<TFrmSelectClientBill>([&chosen](TFrmSelectClientBill& d) {
            ++chosen;
            d.reject();
        });
        pressAltKey(field, Qt::Key_X);
        EXPECT_EQ(chosen, 1);
        // Nothing typed (an amount is shown with its decimals once left).
        EXPECT_TRUE(shown().startsWith(before)) << shown().toStdString();
        EXPECT_FALSE(shown().contains(u'x')) << shown().toStdString();
    }
    m_messages.answer(0);
    alt(&w, Qt::Key_C);
}

// Esc closes the bill chooser wherever its focus is, in the grid and in a cell being edited as
// on a button, and nothing ticked is taken.
TEST_F(MoneyWindowTest, EscapeClosesTheBillChooserFromEveryField) {
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    using Focus = std::function<QWidget*(TFrmSelectClientBill&)>;
    const std::pair<const char*, Focus> cases[] = {
        {"grid", [](TFrmSelectClientBill& d) -> QWidget* { return d.DBGrid1; }},
        {"cell",
         [](TFrmSelectClientBill& d) -> QWidget* {
             d.DBGrid1->setFocus();
             d.DBGrid1->setSelectedIndex(
                 d.DBGrid1->columnByFieldName(QStringLiteral("BackSum"))->index());
             d.DBGrid1->showEditor();
             return d.DBGrid1->inplaceEditor();
         }},
        {"button", [](TFrmSelectClientBill& d) -> QWidget* { return d.BtOk; }},
    };
    for (const auto& [name, focus] : cases) {
        SCOPED_TRACE(name);
        bool closed = false;
        next<TFrmSelectClientBill>([&focus, &closed](TFrmSelectClientBill& d) {
            QTest::keyClick(d.DBGrid1, Qt::Key_Space);
            QWidget* field = focus(d);
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            QTest::keyClick(field, Qt::Key_Escape);
            closed = !d.isVisible() && d.result() == QDialog::Rejected;
        });
        alt(&w, Qt::Key_X);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(w.Fund().lines().isEmpty());
    }
    m_messages.answer(0);
    alt(&w, Qt::Key_C);
}

TEST_F(MoneyWindowTest, PaymentTakesAnAdvanceAndLaterAppliesIt) {
    TFrmFundPay w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("S1"));
    w.ComboBoxType->setFocus();
    QTest::keyClick(w.ComboBoxType, Qt::Key_Down);
    EXPECT_EQ(w.ComboBoxType->currentText(), QStringLiteral("预付款"));
    EXPECT_FALSE(w.BtSelectBill->isEnabled());
    QTest::keyClick(w.ComboBoxType, Qt::Key_Return);
    EXPECT_TRUE(w.EditPay->hasFocus());
    enter(w.EditPay, QStringLiteral("150"));
    enter(w.EditAccount, QStringLiteral("工行"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("FK260105001"));
    EXPECT_EQ(prepaid(QStringLiteral("Supplier"), QStringLiteral("S1")), 150);
    EXPECT_EQ(balance(QStringLiteral("工行")), 4850);
    EXPECT_EQ(count(QStringLiteral("DetailPay")), 0);

    // Later the advance settles 150 of the purchase bill: no money moves.
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("S1"));
    w.ComboBoxType->setCurrentIndex(2);
    EXPECT_FALSE(w.EditAccount->isEnabled());
    choose<TFrmSelectSupplierBill>({1});
    alt(&w, Qt::Key_X);
    ASSERT_EQ(w.Fund().lines().recordCount(), 1);
    EXPECT_EQ(w.Fund().lines().text(QStringLiteral("BillNo")), QStringLiteral("JH260102001"));
    // More than the bill still owes is cut to what is open.
    cell(w.DBGrid1, QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(w.Fund().lines().number(QStringLiteral("ThisPay")), 400);
    w.DBGrid1->setFocus();
    cell(w.DBGrid1, QStringLiteral("150"));
    EXPECT_EQ(w.EditThisPay->text(), QStringLiteral("150.00"));
    enter(w.EditPay, QStringLiteral("150"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("FK260105002"));
    EXPECT_EQ(prepaid(QStringLiteral("Supplier"), QStringLiteral("S1")), 0);
    EXPECT_EQ(balance(QStringLiteral("工行")), 4850);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 1);
    EXPECT_EQ(openAmounts(paymentSide(), QStringLiteral("S1")).value(QStringLiteral("JH260102001")),
              250);
    // Paging goes back to the advance.
    QTest::mouseClick(w.BtPrior, Qt::LeftButton);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("FK260105001"));
    EXPECT_EQ(w.ComboBoxType->currentText(), QStringLiteral("预付款"));
    // The advance prints with its own template.
    const QString text =
        printedText(&w, {QStringLiteral("GoodsPay1.rmf"), QStringLiteral("GoodsPay2.rmf")});
    for (const char* e : {"FK260105001", "华东五金", "预付款", "工行"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
    expectAccountsAgree("payment");
    expectPrepaidAgrees("payment");
}

TEST_F(MoneyWindowTest, BadInputIsRefusedWithAMessageAndWritesNothing) {
    const auto before = dumpMoney();
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({1});
    alt(&w, Qt::Key_X);
    struct Case {
        const char *pay, *account, *message;
    };
    const Case cases[] = {
        {"abc", "", "'abc' 不是有效的数值"},
        {"nan", "", "'nan' 不是有效的数值"},
        {"1e400", "", "'1e400' 不是有效的数值"},
        {"-5", "", "金额不能为负数,不能保存!"},
        {"10", "", "收款总金额和对单收款明细金额累计不相等,请重新分配!"},
    };
    for (const Case& c : cases) {
        w.EditPay->setText(QString::fromUtf8(c.pay));
        alt(&w, Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.pay;
        m_messages.clear();
        EXPECT_EQ(w.BillState(), bill::State::Add) << c.pay;
    }
    // Settling more than the bill owes, and an account that is not (or no longer) there.
    data::DataSet& lines = w.Fund().lines();
    lines.setValue(QStringLiteral("ThisPay"), 301.0);
    lines.post();
    w.EditPay->setText(QStringLiteral("301"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(
        m_messages.texts(),
        QStringList{QStringLiteral("第1行 XS260102001: 本次金额超过未结金额300.00,不能保存!")});
    m_messages.clear();
    lines.setValue(QStringLiteral("ThisPay"), 300.0);
    lines.post();
    w.EditPay->setText(QStringLiteral("300"));
    w.EditAccount->setText(QStringLiteral("现金"));
    conn().exec(QStringLiteral("delete from AccountSet where Id = '现金'"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("帐户 现金 不存在,请重新选择!")});
    m_messages.clear();
    conn().exec(
        QStringLiteral("insert into AccountSet (Id, BalanceSum, FirstSum) values "
                       "('现金', 1000, 1000)"));

    // A save into a closed month.
    conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 1)"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(m_messages.texts().size(), 1);
    m_messages.clear();
    conn().exec(QStringLiteral("delete from Monstat"));

    // A failing statement in the save leaves every table and the screen as they were.
    conn().exec(
        QStringLiteral("create trigger FailJournal before insert on FundGetPayDlt "
                       "begin select raise(abort, 'forced'); end"));
    alt(&w, Qt::Key_S);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().startsWith(QStringLiteral("存盘失败！")));
    EXPECT_EQ(w.BillState(), bill::State::Add);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("新单"));
    // The same amount, in its form since the refusal of the account took the focus from it.
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("300.00"));
    EXPECT_EQ(w.Fund().lines().recordCount(), 1);
    EXPECT_EQ(dumpMoney(), before);
}

TEST_F(MoneyWindowTest, FeeIncomeAndExpenseBillsWithSeveralLines) {
    struct Case {
        std::function<std::unique_ptr<TFrmBaseOther>()> make;
        const char *caption, *first, *second, *number, *templ;
        double cash;  // 现金 after saving 30
    };
    const Case cases[] = {
        {[] { return std::make_unique<TFrmOtherFare>(); }, "费用单", "运费", "装卸费",
         "FY260105001", "GoodsFare.rmf", 970},
        {[] { return std::make_unique<TFrmOtherInCome>(); }, "其他收入单", "利息", "租金",
         "QS260105001", "GoodsInCome.rmf", 1030},
        {[] { return std::make_unique<TFrmOtherOutCome>(); }, "其他支出单", "罚款", "捐款",
         "QZ260105001", "GoodsOutCome.rmf", 970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<TFrmBaseOther> w = c.make();
        show(w.get());
        EXPECT_EQ(w->LbCaption->text(), QString::fromUtf8(c.caption));
        alt(w.get(), Qt::Key_A);
        ASSERT_TRUE(w->EditFareSum->hasFocus());
        enter(w->EditFareSum, QStringLiteral("30"));
        enter(w->EditOriginal, QStringLiteral("P-7"));
        enter(w->EditClerk, QStringLiteral("E1"));
        enter(w->EditAccount, QStringLiteral("现金"));
        enter(w->EditRemarks, QStringLiteral("一月"));
        // Item, summary, amount; Enter after the amount starts the next line.
        ASSERT_EQ(column(w->DBGrid1), QStringLiteral("FareId"));
        cell(w->DBGrid1, QString::fromUtf8(c.first));
        EXPECT_EQ(column(w->DBGrid1), QStringLiteral("Brief"));
        cell(w->DBGrid1, QStringLiteral("第一笔"));
        EXPECT_EQ(column(w->DBGrid1), QStringLiteral("ItemSum"));
        cell(w->DBGrid1, QStringLiteral("10"));
        ASSERT_EQ(w->Other().lines().recordCount(), 2);
        EXPECT_EQ(column(w->DBGrid1), QStringLiteral("FareId"));
        cell(w->DBGrid1, QString::fromUtf8(c.second));
        cell(w->DBGrid1, QStringLiteral("第二笔"));
        cell(w->DBGrid1, QStringLiteral("20"));
        EXPECT_EQ(w->Edit2->text(), QStringLiteral("30.00"));
        // The new empty line goes when the focus leaves the grid.
        ASSERT_EQ(w->Other().lines().recordCount(), 3);
        w->EditRemarks->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->Other().lines().recordCount() == 2; }, 30000))
            << w->Other().lines().recordCount();
        alt(w.get(), Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList());
        ASSERT_EQ(w->EditNo->text(), QString::fromUtf8(c.number));
        EXPECT_EQ(w->Other().lines().recordCount(), 2);
        EXPECT_EQ(balance(QStringLiteral("现金")), c.cash);
        EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 2);
        if (c.first == std::string("运费"))
            shot(w.get(), QStringLiteral("fee"));

        const QString text = printedText(w.get(), {QString::fromUtf8(c.templ)});
        for (const char* e : {c.number, c.first, c.second, "第二笔", "王五"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();

        alt(w.get(), Qt::Key_C);
        findFirst();
        alt(w.get(), Qt::Key_F);
        EXPECT_EQ(w->EditNo->text(), QString::fromUtf8(c.number));
        QTest::mouseClick(w->BtLast, Qt::LeftButton);
        EXPECT_EQ(w->EditNo->text(), QString::fromUtf8(c.number));
        // Edited: the total and the second line become 25 and 15, on no account.
        alt(w.get(), Qt::Key_M);
        ASSERT_EQ(w->BillState(), bill::State::Edit);
        enter(w->EditFareSum, QStringLiteral("25"));
        w->Other().lines().moveTo(1);
        w->Other().lines().setValue(QStringLiteral("ItemSum"), 15.0);
        w->Other().lines().post();
        w->EditAccount->clear();
        alt(w.get(), Qt::Key_S);
        EXPECT_EQ(m_messages.texts(), QStringList());
        EXPECT_EQ(w->EditNo->text(), QString::fromUtf8(c.number));
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("select sum(ItemSum) from ") + w->Other().kind().detailTable),
            25);
        EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
        EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 0);
        m_messages.answer(ui::okText());
        alt(w.get(), Qt::Key_D);
        EXPECT_EQ(count(w->Other().kind().masterTable), 0);
        EXPECT_EQ(count(w->Other().kind().detailTable), 0);
        m_messages.clear();
        w->close();
    }
}

// A text typed in the fee column names the fee as the goods column names goods: by its name or
// part of it, or by its pinyin initials; one found is taken, several go to the picker, none is
// refused saying so and leaves the line without a fee.
TEST_F(MoneyWindowTest, AFeeTypedInItsColumnIsLookedUpAndATextNamingNoneIsRefused) {
    struct Case {
        const char* typed;
        bool keys;         // typed by keys, else put as an input method puts it
        const char* fee;   // the line's fee after Enter
        const char* said;  // the message, if any
        int listed;        // rows the picker opens with; 0: no picker
    };
    const Case cases[] = {
        {"1", true, "", "没有名称或拼音首字母为 1 的费用!", 0},
        {"yf", true, "运费", "", 0},
        {"yzf", true, "运杂费", "", 0},
        {"ZXF", true, "装卸费", "", 0},
        {"装卸", false, "装卸费", "", 0},
        {"卸费", false, "装卸费", "", 0},
        {"运", false, "运杂费", "", 2},
        {"费", false, "装卸费", "", 3},
        {"租金", false, "", "没有名称或拼音首字母为 租金 的费用!", 0},
    };
    conn().execScript(QStringLiteral("insert into Fare (Id, Type) values ('运杂费', '支出');"));
    TFrmOtherFare w;
    show(&w);
    alt(&w, Qt::Key_A);
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.Other().lines().recordCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.clear();
        w.Other().lines().moveTo(0);
        w.DBGrid1->setSelectedIndex(
            w.DBGrid1->columnByFieldName(QStringLiteral("FareId"))->index());
        if (c.listed > 0)
            next<TFrmFindCode>([c](TFrmFindCode& p) {
                EXPECT_EQ(p.ADOQuery1.recordCount(), c.listed);
                QTest::keyClick(p.Edit1, Qt::Key_Return);
            });
        if (c.keys) {
            w.DBGrid1->setFocus();
            QTest::keyClicks(w.DBGrid1, QString::fromLatin1(c.typed));
            QTest::keyClick(w.DBGrid1->inplaceEditor(), Qt::Key_Return);
        } else {
            cell(w.DBGrid1, QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(m_dialogs.pending(), 0);
        EXPECT_EQ(w.Other().lines().valueAt(0, QStringLiteral("FareId")).toString(),
                  QString::fromUtf8(c.fee));
        EXPECT_EQ(m_messages.texts().join(u'|'), QString::fromUtf8(c.said));
        EXPECT_EQ(column(w.DBGrid1), *c.fee ? QStringLiteral("Brief") : QStringLiteral("FareId"));
        backFromDialog(&w);
    }
}

TEST_F(MoneyWindowTest, OtherBillLinesStopAtTheBillLength) {
    Login().BillLen = 2;
    TFrmOtherFare w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditFareSum, QStringLiteral("3"));
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(w.DBGrid1, QStringLiteral("运费"));
    QTest::keyClick(w.DBGrid1, Qt::Key_F4);
    cell(w.DBGrid1, QStringLiteral("装卸费"));
    QTest::keyClick(w.DBGrid1, Qt::Key_F4);
    EXPECT_EQ(w.Other().lines().recordCount(), 2);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据明细最多2行,不能再增加!")});
    m_messages.clear();
    // The logic refuses a longer bill however its lines came.
    w.Other().lines().append();
    w.Other().lines().setValue(QStringLiteral("FareId"), QStringLiteral("运费"));
    w.Other().lines().post();
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据明细最多2行,不能再增加!")});
    EXPECT_EQ(count(QStringLiteral("GoodsFare")), 0);
    Login().BillLen = 0;
}

TEST_F(MoneyWindowTest, BankTransferEnteredFoundAndDeleted) {
    TFrmOtherBank d;
    show(&d);
    EXPECT_FALSE(d.Panel1->isEnabled());
    QTest::mouseClick(d.BtAdd, Qt::LeftButton);
    EXPECT_EQ(d.EditNo->text(), QStringLiteral("新单"));
    ASSERT_TRUE(d.EditSum->hasFocus());
    enter(d.EditSum, QStringLiteral("200"));
    enter(d.EditAccount1, QStringLiteral("现金"));
    enter(d.EditAccount2, QStringLiteral("现金"));
    enter(d.EditClerk, QStringLiteral("E1"));
    QTest::mouseClick(d.BtSave, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("转出帐户和转入帐户不能相同!")});
    m_messages.clear();
    // An account that is not there is refused where it is typed.
    enter(d.EditAccount2, QStringLiteral("农行"));
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("帐户 农行 不存在,请重新选择!")});
    EXPECT_TRUE(d.EditAccount2->hasFocus());
    m_messages.clear();
    enter(d.EditAccount2, QStringLiteral("工行"));
    QTest::mouseClick(d.BtSave, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(d.EditNo->text(), QStringLiteral("YH260105001"));
    EXPECT_FALSE(d.Panel1->isEnabled());
    shot(&d, QStringLiteral("bank"));
    EXPECT_EQ(balance(QStringLiteral("现金")), 800);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5200);
    EXPECT_EQ(count(QStringLiteral("FundGetPayDlt")), 2);

    // A new bill, abandoned, then the saved one found and deleted.
    QTest::mouseClick(d.BtAdd, Qt::LeftButton);
    QTest::mouseClick(d.BtDelete, Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("单据不存在!")});
    m_messages.clear();
    findFirst();
    QTest::mouseClick(d.BtFind, Qt::LeftButton);
    EXPECT_EQ(d.EditNo->text(), QStringLiteral("YH260105001"));
    EXPECT_EQ(d.EditSum->text(), QStringLiteral("200.00"));
    m_messages.answer(ui::okText());
    QTest::mouseClick(d.BtDelete, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("GoodsBank")), 0);
    EXPECT_EQ(balance(QStringLiteral("现金")), 1000);
    EXPECT_EQ(balance(QStringLiteral("工行")), 5000);
    expectAccountsAgree("bank");

    // Closing while a bill is entered asks first; No keeps the dialog open.
    QTest::mouseClick(d.BtAdd, Qt::LeftButton);
    m_messages.answer(ui::noText());
    QTest::mouseClick(d.BtExit, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    m_messages.answer(ui::yesText());
    QTest::mouseClick(d.BtExit, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(DMSystem()
                  .SysConn()
                  .scalar(QStringLiteral("select count(*) from SystemLog where ModuleCode = ?"),
                          {QStringLiteral("银行存取款")})
                  .toInt(),
              2);
}

// The bank dialog's fields run on the bill windows' header fields with their own keys: Up and
// Down move only from the accounts and the employee, Enter in the employee moves on without its
// picker, and Enter past the remarks goes to 保存.
TEST_F(MoneyWindowTest, BankDialogKeysKeepTheirOwnWay) {
    TFrmOtherBank d;
    show(&d);
    QTest::mouseClick(d.BtAdd, Qt::LeftButton);
    ASSERT_TRUE(d.EditSum->hasFocus());
    QTest::keyClick(d.EditSum, Qt::Key_Down);
    EXPECT_TRUE(d.EditSum->hasFocus());
    QTest::keyClick(d.EditSum, Qt::Key_Return);
    ASSERT_TRUE(d.EditAccount1->hasFocus());
    QTest::keyClick(d.EditAccount1, Qt::Key_Down);
    EXPECT_TRUE(d.EditAccount2->hasFocus());
    QTest::keyClick(d.EditAccount2, Qt::Key_Up);
    EXPECT_TRUE(d.EditAccount1->hasFocus());
    d.EditClerk->setFocus();
    QTest::keyClicks(d.EditClerk, QStringLiteral("nobody"));
    QTest::keyClick(d.EditClerk, Qt::Key_Return);
    EXPECT_TRUE(d.EditOriginal->hasFocus());
    EXPECT_EQ(d.EditClerk->text(), QString());
    QTest::keyClick(d.EditOriginal, Qt::Key_Return);
    QTest::keyClick(d.EditRemarks, Qt::Key_Return);
    EXPECT_TRUE(d.BtSave->hasFocus());
    EXPECT_TRUE(m_dialogs.shown().isEmpty());
    EXPECT_EQ(m_messages.texts(), QStringList());
    m_messages.answer(ui::yesText());
    d.close();
}

TEST_F(MoneyWindowTest, StockAndMoneyBillsOpenEachOtherThroughTheViewers) {
    QStringList viewed;
    bill::registerViewer(QStringLiteral("XS"), [&](const QString& no) {
        viewed << no;
        return true;
    });
    TFrmFundGet receipt;
    bill::registerViewer(QStringLiteral("SK"),
                         [&](const QString& no) { return receipt.ViewBill(no); });
    show(&receipt);
    alt(&receipt, Qt::Key_A);
    enter(receipt.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({0, 2});
    alt(&receipt, Qt::Key_X);
    // 查看销售单 on the opening debt has no bill; on a sales bill it opens that bill.
    alt(&receipt, Qt::Key_L);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("期初欠款没有单据可查看!")});
    receipt.Fund().lines().moveTo(1);
    alt(&receipt, Qt::Key_L);
    EXPECT_EQ(viewed, QStringList{QStringLiteral("XS260103001")});
    m_messages.clear();
    alt(&receipt, Qt::Key_Z);
    enter(receipt.EditAccount, QStringLiteral("现金"));
    alt(&receipt, Qt::Key_S);
    ASSERT_EQ(receipt.EditNo->text(), QStringLiteral("SK260105001"));
    alt(&receipt, Qt::Key_C);

    // The sales bill's 收款过程 lists the receipt; a double click shows it read-only.
    TFrmGetProc proc(QStringLiteral("XS260103001"));
    next<TFrmGetProc>([](TFrmGetProc& d) {
        ASSERT_EQ(d.Rows.recordCount(), 1);
        Q_EMIT d.DBGrid1->dblClick();
    });
    ui::DialogRunner::instance().exec(&proc);
    EXPECT_EQ(receipt.EditNo->text(), QStringLiteral("SK260105001"));
    EXPECT_FALSE(receipt.BtEdit->isEnabled());
    EXPECT_FALSE(receipt.BtDelete->isEnabled());
    bill::clearViewers();
}

// 本次收款 typed line after line by keys: Enter carries the cell's editor to the next line with
// its figure selected, so what is typed replaces it; a click on 选定 ticks a bill as Space does.
TEST_F(MoneyWindowTest, SettlementTypedLineAfterLineReplacesEachFigure) {
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    next<TFrmSelectClientBill>([](TFrmSelectClientBill& d) {
        for (int row : {1, 2}) {
            const QRect box = d.DBGrid1->visualRect(d.DBGrid1->model()->index(
                row, d.DBGrid1->columnByFieldName(QStringLiteral("IsSettle"))->index()));
            QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, box.center());
        }
        QTest::mouseClick(d.BtOk, Qt::LeftButton);
    });
    alt(&w, Qt::Key_X);
    data::DataSet& lines = w.Fund().lines();
    ASSERT_EQ(lines.recordCount(), 2);
    alt(&w, Qt::Key_Z);  // every line holds what is open
    ASSERT_NE(lines.valueAt(1, QStringLiteral("ThisPay")).toDouble(), 0);
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("ThisPay"));
    lines.first();
    w.DBGrid1->setFocus();
    for (const char* typed : {"60", "70"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_DOUBLE_EQ(lines.valueAt(0, QStringLiteral("ThisPay")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(lines.valueAt(1, QStringLiteral("ThisPay")).toDouble(), 70);
    shot(&w, QStringLiteral("receipt-typed-lines"));
}

TEST_F(MoneyWindowTest, SettlementGridKeysAndTheLayoutDialog) {
    TFrmFundGet w;
    show(&w);
    EXPECT_EQ(w.DBGrid1->columns()->count(), 9);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({0, 1, 2});
    alt(&w, Qt::Key_X);
    data::DataSet& lines = w.Fund().lines();
    ASSERT_EQ(lines.recordCount(), 3);
    // Down appends nothing and stays on the line.
    QTest::keyClick(w.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(lines.currentRow(), 0);
    EXPECT_EQ(lines.recordCount(), 3);
    // Enter on 本次收款 cuts it to what is open and moves to the next line.
    ASSERT_EQ(column(w.DBGrid1), QStringLiteral("ThisPay"));
    cell(w.DBGrid1, QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(lines.valueAt(0, QStringLiteral("ThisPay")).toDouble(), 100);
    EXPECT_EQ(lines.currentRow(), 1);
    // A double click puts the rest of the amount not yet allocated into the line.
    w.EditPay->setText(QStringLiteral("250"));
    Q_EMIT w.DBGrid1->dblClick();
    EXPECT_DOUBLE_EQ(lines.valueAt(1, QStringLiteral("ThisPay")).toDouble(), 150);
    EXPECT_EQ(w.EditThisPay->text(), QStringLiteral("250.00"));
    // F3 asks before it removes the line.
    m_messages.answer(ui::cancelText());
    QTest::keyClick(w.DBGrid1, Qt::Key_F3);
    EXPECT_EQ(lines.recordCount(), 3);
    m_messages.answer(ui::okText());
    lines.moveTo(2);
    QTest::keyClick(w.DBGrid1, Qt::Key_F3);
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(m_messages.texts().last(), QStringLiteral("是否确定删除此记录？"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(w.EditNo->text(), QStringLiteral("SK260105001"));

    // 界面 opens the layout dialog of the line table and rebuilds the columns after it.
    next<TFrmSetInterface>([](TFrmSetInterface& d) { d.accept(); });
    QTest::mouseClick(w.BtInterface, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.pending(), 0);
    EXPECT_EQ(w.DBGrid1->columns()->count(), 9);
}

// 自动收款 keeps the amount typed and settles it over the lines in their order; with none typed
// it takes all that is open.
TEST_F(MoneyWindowTest, AutomaticReceiptSettlesTheAmountTypedInTheLinesOrder) {
    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({0, 1, 2});
    alt(&w, Qt::Key_X);
    ASSERT_EQ(w.Fund().lines().recordCount(), 3);
    const auto thisPay = [&w] {
        QStringList out;
        const data::DataSet& lines = w.Fund().lines();
        for (int r = 0; r < lines.recordCount(); ++r)
            out << lines.valueAt(r, QStringLiteral("ThisPay")).toString();
        return out.join(u',');
    };
    w.EditPay->setFocus();
    QTest::keyClicks(w.EditPay, QStringLiteral("350"));
    alt(&w, Qt::Key_Z);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("350.00"));
    EXPECT_EQ(w.EditThisPay->text(), QStringLiteral("350.00"));
    EXPECT_EQ(thisPay(), QStringLiteral("100,250,0"));
    shot(&w, QStringLiteral("receipt-typed-amount"));
    enter(w.EditAccount, QStringLiteral("现金"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(w.BillState(), bill::State::Browse);
    EXPECT_EQ(balance(QStringLiteral("现金")), 1350);

    // Nothing typed: all that is open.
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({0, 1});
    alt(&w, Qt::Key_X);
    alt(&w, Qt::Key_Z);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("250.00"));
    EXPECT_EQ(thisPay(), QStringLiteral("50,200"));
}

// A return offset against a sale counts once: the chooser, the saved receipt and the receipt
// opened again show the same figures, the opening debt dated the set's start, not the day its
// client was entered.
TEST_F(MoneyWindowTest, ASavedReceiptShowsTheFiguresTheChooserShowed) {
    conn().exec(QStringLiteral("update Client set FirstDate = '2026-01-03' where Id = 'C1'"));
    setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 20, 3, 60);
    stock::SalesBill sale;
    startSale(sale);
    addLine(sale, QStringLiteral("G1"), 11, 5);
    ASSERT_TRUE(sale.save());
    stock::SalesReturnBill back;
    ASSERT_TRUE(back.newBill());
    back.header.partnerCode = QStringLiteral("C1");
    back.header.partnerName = QStringLiteral("利民商店");
    back.header.storageCode = QStringLiteral("K1");
    back.header.storageName = QStringLiteral("一号库");
    back.header.sourceBill = sale.billNo();
    back.header.refundType = stock::ReturnBill::Offset;
    addLine(back, QStringLiteral("G1"), 1, 5);
    ASSERT_TRUE(back.save());

    // Number, date, total, returned, received, still owed.
    const auto figures = [](const data::DataSet& rows, const QString& bill) {
        const int r = rows.findRow(QStringLiteral("BillNo"), {bill});
        if (r < 0)
            return QString();
        QStringList out = {rows.valueAt(r, QStringLiteral("Dates")).toString()};
        for (const char* f : {"TotalSum", "BackSum", "BePay", "NotPay"})
            out << QString::number(rows.valueAt(r, QString::fromLatin1(f)).toDouble(), 'f', 2);
        return out.join(u'/');
    };
    const QString opening = QStringLiteral("期初欠收");
    const QString saleShown = QStringLiteral("2026-01-05/55.00/5.00/0.00/50.00");
    const QString openingShown = QStringLiteral("2026-01-01/100.00/0.00/0.00/100.00");

    TFrmFundGet w;
    show(&w);
    alt(&w, Qt::Key_A);
    enter(w.EditPartner, QStringLiteral("C1"));
    choose<TFrmSelectClientBill>({0, 3});
    alt(&w, Qt::Key_X);
    EXPECT_EQ(figures(w.Fund().openBills(), sale.billNo()), saleShown);
    EXPECT_EQ(figures(w.Fund().openBills(), opening), openingShown);
    ASSERT_EQ(w.Fund().lines().recordCount(), 2);
    alt(&w, Qt::Key_Z);
    EXPECT_EQ(w.EditPay->text(), QStringLiteral("150.00"));
    EXPECT_EQ(w.EditNotPay->text(), QStringLiteral("150.00"));
    enter(w.EditAccount, QStringLiteral("现金"));
    alt(&w, Qt::Key_S);
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_EQ(w.BillState(), bill::State::Browse);
    const auto expectShown = [&](const char* step) {
        EXPECT_EQ(figures(w.Fund().lines(), sale.billNo()), saleShown) << step;
        EXPECT_EQ(figures(w.Fund().lines(), opening), openingShown) << step;
        EXPECT_EQ(w.EditNotPay->text(), QStringLiteral("150.00")) << step;
        EXPECT_EQ(w.EditThisPay->text(), QStringLiteral("150.00")) << step;
    };
    expectShown("saved");
    shot(&w, QStringLiteral("receipt-after-return"));

    alt(&w, Qt::Key_C);
    findFirst();
    alt(&w, Qt::Key_F);
    ASSERT_EQ(w.EditNo->text(), QStringLiteral("SK260105002"));
    expectShown("opened again");
}
