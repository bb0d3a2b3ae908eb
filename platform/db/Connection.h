#pragma once

#include "platform/db/DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class OpenHold;

// A statement text a caller runs again and again, kept as its member: the connection's kept
// statement is found by the text at the first run and then through this handle, until the
// connection closes or starts its kept statements over. A handle serves one thread (a static
// one is thread_local): connections of other threads would overwrite what it found.
class Statement {
public:
    explicit Statement(QString sql = {}) : m_sql(std::move(sql)) {}
    const QString& sql() const { return m_sql; }

private:
    friend class Connection;
    QString m_sql;
    mutable void* m_kept = nullptr;  // the connection's kept statement
    mutable quint64 m_serial = 0;    // of the kept statements it was found among
};

// One SQLite database file opened through QtSql, with the system's SQL functions registered.
// Every statement takes its values as bound parameters; failures throw DbError.
class Connection {
public:
    explicit Connection(QString path = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setPath(const QString& path);
    const QString& path() const { return m_path; }

    // Opens an existing file; a missing file is an error (never creates a database). A set's file
    // is held open (OpenHold) until close(), and put in its set's journal (Journal.h).
    bool open(QString* error = nullptr);
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;

    // Statements with positional (?) or named (:name) values.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    QSqlQuery exec(const QString& sql, const QVariantMap& values) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Number of rows changed.
    int execute(const QString& sql, const QVariantList& values = {}) const;
    // The same three through a caller's handle to its kept statement.
    QVariant scalar(const Statement& statement, const QVariantList& values = {}) const;
    int execute(const Statement& statement, const QVariantList& values = {}) const;
    QVariantList row(const Statement& statement, const QVariantList& values = {}) const;
    // The rowid of the last row an insert of this connection wrote (SQLite's last_insert_rowid).
    qint64 lastInsertId() const;
    // Runs a statement and hands it to reader to step through its rows; the statement is
    // prepared once per text and connection and reset when reader returns.
    void read(const QString& sql, const QVariantList& values,
              const std::function<void(QSqlQuery&)>& reader) const;
    // The first row's values, or an empty list when there is no row.
    QVariantList row(const QString& sql, const QVariantList& values = {}) const;
    // Every row of a query with the result's column names, read as read() reads them.
    struct Rows {
        QStringList columns;
        QList<QVariantList> rows;
    };
    Rows rows(const QString& sql, const QVariantList& values = {}) const;
    // The rows left in a query that has run.
    static Rows rowsOf(QSqlQuery& query);
    // A statement of the caller's own, stepped straight through SQLite in parts (a report's rows
    // read while its window stays live), prepared and bound as row() binds; the values are kept
    // until it is finalized. Null when the text needs Qt's handling: read it with rows() then.
    class Cursor {
    public:
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        sqlite3_stmt* statement() const { return m_stmt; }
        // The result's column names, as rows() names them. A kept statement of a text is
        // prepared again by its first step when the schema moved since: ask again after it.
        QStringList columnNames() const;
        // The next row; false at the end. A failure throws DbError as the other calls do.
        bool next();

    private:
        friend class Connection;
        struct Shelf;
        Cursor(sqlite3* handle, sqlite3_stmt* stmt, QString sql, QVariantList values,
               std::shared_ptr<Shelf> shelf, QStringList names, int namesPrepared);
        sqlite3* m_handle;
        sqlite3_stmt* m_stmt;
        QString m_sql;
        QVariantList m_values;
        // Where the statement goes back when the cursor ends (null: finalized then).
        std::shared_ptr<Shelf> m_shelf;
        // The column names once asked, and SQLite's count of the statement's preparations then.
        mutable QStringList m_names;
        mutable int m_namesPrepared;
    };
    std::unique_ptr<Cursor> cursor(const QString& sql, const QVariantList& values = {}) const;
    // Runs several statements separated by ";" (schema scripts); no values.
    void execScript(const QString& script) const;

    // Runs a named query of the saved-query registry with named values.
    QSqlQuery execSaved(const QString& name, const QVariantMap& values = {}) const;

    bool inTransaction() const;
    // The page cache of a connection to a file of that size, in KiB: the whole file, within
    // bounds.
    static int cacheKiB(qint64 fileBytes);
    // How long a statement waits for another connection's lock before it fails: the same for
    // every opener, whatever path it takes to the file (with the rollback journal every opener of
    // a set waits for the same locks, and one that gave up sooner would never get its turn).
    static constexpr int kBusyTimeoutMs = 60000;
    // The plain words of a failure because another connection holds the file.
    static inline const QString kBusyText = QStringLiteral("数据库正被其他程序使用,请稍后再试");
    // The plain words of a failure because a text or blob grew past the connection's limit.
    static inline const QString kTooLongText = QStringLiteral("数据过长");
    // The plain words of a failure because the disk is full.
    static inline const QString kDiskFullText = QStringLiteral("磁盘空间不足");
    // Why nothing can be saved in a set whose folder cannot be written (a read-only share).
    static inline const QString kReadOnlyText = QStringLiteral(
        "账套所在的文件夹只能读取(只读共享或没有写入权限),本次只能查询,不能保存、删除、结帐或导入。"
        "\n要保存,请让存放账套的电脑给本机写入权限后重新登录。");
    // How long a statement waits for another connection's lock (the default above).
    void setBusyTimeout(int ms) const;
    // Called while a statement waits for another connection's lock, from the first second on,
    // with the time waited so far; false stops the wait (the statement then fails as busy). One
    // for the program, called on its main thread only: the windows show a wait notice with it.
    using BusyNotice = std::function<bool(int waitedMs)>;
    static void setBusyNotice(BusyNotice notice);

    // The milliseconds the waits count by (the machine's clock when none is set; tests hold it).
    using Clock = std::function<qint64()>;
    static void setWaitClock(Clock clock);

    // The same on a network folder.
    static constexpr int kNetworkBusyTimeoutMs = kBusyTimeoutMs;

    // Begins a write transaction (begin immediate). A save that finds another one waiting for the
    // file lets it go first; one that has to wait says so (OpenHold::wantTurn), so that saves
    // made back to back elsewhere do not keep it waiting past its turn.
    // The waits before the save has begun (for the file's whole-file check, for the turn, for
    // the lock) count against one deadline from the call; a check still running at the deadline
    // refuses the save (WritesHeld) with its reason. A wait once begun (at the commit) counts
    // from its own start, however long the save's own work ran.
    void beginWrite() const;
    // The save begun by beginWrite has ended: a later wait counts on its own.
    void endWrite() const;

    // Schema look-ups, used to check identifiers that come from data before they reach SQL.
    bool hasTable(const QString& table) const;
    QStringList columns(const QString& table) const;
    // The column's spelling as the schema has it, or empty when the table has no such column.
    QString column(const QString& table, const QString& name) const;
    // Throws DbError unless table (and column, when given) exist; returns the schema's spelling.
    QString checkedTable(const QString& table) const;
    QString checkedColumn(const QString& table, const QString& name) const;

    // One column of a table as pragma table_info gives it.
    struct ColumnInfo {
        QString name;
        QString type;
        QString defaultSql;  // the default's SQL text, empty when there is none
        bool notNull = false;
    };
    // The table's columns in schema order (the table checked first); kept until the schema changes.
    QList<ColumnInfo> columnInfo(const QString& table) const;

private:
    struct Cache;
    // scalar, execute and row run through prepared statements kept per SQL text; each is reset
    // right after use, so none is left open when the transaction ends.
    QSqlQuery& cached(const QString& sql) const;
    struct DirectStatement;
    // scalar, execute and row step a statement of their own straight through SQLite (Qt's
    // per-value binding costs more than the statement), binding and reading values as Qt does;
    // reader gets the statement on its first row, or null when there is none (with everyRow, on
    // each row, and not at all when there is none). Returns the statement run, or null when the
    // text needs Qt's handling (it does not prepare, several statements, values not matching the
    // placeholders): the caller goes through cached(), which reports the errors.
    // A handle, when given, finds the statement without its text and keeps what was found.
    template <class Reader>
    DirectStatement* direct(const QString& sql, const QVariantList& values, Reader&& reader,
                            bool everyRow = false, const Statement* handle = nullptr) const;
    DirectStatement* kept(const QString& sql, const Statement* handle) const;
    sqlite3* handle() const;
    void bindAll(QSqlQuery& q, const QString& sql, const QVariantList& values) const;
    // Drops the schema look-ups when the schema cookie moved (this or another connection).
    Cache& schema() const;
    // The table's name as the schema spells it, empty when there is none.
    QString tableSpelling(const QString& table) const;
    // The column's spelling looked up by its lower-case name (column() keeps the answers).
    QString columnSpelling(const QString& table, const QString& name) const;
    QSqlQuery prepare(const QString& sql) const;
    static QSqlQuery run(QSqlQuery& q, const QString& sql);

    static int busyWait(void* self, int count);

    QString m_path;
    QString m_name;
    std::unique_ptr<Cache> m_cache;
    std::unique_ptr<OpenHold> m_hold;
    mutable int m_busyLimitMs = kBusyTimeoutMs;
    mutable qint64 m_busySince = 0;
    mutable qint64 m_beginSince = 0;   // when the save beginning began, 0 once begun or none is
    mutable bool m_beginning = false;  // beginWrite's statement runs
};

}  // namespace db
