#include "platform/ui/MessageService.h"
#include "platform/ui/SingleInstance.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/FocusMarks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

TEST(ScriptedMessages, AnswersInOrderAndRecords) {
    ui::ScriptedMessages msgs;
    msgs.answer(ui::noText());
    msgs.answer(0);
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("q1")));
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("q2"), false));
    // No answer left: the default button, as Enter would.
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("q3"), false));
    ui::information(QStringLiteral("信息"), QStringLiteral("done"));
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("q1"), QStringLiteral("q2"),
                                         QStringLiteral("q3"), QStringLiteral("done")}));
    EXPECT_EQ(msgs.requests()[3].icon, ui::MsgIcon::Information);
}

TEST(StandardMessages, RunThroughTheDialogRunner) {
    ui::ScriptedDialogs dialogs;
    dialogs.onNext([](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("删除吗？"));
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), ui::noText());
        for (QAbstractButton* b : box->buttons())
            if (b->text() == ui::yesText())
                b->click();
    });
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("删除吗？"), false));
    // With nothing scripted the dialog is rejected: a question is never answered by accident.
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("提示！"), QStringLiteral("again?")));
    EXPECT_EQ(dialogs.shown().size(), 2);
}

// A box's text is shown as plain text: a name from the set or the machine that looks like markup
// (a colour, a picture from a file) is shown as it is written.
TEST(StandardMessages, ShowTheirTextAsPlainText) {
    ui::ScriptedDialogs dialogs;
    for (const QString& name : {QStringLiteral("<font color=red>老板的电脑</font>"),
                                QStringLiteral("<img src=\"/tmp/x.png\">PC")}) {
        const QString text = QStringLiteral("以下电脑上输入过错误的密码：%1 3次").arg(name);
        dialogs.onNext([&](QDialog* d) {
            auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), text);
            d->accept();
        });
        ui::warning(QStringLiteral("提示！"), text);
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

TEST(ScriptedDialogs, FillsAndAcceptsAndScriptsFiles) {
    ui::ScriptedDialogs dialogs;
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    dialogs.onNext([edit](QDialog* d) {
        edit->setText(QStringLiteral("typed"));
        d->accept();
    });
    EXPECT_EQ(ui::DialogRunner::instance().exec(&dlg), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
    dialogs.nextFile(QStringLiteral("/tmp/x.xlsx"));
    EXPECT_EQ(ui::DialogRunner::instance().saveFileName(nullptr, {}, {}, {}),
              QStringLiteral("/tmp/x.xlsx"));
    EXPECT_TRUE(ui::DialogRunner::instance().openFileName(nullptr, {}, {}, {}).isEmpty());
}

// The program's runner makes the window a file chooser came from active again, as it does after
// its dialogs and as a window manager would. On a display without one, no window was active after
// 数据备份's or an export's chooser: Alt and a button's letter reached nothing, and a code field
// entered by Enter kept its text unselected, so a code typed there was added to the old one.
TEST(DialogRunner, AFileChooserGivesTheWindowItCameFromBack) {
    QTemporaryDir dir;
    QWidget window;
    window.show();
    using Chooser = std::function<QString(QWidget*)>;
    const Chooser choosers[] = {
        [&](QWidget* w) {
            return ui::DialogRunner::instance().saveFileName(w, {}, dir.path(), {});
        },
        [&](QWidget* w) {
            return ui::DialogRunner::instance().openFileName(w, {}, dir.path(), {});
        },
        [&](QWidget* w) {
            return ui::DialogRunner::instance().existingDirectory(w, {}, dir.path());
        }};
    for (const Chooser& choose : choosers) {
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
        bool shown = false;
        // The user closes the chooser as soon as it is up.
        QTimer::singleShot(0, [&] {
            if (QWidget* chooser = QApplication::activeModalWidget()) {
                shown = true;
                chooser->close();
            }
        });
        EXPECT_TRUE(choose(&window).isEmpty());
        EXPECT_TRUE(shown);
        // The platform tells of the activation through the event queue.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
    // A message right after the chooser (数据备份's "备份成功!"), before the platform has told of
    // the activation: the window still gets it back.
    QApplication::setActiveWindow(&window);
    QTimer::singleShot(0, [] {
        if (QWidget* chooser = QApplication::activeModalWidget())
            chooser->close();
    });
    ui::DialogRunner::instance().saveFileName(&window, {}, dir.path(), {});
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QDialog message;
    QTimer::singleShot(0, &message, &QDialog::accept);
    EXPECT_EQ(ui::DialogRunner::instance().exec(&message), QDialog::Accepted);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST(SingleInstance, SecondHolderIsRefused) {
    QTemporaryDir dir;
    const QString lock = dir.path() + QStringLiteral("/jxc.lock");
    ui::SingleInstance first(lock);
    ASSERT_TRUE(first.tryAcquire());
    ui::SingleInstance second(lock);
    EXPECT_FALSE(second.tryAcquire());
}

TEST(FocusMarks, AFocusedControlShowsItsFocusHoweverItGotIt) {
    ui::InstallFocusMarks();  // as the program does at start; twice changes nothing
    QWidget w;
    auto* layout = new QHBoxLayout(&w);
    auto* button = new QPushButton(QStringLiteral("确定"), &w);
    auto* check = new QCheckBox(QStringLiteral("停用"), &w);
    auto* other = new QLineEdit(&w);
    for (QWidget* c : {static_cast<QWidget*>(button), static_cast<QWidget*>(check),
                       static_cast<QWidget*>(other)})
        layout->addWidget(c);
    w.show();
    QApplication::setActiveWindow(&w);
    for (QWidget* c : {static_cast<QWidget*>(button), static_cast<QWidget*>(check)}) {
        other->setFocus();
        const QImage plain = c->grab().toImage();
        // Not by Tab: as after Enter moved the focus, or a message box closed.
        c->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(c->hasFocus());
        EXPECT_NE(c->grab().toImage(), plain) << c->metaObject()->className();
    }
}
