#include "base/DataModules.h"

#include "base/ActionLog.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "base/WorkProgress.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/FileCheck.h"
#include "platform/db/OpenHold.h"
#include "platform/db/SchemaUpgrade.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace {
const QString kConnectFailed = QStringLiteral("连接失败,请重新设置数据连接！");

// A file held by another PC past the wait, or refused by its hold (a share that does not keep the
// programs apart, a link, a pipe beside it), is said as such, not as a connection to set up anew.
QString shownFailure(const QString& error, bool unusable) {
    const bool said = unusable || error.contains(db::Connection::kBusyText) ||
                      error.contains(db::kNoLocksText) || error.contains(db::kOneShareText) ||
                      error.contains(db::kLinkText) || error.contains(db::kFolderLinkText) ||
                      error.contains(db::kNotFileText);
    return said ? error : kConnectFailed;
}

QString withSlash(QString p) {
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return p;
}

// The tables every version of a database of the named kind has: without them a file is not ours.
QStringList coreTables(const QString& name) {
    if (name == u"SysData.mdb")
        return {QStringLiteral("SystemUser"), QStringLiteral("UserModule"),
                QStringLiteral("AcctInfo"), QStringLiteral("SystemLog")};
    return {QStringLiteral("Goods"), QStringLiteral("GoodsStock"), QStringLiteral("Monstat")};
}

