#include "platform/db/Connection.h"

#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Journal.h"
#include "platform/db/JournalWrites.h"
#include "platform/db/OpenHold.h"
#include "platform/db/SavedQueries.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StoredSelect.h"

#include <sqlite3.h>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <optional>
#include <unordered_map>

namespace db {

namespace {
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("jxc-conn-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

// What the user reads: the kind of failure in plain words and SQLite's short cause. The
// statement itself goes to the log only.
QString plainError(const QSqlError& e) {
    const int code = e.nativeErrorCode().toInt() & 0xff;  // primary result code
    QString kind;
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            kind = Connection::kBusyText;
            break;
        case SQLITE_CONSTRAINT:
            kind = QStringLiteral("数据不符合要求(重复或缺少必填内容)");
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            kind = QStringLiteral("数据库文件已损坏或不是本系统的数据文件");
            break;
        case SQLITE_FULL:
            kind = Connection::kDiskFullText;
            break;
        case SQLITE_TOOBIG:
            kind = Connection::kTooLongText;
            break;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
            kind = QStringLiteral("无法读写数据库文件");
            break;
        default:
            kind = QStringLiteral("数据库操作失败");
            break;
    }
    const QString cause = errorText(e);
    return cause.isEmpty() ? kind : kind + QStringLiteral(": ") + cause;
}

DbError failure(const QSqlError& e, const QString& sql) {
    qWarning().noquote() << "SQL failed:" << errorText(e) << "|" << sql;
    return DbError(plainError(e));
}

// The SQLite statement of a prepared query (null when Qt has none).
sqlite3_stmt* statementOf(const QSqlQuery& q) {
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
               ? *static_cast<sqlite3_stmt* const*>(h.constData())
               : nullptr;
}

// The program's statements running now (see statementsRunning).
std::atomic<int> g_running{0};
struct Running {
    Running() { ++g_running; }
    ~Running() { --g_running; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// Makes the connection query-only while its file's whole-file check holds writes (followed
// before every statement), and lets a write of its own wait for that check.
template <class Cache>
void followFileCheck(Cache& cache, const QString& path) {
    const quint64 generation = filecheck::generation();
    if (generation == cache.checkSeen || !cache.handle)
        return;
    cache.checkSeen = generation;
    const bool held = filecheck::held(path);
    if (held == cache.queryOnly)
        return;
    // A flag of the connection: SQLite refuses every write while it is set.
    sqlite3_exec(cache.handle, held ? "pragma query_only=1" : "pragma query_only=0", nullptr,
                 nullptr, nullptr);
    cache.queryOnly = held;
}

template <class Cache>
void waitToWrite(Cache& cache, const QString& path, sqlite3_stmt* stmt) {
    if (!cache.queryOnly || !stmt || sqlite3_stmt_readonly(stmt))
        return;
    // A pragma sets the connection's own state (the journal at opening): it never waits.
    if (sqlite3_strnicmp(sqlite3_sql(stmt), "pragma", 6) == 0)
        return;
    if (const QString refusal = filecheck::readyToWrite(path); !refusal.isEmpty())
        throw WritesHeld(refusal);
    followFileCheck(cache, path);
}
}  // namespace

// A statement stepped straight through SQLite; finalized before the database closes (the cache is
// emptied first).
struct Connection::DirectStatement {
    DirectStatement(sqlite3_stmt* s, bool schema) : stmt(s), movesSchema(schema) {}
    ~DirectStatement() { sqlite3_finalize(stmt); }
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;
    sqlite3_stmt* stmt;
    bool movesSchema;  // see SchemaMoves
    // The result's column names as rows() gives them, and SQLite's count of the statement's
    // preparations when they were taken.
    QStringList names;
    int namesPrepared = -1;
};

namespace {
// Moves whenever a statement that may change the schema or begin or end a transaction (or
// savepoint) is prepared or a kept one of them runs. Inside a transaction whose cookie was read
// at the current epoch the schema is as read: no other connection can change it under a
// transaction that has read the file, and this one's own changes move the epoch.
struct SchemaMoves {
    quint64 epoch = 0;
    bool prepared = false;  // set by the authorizer while a statement is prepared
};

// Set while selectOnlyProblem prepares a stored statement on this thread: the authorizer then
// lets it only read, and notes that it selects.
struct SelectOnly {
    bool selected = false;
};
thread_local SelectOnly* t_selectOnly = nullptr;
}  // namespace

// The statements of ended cursors, one per text, taken again by the next cursor of the same
// text (a bill's lines are read back after every save). Emptied when the connection closes; a
// cursor still open then finalizes its own.
struct Connection::Cursor::Shelf {
    ~Shelf() { finalizeAll(); }
    void finalizeAll() {
        for (auto& entry : idle)
            sqlite3_finalize(entry.second.stmt);
        idle.clear();
    }
    struct Kept {
        sqlite3_stmt* stmt;
        QStringList names;  // as Cursor::columnNames keeps them
        int namesPrepared;
    };
    std::unordered_map<QString, Kept> idle;
    bool open = true;
};

namespace {
// Tells each set of kept statements apart, so that a caller's handle never reaches a statement
// of a closed connection or of a cache started over.
quint64 nextSerial() {
    static QAtomicInteger<quint64> serial;
    return serial.fetchAndAddRelaxed(1) + 1;
}
}  // namespace

struct Connection::Cache {
    quint64 serial = nextSerial();
    // Held by pointer: a reader may still step through one while another is added.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
    std::unordered_map<QString, std::unique_ptr<DirectStatement>> direct;
    QSet<QString> queriesMovingSchema;  // kept QSqlQuery texts that count as epoch moves
    sqlite3* handle = nullptr;
    qint64 schemaVersion = -1;
    QHash<QString, QString> tables;       // lower-case name -> the schema's spelling, empty if none
    QHash<QString, QString> givenTables;  // the same by the names as callers gave them
    QHash<QString, QList<ColumnInfo>> columns;  // by the schema's spelling
    // Per lower-case table name: lower-case column name -> the schema's spelling.
    QHash<QString, QHash<QString, QString>> spellings;
    // The same answers by the table and column names as callers gave them (empty: no such
    // column).
    QHash<QString, QHash<QString, QString>> givenColumns;
    std::shared_ptr<Cursor::Shelf> shelf = std::make_shared<Cursor::Shelf>();
    SchemaMoves moves;
    quint64 checkedEpoch = 0;  // the epoch at which the cookie was last read
    bool checkedInTransaction = false;
    quint64 checkSeen = 0;  // the file check's generation last followed
    bool queryOnly = false;
};

namespace {
// Enough for every statement the bills and reports repeat; past it the cache starts over.
constexpr int kMaxCachedStatements = 256;

// Called by SQLite for each action of a statement it prepares; notes those that can change the
// schema or a transaction's bounds, and refuses nothing of the program's own statements. A stored
// statement being checked (selectOnlyProblem) may only read.
int noteSchemaActions(void* moves, int action, const char* arg1, const char* arg2, const char*,
                      const char*) {
    if (SelectOnly* only = t_selectOnly) {
        switch (action) {
            case SQLITE_SELECT:
                only->selected = true;
                return SQLITE_OK;
            case SQLITE_READ:
            case SQLITE_RECURSIVE:
                return SQLITE_OK;
            case SQLITE_FUNCTION:
                return arg2 && storedFunction(arg2) ? SQLITE_OK : SQLITE_DENY;
            default:
                return SQLITE_DENY;
        }
    }
    bool changes = false;
    switch (action) {
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_TRANSACTION:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_ALTER_TABLE:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_SAVEPOINT:
            changes = true;
            break;
        case SQLITE_PRAGMA:
            // Setting the cookie or making the schema writable; not a pragma that reads with an
            // argument (table_info, ...).
            changes = arg2 != nullptr && arg1 != nullptr &&
                      (sqlite3_stricmp(arg1, "schema_version") == 0 ||
                       sqlite3_stricmp(arg1, "writable_schema") == 0);
            break;
        default:
            break;
    }
    if (changes) {
        auto* m = static_cast<SchemaMoves*>(moves);
        m->prepared = true;
        ++m->epoch;
    }
    return SQLITE_OK;
}
}  // namespace

int Connection::cacheKiB(qint64 fileBytes) {
    // SQLite's default of 2 MB holds the pages of a small set only: at a million ledger rows a
    // report or closing reads its pages again and again. Pages are taken as they are read, so a
    // bound as large as the file costs a small set nothing.
    constexpr qint64 kMin = 2 * 1024, kMax = 256 * 1024;
    return static_cast<int>(std::clamp(fileBytes / 1024, kMin, kMax));
}

Connection::Connection(QString path)
    : m_path(std::move(path)), m_name(nextConnectionName()), m_cache(std::make_unique<Cache>()) {}

Connection::~Connection() {
    close();
}

void Connection::setPath(const QString& path) {
    close();
    m_path = path;
}

bool Connection::open(QString* error) {
    close();
    auto fail = [&](const QString& msg) {
        if (error)
            *error = msg;
        close();
        return false;
    };
    // A pipe where SQLite looks for a journal would stop this program in its open for good.
    if (const QString refused = companionProblem(m_path, false); !refused.isEmpty())
        return fail(refused);
    if (!QFileInfo(m_path).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(m_path));
    // A lock held by another connection is waited for, visibly once it lasts, also while the
    // file is being opened.
    m_busyLimitMs = kBusyTimeoutMs;
    std::optional<Journal> journal;
    try {
        journal = journalFor(m_path);
    } catch (const DbError& e) {
        return fail(e.message());
    }
    if (journal) {
        // Held before SQLite opens it: a restore or compaction replaces the file only while no
        // one holds it, and is waited for like another connection's lock.
        m_hold = std::make_unique<OpenHold>();
        for (int n = 0;; ++n) {
            QString refused;
            const OpenHold::Taken taken = m_hold->share(m_path, &refused);
            if (taken == OpenHold::Taken::Refused)
                return fail(refused + QStringLiteral("\n") + QDir::toNativeSeparators(m_path));
            if (taken != OpenHold::Taken::Busy)
                break;
            if (!busyWait(this, n))
                return fail(kBusyText + QStringLiteral("\n") + QDir::toNativeSeparators(m_path));
        }
    }
    // A save's journal reaches the file in a few writes, not three a page (a round trip each
    // through a network folder).
    gatherJournalWrites();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        // A short reader on another connection makes a write wait instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            return fail(errorText(db.lastError()));
        registerSqlFunctions(db);
    }
    sqlite3_busy_handler(handle(), &Connection::busyWait, this);
    try {
        // The journal first: a file left in WAL is read without shared memory, which a network
        // folder cannot map (any statement reading the schema would fail as a disk error). A file
        // that is not a SQLite database fails here, not at open.
        if (const QString refused =
                takeJournal(*this, journal.value_or(Journal::Rollback), m_hold.get());
            !refused.isEmpty())
            return fail(refused + QStringLiteral("\n") + QDir::toNativeSeparators(m_path));
        exec(QStringLiteral("pragma synchronous=FULL"));
        exec(QStringLiteral("pragma cache_size=%1").arg(-cacheKiB(QFileInfo(m_path).size())));
    } catch (const DbError& e) {
        return fail(e.message());
    }
    // A set that cannot be written here (a read-only share) is opened for browsing: said at its
    // opening, not by its first save.
    if (journal && (sqlite3_db_readonly(handle(), "main") == 1 ||
                    !QFileInfo(QFileInfo(m_path).absolutePath()).isWritable()))
        filecheck::refuseWrites(m_path, kReadOnlyText, false);
    return true;
}

void Connection::close() {
    m_cache->shelf->finalizeAll();
    m_cache->shelf->open = false;
    *m_cache = Cache();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_hold.reset();  // once SQLite has let the file go
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Connection::prepare(const QString& sql) const {
    handle();  // the authorizer sees every statement prepared
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(q.lastError(), sql);
    return q;
}

QSqlQuery Connection::run(QSqlQuery& q, const QString& sql) {
    if (!q.exec())
        throw failure(q.lastError(), sql);
    return std::move(q);
}

namespace {
const QString& halfPairText() {
    static const QString text =
        QStringLiteral("文本中含有无效的字符(不成对的代理项),请删除后重新输入");
    return text;
}

// A text with half a UTF-16 pair would be stored changed (as U+FFFD): refused instead.
void checkText(const QVariant& v) {
    if (v.typeId() != QMetaType::QString)
        return;
    const auto& s = *static_cast<const QString*>(v.constData());
    // Most texts have no surrogate at all: one pass looks, the pairs are judged only then.
    if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSurrogate(); }))
        return;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            throw DbError(halfPairText());
    }
}
}  // namespace

