// One journal per set, whatever path opens it: the PC holding the folder opens the set by its
// local path, the others through the share, and two journals at once damage the file.
#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/OpenHold.h"
#include "shell/AccountSets.h"
#include "shell/BackupRestore.h"
#include "shell/windows/FrmParameter.h"
#include "support/ShareMount.h"
#include "tests/shell/windows/AppFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

class JournalTest : public AppTest {
protected:
    ProgramFileRule rule;
    void SetUp() override {
        AppTest::SetUp();
        db::filecheck::waitAll();
    }
    // The set opened again, once the opening's whole-file check reads it no more: the check's
    // read would hold the file against a change of its journal.
    bool reopen(QString* error = nullptr) {
        const bool opened = DMData().Reopen(Login().DataPath, error);
        db::filecheck::waitAll();
        return opened;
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
    ASSERT_TRUE(reopen());
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    EXPECT_FALSE(fileInWal(business()));
}

TEST_F(JournalTest, AFileHeldInTheOtherJournalIsRefusedAndNeverWrittenInIt) {
    DMData().Close();
    db::Connection other(business());
    leaveInWal(other);
    other.exec(QStringLiteral("insert into Goods (Id, Name) values ('W1', '另一程序')"));
    QString error;
    EXPECT_FALSE(reopen(&error));
    EXPECT_TRUE(error.contains(db::kOtherJournalText)) << error.toStdString();
    EXPECT_TRUE(fileInWal(business()));
    // Once the other program has closed it, the set opens in its own journal with every row.
    other.close();
    ASSERT_TRUE(reopen(&error)) << error.toStdString();
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from Goods where Id = 'W1'")), 1);
    EXPECT_FALSE(QFileInfo::exists(business() + QStringLiteral("-wal")));
}

TEST_F(JournalTest, ASetUsedOnOnePcKeepsWalLocallyAndIsRefusedThroughTheShare) {
    markOnePc(true);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(modeOf(biz()), QStringLiteral("wal"));
    ShareMount share(dir.path());
    SKIP_WITHOUT_SHARE(share);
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

// The PC holding the folder and one reaching it through the share: a set open on either is not
// replaced from the other (restore, compaction) until it is closed there.
TEST_F(JournalTest, ASetOpenOnOnePcIsNotReplacedFromTheOther) {
    ShareMount share(dir.path());
    SKIP_WITHOUT_SHARE(share);
    const QString shared = share.path() + QStringLiteral("Data/001/GoodsManage.mdb");
    db::OpenHold alone;
    EXPECT_EQ(alone.takeAlone(shared), db::OpenHold::Taken::Busy);  // open here, idle
    DMData().Close();
    db::Connection remote;
    QString error;
    ASSERT_TRUE(OpenSystemDatabase(remote, shared, &error)) << error.toStdString();
    EXPECT_FALSE(backup::CompactDb(Login().DataPath, &error));
    EXPECT_EQ(error, db::Connection::kBusyText);
    remote.close();
    EXPECT_TRUE(backup::CompactDb(Login().DataPath, &error)) << error.toStdString();
    EXPECT_EQ(alone.takeAlone(shared), db::OpenHold::Taken::Held);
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
    ASSERT_TRUE(reopen());
    EXPECT_EQ(modeOf(biz()), QStringLiteral("wal"));
    TFrmParameter again;
    EXPECT_TRUE(again.ChkOnePc->isChecked());
    // A catalogue of an older version, without the column, marks no set until one is marked.
    DMData().Close();
    DMSystem().AcctConn().exec(QStringLiteral("alter table AcctSet drop column OnePc"));
    EXPECT_FALSE(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), QStringLiteral("001")));
    ASSERT_TRUE(reopen());
    EXPECT_EQ(modeOf(biz()), QStringLiteral("delete"));
    markOnePc(true);
    EXPECT_TRUE(AccountSetCatalog::isOnePc(DMSystem().AcctConn(), QStringLiteral("001")));
}

}  // namespace