// The business tables kept by triggers, rebuilt from their sources the way their triggers add
// up the rows (the ledger, bills, receipts and payments, the money journal, the goods).
QList<db::DerivedTable> derivedTables(const QString& name) {
    if (name != u"GoodsManage.mdb")
        return {};
    // A bill's debt: its lines less its discount; a return takes its total off; a receipt or
    // payment pays, except the transfers that move debt without money, and its settlement
    // discount on the opening debt takes that off.
    static const QString debt = QStringLiteral(
        "insert into DebtMonth (Kind, Partner, Months, Owed, Paid) select * from ("
        "select 'C', a.Client, coalesce(substr(a.Dates, 1, 7), ''), coalesce((select "
        "sum(l.Sums) from DetailGsO l where l.BillNo = a.BillNo), 0) - coalesce(a.DecSum, 0), 0 "
        "from GoodsOut a where a.Client is not null "
        "union all select 'C', Client, coalesce(substr(Dates, 1, 7), ''), -coalesce(TotalSum, "
        "0), 0 from GoodsOutT where Client is not null "
        "union all select 'C', Client, coalesce(substr(Dates, 1, 7), ''), 0, coalesce(PaySum, 0) "
        "from GoodsGet where Client is not null and coalesce(PayType, '') not in ('预收转应收', "
        "'退货冲应收') "
        "union all select 'C', m.Client, coalesce(substr(m.Dates, 1, 7), ''), 0, l.ThisDecSum "
        "from DetailGet l join GoodsGet m on m.FundBillNo = l.FundBillNo where m.Client is not "
        "null and l.BillNo = '期初欠收' and coalesce(l.ThisDecSum, 0) <> 0 "
        "union all select 'S', a.Supplier, coalesce(substr(a.Dates, 1, 7), ''), coalesce((select "
        "sum(l.Sums) from DetailGsIn l where l.BillNo = a.BillNo), 0) - coalesce(a.DecSum, 0), 0 "
        "from GoodsIn a where a.Supplier is not null "
        "union all select 'S', Supplier, coalesce(substr(Dates, 1, 7), ''), -coalesce(TotalSum, "
        "0), 0 from GoodsInT where Supplier is not null "
        "union all select 'S', Supplier, coalesce(substr(Dates, 1, 7), ''), 0, coalesce(PaySum, "
        "0) from GoodsPay where Supplier is not null and coalesce(PayType, '') not in "
        "('预付转应付', '退货冲应付') "
        "union all select 'S', m.Supplier, coalesce(substr(m.Dates, 1, 7), ''), 0, l.ThisDecSum "
        "from DetailPay l join GoodsPay m on m.FundBillNo = l.FundBillNo where m.Supplier is not "
        "null and l.BillNo = '期初欠付' and coalesce(l.ThisDecSum, 0) <> 0) where true "
        "on conflict (Kind, Partner, Months) do update set "
        "Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4)");
    return {
        {QStringLiteral("GsInOutMonth"),
         {QStringLiteral("delete from GsInOutMonth"),
          QStringLiteral(
              "insert into GsInOutMonth (Months, GoodsId, StorageNo, InQty, InCostSum, OutQty, "
              "OutCostSum) select coalesce(substr(Dates, 1, 7), ''), coalesce(GoodsId, ''), "
              "coalesce(StorageNo, ''), coalesce(InQty, 0), coalesce(InCostSum, 0), "
              "coalesce(OutQty, 0), coalesce(OutCostSum, 0) from GsInOutDlt where true "
              "on conflict (GoodsId, StorageNo, Months) do update set "
              "InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + "
              "excluded.InCostSum, 4), "
              "OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + "
              "excluded.OutCostSum, 4)")}},
        {QStringLiteral("GsInOutQuarter"),
         {QStringLiteral("delete from GsInOutQuarter"),
          QStringLiteral(
              "insert into GsInOutQuarter (Quarters, GoodsId, StorageNo, InQty, InCostSum, OutQty, "
              "OutCostSum) select coalesce(substr(Dates, 1, 5) || printf('%02d', (substr(Dates, 6, "
              "2) - 1) / 3 * 3 + 1), ''), coalesce(GoodsId, ''), coalesce(StorageNo, ''), "
              "coalesce(InQty, 0), coalesce(InCostSum, 0), coalesce(OutQty, 0), "
              "coalesce(OutCostSum, 0) from GsInOutDlt where true "
              "on conflict (GoodsId, StorageNo, Quarters) do update set "
              "InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + "
              "excluded.InCostSum, 4), "
              "OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + "
              "excluded.OutCostSum, 4)")}},
        {QStringLiteral("DebtMonth"), {QStringLiteral("delete from DebtMonth"), debt}},
        {QStringLiteral("DebtTotal"),
         {QStringLiteral("delete from DebtTotal"),
          QStringLiteral("insert into DebtTotal (Kind, Partner, Owed, Paid) select Kind, "
                         "Partner, round(total(Owed), 4), round(total(Paid), 4) from DebtMonth "
                         "group by Kind, Partner")}},
        {QStringLiteral("FundGetPayMonth"),
         {QStringLiteral("delete from FundGetPayMonth"),
          QStringLiteral(
              "insert into FundGetPayMonth (AccountNo, Months, GetSum, PaySum) select "
              "coalesce(AccountNo, ''), coalesce(substr(Dates, 1, 7), ''), coalesce(GetSum, 0), "
              "coalesce(PaySum, 0) from FundGetPayDlt where true "
              "on conflict (AccountNo, Months) do update set "
              "GetSum = round(GetSum + excluded.GetSum, 4), PaySum = round(PaySum + "
              "excluded.PaySum, 4)")}},
        {QStringLiteral("GoodsFts"),
         {QStringLiteral("insert into GoodsFts (GoodsFts) values ('rebuild')")}},
    };
}

// The tables a database of the named kind must hold: those of the template beside the program,
// or the few every version has when the template cannot be read.
QStringList requiredTables(const QString& name) {
    if (name == u"AcctSet.mdb")
        return {QStringLiteral("AcctSet")};
    QStringList tables = db::tableNames(Login().ExeDir + name);
    if (tables.isEmpty())
        tables = coreTables(name);
    return tables;
}
}  // namespace

