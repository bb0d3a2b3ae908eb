#include "shell/BackupRestore.h"

#include "base/ActionLog.h"
#include "shell/AccountSets.h"
#include "shell/YearEnd.h"

#include "reports/MonthClosing.h"
#include "stock/BillKinds.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"
#include "platform/db/OpenHold.h"
#include "platform/db/StoredSelect.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/PlainText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace backup {

namespace {

QString businessFile(const QString& dataPath) {
    return QDir(dataPath).filePath(QStringLiteral("GoodsManage.mdb"));
}

QString badFolder(const QString& dataPath) {
    return QStringLiteral("帐套目录不正确: ") + dataPath;
}

bool setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The program's own databases, the sets' and the templates beside the program, and their
// journals: a backup renamed over one would put the business database in its place. By name,
// without regard to case (a share may ignore it), for the rename replaces the name only.
bool isProgramDatabase(const QString& file) {
    QString name = QFileInfo(file).fileName();
    for (const QString& journal :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (name.endsWith(journal, Qt::CaseInsensitive))
            name.chop(journal.size());
    for (const QString& own : {QStringLiteral("GoodsManage.mdb"), QStringLiteral("SysData.mdb"),
                               QStringLiteral("AcctSet.mdb")})
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Why a backup file's name is refused; empty when it is fine.
QString badBackupName(const QString& file) {
    if (text::hasControlCharacter(file))
        return text::controlCharacterRefusal(QStringLiteral("备份文件名"));
    return {};
}

QString templateOf(const QString& exeDir) {
    return QDir(exeDir).filePath(QStringLiteral("GoodsManage.mdb"));
}

// The first number column of the file (a column the template declares real: the quantities,
// prices and amounts of the books) holding what is no finite number within 15 digits (a text, an
// infinity, 1e308), as "数据表 T 的字段 C ..."; empty when there is none. Such a value would value
// the later books wrong, or refuse every save that walks past it, without a word.
QString badNumberProblem(const QString& file, const QString& templateFile) {
    try {
        db::Connection c(file);
        QString err;
        if (!c.open(&err))
            return QStringLiteral("无法读取数据文件: ") + err;
        c.exec(QStringLiteral("attach database ? as tpl"), {templateFile});
        QList<std::pair<QString, QStringList>> tables;
        QSqlQuery q = c.exec(QStringLiteral(
            "select t.name, tc.name from tpl.sqlite_master t join main.sqlite_master m on "
            "m.type = 'table' and m.name = t.name collate nocase join pragma_table_info(t.name, "
            "'tpl') tc join pragma_table_info(t.name, 'main') mc on mc.name = tc.name collate "
            "nocase where t.type = 'table' and t.name not like 'sqlite_%' and upper(tc.type) like "
            "'%REAL%' order by t.name, tc.cid"));
        while (q.next()) {
            if (tables.isEmpty() || tables.last().first != q.value(0).toString())
                tables.append({q.value(0).toString(), {}});
            tables.last().second << q.value(1).toString();
        }
        q.finish();
        QString problem;
        for (const auto& [table, columns] : std::as_const(tables)) {
            // One pass over the table: which column, of the first row that has one.
            QStringList tests;
            for (const QString& column : columns)
                tests << QStringLiteral(
                             "(typeof(%1) not in ('integer', 'real', 'null') or "
                             "abs(%1) >= 1e15)")
                             .arg(db::quotedIdentifier(column));
            if (const int found = db::firstConditionMet(c, table, tests); found >= 0) {
                problem = QStringLiteral("数据表 %1 的字段 %2 中有无效的数值(不是数值或超出范围)")
                              .arg(table, columns.at(found));
                break;
            }
        }
        c.exec(QStringLiteral("detach database tpl"));
        return problem;
    } catch (const db::DbError& e) {
        return QStringLiteral("无法读取数据文件: ") + e.message();
    }
}

// The restore's checks of a file about to be a set's business database (current): an intact
// database of ours with every table of the set's, holding only what the template has (no trigger
// or view of its own), no value longer than its column allows, only finite numbers in its number
// columns. shown names the file in the refusal.
QString restoreProblem(const QString& file, const QString& current, const QString& templateFile,
                       const QString& shown) {
    if (const QString problem = db::databaseProblem(file, db::tableNames(current));
        !problem.isEmpty())
        return problem + QStringLiteral(": ") + shown;
    const QStringList foreign = db::foreignSchemaItems(file, templateFile);
    if (!foreign.isEmpty())
        return db::foreignSchemaProblem(foreign) + QStringLiteral(": ") + shown;
    // A value megabytes long would cost every showing of its bill that much.
    if (const QString overlong = db::overlongValueProblem(file, templateFile); !overlong.isEmpty())
        return overlong + QStringLiteral(": ") + shown;
    if (const QString number = badNumberProblem(file, templateFile); !number.isEmpty())
        return number + QStringLiteral(": ") + shown;
    return {};
}

// The notes of the years carried into new sets a business database holds.
QList<reports::MonthClosing::CarriedYear> yearEnds(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {};
    try {
        db::Connection c(file);
        if (c.open()) {
            const db::StoredRunLimit limit(c);
            return reports::MonthClosing(c).carriedYears();
        }
    } catch (const db::DbError&) {
        // Not a database of ours: the restore's own check says so.
    }
    return {};
}

}  // namespace

QString OpenOnAnotherPc(const QString& dataPath) {
    const QString file = businessFile(dataPath);
    db::OpenHold probe;
    QString why;
    if (probe.takeAlone(file, &why) == db::OpenHold::Taken::Busy && why == db::kOtherPcText)
        return why;
    probe.release();
    // Another program of this PC keeps the restore out just the same.
    return db::OpenHold::heldElsewhere(file);
}

namespace {

QString monthText(const QString& date) {
    const QDate d = text::parseDate(date);
    return d.isValid() ? QStringLiteral("%1年%2月").arg(d.year()).arg(d.month()) : date;
}

QString monthRange(const QString& first, const QString& last) {
    const QString a = monthText(first);
    const QString b = monthText(last);
    return a == b ? a : a + QStringLiteral("至") + b;
}

// How many of the bills a restore would lose are named.
constexpr int kNamedBills = 5;

// The name a user knows a bill kind by, from its master table.
QString billKindCaption(const QString& table) {
    if (const stock::BillKind* kind = stock::billKindByMaster(table))
        return QString(kind->caption).remove(u' ');
    static const QList<std::pair<QString, QString>> money = {
        {QStringLiteral("GoodsGet"), QStringLiteral("销售收款单")},
        {QStringLiteral("GoodsPay"), QStringLiteral("进货付款单")},
        {QStringLiteral("GoodsFare"), QStringLiteral("费用单")},
        {QStringLiteral("GoodsIncome"), QStringLiteral("其他收入单")},
        {QStringLiteral("GoodsOutcome"), QStringLiteral("其他支出单")},
        {QStringLiteral("GoodsBank"), QStringLiteral("银行存取款单")},
    };
    for (const auto& [name, caption] : money)
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return caption;
    return table;
}

// The closed months of one database (`from`) the other does not hold, as a month range; empty
// when there are none.
QString monthsClosedOnlyIn(const db::Connection& c, const QString& from, const QString& other) {
    QSqlQuery m = c.exec(
        QStringLiteral("select count(*), min(Years * 100 + Months), max(Years * 100 + Months) "
                       "from %1.Monstat a where not exists (select 1 from %2.Monstat b where "
                       "b.Years = a.Years and b.Months = a.Months)")
            .arg(from, other));
    if (!m.next() || m.value(0).toInt() == 0)
        return {};
    const auto ym = [](int v) { return text::dateText(QDate(v / 100, v % 100, 1)); };
    return monthRange(ym(m.value(1).toInt()), ym(m.value(2).toInt()));
}

// Runs `compare` on the set's business database with the checked copy attached as bk, its
// reading bounded as a stored statement's.
QString compareWithBackup(const QString& current, const QString& copy,
                          const std::function<QString(const db::Connection&)>& compare) {
    try {
        db::Connection c(current);
        if (!c.open())
            return {};
        c.exec(QStringLiteral("attach database ? as bk"), {copy});
        const db::StoredRunLimit limit(c);
        try {
            return compare(c);
        } catch (const db::DbError& e) {
            // Stopped: what the restore would lose is not known, and the question says so.
            if (const QString stopped = limit.stopText(e); !stopped.isEmpty())
                return QStringLiteral(
                           "未能比较备份与当前数据(%1),恢复后可能丢失当前数据中"
                           "备份里没有的内容。")
                    .arg(stopped);
            return {};
        }
    } catch (const db::DbError&) {
        return {};
    }
}

// The bills of the set the backup does not hold: how many, their months and the first of them.
QString billsNotInBackup(const db::Connection& c) {
    QStringList parts;
    for (const auto& [name, number] : NumberedBillTables(c)) {
        if (c.column(name, QStringLiteral("Dates")).isEmpty())
            continue;
        parts << QStringLiteral(
                     "select '%1' as Kind, %2 as No, Dates from main.%1 where %2 not in "
                     "(select %2 from bk.%1 where %2 is not null)")
                     .arg(name, number);
    }
    if (parts.isEmpty())
        return {};
    // One pass over the tables serves both the count and the bills named.
    QSqlQuery q = c.exec(QStringLiteral("select Kind, No, Dates, count(*) over (), "
                                        "max(Dates) over () from (") +
                             parts.join(QStringLiteral(" union all ")) +
                             QStringLiteral(") order by Dates, No limit ?"),
                         {kNamedBills});
    if (!q.next())
        return {};
    const int count = q.value(3).toInt();
    QString text = QStringLiteral("%1的 %2 张单据:")
                       .arg(monthRange(q.value(2).toString(), q.value(4).toString()))
                       .arg(count);
    do
        text += QStringLiteral("\n        %1 %2 %3")
                    .arg(q.value(1).toString(), billKindCaption(q.value(0).toString()),
                         q.value(2).toString());
    while (q.next());
    if (count > kNamedBills)
        text += QStringLiteral("\n        等,另有 %1 张").arg(count - kNamedBills);
    return text;
}

}  // namespace

// A copy of the chosen file, made in a folder of its own and checked before anything reads it:
// the chosen file itself is never opened by SQLite (which would write into it) and cannot change
// between the check and the reading.
struct RestorePreview::Copy {
    QTemporaryDir dir;
    QString file;
};

RestorePreview::RestorePreview(const QString& dataPath, const QString& backupFile,
                               const QString& exeDir)
    : m_current(businessFile(dataPath)) {
    if (!AccountSetCatalog::isSetFolder(dataPath)) {
        m_problem = badFolder(dataPath);
        return;
    }
    if (const QString bad = badBackupName(backupFile); !bad.isEmpty()) {
        m_problem = bad;
        return;
    }
    if (!QFileInfo(backupFile).isFile()) {
        m_problem = QStringLiteral("文件不存在: ") + backupFile;
        return;
    }
    auto copy = std::make_unique<Copy>();
    if (!copy->dir.isValid()) {
        m_problem = QStringLiteral("无法创建临时文件夹: ") + copy->dir.errorString();
        return;
    }
    copy->file = copy->dir.filePath(QStringLiteral("Backup.mdb"));
    const QString templateFile = exeDir.isEmpty() ? m_current : templateOf(exeDir);
    QString why;
    if (!db::copyInPlace(
            backupFile, copy->file,
            [&](const QString& work) {
                return restoreProblem(work, m_current, templateFile, backupFile);
            },
            {}, &why)) {
        m_problem = why.isEmpty() ? QStringLiteral("无法读取 ") + backupFile : why;
        return;
    }
    m_copy = std::move(copy);
}

RestorePreview::~RestorePreview() = default;

QStringList RestorePreview::yearEndsAfter() const {
    if (!m_copy)
        return {};
    QStringList known;
    for (const auto& y : yearEnds(m_copy->file))
        known << QString::number(y.year) + u'|' + y.code.toUpper();
    QStringList out;
    for (const auto& y : yearEnds(m_current))
        if (!known.contains(QString::number(y.year) + u'|' + y.code.toUpper()))
            out << QStringLiteral("%1年: %2 %3").arg(y.year).arg(y.code, y.name).trimmed();
    return out;
}

QString RestorePreview::loss() const {
    if (!m_copy)
        return {};
    return compareWithBackup(m_current, m_copy->file, [](const db::Connection& c) -> QString {
        QStringList lost;
        if (const QString bills = billsNotInBackup(c); !bills.isEmpty())
            lost << bills;
        if (const QString months =
                monthsClosedOnlyIn(c, QStringLiteral("main"), QStringLiteral("bk"));
            !months.isEmpty())
            lost << months + QStringLiteral("的月结");
        if (lost.isEmpty())
            return {};
        return QStringLiteral("当前数据中有备份里没有的内容,恢复后将丢失:\n    ") +
               lost.join(QStringLiteral("\n    "));
    });
}

QString RestorePreview::closedAgain() const {
    if (!m_copy)
        return {};
    return compareWithBackup(m_current, m_copy->file, [](const db::Connection& c) -> QString {
        const QString months = monthsClosedOnlyIn(c, QStringLiteral("bk"), QStringLiteral("main"));
        if (months.isEmpty())
            return {};
        return QStringLiteral(
                   "备份中%1已经月结,恢复后这些月份重新是已月结的,其单据只能查看和打印。")
            .arg(months);
    });
}

QStringList YearEndsAfter(const QString& dataPath, const QString& backupFile) {
    return RestorePreview(dataPath, backupFile).yearEndsAfter();
}

QString RestoreLoss(const QString& dataPath, const QString& backupFile) {
    return RestorePreview(dataPath, backupFile).loss();
}

QString ClosedAgain(const QString& dataPath, const QString& backupFile) {
    return RestorePreview(dataPath, backupFile).closedAgain();
}

QString BackupFolder(const QString& exeDir) {
    const QString dir = QDir(exeDir).filePath(QStringLiteral("Backup"));
    db::makePrivateFolder(dir);
    return dir + u'/';
}

QString SafetyCopyName(const QString& exeDir, const QString& what, const QDateTime& now) {
    const QString stem = BackupFolder(exeDir) + QStringLiteral("BckBefore") + what +
                         now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Two within one second each keep their own copy.
    QString name = stem + QStringLiteral(".QMB");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n) + QStringLiteral(".QMB");
    return name;
}

QString ProposedName(const QDate& day) {
    return QStringLiteral("Bck") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".QMB");
}

