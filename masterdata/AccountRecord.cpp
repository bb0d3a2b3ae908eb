/*
 * Rules of the account record, edited as a FirstAccount row holding the opening amount and kept in
 * step with the running balance in AccountSet. validate asks for an account code and, when adding,
 * one not yet in AccountSet; prepare restores the old code on edit; afterPost adjusts or creates
 * the AccountSet row after each write. Static helpers check, search and delete accounts by name,
 * and deleteChecks lists the tables whose rows block a delete.
 */
#include "masterdata/AccountRecord.h"

#include "base/Function.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/KZUtils.h"

#include <QSqlQuery>

AccountRecord::AccountRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("FirstAccount")) {}

bool AccountRecord::validate() {
    if (code().trimmed().isEmpty())
        return refuse(QStringLiteral("帐号必须填写！"));
    if (mode() == RecordEditor::AddMode && codeTaken(QStringLiteral("AccountSet")))
        return refuseDuplicate(duplicateMessage());
    return true;
}

// An edit writes the old Id back, so the account's name cannot be changed by editing.
void AccountRecord::prepare() {
    // Bills name the account by its name.
    if (mode() == RecordEditor::EditMode)
        setValue(QStringLiteral("Id"), oldCode());
}

void AccountRecord::afterPost() {
    const QVariant amount = m_rows.value(QStringLiteral("BalanceSum"));
    // An edit shifts the balance by the change of the opening amount: BalanceSum − FirstSum + new
    // amount, through R with 4. A balance of 500 with opening 100 and a new opening of 150 gives
    // 550. When no AccountSet row was updated, or when adding, the insert below runs.
    if (mode() == RecordEditor::EditMode &&
        m_conn.execute(QStringLiteral("update AccountSet set BalanceSum = "
                                      "R(coalesce(BalanceSum, 0) - coalesce(FirstSum, 0) + ?, 4), "
                                      "FirstSum = ? where Id = ?"),
                       {amount, amount, code()}) > 0)
        return;
    // A new account, or one whose AccountSet row is missing, starts with its balance equal to its
    // opening amount.
    m_conn.exec(
        QStringLiteral("insert into AccountSet (Id, BalanceSum, FirstSum) values (?, ?, ?)"),
        {code(), amount, amount});
}

// Each query looks for a row naming the account; any row found blocks the delete with its message,
// and month-end data has a message of its own.
QList<DeleteCheck> AccountRecord::deleteChecks() {
    const QString inUse = QStringLiteral("该帐户还有业务数据,不能删除!");
    return {
        {QStringLiteral("select 1 from GoodsBank where AccountNo1 = ? or AccountNo2 = ?"), inUse},
        {QStringLiteral("select 1 from GoodsGet where AccountNo = ?"), inUse},
        {QStringLiteral("select 1 from GoodsPay where AccountNo = ?"), inUse},
        {QStringLiteral("select 1 from GoodsIncome where AccountNo = ?"), inUse},
        {QStringLiteral("select 1 from GoodsOutcome where AccountNo = ?"), inUse},
        {QStringLiteral("select 1 from GoodsFare where AccountNo = ?"), inUse},
        {QStringLiteral("select 1 from MonBalance where AccountNo = ?"),
         QStringLiteral("该帐户已经有月结数据,不能删除!")}};
}

bool AccountRecord::exists(const db::Connection& conn, const QString& name) {
    return conn.scalar(QStringLiteral("select 1 from AccountSet where Id = ?"), {name}).isValid();
}

QStringList AccountRecord::matching(const db::Connection& conn, const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // A set keeps a handful of accounts and no search codes for them: they are made here.
    QStringList found;
    QSqlQuery q = conn.exec(QStringLiteral("select Id from AccountSet order by Id"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name.compare(typed, Qt::CaseInsensitive) == 0)
            return {name};
        const text::NameCodes codes = GetNameCodes(name);
        for (const QString& s : {name, codes.py, codes.wb, codes.wbh})
            if (s.contains(typed, Qt::CaseInsensitive)) {
                found << name;
                break;
            }
    }
    return found;
}

bool AccountRecord::remove(const db::Connection& conn, const QString& name) {
    // Both rows go in one transaction: the balance row and the opening row are deleted together or
    // not at all.
    try {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("delete from AccountSet where Id = ?"), {name});
        conn.exec(QStringLiteral("delete from FirstAccount where Id = ?"), {name});
        t.commit();
    } catch (const db::DbError&) {
        ShowInfo(QStringLiteral("删除出错！"));
        return false;
    }
    return true;
}

QStringList AccountRecord::zeroColumns() const {
    return {QStringLiteral("BalanceSum")};
}

QString AccountRecord::duplicateMessage() const {
    return QStringLiteral("该帐号已重复！请重新录入");
}
