/*
 * Keeps the catalogue of account sets and each set's folder under Data/, from checking a typed
 * code or name through creating, opening and removing a set. Every path to a set is built by
 * setDir from a code that passes isSafeCode, and isSetFolder applies the same test to a path given
 * from outside. The catalogue connection m_conn is opened by open(), and list returns nothing
 * while it is closed. Each set's SysData.mdb is opened afresh for each call by openSetSystem, and
 * the static journal functions read the catalogue two folders above a set's file.
 */
#include "shell/AccountSets.h"

#include "base/DataModules.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/PlainText.h"
#include "shell/LoginLogic.h"
#include "shell/PasswordGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {
// Adds a "/" only when the path ends in neither separator: "C:/srv" becomes "C:/srv/", while an
// empty path stays empty, so names are joined onto it directly.
QString withSlash(QString p) {
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}
}  // namespace

// m_serverPath is declared before m_conn, so it already ends in a slash when the catalogue's file
// name is built here.
AccountSetCatalog::AccountSetCatalog(QString exeDir, QString serverPath)
    : m_exeDir(withSlash(std::move(exeDir))),
      m_serverPath(withSlash(std::move(serverPath))),
      m_conn(m_serverPath + QStringLiteral("AcctSet.mdb")) {}

bool AccountSetCatalog::open(QString* error) {
    return OpenSystemDatabase(m_conn, m_serverPath + QStringLiteral("AcctSet.mdb"), error);
}

bool AccountSetCatalog::isNetworkPath() const {
    return m_serverPath.startsWith(QStringLiteral("\\\\"));
}

