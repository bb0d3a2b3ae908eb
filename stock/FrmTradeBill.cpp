#include "stock/FrmTradeBill.h"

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

const char* const kLastValid = "lastValid";

TMyEdit* lookupEdit(const char* name, const QString& table, QWidget* parent) {
    auto* e = new TMyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->TableName = table;
    e->TableKey = QStringLiteral("Id");
    e->setAConnection(&DMData().Conn());
    return e;
}

QLineEdit* plainEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QString numberText(double v, int decimals) {
    return v == 0 ? QString() : text::fixed(v, decimals);
}

}  // namespace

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
    DateTime = new QDateEdit(p1);
    DateTime->setObjectName(QStringLiteral("DateTime"));
    DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTime->setCalendarPopup(true);
    EditPartner = lookupEdit("EditPartner", m_texts.partnerTable, p1);
    EditStorage = lookupEdit("EditStorage", QStringLiteral("Storage"), p1);
    EditOperationer = lookupEdit("EditOperationer", QStringLiteral("Operationer"), p1);
    EditOriginal = plainEdit("EditOriginal", p1);
    EditOriginal->setMaxLength(15);
    CmbPiao = new QComboBox(p1);
    CmbPiao->setObjectName(QStringLiteral("CmbPiao"));
    CmbPiao->setEditable(true);
    CmbPiao->addItems(
        {QString(), QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("增值税发票")});
    CmbPiao->lineEdit()->setMaxLength(10);
    EditZhe = plainEdit("EditZhe", p1);
    EditZhe->setToolTip(QStringLiteral("请输入整单折扣"));
    LbNotPay = new QLabel(m_texts.oweLabel, p1);
    EditNotpay = plainEdit("EditNotpay", p1);
    EditNotpay->setReadOnly(true);
    EditNotpay->setFocusPolicy(Qt::NoFocus);

    auto add = [this](int row, int col, const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, Panel1);
        l->setBuddy(w);
        HeaderGrid->addWidget(l, row, col * 2);
        HeaderGrid->addWidget(w, row, col * 2 + 1);
    };
    add(0, 1, QStringLiteral("日    期:"), DateTime);
    add(0, 2, m_texts.originalLabel, EditOriginal);
    add(1, 0, m_texts.partnerLabel, EditPartner);
    add(1, 1, QStringLiteral("仓    库:"), EditStorage);
    add(1, 2, QStringLiteral("业务员:"), EditOperationer);
    add(2, 0, QStringLiteral("开票类型:"), CmbPiao);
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
    EditTax = plainEdit("EditTax", Panel4);
    EditTax->setReadOnly(true);
    EditTax->setMaximumWidth(100);
    footerField(QStringLiteral("税额合计:"), EditTax);
    EditPay = plainEdit("EditPay", Panel4);
    EditPay->setToolTip(m_texts.payHint);
    EditPay->setMaximumWidth(100);
    footerField(m_texts.payLabel, EditPay);
    BtAllPay = MakeButton(QStringLiteral("BtAllPay"), m_texts.allPay, Panel4);
    BtAllPay->setToolTip(m_texts.allPayHint);
    footer->addWidget(BtAllPay);
    EditAccount = plainEdit("EditAccount", Panel4);
    EditAccount->setMaximumWidth(90);
    footerField(m_texts.accountLabel, EditAccount);
    EditDecSum = plainEdit("EditDecSum", Panel4);
    EditDecSum->setToolTip(QStringLiteral("请输入优惠金额"));
    EditDecSum->setMaximumWidth(90);
    footerField(QStringLiteral("优惠金额:"), EditDecSum);
    footer->addStretch();

    // Companion dialogs sit on the navigation bar.
    auto* nav = static_cast<QHBoxLayout*>(Panel5->layout());
    BtProc = MakeButton(QStringLiteral("BtProc"), m_texts.procButton, Panel5);
    BtData = MakeButton(QStringLiteral("BtData"), m_texts.dataButton, Panel5);
    Btprice = MakeButton(QStringLiteral("Btprice"), QStringLiteral("参考价"), Panel5);
    for (QPushButton* b : {BtProc, BtData, Btprice}) {
        b->setFocusPolicy(Qt::TabFocus);
        nav->insertWidget(2, b);
    }

    m_order = {EditPartner, EditStorage, EditOperationer, DateTime,    EditOriginal,
               CmbPiao,     EditZhe,     EditPay,         EditAccount, EditDecSum};
    for (QWidget* w : m_order)
        w->installEventFilter(this);
    CmbPiao->lineEdit()->installEventFilter(this);
    connect(BtAllPay, &QPushButton::clicked, this, &TFrmTradeBill::AllPayClick);
}

