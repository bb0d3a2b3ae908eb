/*
 * Builds the bank deposit and withdrawal window over a money::BankBill. The constructor lays out
 * the header fields and binds each one to a member of m_bill.header through m_fields, which moves
 * values between the widgets and the header on Show and Write. Each button handler writes the
 * fields where it needs to, calls one BankBill operation, reports its Outcome with
 * TMDIBase::ShowOutcome, and then calls showHeader. showHeader repaints the fields and allows
 * editing only while a new bill is being entered. Closing asks the user before a bill still being
 * entered is dropped.
 */
#include "money/FrmOtherBank.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/FieldKeys.h"
#include "forms/MDIBase.h"
#include "forms/MyEdit.h"
#include "masterdata/FrmAccountData.h"
#include "masterdata/FrmOperationerData.h"
#include "money/FrmFindFundBill.h"
#include "money/MDIBaseMoney.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/DialogRunner.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmOtherBank::TFrmOtherBank(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmOtherBank"));
    setWindowTitle(QStringLiteral("银行存取款"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    // Local factory for the plain line edits; a maxLength of 0 leaves the editor's default limit
    // in place.
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    // The picker buttons never take focus, so Tab moves between the fields themselves.
    auto button = [this](const char* name) {
        QPushButton* b = MakeButton(QString::fromLatin1(name), QStringLiteral("..."), Panel1);
        b->setMaximumWidth(28);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    EditNo = new QLineEdit(this);
    EditNo->setObjectName(QStringLiteral("EditNo"));
    // The number is never typed: it comes from the bill and showHeader displays it.
    EditNo->setEnabled(false);
    DateTime = MakeDateEdit(QStringLiteral("DateTime"), Panel1);
    EditSum = edit("EditSum", 0);
    EditSum->setAlignment(Qt::AlignRight);
    ShowDecimalsOnLeave(EditSum, Login().SumDeci);
    EditAccount1 = edit("EditAccount1", 30);
    EditAccount2 = edit("EditAccount2", 30);
    EditClerk =
        TMyEdit::Lookup("EditClerk", QStringLiteral("Operationer"), &DMData().Conn(), Panel1);
    EditOriginal = edit("EditOriginal", 11);
    EditRemarks = edit("EditRemarks", 200);
    SpeedButton1 = button("SpeedButton1");
    SpeedButton2 = button("SpeedButton2");
    SpeedButton3 = button("SpeedButton3");
    // Each grid row holds two caption/field/button groups. Group c uses grid columns 3c to 3c+2;
    // for example, c = 1 puts the caption at 3, the field at 4 and the button at 5.
    auto row = [&](int r, int c, const QString& caption, QWidget* w, QPushButton* b = nullptr) {
        grid->addWidget(new QLabel(caption, Panel1), r, c * 3);
        grid->addWidget(w, r, c * 3 + 1);
        if (b)
            grid->addWidget(b, r, c * 3 + 2);
    };
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单据编号:"), this));
    top->addWidget(EditNo);
    top->addStretch();
    layout->addLayout(top);
    row(0, 0, QStringLiteral("日    期:"), DateTime);
    row(0, 1, QStringLiteral("金    额:"), EditSum);
    row(1, 0, QStringLiteral("转出帐户:"), EditAccount1, SpeedButton1);
    row(1, 1, QStringLiteral("转入帐户:"), EditAccount2, SpeedButton2);
    row(2, 0, QStringLiteral("经办人:"), EditClerk, SpeedButton3);
    row(2, 1, QStringLiteral("票    号:"), EditOriginal);
    grid->addWidget(new QLabel(QStringLiteral("摘    要:"), Panel1), 3, 0);
    // The remarks field spans the five columns after its caption, across both groups.
    grid->addWidget(EditRemarks, 3, 1, 1, 5);
    layout->addWidget(Panel1);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    BtAdd = MakeButton(QStringLiteral("BtAdd"), QStringLiteral("新增(&A)"), this);
    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存(&S)"), this);
    BtDelete = MakeButton(QStringLiteral("BtDelete"), QStringLiteral("删除(&D)"), this);
    BtFind = MakeButton(QStringLiteral("BtFind"), QStringLiteral("查找(&F)"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("关闭(&E)"), this);
    buttons->addStretch();
    for (QPushButton* b : {BtAdd, BtSave, BtDelete, BtFind, BtExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    m_fields.SetOrder(
        {DateTime, EditSum, EditAccount1, EditAccount2, EditClerk, EditOriginal, EditRemarks});
    for (QWidget* w : {static_cast<QWidget*>(DateTime), static_cast<QWidget*>(EditSum),
                       static_cast<QWidget*>(EditOriginal), static_cast<QWidget*>(EditRemarks)})
        m_fields.SetOptions(w, THeaderFields::ArrowsStay);
    m_fields.SetOptions(EditClerk, THeaderFields::EnterMovesOn);
    m_fields.LeaveFieldOnKeys = true;
    // Both account fields share one picker factory, and each call makes a new TFrmFindAccount
    // owned by the returned pointer.
    for (QLineEdit* account : {EditAccount1, EditAccount2})
        m_fields.SetPicker(account, [this] { return std::make_unique<TFrmFindAccount>(this); });
    m_fields.SetPicker(EditClerk, [this] { return std::make_unique<TFrmFindOperationer>(this); });
    // The amount first: a text that is no number changes nothing.
    money::BankHeader& h = m_bill.header;
    // h refers into m_bill, a member of the form, so these lambdas may keep the reference for as
    // long as the form exists. If the amount is refused, focus stays on the field and h.amount
    // keeps its old value; an empty text reads as 0, which checkSave then refuses.
    m_fields.Bind(
        EditSum, [this, &h] { EditSum->setText(MoneyText(h.amount)); },
        [this, &h] {
            const QString t = EditSum->text().trimmed();
            double amount = 0;
            // For example, "12.5" stores 12.5, while "abc" or a value outside the book range shows
            // an error that quotes at most the first 40 characters.
            if (!t.isEmpty() && !(text::parseNumber(t, &amount) && text::isBookNumber(amount))) {
                ShowInfo(u'\'' + t.left(40) + QStringLiteral("' 不是有效的数值"));
                EditSum->setFocus();
                return false;
            }
            h.amount = amount;
            return true;
        });
    m_fields.Bind(DateTime, h.date);
    m_fields.Bind(EditAccount1, h.accountOut, true);
    m_fields.Bind(EditAccount2, h.accountIn, true);
    // The code goes to clerkCode and the name from the lookup goes to clerkName, which BankBill
    // writes into both journal rows.
    m_fields.Bind(EditClerk, h.clerkCode, &h.clerkName);
    m_fields.Bind(EditOriginal, h.originalNo);
    m_fields.Bind(EditRemarks, h.remarks);
    connect(BtAdd, &QPushButton::clicked, this, &TFrmOtherBank::AddClick);
    connect(BtSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(BtDelete, &QPushButton::clicked, this, &TFrmOtherBank::DeleteClick);
    connect(BtFind, &QPushButton::clicked, this, &TFrmOtherBank::FindClick);
    connect(BtExit, &QPushButton::clicked, this, &TFrmOtherBank::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { PickAccount(EditAccount1); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { PickAccount(EditAccount2); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { PickClerk(); });
}

TFrmOtherBank::~TFrmOtherBank() = default;

void TFrmOtherBank::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    m_log.SetFallbackName(QStringLiteral("银行存取款"));
    // The fallback name is set before Enter is called so that Enter already has it.
    setWindowTitle(m_log.Enter(QStringLiteral("FrmOtherBank")));
    Panel1->setEnabled(false);
    BtSave->setEnabled(false);
    showHeader();
}

void TFrmOtherBank::showHeader() {
    EditNo->setText(m_bill.billNo());
    m_fields.Show();
    const bool entering = m_bill.entering();
    // Panel1 and the Save button follow the bill's state, while Find stays available in every
    // state.
    Panel1->setEnabled(entering);
    BtSave->setEnabled(entering);
    BtFind->setEnabled(true);
}

void TFrmOtherBank::AddClick() {
    // A bill already being entered has its fields written first. If a field refuses, for example
    // an amount that is not a number, no new bill is started.
    if (m_bill.entering() && !m_fields.Write())
        return;
    if (!TMDIBase::ShowOutcome(m_bill.newBill()))
        return;
    showHeader();
    EditSum->setFocus();
}

bool TFrmOtherBank::SaveClick() {
    // Save acts only while a bill is being entered, and only after every field has been written,
    // so BankBill's checks see the values on screen.
    if (!m_bill.entering() || !m_fields.Write())
        return false;
    if (!TMDIBase::ShowOutcome(m_bill.save()))
        return false;
    showHeader();
    return true;
}

void TFrmOtherBank::DeleteClick() {
    // While a bill is being entered there is no saved bill to delete, so the no-bill message is
    // shown instead.
    if (m_bill.entering()) {
        ShowInfo(money::noBillText());
        return;
    }
    if (!TMDIBase::ShowOutcome(m_bill.remove()))
        return;
    showHeader();
}

void TFrmOtherBank::FindClick() {
    // An unsaved entry is dropped here without asking, unlike on close.
    if (m_bill.entering())
        m_bill.cancel();
    TFrmFindFundBill finder(QStringLiteral("GoodsBank"), this);
    ui::DialogRunner::instance().exec(&finder);
    // An empty FoundNo, from a cancel or an empty result list, keeps the current bill; showHeader
    // repaints in either case.
    if (!finder.FoundNo.isEmpty())
        ShowBillNo(finder.FoundNo);
    showHeader();
}

bool TFrmOtherBank::ShowBillNo(const QString& number) {
    // Refused while a bill is being entered, so a bill being typed is not replaced by another.
    if (m_bill.entering())
        return false;
    const bool shown = TMDIBase::ShowOutcome(m_bill.showBill(number));
    showHeader();
    return shown;
}

bool TFrmOtherBank::PickAccount(QLineEdit* field) {
    return m_fields.Pick(field);
}

bool TFrmOtherBank::PickClerk() {
    return m_fields.Pick(EditClerk);
}

bool TFrmOtherBank::eventFilter(QObject* o, QEvent* e) {
    // m_fields sees every filtered event first and consumes the ones it handles.
    if (m_fields.Filter(o, e))
        return true;
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmOtherBank::HeaderFieldLeft(QWidget* field) {
    // Of all the fields, only the two account fields are passed to ClearUnknownAccount when the
    // focus leaves them.
    if (field == EditAccount1 || field == EditAccount2)
        ClearUnknownAccount(static_cast<QLineEdit*>(field));
}

void TFrmOtherBank::LeaveHeader() {
    BtSave->setFocus();
}

// Esc and the Exit button both go through close(), so the unsaved-bill question in closeEvent
// always runs.
void TFrmOtherBank::reject() {
    close();
}

void TFrmOtherBank::closeEvent(QCloseEvent* e) {
    // A bill being entered is lost only when the user says so.
    if (m_bill.entering() && !AskExitUnsaved()) {
        e->ignore();
        return;
    }
    m_log.Leave();
    e->accept();
    // The base QDialog::reject ends the dialog directly, because this class's own reject would
    // call close() again.
    QDialog::reject();
}