bool Backup(const QString& dataPath, const QString& target, QString* error) {
    if (!AccountSetCatalog::isSetFolder(dataPath))
        return setError(error, badFolder(dataPath));
    if (target.isEmpty())
        return setError(error, QStringLiteral("没有选择文件"));
    if (const QString bad = badBackupName(target); !bad.isEmpty())
        return setError(error, bad);
    if (isProgramDatabase(target))
        return setError(error, QStringLiteral("不能备份到系统自己的数据库文件,请另选文件名: ") +
                                   QDir::toNativeSeparators(target));
    const QString work = target + QStringLiteral(".part");
    try {
        db::Connection c(businessFile(dataPath));
        if (!c.open(error))
            return false;
        db::writeCopy(c, work);
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    // The copy is checked in full before it takes the target's place: a damaged database found
    // only at restore would be no backup at all.
    const QString problem = db::databaseProblem(work, {}, db::CheckDepth::Full);
    if (!problem.isEmpty()) {
        QFile::remove(work);
        return setError(error, QStringLiteral("数据文件有问题,备份未完成: ") + problem);
    }
    if (!db::putInPlace(work, target, error)) {
        QFile::remove(work);
        return false;
    }
    LogAction(QStringLiteral("数据备份"), QDir::toNativeSeparators(target));
    return true;
}

bool IsBusinessDatabase(const QString& file, const QString& reference, QString* error) {
    const QString problem = db::databaseProblem(file, db::tableNames(reference));
    if (!problem.isEmpty())
        return setError(error, problem + QStringLiteral(": ") + file);
    return true;
}

bool Restore(const QString& exeDir, const QString& dataPath, const QString& backupFile,
             QString* keptCopy, QString* error) {
    if (!AccountSetCatalog::isSetFolder(dataPath))
        return setError(error, badFolder(dataPath));
    if (const QString bad = badBackupName(backupFile); !bad.isEmpty())
        return setError(error, bad);
    const QString current = businessFile(dataPath);
    const QString templateFile = templateOf(exeDir);
    const QString kept = SafetyCopyName(exeDir, QStringLiteral("Restore"));
    // A copy of the chosen file is checked and renamed over the database, so the file cannot
    // change between the check and the replacement and a kill leaves one whole database. The
    // database is held alone from the reading of its year-end notes until it is replaced.
    db::OpenHold alone;
    const bool ok = db::copyInPlace(
        backupFile, current,
        [&](const QString& staged) -> QString {
            QString why;
            // The set is read only once it is held alone: another program in a transaction
            // refuses the restore at once instead of making it wait for the set.
            if (alone.takeAlone(current, &why) != db::OpenHold::Taken::Held)
                return why;
            // Only what the template has: a backup may carry no trigger or view of its own.
            if (const QString problem = restoreProblem(staged, current, templateFile, backupFile);
                !problem.isEmpty())
                return problem;
            // The years carried into new sets go into the copy before it takes the database's
            // place, so no kill parts the restored books from them (their Decembers stay closed).
            const auto carried = yearEnds(current);
            if (!carried.isEmpty())
                try {
                    db::Connection c(staged);
                    if (!c.open(&why))
                        return why;
                    db::Transaction t(c);
                    for (const auto& y : carried)
                        reports::MonthClosing(c).noteCarried(y);
                    t.commit();
                } catch (const db::DbError& e) {
                    return QStringLiteral("未能记下已年结的年度: ") + e.message();
                }
            if (!db::copyInPlace(current, kept, {}, {}, &why))
                return why;
            return {};
        },
        QDir(dataPath).filePath(QStringLiteral("Restore.tmp")), error);
    if (ok && keptCopy)
        *keptCopy = kept;
    if (ok)
        LogAction(QStringLiteral("数据恢复"), QDir::toNativeSeparators(backupFile));
    return ok;
}

bool CompactDb(const QString& dataPath, QString* error) {
    if (!AccountSetCatalog::isSetFolder(dataPath))
        return setError(error, badFolder(dataPath));
    const QString current = businessFile(dataPath);
    const QString scratch = QDir(dataPath).filePath(QStringLiteral("DBtmp.mdb"));
    db::OpenHold alone;
    if (alone.takeAlone(current, error) != db::OpenHold::Taken::Held)
        return false;
    try {
        db::Connection c(current);
        if (!c.open(error))
            return false;
        db::writeCopy(c, scratch);
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    const QString problem = db::databaseProblem(scratch, {}, db::CheckDepth::Quick);
    if (!problem.isEmpty() || !db::putInPlace(scratch, current, error)) {
        QFile::remove(scratch);
        return problem.isEmpty() ? false : setError(error, problem);
    }
    LogAction(QStringLiteral("优化系统"), QDir::toNativeSeparators(current));
    return true;
}

QStringList RemoveLeftovers(const QString& exeDir, const QString& serverPath) {
    QStringList removed;
    auto removeAll = [&](const QDir& dir, const QStringList& patterns,
                         const std::function<bool(const QString&)>& also = {}) {
        for (const QFileInfo& f : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden)) {
            if (also && !also(f.absoluteFilePath()))
                continue;
            if (QFile::remove(f.absoluteFilePath()))
                removed << f.absoluteFilePath();
        }
    };
    // A work file with the journal SQLite wrote beside it.
    const QStringList work = {QStringLiteral("*.part"), QStringLiteral("*.part-journal"),
                              QStringLiteral("*.part-wal"), QStringLiteral("*.part-shm")};
    removeAll(QDir(QDir(exeDir).filePath(QStringLiteral("Backup"))), work);
    const QDir data(QDir(serverPath).filePath(QStringLiteral("Data")));
    for (const QString& code : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!AccountSetCatalog::isSafeCode(code))
            continue;
        const QDir set(data.filePath(code));
        removeAll(set,
                  work + QStringList{QStringLiteral("Restore.tmp*"), QStringLiteral("DBtmp.mdb*"),
                                     QStringLiteral("Upgrade-*.tmp*")});
        // A copy cut off before it was whole (as older versions named it at once).
        removeAll(set, {QStringLiteral("*_升级前_*.mdb")},
                  [](const QString& file) { return !db::headerProblem(file).isEmpty(); });
    }
    return removed;
}

}  // namespace backup