QSqlQuery Connection::exec(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = prepare(sql);
    for (const QVariant& v : values) {
        checkText(v);
        q.addBindValue(v);
    }
    waitToWrite(*m_cache, m_path, statementOf(q));
    Running running;
    return run(q, sql);
}

QSqlQuery Connection::exec(const QString& sql, const QVariantMap& values) const {
    QSqlQuery q = prepare(sql);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString key = it.key().startsWith(u':') ? it.key() : u':' + it.key();
        if (sql.contains(key)) {
            checkText(it.value());
            q.bindValue(key, it.value());
        }
    }
    waitToWrite(*m_cache, m_path, statementOf(q));
    Running running;
    return run(q, sql);
}

QSqlQuery& Connection::cached(const QString& sql) const {
    auto& statements = m_cache->statements;
    if (auto it = statements.find(sql); it != statements.end())
        return *it->second;
    m_cache->moves.prepared = false;
    auto q = std::make_unique<QSqlQuery>(prepare(sql));
    if (m_cache->moves.prepared)
        m_cache->queriesMovingSchema.insert(sql);
    if (statements.size() >= kMaxCachedStatements)
        std::erase_if(statements, [](const auto& entry) { return !entry.second->isActive(); });
    return *statements.emplace(sql, std::move(q)).first->second;
}

