/*
 * Tests programfolder::Choose, which returns the folder the program runs from, and
 * programfolder::Writable. When the install folder can be written, Choose returns it. Otherwise
 * Choose fills the user's folder from the install and returns that, or returns empty with an error
 * message when the user's folder cannot be made. write and read are file helpers that report
 * failure as false or an empty array.
 */
#include "shell/ProgramFolder.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when every byte was written; Truncate makes a rewrite replace the old content.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray read(const QString& path) {
    QFile f(path);
    // A file that cannot be read gives an empty array, which equals no expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installed program folder that cannot be written runs from the user's own folder, made ready
// from it: settings and catalogue once, the program's own files as installed, reports the user
// has not got; what the user changed stays.
TEST(ProgramFolder, AnInstallThatCannotBeWrittenRunsFromTheUsersFolder) {
    QTemporaryDir install, home;
    const QDir in(install.path());
    ASSERT_TRUE(in.mkpath(QStringLiteral("Report")));
    // Each file's content names the file, so a read shows which copy landed where.
    for (const char* f : {"ConSQL.ini", "AcctSet.mdb", "SysData.mdb", "GoodsManage.mdb", "Ime.DCT",
                          "Report/GoodsIn.rmf"})
        ASSERT_TRUE(write(in.filePath(QString::fromLatin1(f)), QByteArray("installed ") + f));
    const QString user = QDir(home.path()).filePath(QStringLiteral("jxc"));
    const QDir to(user);

    QString error;
    // With the second argument true the install folder itself comes back, and the user's folder is
    // not even made.
    EXPECT_EQ(programfolder::Choose(install.path(), true, user, &error), install.path());
    EXPECT_FALSE(QFileInfo::exists(user));

    ASSERT_EQ(programfolder::Choose(install.path(), false, user, &error), user)
        << error.toStdString();
    for (const char* f : {"ConSQL.ini", "AcctSet.mdb", "SysData.mdb", "GoodsManage.mdb", "Ime.DCT",
                          "Report/GoodsIn.rmf"})
        EXPECT_EQ(read(to.filePath(QString::fromLatin1(f))), QByteArray("installed ") + f) << f;
    // Data and Backup are created as folders.
    for (const char* d : {"Data", "Backup"})
        EXPECT_TRUE(QFileInfo(to.filePath(QString::fromLatin1(d))).isDir()) << d;
    EXPECT_TRUE(programfolder::Writable(user));

    // The user's settings, catalogue and report stay; a newer install's template comes.
    ASSERT_TRUE(write(to.filePath(QStringLiteral("ConSQL.ini")), "mine"));
    ASSERT_TRUE(write(to.filePath(QStringLiteral("AcctSet.mdb")), "my sets"));
    ASSERT_TRUE(write(to.filePath(QStringLiteral("Report/GoodsIn.rmf")), "my report"));
    // Only the install's SysData.mdb changes, and the next Choose brings it over while the user's
    // changed files stay.
    ASSERT_TRUE(write(in.filePath(QStringLiteral("SysData.mdb")), "a newer template"));
    ASSERT_EQ(programfolder::Choose(install.path(), false, user, &error), user);
    EXPECT_EQ(read(to.filePath(QStringLiteral("ConSQL.ini"))), QByteArray("mine"));
    EXPECT_EQ(read(to.filePath(QStringLiteral("AcctSet.mdb"))), QByteArray("my sets"));
    EXPECT_EQ(read(to.filePath(QStringLiteral("Report/GoodsIn.rmf"))), QByteArray("my report"));
    EXPECT_EQ(read(to.filePath(QStringLiteral("SysData.mdb"))), QByteArray("a newer template"));
}

TEST(ProgramFolder, AFolderThatCannotBeMadeIsSaid) {
    QTemporaryDir home;
    const QString blocked = QDir(home.path()).filePath(QStringLiteral("file"));
    ASSERT_TRUE(write(blocked, "not a folder"));
    QString error;
    // The user path runs through a plain file, so the folder cannot be made: the result is empty
    // and the error says why.
    EXPECT_TRUE(programfolder::Choose(home.path(), false, blocked + QStringLiteral("/jxc"), &error)
                    .isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("无法建立文件夹"))) << error.toStdString();
    EXPECT_FALSE(programfolder::Writable(blocked + QStringLiteral("/none")));
    // Writable holds for an existing writable folder and fails for a path under a file.
    EXPECT_TRUE(programfolder::Writable(home.path()));
}

}  // namespace
