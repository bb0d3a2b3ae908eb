// One journal per set, whatever path opens it: the PC holding the folder opens the set by its
// local path, the others through the share, and two journals at once damage the file.
#include "platform/db/Connection.h"
#include "platform/db/Journal.h"
#include "shell/AccountSets.h"
#include "shell/FrmParameter.h"
#include "support/ShareMount.h"
#include "tests/shell/AppFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

class JournalTest : public AppTest {
protected:
    void SetUp() override {
        db::setJournalRule(&AccountSetCatalog::journalOf);
        AppTest::SetUp();
    }
    void TearDown() override {
        AppTest::TearDown();
        db::setJournalRule({});
    }
    QString business() const { return setDir + QStringLiteral("/GoodsManage.mdb"); }
    void markOnePc(bool onePc) {
        AccountSetCatalog::setOnePc(DMSystem().AcctConn(), QStringLiteral("001"), onePc);
    }
    static QString modeOf(const db::Connection& c) {
        return c.scalar(QStringLiteral("pragma journal_mode")).toString();
    }
    // What the file's header says, whoever has it open.
    static bool fileInWal(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.read(20).at(18) == 2;
    }
    // The file put in WAL by a program that does not follow the set's journal.
    static void leaveInWal(db::Connection& c) {
        ASSERT_TRUE(c.open());
        c.exec(QStringLiteral("pragma journal_mode=WAL"));
    }
};

TEST_F(JournalTest, EverySetKeepsTheRollbackJournalByDefault) {
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    EXPECT_EQ(modeOf(sys()), QStringLiteral("delete"));
    EXPECT_FALSE(fileInWal(business()));
    // A file left in WAL is put back at its next opening when no one else holds it.
    DMData().Close();
    {
        db::Connection other(business());
        leaveInWal(other);
    }
    ASSERT_TRUE(fileInWal(business()));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    EXPECT_FALSE(fileInWal(business()));
}

TEST_F(JournalTest, AFileHeldInTheOtherJournalIsRefusedAndNeverWrittenInIt) {
    DMData().Close();
    db::Connection other(business());
    leaveInWal(other);
    other.exec(QStringLiteral("insert into Goods (Id, Name) values ('W1', '另一程序')"));
    QString error;
    EXPECT_FALSE(DMData().Reopen(Login().DataPath, &error));
    EXPECT_TRUE(error.contains(db::kOtherJournalText)) << error.toStdString();
    EXPECT_TRUE(fileInWal(business()));
    // Once the other program has closed it, the set opens in its own journal with every row.
    other.close();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Goods where Id = 'W1'")), 1);
    EXPECT_FALSE(QFileInfo::exists(business() + QStringLiteral("-wal")));
}

TEST_F(JournalTest, ASetUsedOnOnePcKeepsWalLocallyAndIsRefusedThroughTheShare) {
    markOnePc(true);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(modeOf(biz()), QStringLiteral("wal"));
    ShareMount share(dir.path());
    if (!share.mounted())
        GTEST_SKIP() << "no share to open the set through: " << share.why().toStdString();
    const QString shared = share.path() + QStringLiteral("Data/001/GoodsManage.mdb");
    db::Connection remote;
    QString error;
    EXPECT_FALSE(OpenSystemDatabase(remote, shared, &error));
    EXPECT_TRUE(error.contains(db::kWalOnNetworkText)) << error.toStdString();

    // No longer marked: the share waits for this PC to let the set go, then puts it back.
    markOnePc(false);
    EXPECT_FALSE(OpenSystemDatabase(remote, shared, &error));
    EXPECT_TRUE(error.contains(db::kOtherJournalText)) << error.toStdString();
    biz().exec(QStringLiteral("insert into Goods (Id, Name) values ('L1', '本机')"));
    DMData().Close();
    ASSERT_TRUE(OpenSystemDatabase(remote, shared, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(remote), QStringLiteral("delete"));
    EXPECT_EQ(count(remote, QStringLiteral("select count(*) from Goods where Id = 'L1'")), 1);
    remote.close();
    EXPECT_FALSE(fileInWal(business()));
}

TEST_F(JournalTest, TheParameterDialogMarksTheSetForItsNextOpening) {
    {
        TFrmParameter d;
        EXPECT_FALSE(d.ChkOnePc->isChecked());
        d.ChkOnePc->setChecked(true);
        d.BtSave->click();
    }
    EXPECT_TRUE(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), QStringLiteral("001")));
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));  // the open set keeps its journal
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(modeOf(biz()), QStringLiteral("wal"));
    TFrmParameter again;
    EXPECT_TRUE(again.ChkOnePc->isChecked());
    // A catalogue of an older version, without the column, marks no set until one is marked.
    DMData().Close();
    DMSystem().AcctConn().exec(QStringLiteral("alter table AcctSet drop column OnePc"));
    EXPECT_FALSE(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), QStringLiteral("001")));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    markOnePc(true);
    EXPECT_TRUE(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), QStringLiteral("001")));
}

}  // namespace