void Connection::bindAll(QSqlQuery& q, const QString& sql, const QVariantList& values) const {
    for (const QVariant& v : values)
        checkText(v);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        throw failure(e, sql);
    }
}

void Connection::read(const QString& sql, const QVariantList& values,
                      const std::function<void(QSqlQuery&)>& reader) const {
    QSqlQuery* q = &cached(sql);
    // The same text already being read further out (a reader that runs it again) gets a
    // statement of its own.
    std::optional<QSqlQuery> own;
    if (q->isActive()) {
        own.emplace(prepare(sql));
        q = &*own;
    }
    if (m_cache->queriesMovingSchema.contains(sql))
        ++m_cache->moves.epoch;
    waitToWrite(*m_cache, m_path, statementOf(*q));
    Running running;
    bindAll(*q, sql, values);
    try {
        reader(*q);
    } catch (...) {
        q->finish();
        throw;
    }
    q->finish();
}

namespace {
// Null as Qt binds it: no value, or a null text, blob, date or time.
bool boundAsNull(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
        case QMetaType::QString:
            return static_cast<const QString*>(v.constData())->isNull();
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(v.constData())->isNull();
        case QMetaType::QDateTime:
            return !static_cast<const QDateTime*>(v.constData())->isValid();
        case QMetaType::QDate:
            return static_cast<const QDate*>(v.constData())->isNull();
        case QMetaType::QTime:
            return !static_cast<const QTime*>(v.constData())->isValid();
        default:
            return false;
    }
}

