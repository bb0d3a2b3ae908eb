#include "shell/BackupRestore.h"

#include "shell/AccountSets.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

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

// Copies from to to through a temporary file beside the target, so that a failed copy never
// leaves a half-written target.
// check, when given, looks at the copy before it replaces the target and returns its problem.
bool copyReplacing(const QString& from, const QString& to, QString* error,
                   const std::function<QString(const QString&)>& check = {}) {
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp))
        return setError(error, QStringLiteral("无法复制 ") + from);
    QFile(tmp).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                              QFile::ReadOther);
    if (check) {
        const QString problem = check(tmp);
        if (!problem.isEmpty()) {
            QFile::remove(tmp);
            return setError(error, problem);
        }
    }
    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        QFile::remove(tmp);
        return setError(error, QStringLiteral("无法替换 ") + to);
    }
    if (!QFile::rename(tmp, to)) {
        QFile::remove(tmp);
        return setError(error, QStringLiteral("无法写入 ") + to);
    }
    return true;
}

// Opens the file and takes an exclusive lock for a moment: fails while another program holds it.
bool isFree(const QString& file, QString* error) {
    db::Connection c(file);
    if (!c.open(error))
        return false;
    try {
        c.exec(QStringLiteral("begin exclusive"));
        c.exec(QStringLiteral("rollback"));
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    return true;
}

}  // namespace

QString BackupFolder(const QString& exeDir) {
    const QString dir = QDir(exeDir).filePath(QStringLiteral("Backup"));
    QDir().mkpath(dir);
    return dir + u'/';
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
    // The copy is checked in full before it takes the target's place: a damaged database found
    // only at restore would be no backup at all.
    return copyReplacing(businessFile(dataPath), target, error, [](const QString& copy) {
        const QString problem = db::databaseProblem(copy, {}, db::CheckDepth::Full);
        return problem.isEmpty() ? QString()
                                 : QStringLiteral("数据文件有问题,备份未完成: ") + problem;
    });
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
    const QString current = businessFile(dataPath);
    // A copy of the chosen file is checked and put in place, so the file cannot change between
    // the check and the replacement.
    const QString staged = QDir(dataPath).filePath(QStringLiteral("Restore.tmp"));
    if (!copyReplacing(backupFile, staged, error))
        return false;
    auto fail = [&] {
        QFile::remove(staged);
        return false;
    };
    if (!IsBusinessDatabase(staged, current, error) || !isFree(current, error))
        return fail();
    const QString kept = BackupFolder(exeDir) + QStringLiteral("BckBeforeRestore") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                         QStringLiteral(".QMB");
    if (!copyReplacing(current, kept, error))
        return fail();
    if (keptCopy)
        *keptCopy = kept;
    if (QFileInfo::exists(current) && !QFile::remove(current)) {
        setError(error, QStringLiteral("无法替换 ") + current);
        return fail();
    }
    if (!QFile::rename(staged, current)) {
        // Put the kept copy back so the set is never left without its database.
        QFile::copy(kept, current);
        setError(error, QStringLiteral("无法写入 ") + current);
        return fail();
    }
    return true;
}

bool CompactDb(const QString& dataPath, QString* error) {
    if (!AccountSetCatalog::isSetFolder(dataPath))
        return setError(error, badFolder(dataPath));
    const QString current = businessFile(dataPath);
    const QString scratch = QDir(dataPath).filePath(QStringLiteral("DBtmp.mdb"));
    if (QFileInfo::exists(scratch) && !QFile::remove(scratch))
        return setError(error, QStringLiteral("无法删除 ") + scratch);
    if (!isFree(current, error))
        return false;
    try {
        db::Connection c(current);
        if (!c.open(error))
            return false;
        c.exec(QStringLiteral("vacuum into ?"), {scratch});
    } catch (const db::DbError& e) {
        QFile::remove(scratch);
        return setError(error, e.message());
    }
    if (!QFile::remove(current) || !QFile::rename(scratch, current)) {
        if (!QFileInfo::exists(current))
            QFile::rename(scratch, current);
        return setError(error, QStringLiteral("无法替换 ") + current);
    }
    return true;
}

}  // namespace backup
