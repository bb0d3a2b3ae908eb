#include "platform/db/Connection.h"

#include "platform/db/SavedQueries.h"
#include "platform/db/SqlFunctions.h"

#include <sqlite3.h>
#include <QAtomicInt>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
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
            kind = QStringLiteral("磁盘空间不足");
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
}  // namespace

struct Connection::Cache {
    // Held by pointer: a reader may still step through one while another is added.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
    qint64 schemaVersion = -1;
    QHash<QString, QString> tables;  // lower-case name -> the schema's spelling, empty if none
    QHash<QString, QList<ColumnInfo>> columns;  // by the schema's spelling
};

namespace {
// Enough for every statement the bills and reports repeat; past it the cache starts over.
constexpr int kMaxCachedStatements = 256;
}  // namespace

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
    if (!QFileInfo(m_path).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(m_path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        // A short reader on another connection makes a write wait instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            return fail(errorText(db.lastError()));
        registerSqlFunctions(db);
    }
    try {
        // A file that is not a SQLite database fails here, not at open.
        exec(QStringLiteral("pragma journal_mode=DELETE"));
        exec(QStringLiteral("pragma synchronous=FULL"));
        scalar(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const DbError& e) {
        return fail(e.message());
    }
    return true;
}

void Connection::close() {
    *m_cache = Cache();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Connection::prepare(const QString& sql) const {
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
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
// A text with half a UTF-16 pair would be stored changed (as U+FFFD): refused instead.
void checkText(const QVariant& v) {
    if (v.typeId() != QMetaType::QString)
        return;
    const QString s = v.toString();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            throw DbError(QStringLiteral("文本中含有无效的字符(不成对的代理项),请删除后重新输入"));
    }
}
}  // namespace

QSqlQuery Connection::exec(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = prepare(sql);
    for (const QVariant& v : values) {
        checkText(v);
        q.addBindValue(v);
    }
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
    return run(q, sql);
}

QSqlQuery& Connection::cached(const QString& sql) const {
    auto& statements = m_cache->statements;
    if (auto it = statements.find(sql); it != statements.end())
        return *it->second;
    auto q = std::make_unique<QSqlQuery>(prepare(sql));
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
    bindAll(*q, sql, values);
    try {
        reader(*q);
    } catch (...) {
        q->finish();
        throw;
    }
    q->finish();
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values) const {
    QVariant v;
    read(sql, values, [&](QSqlQuery& q) {
        if (q.next())
            v = q.value(0);
    });
    return v;
}

int Connection::execute(const QString& sql, const QVariantList& values) const {
    int n = 0;
    read(sql, values, [&](QSqlQuery& q) { n = q.numRowsAffected(); });
    return n;
}

QVariantList Connection::row(const QString& sql, const QVariantList& values) const {
    QVariantList out;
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

void Connection::execScript(const QString& script) const {
    // Goes straight to SQLite so that triggers and multi-statement texts run as written.
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    QVariant h = database().driver()->handle();
    auto* handle = *static_cast<sqlite3* const*>(h.constData());
    char* err = nullptr;
    const QByteArray utf8 = script.toUtf8();
    if (sqlite3_exec(handle, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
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
    if (!isOpen())
        return false;
    QVariant h = database().driver()->handle();
    auto* handle = *static_cast<sqlite3* const*>(h.constData());
    return sqlite3_get_autocommit(handle) == 0;
}

void Connection::setBusyTimeout(int ms) const {
    if (!isOpen())
        return;
    QVariant h = database().driver()->handle();
    sqlite3_busy_timeout(*static_cast<sqlite3* const*>(h.constData()), ms);
}

Connection::Cache& Connection::schema() const {
    const qint64 version = scalar(QStringLiteral("pragma schema_version")).toLongLong();
    if (version != m_cache->schemaVersion) {
        m_cache->tables.clear();
        m_cache->columns.clear();
        m_cache->schemaVersion = version;
    }
    return *m_cache;
}

bool Connection::hasTable(const QString& table) const {
    const QString key = table.trimmed().toLower();
    Cache& c = schema();
    auto it = c.tables.find(key);
    if (it == c.tables.end())
        it = c.tables.insert(key,
                             scalar(QStringLiteral("select name from sqlite_master where type in "
                                                   "('table','view') and name = ? collate nocase"),
                                    {table.trimmed()})
                                 .toString());
    return !it->isEmpty();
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
    const QString trimmed = name.trimmed();
    for (const ColumnInfo& c : columnInfo(table))
        if (c.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return c.name;
    return {};
}

QString Connection::checkedTable(const QString& table) const {
    if (!hasTable(table))
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    return m_cache->tables.value(table.trimmed().toLower());
}

QString Connection::checkedColumn(const QString& table, const QString& name) const {
    const QString c = column(table, name);
    if (c.isEmpty())
        throw DbError(QStringLiteral("字段不存在: %1.%2").arg(table, name));
    return c;
}

}  // namespace db
