#include "shell/YearEnd.h"

#include "base/ActionLog.h"
#include "platform/db/DbError.h"
#include "platform/db/FileCheck.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "reports/MonthClosing.h"
#include "shell/AccountSets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Master tables: their Id is the record's code and is carried over.
const QStringList kMasters = {
    QStringLiteral("BriefSet"),    QStringLiteral("Client"),   QStringLiteral("Department"),
    QStringLiteral("Fare"),        QStringLiteral("Goods"),    QStringLiteral("MoneySort"),
    QStringLiteral("Operationer"), QStringLiteral("PayMode"),  QStringLiteral("Storage"),
    QStringLiteral("Supplier"),    QStringLiteral("OtherType")};

const QString kWorkPrefix = QStringLiteral(".yearend-");
const QString kPendingNote = QStringLiteral("YearEnd.pending");

// Finishes what the note in the set's folder names: the catalogue row (unless it is there
// already), then the note in the set the year came from that its year was carried (its December
// stays closed), and only then removes the note. Each step may be done twice, so a kill at any
// point is finished by the next start.
bool registerSet(const db::Connection& catalogue, const QString& folder, QString* error) {
    const QString notePath = folder + u'/' + kPendingNote;
    const text::IniFile note(notePath);
    const auto value = [&note](const char* key) {
        return note.value(QStringLiteral("YearEnd"), QString::fromLatin1(key));
    };
    const QString code = value("Code");
    const QString from = value("From");
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (code != QFileInfo(folder).fileName() ||
        (!from.isEmpty() && (!AccountSetCatalog::isSafeCode(from) || from == code)))
        return fail(QStringLiteral("年结记录与目录不符: ") + notePath);
    try {
        db::Transaction t(catalogue);
        if (!catalogue.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {code})
                 .isValid())
            catalogue.exec(QStringLiteral("insert into AcctSet (AcctCode, AcctName, Dates, IsShow, "
                                          "IsUse) values (?, ?, ?, 0, 0)"),
                           {code, value("Name"), value("Dates")});
        t.commit();
        // A note written by an older version names no set it came from; a set deleted since
        // has no December left to keep closed.
        const QString source =
            QFileInfo(folder).absolutePath() + u'/' + from + QStringLiteral("/GoodsManage.mdb");
        if (!from.isEmpty() && QFileInfo(source).isFile()) {
            db::Connection c(source);
            QString err;
            if (!c.open(&err))
                return fail(err);
            reports::MonthClosing(c).noteCarried(
                {value("Year").toInt(), code, value("Name"), text::parseDate(value("Dates"))});
        }
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    QFile::remove(notePath);
    // Kept on disk, the note would only make the next start do all of it once more.
    if (!db::syncFolder(folder))
        return fail(db::unsyncedFolderText(folder));
    return true;
}

// The first bill (or balance adjustment) dated after the year's last day, as "number (date)";
// empty when there is none. The new set opens with the closing figures of December, so a later
// bill left here would be in neither year whole: its goods in the stock carried over, its debt
// or money not. A balance adjustment cannot be deleted; the adjustments of an account that add
// up to nothing change no figure and count as none, so a second one taking the first back is
// the way out.
struct LaterBill {
    QString text;
    QString account;  // of a balance adjustment
    double net = 0;   // what the account's later adjustments add up to
};

