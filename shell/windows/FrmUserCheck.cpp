/*
 * Builds the fields and buttons shared by the password-check dialogs. A subclass supplies the
 * shown name and the 确定 action through the two pure virtuals, calls PlaceFields in its constructor
 * to lay the widgets out, and calls ResetFields to load the codes.
 */
#include "shell/windows/FrmUserCheck.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUserCheck::TFrmUserCheck(QWidget* parent) : TFrmBaseD(parent) {
    CmbId = new QComboBox(this);
    CmbId->setObjectName(QStringLiteral("CmbId"));
    CmbId->setMinimumWidth(160);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setReadOnly(true);
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), this);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("取消"), this);
    connect(CmbId, &QComboBox::currentTextChanged, this,
            [this](const QString& code) { EditName->setText(UserName(code)); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { confirm(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUserCheck::PlaceFields(QVBoxLayout* layout) {
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户编码："), CmbId);
    form->addRow(QStringLiteral("用户名称："), EditName);
    form->addRow(QStringLiteral("用户密码:"), EditPassword);
    layout->addLayout(form);
    AddButtonRow(layout, {BitBtn1, BitBtn2});
}

void TFrmUserCheck::ResetFields(const QStringList& codes) {
    CmbId->clear();
    CmbId->addItems(codes);
    // Index -1 leaves no code picked. The name is cleared after this, whatever UserName returned
    // for the empty text.
    CmbId->setCurrentIndex(-1);
    EditName->clear();
}
