/*
 * Holds the supplier and client edit dialog, its remarks window and a helper that sets amount
 * column formats. The dialog builds two group boxes of bound line edits, then waits for
 * EditorCreated to create a PartnerRecord on DSEdit. BeginRow and showCategory use that record
 * without checking for it, and Save and SaveAndAdd go through it too, so EditorCreated has to run
 * before they do. EditSort is kept in step with m_record->category: BeginRow loads it, each save
 * reads it back and a pick updates it. The event filter fills an empty amount box with 0 when it
 * loses focus, and opens the remarks window on a double click.
 */
#include "masterdata/windows/FrmPartnerDataEdit.h"

#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/MyEdit.h"
#include "masterdata/PartnerSearch.h"
#include "masterdata/windows/FrmSortData.h"
#include "masterdata/windows/MasterEditBase.h"
#include "platform/text/NumberFormat.h"
#include "platform/windows/DialogRunner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Kind = PartnerRecord::Kind;

bool isSupplier(Kind kind) {
    return kind == Kind::Supplier;
}
}  // namespace

// FirstOwe and Balance always get the format; BeliveSum is added only for clients. The decimals
// come from Login().SumDeci.
void SetPartnerAmountFormats(data::DataSet& rows, Kind kind) {
    QStringList columns = {QStringLiteral("FirstOwe"), QStringLiteral("Balance")};
    if (!isSupplier(kind))
        columns << QStringLiteral("BeliveSum");
    SetDecimalColumns(rows, columns, Login().SumDeci);
}

// ---- remarks

TFrmPartnerMemo::TFrmPartnerMemo(Kind kind, QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(isSupplier(kind) ? QStringLiteral("FrmSupplierMemo")
                                   : QStringLiteral("FrmClientMemo"));
    setWindowTitle(isSupplier(kind) ? QStringLiteral("供应商备注") : QStringLiteral("客户备注"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1, 1);
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定(&O)"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&C)"), this);
    AddButtonRow(layout, {BtOK, BtCancel});
    // EditRemarks relies on 确定 ending with Accepted and 取消 with Rejected.
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 280);
}

void TFrmPartnerMemo::EditRemarks(Kind kind, QPlainTextEdit* remarks, QWidget* parent) {
    std::unique_ptr<TFrmPartnerMemo> memo;
    if (isSupplier(kind))
        memo = std::make_unique<TFrmSupplierMemo>(parent);
    else
        memo = std::make_unique<TFrmClientMemo>(parent);
    // The window edits a copy of the text; only an Accepted result writes it back, so cancelling
    // leaves the remarks box unchanged.
    memo->Memo1->setPlainText(remarks->toPlainText());
    if (ui::DialogRunner::instance().exec(memo.get()) == QDialog::Accepted)
        remarks->setPlainText(memo->Memo1->toPlainText());
}

void TFrmPartnerMemo::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    // Sets the remarks box's input method from the login context.
    Memo1->setProperty("imeName", Login().CurrImeName);
}

// ---- edit dialog

