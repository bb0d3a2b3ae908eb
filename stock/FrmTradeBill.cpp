/*
 * Builds the header, footer and navigation controls of a trade bill with a supplier or client on
 * the base bill panels, and binds the header fields to a TradeHeader held by reference.
 * SupplierTexts and ClientTexts supply the partner captions and the balance view. Number fields
 * keep their last accepted text in the lastValid property so an invalid entry can be rolled back,
 * and saving or adding outside Browse state checks them first. Enter in the discount, or leaving
 * it, writes the rate into every line's Rebate. Choosing or leaving the partner shows its
 * outstanding balance.
 */
#include "stock/FrmTradeBill.h"

#include "forms/FieldKeys.h"
#include "stock/DefaultStorage.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/MyEdit.h"
#include "masterdata/FrmAccountData.h"
#include "masterdata/FrmFindPartner.h"
#include "masterdata/FrmOperationerData.h"
#include "masterdata/FrmStorageData.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/DialogRunner.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <memory>

namespace {

// Property under which each number field keeps its last accepted text.
const char* const kLastValid = "lastValid";

// Zero shows as an empty field rather than as 0.00.
QString numberText(double v, int decimals) {
    return v == 0 ? QString() : text::fixed(v, decimals);
}

}  // namespace

// Only the partner-side texts are set here; the other Texts members stay as Texts initialises
// them.
TFrmTradeBill::Texts TFrmTradeBill::SupplierTexts() {
    Texts t;
    t.partnerTable = QStringLiteral("Supplier");
    t.partnerLabel = QStringLiteral("供应商:");
    t.dataButton = QStringLiteral("供应商(&Z)");
    t.oweLabel = QStringLiteral("供应商欠付");
    t.advanceLabel = QStringLiteral("供应商预付");
    t.balanceView = QStringLiteral("QueryPayAcct");
    t.balanceColumn = QStringLiteral("Supplier");
    return t;
}

TFrmTradeBill::Texts TFrmTradeBill::ClientTexts() {
    Texts t;
    t.partnerTable = QStringLiteral("Client");
    t.partnerLabel = QStringLiteral("客    户:");
    t.dataButton = QStringLiteral("客户(&Z)");
    t.oweLabel = QStringLiteral("客户欠收");
    t.advanceLabel = QStringLiteral("客户预收");
    t.balanceView = QStringLiteral("QueryGetAcct");
    t.balanceColumn = QStringLiteral("Client");
    return t;
}

