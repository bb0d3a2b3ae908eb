#include "platform/db/Journal.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"

#include <QFile>
#include <QFileInfo>

namespace db {

namespace {

JournalRule& journalRule() {
    static JournalRule rule;
    return rule;
}

// The file's header says WAL (format versions 2).
bool walInHeader(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.at(18) == 2 && head.at(19) == 2;
}

}  // namespace

void setJournalRule(JournalRule rule) {
    journalRule() = std::move(rule);
}

Journal journalFor(const QString& file) {
    // The rule reads its answer from another file, which it opens without being asked again.
    thread_local bool asking = false;
    if (asking || !journalRule())
        return Journal::Rollback;
    asking = true;
    Journal j = Journal::Rollback;
    try {
        j = journalRule()(file);
    } catch (...) {
        asking = false;
        throw;
    }
    asking = false;
    return j;
}

QString takeJournal(const Connection& c) {
    const bool network = isNetworkFolder(QFileInfo(c.path()).absolutePath());
    if (journalFor(c.path()) == Journal::Wal) {
        if (network)
            return kWalOnNetworkText;
        c.scalar(QStringLiteral("select count(*) from sqlite_master"));
        try {
            // Busy: the file keeps the rollback journal for now, the same for every opener.
            c.scalar(QStringLiteral("pragma journal_mode=WAL"));
        } catch (const DbError&) {
        }
        return {};
    }
    // Exclusive before the first read: a file left in WAL is then read without shared memory
    // (also through a network folder), and only when no one else holds it, for every
    // connection in WAL holds the file as long as it is open. Such a holder lets it go only when
    // it closes: no use waiting for it.
    c.exec(QStringLiteral("pragma locking_mode=EXCLUSIVE"));
    const bool wal = walInHeader(c.path());
    if (wal)
        c.setBusyTimeout(0);
    QString mode;
    try {
        c.scalar(QStringLiteral("select count(*) from sqlite_master"));
        mode = c.scalar(QStringLiteral("pragma journal_mode")).toString().toLower();
        if (mode == u"wal")
            mode = c.scalar(QStringLiteral("pragma journal_mode=DELETE")).toString().toLower();
    } catch (const DbError& e) {
        if (!e.message().contains(Connection::kBusyText) || !wal)
            throw;
        return kOtherJournalText;
    }
    c.setBusyTimeout(network ? Connection::kNetworkBusyTimeoutMs : Connection::kBusyTimeoutMs);
    if (mode == u"wal")
        return kOtherJournalText;
    c.exec(QStringLiteral("pragma locking_mode=NORMAL"));
    c.scalar(QStringLiteral("select count(*) from sqlite_master"));  // lets the lock go
    return {};
}

}  // namespace db
