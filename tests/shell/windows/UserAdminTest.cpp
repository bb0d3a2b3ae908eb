#include "base/DataModules.h"
#include "platform/text/PasswordHash.h"
#include "shell/UserAdmin.h"
#include "shell/windows/FrmRightSet.h"
#include "tests/shell/windows/AppFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

class UserAdminTest : public AppTest {
protected:
    int rightsRows(const QString& code) {
        return count(sys(), QStringLiteral("select count(*) from UserModule where UseCode = ?"),
                     {code});
    }
    int templateRows() { return rightsRows(QStringLiteral("000000")); }
    // 用户新增 filled by keys, Enter after each field (the focus checked on the way): the code,
    // the name (Latin letters key by key, Chinese whole as the input method gives it), the first
    // duty of the list or none, the password in both fields, the Enter after the second one
    // finishing at once: 是否确定完成! answered yes.
    void addUserByKeys(TFrmUseradd* add, const QString& code, const QString& name, bool duty,
                       const QString& password) {
        add->show();
        QApplication::setActiveWindow(add);
        add->EditCode->setFocus();
        QTest::keyClicks(add->EditCode, code);
        QTest::keyClick(add->EditCode, Qt::Key_Return);
        ASSERT_TRUE(add->Editname->hasFocus());
        if (name.front().unicode() < 0x80)
            QTest::keyClicks(add->Editname, name);
        else
            add->Editname->insert(name);
        QTest::keyClick(add->Editname, Qt::Key_Return);
        ASSERT_TRUE(add->ComboBox1->hasFocus());
        if (duty)
            QTest::keyClick(add->ComboBox1, Qt::Key_Down);
        QTest::keyClick(add->ComboBox1, Qt::Key_Return);
        messages.answer(0);  // 是否确定完成!
        for (QLineEdit* e : {add->Editpassword, add->EditPassword1}) {
            ASSERT_TRUE(e->hasFocus());
            QTest::keyClicks(e, password);
            QTest::keyClick(e, Qt::Key_Return);
        }
    }
    // Opens 用户新增 from 操作员及权限 and runs steps in it.
    void inAddDialog(const std::function<void(TFrmUseradd*)>& steps) {
        TFrmRightSet w;
        w.show();
        dialogs.onNext([&](QDialog* d) {
            auto* add = dynamic_cast<TFrmUseradd*>(d);
            ASSERT_NE(add, nullptr);
            steps(add);
        });
        w.BtAdd->click();
    }
    QString right(const QString& user, const QString& module, const QString& column) {
        return sys()
            .scalar(QStringLiteral("select ") + column +
                        QStringLiteral(" from UserModule where UseCode = ? and ModuleId = ?"),
                    {user, module})
            .toString();
    }
};

TEST_F(UserAdminTest, TemplateRightsCoverTheMenusModules) {
    EXPECT_GT(templateRows(), 80);
    // The log is the owner's: a new operator neither reads nor purges it.
    EXPECT_EQ(right(QStringLiteral("000000"), QStringLiteral("FrmLog"), QStringLiteral("RRun")),
              QStringLiteral("ㄨ"));
    EXPECT_EQ(right(QStringLiteral("000000"), QStringLiteral("FrmLog"), QStringLiteral("RDelete")),
              QStringLiteral("ㄨ"));
    EXPECT_EQ(right(QStringLiteral("000000"), QStringLiteral("FrmLog"), QStringLiteral("RAdd")),
              QStringLiteral("⊙"));
    // Every stock bill prints: its 打印 is a right to set, not "⊙".
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserModule where UseCode = "
                                          "'000000' and ModuleId like 'FrmBill%' and RPrint <> "
                                          "'√'")),
              0);
    EXPECT_EQ(right(QStringLiteral("000000"), QStringLiteral("FrmBillIn"),
                    QStringLiteral("Sortmst || '/' || SortDlt")),
              QStringLiteral("进销存/进货管理"));
    // Every template row names a registered module and a group of the rights tree.
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserModule u left join "
                                          "SystemModule m on m.ModuleCode = u.ModuleId "
                                          "where u.UseCode = '000000' and m.ModuleCode is null")),
              0);
    QStringList groups;
    for (const auto& g : RightsEditor::Tree())
        groups << g.first;
    QSqlQuery q = sys().exec(QStringLiteral("select distinct Sortmst from UserModule"));
    while (q.next())
        EXPECT_TRUE(groups.contains(q.value(0).toString())) << q.value(0).toString().toStdString();
}

