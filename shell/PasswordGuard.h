#pragma once

#include "shell/LoginLogic.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

// Every password the program checks (the login, the super user's check before 删除帐套, the
// screen lock, 更换口令) goes through here. Wrong passwords typed in a row for a user make his
// next try wait longer and longer; the count is kept in the set's system database, per user, so
// that the user at a PC can neither delete it nor escape it by another path to the set. Each wrong
// try leaves a row in the system log.
//
// The wait is timed by each program on its own steady clock, never by a PC's date and time
// (PCs' clocks differ, and anyone at a PC can set his): a program takes a try only once it has
// itself seen the count the last wrong try left for the whole delay that count earns. It saw
// that count at the earliest when the try was made, so no two tries are ever closer than their
// delay, whichever PCs they come from and however their clocks are set; and a program that has
// just come upon a count waits at most that delay, never more than five minutes.
namespace login {

struct PasswordTry {
    std::optional<UserRow> user;  // the user, when the password was right
    int waitSeconds = 0;          // above 0: not checked, the wait is not over
};

// where names the check in the log row of a wrong try ("登录", "删除帐套", ...). The password is
// checked before the set is locked (the hash takes its time by design); the count is read again,
// raised or started afresh and committed in one write transaction, and only a try so counted is
// answered: when another program holds the set (a write, or a read all through the busy wait)
// or the write fails, the DbError is thrown and nothing is said of the password.
PasswordTry TryPassword(const db::Connection& sys, const QString& code, const QString& password,
                        const QString& where);

// Seconds before the next try after so many wrong ones in a row: none for the first two, then 2,
// 4, 8, ... up to five minutes.
int DelayAfter(int failures);
// Seconds the user's next try still waits in this program; 0: now.
int WaitSeconds(const db::Connection& sys, const QString& code);
// "密码输入错误次数过多，请<seconds>秒后再试。"
QString WaitText(int seconds);

// What one program saw of the counts: for each set and user, the count as last seen and when it
// was first seen, on a clock that only goes forward (milliseconds; the program's own from its
// start). Every program has one; tests hold one per PC they play.
class PasswordWatch {
public:
    using SteadyClock = std::function<qint64()>;
    explicit PasswordWatch(SteadyClock clock = {});
    // Seconds still to wait before a try against the count in state that earns delay seconds;
    // the first look at a state starts its wait.
    int wait(const QString& key, const QString& state, int delay);
    // A state this program wrote itself: seen from now.
    void saw(const QString& key, const QString& state);

private:
    struct Seen {
        QString state;
        qint64 at = 0;
    };
    SteadyClock m_clock;
    QHash<QString, Seen> m_seen;
};
// The watch the checks use: the one given (null: the program's own).
void UsePasswordWatch(PasswordWatch* watch);

// The date and time the log rows and the stored wait carry; tests hold their own. An empty one is
// the system's.
using PasswordClock = std::function<QDateTime()>;
void SetPasswordClock(PasswordClock clock);
// The check of a password against its stored hash; tests hold their own. An empty one is the
// hash's (text::verifyPassword).
using PasswordCheck = std::function<bool(const QString& stored, const QString& password)>;
void SetPasswordCheck(PasswordCheck check);

}  // namespace login
