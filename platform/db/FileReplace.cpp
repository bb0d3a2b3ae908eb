/*
 * Writes book files so a crash leaves the old or the new one whole: copies and database snapshots
 * go to a work file, are flushed with fsync, and only then renamed over the target, after which
 * the folder is flushed too. The flush helpers share one test hook that can fail any flush with a
 * chosen errno. Files are restricted to their owner except on network shares.
 */
#include "platform/db/FileReplace.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace db {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The hook lives in a function-local static, so it is built on first use. It is empty until
// setSyncFault sets it.
std::function<int(const QString&)>& syncFault() {
    static std::function<int(const QString&)> fault;
    return fault;
}

// A non-zero errno from the hook fails the flush before any open. Either way errno holds the
// cause, so systemError can report it to the caller.
bool syncPath(const QString& path, int flags) {
    if (const auto& fault = syncFault(); fault)
        if (const int e = fault(path); e != 0) {
            errno = e;
            return false;
        }
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // errno is saved across close so that a close error cannot replace the fsync error the caller
    // reports.
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

}  // namespace

bool isNetworkFolder(const QString& folder) {
    if (folder.startsWith(QStringLiteral("\\\\")) || folder.startsWith(QStringLiteral("//")))
        return true;
    QString probe = QFileInfo(folder).absoluteFilePath();
    // statfs needs a path that exists, so this climbs to the nearest existing parent. For example,
    // a missing "/mnt/share/new/sub" is probed as "/mnt/share". The climb stops at "/" or at an
    // empty path. A failing statfs counts as local.
    while (!probe.isEmpty() && !QFileInfo::exists(probe) && probe != u'/')
        probe = QFileInfo(probe).absolutePath();
    struct statfs fs {};
    if (::statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x01021997UL:  // 9P
        case 0x5346414FUL:  // AFS
        case 0x00C36400UL:  // Ceph
        case 0x65735546UL:  // FUSE (sshfs and the like)
            return true;
        default:
            return false;
    }
}

void makePrivate(const QString& path) {
    const QFileInfo info(path);
    // Missing paths are left alone. Files on network shares are left alone too, so the share's own
    // permissions apply.
    if (!info.exists() || isNetworkFolder(info.absolutePath()))
        return;
    ::chmod(QFile::encodeName(path).constData(), info.isDir() ? 0700 : 0600);
}

bool makePrivateFolder(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return true;
    // mkpath also makes missing parents, but only dir itself is then made private. A folder that
    // already exists keeps its permissions.
    if (!QDir().mkpath(dir))
        return false;
    makePrivate(dir);
    return true;
}

bool syncFile(const QString& file) {
    return syncPath(file, O_RDONLY);
}

bool syncFolder(const QString& dir) {
    return syncPath(dir, O_RDONLY | O_DIRECTORY);
}

void setSyncFault(std::function<int(const QString&)> fault) {
    syncFault() = std::move(fault);
}

QString unsyncedFolderText(const QString& dir) {
    return QStringLiteral(
               "文件夹 %1 的改动未能写入磁盘(%2):断电或死机后可能还是原来的文件。"
               "请检查磁盘后再做一次。")
        .arg(QDir::toNativeSeparators(dir), systemError());
}

bool putInPlace(const QString& complete, const QString& target, QString* error) {
    // The contents are flushed before the rename, so the new name never points at data still in
    // the cache. The folder is flushed after the rename, so the rename itself reaches the disk.
    if (!syncFile(complete))
        return fail(error,
                    QStringLiteral("无法写入 ") + complete + QStringLiteral(": ") + systemError());
    if (::rename(QFile::encodeName(complete).constData(), QFile::encodeName(target).constData()) !=
        0)
        return fail(error,
                    QStringLiteral("无法替换 ") + target + QStringLiteral(": ") + systemError());
    if (const QString folder = QFileInfo(target).absolutePath(); !syncFolder(folder))
        return fail(error, unsyncedFolderText(folder));
    return true;
}

bool copyInPlace(const QString& from, const QString& target,
                 const std::function<QString(const QString&)>& check, QString work,
                 QString* error) {
    if (work.isEmpty())
        work = target + QStringLiteral(".part");
    const QByteArray workName = QFile::encodeName(work);
    auto failed = [&](const QString& text) {
        ::unlink(workName.constData());
        return fail(error, text);
    };
    // Opened without waiting and looked at before a byte is read: a pipe put in the file's place
    // would never end the copy (nor its opening, were a writer awaited). The program's own
    // resources are no files and no pipe.
    QFile in;
    // Paths starting with ':' are Qt resources, read through QFile, with no regular-file check.
    if (from.startsWith(u':')) {
        in.setFileName(from);
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("无法读取 ") + from);
    } else {
        const int inFd =
            ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (inFd < 0)
            return fail(error, QStringLiteral("无法读取 ") + from);
        struct stat inStat {};
        if (::fstat(inFd, &inStat) != 0 || !S_ISREG(inStat.st_mode)) {
            ::close(inFd);
            return fail(error,
                        QStringLiteral("不是普通文件(管道、设备或文件夹),不能读取: ") + from);
        }
        if (!in.open(inFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(inFd);
            return fail(error, QStringLiteral("无法读取 ") + from);
        }
    }
    ::unlink(workName.constData());
    const bool network = isNetworkFolder(QFileInfo(target).absolutePath());
    // On a network share, 0666 leaves the share's permissions in charge, as in makePrivate.
    const int fd = ::open(workName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          network ? 0666 : 0600);
    if (fd < 0)
        return fail(error,
                    QStringLiteral("无法写入 ") + work + QStringLiteral(": ") + systemError());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        for (qint64 done = 0; done < n;) {
            // A write cut short by a signal is retried. A write returning 0 counts as a failure,
            // so the loop cannot spin forever.
            const ssize_t w = ::write(fd, buffer.constData() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // fsync and close run even after a failed copy, so the descriptor is always closed. Any one
    // failure fails the whole copy.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return failed(QStringLiteral("无法复制 ") + from + QStringLiteral(" 到 ") + target);
    if (check) {
        const QString problem = check(work);
        if (!problem.isEmpty())
            return failed(problem);
    }
    // putInPlace has already set error, so only the work file is removed here. Once the rename has
    // happened, that name no longer exists.
    if (!putInPlace(work, target, error)) {
        ::unlink(workName.constData());
        return false;
    }
    return true;
}

void writeCopy(const Connection& c, const QString& work) {
    QFile::remove(work);
    {
        // The scope closes the empty file before the database writes into it.
        QFile f(work);
        if (!f.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("无法写入 ") + work);
    }
    makePrivate(work);
    try {
        // An empty file is accepted as the target and keeps its permissions.
        c.exec(QStringLiteral("vacuum main into ?"), {work});
    } catch (const DbError&) {
        // A partly written copy is removed before the error goes on to the caller.
        QFile::remove(work);
        throw;
    }
}

}  // namespace db