TEST_F(UserAdminTest, AddingCopiesTheTemplateRightsOnce) {
    using users::Saved;
    EXPECT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"), {},
                         QStringLiteral("a"), QStringLiteral("a")),
              Saved::Incomplete);
    EXPECT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("a"), QStringLiteral("b")),
              Saved::Mismatch);
    EXPECT_EQ(users::Add(sys(), QStringLiteral(" 001 "), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("Pw"), QStringLiteral("Pw")),
              Saved::Ok);
    EXPECT_EQ(users::Add(sys(), QStringLiteral("ADMIN"), QStringLiteral("x"),
                         QStringLiteral("操作员"), {}, {}),
              Saved::Duplicate);
    EXPECT_EQ(rightsRows(QStringLiteral("001")), templateRows());
    EXPECT_EQ(rightsRows(QStringLiteral("ADMIN")), 0);
    const auto u = users::Find(sys(), QStringLiteral("001"));
    ASSERT_TRUE(u);
    EXPECT_NE(u->password, QStringLiteral("Pw"));  // stored as a hash
    EXPECT_TRUE(text::verifyPassword(u->password, QStringLiteral("Pw")));
}

// The template rights' code is no user's: a user of that code would share its rows. Refused,
// the field named, however it is spaced, on adding and on renaming.
TEST_F(UserAdminTest, TheTemplatesCodeIsNoUsers) {
    using users::Saved;
    const int rows = templateRows();
    ASSERT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("操作员"), {}, {}),
              Saved::Ok);
    for (const QString& code : {QStringLiteral("000000"), QStringLiteral(" 000000"),
                                QStringLiteral("000000\t"), QStringLiteral("\u3000000000 ")}) {
        const std::string shown = code.toStdString();
        EXPECT_EQ(users::Add(sys(), code, QStringLiteral("甲"), QStringLiteral("操作员"), {}, {}),
                  Saved::Reserved)
            << shown;
        EXPECT_EQ(users::Edit(sys(), QStringLiteral("001"), code, QStringLiteral("张三"),
                              QStringLiteral("操作员"), {}, {}),
                  Saved::Reserved)
            << shown;
        const users::FieldRefusal why =
            users::CheckFields(code.trimmed(), QStringLiteral("甲"), QStringLiteral("操作员"));
        EXPECT_EQ(why.field, users::FieldRefusal::Field::Code) << shown;
        EXPECT_TRUE(why.message.contains(QStringLiteral("模板"))) << why.message.toStdString();
    }
    EXPECT_FALSE(users::Find(sys(), QStringLiteral("000000")));
    EXPECT_TRUE(users::Find(sys(), QStringLiteral("001")));
    EXPECT_EQ(templateRows(), rows);
    EXPECT_EQ(rightsRows(QStringLiteral("001")), rows);
    // A user an earlier version let have the code: renamed, he takes a copy of the rows; the
    // template stays, also when he is deleted.
    sys().exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty) values "
                       "('000000', '旧', '操作员'), ('000001', '旧二', '操作员')"));
    EXPECT_EQ(users::Edit(sys(), QStringLiteral("000000"), QStringLiteral("002"),
                          QStringLiteral("旧"), QStringLiteral("操作员"), {}, {}),
              Saved::Ok);
    EXPECT_EQ(rightsRows(QStringLiteral("002")), rows);
    EXPECT_EQ(templateRows(), rows);
    sys().exec(QStringLiteral("update SystemUser set UseCode = '000000' where UseCode = '000001'"));
    EXPECT_EQ(users::Remove(sys(), QStringLiteral(" 000000")), users::Deleted::Ok);
    EXPECT_FALSE(users::Find(sys(), QStringLiteral("000000")));
    EXPECT_EQ(templateRows(), rows);
}

