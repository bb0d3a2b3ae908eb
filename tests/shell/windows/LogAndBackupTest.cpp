#include "base/ActionLog.h"
#include "components/data/ExportPath.h"
#include "platform/data/DataSet.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/DbError.h"
#include "platform/db/FileReplace.h"
#include "platform/db/OpenHold.h"
#include "platform/text/DateText.h"
#include "reports/MonthClosing.h"
#include "shell/BackupRestore.h"
#include "shell/ClearData.h"
#include "shell/LoginLogic.h"
#include "shell/SystemLogView.h"
#include "shell/UserAdmin.h"
#include "shell/YearEnd.h"
#include "shell/windows/FrmBackup.h"
#include "shell/windows/FrmLog.h"
#include "shell/windows/ServiceHooks.h"
#include "tests/shell/windows/AppFixture.h"
#include "tests/support/OtherOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

class LogViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const char* rows[][3] = {
            {"张三", "商品资料", "2026-03-01 00:00:00"},
            {"李四", "进货入库", "2026-03-10 08:00:00"},
            {"张三", "进货入库", "2026-03-10 23:59:59"},
            {"张三", "系统", "2026-03-11 00:00:00"},
            {"李四", "100%_模块", "2026-02-28 23:59:59"},
        };
        for (const auto& r : rows)
            sys().exec(QStringLiteral("insert into SystemLog (UseCode, ModuleCode, IntoTime, "
                                      "Type) values (?, ?, ?, '进入')"),
                       {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    }
    int rows(const QDate& from, const QDate& to, const QString& module = {},
             const QString& user = {}) {
        data::DataSet ds;
        logview::Query(ds, sys(), from, to, module, user);
        return ds.recordCount();
    }
};

TEST_F(LogViewTest, FiltersByRangeModuleAndUser) {
    const QDate d10(2026, 3, 10);
    EXPECT_EQ(rows(d10, d10), 2);  // the whole day, to its last second
    EXPECT_EQ(rows(QDate(2026, 3, 1), QDate(2026, 3, 31)), 4);
    EXPECT_EQ(rows(QDate(2026, 2, 1), QDate(2026, 3, 31), QStringLiteral("进货")), 2);
    EXPECT_EQ(
        rows(QDate(2026, 2, 1), QDate(2026, 3, 31), QStringLiteral("进货"), QStringLiteral("张三")),
        1);
    EXPECT_EQ(rows(QDate(2026, 2, 1), QDate(2026, 3, 31), QStringLiteral("%")), 1);
    EXPECT_EQ(rows(QDate(2026, 2, 1), QDate(2026, 3, 31), QStringLiteral("'")), 0);
    data::DataSet ds;
    logview::Query(ds, sys(), QDate(2026, 2, 1), QDate(2026, 3, 31));
    ds.first();
    EXPECT_EQ(ds.text(QStringLiteral("ModuleCode")), QStringLiteral("100%_模块"));  // oldest first
}

// Two users may share a name: the log names each by code too and the filter picks one, with the
// rows of earlier versions under that name, which name nobody by code.
TEST_F(LogViewTest, UsersOfOneNameAreToldApartByCode) {
    for (const char* code : {"a1", "a2"})
        sys().exec(QStringLiteral("insert into SystemUser (UseCode, UseName, Duty) values (?, "
                                  "'张三', '操作员')"),
                   {QString::fromLatin1(code)});
    for (const char* code : {"a1", "a2", "a2"})
        InsertLogRow(sys(), QString::fromLatin1(code), QStringLiteral("张三"),
                     QStringLiteral("销售开单"), QStringLiteral("进入"),
                     QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    const QString name = QStringLiteral("张三");
    EXPECT_EQ(rows(from, to, {}, name), 3 + 3);  // three rows of earlier versions
    data::DataSet ds;
    logview::Query(ds, sys(), from, to, QStringLiteral("销售"), name, QStringLiteral("a2"));
    ASSERT_EQ(ds.recordCount(), 2);
    ds.first();
    EXPECT_EQ(ds.text(QStringLiteral("UseCode")), QStringLiteral("张三(a2)"));
    logview::Query(ds, sys(), from, to, {}, name, QStringLiteral("a1"));
    EXPECT_EQ(ds.recordCount(), 3 + 1);
    ds.first();
    EXPECT_EQ(ds.text(QStringLiteral("UseCode")), QStringLiteral("张三"));  // an earlier row

    // The window offers each user by name and code, and filters by the one chosen.
    TFrmLog w;
    w.show();
    const int a2 = w.CmbName->findText(QStringLiteral("张三(a2)"));
    ASSERT_GE(a2, 0);
    EXPECT_GE(w.CmbName->findText(QStringLiteral("张三(a1)")), 0);
    w.Date1->setDate(from);
    w.Date2->setDate(to);
    w.Edit1->setText(QStringLiteral("销售"));
    w.CmbName->setCurrentIndex(a2);
    w.query();
    EXPECT_EQ(w.Rows.recordCount(), 2);
}

TEST_F(LogViewTest, PurgeRemovesOnlyTheRangeAndLeavesItsOwnRow) {
    EXPECT_EQ(logview::Purge(sys(), QDate(2026, 3, 10), QDate(2026, 3, 10), QStringLiteral("Admin"),
                             QStringLiteral("系统管理员")),
              2);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), 4);
    const QVariantList purge = sys().row(QStringLiteral(
        "select UseCode, ModuleCode, Type from SystemLog order by LogId desc limit 1"));
    EXPECT_EQ(purge, (QVariantList{QStringLiteral("系统管理员"),
                                   QStringLiteral("清理日志 2026-03-10 到 2026-03-10"),
                                   QStringLiteral("执行")}));
}

