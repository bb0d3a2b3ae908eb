/*
 * Builds the window shared by receipts and payments on top of a FundBill. The header fields are
 * bound to the bill's header, the settlement lines fill the grid, and five read-only totals under
 * it are redrawn from the bill whenever the lines are reset, posted, deleted or changed. The bill
 * does the arithmetic (allocateRest, payAll, confirmThisPay, totals), and the window first reads
 * the typed amount into the header. The kind decides what is enabled: an Advance has no open bills
 * to choose, and an ApplyAdvance has no account. While ShowHeader fills the fields, m_showing
 * keeps kindChanged from acting on the bill.
 */
#include "money/windows/MDIBaseFund.h"

#include "base/BillViewers.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmBaseD.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/CodePickers.h"
#include "money/MoneyHeaderQuery.h"
#include "money/windows/FrmSelectBill.h"
#include "platform/text/NumberFormat.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kThisPay = QStringLiteral("ThisPay");

// Adds a caption and a read-only, unfocusable total to the parent's layout, which is taken to be a
// horizontal box. The caption's buddy is the total.
QLineEdit* total(const char* name, const QString& caption, QWidget* parent) {
    auto* layout = static_cast<QHBoxLayout*>(parent->layout());
    auto* label = new QLabel(caption, parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    label->setBuddy(e);
    layout->addWidget(label);
    layout->addWidget(e);
    return e;
}
}  // namespace

// The bill is made here and handed to the private constructor, so the base can own it while m_fund
// refers to the same object as a FundBill.
TMDIBaseFund::TMDIBaseFund(const money::FundSide& side, Texts texts, QWidget* parent)
    : TMDIBaseFund(new money::FundBill(side), std::move(texts), parent) {}

