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
    // True when this process now holds the lock; false when another instance runs.
    bool tryAcquire();
    static QString defaultLockPath();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace ui
