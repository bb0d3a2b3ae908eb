/*
 * Manages the operators in the system database: it checks the user dialog's fields, then adds,
 * edits and removes operators and changes passwords in SystemUser, keeping their UserModule rights
 * rows in step within one transaction and writing a system log row only after the commit. A new
 * operator's rights rows are copied from those of the template code "000000". RightsEditor holds
 * one operator's rights in memory. load() reads them, toggle() and setAll() change the marks, and
 * save() replaces all of his rows, logging only when a mark differs from what was last loaded or
 * saved. Rows start empty, so load() must run before the other calls.
 */
#include "shell/UserAdmin.h"

#include "base/ActionLog.h"

#include "platform/db/Transaction.h"
#include "platform/text/PasswordHash.h"
#include "platform/text/PlainText.h"
#include "shell/PasswordGuard.h"

#include <QSqlQuery>
#include <algorithm>

namespace users {

namespace {
// The duty whose last holder Remove will not delete; Duties() offers it third.
const QString kSuper = QStringLiteral("超级用户");
// The user whose rights rows every new operator gets a copy of.
const QString kTemplate = QStringLiteral("000000");

// Trims before comparing, so a code given as " 000000 " still counts as the template.
bool isTemplate(const QString& code) {
    return code.trimmed().compare(kTemplate, Qt::CaseInsensitive) == 0;
}

// A row found makes the scalar valid; no row leaves it invalid, which is read as absent.
bool exists(const db::Connection& sys, const QString& code) {
    return sys.scalar(QStringLiteral("select 1 from SystemUser where UseCode = ?"), {code})
        .isValid();
}

// The template rights given to the user of that code.
void copyTemplateRights(const db::Connection& sys, const QString& code) {
    // Runs inside the caller's transaction and takes the template's rows in Id order. If the
    // template has no rows, the user gets none.
    sys.exec(QStringLiteral("insert into UserModule (UseCode, ModuleId, ModuleName, RAdd, REdit, "
                            "RDelete, RBrow, RPrint, RRun, Sortmst, SortDlt) "
                            "select ?, ModuleId, ModuleName, RAdd, REdit, RDelete, RBrow, "
                            "RPrint, RRun, Sortmst, SortDlt from UserModule "
                            "where UseCode = ? order by Id"),
             {code, kTemplate});
}

// Maps a CheckFields refusal to a Saved code: any empty field gives Incomplete, even when the
// refusal is for another field; a code refused for being the template gives Reserved; every other
// refusal gives BadCharacter. The passwords are compared only once the fields pass. Edit without a
// password passes two empty strings, so it never gets Mismatch here.
Saved validate(const QString& code, const QString& name, const QString& duty,
               const QString& password, const QString& confirm) {
    const FieldRefusal r = CheckFields(code, name, duty);
    if (r.field != FieldRefusal::Field::None)
        return code.isEmpty() || name.isEmpty() || duty.isEmpty()         ? Saved::Incomplete
               : r.field == FieldRefusal::Field::Code && isTemplate(code) ? Saved::Reserved
                                                                          : Saved::BadCharacter;
    if (password != confirm)
        return Saved::Mismatch;
    return Saved::Ok;
}
}  // namespace

// The checks run in a fixed order: emptiness of code, name, then duty; then the code's and name's
// characters and lengths; the template code last. The first failure is the one reported. For
// example, code "000000" with an empty name reports the name.
FieldRefusal CheckFields(const QString& code, const QString& name, const QString& duty) {
    using Field = FieldRefusal::Field;
    const QString incomplete = QStringLiteral("用户数据不完整，请输入");
    if (code.isEmpty())
        return {Field::Code, incomplete + QStringLiteral("用户代码")};
    if (name.isEmpty())
        return {Field::Name, incomplete + QStringLiteral("用户名称")};
    if (duty.isEmpty())
        return {Field::Duty, QStringLiteral("用户数据不完整，请选择职务")};
    if (QString why = text::nameRefusal(code, QStringLiteral("用户代码"), 20); !why.isEmpty())
        return {Field::Code, why};
    if (QString why = text::nameRefusal(name, QStringLiteral("用户名称"), 30); !why.isEmpty())
        return {Field::Name, why};
    // A user of that code would share the template's rows: what he is granted every operator
    // added later would get, and deleting him would delete the template.
    if (isTemplate(code))
        return {Field::Code, QStringLiteral("用户代码%1是新用户权限模板的代码，不能作为用户代码，"
                                            "请重新输入")
                                 .arg(kTemplate)};
    return {};
}

QStringList Duties() {
    return {QStringLiteral("操作员"), QStringLiteral("管理员"), kSuper};
}

// The password column holds what Add or Edit stored: a hash, or an empty string for an operator
// left without a password.
QList<UserRow> List(const db::Connection& sys) {
    QList<UserRow> rows;
    QSqlQuery q = sys.exec(QStringLiteral(
        "select UseCode, UseName, Duty, Passwords from SystemUser order by UseCode"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString()});
    return rows;
}

// Reads every user and compares case-insensitively with the trimmed code, so "abc" finds "ABC".
// The first match in code order wins.
std::optional<UserRow> Find(const db::Connection& sys, const QString& code) {
    for (const UserRow& u : List(sys))
        if (u.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return u;
    return std::nullopt;
}

Saved Add(const db::Connection& sys, const QString& rawCode, const QString& rawName,
          const QString& duty, const QString& password, const QString& confirm) {
    // Code, name and both passwords are trimmed before checking. The password is trimmed again
    // before hashing, so surrounding spaces never become part of it.
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    const Saved v = validate(code, name, duty, password.trimmed(), confirm.trimmed());
    if (v != Saved::Ok)
        return v;
    // Checked before the transaction opens. The user row and his copied rights are then committed
    // together, and the log row follows only a commit.
    if (exists(sys, code))
        return Saved::Duplicate;
    db::Transaction t(sys);
    sys.exec(QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                            "values (?, ?, ?, ?)"),
             {code, name, duty, text::hashPassword(password.trimmed())});
    copyTemplateRights(sys, code);
    t.commit();
    LogAction(QStringLiteral("用户新增"), code);
    return Saved::Ok;
}

Saved Edit(const db::Connection& sys, const QString& rawOldCode, const QString& rawCode,
           const QString& rawName, const QString& duty, const std::optional<QString>& password,
           const QString& confirm) {
    const QString oldCode = rawOldCode.trimmed();
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    if (password) {
        const Saved v = validate(code, name, duty, password->trimmed(), confirm.trimmed());
        if (v != Saved::Ok)
            return v;
    } else {
        const Saved v = validate(code, name, duty, {}, {});
        if (v != Saved::Ok)
            return v;
        // The stored password typed again in the confirmation keeps it, as a new one would.
        const std::optional<UserRow> old = Find(sys, oldCode);
        if (!confirm.trimmed().isEmpty() &&
            !(old && text::verifyPassword(old->password, confirm.trimmed())))
            return Saved::Mismatch;
    }
    // A new code differing only in case skips the check, so the user's own row is never counted as
    // a duplicate.
    if (code.compare(oldCode, Qt::CaseInsensitive) != 0 && exists(sys, code))
        return Saved::Duplicate;
    db::Transaction t(sys);
    if (!password)
        sys.exec(QStringLiteral("update SystemUser set UseCode = ?, UseName = ?, Duty = ? "
                                "where UseCode = ?"),
                 {code, name, duty, oldCode});
    else
        sys.exec(QStringLiteral("update SystemUser set UseCode = ?, UseName = ?, Duty = ?, "
                                "Passwords = ? where UseCode = ?"),
                 {code, name, duty,
                  password->trimmed().isEmpty() ? QStringLiteral("")
                                                : text::hashPassword(password->trimmed()),
                  oldCode});
    // A user an earlier version let have the template's code leaves its rows where they are.
    if (isTemplate(oldCode))
        copyTemplateRights(sys, code);
    else
        sys.exec(QStringLiteral("update UserModule set UseCode = ? where UseCode = ?"),
                 {code, oldCode});
    t.commit();
    // A new password (the super user's reset of a forgotten one) and a new code are named.
    QString subject = code == oldCode ? code : oldCode + QStringLiteral("→") + code;
    if (password)
        subject += QStringLiteral(" 口令");
    LogAction(QStringLiteral("用户修改"), subject);
    return Saved::Ok;
}

Deleted Remove(const db::Connection& sys, const QString& rawCode) {
    const QString code = rawCode.trimmed();
    const std::optional<UserRow> u = Find(sys, code);
    // Refuses only when the found user's duty is exactly the super duty and he is the only one
    // holding it.
    if (u && u->duty == kSuper &&
        sys.scalar(QStringLiteral("select count(*) from SystemUser where Duty = ?"), {kSuper})
                .toInt() == 1)
        return Deleted::LastSuperUser;
    db::Transaction t(sys);
    // The template's rights rows stay, whatever becomes of a user row holding that code.
    if (!isTemplate(code))
        sys.exec(QStringLiteral("delete from UserModule where UseCode = ?"), {code});
    sys.exec(QStringLiteral("delete from SystemUser where UseCode = ?"), {code});
    t.commit();
    LogAction(QStringLiteral("用户删除"), code);
    return Deleted::Ok;
}

PasswordChanged ChangePassword(const db::Connection& sys, const QString& rawCode,
                               const QString& oldPassword, const QString& newPassword,
                               const QString& confirm) {
    const QString code = rawCode.trimmed();
    // Compared before TryPassword, so a mismatched confirmation never reaches the old-password
    // check.
    if (newPassword != confirm)
        return PasswordChanged::Mismatch;
    const login::PasswordTry t =
        login::TryPassword(sys, code, oldPassword, QStringLiteral("更换口令"));
    // A wait still running is reported before a wrong password.
    if (t.waitSeconds > 0)
        return PasswordChanged::Wait;
    if (!t.user)
        return PasswordChanged::WrongOld;
    sys.exec(QStringLiteral("update SystemUser set Passwords = ? where UseCode = ?"),
             {text::hashPassword(newPassword.trimmed()), code});
    LogAction(QStringLiteral("更换口令"), code);
    return PasswordChanged::Ok;
}

}  // namespace users

