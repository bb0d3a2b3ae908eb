#include "shell/PasswordGuard.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace login {

namespace {
constexpr int kMaxDelay = 300;

PasswordClock& clock() {
    static PasswordClock c;
    return c;
}

QDateTime now() {
    return clock() ? clock()().toUTC() : QDateTime::currentDateTimeUtc();
}

// A wrong try: one more in a row, the wait it earns and its log row, inside the caller's write
// transaction.
void noteWrongTry(const db::Connection& sys, const QString& code, const QString& where) {
    const QDateTime at = now();
    const int failures =
        sys.scalar(QStringLiteral("select Failures from UserLoginFail where UseCode = ?"), {code})
            .toInt() +
        1;
    const int delay = DelayAfter(failures);
    sys.exec(QStringLiteral("insert or replace into UserLoginFail (UseCode, Failures, "
                            "WaitUntil) values (?, ?, ?)"),
             {code, failures, delay > 0 ? at.addSecs(delay).toString(Qt::ISODate) : QVariant()});
    sys.exec(QStringLiteral("insert into SystemLog (UseCode, ModuleCode, IntoTime, Type) "
                            "values (?, ?, ?, ?)"),
             {UserName(sys, code), where, text::dateTimeText(at.toLocalTime()),
              QStringLiteral("密码错误")});
}
}  // namespace

int DelayAfter(int failures) {
    if (failures < 3)
        return 0;
    return failures - 2 >= 9 ? kMaxDelay : std::min(kMaxDelay, 1 << (failures - 2));
}

int WaitSeconds(const db::Connection& sys, const QString& code) {
    const QDateTime until = QDateTime::fromString(
        sys.scalar(QStringLiteral("select WaitUntil from UserLoginFail where UseCode = ?"),
                   {code.trimmed()})
            .toString(),
        Qt::ISODate);
    if (!until.isValid())
        return 0;
    const qint64 ms = now().msecsTo(until);
    // A wait ending further off than the longest delay was set by a clock running ahead of this
    // one (or this one runs behind): it is not held, so that no clock locks a user out.
    if (ms <= 0 || ms > qint64(kMaxDelay) * 1000)
        return 0;
    return static_cast<int>((ms + 999) / 1000);
}

QString WaitText(int seconds) {
    return QStringLiteral("密码输入错误次数过多，请%1秒后再试。").arg(seconds);
}

void SetPasswordClock(PasswordClock c) {
    clock() = std::move(c);
}

PasswordTry TryPassword(const db::Connection& sys, const QString& rawCode, const QString& password,
                        const QString& where) {
    const QString code = rawCode.trimmed();
    PasswordTry result;
    // Only a user of the set has a count; a code nobody has has nothing to guess.
    if (!sys.scalar(QStringLiteral("select 1 from SystemUser where UseCode = ?"), {code}).isValid())
        return result;
    // The wait read, the password checked and a wrong one counted in one write transaction:
    // programs trying at once take turns, and none slips a try past the count.
    std::optional<db::Transaction> t;
    try {
        t.emplace(sys);
    } catch (const db::DbError& e) {
        // Another program held the set all through the wait: the try is not taken, for it
        // could not be counted.
        if (e.message().contains(db::Connection::kBusyText))
            throw;
        // A set that cannot be written here (read-only, damaged) keeps no count.
    }
    // Guessing costs time: no password is even checked before the wait is over.
    if ((result.waitSeconds = WaitSeconds(sys, code)) > 0)
        return result;
    result.user = CheckPassword(sys, code, password);
    if (!t)
        return result;
    try {
        if (!result.user)
            noteWrongTry(sys, code, where);
        // A right one starts the count again.
        else if (sys.scalar(QStringLiteral("select 1 from UserLoginFail where UseCode = ?"), {code})
                     .isValid())
            sys.exec(QStringLiteral("delete from UserLoginFail where UseCode = ?"), {code});
        t->commit();
    } catch (const db::DbError&) {
        // The file failing the write under the lock (a full disk) changes nothing of the answer.
    }
    return result;
}

}  // namespace login
