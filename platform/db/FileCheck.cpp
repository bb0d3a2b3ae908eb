#include "platform/db/FileCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace db::filecheck {

namespace {

const QString kUnreadable = QStringLiteral("无法读取数据文件: ");
const QString kChecking =
    QStringLiteral("数据文件正在检查,检查通过前不能保存、删除、结帐或导入,请稍后再试。");

// One check of one file; its reads count its progress.
struct Run {
    QString file;
    qint64 size = 1;
    std::atomic<qint64> bytesRead{0};
    std::atomic<int> percent{0};
    std::atomic<bool> stop{false};  // the file was closed: the check ends at its next read
    StepHook hook;
    QThread::Priority priority = QThread::IdlePriority;
    sqlite3* db = nullptr;  // the check's own connection, while its statement runs
    QThread* thread = nullptr;
};

struct FileState {
    std::shared_ptr<Run> run;  // the check that decides; null once it has found damage
    QString refusal;           // why nothing may be written, once it has found a problem
    std::vector<std::function<void()>> afterPassing;  // writes kept until the check passes
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    QHash<QString, FileState> files;   // held files by their cleaned absolute path
    QHash<QString, QString> standing;  // refuseWrites' reasons, by the same key
    std::vector<std::unique_ptr<QThread>> threads;
    QString firstProblem;
    Waiter waiter;
    Finished finished;
    StepHook hook;
    std::function<void()> headerHook;
};

Registry& registry() {
    static auto* r = new Registry;  // never destroyed: a check may end after static destructors
    return *r;
}

std::atomic<quint64> g_generation{1};
std::atomic<bool> g_stopping{false};
// Writes waiting for a check: it no longer pauses then (the waiting write may stand inside a
// statement of the program that reads).
std::atomic<int> g_writersWaiting{0};

bool userWorkRuns() {
    return statementsRunning() > 0 && g_writersWaiting == 0;
}

QString keyOf(const QString& file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

// The check's own connection reads through this layer: each read of the file counts its
// progress and waits while a statement of the program runs.
thread_local Run* t_run = nullptr;

struct CheckedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool counted;  // the database file itself (not its journal or log)
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<CheckedFile*>(f)->real;
}

void stepRead(Run& run, int amount) {
    const qint64 read = run.bytesRead += amount;
    const int percent = static_cast<int>(std::min<qint64>(99, read * 100 / run.size));
    run.percent = percent;
    if (run.hook)
        run.hook(percent, false);
    if (!userWorkRuns())
        return;
    if (run.hook)
        run.hook(percent, true);
    while (userWorkRuns() && !g_stopping && !run.stop)
        QThread::usleep(500);
}

int checkedRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    // A check no longer wanted is interrupted, never failed by a read: a read error inside
    // SQLite's recovery of the log could leave the log's index short of saves others made.
    if (t_run && t_run->db && (g_stopping || t_run->stop))
        sqlite3_interrupt(t_run->db);
    if (reinterpret_cast<CheckedFile*>(f)->counted && t_run)
        stepRead(*t_run, amount);
    sqlite3_file* r = realOf(f);
    return r->pMethods->xRead(r, out, amount, offset);
}

int checkedClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

// The rest goes to the file as it is.
const sqlite3_io_methods kCheckedMethods = {
    .iVersion = 3,
    .xClose = checkedClose,
    .xRead = checkedRead,
    .xWrite = [](sqlite3_file* f, const void* p, int n,
                 sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), p, n, o); },
    .xTruncate = [](sqlite3_file* f,
                    sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
    .xSync = [](sqlite3_file* f,
                int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
    .xFileSize =
        [](sqlite3_file* f, sqlite3_int64* size) {
            return realOf(f)->pMethods->xFileSize(realOf(f), size);
        },
    .xLock = [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
    .xUnlock = [](sqlite3_file* f,
                  int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
    .xCheckReservedLock =
        [](sqlite3_file* f, int* out) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
        },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); },
    .xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    .xDeviceCharacteristics =
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    .xShmMap =
        [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
            return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p);
        },
    .xShmLock =
        [](sqlite3_file* f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
    .xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
    .xShmUnmap = [](sqlite3_file* f,
                    int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); },
    // No memory-mapped pages: every page passes through xRead.
    .xFetch =
        [](sqlite3_file*, sqlite3_int64, int, void** p) {
            *p = nullptr;
            return SQLITE_OK;
        },
    .xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
};

