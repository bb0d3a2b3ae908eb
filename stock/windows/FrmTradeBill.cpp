/*
 * Builds the shared window of trade bills on TMDIBaseBill, taking supplier or client wording from
 * SupplierTexts or ClientTexts. The constructor binds the header fields through Fields to the
 * TradeHeader, adds a read-only partner balance, and fills the footer with the tax total, the pay,
 * an all-pay button, the account and the rebate sum. Trade() reaches the bill logic through
 * Logic(). Leaving or picking the partner refreshes the balance. Enter in the discount, or leaving
 * it, applies it to every line. Saving offers to align the paid amount with a changed bill total.
 */
#include "stock/windows/FrmTradeBill.h"

#include "components/data/KZFooterGrid.h"
#include "forms/FieldKeys.h"
#include "stock/DefaultStorage.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/CodePickers.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <memory>

// The supplier side looks partners up in Supplier and reads the balance from QueryPayAcct by its
// Supplier column.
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

// The client side mirrors the supplier side, with Client, QueryGetAcct and the Client column.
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
    // Enter goes as the fields read; a new bill starts at the partner, Up reaches the date.
    stock::TradeHeader& h = m_header;
    const QString storage = QStringLiteral("Storage");
    const QString operationer = QStringLiteral("Operationer");
    DateTime = Fields.Date(FieldAt("DateTime", QStringLiteral("日    期:"), 0, 1), h.date);
    EditOriginal =
        Fields.Text(FieldAt("EditOriginal", m_texts.originalLabel, 0, 2).Length(15), h.originalNo);
    // The partner look-up stores both the code and the name in the header.
    EditPartner =
        Fields.Lookup(FieldAt("EditPartner", m_texts.partnerLabel, 1, 0), m_texts.partnerTable,
                      CodePicker(m_texts.partnerTable, this), h.partnerCode, &h.partnerName);
    EditStorage = Fields.Lookup(FieldAt("EditStorage", QStringLiteral("仓    库:"), 1, 1), storage,
                                CodePicker(storage, this), h.storageCode, &h.storageName);
    SetStockStorage(EditStorage, h.storageCode);
    EditOperationer = Fields.Lookup(FieldAt("EditOperationer", QStringLiteral("业务员:"), 1, 2),
                                    operationer, CodePicker(operationer, this), h.operationerCode);
    // The leading empty item lets the bill have no invoice type.
    CmbPiao = Fields.DropDown(
        FieldAt("CmbPiao", QStringLiteral("开票类型:"), 2, 0).Length(10),
        {QString(), QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("增值税发票")},
        h.formType);
    EditZhe = Fields.Number(
        FieldAt("EditZhe", QStringLiteral("整单折扣:"), 2, 1).Suffix(QStringLiteral("%")),
        NumberKind::Rate, h.discount);
    EditZhe->setToolTip(QStringLiteral("请输入整单折扣"));
    // The balance sits at row 2, columns 4–5. It takes no focus, so Enter and Tab pass over it.
    LbNotPay = new QLabel(m_texts.oweLabel, Panel1);
    EditNotpay = new QLineEdit(Panel1);
    EditNotpay->setObjectName(QStringLiteral("EditNotpay"));
    EditNotpay->setReadOnly(true);
    EditNotpay->setFocusPolicy(Qt::NoFocus);
    HeaderGrid->addWidget(LbNotPay, 2, 4);
    HeaderGrid->addWidget(EditNotpay, 2, 5);

    // Footer: tax total, then the money.
    auto* footer = static_cast<QHBoxLayout*>(Panel4->layout());
    auto footerField = [this, footer](const QString& caption, QLineEdit* w, int width) {
        w->setMaximumWidth(width);
        auto* l = new QLabel(caption, Panel4);
        l->setBuddy(w);
        footer->addWidget(l);
        footer->addWidget(w);
    };
    EditTax = new QLineEdit(Panel4);
    EditTax->setObjectName(QStringLiteral("EditTax"));
    EditTax->setReadOnly(true);
    footerField(QStringLiteral("税额合计:"), EditTax, 100);
    // The pay field is declared by name on Panel4, outside the header grid, and bound to the
    // header's pay.
    EditPay = Fields.Number(FieldNamed("EditPay").On(Panel4), NumberKind::Amount, h.pay);
    EditPay->setToolTip(m_texts.payHint);
    footerField(m_texts.payLabel, EditPay, 100);
    BtAllPay = MakeButton(QStringLiteral("BtAllPay"), m_texts.allPay, Panel4);
    BtAllPay->setToolTip(m_texts.allPayHint);
    footer->addWidget(BtAllPay);
    // With the account in the header, it takes column 2 of the last header row with a picker
    // button; otherwise it goes into the footer at width 90.
    if (m_texts.accountInHeader) {
        EditAccount =
            Fields.Code(FieldAt("EditAccount", m_texts.accountLabel, NextHeaderRow() - 1, 2)
                            .WithButton("BtAccount"),
                        AccountCode(this), h.account);
    } else {
        EditAccount =
            Fields.Code(FieldNamed("EditAccount").On(Panel4), AccountCode(this), h.account);
        footerField(m_texts.accountLabel, EditAccount, 90);
    }
    EditDecSum = Fields.Number(FieldNamed("EditDecSum").On(Panel4), NumberKind::Amount, h.decSum);
    EditDecSum->setToolTip(QStringLiteral("请输入优惠金额"));
    footerField(QStringLiteral("优惠金额:"), EditDecSum, 90);
    footer->addStretch();

    // Companion dialogs sit on the navigation bar.
    auto* nav = static_cast<QHBoxLayout*>(Panel5->layout());
    BtProc = MakeButton(QStringLiteral("BtProc"), m_texts.procButton, Panel5);
    BtData = MakeButton(QStringLiteral("BtData"), m_texts.dataButton, Panel5);
    Btprice = MakeButton(QStringLiteral("Btprice"), QStringLiteral("参考价"), Panel5);
    // Each button is inserted at index 2, so they end up reversed: Btprice, BtData, BtProc.
    for (QPushButton* b : {BtProc, BtData, Btprice}) {
        b->setFocusPolicy(Qt::TabFocus);
        nav->insertWidget(2, b);
    }
    connect(BtAllPay, &QPushButton::clicked, this, &TFrmTradeBill::AllPayClick);
    // A rebate only the whole-bill discount gave stands out: the bill's, not the line's own.
    DBGrid1->onGetCellTextStyle = [this](int row, const QString& field, QString&, QColor& color) {
        // Only the Rebate column is recoloured, and only for rows whose rebate came from the
        // whole-bill discount.
        if (field.compare(u"Rebate", Qt::CaseInsensitive) == 0 && Trade().rebateFromWholeBill(row))
            color = WholeBillRebateColor();
    };
}