// s as UTF-8 from out on (room for three bytes a UTF-16 unit); the end written, or null when s
// holds half a UTF-16 pair. One pass both checks and encodes the texts a statement binds.
char* putUtf8(char* out, const QString& s) {
    const char16_t* p = reinterpret_cast<const char16_t*>(s.unicode());
    const char16_t* const end = p + s.size();
    while (p < end) {
        const char32_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            if (c > 0xDBFF || p == end || *p < 0xDC00 || *p > 0xDFFF)
                return nullptr;
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Binds one value as Qt's SQLite driver does, so that both paths store the same value and type.
// Texts and blobs stay bound only until the statement's bindings are cleared.
int bindValue(sqlite3_stmt* stmt, int i, const QVariant& v) {
    if (boundAsNull(v))
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const auto* ba = static_cast<const QByteArray*>(v.constData());
            return sqlite3_bind_blob(stmt, i, ba->constData(), int(ba->size()), SQLITE_STATIC);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(stmt, i, v.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, i, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(stmt, i, v.toLongLong());
        case QMetaType::QString: {
            const auto* str = static_cast<const QString*>(v.constData());
            return sqlite3_bind_text16(stmt, i, str->unicode(), int(str->size() * sizeof(QChar)),
                                       SQLITE_STATIC);
        }
        default: {
            const QString str = v.toString();
            return sqlite3_bind_text16(stmt, i, str.unicode(), int(str.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
    }
}

// A column's value as Qt's SQLite driver reads it.
QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                              sqlite3_column_bytes(stmt, i));
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default:
            return QString(static_cast<const QChar*>(sqlite3_column_text16(stmt, i)),
                           sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
    }
}
}  // namespace

sqlite3* Connection::handle() const {
    if (!m_cache->handle) {
        if (!isOpen())
            throw DbError(QStringLiteral("数据库未连接"));
        const QVariant h = database().driver()->handle();
        m_cache->handle = *static_cast<sqlite3* const*>(h.constData());
        sqlite3_set_authorizer(m_cache->handle, noteSchemaActions, &m_cache->moves);
    }
    followFileCheck(*m_cache, m_path);
    return m_cache->handle;
}

QString selectOnlyProblem(const Connection& conn, const QString& sql) {
    // A statement of the connection's own puts its authorizer in place.
    conn.scalar(QStringLiteral("select 1"));
    const QVariant handle = conn.database().driver()->handle();
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    SelectOnly only;
    t_selectOnly = &only;
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc =
        sqlite3_prepare16_v2(h, sql.unicode(), int((sql.size() + 1) * sizeof(QChar)), &stmt, &tail);
    t_selectOnly = nullptr;
    QString problem;
    if (rc == SQLITE_AUTH)
        problem = QStringLiteral("不是只读的查询语句");
    else if (rc != SQLITE_OK)
        problem = QString(static_cast<const QChar*>(sqlite3_errmsg16(h)));
    else if (!stmt)
        problem = QStringLiteral("没有查询语句");
    else if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty())
        problem = QStringLiteral("多于一条语句");
    else if (!only.selected || !sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0)
        problem = QStringLiteral("不是只读的查询语句");
    sqlite3_finalize(stmt);
    return problem;
}

Connection::DirectStatement* Connection::kept(const QString& sql, const Statement* mine) const {
    if (mine && mine->m_serial == m_cache->serial)
        return static_cast<DirectStatement*>(mine->m_kept);
    sqlite3* h = handle();
    auto& statements = m_cache->direct;
    auto it = statements.find(sql);
    if (it == statements.end()) {
        sqlite3_stmt* stmt = nullptr;
        const void* tail = nullptr;
        m_cache->moves.prepared = false;
        const int rc = sqlite3_prepare16_v3(h, sql.unicode(), int((sql.size() + 1) * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        // Failures and texts of several statements go the QSqlQuery way, which reports them.
        if (rc != SQLITE_OK || !stmt ||
            (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty())) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (statements.size() >= kMaxCachedStatements) {
            statements.clear();  // none is in use between calls
            m_cache->serial = nextSerial();
        }
        it = statements
                 .emplace(sql, std::make_unique<DirectStatement>(stmt, m_cache->moves.prepared))
                 .first;
    }
    if (mine) {
        mine->m_kept = it->second.get();
        mine->m_serial = m_cache->serial;
    }
    return it->second.get();
}

template <class Reader>
Connection::DirectStatement* Connection::direct(const QString& sql, const QVariantList& values,
                                                Reader&& reader, bool everyRow,
                                                const Statement* handle) const {
    DirectStatement* const kept = this->kept(sql, handle);
    if (!kept)
        return nullptr;
    sqlite3* h = m_cache->handle;
    sqlite3_stmt* stmt = kept->stmt;
    if (sqlite3_bind_parameter_count(stmt) != values.size())
        return nullptr;
    followFileCheck(*m_cache, m_path);
    waitToWrite(*m_cache, m_path, stmt);
    Running running;
    if (kept->movesSchema)
        ++m_cache->moves.epoch;
    // Reset and unbound whatever happens, so that no statement stays open past its call.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    const auto fail = [&](int rc, const char* what) {
        const QSqlError e(QString::fromLatin1(what),
                          QString(static_cast<const QChar*>(sqlite3_errmsg16(h))),
                          QSqlError::StatementError, QString::number(rc));
        return failure(e, sql);
    };
    // Texts go as UTF-8, the file's encoding (SQLite would convert a UTF-16 text at the step),
    // written into one buffer that lives until the bindings are cleared. Every text is checked
    // before the first is bound.
    qsizetype textSpace = 0;
    for (const QVariant& v : values)
        if (v.typeId() == QMetaType::QString)
            textSpace += static_cast<const QString*>(v.constData())->size() * 3;
    QVarLengthArray<char, 1024> utf8(textSpace);
    QVarLengthArray<char*, 32> textEnds(values.size());
    char* next = utf8.data();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() != QMetaType::QString)
            continue;
        next = putUtf8(next, *static_cast<const QString*>(v.constData()));
        if (!next)
            throw DbError(halfPairText());
        textEnds[i] = next;
    }
    next = utf8.data();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int rc;
        if (v.typeId() == QMetaType::QString && !boundAsNull(v)) {
            char* const text = next;
            next = textEnds[i];
            rc = sqlite3_bind_text(stmt, i + 1, text, int(next - text), SQLITE_STATIC);
        } else {
            rc = bindValue(stmt, i + 1, v);
        }
        if (rc != SQLITE_OK)
            throw fail(rc, "Unable to bind parameters");
    }
    int rc = sqlite3_step(stmt);
    if (everyRow) {
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
            reader(stmt);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw fail(rc, "Unable to fetch row");
    if (!everyRow)
        reader(rc == SQLITE_ROW ? stmt : nullptr);
    return kept;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values) const {
    return scalar(Statement(sql), values);
}