namespace {
std::function<void(const db::Connection&)>& stockAfterFill() {
    static std::function<void(const db::Connection&)> fill;
    return fill;
}

// The ledger's place of a row within its date: the rows of a set kept before it had one take the
// order they were saved in. The stock after each row, in that order: without it a stock's first
// save would value its whole history again.
QList<db::FilledColumn> filledColumns(const QString& name) {
    if (name != u"GoodsManage.mdb")
        return {};
    QList<db::FilledColumn> filled = {
        {QStringLiteral("GsInOutDlt"), QStringLiteral("Seq"),
         QStringLiteral("update GsInOutDlt set Seq = Id where Seq is null")}};
    if (stockAfterFill())
        filled.append({QStringLiteral("GsInOutDlt"), QStringLiteral("QtyAfter"), QString(),
                       stockAfterFill()});
    return filled;
}
}  // namespace

void SetStockAfterFill(std::function<void(const db::Connection&)> fill) {
    stockAfterFill() = std::move(fill);
}

bool OpenSystemDatabase(db::Connection& conn, const QString& file, QString* error, bool* unusable) {
    if (unusable)
        *unusable = false;
    // A set made by an older version gets what the template beside the program has since gained;
    // what the set holds stays as it is.
    const auto refuse = [&](const QString& problem) {
        conn.close();
        if (error)
            *error = QStringLiteral("数据文件不能使用: ") + QDir::toNativeSeparators(file) +
                     QStringLiteral("\n") + problem;
        if (unusable)
            *unusable = true;
        return false;
    };
    const QString name = QFileInfo(file).fileName();
    // A file cut off or not a database at all is refused before anything reads or copies it.
    if (QFileInfo(file).isFile()) {
        if (const QString header = db::headerProblem(file); !header.isEmpty())
            return refuse(header);
    }
    const bool unclean = db::mayHaveEndedUncleanly(file);
    if (name == u"SysData.mdb" || name == u"GoodsManage.mdb") {
        const QString tpl = Login().ExeDir + name;
        QString problem;
        if (!db::upgradeSchema(file, tpl, coreTables(name), derivedTables(name), nullptr, &problem,
                               filledColumns(name), work::report))
            return refuse(problem);
        // The pick lists' structures and the windows' columns of the template that the set
        // lacks (a column the program has since gained shows in an older set too).
        if (name == u"SysData.mdb" && QFileInfo(tpl).isFile() && QFileInfo(tpl) != QFileInfo(file))
            db::addTemplateRows(file, tpl,
                                {{QStringLiteral("tRctStr"), {QStringLiteral("RctCode")}},
                                 {QStringLiteral("TableStructure"),
                                  {QStringLiteral("TableCode"), QStringLiteral("ColumnsCode")}}});
    }
    if (QFileInfo(file).isFile()) {
        // Every page is read only where it pays: the header and the tables cost the same at any
        // size. A set's own files are read whole in the background once open, with their writes
        // held until that has passed (openSetFile), also after an unclean end; the small
        // catalogue is read whole at once then.
        const db::CheckDepth depth =
            unclean && name == u"AcctSet.mdb" ? db::CheckDepth::Quick : db::CheckDepth::Header;
        const QString problem = db::databaseProblem(file, requiredTables(name), depth);
        if (!problem.isEmpty())
            return refuse(problem);
    }
    conn.setPath(file);
    // The journal is the set's own, whatever path this opening takes (Connection::open).
    if (!conn.open(error))
        return false;
    return true;
}

namespace {
// Closes a set's file the program worked on; its check, if still running, ends with it.
void closeSetFile(db::Connection& conn) {
    if (!conn.path().isEmpty())
        db::filecheck::forget(conn.path());
    conn.close();
}

// Opens a set's SysData.mdb or GoodsManage.mdb for the program's work and starts its whole-file
// check, which holds every write into it until it has passed.
bool openSetFile(db::Connection& conn, const QString& file, QString* error,
                 bool* unusable = nullptr) {
    closeSetFile(conn);
    if (!OpenSystemDatabase(conn, file, error, unusable))
        return false;
    // A set that can only be read here opens for browsing, told so once (by its business file).
    if (const QString why = db::filecheck::standingRefusal(file);
        !why.isEmpty() && QFileInfo(file).fileName() == u"GoodsManage.mdb")
        ui::information(QString(), why);
    db::filecheck::start(file);
    return true;
}
}  // namespace