constexpr const char* kVfsName = "jxc-check";

int checkedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* wrapped = reinterpret_cast<CheckedFile*>(f);
    wrapped->base.pMethods = nullptr;
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    wrapped->counted = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = base->xOpen(base, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods)
        wrapped->base.pMethods = &kCheckedMethods;
    return rc;
}

void registerVfs() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *base;
        vfs.zName = kVfsName;
        vfs.pAppData = base;
        vfs.szOsFile = static_cast<int>(sizeof(CheckedFile)) + base->szOsFile;
        vfs.xOpen = checkedOpen;
        vfs.pNext = nullptr;
        sqlite3_vfs_register(&vfs, 0);
    });
}

// The file's header read through the check's own SQLite handle: a descriptor of our own,
// once closed, would drop every lock this process's connections hold on the file. Its size and
// header are read under a shared lock, so that no other program's save moves one between the
// two reads; a journal of a save interrupted leaves the verdict to SQLite, as headerProblem does.
QString headerThroughSqlite(sqlite3* h, const QString& file, const Run& run) {
    const QString unreadable = QStringLiteral("文件不存在或无法读取");
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods)
        return unreadable;
    // Another PC's save is waited for as the program's statements wait.
    int lock = SQLITE_BUSY;
    for (int waited = 0; (lock = f->pMethods->xLock(f, SQLITE_LOCK_SHARED)) == SQLITE_BUSY &&
                         waited < Connection::kBusyTimeoutMs && !g_stopping && !run.stop;
         waited += 10)
        sqlite3_sleep(10);
    if (lock != SQLITE_OK)
        return {};  // not judged here: the quick check waits or says why it cannot read
    sqlite3_int64 size = 0;
    QByteArray header;
    const bool read = f->pMethods->xFileSize(f, &size) == SQLITE_OK && [&] {
        std::function<void()> hook;
        {
            std::lock_guard guard(registry().mutex);
            hook = registry().headerHook;
        }
        if (hook)
            hook();
        header.resize(static_cast<int>(std::min<sqlite3_int64>(size, 100)));
        return header.isEmpty() ||
               f->pMethods->xRead(f, header.data(), static_cast<int>(header.size()), 0) ==
                   SQLITE_OK;
    }();
    const bool saving = QFileInfo(file + QStringLiteral("-journal")).size() > 0;
    f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
    if (!read)
        return unreadable;
    const QString problem = headerProblem(file, header, size);
    return problem.isEmpty() || !saving ? problem : QString();
}

// Every page of the file read once by SQLite's quick check; empty when it is whole. stopped is
// set when the program ended the check.
QString readWhole(Run& run, bool* stopped) {
    registerVfs();
    if (g_stopping || run.stop) {
        *stopped = true;
        return {};
    }
    sqlite3* h = nullptr;
    const QByteArray path = QFile::encodeName(run.file);
    // Read-only: the program's own connection has opened the file first (and rolled back a
    // journal left behind); the check must never write into the file or its log.
    int rc = sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, kVfsName);
    const auto message = [&] { return QString::fromUtf8(sqlite3_errmsg(h)); };
    QString problem;
    if (rc == SQLITE_OK)
        problem = headerThroughSqlite(h, run.file, run);
    if (rc == SQLITE_OK && problem.isEmpty()) {
        // Another PC's save is waited for as the program's statements wait on a network folder.
        sqlite3_busy_handler(
            h,
            [](void* p, int tries) {
                const Run& self = *static_cast<const Run*>(p);
                if (g_stopping || self.stop || tries * 10 >= Connection::kNetworkBusyTimeoutMs)
                    return 0;
                sqlite3_sleep(10);
                return 1;
            },
            &run);
        // The check only reads: its close, perhaps cut off mid-read when the file was closed,
        // must never move the log into the file.
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A small cache: the check reads each page about once, and memory is the user's.
        sqlite3_exec(h, "pragma query_only=1; pragma mmap_size=0; pragma cache_size=-8192", nullptr,
                     nullptr, nullptr);
        run.db = h;
        t_run = &run;
        for (;;) {
            sqlite3_stmt* stmt = nullptr;
            rc = sqlite3_prepare_v2(h, "pragma quick_check", -1, &stmt, nullptr);
            QString verdict;
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(stmt);
                if (rc == SQLITE_ROW)
                    verdict = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            }
            sqlite3_finalize(stmt);
            const bool stopping = g_stopping || run.stop;
            if ((rc & 0xff) == SQLITE_BUSY && !stopping) {
                run.bytesRead = 0;
                continue;  // another PC held the file past the wait: read it again
            }
            if (stopping) {
                *stopped = true;
            } else if (rc == SQLITE_ROW) {
                if (verdict != QStringLiteral("ok"))
                    problem = QStringLiteral("文件已损坏(完整性检查未通过)");
            } else if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) {
                problem = QStringLiteral("文件已损坏(完整性检查未通过)");
            } else {
                problem = kUnreadable + message();
            }
            break;
        }
        t_run = nullptr;
        run.db = nullptr;
    } else if (rc != SQLITE_OK) {
        problem = kUnreadable + message();
    }
    sqlite3_close(h);
    return problem;
}

