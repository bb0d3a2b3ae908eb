#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace ui {

// One running instance per user: a lock file in the runtime directory, released at exit (a
// crashed instance's stale lock is taken over).
class SingleInstance {
public:
    explicit SingleInstance(QString lockPath = defaultLockPath());
    ~SingleInstance();
    enum class Outcome { Acquired, AlreadyRunning, CannotCreate };
    // Takes the lock; tells another running instance from a lock file that cannot be made.
    Outcome acquire();
    // True when this process now holds the lock.
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    const QString& path() const { return m_path; }
    static QString defaultLockPath();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace ui
