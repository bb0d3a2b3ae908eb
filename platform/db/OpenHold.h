#pragma once

#include <QString>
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
// work there either).
namespace db {

class OpenHold {
public:
    enum class Taken { Held, Busy, Failed };
    OpenHold();
    ~OpenHold();
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    // The shared hold of an opener, tried once: Busy while a replacement holds the file alone.
    // Held also where nothing can be held (a folder that cannot be written, a file system without
    // locks), and for a file this thread holds alone: a replacement opens it for its own work.
    Taken share(const QString& file);
    // The file alone: no one else has it open (this process or another) or opens it until
    // release(), and what SQLite keeps beside it is back in the file. Busy when another holds it;
    // *error says why it is not held.
    Taken takeAlone(const QString& file, QString* error = nullptr);
    void release();
    // The shared hold made the only one for a while (the file's journal is changed meanwhile):
    // false when another opening holds the file too. True where nothing is held.
    bool makeSole();
    void makeShared();

private:
    struct Lock;
    std::unique_ptr<Lock> m_lock;
};

// The side file of a file's hold.
QString openHoldFile(const QString& file);

}  // namespace db
