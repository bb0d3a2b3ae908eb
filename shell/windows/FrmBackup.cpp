/*
 * Backs up, restores and compacts the business database from the shell, shows the exit-time backup
 * dialog, and takes a safety copy before a risky change. BackupData, RestoreData, CompactData and
 * ChangeWithBackup close the DMData connection before the file is touched and reopen it through
 * reopenBusiness afterwards. RestoreData checks in stages before closing anything: another PC
 * holding the set, the user's consent, a RestorePreview of the chosen file, one combined warning,
 * and a second other-PC check. After a successful restore, dead year-end claims are offered for
 * dropping before the month flags are read again.
 */
#include "shell/windows/FrmBackup.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "forms/FrmShowMess.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/BackupRestore.h"
#include "shell/LoginLogic.h"
#include "shell/YearEnd.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reopens the business connection after a file operation; an error is shown.
void reopenBusiness() {
    // Reopen reports its failure through err rather than throwing, so callers carry on after the
    // message with the connection possibly closed.
    QString err;
    if (!DMData().Reopen(Login().DataPath, &err))
        ui::error(QString(), err);
}

// Asks for the backup file and copies the business database to it. Empty: cancelled.
enum class Outcome { Cancelled, Done, Failed };
// The dialog proposes a name built from the login's SysDate inside the backup folder; an empty
// choice means Cancelled, and only a Failed result leaves text in error.
Outcome backupToChosenFile(QWidget* parent, QString* error) {
    const QString folder = backup::BackupFolder(Login().ExeDir);
    const QString file = ui::DialogRunner::instance().saveFileName(
        parent, QStringLiteral("备份数据"), folder + backup::ProposedName(Login().SysDate),
        backup::Filter());
    if (file.isEmpty())
        return Outcome::Cancelled;
    return backup::Backup(Login().DataPath, file, error) ? Outcome::Done : Outcome::Failed;
}

// The error text is added on its own line only when backup::Backup supplied one.
QString failedText(const QString& error) {
    return error.isEmpty() ? QStringLiteral("备份不成功！")
                           : QStringLiteral("备份不成功！\n") + error;
}

}  // namespace

// Both the login's IfBackup setting and the SysBackup run right are needed; the trailing false is
// passed to CheckRight as its third argument.
bool BackupOfferedAtExit() {
    return Login().IfBackup &&
           DMSystem().CheckRight(QStringLiteral("SysBackup"), QStringLiteral("Rrun"), false);
}

void BackupData() {
    if (!ui::askOkCancel(QStringLiteral("提示！"), QStringLiteral("是否确定备份数据？"), false))
        return;
    // The connection is closed before the file dialog opens, and reopenBusiness runs for every
    // outcome, cancel included.
    DMData().Close();
    QString err;
    switch (backupToChosenFile(nullptr, &err)) {
        case Outcome::Done:
            ShowInfo(QStringLiteral("备份成功！"));
            break;
        case Outcome::Failed:
            ShowInfo(failedText(err));
            break;
        case Outcome::Cancelled:
            break;
    }
    reopenBusiness();
}

void RestoreData(const std::function<bool()>& closeWindows) {
    // Another PC with the set open refuses the restore before anything is asked.
    if (const QString elsewhere = backup::OpenOnAnotherPc(Login().DataPath); !elsewhere.isEmpty()) {
        ShowInfo(QStringLiteral("恢复不成功！\n") + elsewhere);
        return;
    }
    if (!ui::askOkCancel(QStringLiteral("提示！"),
                         QStringLiteral("恢复前,用户不能进行任何操作,\n\n是否现在恢复数据？"),
                         false))
        return;
    const QString file = ui::DialogRunner::instance().openFileName(
        nullptr, QStringLiteral("选择备份文件"), backup::BackupFolder(Login().ExeDir),
        backup::RestoreFilter());
    if (file.isEmpty())
        return;
    // A file the restore would refuse is refused before any question reads it.
    const backup::RestorePreview preview(Login().DataPath, file, Login().ExeDir);
    if (!preview.problem().isEmpty()) {
        ShowInfo(QStringLiteral("恢复不成功！\n") + preview.problem());
        return;
    }
    // One question names all that the set would lose or part from.
    QStringList warnings;
    // A backup older than year-ends already made from this set would leave the new sets' opening
    // figures out of step, so their names are listed.
    if (const QStringList later = preview.yearEndsAfter(); !later.isEmpty())
        warnings << QStringLiteral("这个备份是年结以前的数据,以下新帐套已由本帐套年结生成:\n") +
                        later.join(u'\n') +
                        QStringLiteral("\n恢复后本帐套与新帐套的期初数据可能不再相符。");
    if (const QString lost = preview.loss(); !lost.isEmpty())
        warnings << lost + QStringLiteral("\n(恢复前的数据会先另存一份在 ") +
                        QDir::toNativeSeparators(backup::BackupFolder(Login().ExeDir)) +
                        QStringLiteral(" 中)");
    if (const QString closed = preview.closedAgain(); !closed.isEmpty())
        warnings << closed;
    if (!warnings.isEmpty() && !ui::askOkCancel(QStringLiteral("提示！"),
                                                warnings.join(QStringLiteral("\n\n")) +
                                                    QStringLiteral("\n\n是否仍然恢复数据？"),
                                                false))
        return;
    // One that opened it while the questions were asked too: said before any window here is
    // closed.
    if (const QString elsewhere = backup::OpenOnAnotherPc(Login().DataPath); !elsewhere.isEmpty()) {
        ShowInfo(QStringLiteral("恢复不成功！\n") + elsewhere);
        return;
    }
    // No window may show a bill the restored set does not hold.
    if (closeWindows && !closeWindows())
        return;
    DMData().Close();
    QString err;
    QString kept;
    // kept receives the path of the copy saved before the restore.
    const bool restored = backup::Restore(Login().ExeDir, Login().DataPath, file, &kept, &err);
    reopenBusiness();
    // The restored set's closed months hold for the bills entered from now on; a year-end claim
    // the backup brought that no year-end holds is named and offered to be dropped first.
    if (restored && DMData().Conn().isOpen()) {
        OfferToDropDeadYearClaims(DMData().Conn(), DMSystem().AcctConn(), Login().ServerPath);
        loginseq::ReadMonthFlags();
    }
    if (restored)
        ShowInfo(QStringLiteral("恢复成功！\n恢复前的数据已另存为:\n") +
                 QDir::toNativeSeparators(kept));
    else
        ShowInfo(QStringLiteral("恢复不成功！\n") + err);
}