TMDIBaseFund::TMDIBaseFund(money::FundBill* bill, Texts texts, QWidget* parent)
    : TMDIBaseMoney(std::unique_ptr<money::MoneyBill>(bill), texts.caption, parent),
      m_fund(*bill),
      m_texts(std::move(texts)) {
    const money::FundSide& side = m_fund.side();
    DetailTable = side.detailTable;
    // Enter goes as the fields read: from the amount on to the account it goes to, the employee
    // and the remarks; the ticket beside the date is reached by Up.
    money::FundHeader& h = m_fund.header;
    DateTime = Fields.Date(FieldAt("DateTime", m_texts.dateLabel, 0, 1), h.date);
    EditOriginal = Fields.Text(
        FieldAt("EditOriginal", QStringLiteral("票    号:"), 0, 2).Length(15), h.originalNo);
    // Partner and kind of a saved bill never change; the bill takes a new one through its own
    // calls.
    EditPartner = Fields.Lookup(FieldAt("EditPartner", m_texts.partnerLabel, 1, 0),
                                side.partnerTable, CodePicker(side.partnerTable, this));
    // Shown from the header's code and name. It is read back only while the field is enabled (a
    // new bill), so in Edit the saved partner is left alone.
    Fields.Bind(
        EditPartner,
        [this, &h] {
            EditPartner->setValue({h.partnerCode, h.partnerName});
        },
        [this] {
            if (EditPartner->isEnabled()) {
                EditPartner->settle();
                m_fund.setPartner(EditPartner->Hint());
            }
            return true;
        },
        &h.partnerCode);
    ComboBoxType = new QComboBox(Panel1);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    ComboBoxType->addItems(side.typeTexts);
    Fields.Add(FieldAt(nullptr, m_texts.typeLabel, 1, 1), ComboBoxType);
    Fields.Bind(
        ComboBoxType, [this, &h] { ComboBoxType->setCurrentIndex(h.kind); },
        [this, &h] {
            // setKind runs only when the combo is enabled and its index differs from the header's
            // kind.
            if (ComboBoxType->isEnabled() && ComboBoxType->currentIndex() != h.kind)
                m_fund.setKind(ComboBoxType->currentIndex());
            return true;
        });
    EditPay =
        Fields.Number(FieldAt("EditPay", m_texts.payLabel, 1, 2), NumberKind::Amount, h.amount);
    EditAccount = Fields.Code(FieldAt("EditAccount", m_texts.accountLabel, 2, 0).Length(30),
                              AccountCode(this));
    Fields.Bind(
        EditAccount, [this, &h] { EditAccount->setText(h.account); },
        [this, &h] {
            // An ApplyAdvance keeps no account, whatever the field shows; any other kind takes the
            // trimmed text.
            h.account = h.kind == money::ApplyAdvance ? QString() : EditAccount->text().trimmed();
            return true;
        },
        &h.account);
    EditClerk = Fields.Lookup(
        FieldAt("EditClerk", QStringLiteral("经办人:"), 2, 1), QStringLiteral("Operationer"),
        CodePicker(QStringLiteral("Operationer"), this), h.clerkCode, &h.clerkName);
    Label16 = new QLabel(m_texts.prepaid, Panel1);
    Label16->setObjectName(QStringLiteral("Label16"));
    HeaderGrid->addWidget(Label16, 2, 4, 1, 2);
    EditRemarks = Fields.Text(
        FieldAt("EditRemarks", QStringLiteral("备    注:"), 3, 0).Span(3).Length(200), h.remarks);
    BtSelectBill = MakeButton(QStringLiteral("BtSelectBill"), m_texts.selectBill, Panel1);
    BtPay = MakeButton(QStringLiteral("BtPay"), m_texts.payAll, Panel1);
    BtLook = MakeButton(QStringLiteral("BtLook"), m_texts.look, Panel1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtSelectBill, BtPay, BtLook}) {
        b->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(b);
    }
    HeaderGrid->addLayout(buttons, 3, 4, 1, 2);
    // 查看 opens a saved bill also while this one is only browsed.
    BtLook->setParent(Panel5);
    static_cast<QHBoxLayout*>(Panel5->layout())->insertWidget(2, BtLook);

    EditTotal = total("EditTotal", m_texts.totalLabel, Panel4);
    EditBack = total("EditBack", QStringLiteral("退货金额:"), Panel4);
    EditBepay = total("EditBepay", m_texts.bePayLabel, Panel4);
    EditNotPay = total("EditNotPay", m_texts.notPayLabel, Panel4);
    EditThisPay = total("EditThisPay", m_texts.thisPayLabel, Panel4);

    data::DataSet& lines = m_fund.lines();
    DBGrid1->setDataSource(&lines);
    DBGrid1->onKeyDown = [this](int& key, Qt::KeyboardModifiers mods) { gridKey(key, mods); };
    connect(DBGrid1, &TKZDBGrid::dblClick, this, [this] {
        const TKZColumn* c = DBGrid1->currentColumn();
        // Only a double-click on a ThisPay cell of an editable grid does anything.
        if (DBGrid1->readOnly() || !c || c->fieldName().compare(kThisPay, Qt::CaseInsensitive))
            return;
        double amount = 0;
        // An empty or unreadable amount does nothing. A readable one is stored in the header
        // before allocateRest is given the current row, and then the totals are redrawn.
        if (!Fields.ReadNumber(EditPay, &amount) || EditPay->text().trimmed().isEmpty())
            return;
        m_fund.header.amount = amount;
        m_fund.allocateRest(m_fund.lines().currentRow());
        RefreshTotals();
    });
    // Every reset, delete or post of the lines, and every changed value, redraws the totals.
    for (auto signal :
         {&data::DataSet::rowsReset, &data::DataSet::afterDelete, &data::DataSet::afterPost})
        connect(&lines, signal, this, [this] { RefreshTotals(); });
    connect(&lines, &data::DataSet::valueChanged, this, [this] { RefreshTotals(); });
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, &TMDIBaseFund::kindChanged);
    connect(BtSelectBill, &QPushButton::clicked, this, &TMDIBaseFund::SelectBillClick);
    connect(BtPay, &QPushButton::clicked, this, &TMDIBaseFund::PayClick);
    connect(BtLook, &QPushButton::clicked, this, &TMDIBaseFund::LookClick);
}

void TMDIBaseFund::ColumnMade(TKZColumn* c) {
    const QString f = c->fieldName();
    // Only ThisPay and ThisDecSum may be typed into, and they show white; every other column is
    // read-only on pale yellow.
    const bool own = f.compare(kThisPay, Qt::CaseInsensitive) == 0 ||
                     f.compare(u"ThisDecSum", Qt::CaseInsensitive) == 0;
    c->setReadOnly(!own);
    c->setColor(own ? QColor(Qt::white) : QColor(255, 255, 225));
}