QList<AccountSetRow> AccountSetCatalog::list() const {
    if (!m_conn.isOpen())
        return {};
    QSqlQuery q =
        m_conn.exec(QStringLiteral("select AcctCode, AcctName, Dates from AcctSet order by rowid"));
    QList<AccountSetRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

QString AccountSetCatalog::newestYearSet() const {
    QString newest;
    int newestYear = 0;
    // Only a strictly later year replaces the current choice, so ties keep the first listed set:
    // starts of 2022, 2023 and 2023 give the second set.
    for (const AccountSetRow& row : list()) {
        try {
            const auto sys = openSetSystem(row.code);
            // A set that cannot be opened gives an invalid date and is passed over, just like one
            // whose start cannot be read.
            const QDate start = sys ? login::StartDateOf(*sys) : QDate();
            if (start.isValid() && start.year() > newestYear) {
                newest = row.code;
                newestYear = start.year();
            }
        } catch (const db::DbError&) {
            // A set that cannot be read now is not offered first.
        }
    }
    return newest;
}

bool AccountSetCatalog::isSafeCode(const QString& code) {
    if (code.isEmpty() || code.size() > 30)
        return false;
    // isLetterOrNumber follows Unicode, so letters outside ASCII, such as Chinese characters, also
    // pass.
    for (QChar c : code)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            return false;
    return true;
}

QString AccountSetCatalog::codeRefusal(const QString& code) {
    const QString what = QStringLiteral("帐套编码");
    // The tests run in order, so an empty code, a control character and an overlong code each get
    // their own message before the general character rule is applied.
    if (code.isEmpty())
        return QStringLiteral("请输入帐套编码!");
    if (text::hasControlCharacter(code))
        return text::controlCharacterRefusal(what);
    if (code.size() > 30)
        return text::nameRefusal(code, what, 30);
    if (!isSafeCode(code))
        return QStringLiteral("帐套编码只能由字母、数字、\"-\"和\"_\"组成!");
    // The names Windows keeps for devices; COM and LPT with any digit after them.
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL")};
    const QString upper = code.toUpper();
    // Only four-character names count as ports: "COM1" is refused but "COM10" is not. The listed
    // superscript digits are added because isDigit does not count them.
    const bool port = upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT")) &&
                      (upper.at(3).isDigit() || QStringLiteral("¹²³").contains(upper.at(3)));
    if (devices.contains(upper) || port)
        return QStringLiteral(
            "帐套编码不能是 Windows 的设备名(CON、PRN、AUX、NUL、COM1至COM9、LPT1至LPT9):"
            "这样的帐套目录在 Windows 电脑上打不开。请换一个编码!");
    return {};
}

QString AccountSetCatalog::nameRefusal(const QString& name) {
    return text::nameRefusal(name, QStringLiteral("帐套名称"), 60);
}

bool AccountSetCatalog::isSetFolder(const QString& dataPath) {
    QString p = QDir::fromNativeSeparators(dataPath);
    // Trailing separators are dropped first, so "srv/Data/A01/" is judged by "A01"; any "." or
    // ".." part refuses the path, as in "srv/Data/../A01".
    while (p.endsWith(u'/'))
        p.chop(1);
    const QStringList parts = p.split(u'/');
    if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return false;
    return parts.size() >= 2 && parts[parts.size() - 2] == u"Data" && isSafeCode(parts.last());
}

QString AccountSetCatalog::setDir(const QString& code) const {
    // A code read from the catalogue is checked like a typed one: no path is made of anything
    // but a plain folder name.
    if (!isSafeCode(code))
        return {};
    return m_serverPath + QStringLiteral("Data/") + code;
}

AccountSetCatalog::Created AccountSetCatalog::create(const NewAccountSet& set, QString* error) {
    // The trimmed code is the one that is checked, stored and used for the folder.
    const QString code = set.code.trimmed();
    if (const QString why = codeRefusal(code); !why.isEmpty()) {
        if (error)
            *error = why;
        return Created::BadCode;
    }
    if (const QString why = nameRefusal(set.name.trimmed()); !why.isEmpty()) {
        if (error)
            *error = why;
        return Created::BadName;
    }
    // A duplicate code leaves error untouched.
    if (m_conn.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {code}).isValid())
        return Created::Duplicate;

    const QString dataRoot = m_serverPath + QStringLiteral("Data");
    const QString dir = setDir(code);
    // One level only: Data/ must exist, and a folder left from elsewhere is not taken over.
    if (!QFileInfo(dataRoot).isDir() || QFileInfo::exists(dir) || !QDir(dataRoot).mkdir(code)) {
        if (error)
            *error = QStringLiteral("无法创建目录 ") + dir;
        return Created::Failed;
    }
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        QDir(dir).removeRecursively();
        return Created::Failed;
    };
    // The books and the user list are for their owner only.
    db::makePrivate(dir);
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"}) {
        const QString name = QString::fromLatin1(f);
        QString why;
        // The templates are copied from the program's folder, not from another set.
        if (!db::copyInPlace(m_exeDir + name, dir + u'/' + name, {}, {}, &why))
            return fail(why);
    }
    try {
        const QString name = set.name.trimmed();
        const QString corp = set.corp.trimmed();
        const QString start = text::dateText(set.start);
        {
            db::Connection sys(dir + QStringLiteral("/SysData.mdb"));
            QString err;
            if (!sys.open(&err))
                return fail(err);
            db::Transaction t(sys);
            // Any AcctInfo row of this name in the template is deleted first, so the insert leaves
            // exactly one row; ReportTitle starts as the company name.
            sys.exec(QStringLiteral("delete from AcctInfo where AcctName = ?"), {name});
            sys.exec(
                QStringLiteral("insert into AcctInfo (AcctName, CorpName, Tel, Addr, QuantDeci, "
                               "PriceDeci, SumDeci, IfExcess, IfBackup, IfAlert, IfTaxPrice, "
                               "ReportTitle, BillLen, IsStart, StartDate) "
                               "values (?, ?, ?, ?, 2, 2, 2, 1, 1, 1, 0, ?, 80, 1, ?)"),
                {name, corp, set.tel.trimmed(), set.addr.trimmed(), corp, start});
            t.commit();
        }
        db::Transaction t(m_conn);
        m_conn.exec(QStringLiteral("insert into AcctSet (AcctCode, AcctName, Dates, IsShow, "
                                   "IsUse) values (?, ?, ?, 0, 0)"),
                    {code, name, start});
        t.commit();
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    return Created::Ok;
}

std::unique_ptr<db::Connection> AccountSetCatalog::openSetSystem(const QString& code) const {
    if (!isSafeCode(code))
        return nullptr;
    auto c = std::make_unique<db::Connection>();
    if (!OpenSystemDatabase(*c, setDir(code) + QStringLiteral("/SysData.mdb")))
        return nullptr;
    return c;
}

QStringList AccountSetCatalog::userCodes(const QString& code) const {
    auto sys = openSetSystem(code);
    return sys ? login::UserCodes(*sys) : QStringList();
}

QString AccountSetCatalog::userName(const QString& code, const QString& userCode) const {
    auto sys = openSetSystem(code);
    return sys ? login::UserName(*sys, userCode) : QString();
}

