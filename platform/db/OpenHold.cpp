#include "platform/db/OpenHold.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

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

// The side-file descriptors of this process's shared holds, per side file. A file system that
// passes locks on as one process's POSIX locks (a FUSE pass-through, an NFS client) drops every
// lock of the process on a file when any of its descriptors of the file closes: a hold let go
// while another opening of the file lives parks its descriptor until the last one goes.
struct Parked {
    int holders = 0;
    std::vector<int> fds;
};
std::mutex g_parkMutex;
std::map<Key, Parked>& parkedHolds() {
    static std::map<Key, Parked> parked;
    return parked;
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

namespace {
// The side file's bytes: the hold is byte 0 (shared by openers, alone by a replacement); slot
// i's lock is byte kSlotLocks + i, its turn byte kTurnLocks + i (locked while its save waits),
// and its record lies at kSlotData + i * kSlotSize.
constexpr off_t kHoldByte = 0;
constexpr int kSlots = 256;
constexpr off_t kSlotLocks = 64;
constexpr off_t kTurnLocks = kSlotLocks + kSlots;
// Locked by an opener for a moment, to learn whether two openings here keep each other out.
constexpr off_t kProbeByte = kTurnLocks + kSlots;
constexpr off_t kSlotData = 4096;
constexpr int kSlotSize = 64;
// The hold on the set's file itself, which no one tidies away as a side file may be: a byte of
// the page SQLite keeps for its locks past its own bytes (pending, reserved, shared: 512), never
// read or written, and never locked by SQLite.
constexpr off_t kFileHoldByte = 0x40000000 + 1024;

// Whether an opener's save waits for its turn, as its record says. A share may keep a lock after
// the opening that took it has gone (FUSE keeps a program's locks by the file's name, past the
// program's end or the file's removal, and shows them to that PC's later openings), so a turn is
// one only where the record of the slot says so too; records of programs before this one say
// nothing, and their turn is the lock alone.
enum : quint32 { kTurnUntold = 0, kTurnNone = 1, kTurnWanted = 2 };

// An opener's record: magic, process id, heartbeat, machine, turn, and the device its side file is
// on as it opened it (the way it reached the file: its own disk or a share's mount; 0 in records of
// programs before this one).
struct Slot {
    char magic[4];
    quint32 pid;
    quint64 beat;
    char machine[16];
    quint32 turn;
    quint64 device;
    bool empty() const { return std::memcmp(magic, "JXCO", 4) != 0; }
};
constexpr Slot kNoSlot{};
static_assert(sizeof(Slot) <= kSlotSize);

const QByteArray& thisMachine() {
    static const QByteArray id = machineId();
    return id;
}

bool ofThisMachine(const Slot& s) {
    return std::memcmp(s.machine, thisMachine().constData(), 16) == 0;
}

bool ofThisProcess(const Slot& s) {
    return ofThisMachine(s) && s.pid == static_cast<quint32>(::getpid());
}

// A process of this machine that has ended left its record behind.
bool endedHere(const Slot& s) {
    return ofThisMachine(s) && ::kill(static_cast<pid_t>(s.pid), 0) != 0 && errno == ESRCH;
}

bool rangeLock(int fd, short type, off_t start, off_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Another opening holds a lock on the byte (seen from here).
bool lockSeen(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool readSlots(int fd, std::vector<Slot>* slots) {
    slots->assign(kSlots, kNoSlot);
    std::vector<char> raw(kSlots * kSlotSize, 0);
    const ssize_t n = ::pread(fd, raw.data(), raw.size(), kSlotData);
    if (n < 0)
        return false;
    for (int i = 0; i < kSlots; ++i) {
        if ((i + 1) * kSlotSize > n)
            continue;
        std::memcpy(&(*slots)[i], raw.data() + i * kSlotSize, sizeof(Slot));
    }
    return true;
}

Slot readSlot(int fd, int i) {
    Slot s = kNoSlot;
    if (::pread(fd, &s, sizeof s, kSlotData + off_t(i) * kSlotSize) != ssize_t(sizeof s))
        s = kNoSlot;
    return s;
}

bool writeSlot(int fd, int i, const Slot* s) {
    char raw[kSlotSize] = {};
    if (s)
        std::memcpy(raw, s, sizeof *s);
    return ::pwrite(fd, raw, sizeof raw, kSlotData + off_t(i) * kSlotSize) == ssize_t(sizeof raw);
}

bool setLock(int fd, short type) {
    return rangeLock(fd, type, kHoldByte, 1);
}

// The first byte of [from, end) another opening holds a lock on, -1 when none: one question for
// a range, however many bytes of it are free.
off_t firstLocked(int fd, off_t from, off_t end) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = from;
    fl.l_len = end - from;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return -1;
    return std::max<off_t>(fl.l_start, from);
}

// Why a file cannot be taken alone: a live record of another machine (its slot locked) is
// another PC with the set open; else another program of this one.
QString busyText(int fd) {
    std::vector<Slot> slots;
    if (fd >= 0 && readSlots(fd, &slots))
        for (int i = 0; i < kSlots; ++i)
            if (!slots[i].empty() && !ofThisMachine(slots[i]) && lockSeen(fd, kSlotLocks + i))
                return kOtherPcText;
    return Connection::kBusyText;
}
}  // namespace

struct OpenHold::Lock {
    int fd = -1;              // the side file (a new one once the one at its path went)
    int fileFd = -1;          // the set's file, its hold byte locked
    std::vector<int> oldFds;  // side files no longer at the path, closed with the hold
    Key key{};                // of the set's file
    bool alone = false;
    bool shared = false;  // counted among the process's shared holds of the file
    bool sole = false;    // the shared hold made the only one for a while
    QString file;
    int slot = -1;                              // the slot announced, -1 when none
    Slot record = kNoSlot;                      // as last written
    std::map<int, quint64> seen;                // the other slots' heartbeats at the last beat
    std::map<int, int> unseenBeats;             // beats in a row seen moving without their lock
    std::map<int, int> stillBeats;              // beats in a row a heartbeat did not move
    std::atomic<const QString*> lost{nullptr};  // why writes stopped, null while all is well
    bool wanting = false;
    QByteArray tag;          // the side file's, empty where files carry none (see keepSide)
    int beatsSinceLook = 0;  // beats since the side file was last opened by its path
    ~Lock();
};

namespace {
// The heartbeat of every slot this process announced, one thread for all; never destroyed (a
// hold may end after static destructors). Its mutex also guards what a hold's beat changes (the
// side file, the slot, the heartbeats seen).
struct Beats {
    std::mutex mutex;
    std::set<OpenHold::Lock*> locks;
    bool running = false;
};
Beats& beats() {
    static auto* b = new Beats;
    return *b;
}

void stopWrites(OpenHold::Lock& l, const QString* why) {
    const QString* none = nullptr;
    if (l.lost.compare_exchange_strong(none, why))
        filecheck::refuseWrites(l.file, *why);
}

// The side file, read and write (so that a hold can be made the only one), made where missing:
// on a network folder for every PC's user. A link at its path is not followed (ELOOP): what the
// program writes there would go to a file elsewhere.
int openSide(const QString& side) {
    const bool network = isNetworkFolder(QFileInfo(side).absolutePath());
    return ::open(QFile::encodeName(side).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                  network ? 0666 : 0600);
}

// A symbolic link at the path.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

quint64 deviceOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<quint64>(st.st_dev) : 0;
}

bool writeRecord(OpenHold::Lock& l) {
    std::memcpy(l.record.magic, "JXCO", 4);
    l.record.pid = static_cast<quint32>(::getpid());
    std::memcpy(l.record.machine, thisMachine().constData(), 16);
    l.record.device = deviceOf(l.fd);
    return writeSlot(l.fd, l.slot, &l.record);
}

// Which side file a path names, asked without opening it: a user extended attribute, given by
// the first opener of the file.
constexpr char kTagName[] = "user.jxc.open-id";
constexpr int kTagSize = 16;

// The tag of the side file open as fd, given it now where it has none (where two give one at once
// the first stays); empty where the file system keeps no user attributes or they cannot be set.
QByteArray tagOf(int fd) {
    char found[kTagSize * 4];
    for (int tries = 0; tries < 2; ++tries) {
        const ssize_t n = ::fgetxattr(fd, kTagName, found, sizeof found);
        if (n > 0)
            return QByteArray(found, n);
        if (n == 0 || errno != ENODATA)
            return {};
        quint32 words[kTagSize / 4];
        QRandomGenerator::system()->fillRange(words);
        if (::fsetxattr(fd, kTagName, words, sizeof words, XATTR_CREATE) == 0)
            return QByteArray(reinterpret_cast<const char*>(words), sizeof words);
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The file at the path carries the tag.
bool tagged(const QByteArray& path, const QByteArray& tag) {
    char found[kTagSize * 4];
    const ssize_t n = ::getxattr(path.constData(), kTagName, found, sizeof found);
    return n == tag.size() && std::memcmp(found, tag.constData(), tag.size()) == 0;
}

// The side file at the path is no longer the one held (a user or a cleaning tool removed it, or
// put another there): a new one is made, held and announced in. Where a replacement holds it
// alone meanwhile, the heartbeat there tells it the set is open.
void keepSide(OpenHold::Lock& l) {
    // Each opening closed again drops this program's locks on a share that passes them on as one
    // process's own, and such a share may drop them late, after keepLocks took them back: the
    // path is opened only when it names another file. A share may show a file made anew under the
    // old one's number, so the tag at the path tells; where files carry none, the path is opened
    // every few beats, well within a watch.
    constexpr int kLookEvery = 3;
    const QString side = openHoldFile(l.file);
    struct stat atPath {};
    struct stat heldNow {};
    const bool looksHeld = ::fstat(l.fd, &heldNow) == 0 && heldNow.st_nlink > 0 &&
                           ::stat(QFile::encodeName(side).constData(), &atPath) == 0 &&
                           atPath.st_dev == heldNow.st_dev && atPath.st_ino == heldNow.st_ino;
    if (looksHeld && (l.tag.isEmpty() ? ++l.beatsSinceLook < kLookEvery
                                      : tagged(QFile::encodeName(side), l.tag)))
        return;
    l.beatsSinceLook = 0;
    // Opened again by its path and known by this opening's own record there.
    const int fd = openSide(side);
    if (fd < 0)
        return;  // cannot be made again: the hold on the set's file stands
    auto ours = [&l](const Slot& s) {
        return s.pid == l.record.pid && s.beat == l.record.beat && ofThisMachine(s);
    };
    struct stat made {};
    struct stat held {};
    const bool sameNumber = ::fstat(fd, &made) == 0 && ::fstat(l.fd, &held) == 0 &&
                            made.st_dev == held.st_dev && made.st_ino == held.st_ino;
    // Our record written over in the file held itself is another opener's doing (see beat).
    if (l.slot < 0 || ours(readSlot(fd, l.slot)) || (sameNumber && !ours(readSlot(l.fd, l.slot)))) {
        l.tag = tagOf(fd);
        ::close(fd);
        return;
    }
    // The file left keeps no slot or turn of this opening: a share that keeps locks by the file's
    // name would show them on the new one.
    if (l.slot >= 0) {
        rangeLock(l.fd, F_UNLCK, kSlotLocks + l.slot, 1);
        rangeLock(l.fd, F_UNLCK, kTurnLocks + l.slot, 1);
    }
    std::vector<Slot> slots;
    readSlots(fd, &slots);
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if ((i == l.slot || slots[i].empty()) && rangeLock(fd, F_WRLCK, kSlotLocks + i, 1))
            slot = i;
    l.oldFds.push_back(l.fd);
    l.fd = fd;
    l.tag = tagOf(fd);
    l.seen.clear();
    l.unseenBeats.clear();
    l.stillBeats.clear();
    l.slot = slot;
    if (slot >= 0) {
        writeRecord(l);
        if (l.wanting)
            rangeLock(fd, F_RDLCK, kTurnLocks + slot, 1);
    }
}

// The locks of a hold taken again: a share that passes locks on as one process's own drops them
// all when any descriptor of the file closes there, in any program (as SQLite's own does at each
// closing). One a replacement holds alone for now is taken at a later beat.
void keepLocks(OpenHold::Lock& l) {
    rangeLock(l.fd, l.sole ? F_WRLCK : F_RDLCK, kHoldByte, 1);
    if (l.fileFd >= 0)
        rangeLock(l.fileFd, F_RDLCK, kFileHoldByte, 1);
    if (l.slot >= 0) {
        rangeLock(l.fd, F_WRLCK, kSlotLocks + l.slot, 1);
        if (l.wanting)
            rangeLock(l.fd, F_RDLCK, kTurnLocks + l.slot, 1);
    }
}

// The set's file at its path is no longer the one this opening has open: replaced (or removed)
// under it, whatever it writes now would be lost.
bool fileReplaced(const OpenHold::Lock& l) {
    struct stat atPath {};
    struct stat held {};
    if (l.fileFd < 0 || ::fstat(l.fileFd, &held) != 0)
        return false;
    return ::stat(QFile::encodeName(l.file).constData(), &atPath) != 0 ||
           atPath.st_dev != held.st_dev || atPath.st_ino != held.st_ino;
}

// One beat of a hold, under the beats' mutex: its side file and locks are kept, its heartbeat
// moves, and the other slots are looked at for an opener whose lock cannot be seen.
void beat(OpenHold::Lock& l) {
    if (fileReplaced(l)) {
        stopWrites(l, &kTakenText);
        return;
    }
    keepSide(l);
    keepLocks(l);
    if (l.slot < 0)
        return;
    ++l.record.beat;
    writeSlot(l.fd, l.slot, &l.record);
    std::vector<Slot> slots;
    if (!readSlots(l.fd, &slots))
        return;
    bool lost = false;
    for (int i = 0; i < kSlots; ++i) {
        const Slot& s = slots[i];
        if (s.empty() || i == l.slot || ofThisProcess(s)) {
            l.seen.erase(i);
            l.unseenBeats.erase(i);
            l.stillBeats.erase(i);
            continue;
        }
        // Twice in a row: a program that ended right after a beat left one move without a lock.
        const auto before = l.seen.find(i);
        if (before != l.seen.end() && before->second != s.beat && !lockSeen(l.fd, kSlotLocks + i)) {
            if (++l.unseenBeats[i] >= 2)
                lost = true;
        } else {
            l.unseenBeats.erase(i);
        }
        if (before != l.seen.end() && before->second == s.beat)
            ++l.stillBeats[i];
        else
            l.stillBeats[i] = 0;
        l.seen[i] = s.beat;
    }
    // Our slot written over: another opener took it without seeing our lock.
    const Slot own = slots[l.slot];
    if (own.pid != l.record.pid || !ofThisMachine(own))
        lost = true;
    if (lost)
        stopWrites(l, &kNoLocksText);
}

// What tests put in place of a watch's pause and tell of a save that waits (OpenHold.h).
std::mutex g_hookMutex;
std::function<void()> g_watchPause;
std::function<void()> g_turnWanted;

std::function<void()> hook(const std::function<void()>& which) {
    std::lock_guard lock(g_hookMutex);
    return which;
}

// The pause between two looks of a watch.
void pauseWatch() {
    if (const auto pause = hook(g_watchPause))
        pause();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void startBeating(OpenHold::Lock* l) {
    Beats& b = beats();
    std::lock_guard lock(b.mutex);
    b.locks.insert(l);
    if (b.running)
        return;
    b.running = true;
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(OpenHold::kBeatMs));
            OpenHold::beatNow();
        }
    }).detach();
}
}  // namespace

