/*
 * Checks SQLite database files before use and compares them with a template database.
 * databaseProblem reads the header first, without SQLite's locks (headerProblem), and only then
 * opens a Connection for a quick or full integrity check and a check that the required tables are
 * there. The template functions attach the template file as schema "tpl" on the file's own
 * connection. They report objects the template lacks, values longer than the template allows, or
 * copy in template rows whose keys are missing. Every check returns a plain-language message,
 * empty when nothing is wrong, and turns a caught DbError into such a message.
 */
#include "platform/db/DatabaseCheck.h"

#include "platform/db/Connection.h"
#include "platform/db/Journal.h"
#include "platform/db/OpenHold.h"
#include "platform/db/Transaction.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>

namespace db {

namespace {
// Lists the user tables in name order, leaving out SQLite's own tables whose names begin with
// "sqlite_".
QStringList tablesOf(const Connection& c) {
    QStringList names;
    QSqlQuery q = c.exec(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
        "order by name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}
}  // namespace

// Runs its steps in a fixed order and returns at the first problem: file exists, header, open,
// page check (skipped for CheckDepth::Header), then required tables.
QString databaseProblem(const QString& file, const QStringList& tables, CheckDepth depth) {
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件不存在");
    // A file another program holds locked, or holds in the other journal, is not damaged: say
    // which it is.
    auto unreadable = [](const QString& why) {
        // Tests the failure text against each known "held" message in list order and returns the
        // first one it contains, so a locked or otherwise unusable file is not reported as
        // damaged.
        for (const QString& held :
             {Connection::kBusyText, kOtherJournalText, kWalOnNetworkText, kNoLocksText,
              kOneShareText, kLinkText, kFolderLinkText, kNotFileText})
            if (why.contains(held))
                return held;
        return QStringLiteral("不是数据库文件或文件已损坏");
    };
    // A file cut short is caught here from its header alone, before SQLite opens it and might
    // judge it differently.
    if (const QString header = headerProblem(file); !header.isEmpty())
        return header;
    Connection c(file);
    QString err;
    if (!c.open(&err))
        return unreadable(err);
    try {
        if (depth != CheckDepth::Header) {
            const QString check =
                c.scalar(depth == CheckDepth::Full ? QStringLiteral("pragma integrity_check")
                                                   : QStringLiteral("pragma quick_check"))
                    .toString();
            if (check != QStringLiteral("ok"))
                return QStringLiteral("文件已损坏(完整性检查未通过)");
        }
        // Lowercased on both sides, so a required "Goods" matches a stored "goods".
        QSet<QString> have;
        for (const QString& t : tablesOf(c))
            have.insert(t.toLower());
        QStringList missing;
        for (const QString& t : tables)
            if (!have.contains(t.toLower()))
                missing << t;
        if (!missing.isEmpty()) {
            // With seven tables missing, the message shows the first five joined by commas
            // followed by an ellipsis.
            const QString shown = missing.size() > 5
                                      ? QStringList(missing.mid(0, 5)).join(u',') + u'…'
                                      : missing.join(u',');
            return QStringLiteral("不是本系统的数据文件(缺少数据表 ") + shown + u')';
        }
    } catch (const DbError& e) {
        return unreadable(e.message());
    }
    return {};
}

namespace {
// Compared by value in headerProblem(file) to choose between trusting the verdict and reading
// again.
const QString kIncomplete = QStringLiteral("文件已损坏(文件不完整)");
}

namespace {
// Through the handle's own descriptor: one of ours, once closed, would drop the locks of every
// connection of this process to the file.
bool readHeader(sqlite3* h, QByteArray* header, qint64* size) {
    // Reads through the sqlite3_file SQLite itself holds for "main", using its own methods. The
    // header is the first min(size, 100) bytes; an empty file reads nothing and still succeeds.
    sqlite3_file* f = nullptr;
    sqlite3_int64 length = 0;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
        !f->pMethods || f->pMethods->xFileSize(f, &length) != SQLITE_OK)
        return false;
    header->resize(static_cast<qsizetype>(std::min<sqlite3_int64>(length, 100)));
    if (!header->isEmpty() &&
        f->pMethods->xRead(f, header->data(), static_cast<int>(header->size()), 0) != SQLITE_OK)
        return false;
    *size = length;
    return true;
}
}  // namespace

// The Qt SQLite driver's handle QVariant holds a sqlite3*; an invalid variant means there is no
// native handle to read through.
bool readHeader(const Connection& c, QByteArray* header, qint64* size) {
    const QVariant handle = c.database().driver()->handle();
    return handle.isValid() &&
           readHeader(*static_cast<sqlite3* const*>(handle.constData()), header, size);
}

QString headerProblem(const QString& file) {
    // Read without SQLite's locks: another program's save may be writing the file, its header
    // ahead of its last pages. A verdict stands only when a second read, with no journal of a
    // save beside the file before or after, finds the same. SQLite closes the descriptor only
    // once no connection of this process holds a lock on the file.
    const auto saving = [&file] { return QFileInfo::exists(file + QStringLiteral("-journal")); };
    QString problem;
    // At most two reads. Any verdict other than kIncomplete returns at once. So does kIncomplete
    // when a journal existed before or after the read, leaving the judgement to SQLite. Only two
    // "incomplete" reads with no journal either time return kIncomplete.
    for (int read = 0; read < 2; ++read) {
        const bool before = saving();
        QByteArray header;
        qint64 size = 0;
        sqlite3* h = nullptr;
        const bool ok = QFileInfo(file).isFile() &&
                        sqlite3_open_v2(QFile::encodeName(file).constData(), &h,
                                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                        readHeader(h, &header, &size);
        // Called even when the open failed, because sqlite3_open_v2 can leave a handle that must
        // be released; closing a null handle does nothing.
        sqlite3_close(h);
        if (!ok)
            return QStringLiteral("文件不存在或无法读取");
        problem = headerProblem(file, header, size);
        if (problem != kIncomplete)
            return problem;
        if (before || saving())
            return {};  // SQLite judges, with the journal
    }
    return problem;
}

QString headerProblem(const QString& file, const QByteArray& h, qint64 size) {
    const QString damaged = QStringLiteral("不是数据库文件或文件已损坏");
    // Together with readHeader, a zero-length file gives an empty header and is accepted.
    if (h.size() == 0)
        return {};  // an empty file is an empty database
    if (h.size() < 100 || !h.startsWith(QByteArray("SQLite format 3\0", 16)))
        return damaged;
    const auto u16 = [&](int at) { return qFromBigEndian<quint16>(h.constData() + at); };
    const auto u32 = [&](int at) { return qFromBigEndian<quint32>(h.constData() + at); };
    // The header stores the page size big-endian at offset 16, and 1 stands for 65536. Bytes 0x10
    // 0x00 give 4096, which passes the power-of-two test because 4096 & 4095 == 0.
    const qint64 pageSize = u16(16) == 1 ? 65536 : u16(16);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return damaged;
    // The page count is kept in the header when the two change counters agree; a file shorter
    // than that was cut off (a write-ahead log may still hold the pages, and then SQLite judges).
    const quint32 pages = u32(28);
    // The counter at offset 24 and the one at offset 92 agree only when the page count at 28 is
    // current; a count of 0 is never trusted.
    const bool countValid = pages > 0 && u32(24) == u32(92);
    // With 10 pages of 4096 bytes the file must be at least 40960 bytes, so a 40000-byte file is
    // incomplete. The product is computed in qint64 because pageSize is qint64.
    if (countValid && size < pages * pageSize && !QFileInfo::exists(file + QStringLiteral("-wal")))
        return kIncomplete;
    return {};
}

// A zero-length journal does not count; any -wal file does.
bool mayHaveEndedUncleanly(const QString& file) {
    const QFileInfo journal(file + QStringLiteral("-journal"));
    return QFileInfo::exists(file + QStringLiteral("-wal")) ||
           (journal.exists() && journal.size() > 0);
}

// Template objects are keyed as "type lowercased-name", so the comparison ignores case in names
// but not in types. Failures come back as a single item starting with "? ", which
// foreignSchemaProblem recognises.
QStringList foreignSchemaItems(const QString& file, const QString& templateFile) {
    Connection c(file);
    QString err;
    if (!c.open(&err))
        return {QStringLiteral("? ") + err};
    try {
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        QSet<QString> known;
        QSqlQuery t = c.exec(QStringLiteral("select type, name from tpl.sqlite_master"));
        while (t.next())
            known.insert(t.value(0).toString() + u' ' + t.value(1).toString().toLower());
        // A template with an empty schema is treated as unreadable rather than letting every
        // object of the file count as foreign.
        if (known.isEmpty()) {
            c.exec(QStringLiteral("detach database tpl"));
            return {QStringLiteral("? ") + templateFile};
        }
        QStringList foreign;
        QSqlQuery q = c.exec(QStringLiteral("select type, name, sql from main.sqlite_master"));
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            if (known.contains(type + u' ' + name.toLower()))
                continue;
            // SQLite's own: automatic indexes, the sequence and statistics tables.
            const bool internal = name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive) &&
                                  ((type == u"index" && q.value(2).isNull()) ||
                                   (type == u"table" && (name == u"sqlite_sequence" ||
                                                         name.startsWith(u"sqlite_stat"))));
            if (!internal)
                foreign << type + u' ' + name;
        }
        c.exec(QStringLiteral("detach database tpl"));
        return foreign;
    } catch (const DbError& e) {
        return {QStringLiteral("? ") + e.message()};
    }
}

namespace {
// The length a declared type allows: "text(30)", "varchar(200)"; 0 when it names none.
int declaredLength(const QString& type) {
    // "varchar(200)" gives 200, while "decimal(10,2)" and a plain "text" give 0 and so fall back
    // to kLongestValue.
    static const QRegularExpression sized(QStringLiteral(R"(^\s*\w+\s*\(\s*(\d+)\s*\)\s*$)"));
    const QRegularExpressionMatch m = sized.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

QString quotedIdentifier(const QString& name) {
    // Embedded quotes are doubled: a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Builds one query over the table. For conditions ["length(a) > 30", "length(b) > 10"] it runs:
// select case when length(a) > 30 then 0 when length(b) > 10 then 1 end … where length(a) > 30 or
// length(b) > 10 limit 1. The conditions are spliced in as SQL text.
int firstConditionMet(const Connection& c, const QString& table, const QStringList& conditions) {
    if (conditions.isEmpty())
        return -1;
    QStringList whens;
    for (qsizetype i = 0; i < conditions.size(); ++i)
        whens << QStringLiteral("when %1 then %2").arg(conditions[i]).arg(i);
    const QVariant found =
        c.scalar(QStringLiteral("select case %1 end from main.%2 where %3 limit 1")
                     .arg(whens.join(u' '), quotedIdentifier(table),
                          conditions.join(QStringLiteral(" or "))));
    // No matching row leaves the scalar invalid or null, which gives -1.
    return found.isValid() && !found.isNull() ? found.toInt() : -1;
}

QString overlongValueProblem(const QString& file, const QString& templateFile) {
    Connection c(file);
    QString err;
    if (!c.open(&err))
        return QStringLiteral("无法读取数据文件: ") + err;
    try {
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        QString problem;
        // Only tables present in both the template and the file are checked, matched without
        // regard to case and visited in name order. The loop stops at the first table that reports
        // a problem.
        QSqlQuery tables = c.exec(
            QStringLiteral("select t.name from tpl.sqlite_master t join main.sqlite_master m on "
                           "m.type = 'table' and m.name = t.name collate nocase where t.type = "
                           "'table' and t.name not like 'sqlite_%' order by t.name"));
        while (problem.isEmpty() && tables.next()) {
            const QString table = tables.value(0).toString();
            // The template's bound for each column the file's table has too.
            QList<std::pair<QString, int>> bounds;
            QSqlQuery cols = c.exec(
                QStringLiteral("select t.name, t.type from pragma_table_info(?, 'tpl') t join "
                               "pragma_table_info(?, 'main') m on m.name = t.name collate nocase"),
                {table, table});
            while (cols.next()) {
                const int declared = declaredLength(cols.value(1).toString());
                bounds.append({cols.value(0).toString(), declared > 0 ? declared : kLongestValue});
            }
            if (bounds.isEmpty())
                continue;
            // One pass over the table: which column is too long, of the first row that has one.
            QStringList tests;
            for (const auto& [column, bound] : std::as_const(bounds))
                tests << QStringLiteral("length(%1) > %2").arg(quotedIdentifier(column)).arg(bound);
            // The index returned matches a position in bounds, because the tests list was built
            // from bounds in the same order.
            if (const int found = firstConditionMet(c, table, tests); found >= 0) {
                const auto& [column, bound] = bounds.at(found);
                problem = QStringLiteral("数据表 %1 的字段 %2 中有超长的内容(最多 %3 个字符)")
                              .arg(table, column)
                              .arg(bound);
            }
        }
        // The tables statement is finished first because SQLite refuses to detach a schema while a
        // statement still reads it.
        tables.finish();
        c.exec(QStringLiteral("detach database tpl"));
        return problem;
    } catch (const DbError& e) {
        return QStringLiteral("无法读取数据文件: ") + e.message();
    }
}

QString foreignSchemaProblem(const QStringList& items) {
    // Strips the two-character "? " marker and shows the cause that follows it.
    if (!items.isEmpty() && items.first().startsWith(QStringLiteral("? ")))
        return QStringLiteral("无法读取数据文件的结构: ") + items.first().mid(2);
    const QString shown = items.size() > 5
                              ? QStringList(items.mid(0, 5)).join(QStringLiteral(", ")) + u'…'
                              : items.join(QStringLiteral(", "));
    return QStringLiteral("数据文件含有本系统没有的对象,不能使用: ") + shown;
}

// Every table is filled inside one Transaction, which is committed only after the last table. A
// DbError skips the commit, returns false and still detaches the template.
bool addTemplateRows(const QString& file, const QString& templateFile,
                     const QList<SeedTable>& tables, QString* error) {
    if (!QFileInfo(file).isFile() || !QFileInfo(templateFile).isFile()) {
        if (error)
            *error = QStringLiteral("文件不存在");
        return false;
    }
    Connection c(file);
    if (!c.open(error))
        return false;
    try {
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        bool ok = true;
        try {
            Transaction t(c);
            for (const SeedTable& s : tables) {
                // Names come from the template's own schema, never from the file being opened.
                const QString table = c.scalar(QStringLiteral("select name from tpl.sqlite_master "
                                                              "where type = 'table' and name = ? "
                                                              "collate nocase"),
                                               {s.table})
                                          .toString();
                if (!c.hasTable(table) || s.keyColumns.isEmpty())
                    continue;
                QStringList match;
                for (const QString& k : s.keyColumns) {
                    // Key names pass through checkedColumn before quoting and are matched column
                    // by column, m.key = t.key.
                    const QString key = quotedIdentifier(c.checkedColumn(table, k));
                    match << QStringLiteral("m.%1 = t.%1").arg(key);
                }
                const QStringList cols = c.columns(table);
                QStringList shared;
                // A row number of its own (an autonumber) is the file's: the set numbers the row.
                QSqlQuery tc =
                    c.exec(QStringLiteral("select name, pk, type from pragma_table_info(?, 'tpl')"),
                           {table});
                while (tc.next()) {
                    const QString col = tc.value(0).toString();
                    // An integer primary-key column that is not one of the keys is left out, so
                    // the file numbers the inserted rows itself.
                    if (tc.value(1).toInt() > 0 &&
                        tc.value(2).toString().compare(u"integer", Qt::CaseInsensitive) == 0 &&
                        !s.keyColumns.contains(col, Qt::CaseInsensitive))
                        continue;
                    if (cols.contains(col, Qt::CaseInsensitive))
                        shared << quotedIdentifier(col);
                }
                if (shared.isEmpty())
                    continue;
                const QString list = shared.join(u',');
                QStringList fromTpl;
                for (const QString& col : shared)
                    fromTpl << QStringLiteral("t.") + col;
                // Inserts only template rows whose key has no match in the file. If the template
                // holds keys A and B and the file already has A, only B is added and A is left
                // untouched.
                c.exec(QStringLiteral("insert into main.%1 (%2) select %3 from tpl.%1 t where not "
                                      "exists (select 1 from main.%1 m where %4)")
                           .arg(quotedIdentifier(table), list, fromTpl.join(u','),
                                match.join(QStringLiteral(" and "))));
            }
            t.commit();
        } catch (const DbError& e) {
            ok = false;
            if (error)
                *error = e.message();
        }
        c.exec(QStringLiteral("detach database tpl"));
        return ok;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// Any failure, whether a missing file, a failed open or a DbError, gives an empty list, the same
// as a database with no tables.
QStringList tableNames(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {};
    Connection c(file);
    if (!c.open())
        return {};
    try {
        return tablesOf(c);
    } catch (const DbError&) {
        return {};
    }
}

}  // namespace db
