/*
 * A dialog for one bank transfer bill: an amount moved from an out account to an in account, with
 * a date, clerk, ticket number and summary. Fields ties each edit to m_bill.header, and the
 * buttons run the binder's new, save, remove and show steps. showHeader follows each step to
 * redisplay the number and fields, and it allows editing and saving only while a bill is being
 * entered. Closing asks before an entered bill is lost.
 */
#include "money/windows/FrmOtherBank.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/FieldKeys.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/CodePickers.h"
#include "money/windows/FrmFindFundBill.h"
#include "money/windows/MDIBaseMoney.h"
#include "platform/text/NumberFormat.h"
#include "platform/windows/DialogRunner.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmOtherBank::TFrmOtherBank(QWidget* parent) : TFrmBaseD(parent), TBillBinder(m_bill, this) {
    setObjectName(QStringLiteral("FrmOtherBank"));
    setWindowTitle(QStringLiteral("银行存取款"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Each cell a caption and its field (with the field's picker button).
    auto* grid = new QGridLayout(Panel1);
    Fields.SetPanel(Panel1, grid, 2);
    Fields.LeaveFieldOnKeys = true;
    money::BankHeader& h = m_bill.header;
    // Every field except the clerk keeps the ArrowsStay key set; the clerk uses EnterMovesOn
    // instead.
    const int stay = THeaderFields::ArrowsStay;
    const THeaderFields::CodeKind account = AccountCode(this);
    DateTime =
        Fields.Date(FieldAt("DateTime", QStringLiteral("日    期:"), 0, 0).Keys(stay), h.date);
    EditSum = Fields.Number(FieldAt("EditSum", QStringLiteral("金    额:"), 0, 1).Keys(stay),
                            NumberKind::Amount, h.amount);
    EditAccount1 = Fields.Code(FieldAt("EditAccount1", QStringLiteral("转出帐户:"), 1, 0)
                                   .Length(30)
                                   .WithButton("SpeedButton1"),
                               account, h.accountOut);
    EditAccount2 = Fields.Code(FieldAt("EditAccount2", QStringLiteral("转入帐户:"), 1, 1)
                                   .Length(30)
                                   .WithButton("SpeedButton2"),
                               account, h.accountIn);
    EditClerk =
        Fields.Lookup(FieldAt("EditClerk", QStringLiteral("经办人:"), 2, 0)
                          .Keys(THeaderFields::EnterMovesOn)
                          .WithButton("SpeedButton3"),
                      QStringLiteral("Operationer"),
                      CodePicker(QStringLiteral("Operationer"), this), h.clerkCode, &h.clerkName);
    EditOriginal = Fields.Text(
        FieldAt("EditOriginal", QStringLiteral("票    号:"), 2, 1).Length(11).Keys(stay),
        h.originalNo);
    EditRemarks = Fields.Text(
        FieldAt("EditRemarks", QStringLiteral("摘    要:"), 3, 0).Span(3).Length(200).Keys(stay),
        h.remarks);
    // The pick buttons are made after their fields, which reserved them with WithButton.
    SpeedButton1 = Fields.PickButton(EditAccount1);
    SpeedButton2 = Fields.PickButton(EditAccount2);
    SpeedButton3 = Fields.PickButton(EditClerk);
    // The number is only displayed; showHeader fills it from the bill.
    EditNo = new QLineEdit(this);
    EditNo->setObjectName(QStringLiteral("EditNo"));
    EditNo->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单据编号:"), this));
    top->addWidget(EditNo);
    top->addStretch();
    layout->addLayout(top);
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

// Editing and saving stay off until a bill is entered. The title comes from the log's Enter for
// this form, with the fallback name set just before.
void TFrmOtherBank::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    m_log.SetFallbackName(QStringLiteral("银行存取款"));
    setWindowTitle(m_log.Enter(QStringLiteral("FrmOtherBank")));
    Panel1->setEnabled(false);
    BtSave->setEnabled(false);
    showHeader();
}

// The entering state alone decides whether the fields and Save are enabled, while Find stays
// enabled in every state.
void TFrmOtherBank::showHeader() {
    EditNo->setText(m_bill.billNo());
    Fields.Show();
    const bool entering = m_bill.entering();
    Panel1->setEnabled(entering);
    BtSave->setEnabled(entering);
    BtFind->setEnabled(true);
}

// A new bill starts with the focus on the amount.
void TFrmOtherBank::AddClick() {
    if (!RunNew())
        return;
    showHeader();
    EditSum->setFocus();
}

bool TFrmOtherBank::SaveClick() {
    if (!RunSave())
        return false;
    showHeader();
    return true;
}

// A bill still being entered has nothing stored to delete, so deletion is refused with the no-bill
// text.
void TFrmOtherBank::DeleteClick() {
    if (m_bill.entering()) {
        ShowInfo(money::noBillText());
        return;
    }
    if (RunRemove())
        showHeader();
}

// Any bill being entered is cancelled without a question before the search. An empty FoundNo means
// nothing was chosen, and the header is redisplayed either way.
void TFrmOtherBank::FindClick() {
    if (m_bill.entering())
        m_bill.cancel();
    TFrmFindFundBill finder(QStringLiteral("GoodsBank"), this);
    ui::DialogRunner::instance().exec(&finder);
    if (!finder.FoundNo.isEmpty())
        ShowBillNo(finder.FoundNo);
    showHeader();
}

// Refuses while a bill is being entered, so callers such as FindClick cancel first.
bool TFrmOtherBank::ShowBillNo(const QString& number) {
    if (m_bill.entering())
        return false;
    const bool shown = RunShow(number);
    showHeader();
    return shown;
}

bool TFrmOtherBank::PickAccount(QLineEdit* field) {
    return Fields.Pick(field);
}

bool TFrmOtherBank::PickClerk() {
    return Fields.Pick(EditClerk);
}

// The header fields see each event first and can consume it.
bool TFrmOtherBank::eventFilter(QObject* o, QEvent* e) {
    if (Fields.Filter(o, e))
        return true;
    return TFrmBaseD::eventFilter(o, e);
}

// Leaving the last header field puts the focus on Save.
void TFrmOtherBank::LeaveHeader() {
    BtSave->setFocus();
}

// Closing through close() makes Esc and the Close button pass through closeEvent's question.
void TFrmOtherBank::reject() {
    close();
}

// m_log.Leave pairs with the Enter in InitForm, and QDialog::reject then ends the dialog with a
// rejected result.
void TFrmOtherBank::closeEvent(QCloseEvent* e) {
    // A bill being entered is lost only when the user says so.
    if (m_bill.entering() && !AskExitUnsaved()) {
        e->ignore();
        return;
    }
    m_log.Leave();
    e->accept();
    QDialog::reject();
}