// A code is taken as trimmed everywhere: a user found by a spaced code is the one changed.
TEST_F(UserAdminTest, CodesAreTrimmedAlike) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral(" 001 "), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("Pw"), QStringLiteral("Pw")),
              users::Saved::Ok);
    EXPECT_EQ(users::ChangePassword(sys(), QStringLiteral("001 "), QStringLiteral("Pw"),
                                    QStringLiteral("N"), QStringLiteral("N")),
              users::PasswordChanged::Ok);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("N")));
    EXPECT_EQ(users::Edit(sys(), QStringLiteral(" 001"), QStringLiteral("101 "),
                          QStringLiteral("张三"), QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    EXPECT_EQ(rightsRows(QStringLiteral("101")), templateRows());
    EXPECT_EQ(users::Remove(sys(), QStringLiteral(" 101")), users::Deleted::Ok);
    EXPECT_FALSE(users::Find(sys(), QStringLiteral("101")));
    EXPECT_EQ(rightsRows(QStringLiteral("101")), 0);
}

TEST_F(UserAdminTest, ACodeOrNameWithAControlCharacterIsRefused) {
    using users::Saved;
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString tab = QStringLiteral("张\t三");
    const QString del = QStringLiteral("张") + QChar(0x7f) + QStringLiteral("三");
    // Looks like "U" in every list.
    const QString unseen = QStringLiteral("U") + QChar(0x200b);
    struct Case {
        QString code, name;
    };
    for (const Case& c : {Case{nul, QStringLiteral("张三")}, Case{QStringLiteral("002"), nul},
                          Case{QStringLiteral("002"), tab}, Case{QStringLiteral("002"), del},
                          Case{unseen, QStringLiteral("张三")},
                          Case{QStringLiteral("002"), QStringLiteral("张三") + QChar(0xfeff)}}) {
        EXPECT_EQ(users::Add(sys(), c.code, c.name, QStringLiteral("操作员"), {}, {}),
                  Saved::BadCharacter);
        EXPECT_EQ(users::Edit(sys(), QStringLiteral("Admin"), c.code, c.name,
                              QStringLiteral("超级用户"), {}, {}),
                  Saved::BadCharacter);
    }
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemUser")), 1);
    EXPECT_TRUE(users::Find(sys(), QStringLiteral("Admin")));
    EXPECT_EQ(rightsRows(QStringLiteral("a")), 0);
}

// Codes and names that look empty or run on are refused like control characters; the field
// and the rule are named.
TEST_F(UserAdminTest, CodesAndNamesThatLookEmptyOrRunOnAreRefused) {
    using users::Saved;
    using Field = users::FieldRefusal::Field;
    const QString filler = QString(QChar(0x3164));
    struct Case {
        QString code, name;
        Field field;
        QString says;
    };
    const QList<Case> cases = {
        {filler, QStringLiteral("张三"), Field::Code, QStringLiteral("用户代码中不能有控制字符")},
        {QStringLiteral("002"), filler, Field::Name, QStringLiteral("用户名称中不能有控制字符")},
        {QStringLiteral("00") + filler, QStringLiteral("张三"), Field::Code,
         QStringLiteral("用户代码中不能有控制字符")},
        {QString(21, u'a'), QStringLiteral("张三"), Field::Code,
         QStringLiteral("用户代码最多20个字符")},
        {QString(1000, u'a'), QStringLiteral("张三"), Field::Code,
         QStringLiteral("用户代码最多20个字符")},
        {QStringLiteral("002"), QString(31, u'张'), Field::Name,
         QStringLiteral("用户名称最多30个字符")},
        {QStringLiteral("002"), QString(1000, u'张'), Field::Name,
         QStringLiteral("用户名称最多30个字符")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(users::Add(sys(), c.code, c.name, QStringLiteral("操作员"), {}, {}),
                  Saved::BadCharacter)
            << c.says.toStdString();
        EXPECT_EQ(users::Edit(sys(), QStringLiteral("Admin"), c.code, c.name,
                              QStringLiteral("超级用户"), {}, {}),
                  Saved::BadCharacter)
            << c.says.toStdString();
        const users::FieldRefusal why =
            users::CheckFields(c.code, c.name, QStringLiteral("操作员"));
        EXPECT_EQ(why.field, c.field) << c.says.toStdString();
        EXPECT_TRUE(why.message.startsWith(c.says)) << why.message.toStdString();
    }
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemUser")), 1);
    EXPECT_EQ(
        users::Add(sys(), QString(20, u'a'), QString(30, u'张'), QStringLiteral("操作员"), {}, {}),
        Saved::Ok);
}

TEST_F(UserAdminTest, EditingKeepsAnUntypedPasswordAndMovesTheRights) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("Pw"), QStringLiteral("Pw")),
              users::Saved::Ok);
    EXPECT_EQ(users::Edit(sys(), QStringLiteral("001"), QStringLiteral("Admin"),
                          QStringLiteral("张三"), QStringLiteral("操作员"), {}, {}),
              users::Saved::Duplicate);
    EXPECT_EQ(users::Edit(sys(), QStringLiteral("001"), QStringLiteral("101"),
                          QStringLiteral("张三丰"), QStringLiteral("管理员"), {}, {}),
              users::Saved::Ok);
    const auto u = users::Find(sys(), QStringLiteral("101"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, QStringLiteral("张三丰"));
    EXPECT_TRUE(text::verifyPassword(u->password, QStringLiteral("Pw")));
    EXPECT_EQ(rightsRows(QStringLiteral("001")), 0);
    EXPECT_EQ(rightsRows(QStringLiteral("101")), templateRows());
    EXPECT_EQ(
        users::Edit(sys(), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("张三丰"),
                    QStringLiteral("管理员"), QStringLiteral("N"), QStringLiteral("N")),
        users::Saved::Ok);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("101"), QStringLiteral("N")));
}