QVariant Connection::scalar(const Statement& statement, const QVariantList& values) const {
    const QString& sql = statement.m_sql;
    QVariant v;
    if (direct(
            sql, values,
            [&](sqlite3_stmt* row) {
                if (row)
                    v = columnValue(row, 0);
            },
            false, &statement))
        return v;
    read(sql, values, [&](QSqlQuery& q) {
        if (q.next())
            v = q.value(0);
    });
    return v;
}

int Connection::execute(const QString& sql, const QVariantList& values) const {
    return execute(Statement(sql), values);
}

int Connection::execute(const Statement& statement, const QVariantList& values) const {
    const QString& sql = statement.m_sql;
    int n = 0;
    if (direct(
            sql, values, [&](sqlite3_stmt*) { n = sqlite3_changes(m_cache->handle); }, false,
            &statement))
        return n;
    read(sql, values, [&](QSqlQuery& q) { n = q.numRowsAffected(); });
    return n;
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(handle());
}

QVariantList Connection::row(const QString& sql, const QVariantList& values) const {
    return row(Statement(sql), values);
}

QVariantList Connection::row(const Statement& statement, const QVariantList& values) const {
    const QString& sql = statement.m_sql;
    QVariantList out;
    if (direct(
            sql, values,
            [&](sqlite3_stmt* row) {
                if (!row)
                    return;
                const int n = sqlite3_column_count(row);
                out.reserve(n);
                for (int i = 0; i < n; ++i)
                    out << columnValue(row, i);
            },
            false, &statement))
        return out;
    read(sql, values, [&](QSqlQuery& q) {
        if (!q.next())
            return;
        const int n = q.record().count();
        out.reserve(n);
        for (int i = 0; i < n; ++i)
            out << q.value(i);
    });
    return out;
}

