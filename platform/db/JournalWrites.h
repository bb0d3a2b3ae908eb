#pragma once

// A save writes its rollback journal page by page, three writes a page (its number, the page, a
// checksum), and then each changed page into the database file. Through a network folder each
// write is a round trip to the PC holding the folder: most of a save's time there. SQLite's files
// are therefore opened through a thin layer that gathers a journal's writes in memory and writes
// them in one piece before anything that depends on them: the journal's sync, a read of it, its
// size or its end, and any write, sync or truncation of a database file by the same thread (a
// database page never reaches its file before the journal that can undo it). A database file's
// writes are gathered the same way while it is locked alone (a commit's pages, sorted by number:
// neighbours go out as one write), until its sync, a read, its size, its unlock, or a write,
// sync, truncation or removal of a journal by the same thread. The bytes on disk, and their order
// against each other, are those SQLite writes itself: every PC reads the journal as its own.
// A gathered write that fails when it goes out (a full disk, a share's I/O error) fails every later
// call on its file, so SQLite never goes on as if its bytes were there: it rolls the save back, or
// drops its cache and rolls back the journal left on disk, as after a write failed at once.
namespace db {

// Puts the layer under every SQLite file opened from now on (once; later calls do nothing). It is
// SQLite's default file system from then on, under this name.
void gatherJournalWrites();
inline constexpr const char* kGatheringVfs = "jxc-gather";

// The same layer over the registered file system base, registered by name (not as the default):
// a test puts a file system there whose writes fail. False when base is missing or name taken.
bool gatherWritesOver(const char* base, const char* name);

}  // namespace db