TEST_F(UserAdminTest, AnAdministratorClearsOrKeepsAPassword) {
    using users::Saved;
    ASSERT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("Pw"), QStringLiteral("Pw")),
              Saved::Ok);
    auto edit = [&](const std::optional<QString>& password, const QString& confirm) {
        return users::Edit(sys(), QStringLiteral("001"), QStringLiteral("001"),
                           QStringLiteral("张三"), QStringLiteral("操作员"), password, confirm);
    };
    // The field left as it was: an empty confirmation or the stored password typed again keeps
    // it; another confirmation is refused.
    EXPECT_EQ(edit(std::nullopt, QStringLiteral("x")), Saved::Mismatch);
    EXPECT_EQ(edit(std::nullopt, QStringLiteral("Pw")), Saved::Ok);
    EXPECT_EQ(edit(std::nullopt, {}), Saved::Ok);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Pw")));
    // Emptied with an empty confirmation: no password any more.
    EXPECT_EQ(edit(QStringLiteral(""), QStringLiteral("Pw")), Saved::Mismatch);
    EXPECT_EQ(edit(QStringLiteral("  "), {}), Saved::Ok);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("001"), {}));
    EXPECT_FALSE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Pw")));
    EXPECT_EQ(users::Find(sys(), QStringLiteral("001"))->password, QString());
    // Letter case counts.
    EXPECT_EQ(edit(QStringLiteral("Ab"), QStringLiteral("Ab")), Saved::Ok);
    EXPECT_FALSE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("ab")));
}

TEST_F(UserAdminTest, TheEditDialogClearsAPasswordEmptiedByKeys) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("操作员"), QStringLiteral("Pw"), QStringLiteral("Pw")),
              users::Saved::Ok);
    const auto stored = users::Find(sys(), QStringLiteral("001"));
    ASSERT_TRUE(stored);
    // Left as it is, the stand-in keeps the password; it is neither the password nor its hash.
    {
        TFrmUseradd d(stored);
        if (qEnvironmentVariableIsSet("JXC_SHOTS")) {
            d.show();
            d.grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/user-edit.png"));
        }
        EXPECT_FALSE(d.Editpassword->text().isEmpty());
        EXPECT_NE(d.Editpassword->text(), QStringLiteral("Pw"));
        EXPECT_NE(d.Editpassword->text(), stored->password);
        messages.answer(0);  // 是否确定完成!
        d.confirm();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Pw")));
    }
    // Emptied by the user and confirmed empty: cleared.
    TFrmUseradd d(users::Find(sys(), QStringLiteral("001")));
    d.show();
    d.Editpassword->setFocus();
    d.Editpassword->selectAll();
    QTest::keyClick(d.Editpassword, Qt::Key_Backspace);
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        d.grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/user-edit-cleared.png"));
    messages.answer(0);
    d.confirm();
    EXPECT_EQ(messages.texts().filter(QStringLiteral("不一致")), QStringList());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("001"), {}));
    EXPECT_FALSE(login::CheckPassword(sys(), QStringLiteral("001"), QStringLiteral("Pw")));
}