Connection::Rows Connection::rows(const QString& sql, const QVariantList& values) const {
    Rows out;
    DirectStatement* const done = direct(
        sql, values,
        [&](sqlite3_stmt* row) {
            const int n = sqlite3_column_count(row);
            QVariantList cells;
            cells.reserve(n);
            for (int i = 0; i < n; ++i)
                cells << columnValue(row, i);
            out.rows << std::move(cells);
        },
        true);
    if (done) {
        DirectStatement& kept = *done;
        const int prepared = sqlite3_stmt_status(kept.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (prepared != kept.namesPrepared) {
            // Named as Qt names them: quotes taken out.
            kept.names.clear();
            for (int i = 0; i < sqlite3_column_count(kept.stmt); ++i)
                kept.names << QString(
                                  static_cast<const QChar*>(sqlite3_column_name16(kept.stmt, i)))
                                  .remove(u'"');
            kept.namesPrepared = prepared;
        }
        out.columns = kept.names;
        return out;
    }
    read(sql, values, [&](QSqlQuery& q) { out = rowsOf(q); });
    return out;
}

Connection::Cursor::Cursor(sqlite3* handle, sqlite3_stmt* stmt, QString sql, QVariantList values,
                           std::shared_ptr<Shelf> shelf, QStringList names, int namesPrepared)
    : m_handle(handle),
      m_stmt(stmt),
      m_sql(std::move(sql)),
      m_values(std::move(values)),
      m_shelf(std::move(shelf)),
      m_names(std::move(names)),
      m_namesPrepared(namesPrepared) {}

Connection::Cursor::~Cursor() {
    if (m_shelf && m_shelf->open && m_shelf->idle.size() < kMaxCachedStatements &&
        !m_shelf->idle.contains(m_sql)) {
        // Unbound before the values its texts point into go.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_shelf->idle.emplace(std::move(m_sql),
                              Shelf::Kept{m_stmt, std::move(m_names), m_namesPrepared});
        return;
    }
    sqlite3_finalize(m_stmt);
}

QStringList Connection::Cursor::columnNames() const {
    // SQLite prepares a statement again at a step after the schema moved: the names are taken
    // again then.
    const int prepared = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared == m_namesPrepared && !m_names.isEmpty())
        return m_names;
    m_names.clear();
    m_namesPrepared = prepared;
    for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
        m_names
            << QString(static_cast<const QChar*>(sqlite3_column_name16(m_stmt, i))).remove(u'"');
    return m_names;
}

bool Connection::Cursor::next() {
    Running running;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw failure(QSqlError(QStringLiteral("Unable to fetch row"),
                            QString(static_cast<const QChar*>(sqlite3_errmsg16(m_handle))),
                            QSqlError::StatementError, QString::number(rc)),
                  m_sql);
}

std::unique_ptr<Connection::Cursor> Connection::cursor(const QString& sql,
                                                       const QVariantList& values) const {
    sqlite3* h = handle();
    const std::shared_ptr<Cursor::Shelf>& shelf = m_cache->shelf;
    sqlite3_stmt* stmt = nullptr;
    bool keep = true;
    QStringList names;
    int namesPrepared = -1;
    if (auto kept = shelf->idle.find(sql); kept != shelf->idle.end()) {
        if (sqlite3_bind_parameter_count(kept->second.stmt) != values.size())
            return nullptr;
        stmt = kept->second.stmt;
        names = std::move(kept->second.names);
        namesPrepared = kept->second.namesPrepared;
        shelf->idle.erase(kept);
    } else {
        const void* tail = nullptr;
        m_cache->moves.prepared = false;
        const int rc = sqlite3_prepare16_v3(h, sql.unicode(), int((sql.size() + 1) * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK || !stmt ||
            (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty()) ||
            sqlite3_bind_parameter_count(stmt) != values.size()) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        // A statement that moves the schema or a transaction's bounds is not kept: the epoch
        // would not see it run again.
        keep = !m_cache->moves.prepared;
    }
    // The cursor keeps the values its texts are bound from.
    std::unique_ptr<Cursor> c(
        new Cursor(h, stmt, sql, values, keep ? shelf : nullptr, std::move(names), namesPrepared));
    for (const QVariant& v : values)
        checkText(v);
    for (int i = 0; i < c->m_values.size(); ++i)
        if (const int bound = bindValue(stmt, i + 1, std::as_const(c->m_values)[i]);
            bound != SQLITE_OK)
            throw failure(QSqlError(QStringLiteral("Unable to bind parameters"),
                                    QString(static_cast<const QChar*>(sqlite3_errmsg16(h))),
                                    QSqlError::StatementError, QString::number(bound)),
                          sql);
    return c;
}

Connection::Rows Connection::rowsOf(QSqlQuery& q) {
    Rows out;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        out.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList cells;
        cells.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            cells << q.value(i);
        out.rows << std::move(cells);
    }
    return out;
}

