/*
 * Reads the account set's users and start date for the login dialog, and runs the steps after it:
 * loginseq::Enter sets the user code in the shared login context, reads the month flags, writes
 * the entry log row, settles the cost-price right and its layouts, fills in the user's name and
 * loads the account parameters. Every loginseq step reads or writes that one context, so Enter
 * runs them in a fixed order and reads the month flags again when a year-end claim was dropped.
 * The caption and status texts are built from the filled context.
 */
#include "shell/LoginLogic.h"

#include "shell/AccountParameters.h"
#include "shell/YearEnd.h"

#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/PasswordHash.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace login {

namespace {
// Reads one column of every SystemUser row in rowid order, so the lists from UserCodes and
// UserNames match entry by entry. The column name goes into the SQL text as it is; only the two
// callers below pass it.
QStringList userColumn(const db::Connection& sys, const QString& column) {
    QStringList values;
    QSqlQuery q = sys.exec(QStringLiteral("select ") + column +
                           QStringLiteral(" from SystemUser order by rowid"));
    while (q.next())
        values << q.value(0).toString();
    return values;
}
}  // namespace

QStringList UserCodes(const db::Connection& sys) {
    return userColumn(sys, QStringLiteral("UseCode"));
}

QStringList UserNames(const db::Connection& sys) {
    return userColumn(sys, QStringLiteral("UseName"));
}

QString UserName(const db::Connection& sys, const QString& code) {
    return sys.scalar(QStringLiteral("select UseName from SystemUser where UseCode = ?"), {code})
        .toString();
}

