#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/text/PasswordHash.h"
#include "platform/ui/MessageService.h"
#include "support/ProgramDir.h"
#include "support/ThreadIo.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

namespace {
class DataModulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试公司"));
        Login().UseCode = QStringLiteral("U1");
    }
    void TearDown() override {
        DMSystem().Close();
        DMData().Close();
    }
    void setRight(const QString& module, const QString& column, const QVariant& mark) {
        db::Connection& c = DMSystem().SysConn();
        if (!c.scalar(QStringLiteral("select 1 from UserModule where UseCode='U1' and ModuleId=?"),
                      {module})
                 .isValid())
            c.exec(QStringLiteral("insert into UserModule (UseCode, ModuleId) values ('U1', ?)"),
                   {module});
        c.exec(QStringLiteral("update UserModule set ") +
                   c.checkedColumn(QStringLiteral("UserModule"), column) +
                   QStringLiteral(" = ? where UseCode='U1' and ModuleId=?"),
               {mark, module});
    }
    ProgramDir dir;
};
}  // namespace

TEST_F(DataModulesFixture, CheckRightOnlyTheExactDenyMarkRefuses) {
    setRight(QStringLiteral("FrmA"), QStringLiteral("RAdd"), QStringLiteral("ㄨ"));
    setRight(QStringLiteral("FrmA"), QStringLiteral("REdit"), QStringLiteral("ㄨ "));
    setRight(QStringLiteral("FrmA"), QStringLiteral("RDelete"), QStringLiteral(""));
    setRight(QStringLiteral("FrmA"), QStringLiteral("RBrow"), QStringLiteral("√"));
    setRight(QStringLiteral("FrmA"), QStringLiteral("RPrint"), QStringLiteral("⊙"));
    setRight(QStringLiteral("FrmA"), QStringLiteral("RRun"), QVariant());
    struct Case {
        const char* module;
        const char* right;
        bool want;
    };
    const Case cases[] = {
        {"FrmA", "RAdd", false},
        {"FrmA", "radd", false},
        {"FRMA", "RADD", false},
        {"FrmA", "REdit", true},
        {"FrmA", "RDelete", true},
        {"FrmA", "RBrow", true},
        {"FrmA", "RPrint", true},
        {"FrmA", "RRun", true},
        // A module that neither the user's rows nor the template rights name is not under rights;
        // one the template names follows it.
        {"FrmNoRow", "RAdd", true},
        {"FrmBillIn", "RAdd", true},
        {"FrmRightSet", "RRun", false},
    };
    ui::ScriptedMessages msgs;
    for (const Case& c : cases)
        EXPECT_EQ(
            DMSystem().CheckRight(QString::fromUtf8(c.module), QString::fromUtf8(c.right), false),
            c.want)
            << c.module << " " << c.right;
    EXPECT_TRUE(msgs.requests().isEmpty());  // never a message without show
}

TEST_F(DataModulesFixture, CheckRightShowsTheRefusalOfEachRight) {
    const QStringList rights = {QStringLiteral("RBrow"), QStringLiteral("RAdd"),
                                QStringLiteral("REdit"), QStringLiteral("RDelete"),
                                QStringLiteral("RRun"),  QStringLiteral("RPrint")};
    for (const QString& r : rights)
        setRight(QStringLiteral("FrmB"), r, QStringLiteral("ㄨ"));
    ui::ScriptedMessages msgs;
    for (const QString& r : rights)
        EXPECT_FALSE(DMSystem().CheckRight(QStringLiteral("FrmB"), r.toLower(), true));
    EXPECT_EQ(
        msgs.texts(),
        (QStringList{
            QStringLiteral("对不起,你没有查询权限!"), QStringLiteral("对不起,你没有新增权限!"),
            QStringLiteral("对不起,你没有修改权限!"), QStringLiteral("对不起,你没有删除权限!"),
            QStringLiteral("对不起,你没有运行权限!"), QStringLiteral("对不起,你没有打印权限!")}));
    // Another user has no rows: only what the template rights grant; the super user everything.
    Login().UseCode = QStringLiteral("U2");
    EXPECT_FALSE(DMSystem().CheckRight(QStringLiteral("FrmB"), QStringLiteral("RAdd"), false));
    EXPECT_TRUE(DMSystem().CheckRight(QStringLiteral("FrmBillIn"), QStringLiteral("RAdd"), true));
    Login().UseCode = QStringLiteral("Admin");
    EXPECT_TRUE(DMSystem().CheckRight(QStringLiteral("FrmB"), QStringLiteral("RAdd"), true));
}

