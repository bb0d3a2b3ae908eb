#pragma once

#include <QString>
#include <functional>
#include <memory>

// Whether a file of a set is open anywhere. With the rollback journal an idle program holds no
// SQLite lock on a file it has open, yet it writes into that file again later: replacing the file
// under it (restore, compaction) would lose its writes into a file no longer there. So every
// connection to a set's file holds a shared lock on a side file beside it (`<file>-open`) for as
// long as it is open, and a replacement takes that lock alone first.
// The locks are open-file-description locks: they conflict between two openings even in one
// process, closing another descriptor of the file does not drop them, and a network file system
// passes them on to the server where it can (NFS, SMB; FUSE where the file system forwards
// locks). Where the file system has no locks at all, nothing is held (SQLite's own locks do not
// work there either). Some pass locks on as the process's own (a FUSE pass-through, an NFS
// client), and closing any descriptor of the file drops them all: a hold let go while another
// opening of the file lives in this process keeps its descriptor open until the last one goes,
// as SQLite does with the file itself.
// A share that does not pass locks on (SMB without byte-range locks, NFS without its lock
// service, FUSE without lock forwarding) lets two PCs write at once and damages the file. So every
// opener also announces itself in the side file, in a slot it holds a lock of its own on, and
// keeps a heartbeat there while open: a live heartbeat whose lock an opener cannot see means the
// locks do not pass, and that opener refuses to open (or, already open, stops writing).
// A share may also take the locks of every program reaching the file through it as its own (a
// FUSE pass-through on one PC): a lock test there still sees another's lock, yet a lock taken never
// conflicts with it, so two programs of one PC through one such share are not kept apart; an
// opener tells it from its own two openings of the side file, and refuses the set while another
// program of its PC has it open the same way.
// The side file also carries the turn of a save that waits for another's lock: while one waits,
// the others let it go first instead of taking the file again at once, as long as its heartbeat
// lives (a stopped program keeps its locks, not its turn). A turn is its lock and its record
// saying so: a share may keep a lock past the program's end or the side file's removal.
// A user or a cleaning tool may remove the side file while the set is open: every opener also
// holds a byte of the set's file itself, which a replacement must take alone too, and makes the
// side file again at its next beat; a replacement also watches the side file for a beat of
// another opener before it goes on.
namespace db {

// Why a set is refused on a share that does not pass file locks.
inline const QString kNoLocksText = QStringLiteral(
    "另一台电脑正在使用此账套,而本机看不到它对数据文件的锁:"
    "存放账套的共享文件夹不在电脑之间传递文件锁,"
    "两台电脑同时保存会损坏账套,所以本机不能在这里保存。\n"
    "请在存放账套的电脑上设置共享传递文件锁(SMB 共享打开字节范围锁,NFS 开启锁服务),"
    "并关闭客户端对账套文件(*.mdb)的缓存,然后重新登录。");

// Why a set is refused to a second program of a PC reaching it through the same share, where that
// share takes both programs' locks as its own.
inline const QString kOneShareText = QStringLiteral(
    "本机的另一个程序已经经过同一个共享连接打开了此账套:这个共享连接把经过它的各个程序的文件锁"
    "当作同一个程序的锁,两个程序在这里不能轮流保存,同时保存会损坏账套,"
    "所以本程序不能在这里打开它。\n"
    "请先退出另一个程序,或让两个程序经不同的路径打开账套(存放账套的电脑用本地路径)。");

// Why a set is refused whose file, or the side file beside it, is a symbolic link: what the
// program writes there would go to a file elsewhere. The link's path follows.
inline const QString kLinkText = QStringLiteral(
    "账套文件夹中的文件是指向别处的链接,本程序不经链接写入别处的文件,所以不能打开此账套。"
    "请删除这个链接(或换成真正的文件)后重新登录:");

// Why a set is refused whose folder is itself a symbolic link to another folder. The link's path
// follows.
inline const QString kFolderLinkText = QStringLiteral(
    "账套文件夹是指向别处的链接,本程序不经链接写入别处的文件,所以不能打开此账套。"
    "请把账套放回真正的文件夹(删除这个链接)后重新登录:");

// Why a file is refused when a file SQLite opens beside it (or the file itself) is not a regular
// file: a pipe, a device or a folder there would block every program opening it, or feed it what
// is not ours. The path follows.
inline const QString kNotFileText = QStringLiteral(
    "数据文件旁有一个不是普通文件的同名项(管道、设备或文件夹),打开它会使程序停住,"
    "所以不能打开此数据库。请删除它后重新打开:");

// Why writes stop in a program whose set's file was replaced or removed under it.
inline const QString kTakenText = QStringLiteral(
    "账套的数据文件已被替换或删除(例如别的程序恢复了数据),本机再保存的内容会丢失,所以不能再保存。\n"
    "请重新登录后再继续。");

// Why a set cannot be taken alone (restored, compacted) while another PC has it open.
inline const QString kOtherPcText = QStringLiteral(
    "另一台电脑正在使用此账套(数据库正被其他电脑打开),请等其他电脑退出此账套后再试。");
// The same, for another program of this PC (by its own path or through a share).
inline const QString kOtherProgramText =
    QStringLiteral("本机的另一个程序正在使用此账套(数据库正被它打开),请等它退出此账套后再试。");

class OpenHold {
public:
    enum class Taken { Held, Busy, Failed, Refused };
    OpenHold();
    ~OpenHold();
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    // The shared hold of an opener, tried once: Busy while a replacement holds the file alone;
    // Refused, with the reason in *why, when another opener's heartbeat is live but its lock
    // cannot be seen from here (kNoLocksText), when another program of this PC has the file open
    // through the same share and the locks do not keep the two apart (kOneShareText), or when the
    // file or its side file is a symbolic link (kLinkText and the link).
    // Held also where nothing can be held (a folder that cannot be written, a file system without
    // locks), and for a file this thread holds alone: a replacement opens it for its own work.
    Taken share(const QString& file, QString* why = nullptr);
    // The file alone: no one else has it open (this process or another) or opens it until
    // release(), and what SQLite keeps beside it is back in the file. Busy when another holds it;
    // *error says why it is not held.
    Taken takeAlone(const QString& file, QString* error = nullptr);
    void release();
    // Who else has file open, read from its side file without taking anything: kOtherPcText for
    // a program of another PC, kOtherProgramText for another program of this one; empty when no
    // process but this one holds it (this one may hold it any number of times).
    static QString heldElsewhere(const QString& file);
    // The shared hold made the only one for a while (the file's journal is changed meanwhile):
    // false when another opening holds the file too. True where nothing is held.
    bool makeSole();
    void makeShared();