TEST_F(LogViewTest, OnlyTheDeleteRightPurges) {
    // A new operator neither reads nor purges the log until the super user grants it.
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    Login().UseCode = QStringLiteral("op");
    EXPECT_FALSE(DMSystem().CheckRight(QStringLiteral("FrmLog"), QStringLiteral("RRun"), false));
    struct Case {
        const char* cell;  // the operator's 删除 on 系统日志
        bool purges;
    };
    // "⊙": a set made before purging was a right.
    for (const Case& c : {Case{"ㄨ", false}, Case{"⊙", false}, Case{"", false}, Case{"√", true}}) {
        sys().exec(QStringLiteral("update UserModule set RDelete = ? where UseCode = 'op' and "
                                  "ModuleId = 'FrmLog'"),
                   {QString::fromUtf8(c.cell)});
        EXPECT_EQ(logview::MayPurge(sys(), QStringLiteral("op")), c.purges) << c.cell;
        if (c.purges)
            continue;
        const int before = count(sys(), QStringLiteral("select count(*) from SystemLog"));
        EXPECT_THROW(logview::Purge(sys(), QDate(2026, 1, 1), QDate(2026, 12, 31),
                                    QStringLiteral("op"), QStringLiteral("甲")),
                     db::DbError);
        EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), before) << c.cell;
    }
    EXPECT_TRUE(logview::MayPurge(sys(), QStringLiteral("Admin")));  // no rights rows: all rights

    // The window says so before asking anything.
    sys().exec(QStringLiteral("update UserModule set RDelete = 'ㄨ' where UseCode = 'op'"));
    TFrmLog w;
    w.show();
    messages.clear();
    const int before = count(sys(), QStringLiteral("select count(*) from SystemLog"));
    w.purge();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("对不起,你没有删除权限!")});
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), before);

    // An operator without any rights rows (an older set's): the window is closed to him, and so
    // is the purge; the super user without rows keeps both.
    sys().exec(QStringLiteral("delete from UserModule where UseCode = 'op'"));
    EXPECT_FALSE(DMSystem().CheckRight(QStringLiteral("FrmLog"), QStringLiteral("RRun"), false));
    EXPECT_FALSE(logview::MayPurge(sys(), QStringLiteral("op")));
    EXPECT_THROW(logview::Purge(sys(), QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("op"),
                                QStringLiteral("甲")),
                 db::DbError);
    EXPECT_TRUE(logview::MayPurge(sys(), QStringLiteral("Admin")));
}

TEST_F(LogViewTest, WindowIsReadOnlyAndAsksBeforePurging) {
    Login().UseCode = QStringLiteral("Admin");
    Login().UseName = QStringLiteral("系统管理员");
    DMSystem().WriteLog(QStringLiteral("系统"), QStringLiteral("进入"));  // today
    TFrmLog w;
    w.show();
    EXPECT_EQ(w.Date1->date(), text::monthStart(QDate::currentDate()));
    EXPECT_EQ(w.Date2->date(), QDate::currentDate());
    EXPECT_EQ(w.Rows.recordCount(), 1);
    EXPECT_EQ(w.DBGridEh1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(w.DBGridEh1->model()->flags(w.DBGridEh1->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    EXPECT_EQ(w.DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("操作员"));

    w.Date1->setDate(QDate(2026, 3, 1));
    w.Date2->setDate(QDate(2026, 3, 10));
    w.Edit1->setText(QStringLiteral("进货"));
    w.query();
    EXPECT_EQ(w.Rows.recordCount(), 2);

    messages.answer(1);  // No: nothing is purged
    w.purge();
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), 6);
    messages.answer(0);
    w.purge();
    // The range's rows are gone; the purge's own row stays.
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), 4);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog where ModuleCode = "
                                          "'清理日志 2026-03-01 到 2026-03-10'")),
              1);
    EXPECT_EQ(w.Date1->date(), text::monthStart(QDate::currentDate()));
}

class BackupTest : public AppTest {
protected:
    ProgramFileRule rule;
    void addRow(int month) {
        biz().exec(QStringLiteral("insert into Monstat (Years, Months) values (2026, ?)"), {month});
    }
    int monthRows() { return count(biz(), QStringLiteral("select count(*) from Monstat")); }
    // Another PC with the set open; closing the descriptor returned is its leaving.
    int anotherPcHasTheSetOpen() {
        return anotherOpenerHolds(setDir + QStringLiteral("/GoodsManage.mdb-open"),
                                  QByteArrayLiteral("another machine!"), 4242);
    }
    // The safety copy a restore's message names (its last line); empty when it names none or
    // the file is not there.
    QString namedCopy() {
        const QString text = messages.lastText();
        const QString prefix = QStringLiteral("恢复成功！\n恢复前的数据已另存为:\n");
        if (!text.startsWith(prefix))
            return {};
        const QString file = QDir::fromNativeSeparators(text.mid(prefix.size()));
        return QFileInfo(file).isFile() && file.startsWith(backup::BackupFolder(dir.path()))
                   ? file
                   : QString();
    }
};

