/*
 * Tests AccountSetCatalog and the set windows: creating a set from the program folder's template
 * databases, refusing bad or duplicate codes and names, removing, checking super users, and
 * choosing. Each test gets a fresh ProgramDir with a catalog opened on it, plus scripted messages
 * and dialogs. A dialog script queued with onNext runs when the next dialog is shown, and message
 * texts can be read back and answered.
 */
#include "shell/AccountSets.h"
#include "shell/windows/FrmSetAccount.h"
#include "support/PipeWatch.h"
#include "tests/shell/windows/AppFixture.h"

#include <sys/stat.h>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class AccountSetsTest : public ::testing::Test {
protected:
    // catalog is built from dir in this initializer, which works only because dir is declared
    // before catalog.
    AccountSetsTest() : catalog(dir.path(), dir.path()) { EXPECT_TRUE(catalog.open()); }

    // The company name has blanks around it, which creation trims, as the stored CorpName shows.
    NewAccountSet set(const QString& code) {
        return {code,
                QStringLiteral("新公司"),
                QStringLiteral(" 新公司贸易 "),
                QStringLiteral("123"),
                QStringLiteral("北京"),
                QDate(2026, 2, 1)};
    }
    // Lists everything inside Data, so a refused creation can be shown to have left no folder or
    // file behind.
    QStringList dataEntries() const {
        return QDir(dir.file(QStringLiteral("Data")))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    ProgramDir dir;
    AccountSetCatalog catalog;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};

TEST_F(AccountSetsTest, CreatesASetFromTheTemplatesWithItsParameters) {
    // The code " 002 " is trimmed, giving the row code 002 and the folder Data/002.
    ASSERT_EQ(catalog.create(set(QStringLiteral(" 002 "))), AccountSetCatalog::Created::Ok);
    const QString d = dir.file(QStringLiteral("Data/002/"));
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("GoodsManage.mdb")).isFile());
    ASSERT_TRUE(QFileInfo(d + QStringLiteral("SysData.mdb")).isFile());
    const QList<AccountSetRow> rows = catalog.list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, QStringLiteral("002"));
    // The row's dates column holds the start date in ISO form.
    EXPECT_EQ(rows[0].dates, QStringLiteral("2026-02-01"));

    auto sys = dir.open(QStringLiteral("Data/002/SysData.mdb"));
    QSqlQuery q = sys->exec(QStringLiteral(
        "select CorpName, ReportTitle, QuantDeci, IfExcess, IfBackup, IfTaxPrice, BillLen, "
        "IsStart, StartDate, Tel from AcctInfo where AcctName = '新公司'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("新公司贸易"));
    // ReportTitle also takes the trimmed company name.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("新公司贸易"));
    // These columns are not set through NewAccountSet; these are the values a new set starts with.
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_TRUE(q.value(3).toBool());
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_FALSE(q.value(5).toBool());
    EXPECT_EQ(q.value(6).toInt(), 80);
    EXPECT_TRUE(q.value(7).toBool());
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("2026-02-01"));
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("123"));
    // The template's super user and rights come with the set.
    EXPECT_EQ(sys->scalar(QStringLiteral("select Duty from SystemUser where UseCode = 'Admin'"))
                  .toString(),
              QStringLiteral("超级用户"));
}

TEST_F(AccountSetsTest, RefusesADuplicateCodeWhateverItsCase) {
    ASSERT_EQ(catalog.create(set(QStringLiteral("abc"))), AccountSetCatalog::Created::Ok);
    // Duplicate codes are compared without letter case, and the refused set adds no row.
    EXPECT_EQ(catalog.create(set(QStringLiteral("ABC"))), AccountSetCatalog::Created::Duplicate);
    EXPECT_EQ(catalog.list().size(), 1);
}