void Connection::execScript(const QString& script) const {
    // Goes straight to SQLite so that triggers and multi-statement texts run as written.
    sqlite3* h = handle();
    // A script writes (schema, seed rows): it waits for the file check as a write does.
    if (m_cache->queryOnly) {
        if (const QString refusal = filecheck::readyToWrite(m_path); !refusal.isEmpty())
            throw WritesHeld(refusal);
        followFileCheck(*m_cache, m_path);
    }
    char* err = nullptr;
    const QByteArray utf8 = script.toUtf8();
    Running running;
    if (sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "sqlite3_exec failed");
        sqlite3_free(err);
        qWarning().noquote() << "SQL script failed:" << msg;
        throw DbError(QStringLiteral("数据库操作失败: ") + msg);
    }
}

QSqlQuery Connection::execSaved(const QString& name, const QVariantMap& values) const {
    return exec(SavedQueries::sql(name), values);
}

bool Connection::inTransaction() const {
    // The handle kept by the statements run straight through SQLite, while it is open.
    if (m_cache->handle)
        return sqlite3_get_autocommit(m_cache->handle) == 0;
    if (!isOpen())
        return false;
    QVariant h = database().driver()->handle();
    auto* handle = *static_cast<sqlite3* const*>(h.constData());
    return sqlite3_get_autocommit(handle) == 0;
}

void Connection::setBusyTimeout(int ms) const {
    m_busyLimitMs = ms;
}

namespace {
Connection::BusyNotice& busyNotice() {
    static Connection::BusyNotice notice;
    return notice;
}
}  // namespace

void Connection::setBusyNotice(BusyNotice notice) {
    busyNotice() = std::move(notice);
}

namespace {
// The busy notices running on this thread: a save started from inside one (its wait box handles
// events) must not wait for the very save that waits beneath it.
thread_local int t_noticesRunning = 0;
}  // namespace

namespace {
Connection::Clock& waitClock() {
    static Connection::Clock clock;
    return clock;
}
qint64 waitNow() {
    const Connection::Clock& clock = waitClock();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}
}  // namespace

void Connection::setWaitClock(Clock clock) {
    waitClock() = std::move(clock);
}

void Connection::beginWrite() const {
    m_beginSince = waitNow();
    // Nothing is written into a file before its whole-file check has passed; the wait for it is
    // the save's too.
    if (const QString refusal = filecheck::readyToWrite(m_path, m_busyLimitMs);
        !refusal.isEmpty()) {
        endWrite();
        throw WritesHeld(refusal);
    }
    // Taken for as long as the one waiting waits, the same wait as SQLite's for the lock.
    if (m_hold && t_noticesRunning == 0)
        for (int n = 0; m_hold->othersWaiting(); ++n)
            if (!busyWait(const_cast<Connection*>(this), n))
                break;
    m_beginning = true;
    const struct Begun {
        const Connection& c;
        ~Begun() {
            c.m_beginning = false;
            if (c.m_hold)
                c.m_hold->wantTurn(false);
        }
    } begun{*this};
    static thread_local const Statement begin(QStringLiteral("begin immediate"));
    try {
        execute(begin);
    } catch (...) {
        endWrite();
        throw;
    }
    // Begun: what the save does now is its own work, not waiting; a later wait (another
    // program's read at the commit) counts from its own start.
    m_beginSince = 0;
}

void Connection::endWrite() const {
    m_beginSince = 0;
}

