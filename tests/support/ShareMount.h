#pragma once

// A network share of a folder, on this machine: a FUSE pass-through of it (bindfs) that forwards
// locks to the folder's own file system and keeps no page cache of its own, as a share keeps
// both coherent. The folder reached through it is a network folder to the program. Asked for,
// the share drops the locks instead (each side then sees only its own), or is read-only.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "support/ChildRun.h"

// Runs a mount command: empty when it mounted, else why not.
inline QString mountFailure(const QString& program, const QStringList& args) {
    QProcess mount;
    mount.start(program, args);
    if (childEnded(mount, 30000) && mount.exitStatus() == QProcess::NormalExit &&
        mount.exitCode() == 0)
        return {};
    return QStringLiteral("mounting is not permitted here: ") +
           QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
}

// Mounted for the object's life; why() says what is missing where it cannot be.
class ShareMount {
public:
    enum class Kind { PassesLocks, DropsLocks, ReadOnly };
    explicit ShareMount(const QString& folder, Kind kind = Kind::PassesLocks) {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            m_why = QStringLiteral("/dev/fuse is missing");
        else if (bindfs.isEmpty())
            m_why = QStringLiteral("bindfs is not installed (tools/setup installs it)");
        else if (!m_point.isValid())
            m_why = QStringLiteral("no folder for the mount point");
        if (!m_why.isEmpty())
            return;
        QStringList args{QStringLiteral("--multithreaded")};
        if (kind != Kind::DropsLocks)
            args << QStringLiteral("--enable-lock-forwarding");
        args << QStringLiteral("-o")
             << QStringLiteral("direct_io,attr_timeout=0,entry_timeout=0,negative_timeout=0") +
                    (kind == Kind::ReadOnly ? QStringLiteral(",ro") : QString())
             << folder << m_point.path();
        m_why = mountFailure(bindfs, args);
        m_mounted = m_why.isEmpty();
    }
    ~ShareMount() {
        if (!m_mounted)
            return;
        for (const QString& tool : {QStringLiteral("fusermount3"), QStringLiteral("fusermount")})
            if (!QStandardPaths::findExecutable(tool).isEmpty() &&
                QProcess::execute(tool, {QStringLiteral("-u"), m_point.path()}) == 0)
                return;
        // Still mounted: removing the mount point would remove the folder's files through it.
        m_point.setAutoRemove(false);
    }
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_point.path() + u'/'; }

private:
    QTemporaryDir m_point;
    bool m_mounted = false;
    QString m_why;
};

// In a test's body: skips the test where the share could not be mounted, saying why.
#define SKIP_WITHOUT_SHARE(share)                                                        \
    do {                                                                                 \
        if (!(share).mounted())                                                          \
            GTEST_SKIP() << "no share to test through: " << (share).why().toStdString(); \
    } while (false)
