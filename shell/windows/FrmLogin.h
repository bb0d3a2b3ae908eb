#pragma once

#include "forms/FrmBaseD.h"
#include "shell/windows/FrmUserCheck.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog over the open account set's users.
class TFrmLogin : public TFrmUserCheck {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);

    QString Result;  // the code of the user who logged in

    void confirm() override;
    // The user who logged in has no password.
    bool EmptyPassword() const { return m_emptyPassword; }
    // "密码输入错误次数过多，请<seconds>秒后再试。"
    static QString WaitText(int seconds);
    // The password left empty by a user who has one.
    static QString EmptyPasswordText();

protected:
    QString UserName(const QString& code) const override;
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool m_emptyPassword = false;
    // Wrong passwords typed in this dialog per code (lower case): the user's own, not told.
    QHash<QString, int> m_wrongHere;
};

// The business date; a date before the month the books start in is refused.
class TFrmSysDate : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmSysDate(QWidget* parent = nullptr);

    QDateEdit* DTPDate;
    QPushButton* BitBtn1;
    QDate Proposed;  // offered when the dialog opens; today when not set

    void confirm();
    void done(int r) override;

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The screen lock: only the logged-in user's password lifts it (its label says so); 退出系统 ends
// the program.
class TFrmKeyPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKeyPassword(QWidget* parent = nullptr);

    QLabel* Label2;
    QLineEdit* EditPass;
    QPushButton* BtOK;
    QPushButton* BtExit;

    void unlock();
    void exitProgram();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_leaving = false;
};

// Shows the login dialog; the user's code, or empty when nobody logged in. On success UseCode,
// UseName and UserPassword (the stored hash) of the login context are set, and a user without a
// password is offered to set one (OfferPassword).
QString LoginUser();
// Asks the logged-in user, once on this PC (PcLoginRecord), to set a password now; he may
// decline (更换口令 stays where it is).
void OfferPassword();
// Shows the business-date dialog offering proposed (today when not given); SysDate holds the
// date afterwards.
void ConfirmBusinessDate(const QDate& proposed = {});
// Locks the screen until the user's password is typed.
void LockScreen();
// How 退出系统 of the screen lock ends the program (the main window sets it).
void SetProgramExit(std::function<void()> exit);