TFrmPartnerDataEdit::TFrmPartnerDataEdit(Kind kind, QWidget* parent)
    : TFrmBaseDataEdit(partners::table(kind), parent), m_kind(kind) {
    const bool supplier = isSupplier(kind);
    setObjectName(supplier ? QStringLiteral("FrmSupplierDataEdit")
                           : QStringLiteral("FrmClientDataEdit"));
    setWindowTitle(supplier ? QStringLiteral("供应商") : QStringLiteral("客户"));
    const QString noun = supplier ? QStringLiteral("供应商") : QStringLiteral("客户");

    auto* panel = new QVBoxLayout(Panel1);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), Panel1);
    auto* other = new QGroupBox(QStringLiteral("其他信息"), Panel1);
    auto* g1 = new QGridLayout(basic);
    auto* g2 = new QGridLayout(other);
    // Each logical column takes two grid columns, a right-aligned label and then the widget; for
    // example, col 1 puts the label in grid column 2 and the widget in grid column 3.
    auto place = [](QGridLayout* g, int row, int col, const QString& label, QWidget* w) {
        auto* l = new QLabel(label, g->parentWidget());
        l->setBuddy(w);
        g->addWidget(l, row, col * 2, Qt::AlignRight);
        g->addWidget(w, row, col * 2 + 1);
    };

    EditCode = addEdit(QStringLiteral("EditCode"), QStringLiteral("Id"), 15);
    // Suppliers allow 100 characters for the name and clients 50; suppliers also cap the category
    // box at 20.
    EditName = addEdit(QStringLiteral("EditName"), QStringLiteral("Name"), supplier ? 100 : 50);
    EditContact = addEdit(QStringLiteral("EditContact"), QStringLiteral("Contact"), 16);
    auto* sortBox = new QWidget(basic);
    auto* sortRow = new QHBoxLayout(sortBox);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(0);
    EditSort = new TMyEdit(sortBox);
    EditSort->setObjectName(QStringLiteral("EditSort"));
    EditSort->TableName = supplier ? QStringLiteral("SupplierSort") : QStringLiteral("ClientSort");
    EditSort->CodeColumn = QStringLiteral("sKey");
    EditSort->NameColumn = QStringLiteral("SortName");
    // Ignores the typed flag and passes the box's text to PickCategory. An empty key returns
    // nullopt; otherwise the category's key and name come back as code and name.
    EditSort->Picker = [kind](const QString& text, bool) -> std::optional<LookUp> {
        const CategoryChoice c = PickCategory(partners::table(kind), text);
        if (c.key.isEmpty())
            return std::nullopt;
        return LookUp{c.key, c.name};
    };
    if (supplier)
        EditSort->setMaxLength(20);
    SpeedButton2 = new QToolButton(sortBox);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("…"));
    SpeedButton2->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    sortRow->addWidget(EditSort, 1);
    sortRow->addWidget(SpeedButton2);
    EditTel = addEdit(QStringLiteral("EditTel"), QStringLiteral("Tel"), 30);
    EditAddr = addEdit(QStringLiteral("EditAddr"), QStringLiteral("Addr"), 100);
    EditPostCode = addEdit(QStringLiteral("EditPostCode"), QStringLiteral("PostCode"), 6);
    EditFax = addEdit(QStringLiteral("EditFax"), QStringLiteral("Fax"), 16);
    place(g1, 0, 0, noun + QStringLiteral("编码:"), EditCode);
    place(g1, 0, 1, noun + QStringLiteral("名称:"), EditName);
    place(g1, 1, 0, QStringLiteral("联系人:"), EditContact);
    place(g1, 1, 1, QStringLiteral("类别:"), sortBox);
    place(g1, 2, 0, QStringLiteral("电话:"), EditTel);
    place(g1, 2, 1, QStringLiteral("地址:"), EditAddr);
    place(g1, 3, 0, QStringLiteral("邮编:"), EditPostCode);
    place(g1, 3, 1, QStringLiteral("传真:"), EditFax);

    EditTaxNo = addEdit(QStringLiteral("EditTaxNo"), QStringLiteral("TaxNo"), 20);
    EditBank = addEdit(QStringLiteral("EditBank"), QStringLiteral("Bank"), 30);
    EditBankNo = addEdit(QStringLiteral("EditBankNo"), QStringLiteral("BankNo"), 20);
    EditEmail = addEdit(QStringLiteral("EditEmail"), QStringLiteral("Email"), 30);
    EditItlAdd = addEdit(QStringLiteral("EditItlAdd"), QStringLiteral("ItlAdd"), 30);
    // A maxLength of 0 sets no limit, because addEdit applies it only when it is above 0.
    EditFirstOwe = addEdit(QStringLiteral("EditFirstOwe"), QStringLiteral("FirstOwe"), 0);
    // Suppliers have no credit box, so EditBeliveSum stays null and the loop below skips it.
    EditBeliveSum = supplier
                        ? nullptr
                        : addEdit(QStringLiteral("EditBeliveSum"), QStringLiteral("BeliveSum"), 0);
    for (QLineEdit* amount : {EditFirstOwe, EditBeliveSum})
        if (amount)
            SetNumberField(amount, Login().SumDeci);
    ChkStop = new QCheckBox(QStringLiteral("停用"), other);
    ChkStop->setObjectName(QStringLiteral("ChkStop"));
    Bind(ChkStop, QStringLiteral("IsStop"));
    EditRemarks = new QPlainTextEdit(other);
    EditRemarks->setObjectName(QStringLiteral("EditRemarks"));
    EditRemarks->setFixedHeight(60);
    if (!supplier)
        EditRemarks->setToolTip(QStringLiteral("双击打开备注内容"));
    Bind(EditRemarks, QStringLiteral("Remarks"));
    place(g2, 0, 0, QStringLiteral("税号:"), EditTaxNo);
    place(g2, 0, 1, QStringLiteral("开户行:"), EditBank);
    place(g2, 1, 0, QStringLiteral("银行帐号:"), EditBankNo);
    place(g2, 1, 1, QStringLiteral("EMail:"), EditEmail);
    place(g2, 2, 0, QStringLiteral("网址:"), EditItlAdd);
    place(g2, 2, 1, supplier ? QStringLiteral("期初欠付:") : QStringLiteral("期初欠收:"),
          EditFirstOwe);
    if (EditBeliveSum)
        place(g2, 3, 0, QStringLiteral("信誉额度:"), EditBeliveSum);
    // ChkStop sits in grid column 3 of row 3, the widget column of logical column 1, with no
    // label.
    g2->addWidget(ChkStop, 3, 3);
    place(g2, 4, 0, QStringLiteral("备  注:"), EditRemarks);
    g2->addWidget(EditRemarks, 4, 1, 1, 3);
    auto* note = new QLabel(QStringLiteral("注:双击可打开备注内容!"), other);
    g2->addWidget(note, 5, 1, 1, 3);

    ChkCopy = new QCheckBox(QStringLiteral("新增时复制上一记录信息"), Panel1);
    ChkCopy->setObjectName(QStringLiteral("ChkCopy"));
    panel->addWidget(basic);
    panel->addWidget(other);
    panel->addWidget(ChkCopy);

    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmPartnerDataEdit::SpeedButton2Click);
    connect(EditCode, &QLineEdit::editingFinished, this, &TFrmPartnerDataEdit::codeExit);
    // Mouse events of a QPlainTextEdit arrive at its viewport, so the filter is installed there to
    // catch the double click.
    EditRemarks->viewport()->installEventFilter(this);
    resize(620, 420);
}