// A bill's 新增 asks for a right: through a network folder each read transaction is a few round
// trips (the lock, the file's change counter read, the unlock), so the answer reads the file once.
TEST_F(DataModulesFixture, CheckRightReadsTheFileOnce) {
    setRight(QStringLiteral("FrmA"), QStringLiteral("RAdd"), QStringLiteral("√"));
    struct Case {
        const char* user;
        const char* module;
    };
    // The user's own row; the super user without one; another user by the template rights; a
    // module no rights row names.
    const Case cases[] = {
        {"U1", "FrmA"}, {"Admin", "FrmBillIn"}, {"U2", "FrmBillIn"}, {"U2", "FrmNoRow"}};
    ASSERT_GE(threadIoCalls("syscr"), 0) << "no read count of the thread here";
    // What reading the count itself adds to the next one.
    const long long own = [] {
        const long long first = threadIoCalls("syscr");
        return threadIoCalls("syscr") - first;
    }();
    for (const Case& c : cases) {
        Login().UseCode = QString::fromUtf8(c.user);
        const QString module = QString::fromUtf8(c.module);
        DMSystem().CheckRight(module, QStringLiteral("RAdd"), false);  // its pages in the cache
        const long long before = threadIoCalls("syscr");
        DMSystem().CheckRight(module, QStringLiteral("RAdd"), false);
        // One read: the file's change counter, at the start of the one read transaction.
        EXPECT_EQ(threadIoCalls("syscr") - before - own, 1) << c.user << " " << c.module;
    }
}

TEST_F(DataModulesFixture, IsMonthOpenFollowsMonstat) {
    EXPECT_TRUE(DMData().IsMonthOpen(QDate(2026, 3, 15)));
    DMData().Conn().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, 3)"));
    EXPECT_FALSE(DMData().IsMonthOpen(QDate(2026, 3, 1)));
    EXPECT_FALSE(DMData().IsMonthOpen(QDate(2026, 3, 31)));
    EXPECT_TRUE(DMData().IsMonthOpen(QDate(2026, 4, 1)));
    EXPECT_TRUE(DMData().IsMonthOpen(QDate(2025, 3, 1)));
}