TEST_F(UserAdminTest, TheLastSuperUserStays) {
    EXPECT_EQ(users::Remove(sys(), QStringLiteral("Admin")), users::Deleted::LastSuperUser);
    ASSERT_EQ(users::Add(sys(), QStringLiteral("s2"), QStringLiteral("二号"),
                         QStringLiteral("超级用户"), {}, {}),
              users::Saved::Ok);
    EXPECT_EQ(users::Remove(sys(), QStringLiteral("Admin")), users::Deleted::Ok);
    EXPECT_EQ(users::Remove(sys(), QStringLiteral("s2")), users::Deleted::LastSuperUser);
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    EXPECT_EQ(users::Remove(sys(), QStringLiteral("op")), users::Deleted::Ok);
    EXPECT_EQ(rightsRows(QStringLiteral("op")), 0);
}

// A user without a row for a module has no right to it, unless the template rights every new
// user gets grant it (a set made by an earlier version, whose users have no rows for a module
// added since); the super user has every right without rows. The rights editor shows and saves
// what the check applies.
TEST_F(UserAdminTest, AMissingRightsRowGrantsOnlyWhatTheTemplateGrants) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    // As a set of an earlier version: op has no rows for two modules added since, and a third
    // module is named by no row at all.
    sys().exec(
        QStringLiteral("delete from UserModule where UseCode = 'op' and ModuleId in "
                       "('FrmBillIn', 'FrmRightSet')"));
    const struct {
        const char* user;
        const char* module;
        const char* right;
        bool granted;
    } cases[] = {
        {"op", "FrmBillOut", "RAdd", true},      // his own row
        {"op", "FrmLog", "RRun", false},         // his own row
        {"op", "FrmBillIn", "RAdd", true},       // no row: the template grants it
        {"op", "FrmRightSet", "RRun", false},    // no row: the template refuses it
        {"op", "FrmNewModule", "RRun", true},    // named by nobody: not under rights
        {"op", "FrmBillOut", "RNoSuch", false},  // no such right
        {"Admin", "FrmRightSet", "RRun", true},  // the super user, without rows
        {"Admin", "FrmNewModule", "RRun", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightGranted(sys(), QString::fromLatin1(c.user), QString::fromLatin1(c.module),
                               QString::fromLatin1(c.right)),
                  c.granted)
            << c.user << ' ' << c.module << ' ' << c.right;

    RightsEditor ed(sys(), QStringLiteral("op"));
    ed.load();
    ASSERT_EQ(ed.rows().size(), templateRows());
    ed.save();
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmBillIn"), QStringLiteral("RAdd")),
              QStringLiteral("√"));
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmRightSet"), QStringLiteral("RRun")),
              QStringLiteral("ㄨ"));
}

// A right that guards data or the set, named by no row at all (an older set, template rows
// lost), is the super user's alone; a window no row names stays open.
TEST_F(UserAdminTest, AGuardingRightNoRowNamesIsTheSuperUsersAlone) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    // 查看成本价, 数据备份, 数据恢复, 系统日志 and its purge, and the super user's items.
    for (const char* m :
         {"SysCostPrice", "SysBackup", "SysRestore", "FrmLog", "FrmRightSet", "FrmParameter",
          "FrmClearData", "FrmMonthStat", "FrmMonthStatRe", "FrmYearStat"}) {
        const QString module = QString::fromLatin1(m);
        // Granted in every row first: the rows decide while they are there.
        sys().exec(QStringLiteral("update UserModule set RRun = '√', RDelete = '√' "
                                  "where ModuleId = ?"),
                   {module});
        EXPECT_TRUE(RightGranted(sys(), QStringLiteral("op"), module, QStringLiteral("Rrun"))) << m;
        sys().exec(QStringLiteral("delete from UserModule where ModuleId = ?"), {module});
        for (const QString& right : {QStringLiteral("Rrun"), QStringLiteral("RDelete")}) {
            const std::string shown = QString(module + u' ' + right).toStdString();
            EXPECT_FALSE(RightGranted(sys(), QStringLiteral("op"), module, right)) << shown;
            EXPECT_TRUE(RightGranted(sys(), QStringLiteral("Admin"), module, right)) << shown;
        }
    }
    EXPECT_TRUE(RightGranted(sys(), QStringLiteral("op"), QStringLiteral("FrmNewModule"),
                             QStringLiteral("RRun")));
}