void OpenHold::setWatchPause(std::function<void()> pause) {
    std::lock_guard lock(g_hookMutex);
    g_watchPause = std::move(pause);
}

void OpenHold::setTurnWanted(std::function<void()> wanted) {
    std::lock_guard lock(g_hookMutex);
    g_turnWanted = std::move(wanted);
}

void OpenHold::beatNow() {
    Beats& all = beats();
    std::lock_guard guard(all.mutex);
    for (OpenHold::Lock* each : all.locks)
        beat(*each);
}

OpenHold::Lock::~Lock() {
    {
        std::lock_guard lock(beats().mutex);
        beats().locks.erase(this);
    }
    if (slot >= 0) {
        writeSlot(fd, slot, nullptr);  // a clean end leaves nothing to watch
        rangeLock(fd, F_UNLCK, kSlotLocks + slot, 1);
        if (wanting)
            rangeLock(fd, F_UNLCK, kTurnLocks + slot, 1);
    }
    if (alone) {
        std::lock_guard lock(g_aloneMutex);
        aloneHolders().erase(key);
    }
    std::vector<int> fds = oldFds;
    for (const int each : {fd, fileFd})
        if (each >= 0)
            fds.push_back(each);
    if (shared) {
        std::lock_guard lock(g_parkMutex);
        Parked& p = parkedHolds()[key];
        p.fds.insert(p.fds.end(), fds.begin(), fds.end());
        if (--p.holders > 0)
            return;  // its hold stays until the last opening of the file goes
        fds = std::move(p.fds);
        parkedHolds().erase(key);
    }
    for (const int each : fds)
        ::close(each);  // lets the locks go
}