int Connection::busyWait(void* self, int count) {
    const auto* c = static_cast<const Connection*>(self);
    if (c->m_beginning && c->m_hold)
        c->m_hold->wantTurn(true);
    const qint64 now = waitNow();
    // The waits before a save has begun, one after another, share its deadline; any other wait
    // counts from its own start.
    if (count == 0)
        c->m_busySince = c->m_beginSince > 0 ? c->m_beginSince : now;
    const qint64 waited = now - c->m_busySince;
    if (waited >= c->m_busyLimitMs)
        return 0;
    const BusyNotice& notice = busyNotice();
    const bool mainThread = QCoreApplication::instance() &&
                            QThread::currentThread() == QCoreApplication::instance()->thread();
    if (waited >= 1000 && notice && mainThread) {
        ++t_noticesRunning;
        const bool goOn = notice(static_cast<int>(waited));
        --t_noticesRunning;
        if (!goOn)
            return 0;
    }
    // Waiting is not running: the background file check may be what holds the lock.
    --g_running;
    sqlite3_sleep(waited < 200 ? 2 : 20);
    ++g_running;
    return 1;
}

int statementsRunning() {
    return g_running.load(std::memory_order_relaxed);
}

Connection::Cache& Connection::schema() const {
    Cache& c = *m_cache;
    const bool inTransaction = sqlite3_get_autocommit(handle()) == 0;
    if (inTransaction && c.checkedInTransaction && c.checkedEpoch == c.moves.epoch)
        return c;
    const qint64 version = scalar(QStringLiteral("pragma schema_version")).toLongLong();
    if (version != c.schemaVersion) {
        c.tables.clear();
        c.givenTables.clear();
        c.columns.clear();
        c.spellings.clear();
        c.givenColumns.clear();
        c.schemaVersion = version;
    }
    // Outside a transaction every look-up reads the cookie: another connection may change the
    // schema between any two statements.
    c.checkedInTransaction = inTransaction;
    c.checkedEpoch = c.moves.epoch;
    return c;
}

QString Connection::tableSpelling(const QString& table) const {
    Cache& c = schema();
    // The same names come again and again: answered as given, without a lower-case copy.
    if (const auto given = c.givenTables.constFind(table); given != c.givenTables.cend())
        return *given;
    const QString key = table.trimmed().toLower();
    auto it = c.tables.find(key);
    if (it == c.tables.end())
        it = c.tables.insert(key,
                             scalar(QStringLiteral("select name from sqlite_master where type in "
                                                   "('table','view') and name = ? collate nocase"),
                                    {table.trimmed()})
                                 .toString());
    c.givenTables.insert(table, *it);
    return *it;
}

bool Connection::hasTable(const QString& table) const {
    return !tableSpelling(table).isEmpty();
}

QList<Connection::ColumnInfo> Connection::columnInfo(const QString& table) const {
    const QString name = checkedTable(table);
    Cache& c = schema();
    auto it = c.columns.find(name);
    if (it == c.columns.end()) {
        QList<ColumnInfo> list;
        QSqlQuery q = exec(
            QStringLiteral("select name, type, dflt_value, \"notnull\" from pragma_table_info(?)"),
            {name});
        while (q.next())
            list << ColumnInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toInt() != 0};
        it = c.columns.insert(name, list);
    }
    return *it;
}

QStringList Connection::columns(const QString& table) const {
    QStringList out;
    for (const ColumnInfo& c : columnInfo(table))
        out << c.name;
    return out;
}

QString Connection::column(const QString& table, const QString& name) const {
    // Bills ask the same names, spelled the same way, at every save: answered as given.
    if (const auto t = schema().givenColumns.constFind(table); t != m_cache->givenColumns.cend())
        if (const auto it = t->constFind(name); it != t->cend())
            return *it;
    const QString spelling = columnSpelling(table, name);
    m_cache->givenColumns[table].insert(name, spelling);
    return spelling;
}

QString Connection::columnSpelling(const QString& table, const QString& name) const {
    const QString trimmed = name.trimmed();
    const QList<ColumnInfo> info = columnInfo(table);
    // Bills check the same names at every save: a hash of the table's spellings answers them.
    QHash<QString, QString>& spelled = m_cache->spellings[table.trimmed().toLower()];
    if (spelled.isEmpty())
        for (const ColumnInfo& c : info)
            if (const QString key = c.name.toLower(); !spelled.contains(key))
                spelled.insert(key, c.name);  // the first, as the loop below would find
    if (const auto it = spelled.constFind(trimmed.toLower()); it != spelled.cend())
        return *it;
    // A name whose case folds differently than it lowers.
    for (const ColumnInfo& c : info)
        if (c.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return c.name;
    return {};
}

QString Connection::checkedTable(const QString& table) const {
    QString spelled = tableSpelling(table);
    if (spelled.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    return spelled;
}

QString Connection::checkedColumn(const QString& table, const QString& name) const {
    const QString c = column(table, name);
    if (c.isEmpty())
        throw DbError(QStringLiteral("字段不存在: %1.%2").arg(table, name));
    return c;
}

}  // namespace db