TEST_F(UserAdminTest, RightsEditorTogglesSelectsAndSavesEverything) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    RightsEditor ed(sys(), QStringLiteral("op"));
    ed.load();
    ASSERT_EQ(ed.rows().size(), templateRows());
    EXPECT_EQ(ed.nodeRows().size(), ed.rows().size());
    const QList<int> buying = ed.nodeRows(QStringLiteral("进销存"), QStringLiteral("进货管理"));
    ASSERT_EQ(buying.size(), 2);
    EXPECT_EQ(ed.rows()[buying[0]].moduleId, QStringLiteral("FrmBillIn"));
    EXPECT_EQ(ed.nodeRows(QStringLiteral("进销存")).size(), 9);

    ed.toggle(buying[0], RightsEditor::RAdd);
    EXPECT_EQ(ed.rows()[buying[0]].rights[RightsEditor::RAdd], RightsEditor::Denied());
    ed.toggle(buying[0], RightsEditor::RPrint);  // a stock bill's 打印 is set and cleared
    EXPECT_EQ(ed.rows()[buying[0]].rights[RightsEditor::RPrint], RightsEditor::Denied());
    ed.toggle(buying[0], RightsEditor::RRun);  // "⊙" stays
    EXPECT_EQ(ed.rows()[buying[0]].rights[RightsEditor::RRun], RightsEditor::NotApplicable());
    ed.save();
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmBillIn"), QStringLiteral("RAdd")),
              QStringLiteral("ㄨ"));
    EXPECT_EQ(rightsRows(QStringLiteral("op")), templateRows());

    ed.setAll(false);
    ed.save();
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from UserModule where UseCode = 'op' "
                                          "and (RBrow = '√' or RRun = '√')")),
              0);
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmLog"), QStringLiteral("RAdd")),
              QStringLiteral("⊙"));
    Login().UseCode = QStringLiteral("op");
    EXPECT_FALSE(DMSystem().CheckRight(QStringLiteral("FrmLog"), QStringLiteral("Rrun"), false));
}

TEST_F(UserAdminTest, CommandsAnOlderSetMarkedNotApplicableCanBeSetAndCleared) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    // As a set made before: "⊙" in the stock bills' 打印 (it let them print) and in the log's 删除.
    sys().exec(
        QStringLiteral("update UserModule set RPrint = '⊙' where UseCode = 'op' and "
                       "ModuleId like 'FrmBill%'"));
    sys().exec(
        QStringLiteral("update UserModule set RDelete = '⊙' where UseCode = 'op' and "
                       "ModuleId = 'FrmLog'"));
    TFrmRightSetEdit w(*users::Find(sys(), QStringLiteral("op")));
    w.show();
    struct Case {
        const char* module;
        const char* field;
        const char* shown;  // what the cell means
        const char* clicked;
    };
    for (const Case& c :
         {Case{"FrmBillOut", "RPrint", "√", "ㄨ"}, Case{"FrmBillCheck", "RPrint", "√", "ㄨ"},
          Case{"FrmLog", "RDelete", "ㄨ", "√"}}) {
        w.showNode({}, {});
        ASSERT_TRUE(w.Shown.locate(QStringLiteral("ModuleId"), {QString::fromUtf8(c.module)}));
        const int row = w.Shown.currentRow();
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(w.Shown.valueAt(row, field).toString(), QString::fromUtf8(c.shown)) << c.module;
        w.clickCell(row, field);
        EXPECT_EQ(w.Shown.valueAt(row, field).toString(), QString::fromUtf8(c.clicked)) << c.module;
    }
    w.BtSave->click();
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmBillOut"), QStringLiteral("RPrint")),
              QStringLiteral("ㄨ"));
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmBillIn"), QStringLiteral("RPrint")),
              QStringLiteral("√"));
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmLog"), QStringLiteral("RDelete")),
              QStringLiteral("√"));
    Login().UseCode = QStringLiteral("op");
    EXPECT_FALSE(
        DMSystem().CheckRight(QStringLiteral("FrmBillOut"), QStringLiteral("RPrint"), false));
}