// Each mark is one function-local static; the marks are compared by value wherever they are used.
const QString& RightsEditor::Granted() {
    static const QString s = QStringLiteral("√");
    return s;
}
const QString& RightsEditor::Denied() {
    static const QString s = QStringLiteral("ㄨ");
    return s;
}
const QString& RightsEditor::NotApplicable() {
    static const QString s = QStringLiteral("⊙");
    return s;
}

// A group with an empty list has no sub-groups. nodeRows matches rows' Sortmst and SortDlt against
// these texts.
QList<QPair<QString, QStringList>> RightsEditor::Tree() {
    return {
        {QStringLiteral("基础资料"), {}},
        {QStringLiteral("进销存"),
         {QStringLiteral("销售管理"), QStringLiteral("进货管理"), QStringLiteral("库存管理")}},
        {QStringLiteral("财务"), {}},
        {QStringLiteral("查帐"),
         {QStringLiteral("单据查询"), QStringLiteral("销售报表"), QStringLiteral("进货报表"),
          QStringLiteral("库存报表"), QStringLiteral("应收款"), QStringLiteral("应付款"),
          QStringLiteral("流水帐"), QStringLiteral("月统计分析")}},
        {QStringLiteral("辅助"), {}},
        {QStringLiteral("系统"), {}},
    };
}