// Allocated once and never destroyed: the connection registry of the SQL layer may be gone
// before static destructors run. The exit sequence closes both modules.
TDMSystem& DMSystem() {
    static auto* m = new TDMSystem;
    return *m;
}

TDMData& DMData() {
    static auto* m = new TDMData;
    return *m;
}

bool TDMSystem::DataModuleCreate(const QString& exeDir, const QString& dataPath) {
    const QString iniPath = withSlash(exeDir) + QStringLiteral("ConSQL.ini");
    if (!QFileInfo(iniPath).isFile()) {
        ShowInfo(QStringLiteral("系统无法找到配置文件！"));
        return false;
    }
    const text::IniFile ini(iniPath);
    // The catalogue folder this PC's start settled on: the shared settings file may name another
    // PC's way to the folder by now.
    const QString server = withSlash(Login().ServerPath);
    m_dbPassword = ini.value(QStringLiteral("Database"), QStringLiteral("Password"));
    QString err;
    bool unusable = false;
    if (!openSetFile(m_sys, withSlash(dataPath) + QStringLiteral("SysData.mdb"), &err, &unusable)) {
        ui::error(QString(), shownFailure(err, unusable));
        return false;
    }
    if (!OpenSystemDatabase(m_acct, server + QStringLiteral("AcctSet.mdb"), &err)) {
        ui::error(QString(), err);
        return false;
    }
    return true;
}

bool TDMSystem::Reopen(const QString& dataPath, QString* error) {
    return openSetFile(m_sys, withSlash(dataPath) + QStringLiteral("SysData.mdb"), error);
}

void TDMSystem::Close() {
    closeSetFile(m_sys);
    m_acct.close();
}

QString RightRefusal(const QString& right) {
    static const QList<QPair<QString, QString>> words = {
        {QStringLiteral("RBrow"), QStringLiteral("查询")},
        {QStringLiteral("RAdd"), QStringLiteral("新增")},
        {QStringLiteral("REdit"), QStringLiteral("修改")},
        {QStringLiteral("RDelete"), QStringLiteral("删除")},
        {QStringLiteral("RRun"), QStringLiteral("运行")},
        {QStringLiteral("RPrint"), QStringLiteral("打印")},
    };
    for (const auto& [name, word] : words)
        if (name.compare(right, Qt::CaseInsensitive) == 0)
            return QStringLiteral("对不起,你没有") + word + QStringLiteral("权限!");
    return {};
}

namespace {
// The modules whose rights guard data or the set rather than a window: costs, backup and restore,
// the log and its purge, and the super user's items of 【系统】.
bool guardsTheSet(const QString& moduleId) {
    static const QStringList modules = {
        QStringLiteral("SysCostPrice"),   QStringLiteral("SysBackup"),
        QStringLiteral("SysRestore"),     QStringLiteral("FrmLog"),
        QStringLiteral("FrmRightSet"),    QStringLiteral("FrmParameter"),
        QStringLiteral("FrmClearData"),   QStringLiteral("FrmMonthStat"),
        QStringLiteral("FrmMonthStatRe"), QStringLiteral("FrmYearStat")};
    return modules.contains(moduleId.trimmed(), Qt::CaseInsensitive);
}
}  // namespace

