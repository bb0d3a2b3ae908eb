/*
 * Moves an account set's parameters between the AcctInfo row of a system database, the
 * AccountParameters struct and the login context, and fills in missing search codes in a business
 * table. Load and Save both walk one column table that pairs each stored column name with a member
 * pointer, so a column added there is read and written alike. TaxRate is handled beside that
 * table. Save checks ranges before it writes anything, then writes inside one transaction; Apply
 * only copies values that were already loaded.
 */
#include "shell/AccountParameters.h"

#include "base/LoginContext.h"
#include "platform/db/Transaction.h"
#include "platform/text/KZUtils.h"
#include "platform/text/Round.h"

#include <QSqlRecord>
#include <cmath>

namespace params {

namespace {

// Column and member of every stored value, so loading and saving name each once.
struct Column {
    const char* name;
    // Each entry sets exactly one of the three member pointers, and whichever is non-null decides
    // how the value is read, written and stored.
    QString AccountParameters::*text = nullptr;
    int AccountParameters::*number = nullptr;
    bool AccountParameters::*flag = nullptr;
};

const Column kColumns[] = {
    {"CorpName", &AccountParameters::CorpName},
    {"LawMan", &AccountParameters::LawMan},
    {"Bank", &AccountParameters::Bank},
    {"BankNo", &AccountParameters::BankNo},
    {"TaxNo", &AccountParameters::TaxNo},
    {"Tel", &AccountParameters::Tel},
    {"PostCode", &AccountParameters::PostCode},
    {"Addr", &AccountParameters::Addr},
    {"ReportTitle", &AccountParameters::ReportTitle},
    {"QuantDeci", nullptr, &AccountParameters::QuantDeci},
    {"PriceDeci", nullptr, &AccountParameters::PriceDeci},
    {"SumDeci", nullptr, &AccountParameters::SumDeci},
    {"BillLen", nullptr, &AccountParameters::BillLen},
    {"IfExcess", nullptr, nullptr, &AccountParameters::IfExcess},
    {"IfBackup", nullptr, nullptr, &AccountParameters::IfBackup},
    {"IfTaxPrice", nullptr, nullptr, &AccountParameters::IfTaxPrice},
    {"IfAlert", nullptr, nullptr, &AccountParameters::IfAlert},
};

QVariant valueOf(const Column& c, const AccountParameters& p) {
    if (c.text)
        return p.*c.text;
    if (c.number)
        return p.*c.number;
    // Reached only for flag columns, which are stored as 1 or 0.
    return (p.*c.flag) ? 1 : 0;
}

}  // namespace

bool Load(const db::Connection& sys, const QString& acctName, AccountParameters* p) {
    QSqlQuery q = sys.exec(QStringLiteral("select * from AcctInfo where AcctName = ?"), {acctName});
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    for (const Column& c : kColumns) {
        // A column the row lacks gives indexOf -1 and an invalid value, so the member becomes
        // empty, 0 or false instead of failing.
        const QVariant v = q.value(r.indexOf(QString::fromLatin1(c.name)));
        if (c.text)
            p->*c.text = v.toString();
        else if (c.number)
            p->*c.number = v.toInt();
        else
            p->*c.flag = v.toBool();
    }
    // TaxRate is a double, which the column table has no pointer kind for, so it is read on its
    // own.
    p->TaxRate = q.value(r.indexOf(QStringLiteral("TaxRate"))).toDouble();
    return true;
}

QString Save(const db::Connection& sys, const QString& acctName, const AccountParameters& p) {
    // A refused save returns before the transaction starts, so the row is left unchanged; for
    // example, QuantDeci 6 passes while PriceDeci 5 is refused.
    if (p.QuantDeci < 0 || p.QuantDeci > 6 || p.PriceDeci < 0 || p.PriceDeci > 4 || p.SumDeci < 0 ||
        p.SumDeci > 4)
        return QStringLiteral("小数位数不正确！");
    if (!std::isfinite(p.TaxRate) || p.TaxRate < 0 || p.TaxRate > 100)
        return QStringLiteral("税率必须在0到100之间！");
    if (p.BillLen < 1 || p.BillLen > 9999)
        return QStringLiteral("单据长度必须在1到9999行之间！");
    QStringList sets;
    QVariantList values;
    for (const Column& c : kColumns) {
        sets << QString::fromLatin1(c.name) + QStringLiteral(" = ?");
        values << valueOf(c, p);
    }
    // TaxRate's clause follows the loop's clauses, and acctName is appended last for the where
    // clause, so the values stay in the same order as the placeholders.
    sets << QStringLiteral("TaxRate = ?");
    values << R(p.TaxRate, 4);
    db::Transaction t(sys);
    // Inserting a bare row first lets the single update below fill both a new row and an existing
    // one; both steps run in the same transaction.
    if (!sys.scalar(QStringLiteral("select 1 from AcctInfo where AcctName = ?"), {acctName})
             .isValid())
        sys.exec(QStringLiteral("insert into AcctInfo (AcctName) values (?)"), {acctName});
    values << acctName;
    sys.exec(QStringLiteral("update AcctInfo set ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" where AcctName = ?"),
             values);
    t.commit();
    return {};
}

void Apply(const AccountParameters& p, LoginContext& ctx) {
    ctx.CorpName = p.CorpName;
    ctx.ReportTitle = p.ReportTitle;
    ctx.TaxRate = R(p.TaxRate, 0) / 100.0;
    ctx.QuantDeci = p.QuantDeci;
    ctx.PriceDeci = p.PriceDeci;
    ctx.SumDeci = p.SumDeci;
    ctx.IfExcess = p.IfExcess;
    ctx.IfBackup = p.IfBackup;
    ctx.IfTaxPrice = p.IfTaxPrice;
    ctx.IfAlert = p.IfAlert;
    ctx.BillLen = p.BillLen;
}

int MakeSearchCodes(const db::Connection& business, const QString& table,
                    const std::function<void(int, int)>& progress) {
    const QString name = business.checkedTable(table);
    QList<std::pair<QString, QString>> rows;  // Id, Name of the rows without codes
    QSqlQuery q = business.exec(QStringLiteral("select Id, Name, PY from ") + name +
                                QStringLiteral(" order by Id"));
    // Every candidate row is collected before the transaction and the updates start, so the
    // updates do not run while this query still walks the same table.
    while (q.next()) {
        // Rows are chosen by PY alone, so a row with a PY code but no WB codes is skipped too, and
        // a row with an empty name gets no codes.
        if (!q.value(1).toString().isEmpty() && q.value(2).toString().isEmpty())
            rows << std::pair{q.value(0).toString(), q.value(1).toString()};
    }
    db::Transaction t(business);
    int index = 0;
    for (const auto& [id, text] : rows) {
        const text::NameCodes codes = GetNameCodes(text);
        business.exec(QStringLiteral("update ") + name +
                          QStringLiteral(" set PY = ?, WBH = ?, WB = ? where Id = ?"),
                      {codes.py, codes.wbh, codes.wb, id});
        // With two rows to code, progress is called with (1, 2) and then (2, 2), and 2 is
        // returned.
        if (progress)
            progress(++index, static_cast<int>(rows.size()));
    }
    t.commit();
    return static_cast<int>(rows.size());
}

}  // namespace params
