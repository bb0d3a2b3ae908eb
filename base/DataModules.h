#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// May the user use this right of this module? The super user may do everything. Otherwise the
// user's row for the module decides, or, where he has none (a module added after his rights were
// set), the template rights a new user gets; a right the row lacks is refused. A module no row
// names is open to everyone when it is a window (a drill-down), and refused when its rights
// guard data or the set (查看成本价, backup, restore, the log, the super user's items of
// 【系统】). In a row only "ㄨ" refuses; an empty cell, "√" and "⊙" grant.
bool RightGranted(const db::Connection& sys, const QString& userCode, const QString& moduleId,
                  const QString& right);

// The system data module: the account set's system database and the account-set catalogue.
class TDMSystem {
public:
    TDMSystem() = default;
    // Reads ConSQL.ini in exeDir and opens <dataPath>/SysData.mdb and AcctSet.mdb in the catalogue
    // folder this PC's start settled on (the login context's ServerPath).
    // On failure shows its message and returns false; the caller ends the program.
    bool DataModuleCreate(const QString& exeDir, const QString& dataPath);
    // Reopens the system database on another account set (re-login).
    bool Reopen(const QString& dataPath, QString* error = nullptr);
    void Close();

    db::Connection& SysConn() { return m_sys; }
    db::Connection& AcctConn() { return m_acct; }
    // The old database password, kept as a setting of ConSQL.ini; SQLite files carry none.
    const QString& DatabasePassword() const { return m_dbPassword; }

    // May the logged-in user use this right of this module (RightGranted)? With show, a refusal
    // shows its message.
    bool CheckRight(const QString& moduleId, const QString& right, bool show);

    // A row of the system log: the user's name, the module's name, now, "进入" or "退出".
    void WriteLog(const QString& moduleName, const QString& type);

private:
    void writeKeptLog();

    db::Connection m_sys;
    // Log rows kept while the file's check holds it, in their order, and the file they belong to.
    QList<QVariantList> m_keptLog;
    QString m_keptLogFile;
    db::Connection m_acct;
    QString m_dbPassword;
};

// The business data module: the account set's business database.
class TDMData {
public:
    TDMData() = default;
    bool DataModuleCreate(const QString& dataPath);
    bool Reopen(const QString& dataPath, QString* error = nullptr);
    void Close();

    db::Connection& Conn() { return m_conn; }

    // True when the month of the date is not closed (Monstat has no row for it) and no earlier
    // year was carried into a new set (or is being carried) by the year-end.
    bool IsMonthOpen(const QDate& date);
    // The first day of the last month closed; invalid while none is.
    QDate LastClosedMonth();
    // The year-end claim of an earlier year that alone shuts the date's month (no month-end
    // closed it, no year was carried): "year|code", empty when none does.
    QString ClaimShutting(const QDate& date);

private:
    db::Connection m_conn;
};

// What fills the stock after each ledger row of a set saved before it was kept, as its upgrade
// adds the columns (the stock books fill it at start-up: only they know how a bill's kind moves
// the cost price). Inside the upgrade's transaction; reports how far it has come (work::report).
void SetStockAfterFill(std::function<void(const db::Connection&)> fill);

// Opens one of the system's databases (AcctSet.mdb, SysData.mdb or GoodsManage.mdb, told by the
// file name) after checking it is intact and holds the tables it needs. An upgrade of an older
// set reports how far it has come (work::report). On failure error names
// the file and the problem; unusable tells a damaged or foreign file from a missing one.
bool OpenSystemDatabase(db::Connection& conn, const QString& file, QString* error = nullptr,
                        bool* unusable = nullptr);

// The data modules of the running program (set by start-up).
TDMSystem& DMSystem();
TDMData& DMData();
// A bill date lies in the books: not before the start date of the account set and not in a
// closed month. A refusal shows its message.
bool CheckBillDate(const QDate& date);
// The refusal text of CheckBillDate, or empty when the date lies in the books.
QString BillDateRefusal(const QDate& date);
// What a new bill dated `date` is told when its month is closed, read afresh (another PC may
// have closed it since the login): the month, and after a year-end the set holding the new year.
// Empty while the month is open.
QString ClosedMonthNotice(const QDate& date);
// Every text that says a month is closed goes through here: after a year-end of date's year it
// goes on to name the set that holds the new year, where to enter bills instead.
QString ClosedMonthText(const QString& said, const QDate& date);
// A bill dated in a closed month cannot be saved: ClosedMonthText of the refusal.
QString ClosedMonthRefusal(const QDate& date);
// The refusal of a bill whose month was closed on another PC after the bill was begun: which
// month that was and from which month on the books are open.
QString ClosedSinceBegunRefusal(const QDate& date);
// Names the sets a year went to by the year-end ("code name"), or nothing; the closing code sets
// it at start (it keeps that table).
void SetCarriedYearLookup(std::function<std::optional<QString>(int year)> lookup);
// The refusal text of a right, or empty for a right without one.
QString RightRefusal(const QString& right);