// The big actions each leave one row: who (by name and by code: names may be shared), what,
// which month or file.
TEST_F(BackupTest, BigActionsEachWriteOneRow) {
    Login().UseCode = QStringLiteral("Admin");
    Login().UseName = QStringLiteral("系统管理员");
    sys().exec(QStringLiteral("delete from SystemLog"));
    const auto lastRow = [this] {
        return sys().row(
            QStringLiteral("select UseCode, UserCode, ModuleCode, Type from SystemLog order "
                           "by LogId desc limit 1"));
    };
    const auto expectRow = [&](int rows, const QString& what) {
        EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), rows)
            << what.toStdString();
        EXPECT_EQ(lastRow(), (QVariantList{QStringLiteral("系统管理员"), QStringLiteral("Admin"),
                                           what, QStringLiteral("执行")}));
    };
    reports::MonthClosing closing(biz());
    const QDate start(2025, 12, 1);
    ASSERT_EQ(closing.close({2025, 12}, start, QDate(2026, 1, 2)), QString());
    expectRow(1, QStringLiteral("月结 2025年12月"));
    EXPECT_FALSE(closing.close({2025, 12}, start, QDate(2026, 1, 2)).isEmpty());  // refused
    ASSERT_EQ(closing.undo({2025, 12}), QString());
    expectRow(2, QStringLiteral("反月结 2025年12月"));
    ASSERT_EQ(closing.close({2025, 12}, start, QDate(2026, 1, 2)), QString());
    expectRow(3, QStringLiteral("月结 2025年12月"));

    const YearEndResult year =
        RunYearEnd(biz(), sys(), DMSystem().AcctConn(), dir.path(), dir.path(),
                   {QStringLiteral("2025"), QStringLiteral("026"), QStringLiteral("二六年"),
                    QDate(2026, 1, 3)});
    ASSERT_TRUE(year.ok()) << year.message.toStdString();
    expectRow(4, QStringLiteral("年结 2025年 新帐套 026"));

    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("log.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    expectRow(5, QStringLiteral("数据备份 ") + QDir::toNativeSeparators(file));
    ASSERT_TRUE(backup::Restore(dir.path(), Login().DataPath, file));
    expectRow(6, QStringLiteral("数据恢复 ") + QDir::toNativeSeparators(file));
    ASSERT_TRUE(backup::CompactDb(Login().DataPath));
    expectRow(7, QStringLiteral("优化系统 ") +
                     QDir::toNativeSeparators(
                         QDir(Login().DataPath).filePath(QStringLiteral("GoodsManage.mdb"))));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));

    clearing::Clear(biz(), clearing::Mode::Business);
    expectRow(8, QStringLiteral("数据清理 业务数据"));

    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    expectRow(9, QStringLiteral("用户新增 op"));
    RightsEditor rights(sys(), QStringLiteral("op"));
    rights.load();
    rights.save();  // nothing changed: no row
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog")), 9);
    rights.toggle(0, RightsEditor::RRun);
    rights.save();
    expectRow(10, QStringLiteral("用户权限 op"));
    // The owner's reset of a forgotten password, a new code, the user's own change, a deletion.
    ASSERT_EQ(users::Edit(sys(), QStringLiteral("op"), QStringLiteral("op"), QStringLiteral("甲"),
                          QStringLiteral("操作员"), QStringLiteral("New"), QStringLiteral("New")),
              users::Saved::Ok);
    expectRow(11, QStringLiteral("用户修改 op 口令"));
    ASSERT_EQ(users::Edit(sys(), QStringLiteral("op"), QStringLiteral("op2"), QStringLiteral("甲"),
                          QStringLiteral("操作员"), std::nullopt, {}),
              users::Saved::Ok);
    expectRow(12, QStringLiteral("用户修改 op→op2"));
    ASSERT_EQ(users::ChangePassword(sys(), QStringLiteral("op2"), QStringLiteral("New"),
                                    QStringLiteral("Newer"), QStringLiteral("Newer")),
              users::PasswordChanged::Ok);
    expectRow(13, QStringLiteral("更换口令 op2"));
    ASSERT_EQ(users::Remove(sys(), QStringLiteral("op2")), users::Deleted::Ok);
    expectRow(14, QStringLiteral("用户删除 op2"));
}

TEST_F(BackupTest, TheBackupAtExitIsOfferedOnlyWithTheBackupRight) {
    ASSERT_EQ(users::Add(sys(), QStringLiteral("op"), QStringLiteral("甲"),
                         QStringLiteral("操作员"), {}, {}),
              users::Saved::Ok);
    struct Case {
        const char* user;
        bool ifBackup;     // the set asks for a backup at exit
        const char* cell;  // the operator's 数据备份
        bool offered;
    };
    for (const Case& c : {Case{"Admin", true, "", true}, Case{"Admin", false, "", false},
                          Case{"op", true, "√", true}, Case{"op", true, "ㄨ", false},
                          Case{"op", false, "√", false}}) {
        sys().exec(QStringLiteral("update UserModule set RRun = ? where UseCode = 'op' and "
                                  "ModuleId = 'SysBackup'"),
                   {QString::fromUtf8(c.cell)});
        Login().UseCode = QString::fromUtf8(c.user);
        Login().IfBackup = c.ifBackup;
        EXPECT_EQ(BackupOfferedAtExit(), c.offered) << c.user << c.ifBackup << c.cell;
    }
    Login().IfBackup = false;
}

TEST_F(BackupTest, BackupAndRestoreRoundTrip) {
    addRow(1);
    const QString file = backup::BackupFolder(dir.path()) + backup::ProposedName(QDate(2026, 3, 1));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Backup/Bck20260301.QMB")));
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    addRow(2);
    addRow(3);
    ASSERT_EQ(monthRows(), 3);

    DMData().Close();
    QString kept;
    QString err;
    ASSERT_TRUE(backup::Restore(dir.path(), Login().DataPath, file, &kept, &err))
        << err.toStdString();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(monthRows(), 1);
    // The database that was replaced is kept, with every row.
    db::Connection before(kept);
    ASSERT_TRUE(before.open());
    EXPECT_EQ(before.scalar(QStringLiteral("select count(*) from Monstat")).toInt(), 3);
    EXPECT_FALSE(QFileInfo::exists(setDir + QStringLiteral("/Restore.tmp")));
}

TEST_F(BackupTest, RestoreRefusesWhatIsNoBusinessDatabase) {
    addRow(1);
    const QString text = dir.file(QStringLiteral("Backup/text.QMB"));
    QDir().mkpath(dir.file(QStringLiteral("Backup")));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    DMData().Close();
    for (const QString& foreign : QStringList{text, setDir + QStringLiteral("/SysData.mdb"),
                                              dir.file(QStringLiteral("AcctSet.mdb")),
                                              dir.file(QStringLiteral("Backup/missing.QMB"))}) {
        EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, foreign))
            << foreign.toStdString();
    }
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(monthRows(), 1);
}