QWidget* TMDIBaseFund::FirstHeaderField() const {
    // In Edit the partner is disabled (see StateShown), so entry begins at the amount.
    if (BillState() == bill::State::Edit)
        return EditPay;
    return EditPartner;
}

void TMDIBaseFund::LeaveHeader() {
    if (!m_fund.lines().isEmpty())
        FocusColumn(kThisPay);
}

void TMDIBaseFund::ShowHeader() {
    // While the base shows the header, setting the combo's index fires kindChanged; m_showing
    // makes it return instead of changing the bill's kind.
    m_showing = true;
    TMDIBaseMoney::ShowHeader();
    // Reset to the bare caption first, so a partner shown before leaves no balance behind.
    Label16->setText(m_texts.prepaid);
    // A saved bill shows its partner's balance as well: a bare caption reads as a missing figure.
    if (!m_fund.header.partnerCode.isEmpty())
        showPrepaid();
    m_showing = false;
}

void TMDIBaseFund::showPrepaid() {
    // The balance is the bill's figure for the partner hint, written with the login's decimals:
    // 120.5 with two decimals reads, for example, 预收款:120.50.
    const double balance = m_fund.prepaidBalance(EditPartner->Hint());
    Label16->setText(m_texts.prepaid + u':' + text::fixed(balance, Login().SumDeci));
}

void TMDIBaseFund::RefreshTotals() {
    const money::SettlementTotals t = m_fund.totals();
    const int d = Login().SumDeci;
    EditTotal->setText(text::fixed(t.total, d));
    EditBack->setText(text::fixed(t.back, d));
    EditBepay->setText(text::fixed(t.bePay, d));
    EditNotPay->setText(text::fixed(t.notPay, d));
    EditThisPay->setText(text::fixed(t.thisPay, d));
}

void TMDIBaseFund::BuildPrintSql() {
    ReportClass = m_fund.reportClass();
    MasterPrint = money::moneyHeaderQuery(m_fund.side().masterTable).print(m_fund.billNo());
    // An Advance prints no lines, so its detail query is left empty.
    DetailPrint = m_fund.header.kind == money::Advance ? PrintQuery() : m_fund.linesPrint();
}

void TMDIBaseFund::StateShown(bill::State state) {
    // Add enables the partner, kind, account and chooser. Edit follows the saved kind. Any other
    // state leaves the enabling as it was.
    if (state == bill::State::Add) {
        EditPartner->setEnabled(true);
        ComboBoxType->setEnabled(true);
        EditAccount->setEnabled(true);
        BtSelectBill->setEnabled(true);
    } else if (state == bill::State::Edit) {
        // Partner and kind of a saved bill never change.
        EditPartner->setEnabled(false);
        ComboBoxType->setEnabled(false);
        EditAccount->setEnabled(m_fund.header.kind != money::ApplyAdvance);
        BtSelectBill->setEnabled(m_fund.header.kind != money::Advance);
    }
}

void TMDIBaseFund::kindChanged(int kind) {
    // Ignored while the header is being shown and while the bill is only browsed. Otherwise the
    // kind goes to the bill, the account and chooser follow it, and an ApplyAdvance also empties
    // the account.
    if (m_showing || BillState() == bill::State::Browse)
        return;
    m_fund.setKind(kind);
    BtSelectBill->setEnabled(kind != money::Advance);
    EditAccount->setEnabled(kind != money::ApplyAdvance);
    if (kind == money::ApplyAdvance)
        EditAccount->clear();
    RefreshTotals();
}

void TMDIBaseFund::HeaderFieldLeft(QWidget* field) {
    if (field == EditPartner) {
        // A disabled partner (Edit) is not read again.
        if (!EditPartner->isEnabled())
            return;
        // Typed text is looked up first. With no text, the bill takes whatever hint the field
        // holds, and the prepaid balance is shown for it.
        if (!EditPartner->text().isEmpty())
            EditPartner->lookUp();
        m_fund.setPartner(EditPartner->Hint());
        showPrepaid();
    }
}

