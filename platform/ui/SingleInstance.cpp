/*
 * Keeps one process per lock path by holding a QLockFile for the object's lifetime. acquire()
 * reports whether the lock is now held, whether another process holds it, or whether the file
 * could not be made.
 */
#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace ui {

SingleInstance::SingleInstance(QString lockPath) : m_path(std::move(lockPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/jxc.lock");
}

SingleInstance::Outcome SingleInstance::acquire() {
    // A second call while the lock is held keeps the existing lock instead of opening the file
    // again.
    if (m_lock && m_lock->isLocked())
        return Outcome::Acquired;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age 0 turns off judging a lock stale by its age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Outcome::Acquired;
    // Only LockFailedError means another holder; any other error means the file cannot be created.
    return m_lock->error() == QLockFile::LockFailedError ? Outcome::AlreadyRunning
                                                         : Outcome::CannotCreate;
}

}  // namespace ui