QString openHoldFile(const QString& file) {
    return file + QStringLiteral("-open");
}

namespace {
// Whether a lock taken by one opening of the side file keeps another opening of it out. Not so
// through a share that takes every program's locks as its own: a lock test there still shows the
// other's lock, but taking it never fails.
bool openingsKeptApart(OpenHold::Lock& l) {
    if (!rangeLock(l.fd, F_WRLCK, kProbeByte, 1))
        return true;  // another opener probing kept this one out; or no locks at all
    const int again = ::open(QFile::encodeName(openHoldFile(l.file)).constData(),
                             O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    bool apart = true;
    if (again >= 0) {
        // Only a lock taken proves it: a failure for any other cause says nothing.
        apart = !rangeLock(again, F_WRLCK, kProbeByte, 1);
        if (!apart)
            rangeLock(again, F_UNLCK, kProbeByte, 1);
        // Closed with the hold: closing a descriptor drops every lock such a share holds on the
        // file.
        l.oldFds.push_back(again);
    }
    rangeLock(l.fd, F_UNLCK, kProbeByte, 1);
    return apart;
}

// Another live program of this PC has the file open the way this one reaches it (the same device
// under the side file) while the locks there do not keep two openings apart.
bool anotherThroughThisShare(OpenHold::Lock& l) {
    std::vector<Slot> slots;
    if (l.record.device == 0 || !readSlots(l.fd, &slots))
        return false;
    bool sameWay = false;
    for (int i = 0; i < kSlots && !sameWay; ++i) {
        const Slot& s = slots[i];
        sameWay = !s.empty() && !ofThisProcess(s) && ofThisMachine(s) &&
                  s.device == l.record.device && !endedHere(s) && lockSeen(l.fd, kSlotLocks + i);
    }
    return sameWay && !openingsKeptApart(l);
}

// Announces the opener in a free slot. Refused when another opener's heartbeat is live while its
// lock cannot be seen (the locks do not pass between the two), or when another program of this PC
// opened the file through the same share and the locks there do not keep the two apart.
const QString* announce(OpenHold::Lock& l) {
    std::vector<Slot> slots;
    if (!readSlots(l.fd, &slots))
        return nullptr;
    // Records whose lock is not seen: an opener through a share that drops locks, or one that
    // ended without closing. Those of this process are its own other openings.
    std::map<int, quint64> unseen;
    for (int i = 0; i < kSlots; ++i) {
        const Slot& s = slots[i];
        if (s.empty() || ofThisProcess(s) || lockSeen(l.fd, kSlotLocks + i))
            continue;
        if (endedHere(s)) {
            slots[i] = kNoSlot;
            continue;
        }
        unseen[i] = s.beat;
    }
    // A live one beats within the watch, more than once (a program that ended right after a
    // beat may show one move).
    for (int waited = 0; !unseen.empty() && waited < OpenHold::kWatchMs; waited += 50) {
        pauseWatch();
        for (const auto& [i, before] : unseen)
            if (readSlot(l.fd, i).beat >= before + 2 && !lockSeen(l.fd, kSlotLocks + i))
                return &kNoLocksText;
    }
    for (int i = 0; i < kSlots && l.slot < 0; ++i) {
        const bool free = slots[i].empty() || unseen.contains(i);
        if (free && rangeLock(l.fd, F_WRLCK, kSlotLocks + i, 1))
            l.slot = i;
    }
    if (l.slot < 0)
        return nullptr;  // every slot taken: nothing to announce in
    l.record.beat = 1;
    l.record.turn = kTurnNone;
    if (!writeRecord(l)) {
        rangeLock(l.fd, F_UNLCK, kSlotLocks + l.slot, 1);
        l.slot = -1;
        return nullptr;
    }
    // Looked at once this record is written: of two such programs opening at once, at least the
    // later one sees the other.
    if (anotherThroughThisShare(l)) {
        writeSlot(l.fd, l.slot, nullptr);
        rangeLock(l.fd, F_UNLCK, kSlotLocks + l.slot, 1);
        l.slot = -1;
        return &kOneShareText;
    }
    for (const auto& [i, before] : unseen)
        if (i != l.slot)
            writeSlot(l.fd, i, nullptr);  // left by a program that ended
    startBeating(&l);
    return nullptr;
}

// Another program's heartbeat moves in the side file: it has the set open, though its locks may
// not be seen from here for a moment (a share that passes locks on as one process's own drops
// them when any descriptor of the file closes there, until its next beat takes them again; a
// program whose side file was removed announces itself in the new one at its next beat).
bool othersBeating(int fd) {
    std::vector<Slot> before;
    if (!readSlots(fd, &before))
        return false;
    // As long as an opening watches a heartbeat (a loaded PC beats late).
    for (int waited = 0; waited < OpenHold::kWatchMs; waited += 50) {
        pauseWatch();
        std::vector<Slot> now;
        if (!readSlots(fd, &now))
            return false;
        for (int i = 0; i < kSlots; ++i)
            if (!now[i].empty() && !ofThisProcess(now[i]) &&
                (before[i].empty() || now[i].beat != before[i].beat || now[i].pid != before[i].pid))
                return true;
    }
    return false;
}
}  // namespace

QString companionProblem(const QString& file, bool set) {
    const auto shown = [](const QString& text, const QString& path) -> QString {
        return text + QDir::toNativeSeparators(path);
    };
    if (set) {
        const QString folder = QFileInfo(file).absolutePath();
        if (isLink(folder))
            return shown(kFolderLinkText, folder);
    }
    const QString files[] = {file, file + QStringLiteral("-journal"), file + QStringLiteral("-wal"),
                             file + QStringLiteral("-shm"), openHoldFile(file)};
    for (const QString& each : files) {
        const QByteArray path = QFile::encodeName(each);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;  // missing (or out of reach: SQLite's own open says so)
        if (S_ISLNK(st.st_mode)) {
            if (set)
                return shown(kLinkText, each);
            // A link to a regular file is fine here; one leading nowhere is as missing.
            if (::stat(path.constData(), &st) != 0)
                continue;
        }
        if (!S_ISREG(st.st_mode))
            return shown(kNotFileText, each);
    }
    return {};
}

OpenHold::OpenHold() = default;
OpenHold::~OpenHold() = default;

void OpenHold::release() {
    m_lock.reset();
}

OpenHold::Taken OpenHold::share(const QString& file, QString* why) {
    release();
    const QString side = openHoldFile(file);
    if (const QString refused = companionProblem(file, true); !refused.isEmpty()) {
        setError(why, refused);
        return Taken::Refused;
    }
    auto lock = std::make_unique<Lock>();
    // The set's file first: it is there whatever happens to the side file beside it.
    lock->fileFd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (lock->fileFd < 0 || ::fstat(lock->fileFd, &st) != 0)
        return Taken::Held;
    if (heldAloneByThisThread({st.st_dev, st.st_ino}))
        return Taken::Held;
    if (!rangeLock(lock->fileFd, F_RDLCK, kFileHoldByte, 1) && conflict(errno))
        return Taken::Busy;
    lock->key = {st.st_dev, st.st_ino};
    {
        std::lock_guard guard(g_parkMutex);
        ++parkedHolds()[lock->key].holders;
        lock->shared = true;
    }
    lock->file = file;
    lock->fd = openSide(side);
    if (lock->fd < 0 && errno == ELOOP) {
        setError(why, kLinkText + QDir::toNativeSeparators(side));
        return Taken::Refused;
    }
    if (lock->fd < 0)
        lock->fd = ::open(QFile::encodeName(side).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that cannot be written: no one replaces the file through it either.
    if (lock->fd < 0) {
        m_lock = std::move(lock);
        return Taken::Held;
    }
    if (!setLock(lock->fd, F_RDLCK) && conflict(errno))
        return Taken::Busy;
    lock->tag = tagOf(lock->fd);
    if (const QString* refused = announce(*lock)) {
        setError(why, *refused);
        return Taken::Refused;
    }
    m_lock = std::move(lock);
    return Taken::Held;
}

void OpenHold::wantTurn(bool want) {
    if (!m_lock || m_lock->alone || m_lock->wanting == want)
        return;
    {
        std::lock_guard guard(beats().mutex);
        Lock& l = *m_lock;
        l.wanting = want;
        l.record.turn = want ? kTurnWanted : kTurnNone;
        if (l.slot >= 0) {
            if (!want)
                rangeLock(l.fd, F_UNLCK, kTurnLocks + l.slot, 1);
            writeSlot(l.fd, l.slot, &l.record);
            if (want)
                rangeLock(l.fd, F_RDLCK, kTurnLocks + l.slot, 1);
        }
    }
    if (!want)
        return;
    if (const auto wanted = hook(g_turnWanted))
        wanted();
}

bool OpenHold::othersWaiting() const {
    if (!m_lock || m_lock->alone || m_lock->wanting || m_lock->fd < 0)
        return false;
    std::lock_guard guard(beats().mutex);
    const Lock& l = *m_lock;
    // A turn is kept only while its holder lives: a stopped program's heartbeat stands still.
    for (off_t at = kTurnLocks; (at = firstLocked(l.fd, at, kTurnLocks + kSlots)) >= 0; ++at) {
        const int i = static_cast<int>(at - kTurnLocks);
        // A lock left where no save waits: on this opening's own slot, or one whose record says
        // its save does not wait (another opener's now, or one made after the lock's had gone),
        // or of a program of this PC that has ended.
        if (i == l.slot)
            continue;
        const Slot s = readSlot(l.fd, i);
        if (s.empty() || (s.turn != kTurnWanted && s.turn != kTurnUntold) || endedHere(s))
            continue;
        const auto still = l.stillBeats.find(i);
        if (still == l.stillBeats.end() || still->second < OpenHold::kStaleBeats)
            return true;
    }
    return false;
}

QString OpenHold::refusal() const {
    const QString* why = m_lock ? m_lock->lost.load() : nullptr;
    return why ? *why : QString();
}

bool OpenHold::makeSole() {
    if (!m_lock || m_lock->alone || m_lock->fd < 0)
        return true;
    std::lock_guard guard(beats().mutex);
    const bool sole = setLock(m_lock->fd, F_WRLCK) || !conflict(errno);
    m_lock->sole = sole;
    return sole;
}

void OpenHold::makeShared() {
    if (!m_lock || m_lock->alone || m_lock->fd < 0)
        return;
    std::lock_guard guard(beats().mutex);
    setLock(m_lock->fd, F_RDLCK);
    m_lock->sole = false;
}

QString OpenHold::heldElsewhere(const QString& file) {
    const int fd = ::open(QFile::encodeName(openHoldFile(file)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::vector<Slot> slots;
    QString why;
    if (readSlots(fd, &slots))
        for (int i = 0; i < kSlots && why != kOtherPcText; ++i)
            if (!slots[i].empty() && !ofThisProcess(slots[i]) && lockSeen(fd, kSlotLocks + i))
                why = ofThisMachine(slots[i]) ? kOtherProgramText : kOtherPcText;
    ::close(fd);
    return why;
}

OpenHold::Taken OpenHold::takeAlone(const QString& file, QString* error) {
    release();
    const QString side = openHoldFile(file);
    if (const QString refused = companionProblem(file, true); !refused.isEmpty()) {
        setError(error, refused);
        return Taken::Failed;
    }
    auto lock = std::make_unique<Lock>();
    lock->fd = openSide(side);
    if (lock->fd < 0) {
        setError(error, errno == ELOOP ? kLinkText + QDir::toNativeSeparators(side)
                                       : QStringLiteral("无法写入 ") + side);
        return Taken::Failed;
    }
    if (!setLock(lock->fd, F_WRLCK) && conflict(errno)) {
        setError(error, busyText(lock->fd));
        return Taken::Busy;
    }
    // The set's file too: an opener holds it even when its side file was removed.
    lock->fileFd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (lock->fileFd < 0 || ::fstat(lock->fileFd, &st) != 0) {
        setError(error, QStringLiteral("无法写入 ") + file);
        return Taken::Failed;
    }
    if (!rangeLock(lock->fileFd, F_WRLCK, kFileHoldByte, 1) && conflict(errno)) {
        setError(error, busyText(lock->fd));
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
    if (othersBeating(m_lock->fd)) {
        setError(error, busyText(m_lock->fd));
        release();
        return Taken::Busy;
    }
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