void finish(const std::shared_ptr<Run>& run, const QString& problem, bool stopped) {
    Registry& r = registry();
    const QString key = keyOf(run->file);
    std::vector<std::function<void()>> kept;
    {
        std::lock_guard lock(r.mutex);
        const auto it = r.files.find(key);
        // A check stopped or superseded decides nothing.
        if (stopped || it == r.files.end() || it->run != run)
            return;
        if (problem.isEmpty()) {
            kept = std::move(it->afterPassing);
            r.files.erase(it);
        } else {
            it->run.reset();
            it->afterPassing.clear();
            it->refusal = damagedText(run->file, problem);
            if (r.firstProblem.isEmpty())
                r.firstProblem = QDir::toNativeSeparators(run->file) + u'\n' + problem;
        }
        ++g_generation;
    }
    r.changed.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [file = run->file, kept = std::move(kept),
             text = problem.isEmpty() ? problem : damagedText(run->file, problem)] {
                for (const auto& write : kept) {
                    try {
                        write();
                    } catch (const DbError& e) {  // nothing may leave the event loop
                        qWarning("%s", qPrintable(e.message()));
                    }
                }
                Registry& reg = registry();
                Finished told;
                {
                    std::lock_guard lock(reg.mutex);
                    told = reg.finished;
                }
                if (told)
                    told(file, text);
            },
            Qt::QueuedConnection);
    }
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Under the registry's lock.
QString refusalOf(const Registry& r, const QString& key) {
    if (const auto standing = r.standing.constFind(key); standing != r.standing.cend())
        return *standing;
    const auto it = r.files.constFind(key);
    if (it == r.files.cend())
        return {};
    if (it->run)
        return kChecking;
    return it->refusal;
}

bool checking(const Registry& r, const QString& key) {
    const auto it = r.files.constFind(key);
    return it != r.files.cend() && it->run && !g_stopping;
}

// Starts a check of file that decides for it, superseding one still running; under the
// registry's lock.
void launch(Registry& r, const QString& file, QThread::Priority priority) {
    auto run = std::make_shared<Run>();
    run->file = file;
    run->size = std::max<qint64>(1, QFileInfo(file).size());
    run->priority = priority;
    g_stopping = false;
    run->hook = r.hook;
    const QString key = keyOf(file);
    std::vector<std::function<void()>> kept;  // a superseded check's writes wait for this one
    if (const auto old = r.files.find(key); old != r.files.end() && old->run) {
        old->run->stop = true;
        kept = std::move(old->afterPassing);
    }
    r.files.insert(key, FileState{run, {}, std::move(kept)});
    ++g_generation;
    std::erase_if(r.threads, [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
    r.threads.emplace_back(QThread::create([run] {
        bool stopped = false;
        QString problem = readWhole(*run, &stopped);
        // Damage is said only when a second reading finds it too: a whole file is never sent
        // to a restore for what one reading saw.
        if (!stopped && !problem.isEmpty() && !problem.startsWith(kUnreadable)) {
            run->bytesRead = 0;
            problem = readWhole(*run, &stopped);
        }
        finish(run, problem, stopped);
    }));
    run->thread = r.threads.back().get();
    r.threads.back()->start(priority);
}

}  // namespace

void start(const QString& file) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    launch(r, file, QThread::IdlePriority);
}

QString waitAll() {
    Registry& r = registry();
    std::vector<QThread*> running;
    {
        std::lock_guard lock(r.mutex);
        for (const auto& t : r.threads)
            running.push_back(t.get());
    }
    for (QThread* t : running)
        t->wait();
    std::lock_guard lock(r.mutex);
    const QString found = r.firstProblem;
    r.firstProblem.clear();
    return found;
}

