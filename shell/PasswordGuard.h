#pragma once

#include "shell/LoginLogic.h"

#include <QDateTime>
#include <functional>
#include <optional>

// Every password the program checks (the login, the super user's check before 删除帐套, the
// screen lock, 更换口令) goes through here. Wrong passwords typed in a row for a user make his
// next try wait longer and longer; the count is kept in the set's system database, per user, so
// that the user at a PC can neither delete it nor escape it by another path to the set. Each wrong
// try leaves a row in the system log.
namespace login {

struct PasswordTry {
    std::optional<UserRow> user;  // the user, when the password was right
    int waitSeconds = 0;          // above 0: not checked, the wait is not over
};

// where names the check in the log row of a wrong try ("登录", "删除帐套", ...). The wait is
// read, the password checked and a wrong try counted in one write transaction; when another
// program holds the set's file all through the wait, no password is checked and the busy
// DbError is thrown. A wait ending further off than the longest delay (set by a clock running
// ahead) is not held.
PasswordTry TryPassword(const db::Connection& sys, const QString& code, const QString& password,
                        const QString& where);

// Seconds before the next try after so many wrong ones in a row: none for the first two, then 2,
// 4, 8, ... up to five minutes.
int DelayAfter(int failures);
// Seconds the user's next try still waits; 0: now.
int WaitSeconds(const db::Connection& sys, const QString& code);
// "密码输入错误次数过多，请<seconds>秒后再试。"
QString WaitText(int seconds);

// The clock the checks read; tests hold their own. An empty one is the system's.
using PasswordClock = std::function<QDateTime()>;
void SetPasswordClock(PasswordClock clock);

}  // namespace login