// The user by name, as every version shows him, and by code: two users may share a name.
TEST_F(DataModulesFixture, LogRowsHoldTheUserName) {
    Login().UseCode = QStringLiteral("001");
    Login().UseName = QStringLiteral("张三");
    DMSystem().WriteLog(QStringLiteral("系统"), QStringLiteral("进入"));
    QSqlQuery q = DMSystem().SysConn().exec(QStringLiteral(
        "select UseCode, ModuleCode, IntoTime, OutTime, Type, UserCode from SystemLog"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("系统"));
    EXPECT_EQ(q.value(2).toString().size(), 19);
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("进入"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("001"));
}

TEST(DataModules, MissingDatabaseOrSettingsIsReported) {
    ProgramDir dir;
    ui::ScriptedMessages msgs;
    EXPECT_FALSE(DMData().DataModuleCreate(dir.path() + QStringLiteral("Data/none")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("连接失败,请重新设置数据连接！"));
    EXPECT_FALSE(DMSystem().DataModuleCreate(dir.path(), dir.path() + QStringLiteral("Data/none")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("连接失败,请重新设置数据连接！"));
    QFile::remove(dir.file(QStringLiteral("ConSQL.ini")));
    EXPECT_FALSE(DMSystem().DataModuleCreate(dir.path(), dir.path()));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("系统无法找到配置文件！"));
}

TEST(Templates, HoldEveryTableTheyShould) {
    ProgramDir dir;
    struct Case {
        const char* file;
        QStringList tables;
    };
    const Case cases[] = {
        {"AcctSet.mdb", {QStringLiteral("AcctSet")}},
        {"SysData.mdb",
         {QStringLiteral("AcctInfo"), QStringLiteral("SystemUser"), QStringLiteral("UserModule"),
          QStringLiteral("SystemLog")}},
        {"GoodsManage.mdb", {QStringLiteral("Monstat")}},
    };
    for (const Case& c : cases) {
        auto conn = dir.open(QString::fromUtf8(c.file));
        for (const QString& t : c.tables)
            EXPECT_TRUE(conn->hasTable(t)) << c.file << " " << t.toStdString();
    }
    auto sys = dir.open(QStringLiteral("SysData.mdb"));
    QSqlQuery q =
        sys->exec(QStringLiteral("select Duty, Passwords from SystemUser where UseCode = 'admin'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("超级用户"));
    EXPECT_TRUE(q.value(1).toString().startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(text::verifyPassword(q.value(1).toString(), QString()));
}

// A set made before the pick lists' structures existed: opening it adds the table and the
// template's rows; a set that has the table keeps its own rows and gets only the missing ones.
// The same for the windows' columns: a column the program gained since shows in an older set.
TEST(OlderAccountSet, OpeningAddsTheMissingStructuresAndKeepsItsOwn) {
    ProgramDir dir;
    dir.addAccountSet(QStringLiteral("001"), QStringLiteral("旧帐套"));
    dir.addAccountSet(QStringLiteral("002"), QStringLiteral("旧帐套2"));
    {
        auto sys = dir.open(QStringLiteral("Data/001/SysData.mdb"));
        sys->exec(QStringLiteral("drop table tRctStr"));
        auto sys2 = dir.open(QStringLiteral("Data/002/SysData.mdb"));
        sys2->exec(QStringLiteral("delete from tRctStr where RctCode <> 'BClient'"));
        sys2->exec(QStringLiteral("update tRctStr set RctData = 'mine' where RctCode = 'BClient'"));
        // Made before the re-pricing bill showed what the books re-priced; a width of its own.
        for (auto* s : {sys.get(), sys2.get()})
            s->exec(
                QStringLiteral("delete from TableStructure where TableCode = 'DetailChgPrice' "
                               "and ColumnsCode in ('RepricedQty', 'CostSum')"));
        sys2->exec(
            QStringLiteral("update TableStructure set ColumnsLength = 99 where TableCode = "
                           "'DetailChgPrice' and ColumnsCode = 'Sums'"));
    }
    const int columns = dir.open(QStringLiteral("SysData.mdb"))
                            ->scalar(QStringLiteral("select count(*) from TableStructure"))
                            .toInt();
    const int seeded = dir.open(QStringLiteral("SysData.mdb"))
                           ->scalar(QStringLiteral("select count(*) from tRctStr"))
                           .toInt();
    ASSERT_GE(seeded, 5);
    for (const char* code : {"001", "002"}) {
        SCOPED_TRACE(code);
        dir.useAccountSet(QString::fromLatin1(code), QStringLiteral("旧帐套"));
        db::Connection& c = DMSystem().SysConn();
        ASSERT_TRUE(c.isOpen());
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from tRctStr")).toInt(), seeded);
        EXPECT_TRUE(
            c.scalar(QStringLiteral("select 1 from tRctStr where RctCode = 'BGoods'")).isValid());
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from TableStructure")).toInt(), columns);
        EXPECT_EQ(c.scalar(QStringLiteral("select group_concat(ColumnsName, '/') from (select "
                                          "ColumnsName from TableStructure where TableCode = "
                                          "'DetailChgPrice' and ColumnsCode in ('RepricedQty', "
                                          "'CostSum') order by TableOrder)"))
                      .toString(),
                  QStringLiteral("实调数量/实调金额"));
        DMSystem().Close();
        DMData().Close();
    }
    auto sys2 = dir.open(QStringLiteral("Data/002/SysData.mdb"));
    EXPECT_EQ(sys2->scalar(QStringLiteral("select RctData from tRctStr where RctCode = 'BClient'"))
                  .toString(),
              QStringLiteral("mine"));
    EXPECT_EQ(sys2->scalar(QStringLiteral("select ColumnsLength from TableStructure where "
                                          "TableCode = 'DetailChgPrice' and ColumnsCode = 'Sums'"))
                  .toInt(),
              99);
}
