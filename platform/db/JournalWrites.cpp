#include "platform/db/JournalWrites.h"

#include "platform/db/TempFiles.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace db {

namespace {

sqlite3_vfs g_vfs{};

// The file system under a layer: the system's own, or the one a test puts there.
sqlite3_vfs* baseOf(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// Past this the gathered writes go out at once.
constexpr size_t kMaxGathered = 4 << 20;
constexpr size_t kPiece = 64 << 10;

struct File {
    sqlite3_file base;  // its methods: the journal's or the database's
    sqlite3_file* real;
    const char* name;  // as opened (SQLite keeps it while the file is open)
    bool journal;
    int lock;                         // a database file's lock level (SQLite's)
    sqlite3_int64 start;              // where the gathered bytes go
    std::vector<unsigned char> data;  // the gathered bytes, one run
    // Set when gathered bytes failed to land. SQLite was told they had, and may rely on them: its
    // rollback reads the journal's records back, and it keeps a database page it wrote out of its
    // cache. So the file answers every later call with the failure: SQLite's own way out runs
    // (the transaction rolled back or, when that fails too, the connection refusing until its
    // lock goes, its cache dropped and the journal left on disk rolled back). A journal stays
    // failed until closed, a database file until its lock goes.
    int failed;
    // A temporary file opened under a budget (a stored statement's sort): its writes are counted
    // and go out at once. Null for every other file.
    TempFileBudget::Share budget;
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

File& fileOf(sqlite3_file* f) {
    return *reinterpret_cast<File*>(f);
}

// The files of this thread holding gathered writes: journals or database files, never both.
thread_local std::vector<File*> t_gathering;

// The files whose gathered writes failed, of every thread (connections in several threads share a
// set's files on disk); their failures are set and cleared under the lock.
std::mutex g_failedLock;
std::vector<File*> g_failed;
std::atomic<bool> g_anyFailed{false};

void forget(File& f) {
    t_gathering.erase(std::remove(t_gathering.begin(), t_gathering.end(), &f), t_gathering.end());
}

void fail(File& f, int rc) {
    const std::lock_guard<std::mutex> hold(g_failedLock);
    f.failed = rc;
    g_failed.push_back(&f);
    g_anyFailed = true;
}

void clearFailure(File& f) {
    if (f.failed == SQLITE_OK)
        return;
    const std::lock_guard<std::mutex> hold(g_failedLock);
    f.failed = SQLITE_OK;
    g_failed.erase(std::remove(g_failed.begin(), g_failed.end(), &f), g_failed.end());
    g_anyFailed = !g_failed.empty();
}

// What holds back the file named, a journal or a database file: a failed write of its database
// file leaves a journal as it is (not written, cut or removed: it is what rolls the file back), a
// failed write of its journal lets nothing reach a database file that the journal cannot undo.
int heldBy(const char* name, bool journal) {
    if (!g_anyFailed || !name)  // a temporary file has no name, and no journal of a name
        return SQLITE_OK;
    const std::lock_guard<std::mutex> hold(g_failedLock);
    for (const File* other : g_failed)
        if (other->journal != journal && other->name &&
            (journal ? std::string(other->name) + "-journal" == name
                     : std::string(name) + "-journal" == other->name))
            return other->failed;
    return SQLITE_OK;
}

int flush(File& f) {
    if (f.failed != SQLITE_OK || f.data.empty())
        return f.failed;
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
    if (rc != SQLITE_OK)
        fail(f, rc);
    return rc;
}

// Every gathered write of the thread (of one kind only: journals, or database files) out.
int flushThread() {
    while (!t_gathering.empty())
        if (const int rc = flush(*t_gathering.back()); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

// Every gathered write of the thread out, and the file not failed.
int flushAll(const File& f) {
    const int rc = flushThread();
    return rc != SQLITE_OK ? rc : f.failed;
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
    clearFailure(file);
    const int rc = file.real->pMethods ? file.real->pMethods->xClose(file.real) : SQLITE_OK;
    file.data.~vector();
    file.budget.~shared_ptr();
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
    if (file.budget) {
        if (!TempFileBudget::take(*file.budget, n))
            return SQLITE_FULL;
        return file.real->pMethods->xWrite(file.real, in, n, at);
    }
    if (file.failed != SQLITE_OK)
        return file.failed;
    if (const int rc = heldBy(file.name, file.journal); rc != SQLITE_OK)
        return rc;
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
    if (const int rc = flushAll(fileOf(f)); rc != SQLITE_OK)
        return rc;
    if (const int rc = heldBy(fileOf(f).name, fileOf(f).journal); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int xSync(sqlite3_file* f, int flags) {
    if (const int rc = flushAll(fileOf(f)); rc != SQLITE_OK)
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
    const bool failedBefore = file.failed != SQLITE_OK;
    const int flushed = flushThread();
    const int rc = file.real->pMethods->xUnlock(file.real, level);
    if (rc == SQLITE_OK)
        file.lock = std::min(file.lock, level);
    // SQLite lets the lock go after a failure only once it has dropped its cache: it reads the
    // file afresh and rolls back the journal left on disk first.
    if (failedBefore && level == SQLITE_LOCK_NONE)
        clearFailure(file);
    return flushed != SQLITE_OK ? flushed : rc;
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    File& file = fileOf(f);
    if (const int rc = flush(file); rc != SQLITE_OK)
        return rc;
    // Space a temporary file reserves ahead of its writes (a sort's file grown to be mapped) is
    // space taken.
    sqlite3_int64 size = 0;
    if (file.budget && op == SQLITE_FCNTL_SIZE_HINT &&
        file.real->pMethods->xFileSize(file.real, &size) == SQLITE_OK &&
        !TempFileBudget::take(*file.budget,
                              std::max<sqlite3_int64>(0, *static_cast<sqlite3_int64*>(arg) - size)))
        return SQLITE_FULL;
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

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    const bool journal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    const bool database = flags & SQLITE_OPEN_MAIN_DB;
    constexpr int temporary = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                              SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
    // A pipe or device put where a journal or log is looked for (also after the opening, by
    // SQLite's look for a journal left behind) would block this open for good: refused.
    if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        struct stat st {};
        if (::stat(name, &st) == 0 && !S_ISREG(st.st_mode))
            return SQLITE_CANTOPEN;
    }
    TempFileBudget::Share budget = flags & temporary ? TempFileBudget::current() : nullptr;
    // Other files (temporary ones, the write-ahead log, a statement's journal) as they are, but
    // for a temporary one opened under a budget.
    sqlite3_vfs* base = baseOf(vfs);
    if (!journal && !database && !budget)
        return base->xOpen(base, name, f, flags, outFlags);
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->name = name;
    file->journal = journal;
    file->lock = SQLITE_LOCK_NONE;
    file->start = 0;
    file->failed = SQLITE_OK;
    new (&file->data) std::vector<unsigned char>();
    new (&file->budget) TempFileBudget::Share(std::move(budget));
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK || !file->real->pMethods) {
        file->data.~vector();
        file->budget.~shared_ptr();
        return rc;
    }
    if (journal)
        file->base.pMethods = &kJournalMethods;
    else
        file->base.pMethods = &kDatabaseMethods[std::clamp(file->real->pMethods->iVersion, 1, 3)];
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    // A journal stays until the database writes it can undo are out.
    if (const int rc = flushThread(); rc != SQLITE_OK)
        return rc;
    if (const int rc = heldBy(name, true); rc != SQLITE_OK)
        return rc;
    return baseOf(vfs)->xDelete(baseOf(vfs), name, syncDir);
}
int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
}
int xFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return baseOf(vfs)->xFullPathname(baseOf(vfs), name, n, out);
}
void* xDlOpen(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xDlOpen(baseOf(vfs), name);
}
void xDlError(sqlite3_vfs* vfs, int n, char* out) {
    baseOf(vfs)->xDlError(baseOf(vfs), n, out);
}
void (*xDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return baseOf(vfs)->xDlSym(baseOf(vfs), handle, symbol);
}
void xDlClose(sqlite3_vfs* vfs, void* handle) {
    baseOf(vfs)->xDlClose(baseOf(vfs), handle);
}
int xRandomness(sqlite3_vfs* vfs, int n, char* out) {
    return baseOf(vfs)->xRandomness(baseOf(vfs), n, out);
}
int xSleep(sqlite3_vfs* vfs, int us) {
    return baseOf(vfs)->xSleep(baseOf(vfs), us);
}
int xCurrentTime(sqlite3_vfs* vfs, double* out) {
    return baseOf(vfs)->xCurrentTime(baseOf(vfs), out);
}
int xGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    return baseOf(vfs)->xGetLastError(baseOf(vfs), n, out);
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), out);
}
int xSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return baseOf(vfs)->xSetSystemCall(baseOf(vfs), name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xGetSystemCall(baseOf(vfs), name);
}
const char* xNextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return baseOf(vfs)->xNextSystemCall(baseOf(vfs), name);
}

// The layer over base, by the given name.
void fill(sqlite3_vfs& vfs, sqlite3_vfs* base, const char* name) {
    vfs.iVersion = 3;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = name;
    vfs.pAppData = base;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    vfs.xSetSystemCall = xSetSystemCall;
    vfs.xGetSystemCall = xGetSystemCall;
    vfs.xNextSystemCall = xNextSystemCall;
}

}  // namespace

void gatherJournalWrites() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base || base->iVersion < 3)
            return;
        fill(g_vfs, base, kGatheringVfs);
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

bool gatherWritesOver(const char* base, const char* name) {
    sqlite3_initialize();
    sqlite3_vfs* under = sqlite3_vfs_find(base);
    if (!under || under->iVersion < 3 || sqlite3_vfs_find(name))
        return false;
    static std::mutex lock;
    static std::list<std::pair<std::string, sqlite3_vfs>> made;  // registered for good
    const std::lock_guard<std::mutex> hold(lock);
    auto& [kept, vfs] = made.emplace_back(name, sqlite3_vfs{});
    fill(vfs, under, kept.c_str());
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

}  // namespace db
