#pragma once

#include <QString>
#include <functional>

namespace db {

class Connection;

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
class StoredRunLimit {
public:
    using Clock = std::function<qint64()>;
    explicit StoredRunLimit(const Connection& conn, qint64 limitMs = 20000, Clock clock = {});
    ~StoredRunLimit();
    StoredRunLimit(const StoredRunLimit&) = delete;
    StoredRunLimit& operator=(const StoredRunLimit&) = delete;
    bool stopped() const { return m_stopped; }
    // What the user is told of a statement stopped.
    static QString stoppedText();
    static void setClock(Clock clock);

private:
    static int onProgress(void* self);
    void* m_handle;
    qint64 m_limit;
    Clock m_clock;
    qint64 m_start;
    bool m_stopped = false;
};

}  // namespace db
