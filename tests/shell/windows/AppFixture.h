#pragma once

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "platform/db/Journal.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/AccountSets.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QWidget>

// A program folder with one account set "001" open as start-up leaves it, and scripted message
// boxes and dialogs.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDir = dir.openAccountSet(QStringLiteral("测试帐套"));
        Login().SysDate = QDate(2026, 3, 15);
    }
    void TearDown() override {
        DMData().Close();
        DMSystem().Close();
    }

    const db::Connection& sys() { return DMSystem().SysConn(); }
    const db::Connection& biz() { return DMData().Conn(); }
    int count(const db::Connection& c, const QString& sql, const QVariantList& v = {}) {
        return c.scalar(sql, v).toInt();
    }

    ProgramDir dir;
    QString setDir;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};

// The rule the program installs for the sets' files (their journal, their open hold), for the
// life of the object: a fixture's member, made before its set is opened.
struct ProgramFileRule {
    ProgramFileRule() { db::setJournalRule(&AccountSetCatalog::journalOf); }
    ~ProgramFileRule() { db::setJournalRule({}); }
    ProgramFileRule(const ProgramFileRule&) = delete;
    ProgramFileRule& operator=(const ProgramFileRule&) = delete;
};

// With JXC_SHOTS set, the window's picture is saved there.
inline void shot(QWidget* w, const char* name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + QString::fromLatin1(name) +
                       QStringLiteral(".png"));
}

// Finds a child widget of a dialog by name.
template <class T>
T* child(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