QColor TFrmTradeBill::WholeBillRebateColor() {
    return QColor(0, 0, 160);
}

bool TFrmTradeBill::BtAddClick() {
    // When the base refuses to add, no storage is filled in.
    if (!TMDIBaseBill::BtAddClick())
        return false;
    // The only storage, or the one used last, is where most bills go.
    if (EditStorage->Hint().isEmpty()) {
        // An empty default leaves the field blank. Otherwise the code is typed in, looked up, and
        // written to the header.
        const QString storage = stock::defaultStorage(DMData().Conn(), DetailTable);
        if (!storage.isEmpty()) {
            EditStorage->setText(storage);
            EditStorage->lookUp();
            Fields.Write(EditStorage);
        }
    }
    return true;
}

void TFrmTradeBill::ShowHeader() {
    TMDIBaseBill::ShowHeader();
    // The balance is refreshed on each header show, so a loaded bill shows its partner's current
    // balance.
    ShowBalance();
}

bool TFrmTradeBill::SaveBill() {
    if (!TMDIBaseBill::SaveBill())
        return false;
    // The purchase and the sales bill; a return's refund is not asked about.
    if (m_texts.payLabel.isEmpty())
        return true;
    const stock::TradeBill& trade = Trade();
    // A value comes back only when the logic reports a changed whole amount. With a pay label of
    // "付款:", the question names 付款 and shows both amounts at SumDeci.
    if (const std::optional<double> whole = trade.wholePayChanged()) {
        const QString pay = QString(m_texts.payLabel).remove(u':');
        const int d = Login().SumDeci;
        if (ui::askYesNo(QStringLiteral("提示"),
                         QStringLiteral("%1仍为%2,单据金额已改为%3,是否将%1改为%3?")
                             .arg(pay, text::fixed(m_header.pay, d), text::fixed(*whole, d)))) {
            m_header.pay = *whole;
            Fields.Show(EditPay);
        }
    }
    return true;
}

void TFrmTradeBill::RefreshTotals() {
    TMDIBaseBill::RefreshTotals();
    double tax = 0;
    const data::DataSet& lines = Lines().lines();
    // Tax is the sum of every line's TaxSums.
    for (int r = 0; r < lines.recordCount(); ++r)
        tax += lines.valueAt(r, QStringLiteral("TaxSums")).toDouble();
    EditTax->setText(text::fixed(tax, Login().SumDeci));
}

