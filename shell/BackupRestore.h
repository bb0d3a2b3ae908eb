#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// Backup, restore and compaction of an account set's business database (GoodsManage.mdb in its
// data folder). The caller closes the business connection first and reopens it afterwards.
namespace backup {

// ExeDir/Backup/, created when missing.
QString BackupFolder(const QString& exeDir);
// The copy kept before a restore or another change of the books:
// ExeDir/Backup/BckBefore<what><yyyyMMddHHmmss>.QMB, with "-2", "-3", ... before ".QMB" when a
// copy of that second is there already.
QString SafetyCopyName(const QString& exeDir, const QString& what,
                       const QDateTime& now = QDateTime::currentDateTime());
// "Bck" + yyyyMMdd + ".QMB"
QString ProposedName(const QDate& day);
inline QString Filter() {
    return QStringLiteral("Bck file (*.QMB)");
}
inline QString RestoreFilter() {
    return QStringLiteral("QMBck file (*.QMB)");
}

// Copies the business database to target, replacing an existing file only once the copy is
// complete and checked. A target named as one of the program's own databases (a set's, the
// catalogue, a template) or their journals, or a name with a control character, is refused.
bool Backup(const QString& dataPath, const QString& target, QString* error = nullptr);

// True when the file is a business database of this system: an intact SQLite file holding every
// table of the reference database (the set's own business database).
bool IsBusinessDatabase(const QString& file, const QString& reference, QString* error = nullptr);

// The questions before a restore of the backup file into the set in dataPath. They read a copy
// of the file, made once and checked first as the restore checks it (an intact business database
// of ours holding only what the template beside the program in exeDir has; without exeDir, what
// the set's own database has): a file that fails is not read at all, and the questions say
// nothing of it. Their reading is bounded as stored statements' is (StoredRunLimit), so that no
// file keeps the set's other readers and savers waiting long.
class RestorePreview {
public:
    RestorePreview(const QString& dataPath, const QString& backupFile, const QString& exeDir = {});
    ~RestorePreview();
    RestorePreview(const RestorePreview&) = delete;
    RestorePreview& operator=(const RestorePreview&) = delete;
    // Why the file cannot be restored; empty when it can.
    const QString& problem() const { return m_problem; }
    // As YearEndsAfter, RestoreLoss and ClosedAgain below.
    QStringList yearEndsAfter() const;
    QString loss() const;
    QString closedAgain() const;

private:
    struct Copy;
    QString m_current;
    QString m_problem;
    std::unique_ptr<Copy> m_copy;
};

// Why the set in dataPath cannot be restored now because another PC, or another program of this
// one, has it open; empty when none is seen with it open (this program's own openings of it do
// not count).
QString OpenOnAnotherPc(const QString& dataPath);

// Each of the three below asks one question of a RestorePreview of its own.
// The sets made by the year-end from the set in dataPath that the backup file does not know of
// ("year: code name" each): restored, the set would again hold what those sets were made from.
QStringList YearEndsAfter(const QString& dataPath, const QString& backupFile);

// What restoring the backup file would lose of the set in dataPath: its bills that the backup
// does not hold (how many, the months they are dated in, the first of them by number, kind and
// date) and its closed months the backup does not know; empty when it loses none.
QString RestoreLoss(const QString& dataPath, const QString& backupFile);

// The months the backup file has closed that the set in dataPath has reopened since: restored,
// they are closed again. Empty when there are none.
QString ClosedAgain(const QString& dataPath, const QString& backupFile);

// Replaces the business database by the backup file after checking it; the notes of the years
// carried into new sets stay (their Decembers stay closed); the database replaced is
// first kept as SafetyCopyName(exeDir, "Restore") (keptCopy receives it).
bool Restore(const QString& exeDir, const QString& dataPath, const QString& backupFile,
             QString* keptCopy = nullptr, QString* error = nullptr);

// Rewrites the business database compactly through the scratch file DBtmp.mdb of the data
// folder; a scratch file left by an earlier failure is removed first.
bool CompactDb(const QString& dataPath, QString* error = nullptr);

// Removes what an interrupted backup, restore, compaction or upgrade copy left behind: work files
// (*.part, Restore.tmp, DBtmp.mdb, the data upgrade's Upgrade-*.tmp) in the sets' folders and in
// Backup/, and pre-upgrade copies that are not whole. Returns the files removed.
QStringList RemoveLeftovers(const QString& exeDir, const QString& serverPath);

}  // namespace backup