bool AccountSetCatalog::isSuperUser(const QString& code, const QString& userCode,
                                    const QString& password, int* waitSeconds) const {
    // Zeroed first, so a set that cannot be opened reports no wait.
    if (waitSeconds)
        *waitSeconds = 0;
    auto sys = openSetSystem(code);
    if (!sys)
        return false;
    const login::PasswordTry t =
        login::TryPassword(*sys, userCode, password, QStringLiteral("删除帐套"));
    if (waitSeconds)
        *waitSeconds = t.waitSeconds;
    // True only when TryPassword returns a user whose duty is the super-user one.
    return t.user && t.user->duty == QStringLiteral("超级用户");
}

AccountSetCatalog::Removed AccountSetCatalog::remove(const QString& rawCode,
                                                     const QString& openDataPath, QString* error) {
    const QString code = rawCode.trimmed();
    if (!isSafeCode(code))
        return Removed::BadCode;
    const QString dir = setDir(code);
    // Compared as absolute paths, so a relative spelling of the open set's folder also counts as
    // in use.
    if (!openDataPath.isEmpty() &&
        QFileInfo(openDataPath).absoluteFilePath() == QFileInfo(dir).absoluteFilePath())
        return Removed::InUse;
    if (QFileInfo::exists(dir)) {
        // Only the set's own folder, directly under Data/, is removed.
        const QString parent = QFileInfo(QFileInfo(dir).canonicalFilePath()).absolutePath();
        const QString dataRoot =
            QFileInfo(m_serverPath + QStringLiteral("Data")).canonicalFilePath();
        // Checking existence after removeRecursively catches a partial removal, which then fails
        // before the catalogue row is touched.
        if (parent != dataRoot || !QDir(dir).removeRecursively() || QFileInfo::exists(dir)) {
            if (error)
                *error = QStringLiteral("无法删除目录 ") + dir;
            return Removed::Failed;
        }
    }
    // A folder that is already gone still lets the row be deleted, so a set whose folder vanished
    // can be cleared from the list.
    try {
        m_conn.exec(QStringLiteral("delete from AcctSet where AcctCode = ?"), {code});
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return Removed::Failed;
    }
    return Removed::Ok;
}

std::optional<db::Journal> AccountSetCatalog::journalOf(const QString& file) {
    const QFileInfo info(file);
    const QString name = info.fileName();
    const QString folder = info.absolutePath();
    // For "srv/Data/A01/SysData.mdb", the folder passes isSetFolder, the catalogue is
    // "srv/AcctSet.mdb" and the code looked up is "A01".
    if ((name != u"GoodsManage.mdb" && name != u"SysData.mdb") || !isSetFolder(folder))
        return std::nullopt;
    const QString catalogue = QDir::cleanPath(
        folder + QStringLiteral("/../../AcctSet.mdb"));  // of the folder above Data/
    db::Connection c(catalogue);
    // A missing or unopenable catalogue falls back to the rollback journal, the same choice as for
    // any set that is not marked.
    if (!QFileInfo(catalogue).isFile() || !c.open())
        return db::Journal::Rollback;
    return isOnePc(c, QFileInfo(folder).fileName()) ? db::Journal::Wal : db::Journal::Rollback;
}

bool AccountSetCatalog::isOnePc(const db::Connection& catalogue, const QString& code) {
    try {
        // A catalogue of an older version has no such column: no set of it is marked.
        return !catalogue.column(QStringLiteral("AcctSet"), QStringLiteral("OnePc")).isEmpty() &&
               catalogue
                       .scalar(QStringLiteral("select OnePc from AcctSet where AcctCode = ?"),
                               {code})
                       .toInt() == 1;
    } catch (const db::DbError&) {
        // A catalogue that cannot be read also counts as not marked.
        return false;
    }
}

void AccountSetCatalog::setOnePc(const db::Connection& catalogue, const QString& code, bool onePc) {
    db::Transaction t(catalogue);
    // The column is added inside the same transaction as the update, so an older catalogue gains
    // it on first use, with 0 for every other set.
    if (catalogue.column(QStringLiteral("AcctSet"), QStringLiteral("OnePc")).isEmpty())
        catalogue.exec(
            QStringLiteral("alter table AcctSet add column OnePc integer not null default 0"));
    catalogue.exec(QStringLiteral("update AcctSet set OnePc = ? where AcctCode = ?"),
                   {onePc ? 1 : 0, code});
    t.commit();
}
