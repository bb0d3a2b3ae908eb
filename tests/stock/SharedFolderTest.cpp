// Several PCs on one set, as a shop keeps it: the PC holding the folder opens the set by its
// local path, another through the share (here a FUSE pass-through of the program folder that
// forwards locks, as a share does), while a third program reads reports. Every save that was
// reported done is on disk, no bill number is given twice, the books balance.
#include "BillWriter.h"
#include "platform/db/Transaction.h"
#include "support/BillOutcome.h"
#include "support/ChildRun.h"
#include "support/ShareMount.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <random>

namespace {

const char* const kRootEnv = "JXC_SHARED_FOLDER_ROOT";  // the program folder the child works in
const char* const kRoleEnv = "JXC_SHARED_FOLDER_ROLE";  // "write" or "read"
const char* const kSecondsEnv = "JXC_SHARED_FOLDER_SECONDS";

int runSeconds() {
    const int s = qEnvironmentVariableIntValue(kSecondsEnv);
    return s > 0 ? s : 30;
}

void say(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

// A round of reports in one read: the stock ledger, the purchase and sales details and the stock
// list, stepped through row by row as a report window reads them, and the rows of the stock list
// that are not their opening plus their ledger in that same read.
struct Round {
    qint64 rows = 0;
    int unbalanced = 0;
};

Round readReports(const db::Connection& c) {
    Round r;
    db::Transaction read(c);
    for (const char* view : {"QueryInOutDlt", "QueryInDlt", "QueryOutDlt", "Querystock"}) {
        const QString sql = QStringLiteral("select * from ") + QString::fromLatin1(view);
        if (auto cursor = c.cursor(sql)) {
            while (cursor->next())
                ++r.rows;
        } else {
            r.rows += c.rows(sql).rows.size();
        }
    }
    r.unbalanced =
        c.scalar(QStringLiteral(
                     "select count(*) from (select s.Id from GoodsStock s left join GsInOutDlt l "
                     "on l.GoodsId = s.GoodsId and l.StorageNo = s.StorageNo group by s.Id "
                     "having abs(s.Quantity - s.FirstQty - coalesce(sum(l.InQty - l.OutQty), 0)) "
                     "> 0.00005 or abs(s.CostSum - s.FirstSum - "
                     "coalesce(sum(l.InCostSum - l.OutCostSum), 0)) > 0.00005)"))
            .toInt();
    read.commit();
    return r;
}

// The lines of a child's output that begin with word, without it.
QStringList linesOf(const QByteArray& out, const QString& word) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(out).split(u'\n'))
        if (line.startsWith(word + u' '))
            found << line.mid(word.size() + 1).trimmed();
    return found;
}

}  // namespace

// Not a test of its own: a program that saves bills, or reads reports, for the run's seconds.
TEST(SharedFolderChild, WorksOnTheSet) {
    const QString root = qEnvironmentVariable(kRootEnv);
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the shared-folder test's child";
    ui::ScriptedMessages messages;
    writer::useSet(root);
    if (!DMSystem().DataModuleCreate(root, Login().DataPath) ||
        !DMData().DataModuleCreate(Login().DataPath)) {
        say(QStringLiteral("refused ") + messages.lastText().replace(u'\n', u' '));
        FAIL() << messages.lastText().toStdString();
    }
    const bool reads = qEnvironmentVariable(kRoleEnv) == u"read";
    say(QStringLiteral("ready"));
    std::mt19937 rng(static_cast<unsigned>(QCoreApplication::applicationPid()));
    QElapsedTimer clock;
    clock.start();
    int serial = 0;
    while (clock.elapsed() < runSeconds() * 1000LL) {
        if (reads) {
            try {
                const Round r = readReports(DMData().Conn());
                say(QStringLiteral("read %1 %2").arg(r.rows).arg(r.unbalanced));
            } catch (const db::DbError& e) {
                say(QStringLiteral("unread ") + QString(e.message()).replace(u'\n', u' '));
            }
            continue;
        }
        QString number;
        const bill::Outcome o = writer::saveOneBill(rng, serial++, &number);
        if (o.ok())
            say(QStringLiteral("saved ") + number);
        else
            say(QStringLiteral("unsaved ") + o.message + u' ' +
                QString(o.cause).replace(u'\n', u' '));
    }
    say(QStringLiteral("done"));
}