    // A save waiting for another's lock says so while it waits; a save about to start lets such
    // a one go first (othersWaiting) while the waiting one's heartbeat lives. Nothing where
    // nothing is held.
    void wantTurn(bool want);
    bool othersWaiting() const;

    // Why writes must stop: another opener appeared whose lock cannot be seen, or the file was
    // replaced or removed under this opening (found by the heartbeat); empty while all is well.
    QString refusal() const;

    // For tests: how long an opener watches a heartbeat whose lock it cannot see before taking
    // it for one left by a program that ended, and the time between two beats.
    static constexpr int kWatchMs = 1500;
    static constexpr int kBeatMs = 300;
    // A heartbeat that has not moved over this many beats is not live: its program ended or is
    // stopped, and the turn of a save of its is not kept for it.
    static constexpr int kStaleBeats = kWatchMs / kBeatMs;
    // One heartbeat of every hold of this process, as the beat thread gives each kBeatMs.
    static void beatNow();
    // For tests, empty in the program: called instead of the pause between two looks of a watch
    // (an opening watching a heartbeat whose lock it cannot see, a replacement watching for
    // another's beat), so that a test moves the heartbeats watched by hand; and called on a
    // save's thread once it has said it waits for its turn (wantTurn(true)).
    static void setWatchPause(std::function<void()> pause);
    static void setTurnWanted(std::function<void()> wanted);

    struct Lock;  // the side file opened, its locks and slot

private:
    std::unique_ptr<Lock> m_lock;
};

// The side file of a file's hold.
QString openHoldFile(const QString& file);

// Empty when the file and what SQLite or a hold opens beside it (its journal, write-ahead log,
// shared memory and side file) are regular files or missing; else the refusal naming the first
// that is not (kNotFileText). A set's file (set true) also refuses a link at any of them
// (kLinkText) and a set folder that is a link (kFolderLinkText); for another file a link to a
// regular file is fine. Looked at without opening anything, so nothing here can block.
QString companionProblem(const QString& file, bool set);

}  // namespace db