// A backup file that is a pipe (put in place of the file the window's preview looked at) is
// refused at once, naming it, as the set's own files that are not regular are: reading it would
// never end.
TEST_F(BackupTest, ARestoreOfAPipeIsRefusedAtOnce) {
    addRow(1);
    QDir().mkpath(dir.file(QStringLiteral("Backup")));
    const QString pipe = dir.file(QStringLiteral("Backup/pipe.QMB"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    DMData().Close();
    QString err;
    EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, pipe, nullptr, &err));
    EXPECT_EQ(err, QStringLiteral("不是普通文件(管道、设备或文件夹),不能读取: ") + pipe);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(monthRows(), 1);
}

// A backup whose values are longer than their columns allow (a bill's ChangedBy of many
// megabytes would cost every showing of the bill that much) is refused, naming the table and the
// column; at the bound it restores. The bound: the length the template declares, else 65,535.
TEST_F(BackupTest, ABackupWithAValueLongerThanItsColumnIsRefused) {
    biz().exec(
        QStringLiteral("insert into GoodsIn (BillNo, Dates) values ('JH260105001', "
                       "'2026-01-05')"));
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("long.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    struct Case {
        const char* column;
        int length;
        bool refused;
    };
    const Case cases[] = {
        {"ChangedBy", 30, false},
        {"ChangedBy", 31, true},
        {"ChangeMark", db::kLongestValue, false},
        {"ChangeMark", db::kLongestValue + 1, true},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " " + std::to_string(c.length));
        {
            db::Connection bad(file);
            ASSERT_TRUE(bad.open());
            bad.exec(QStringLiteral("update GoodsIn set ChangedBy = null, ChangeMark = null"));
            bad.exec(QStringLiteral("update GoodsIn set %1 = ?").arg(column),
                     {QString(c.length, u'长')});
        }
        const QString why = backup::RestorePreview(Login().DataPath, file, dir.path()).problem();
        if (c.refused) {
            EXPECT_TRUE(why.contains(QStringLiteral("数据表 GoodsIn 的字段 %1").arg(column)))
                << why.toStdString();
        } else {
            EXPECT_EQ(why, QString());
        }
    }
    // The restore itself refuses it, and the set stays as it was.
    QString err;
    EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("ChangeMark"))) << err.toStdString();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 1);
}

// A backup whose ledger holds in a number column what is no finite number (a text, an infinity,
// 1e308, -1e15) is refused naming the table and the column: the stock valued after it would be
// wrong without a word. The largest figure the books hold restores.
TEST_F(BackupTest, ABackupWithALedgerFigureThatIsNoNumberIsRefused) {
    biz().exec(QStringLiteral(
        "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
        "InCostSum, QtyAfter, CostSumAfter, CostPriceAfter) values ('2026-01-05', "
        "'JH260105001', '进货', 'G1', 'K1', 10, 2, 20, 10, 20, 2)"));
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("ledger.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    struct Case {
        const char* column;
        QVariant value;
        bool refused;
    };
    const Case cases[] = {
        {"QtyAfter", QStringLiteral("abc"), true},
        {"CostSumAfter", std::numeric_limits<double>::infinity(), true},
        {"CostPriceAfter", -std::numeric_limits<double>::infinity(), true},
        {"InQty", 1e308, true},
        {"OutCostSum", -1e15, true},
        {"InPrice", QStringLiteral(""), true},
        {"QtyAfter", 99999999999.0, false},
        {"CostSumAfter", QVariant(), false},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " " + c.value.toString().toStdString());
        {
            db::Connection bad(file);
            ASSERT_TRUE(bad.open());
            bad.exec(
                QStringLiteral("update GsInOutDlt set InQty = 10, InPrice = 2, OutCostSum = "
                               "0, QtyAfter = 10, CostSumAfter = 20, CostPriceAfter = 2"));
            bad.exec(QStringLiteral("update GsInOutDlt set %1 = ?").arg(column), {c.value});
        }
        const QString why = backup::RestorePreview(Login().DataPath, file, dir.path()).problem();
        if (c.refused) {
            EXPECT_TRUE(
                why.startsWith(QStringLiteral("数据表 GsInOutDlt 的字段 %1 中").arg(column)))
                << why.toStdString();
        } else {
            EXPECT_EQ(why, QString());
        }
    }
    {
        db::Connection bad(file);
        ASSERT_TRUE(bad.open());
        bad.exec(QStringLiteral("update GsInOutDlt set QtyAfter = 'abc'"));
    }
    // The restore itself refuses it, and the set stays as it was.
    QString err;
    EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("GsInOutDlt 的字段 QtyAfter"))) << err.toStdString();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(count(biz(), QStringLiteral("select QtyAfter from GsInOutDlt")), 10);
}

