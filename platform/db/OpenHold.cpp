#include "platform/db/OpenHold.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace db {

namespace {

using Key = std::pair<dev_t, ino_t>;

// The side files this process holds alone, with the thread whose work may open them.
std::mutex g_aloneMutex;
std::map<Key, std::thread::id>& aloneHolders() {
    static std::map<Key, std::thread::id> holders;
    return holders;
}

bool heldAloneByThisThread(const Key& key) {
    std::lock_guard lock(g_aloneMutex);
    const auto it = aloneHolders().find(key);
    return it != aloneHolders().end() && it->second == std::this_thread::get_id();
}

// Another opening holds a conflicting lock.
bool conflict(int error) {
    return error == EAGAIN || error == EACCES;
}

bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

struct OpenHold::Lock {
    int fd = -1;
    Key key{};
    bool alone = false;
    ~Lock() {
        if (alone) {
            std::lock_guard lock(g_aloneMutex);
            aloneHolders().erase(key);
        }
        if (fd >= 0)
            ::close(fd);  // lets the lock go
    }
};

QString openHoldFile(const QString& file) {
    return file + QStringLiteral("-open");
}

namespace {
bool setLock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The side file, read and write (so that a hold can be made the only one), made where missing:
// on a network folder for every PC's user.
int openSide(const QString& side) {
    const bool network = isNetworkFolder(QFileInfo(side).absolutePath());
    return ::open(QFile::encodeName(side).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  network ? 0666 : 0600);
}
}  // namespace

OpenHold::OpenHold() = default;
OpenHold::~OpenHold() = default;

void OpenHold::release() {
    m_lock.reset();
}

OpenHold::Taken OpenHold::share(const QString& file) {
    release();
    const QString side = openHoldFile(file);
    auto lock = std::make_unique<Lock>();
    lock->fd = openSide(side);
    if (lock->fd < 0)
        lock->fd = ::open(QFile::encodeName(side).constData(), O_RDONLY | O_CLOEXEC);
    // A folder that cannot be written: no one replaces the file through it either.
    if (lock->fd < 0)
        return Taken::Held;
    struct stat st {};
    if (::fstat(lock->fd, &st) != 0)
        return Taken::Held;
    if (heldAloneByThisThread({st.st_dev, st.st_ino}))
        return Taken::Held;
    if (!setLock(lock->fd, F_RDLCK))
        return conflict(errno) ? Taken::Busy : Taken::Held;
    m_lock = std::move(lock);
    return Taken::Held;
}

bool OpenHold::makeSole() {
    if (!m_lock || m_lock->alone)
        return true;
    return setLock(m_lock->fd, F_WRLCK) || !conflict(errno);
}

void OpenHold::makeShared() {
    if (m_lock && !m_lock->alone)
        setLock(m_lock->fd, F_RDLCK);
}

OpenHold::Taken OpenHold::takeAlone(const QString& file, QString* error) {
    release();
    const QString side = openHoldFile(file);
    auto lock = std::make_unique<Lock>();
    lock->fd = openSide(side);
    if (lock->fd < 0) {
        setError(error, QStringLiteral("无法写入 ") + side);
        return Taken::Failed;
    }
    struct stat st {};
    if (::fstat(lock->fd, &st) != 0) {
        setError(error, QStringLiteral("无法读取 ") + side);
        return Taken::Failed;
    }
    if (!setLock(lock->fd, F_WRLCK) && conflict(errno)) {
        setError(error, Connection::kBusyText);
        return Taken::Busy;
    }
    // Held, or the file system has no locks: SQLite's own check below is then all there is.
    lock->key = {st.st_dev, st.st_ino};
    {
        std::lock_guard guard(g_aloneMutex);
        aloneHolders()[lock->key] = std::this_thread::get_id();
    }
    lock->alone = true;
    m_lock = std::move(lock);
    // A program that does not take the hold (an older version) may still have the file open in a
    // transaction, or its changes in a write-ahead log beside it.
    Connection c(file);
    if (!c.open(error)) {
        release();
        return Taken::Failed;
    }
    try {
        c.exec(QStringLiteral("pragma journal_mode=DELETE"));
        c.exec(QStringLiteral("begin exclusive"));
        c.exec(QStringLiteral("rollback"));
    } catch (const DbError& e) {
        release();
        setError(error, e.message());
        return e.message().contains(Connection::kBusyText) ? Taken::Busy : Taken::Failed;
    }
    c.close();
    if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
        release();
        setError(error, Connection::kBusyText);
        return Taken::Busy;
    }
    return Taken::Held;
}

}  // namespace db
