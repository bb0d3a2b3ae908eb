/*
 * The login, business-date and screen-lock dialogs, with the functions that run them. LoginUser
 * runs TFrmLogin, which checks the password through login::TryPassword (with its wait after
 * repeated failures) and writes the user into the login context. When the password was empty,
 * LoginUser then calls OfferPassword. ConfirmBusinessDate runs TFrmSysDate, whose done refuses a
 * date the books do not take however the dialog is left. LockScreen runs TFrmKeyPassword, which
 * closes only on the user's password or through 退出系统, which calls the exit function SetProgramExit
 * installed.
 */
#include "shell/windows/FrmLogin.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/controls/KZDateEdit.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/LoginLogic.h"
#include "shell/LoginRecord.h"
#include "shell/PasswordGuard.h"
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
// The function-local static holds the exit action. It quits the application until SetProgramExit
// replaces it, and returning a reference lets callers both run it and replace it.
std::function<void()>& programExit() {
    static std::function<void()> f = [] { QApplication::exit(0); };
    return f;
}

}  // namespace

void SetProgramExit(std::function<void()> exit) {
    // The main window installs its endProgram here and restores the plain quit in its destructor.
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
    // The three fields report to eventFilter below: Enter on any of them is handled there, and
    // printable keys on the name are passed on to the password.
    for (QWidget* w : {static_cast<QWidget*>(CmbId), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(EditPassword)}) {
        w->installEventFilter(this);
        w->setMinimumWidth(160);
    }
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
    // The codes come from the system connection. The password is cleared so an earlier attempt is
    // never shown again.
    ResetFields(login::UserCodes(DMSystem().SysConn()));
    EditPassword->clear();
    CmbId->setFocus();
}

