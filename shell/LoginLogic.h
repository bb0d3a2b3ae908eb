#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The users of the open account set, as the login, the lock and the rights windows read them.
struct UserRow {
    QString code;
    QString name;
    QString duty;
    QString password;  // the stored Argon2id hash; empty: no password
};

namespace login {

// The set's start date (AcctInfo's StartDate); invalid when it has none.
QDate StartDateOf(const db::Connection& sys);

QStringList UserCodes(const db::Connection& sys);
QStringList UserNames(const db::Connection& sys);
QString UserName(const db::Connection& sys, const QString& code);
// The user whose code and password (both trimmed) match; the password exactly, case included.
std::optional<UserRow> CheckPassword(const db::Connection& sys, const QString& code,
                                     const QString& password);
// A business date may not lie before the month of the books' start date (the first parameter
// row's StartDate); a set without a start date accepts any date.
bool BusinessDateAllowed(const db::Connection& sys, const QDate& date);
// The business date to offer on entering a set (a re-login into another one): the date in use
// when the set takes it, else today when it does, else the set's start date.
QDate BusinessDateFor(const db::Connection& sys, const QDate& current, const QDate& today);

}  // namespace login

// What the main window does after the login dialog and the business date: the month flags, the
// "进入" log row, the cost-price right of this program's user, the user's name and the account
// parameters, all into the login context.
namespace loginseq {

// Steps after the dialogs (login sequence steps 2 and 4 to 8; re-login steps 5 to 9).
void Enter(const QString& userCode);
void ReadMonthFlags();
void WriteLoginLog();
// Whether this program's user sees costs (the "SysCostPrice" right), decided here only.
void ApplyCostPriceRight();
// Shows again the cost columns an earlier version's login hid from everybody.
void RestoreCostLayouts(const db::Connection& sys);
void LoadAccountParameters();
// The user's rights rows, ordered by module (what the navigation window reads).
QList<QStringList> LoadUserModules();

// "<CorpName>     帐套名称：<AcctName>"
QString MainCaption();
// "当前用户：<UseName>"
QString StatusUser();
// "帐套名称: <AcctName>  业务日期:2024年1月5日 " (re-login: eleven blanks before 业务日期).
QString StatusAccount(bool relogin);
// "<year>年<month>月已经月结,不能再录入数据!"
QString MonthClosedMessage(const QDate& date);

}  // namespace loginseq