double TFrmTradeBill::NumberOf(const QLineEdit* e) {
    double v = 0;
    return text::parseNumber(e->text(), &v) && std::isfinite(v) ? v : 0;
}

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

bool TFrmTradeBill::HeaderNumbersValid() {
    for (QLineEdit* e : {EditZhe, EditPay, EditDecSum})
        if (!numberFieldValid(e))
            return false;
    return true;
}

void TFrmTradeBill::BtSaveClick() {
    if (BillState() != 0 && !HeaderNumbersValid())
        return;
    TMDIBaseBill::BtSaveClick();
}

bool TFrmTradeBill::BtAddClick() {
    if (BillState() != 0 && !HeaderNumbersValid())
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

void TFrmTradeBill::WriteHeader() {
    stock::TradeHeader& h = m_header;
    for (TMyEdit* e : {EditPartner, EditStorage, EditOperationer})
        if (e->hasFocus())
            e->lookUp();
    h.date = DateTime->date();
    h.partnerCode = EditPartner->Hint();
    h.partnerName = EditPartner->text();
    h.storageCode = EditStorage->Hint();
    h.storageName = EditStorage->text();
    h.operationerCode = EditOperationer->Hint();
    h.originalNo = EditOriginal->text();
    h.formType = CmbPiao->currentText();
    h.discount = NumberOf(EditZhe);
    h.pay = NumberOf(EditPay);
    h.account = EditAccount->text().trimmed();
    h.decSum = NumberOf(EditDecSum);
    Warehouse = h.storageCode;
}

void TFrmTradeBill::ShowHeader() {
    const stock::TradeHeader& h = m_header;
    const LoginContext& ctx = Login();
    DateTime->setDate(h.date.isValid() ? h.date : ctx.SysDate);
    EditPartner->setHint(h.partnerCode);
    EditPartner->setText(h.partnerName);
    EditStorage->setHint(h.storageCode);
    EditStorage->setText(h.storageName);
    EditOperationer->setHint(h.operationerCode);
    EditOperationer->setText(
        h.operationerCode.isEmpty()
            ? QString()
            : DMData()
                  .Conn()
                  .scalar(QStringLiteral("select Name from Operationer where Id = ?"),
                          {h.operationerCode})
                  .toString());
    EditOriginal->setText(h.originalNo);
    CmbPiao->setCurrentText(h.formType);
    EditZhe->setText(numberText(h.discount, 4));
    EditPay->setText(numberText(h.pay, ctx.SumDeci));
    EditAccount->setText(h.account);
    EditDecSum->setText(numberText(h.decSum, ctx.SumDeci));
    for (QLineEdit* e : {EditZhe, EditPay, EditDecSum})
        e->setProperty(kLastValid, e->text());
    Warehouse = h.storageCode;
    ShowBalance();
}

void TFrmTradeBill::RefreshTotals() {
    TMDIBaseBill::RefreshTotals();
    double tax = 0;
    const data::DataSet& lines = Bill().lines();
    for (int r = 0; r < lines.recordCount(); ++r)
        tax += lines.valueAt(r, QStringLiteral("TaxSums")).toDouble();
    EditTax->setText(text::fixed(tax, Login().SumDeci));
}

void TFrmTradeBill::AllPayClick() {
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
    m_header.discount = v;
    if (v <= 0)
        return;
    data::DataSet& lines = Bill().lines();
    const int keep = lines.currentRow();
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.moveTo(r);
        lines.edit();
        lines.setValue(QStringLiteral("Rebate"), v / 100);
        lines.post();
    }
    if (keep >= 0)
        lines.moveTo(keep);
    RefreshTotals();
}