TEST_F(UserAdminTest, RightsWindowShowsNodesAndTogglesOnClick) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    TFrmRightSetEdit w(*users::Find(sys(), QStringLiteral("op")));
    w.show();
    EXPECT_EQ(w.LbUser->text(), QStringLiteral("编号:op  名称:甲  职务:操作员"));
    EXPECT_EQ(w.Shown.recordCount(), templateRows());
    EXPECT_EQ(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("模块名"));
    w.showNode(QStringLiteral("系统"), {});
    w.Shown.locate(QStringLiteral("ModuleId"), {QStringLiteral("FrmLog")});
    const int row = w.Shown.currentRow();
    w.clickCell(row, QStringLiteral("ModuleName"));  // a name cell changes nothing
    w.clickCell(row, QStringLiteral("RRun"));        // the super user lets him read the log
    EXPECT_EQ(w.Shown.valueAt(row, QStringLiteral("RRun")).toString(), QStringLiteral("√"));
    w.BtSave->click();
    EXPECT_EQ(right(QStringLiteral("op"), QStringLiteral("FrmLog"), QStringLiteral("RRun")),
              QStringLiteral("√"));
}

TEST_F(UserAdminTest, OperatorListAddsThroughItsDialog) {
    TFrmRightSet w;
    w.show();
    EXPECT_EQ(w.Users.recordCount(), 1);
    EXPECT_EQ(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("用户编码"));
    messages.answer(0);  // 是否确定完成!
    dialogs.onNext([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("用户新增"));
        child<QLineEdit>(d, "EditCode")->setText(QStringLiteral("002"));
        child<QLineEdit>(d, "Editname")->setText(QStringLiteral("王五"));
        child<QComboBox>(d, "ComboBox1")->setCurrentText(QStringLiteral("管理员"));
        child<QPushButton>(d, "BtOK")->click();
    });
    w.addUser();
    EXPECT_EQ(w.Users.recordCount(), 2);
    EXPECT_EQ(w.currentCode(), QStringLiteral("002"));
    EXPECT_EQ(rightsRows(QStringLiteral("002")), templateRows());

    // Editing never shows the stored password; the super user's duty and Admin's code stay.
    w.Users.locate(QStringLiteral("UseCode"), {QStringLiteral("Admin")});
    dialogs.onNext([](QDialog* d) {
        EXPECT_TRUE(child<QLineEdit>(d, "Editpassword")->text().isEmpty());
        EXPECT_FALSE(child<QLineEdit>(d, "EditCode")->isEnabled());
        EXPECT_FALSE(child<QComboBox>(d, "ComboBox1")->isEnabled());
        d->reject();
    });
    w.editUser();

    w.Users.locate(QStringLiteral("UseCode"), {QStringLiteral("Admin")});
    w.grantRights();
    EXPECT_EQ(messages.lastText(), QStringLiteral("超级用户已经具有了所有的权限!"));
    messages.answer(0);
    w.deleteUser();
    EXPECT_EQ(messages.lastText(), QStringLiteral("此超级用户不能删除！"));
}

TEST_F(UserAdminTest, PasswordChangeChecksTheOldOneAndTrimsTheNewOne) {
    using users::PasswordChanged;
    const QString admin = QStringLiteral("Admin");
    EXPECT_EQ(users::ChangePassword(sys(), admin, {}, QStringLiteral("a"), QStringLiteral("b")),
              PasswordChanged::Mismatch);
    EXPECT_EQ(users::ChangePassword(sys(), admin, QStringLiteral("x"), QStringLiteral("a"),
                                    QStringLiteral("a")),
              PasswordChanged::WrongOld);
    EXPECT_EQ(
        users::ChangePassword(sys(), admin, {}, QStringLiteral(" New "), QStringLiteral(" New ")),
        PasswordChanged::Ok);
    EXPECT_TRUE(login::CheckPassword(sys(), admin, QStringLiteral("New")));
    EXPECT_FALSE(login::CheckPassword(sys(), admin, QStringLiteral("new")));
    EXPECT_EQ(users::ChangePassword(sys(), admin, QStringLiteral("new"), QStringLiteral("b"),
                                    QStringLiteral("b")),
              PasswordChanged::WrongOld);

    // The window also lets the screen lock take the new password.
    Login().UseCode = admin;
    TFrmChangePassword w;
    w.show();
    w.EditOld->setText(QStringLiteral("New"));
    w.EditNew->setText(QStringLiteral("Z"));
    w.EditNew1->setText(QStringLiteral("Z"));
    w.BtOK->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(text::verifyPassword(Login().UserPassword, QStringLiteral("Z")));
}

}  // namespace