// A backup holding a year-end's claim whose year-end is neither under way nor done (a stopped
// one's, or a crafted row) would shut every later month as closed: the restore names it and
// offers to drop it; kept, a bill after its year is refused naming the claim and what to do, and
// entering the set offers it again. A claim whose year-end is under way is never offered.
TEST_F(BackupTest, ARestoredClaimOfNoLiveYearEndIsNamedAndOfferedToBeDropped) {
    biz().exec(
        QStringLiteral("insert into YearClaim (Years, AcctCode, Dates) values (2025, "
                       "'009', '2025-12-31')"));
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("claim.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    biz().exec(QStringLiteral("delete from YearClaim"));
    const QDate later(2026, 3, 15);
    ASSERT_EQ(BillDateRefusal(later), QString());

    const QString question = QStringLiteral(
        "帐套中有2025年年结(新帐套 009,2025-12-31开始)留下的标记,但这次年结既没有在进行,"
        "也没有完成(它已中止,或这个标记来自恢复的备份)。有这个标记,2026年及以后的单据都不能"
        "存盘。\n是否清除这个标记？");
    messages.clear();
    messages.answer(0);             // 恢复
    messages.answer(ui::noText());  // the claim kept
    dialogs.nextFile(file);
    RestoreData();
    ASSERT_TRUE(messages.texts().contains(question)) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(namedCopy().isEmpty()) << messages.lastText().toStdString();
    EXPECT_FALSE(Login().MonthOpen);
    EXPECT_EQ(BillDateRefusal(later),
              QStringLiteral("2025年的年结(新帐套 009)已经开始,2026年及以后的单据不能在此帐套中"
                             "存盘。若这次年结已经中止,请重新登录此帐套,按提示清除年结标记。"));

    // Its year-end under way (its work folder there), the claim is left alone.
    QDir data(dir.file(QStringLiteral("Data")));
    ASSERT_TRUE(data.mkdir(QStringLiteral(".yearend-009-abc")));
    messages.clear();
    loginseq::Enter(QStringLiteral("Admin"));
    EXPECT_FALSE(messages.texts().contains(question));
    ASSERT_TRUE(data.rmdir(QStringLiteral(".yearend-009-abc")));

    // Entering the set offers it again: dropped, the later months are open.
    messages.clear();
    messages.answer(ui::yesText());
    loginseq::Enter(QStringLiteral("Admin"));
    EXPECT_TRUE(messages.texts().contains(question));
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from YearClaim")), 0);
    EXPECT_EQ(BillDateRefusal(later), QString());
    EXPECT_TRUE(Login().MonthOpen);
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemLog where ModuleCode = ?"),
                    {QStringLiteral("清除年结标记 2025年 新帐套 009")}),
              1);
}

TEST_F(BackupTest, MenuCommandsReportAndReopenTheConnection) {
    addRow(1);
    messages.answer(0);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/menu.QMB")));
    BackupData();
    EXPECT_EQ(messages.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(DMData().Conn().isOpen());

    messages.answer(0);  // the file dialog is cancelled: nothing, connection open
    BackupData();
    EXPECT_TRUE(DMData().Conn().isOpen());

    addRow(2);
    messages.answer(0);
    messages.answer(0);  // what the restore loses: the month closed since
    dialogs.nextFile(dir.file(QStringLiteral("Backup/menu.QMB")));
    RestoreData();
    EXPECT_FALSE(namedCopy().isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(monthRows(), 1);

    messages.answer(0);
    dialogs.nextFile(setDir + QStringLiteral("/SysData.mdb"));
    RestoreData();
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("恢复不成功！")));
    EXPECT_EQ(monthRows(), 1);
}

TEST_F(BackupTest, ABackupFromBeforeTheYearEndWarnsAndTheYearStaysClosed) {
    addRow(12);
    messages.answer(0);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/before.QMB")));
    BackupData();
    ASSERT_EQ(messages.lastText(), QStringLiteral("备份成功！"));
    const reports::MonthClosing closing(biz());
    closing.noteCarried({2026, QStringLiteral("002"), QStringLiteral("二七年"), QDate(2027, 1, 3)});
    addRow(11);  // changed after the backup

    // Asked first, naming the new set; "no" leaves the set as it is.
    messages.clear();
    messages.answer(0);
    messages.answer(1);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/before.QMB")));
    RestoreData();
    ASSERT_EQ(messages.requests().size(), 2);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("2026年: 002 二七年")))
        << messages.lastText().toStdString();
    EXPECT_EQ(monthRows(), 2);

    messages.answer(0);
    messages.answer(0);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/before.QMB")));
    RestoreData();
    EXPECT_FALSE(namedCopy().isEmpty()) << messages.lastText().toStdString();
    EXPECT_EQ(monthRows(), 1);
    // December went into the new set all the same: it stays closed here.
    EXPECT_EQ(reports::MonthClosing(biz()).carriedInto(2026), QStringLiteral("002 二七年"));
    EXPECT_FALSE(reports::MonthClosing(biz()).undoRefusal({2026, 12}).isEmpty());

    // A backup taken after the year-end restores without the question.
    messages.answer(0);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/after.QMB")));
    BackupData();
    messages.clear();
    messages.answer(0);
    dialogs.nextFile(dir.file(QStringLiteral("Backup/after.QMB")));
    RestoreData();
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("恢复前,用户不能进行任何操作,\n\n是否现在恢复数据？"));
    EXPECT_FALSE(namedCopy().isEmpty()) << messages.lastText().toStdString();
}

