#include "shell/PasswordGuard.h"

#include "base/ActionLog.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/PasswordHash.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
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

PasswordCheck& check() {
    static PasswordCheck c;
    return c;
}

bool matches(const QString& stored, const QString& password) {
    return check() ? check()(stored, password.trimmed())
                   : text::verifyPassword(stored, password.trimmed());
}

PasswordWatch*& chosenWatch() {
    static PasswordWatch* w = nullptr;
    return w;
}

PasswordWatch& watch() {
    static PasswordWatch own;
    return chosenWatch() ? *chosenWatch() : own;
}

// The user's count as stored: the number in a row and the whole row as text, which every
// counted try changes (its TryId is new each time).
struct Count {
    int failures = 0;
    QString state;
};

Count readCount(const db::Connection& sys, const QString& code) {
    const QVariantList row = sys.row(QStringLiteral("select Failures, WaitUntil, TryId from "
                                                    "UserLoginFail where UseCode = ?"),
                                     {code});
    if (row.isEmpty())
        return {};
    return {row.at(0).toInt(),
            row.at(0).toString() + u'|' + row.at(1).toString() + u'|' + row.at(2).toString()};
}

// The set's file as every path to it names it, and the code as the table compares it.
QString watchKey(const db::Connection& sys, const QString& code) {
    const QString file = QFileInfo(sys.path()).canonicalFilePath();
    return (file.isEmpty() ? sys.path() : file) + u'\n' + code.toLower();
}

int waitFor(const db::Connection& sys, const QString& code, const Count& c) {
    return watch().wait(watchKey(sys, code), c.state, DelayAfter(c.failures));
}

std::optional<UserRow> userRow(const db::Connection& sys, const QString& code) {
    const QVariantList row =
        sys.row(QStringLiteral(
                    "select UseCode, UseName, Duty, Passwords from SystemUser where UseCode = ?"),
                {code});
    if (row.isEmpty())
        return std::nullopt;
    return UserRow{row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                   row.at(3).toString()};
}

// The try's outcome in the count, inside the caller's write transaction: a wrong one is one more
// in a row, with the wait it earns (the end as this PC's clock has it, for earlier versions) and
// its log row; a right one starts the count again. Both write, so that a try is answered only
// where its outcome could be written, whichever it is.
void countTry(const db::Connection& sys, const UserRow& user, bool right, const QString& where) {
    const QDateTime at = now();
    const int failures = right ? 0 : readCount(sys, user.code).failures + 1;
    const int delay = DelayAfter(failures);
    sys.exec(QStringLiteral("insert or replace into UserLoginFail (UseCode, Failures, WaitUntil, "
                            "TryId) values (?, ?, ?, ?)"),
             {user.code, failures, delay > 0 ? at.addSecs(delay).toString(Qt::ISODate) : QVariant(),
              static_cast<qint64>(QRandomGenerator::system()->generate64() >> 1)});
    watch().saw(watchKey(sys, user.code), readCount(sys, user.code).state);
    if (!right)
        InsertLogRow(sys, user.code, user.name, where, QStringLiteral("密码错误"),
                     at.toLocalTime());
}
}  // namespace

PasswordWatch::PasswordWatch(SteadyClock c) : m_clock(std::move(c)) {
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

int PasswordWatch::wait(const QString& key, const QString& state, int delay) {
    if (delay <= 0)
        return 0;
    auto it = m_seen.find(key);
    if (it == m_seen.end() || it->state != state)
        it = m_seen.insert(key, {state, m_clock()});
    const qint64 left = it->at + qint64(delay) * 1000 - m_clock();
    return left <= 0 ? 0 : static_cast<int>(std::min<qint64>((left + 999) / 1000, delay));
}

void PasswordWatch::saw(const QString& key, const QString& state) {
    m_seen.insert(key, {state, m_clock()});
}

void UsePasswordWatch(PasswordWatch* w) {
    chosenWatch() = w;
}

int DelayAfter(int failures) {
    if (failures < 3)
        return 0;
    return failures - 2 >= 9 ? kMaxDelay : std::min(kMaxDelay, 1 << (failures - 2));
}

int WaitSeconds(const db::Connection& sys, const QString& rawCode) {
    const QString code = rawCode.trimmed();
    return waitFor(sys, code, readCount(sys, code));
}

QString WaitText(int seconds) {
    return QStringLiteral("密码输入错误次数过多，请%1秒后再试。").arg(seconds);
}

void SetPasswordClock(PasswordClock c) {
    clock() = std::move(c);
}

void SetPasswordCheck(PasswordCheck c) {
    check() = std::move(c);
}

PasswordTry TryPassword(const db::Connection& sys, const QString& rawCode, const QString& password,
                        const QString& where) {
    const QString code = rawCode.trimmed();
    PasswordTry result;
    // Only a user of the set has a count; a code nobody has has nothing to guess.
    std::optional<UserRow> user = userRow(sys, code);
    if (!user)
        return result;
    // Guessing costs time: no password is even checked before the wait is over.
    const Count seen = readCount(sys, code);
    if ((result.waitSeconds = waitFor(sys, code, seen)) > 0)
        return result;
    // The hash, slow by design, is worked out before the set is locked: programs trying at once
    // hold it only for their counts.
    bool right = matches(user->password, password);
    std::optional<db::Transaction> t;
    try {
        t.emplace(sys);
    } catch (const db::DbError& e) {
        // Another program held the set all through the wait: the try is not taken, for it
        // could not be counted.
        if (e.message().contains(db::Connection::kBusyText))
            throw db::DbError(db::Connection::kBusyText);
        // A set that cannot be written here (read-only, damaged) keeps no count.
    }
    if (t) {
        // Tries counted meanwhile by other programs: this one waits as the count now says.
        const Count counted = readCount(sys, code);
        if (counted.state != seen.state && (result.waitSeconds = waitFor(sys, code, counted)) > 0)
            return result;
        // The password changed meanwhile: checked against the new one.
        const std::optional<UserRow> current = userRow(sys, code);
        if (!current)
            return result;
        if (current->password != user->password)
            right = matches(current->password, password);
        user = current;
        countTry(sys, *user, right, where);
        // Answered only once counted: a count that cannot be written (another program reading
        // the set all through the busy wait, a full disk) takes no try.
        try {
            t->commit();
        } catch (const db::DbError& e) {
            throw db::DbError(e.message().contains(db::Connection::kBusyText)
                                  ? db::Connection::kBusyText
                                  : e.message());
        }
    }
    if (right)
        result.user = user;
    return result;
}

}  // namespace login