namespace {

// 更改口令 by keys: Enter from field to field, one Enter in the last one changes the password and
// says so; passwords that differ are refused there with the focus back on the new one.
TEST_F(UserAdminTest, OneEnterInTheLastFieldChangesThePasswordAndSaysSo) {
    Login().UseCode = QStringLiteral("Admin");
    TFrmChangePassword w;
    w.show();
    QApplication::setActiveWindow(&w);
    const auto typeAll = [&](const QString& repeated) {
        w.EditOld->setFocus();
        for (const auto& [e, text] : {std::pair<QLineEdit*, QString>{w.EditOld, QString()},
                                      {w.EditNew, QStringLiteral("k9")},
                                      {w.EditNew1, repeated}}) {
            ASSERT_TRUE(e->hasFocus());
            e->clear();
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Return);
        }
    };
    typeAll(QStringLiteral("k8"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("两次输入密码不一致，请重新输入!")});
    EXPECT_TRUE(w.EditNew->hasFocus());
    EXPECT_NE(w.result(), QDialog::Accepted);
    messages.clear();
    typeAll(QStringLiteral("k9"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("口令已更改,下次登录请用新口令。")});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("Admin"), QStringLiteral("k9")));
}

// 用户新增 by keys: Enter runs through the fields, and one Enter in the last one saves.
TEST_F(UserAdminTest, EnterInTheLastPasswordFieldOfANewUserSavesIt) {
    TFrmRightSet w;
    w.show();
    dialogs.onNext([this](QDialog* d) {
        auto* add = dynamic_cast<TFrmUseradd*>(d);
        ASSERT_NE(add, nullptr);
        ASSERT_NO_FATAL_FAILURE(addUserByKeys(add, QStringLiteral("002"), QStringLiteral("Li"),
                                              true, QStringLiteral("pw")));
        EXPECT_EQ(add->result(), QDialog::Accepted);
    });
    w.BtAdd->click();
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemUser where UseCode = '002' "
                                          "and UseName = 'Li'")),
              1);
    EXPECT_TRUE(login::CheckPassword(sys(), QStringLiteral("002"), QStringLiteral("pw")));
}

// 用户新增 by keys without a duty: the message names the field and the focus goes to it; chosen
// then, the user is added and the system log gets its row.
TEST_F(UserAdminTest, ANewUserWithoutADutyIsAskedForItAndTheAddIsLogged) {
    Login().UseName = QStringLiteral("系统管理员");
    inAddDialog([this](TFrmUseradd* add) {
        // No duty chosen, no password.
        ASSERT_NO_FATAL_FAILURE(
            addUserByKeys(add, QStringLiteral("003"), QStringLiteral("王五"), false, {}));
        EXPECT_EQ(messages.lastText(), QStringLiteral("用户数据不完整，请选择职务"));
        EXPECT_TRUE(add->ComboBox1->hasFocus());
        EXPECT_NE(add->result(), QDialog::Accepted);

        QTest::keyClick(add->ComboBox1, Qt::Key_Down);
        QTest::keyClick(add->ComboBox1, Qt::Key_Return);
        messages.answer(0);
        for (QLineEdit* e : {add->Editpassword, add->EditPassword1})
            QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(add->result(), QDialog::Accepted);
    });
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemUser where UseCode = '003' "
                                          "and Duty = '操作员'")),
              1);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog where ModuleCode = "
                                          "'用户新增 003' and Type = '执行'")),
              1);
}

// Typed in the dialog, the template's code is refused with its reason, the focus on the code.
TEST_F(UserAdminTest, TheDialogSaysWhyTheTemplatesCodeIsRefused) {
    inAddDialog([this](TFrmUseradd* add) {
        ASSERT_NO_FATAL_FAILURE(
            addUserByKeys(add, QStringLiteral(" 000000"), QStringLiteral("abc"), true, {}));
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("新用户权限模板")))
            << messages.lastText().toStdString();
        EXPECT_TRUE(add->EditCode->hasFocus());
        EXPECT_NE(add->result(), QDialog::Accepted);
        add->reject();
    });
    EXPECT_FALSE(users::Find(sys(), QStringLiteral("000000")));
}

}  // namespace
