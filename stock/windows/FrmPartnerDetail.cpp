/*
 * Shows a supplier's or client's record read-only and lets only its remarks be changed. The
 * constructor picks captions by table name and lays out the fields. InitForm fills them from the
 * row whose Id is the code, and SaveClick writes the remarks back to that same row. A double click
 * on the remarks opens the memo editor for them. The two subclasses only fix the table and add
 * ShowFor, which refuses an empty code and runs the dialog modally.
 */
#include "stock/windows/FrmPartnerDetail.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "platform/windows/DialogRunner.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {
// Upper bound on the remarks that SaveClick accepts, counted in QString characters: exactly 200
// passes, 201 is refused.
constexpr int kRemarksLength = 200;
}

TFrmPartnerDetail::TFrmPartnerDetail(QString table, QString code, QWidget* parent)
    : TFrmBaseD(parent), m_table(std::move(table)), m_code(std::move(code)) {
    // Any table other than Supplier gets the client captions, here and in eventFilter.
    const bool supplier = m_table == QStringLiteral("Supplier");
    setWindowTitle(supplier ? QStringLiteral("供应商资料") : QStringLiteral("客户资料"));
    resize(460, 420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each field is read-only and named so it can be found by object name; only the remarks box,
    // made below, can be typed in.
    auto field = [this, form](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(caption, e);
        return e;
    };
    EditName = field("EditName", supplier ? QStringLiteral("供应商") : QStringLiteral("客户"));
    EditContact = field("EditContact", QStringLiteral("联系人"));
    EditTel = field("EditTel", QStringLiteral("电话"));
    EditFax = field("EditFax", QStringLiteral("传真"));
    EditAddr = field("EditAddr", QStringLiteral("地址"));
    EditBank = field("EditBank", QStringLiteral("开户行"));
    EditBankNo = field("EditBankNo", QStringLiteral("银行帐号"));
    EditTaxNo = field("EditTaxNo", QStringLiteral("税号"));
    EditRemarks = new QPlainTextEdit(this);
    EditRemarks->setObjectName(QStringLiteral("EditRemarks"));
    form->addRow(QStringLiteral("备注"), EditRemarks);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("注:双击可打开备注内容!"), this));
    auto* buttons = new QHBoxLayout;
    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出(&E)"), this);
    // Exit, not Save, is the default button, so Enter in a read-only field closes the dialog
    // instead of storing the remarks.
    BtExit->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BtSave);
    buttons->addWidget(BtExit);
    layout->addLayout(buttons);
    connect(BtSave, &QPushButton::clicked, this, &TFrmPartnerDetail::SaveClick);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    // The filter goes on the viewport because a plain text edit receives its mouse events there;
    // on the widget itself, eventFilter would not see the double click.
    EditRemarks->viewport()->installEventFilter(this);
}

void TFrmPartnerDetail::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    // The table name is spliced into the SQL text, while the code is passed as a bound value. If
    // no row matches, every field stays empty.
    QSqlQuery q = DMData().Conn().exec(
        QStringLiteral("select Name, Contact, Tel, Fax, Addr, Bank, BankNo, TaxNo, Remarks "
                       "from %1 where Id = ?")
            .arg(m_table),
        {m_code});
    if (q.next()) {
        EditName->setText(q.value(0).toString());
        EditContact->setText(q.value(1).toString());
        EditTel->setText(q.value(2).toString());
        EditFax->setText(q.value(3).toString());
        EditAddr->setText(q.value(4).toString());
        EditBank->setText(q.value(5).toString());
        EditBankNo->setText(q.value(6).toString());
        EditTaxNo->setText(q.value(7).toString());
        EditRemarks->setPlainText(q.value(8).toString());
    }
    EditRemarks->setFocus();
}

void TFrmPartnerDetail::SaveClick() {
    const QString remarks = EditRemarks->toPlainText();
    // Too long a text is refused with a message and nothing is written.
    if (remarks.size() > kRemarksLength) {
        ShowInfo(QStringLiteral("备注不能超过%1个字符!").arg(kRemarksLength));
        return;
    }
    try {
        // Only Remarks changes. The dialog stays open after a save, and a database error is shown
        // rather than closing it.
        DMData().Conn().exec(QStringLiteral("update %1 set Remarks = ? where Id = ?").arg(m_table),
                             {remarks, m_code});
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

bool TFrmPartnerDetail::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the double click, so the edit does not also act on it; every other
    // event gets the base handling.
    if (o == EditRemarks->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        TFrmPartnerMemo::EditRemarks(m_table == QStringLiteral("Supplier")
                                         ? PartnerRecord::Kind::Supplier
                                         : PartnerRecord::Kind::Client,
                                     EditRemarks, this);
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

TFrmSupplierDetail::TFrmSupplierDetail(QString code, QWidget* parent)
    : TFrmPartnerDetail(QStringLiteral("Supplier"), std::move(code), parent) {
    setObjectName(QStringLiteral("FrmSupplierDetail"));
}

void TFrmSupplierDetail::ShowFor(const QString& code, QWidget* parent) {
    // An empty code means no partner is selected, so no dialog is built.
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("请首先选择供应商!"));
        return;
    }
    // The dialog lives on the stack for the modal run and is destroyed when ShowFor returns.
    TFrmSupplierDetail dlg(code, parent);
    ui::DialogRunner::instance().exec(&dlg);
}

TFrmClientDetail::TFrmClientDetail(QString code, QWidget* parent)
    : TFrmPartnerDetail(QStringLiteral("Client"), std::move(code), parent) {
    setObjectName(QStringLiteral("FrmClientDetail"));
}

void TFrmClientDetail::ShowFor(const QString& code, QWidget* parent) {
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("请首先选择客户!"));
        return;
    }
    TFrmClientDetail dlg(code, parent);
    ui::DialogRunner::instance().exec(&dlg);
}