TFrmTradeBill::TFrmTradeBill(std::unique_ptr<stock::TradeBill> bill, stock::TradeHeader& header,
                             Texts texts, QWidget* parent)
    : TMDIBaseBill(std::move(bill), parent), m_header(header), m_texts(std::move(texts)) {
    QWidget* p1 = Panel1;
    DateTime = DateEdit("DateTime");
    EditPartner = LookupEdit("EditPartner", m_texts.partnerTable);
    EditStorage = LookupEdit("EditStorage", QStringLiteral("Storage"));
    EditOperationer = LookupEdit("EditOperationer", QStringLiteral("Operationer"));
    EditOriginal = PlainEdit("EditOriginal", 15);
    CmbPiao = new QComboBox(p1);
    CmbPiao->setObjectName(QStringLiteral("CmbPiao"));
    CmbPiao->setEditable(true);
    // The first item is blank, so no invoice type is a choice; typed text is limited to 10
    // characters.
    CmbPiao->addItems(
        {QString(), QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("增值税发票")});
    CmbPiao->lineEdit()->setMaxLength(10);
    EditZhe = PlainEdit("EditZhe");
    EditZhe->setToolTip(QStringLiteral("请输入整单折扣"));
    LbNotPay = new QLabel(m_texts.oweLabel, p1);
    // The balance field can't be edited or focused; only ShowBalance writes it.
    EditNotpay = PlainEdit("EditNotpay");
    EditNotpay->setReadOnly(true);
    EditNotpay->setFocusPolicy(Qt::NoFocus);

    AddField(0, 1, QStringLiteral("日    期:"), DateTime);
    AddField(0, 2, m_texts.originalLabel, EditOriginal);
    AddField(1, 0, m_texts.partnerLabel, EditPartner);
    AddField(1, 1, QStringLiteral("仓    库:"), EditStorage);
    AddField(1, 2, QStringLiteral("业务员:"), EditOperationer);
    AddField(2, 0, QStringLiteral("开票类型:"), CmbPiao);
    auto* zhe = new QHBoxLayout;
    zhe->addWidget(EditZhe);
    zhe->addWidget(new QLabel(QStringLiteral("%"), Panel1));
    HeaderGrid->addWidget(new QLabel(QStringLiteral("整单折扣:"), Panel1), 2, 2);
    HeaderGrid->addLayout(zhe, 2, 3);
    HeaderGrid->addWidget(LbNotPay, 2, 4);
    HeaderGrid->addWidget(EditNotpay, 2, 5);

    // Footer: tax total, then the money.
    auto* footer = static_cast<QHBoxLayout*>(Panel4->layout());
    auto footerField = [this, footer](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, Panel4);
        l->setBuddy(w);
        footer->addWidget(l);
        footer->addWidget(w);
    };
    // The tax total is read-only; RefreshTotals fills it.
    EditTax = PlainEdit("EditTax", 0, Panel4);
    EditTax->setReadOnly(true);
    EditTax->setMaximumWidth(100);
    footerField(QStringLiteral("税额合计:"), EditTax);
    EditPay = PlainEdit("EditPay", 0, Panel4);
    EditPay->setToolTip(m_texts.payHint);
    EditPay->setMaximumWidth(100);
    footerField(m_texts.payLabel, EditPay);
    BtAllPay = MakeButton(QStringLiteral("BtAllPay"), m_texts.allPay, Panel4);
    BtAllPay->setToolTip(m_texts.allPayHint);
    footer->addWidget(BtAllPay);
    EditAccount = PlainEdit("EditAccount", 0, Panel4);
    EditAccount->setMaximumWidth(90);
    footerField(m_texts.accountLabel, EditAccount);
    EditDecSum = PlainEdit("EditDecSum", 0, Panel4);
    EditDecSum->setToolTip(QStringLiteral("请输入优惠金额"));
    EditDecSum->setMaximumWidth(90);
    footerField(QStringLiteral("优惠金额:"), EditDecSum);
    footer->addStretch();

    // Companion dialogs sit on the navigation bar.
    auto* nav = static_cast<QHBoxLayout*>(Panel5->layout());
    BtProc = MakeButton(QStringLiteral("BtProc"), m_texts.procButton, Panel5);
    BtData = MakeButton(QStringLiteral("BtData"), m_texts.dataButton, Panel5);
    Btprice = MakeButton(QStringLiteral("Btprice"), QStringLiteral("参考价"), Panel5);
    // Each button is inserted at index 2, pushing the earlier ones right, so the bar reads
    // Btprice, BtData, BtProc.
    for (QPushButton* b : {BtProc, BtData, Btprice}) {
        b->setFocusPolicy(Qt::TabFocus);
        nav->insertWidget(2, b);
    }

    // The partner kind is taken from partnerTable and decides which partner picker opens.
    const bool client = m_texts.partnerTable == QStringLiteral("Client");
    Fields.SetPicker(EditPartner, [this, client] { return MakePartnerPicker(client, this); });
    Fields.SetPicker(EditStorage, [this] { return std::make_unique<TFrmFindStorage>(this); });
    Fields.SetPicker(EditOperationer,
                     [this] { return std::make_unique<TFrmFindOperationer>(this); });
    Fields.SetPicker(EditAccount, [this] { return std::make_unique<TFrmFindAccount>(this); });
    // Enter goes as the fields read; a new bill starts at the partner, Up reaches the date.
    Fields.SetOrder({DateTime, EditOriginal, EditPartner, EditStorage, EditOperationer, CmbPiao,
                     EditZhe, EditPay, EditAccount, EditDecSum});
    stock::TradeHeader& h = m_header;
    Fields.Bind(DateTime, h.date);
    Fields.Bind(EditPartner, h.partnerCode, &h.partnerName);
    Fields.Bind(EditStorage, h.storageCode, &h.storageName);
    Fields.Bind(EditOperationer, h.operationerCode);
    Fields.Bind(EditOriginal, h.originalNo);
    Fields.Bind(CmbPiao, h.formType);
    // The discount is a rate shown with 4 decimals; pay and decSum use SumDeci.
    bindNumber(EditZhe, h.discount, true);
    bindNumber(EditPay, h.pay, false);
    for (QLineEdit* amount : {EditPay, EditDecSum})
        ShowDecimalsOnLeave(amount, Login().SumDeci);
    Fields.Bind(EditAccount, h.account, true);
    bindNumber(EditDecSum, h.decSum, false);
    // The drop-down's keys reach its line first.
    CmbPiao->lineEdit()->installEventFilter(this);
    connect(BtAllPay, &QPushButton::clicked, this, &TFrmTradeBill::AllPayClick);
}

