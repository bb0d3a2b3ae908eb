/*
 * Runs a caller's writes in one transaction and turns whatever they throw into an Outcome,
 * translating known database failure texts into advice for the user.
 */
#include "base/WriteOutcome.h"

#include "base/Refusal.h"
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Transaction.h"

#include <QDebug>

namespace bill {

QString plainCause(const QString& failure) {
    if (failure.contains(db::Connection::kBusyText))
        return QStringLiteral("数据库正被其他电脑使用,请稍后再存盘");
    if (failure.contains(db::Connection::kDiskFullText))
        return QStringLiteral("磁盘空间不足,请腾出磁盘空间后再存盘");
    // Any other text gives its part before the first newline, or the whole text if it has no
    // newline.
    return failure.section(u'\n', 0, 0);
}

Outcome runWrites(const db::Connection& conn, const std::function<void()>& writes,
                  const QString& failureText, const QString& logName) {
    try {
        db::Transaction tx(conn);
        writes();
        // An exception skips this commit and leaves tx uncommitted.
        tx.commit();
    } catch (const Refusal& r) {
        // The Refusal's errorBox flag chooses the error-style refusal over the plain one.
        return r.errorBox() ? Outcome::refusedError(r.message()) : Outcome::refused(r.message());
    } catch (const db::WritesHeld& held) {
        // Not a failure of the writes: the file may not be written yet (or this session).
        return Outcome::refused(held.message());
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        // The full text goes to the log, while the user sees only its plainCause.
        qWarning().noquote() << logName << failureText << text;
        return Outcome::failed(failureText, plainCause(text));
    }
    return Outcome::done();
}

}  // namespace bill
