/*
 * Copies the tables of an older business database of this system into the current set's database.
 * OpenSource decides the source's kind. A SQLite file is copied to a staged file, which is
 * checked, switched off WAL and opened read-only through Qt SQL. Any other file goes to JetFile,
 * which reads every table into memory. Either way both kinds serve the same Source calls: tables
 * lists the names, and forEachRow hands each row over with its column names. Upgrade runs in one
 * transaction on the current connection. It matches tables and columns by name, ignoring case,
 * empties each matched table and inserts the source rows into it.
 */
#include "shell/UpgradeData.h"

#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/office/JetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace upgrade {

namespace {

// Tables an older business database of this system always had.
const QStringList kCoreTables = {QStringLiteral("Goods"), QStringLiteral("Client"),
                                 QStringLiteral("Supplier"), QStringLiteral("Storage")};

// Tables whose Id is a code and is copied; elsewhere the current table numbers its rows.
const QStringList kCodeIdTables = {
    QStringLiteral("AccountSet"), QStringLiteral("BriefSet"),  QStringLiteral("Client"),
    QStringLiteral("Department"), QStringLiteral("Fare"),      QStringLiteral("FirstAccount"),
    QStringLiteral("Goods"),      QStringLiteral("MoneySort"), QStringLiteral("Operationer"),
    QStringLiteral("PayMode"),    QStringLiteral("Storage"),   QStringLiteral("Supplier"),
    QStringLiteral("FixMatData"), QStringLiteral("OtherType"), QStringLiteral("FirstFixMat")};

// Kept by triggers from another table: copying it as well would count its rows twice.
const QStringList kDerivedTables = {QStringLiteral("GsInOutMonth"),
                                    QStringLiteral("GsInOutQuarter"), QStringLiteral("DebtMonth"),
                                    QStringLiteral("DebtTotal"), QStringLiteral("FundGetPayMonth")};

// A virtual table (the goods search index) and its shadow tables are kept by triggers too.
QStringList virtualTables(const db::Connection& conn) {
    // Virtual tables are told apart by the text of their create statement in sqlite_master.
    QStringList names;
    QSqlQuery q =
        conn.exec(QStringLiteral("select name from sqlite_master where type = 'table' and sql like "
                                 "'create virtual table%'"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Matches a virtual table itself, or any table named after it with an underscore: for a virtual
// table X, both X and X_content match, ignoring case.
bool isIndexTable(const QString& name, const QStringList& virtuals) {
    for (const QString& v : virtuals)
        if (name.compare(v, Qt::CaseInsensitive) == 0 ||
            name.startsWith(v + u'_', Qt::CaseInsensitive))
            return true;
    return false;
}

// Always returns false, so callers can return its result directly.
bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

QString notOurs(const QString& file) {
    return QStringLiteral("不是本系统的业务数据库: ") + file;
}

// All four core tables must be present, ignoring case.
bool hasCoreTables(const QStringList& tables) {
    for (const QString& t : kCoreTables)
        if (!tables.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}

// The copy of a source that is read, with the journals SQLite writes beside it; removed when the
// source is done with, and by the next start after a kill (backup::RemoveLeftovers).
class StagedCopy {
public:
    // A UUID in the name keeps copies made at the same time from colliding.
    explicit StagedCopy(const QString& folder)
        : m_file(QDir(folder).filePath(QStringLiteral("Upgrade-") +
                                       QUuid::createUuid().toString(QUuid::Id128) +
                                       QStringLiteral(".tmp"))) {}
    // Removes the copy and any journal SQLite may have left beside it; suffixes with no file are
    // simply not there to remove.
    ~StagedCopy() {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")})
            QFile::remove(m_file + suffix);
    }
    // One owner removes the files; a copy would remove them a second time under the other's feet.
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;
    const QString& file() const { return m_file; }

private:
    QString m_file;
};

class SqliteSource : public Source {
public:
    // Registers a uniquely named read-only connection; it is opened later by open(), so failure
    // can be reported.
    SqliteSource(const QString& file, std::unique_ptr<StagedCopy> staging)
        : m_staging(std::move(staging)),
          m_name(QStringLiteral("upgrade-") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    ~SqliteSource() override {
        {
            // The handle lives in its own scope so it is gone before removeDatabase, which Qt
            // warns about while a handle is still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open(QString* error) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.open())
            return setError(error, db.lastError().text());
        return true;
    }
    QStringList tables() const override {
        QStringList names;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // The escape is needed because "_" is a LIKE wildcard; without it, any name with "sqlite"
        // and one more character would be dropped. rowid order gives creation order.
        if (q.exec(QStringLiteral("select name from sqlite_master where type = 'table' and "
                                  "name not like 'sqlite\\_%' escape '\\' order by rowid")))
            while (q.next())
                names << q.value(0).toString();
        return names;
    }
    bool forEachRow(const QString& table,
                    const std::function<void(const QStringList&, const QVariantList&)>& row,
                    QString* error) const override {
        // The name must match exactly, including case, one of the file's listed tables.
        if (!tables().contains(table))
            return setError(error, QStringLiteral("没有数据表 ") + table);
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // Forward-only, so rows are not kept after they are handed on.
        q.setForwardOnly(true);
        // The name is one of the file's own tables (checked above); quoted as an identifier.
        QString quoted = table;
        // Doubling each quote keeps the name a single identifier.
        quoted.replace(u'"', QStringLiteral("\"\""));
        if (!q.exec(QStringLiteral("select * from \"") + quoted + u'"'))
            return setError(error, q.lastError().text());
        // The record after exec gives the column names once; every row shares them.
        const QSqlRecord r = q.record();
        QStringList columns;
        for (int i = 0; i < r.count(); ++i)
            columns << r.fieldName(i);
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < r.count(); ++i)
                values << q.value(i);
            row(columns, values);
        }
        // An error met while stepping through rows is reported too, not only one at exec.
        if (q.lastError().isValid())
            return setError(error, q.lastError().text());
        return true;
    }

private:
    // Members are destroyed after the destructor body, so the connection is closed and removed
    // before the staged files are deleted.
    std::unique_ptr<StagedCopy> m_staging;  // the copy read, removed with the source
    QString m_name;
};

class JetSource : public Source {
public:
    // Holds every table's rows in memory, as readAll returned them.
    explicit JetSource(QList<office::JetFile::NamedTable> tables) : m_tables(std::move(tables)) {}
    QStringList tables() const override {
        QStringList names;
        for (const auto& t : m_tables)
            names << t.name;
        return names;
    }
    bool forEachRow(const QString& table,
                    const std::function<void(const QStringList&, const QVariantList&)>& row,
                    QString* error) const override {
        // Matches the name ignoring case, unlike SqliteSource.
        for (const auto& t : m_tables)
            if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
                for (const QVariantList& values : std::as_const(t.table.rows))
                    row(t.table.columns, values);
                return true;
            }
        return setError(error, QStringLiteral("没有数据表 ") + table);
    }

private:
    QList<office::JetFile::NamedTable> m_tables;
};

bool isSqliteFile(const QString& file) {
    QFile f(file);
    // Compares the first 16 bytes, the NUL included, with the SQLite header. A shorter file reads
    // fewer bytes and fails the test.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

// The checks run in order: a current set exists, the file exists, the file is not the current
// set's database, then its kind decides how it is read.
std::unique_ptr<Source> OpenSource(const QString& file, const QString& currentFile,
                                   QString* error) {
    const QFileInfo info(file);
    if (currentFile.isEmpty()) {
        setError(error, QStringLiteral("没有当前帐套"));
        return nullptr;
    }
    if (file.isEmpty() || !info.isFile()) {
        setError(error, QStringLiteral("找不到文件: ") + file);
        return nullptr;
    }
    // Canonical paths resolve links, so another path to the current file is refused too.
    if (info.canonicalFilePath() == QFileInfo(currentFile).canonicalFilePath()) {
        setError(error, QStringLiteral("不能从当前帐套的数据库升级: ") + file);
        return nullptr;
    }
    if (isSqliteFile(file)) {
        // Checked and read on a copy: opening the file itself could write to it (journal). The
        // copy lies among the set's work files, where the next start removes it after a kill.
        auto staging = std::make_unique<StagedCopy>(QFileInfo(currentFile).absolutePath());
        const QString copy = staging->file();
        if (!QFile::copy(file, copy)) {
            setError(error, QStringLiteral("无法读取文件: ") + file);
            return nullptr;
        }
        // Gives the owner write access on the copy, so the journal switch below and the later
        // removal work even when the source was read-only.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // What the set's write-ahead log holds belongs to it (a set left open or cut off).
        const QString wal = file + QStringLiteral("-wal");
        // The WAL is copied under the copy's name, so SQLite pairs it with the copy.
        if (QFileInfo::exists(wal) && !QFile::copy(wal, copy + QStringLiteral("-wal"))) {
            setError(error, QStringLiteral("无法读取文件: ") + wal);
            return nullptr;
        }
        const QString problem = db::databaseProblem(copy, kCoreTables);
        if (!problem.isEmpty()) {
            setError(error, problem + QStringLiteral(": ") + file);
            return nullptr;
        }
        {
            // Read below without a write-ahead log: one file, opened read-only.
            db::Connection c(copy);
            try {
                // Switching to DELETE journal mode folds a copied WAL into the file itself. Any
                // DbError is ignored, and the copy is read as it stands. The scope closes this
                // connection before the read-only one opens.
                if (c.open())
                    c.exec(QStringLiteral("pragma journal_mode=DELETE"));
            } catch (const db::DbError&) {
                // Read as it is.
            }
        }
        auto source = std::make_unique<SqliteSource>(copy, std::move(staging));
        QString why;
        // A file that cannot be opened, or that lacks a core table, is reported as not this
        // system's, whatever the reason in why.
        if (!source->open(&why) || !hasCoreTables(source->tables())) {
            setError(error, notOurs(file));
            return nullptr;
        }
        return source;
    }
    QString why;
    QList<office::JetFile::NamedTable> tables;
    if (!office::JetFile::readAll(file, &tables, &why)) {
        setError(error, why);
        return nullptr;
    }
    auto jet = std::make_unique<JetSource>(std::move(tables));
    if (!hasCoreTables(jet->tables())) {
        setError(error, notOurs(file));
        return nullptr;
    }
    return jet;
}

QStringList Upgrade(const Source& source, const db::Connection& current,
                    const std::function<void(int, int)>& progress) {
    QStringList currentTables;
    QSqlQuery t =
        current.exec(QStringLiteral("select name from sqlite_master where type = 'table'"));
    while (t.next())
        currentTables << t.value(0).toString();

    const QStringList virtuals = virtualTables(current);
    const QStringList tables = source.tables();
    QStringList copied;
    db::Transaction tr(current);
    for (int i = 0; i < tables.size(); ++i) {
        // Reports before each table, then n of n once all are done.
        if (progress)
            progress(i, static_cast<int>(tables.size()));
        const QString& name = tables[i];
        // Tables of query or STK prefixes, tables kept by triggers and search-index tables are
        // skipped, so rebuilt data is not counted twice.
        if (name.startsWith(QStringLiteral("QUERY"), Qt::CaseInsensitive) ||
            name.startsWith(QStringLiteral("STK"), Qt::CaseInsensitive) ||
            kDerivedTables.contains(name, Qt::CaseInsensitive) || isIndexTable(name, virtuals))
            continue;
        QString target;
        // The target takes the current table's own spelling of the name.
        for (const QString& c : std::as_const(currentTables))
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                target = c;
        if (target.isEmpty())
            continue;
        const bool copyId = kCodeIdTables.contains(target, Qt::CaseInsensitive);
        // The target is emptied before its rows are read. If reading fails, the throw below ends
        // the upgrade before commit.
        current.exec(QStringLiteral("delete from ") + target);
        // The statement per column list, made once for the table.
        QStringList lastColumns;
        QString insert;
        QList<int> picked;
        QString error;
        const bool ok = source.forEachRow(
            name,
            [&](const QStringList& columns, const QVariantList& values) {
                // The column list is rebuilt only when the incoming columns change. For a single
                // table read, that happens once.
                if (columns != lastColumns) {
                    lastColumns = columns;
                    picked.clear();
                    QStringList names;
                    for (int c = 0; c < columns.size(); ++c) {
                        const QString col = current.column(target, columns[c]);
                        // Skipped: columns the target lacks, AutoId, Id outside kCodeIdTables, and
                        // a second column with the same name. Example: source columns Id, Name,
                        // name into a non-code table that has Name gives "insert into T (Name)
                        // values (?)" with picked {1}.
                        if (col.isEmpty() ||
                            col.compare(QStringLiteral("AutoId"), Qt::CaseInsensitive) == 0 ||
                            (!copyId &&
                             col.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0) ||
                            names.contains(col, Qt::CaseInsensitive))
                            continue;
                        names << col;
                        picked << c;
                    }
                    insert = QStringLiteral("insert into ") + target;
                    // With no matching column, each row still becomes one row, filled with the
                    // target's defaults.
                    if (names.isEmpty())
                        insert += QStringLiteral(" default values");
                    else
                        insert += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                  QStringLiteral(") values (") +
                                  QStringList(names.size(), QStringLiteral("?"))
                                      .join(QStringLiteral(", ")) +
                                  u')';
                }
                QVariantList bound;
                for (int c : std::as_const(picked))
                    bound << (c < values.size() ? values[c] : QVariant());
                current.exec(insert, bound);
            },
            &error);
        if (!ok)
            throw db::DbError(error);
        // Only tables whose rows were all read are listed as copied.
        copied << target;
    }
    tr.commit();
    if (progress)
        progress(static_cast<int>(tables.size()), static_cast<int>(tables.size()));
    return copied;
}

}  // namespace upgrade