bool TFrmLogin::eventFilter(QObject* o, QEvent* e) {
    // The read-only name keeps its Tab stop (code, Tab, Tab reaches the password), and what is
    // typed while it holds the focus belongs to the password: after one Tab or two, no key of
    // the password is lost.
    if (o == EditName && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const QString typed = key->text();
        // Only printable text without Ctrl, Alt or Meta is passed on. Shift is allowed so capitals
        // reach the password, while shortcuts and navigation keys stay with the name field.
        if (!typed.isEmpty() && typed.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            EditPassword->setFocus(Qt::TabFocusReason);
            // end(false) puts the cursor after the text without selecting it, so the passed key is
            // appended instead of replacing earlier characters.
            EditPassword->end(false);
            // A copy is sent because the original is swallowed by returning true. sendEvent
            // delivers it at once, before the next key.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), typed, key->isAutoRepeat(),
                           key->count());
            QApplication::sendEvent(EditPassword, &copy);
            return true;
        }
    }
    // Enter in the code field, the name field or the password.
    if (IsEnterKey(e)) {
        // Enter after the password logs in: one key, not a second one on 确定.
        if (o == EditPassword) {
            confirm();
        } else {
            // The name only shows the user's: the next key belongs to the password.
            EditPassword->setFocus(Qt::TabFocusReason);
            // Selecting all lets the next keys replace an earlier attempt.
            EditPassword->selectAll();
        }
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmLogin::confirm() {
    // An empty code does nothing, without a message.
    if (CmbId->currentText().trimmed().isEmpty())
        return;
    LoginContext& ctx = Login();
    const QString code = CmbId->currentText().trimmed();
    // Nothing typed is no guess: it says so and costs no wait (a user without a password still
    // logs in with nothing).
    if (EditPassword->text().trimmed().isEmpty() &&
        !login::CheckPassword(DMSystem().SysConn(), code, EditPassword->text())) {
        ui::information(QString(), EmptyPasswordText());
        EditPassword->setFocus();
        return;
    }
    // After repeated wrong passwords a try is taken only once the wait is over (the dialog stays
    // usable meanwhile).
    login::PasswordTry t;
    try {
        // The last argument names where the try is made; the screen lock passes 系统挂起.
        t = login::TryPassword(DMSystem().SysConn(), code, EditPassword->text(),
                               QStringLiteral("登录"));
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    // There are two failures. With waitSeconds above 0 the try was not taken and the wait is
    // shown. With waitSeconds 0 and no user the password was wrong, so the count for the
    // lower-cased code grows: ABC typed wrong and then abc typed wrong make m_wrongHere["abc"] 2.
    if (t.waitSeconds > 0 || !t.user) {
        if (t.waitSeconds == 0)
            ++m_wrongHere[code.toLower()];
        ui::information(QString(), t.waitSeconds > 0 ? WaitText(t.waitSeconds)
                                                     : QStringLiteral("输入错误，请重新输入!"));
        EditPassword->setFocus();
        return;
    }
    // Wrong passwords typed for the code elsewhere (or here before) since its last login: told,
    // or, where the set cannot be written now, told at the next login.
    try {
        // The count from this dialog goes with the code. A database error here is ignored, so the
        // login still completes.
        const QString told = login::UntoldText(login::TakeUntoldWrongTries(
            DMSystem().SysConn(), t.user->code, m_wrongHere.value(code.toLower())));
        if (!told.isEmpty())
            ui::information(QString(), told);
    } catch (const db::DbError&) {
    }
    // EmptyPassword reports this flag to LoginUser, which then offers a password.
    m_emptyPassword = EditPassword->text().trimmed().isEmpty();
    Result = t.user->code;
    ctx.UseCode = t.user->code;
    ctx.UseName = t.user->name;
    // With the code and name, the stored password goes into the login context before accept.
    ctx.UserPassword = t.user->password;
    accept();
}

QString TFrmLogin::EmptyPasswordText() {
    return QStringLiteral("密码为空，请输入用户密码!");
}

QString TFrmLogin::WaitText(int seconds) {
    return login::WaitText(seconds);
}

void OfferPassword() {
    const LoginContext& ctx = Login();
    LoginRecord& record = PcLoginRecord();
    // Asked once per data path and user code. The mark is written before the question, so
    // declining is not asked again.
    if (record.passwordOffered(ctx.DataPath, ctx.UseCode))
        return;
    record.setPasswordOffered(ctx.DataPath, ctx.UseCode);
    // Defaults to yes.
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
    // Anything but Accepted gives an empty code, and OfferPassword is not reached.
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
    // An unset Proposed is an invalid QDate, so today is offered.
    DTPDate->setDate(Proposed.isValid() ? Proposed : QDate::currentDate());
    DTPDate->setFocus();
}

bool TFrmSysDate::eventFilter(QObject* o, QEvent* e) {
    // Enter in the date editor confirms, going through done like the button.
    if (o == DTPDate && IsEnterKey(e)) {
        confirm();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmSysDate::confirm() {
    // Routed through done, so the button and Enter meet the same date check as Esc or closing.
    done(QDialog::Accepted);
}

void TFrmSysDate::done(int r) {
    // However the dialog is left, the date must lie in the books.
    Login().SysDate = DTPDate->date();
    // For a refused date, done returns without calling the base. The dialog then stays open
    // however it was left, including reject, since QDialog::reject calls done.
    if (!login::BusinessDateAllowed(DMSystem().SysConn(), DTPDate->date())) {
        ShowInfo(QStringLiteral("业务日期不能小于开帐日期!"));
        // A TKZDateEdit gets Retype; any other date editor only takes the focus back.
        if (auto* date = qobject_cast<TKZDateEdit*>(DTPDate))
            date->Retype();
        else
            DTPDate->setFocus();
        return;
    }
    TFrmBaseD::done(r);
}

void ConfirmBusinessDate(const QDate& proposed) {
    TFrmSysDate dlg;
    dlg.Proposed = proposed;
    ui::DialogRunner::instance().exec(&dlg);
    // Read back after exec, so SysDate holds the date the dialog closed with.
    Login().SysDate = dlg.DTPDate->date();
}

// ---- screen lock ----

TFrmKeyPassword::TFrmKeyPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmKeyPassword"));
    setWindowTitle(QStringLiteral("请输入密码"));
    // With CustomizeWindowHint and only a title hint, the frame offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("本系统正在使用中，且已被锁定。"), this));
    Label2 = new QLabel(this);
    // Plain text, so the user name is never read as markup.
    Label2->setTextFormat(Qt::PlainText);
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
    // The label's length depends on the name, so the box is sized again.
    adjustSize();
}

void TFrmKeyPassword::keyPressEvent(QKeyEvent* e) {
    // Esc does not lift the lock.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TFrmKeyPassword::closeEvent(QCloseEvent* e) {
    // Any close is refused until unlock or exitProgram sets m_leaving.
    if (!m_leaving)
        e->ignore();
}

void TFrmKeyPassword::unlock() {
    login::PasswordTry t;
    try {
        // The same TryPassword as the login, for the logged-in code, so the wait after repeated
        // wrong passwords applies here too.
        t = login::TryPassword(DMSystem().SysConn(), Login().UseCode, EditPass->text(),
                               QStringLiteral("系统挂起"));
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return;
    }
    if (t.user) {
        // Set before accept so the close that follows is not ignored.
        m_leaving = true;
        accept();
        return;
    }
    ShowInfo(t.waitSeconds > 0 ? login::WaitText(t.waitSeconds)
                               : QStringLiteral("密码不对，请重新输入！"));
    // The field is emptied after each failure, and the focus goes back to it.
    EditPass->clear();
    EditPass->setFocus();
}

void TFrmKeyPassword::exitProgram() {
    m_leaving = true;
    // The lock closes first, then the installed exit runs. From the main window that is
    // endProgram, which marks the program as ending, so its close asks nothing.
    reject();
    programExit()();
}

void LockScreen() {
    TFrmKeyPassword dlg;
    ui::DialogRunner::instance().exec(&dlg);
}