// Unparsable or non-finite text gives 0 and no message.
double TFrmTradeBill::NumberOf(const QLineEdit* e) {
    double v = 0;
    return text::parseNumber(e->text(), &v) && std::isfinite(v) ? v : 0;
}

// Empty text or a valid book number is accepted and recorded as the last valid text. Anything else
// shows a message, restores the recorded text (empty if none was recorded) and returns focus to
// the field.
bool TFrmTradeBill::numberFieldValid(QLineEdit* e) {
    const QString t = e->text().trimmed();
    double v = 0;
    if (t.isEmpty() || (text::parseNumber(t, &v) && text::isBookNumber(v))) {
        e->setProperty(kLastValid, e->text());
        return true;
    }
    ShowInfo(u'\'' + t.left(40) + QStringLiteral("' 不是有效的数值"));
    e->setText(e->property(kLastValid).toString());
    e->setFocus();
    return false;
}

// Stops at the first invalid field, so at most one message is shown.
bool TFrmTradeBill::HeaderNumbersValid() {
    for (QLineEdit* e : {EditZhe, EditPay, EditDecSum})
        if (!numberFieldValid(e))
            return false;
    return true;
}

void TFrmTradeBill::BtSaveClick() {
    // Header numbers are validated only when the bill is not in Browse state.
    if (BillState() != bill::State::Browse && !HeaderNumbersValid())
        return;
    TMDIBaseBill::BtSaveClick();
}

bool TFrmTradeBill::BtAddClick() {
    if (BillState() != bill::State::Browse && !HeaderNumbersValid())
        return false;
    if (!TMDIBaseBill::BtAddClick())
        return false;
    // The only storage, or the one used last, is where most bills go.
    if (EditStorage->Hint().isEmpty()) {
        const QString storage = stock::defaultStorage(DMData().Conn(), DetailTable);
        if (!storage.isEmpty()) {
            EditStorage->setText(storage);
            EditStorage->lookUp();
            Warehouse = EditStorage->Hint();
        }
    }
    return true;
}

// Showing writes the value and records it as last valid. Storing reads it with NumberOf and always
// returns true, so bad text stores 0; numberFieldValid does the checking.
void TFrmTradeBill::bindNumber(QLineEdit* e, double& value, bool rate) {
    Fields.Bind(
        e,
        [e, &value, rate] {
            e->setText(numberText(value, rate ? 4 : Login().SumDeci));
            e->setProperty(kLastValid, e->text());
        },
        [e, &value] {
            value = NumberOf(e);
            return true;
        });
}

void TFrmTradeBill::ShowHeader() {
    TMDIBaseBill::ShowHeader();
    // The partner balance is refreshed each time the header is shown.
    ShowBalance();
}

void TFrmTradeBill::RefreshTotals() {
    TMDIBaseBill::RefreshTotals();
    double tax = 0;
    const data::DataSet& lines = Bill().lines();
    // The tax total adds the TaxSums column of every line.
    for (int r = 0; r < lines.recordCount(); ++r)
        tax += lines.valueAt(r, QStringLiteral("TaxSums")).toDouble();
    EditTax->setText(text::fixed(tax, Login().SumDeci));
}

