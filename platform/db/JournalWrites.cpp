#include "platform/db/JournalWrites.h"

#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace db {

namespace {

sqlite3_vfs* g_base = nullptr;  // the system's own
sqlite3_vfs g_vfs{};

// Past this the gathered writes go out at once.
constexpr size_t kMaxGathered = 4 << 20;
constexpr size_t kPiece = 64 << 10;

struct File {
    sqlite3_file base;  // its methods: the journal's or the database's
    sqlite3_file* real;
    bool journal;
    int lock;                         // a database file's lock level (SQLite's)
    sqlite3_int64 start;              // where the gathered bytes go
    std::vector<unsigned char> data;  // the gathered bytes, one run
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

File& fileOf(sqlite3_file* f) {
    return *reinterpret_cast<File*>(f);
}

// The files of this thread holding gathered writes: journals or database files, never both.
thread_local std::vector<File*> t_gathering;

void forget(File& f) {
    t_gathering.erase(std::remove(t_gathering.begin(), t_gathering.end(), &f), t_gathering.end());
}

int flush(File& f) {
    if (f.data.empty())
        return SQLITE_OK;
    forget(f);
    // In pieces a network file system takes whole (FUSE passes at most 128 KiB a request, and
    // SQLite takes a short write for a full disk).
    int rc = SQLITE_OK;
    for (size_t done = 0; done < f.data.size() && rc == SQLITE_OK; done += kPiece) {
        const size_t n = std::min(kPiece, f.data.size() - done);
        rc = f.real->pMethods->xWrite(f.real, f.data.data() + done, static_cast<int>(n),
                                      f.start + static_cast<sqlite3_int64>(done));
    }
    f.data.clear();
    return rc;
}

// Every gathered write of the thread (of one kind only: journals, or database files) out.
int flushThread() {
    while (!t_gathering.empty())
        if (const int rc = flush(*t_gathering.back()); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

// A write to a journal after a database file's, or the other way round, goes out in that order.
int flushOtherKind(const File& f) {
    if (t_gathering.empty() || t_gathering.front()->journal == f.journal)
        return SQLITE_OK;
    return flushThread();
}

int xClose(sqlite3_file* f) {
    File& file = fileOf(f);
    const int flushed = flush(file);
    forget(file);
    const int rc = file.real->pMethods ? file.real->pMethods->xClose(file.real) : SQLITE_OK;
    file.data.~vector();
    return flushed != SQLITE_OK ? flushed : rc;
}

int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xRead(file.real, out, n, at);
}

// A journal's writes are gathered, and a database file's while it is locked alone (a commit's
// pages, sorted by number: neighbours go out in one write). Without that lock (the write-ahead
// log's checkpoint) a database write goes out at once.
int xWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    File& file = fileOf(f);
    if (!file.journal && file.lock < SQLITE_LOCK_EXCLUSIVE) {
        if (const int rc = flushThread(); rc != SQLITE_OK)
            return rc;
        return file.real->pMethods->xWrite(file.real, in, n, at);
    }
    if (const int rc = flushOtherKind(file); rc != SQLITE_OK)
        return rc;
    const auto* bytes = static_cast<const unsigned char*>(in);
    if (!file.data.empty() && (at != file.start + static_cast<sqlite3_int64>(file.data.size()) ||
                               file.data.size() + static_cast<size_t>(n) > kMaxGathered))
        if (const int rc = flush(file); rc != SQLITE_OK)
            return rc;
    if (file.data.empty()) {
        file.start = at;
        t_gathering.push_back(&file);
    }
    file.data.insert(file.data.end(), bytes, bytes + n);
    return SQLITE_OK;
}

// A sync, truncation or unlock of any file, and a deletion, come after every write before them.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int xSync(sqlite3_file* f, int flags) {
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xFileSize(file.real, size);
}

int xLock(sqlite3_file* f, int level) {
    File& file = fileOf(f);
    const int rc = file.real->pMethods->xLock(file.real, level);
    if (rc == SQLITE_OK)
        file.lock = std::max(file.lock, level);
    return rc;
}
int xUnlock(sqlite3_file* f, int level) {
    File& file = fileOf(f);
    // Another opener sees the file as this one left it.
    const int flushed = flushThread();
    const int rc = file.real->pMethods->xUnlock(file.real, level);
    if (rc == SQLITE_OK)
        file.lock = std::min(file.lock, level);
    return flushed != SQLITE_OK ? flushed : rc;
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xFileControl(file.real, op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
// Shared memory and mapped pages see the file as written.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    flushThread();
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xFetch(file.real, at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    return file.real->pMethods->xUnfetch(file.real, at, p);
}

// A journal is only ever read, written and synced; a database file may be mapped or share memory
// (the write-ahead log of a set used on one PC), as its own methods allow.
const sqlite3_io_methods kJournalMethods = {1,
                                            xClose,
                                            xRead,
                                            xWrite,
                                            xTruncate,
                                            xSync,
                                            xFileSize,
                                            xLock,
                                            xUnlock,
                                            xCheckReservedLock,
                                            xFileControl,
                                            xSectorSize,
                                            xDeviceCharacteristics,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
const sqlite3_io_methods kDatabaseMethods[4] = {
    {},
    {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock,
     xFileControl, xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock,
     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap,
     nullptr, nullptr},
    {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock,
     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap,
     xFetch, xUnfetch}};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    const bool journal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    const bool database = flags & SQLITE_OPEN_MAIN_DB;
    // Other files (temporary ones, the write-ahead log, a statement's journal) as they are.
    if (!journal && !database)
        return g_base->xOpen(g_base, name, f, flags, outFlags);
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->journal = journal;
    file->lock = SQLITE_LOCK_NONE;
    file->start = 0;
    new (&file->data) std::vector<unsigned char>();
    const int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        file->data.~vector();
        return rc;
    }
    if (journal)
        file->base.pMethods = &kJournalMethods;
    else
        file->base.pMethods = &kDatabaseMethods[std::clamp(file->real->pMethods->iVersion, 1, 3)];
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // A journal stays until the database writes it can undo are out.
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    return g_base->xDelete(g_base, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return g_base->xDlOpen(g_base, name);
}
void xDlError(sqlite3_vfs*, int n, char* out) {
    g_base->xDlError(g_base, n, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_base->xDlSym(g_base, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    g_base->xDlClose(g_base, handle);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return g_base->xRandomness(g_base, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return g_base->xSleep(g_base, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return g_base->xCurrentTime(g_base, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_base->xGetLastError(g_base, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_base->xCurrentTimeInt64(g_base, out);
}
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_base->xSetSystemCall(g_base, name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) {
    return g_base->xGetSystemCall(g_base, name);
}
const char* xNextSystemCall(sqlite3_vfs*, const char* name) {
    return g_base->xNextSystemCall(g_base, name);
}

}  // namespace

void gatherJournalWrites() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base || g_base->iVersion < 3)
            return;
        g_vfs.iVersion = 3;
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
        g_vfs.mxPathname = g_base->mxPathname;
        g_vfs.zName = kGatheringVfs;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        g_vfs.xSetSystemCall = xSetSystemCall;
        g_vfs.xGetSystemCall = xGetSystemCall;
        g_vfs.xNextSystemCall = xNextSystemCall;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

}  // namespace db
