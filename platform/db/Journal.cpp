#include "platform/db/Journal.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"
#include "platform/db/OpenHold.h"

#include <QFileInfo>

namespace db {

namespace {

JournalRule& journalRule() {
    static JournalRule rule;
    return rule;
}

// The file's header says WAL (format versions 2).
bool walInHeader(const Connection& c) {
    QByteArray head;
    qint64 size = 0;
    return readHeader(c, &head, &size) && head.size() >= 20 && head.at(18) == 2 && head.at(19) == 2;
}

}  // namespace

void setJournalRule(JournalRule rule) {
    journalRule() = std::move(rule);
}

std::optional<Journal> journalFor(const QString& file) {
    // The rule reads its answer from another file, which it opens without being asked again.
    thread_local bool asking = false;
    if (asking || !journalRule())
        return std::nullopt;
    asking = true;
    std::optional<Journal> j;
    try {
        j = journalRule()(file);
    } catch (...) {
        asking = false;
        throw;
    }
    asking = false;
    return j;
}

namespace {
// The hold made the only one while the journal changes, shared again after.
class Sole {
public:
    explicit Sole(OpenHold* hold) : m_hold(hold), m_sole(!hold || hold->makeSole()) {}
    ~Sole() {
        if (m_hold && m_sole)
            m_hold->makeShared();
    }
    Sole(const Sole&) = delete;
    Sole& operator=(const Sole&) = delete;
    bool sole() const { return m_sole; }

private:
    OpenHold* m_hold;
    bool m_sole;
};
}  // namespace

QString takeJournal(const Connection& c, Journal journal, OpenHold* hold) {
    const bool network = isNetworkFolder(QFileInfo(c.path()).absolutePath());
    const bool wal = walInHeader(c);
    if (journal == Journal::Wal) {
        if (network)
            return kWalOnNetworkText;
        c.scalar(QStringLiteral("select count(*) from sqlite_master"));
        if (wal)
            return {};
        // Another opener, idle or not, keeps the rollback journal it reads the file in.
        const Sole sole(hold);
        if (!sole.sole())
            return {};
        try {
            // Busy: the file keeps the rollback journal for now, the same for every opener.
            c.scalar(QStringLiteral("pragma journal_mode=WAL"));
        } catch (const DbError&) {
        }
        return {};
    }
    // Exclusive before the first read: a file left in WAL is then read without shared memory
    // (also through a network folder), and only when no one else has it open: an opener in WAL
    // holds no lock of SQLite's between its reads. Such a holder lets it go only when it closes:
    // no use waiting for it.
    const Sole sole(wal ? hold : nullptr);
    if (!sole.sole())
        return kOtherJournalText;
    c.exec(QStringLiteral("pragma locking_mode=EXCLUSIVE"));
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
    c.setBusyTimeout(Connection::kBusyTimeoutMs);
    if (mode == u"wal")
        return kOtherJournalText;
    c.exec(QStringLiteral("pragma locking_mode=NORMAL"));
    c.scalar(QStringLiteral("select count(*) from sqlite_master"));  // lets the lock go
    return {};
}

}  // namespace db