void TFrmTradeBill::AllPayClick() {
    // Needs decSum enabled and valid. An empty decSum becomes 0. Pay is the amount total minus
    // decSum, so a total of 1000 and decSum 50 give 950.00 with SumDeci 2, recorded as last valid
    // so a later check keeps it.
    if (!EditDecSum->isEnabled() || !numberFieldValid(EditDecSum))
        return;
    EditPay->setFocus();
    if (EditDecSum->text().trimmed().isEmpty())
        EditDecSum->setText(QStringLiteral("0"));
    EditPay->setText(text::fixed(Bill().amountTotal() - NumberOf(EditDecSum), Login().SumDeci));
    EditPay->setProperty(kLastValid, EditPay->text());
}

void TFrmTradeBill::ApplyDiscount() {
    if (!numberFieldValid(EditZhe))
        return;
    const double v = NumberOf(EditZhe);
    // The header keeps the value even when it is zero or negative.
    m_header.discount = v;
    // Only a positive rate rewrites the lines; otherwise existing Rebate values stay.
    if (v <= 0)
        return;
    data::DataSet& lines = Bill().lines();
    const int keep = lines.currentRow();
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.moveTo(r);
        lines.edit();
        // The percentage is stored as a fraction, so 95 becomes a Rebate of 0.95 on each line.
        lines.setValue(QStringLiteral("Rebate"), v / 100);
        lines.post();
    }
    // The current line is restored after the loop has moved through all rows.
    if (keep >= 0)
        lines.moveTo(keep);
    RefreshTotals();
}

void TFrmTradeBill::ShowBalance() {
    // The field is cleared and the label reset first, so a missing partner, view or balance leaves
    // the field blank.
    EditNotpay->clear();
    LbNotPay->setText(m_texts.oweLabel);
    const db::Connection& conn = DMData().Conn();
    const QString code = EditPartner->Hint();
    if (code.isEmpty() || !conn.hasTable(m_texts.balanceView))
        return;
    // Rows match either the partner's Hint or its typed text, and all matching rows are summed.
    const QVariant v = conn.scalar(
        QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from %1 where %2 = ? or %2 = ?")
            .arg(conn.checkedTable(m_texts.balanceView),
                 conn.checkedColumn(m_texts.balanceView, m_texts.balanceColumn)),
        {code, EditPartner->text()});
    if (v.isNull())
        return;
    const double notPay = v.toDouble();
    // A negative balance shows under the advance label as its absolute value, so -200 shows
    // 200.00.
    if (notPay < 0)
        LbNotPay->setText(m_texts.advanceLabel);
    EditNotpay->setText(text::fixed(std::fabs(notPay), Login().SumDeci));
}

void TFrmTradeBill::HeaderPicked(QLineEdit* field) {
    // After a picker closes, the storage updates Warehouse and the partner runs PartnerLeft.
    if (field == EditStorage)
        Warehouse = EditStorage->Hint();
    if (field == EditPartner)
        PartnerLeft();
}

bool TFrmTradeBill::HeaderKey(QWidget* field, int key) {
    // Only Return and Enter are handled. Returning false lets the normal field order continue.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter in the discount applies it to every line.
    if (field == EditZhe)
        ApplyDiscount();
    // Past the header's last field Enter goes to the lines; the money below them comes by F8.
    if (field != LastHeaderField())
        return false;
    // An empty bill gets a first line so the goods cell has somewhere to go.
    if (Bill().lines().isEmpty())
        Bill().lines().append();
    FocusGoodsCell();
    return true;
}

void TFrmTradeBill::LeaveHeader() {
    FocusGoodsCell();
}

void TFrmTradeBill::HeaderFieldLeft(QWidget* field) {
    // Leaving the partner or storage looks its code up again before it is used.
    if (field == EditPartner) {
        EditPartner->lookUp();
        PartnerLeft();
    } else if (field == EditStorage) {
        EditStorage->lookUp();
        Warehouse = EditStorage->Hint();
    } else if (field == EditAccount) {
        ClearUnknownAccount(EditAccount);
    } else if (field == EditZhe) {
        ApplyDiscount();
    } else if (field == EditPay || field == EditDecSum) {
        numberFieldValid(static_cast<QLineEdit*>(field));
    }
}
