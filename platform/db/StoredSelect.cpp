/*
 * Limits what stored statements may do on a connection. storedFunction checks a name against a
 * fixed list. For its lifetime, StoredRunLimit lowers the connection's value length limit,
 * installs a progress handler that interrupts a statement once its time is up, and holds a
 * temporary file budget. Its destructor puts back the previous length limit and removes the
 * handler.
 */
#include "platform/db/StoredSelect.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <memory>

namespace db {

// Compared without regard to case, as SQLite matches function names; R, year, month and day are
// the ones registerSqlFunctions adds.
bool storedFunction(const char* name) {
    static const char* const plain[] = {
        "abs",       "avg",       "char",   "coalesce",     "count",      "date",     "datetime",
        "day",       "format",    "glob",   "group_concat", "hex",        "ifnull",   "iif",
        "instr",     "julianday", "length", "like",         "likelihood", "likely",   "lower",
        "ltrim",     "max",       "min",    "month",        "nullif",     "printf",   "quote",
        "R",         "replace",   "round",  "rtrim",        "sign",       "strftime", "substr",
        "substring", "sum",       "time",   "total",        "trim",       "typeof",   "unicode",
        "unixepoch", "unlikely",  "upper",  "year"};
    for (const char* p : plain)
        if (sqlite3_stricmp(name, p) == 0)
            return true;
    return false;
}

namespace {
// Shared by every limit made without its own clock until setClock replaces it; empty by default.
StoredRunLimit::Clock& defaultClock() {
    static StoredRunLimit::Clock clock;
    return clock;
}
}  // namespace

void StoredRunLimit::setClock(Clock clock) {
    defaultClock() = std::move(clock);
}

StoredRunLimit::StoredRunLimit(const Connection& conn, qint64 limitMs, Clock clock,
                               qint64 tempBytes)
    : m_limit(limitMs), m_clock(std::move(clock)), m_temp(tempBytes) {
    const QVariant handle = conn.database().driver()->handle();
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_clock)
        m_clock = defaultClock();
    if (!m_clock) {
        // A shared pointer holds the timer, so every copy of the clock keeps it alive.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
    m_start = m_clock();
    // sqlite3_limit returns the previous limit, which the destructor puts back.
    m_lengthBefore =
        sqlite3_limit(static_cast<sqlite3*>(m_handle), SQLITE_LIMIT_LENGTH, kValueBytes);
    // Asked at every step of the engine: one step (a function's call) may take a second or more,
    // and thousands of such steps between two looks would outlast the limit many times.
    sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 1, &StoredRunLimit::onProgress, this);
}

StoredRunLimit::~StoredRunLimit() {
    sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
    sqlite3_limit(static_cast<sqlite3*>(m_handle), SQLITE_LIMIT_LENGTH, m_lengthBefore);
}

// A nonzero return makes SQLite interrupt the running statement; a run of exactly the limit still
// goes on.
int StoredRunLimit::onProgress(void* self) {
    auto* limit = static_cast<StoredRunLimit*>(self);
    if (limit->m_clock() - limit->m_start <= limit->m_limit)
        return 0;
    limit->m_stopped = true;
    return 1;
}

QString StoredRunLimit::stoppedText() {
    return QStringLiteral("查询运行时间过长，已停止。");
}

QString StoredRunLimit::stopText(const DbError& e) const {
    if (m_stopped)
        return stoppedText();
    // Checked in this order: time, value length, temporary data. With the constants, 32768 / 1024
    // gives 32 KB and (64 << 20) >> 20 gives 64 MB.
    if (e.message().contains(Connection::kTooLongText))
        return QStringLiteral("查询中的数据超过%1KB，已停止。").arg(kValueBytes / 1024);
    if (m_temp.exceeded())
        return QStringLiteral("查询的临时数据超过%1MB，已停止。").arg(m_temp.limit() >> 20);
    return {};
}

}  // namespace db
