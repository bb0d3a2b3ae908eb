#include "shell/windows/FrmLogin.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/text/PasswordHash.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/LoginLogic.h"
#include "shell/LoginRecord.h"
#include "shell/windows/FrmRightSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
std::function<void()>& programExit() {
    static std::function<void()> f = [] { QApplication::exit(0); };
    return f;
}

}  // namespace

void SetProgramExit(std::function<void()> exit) {
    programExit() = std::move(exit);
}

// ---- login ----

TFrmLogin::TFrmLogin(QWidget* parent) : TFrmUserCheck(parent) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    SetBackground(this, colors::cream());
    auto* outer = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.png"))
                           .scaledToWidth(120, Qt::SmoothTransformation));
    outer->addWidget(picture);
    for (QWidget* w : {static_cast<QWidget*>(CmbId), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(EditPassword)}) {
        w->installEventFilter(this);
        w->setMinimumWidth(160);
    }
    EditName->setFocusPolicy(Qt::ClickFocus);  // read-only: Tab goes past it too
    auto* layout = new QVBoxLayout;
    PlaceFields(layout);
    outer->addLayout(layout);
}

QString TFrmLogin::UserName(const QString& code) const {
    return login::UserName(DMSystem().SysConn(), code);
}

void TFrmLogin::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("用户登陆"));
    ResetFields(login::UserCodes(DMSystem().SysConn()));
    EditPassword->clear();
    CmbId->setFocus();
}

bool TFrmLogin::eventFilter(QObject* o, QEvent* e) {
    if (IsEnterKey(e)) {
        // Enter after the password logs in: one key, not a second one on 确定.
        if (o == EditPassword) {
            confirm();
        } else {
            // The name only shows the user's: the next key belongs to the password.
            EditPassword->setFocus(Qt::TabFocusReason);
            EditPassword->selectAll();
        }
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmLogin::confirm() {
    if (CmbId->currentText().trimmed().isEmpty())
        return;
    LoginContext& ctx = Login();
    LoginRecord& record = PcLoginRecord();
    const QString code = CmbId->currentText().trimmed();
    // Guessing costs time: after repeated wrong passwords a try is taken only once the wait is
    // over (the dialog stays usable meanwhile).
    if (const int wait = record.waitSeconds(ctx.DataPath, code); wait > 0) {
        ui::information(QString(), WaitText(wait));
        EditPassword->setFocus();
        return;
    }
    const auto user = login::CheckPassword(DMSystem().SysConn(), code, EditPassword->text());
    if (!user) {
        record.failed(ctx.DataPath, code);
        ui::information(QString(), QStringLiteral("输入错误，请重新输入!"));
        EditPassword->setFocus();
        return;
    }
    record.succeeded(ctx.DataPath, code);
    m_emptyPassword = EditPassword->text().trimmed().isEmpty();
    Result = user->code;
    ctx.UseCode = user->code;
    ctx.UseName = user->name;
    ctx.UserPassword = user->password;
    accept();
}

QString TFrmLogin::WaitText(int seconds) {
    return QStringLiteral("密码输入错误次数过多，请%1秒后再试。").arg(seconds);
}

void OfferPassword() {
    const LoginContext& ctx = Login();
    LoginRecord& record = PcLoginRecord();
    if (record.passwordOffered(ctx.DataPath, ctx.UseCode))
        return;
    record.setPasswordOffered(ctx.DataPath, ctx.UseCode);
    if (!ui::askYesNo(
            QStringLiteral("提示！"),
            QStringLiteral("您的密码为空，任何人都可以用您的身份登录。\n是否现在设置密码？"
                           "（以后也可在“更换口令”中设置）"),
            true))
        return;
    TFrmChangePassword dlg;
    ui::DialogRunner::instance().exec(&dlg);
}

QString LoginUser() {
    TFrmLogin dlg;
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return {};
    if (dlg.EmptyPassword())
        OfferPassword();
    return dlg.Result;
}

// ---- business date ----

TFrmSysDate::TFrmSysDate(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmSysDate"));
    setWindowTitle(QStringLiteral("业务日期"));
    SetBackground(this, Qt::white);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请确认业务日期："), this));
    DTPDate = MakeDateEdit(QStringLiteral("DTPDate"), this);
    DTPDate->installEventFilter(this);
    layout->addWidget(DTPDate);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("确认"), this);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmSysDate::confirm);
    // Wide enough for the whole title in the window frame.
    setMinimumWidth(280);
}

void TFrmSysDate::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("业务日期"));
    DTPDate->setDate(Proposed.isValid() ? Proposed : QDate::currentDate());
    DTPDate->setFocus();
}

bool TFrmSysDate::eventFilter(QObject* o, QEvent* e) {
    if (o == DTPDate && IsEnterKey(e)) {
        confirm();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmSysDate::confirm() {
    done(QDialog::Accepted);
}

void TFrmSysDate::done(int r) {
    // However the dialog is left, the date must lie in the books.
    Login().SysDate = DTPDate->date();
    if (!login::BusinessDateAllowed(DMSystem().SysConn(), DTPDate->date())) {
        ShowInfo(QStringLiteral("业务日期不能小于开帐日期!"));
        DTPDate->setFocus();
        return;
    }
    TFrmBaseD::done(r);
}

void ConfirmBusinessDate(const QDate& proposed) {
    TFrmSysDate dlg;
    dlg.Proposed = proposed;
    ui::DialogRunner::instance().exec(&dlg);
    Login().SysDate = dlg.DTPDate->date();
}

// ---- screen lock ----

TFrmKeyPassword::TFrmKeyPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmKeyPassword"));
    setWindowTitle(QStringLiteral("请输入密码"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("本系统正在使用中，且已被锁定。"), this));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("密码:"), this));
    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    row->addWidget(EditPass);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("重新进入"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出系统"), this);
    buttons->addWidget(BtOK);
    buttons->addWidget(BtExit);
    layout->addLayout(buttons);
    connect(BtOK, &QPushButton::clicked, this, &TFrmKeyPassword::unlock);
    connect(BtExit, &QPushButton::clicked, this, &TFrmKeyPassword::exitProgram);
}

void TFrmKeyPassword::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the user's own password lifts the lock.
    Label2->setText(QStringLiteral("本系统只能由") + Login().UseName +
                    QStringLiteral("本人输入密码解除锁定。"));
    adjustSize();
}

void TFrmKeyPassword::keyPressEvent(QKeyEvent* e) {
    // Esc does not lift the lock.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TFrmKeyPassword::closeEvent(QCloseEvent* e) {
    if (!m_leaving)
        e->ignore();
}

void TFrmKeyPassword::unlock() {
    if (text::verifyPassword(Login().UserPassword, EditPass->text().trimmed())) {
        m_leaving = true;
        accept();
        return;
    }
    ShowInfo(QStringLiteral("密码不对，请重新输入！"));
    EditPass->clear();
    EditPass->setFocus();
}

void TFrmKeyPassword::exitProgram() {
    m_leaving = true;
    reject();
    programExit()();
}

void LockScreen() {
    TFrmKeyPassword dlg;
    ui::DialogRunner::instance().exec(&dlg);
}
