// A child process saves bills through the bill logic and is killed (SIGKILL) at random moments;
// after each kill the books must be whole: an intact file, every bill with its lines, stock =
// opening + ledger, account balances = opening + journal.
#include "BillWriter.h"
#include "support/BillOutcome.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <random>

namespace {

const char* const kChildEnv = "JXC_KILL_TEST_SET";  // the program folder the child works in
using writer::expectWholeBooks;
using writer::saveOneBill;
using writer::useSet;

int savedBills(const QString& root) {
    useSet(root);
    if (!DMData().Reopen(Login().DataPath))
        return -1;
    const int n = DMData().Conn().scalar(QStringLiteral("select count(*) from GoodsIn")).toInt() +
                  DMData().Conn().scalar(QStringLiteral("select count(*) from GoodsOut")).toInt();
    DMData().Close();
    return n;
}

}  // namespace

// Not a test of its own: the process the kill test starts and kills.
TEST(KillChild, SavesBillsUntilKilled) {
    const QString root = qEnvironmentVariable(kChildEnv);
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the kill test's child";
    ui::ScriptedMessages messages;
    useSet(root);
    ASSERT_TRUE(DMSystem().DataModuleCreate(root, Login().DataPath));
    ASSERT_TRUE(DMData().DataModuleCreate(Login().DataPath));
    std::mt19937 rng(static_cast<unsigned>(QCoreApplication::applicationPid()));
    int serial = DMData().Conn().scalar(QStringLiteral("select count(*) from GoodsIn")).toInt() +
                 DMData().Conn().scalar(QStringLiteral("select count(*) from GoodsOut")).toInt();
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        ASSERT_TRUE(isDone(saveOneBill(rng, serial++)));
        std::puts("saved");
        std::fflush(stdout);
    }
}

TEST(KillTest, BooksStayWholeWhenASaveIsKilledAtAnyMoment) {
    if (qEnvironmentVariableIsSet(kChildEnv))
        GTEST_SKIP();
    ProgramDir dir;
    writer::addBooks(dir);
    const QString root = dir.path();
    const int kills = qEnvironmentVariableIntValue("JXC_KILLS") > 0
                          ? qEnvironmentVariableIntValue("JXC_KILLS")
                          : 10;
    std::mt19937 rng(20261212);
    int done = 0;
    int lastCount = 0;
    // Ten kills by default, however long they take; JXC_KILLS asks for more.
    for (; done < kills; ++done) {
        QProcess child;
        QByteArray out = startChild(child, QStringLiteral("KillChild.SavesBillsUntilKilled"),
                                    {{QString::fromLatin1(kChildEnv), root}}, "saved");
        ASSERT_FALSE(out.isEmpty());
        // Somewhere in the middle of a later save (a save takes a few milliseconds; from its
        // first one on, the child saves whatever the machine's speed).
        QThread::usleep(std::uniform_int_distribution<int>(0, 60000)(rng));
        out += killChild(child);
        if (HasFailure())
            return;
        const std::string when = "after kill " + std::to_string(done + 1);
        expectWholeBooks(root, when);
        if (HasFailure())
            return;
        // No save the child reported is lost.
        const int count = savedBills(root);
        EXPECT_GE(count, lastCount + static_cast<int>(out.count("saved"))) << when;
        lastCount = count;
    }
    std::printf("%d kills, %d bills saved in all\n", done, lastCount);
    EXPECT_GT(lastCount, 0) << "no bill was saved at all";
}