LaterBill firstLaterBill(const db::Connection& business, int year) {
    const QString last = text::dateText(QDate(year, 12, 31));
    QStringList parts;
    QVariantList values;
    for (const auto& [name, number] : NumberedBillTables(business)) {
        parts << QStringLiteral(
                     "select Dates, %1 as No, null as Account, 0 as Net from %2 where "
                     "Dates > ?")
                     .arg(number, name);
        values << last;
    }
    parts << QStringLiteral(
        "select min(Dates) as Dates, '余额调整 ' || coalesce(AccountId, '') as No, "
        "coalesce(AccountId, '') as Account, R(sum(Sums), 4) as Net from DltAccount where Dates > "
        "? group by AccountId "
        "having R(sum(Sums), 4) <> 0");
    values << last;
    QSqlQuery q = business.exec(QStringLiteral("select No, Dates, Account, Net from (") +
                                    parts.join(QStringLiteral(" union all ")) +
                                    QStringLiteral(") order by Dates, No limit 1"),
                                values);
    if (!q.next())
        return {};
    return {q.value(0).toString() + QStringLiteral(" (") + q.value(1).toString() + u')',
            q.value(2).toString(), q.value(3).toDouble()};
}

YearEndResult refused(const QString& message, bool focusCode = false) {
    return {YearEndResult::Kind::Refused, message, focusCode};
}

YearEndResult failed(const QString& message, bool setMade = false) {
    return {YearEndResult::Kind::Failed, message, false, setMade};
}