// Restoring an older backup names, before anything is replaced, the bills and the closed months
// it would lose, and afterwards the safety copy of what was replaced.
TEST_F(BackupTest, RestoringAnOlderBackupSaysWhatIsLostAndWhereTheSafetyCopyIs) {
    const auto addSale = [this](const QString& number, const QString& date) {
        biz().exec(QStringLiteral("insert into GoodsOut (BillNo, Dates) values (?, ?)"),
                   {number, date});
    };
    addSale(QStringLiteral("XS260110001"), QStringLiteral("2026-01-10"));
    addSale(QStringLiteral("XS260220001"), QStringLiteral("2026-02-20"));
    addRow(1);
    const QString march = backup::BackupFolder(dir.path()) + QStringLiteral("march.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, march));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    for (int month = 3; month <= 12; ++month)
        addSale(QStringLiteral("XS26%1").arg(month, 2, 10, QChar(u'0')) + QStringLiteral("05001"),
                QStringLiteral("2026-%1-05").arg(month, 2, 10, QChar(u'0')));
    biz().exec(
        QStringLiteral("insert into GoodsGet (FundBillNo, Dates) values "
                       "('SK261130001', '2026-11-30')"));
    for (int month = 2; month <= 11; ++month)
        addRow(month);

    // "No" to the question: nothing is replaced.
    messages.clear();
    messages.answer(0);
    messages.answer(1);
    dialogs.nextFile(march);
    RestoreData();
    ASSERT_EQ(messages.requests().size(), 2);
    const QString question = messages.lastText();
    EXPECT_TRUE(question.contains(QStringLiteral("2026年3月至2026年12月的 11 张单据")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("2026年2月至2026年11月的月结")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(backup::BackupFolder(dir.path()))))
        << question.toStdString();
    // The first bills are named by number, kind and date, in date order; the rest are counted.
    for (const char* named :
         {"XS260305001 销售出仓单 2026-03-05", "XS260705001 销售出仓单 2026-07-05"})
        EXPECT_TRUE(question.contains(QString::fromUtf8(named))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("XS260805001"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("SK261130001"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("等,另有 6 张"))) << question.toStdString();
    EXPECT_EQ(monthRows(), 11);

    messages.answer(0);
    messages.answer(0);
    dialogs.nextFile(march);
    RestoreData();
    EXPECT_EQ(monthRows(), 1);
    const QString copy = namedCopy();
    ASSERT_FALSE(copy.isEmpty()) << messages.lastText().toStdString();
    db::Connection kept(copy);
    ASSERT_TRUE(kept.open());
    EXPECT_EQ(kept.scalar(QStringLiteral("select count(*) from GoodsOut")).toInt(), 12);
}

// A backup whose months were reopened since says they are closed again, naming the bills a
// receipt made along with the one typed (they are lost as well).
TEST_F(BackupTest, RestoreSaysTheMonthsTheBackupClosedAreClosedAgain) {
    addRow(1);
    addRow(2);
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("closed.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    biz().exec(QStringLiteral("delete from Monstat where Months = 2"));
    biz().exec(
        QStringLiteral("insert into GoodsOut (BillNo, Dates) values ('XS260215001', "
                       "'2026-02-15')"));
    biz().exec(
        QStringLiteral("insert into GoodsGet (FundBillNo, Dates) values ('SK260215001', "
                       "'2026-02-15')"));
    messages.clear();
    messages.answer(0);
    messages.answer(1);
    dialogs.nextFile(file);
    RestoreData();
    const QString question = messages.lastText();
    EXPECT_TRUE(
        question.contains(QStringLiteral("2026年2月的 2 张单据:\n        SK260215001 "
                                         "销售收款单 2026-02-15\n        XS260215001 "
                                         "销售出仓单 2026-02-15")))
        << question.toStdString();
    EXPECT_TRUE(
        question.contains(QStringLiteral("备份中2026年2月已经月结,恢复后这些月份重新是已月结的")))
        << question.toStdString();
    EXPECT_EQ(monthRows(), 1);  // answered No: nothing replaced
}

// Two restores one after the other (within one second) each keep their own safety copy.
TEST_F(BackupTest, EveryRestoreKeepsItsOwnSafetyCopy) {
    addRow(1);
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("one.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        QString copy;
        ASSERT_TRUE(backup::Restore(dir.path(), Login().DataPath, file, &copy));
        kept << copy;
    }
    EXPECT_EQ(QSet<QString>(kept.begin(), kept.end()).size(), 3) << kept.join(u' ').toStdString();
    for (const QString& copy : kept)
        EXPECT_TRUE(QFileInfo(copy).isFile()) << copy.toStdString();
    // Named by the second, then numbered.
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0, 0));
    const QString first = backup::SafetyCopyName(dir.path(), QStringLiteral("Restore"), now);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("BckBeforeRestore20260315100000.QMB"));
    ASSERT_TRUE(QFile(first).open(QIODevice::WriteOnly));
    EXPECT_EQ(
        QFileInfo(backup::SafetyCopyName(dir.path(), QStringLiteral("Restore"), now)).fileName(),
        QStringLiteral("BckBeforeRestore20260315100000-2.QMB"));
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
}

TEST_F(BackupTest, ADamagedDatabaseIsReportedNotBackedUp) {
    addRow(1);
    DMData().Close();
    DamageDatabase(setDir + QStringLiteral("/GoodsManage.mdb"));
    // Opening reads the header and the schema only; the backup reads every page.
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    const QString target = dir.file(QStringLiteral("Backup/damaged.QMB"));
    messages.answer(0);
    dialogs.nextFile(target);
    BackupData();
    const QStringList texts = messages.texts();
    const auto failed = std::find_if(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("备份不成功！"));
    });
    ASSERT_NE(failed, texts.end()) << texts.join(u'|').toStdString();
    EXPECT_TRUE(failed->contains(QStringLiteral("文件已损坏")));
    EXPECT_FALSE(texts.contains(QStringLiteral("备份成功！")));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(BackupTest, AFolderOutsideDataIsNeverBackedUpRestoredOrCompacted) {
    DMData().Close();
    const QString outside = dir.file(QStringLiteral("Data/../outside"));
    QDir().mkpath(outside);
    QFile::copy(setDir + QStringLiteral("/GoodsManage.mdb"),
                outside + QStringLiteral("/GoodsManage.mdb"));
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("out.QMB");
    QString err;
    EXPECT_FALSE(backup::Backup(outside, file, &err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("帐套目录不正确")));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    EXPECT_FALSE(backup::Restore(dir.path(), outside, file));
    EXPECT_FALSE(backup::CompactDb(outside));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/DBtmp.mdb")));
}