TEST_F(AccountSetsTest, RefusesCodesThatAreNoPlainFolderName) {
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    // Refused codes: empty, parent paths, either kind of separator, a blank, a dot, a quote, and
    // 31 characters, one over the 30 allowed.
    for (const QString& code :
         {QString(), QStringLiteral(".."), QStringLiteral("../outside"), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("a b"), QStringLiteral("a.b"),
          QStringLiteral("x'y"), QString(31, u'1')}) {
        EXPECT_EQ(catalog.create(set(code)), AccountSetCatalog::Created::BadCode)
            << code.toStdString();
        // remove checks the same code rule, so no folder is touched for these codes.
        EXPECT_EQ(catalog.remove(code), AccountSetCatalog::Removed::BadCode) << code.toStdString();
    }
    EXPECT_TRUE(dataEntries().isEmpty());
    EXPECT_TRUE(catalog.list().isEmpty());
    // outside survives, so no code such as ../outside ever reached the file system.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("outside"))).isDir());
    // Chinese letters, a dash and an underscore are allowed.
    for (const QString& code : {QStringLiteral("帐套1"), QStringLiteral("A-1_b")})
        EXPECT_EQ(catalog.create(set(code)), AccountSetCatalog::Created::Ok);
}

TEST_F(AccountSetsTest, ACodeOrNameWithAControlCharacterIsRefusedWithAMessage) {
    // Also the ones not seen: a line separator, a zero-width space, a byte-order mark.
    const QChar controls[] = {QChar(0),      QChar(u'\n'),  QChar(u'\t'), QChar(0x1b),
                              QChar(0x2028), QChar(0x200b), QChar(0xfeff)};
    for (const QChar c : controls) {
        const QString bad = QStringLiteral("新") + c + QStringLiteral("帐套");
        // The same character gives BadCode in a code and BadName in a name; code 003 is valid, so
        // only the name is refused.
        EXPECT_EQ(catalog.create(set(QStringLiteral("a") + c + QStringLiteral("b"))),
                  AccountSetCatalog::Created::BadCode);
        NewAccountSet named = set(QStringLiteral("003"));
        named.name = bad;
        EXPECT_EQ(catalog.create(named), AccountSetCatalog::Created::BadName) << int(c.unicode());
    }
    EXPECT_TRUE(dataEntries().isEmpty());
    EXPECT_TRUE(catalog.list().isEmpty());
    // The window says why.
    TFrmNewAccount w(catalog);
    w.EditCode->setText(QStringLiteral("003"));
    // The window's message starts with the rule for set names, and nothing is created.
    w.EditAccount->setText(QStringLiteral("新") + QChar(0) + QStringLiteral("帐套"));
    w.BitBtn1->click();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("帐套名称中不能有控制字符")))
        << messages.lastText().toStdString();
    EXPECT_TRUE(catalog.list().isEmpty());
}

