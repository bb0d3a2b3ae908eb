#include "shell/PasswordGuard.h"

#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

#include <QSqlQuery>
#include <algorithm>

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

// A wrong try: one more in a row, the wait it earns and its log row, together.
void noteWrongTry(const db::Connection& sys, const QString& code, const QString& where) {
    const QDateTime at = now();
    try {
        db::Transaction t(sys);
        const int failures =
            sys.scalar(QStringLiteral("select Failures from UserLoginFail where UseCode = ?"),
                       {code})
                .toInt() +
            1;
        const int delay = DelayAfter(failures);
        sys.exec(
            QStringLiteral("insert or replace into UserLoginFail (UseCode, Failures, "
                           "WaitUntil) values (?, ?, ?)"),
            {code, failures, delay > 0 ? at.addSecs(delay).toString(Qt::ISODate) : QVariant()});
        sys.exec(QStringLiteral("insert into SystemLog (UseCode, ModuleCode, IntoTime, Type) "
                                "values (?, ?, ?, ?)"),
                 {UserName(sys, code), where, text::dateTimeText(at.toLocalTime()),
                  QStringLiteral("密码错误")});
        t.commit();
    } catch (const db::DbError&) {
        // A set that cannot be written here (read-only, held by a check) still refuses the try.
    }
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
    // A wait set by a clock far ahead is held to the longest one.
    return ms <= 0 ? 0 : static_cast<int>(std::min<qint64>((ms + 999) / 1000, kMaxDelay));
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
    // Guessing costs time: no password is even checked before the wait is over.
    if ((result.waitSeconds = WaitSeconds(sys, code)) > 0)
        return result;
    result.user = CheckPassword(sys, code, password);
    if (!result.user) {
        // Only a user of the set has a count; a code nobody has has nothing to guess.
        if (sys.scalar(QStringLiteral("select 1 from SystemUser where UseCode = ?"), {code})
                .isValid())
            noteWrongTry(sys, code, where);
        return result;
    }
    // A right one starts the count again.
    try {
        if (sys.scalar(QStringLiteral("select 1 from UserLoginFail where UseCode = ?"), {code})
                .isValid())
            sys.exec(QStringLiteral("delete from UserLoginFail where UseCode = ?"), {code});
    } catch (const db::DbError&) {
    }
    return result;
}

}  // namespace login
