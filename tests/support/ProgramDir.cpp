/*
 * Builds a throwaway program folder for a test out of the template databases, and points the
 * program's login context and data modules at an account set inside it. The constructor copies the
 * catalogue, the template databases and Ime.DCT, creates Data, optionally writes ConSQL.ini and
 * then calls SetAppDir. addAccountSet builds Data/<code> from the templates and adds the set's
 * catalogue row through open. useAccountSet resets the login context and creates both data modules
 * for that set, and openAccountSet runs the two in that order. DamageDatabase overwrites pages of
 * a SQLite file but leaves its first page intact.
 */
#include "support/ProgramDir.h"

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/FileCheck.h"
#include "platform/text/KZUtils.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {
// A failed copy is recorded as a nonfatal test failure and the test carries on; the copy is then
// made owner read-write whatever the template's mode.
void copyFile(const QString& from, const QString& to) {
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
}  // namespace

ProgramDir::ProgramDir(bool withIni) {
    for (const char* f : {"AcctSet.mdb", "SysData.mdb", "GoodsManage.mdb"})
        copyFile(templateDir() + QString::fromLatin1(f), file(QString::fromLatin1(f)));
    copyFile(QStringLiteral(JXC_SOURCE_DIR "/resources/Ime.DCT"), file(QStringLiteral("Ime.DCT")));
    QDir(path()).mkpath(QStringLiteral("Data"));
    if (withIni)
        writeIni(QStringLiteral("[Server]\r\nPath=") + path() + QStringLiteral("\r\n"));
    SetAppDir(path());
}

QString ProgramDir::templateDir() const {
    return QStringLiteral(JXC_TEMPLATE_DIR "/");
}

void ProgramDir::writeIni(const QString& content) const {
    QFile f(file(QStringLiteral("ConSQL.ini")));
    // ASSERT_TRUE in a void function returns from it on failure, so nothing is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toUtf8());
}

QString ProgramDir::readIni() const {
    QFile f(file(QStringLiteral("ConSQL.ini")));
    // A missing or unreadable ini gives an empty string, not a failure.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString ProgramDir::addAccountSet(const QString& code, const QString& name) const {
    const QString dir = path() + QStringLiteral("Data/") + code;
    QDir().mkpath(dir);
    copyFile(templateDir() + QStringLiteral("SysData.mdb"), dir + QStringLiteral("/SysData.mdb"));
    copyFile(templateDir() + QStringLiteral("GoodsManage.mdb"),
             dir + QStringLiteral("/GoodsManage.mdb"));
    // The catalogue row goes in only after both databases are in place; open reports a failed open
    // as a nonfatal failure and still returns the connection.
    auto cat = open(QStringLiteral("AcctSet.mdb"));
    cat->exec(QStringLiteral("insert into AcctSet (AcctCode, AcctName, Dates) values (?, ?, ?)"),
              {code, name, QStringLiteral("2026-01-01")});
    return dir;
}

std::unique_ptr<db::Connection> ProgramDir::open(const QString& relativePath) const {
    auto c = std::make_unique<db::Connection>(path() + relativePath);
    QString err;
    EXPECT_TRUE(c->open(&err)) << err.toStdString();
    return c;
}

QString ProgramDir::openAccountSet(const QString& name) const {
    const QString code = QStringLiteral("001");
    const QString folder = addAccountSet(code, name);
    useAccountSet(code, name);
    return folder;
}

void ProgramDir::useAccountSet(const QString& code, const QString& name) const {
    LoginContext& ctx = Login();
    // Reset to a default-constructed context so no field from an earlier test carries over.
    ctx = LoginContext();
    ctx.ExeDir = path();
    ctx.ServerPath = path();
    ctx.AcctCode = code;
    ctx.AcctName = name;
    ctx.DataPath = path() + QStringLiteral("Data/") + code;
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    // The system module gets the program folder and the set folder, and the business module gets
    // only the set folder.
    ASSERT_TRUE(DMSystem().DataModuleCreate(path(), ctx.DataPath));
    ASSERT_TRUE(DMData().DataModuleCreate(ctx.DataPath));
    // Tests start from a set whose whole-file check has passed, as a user's first save meets it.
    db::filecheck::waitAll();
}

void DamageDatabase(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    ASSERT_EQ(header.size(), 100);
    // Page size is the big-endian 16-bit value at header offset 16; bytes 0x10 0x00 give 4096, and
    // the SQLite file format stores 1 for 65536.
    int pageSize = (static_cast<uchar>(header[16]) << 8) | static_cast<uchar>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 pages = f.size() / pageSize;
    // Pages are counted from 0 and page 0 is kept. With 5 pages of 4096 bytes, pages 1 to 4 are
    // overwritten, and never more than pages 1 to 7.
    ASSERT_GT(pages, 3);
    for (qint64 p = 1; p < std::min<qint64>(pages, 8); ++p) {
        f.seek(p * pageSize);
        f.write(QByteArray(pageSize, '\xA5'));
    }
}