bool RightGranted(const db::Connection& sys, const QString& userCode, const QString& moduleId,
                  const QString& right) {
    const auto granted = [&](QSqlQuery& q) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).compare(right.trimmed(), Qt::CaseInsensitive) == 0)
                return q.value(i).toString() != QStringLiteral("ㄨ");
        return false;
    };
    // One read of the file for the whole answer, not one per statement.
    const db::ReadTransaction read(sys);
    // The user's own row decides, the super user's too.
    QSqlQuery own =
        sys.exec(QStringLiteral("select * from UserModule where UseCode = ? and ModuleId = ?"),
                 {userCode, moduleId});
    if (own.next())
        return granted(own);
    // Without one the super user has the right; anyone else gets what the template rights give
    // every new user (a module added after his rights were set).
    if (sys.scalar(QStringLiteral("select Duty from SystemUser where UseCode = ?"), {userCode})
            .toString() == QStringLiteral("超级用户"))
        return true;
    QSqlQuery templ = sys.exec(
        QStringLiteral("select * from UserModule where UseCode = '000000' and ModuleId = ?"),
        {moduleId});
    if (templ.next())
        return granted(templ);
    // A right that guards the set or its data is the super user's alone where no row names it
    // (an older set, template rows lost): never open to every clerk.
    if (guardsTheSet(moduleId))
        return false;
    // A window no rights row of anyone names (a drill-down) is not under rights.
    return !sys.scalar(QStringLiteral("select 1 from UserModule where ModuleId = ? limit 1"),
                       {moduleId})
                .isValid();
}

bool TDMSystem::CheckRight(const QString& moduleId, const QString& right, bool show) {
    const bool granted = RightGranted(m_sys, Login().UseCode, moduleId, right);
    if (!granted && show) {
        const QString msg = RightRefusal(right.trimmed());
        if (!msg.isEmpty())
            ui::information(QString(), msg);
    }
    return granted;
}

void TDMSystem::WriteLog(const QString& moduleName, const QString& type) {
    const QVariantList row = {Login().UseCode, Login().UseName, moduleName, type,
                              QDateTime::currentDateTime()};
    // Opening a window while the file check holds the file must not wait for it: the row is
    // written once it has passed (never into a file it found damaged, nor into another set's).
    if (m_keptLogFile != m_sys.path()) {
        m_keptLog.clear();
        m_keptLogFile = m_sys.path();
    }
    m_keptLog << row;
    db::filecheck::afterPassing(m_sys.path(), [this] { writeKeptLog(); });
}

void TDMSystem::writeKeptLog() {
    if (m_keptLogFile != m_sys.path() || !m_sys.isOpen())
        return;
    while (!m_keptLog.isEmpty()) {
        const QVariantList& r = m_keptLog.first();
        InsertLogRow(m_sys, r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                     r[4].toDateTime());
        m_keptLog.removeFirst();
    }
}

bool TDMData::DataModuleCreate(const QString& dataPath) {
    QString err;
    bool unusable = false;
    if (!openSetFile(m_conn, withSlash(dataPath) + QStringLiteral("GoodsManage.mdb"), &err,
                     &unusable)) {
        ui::error(QString(), shownFailure(err, unusable));
        return false;
    }
    return true;
}

bool TDMData::Reopen(const QString& dataPath, QString* error) {
    return openSetFile(m_conn, withSlash(dataPath) + QStringLiteral("GoodsManage.mdb"), error);
}

void TDMData::Close() {
    closeSetFile(m_conn);
}

bool TDMData::IsMonthOpen(const QDate& date) {
    // Once the year-end of an earlier year began (its claim is noted before anything is copied),
    // a later month belongs to the new set: the set carried out of it would miss the bill.
    static thread_local const db::Statement closed(
        QStringLiteral("select 1 from Monstat where Years = ? and Months = ? union all "
                       "select 1 from YearCarried where Years < ? union all "
                       "select 1 from YearClaim where Years < ? limit 1"));
    return !m_conn.scalar(closed, {date.year(), date.month(), date.year(), date.year()}).isValid();
}

QString TDMData::ClaimShutting(const QDate& date) {
    static thread_local const db::Statement claim(QStringLiteral(
        "select Years || '|' || AcctCode from YearClaim where Years < ? and not exists (select 1 "
        "from Monstat where Years = ? and Months = ?) and not exists (select 1 from YearCarried "
        "where Years < ?) order by Years limit 1"));
    return m_conn.scalar(claim, {date.year(), date.year(), date.month(), date.year()}).toString();
}

