#pragma once
// Files whose writes fail on purpose: a file system over SQLite's own whose writes to the chosen
// kinds of file fail past a point, and a small disk of its own that fills up.

#include "platform/db/JournalWrites.h"
#include "support/ShareMount.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace faulty {

// Under test, writes to the rollback journal, the database file, both or temporary files fail once
// a number of bytes has reached them: the write crossing that point lands in part, later ones not
// at all, until the fault is cleared. A full disk fails only what would grow a file (a page written
// over still lands); an I/O error fails every write. The rest is SQLite's own file system, without
// its syncs (what is on disk at a power cut is not what these tests look at).
enum Watched { kJournal = 1, kDatabase = 2, kBoth = 3, kTemporary = 4 };
struct Fault {
    int watched = kBoth;
    long long left = -1;  // bytes that still land; below zero, no fault
    int error = SQLITE_FULL;
    long long written = 0;        // bytes written to that kind of file
    std::vector<long long> ends;  // where each of those writes ended, counted so
};
inline Fault g_fault;
inline sqlite3_vfs g_faulty{};

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool watched;
};

inline sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

inline int fClose(sqlite3_file* f) {
    return realOf(f)->pMethods->xClose(realOf(f));
}
inline int fRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), out, n, at);
}
inline int fWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (!reinterpret_cast<FaultFile*>(f)->watched)
        return realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
    if (g_fault.error == SQLITE_FULL) {
        sqlite3_int64 size = 0;
        realOf(f)->pMethods->xFileSize(realOf(f), &size);
        if (at + n <= size)
            return realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
    }
    if (g_fault.left < 0 || g_fault.left >= n) {
        if (g_fault.left >= 0)
            g_fault.left -= n;
        g_fault.written += n;
        g_fault.ends.push_back(g_fault.written);
        return realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
    }
    if (g_fault.left > 0)
        realOf(f)->pMethods->xWrite(realOf(f), in, static_cast<int>(g_fault.left), at);
    g_fault.written += g_fault.left;
    g_fault.left = 0;
    return g_fault.error;
}
inline int fTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
inline int fSync(sqlite3_file*, int) {
    return SQLITE_OK;
}
inline int fFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
inline int fLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
inline int fUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
inline int fCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
inline int fFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
inline int fSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
inline int fDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
// A file's own calls, with the fault on its writes and no syncs.
inline const sqlite3_io_methods kFaultMethods = [] {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = fClose;
    m.xRead = fRead;
    m.xWrite = fWrite;
    m.xTruncate = fTruncate;
    m.xSync = fSync;
    m.xFileSize = fFileSize;
    m.xLock = fLock;
    m.xUnlock = fUnlock;
    m.xCheckReservedLock = fCheckReservedLock;
    m.xFileControl = fFileControl;
    m.xSectorSize = fSectorSize;
    m.xDeviceCharacteristics = fDeviceCharacteristics;
    return m;
}();

inline int fOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags,
                 int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* file = reinterpret_cast<FaultFile*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    constexpr int temporary = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                              SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
    file->watched = ((flags & SQLITE_OPEN_MAIN_JOURNAL) && (g_fault.watched & kJournal)) ||
                    ((flags & SQLITE_OPEN_MAIN_DB) && (g_fault.watched & kDatabase)) ||
                    ((flags & temporary) && (g_fault.watched & kTemporary));
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK && file->real->pMethods)
        file->base.pMethods = &kFaultMethods;
    return rc;
}

// SQLite's own file system with the fault, as "faulty", and the layer over it, as
// "faulty-gathered".
inline constexpr const char* kFaulty = "faulty";
inline constexpr const char* kFaultyGathered = "faulty-gathered";
inline void registerFaulty() {
    static const bool done = [] {
        sqlite3_initialize();
        sqlite3_vfs* own = sqlite3_vfs_find("unix");
        g_faulty = *own;
        g_faulty.zName = kFaulty;
        g_faulty.pNext = nullptr;
        g_faulty.pAppData = own;
        g_faulty.szOsFile = static_cast<int>(sizeof(FaultFile)) + own->szOsFile;
        g_faulty.xOpen = fOpen;
        sqlite3_vfs_register(&g_faulty, 0);
        return db::gatherWritesOver(kFaulty, kFaultyGathered);
    }();
    ASSERT_TRUE(done);
}

// A small file system of its own (a tmpfs), for the object's life; why() says why there is none.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        if (!m_point.isValid()) {
            m_why = QStringLiteral("no folder for the mount point");
            return;
        }
        m_why = mountFailure(QStringLiteral("mount"),
                             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                              QStringLiteral("size=") + QLatin1String(size),
                              QStringLiteral("tmpfs"), m_point.path()});
        m_mounted = m_why.isEmpty();
    }
    ~SmallDisk() {
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_point.path()}) != 0)
            m_point.setAutoRemove(false);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path(const char* name) const { return m_point.filePath(QLatin1String(name)); }
    long long free() const {
        struct statvfs st {};
        return statvfs(m_point.path().toLocal8Bit().constData(), &st) == 0
                   ? static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize)
                   : -1;
    }

private:
    QTemporaryDir m_point;
    bool m_mounted = false;
    QString m_why;
};

}  // namespace faulty