TEST_F(BackupTest, ABackupNeverLandsOnTheProgramsOwnDatabases) {
    addRow(1);
    DMData().Close();
    auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString targets[] = {
        setDir + QStringLiteral("/SysData.mdb"),
        setDir + QStringLiteral("/GoodsManage.mdb"),
        dir.file(QStringLiteral("AcctSet.mdb")),
        dir.file(QStringLiteral("SysData.mdb")),
        dir.file(QStringLiteral("GoodsManage.mdb")),
        setDir + QStringLiteral("/sysdata.MDB"),
        setDir + QStringLiteral("/SysData.mdb-journal"),
    };
    for (const QString& target : targets) {
        const QByteArray before = bytes(target);
        QString err;
        EXPECT_FALSE(backup::Backup(Login().DataPath, target, &err)) << target.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("不能备份到系统自己的数据库文件")))
            << err.toStdString();
        EXPECT_EQ(bytes(target), before) << target.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    }
    EXPECT_FALSE(QFileInfo::exists(setDir + QStringLiteral("/sysdata.MDB")));
    // Named in the save dialog and confirmed: refused with the reason, the set as it was.
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    messages.answer(0);
    dialogs.nextFile(setDir + QStringLiteral("/SysData.mdb"));
    BackupData();
    EXPECT_TRUE(
        messages.texts().join(u'|').contains(QStringLiteral("不能备份到系统自己的数据库文件")))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(count(sys(), QStringLiteral("select count(*) from SystemUser")), 1);
    EXPECT_EQ(monthRows(), 1);
}

TEST_F(BackupTest, ABackupNameWithAControlCharacterIsRefusedWithAMessage) {
    addRow(1);
    DMData().Close();
    const QString folder = backup::BackupFolder(dir.path());
    ASSERT_TRUE(backup::Backup(Login().DataPath, folder + QStringLiteral("a.QMB")));
    for (const QChar c : {QChar(0), QChar(u'\n'), QChar(0x1f), QChar(0x2028), QChar(0x200b)}) {
        const QString name = folder + QStringLiteral("a") + c + QStringLiteral("b.QMB");
        QString err;
        EXPECT_FALSE(backup::Backup(Login().DataPath, name, &err)) << int(c.unicode());
        EXPECT_TRUE(err.startsWith(QStringLiteral("备份文件名中不能有控制字符")))
            << err.toStdString();
        err.clear();
        EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, name, nullptr, &err));
        EXPECT_TRUE(err.startsWith(QStringLiteral("备份文件名中不能有控制字符")))
            << err.toStdString();
    }
    // Nothing but the one good backup was written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("a.QMB")});
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(monthRows(), 1);
}

TEST_F(BackupTest, CompactionKeepsTheDataAndIgnoresALeftoverScratchFile) {
    addRow(1);
    QFile leftover(setDir + QStringLiteral("/DBtmp.mdb"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("old");
    leftover.close();
    CompactData();
    EXPECT_EQ(messages.lastText(), QStringLiteral("数据整理成功！"));
    EXPECT_TRUE(DMData().Conn().isOpen());
    EXPECT_EQ(monthRows(), 1);
    EXPECT_FALSE(QFileInfo::exists(setDir + QStringLiteral("/DBtmp.mdb")));
}

TEST_F(BackupTest, ADatabaseHeldElsewhereIsNeitherRestoredNorCompacted) {
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("held.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    db::Connection holder(setDir + QStringLiteral("/GoodsManage.mdb"));
    ASSERT_TRUE(holder.open());
    auto refused = [&](const char* what) {
        QString err;
        EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err)) << what;
        EXPECT_EQ(err, db::Connection::kBusyText) << what;
        err.clear();
        EXPECT_FALSE(backup::CompactDb(Login().DataPath, &err)) << what;
        EXPECT_EQ(err, db::Connection::kBusyText) << what;
    };
    holder.exec(QStringLiteral("begin exclusive"));
    refused("in a transaction");
    holder.exec(QStringLiteral("rollback"));
    // Open at all is held, idle and without a lock of SQLite's: the other program would go on
    // writing into the replaced file.
    refused("idle");
    holder.close();
    QString err;
    EXPECT_TRUE(backup::CompactDb(Login().DataPath, &err)) << err.toStdString();
    EXPECT_TRUE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err))
        << err.toStdString();
    // A program opening the set meanwhile would have waited: the holds are let go.
    ASSERT_TRUE(holder.open());
}

