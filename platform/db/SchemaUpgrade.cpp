#include "platform/db/SchemaUpgrade.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <optional>

namespace db {

namespace {

struct SchemaItem {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// What a schema holds, in creation order; internal objects and automatic indexes left out.
QList<SchemaItem> itemsOf(const Connection& c, const QString& schema) {
    QList<SchemaItem> items;
    QSqlQuery q = c.exec(QStringLiteral("select type, name, tbl_name, sql from %1.sqlite_master "
                                        "where sql is not null and name not like 'sqlite\\_%' "
                                        "escape '\\' order by rowid")
                             .arg(schema));
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString()});
    return items;
}

QSet<QString> namesOf(const QList<SchemaItem>& items) {
    QSet<QString> names;
    for (const SchemaItem& i : items)
        names.insert(i.name.toLower());
    return names;
}

bool isVirtual(const SchemaItem& i) {
    return i.sql.trimmed().startsWith(QStringLiteral("create virtual"), Qt::CaseInsensitive);
}

// The tables a virtual table keeps its data in: created with it, never on their own.
bool isShadow(const QString& name, const QList<SchemaItem>& items) {
    for (const SchemaItem& i : items)
        if (isVirtual(i) && name.startsWith(i.name + u'_', Qt::CaseInsensitive))
            return true;
    return false;
}

QString unquoted(QString name) {
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'[' || name.front() == u'`'))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString firstWord(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QChar open = t.front();
    if (open == u'"' || open == u'`' || open == u'[') {
        const QChar close = open == u'[' ? QChar(u']') : open;
        const qsizetype end = t.indexOf(close, 1);
        return end < 0 ? t : t.left(end + 1);
    }
    qsizetype n = 0;
    while (n < t.size() && !t.at(n).isSpace() && t.at(n) != u'(')
        ++n;
    return t.left(n);
}