bool isCarried(const db::Connection& business, int year, const QString& code) {
    for (const auto& c : reports::MonthClosing(business).carriedYears())
        if (c.year == year && c.code.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A claim of a year by a year-end that may still finish: its work folder is there (other than
// the asking one's own), its set waits to be registered, or the catalogue holds it.
bool claimLive(const db::Connection& catalogue, const QString& dataRoot, const QString& code,
               const QString& ownWork) {
    if (catalogue.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {code})
            .isValid())
        return true;
    if (QFileInfo::exists(dataRoot + u'/' + code + u'/' + kPendingNote))
        return true;
    const QStringList work =
        QDir(dataRoot).entryList({kWorkPrefix + code + QStringLiteral("-*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::any_of(work.begin(), work.end(), [&](const QString& f) { return f != ownWork; });
}

// The claim of the year this year-end made: given up again unless the new set was made.
struct ClaimedYear {
    const db::Connection& business;
    int year;
    QString code;
    bool made = false;
    bool kept = false;
    ~ClaimedYear() {
        if (!made || kept)
            return;
        try {
            business.exec(QStringLiteral("delete from YearClaim where Years = ? and AcctCode = ?"),
                          {year, code});
        } catch (const db::DbError&) {
            // Left behind, it is taken over by the next year-end (no folder holds it).
        }
    }
};

QString withSlash(QString p) {
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

// Copies the rows of every carried table from the attached source "src" into the new database.
void copyTables(const db::Connection& target, const db::Connection& source) {
    for (const QString& table : YearEndTables()) {
        if (!target.hasTable(table) || !source.hasTable(table))
            continue;
        const QString name = target.checkedTable(table);
        const bool master = kMasters.contains(table, Qt::CaseInsensitive);
        QStringList common;
        for (const QString& column : target.columns(name)) {
            if (!master && column.compare(u"ID", Qt::CaseInsensitive) == 0)
                continue;  // the new table numbers its rows itself
            if (!source.column(table, column).isEmpty())
                common << column;
        }
        target.execute(QStringLiteral("delete from main.%1").arg(name));
        if (common.isEmpty())
            continue;
        const QString list = common.join(QStringLiteral(", "));
        target.execute(
            QStringLiteral("insert into main.%1 (%2) select %2 from src.%1").arg(name, list));
    }
}

// The opening figures of the new year: December's closing balances and debts, the stock as it
// stands.
void writeOpenings(const db::Connection& c, int year) {
    const QVariantList dec{year, 12};
    c.execute(QStringLiteral("delete from FirstStock"));
    c.execute(
        QStringLiteral("insert into FirstStock (GoodsId, StorageNo, Quantity, Price, Sums) "
                       "select GoodsId, StorageNo, Quantity, CostPrice, CostSum "
                       "from GoodsStock order by GoodsId, StorageNo"));
    // The stock is all opening in the new set: opening + ledger (empty) = balance.
    c.execute(
        QStringLiteral("update GoodsStock set FirstQty = Quantity, FirstPrice = CostPrice, "
                       "FirstSum = CostSum"));
    c.execute(QStringLiteral("delete from FirstAccount"));
    c.execute(QStringLiteral("delete from AccountSet"));
    c.execute(QStringLiteral("insert into FirstAccount (Id, BalanceSum) select AccountNo, "
                             "LastSum from MonBalance where Years = ? and Months = ?"),
              dec);
    c.execute(QStringLiteral("insert into AccountSet (Id, BalanceSum, FirstSum) select AccountNo, "
                             "LastSum, LastSum from MonBalance where Years = ? and Months = ?"),
              dec);
    const QString first = text::dateText(QDate(year + 1, 1, 1));
    for (const QString& partner : {QStringLiteral("Client"), QStringLiteral("Supplier")})
        c.execute(QStringLiteral("update %1 set FirstOwe = (select m.NotPay from MonAccount m "
                                 "where m.Years = ? and m.Months = 12 and m.%1 = %1.Id), "
                                 "Balance = 0, FirstDate = ? "
                                 "where exists (select 1 from MonAccount m where m.Years = ? "
                                 "and m.Months = 12 and m.%1 = %1.Id)")
                      .arg(partner),
                  {year, first, year});
    c.execute(QStringLiteral("delete from MonBalance"));
    c.execute(QStringLiteral("delete from MonAccount"));
}

// The new set keeps the current set's parameters, under its own name and starting with the year.
void writeParameters(const db::Connection& system, const QString& newSystem, const QString& name,
                     int year) {
    db::Connection c(newSystem);
    QString err;
    if (!c.open(&err))
        throw db::DbError(err);
    c.exec(QStringLiteral("attach database ? as src"), {system.path()});
    {
        db::Transaction t(c);
        c.execute(QStringLiteral("delete from main.AcctInfo"));
        const QStringList columns = c.columns(QStringLiteral("AcctInfo"));
        QStringList common;
        for (const QString& column : columns)
            if (!system.column(QStringLiteral("AcctInfo"), column).isEmpty())
                common << column;
        c.execute(QStringLiteral("insert into main.AcctInfo (%1) select %1 from src.AcctInfo "
                                 "limit 1")
                      .arg(common.join(QStringLiteral(", "))));
        if (c.scalar(QStringLiteral("select count(*) from main.AcctInfo")).toInt() == 0)
            c.execute(QStringLiteral("insert into main.AcctInfo (AcctName) values (?)"), {name});
        c.execute(QStringLiteral("update main.AcctInfo set AcctName = ?, IsStart = 1, "
                                 "StartDate = ?"),
                  {name, text::dateText(QDate(year + 1, 1, 1))});
        // The same people keep working in the new year, with the rights they had.
        for (const QString& table : {QStringLiteral("SystemUser"), QStringLiteral("UserModule")}) {
            QStringList shared;
            for (const QString& column : c.columns(table))
                if (!system.column(table, column).isEmpty())
                    shared << column;
            c.execute(QStringLiteral("delete from main.%1").arg(table));
            c.execute(QStringLiteral("insert into main.%1 (%2) select %2 from src.%1")
                          .arg(table, shared.join(QStringLiteral(", "))));
        }
        t.commit();
    }
    c.exec(QStringLiteral("detach database src"));
}

// Why the year cannot be carried now: December open, the year carried already, a bill after it.
// Asked first, and judged again inside the write that claims the year.
std::optional<YearEndResult> yearRefusal(const db::Connection& business,
                                         const db::Connection& catalogue, int year) {
    if (!business
             .scalar(QStringLiteral("select 1 from Monstat where Years = ? and Months = 12"),
                     {year})
             .isValid())
        return refused(QStringLiteral("本年度12月没有月结,请先月结!"));
    // A year goes into one new set: a second would hold the same opening figures again. A set
    // deleted since holds it no more.
    for (const auto& c : reports::MonthClosing(business).carriedYears())
        if (c.year == year &&
            catalogue.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {c.code})
                .isValid())
            return refused(QStringLiteral("%1年已经年结,已转入帐套 %2,不能再次年结!")
                               .arg(year)
                               .arg(QString(c.code + u' ' + c.name).trimmed()));
    const LaterBill later = firstLaterBill(business, year);
    if (!later.text.isEmpty() && later.account.isEmpty())
        return refused(QStringLiteral("帐套中已有%1年12月31日以后的单据 %2,不能年结!"
                                      "请先删除这些单据,年结后在新帐套中录入。")
                           .arg(year)
                           .arg(later.text));
    // An adjustment cannot be deleted: one more taking it back nets it to nothing.
    if (!later.text.isEmpty())
        return refused(QStringLiteral("帐套中已有%1年12月31日以后的单据 %2,不能年结!"
                                      "余额调整不能删除:请再做一次余额调整,把帐户 %3 的余额%4 %5"
                                      "(调整合计为零),年结后在新帐套中调整。")
                           .arg(year)
                           .arg(later.text, later.account,
                                later.net > 0 ? QStringLiteral("减少") : QStringLiteral("增加"),
                                text::shortest(std::abs(later.net))));
    return std::nullopt;
}

// Claims the year for this year-end in one write of the set, judged from what is stored then:
// another year-end of it under way (or done) refuses it, a claim left by one that was stopped is
// taken over. From the claim on no bill after the year is saved in this set.
std::optional<YearEndResult> claimYear(ClaimedYear& claim, const db::Connection& catalogue,
                                       const QString& dataRoot, const QString& ownWork,
                                       const QDate& today) {
    const db::Connection& business = claim.business;
    db::Transaction t(business);
    if (std::optional<YearEndResult> r = yearRefusal(business, catalogue, claim.year))
        return r;
    QStringList claimed;
    QSqlQuery q = business.exec(QStringLiteral("select AcctCode from YearClaim where Years = ?"),
                                {claim.year});
    while (q.next())
        claimed << q.value(0).toString();
    for (const QString& other : std::as_const(claimed)) {
        if (claimLive(catalogue, dataRoot, other, ownWork))
            return refused(QStringLiteral("%1年正在年结(新帐套 %2),不能同时再年结!")
                               .arg(claim.year)
                               .arg(other));
        business.exec(QStringLiteral("delete from YearClaim where Years = ? and AcctCode = ?"),
                      {claim.year, other});
    }
    business.exec(QStringLiteral("insert into YearClaim (Years, AcctCode, Dates) values (?, ?, ?)"),
                  {claim.year, claim.code, text::dateText(today)});
    t.commit();
    claim.made = true;
    return std::nullopt;
}

}  // namespace

QList<std::pair<QString, QString>> NumberedBillTables(const db::Connection& business) {
    QList<std::pair<QString, QString>> out;
    QStringList tables = reports::MonthClosing::flaggedTables();
    tables << QStringLiteral("GoodsChgPrice");
    for (const QString& table : std::as_const(tables)) {
        if (!business.hasTable(table))
            continue;
        const QString name = business.checkedTable(table);
        const QString number = !business.column(name, QStringLiteral("BillNo")).isEmpty()
                                   ? QStringLiteral("BillNo")
                                   : QStringLiteral("FundBillNo");
        if (!business.column(name, number).isEmpty())
            out.push_back({name, number});
    }
    return out;
}

QStringList YearEndTables() {
    // The goods categories travel with the goods, as the partner categories do.
    return {QStringLiteral("BriefSet"),     QStringLiteral("Client"),
            QStringLiteral("Department"),   QStringLiteral("Fare"),
            QStringLiteral("Goods"),        QStringLiteral("MoneySort"),
            QStringLiteral("Operationer"),  QStringLiteral("PayMode"),
            QStringLiteral("Storage"),      QStringLiteral("Supplier"),
            QStringLiteral("ClientPrice"),  QStringLiteral("ClientSort"),
            QStringLiteral("MonAccount"),   QStringLiteral("GoodsStock"),
            QStringLiteral("MonBalance"),   QStringLiteral("SupplierPrice"),
            QStringLiteral("SupplierSort"), QStringLiteral("OtherType"),
            QStringLiteral("MonSale"),      QStringLiteral("GoodsSort")};
}

YearEndResult RunYearEnd(const db::Connection& business, const db::Connection& system,
                         const db::Connection& catalogue, const QString& exeDir,
                         const QString& serverPath, const YearEndInput& in,
                         const std::function<void(int)>& progress) {
    const auto step = [&](int p) {
        if (progress)
            progress(p);
    };
    const QString yearText = in.year.trimmed();
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (yearText.isEmpty())
        return refused(QStringLiteral("请输入年度!"));
    if (code.isEmpty())
        return refused(QStringLiteral("请输入帐套编码!"), true);
    if (name.isEmpty())
        return refused(QStringLiteral("请输入帐套名称!"));
    bool isNumber = false;
    const int year = yearText.toInt(&isNumber);
    if (!isNumber || year < 1900 || year > 3000)
        return refused(QStringLiteral("本年度12月没有月结,请先月结!"));
    if (std::optional<YearEndResult> r = yearRefusal(business, catalogue, year))
        return *r;
    if (const QString why = AccountSetCatalog::codeRefusal(code); !why.isEmpty())
        return refused(why, true);
    if (const QString why = AccountSetCatalog::nameRefusal(name); !why.isEmpty())
        return refused(why);
    if (catalogue.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {code})
            .isValid())
        return refused(QStringLiteral("冲突,请重新输入帐套编码!"), true);

    // A set is carried into a new year only once its files have passed the whole-file check.
    for (const db::Connection* c : {&business, &system})
        if (const QString why = db::filecheck::readyToWrite(c->path()); !why.isEmpty())
            return refused(why);

    const QString dataRoot = withSlash(serverPath) + QStringLiteral("Data");
    const QString target = dataRoot + u'/' + code;
    if (!QFileInfo(dataRoot).isDir())
        return failed(QStringLiteral("帐套目录不存在: ") + QDir::toNativeSeparators(dataRoot));
    if (QFileInfo::exists(target))
        return failed(QStringLiteral("帐套编码 %1 已被占用: 目录 %2 已存在,但帐套目录中没有这个"
                                     "帐套。请换一个编码,或先移走该目录。")
                          .arg(code, QDir::toNativeSeparators(target)));
    // Built aside under Data/; a name starting with "." is never taken for a set, and start-up
    // removes one that a kill left behind.
    // Named by the code: a claim of the year is alive while its folder is there.
    QTemporaryDir aside(dataRoot + u'/' + kWorkPrefix + code + QStringLiteral("-XXXXXX"));
    if (!aside.isValid())
        return failed(
            QStringLiteral("无法在 %1 中创建目录").arg(QDir::toNativeSeparators(dataRoot)));
    db::makePrivate(aside.path());
    ClaimedYear claim{business, year, code};
    try {
        if (std::optional<YearEndResult> r =
                claimYear(claim, catalogue, dataRoot, QFileInfo(aside.path()).fileName(), in.today))
            return *r;
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"}) {
        const QString file = QString::fromLatin1(f);
        QString why;
        if (!db::copyInPlace(withSlash(exeDir) + file, aside.path() + u'/' + file, {}, {}, &why))
            return failed(why);
    }
    step(20);
    try {
        {
            db::Connection c(aside.path() + QStringLiteral("/GoodsManage.mdb"));
            QString err;
            if (!c.open(&err))
                return failed(err);
            db::Connection source(business.path());
            if (!source.open(&err))
                return failed(err);
            c.exec(QStringLiteral("attach database ? as src"), {business.path()});
            {
                db::Transaction t(c);
                copyTables(c, source);
                step(80);
                writeOpenings(c, year);
                t.commit();
            }
            c.exec(QStringLiteral("detach database src"));
        }
        writeParameters(system, aside.path() + QStringLiteral("/SysData.mdb"), name, year);
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    // The note of what is to be finished goes with the folder: a kill after the move leaves a
    // set that the next start registers and notes as carried (FinishInterruptedYearEnds).
    {
        text::IniFile note(aside.path() + u'/' + kPendingNote);
        note.setValue(QStringLiteral("YearEnd"), QStringLiteral("Code"), code);
        note.setValue(QStringLiteral("YearEnd"), QStringLiteral("Name"), name);
        note.setValue(QStringLiteral("YearEnd"), QStringLiteral("Dates"), text::dateText(in.today));
        note.setValue(QStringLiteral("YearEnd"), QStringLiteral("Year"), QString::number(year));
        // The set the year came from, when it lies beside the new one (as every set does).
        const QFileInfo from(QFileInfo(business.path()).absolutePath());
        if (QFileInfo(from.absolutePath()).canonicalFilePath() ==
            QFileInfo(dataRoot).canonicalFilePath())
            note.setValue(QStringLiteral("YearEnd"), QStringLiteral("From"), from.fileName());
        if (!note.save() || !db::syncFile(aside.path() + u'/' + kPendingNote))
            return failed(QStringLiteral("无法写入 ") + aside.path() + u'/' + kPendingNote);
        if (!db::syncFolder(aside.path()))
            return failed(db::unsyncedFolderText(aside.path()));
    }
    // In place, then registered and noted: only a complete set is ever offered.
    if (!QDir().rename(aside.path(), target))
        return failed(QStringLiteral("无法把新帐套移到 ") + QDir::toNativeSeparators(target));
    aside.setAutoRemove(false);
    // Not known to be on disk: a set a power cut may take away is not registered.
    if (!db::syncFolder(dataRoot)) {
        const QString why = db::unsyncedFolderText(dataRoot);
        QDir(target).removeRecursively();
        return failed(why);
    }
    QString why;
    const bool registered = registerSet(catalogue, target, &why);
    // Made and registered, or left to the next start to register: the claim stays.
    claim.kept = registered || QFileInfo::exists(target);
    if (!registered) {
        // Not registered: nothing of it stays. Registered but not noted: the note stays for the
        // next start to finish.
        if (!catalogue.scalar(QStringLiteral("select 1 from AcctSet where AcctCode = ?"), {code})
                 .isValid()) {
            QDir(target).removeRecursively();
            claim.kept = false;
            return failed(why);
        }
        bool noted = false;
        try {
            noted = isCarried(business, year, code);
        } catch (const db::DbError&) {
        }
        if (noted)
            return failed(QStringLiteral("新帐套 %1 已建立,本帐套已记下%2年已年结,但年结记录未能"
                                         "清除: %3\n下次启动时将再次清除。")
                              .arg(code)
                              .arg(year)
                              .arg(why),
                          true);
        return failed(QStringLiteral("新帐套 %1 已建立,但本帐套未能记下%2年已年结: %3\n"
                                     "下次启动时将再次记下。")
                          .arg(code)
                          .arg(year)
                          .arg(why),
                      true);
    }
    // Noted already when the set lies beside the new one; here too for one that does not.
    try {
        if (!isCarried(business, year, code))
            reports::MonthClosing(business).noteCarried({year, code, name, in.today});
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("新帐套 %1 已建立,但本帐套未能记下%2年已年结: %3")
                          .arg(code)
                          .arg(year)
                          .arg(e.message()),
                      true);
    }
    step(100);
    LogAction(QStringLiteral("年结"), QStringLiteral("%1年 新帐套 %2").arg(year).arg(code));
    return {};
}

QList<DeadYearClaim> DeadYearClaims(const db::Connection& business, const db::Connection& catalogue,
                                    const QString& serverPath) {
    const QString dataRoot = withSlash(serverPath) + QStringLiteral("Data");
    QList<DeadYearClaim> dead;
    QSqlQuery q = business.exec(
        QStringLiteral("select Years, AcctCode, Dates from YearClaim order by Years, AcctCode"));
    while (q.next()) {
        DeadYearClaim c{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        if (!claimLive(catalogue, dataRoot, c.code, {}))
            dead << c;
    }
    return dead;
}

bool DropDeadYearClaim(const db::Connection& business, const db::Connection& catalogue,
                       const QString& serverPath, const DeadYearClaim& claim) {
    db::Transaction t(business);
    if (!business
             .scalar(QStringLiteral("select 1 from YearClaim where Years = ? and AcctCode = ?"),
                     {claim.year, claim.code})
             .isValid() ||
        claimLive(catalogue, withSlash(serverPath) + QStringLiteral("Data"), claim.code, {}))
        return false;
    business.exec(QStringLiteral("delete from YearClaim where Years = ? and AcctCode = ?"),
                  {claim.year, claim.code});
    t.commit();
    LogAction(QStringLiteral("清除年结标记"),
              QStringLiteral("%1年 新帐套 %2").arg(claim.year).arg(claim.code));
    return true;
}

QString DeadYearClaimQuestion(const DeadYearClaim& c) {
    return QStringLiteral(
               "帐套中有%1年年结(新帐套 %2,%3开始)留下的标记,但这次年结既没有在进行,"
               "也没有完成(它已中止,或这个标记来自恢复的备份)。有这个标记,"
               "%4年及以后的单据都不能存盘。\n是否清除这个标记？")
        .arg(c.year)
        .arg(c.code, c.date.isEmpty() ? QStringLiteral("日期不明") : c.date)
        .arg(c.year + 1);
}

bool OfferToDropDeadYearClaims(const db::Connection& business, const db::Connection& catalogue,
                               const QString& serverPath) {
    if (!business.isOpen() || !catalogue.isOpen())
        return false;
    bool dropped = false;
    try {
        for (const DeadYearClaim& c : DeadYearClaims(business, catalogue, serverPath)) {
            if (!ui::askYesNo(QStringLiteral("提示！"), DeadYearClaimQuestion(c), false))
                continue;
            if (DropDeadYearClaim(business, catalogue, serverPath, c))
                dropped = true;
            else
                ui::information(QString(),
                                QStringLiteral("%1年的年结(新帐套 %2)现在正在进行或已经完成,"
                                               "标记没有清除。")
                                    .arg(c.year)
                                    .arg(c.code));
        }
    } catch (const db::DbError& e) {
        ui::error(QString(), QStringLiteral("未能清除年结标记: ") + e.message());
    }
    return dropped;
}

QStringList FinishInterruptedYearEnds(const db::Connection& catalogue, const QString& serverPath) {
    QStringList done;
    const QDir data(withSlash(serverPath) + QStringLiteral("Data"));
    const bool network = db::isNetworkFolder(data.path());
    for (const QFileInfo& d : data.entryInfoList(
             {kWorkPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // On a shared folder another PC may be building one right now: only old ones go there.
        if (network && d.lastModified().secsTo(QDateTime::currentDateTime()) < 24 * 3600)
            continue;
        if (QDir(d.absoluteFilePath()).removeRecursively())
            done << QStringLiteral("删除 ") + d.fileName();
    }
    for (const QString& code : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = data.filePath(code);
        if (!AccountSetCatalog::isSafeCode(code) ||
            !QFileInfo::exists(folder + u'/' + kPendingNote))
            continue;
        if (registerSet(catalogue, folder, nullptr))
            done << QStringLiteral("登记 ") + code;
    }
    return done;
}