// Codes and names that look empty, that a Windows PC holding the share cannot open as a folder,
// or that are too long are refused with the rule; the names sets always had stay good.
TEST_F(AccountSetsTest, NamesThatLookEmptyOrThatWindowsCannotOpenAreRefusedWithTheRule) {
    // A character that shows nothing, so a code or name made only of it looks empty.
    const QString filler = QString(QChar(0x3164));
    const QString unseen = QStringLiteral("中不能有控制字符或看不见的字符");
    const QString device = QStringLiteral("Windows 的设备名");
    struct Case {
        QString code, name;
        AccountSetCatalog::Created result;
        QString says;
    };
    using C = AccountSetCatalog::Created;
    const QString name = QStringLiteral("新公司");
    // Device names are refused in any letter case and with a superscript digit. A trailing dot
    // falls under the letters-and-digits rule. Codes are limited to 30 characters and names to 60,
    // each with its own words.
    const QList<Case> cases = {
        {filler, name, C::BadCode, QStringLiteral("帐套编码") + unseen},
        {QStringLiteral("A") + filler, name, C::BadCode, QStringLiteral("帐套编码") + unseen},
        {QStringLiteral("CON"), name, C::BadCode, device},
        {QStringLiteral("con"), name, C::BadCode, device},
        {QStringLiteral("Nul"), name, C::BadCode, device},
        {QStringLiteral("AUX"), name, C::BadCode, device},
        {QStringLiteral("PRN"), name, C::BadCode, device},
        {QStringLiteral("COM1"), name, C::BadCode, device},
        {QStringLiteral("lpt9"), name, C::BadCode, device},
        {QStringLiteral("COM¹"), name, C::BadCode, device},
        {QStringLiteral("abc."), name, C::BadCode, QStringLiteral("只能由字母、数字")},
        {QString(31, u'1'), name, C::BadCode, QStringLiteral("帐套编码最多30个字符")},
        {QStringLiteral("009"), filler, C::BadName, QStringLiteral("帐套名称") + unseen},
        {QStringLiteral("009"), QStringLiteral("新") + filler, C::BadName,
         QStringLiteral("帐套名称") + unseen},
        {QStringLiteral("009"), QString(61, u'帐'), C::BadName,
         QStringLiteral("帐套名称最多60个字符")},
    };
    for (const Case& c : cases) {
        NewAccountSet s = set(c.code);
        s.name = c.name;
        QString err;
        EXPECT_EQ(catalog.create(s, &err), c.result) << c.code.toStdString();
        // Both the result and the rule's words in err are checked for each case.
        EXPECT_TRUE(err.contains(c.says)) << c.code.toStdString() << ": " << err.toStdString();
    }
    EXPECT_TRUE(dataEntries().isEmpty());
    EXPECT_TRUE(catalog.list().isEmpty());

    // The window names the rule and keeps the focus on the code.
    TFrmNewAccount w(catalog);
    w.show();
    w.EditCode->setFocus();
    QTest::keyClicks(w.EditCode, QStringLiteral("COM1"));
    w.EditAccount->setText(name);
    w.BitBtn1->click();
    // The window's message names the device rule for a code typed by keys.
    EXPECT_TRUE(messages.lastText().contains(device)) << messages.lastText().toStdString();
    EXPECT_TRUE(catalog.list().isEmpty());

    // Near misses pass: CONSOLE, COM10 and LPT, and a code and a name exactly at their 30 and 60
    // character limits.
    for (const QString& code : {QStringLiteral("CONSOLE"), QStringLiteral("COM10"),
                                QStringLiteral("LPT"), QString(30, u'9')}) {
        NewAccountSet s = set(code);
        s.name = QString(60, u'帐');
        EXPECT_EQ(catalog.create(s), C::Ok) << code.toStdString();
    }
}