namespace {
// Commands a set made by an older version marks "⊙" (no such command): a stock bill's 打印 and
// purging the system log. They are shown and saved as what the cell means: "⊙" lets a stock
// bill print; it never lets anyone purge the log.
QString commandMark(const QString& moduleId, int right, const QString& stored) {
    // Only "⊙" is ever reinterpreted. For example, RPrint stored "⊙" on a module whose id starts
    // "FrmBill" becomes "√", and RDelete "⊙" on "FrmLog" becomes "ㄨ". Every other "⊙" stays.
    if (stored != RightsEditor::NotApplicable())
        return stored;
    if (right == RightsEditor::RPrint && moduleId.startsWith(u"FrmBill", Qt::CaseInsensitive))
        return RightsEditor::Granted();
    if (right == RightsEditor::RDelete && moduleId.compare(u"FrmLog", Qt::CaseInsensitive) == 0)
        return RightsEditor::Denied();
    return stored;
}

// Compares the module id and the six marks only; a change of name or sort fields alone does not
// count.
bool sameRights(const RightsEditor::Row& a, const RightsEditor::Row& b) {
    for (int i = 0; i < RightsEditor::RightCount; ++i)
        if (a.rights[i] != b.rights[i])
            return false;
    return a.moduleId == b.moduleId;
}
}  // namespace