void TFrmTradeBill::AllPayClick() {
    double decSum = 0;
    // A disabled or unreadable rebate field leaves the pay unchanged.
    if (!EditDecSum->isEnabled() || !Fields.ReadNumber(EditDecSum, &decSum))
        return;
    EditPay->setFocus();
    // An empty rebate is shown as 0 so the user sees what was subtracted.
    if (EditDecSum->text().trimmed().isEmpty())
        EditDecSum->setText(text::fixed(0, Login().SumDeci));
    // With a lines total of 1000 and a rebate of 50, the pay becomes 950.
    EditPay->setText(text::fixed(Lines().amountTotal() - decSum, Login().SumDeci));
}

void TFrmTradeBill::ApplyDiscount() {
    double v = 0;
    // An unreadable discount is not applied.
    if (!Fields.ReadNumber(EditZhe, &v))
        return;
    // The discount stays as typed (100 too: the clerk sees what every line got).
    Trade().applyDiscount(v);
    RefreshTotals();
    DBGrid1->viewport()->update();
}

stock::TradeBill& TFrmTradeBill::Trade() const {
    // The cast throws std::bad_cast if the logic is not a TradeBill.
    return dynamic_cast<stock::TradeBill&>(Logic());
}

void TFrmTradeBill::ShowBalance() {
    // The balance is cleared and its label reset first, so a missing partner or view shows an
    // empty balance.
    EditNotpay->clear();
    LbNotPay->setText(m_texts.oweLabel);
    const db::Connection& conn = DMData().Conn();
    const QString code = EditPartner->Hint();
    if (code.isEmpty() || !conn.hasTable(m_texts.balanceView))
        return;
    // Rows match on either the partner's code or its text. The table and column names pass through
    // checkedTable and checkedColumn, while the values are bound.
    const QVariant v = conn.scalar(
        QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from %1 where %2 = ? or %2 = ?")
            .arg(conn.checkedTable(m_texts.balanceView),
                 conn.checkedColumn(m_texts.balanceView, m_texts.balanceColumn)),
        {code, EditPartner->text()});
    // A null sum, such as when no row matches, leaves the balance empty.
    if (v.isNull())
        return;
    const double notPay = v.toDouble();
    // A negative balance means the partner has paid ahead. A result of −200 shows the advance
    // label with 200.
    if (notPay < 0)
        LbNotPay->setText(m_texts.advanceLabel);
    EditNotpay->setText(text::fixed(std::fabs(notPay), Login().SumDeci));
}

void TFrmTradeBill::HeaderPicked(QLineEdit* field) {
    // A picked storage runs the base's leave handling; a picked partner refreshes the balance and
    // partner-dependent state.
    if (field == EditStorage)
        TMDIBaseBill::HeaderFieldLeft(field);
    if (field == EditPartner)
        PartnerLeft();
}

bool TFrmTradeBill::HeaderKey(QWidget* field, int key) {
    // Only Enter keys are handled here; every other key returns false.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Money paid at once goes through an account: Enter on none opens the accounts, then moves
    // on, chosen or not.
    if (field == EditAccount && EditAccount->text().trimmed().isEmpty() && EditPay->isVisible()) {
        double pay = 0;
        // An unreadable pay consumes the Enter and keeps focus in the account.
        if (!Fields.ReadNumber(EditPay, &pay))
            return true;
        // A pay of 0 needs no account, so no picker opens; Enter then goes on as usual.
        if (pay != 0)
            Fields.Pick(EditAccount);
    }
    // Enter in the discount applies it to every line.
    if (field == EditZhe)
        ApplyDiscount();
    // Past the header's last field Enter goes to the lines; the money below them comes by F8.
    if (field != LastHeaderField())
        return false;
    // An empty bill gets a first line, so FocusGoodsCell has a cell to go to.
    if (Lines().lines().isEmpty())
        Lines().lines().append();
    FocusGoodsCell();
    return true;
}

void TFrmTradeBill::LeaveHeader() {
    // Leaving the header here appends no line, unlike Enter on the last field.
    FocusGoodsCell();
}

void TFrmTradeBill::HeaderFieldLeft(QWidget* field) {
    // The base handling runs first; the partner is then looked up again before its balance is
    // refreshed.
    TMDIBaseBill::HeaderFieldLeft(field);
    if (field == EditPartner) {
        EditPartner->lookUp();
        PartnerLeft();
    } else if (field == EditZhe) {
        ApplyDiscount();
    }
}
