/*
 * Picks the folder the program works in: the install folder when it can be written, else a folder
 * of the user's own under the generic data location. Writable tests a folder by making a temporary
 * file in it and checking its ConSQL.ini. Choose makes the user folder and its subfolders, then
 * has bring copy each listed file and each report template across. The first failure ends Choose
 * with an empty result and the reason in *error.
 */
#include "shell/ProgramFolder.h"

#include "platform/db/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace programfolder {

namespace {

// Copies a file of the installed folder into the user's folder: when it is missing there, or,
// with followInstalled, when the installed one differs in size or is newer.
bool bring(const QString& from, const QString& to, bool followInstalled, QString* error) {
    const QFileInfo src(from);
    // A file the install lacks is skipped, not counted as a failure.
    if (!src.isFile())
        return true;
    const QFileInfo dst(to);
    // Without followInstalled, any existing copy is kept. With it, a copy of the same size and no
    // older than the install's is kept; a different size or an older time copies again.
    if (dst.exists() && (!followInstalled ||
                         (dst.size() == src.size() && dst.lastModified() >= src.lastModified())))
        return true;
    return db::copyInPlace(from, to, {}, {}, error);
}

}  // namespace

bool Writable(const QString& dir) {
    // QTemporaryFile removes its file when probe goes out of scope, so the test leaves nothing
    // behind.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-test-XXXXXX")));
    if (!probe.open())
        return false;
    const QString settings = QDir(dir).filePath(QStringLiteral("ConSQL.ini"));
    // A folder without ConSQL.ini passes, since there is no settings file that would need writing.
    return !QFileInfo::exists(settings) || QFileInfo(settings).isWritable();
}

QString UserFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("jxc"));
}

QString Choose(const QString& installDir, bool installWritable, const QString& userDir,
               QString* error) {
    if (installWritable)
        return installDir;
    const QDir from(installDir);
    const QDir to(userDir);
    // The empty name makes the user folder itself first, so the subfolders have a parent.
    for (const char* sub : {"", "Data", "Backup", "Report"})
        if (!db::makePrivateFolder(to.filePath(QString::fromLatin1(sub)))) {
            if (error)
                *error = QStringLiteral("无法建立文件夹: ") + to.filePath(QString::fromLatin1(sub));
            return {};
        }
    struct File {
        const char* name;
        bool followInstalled;  // the program's own, replaced by a newer install
    };
    // ConSQL.ini and AcctSet.mdb are copied only when missing, so a reinstall never overwrites the
    // user's settings or catalogue; the other three follow the install.
    for (const File& f :
         {File{"ConSQL.ini", false}, File{"AcctSet.mdb", false}, File{"SysData.mdb", true},
          File{"GoodsManage.mdb", true}, File{"Ime.DCT", true}}) {
        const QString name = QString::fromLatin1(f.name);
        if (!bring(from.filePath(name), to.filePath(name), f.followInstalled, error))
            return {};
    }
    const QDir reports(from.filePath(QStringLiteral("Report")));
    // Only top-level *.rmf files are copied, and only those the user lacks, so reports the user
    // has edited stay as they are.
    for (const QString& r : reports.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        if (!bring(reports.filePath(r), to.filePath(QStringLiteral("Report/") + r), false, error))
            return {};
    return userDir;
}

}  // namespace programfolder