RightsEditor::RightsEditor(const db::Connection& sys, QString userCode)
    : m_sys(sys), m_user(std::move(userCode)) {}

void RightsEditor::load() {
    // Ordering by UseCode = '000000' puts the user's own rows first (false sorts before true),
    // then the template's, each in Id order. When the user is the template, all rows are his.
    m_rows.clear();
    // The user's rows, then the template's for the modules added after his rights were set: what
    // the rights check applies to him is what the editor shows and saves.
    QSqlQuery q = m_sys.exec(
        QStringLiteral("select ModuleId, ModuleName, RBrow, RAdd, REdit, RDelete, RPrint, RRun, "
                       "Sortmst, SortDlt from UserModule u where UseCode = ? or (UseCode = "
                       "'000000' and not exists (select 1 from UserModule o where o.UseCode = ? "
                       "and o.ModuleId = u.ModuleId)) order by UseCode = '000000', Id"),
        {m_user, m_user});
    while (q.next()) {
        Row r;
        r.moduleId = q.value(0).toString();
        r.moduleName = q.value(1).toString();
        // Right index i reads column 2 + i, so the select must list RBrow to RRun in the enum's
        // order.
        for (int i = 0; i < RightCount; ++i)
            r.rights[i] = commandMark(r.moduleId, i, q.value(2 + i).toString());
        r.sortMst = q.value(8).toString();
        r.sortDlt = q.value(9).toString();
        m_rows << r;
    }
    // The snapshot that save() compares against to decide whether to log.
    m_loaded = m_rows;
}

QList<int> RightsEditor::nodeRows(const QString& group, const QString& subgroup) const {
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        // An empty group takes every row. A group with an empty sub-group takes all of that
        // group's rows.
        if (group.isEmpty() ||
            (r.sortMst == group && (subgroup.isEmpty() || r.sortDlt == subgroup)))
            out << i;
    }
    return out;
}

void RightsEditor::toggle(int row, int right) {
    // Out-of-range indexes are ignored, not reported.
    if (row < 0 || row >= m_rows.size() || right < 0 || right >= RightCount)
        return;
    QString& v = m_rows[row].rights[right];
    // Only "√" and "ㄨ" flip; "⊙" or any other stored text stays as it is.
    if (v == Granted())
        v = Denied();
    else if (v == Denied())
        v = Granted();
}

void RightsEditor::setAll(bool grant) {
    // Any text other than "⊙", including unexpected text, is overwritten.
    for (Row& r : m_rows)
        for (QString& v : r.rights)
            if (v != NotApplicable())
                v = grant ? Granted() : Denied();
}

void RightsEditor::save() {
    db::Transaction t(m_sys);
    // Deletes and reinserts every row, so template rows shown as fallbacks become the user's own
    // rows on save, in the order of m_rows.
    m_sys.exec(QStringLiteral("delete from UserModule where UseCode = ?"), {m_user});
    for (const Row& r : m_rows)
        m_sys.exec(
            QStringLiteral("insert into UserModule (UseCode, ModuleId, ModuleName, RBrow, "
                           "RAdd, REdit, RDelete, RPrint, RRun, Sortmst, SortDlt) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_user, r.moduleId, r.moduleName, r.rights[RBrow], r.rights[RAdd], r.rights[REdit],
             r.rights[RDelete], r.rights[RPrint], r.rights[RRun], r.sortMst, r.sortDlt});
    t.commit();
    // The four-iterator form also counts a difference in row count as a change. The comparison
    // runs after the commit, and the snapshot is refreshed even when nothing changed.
    const bool changed =
        !std::equal(m_rows.begin(), m_rows.end(), m_loaded.begin(), m_loaded.end(), sameRights);
    m_loaded = m_rows;
    if (changed)
        LogAction(QStringLiteral("用户权限"), m_user);
}