void TFrmTradeBill::ShowBalance() {
    EditNotpay->clear();
    LbNotPay->setText(m_texts.oweLabel);
    const db::Connection& conn = DMData().Conn();
    const QString code = EditPartner->Hint();
    if (code.isEmpty() || !conn.hasTable(m_texts.balanceView))
        return;
    const QVariant v = conn.scalar(
        QStringLiteral("select sum(FirstOwe + TotalSum - PaySum) from %1 where %2 = ? or %2 = ?")
            .arg(conn.checkedTable(m_texts.balanceView),
                 conn.checkedColumn(m_texts.balanceView, m_texts.balanceColumn)),
        {code, EditPartner->text()});
    if (v.isNull())
        return;
    const double notPay = v.toDouble();
    if (notPay < 0)
        LbNotPay->setText(m_texts.advanceLabel);
    EditNotpay->setText(text::fixed(std::fabs(notPay), Login().SumDeci));
}

bool TFrmTradeBill::PickHeader(QLineEdit* field) {
    std::unique_ptr<TFrmFindCode> picker;
    if (field == EditPartner)
        picker = m_texts.partnerTable == QStringLiteral("Client")
                     ? std::unique_ptr<TFrmFindCode>(new TFrmFindClient(this))
                     : std::unique_ptr<TFrmFindCode>(new TFrmFindSupplier(this));
    else if (field == EditStorage)
        picker = std::make_unique<TFrmFindStorage>(this);
    else if (field == EditOperationer)
        picker = std::make_unique<TFrmFindOperationer>(this);
    else if (field == EditAccount)
        picker = std::make_unique<TFrmFindAccount>(this);
    if (!picker || !RunFieldPicker(*picker, field))
        return false;
    if (field == EditStorage)
        Warehouse = EditStorage->Hint();
    if (field == EditPartner)
        PartnerLeft();
    return true;
}

bool TFrmTradeBill::eventFilter(QObject* o, QEvent* e) {
    QWidget* w = qobject_cast<QWidget*>(o);
    if (w == CmbPiao->lineEdit())
        w = CmbPiao;
    const int at = m_order.indexOf(w);
    if (at >= 0 && e->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        auto* field = qobject_cast<QLineEdit*>(w);
        const bool picks =
            w == EditPartner || w == EditStorage || w == EditOperationer || w == EditAccount;
        if (picks && (key == Qt::Key_F5 || key == Qt::Key_Plus)) {
            PickHeader(field);
            return true;
        }
        if (IsEnterKey(e) || key == Qt::Key_Down || key == Qt::Key_Up) {
            if (IsEnterKey(e) && w == EditZhe) {
                ApplyDiscount();
                if (Bill().lines().isEmpty())
                    Bill().lines().append();
                FocusGoodsCell();
                return true;
            }
            if (IsEnterKey(e) && picks && w != EditAccount && !field->text().isEmpty() &&
                !LookUpOrPick(static_cast<TMyEdit*>(field), [&] { return PickHeader(field); }))
                return true;
            MoveInHeader(m_order, at, key == Qt::Key_Up, false, [this] { FocusGoodsCell(); });
            return true;
        }
    }
    if (at >= 0 && e->type() == QEvent::FocusOut && BillState() != 0) {
        if (w == EditPartner) {
            EditPartner->lookUp();
            PartnerLeft();
        } else if (w == EditStorage) {
            EditStorage->lookUp();
            Warehouse = EditStorage->Hint();
        } else if (w == EditAccount) {
            ClearUnknownAccount(EditAccount);
        } else if (w == EditZhe) {
            ApplyDiscount();
        } else if (w == EditPay || w == EditDecSum) {
            numberFieldValid(static_cast<QLineEdit*>(w));
        }
    }
    return TMDIBaseBill::eventFilter(o, e);
}
