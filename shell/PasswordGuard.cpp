#include "shell/PasswordGuard.h"

#include "base/ActionLog.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/text/PasswordHash.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace login {

namespace {
constexpr int kMaxDelay = 300;
// A count this old starts again at its next wrong try.
constexpr qint64 kForgetMs = 24 * 3600 * 1000LL;

Pc& chosenPc() {
    static Pc pc;
    return pc;
}

QString pcId() {
    return chosenPc().id.isEmpty() ? QString::fromLatin1(db::machineId().toHex()) : chosenPc().id;
}

QString pcName() {
    return chosenPc().name.isEmpty() ? db::machineName() : chosenPc().name;
}

QDateTime now() {
    return chosenPc().clock ? chosenPc().clock().toUTC() : QDateTime::currentDateTimeUtc();
}

db::MachineClock sinceBoot() {
    return chosenPc().sinceBoot ? chosenPc().sinceBoot() : db::machineClock();
}

PasswordCheck& check() {
    static PasswordCheck c;
    return c;
}

bool matches(const QString& stored, const QString& password) {
    return check() ? check()(stored, password.trimmed())
                   : text::verifyPassword(stored, password.trimmed());
}

// The user's count at this PC as stored.
struct Count {
    int failures = 0;
    QDateTime lastAt;
    db::MachineClock at;
};

Count readCount(const db::Connection& sys, const QString& code) {
    const QVariantList row = sys.row(QStringLiteral("select Failures, LastAt, Boot, SinceBoot from "
                                                    "UserLoginTry where UseCode = ? and PcId = ?"),
                                     {code, pcId()});
    if (row.isEmpty())
        return {};
    return {row.at(0).toInt(),
            QDateTime::fromString(row.at(1).toString(), Qt::ISODate),
            {row.at(2).toString(), row.at(3).toLongLong()}};
}

// Where this program first looked at a count whose last wrong try lies ahead of the PC's date
// and time, by the set, user, PC and try.
QHash<QString, db::MachineClock>& firstLooks() {
    static QHash<QString, db::MachineClock> looks;
    return looks;
}

// Milliseconds since the count's last wrong try, as this PC can tell them: by its start clock
// while the machine runs since then (its date and time set back or ahead change nothing), else
// by its date and time. A try that lies ahead of them (tried with the clock ahead, the clock put
// right since, or set back) is timed from this program's first look at the count: it counts no
// time passed then, and holds no one for longer than its wait from there.
qint64 sinceLast(const db::Connection& sys, const QString& code, const Count& c) {
    const db::MachineClock boot = sinceBoot();
    if (!c.at.boot.isEmpty() && c.at.boot == boot.boot)
        return std::max<qint64>(0, boot.ms - c.at.ms);
    if (!c.lastAt.isValid())
        return 0;
    const qint64 byDate = c.lastAt.msecsTo(now());
    if (byDate >= 0)
        return byDate;
    const QString key = sys.path() + u'|' + code.toCaseFolded() + u'|' + pcId() + u'|' +
                        c.lastAt.toString(Qt::ISODateWithMs) + u'|' + c.at.boot;
    auto look = firstLooks().find(key);
    if (look == firstLooks().end() || look->boot != boot.boot)
        look = firstLooks().insert(key, boot);
    return std::max<qint64>(0, boot.ms - look->ms);
}

int waitFor(const db::Connection& sys, const QString& code, const Count& c) {
    const int delay = DelayAfter(c.failures);
    if (delay <= 0)
        return 0;
    const qint64 left = qint64(delay) * 1000 - sinceLast(sys, code, c);
    return left <= 0 ? 0 : static_cast<int>(std::min<qint64>((left + 999) / 1000, delay));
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

// A write refused because this PC may not write the set's file (a read-only share or folder).
bool readOnly(const db::DbError& e) {
    return e.message().contains(db::Connection::kReadOnlyText) ||
           e.message().contains(QStringLiteral("readonly database"));
}

// The try's outcome in the user's count at this PC, inside the caller's write transaction: a
// wrong one is one more in a row (the first again where the last is a day old), untold till the
// next login, with its log row; a right one starts the count again. Both write, so that a try is
// answered only where its outcome could be written, whichever it is.
void countTry(const db::Connection& sys, const UserRow& user, bool right, const QString& where) {
    const Count c = readCount(sys, user.code);
    const QDateTime at = now();
    if (right) {
        sys.exec(QStringLiteral("update UserLoginTry set Failures = 0 where UseCode = ? and "
                                "PcId = ?"),
                 {user.code, pcId()});
        sys.exec(QStringLiteral("delete from UserLoginTry where UseCode = ? and PcId = ? and "
                                "Failures = 0 and Unseen = 0"),
                 {user.code, pcId()});
        return;
    }
    const int failures =
        (c.failures > 0 && sinceLast(sys, user.code, c) >= kForgetMs ? 0 : c.failures) + 1;
    const db::MachineClock boot = sinceBoot();
    sys.exec(QStringLiteral("insert into UserLoginTry (UseCode, PcId, PcName, Failures, LastAt, "
                            "Boot, SinceBoot, Unseen) values (?, ?, ?, ?, ?, ?, ?, 1) "
                            "on conflict (UseCode, PcId) do update set PcName = excluded.PcName, "
                            "Failures = excluded.Failures, LastAt = excluded.LastAt, "
                            "Boot = excluded.Boot, SinceBoot = excluded.SinceBoot, "
                            "Unseen = Unseen + 1"),
             {user.code, pcId(), pcName(), failures, at.toString(Qt::ISODateWithMs), boot.boot,
              boot.ms});
    InsertLogRow(sys, user.code, user.name, where, QStringLiteral("密码错误"), at.toLocalTime());
}
}  // namespace

int DelayAfter(int failures) {
    if (failures < 3)
        return 0;
    return failures - 2 >= 9 ? kMaxDelay : std::min(kMaxDelay, 1 << (failures - 2));
}

int WaitSeconds(const db::Connection& sys, const QString& rawCode) {
    const QString code = rawCode.trimmed();
    return waitFor(sys, code, readCount(sys, code));
}

QString UncountedText() {
    return QStringLiteral(
        "账套在本机不能写入(只读共享、没有写入权限或文件有问题),输错密码的次数无法记下,"
        "所以不在此核对密码,不能登录。\n请让存放账套的电脑给本机写入权限后再登录。");
}

QString WaitText(int seconds) {
    return QStringLiteral("密码输入错误次数过多，请%1秒后再试。").arg(seconds);
}

QList<WrongTries> TakeUntoldWrongTries(const db::Connection& sys, const QString& rawCode,
                                       int ownHere) {
    const QString code = rawCode.trimmed();
    QList<WrongTries> tries;
    db::Transaction t(sys);
    QSqlQuery q = sys.exec(QStringLiteral("select PcName, Unseen, PcId = ? from UserLoginTry "
                                          "where UseCode = ? and Unseen > 0 "
                                          "order by PcName, PcId"),
                           {pcId(), code});
    bool any = false;
    while (q.next()) {
        any = true;
        const int count = q.value(1).toInt() - (q.value(2).toBool() ? ownHere : 0);
        if (count > 0)
            tries.append({q.value(0).toString(), count});
    }
    q.finish();
    if (!any)
        return tries;
    sys.exec(QStringLiteral("update UserLoginTry set Unseen = 0 where UseCode = ?"), {code});
    sys.exec(QStringLiteral("delete from UserLoginTry where UseCode = ? and Failures = 0"), {code});
    t.commit();
    return tries;
}

QString UntoldText(const QList<WrongTries>& tries) {
    if (tries.isEmpty())
        return {};
    QStringList each;
    for (const WrongTries& w : tries)
        each << QStringLiteral("%1 %2次").arg(w.pcName).arg(w.count);
    return QStringLiteral(
               "自上次登录以来，您的用户编码在以下电脑上被输入过错误的密码：%1。"
               "详情见系统日志；若不是您本人所为，请更改密码。")
        .arg(each.join(QStringLiteral("，")));
}

QList<PcCount> PcCounts(const db::Connection& sys, const QString& code) {
    QList<PcCount> counts;
    QSqlQuery q = sys.exec(QStringLiteral("select UseCode, PcId, PcName, Failures, LastAt from "
                                          "UserLoginTry where UseCode = ? and Failures > 0 "
                                          "order by PcName, PcId"),
                           {code.trimmed()});
    while (q.next())
        counts.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toInt(),
                       QDateTime::fromString(q.value(4).toString(), Qt::ISODate)
                           .toLocalTime()
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    return counts;
}

bool ClearPcCount(const db::Connection& sys, const QString& rawCode, const QString& id) {
    const QString code = rawCode.trimmed();
    db::Transaction t(sys);
    // The owner's to do: judged with the write, as the set has the user now.
    const std::optional<UserRow> by = userRow(sys, Login().UseCode);
    if (!by || by->duty != QStringLiteral("超级用户"))
        return false;
    const QVariant name = sys.scalar(
        QStringLiteral("select PcName from UserLoginTry where UseCode = ? and PcId = ? and "
                       "Failures > 0"),
        {code, id});
    if (!name.isValid())
        return true;
    sys.exec(QStringLiteral("update UserLoginTry set Failures = 0 where UseCode = ? and PcId = ?"),
             {code, id});
    sys.exec(QStringLiteral("delete from UserLoginTry where UseCode = ? and PcId = ? and "
                            "Unseen = 0"),
             {code, id});
    InsertLogRow(sys, by->code, by->name,
                 QStringLiteral("清除密码错误 %1 %2").arg(code, name.toString()), ActionLogType(),
                 QDateTime::currentDateTime());
    t.commit();
    return true;
}

void UsePc(const Pc& pc) {
    chosenPc() = pc;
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
    if ((result.waitSeconds = waitFor(sys, code, readCount(sys, code))) > 0)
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
        // A set that cannot be written here (a read-only share or folder, a damaged file) could
        // keep no count: no password is taken there, or guessing would cost nothing.
        throw db::DbError(UncountedText() +
                          (readOnly(e) ? QString() : QStringLiteral("\n") + e.message()));
    }
    {
        // Tries counted meanwhile by another program of this PC: this one waits as the count now
        // says.
        if ((result.waitSeconds = waitFor(sys, code, readCount(sys, code))) > 0)
            return result;
        // The password changed meanwhile: checked against the new one.
        const std::optional<UserRow> current = userRow(sys, code);
        if (!current)
            return result;
        if (current->password != user->password)
            right = matches(current->password, password);
        user = current;
        // Answered only once counted: a count that cannot be written (another program reading
        // the set all through the busy wait, a set this PC may not write, a full disk) takes no
        // try.
        try {
            countTry(sys, *user, right, where);
            t->commit();
        } catch (const db::DbError& e) {
            throw db::DbError(e.message().contains(db::Connection::kBusyText)
                                  ? db::Connection::kBusyText
                              : readOnly(e) ? UncountedText()
                                            : e.message());
        }
    }
    if (right)
        result.user = user;
    return result;
}

}  // namespace login