TEST(SharedFolderTest, TwoWritersByLocalPathAndShareAndAReaderKeepEverySave) {
    if (qEnvironmentVariableIsSet(kRootEnv))
        GTEST_SKIP();
    ProgramDir dir;
    writer::addBooks(dir);
    const QString root = dir.path();
    ShareMount share(root);
    if (!share.mounted())
        GTEST_SKIP() << "no share to test through: " << share.why().toStdString();

    struct Child {
        const char* name;
        QString root;
        const char* role;
        QByteArray out = {};
        QByteArray err = {};
    };
    Child children[] = {{"local writer", root, "write"},
                        {"writer through the share", share.path(), "write"},
                        {"report reader", root, "read"}};
    QProcess processes[3];
    for (int i = 0; i < 3; ++i) {
        Child& c = children[i];
        c.out = startChild(processes[i], QStringLiteral("SharedFolderChild.*"),
                           {{QString::fromLatin1(kRootEnv), c.root},
                            {QString::fromLatin1(kRoleEnv), QString::fromLatin1(c.role)},
                            {QString::fromLatin1(kSecondsEnv), QString::number(runSeconds())}},
                           "ready");
        ASSERT_FALSE(c.out.isEmpty()) << c.name;
    }
    // The children end by themselves once their seconds are up; all three are read meanwhile,
    // so that none waits on a full pipe.
    QElapsedTimer guard;
    guard.start();
    for (bool running = true; running;) {
        running = false;
        for (int i = 0; i < 3; ++i) {
            processes[i].waitForReadyRead(100);
            children[i].out += processes[i].readAllStandardOutput();
            children[i].err += processes[i].readAllStandardError();
            running = running || processes[i].state() != QProcess::NotRunning;
        }
        if (running && guard.elapsed() > (runSeconds() + 600) * 1000LL) {
            for (QProcess& p : processes)
                p.kill();
            FAIL() << "the children did not end";
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Child& c = children[i];
        EXPECT_EQ(processes[i].exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(processes[i].exitCode(), 0) << c.name << ":\n"
                                              << c.out.toStdString() << c.err.toStdString();
        EXPECT_TRUE(c.out.contains("done")) << c.name;
    }

    writer::expectWholeBooks(root, "after the run");
    // Every save reported done is on disk, and no number was given twice.
    writer::useSet(root);
    ASSERT_TRUE(DMData().Reopen(Login().DataPath));
    QSet<QString> stored;
    for (const QString& table : {QStringLiteral("GoodsIn"), QStringLiteral("GoodsOut")})
        for (const QVariantList& row :
             DMData().Conn().rows(QStringLiteral("select BillNo from ") + table).rows)
            stored.insert(row.value(0).toString());
    DMData().Close();
    QSet<QString> reported;
    for (int w = 0; w < 2; ++w) {
        const QStringList saved = linesOf(children[w].out, QStringLiteral("saved"));
        const QStringList unsaved = linesOf(children[w].out, QStringLiteral("unsaved"));
        std::printf("%s: %lld saves, %lld not saved\n", children[w].name,
                    static_cast<long long>(saved.size()), static_cast<long long>(unsaved.size()));
        EXPECT_GT(saved.size(), 0) << children[w].name << " saved nothing";
        for (const QString& number : saved) {
            EXPECT_FALSE(reported.contains(number)) << number.toStdString() << " given twice";
            reported.insert(number);
            EXPECT_TRUE(stored.contains(number))
                << children[w].name << ": " << number.toStdString() << " reported saved, missing";
        }
    }
    const QStringList rounds = linesOf(children[2].out, QStringLiteral("read"));
    std::printf("report reader: %lld rounds, %lld failed\n", static_cast<long long>(rounds.size()),
                static_cast<long long>(linesOf(children[2].out, QStringLiteral("unread")).size()));
    EXPECT_GT(rounds.size(), 0) << "the reader read no report";
    for (const QString& round : rounds)
        EXPECT_EQ(round.section(u' ', 1, 1), QStringLiteral("0"))
            << "a read saw stock unlike opening + ledger: " << round.toStdString();
}
