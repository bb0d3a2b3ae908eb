// Qt's own dialogs (file choosers, calendar pop-ups) in Simplified Chinese, and the backup
// choosers starting in the backup folder. With JXC_SHOTS set the file dialog's picture is saved.
#include "forms/FrmBaseD.h"
#include "platform/ui/Translations.h"
#include "shell/BackupRestore.h"
#include "shell/windows/FrmBackup.h"
#include "tests/shell/windows/AppFixture.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>
#include <QTranslator>
#include <memory>

namespace {

// True as soon as one UTF-16 unit lies in the CJK Unified Ideographs block U+4E00–U+9FFF; an empty
// string, or one of only full-width punctuation such as "？", gives false.
bool HasChinese(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

class ChineseDialogs : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Null when no Qt translation could be installed; the file-chooser test then fails with
        // its message, and TearDown has nothing to remove.
        translator = ui::InstallQtTranslations(*QCoreApplication::instance());
    }
    void TearDown() override {
        // Removed from the application before it is deleted, so later tests run without it.
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        AppTest::TearDown();
    }
    QTranslator* translator = nullptr;
};

}  // namespace

TEST_F(ChineseDialogs, FileChoosersSpeakChineseAndStartInTheBackupFolder) {
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    const QString folder = backup::BackupFolder(Login().ExeDir);
    messages.answer(QStringLiteral("确定"));  // 是否确定备份数据？
    BackupData();
    messages.answer(QStringLiteral("确定"));  // 是否现在恢复数据？
    RestoreData();
    // The scripted dialogs record each chooser's start path: the backup's may name a file in the
    // folder, hence startsWith, while the restore's must be the folder itself.
    ASSERT_EQ(dialogs.fileDirs().size(), 2);
    EXPECT_TRUE(dialogs.fileDirs()[0].startsWith(folder)) << dialogs.fileDirs()[0].toStdString();
    EXPECT_EQ(dialogs.fileDirs()[1], folder);

    // The chooser as a desktop without its own shows it: Qt's dialog, in Chinese.
    QFileDialog dlg(nullptr, QStringLiteral("选择备份文件"), folder, backup::RestoreFilter());
    // Qt's own widget dialog is forced so that lookInLabel and buttonBox, found by object name
    // below, exist whatever the platform offers.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.resize(720, 420);
    dlg.show();
    auto* lookIn = dlg.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_TRUE(HasChinese(lookIn->text())) << lookIn->text().toStdString();
    auto* box = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    for (const QAbstractButton* b : box->buttons())
        EXPECT_TRUE(HasChinese(b->text())) << b->text().toStdString();
    // Canonical paths compare the folders regardless of trailing slashes or symbolic links.
    EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(folder).canonicalPath());
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        dlg.grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/file-dialog-zh.png"));
}

TEST_F(ChineseDialogs, CalendarsShowChineseMonthsAndWeekdays) {
    // The edit is made without a parent, so the unique_ptr is what deletes it.
    std::unique_ptr<QDateEdit> edit(MakeDateEdit(QStringLiteral("Date1"), nullptr));
    edit->setDate(QDate(2026, 12, 12));
    QCalendarWidget* calendar = edit->calendarWidget();
    calendar->show();
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    // Day 1 in QLocale is Monday, so this checks the short Chinese name of Monday.
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
}