QStringList columnsIn(const Connection& c, const QString& schema, const QString& table) {
    QStringList cols;
    QSqlQuery q =
        c.exec(QStringLiteral("select name from pragma_table_info(?, ?)"), {table, schema});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

QString backupName(const QString& file) {
    const QFileInfo fi(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString name;
    for (int n = 0;; ++n) {
        name = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_升级前_") + stamp +
                                 (n ? u'_' + QString::number(n) : QString()) + u'.' + fi.suffix());
        if (!QFileInfo::exists(name))
            return name;
    }
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

}  // namespace

QStringList columnDefinitions(const QString& createTable) {
    QStringList defs;
    const qsizetype start = createTable.indexOf(u'(');
    if (start < 0)
        return defs;
    int depth = 0;
    QChar quote;
    QString piece;
    auto take = [&] {
        const QString word = firstWord(piece).toLower();
        static const QSet<QString> constraints = {
            QStringLiteral("constraint"), QStringLiteral("primary"), QStringLiteral("unique"),
            QStringLiteral("check"), QStringLiteral("foreign")};
        if (!word.isEmpty() && !constraints.contains(word))
            defs << piece.trimmed();
        piece.clear();
    };
    for (qsizetype i = start + 1; i < createTable.size(); ++i) {
        const QChar ch = createTable.at(i);
        if (!quote.isNull()) {
            piece += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`') {
            quote = ch;
        } else if (ch == u'[') {
            quote = u']';
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            if (depth == 0) {
                take();
                return defs;
            }
            --depth;
        } else if (ch == u',' && depth == 0) {
            take();
            continue;
        }
        piece += ch;
    }
    return defs;
}

namespace {

struct Column {
    QString table;
    QString name;
    QString definition;
};

// What an upgrade changes, found by comparing the file's schema with the template's.
struct Plan {
    QList<SchemaItem> want;
    QList<SchemaItem> had;
    QSet<QString> have;
    QList<SchemaItem> replaced;
    QList<SchemaItem> remade;
    QList<SchemaItem> missing;
    QList<Column> columns;

    bool empty() const { return missing.isEmpty() && columns.isEmpty() && remade.isEmpty(); }

    bool isRemade(const QString& table) const {
        for (const SchemaItem& i : remade)
            if (i.name.compare(table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

// A trigger, view or index of the template's name but other text is the template's again.
void findReplaced(Plan& p) {
    for (const SchemaItem& i : std::as_const(p.had)) {
        if (i.type == u"table")
            continue;
        for (const SchemaItem& w : std::as_const(p.want))
            if (w.type == i.type && w.name.compare(i.name, Qt::CaseInsensitive) == 0 &&
                w.sql.simplified() != i.sql.simplified()) {
                p.replaced << i;
                p.have.remove(i.name.toLower());
            }
    }
}

// A derived table defined otherwise than in the template (its key, its columns) is made
// again from the template and refilled: its rows come from its sources only.
void findRemade(Plan& p, const QList<DerivedTable>& derived) {
    for (const DerivedTable& d : derived)
        for (const SchemaItem& i : std::as_const(p.want)) {
            if (i.type != u"table" || isVirtual(i) ||
                i.name.compare(d.table, Qt::CaseInsensitive) != 0)
                continue;
            for (const SchemaItem& mine : std::as_const(p.had))
                if (mine.type == u"table" && mine.name.compare(i.name, Qt::CaseInsensitive) == 0 &&
                    mine.sql.simplified() != i.sql.simplified())
                    p.remade << i;
        }
}

// What is missing, in the template's order; tables before what depends on them.
void findMissing(Plan& p, const Connection& c) {
    for (const QString& type : {QStringLiteral("table"), QStringLiteral("view"),
                                QStringLiteral("index"), QStringLiteral("trigger")})
        for (const SchemaItem& i : std::as_const(p.want)) {
            if (i.type != type || isShadow(i.name, p.want))
                continue;
            if (!p.have.contains(i.name.toLower())) {
                p.missing << i;
                continue;
            }
            if (type != u"table" || isVirtual(i) || p.isRemade(i.name))
                continue;
            const QStringList mine = columnsIn(c, QStringLiteral("main"), i.name);
            for (const QString& def : columnDefinitions(i.sql)) {
                const QString col = unquoted(firstWord(def));
                if (!mine.contains(col, Qt::CaseInsensitive))
                    p.columns.append({i.name, col, def});
            }
        }
}

// A column SQLite cannot add to rows already there; null when every one can be added.
const Column* unaddableColumn(const Plan& p) {
    for (const Column& col : p.columns) {
        const QString d = col.definition.toLower();
        if (d.contains(QStringLiteral("primary key")) || d.contains(QStringLiteral("unique")) ||
            (d.contains(QStringLiteral("not null")) && !d.contains(QStringLiteral("default"))))
            return &col;
    }
    return nullptr;
}

// The copy gets its name only when it is complete: a kill leaves a ".part" file, which
// start-up removes, never a damaged copy that looks like a good one.
bool backUp(Connection& c, const QString& file, QString* copy, QString* error) {
    *copy = backupName(file);
    const QString work = *copy + QStringLiteral(".part");
    writeCopy(c, work);
    QString why;
    if (!putInPlace(work, *copy, &why)) {
        QFile::remove(work);
        return fail(error, why);
    }
    return true;
}

// The plan's changes, inside the caller's transaction; the names of the tables made.
QSet<QString> applyPlan(Connection& c, const Plan& p) {
    QSet<QString> created;
    for (const SchemaItem& i : p.replaced)
        c.exec(QStringLiteral("drop %1 main.\"%2\"")
                   .arg(i.type, QString(i.name).replace(u'"', QStringLiteral("\"\""))));
    for (const SchemaItem& i : p.remade) {
        // Its indexes go with it and come back from the template.
        c.exec(QStringLiteral("drop table main.\"%1\"").arg(i.name));
        c.exec(i.sql);
        for (const SchemaItem& x : p.want)
            if (x.type == u"index" && x.table.compare(i.name, Qt::CaseInsensitive) == 0 &&
                p.have.contains(x.name.toLower()))
                c.exec(x.sql);
        created.insert(i.name.toLower());
    }
    // Columns first: a missing index, view or trigger may name one.
    for (const Column& col : p.columns) {
        try {
            c.exec(QStringLiteral("alter table main.\"%1\" add column %2")
                       .arg(col.table, col.definition));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("数据表 %1 缺少列 %2,不能自动补上(%3)")
                              .arg(col.table, col.name, e.message()));
        }
    }
    for (const SchemaItem& i : p.missing) {
        c.exec(i.sql);
        created.insert(i.name.toLower());
        if (i.type == u"table" && !isVirtual(i))
            c.exec(QStringLiteral("insert into main.\"%1\" select * from tpl.\"%1\"").arg(i.name));
    }
    // A set that keeps statistics gets them for a new index too: without them the planner
    // weighs it against indexes it knows and may pass it over.
    if (c.scalar(QStringLiteral("select count(*) from main.sqlite_master where name = "
                                "'sqlite_stat1'"))
            .toInt() > 0)
        for (const SchemaItem& i : p.missing)
            if (i.type == u"index")
                c.exec(QStringLiteral("analyze main.\"%1\"")
                           .arg(QString(i.name).replace(u'"', QStringLiteral("\"\""))));
    return created;
}

// A derived table made now, or whose triggers are new, is rebuilt from its sources.
void refillDerived(Connection& c, const Plan& p, const QList<DerivedTable>& derived,
                   const QSet<QString>& created) {
    for (const DerivedTable& d : derived) {
        bool stale = created.contains(d.table.toLower());
        for (const SchemaItem& i : p.missing)
            if (i.type == u"trigger" && i.sql.contains(d.table, Qt::CaseInsensitive))
                stale = true;
        const bool there =
            created.contains(d.table.toLower()) || p.have.contains(d.table.toLower());
        if (!stale || !there)
            continue;
        for (const QString& sql : d.fill)
            c.exec(sql);
    }
}

}  // namespace

namespace {
// While it lives, a long statement of the upgrade (the copy, an index built, a column filled)
// says it is still running.
class StillRunning {
public:
    StillRunning(const Connection& c, const UpgradeProgress& progress)
        : m_progress(progress), m_handle(handleOf(c)) {
        if (m_progress)
            sqlite3_progress_handler(m_handle, 20000, &StillRunning::tick, this);
    }
    ~StillRunning() {
        if (m_progress)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    StillRunning(const StillRunning&) = delete;
    StillRunning& operator=(const StillRunning&) = delete;

private:
    static sqlite3* handleOf(const Connection& c) {
        const QVariant h = c.database().driver()->handle();
        return *static_cast<sqlite3* const*>(h.constData());
    }
    static int tick(void* self) {
        static_cast<StillRunning*>(self)->m_progress(0, 0);
        return 0;
    }
    const UpgradeProgress& m_progress;
    sqlite3* m_handle;
};
}  // namespace

bool upgradeSchema(const QString& file, const QString& templateFile, const QStringList& coreTables,
                   const QList<DerivedTable>& derived, QString* backup, QString* error,
                   const QList<FilledColumn>& filled, const UpgradeProgress& progress) {
    if (backup)
        backup->clear();
    if (!QFileInfo(file).isFile() || !QFileInfo(templateFile).isFile() ||
        QFileInfo(file) == QFileInfo(templateFile))
        return true;
    Connection c(file);
    if (!c.open(error))
        return false;
    try {
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        Plan plan;
        plan.want = itemsOf(c, QStringLiteral("tpl"));
        plan.had = itemsOf(c, QStringLiteral("main"));
        plan.have = namesOf(plan.had);
        for (const QString& t : coreTables)
            if (!plan.have.contains(t.toLower())) {
                c.exec(QStringLiteral("detach database tpl"));
                return true;
            }
        // A file may hold only what the template has: a trigger or view of its own would run
        // with the books' rights the moment a bill is saved.
        c.exec(QStringLiteral("detach database tpl"));
        const QStringList foreign = foreignSchemaItems(file, templateFile);
        if (!foreign.isEmpty())
            return fail(error, foreignSchemaProblem(foreign));
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        findReplaced(plan);
        findRemade(plan, derived);
        findMissing(plan, c);
        if (plan.empty()) {
            c.exec(QStringLiteral("detach database tpl"));
            return true;
        }
        if (const Column* col = unaddableColumn(plan)) {
            c.exec(QStringLiteral("detach database tpl"));
            return fail(
                error,
                QStringLiteral("数据表 %1 缺少列 %2,不能自动补上").arg(col->table, col->name));
        }

        // From here on it takes a while on a large set: the user sees it run.
        if (progress)
            progress(0, 0);
        std::optional<StillRunning> running(std::in_place, c, progress);
        QString copy;
        if (!backUp(c, file, &copy, error))
            return false;
        if (backup)
            *backup = copy;

        bool ok = true;
        try {
            Transaction t(c);
            refillDerived(c, plan, derived, applyPlan(c, plan));
            QList<const FilledColumn*> added;
            for (const Column& col : plan.columns)
                for (const FilledColumn& f : filled)
                    if (f.table.compare(col.table, Qt::CaseInsensitive) == 0 &&
                        f.column.compare(col.name, Qt::CaseInsensitive) == 0)
                        added << &f;
            for (const FilledColumn* f : std::as_const(added))
                if (!f->by)
                    c.exec(f->fill);
            // The code that fills says how far it has come itself.
            running.reset();
            for (const FilledColumn* f : std::as_const(added))
                if (f->by)
                    f->by(c);
            t.commit();
        } catch (const DbError& e) {
            ok = false;
            if (error)
                *error = e.message();
        }
        c.exec(QStringLiteral("detach database tpl"));
        if (!ok) {
            QFile::remove(copy);
            if (backup)
                backup->clear();
        }
        return ok;
    } catch (const DbError& e) {
        return fail(error, e.message());
    }
}

}  // namespace db
