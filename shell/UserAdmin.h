#pragma once

#include "platform/db/Connection.h"
#include "shell/LoginLogic.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// Operators of the account set and their passwords (SystemUser), with the rights rows that
// follow them (UserModule).
namespace users {

enum class Saved { Ok, Incomplete, Mismatch, Duplicate, BadCharacter, Reserved };
enum class Deleted { Ok, LastSuperUser };
enum class PasswordChanged { Ok, Mismatch, WrongOld, Wait };

QStringList Duties();  // 操作员, 管理员, 超级用户

// The field of the user dialog that a save refuses, and the words that say why: a field left
// empty (Incomplete), or a code or name with control or unseen characters or longer than its
// limit (code 20, name 30 characters; BadCharacter), or the code of the template rights,
// "000000" in any case and spacing (Reserved). None when all three are taken.
struct FieldRefusal {
    enum class Field { None, Code, Name, Duty };
    Field field = Field::None;
    QString message;
};
FieldRefusal CheckFields(const QString& code, const QString& name, const QString& duty);
QList<UserRow> List(const db::Connection& sys);
std::optional<UserRow> Find(const db::Connection& sys, const QString& code);
// A new operator with a copy of the template rights (user "000000"), in one transaction; the
// system log gets its 用户新增 row.
Saved Add(const db::Connection& sys, const QString& code, const QString& name, const QString& duty,
          const QString& password, const QString& confirm);
// Changes an operator. Without a password (the field left as it was) the stored one stays; the
// confirmation must then be empty or that stored password. A password given, also an empty
// one, must equal the confirmation and replaces the stored one: empty leaves the operator
// without a password. A new code takes the operator's rights rows along (a user an earlier
// version let have the template's code takes a copy, leaving the template as it was).
Saved Edit(const db::Connection& sys, const QString& oldCode, const QString& code,
           const QString& name, const QString& duty, const std::optional<QString>& password,
           const QString& confirm);
// Deletes an operator and his rights (never the template's); the last super user stays.
Deleted Remove(const db::Connection& sys, const QString& code);
// The old password is checked as at the login (login::TryPassword): Wait while the wait after
// wrong ones is not over.
PasswordChanged ChangePassword(const db::Connection& sys, const QString& code,
                               const QString& oldPassword, const QString& newPassword,
                               const QString& confirm);

}  // namespace users

// The rights of one operator as the rights editor changes them: all rows in memory, shown by
// tree node, written back in one transaction.
class RightsEditor {
public:
    enum Right { RBrow, RAdd, REdit, RDelete, RPrint, RRun, RightCount };
    struct Row {
        QString moduleId;
        QString moduleName;
        QString rights[RightCount];
        QString sortMst;
        QString sortDlt;
    };

    static const QString& Granted();        // "√"
    static const QString& Denied();         // "ㄨ"
    static const QString& NotApplicable();  // "⊙"
    // The groups of the tree under "所有模块", each with its sub-groups.
    static QList<QPair<QString, QStringList>> Tree();

    RightsEditor(const db::Connection& sys, QString userCode);
    void load();
    const QList<Row>& rows() const { return m_rows; }
    // Indexes of the rows a node shows: empty group for the root; a group; a group and its
    // sub-group.
    QList<int> nodeRows(const QString& group = {}, const QString& subgroup = {}) const;
    // "√" <-> "ㄨ"; "⊙" (the module has no such command) stays. A command an older set marked
    // "⊙" (a stock bill's 打印, purging the log) is loaded as what it meant and toggles.
    void toggle(int row, int right);
    // Every right that is not "⊙", in every row: granted or denied.
    void setAll(bool grant);
    // Writes the rights back; a change writes the 用户权限 row of the system log.
    void save();

private:
    const db::Connection& m_sys;
    QString m_user;
    QList<Row> m_rows;
    QList<Row> m_loaded;  // as last loaded or saved
};