TEST_F(AccountSetsTest, AnExistingFolderOrAMissingTemplateLeavesNothingBehind) {
    // Data/007 already exists with a file in it, so creating 007 fails instead of using that
    // folder.
    QDir(dir.file(QStringLiteral("Data"))).mkdir(QStringLiteral("007"));
    QFile marker(dir.file(QStringLiteral("Data/007/keep.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(catalog.create(set(QStringLiteral("007"))), AccountSetCatalog::Created::Failed);
    EXPECT_TRUE(marker.exists());  // somebody else's folder is not touched

    // Without the SysData.mdb template, creating 008 fails and leaves neither a folder nor a
    // catalogue row.
    QFile::remove(dir.file(QStringLiteral("SysData.mdb")));
    EXPECT_EQ(catalog.create(set(QStringLiteral("008"))), AccountSetCatalog::Created::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Data/008"))));
    EXPECT_TRUE(catalog.list().isEmpty());
}

TEST_F(AccountSetsTest, OnlyASuperUserOfTheSetItselfPassesTheCheck) {
    ASSERT_EQ(catalog.create(set(QStringLiteral("003"))), AccountSetCatalog::Created::Ok);
    auto sys = dir.open(QStringLiteral("Data/003/SysData.mdb"));
    sys->exec(
        QStringLiteral("insert into SystemUser (UseCode, UseName, Duty, Passwords) "
                       "values ('op', '操作员甲', '操作员', '')"));
    // userCodes reads the set's own SysData.mdb and lists Admin, then op.
    EXPECT_EQ(catalog.userCodes(QStringLiteral("003")),
              (QStringList{QStringLiteral("Admin"), QStringLiteral("op")}));
    // Admin with its empty password passes. A wrong password, the operator op, or a set that does
    // not exist fails.
    EXPECT_TRUE(catalog.isSuperUser(QStringLiteral("003"), QStringLiteral("Admin"), {}));
    EXPECT_FALSE(
        catalog.isSuperUser(QStringLiteral("003"), QStringLiteral("Admin"), QStringLiteral("x")));
    EXPECT_FALSE(catalog.isSuperUser(QStringLiteral("003"), QStringLiteral("op"), {}));
    EXPECT_FALSE(catalog.isSuperUser(QStringLiteral("004"), QStringLiteral("Admin"), {}));
}

// A named pipe where SQLite looks for a set's journal, beside any set: the start's look at every
// set (the newest year offered) and the chooser's check of a super user go on, refusing that set,
// instead of stopping in its open.
TEST_F(AccountSetsTest, APipeBesideASetStopsNoStart) {
    ASSERT_EQ(catalog.create(set(QStringLiteral("003"))), AccountSetCatalog::Created::Ok);
    for (const char* name : {"SysData.mdb-journal", "GoodsManage.mdb-journal"}) {
        SCOPED_TRACE(name);
        const QString pipe = dir.file(QStringLiteral("Data/003/") + QString::fromLatin1(name));
        // A FIFO takes the place where a journal would be found, and watch.blocked() must stay
        // false: nothing may wait on the pipe.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        {
            const PipeWatch watch(pipe);
            const bool system = QString::fromLatin1(name).startsWith(u"SysData");
            // Must return even with the pipe present.
            catalog.newestYearSet();
            // A pipe beside SysData.mdb makes the super-user check refuse the set, while one
            // beside GoodsManage.mdb does not affect it.
            EXPECT_EQ(catalog.isSuperUser(QStringLiteral("003"), QStringLiteral("Admin"), {}),
                      !system);
            db::Connection books(dir.file(QStringLiteral("Data/003/GoodsManage.mdb")));
            QString err;
            // Opening the books fails only when their own journal is the pipe, and the error then
            // names the pipe's path.
            EXPECT_EQ(books.open(&err), system);
            if (!system) {
                EXPECT_TRUE(err.contains(pipe)) << err.toStdString();
            }
            EXPECT_FALSE(watch.blocked());
        }
        ASSERT_TRUE(QFile::remove(pipe));
    }
    // With both pipes removed, the check passes again.
    EXPECT_TRUE(catalog.isSuperUser(QStringLiteral("003"), QStringLiteral("Admin"), {}));
}

TEST_F(AccountSetsTest, RemovesTheFolderThenTheCatalogueRow) {
    ASSERT_EQ(catalog.create(set(QStringLiteral("005"))), AccountSetCatalog::Created::Ok);
    QFile extra(dir.file(QStringLiteral("Data/005/Bck.QMB")));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.close();
    // When the second argument is the set's own folder, removal is refused as InUse and the folder
    // stays.
    EXPECT_EQ(catalog.remove(QStringLiteral("005"), dir.file(QStringLiteral("Data/005"))),
              AccountSetCatalog::Removed::InUse);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Data/005"))));
    // Removal also takes files that creation did not make, such as Bck.QMB.
    EXPECT_EQ(catalog.remove(QStringLiteral("005")), AccountSetCatalog::Removed::Ok);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Data/005"))));
    EXPECT_TRUE(catalog.list().isEmpty());
}

// The chooser window: 新建 through the creation dialog, 删除 through the super-user check,
// 确定 sets the login context.
TEST_F(AccountSetsTest, ChooserCreatesDeletesAndChooses) {
    TFrmSetAccount chooser(catalog);
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("帐套选择"));
    // choose with no row selected shows a message and does not accept the window.
    chooser.choose();
    EXPECT_EQ(messages.lastText(), QStringLiteral("请选择一个帐套!"));
    EXPECT_FALSE(chooser.isHidden() && chooser.result() == QDialog::Accepted);

    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditCode")->setText(QStringLiteral("101"));
        child<QLineEdit>(d, "EditAccount")->setText(QStringLiteral("一号"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // newSet runs the creation dialog scripted above, then shows the new row in the grid.
    chooser.newSet();
    EXPECT_EQ(messages.lastText(), QStringLiteral("创建成功!"));
    ASSERT_EQ(chooser.DBGrid1->rowCount(), 1);
    EXPECT_EQ(chooser.DBGrid1->item(0, 1)->text(), QStringLiteral("101"));
    EXPECT_EQ(chooser.DBGrid1->columnWidth(0), 194);

    // A failed check deletes nothing; the super user's deletes the set.
    messages.answer(0);
    dialogs.onNext([](QDialog* d) {
        child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("Admin"));
        child<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("wrong"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    chooser.deleteSet();
    // A failed check shows its message, and the set is kept.
    EXPECT_EQ(messages.lastText(), QStringLiteral("输入错误,不能通过验证!"));
    EXPECT_EQ(catalog.list().size(), 1);

    messages.answer(0);
    dialogs.onNext([](QDialog* d) {
        child<QComboBox>(d, "CmbId")->setCurrentText(QStringLiteral("Admin"));
        // Choosing Admin fills its name, and its empty password passes the check.
        EXPECT_EQ(child<QLineEdit>(d, "EditName")->text(), QStringLiteral("系统管理员"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    chooser.deleteSet();
    EXPECT_TRUE(catalog.list().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Data/101"))));

    ASSERT_EQ(catalog.create(set(QStringLiteral("102"))), AccountSetCatalog::Created::Ok);
    // A set created outside the chooser shows only after reload.
    chooser.reload();
    chooser.DBGrid1->setCurrentCell(0, 0);
    chooser.choose();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(Login().AcctCode, QStringLiteral("102"));
    EXPECT_EQ(Login().AcctName, QStringLiteral("新公司"));
    // Accepting the choice fills the login's code, name and DataPath.
    EXPECT_EQ(Login().DataPath, dir.file(QStringLiteral("Data/102")));
}

TEST_F(AccountSetsTest, AfterNewTheNextEnterChoosesTheNewSetNotNewAgain) {
    ASSERT_EQ(catalog.create(set(QStringLiteral("100"))), AccountSetCatalog::Created::Ok);
    TFrmSetAccount chooser(catalog);
    chooser.show();
    // Key clicks reach the chooser only while it is the active window.
    QApplication::setActiveWindow(&chooser);
    dialogs.onNext([](QDialog* d) {
        child<QLineEdit>(d, "EditCode")->setText(QStringLiteral("101"));
        child<QLineEdit>(d, "EditAccount")->setText(QStringLiteral("一号"));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // 新建 pressed by keys, as a new user does.
    chooser.BtNew->setFocus();
    QTest::keyClick(chooser.BtNew, Qt::Key_Space);
    ASSERT_EQ(catalog.list().size(), 2);
    const int shown = dialogs.shown().size();
    QWidget* focus = chooser.focusWidget();
    ASSERT_NE(focus, nullptr);
    // After a set is created, focus must have left BtNew so that Return does not press 新建 again.
    EXPECT_NE(focus, chooser.BtNew);
    QTest::keyClick(focus, Qt::Key_Return);
    // The count of shown dialogs is unchanged, so no second creation dialog opened.
    EXPECT_EQ(dialogs.shown().size(), shown);  // no second 新建
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(Login().AcctCode, QStringLiteral("101"));
}

TEST_F(AccountSetsTest, ANetworkCatalogueOffersOnlyChoosing) {
    // A catalogue whose server path is a UNC path offers only BtConfirm.
    AccountSetCatalog network(dir.path(), QStringLiteral("\\\\server\\jxc\\"));
    TFrmSetAccount chooser(network);
    chooser.show();
    EXPECT_FALSE(chooser.BtNew->isEnabled());
    EXPECT_FALSE(chooser.BtDelete->isEnabled());
    EXPECT_TRUE(chooser.BtConfirm->isEnabled());
}

TEST_F(AccountSetsTest, LeavingTheChooserChoosesNothing) {
    // The login is reset so that AcctCode starts empty, and ExeDir and ServerPath point at the
    // program folder.
    Login() = LoginContext();
    Login().ExeDir = Login().ServerPath = dir.path();
    // Closing the chooser's dialog makes ChooseAccountSet return false without setting a code.
    dialogs.onNext([](QDialog* d) { d->close(); });
    AccountSetChooser chooser;
    EXPECT_FALSE(chooser.ChooseAccountSet());
    EXPECT_TRUE(Login().AcctCode.isEmpty());
}

}  // namespace

namespace {
// A catalogue row whose code leads out of Data/ (as a foreign or edited AcctSet.mdb may hold).
TEST_F(AccountSetsTest, ACatalogueCodeThatIsNoPlainFolderNameIsNeverUsedAsAPath) {
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    dir.addAccountSet(QStringLiteral("001"), QStringLiteral("正常"));
    auto cat = dir.open(QStringLiteral("AcctSet.mdb"));
    // These rows are inserted straight into AcctSet.mdb, past create's checks.
    for (const char* code : {"../outside", "Data/../outside", "/tmp", "a/b", ".."})
        cat->exec(QStringLiteral("insert into AcctSet (AcctCode, AcctName, Dates) values (?, ?, "
                                 "'2026-01-01')"),
                  {QString::fromUtf8(code), QString::fromUtf8(code)});
    // setDir and userCodes both give empty results for such a code.
    EXPECT_TRUE(catalog.setDir(QStringLiteral("../outside")).isEmpty());
    EXPECT_TRUE(catalog.userCodes(QStringLiteral("../outside")).isEmpty());

    Login() = LoginContext();
    TFrmSetAccount chooser(catalog);
    chooser.show();
    // Six rows: 001, then the five bad codes below it, as the loop's rows 1 to 5 assume.
    ASSERT_EQ(chooser.DBGrid1->rowCount(), 6);
    for (int r = 1; r < 6; ++r) {
        chooser.DBGrid1->setCurrentCell(r, 0);
        chooser.choose();
        // Each bad row is refused with the code message and leaves DataPath empty.
        EXPECT_NE(chooser.result(), QDialog::Accepted) << r;
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("帐套编码不正确")));
        EXPECT_TRUE(Login().DataPath.isEmpty());
    }
    chooser.DBGrid1->setCurrentCell(0, 0);
    chooser.choose();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(Login().DataPath, dir.file(QStringLiteral("Data/001")));

    // A folder made of stored data is checked again where files are written.
    for (const QString& bad :
         {dir.file(QStringLiteral("Data/../outside")), dir.file(QStringLiteral("outside")),
          dir.file(QStringLiteral("Data/./001"))})
        EXPECT_FALSE(AccountSetCatalog::isSetFolder(bad)) << bad.toStdString();
    // The set's folder given plainly, even with a trailing slash, passes.
    EXPECT_TRUE(AccountSetCatalog::isSetFolder(dir.file(QStringLiteral("Data/001/"))));
}

TEST_F(AccountSetsTest, ADamagedOrForeignCatalogueIsNamedInAMessage) {
    // The catalog is closed so that the chooser opens AcctSet.mdb itself.
    catalog.close();
    Login() = LoginContext();
    Login().ExeDir = Login().ServerPath = dir.path();
    const QString file = dir.file(QStringLiteral("AcctSet.mdb"));
    // Foreign: a SQLite file without the catalogue's table.
    QFile::remove(file);
    // A copy of SysData.mdb is a SQLite file that lacks the AcctSet table, and the message names
    // both the file and the missing table.
    QFile::copy(dir.file(QStringLiteral("SysData.mdb")), file);
    AccountSetChooser chooser;
    EXPECT_FALSE(chooser.ChooseAccountSet());
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("AcctSet.mdb")));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("缺少数据表 AcctSet")));
    // Not a database at all.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 bytes of x make a file that is not a database at all, and the message says so.
    f.write(QByteArray(8192, 'x'));
    f.close();
    EXPECT_FALSE(chooser.ChooseAccountSet());
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("不是数据库文件或文件已损坏")));
}
}  // namespace