void CompactData() {
    TFrmShowProcMess box;
    box.Lb->setText(QStringLiteral("正在整理数据，请稍候... ..."));
    ShowNow(&box);
    // The bar goes to 20 before compaction and 100 after; on failure the box is hidden before the
    // error, on success the message shows over it.
    box.setPosition(20);
    DMData().Close();
    QString err;
    if (!backup::CompactDb(Login().DataPath, &err)) {
        box.hide();
        ShowInfo(QStringLiteral("数据整理出错！\n") + err);
    } else {
        box.setPosition(100);
        ShowInfo(QStringLiteral("数据整理成功！"));
        box.hide();
    }
    reopenBusiness();
}

// BtExit closes the dialog with the Leave result; a backup attempt closes it through accept.
TFrmBackupExit::TFrmBackupExit(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmBackupExit"));
    setWindowTitle(QStringLiteral("备份数据"));
    SetBackground(this, colors::paleBlue());
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("备份提示"), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* note = new QLabel(QStringLiteral("    推荐退出此系统时备份当前数据,\n\n"
                                           "以防出现意外情况时,导致数据或账套\n\n"
                                           "被破坏或丢失,造成不可弥补的损失."),
                            box);
    boxLayout->addWidget(note);
    layout->addWidget(box);
    BtBackup = MakeButton(QStringLiteral("BtBackup"), QStringLiteral("备份退出"), this);
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("直接退出"), this);
    AddButtonRow(layout, {BtBackup, BtExit});
    connect(BtBackup, &QPushButton::clicked, this, &TFrmBackupExit::backupAndLeave);
    connect(BtExit, &QPushButton::clicked, this, [this] { done(Leave); });
}

// A failed backup still accepts after its message; only cancelling the file choice keeps the
// dialog open.
void TFrmBackupExit::backupAndLeave() {
    QString err;
    const Outcome o = backupToChosenFile(this, &err);
    // No file chosen: the question stays open.
    if (o == Outcome::Cancelled)
        return;
    if (o == Outcome::Failed)
        ShowInfo(failedText(err));
    accept();
}

// Makes a named safety copy, then runs change under a wait cursor and the given progress bar;
// keptCopy gets the copy's path only when the copy succeeded.
bool ChangeWithBackup(const QString& what, QProgressBar* progress,
                      const std::function<void()>& change, QString* keptCopy) {
    const QString file = backup::SafetyCopyName(Login().ExeDir, what);
    DMData().Close();
    QString err;
    const bool copied = backup::Backup(Login().DataPath, file, &err);
    reopenBusiness();
    // Without a copy, change is never run.
    if (!copied) {
        ShowInfo(failedText(err) + QStringLiteral("\n未作任何修改。"));
        return false;
    }
    if (keptCopy)
        *keptCopy = file;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress->setValue(0);
    progress->show();
    // A DbError from change restores the cursor, hides the bar and returns false; on success the
    // bar is left shown at whatever value change set.
    try {
        change();
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        progress->hide();
        ui::error(QString(), e.message() + QStringLiteral("\n数据未作任何修改。"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}