QDate TDMData::LastClosedMonth() {
    static thread_local const db::Statement last(QStringLiteral(
        "select Years, Months from Monstat order by Years desc, Months desc limit 1"));
    const QVariantList r = m_conn.row(last);
    if (r.size() < 2)
        return {};
    return QDate(r[0].toInt(), r[1].toInt(), 1);
}

QString BillDateRefusal(const QDate& date) {
    const QDate start = Login().StartDate;
    if (start.isValid() && date < start)
        return QStringLiteral("录单日期小于建帐日期,请重新输入!");
    if (!DMData().IsMonthOpen(date))
        return ClosedMonthRefusal(date);
    return {};
}

QString ClosedSinceBegunRefusal(const QDate& date) {
    const QDate last = DMData().LastClosedMonth();
    const QDate open = last.isValid() ? last.addMonths(1) : date;
    // After a year-end (or while one runs) no later month of this set is open: the refusal names
    // the set that holds the new year instead of a month that cannot be used either.
    if (!DMData().IsMonthOpen(open))
        return ClosedMonthRefusal(date);
    return ClosedMonthText(QStringLiteral("%1年%2月已在另一台电脑上月结(在这张单据开始录入之后),"
                                          "这张单据不能再存入该月。现在未月结的月份从%3年%4月起,"
                                          "请将录单日期改到%3年%4月或以后再保存。")
                               .arg(date.year())
                               .arg(date.month())
                               .arg(open.year())
                               .arg(open.month()),
                           date);
}

QString ClosedMonthRefusal(const QDate& date) {
    return ClosedMonthText(QStringLiteral("此月数据已经月结,请将录单日期修改正确!"), date);
}

namespace {
std::function<std::optional<QString>(int)>& carriedYearLookup() {
    static std::function<std::optional<QString>(int)> lookup;
    return lookup;
}
}  // namespace

void SetCarriedYearLookup(std::function<std::optional<QString>(int year)> lookup) {
    carriedYearLookup() = std::move(lookup);
}

QString ClosedMonthText(const QString& said, const QDate& date) {
    // A year-end's claim, not a closing, shuts the month: the claim is named, not a month-end.
    if (date.isValid() && DMData().Conn().isOpen())
        if (const QString claim = DMData().ClaimShutting(date); !claim.isEmpty())
            return QStringLiteral(
                       "%1年的年结(新帐套 %2)已经开始,%3年及以后的单据不能在此帐套中存盘。"
                       "若这次年结已经中止,请重新登录此帐套,按提示清除年结标记。")
                .arg(claim.section(u'|', 0, 0), claim.section(u'|', 1))
                .arg(claim.section(u'|', 0, 0).toInt() + 1);
    QString text = said;
    // A date of the year after a carried one is the new set's too.
    const auto& lookup = carriedYearLookup();
    for (int year : {date.year(), date.year() - 1})
        if (lookup && date.isValid())
            if (const std::optional<QString> sets = lookup(year))
                return text + QStringLiteral(
                                  "\n%1年已经年结,新年度的数据在帐套 %2 中,"
                                  "请用\"重新登录\"换到该帐套录入。")
                                  .arg(year)
                                  .arg(*sets);
    return text;
}

QString ClosedMonthNotice(const QDate& date) {
    if (!date.isValid() || DMData().IsMonthOpen(date))
        return {};
    return ClosedMonthText(QStringLiteral("%1年%2月已经月结,这个月的单据不能再存盘,"
                                          "请将录单日期改为未月结的月份!")
                               .arg(date.year())
                               .arg(date.month()),
                           date);
}

bool CheckBillDate(const QDate& date) {
    const QString refusal = BillDateRefusal(date);
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal);
    return false;
}
