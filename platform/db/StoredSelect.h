#pragma once

#include "platform/db/TempFiles.h"

#include <QString>
#include <functional>

namespace db {

class Connection;
class DbError;

// Why a statement that comes from a file rather than the program may not run on the connection:
// it is not one statement, not valid, or not a read-only select (a write, ATTACH, VACUUM, PRAGMA
// or a transaction command: while it is prepared here, the connection's authorizer refuses every
// action but reading), or it calls a function that is not a plain one of values (storedFunction).
// Empty when it is one read-only select.
QString selectOnlyProblem(const Connection& conn, const QString& sql);

// A function a stored statement may call: SQLite's plain functions of values (text, numbers,
// dates, aggregates) and the program's own; never one that loads code, reaches the engine's
// internals or makes large values out of nothing.
bool storedFunction(const char* name);

// While it lives, a statement of the connection that runs longer than the limit is stopped: it
// fails, and stopped() says so. For the statements stored in a set's files, which can be made to
// run for ever. The clock (milliseconds) is the one given, else the one set for all (tests hold
// their own), else the system's.
// The time is looked at between every two steps of the engine, never inside one call of a
// function, whose work grows with the length of its values (to the square for instr, replace and
// trim): while the limit lives no text or blob may grow past kValueBytes (a value made longer
// fails the statement, printf's gives null), so that no call takes more than a few seconds.
// Nor may its temporary files (a sort spilling out of memory) take in more than tempBytes between
// them: in its time an endless sort would write gigabytes to the disk.
class StoredRunLimit {
public:
    using Clock = std::function<qint64()>;
    static constexpr int kValueBytes = 32 * 1024;
    static constexpr qint64 kTempBytes = qint64(64) << 20;
    explicit StoredRunLimit(const Connection& conn, qint64 limitMs = 20000, Clock clock = {},
                            qint64 tempBytes = kTempBytes);
    ~StoredRunLimit();
    StoredRunLimit(const StoredRunLimit&) = delete;
    StoredRunLimit& operator=(const StoredRunLimit&) = delete;
    bool stopped() const { return m_stopped; }
    // What the user is told of a statement stopped.
    static QString stoppedText();
    // What the user is told of a statement failed with e, when the limit stopped it (too long a
    // run, too long a value, too much temporary data); empty when it failed for another cause.
    QString stopText(const DbError& e) const;
    static void setClock(Clock clock);

private:
    static int onProgress(void* self);
    void* m_handle;
    qint64 m_limit;
    Clock m_clock;
    qint64 m_start;
    int m_lengthBefore;
    bool m_stopped = false;
    TempFileBudget m_temp;
};

}  // namespace db