void TMDIBaseFund::SelectBillClick() {
    if (BillState() == bill::State::Browse)
        return;
    // The bill is saved before choosing. If saving fails, or the outcome of chooseBills says not
    // to go on, no chooser opens.
    if (!SaveBill())
        return;
    if (!ShowOutcome(m_fund.chooseBills()))
        return;
    std::unique_ptr<TFrmSelectBill> chooser;
    // A receipt chooses among client sales bills and a payment among supplier purchase bills, both
    // over the bill's openBills.
    if (m_fund.side().receipt)
        chooser = std::make_unique<TFrmSelectClientBill>(m_fund.openBills(), this);
    else
        chooser = std::make_unique<TFrmSelectSupplierBill>(m_fund.openBills(), this);
    // A chooser that is not accepted leaves the lines as they were.
    if (ui::DialogRunner::instance().exec(chooser.get()) != QDialog::Accepted)
        return;
    m_fund.takeChosenBills();
    RefreshTotals();
    // After bills are taken, entry goes straight to the ThisPay column.
    if (!m_fund.lines().isEmpty())
        FocusColumn(kThisPay);
}

void TMDIBaseFund::PayClick() {
    // Said, not silently ignored: the button is there before a bill is chosen.
    const QString button = QString(m_texts.payAll).remove(QStringLiteral("(&Z)"));
    const QString choose = QString(m_texts.selectBill).remove(QStringLiteral("(&X)"));
    if (m_fund.lines().isEmpty()) {
        ShowInfo(QStringLiteral("请先") + choose + QStringLiteral(",再") + button + u'!');
        return;
    }
    // An open cell editor is written to its line first, so payAll sees what was typed.
    DBGrid1->updateData();
    // The amount typed is what is settled.
    double amount = 0;
    if (!Fields.ReadNumber(EditPay, &amount))
        return;
    m_fund.header.amount = amount;
    m_fund.payAll();
    // The field is shown again from the header, which payAll may have changed.
    Fields.Show(EditPay);
    RefreshTotals();
}

void TMDIBaseFund::LookClick() {
    const data::DataSet& lines = m_fund.lines();
    // No line, or no current line, opens nothing.
    if (lines.isEmpty() || lines.currentRow() < 0)
        return;
    const QString number = lines.text(QStringLiteral("BillNo"));
    // The opening-debt line carries the side's opening-debt text as its number and has no bill
    // behind it.
    if (number.compare(m_fund.side().openingDebt, Qt::CaseInsensitive) == 0) {
        ShowInfo(QStringLiteral("期初欠款没有单据可查看!"));
        return;
    }
    // The bill window says itself why it shows nothing (no right, a bill kept in entry, none).
    bill::viewBill(number);
}

void TMDIBaseFund::gridKey(int& key, Qt::KeyboardModifiers mods) {
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    // Setting key to 0 swallows the key, so the grid does not act on it as well.
    switch (key) {
        case Qt::Key_Down:
            // No line is ever appended from the grid.
            key = 0;
            return;
        case Qt::Key_F3:
            key = 0;
            DeleteLine(true);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Alt+Enter, Ctrl+Enter, and Enter on a read-only grid pass to the grid untouched.
            if (mods & (Qt::AltModifier | Qt::ControlModifier) || DBGrid1->readOnly())
                return;
            key = 0;
            data::DataSet& lines = m_fund.lines();
            if (lines.isEmpty())
                return;
            // Enter in any other column moves to the ThisPay column.
            if (field.compare(kThisPay, Qt::CaseInsensitive) != 0) {
                FocusColumn(kThisPay);
                return;
            }
            // If the typed value cannot be written to the line, the cursor stays on it.
            if (!DBGrid1->updateData())
                return;
            const int row = lines.currentRow();
            // The bill confirms the line's ThisPay, and then Enter moves to the next line. On the
            // last line the cursor stays, as Down never appends.
            m_fund.confirmThisPay(row);
            if (row < lines.recordCount() - 1)
                lines.moveTo(row + 1);
            RefreshTotals();
            return;
        }
        default:
            return;
    }
}