void forget(const QString& file) {
    Registry& r = registry();
    QThread* ending = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (r.standing.remove(keyOf(file)) > 0)
            ++g_generation;
        const auto it = r.files.find(keyOf(file));
        if (it == r.files.end())
            return;
        if (it->run) {
            it->run->stop = true;
            ending = it->run->thread;
        }
        r.files.erase(it);
        ++g_generation;
    }
    r.changed.notify_all();
    // The check's connection must not outlive the program's own: the last one of this process
    // to close a file moves and removes its log, and a check still open would keep the old log
    // index for the next opening in this process.
    if (ending && ending != QThread::currentThread())
        ending->wait();
}

void stopAll() {
    g_stopping = true;
    registry().changed.notify_all();
    waitAll();
}

QString writeRefusal(const QString& file) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return refusalOf(r, keyOf(file));
}

bool held(const QString& file) {
    return !writeRefusal(file).isEmpty();
}

QString readyToWrite(const QString& file, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const auto inTime = [&] { return limitMs < 0 || std::chrono::steady_clock::now() < until; };
    Registry& r = registry();
    const QString key = keyOf(file);
    std::unique_lock lock(r.mutex);
    if (!checking(r, key) || r.standing.contains(key))
        return refusalOf(r, key);
    ++g_writersWaiting;
    const struct Waiting {
        ~Waiting() { --g_writersWaiting; }
    } waiting;
    // A check at idle priority barely runs while other programs keep the processor busy, and an
    // unprivileged thread cannot leave that priority: a write waiting for it has the file read
    // again at normal priority (the pages read so far come from the system's cache).
    if (const auto run = r.files.value(key).run; run->priority == QThread::IdlePriority)
        launch(r, run->file, QThread::NormalPriority);
    if (r.waiter && onMainThread()) {
        const Waiter waiter = r.waiter;
        while (checking(r, key) && inTime()) {
            const int percent = r.files.value(key).run->percent;
            lock.unlock();
            waiter(percent);
            lock.lock();
            r.changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    } else if (limitMs < 0) {
        r.changed.wait(lock, [&] { return !checking(r, key); });
    } else {
        r.changed.wait_until(lock, until, [&] { return !checking(r, key); });
    }
    return refusalOf(r, key);
}

void afterPassing(const QString& file, std::function<void()> write) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.standing.contains(keyOf(file)))
            return;  // nothing is written into it in this opening
        const auto it = r.files.find(keyOf(file));
        if (it != r.files.end()) {
            if (it->run && !g_stopping)
                it->afterPassing.push_back(std::move(write));
            return;
        }
    }
    write();
}

int percent() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int least = -1;
    for (const FileState& f : std::as_const(r.files))
        if (f.run && !g_stopping && (least < 0 || f.run->percent < least))
            least = f.run->percent;
    return least;
}

quint64 generation() {
    return g_generation.load(std::memory_order_acquire);
}

void setWaiter(Waiter waiter) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.waiter = std::move(waiter);
}

void setFinished(Finished finished) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.finished = std::move(finished);
}

void refuseWrites(const QString& file, const QString& why, bool tell) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        QString& standing = r.standing[keyOf(file)];
        if (standing == why)
            return;
        standing = why;
        ++g_generation;
    }
    r.changed.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance(); app && tell)
        QMetaObject::invokeMethod(
            app,
            [file, why] {
                Finished told;
                {
                    std::lock_guard lock(registry().mutex);
                    told = registry().finished;
                }
                if (told)
                    told(file, why);
            },
            Qt::QueuedConnection);
}

QString standingRefusal(const QString& file) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.standing.value(keyOf(file));
}

void setHeaderHook(std::function<void()> hook) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.headerHook = std::move(hook);
}

void setStepHook(StepHook hook) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.hook = std::move(hook);
}

QString damagedText(const QString& file, const QString& problem) {
    const QString found = QStringLiteral("数据文件检查发现问题: ") +
                          QDir::toNativeSeparators(file) + u'\n' + problem +
                          QStringLiteral("\n本次运行中帐套只能查询,不能保存、删除、结帐或导入。");
    // A file that could not be read may be whole: it is read again at the next opening.
    if (problem.startsWith(kUnreadable))
        return found + QStringLiteral("\n请检查数据文件所在的磁盘或网络后重新登录。");
    return found + QStringLiteral("\n请尽快用「数据恢复」从备份恢复数据。");
}

}  // namespace db::filecheck