// Both code and password are trimmed. An unknown code and a wrong password give the same empty
// result, so the caller cannot tell them apart. The stored value is checked by
// text::verifyPassword, not compared as text.
std::optional<UserRow> CheckPassword(const db::Connection& sys, const QString& code,
                                     const QString& password) {
    QSqlQuery q = sys.exec(QStringLiteral("select UseCode, UseName, Duty, Passwords from "
                                          "SystemUser where UseCode = ?"),
                           {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    UserRow u{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
              q.value(3).toString()};
    if (!text::verifyPassword(u.password, password.trimmed()))
        return std::nullopt;
    return u;
}

QDate StartDateOf(const db::Connection& sys) {
    return text::parseDate(
        sys.scalar(QStringLiteral("select StartDate from AcctInfo order by rowid")).toString());
}

// Only year and month are compared, never the day: with a start date of 2023-05-10, 2023-05-01 is
// allowed and 2023-04-30 is not.
bool BusinessDateAllowed(const db::Connection& sys, const QDate& date) {
    const QDate start = StartDateOf(sys);
    if (!start.isValid())
        return true;
    return date.year() > start.year() ||
           (date.year() == start.year() && date.month() >= start.month());
}

// Example with start 2023-05-10: a current date of 2023-03-01 is refused and today, 2024-01-05, is
// returned; if today also lay before May 2023, the start date itself would be. An invalid current
// date skips the first test.
QDate BusinessDateFor(const db::Connection& sys, const QDate& current, const QDate& today) {
    if (current.isValid() && BusinessDateAllowed(sys, current))
        return current;
    if (BusinessDateAllowed(sys, today))
        return today;
    const QDate start = StartDateOf(sys);
    return start.isValid() ? start : today;
}

}  // namespace login

namespace loginseq {

// Each step writes into the shared login context, so UseCode is set before the others run.
void Enter(const QString& userCode) {
    LoginContext& ctx = Login();
    ctx.UseCode = userCode;
    ReadMonthFlags();
    WriteLoginLog();
    ApplyCostPriceRight();
    ctx.UseName = login::UserName(DMSystem().SysConn(), userCode);
    LoadAccountParameters();
    // A year-end claim no year-end holds (one stopped, or brought by a restored backup) shuts
    // every later month: named and offered to be dropped as the set is entered.
    if (OfferToDropDeadYearClaims(DMData().Conn(), DMSystem().AcctConn(), ctx.ServerPath))
        ReadMonthFlags();
}

// MonthOpen depends on ctx.SysDate, so the business date must already be set. AnyMonthClosed is
// true as soon as Monstat holds any row.
void ReadMonthFlags() {
    LoginContext& ctx = Login();
    ctx.MonthOpen = DMData().IsMonthOpen(ctx.SysDate);
    ctx.AnyMonthClosed =
        DMData().Conn().scalar(QStringLiteral("select 1 from Monstat limit 1")).isValid();
}

void WriteLoginLog() {
    Login().LoginTime = QDateTime::currentDateTime();
    DMSystem().WriteLog(QStringLiteral("系统"), QStringLiteral("进入"));
}

void ApplyCostPriceRight() {
    // Decided for this program's user only: the layouts are shared by every PC of the set.
    SetUserSeesCosts(
        DMSystem().CheckRight(QStringLiteral("SysCostPrice"), QStringLiteral("RRun"), false));
    // Runs whatever the right said: the right changes only this program's view, not the shared
    // layouts.
    RestoreCostLayouts(DMSystem().SysConn());
}

void RestoreCostLayouts(const db::Connection& sys) {
    // Earlier versions hid these columns from everybody at a login without the right, and took
    // them out of the layout dialog (isshow), which the dialog itself never does.
    static const QString where = QStringLiteral(
        " where isshow = 0 and ((ColumnsCode in ('Price', 'Sums') and TableCode in ('DetailGsC', "
        "'DetailOtherIn', 'DetailOtherOut', 'QryCheckGoods', 'QryOtherIn', 'QryOtherOut')) or "
        "(ColumnsCode in ('CostPrice', 'CostSum', 'Sums') and TableCode in ('QryStock', "
        "'QryStockCang', 'QryStockTotal', 'QryStockZong')))");
    // Checked before writing, so a login with nothing to restore makes no write to the system
    // database.
    if (!sys.scalar(QStringLiteral("select 1 from TableStructure") + where +
                    QStringLiteral(" limit 1"))
             .isValid())
        return;
    sys.exec(QStringLiteral("update TableStructure set IsVisible = 1, isshow = 1") + where);
}

void LoadAccountParameters() {
    LoginContext& ctx = Login();
    const db::Connection& sys = DMSystem().SysConn();
    params::AccountParameters p;
    // When no parameters are stored for the set, a default AcctInfo row is inserted and the
    // context takes default values directly. The function then returns before the start fields are
    // read.
    if (!params::Load(sys, ctx.AcctName, &p)) {
        sys.exec(QStringLiteral("insert into AcctInfo (AcctName, CorpName, QuantDeci, PriceDeci, "
                                "SumDeci, IfExcess, IfBackup, IfAlert, IfTaxPrice, ReportTitle, "
                                "BillLen, IsStart, StartDate) "
                                "values (?, ?, 2, 2, 2, 1, 1, 1, 0, ?, 80, 0, ?)"),
                 {ctx.AcctName, QStringLiteral("XX商贸公司"), QStringLiteral("例子公司之一"),
                  text::dateText(ctx.SysDate)});
        ctx.CorpName = QStringLiteral("栖木进销存管理系统6.0");
        ctx.TaxRate = 0;
        ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
        ctx.IfExcess = ctx.IfBackup = ctx.IfAlert = true;
        ctx.IfTaxPrice = false;
        ctx.ReportTitle = QStringLiteral("XX商贸公司");
        ctx.BillLen = 80;
        ctx.IsStart = false;
        ctx.StartDate = ctx.SysDate;
        return;
    }
    params::Apply(p, ctx);
    // IsStart and StartDate are read from AcctInfo on their own; with no matching row the context
    // keeps its earlier values.
    QSqlQuery q =
        sys.exec(QStringLiteral("select IsStart, StartDate from AcctInfo where AcctName = ?"),
                 {ctx.AcctName});
    if (q.next()) {
        ctx.IsStart = q.value(0).toBool();
        ctx.StartDate = text::parseDate(q.value(1).toString());
    }
}

QList<QStringList> LoadUserModules() {
    QList<QStringList> rows;
    QSqlQuery q = DMSystem().SysConn().exec(
        QStringLiteral("select ModuleId, ModuleName, RBrow, RAdd, REdit, RDelete, RPrint, RRun "
                       "from UserModule where UseCode = ? order by ModuleId"),
        {Login().UseCode});
    // Each row holds the eight selected columns as text, in the select's order, ModuleId first and
    // RRun last.
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

QString MainCaption() {
    return Login().CorpName + QStringLiteral("     帐套名称：") + Login().AcctName;
}

QString StatusUser() {
    return QStringLiteral("当前用户：") + Login().UseName;
}

// The date is not zero-padded: 5 January 2024 gives 2024年1月5日. relogin only widens the gap before
// the date label.
QString StatusAccount(bool relogin) {
    const QDate d = Login().SysDate;
    return QStringLiteral("帐套名称: ") + Login().AcctName +
           (relogin ? QStringLiteral("           业务日期:") : QStringLiteral("  业务日期:")) +
           QStringLiteral("%1年%2月%3日 ").arg(d.year()).arg(d.month()).arg(d.day());
}

QString MonthClosedMessage(const QDate& date) {
    return QStringLiteral("%1年%2月已经月结,不能再录入数据!").arg(date.year()).arg(date.month());
}

}  // namespace loginseq
