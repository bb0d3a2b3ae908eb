#pragma once

#include <QString>
#include <functional>

// Files of the books are replaced only by renaming a complete, flushed copy over them: a kill at
// any moment leaves either the old file or the new one, never none and never half of one.
namespace db {

// True when the folder lies on a network file system (NFS, SMB, ...) or is a "\\server" path.
bool isNetworkFolder(const QString& folder);

// Readable by the owner only (files 0600, folders 0700), unless on a network share, whose own
// permissions apply.
void makePrivate(const QString& path);
// Makes the folder (and its parents) when missing; a folder made here is private.
bool makePrivateFolder(const QString& dir);

// Flushes a file's contents, or a folder's entries, to the disk.
bool syncFile(const QString& file);
bool syncFolder(const QString& dir);
// For tests: asked before each flush above with its path; an errno it returns fails the flush as
// the disk would (0: the flush goes ahead).
void setSyncFault(std::function<int(const QString& path)> fault);

// Puts complete (a file of the same folder, written in full) in target's place by one rename,
// after flushing it; the folder is flushed afterwards. A failed flush of the folder fails it too,
// saying so: the rename is made, but a power cut may still bring the old file back.
bool putInPlace(const QString& complete, const QString& target, QString* error = nullptr);
// What a folder whose flush failed is said to be: its changes may be lost at a power cut.
QString unsyncedFolderText(const QString& dir);

// Copies from to target through the work file (target + ".part" when empty): the copy is written
// private, flushed, given to check (which returns its problem, empty when good) and only then
// renamed to target. A failure removes the work file and leaves target as it was. A from that is
// not a regular file (a pipe, a device, a folder) is refused at once.
bool copyInPlace(const QString& from, const QString& target,
                 const std::function<QString(const QString&)>& check = {}, QString work = {},
                 QString* error = nullptr);

class Connection;

// Writes a consistent copy of the connection's main database into the work file (made private
// first), through SQLite, so that what a write-ahead log holds is in it too. Throws DbError.
void writeCopy(const Connection& c, const QString& work);

}  // namespace db
