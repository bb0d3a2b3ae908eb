#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Journal.h"

#include <QDate>
#include <QList>
#include <QString>

struct AccountSetRow {
    QString code;
    QString name;
    QString dates;
};

struct NewAccountSet {
    QString code;
    QString name;
    QString corp;
    QString tel;
    QString addr;
    QDate start;
};

// The account-set catalogue (AcctSet.mdb in the catalogue folder) and the sets' folders
// Data/<code> with their two databases. A code is a plain folder name; nothing outside Data/
// is ever created or removed.
class AccountSetCatalog {
public:
    enum class Created { Ok, BadCode, BadName, Duplicate, Failed };
    enum class Removed { Ok, BadCode, InUse, Failed };

    // exeDir holds the template databases; serverPath the catalogue and Data/.
    AccountSetCatalog(QString exeDir, QString serverPath);

    bool open(QString* error = nullptr);
    void close() { m_conn.close(); }
    // A catalogue on a network path offers no creation or deletion.
    bool isNetworkPath() const;

    QList<AccountSetRow> list() const;
    // The set whose books start in the latest year (after a year-end, the new year's), the first
    // listed of those; empty when no set's start can be read.
    QString newestYearSet() const;
    // Letters, digits, "-" and "_", at most 30 characters.
    static bool isSafeCode(const QString& code);
    // Why a code typed for a new set is refused, empty when it is taken: a safe code
    // (isSafeCode) that shows something and that a Windows PC can open as a folder (no device
    // name such as CON, NUL, COM1 or LPT1).
    static QString codeRefusal(const QString& code);
    // Why a name typed for a set is refused (control or unseen characters, more than 60
    // characters), empty when it is taken.
    static QString nameRefusal(const QString& name);
    // A set's folder: <catalogue folder>/Data/<safe code>, no "." or ".." anywhere in the path.
    static bool isSetFolder(const QString& dataPath);
    // Empty for a code that is not safe.
    QString setDir(const QString& code) const;

    // Makes Data/<code> from the templates, writes the set's parameters and then its catalogue
    // row; on any failure nothing of it is left behind. A code or name that the rules refuse
    // gives BadCode or BadName with the rule's words in error.
    Created create(const NewAccountSet& set, QString* error = nullptr);

    // The users of a set and the super-user check that guards its deletion; a password is
    // checked as at the login (login::TryPassword): *waitSeconds above 0 when the wait after
    // wrong ones is not over; the busy DbError when another program holds the set's file.
    QStringList userCodes(const QString& code) const;
    QString userName(const QString& code, const QString& userCode) const;
    bool isSuperUser(const QString& code, const QString& userCode, const QString& password,
                     int* waitSeconds = nullptr) const;

    // Removes the set's folder and then its catalogue row. openDataPath is the folder of the
    // set the program works in (refused).
    Removed remove(const QString& code, const QString& openDataPath = {}, QString* error = nullptr);

    // The journal of a set's databases, kept in its catalogue row: the write-ahead log only for a
    // set marked as used on this computer alone, the rollback journal for every other set; none
    // for another file. The rule every opener follows (db::setJournalRule).
    static std::optional<db::Journal> journalOf(const QString& file);
    static bool isOnePc(const db::Connection& catalogue, const QString& code);
    // Takes effect when the set is next opened. Throws DbError.
    static void setOnePc(const db::Connection& catalogue, const QString& code, bool onePc);

private:
    std::unique_ptr<db::Connection> openSetSystem(const QString& code) const;

    QString m_exeDir;
    QString m_serverPath;
    db::Connection m_conn;
};
