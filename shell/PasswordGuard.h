#pragma once

#include "platform/db/Machine.h"
#include "shell/LoginLogic.h"

#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

// Every password the program checks (the login, the super user's check before 删除帐套, the
// screen lock, 更换口令) goes through here. Wrong passwords typed in a row for a user at a PC make
// his next try at that PC wait longer and longer. The count is kept in the set's system database,
// per user and PC, so that the user at a PC can neither delete it nor escape it by another path to
// the set or by restarting the program; and a PC's waits come from its own wrong tries only, so
// that a guesser at one PC never keeps the user (the owner too) out at another. Each wrong try
// leaves a row in the system log, and the user is told of them at his next login.
//
// A wait is timed by the PC's clock that nobody at it can set (time since the machine's start)
// while the machine has not been restarted since the last wrong try: setting the date and time
// back or ahead changes nothing. After a restart by its date and time; a last wrong try that lies
// ahead of them (made with the clock ahead, put right since, or a clock set back) waits its delay
// from the program's first look at the count, never longer. A count whose wait is over holds no
// one; one a day old starts again at its next wrong try.
namespace login {

struct PasswordTry {
    std::optional<UserRow> user;  // the user, when the password was right
    int waitSeconds = 0;          // above 0: not checked, the wait is not over
};

// where names the check in the log row of a wrong try ("登录", "删除帐套", ...). The password is
// checked before the set is locked (the hash takes its time by design); the count is read again,
// raised or started afresh and committed in one write transaction, and only a try so counted is
// answered: when another program holds the set (a write, or a read all through the busy wait)
// or the write fails, the DbError is thrown and nothing is said of the password. A set this PC
// cannot write (a read-only share or folder) takes no password at all: the DbError says so
// (UncountedText).
PasswordTry TryPassword(const db::Connection& sys, const QString& code, const QString& password,
                        const QString& where);

// Seconds before the next try after so many wrong ones in a row: none for the first two, then 2,
// 4, 8, ... up to five minutes.
int DelayAfter(int failures);
// Seconds the user's next try at this PC still waits; 0: now.
int WaitSeconds(const db::Connection& sys, const QString& code);
// Why no password is checked on a set this PC cannot write: no wrong one could be counted.
QString UncountedText();
// "密码输入错误次数过多，请<seconds>秒后再试。"
QString WaitText(int seconds);

// The wrong tries of the user's code the user has not been told of, per PC, marked told; the
// login says them. ownHere: those the user just made himself in the login at this PC, not said.
// Empty when there were no others.
struct WrongTries {
    QString pcName;
    int count = 0;
};
QList<WrongTries> TakeUntoldWrongTries(const db::Connection& sys, const QString& code,
                                       int ownHere = 0);
// What the login says of them; empty for none.
QString UntoldText(const QList<WrongTries>& tries);

// The counts of the set still holding tries (wrong ones in a row), for 用户管理.
struct PcCount {
    QString code;
    QString pcId;
    QString pcName;
    int failures = 0;
    QString lastAt;  // the PC's date and time of the last one, local, yyyy-MM-dd HH:mm:ss
};
QList<PcCount> PcCounts(const db::Connection& sys, const QString& code);
// Starts the user's count at the PC afresh (the owner lets a stopped user in); logged. False,
// with nothing changed, unless the user logged in is a super user of the set.
bool ClearPcCount(const db::Connection& sys, const QString& code, const QString& pcId);

// The PC the checks are made at: its identity and its clocks. Tests play several; empty members
// are this PC's own.
struct Pc {
    QString id;
    QString name;
    std::function<QDateTime()> clock;             // its date and time
    std::function<db::MachineClock()> sinceBoot;  // its clock nobody at it can set
};
void UsePc(const Pc& pc);

// The check of a password against its stored hash; tests hold their own. An empty one is the
// hash's (text::verifyPassword).
using PasswordCheck = std::function<bool(const QString& stored, const QString& password)>;
void SetPasswordCheck(PasswordCheck check);

}  // namespace login