TFrmPartnerDataEdit::~TFrmPartnerDataEdit() = default;

QLineEdit* TFrmPartnerDataEdit::addEdit(const QString& name, const QString& field, int maxLength) {
    // Every box is created under Panel1 and moved into its group box when a grid layout adds it.
    auto* e = new QLineEdit(Panel1);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    Bind(e, field);
    return e;
}

QString TFrmPartnerDataEdit::OldCode() const {
    // Empty until EditorCreated has made the record.
    return m_record ? m_record->oldCode() : QString();
}

QVariant TFrmPartnerDataEdit::LastAutoId() const {
    return m_record ? m_record->lastAutoId() : QVariant();
}

QString TFrmPartnerDataEdit::SortCode() const {
    return EditSort->Hint();
}

QString TFrmPartnerDataEdit::amountFormat() const {
    return DecimalDisplayFormat(Login().SumDeci);
}

void TFrmPartnerDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    // Codes and addresses are typed in plain letters.
    for (QLineEdit* e : {EditCode, EditEmail, EditItlAdd})
        e->setProperty("imeName", QString());
}

void TFrmPartnerDataEdit::EditorCreated() {
    // Formats are applied to DSEdit before the record that works on it is created.
    SetPartnerAmountFormats(*DSEdit, m_kind);
    m_record = std::make_unique<PartnerRecord>(Conn(), *DSEdit, Editor(), m_kind);
}

void TFrmPartnerDataEdit::BeginRow(int mode) {
    // Mode 1 begins an add, which also takes AutoCode; any other mode begins an edit.
    m_record->begin(mode == 1 ? RecordEditor::AddMode : RecordEditor::EditMode, AutoCode);
    if (mode == 1)
        m_record->category = {};
    else
        m_record->loadCategory();
    showCategory();
    EditCode->setFocus();
}

void TFrmPartnerDataEdit::showCategory() {
    EditSort->setValue(m_record->category);
}

bool TFrmPartnerDataEdit::Save() {
    // settle() comes first so typed category text is resolved before the controls are stored and
    // the category is read back.
    EditSort->settle();
    StoreControls();
    m_record->category = EditSort->value();
    if (m_record->save())
        return true;
    // A rejected save stays in the dialog with the row redrawn.
    refused();
    return false;
}

bool TFrmPartnerDataEdit::SaveAndAdd() {
    EditSort->settle();
    StoreControls();
    m_record->category = EditSort->value();
    // The copy flag decides whether the next new row takes over the fields just saved.
    if (!m_record->saveAndAdd(AutoCode, ChkCopy->isChecked())) {
        refused();
        return false;
    }
    // Shows the next row's category, which may have been copied over.
    showCategory();
    EditCode->setFocus();
    return true;
}

void TFrmPartnerDataEdit::refused() {
    // The checks may have emptied or restored the code.
    ShowRow();
    EditCode->setFocus();
}

void TFrmPartnerDataEdit::codeExit() {
    // Does nothing before the record exists or when the dataset is not being edited.
    if (!m_record || !DSEdit->isEditing())
        return;
    DSEdit->setValue(QStringLiteral("Id"), EditCode->text());
    // The typed code goes into Id first so checkCode sees it. If the check fails, the box shows
    // whatever Id the check left.
    if (!m_record->checkCode())
        EditCode->setText(DSEdit->text(QStringLiteral("Id")));
}

void TFrmPartnerDataEdit::amountExit(QLineEdit* box) {
    // Blank or whitespace-only text becomes 0 in the amount display format.
    if (box->text().trimmed().isEmpty())
        box->setText(text::formatFloat(amountFormat(), 0));
}

void TFrmPartnerDataEdit::SpeedButton2Click() {
    if (!m_record)
        return;
    // Closing the tree without a choice keeps the category.
    EditSort->pick();
    // The record's category takes the box's value after the pick, whether or not anything was
    // chosen.
    m_record->category = EditSort->value();
}

void TFrmPartnerDataEdit::EditRemarksDblClick() {
    TFrmPartnerMemo::EditRemarks(m_kind, EditRemarks, this);
}

bool TFrmPartnerDataEdit::eventFilter(QObject* o, QEvent* e) {
    // The FocusOut branch does not return, so the event still reaches the base filter.
    if (e->type() == QEvent::FocusOut &&
        (o == EditFirstOwe || (EditBeliveSum && o == EditBeliveSum)))
        amountExit(static_cast<QLineEdit*>(o));
    // Only the double click on the remarks viewport is consumed.
    if (o == EditRemarks->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        EditRemarksDblClick();
        return true;
    }
    return TFrmBaseDataEdit::eventFilter(o, e);
}