// Another PC with the set open (its record in the side file, its slot and the hold locked) is
// named as another PC in the refusal of a restore or compaction, not as some other program.
TEST_F(BackupTest, ASetOpenOnAnotherPcIsSaidToBeOpenThere) {
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("pc.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    const int fd = anotherPcHasTheSetOpen();
    ASSERT_GE(fd, 0);

    QString err;
    EXPECT_FALSE(backup::Restore(dir.path(), Login().DataPath, file, nullptr, &err));
    EXPECT_EQ(err, db::kOtherPcText);
    err.clear();
    EXPECT_FALSE(backup::CompactDb(Login().DataPath, &err));
    EXPECT_EQ(err, db::kOtherPcText);
    ::close(fd);  // the other PC has left
    EXPECT_TRUE(backup::CompactDb(Login().DataPath, &err)) << err.toStdString();
}

// A restore refused because another PC has the set open says so before it closes any window of
// this PC's: nothing here is closed for a restore that cannot be made.
TEST_F(BackupTest, ARestoreRefusedForAnotherPcClosesNoWindow) {
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("pc.QMB");
    messages.answer(0);
    dialogs.nextFile(file);
    BackupData();
    ASSERT_EQ(messages.lastText(), QStringLiteral("备份成功！"));
    const int fd = anotherPcHasTheSetOpen();
    ASSERT_GE(fd, 0);
    int closings = 0;
    messages.clear();
    const int choosers = dialogs.fileDirs().size();
    RestoreData([&closings] {
        ++closings;
        return true;
    });
    ::close(fd);
    EXPECT_EQ(closings, 0);
    // Refused first: no question asked, no backup file chosen for a restore that cannot be made.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("恢复不成功！\n") + db::kOtherPcText});
    EXPECT_EQ(dialogs.fileDirs().size(), choosers);
    EXPECT_TRUE(DMData().Conn().isOpen());
}

// A file whose flush into the folder fails is not reported in place: the rename is made, but a
// power cut may bring the old file back.
TEST_F(BackupTest, ABackupRestoreOrCompactionWhoseFolderFlushFailsIsNotReportedDone) {
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("flush.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    struct Change {
        const char* what;
        QString folder;  // whose flush fails: the one the file is put in
        std::function<bool(QString*)> change;
    };
    const std::vector<Change> changes = {
        {"backup", backup::BackupFolder(dir.path()),
         [&](QString* err) {
             return backup::Backup(Login().DataPath, file + QStringLiteral("2"), err);
         }},
        {"restore", setDir,
         [&](QString* err) {
             return backup::Restore(dir.path(), Login().DataPath, file, nullptr, err);
         }},
        {"compaction", setDir,
         [&](QString* err) { return backup::CompactDb(Login().DataPath, err); }},
    };
    for (const Change& c : changes) {
        db::setSyncFault([folder = QFileInfo(c.folder)](const QString& path) {
            return QFileInfo(path) == folder ? EIO : 0;
        });
        QString err;
        EXPECT_FALSE(c.change(&err)) << c.what;
        EXPECT_TRUE(err.contains(QStringLiteral("未能写入磁盘")))
            << c.what << ": " << err.toStdString();
    }
    db::setSyncFault({});
    QString err;
    EXPECT_TRUE(backup::CompactDb(Login().DataPath, &err)) << err.toStdString();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
}

// A handed backup is checked, on a copy, before anything reads it: one whose GoodsIn is a view
// (that could run for ever) is refused saying why before any question, and each question asked
// of it says nothing of it at once.
TEST_F(BackupTest, AHandedBackupIsCheckedBeforeAnyQuestionReadsIt) {
    biz().exec(
        QStringLiteral("insert into GoodsIn (BillNo, Dates) values ('JH260105001', "
                       "'2026-01-05')"));
    reports::MonthClosing(biz()).noteCarried(
        {2026, QStringLiteral("002"), QStringLiteral("二七年"), QDate(2027, 1, 3)});
    const QString file = backup::BackupFolder(dir.path()) + QStringLiteral("view.QMB");
    DMData().Close();
    ASSERT_TRUE(backup::Backup(Login().DataPath, file));
    {
        db::Connection bad(file);
        ASSERT_TRUE(bad.open());
        bad.execScript(QStringLiteral(
            "drop table GoodsIn; drop table YearCarried;"
            "create view GoodsIn as with recursive r(x) as (select 1 union all select x + 1 "
            "from r where x < 200000) select 'JH' || x as BillNo, '2026-01-01' as Dates from r;"
            "create view YearCarried as select 2026 + x as Years, 'X' || x as AcctCode, '' as "
            "AcctName, '' as Dates from (with recursive r(x) as (select 1 union all select x + "
            "1 from r where x < 200000) select x from r);"));
    }
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    EXPECT_EQ(backup::YearEndsAfter(Login().DataPath, file), QStringList());
    EXPECT_EQ(backup::RestoreLoss(Login().DataPath, file), QString());
    EXPECT_EQ(backup::ClosedAgain(Login().DataPath, file), QString());
    const QString why = backup::RestorePreview(Login().DataPath, file, dir.path()).problem();
    EXPECT_TRUE(why.contains(QStringLiteral("GoodsIn"))) << why.toStdString();

    messages.clear();
    messages.answer(0);
    dialogs.nextFile(file);
    RestoreData();
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.lastText(), QStringLiteral("恢复不成功！\n") + why);
    // The chosen file was only read: never opened by SQLite, which could write into it.
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(count(biz(), QStringLiteral("select count(*) from GoodsIn")), 1);
}

// While a restore or compaction holds the set alone, no one else opens it, not even another
// thread of the same program; those of the holder's own thread are its work.
TEST_F(BackupTest, ASetHeldAloneIsOpenedOnlyByTheHoldersOwnWork) {
    const QString file = setDir + QStringLiteral("/GoodsManage.mdb");
    DMData().Close();
    db::OpenHold alone;
    ASSERT_EQ(alone.takeAlone(file), db::OpenHold::Taken::Held);
    auto shareElsewhere = [&] {
        db::OpenHold::Taken taken = db::OpenHold::Taken::Failed;
        std::thread([&] { taken = db::OpenHold().share(file); }).join();
        return taken;
    };
    EXPECT_EQ(shareElsewhere(), db::OpenHold::Taken::Busy);
    db::OpenHold own;
    EXPECT_EQ(own.share(file), db::OpenHold::Taken::Held);
    alone.release();
    EXPECT_EQ(shareElsewhere(), db::OpenHold::Taken::Held);
}

}  // namespace

namespace {

// A backup and an export offered on the business date are named after it, not after the
// machine's day.
TEST_F(BackupTest, BackupAndExportNamesCarryTheBusinessDate) {
    InstallServiceHooks();
    Login().SysDate = QDate(2026, 3, 15);
    messages.answer(0);    // 是否确定备份数据？
    dialogs.nextFile({});  // cancelled at the file
    BackupData();
    QWidget report;
    report.setWindowTitle(QStringLiteral("商品销售明细"));
    dialogs.nextFile({});
    data::askExportFile(&report, QStringLiteral(".xlsx"), QString());
    ASSERT_EQ(dialogs.fileDirs().size(), 2);
    EXPECT_TRUE(dialogs.fileDirs()[0].endsWith(QStringLiteral("/Bck20260315.QMB")))
        << dialogs.fileDirs()[0].toStdString();
    EXPECT_TRUE(dialogs.fileDirs()[1].endsWith(QStringLiteral("/商品销售明细_20260315.xlsx")))
        << dialogs.fileDirs()[1].toStdString();
}

}  // namespace
