#pragma once

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"
#include "support/RowsText.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>

// An open account set for the master-data windows, with scripted message boxes and dialogs.
// With JXC_SHOTS set, Shot saves a window's picture there.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        Login().AnyMonthClosed = false;
    }
    void TearDown() override {
        Login().AnyMonthClosed = false;
        DMData().Close();
        DMSystem().Close();
    }
    const db::Connection& biz() { return DMData().Conn(); }
    int count(const QString& sql, const QVariantList& values = {}) {
        return biz().scalar(sql, values).toInt();
    }
    // The next modal dialog: the steps run on it while it is shown.
    template <class D>
    void next(std::function<void(D&)> steps) {
        dialogs.onNext([steps](QDialog* d) {
            auto* typed = dynamic_cast<D*>(d);
            ASSERT_NE(typed, nullptr) << d->windowTitle().toStdString();
            QApplication::setActiveWindow(d);
            steps(*typed);
        });
    }
    // The values of a column of a grid's rows, joined by commas.
    static QString column(data::DataSet& rows, const QString& field) {
        return columnValues(rows, field);
    }
    static QStringList captions(const TKZDBGrid* grid) {
        QStringList out;
        for (int i = 0; i < grid->columns()->count(); ++i)
            out << grid->columns()->item(i)->title()->caption();
        return out;
    }
    // Types text key by key, as a user does; any character, not only ASCII.
    static void Type(QWidget* w, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void Shot(QWidget* w, const QString& name) {
        if (qEnvironmentVariableIsSet("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name +
                           QStringLiteral(".png"));
    }

    ProgramDir dir;
    ui::ScriptedMessages messages;
    ui::ScriptedDialogs dialogs;
};
